#pragma once
// Where a device sends the notification of a command given with MCI_NOTIFY (or "notify").
//
// Thread rules: notify() is called from any thread (the caller's, a device's player thread or
// an audio thread) and must not block or call back into the device; a window's sink posts the
// notification to its own thread. A device calls notify() for its notifications one at a time,
// in the order in which they happened.

#include "platform/events/poster.h"
#include "platform/mci/mci_types.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::mci {

struct Notification {
    DeviceId device = 0;
    std::uint32_t result = 0;  // MCI_NOTIFY_SUCCESSFUL, _SUPERSEDED, _ABORTED or _FAILURE
    friend bool operator==(const Notification&, const Notification&) = default;
};

class NotifySink {
public:
    virtual ~NotifySink() = default;
    virtual void notify(const Notification& notification) = 0;
};

using NotifyTarget = std::shared_ptr<NotifySink>;

// A sink that calls a function (which must follow the thread rules above).
NotifyTarget notifyFunction(std::function<void(const Notification&)> function);

// A sink that posts MM_MCINOTIFY (wParam: the result, lParam: the device id) to a window
// through platform/events, as the system posts it to the callback window.
NotifyTarget notifyPoster(platform::events::PosterPtr poster);

// Test double: keeps the notifications for the test to take on its own thread.
class RecordingNotifySink final : public NotifySink {
public:
    void notify(const Notification& n) override {
        {
            std::lock_guard lock(mutex_);
            received_.push_back(n);
        }
        changed_.notify_all();
    }
    // Every notification not taken yet, oldest first.
    std::vector<Notification> take() {
        std::lock_guard lock(mutex_);
        std::vector<Notification> out;
        out.swap(received_);
        return out;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    bool waitForSize(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notification> received_;
};

}  // namespace platform::mci
