/*
 * Plans printing in two passes over the rows. First, the widest row picture, clamped, fixes the
 * band width, and that width with the page's shape sets how many bands fit on a page. Then each
 * row is cut into band-wide slices that fill the pages in order.
 */
#include "composer/editor/print_plan.h"

#include "composer/editor/staff_geometry.h"

#include <algorithm>
#include <cmath>

namespace qor::score {

int RowPictureWidth(const RowTable& rows, const LineRecord* lines, int row) {
    const RowInfo& info = rows[row];
    const int count = info.firstLine == kEmptyRow ? 0 : info.lineCount;
    const bool endsWithRowEnd =
        count > 0 && lines != nullptr && LineKindOf(lines[info.firstLine + count - 1]) == kBarLineEndsRow;
    // For example, a row closed by a row end, with x 38 and 5 lines, is 38 + 5 columns + 4 wide.
    return info.x + count * kColumnWidth + (endsWithRowEnd ? 0 : kColumnWidth) + kStaffLeftInset;
}

PrintPlan PlanPrint(const RowTable& rows, const LineRecord* lines, int lastRow, double pageWidth, double pageHeight) {
    PrintPlan plan;
    int widest = 0;
    for (int r = 0; r <= lastRow; ++r) widest = std::max(widest, RowPictureWidth(rows, lines, r));
    plan.bandWidth = std::clamp(widest, kMinPrintBandWidth, kMaxPrintBandWidth);
    // Bands per page: the page's height in band pixels over the row's height.
    int perPage = 1;
    if (pageWidth > 0 && pageHeight > 0) {
        const double bandPixelsDown = pageHeight * plan.bandWidth / pageWidth;
        // For example, an 8 by 10 page with bands 1000 wide is 1250 band pixels high, which holds
        // 8 rows of 139.
        perPage = std::max(1, static_cast<int>(std::floor(bandPixelsDown / kRowHeight)));
    }
    std::vector<PrintBand> page;
    for (int r = 0; r <= lastRow; ++r) {
        const int width = RowPictureWidth(rows, lines, r);
        for (int x = 0; x < width; x += plan.bandWidth) {
            // The last slice takes what is left: a width of 1300 with a band of 1200 gives 1200,
            // then 100.
            page.push_back({r, x, std::min(plan.bandWidth, width - x)});
            if (static_cast<int>(page.size()) == perPage) {
                plan.pages.push_back(std::move(page));
                page.clear();
            }
        }
    }
    if (!page.empty()) plan.pages.push_back(std::move(page));
    return plan;
}

}  // namespace qor::score
