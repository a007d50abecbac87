#pragma once
// Counts the opens of one file, as the kernel reports them (inotify on its folder), for tests and
// benchmarks that check how often a program reads a file. A file replaced through a temporary
// name and a rename is not counted: only opens under the file's own name.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace testsupport {

class FileOpens {
public:
    explicit FileOpens(const std::filesystem::path& file) : name_(file.filename().string()) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too: the kernel merges an event with an unread one just like it,
        // so opens with nothing between them would count once.
        if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_OPEN | IN_CLOSE);
    }
    ~FileOpens() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // False when the kernel cannot watch the folder (the count then proves nothing).
    bool active() const { return fd_ >= 0 && watch_ >= 0; }

    // The opens since the last call (or since construction).
    int take() {
        int opens = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len > 0 && name_ == event->name) ++opens;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    std::string name_;
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace testsupport
