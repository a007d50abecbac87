/*
 * Shows one picture of a loaded strip in a frameless tool popup placed over its owner. LoadStrip
 * sets the bitmap and the picture count, and CreatePopup takes its size and position from them.
 * ShowFrame draws a picture at once, and paintCanvas repaints the frame and the last picture;
 * shown_ links these two paths.
 */
#include "composer/voice/strip_indicator_wnd.h"

#include "composer/voice/countdown_strip.h"
#include "platform/ui/canvas.h"

#include <QWidget>

#include <algorithm>

namespace qor {

namespace colors = platform::ui::colors;

CStripIndicatorWnd::CStripIndicatorWnd() {
    setBackground(colors::lightGrey);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

bool CStripIndicatorWnd::CreatePopup(QWidget* owner, int x, int y) {
    if (!owner) return false;
    setParent(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A top-level owner gives its frame rectangle; a child is measured from its top-left corner in
    // screen coordinates.
    const QRect r = owner->isWindow() ? owner->frameGeometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const int w = PictureWidth();
    const int h = PictureHeight();
    // -1 centres the popup. An owner 400 wide with a picture 100 wide gives left = r.x() + 150.
    const int left = r.x() + (x == -1 ? (r.width() - w) / 2 : x);
    const int top = r.y() + (y == -1 ? (r.height() - h) / 2 : y);
    setFixedSize(w + 2 * kFrameWidth, h + 2 * kFrameHeight);
    move(left, top);
    hide();
    return true;
}

void CStripIndicatorWnd::LoadStrip(int resource, int count) {
    count_ = std::max(count, 1);  // the picture width divides by it
    // An unknown resource leaves a null bitmap, which DrawFrame skips.
    strip_ = LoadStripPicture(resource).value_or(platform::ui::Bitmap());
    invalidate();
}

void CStripIndicatorWnd::ShowFrame(int index) {
    drawNow([&](platform::ui::Canvas& canvas) {
        canvas.setOrigin({kFrameWidth, kFrameHeight});
        DrawFrame(canvas, index);
    });
}

void CStripIndicatorWnd::DrawFrame(platform::ui::Canvas& canvas, int index) {
    shown_ = index;
    if (strip_.isNull()) return;
    // The picture's left edge is index × strip width / count, computed in 64 bits. A strip 300
    // wide holding 4 pictures puts picture 2 at 150.
    const int from = static_cast<int>(static_cast<long long>(index) * strip_.width() / count_);
    canvas.bitBlt(0, 0, {PictureWidth(), PictureHeight()}, strip_, {from, 0}, platform::ui::Rop3::SrcCopy);
}

void CStripIndicatorWnd::paintCanvas(platform::ui::Canvas& canvas) {
    DrawWindowFrame(canvas);
    // The origin moves inside the frame, so DrawFrame's (0, 0) is the picture's corner.
    canvas.setOrigin({kFrameWidth, kFrameHeight});
    DrawFrame(canvas, shown_);
}

// A raised dialog frame: light edges top and left, dark edges bottom and right.
void CStripIndicatorWnd::DrawWindowFrame(platform::ui::Canvas& canvas) const {
    const int w = width();
    const int h = height();
    // Each edge is one pixel wide. The outer ring uses light grey and black; the inner ring uses
    // white and grey.
    const auto edge = [&](int inset, platform::ui::Rgb light, platform::ui::Rgb dark) {
        canvas.fillRect({inset, inset, w - inset, inset + 1}, light);
        canvas.fillRect({inset, inset, inset + 1, h - inset}, light);
        canvas.fillRect({inset, h - inset - 1, w - inset, h - inset}, dark);
        canvas.fillRect({w - inset - 1, inset, w - inset, h - inset}, dark);
    };
    edge(0, colors::lightGrey, colors::black);
    edge(1, colors::white, colors::grey);
}

}  // namespace qor
