#include "platform/ui/common_controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace platform::ui {

namespace {

std::int16_t cut16(int v) { return static_cast<std::int16_t>(v); }

// The events through which the user moves a slider. The slider's own timer repeats a step while
// the mouse is held on its groove; the program starts no timer on it.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Timer: return true;
    default: return false;
    }
}

}  // namespace

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDownControl::setRange(int minimum, int maximum) {
    min_ = cut16(minimum);
    max_ = cut16(maximum);
    setPosition(pos_);
}

void UpDownControl::setPosition(int position) {
    const int lo = std::min(min_, max_);
    const int hi = std::max(min_, max_);
    pos_ = static_cast<std::int16_t>(std::clamp<int>(cut16(position), lo, hi));
}

void UpDownControl::setBuddy(QWidget* buddy) {
    if (buddy_) buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_) buddy_->installEventFilter(this);
}

void UpDownControl::step(int direction) {
    // Up moves towards the maximum, whichever end of the range that is.
    const int towardsMax = max_ >= min_ ? 1 : -1;
    const int before = pos_;
    setPosition(pos_ + direction * towardsMax);
    if (pos_ != before && onScroll_) onScroll_();
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::TicksBothSides);
    // Qt reports every change of the value, also one that setRange makes by moving the value into
    // the new range; only the user's are scrolls.
    QObject::connect(this, &QSlider::valueChanged, this, [this](int) {
        if (userInput_ > 0 && onScroll_) onScroll_();
    });
}

bool TrackBar::event(QEvent* event) {
    if (!isUserInput(event->type())) return QSlider::event(event);
    ++userInput_;
    const bool handled = QSlider::event(event);
    --userInput_;
    return handled;
}

void TrackBar::setTickFrequency(int units) { setTickInterval(std::max(units, 1)); }

void TrackBar::setPosition(int position) {
    const QSignalBlocker block(this);
    setValue(position);
    setSliderPosition(value());
}

}  // namespace platform::ui
