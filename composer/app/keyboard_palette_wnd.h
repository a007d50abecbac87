#pragma once
// CKeyboardPaletteWnd: a floating six-octave piano keyboard with the notes of one score line
// marked on their keys. A left key click replaces the chord, a right click adds or removes a
// note; OK stamps the note palette's value and dots and hands the line on (WM_PALETTE_KEY).
// It never takes the activation and moves by its caption strip.
//
// UI thread only.

#include "composer/document/line_record.h"
#include "platform/ui/strip_palette.h"

#include <cstdint>
#include <functional>

class QPainter;

namespace platform::ui {
class Bitmap;
class CBitmapToolButton;
}  // namespace platform::ui

namespace qor {

class NotePaletteChoice;

inline constexpr int kKeyboardPaletteHelpId = 12;  // help context 0x20000 + 12
inline constexpr int kPaletteOkCommand = 1;
inline constexpr int kPaletteCloseCommand = 2;

// Bitmap 430 of the palette windows' OK buttons: a check mark and "OK", 40 x 14.
platform::ui::Bitmap PaletteOkPicture();
// Rows 15-36 of a palette window: the white line, the button band and its shadow line.
void PaintPaletteButtonBand(QPainter& p, int width);

class CKeyboardPaletteWnd final : public platform::ui::StripPalette {
public:
    // `post` sends a palette message to the frame: (message, wParam, lParam).
    using Post = std::function<void(int, std::intptr_t, std::intptr_t)>;
    CKeyboardPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, Post post);

    void ShowLine(const LineRecord& line);
    void OnKeyClick(int x, int y, bool keep);
    void OnToolButtonClicked(int command);

    // The line the posted message points at; it lives until the next ShowLine.
    const LineRecord& Line() const { return line_; }
    platform::ui::CBitmapToolButton* OkButton() const { return ok_; }
    platform::ui::CBitmapToolButton* CloseButton() const { return close_; }

    void SetHelpContextId(int id) { helpId_ = id; }
    void SetHelpCall(std::function<void(int context)> call) { helpCall_ = std::move(call); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const NotePaletteChoice* choice_;
    Post post_;
    LineRecord line_{};
    platform::ui::CBitmapToolButton* close_ = nullptr;
    platform::ui::CBitmapToolButton* ok_ = nullptr;
    int helpId_ = 0;
    std::function<void(int)> helpCall_;
};

}  // namespace qor
