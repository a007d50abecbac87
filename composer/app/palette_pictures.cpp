/*
 * Paints the note and chord palettes' button pictures into two strips, one picture per button id
 * in palette order. drawStrip makes the light grey strip and hands each id and its x position to a
 * drawer. The drawer picks the picture by which button list the id appears in. Score symbols are
 * copied pixel by pixel from ScoreSymbols, while labels and marks are drawn with a QPainter on the
 * same strip.
 */
#include "composer/app/palette_pictures.h"

#include "composer/editor/note_placement.h"
#include "composer/editor/palette_state.h"
#include "composer/editor/score_symbols.h"
#include "platform/ui/qt_bridge.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <array>

namespace qor {

namespace {

using platform::ui::Bitmap;

// The black pixels of a score symbol, centred in the picture at `x` (a symbol taller than the
// picture loses its last rows).
void putSymbol(Bitmap& strip, const Bitmap* symbol, int x, platform::ui::Size picture) {
    if (symbol == nullptr) return;
    // Centring uses half the spare space: a 9-wide symbol in a 24-wide picture starts 7 pixels in.
    const int left = x + (picture.width - symbol->width()) / 2;
    const int top = (picture.height - symbol->height()) / 2;
    for (int y = 0; y < symbol->height(); ++y)
        for (int col = 0; col < symbol->width(); ++col)
            if (symbol->pixel(col, y) == platform::ui::colors::black) strip.setPixel(left + col, top + y, platform::ui::colors::black);
}

// A crisp label as a 16-colour picture shows it: no smoothing, shrunk until it fits.
void putLabel(QPainter& p, const QRect& box, const QString& text, int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setBold(bold);
    // Tries each size from pixelSize down to 6 and stops at the first that fits; if none fits, the
    // font stays at 6.
    for (int size = pixelSize; size >= 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= box.width()) break;
    }
    p.setFont(font);
    p.setPen(Qt::black);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    if (width > box.width()) {
        // Still too wide at the smallest size: squeezed sideways.
        p.save();
        p.translate(box.left(), 0);
        // Scales the drawing by box width over text width after moving the origin to the box's
        // left edge: 30 pixels of text in a 24-wide box is drawn at 0.8.
        p.scale(static_cast<double>(box.width()) / width, 1.0);
        p.drawText(QRect(0, box.top(), width, box.height()), Qt::AlignCenter, text);
        p.restore();
        return;
    }
    p.drawText(box, Qt::AlignCenter, text);
}

void dots(QPainter& p, int x, int count) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A single dot sits at x + 6; two dots sit at x + 3 and x + 9, each 4 x 4 at row 10.
    const int first = count == 1 ? x + 6 : x + 3;
    for (int i = 0; i < count; ++i) p.drawEllipse(QRect(first + i * 6, 10, 4, 4));
}

void speaker(QPainter& p, int x) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(x + 2, 9), QPoint(x + 5, 9), QPoint(x + 9, 5), QPoint(x + 9, 19), QPoint(x + 5, 15),
                            QPoint(x + 2, 15)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    // Qt arc angles are in sixteenths of a degree, so both arcs span -60 to +60 degrees on the
    // open side of the body.
    p.drawArc(QRect(x + 8, 8, 4, 8), -60 * 16, 120 * 16);
    p.drawArc(QRect(x + 8, 5, 7, 14), -60 * 16, 120 * 16);
}

void arrow(QPainter& p, int x, bool up) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Points up with the tip at row 2 and the stem below, or down with the tip at row 15 and the
    // stem above.
    const int tip = up ? 2 : 15;
    const int base = up ? 8 : 9;
    p.drawPolygon(QPolygon({QPoint(x + 9, tip), QPoint(x + 3, base), QPoint(x + 15, base)}));
    p.drawRect(up ? QRect(x + 7, 8, 4, 7) : QRect(x + 7, 3, 4, 6));
}

void enterMark(QPainter& p, int x) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A vertical bar, a horizontal bar from its foot and a left-pointing triangle together form a
    // bent arrow.
    p.drawRect(QRect(x + 13, 3, 2, 9));
    p.drawRect(QRect(x + 6, 10, 9, 2));
    p.drawPolygon(QPolygon({QPoint(x + 2, 11), QPoint(x + 7, 6), QPoint(x + 7, 16)}));
}

// A strip of pictures for `ids` in order on the light grey of tool bar strips; `draw` draws
// the picture of one button at x.
template <std::size_t N, typename Draw>
Bitmap drawStrip(const std::array<int, N>& ids, platform::ui::Size picture, Draw draw) {
    Bitmap strip(picture.width * static_cast<int>(N), picture.height, platform::ui::colors::lightGrey);
    QImage image = platform::ui::imageView(strip);
    QPainter p(&image);
    // Picture i starts at x = i * picture.width; draw gets the strip for direct pixel writes and
    // the painter for shapes.
    for (std::size_t i = 0; i < N; ++i) draw(strip, p, ids[i], static_cast<int>(i) * picture.width);
    return strip;
}

}  // namespace

Bitmap NotePaletteStrip() {
    const score::ScoreSymbols& symbols = score::ScoreSymbols::Get();
    return drawStrip(palette::kNotePaletteButtons, kNotePictureSize, [&](Bitmap& strip, QPainter& p, int id, int x) {
        using palette::PlaceOf;
        // Value, rest and accidental positions are added to kWholeNote, kWholeRest and kSharp, so
        // those lists must follow the symbol order; an id in none of the lists gets the speaker.
        if (const int v = PlaceOf(palette::kValueButtons, id); v >= 0)
            putSymbol(strip, symbols.Note(kWholeNote + v, false), x, kNotePictureSize);
        else if (const int r = PlaceOf(palette::kRestButtons, id); r >= 0)
            putSymbol(strip, symbols.Rest(kWholeRest + r), x, kNotePictureSize);
        else if (const int a = PlaceOf(palette::kAccidentalButtons, id); a >= 0)
            putSymbol(strip, symbols.AccidentalPicture(score::kSharp + a), x, kNotePictureSize);
        else if (const int d = PlaceOf(palette::kDotButtons, id); d >= 0)
            dots(p, x, d + 1);
        else
            speaker(p, x);
    });
}

Bitmap ChordPaletteStrip() {
    const score::ScoreSymbols& symbols = score::ScoreSymbols::Get();
    static constexpr std::array<const char*, 7> kRoots{"C", "D", "E", "F", "G", "A", "B"};
    return drawStrip(palette::kChordPaletteButtons, kChordPictureSize, [&](Bitmap& strip, QPainter& p, int id, int x) {
        using palette::PlaceOf;
        const QRect box(x, 0, kChordPictureSize.width, kChordPictureSize.height);
        if (const int root = PlaceOf(palette::kRootButtons, id); root >= 0) {
            // Roots are bold at 14 pixels and shrink if they are too wide for the box.
            putLabel(p, box, QString::fromLatin1(kRoots[static_cast<std::size_t>(root)]), 14, true);
        } else if (const int type = PlaceOf(palette::kChordTypeButtons, id); type >= 0) {
            // Chord type t uses suffix name t + 1, so entry 0 is never shown.
            const std::string_view suffix = ChordSuffixNames[static_cast<std::size_t>(type) + 1];
            putLabel(p, box, QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size())), 11);
        } else if (id == palette::kChordAccidentalButtons[0]) {
            putSymbol(strip, symbols.AccidentalPicture(score::kSharp), x, kChordPictureSize);
        } else if (id == palette::kChordAccidentalButtons[1]) {
            putSymbol(strip, symbols.AccidentalPicture(score::kFlat), x, kChordPictureSize);
        } else if (id == palette::kInversionUp || id == palette::kInversionDown) {
            arrow(p, x, id == palette::kInversionUp);
        } else if (id == palette::kChordEnter) {
            enterMark(p, x);
        }
        // The spare button stays blank.
    });
}

}  // namespace qor
