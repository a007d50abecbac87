#pragma once
// Internal: what the wave output and input faces share: caller-owned buffers queued for the
// device thread and handed back, each with a message to the owner, and the thread that hands
// them back off the device thread.

#include "platform/audio/wave_out.h"
#include "platform/events/poster.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::audio::detail {

// The most buffers a face holds at once.
inline constexpr std::size_t kMaxQueuedBuffers = 64;

// Single-producer single-consumer ring of fixed size: no locks, no allocation. The consumer
// may change hands (device thread, notifier, owner) as long as one hands over to the next
// through a release/acquire pair, a lock or a join.
template <typename T>
class Ring {
public:
    bool push(const T& v) {
        const std::size_t t = tail_.load(std::memory_order_relaxed);
        if (t - head_.load(std::memory_order_acquire) == items_.size()) return false;
        items_[t % items_.size()] = v;
        tail_.store(t + 1, std::memory_order_release);
        return true;
    }
    bool pop(T* v) {
        const std::size_t h = head_.load(std::memory_order_acquire);
        if (h == tail_.load(std::memory_order_acquire)) return false;
        *v = items_[h % items_.size()];
        head_.store(h + 1, std::memory_order_release);
        return true;
    }
    const T* front() const {
        const std::size_t h = head_.load(std::memory_order_acquire);
        if (h == tail_.load(std::memory_order_acquire)) return nullptr;
        return &items_[h % items_.size()];
    }

private:
    std::array<T, kMaxQueuedBuffers> items_{};
    std::atomic<std::size_t> head_{0}, tail_{0};
};

// Buffer is WaveBuffer or WaveInBuffer. The owner queues buffers (owner's thread), the device
// thread takes them, and whoever finishes with one gives it back.
template <typename Buffer>
class BufferQueue {
public:
    // Who hears of buffers given back: `message`, wParam = `face` (the WaveOut or WaveIn),
    // lParam = the buffer's address.
    void setOwner(events::PosterPtr owner, int message, const void* face) {
        owner_ = std::move(owner);
        message_ = message;
        face_ = reinterpret_cast<std::intptr_t>(face);
    }
    void dropOwner() { owner_.reset(); }
    // Messages posted and not yet delivered. Any thread.
    int pendingNotices() const { return pending_->load(); }

    static WaveResult prepare(Buffer& b) {
        if (!b.data && b.bytes > 0) return WaveResult::InvalidParam;
        b.prepared_ = true;
        return WaveResult::Ok;
    }
    static WaveResult unprepare(Buffer& b) {
        if (b.queued()) return WaveResult::StillPlaying;
        b.prepared_ = false;
        return WaveResult::Ok;
    }

    // Owner's thread: Ok when `b` may be queued now.
    WaveResult check(const Buffer& b) const {
        if (!b.prepared_) return WaveResult::Unprepared;
        if (b.queued()) return WaveResult::StillPlaying;
        if (!b.data && b.bytes > 0) return WaveResult::InvalidParam;
        if (outstanding_.load() >= static_cast<int>(kMaxQueuedBuffers)) return WaveResult::NoMemory;
        return WaveResult::Ok;
    }
    // Owner's thread, after check(): queues `b` behind the others.
    void push(Buffer& b) {
        b.done_.store(false, std::memory_order_release);
        b.queued_.store(true, std::memory_order_release);
        outstanding_.fetch_add(1);
        queue_.push(&b);  // never full: at most kMaxQueuedBuffers are outstanding
    }

    // The consumer (device thread, or the owner while the stream is stopped): the buffer
    // queued longest; false when none is.
    bool pop(Buffer** b) { return queue_.pop(b); }

    // Marks `b` done and, with `notify`, posts its message.
    void giveBack(Buffer* b, bool notify) {
        b->queued_.store(false, std::memory_order_release);
        b->done_.store(true, std::memory_order_release);
        outstanding_.fetch_sub(1);
        if (notify && owner_)
            owner_->post(events::Message{message_, face_, reinterpret_cast<std::intptr_t>(b)}, pending_);
    }
    // The consumer: gives back every buffer still queued, in queue order.
    void giveBackQueued(bool notify) {
        Buffer* b = nullptr;
        while (pop(&b)) giveBack(b, notify);
    }

private:
    Ring<Buffer*> queue_;
    std::atomic<int> outstanding_{0};  // queued and not yet given back
    events::PosterPtr owner_;
    int message_ = 0;
    std::intptr_t face_ = 0;
    events::PendingCount pending_ = std::make_shared<std::atomic<int>>(0);
};

// A thread that calls `check` every `period` until stopped.
class Notifier {
public:
    ~Notifier() { stop(); }

    void start(std::chrono::milliseconds period, std::function<void()> check) {
        stop_ = false;
        thread_ = std::thread([this, period, check = std::move(check)] {
            std::unique_lock lock(mutex_);
            while (!stop_) {
                lock.unlock();
                check();
                lock.lock();
                wake_.wait_for(lock, period, [&] { return stop_; });
            }
        });
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // under mutex_
};

}  // namespace platform::audio::detail
