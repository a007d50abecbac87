/*
 * Prints a score through Qt. The page plan comes from the row table and the printable area, less a
 * footer. PrintScore then paints each chosen page's bands one under another, scaled so that the
 * plan's band width fills the page width, with a centred page number below. Each row is drawn once
 * into a bitmap by the staff renderer and cut into slices, one per band. StartFromSetup copies the
 * printer name and page layout from a setup printer; PrintScore plans again itself, so the plan
 * and the painting use the same layout.
 */
#include "composer/editor/score_printer.h"

#include "composer/editor/staff_geometry.h"
#include "composer/editor/staff_renderer.h"
#include "platform/files/files.h"
#include "platform/ui/canvas.h"
#include "platform/ui/qt_bridge.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <map>

namespace qor {
namespace {

using platform::ui::Bitmap;

// Room under each page for its number, in points.
constexpr double kFooterPoints = 24.0;

// Turns the footer's points into device pixels: at 600 dpi, 24 * 600 / 72 = 200 pixels.
double footerHeight(QPrinter& printer) { return kFooterPoints * printer.resolution() / 72.0; }

QRectF printableArea(QPrinter& printer) {
    // Only the size of the paint rectangle is used; the area is rebuilt at (0, 0).
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(0, 0, r.width(), r.height());
}

// The row as the view draws it, from its left edge to its end.
QImage rowPicture(const ScoreToPrint& score, int row) {
    const int width = score::RowPictureWidth(*score.rows, score.lines, row);
    Bitmap image(width, score::kRowHeight, platform::ui::colors::white);
    platform::ui::Canvas canvas(image);
    score::DrawStaff(canvas, score.layout.key, score.layout.timeCode, {0, 0, width, score::kRowHeight - 1}, score.lines,
                     (*score.rows)[row], 0xFFFF, row == 0 && score.layout.timeCode != 0, 0);
    return platform::ui::toQImage(image);
}

}  // namespace

void StartFromSetup(QPrinter& printer, const QPrinter* setup) {
    if (!setup) return;
    if (!setup->printerName().isEmpty()) printer.setPrinterName(setup->printerName());
    printer.setPageLayout(setup->pageLayout());
}

score::PrintPlan PlanScorePages(const ScoreToPrint& score, QPrinter& printer) {
    const QRectF area = printableArea(printer);
    // The height is kept at 1 or more, so a footer taller than the area still leaves the planner a
    // positive height.
    return score::PlanPrint(*score.rows, score.lines, score.layout.lastRow, area.width(),
                            std::max(1.0, area.height() - footerHeight(printer)));
}

bool PrintScore(const ScoreToPrint& score, QPrinter& printer, int firstPage, int lastPage) {
    const score::PrintPlan plan = PlanScorePages(score, printer);
    const int pages = static_cast<int>(plan.pages.size());
    // A page number of 0 or below means the first or the last page. With 5 pages, (0, 0) prints
    // pages 1..5, (3, 9) prints 3..5 and (3, 2) prints page 3 alone.
    const int first = std::clamp(firstPage <= 0 ? 1 : firstPage, 1, pages);
    const int last = std::clamp(lastPage <= 0 ? pages : lastPage, first, pages);

    // Qt opens an output file with a plain open(), which would wait for a reader on a FIFO.
    if (const QString file = printer.outputFileName();
        !file.isEmpty() && !platform::files::replaceTarget(QFile::encodeName(file).toStdString()))
        return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF area = printableArea(printer);
    const double scale = area.width() / plan.bandWidth;
    const double bandHeight = score::kRowHeight * scale;
    QFont font = painter.font();
    font.setPointSizeF(9.0);
    painter.setFont(font);

    std::map<int, QImage> pictures;  // rows drawn once, whatever number of bands they take
    for (int page = first; page <= last; ++page) {
        // painter.begin already opened the first page, so a new page is started only between
        // pages.
        if (page != first) printer.newPage();
        double y = 0;
        for (const score::PrintBand& band : plan.pages[static_cast<std::size_t>(page - 1)]) {
            auto it = pictures.find(band.row);
            if (it == pictures.end()) {
                // Holds one row picture at a time.
                pictures.clear();  // bands of one row are consecutive
                it = pictures.emplace(band.row, rowPicture(score, band.row)).first;
            }
            // The band's slice of the row: from its source x, its own width, the full row height.
            const QImage slice = it->second.copy(band.sourceX, 0, band.width, score::kRowHeight);
            painter.drawImage(QRectF(0, y, band.width * scale, bandHeight), slice);
            // Bands stack with no gap between them.
            y += bandHeight;
        }
        // The footer sits in the room that planning left out at the bottom of the area.
        const QRectF footer(0, area.height() - footerHeight(printer), area.width(), footerHeight(printer));
        painter.drawText(footer, Qt::AlignCenter, QStringLiteral("- %1 -").arg(page));
    }
    return painter.end();
}

}  // namespace qor
