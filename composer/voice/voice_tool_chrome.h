#pragma once
// What the voice tools' windows keep around their logic: the count-down's one-second window
// timer, the count-down popup (picture strip 1355) and the wait cursor shown during an analysis.
//
// UI thread only.

#include <QPoint>

#include <functional>

class QTimer;
class QWidget;

namespace qor {

class CStripIndicatorWnd;

class VoiceToolChrome {
public:
    // `window` owns the timer and the popup; `tick` runs at every timeout of the timer.
    VoiceToolChrome(QWidget& window, std::function<void()> tick);
    // Gives back the wait cursors still taken.
    ~VoiceToolChrome();
    VoiceToolChrome(const VoiceToolChrome&) = delete;
    VoiceToolChrome& operator=(const VoiceToolChrome&) = delete;

    // The popup, hidden, placed over the window as CStripIndicatorWnd::CreatePopup places it.
    // False when it cannot be made (then there is none).
    bool CreateIndicator(int x, int y);
    CStripIndicatorWnd* Indicator() const { return indicator_; }
    void ShowIndicatorAt(QPoint globalTopLeft, int picture);
    void SetIndicatorPicture(int picture);
    void HideIndicator();

    void StartTimer(int ms);
    void KillTimer();

    void BeginWaitCursor();
    void EndWaitCursor();

private:
    QWidget& window_;
    QTimer* timer_ = nullptr;
    CStripIndicatorWnd* indicator_ = nullptr;
    int waitCursors_ = 0;
};

}  // namespace qor
