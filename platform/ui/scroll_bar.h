#pragma once
// Scroll bars and sliders that take the keyboard as the Windows scroll bar and track bar
// controls do. Qt's scroll bars take no focus at all, so a click left the focus where it was
// and the arrow keys went to whatever had it (a tab bar, which then switched pages).
//
// takeKeyboard gives the control the focus by a click and by Tab, in the window's Tab order at
// the place where the control was made (the order of its template). With the focus, the arrow
// keys move it one step, Page Up and Page Down one page, Home and End to the ends. A scroll
// bar's Up, Left and Page Up go toward the minimum, as a Windows scroll bar's do (Qt's own
// scroll bars step Left and Right the other way); a slider keeps Qt's keys, as the suite's
// track bars do. A move by key is a move like the mouse's: valueChanged and actionTriggered
// come as they do for a click on the arrows or the trough, so the owner reacts to both alike.
// No focus mark is drawn beyond what the style draws.
//
// Thread rules: UI thread.

#include <QAbstractSlider>

namespace platform::ui {

void takeKeyboard(QAbstractSlider* bar);

// takeKeyboard over a control being made: `auto* bar = keyboardBar(new QScrollBar(...));`.
template <class Bar>
Bar* keyboardBar(Bar* bar) {
    takeKeyboard(bar);
    return bar;
}

}  // namespace platform::ui
