#pragma once
// The MML examples of a help page, taken from the page as users read it: every
// <pre class="mml"> block, and every <pre class="mml-error" data-error="N"> block with the error
// it names. The text is CP932 with CR LF line ends, as an MML file written on the page's model.

#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace testsupport {

struct HelpExample {
    std::string text;  // CP932, CR LF line ends
    int error = -1;    // -1: must compile
};

inline std::string unescapeHtml(std::string s) {
    for (const auto& [entity, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
            s.replace(at, std::string_view(entity).size(), plain);
    }
    return s;
}

inline std::vector<HelpExample> mmlExamplesOf(const std::string& page) {
    std::vector<HelpExample> out;
    static const std::regex block(R"(<pre class="mml(-error" data-error="(\d+))?">([^<]*)</pre>)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), block); it != std::sregex_iterator(); ++it) {
        std::string text = std::regex_replace(unescapeHtml((*it)[3].str()), std::regex("\n"), "\r\n") + "\r\n";
        const auto cp932 = platform::text::utf8ToCp932(text, platform::text::Conversion::Strict);
        EXPECT_TRUE(cp932) << text;
        out.push_back({cp932.value_or(""), (*it)[2].matched ? std::stoi((*it)[2].str()) : -1});
    }
    return out;
}

}  // namespace testsupport
