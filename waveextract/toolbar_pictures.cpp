/*
 * Paints the toolbar's 16-pixel button images and the find icon with QPainter. toolbarIcon draws
 * one of fourteen pictures by number and gives an empty icon outside 1 to 14. findIcon holds a
 * page with a wave at 32 and 16 pixels, scaled from one 16-unit layout.
 */
#include "waveextract/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace waveextract {
namespace {

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);

// A few cycles of a sine inside `box`.
void drawWave(QPainter& p, const QRectF& box, const QColor& colour, double cycles) {
    QPainterPath path;
    // The curve is 33 points joined by straight lines. Each y is offset from the box's centre by
    // up to half its height, so the wave fills the box top to bottom.
    const int steps = 32;
    for (int i = 0; i <= steps; ++i) {
        const double x = box.left() + box.width() * i / steps;
        // Screen y grows downward, so subtracting makes the sine rise first.
        const double y = box.center().y() - box.height() / 2 * std::sin(cycles * 2 * M_PI * i / steps);
        if (i == 0) {
            path.moveTo(x, y);
        } else {
            path.lineTo(x, y);
        }
    }
    p.setPen(QPen(colour, 1));
    p.drawPath(path);
}

// Fills a grid of navy squares from (2,2), stepping size plus gap, while each square ends by 14.
// Size 5 with gap 2 gives x at 2 and 9 (2×2); size 2 gives 2, 6 and 10 (3×3).
void drawSquares(QPainter& p, int size, int gap) {
    for (int y = 2; y + size <= 14; y += size + gap)
        for (int x = 2; x + size <= 14; x += size + gap) p.fillRect(x, y, size, size, kNavy);
}

QPixmap toolbarPixmap(int number) {
    QPixmap pixmap(16, 16);
    // The transparent fill leaves any pixel a drawing does not cover see-through on the toolbar.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(kInk);
    switch (number) {
        case 1:  // new: a blank page
            p.fillRect(3, 1, 9, 13, kPaper);
            p.drawRect(3, 1, 9, 13);
            break;
        case 2:  // open: a folder
            p.fillRect(1, 5, 13, 8, kYellow);
            p.drawRect(1, 5, 13, 8);
            p.drawLine(2, 4, 6, 4);
            break;
        case 3:  // save: a disk
            p.fillRect(2, 2, 12, 12, kNavy);
            p.fillRect(4, 2, 8, 5, kPaper);
            p.fillRect(5, 10, 6, 4, QColor(192, 192, 192));
            break;
        case 4: case 5: case 6:  // spare images of the strip: a page with a wave
            p.fillRect(2, 2, 12, 12, kPaper);
            p.drawRect(2, 2, 12, 12);
            // Numbers 4, 5 and 6 give 1, 2 and 3 cycles.
            drawWave(p, QRectF(3, 4, 10, 8), kTeal, number - 3);
            break;
        case 7: {  // play
            const QPointF tri[] = {{4, 2}, {13, 8}, {4, 14}};
            p.setBrush(kGreen);
            p.drawPolygon(tri, 3);
            break;
        }
        case 8:  // pause
            p.fillRect(4, 3, 3, 10, kInk);
            p.fillRect(9, 3, 3, 10, kInk);
            break;
        case 9:  // stop
            p.fillRect(3, 3, 10, 10, kInk);
            break;
        case 10:  // property: a page with an "i"
            p.fillRect(3, 1, 10, 14, kPaper);
            p.drawRect(3, 1, 10, 14);
            p.fillRect(7, 3, 2, 2, kNavy);
            p.fillRect(7, 6, 2, 7, kNavy);
            break;
        case 11: drawSquares(p, 5, 2); break;   // large icons
        case 12: drawSquares(p, 2, 2); break;   // small icons
        case 13:  // list
            for (int y = 3; y <= 12; y += 3) {
                p.fillRect(2, y, 2, 2, kNavy);
                p.drawLine(5, y, 13, y);
            }
            break;
        case 14:  // details
            for (int y = 3; y <= 12; y += 3) {
                p.fillRect(1, y, 2, 2, kNavy);
                p.drawLine(4, y, 7, y);
                p.drawLine(9, y, 14, y);
            }
            break;
        default: break;
    }
    return pixmap;
}

QPixmap findPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing is on only above 16 pixels, so the 16-pixel image keeps hard pixel edges.
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    // m scales the 16-unit layout; at size 32 the page's x of 2 becomes 4.
    const double m = size / 16.0;
    p.fillRect(QRectF(2 * m, 1 * m, 11 * m, 14 * m), kPaper);
    p.setPen(kInk);
    p.drawRect(QRectF(2 * m, 1 * m, 11 * m, 14 * m));
    drawWave(p, QRectF(3 * m, 4 * m, 9 * m, 8 * m), kTeal, 2);
    return pixmap;
}

}  // namespace

QIcon toolbarIcon(int number) {
    // Numbers outside 1 to 14 return a null icon rather than the blank transparent pixmap the
    // switch's default would give.
    if (number < 1 || number > 14) return {};
    return QIcon(toolbarPixmap(number));
}

QIcon findIcon() {
    QIcon icon;
    // Both sizes go in one icon so Qt can pick the closer one for where it is shown.
    icon.addPixmap(findPixmap(32));
    icon.addPixmap(findPixmap(16));
    return icon;
}

}  // namespace waveextract
