#include "composer/app/keyboard_palette_wnd.h"

#include "composer/app/keyboard_keys.h"
#include "composer/editor/score_palettes.h"
#include "composer/document/midi_helpers.h"

#include <QMouseEvent>
#include <QPainter>

namespace qor {

namespace {

// Bitmap 417: a dark legend strip with a green dot and "Middle C" in red over six octaves of
// keys, 336 x 52.
void DrawKeyboardPicture(QPainter& p, int top) {
    p.fillRect(0, top, kKeyboardWidth, 19, QColor(32, 32, 40));
    p.setPen(QColor(220, 40, 40));
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(208, top + 2, 120, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Middle C"));
    p.setBrush(QColor(40, 200, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(196, top + 9), 3, 3);
    const int keys = top + 19;
    p.fillRect(0, keys, kKeyboardWidth, kKeyboardHeight - 19, Qt::white);
    p.setPen(Qt::black);
    for (int x = 7; x < kKeyboardWidth; x += 8) p.drawLine(x, keys, x, top + kKeyboardHeight - 1);
    p.drawLine(0, keys, kKeyboardWidth - 1, keys);
    constexpr int kBlackLeft[5] = {5, 13, 29, 37, 45};
    for (int o = 0; o < 6; ++o)
        for (int l : kBlackLeft) p.fillRect(o * 56 + l, top + 20, 5, 19, Qt::black);
    // Middle C's key carries the green dot too.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QPoint(3 * 56 + 3, top + 48), 1, 1);
}

// Bitmap 1366: the 5 x 5 dot laid on a key.
void DrawMark(QPainter& p, KeyMark m) {
    p.fillRect(m.x + 1, m.y, 3, 5, QColor(0, 0, 255));
    p.fillRect(m.x, m.y + 1, 5, 3, QColor(0, 0, 255));
}

}  // namespace

CKeyboardPaletteWnd::CKeyboardPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, Post post)
    : CLinePaletteWnd(frame, std::move(post), kKeyboardWidth - 3), choice_(choice) {
    setObjectName(QStringLiteral("keyboardPalette"));
    setWindowTitle(QStringLiteral("ピアノ鍵盤パレット"));
    // The client area is two pixels narrower and lower than strip, band and picture: the
    // picture's two right columns and two bottom rows stay out of sight.
    setFixedSize(kKeyboardWidth - 2, kKeyboardTop + kKeyboardHeight - 2);
    // The strip and the free parts of the button band move the window.
    setMoveRows(kKeyboardTop);
}

void CKeyboardPaletteWnd::ShowLine(const LineRecord& line) {
    line_ = KeyboardLineFor(line);
    EnableOk(line_.notes.count != 0);
    update();
}

void CKeyboardPaletteWnd::OnKeyClick(int x, int y, bool keep) {
    const std::optional<int> note = KeyboardKeyAt(x, y);
    if (!note) return;
    KeyboardClick(line_, *note, keep);
    EnableOk(true);
    update();
}

void CKeyboardPaletteWnd::OnOk() {
    if (choice_ && KeyboardStamp(line_, choice_->GetNoteKind(), choice_->GetDots())) PostLine(line_);
}

void CKeyboardPaletteWnd::paintEvent(QPaintEvent* event) {
    CLinePaletteWnd::paintEvent(event);
    QPainter p(this);
    PaintPaletteButtonBand(p, width());
    DrawKeyboardPicture(p, kKeyboardTop);
    for (int n = NoteSetNext(line_.notes, kKeyboardLowest); n >= 0 && n <= kKeyboardHighest; n = NoteSetNext(line_.notes, n + 1))
        DrawMark(p, KeyboardMarkAt(n));
}

void CKeyboardPaletteWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (at.y() > kKeyboardTop) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            OnKeyClick(at.x(), at.y(), event->button() == Qt::RightButton);
        return;
    }
    CLinePaletteWnd::mousePressEvent(event);
}

}  // namespace qor
