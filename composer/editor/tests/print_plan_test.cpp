#include "composer/editor/print_plan.h"

#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::score {
namespace {

using namespace qor::score::test_lines;

struct Planned {
    RowTable rows;
    RowLayout layout;
    std::vector<LineRecord> part;
    explicit Planned(std::vector<LineRecord> p) : part(std::move(p)) {
        layout = RebuildRows(part.data(), static_cast<int>(part.size()) - 1, DefaultSongSettings(), rows);
    }
};

TEST(PrintPlan, RowWidths) {
    const Planned p(Part({Quarter(60), Quarter(62), RowEnd(), Quarter(64)}));
    EXPECT_EQ(RowPictureWidth(p.rows, p.part.data(), 0), 50 + 3 * 30 + 4);       // ends at its row end
    EXPECT_EQ(RowPictureWidth(p.rows, p.part.data(), 1), 30 + 1 * 30 + 30 + 4);  // with the end mark
}

TEST(PrintPlan, RowsFillPagesInOrder) {
    // Three short rows on a page twice as high as wide: the band is 480 pixels (the narrowest),
    // a page is 960 band pixels high, so 6 rows of 139 fit on it.
    const Planned three(Part({Quarter(60), RowEnd(), Quarter(62), RowEnd(), Quarter(64)}));
    const PrintPlan plan = PlanPrint(three.rows, three.part.data(), three.layout.lastRow, 100, 200);
    EXPECT_EQ(plan.bandWidth, kMinPrintBandWidth);
    ASSERT_EQ(plan.pages.size(), 1u);
    ASSERT_EQ(plan.pages[0].size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(plan.pages[0][static_cast<std::size_t>(r)].row, r);
        EXPECT_EQ(plan.pages[0][static_cast<std::size_t>(r)].sourceX, 0);
    }

    std::vector<LineRecord> many;
    for (int i = 0; i < 20; ++i) {
        many.push_back(Quarter(60));
        many.push_back(RowEnd());
    }
    many.push_back(Line(kBlank));
    const Planned twenty(many);
    const PrintPlan paged = PlanPrint(twenty.rows, twenty.part.data(), twenty.layout.lastRow, 100, 200);
    ASSERT_EQ(paged.pages.size(), 4u);  // 21 rows (the last one empty), 6 a page
    EXPECT_EQ(paged.pages[3].size(), 3u);
    EXPECT_EQ(paged.pages[3].back().row, 20);
}

TEST(PrintPlan, WideRowsWrapIntoBands) {
    std::vector<LineRecord> lines(100, Quarter(60));
    lines.push_back(Line(kBlank));
    const Planned wide(lines);
    const int width = RowPictureWidth(wide.rows, wide.part.data(), 0);
    ASSERT_EQ(width, 50 + 100 * 30 + 30 + 4);
    const PrintPlan plan = PlanPrint(wide.rows, wide.part.data(), 0, 200, 100);  // a landscape page
    EXPECT_EQ(plan.bandWidth, kMaxPrintBandWidth);
    std::vector<PrintBand> bands;
    for (const auto& page : plan.pages) bands.insert(bands.end(), page.begin(), page.end());
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[1].sourceX, kMaxPrintBandWidth);
    EXPECT_EQ(bands[2].width, width - 2 * kMaxPrintBandWidth);
    EXPECT_EQ(plan.pages.size(), 1u);  // 600 band pixels down a page: 4 bands fit
}

}  // namespace
}  // namespace qor::score
