#include "platform/shell/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform::shell {
namespace {

// The handler only writes a byte to this pipe; the event loop reads it.
int endPipe[2] = {-1, -1};
std::function<void()>* endCall = nullptr;
// Signals the event loop has yet to take. A program stuck outside its event loop (in a blocking
// call) would otherwise never end: a second signal while the first still waits ends it at once,
// as the system's default would have.
volatile sig_atomic_t untaken = 0;

void noteSignal(int signal) {
    if (untaken) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    untaken = 1;
    const int saved = errno;
    const char byte = 1;
    if (::write(endPipe[1], &byte, 1) < 0) {
        // A full pipe already holds an end that the event loop has yet to take.
    }
    errno = saved;
}

}  // namespace

bool onEndSignals(std::function<void()> end) {
    if (!endCall) {
        if (!QCoreApplication::instance() || ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        endCall = new std::function<void()>();  // lives as long as the process
        auto* notifier = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char bytes[64];
            while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
            }
            untaken = 0;
            if (*endCall) (*endCall)();
        });
    }
    *endCall = std::move(end);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGHUP, &action, nullptr) == 0;
}

}  // namespace platform::shell
