#pragma once
// Two common controls as the programs use them:
//
// - UpDownControl: a pair of arrows beside (not inside) a buddy control, with its own signed
//   16-bit position and range. The up arrow (and the Up key in the buddy) moves towards the
//   maximum, the down arrow towards the minimum; the position stops at the range's ends. It does
//   not write the buddy's text: its owner does, on the scroll notice.
// - TrackBar: a slider with tick marks every `tickFrequency` units on both sides.
//
// Both tell their owner about moves the user makes (the WM_VSCROLL / WM_HSCROLL of the
// original) and about nothing else: a range or position the program sets, and a position a new
// range moves into it, are not told.
//
// Thread rules: UI thread.

#include <QSlider>
#include <QWidget>

#include <cstdint>
#include <functional>

class QToolButton;

namespace platform::ui {

class UpDownControl : public QWidget {
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);  // each cut to signed 16 bits
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setPosition(int position);           // cut to signed 16 bits, kept within the range
    std::int16_t position() const { return pos_; }
    // The Up and Down keys in `buddy` work the arrows.
    void setBuddy(QWidget* buddy);
    QWidget* buddy() const { return buddy_; }
    void setOnScroll(std::function<void()> onScroll) { onScroll_ = std::move(onScroll); }

    QToolButton& upButton() const { return *up_; }
    QToolButton& downButton() const { return *down_; }

    // One step up (+1) or down (-1), as a click does.
    void step(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    QWidget* buddy_ = nullptr;
    std::int16_t min_ = 0;
    std::int16_t max_ = 100;
    std::int16_t pos_ = 0;
    std::function<void()> onScroll_;
};

class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget* parent = nullptr);

    void setTickFrequency(int units);
    // The program's move: no notice.
    void setPosition(int position);
    void setOnScroll(std::function<void()> onScroll) { onScroll_ = std::move(onScroll); }

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> onScroll_;
    int userInput_ = 0;  // nesting of the user's key, mouse, wheel and repeat events being handled
};

}  // namespace platform::ui
