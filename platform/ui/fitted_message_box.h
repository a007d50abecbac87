#pragma once
// A message box that never grows past its screen. A message may carry a path of any length
// (a paste of 32,766 characters refused by a path box, a stored folder of 4,096 bytes), and a
// box sized to show it whole wraps it into thousands of pixels with its keys off the screen.
// Only the box knows its font and its screen, so it fits the text itself: no message has to be
// made short by the window that shows it, and the request's text stays whole (scripted tests and
// the log while the program ends see all of it).

#include <QMessageBox>
#include <QString>

class QFontMetrics;

namespace platform::ui {

// `line` no wider than `width` pixels in `metrics`: a line wider loses characters from its
// middle, marked with "…", in whole characters (a base character keeps its marks, a surrogate
// pair stays whole). The start is kept, and the end, which in a path is its file name: the end
// takes half the room, more (up to three quarters) where the file name needs it.
QString shortenedInMiddle(const QString& line, const QFontMetrics& metrics, int width);

// A QMessageBox that, as it shows, shortens what would not fit its screen: a line that would
// wrap over more than a quarter of the screen's height (a path, as no sentence is that long), or
// that has a word wider than a row (a path with no place to wrap, which the label would cut at
// its edge), is shortened in its middle to one row, as wide as the row of the box that shows it;
// where the box is still taller than the screen, shorter lines are shortened so too, and then
// lines left out of the middle of the message (one line "…" in their place). A text that fits is
// shown as it is.
class FittedMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fitIntoScreen();
    // Qt lets a box with a word too long for any line be as wide as a small screen, and sizes
    // it so again at each layout request: narrower then.
    void narrow();

    int widest_ = 0;  // pixels, the frame aside; 0 until shown
};

}  // namespace platform::ui
