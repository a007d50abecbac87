/*
 * Builds the shared parts of the line palettes: the OK picture, the button band painted under the
 * caption strip, and a base window that puts a close button and an OK button at the same right
 * edge. Button clicks come back through OnToolButtonClicked, which either hides the window or
 * calls the subclass's OnOk. The subclass then calls PostLine to send its line's address to the
 * frame, which also greys OK again. It calls EnableOk to light OK once it has something to send.
 */
#include "composer/app/line_palette_wnd.h"

#include "composer/app/effect_palette_wnd.h"
#include "composer/app/palette_bar.h"
#include "composer/frame/private_messages.h"
#include "platform/ui/bitmap_tool_button.h"

#include <QPainter>

namespace qor {

namespace ui = platform::ui;

namespace {

QColor bandColor(ui::Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace

ui::Bitmap PaletteOkPicture() {
    // Forty by fourteen pixels, filled with the classic button-face colour, so the pixels left
    // unset blend into the button.
    ui::Bitmap b(40, 14, ui::colors::classic::buttonFace);
    // A check mark, then "OK".
    static constexpr int kCheck[][2] = {{4, 7}, {5, 8}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}, {12, 3}};
    // Each point is also set one row lower, which gives the mark a stroke two pixels thick.
    for (const auto& c : kCheck) {
        b.setPixel(c[0], c[1], ui::colors::black);
        b.setPixel(c[0], c[1] + 1, ui::colors::black);
    }
    static constexpr const char* kGlyphs[7] = {
        ".###..#...#", "#...#.#..#.", "#...#.#.#..", "#...#.##...", "#...#.#.#..", "#...#.#..#.", ".###..#...#",
    };
    // Seven rows of eleven columns, placed from x 18 and y 3. The text sits right of the mark and
    // ends at x 28, inside the 40-pixel width.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            if (kGlyphs[y][x] == '#') b.setPixel(18 + x, 3 + y, ui::colors::black);
    return b;
}

void PaintPaletteButtonBand(QPainter& p, int width) {
    // Row 15 is a one-pixel white line, rows 16 to 35 a 20-pixel band, and row 36 a one-pixel
    // shadow line, each across the full width.
    p.fillRect(0, 15, width, 1, Qt::white);
    p.fillRect(0, 16, width, 20, bandColor(ui::colors::classic::menu));
    p.fillRect(0, 36, width, 1, bandColor(ui::colors::classic::buttonShadow));
}

CLinePaletteWnd::CLinePaletteWnd(QWidget* frame, Post post, int buttonsRight) : StripPalette(frame), post_(std::move(post)) {
    const ui::Bitmap cross = EffectCloseCross();
    // Each button is placed at buttonsRight less its own bitmap's width, so both end at the same
    // x.
    close_ = new ui::CBitmapToolButton(this, buttonsRight - cross.width(), 2);
    close_->SetBitmap(cross, kPaletteCloseCommand);
    close_->SetClickHandler([this](int command) { OnToolButtonClicked(command); });
    const ui::Bitmap ok = PaletteOkPicture();
    ok_ = new ui::CBitmapToolButton(this, buttonsRight - ok.width(), 18);
    ok_->SetBitmap(ok, kPaletteOkCommand);
    ok_->SetClickHandler([this](int command) { OnToolButtonClicked(command); });
    // OK stays grey until the subclass calls EnableOk(true).
    ok_->Enable(false);
    // helpId_ and helpCall_ are read when help is asked for, so SetHelpContextId and SetHelpCall
    // may come after construction.
    setHelpHandler([this] { return CallPaletteHelp(0, helpId_, helpCall_); });
}

void CLinePaletteWnd::OnToolButtonClicked(int command) {
    // The frame's switch of the palette is not told: only the window goes.
    if (command == kPaletteCloseCommand) hide();
    else if (command == kPaletteOkCommand) OnOk();
}

void CLinePaletteWnd::PostLine(const LineRecord& line) {
    // Only the address travels, so the receiver reads the line when the message arrives. With no
    // post function nothing is sent, but OK still goes grey.
    if (post_) post_(WM_PALETTE_KEY, 0, reinterpret_cast<std::intptr_t>(&line));
    ok_->Enable(false);
}

void CLinePaletteWnd::EnableOk(bool enable) { ok_->Enable(enable); }

}  // namespace qor
