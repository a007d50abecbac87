#pragma once
// A program told to end from outside (SIGTERM at log-out or from kill, SIGHUP when its terminal
// goes away) ends as its own quit command does, without asking anybody: the signals arrive as a
// call from the event loop (platform/shell/end_signals), every modal window is closed, and once
// the nested event loops have returned the program's `end` runs and the event loop ends.
//
// From the signal on programEnding() is true. Long runs (batches, loops over processEvents)
// check it and stop at their next step; dialogs() then shows nothing: a message box is written
// to standard error and answered at once (No where the box has it, else Cancel, else its only
// button), and every other standard dialog counts as cancelled. A save that fails at the end is
// therefore reported on standard error, and the program still ends.
//
// A modal dialog that shows after the signal (a program's own QDialog::exec, a QMessageBox that
// does not go through dialogs(), also one that the end itself opens) is closed as soon as its
// loop runs: rejected, and hidden when its reject keeps it open. So a program that asks once
// more after the signal, in start-up say, gets Cancel instead of waiting for nobody. Code that
// may run after the signal should still look at programEnding() and not ask at all.
//
// The event loop ends without closing the windows that are left (QCoreApplication::exit, not
// quit): no window gets a close event that the program did not send, so a window the end leaves
// open is saved as shown, as the quit command saves it.
//
// A program that has not ended a few seconds after the signal (held in a loop that nothing here
// closes, or blocked outside its event loop) is ended by the next signal as the system's default
// action would (see platform/shell/end_signals.h); signals in the first seconds change nothing.
//
// Thread rules: UI thread only.

#include <functional>

namespace platform::ui {

// Installs the end; false when the signals cannot be caught. One end per process: a later call
// replaces `end`. `end` runs once, from the outermost event loop (or from runEventLoop() when
// the signal came before it), and should save what the quit saves and close what the quit
// closes; the event loop ends after it whether or not a window stays.
bool onProgramEnd(std::function<void()> end);

// True once an end signal has been taken.
bool programEnding();

// QApplication::exec(); when the program was told to end before its event loop ran (a start-up
// message was open, say), runs the end and returns 0 at once.
int runEventLoop();

// Closes every modal window, innermost first (a dialog is rejected), so that the event loops
// they run return.
void closeModalWindows();

}  // namespace platform::ui
