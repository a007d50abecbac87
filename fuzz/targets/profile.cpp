// INI files through platform/profile: every program's settings files and the lyric player's
// per-disc files. What parses writes back, and the text written reads as the same profile.
#include "fuzz/fuzz_input.h"
#include "platform/profile/profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::profile::Profile;
    Profile profile = Profile::parse(fuzz::textOf(data, size));
    for (const std::string& section : profile.sectionNames()) {
        for (const std::string& key : profile.keyNames(section)) {
            (void)profile.getString(section, key, "");
            (void)profile.getInt(section, key, -1);
        }
        (void)profile.entries(section);
    }
    const std::string text = profile.serialize();
    if (Profile::parse(text).serialize() != text) std::abort();
    const auto names = profile.sectionNames();
    if (!names.empty()) {
        (void)profile.setString(names.front(), "fuzz", "value");
        (void)profile.removeSection(names.back());
        (void)Profile::parse(profile.serialize());
    }
    return 0;
}
