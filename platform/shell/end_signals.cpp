#include "platform/shell/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace platform::shell {
namespace {

// The handler only writes a byte to this pipe; the event loop reads it.
int endPipe[2] = {-1, -1};
std::function<void()>* endCall = nullptr;

// When the first signal came, in nanoseconds of CLOCK_MONOTONIC; 0 before it. Any thread may
// run the handler, so it is a lock-free atomic, which a handler may use.
std::atomic<std::int64_t> firstSignalAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void noteSignal(int signal) {
    const int saved = errno;
    const std::int64_t now = monotonicNanoseconds();
    std::int64_t first = 0;
    if (!firstSignalAt.compare_exchange_strong(first, now) &&
        now - first >= std::chrono::nanoseconds(kEndSignalGrace).count()) {
        // Blocked here, so the default action comes as the handler returns.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        errno = saved;
        return;
    }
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
