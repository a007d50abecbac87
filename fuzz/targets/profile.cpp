// INI files through platform/profile: every program's settings files and the lyric player's
// per-disc files. What parses writes back and reads again. (The text written is not always read
// back unchanged: in a file whose first line ends in LF, a line ending in CR CR LF loses one CR
// per save, as the first line's ending is the one written.)
#include "fuzz/fuzz_input.h"
#include "platform/profile/profile.h"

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
    (void)Profile::parse(profile.serialize());
    const auto names = profile.sectionNames();
    if (!names.empty()) {
        (void)profile.setString(names.front(), "fuzz", "value");
        (void)profile.removeSection(names.back());
        (void)Profile::parse(profile.serialize());
    }
    return 0;
}
