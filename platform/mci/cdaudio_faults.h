#pragma once
// Fault injection for tests of the CD players: the next N calls of a kind fail with
// MCIERR_HARDWARE, or a read fails during play. Any thread may arm a fault; the device takes
// them as it meets them.

#include <atomic>
#include <cstdint>

namespace platform::mci {

struct CdFaults {
    std::atomic<int> failOpen{0};           // opening "cdaudio"
    std::atomic<int> failMediaQuery{0};     // status media present, status mode
    std::atomic<int> failPositionRead{0};   // status position, status current track
    std::atomic<int> failStop{0};           // stop (the disc goes on playing)
    // A read of this sector fails while playing (-1: none): the play ends there with
    // MCI_NOTIFY_FAILURE. It stays armed until set back to -1, like a scratch.
    std::atomic<std::int32_t> failReadAt{-1};

    // Takes one armed fault of a kind: true when the call must fail.
    static bool take(std::atomic<int>& counter) {
        int n = counter.load();
        while (n > 0)
            if (counter.compare_exchange_weak(n, n - 1)) return true;
        return false;
    }
};

}  // namespace platform::mci
