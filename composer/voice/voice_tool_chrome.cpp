/*
 * Holds a voice tool window's count-down timer, its picture-strip popup and a counted wait cursor.
 * The timer is created against the given window at construction. The popup exists only after
 * CreateIndicator succeeds, and until then each indicator call does nothing.
 */
#include "composer/voice/voice_tool_chrome.h"

#include "composer/voice/countdown_strip.h"
#include "composer/voice/strip_indicator_wnd.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace qor {

VoiceToolChrome::VoiceToolChrome(QWidget& window, std::function<void()> tick) : window_(window) {
    timer_ = new QTimer(&window);
    timer_->setTimerType(Qt::PreciseTimer);
    // The window is the connection's context, so the tick stops being called once the window is
    // destroyed.
    QObject::connect(timer_, &QTimer::timeout, &window, std::move(tick));
}

VoiceToolChrome::~VoiceToolChrome() {
    while (waitCursors_ > 0) EndWaitCursor();
}

bool VoiceToolChrome::CreateIndicator(int x, int y) {
    auto* indicator = new CStripIndicatorWnd();
    indicator->LoadStrip(kCountdownStripResource, kCountdownPictures);
    if (!indicator->CreatePopup(&window_, x, y)) {
        delete indicator;
        return false;
    }
    indicator->hide();
    indicator_ = indicator;
    return true;
}

void VoiceToolChrome::ShowIndicatorAt(QPoint globalTopLeft, int picture) {
    if (!indicator_) return;
    indicator_->move(globalTopLeft);
    indicator_->show();
    indicator_->ShowFrame(picture);
}

void VoiceToolChrome::SetIndicatorPicture(int picture) {
    if (indicator_) indicator_->ShowFrame(picture);
}

void VoiceToolChrome::HideIndicator() {
    if (indicator_) indicator_->hide();
}

void VoiceToolChrome::StartTimer(int ms) { timer_->start(ms); }

void VoiceToolChrome::KillTimer() { timer_->stop(); }

void VoiceToolChrome::BeginWaitCursor() {
    ++waitCursors_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void VoiceToolChrome::EndWaitCursor() {
    // The count keeps Begin and End balanced. An extra End does not restore a cursor this object
    // never set, and the destructor pops exactly the cursors still held.
    if (waitCursors_ == 0) return;
    --waitCursors_;
    QApplication::restoreOverrideCursor();
}

}  // namespace qor
