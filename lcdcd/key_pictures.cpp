/*
 * Draws the toolbar's 16 by 16 key symbols and the program's 32 by 32 icon with QPainter at run
 * time. keyPicture draws each key twice through drawKey: in light ink with yellow lit parts for
 * the normal form, and entirely in dark grey for the disabled form.
 */
#include "lcdcd/key_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qxcd {

namespace {

constexpr QColor kInk(220, 220, 220);
constexpr QColor kLit(255, 220, 0);
// A disabled key: its symbol dim and flat. The style's own disabled form lightens light
// pictures, which on this dark toolbar looked the same as an enabled key.
constexpr QColor kOff(96, 96, 96);

QPixmap blank() {
    QPixmap p(16, 16);
    // The transparent fill lets the toolbar's own background show around each symbol.
    p.fill(Qt::transparent);
    return p;
}

// Fills a triangle 6 pixels wide and 10 tall with its flat side at column x, pointing right for
// dir 1 and left for dir -1. For example, x 12 with dir -1 gives the points (12,3), (6,8) and
// (12,13).
void triangle(QPainter& g, int x, int dir, QColor ink) {
    QPainterPath path;
    path.moveTo(x, 3);
    path.lineTo(x + 6 * dir, 8);
    path.lineTo(x, 13);
    path.closeSubpath();
    g.fillPath(path, ink);
}

// Captions use a 7-pixel bold face centred in the whole 16 by 16 square.
void letters(QPainter& g, const char* text, QColor colour) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(7);
    f.setBold(true);
    g.setFont(f);
    g.setPen(colour);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(text));
}

// The symbol of `key` in `ink` with its lit parts in `lit`.
QPixmap drawKey(Key key, QColor ink, QColor lit) {
    QPixmap p = blank();
    QPainter g(&p);
    // Antialiasing is off so the small shapes keep hard pixel edges.
    g.setRenderHint(QPainter::Antialiasing, false);
    switch (key) {
    case Key::PowerSw:
        g.setPen(QPen(lit, 2));
        // Qt measures angles in sixteenths of a degree. The arc starts at 120 degrees and runs
        // 300, leaving a gap from 60 to 120 degrees at the top where the vertical stroke stands.
        g.drawArc(QRect(3, 3, 10, 10), 120 * 16, 300 * 16);
        g.drawLine(8, 1, 8, 7);
        break;
    case Key::Prev:
        g.fillRect(3, 3, 2, 10, ink);
        triangle(g, 12, -1, ink);
        break;
    case Key::Next:
        triangle(g, 4, 1, ink);
        g.fillRect(11, 3, 2, 10, ink);
        break;
    case Key::Play: triangle(g, 5, 1, ink); break;
    case Key::Pause:
        g.fillRect(4, 3, 3, 10, ink);
        g.fillRect(9, 3, 3, 10, ink);
        break;
    case Key::Stop: g.fillRect(4, 4, 8, 8, ink); break;
    case Key::Eject: {
        QPainterPath path;
        path.moveTo(2, 9);
        path.lineTo(8, 3);
        path.lineTo(14, 9);
        path.closeSubpath();
        g.fillPath(path, ink);
        g.fillRect(2, 11, 12, 2, ink);
        break;
    }
    case Key::Norm: letters(g, "NOR", ink); break;
    case Key::Sing: letters(g, "SGL", ink); break;
    case Key::Re1: letters(g, "RP1", ink); break;
    case Key::ReA: letters(g, "ALL", ink); break;
    case Key::Ran: letters(g, "RND", ink); break;
    // The programme keys draw their letters in the lit colour rather than the ink.
    case Key::P1: letters(g, "P1", lit); break;
    case Key::P2: letters(g, "P2", lit); break;
    case Key::MODE_P:
        g.setPen(ink);
        g.drawRect(1, 4, 13, 7);
        g.fillRect(3, 6, 3, 4, lit);
        g.fillRect(7, 6, 3, 4, lit);
        break;
    case Key::DB_P:
        for (int i = 0; i < 4; ++i) g.fillRect(1 + 4 * i, 6, 3, 4, ink);
        break;
    case Key::TI_P: letters(g, "T", ink); break;
    case Key::Option:
        g.setPen(ink);
        g.drawEllipse(QRect(4, 4, 8, 8));
        g.fillRect(7, 1, 2, 14, ink);
        g.fillRect(1, 7, 14, 2, ink);
        break;
    // Vol gets no symbol and stays a transparent blank.
    case Key::Vol: break;
    }
    // Painting on the pixmap is ended before the pixmap is returned.
    g.end();
    return p;
}

}  // namespace

QIcon keyPicture(Key key) {
    QIcon icon(drawKey(key, kInk, kLit));
    // In the disabled form both ink and lit become kOff, so the lit parts dim as well.
    icon.addPixmap(drawKey(key, kOff, kOff), QIcon::Disabled);
    return icon;
}

// Draws a black square with an olive frame, "QX" in the upper half and a yellow bar near the
// bottom.
QIcon programIcon() {
    QPixmap p(32, 32);
    p.fill(Qt::black);
    QPainter g(&p);
    g.setPen(QColor(192, 192, 0));
    g.drawRect(1, 1, 29, 29);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRect(0, 2, 32, 16), Qt::AlignCenter, QStringLiteral("QX"));
    g.fillRect(4, 22, 24, 4, QColor(255, 255, 0));
    return QIcon(p);
}

}  // namespace qxcd
