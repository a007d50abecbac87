// INI files through platform/profile: every program's settings files and the lyric player's
// per-disc files. What parses writes back and reads the same again, before and after an edit;
// the text written once is written again unchanged.
#include "fuzz/fuzz_input.h"
#include "platform/profile/profile.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::profile::Profile;

void require(bool condition) {
    if (!condition) std::abort();
}

// Everything a program can read from a profile.
struct View {
    std::vector<std::string> sections;
    std::vector<std::vector<std::pair<std::string, std::string>>> entries;
    std::vector<std::vector<std::optional<std::string>>> values;
    std::vector<std::vector<int>> ints;
    bool operator==(const View&) const = default;
};

View viewOf(const Profile& profile) {
    View view;
    view.sections = profile.sectionNames();
    for (const std::string& section : view.sections) {
        view.entries.push_back(profile.entries(section));
        auto& values = view.values.emplace_back();
        auto& ints = view.ints.emplace_back();
        for (const std::string& key : profile.keyNames(section)) {
            values.push_back(profile.value(section, key));
            ints.push_back(profile.getInt(section, key, -1));
        }
    }
    return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Profile profile = Profile::parse(fuzz::textOf(data, size));
    const std::string written = profile.serialize();
    const Profile again = Profile::parse(written);
    require(viewOf(again) == viewOf(profile));
    require(again.serialize() == written);

    const auto names = profile.sectionNames();
    if (!names.empty()) {
        // A section name that cannot be written (a ']' in it) is refused.
        const bool set = profile.setString(names.front(), "fuzz", "value").has_value();
        (void)profile.removeSection(names.back());
        const Profile edited = Profile::parse(profile.serialize());
        require(viewOf(edited) == viewOf(profile));
        if (set && edited.hasSection(names.front())) require(edited.value(names.front(), "fuzz") == "value");
    }
    return 0;
}
