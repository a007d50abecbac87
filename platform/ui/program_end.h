#pragma once
// A program told to end from outside (SIGTERM at log-out or from kill, SIGHUP when its terminal
// goes away) ends as its own quit command does, without asking anybody: the signals arrive as a
// call from the event loop (platform/shell/end_signals), every modal window is closed, and once
// the nested event loops have returned the program's `end` runs and the event loop quits.
//
// From the signal on programEnding() is true. Long runs (batches, loops over processEvents)
// check it and stop at their next step; dialogs() then shows nothing: a message box is written
// to standard error and answered at once (No where the box has it, else Cancel, else its only
// button), and every other standard dialog counts as cancelled. A save that fails at the end is
// therefore reported on standard error, and the program still ends.
//
// Thread rules: UI thread only.

#include <functional>

namespace platform::ui {

// Installs the end; false when the signals cannot be caught. One end per process: a later call
// replaces `end`. `end` runs once, from the outermost event loop (or from runEventLoop() when
// the signal came before it), and should save what the quit saves and close the windows; the
// event loop quits after it whether or not a window stays.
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
