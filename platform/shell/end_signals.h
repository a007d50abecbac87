#pragma once
// The signals a program is ended with from outside (SIGTERM at log-out or from kill, SIGHUP when
// its terminal goes away) turned into a call on the UI thread, so that the program can end as
// its own exit command does: settings saved, temporary files removed. No Qt in this header.
//
// Thread rules: call from the UI thread once its QCoreApplication exists; `end` runs there from
// the event loop, never inside the signal handler. One handler per process: a later call
// replaces `end`. A second signal that comes before the event loop has taken the first (the
// program is stuck outside its loop) ends the program at once, as the default action does.

#include <functional>

namespace platform::shell {

// False when the signals cannot be caught (the system's default, ending at once, then stays).
bool onEndSignals(std::function<void()> end);

}  // namespace platform::shell
