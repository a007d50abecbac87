#pragma once
// Posting numbered messages to an owner on its own (UI) thread, without Qt in the interface,
// so that device code (audio, timer, MIDI) can notify a window and stay testable without Qt.
//
// Message numbers are plain integers chosen by each program (its own "WM_USER + n" values).
// A Qt receiver gets a Poster from platform/events/events.h (posterFor); Qt-free tests use
// QueuePoster below and dispatch the messages themselves.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::events {

struct Message {
    int number = 0;              // defined by the program
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

// Counts messages that were posted but not yet delivered (nor dropped). Device layers keep one
// per kind of notice so that the owner can ask "is another notice of this kind waiting?".
using PendingCount = std::shared_ptr<std::atomic<int>>;

// Thread rules: post() may be called from any thread at any time, also after the receiver is
// gone (the message is then dropped silently). Delivery happens on the receiver's thread, in
// posting order for messages from one thread. post() never blocks on the receiver.
class Poster {
public:
    virtual ~Poster() = default;
    // When `pending` is set it is incremented now and decremented just before the message is
    // delivered, or when it is dropped.
    virtual void post(const Message& message, const PendingCount& pending = {}) = 0;
};

using PosterPtr = std::shared_ptr<Poster>;

// Test double: keeps posted messages in a queue that the test dispatches on its own thread.
class QueuePoster final : public Poster {
public:
    void post(const Message& message, const PendingCount& pending = {}) override {
        {
            std::lock_guard lock(mutex_);
            if (pending) pending->fetch_add(1);
            queue_.push_back({message, pending});
        }
        changed_.notify_all();
    }

    // Takes the oldest message (its pending count drops now); nullopt when empty.
    std::optional<Message> take() {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return std::nullopt;
        Entry e = std::move(queue_.front());
        queue_.pop_front();
        if (e.pending) e.pending->fetch_sub(1);
        return e.message;
    }

    // Takes every queued message, oldest first.
    std::vector<Message> takeAll() {
        std::vector<Message> out;
        while (auto m = take()) out.push_back(*m);
        return out;
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    // Waits until at least `count` messages are queued; false on timeout.
    bool waitForSize(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return queue_.size() >= count; });
    }

    // Drops every queued message (their pending counts drop too).
    void clear() {
        std::lock_guard lock(mutex_);
        for (auto& e : queue_)
            if (e.pending) e.pending->fetch_sub(1);
        queue_.clear();
    }

    ~QueuePoster() override { clear(); }

private:
    struct Entry {
        Message message;
        PendingCount pending;
    };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> queue_;
};

}  // namespace platform::events
