#include "platform/audio/wave_in.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::audio {
namespace {

constexpr std::size_t kMaxQueued = 64;

// Single-producer single-consumer ring of fixed size: no locks, no allocation. The consumer
// may change hands (device thread, notifier, owner) as long as one hands over to the next
// through a release/acquire pair or a join.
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

private:
    std::array<T, kMaxQueued> items_{};
    std::atomic<std::size_t> head_{0}, tail_{0};
};

WaveResult fromAudioError(const AudioError& e) {
    switch (e.kind) {
    case AudioError::Kind::NoDevice:
    case AudioError::Kind::BadFile:
    case AudioError::Kind::Io: return WaveResult::NoDriver;
    case AudioError::Kind::BadFormat: return WaveResult::BadFormat;
    case AudioError::Kind::Busy: return WaveResult::Allocated;
    case AudioError::Kind::NoMemory: return WaveResult::NoMemory;
    case AudioError::Kind::Failed: break;
    }
    return WaveResult::Error;
}

}  // namespace

struct WaveIn::Impl {
    PcmFormat format;
    InputStreamPtr stream;
    events::PosterPtr owner;
    int dataMessage = 0;
    events::PendingCount pending = std::make_shared<std::atomic<int>>(0);
    std::string lastError;

    Ring<WaveInBuffer*> queue;   // owner → device thread
    Ring<WaveInBuffer*> filled;  // device thread → notifier
    std::atomic<int> outstanding{0};  // added and not yet returned
    std::atomic<bool> started{false};
    // Set by the device thread after its last push of a source that ended; from then on the
    // notifier (or the owner, with the stream stopped) takes buffers off the queue.
    std::atomic<bool> ended{false};
    std::atomic<std::uint64_t> recordedFrames{0};

    // Device thread only (and the owner while the stream is stopped).
    WaveInBuffer* current = nullptr;
    std::size_t fill = 0;  // bytes of `current` written

    std::mutex doneMutex;  // serialises returning buffers (notifier, stop, reset, close)
    std::thread notifier;
    std::mutex notifierMutex;
    std::condition_variable notifierWake;
    bool notifierStop = false;

    WaveIn* self = nullptr;

    // Device thread.
    std::size_t push(std::span<const std::uint8_t> in) {
        const std::size_t frameBytes = static_cast<std::size_t>(format.bytesPerFrame());
        const std::size_t offered = in.size() / frameBytes * frameBytes;
        std::size_t at = 0;
        while (at < offered) {
            if (!current) {
                if (!queue.pop(&current)) break;
                fill = 0;
            }
            const std::size_t usable = current->bytes / frameBytes * frameBytes;
            const std::size_t n = std::min(usable - fill, offered - at);
            if (n > 0) std::memcpy(current->data + fill, in.data() + at, n);
            fill += n;
            at += n;
            current->recorded_.store(fill, std::memory_order_release);
            if (fill >= usable) {
                filled.push(current);  // never full: it holds at most the buffers added
                current = nullptr;
            }
        }
        recordedFrames.fetch_add(at / frameBytes, std::memory_order_acq_rel);
        return at / frameBytes;
    }

    // Device thread, once, after the last push.
    void endOfInput() {
        if (current) filled.push(current);
        current = nullptr;
        ended.store(true, std::memory_order_release);
    }

    void returnBuffer(WaveInBuffer* b, bool notify) {
        b->queued_.store(false, std::memory_order_release);
        b->done_.store(true, std::memory_order_release);
        outstanding.fetch_sub(1);
        if (notify && owner)
            owner->post(events::Message{dataMessage, reinterpret_cast<std::intptr_t>(self),
                                        reinterpret_cast<std::intptr_t>(b)},
                        pending);
    }

    // Under doneMutex.
    void returnFilled(bool notify) {
        WaveInBuffer* b = nullptr;
        while (filled.pop(&b)) returnBuffer(b, notify);
    }
    void returnQueued(bool notify) {
        WaveInBuffer* b = nullptr;
        while (queue.pop(&b)) returnBuffer(b, notify);
    }

    void notifyReady() {
        std::lock_guard lock(doneMutex);
        returnFilled(true);
        if (started.load() && ended.load(std::memory_order_acquire)) returnQueued(true);
    }

    void runNotifier() {
        std::unique_lock lock(notifierMutex);
        while (!notifierStop) {
            lock.unlock();
            notifyReady();
            lock.lock();
            notifierWake.wait_for(lock, std::chrono::milliseconds(2), [&] { return notifierStop; });
        }
    }
    void startNotifier() {
        notifierStop = false;
        notifier = std::thread([this] { runNotifier(); });
    }
    void stopNotifier() {
        {
            std::lock_guard lock(notifierMutex);
            notifierStop = true;
        }
        notifierWake.notify_all();
        if (notifier.joinable()) notifier.join();
    }
};

WaveIn::WaveIn() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

WaveIn::~WaveIn() { close(); }

WaveResult WaveIn::open(int device, const PcmFormat& format, events::PosterPtr owner, int dataMessage) {
    if (device == kWaveMapper) return open(InputTarget::defaultDevice(), format, std::move(owner), dataMessage);
    if (device < 0) return WaveResult::BadDeviceId;
    const auto list = inputDevices();
    if (static_cast<std::size_t>(device) >= list.size()) return WaveResult::BadDeviceId;
    return open(list[static_cast<std::size_t>(device)].target, format, std::move(owner), dataMessage);
}

WaveResult WaveIn::open(const InputTarget& target, const PcmFormat& format, events::PosterPtr owner, int dataMessage) {
    Impl& d = *impl_;
    if (d.stream) return WaveResult::Allocated;
    if (!format.valid()) return WaveResult::BadFormat;
    d.format = format;
    d.dataMessage = dataMessage;
    d.ended.store(false);
    d.started.store(false);
    d.recordedFrames.store(0);
    d.current = nullptr;
    d.fill = 0;
    auto stream = openInputStream(
        target, format, [&d](std::span<const std::uint8_t> in) { return d.push(in); }, [&d] { d.endOfInput(); });
    if (!stream) {
        d.lastError = stream.error().message;
        return fromAudioError(stream.error());
    }
    d.owner = std::move(owner);
    d.stream = std::move(*stream);
    d.startNotifier();
    return WaveResult::Ok;
}

WaveResult WaveIn::prepare(WaveInBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    if (!buffer.data && buffer.bytes > 0) return WaveResult::InvalidParam;
    buffer.prepared_ = true;
    return WaveResult::Ok;
}

WaveResult WaveIn::unprepare(WaveInBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    if (buffer.queued()) return WaveResult::StillPlaying;
    buffer.prepared_ = false;
    return WaveResult::Ok;
}

WaveResult WaveIn::addBuffer(WaveInBuffer& buffer) {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (!buffer.prepared_) return WaveResult::Unprepared;
    if (buffer.queued()) return WaveResult::StillPlaying;
    if (!buffer.data && buffer.bytes > 0) return WaveResult::InvalidParam;
    if (d.outstanding.load() >= static_cast<int>(kMaxQueued)) return WaveResult::NoMemory;
    buffer.recorded_.store(0, std::memory_order_release);
    buffer.done_.store(false, std::memory_order_release);
    buffer.queued_.store(true, std::memory_order_release);
    d.outstanding.fetch_add(1);
    d.queue.push(&buffer);
    return WaveResult::Ok;
}

WaveResult WaveIn::start() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (d.started.load()) return WaveResult::Ok;
    if (auto started = d.stream->start(); !started) {
        d.lastError = started.error().message;
        return fromAudioError(started.error());
    }
    d.started.store(true);
    return WaveResult::Ok;
}

WaveResult WaveIn::stop() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (!d.started.load()) return WaveResult::Ok;
    d.stream->stop();
    std::lock_guard lock(d.doneMutex);
    d.returnFilled(true);
    if (d.ended.load(std::memory_order_acquire)) {
        d.returnQueued(true);
    } else {
        // The buffer being recorded into comes back even when nothing reached it yet, so an
        // owner waiting for it after stop always hears of it.
        WaveInBuffer* b = d.current;
        if (!b) d.queue.pop(&b);
        if (b) d.returnBuffer(b, true);
        d.current = nullptr;
        d.fill = 0;
    }
    d.started.store(false);
    return WaveResult::Ok;
}

WaveResult WaveIn::reset() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    d.stream->stop();
    std::lock_guard lock(d.doneMutex);
    d.returnFilled(true);
    if (d.current) d.returnBuffer(d.current, true);
    d.current = nullptr;
    d.fill = 0;
    d.returnQueued(true);
    d.started.store(false);
    d.recordedFrames.store(0);
    return WaveResult::Ok;
}

WaveResult WaveIn::close() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    d.stopNotifier();
    d.stream->stop();
    {
        std::lock_guard lock(d.doneMutex);
        d.returnFilled(false);
        if (d.current) d.returnBuffer(d.current, false);
        d.current = nullptr;
        d.fill = 0;
        d.returnQueued(false);
        d.started.store(false);
    }
    auto closed = d.stream->close();
    d.stream.reset();
    d.owner.reset();
    if (!closed) {
        d.lastError = closed.error().message;
        return WaveResult::Error;
    }
    return WaveResult::Ok;
}

bool WaveIn::isOpen() const { return impl_->stream != nullptr; }

bool WaveIn::isStarted() const { return impl_->started.load(); }

int WaveIn::pendingDataNotices() const { return impl_->pending->load(); }

std::uint64_t WaveIn::framesRecorded() const { return impl_->recordedFrames.load(std::memory_order_acquire); }

const std::string& WaveIn::lastError() const { return impl_->lastError; }

const PcmFormat& WaveIn::format() const { return impl_->format; }

}  // namespace platform::audio
