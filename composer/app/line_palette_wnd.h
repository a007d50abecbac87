#pragma once
// CLinePaletteWnd: what the enlarged-edit and keyboard palettes share. A strip palette with a
// close button (command 2) at y 2 and an OK button (command 1, disabled at first) at y 18, both
// ending at the same x; a button band under the caption strip; OK posts the address of the
// palette's line to the frame as WM_PALETTE_KEY; the close button only hides the window; a
// context-help click asks for the palette's help context.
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

inline constexpr int kPaletteOkCommand = 1;
inline constexpr int kPaletteCloseCommand = 2;

// Bitmap 430 of the palette windows' OK buttons: a check mark and "OK", 40 x 14.
platform::ui::Bitmap PaletteOkPicture();
// Rows 15-36 of a palette window: the white line, the button band and its shadow line.
void PaintPaletteButtonBand(QPainter& p, int width);

class CLinePaletteWnd : public platform::ui::StripPalette {
public:
    // `post` sends a palette message to the frame: (message, wParam, lParam).
    using Post = std::function<void(int, std::intptr_t, std::intptr_t)>;

    // WM_TOOLBTN_CLICKED: 2 hides the window, 1 is OK.
    void OnToolButtonClicked(int command);

    platform::ui::CBitmapToolButton* OkButton() const { return ok_; }
    platform::ui::CBitmapToolButton* CloseButton() const { return close_; }
    void SetHelpContextId(int id) { helpId_ = id; }
    void SetHelpCall(std::function<void(int context)> call) { helpCall_ = std::move(call); }

protected:
    // The buttons' right edges at client x `buttonsRight`.
    CLinePaletteWnd(QWidget* frame, Post post, int buttonsRight);

    virtual void OnOk() = 0;
    // Posts the line's address (it must live until the next line is shown); OK goes grey.
    void PostLine(const LineRecord& line);
    void EnableOk(bool enable);

private:
    Post post_;
    platform::ui::CBitmapToolButton* close_ = nullptr;
    platform::ui::CBitmapToolButton* ok_ = nullptr;
    int helpId_ = 0;
    std::function<void(int)> helpCall_;
};

}  // namespace qor
