#pragma once
// A window that draws into its own picture and shows it: the stand-in for a custom window that
// paints through a device context, both in its paint handler and "at once" from elsewhere.
//
// - paintCanvas() is the paint handler: it redraws the whole picture. It runs before the next
//   paint after invalidate(), after a resize, and on the first show. The picture is filled with
//   the background colour (the window class's background brush) first, unless it is null.
// - drawNow() draws into the picture at once (GetDC drawing) and schedules a paint that shows it.
//   Nothing drawn this way survives the next full repaint, as on Windows.
// - image() is what the window shows; tests read its pixels.
//
// Thread rules: UI thread only.

#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace platform::ui {

class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(QWidget* parent = nullptr);

    // Background fill before paintCanvas(); nullopt keeps what was drawn before.
    void setBackground(std::optional<Rgb> colour) { background_ = colour; }

    // Marks the whole picture for a repaint through paintCanvas() (InvalidateRect of all).
    void invalidate();
    // Runs paintCanvas() now if a repaint is pending (UpdateWindow), without waiting for Qt.
    void repaintNow();

    template <typename F>
    void drawNow(F&& draw) {
        ensureImage();
        Canvas canvas(image_);
        std::forward<F>(draw)(canvas);
        update();
    }

    const Bitmap& image() {
        ensureImage();
        return image_;
    }

protected:
    virtual void paintCanvas(Canvas& canvas) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureImage();

    Bitmap image_;
    bool dirty_ = true;
    std::optional<Rgb> background_ = colors::white;
};

}  // namespace platform::ui
