#pragma once
// A file-size limit for the scope of a test, so that a real write fails (EFBIG) as on a full
// disc, also for root. SIGXFSZ is ignored meanwhile; both are put back at the end of the scope.

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = static_cast<rlim_t>(bytes);
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set (the test then proves nothing).
    bool active() const { return ok_; }

private:
    rlimit old_{};
    void (*handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace testsupport
