/*
 * Shows a percentage in a fixed 256 x 80 frameless tool window. ShowPercent stores the value and
 * repaints at once. paintCanvas draws a black border, a raised two-line bevel, and a sunken well
 * inset 16 pixels whose green fill grows with the clamped percent, with the "%2d%%" text over the
 * middle. While percent_ is still -1, before the first ShowPercent, only the border is drawn.
 * ShowCentred places the window over its owner's frame before showing it.
 */
#include "composer/app/progress_wnd.h"

#include <algorithm>

namespace qor {

namespace ui = platform::ui;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 80;
constexpr ui::Rgb kFace{192, 192, 192};
constexpr ui::Rgb kLight{255, 255, 255};
constexpr ui::Rgb kShadow{128, 128, 128};
constexpr ui::Rgb kBar{0, 128, 0};

// A one-pixel frame along the inside of r: `topLeft` on the top and left, `bottomRight` on the
// bottom and right.
void frame(ui::Canvas& c, const ui::Rect& r, ui::Rgb topLeft, ui::Rgb bottomRight) {
    c.fillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
    c.fillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
    c.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    c.fillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

ui::Rect inset(const ui::Rect& r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace

QString ProgressText(int percent) { return QString::asprintf("%2d%%", percent); }

CProgressWnd::CProgressWnd(QWidget* owner) : CanvasWidget(owner) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setBackground(kFace);
    setFixedSize(kWidth, kHeight);
    hide();
}

void CProgressWnd::ShowCentred() {
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        // Integer centring on the owner's frame. An owner narrower or shorter than 256 x 80 gives
        // a negative offset, so the popup sticks out evenly on both sides.
        move(o.left() + (o.width() - kWidth) / 2, o.top() + (o.height() - kHeight) / 2);
    }
    show();
    raise();
}

void CProgressWnd::paintCanvas(ui::Canvas& canvas) {
    // The plain border of the window; the client area is inside it.
    canvas.frameRect({0, 0, kWidth, kHeight}, ui::Brush::solid(ui::colors::black));
    if (percent_ < 0) return;
    // A value outside 0..100 draws as the nearest end, so 150 shows a full bar and " 100%" text is
    // never exceeded.
    const int p = std::clamp(percent_, 0, 100);
    ui::Rect r = inset({0, 0, kWidth, kHeight}, 1);
    canvas.fillRect(r, kFace);
    frame(canvas, r, kLight, kShadow);
    frame(canvas, inset(r, 1), kLight, kShadow);
    const ui::TextMetrics m = canvas.textMetrics();
    const int y = r.top + (r.height() - m.height) / 2;
    // The text's left edge is placed as if the text were two average characters wide, centred in
    // the client rect.
    const int x = r.left + (r.width() - 2 * m.averageCharWidth) / 2;
    r = inset(r, 16);
    frame(canvas, r, kShadow, kLight);
    r = inset(r, 1);
    // Worked example: the client rect {1,1,255,79} inset by 16 and then 1 gives {18,18,238,62},
    // 220 wide. At 50 % the right edge is 18 + 220*50/100 = 128.
    r.right = r.left + r.width() * p / 100;
    canvas.fillRect(r, kBar);
    canvas.setBackgroundMode(ui::BackgroundMode::Transparent);
    canvas.setTextColor(ui::colors::black);
    canvas.textOut(x, y, ProgressText(p).toStdString());
    canvas.setBackgroundMode(ui::BackgroundMode::Opaque);
}

void CProgressWnd::ShowPercent(int percent) {
    percent_ = percent;
    invalidate();
    repaintNow();
    repaint();
}

}  // namespace qor
