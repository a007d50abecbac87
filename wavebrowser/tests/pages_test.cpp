// Pages of twelve: which names a page holds, the counter texts and the page buttons.
#include "wavebrowser/pages.h"

#include <gtest/gtest.h>

using namespace pelnix;

namespace {

// Builds n names where index i holds "fi.wav", so each slot of a page shows which file index it
// took.
std::vector<std::string> files(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        name += ".wav";
        v.push_back(name);
    }
    return v;
}

TEST(PelnixPages, PageNamesTakeTwelveFilesAPage) {
    const auto forty = files(40);
    // A page starts at index (page-1)*12: page 4 starts at 36 and holds only 36..39, leaving slot
    // 4 onward empty; page 5 would start at 48, past all forty.
    PageNames p1 = pageNames(forty, 1), p4 = pageNames(forty, 4), p5 = pageNames(forty, 5);
    EXPECT_EQ(p1[0], "f0.wav");
    EXPECT_EQ(p1[11], "f11.wav");
    EXPECT_EQ(p4[0], "f36.wav");
    EXPECT_EQ(p4[3], "f39.wav");
    EXPECT_EQ(p4[4], "");
    for (const std::string& n : p5) EXPECT_EQ(n, "");
    // Page 0 also gives only empty names.
    for (const std::string& n : pageNames(forty, 0)) EXPECT_EQ(n, "");
}

TEST(PelnixPages, CounterTexts) {
    EXPECT_EQ(firstPageCounter(40), "1 /  40");
    EXPECT_EQ(firstPageCounter(1), "1 /  1");
    // The counter shows the page's first file number, (page-1)*12+1, here 13, over the count.
    EXPECT_EQ(pageCounter(2, 40), " 13 / 40");
    EXPECT_EQ(pageCounter(1, 40), " 1 / 40");
    EXPECT_EQ(pageCounter(4, 40), " 37 / 40");
    EXPECT_EQ(numberWithSign(-3), "-3");
}

TEST(PelnixPages, PageButtonStates) {
    struct Case { long count; PageButtons listed; };
    // Twelve files fit one page, so Next turns on only from thirteen.
    const Case listed[] = {{1, PageButtons::BothOff}, {12, PageButtons::BothOff}, {13, PageButtons::NextOnly},
                           {40, PageButtons::NextOnly}};
    for (const Case& c : listed) EXPECT_EQ(buttonsAfterListing(c.count), c.listed) << c.count;

    struct Next { int page; long count; PageButtons state; };
    // Page 2 ends at file 24, so with 24 files Next goes off, and with 25 it stays on.
    const Next next[] = {{2, 13, PageButtons::PreviousOnly}, {2, 24, PageButtons::PreviousOnly},
                         {2, 25, PageButtons::BothOn}, {4, 40, PageButtons::PreviousOnly}};
    for (const Next& n : next) EXPECT_EQ(buttonsAfterNext(n.page, n.count), n.state) << n.page << " " << n.count;

    // Back on page 1 Previous goes off; from page 2 both stay on.
    EXPECT_EQ(buttonsAfterPrevious(1), PageButtons::NextOnly);
    EXPECT_EQ(buttonsAfterPrevious(2), PageButtons::BothOn);
    EXPECT_TRUE(previousOn(PageButtons::PreviousOnly));
    EXPECT_FALSE(nextOn(PageButtons::PreviousOnly));
    EXPECT_TRUE(nextOn(PageButtons::NextOnly));
    EXPECT_TRUE(previousOn(PageButtons::BothOn) && nextOn(PageButtons::BothOn));
}

}  // namespace
