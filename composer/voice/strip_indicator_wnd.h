#pragma once
// A small popup without caption that shows one picture of a horizontal strip of equally wide
// pictures: the voice tools' count-down (3, 2, 1) and recording (0) indicator.
//
// Calling order: LoadStrip before CreatePopup (the size comes from the strip); show() and
// hide() to show it; ShowFrame to change the picture. The popup never takes the focus.
//
// Thread rules: UI thread only.

#include "platform/ui/bitmap.h"
#include "platform/ui/canvas_widget.h"

class QWidget;

namespace qor {

class CStripIndicatorWnd : public platform::ui::CanvasWidget {
public:
    // The frame around the picture on each side, pixels (the system's sizing frame).
    static constexpr int kFrameWidth = 4;
    static constexpr int kFrameHeight = 4;

    CStripIndicatorWnd();

    // Makes the popup (hidden) owned by `owner`, placed at the owner's window rectangle R:
    // left = R.left + x, or across the owner's middle for x = -1 ((R.right - w - R.left) / 2
    // with w the picture width); top = R.top + y, or (R.bottom - h - R.top) / 2 for y = -1.
    // Its size is the picture plus the frame on every side. False without an owner.
    bool CreatePopup(QWidget* owner, int x, int y);
    // Takes the strip picture `resource` holding `count` pictures (at least 1). An unknown
    // resource leaves no picture, and a popup of frame size only.
    void LoadStrip(int resource, int count);
    // Draws picture `index` at once.
    void ShowFrame(int index);
    // Remembers `index` as the picture shown and copies it to (0, 0) of `canvas`.
    void DrawFrame(platform::ui::Canvas& canvas, int index);

    int PictureWidth() const { return strip_.width() / count_; }
    int PictureHeight() const { return strip_.height(); }
    int ShownPicture() const { return shown_; }
    const platform::ui::Bitmap& Strip() const { return strip_; }

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;

private:
    void DrawWindowFrame(platform::ui::Canvas& canvas) const;

    platform::ui::Bitmap strip_;
    int count_ = 1;
    int shown_ = 0;
};

}  // namespace qor
