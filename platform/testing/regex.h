#pragma once
// Regular expressions for tests (std::regex's ECMAScript grammar) over the output of tools and
// pages we did not write. std::regex is instantiated here once: each test file that did so itself
// spent about ten seconds compiling it in the sanitizer build.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One match: [0] is the whole match; a group that took no part is empty and not matched.
struct RegexMatch {
    std::vector<std::string> groups;
    std::vector<bool> tookPart;
    const std::string& operator[](std::size_t group) const { return groups.at(group); }
    bool matched(std::size_t group) const { return tookPart.at(group); }
};

// The first match anywhere in the text.
std::optional<RegexMatch> regexSearch(const std::string& text, const std::string& pattern);
// A match of the whole text.
std::optional<RegexMatch> regexMatch(const std::string& text, const std::string& pattern);
// Every match, in order, as std::sregex_iterator finds them.
std::vector<RegexMatch> regexSearchAll(const std::string& text, const std::string& pattern);

}  // namespace testsupport
