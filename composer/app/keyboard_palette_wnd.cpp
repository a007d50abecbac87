#include "composer/app/keyboard_palette_wnd.h"

#include "composer/app/effect_palette_wnd.h"
#include "composer/app/keyboard_keys.h"
#include "composer/app/palette_bar.h"
#include "composer/editor/score_palettes.h"
#include "composer/frame/private_messages.h"
#include "composer/document/midi_helpers.h"
#include "platform/ui/bitmap_tool_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace qor {

namespace ui = platform::ui;

namespace {

QColor keyboardColor(ui::Rgb c) { return QColor(c.r, c.g, c.b); }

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

ui::Bitmap PaletteOkPicture() {
    ui::Bitmap b(40, 14, ui::colors::classic::buttonFace);
    // A check mark, then "OK".
    static constexpr int kCheck[][2] = {{4, 7}, {5, 8}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}, {12, 3}};
    for (const auto& c : kCheck) {
        b.setPixel(c[0], c[1], ui::colors::black);
        b.setPixel(c[0], c[1] + 1, ui::colors::black);
    }
    static constexpr const char* kGlyphs[7] = {
        ".###..#...#", "#...#.#..#.", "#...#.#.#..", "#...#.##...", "#...#.#.#..", "#...#.#..#.", ".###..#...#",
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            if (kGlyphs[y][x] == '#') b.setPixel(18 + x, 3 + y, ui::colors::black);
    return b;
}

void PaintPaletteButtonBand(QPainter& p, int width) {
    p.fillRect(0, 15, width, 1, Qt::white);
    p.fillRect(0, 16, width, 20, keyboardColor(ui::colors::classic::menu));
    p.fillRect(0, 36, width, 1, keyboardColor(ui::colors::classic::buttonShadow));
}

CKeyboardPaletteWnd::CKeyboardPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, Post post)
    : StripPalette(frame), choice_(choice), post_(std::move(post)) {
    setObjectName(QStringLiteral("keyboardPalette"));
    setWindowTitle(QStringLiteral("ピアノ鍵盤パレット"));
    setFixedSize(kKeyboardWidth, kKeyboardTop + kKeyboardHeight);
    const ui::Bitmap cross = EffectCloseCross();
    close_ = new ui::CBitmapToolButton(this, kKeyboardWidth - cross.width() - 3, 2);
    close_->SetBitmap(cross, kPaletteCloseCommand);
    close_->SetClickHandler([this](int command) { OnToolButtonClicked(command); });
    const ui::Bitmap ok = PaletteOkPicture();
    ok_ = new ui::CBitmapToolButton(this, kKeyboardWidth - ok.width() - 3, 18);
    ok_->SetBitmap(ok, kPaletteOkCommand);
    ok_->SetClickHandler([this](int command) { OnToolButtonClicked(command); });
    ok_->Enable(false);
    setHelpHandler([this] { return CallPaletteHelp(0, helpId_, helpCall_); });
}

void CKeyboardPaletteWnd::ShowLine(const LineRecord& line) {
    line_ = KeyboardLineFor(line);
    ok_->Enable(line_.notes.count != 0);
    update();
}

void CKeyboardPaletteWnd::OnKeyClick(int x, int y, bool keep) {
    const std::optional<int> note = KeyboardKeyAt(x, y);
    if (!note) return;
    KeyboardClick(line_, *note, keep);
    ok_->Enable(true);
    update();
}

void CKeyboardPaletteWnd::OnToolButtonClicked(int command) {
    if (command == kPaletteCloseCommand) {
        hide();
        return;
    }
    if (command != kPaletteOkCommand || !choice_) return;
    if (!KeyboardStamp(line_, choice_->GetNoteKind(), choice_->GetDots())) return;
    if (post_) post_(WM_PALETTE_KEY, 0, reinterpret_cast<std::intptr_t>(&line_));
    ok_->Enable(false);
}

void CKeyboardPaletteWnd::paintEvent(QPaintEvent* event) {
    StripPalette::paintEvent(event);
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
    StripPalette::mousePressEvent(event);
}

}  // namespace qor
