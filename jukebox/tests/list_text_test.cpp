// A list held as its file's bytes: the lines found by scanning and by their starts are the
// lines of splitTextLines, whatever ends them; edits add lines behind the last one.
#include "jukebox/list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace jukebox;

TEST(ListText, LinesByStartAreTheSplitLines) {
    const std::string longLine(700, 'x');  // longer than one block of the line-end search
    const std::string texts[] = {
        "",
        "a\r\nb\nc\rd",
        "a\r\n\r\n",
        "\n\n\n",
        "\r\r\rx",
        longLine + "\r" + longLine + "\n" + longLine,
        "only\n" + longLine + "\r\n",
    };
    for (const std::string& bytes : texts) {
        const ListText text(bytes);
        std::vector<std::string> scanned, byStart;
        text.forEachLine([&](std::string_view line, LineStart start) {
            scanned.emplace_back(line);
            byStart.emplace_back(text.lineAt(start));
        });
        EXPECT_EQ(scanned, splitTextLines(bytes)) << bytes.size();
        EXPECT_EQ(byStart, scanned) << bytes.size();
    }
}

TEST(ListText, AppendedLinesFollowALastLineWithoutAnEnd) {
    for (const char* bytes : {"", "a\r\n", "a", "a\r"}) {
        ListText text{std::string_view(bytes)};
        const auto start = text.append("new");
        ASSERT_TRUE(start) << bytes;
        EXPECT_EQ(text.lineAt(*start), "new") << bytes;
        std::vector<std::string> lines;
        text.forEachLine([&](std::string_view line, LineStart) { lines.emplace_back(line); });
        EXPECT_EQ(lines.back(), "new") << bytes;
        EXPECT_EQ(lines.size(), *bytes ? 2u : 1u) << bytes;
    }
}
