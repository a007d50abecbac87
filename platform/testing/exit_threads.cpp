// Compiled into every test program and every program of a sanitizer build (with the sanitizer
// defaults, cmake/Suite.cmake).
//
// The leak check runs at exit and stops every thread of the process to read its stack. A thread
// whose work is done (QThread::wait returns then, and the sanitizer has already let it go) can still
// be in the process for a while on a busy machine, and the check's tracer sometimes crashes on such
// a thread. So before the check, the exit waits until every other thread sleeps or has left: those
// ending are running and leave soon; one blocked for good (a waiter on a program that runs on past
// our exit) sleeps and does not hold the exit up. The wait is bounded, so a thread that runs on
// cannot keep the process from ending.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr long kBoundMilliseconds = 2000;
constexpr long kPollMilliseconds = 2;

// How many other threads are in the process, or -1 while one of them runs or is leaving.
long otherThreadsIfAsleep() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return 0;
    const long self = ::gettid();
    long others = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || tid == self) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // gone since the listing
        char stat[512];
        const ssize_t got = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (got <= 0) continue;
        stat[got] = '\0';
        // "tid (name) state ...": the name may hold blanks and parentheses, the state follows the last ')'.
        const char* close = std::strrchr(stat, ')');
        if (!close || close[1] != ' ') continue;
        const char state = close[2];
        // S sleeps, I is an idle kernel wait, T and t are stopped; R, D, Z and X run or are leaving.
        if (state != 'S' && state != 'I' && state != 'T' && state != 't') {
            others = -1;
            break;
        }
        ++others;
    }
    ::closedir(tasks);
    return others;
}

void awaitEndingThreads() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long deadline = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + kBoundMilliseconds;
    const timespec poll{0, kPollMilliseconds * 1000000L};
    // A thread between two steps of its end can sleep for a moment (a lock on the way out), so the
    // same sleeping set must be seen twice in a row.
    long previous = -1;
    for (;;) {
        const long others = otherThreadsIfAsleep();
        if (others >= 0 && others == previous) return;
        previous = others;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec * 1000LL + now.tv_nsec / 1000000 >= deadline) return;
        ::nanosleep(&poll, nullptr);
    }
}

// The sanitizer registers its leak check before any constructor runs; exit handlers run in the
// reverse order, so this one runs before the check, and after every static object that was made
// later (Qt's global thread pool among them) is gone.
[[maybe_unused]] const int registered = std::atexit(awaitEndingThreads);

}  // namespace
