#pragma once
// The MML examples of a help page, taken from the page as users read it: every
// <pre class="mml"> block, and every <pre class="mml-error" data-error="N"> block with the error
// it names. The text is CP932 with CR LF line ends, as an MML file written on the page's model.

#include "platform/testing/regex.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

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
    for (const auto& block : regexSearchAll(page, R"(<pre class="mml(-error" data-error="(\d+))?">([^<]*)</pre>)")) {
        std::string text;
        for (const char c : unescapeHtml(block[3])) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        text += "\r\n";
        const auto cp932 = platform::text::utf8ToCp932(text, platform::text::Conversion::Strict);
        EXPECT_TRUE(cp932) << text;
        out.push_back({cp932.value_or(""), block.matched(2) ? std::stoi(block[2]) : -1});
    }
    return out;
}

}  // namespace testsupport
