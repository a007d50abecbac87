#pragma once
// CProgressWnd: a small bordered popup, 256 x 80, centred over its owner, that shows a
// percentage as a green bar with the number in its middle. The main frame makes it hidden; the
// MIDI file export shows it while it writes.
//
// Thread rules: UI thread only.

#include "platform/ui/canvas_widget.h"

namespace qor {

class CProgressWnd : public platform::ui::CanvasWidget {
public:
    explicit CProgressWnd(QWidget* owner);

    void SetText(const QString& text) { setWindowTitle(text); }
    // Shows it centred over the owner's window (also when the owner is smaller).
    void ShowCentred();
    // Draws the frame, the bar to p % (0..100) and "%2d%%" at once.
    void ShowPercent(int percent);

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;

private:
    int percent_ = -1;  // nothing drawn yet
};

// "%2d%%" of the percentage.
QString ProgressText(int percent);

}  // namespace qor
