// The document viewer's scroll ranges and its body text.

#include "synth/app/document_view.h"

#include <gtest/gtest.h>

using namespace synth::app;

TEST(KvxDocumentView, ScrollRangesFollowTheClientSize) {
    struct Case {
        int width, height, horizontal, vertical;
    };
    const Case cases[] = {
        {600, 300, 6, 111},  // (640-600)/8+1, 129-18
        {640, 2064, 1, 0},   // 129 lines shown
        {648, 2080, 0, 0},   // 130 lines shown: never below 0
        {700, 100, 0, 123},  // wider than the content
        {0, 0, 81, 129},
        {633, 15, 1, 129},   // a part line is not a line shown
    };
    for (const Case& c : cases) {
        const ScrollRanges r = viewerScrollRanges(c.width, c.height);
        EXPECT_EQ(r.horizontal, c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(r.vertical, c.vertical) << c.width << "x" << c.height;
    }
}

TEST(KvxDocumentView, BodyLinesExpandTabsByColumnsOfCp932Bytes) {
    // "\x82\xA0" is one double-byte character: two columns.
    const auto lines = viewerBodyLines("a\tb\r\n\x82\xA0\tc\rx\n\n12345678\tz");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "a       b");
    EXPECT_EQ(lines[1], "\x82\xA0      c");
    EXPECT_EQ(lines[2], "x");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "12345678        z");
}

TEST(KvxDocumentView, LeadByteBeforeALineEndDoesNotSwallowIt) {
    const auto lines = viewerBodyLines("a\x82\nb");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "b");
}
