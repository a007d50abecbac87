/*
 * Wraps the std::regex calls and copies each std::smatch into a RegexMatch of plain strings that
 * no longer point into the text. Each call compiles its pattern anew.
 */
#include "platform/testing/regex.h"

#include <regex>

namespace testsupport {
namespace {

RegexMatch toMatch(const std::smatch& m) {
    RegexMatch out;
    // Groups that took no part are kept too, with an empty str(), so groups and tookPart share
    // length and index.
    for (const auto& group : m) {
        out.groups.push_back(group.str());
        out.tookPart.push_back(group.matched);
    }
    return out;
}

}  // namespace

std::optional<RegexMatch> regexSearch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return std::nullopt;
    return toMatch(m);
}

std::optional<RegexMatch> regexMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_match(text, m, std::regex(pattern))) return std::nullopt;
    return toMatch(m);
}

std::vector<RegexMatch> regexSearchAll(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<RegexMatch> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(toMatch(*it));
    return out;
}

}  // namespace testsupport
