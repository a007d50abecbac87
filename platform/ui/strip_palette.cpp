/*
 * Implements a palette with no title bar whose top rows are painted in a caption colour and act as
 * a drag handle. A left press on the move rows records the grab offset and shows a separate,
 * parentless Outline window. Each move places that outline at the pointer minus the grab offset.
 * The release hides the outline, moves the palette there and activates the owner. The palette
 * filters its owner's events so that the strip repaints when the owner's activation changes, and
 * What's This events go to an optional help handler.
 */
#include "platform/ui/strip_palette.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/qt_bridge.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace platform::ui {

namespace {

constexpr int kBar = 2;  // outline thickness, pixels

// On a platform whose name begins with "wayland", placeAt leaves the window where it is.
bool placementAllowed() {
    // Some window systems (Wayland) place top-level windows themselves.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// Four bars around the window's size at the drag position, shown through a window mask.
class StripPalette::Outline final : public QWidget {
public:
    Outline()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("dragOutline"));
    }
    // The window is kBar pixels wider and taller than `size`, and the mask keeps only the bars.
    // For example, 100 x 50 gives a 102 x 52 window, with top and bottom bars at x 2..99 and y 0
    // and 50, and side bars 52 high at x 0 and 100.
    void place(QPoint topLeft, QSize size) {
        const int w = size.width(), h = size.height();
        setGeometry(topLeft.x(), topLeft.y(), w + kBar, h + kBar);
        QRegion bars(kBar, 0, w - kBar, kBar);
        bars += QRegion(kBar, h, w - kBar, kBar);
        bars += QRegion(0, 0, kBar, h + kBar);
        bars += QRegion(w, 0, kBar, h + kBar);
        setMask(bars);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

StripPalette::StripPalette(QWidget* owner, int stripRows)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), stripRows_(stripRows), moveRows_(stripRows) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (owner) owner->installEventFilter(this);
}

StripPalette::~StripPalette() = default;

void StripPalette::placeAt(QPoint screen) {
    if (placementAllowed()) move(screen);
}

QWidget* StripPalette::dragOutline() const { return dragging_ ? outline_.get() : nullptr; }

bool StripPalette::event(QEvent* e) {
    switch (e->type()) {
    // Accepting QueryWhatsThis only when a handler is set marks context help as available just in
    // that case.
    case QEvent::QueryWhatsThis: e->setAccepted(static_cast<bool>(helpHandler_)); return true;
    case QEvent::WhatsThis:
        // A handler that returns false lets Qt's own What's This handling run.
        if (helpHandler_ && helpHandler_()) return true;
        break;
    default: break;
    }
    return QWidget::event(e);
}

bool StripPalette::eventFilter(QObject* watched, QEvent* e) {
    // The strip follows the owner's activation.
    if (watched == parentWidget() && e->type() == QEvent::ActivationChange) update(0, 0, width(), stripRows_);
    return QWidget::eventFilter(watched, e);
}

void StripPalette::paintEvent(QPaintEvent*) {
    const QWidget* owner = parentWidget();
    const bool active = owner && owner->isActiveWindow();
    const Rgb c = active ? colors::classic::activeCaption : colors::classic::inactiveCaption;
    QPainter(this).fillRect(0, 0, width(), stripRows_, QColor(c.r, c.g, c.b));
}

void StripPalette::showOutline(QPoint screen) {
    // Made on the first drag and reused afterwards; it has no parent, so outline_ is its only
    // owner.
    if (!outline_) outline_ = std::make_unique<Outline>();
    outline_->place(screen - grab_, size());
    outline_->show();
}

void StripPalette::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // A press at y equal to moveRows_ still drags, so by default the drag area is one row deeper
    // than the painted strip.
    if (e->button() != Qt::LeftButton || p.y() > moveRows_) {
        QWidget::mousePressEvent(e);
        return;
    }
    dragging_ = true;
    grab_ = p;
    showOutline(e->globalPosition().toPoint());
}

void StripPalette::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return QWidget::mouseMoveEvent(e);
    showOutline(e->globalPosition().toPoint());
}

void StripPalette::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    dragging_ = false;
    if (outline_) outline_->hide();
    // The grab offset is subtracted so that the spot pressed stays under the pointer.
    placeAt(e->globalPosition().toPoint() - grab_);
    show();
    if (QWidget* owner = parentWidget()) owner->activateWindow();
}

}  // namespace platform::ui
