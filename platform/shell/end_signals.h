#pragma once
// The signals a program is ended with from outside (SIGTERM at log-out or from kill, SIGHUP when
// its terminal goes away) turned into a call on the UI thread, so that the program can end as
// its own exit command does: settings saved, temporary files removed. No Qt in this header.
//
// Thread rules: call from the UI thread once its QCoreApplication exists; `end` runs there from
// the event loop, never inside the signal handler. One handler per process: a later call
// replaces `end`.
//
// Further signals. Signals often come in a burst: logind sends SIGHUP right after SIGTERM, and
// a closing terminal's SIGHUP comes from the kernel and again from the shell. Every signal that
// comes within kEndSignalGrace of the first reaches `end` as another call (programs end once
// whatever the calls), and never ends the program by itself. A signal that comes later, while
// the program still runs, ends it at once as the system's default action does: a program that
// has not ended within a few seconds of being told to is held somewhere (blocked outside its
// event loop, or in a loop that its end cannot close), and would otherwise need SIGKILL.

#include <chrono>
#include <functional>

namespace platform::shell {

inline constexpr std::chrono::seconds kEndSignalGrace{3};

// False when the signals cannot be caught (the system's default, ending at once, then stays).
bool onEndSignals(std::function<void()> end);

}  // namespace platform::shell
