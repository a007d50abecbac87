#pragma once
// How the rows of a song part go onto printed pages: each row as it shows on the screen (the
// same drawing, scaled to the page's width), top to bottom, as many to a page as fit. A row
// wider than a band is printed as several bands one under the other, so nothing is cut off.
//
// Plain code, no Qt.

#include "composer/editor/row_table.h"

#include <vector>

namespace qor::score {

struct PrintBand {
    int row = 0;      // row of the part
    int sourceX = 0;  // first pixel of the row's picture in this band
    int width = 0;    // pixels of the row's picture in this band
};

struct PrintPlan {
    int bandWidth = 0;  // pixels of screen drawing across the page
    std::vector<std::vector<PrintBand>> pages;
};

inline constexpr int kMinPrintBandWidth = 480;   // narrow parts are not blown up beyond this
inline constexpr int kMaxPrintBandWidth = 1200;  // wide rows wrap rather than shrink below this

// Width of a row's picture: from the left edge to the end of its last column, plus the end
// mark when the part ends in the row, plus a margin of 4 pixels.
int RowPictureWidth(const RowTable& rows, const LineRecord* lines, int row);

// Plans rows 0..lastRow onto pages whose printable area is pageWidth x pageHeight (any unit,
// the footer's room already taken off).
PrintPlan PlanPrint(const RowTable& rows, const LineRecord* lines, int lastRow, double pageWidth, double pageHeight);

}  // namespace qor::score
