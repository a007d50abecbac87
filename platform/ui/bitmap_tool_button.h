#pragma once
// A small push button drawn from one picture with a one-pixel 3D frame, for the palette windows.
// Light grey (192, 192, 192) in the picture becomes the menu colour so that the button blends
// with the palette; the disabled look turns every other pixel the inactive-caption colour. A
// release strictly inside the button calls the owner's click handler at once (a sent message,
// not a posted one) with the button's command id.
//
// The drawing is a plain function of the picture and the look; the widget only shows it.
// UI thread only.

#include "platform/ui/bitmap.h"

#include <QWidget>

#include <functional>

namespace platform::ui {

enum class ToolButtonLook { Up, Pressed, Disabled };

// The face of a button of picture `picture`: (width + 3) x (height + 3) pixels.
Bitmap DrawToolButton(const Bitmap& picture, ToolButtonLook look);

class CBitmapToolButton : public QWidget {
public:
    // The button is a visible child of `owner` at (x, y), of zero size until SetBitmap.
    CBitmapToolButton(QWidget* owner, int x, int y);

    // False (nothing changed) for a null picture; otherwise sized to the picture + 3.
    bool SetBitmap(const Bitmap& picture, int commandId);
    void Enable(bool enabled);
    bool IsEnabled() const { return enabled_; }
    int CommandId() const { return commandId_; }
    ToolButtonLook Look() const;
    // Called with the command id on a click.
    void SetClickHandler(std::function<void(int commandId)> handler) { clicked_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Bitmap picture_;
    int commandId_ = 0;
    bool enabled_ = true;
    bool pressed_ = false;
    std::function<void(int)> clicked_;
};

}  // namespace platform::ui
