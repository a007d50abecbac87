#pragma once
// Return on a push button with the focus presses it, as the Windows dialog manager does. Qt
// presses a focused button on Return only when it is an auto-default button, which also takes the
// default button's place while it has the focus; a button kept out of that (so that Return in a
// text box still presses OK) ignored Return, and a dialog then pressed its default button instead:
// Tab to ｷｬﾝｾﾙ and Return gave OK.
//
// takeReturn makes Return and keypad Enter (no other modifier) press `button` while it has the
// focus, as Space does (once while the key is held), leaving the dialog's default button where it
// is.
//
// Thread rules: UI thread.

#include <QAbstractButton>

namespace platform::ui {

void takeReturn(QAbstractButton* button);

// takeReturn over a button being made: `auto* b = returnButton(new QPushButton(...));`.
template <class Button>
Button* returnButton(Button* button) {
    takeReturn(button);
    return button;
}

}  // namespace platform::ui
