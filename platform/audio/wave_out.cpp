#include "platform/audio/wave_out.h"

#include "platform/audio/portaudio_output.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::audio {
namespace {

constexpr std::size_t kMaxQueued = 64;

// Single-producer single-consumer ring of fixed size: no locks, no allocation.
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
        const std::size_t h = head_.load(std::memory_order_relaxed);
        if (h == tail_.load(std::memory_order_acquire)) return false;
        *v = items_[h % items_.size()];
        head_.store(h + 1, std::memory_order_release);
        return true;
    }
    const T* front() const {
        const std::size_t h = head_.load(std::memory_order_relaxed);
        if (h == tail_.load(std::memory_order_acquire)) return nullptr;
        return &items_[h % items_.size()];
    }

private:
    std::array<T, kMaxQueued> items_{};
    std::atomic<std::size_t> head_{0}, tail_{0};
};

struct Finished {
    WaveBuffer* buffer = nullptr;
    std::uint64_t endFrame = 0;  // the buffer's last frame is heard once framesPlayed reaches this
};

WaveResult fromAudioError(const AudioError& e) {
    switch (e.kind) {
    case AudioError::Kind::NoDevice: return WaveResult::NoDriver;
    case AudioError::Kind::BadFormat: return WaveResult::BadFormat;
    case AudioError::Kind::Busy: return WaveResult::Allocated;
    case AudioError::Kind::NoMemory: return WaveResult::NoMemory;
    default: return WaveResult::Error;
    }
}

std::optional<OutputTarget> targetFor(int device) {
    if (device == kWaveMapper) return OutputTarget::defaultDevice();
    if (device < 0) return std::nullopt;
    auto list = outputDevices();
    if (static_cast<std::size_t>(device) >= list.size()) return std::nullopt;
    return list[static_cast<std::size_t>(device)].target;
}

}  // namespace

std::string_view waveResultText(WaveResult result) {
    switch (result) {
    case WaveResult::Ok: return "no error";
    case WaveResult::Error: return "unspecified error";
    case WaveResult::BadDeviceId: return "device number out of range";
    case WaveResult::Allocated: return "device already allocated";
    case WaveResult::InvalidHandle: return "device not open";
    case WaveResult::NoDriver: return "no device driver";
    case WaveResult::NoMemory: return "out of memory or too many buffers queued";
    case WaveResult::InvalidParam: return "invalid parameter";
    case WaveResult::HandleBusy: return "device busy";
    case WaveResult::BadFormat: return "unsupported wave format";
    case WaveResult::StillPlaying: return "buffer still queued";
    case WaveResult::Unprepared: return "buffer not prepared";
    case WaveResult::Sync: return "synchronous device";
    }
    return "unknown error";
}

struct WaveOut::Impl {
    PcmFormat format;
    OutputStreamPtr stream;
    events::PosterPtr owner;
    int doneMessage = 0;
    events::PendingCount pending = std::make_shared<std::atomic<int>>(0);

    Ring<WaveBuffer*> queue;    // owner → device thread
    Ring<Finished> finished;    // device thread → notifier
    std::atomic<int> outstanding{0};  // written and not yet returned

    // Device thread only (and the owner while the stream is stopped).
    WaveBuffer* current = nullptr;
    std::size_t offset = 0;
    std::uint64_t deviceFrame = 0;

    std::mutex doneMutex;  // serialises returning buffers (notifier, progress hook, reset)
    std::thread notifier;
    std::mutex notifierMutex;
    std::condition_variable notifierWake;
    bool notifierStop = false;

    WaveOut* self = nullptr;

    std::size_t pull(std::span<std::uint8_t> out) {
        const std::size_t frameBytes = static_cast<std::size_t>(format.bytesPerFrame());
        const std::size_t frames = out.size() / frameBytes;
        std::size_t at = 0;  // bytes filled
        while (at < frames * frameBytes) {
            if (!current) {
                if (!queue.pop(&current)) break;
                offset = 0;
            }
            const std::size_t usable = current->bytes / frameBytes * frameBytes;
            const std::size_t n = std::min(usable - offset, frames * frameBytes - at);
            if (n > 0) std::memcpy(out.data() + at, current->data + offset, n);
            offset += n;
            at += n;
            if (offset >= usable) {
                finished.push({current, deviceFrame + at / frameBytes});
                current = nullptr;
            }
        }
        if (at < frames * frameBytes) std::memset(out.data() + at, format.silenceByte(), frames * frameBytes - at);
        deviceFrame += frames;
        return frames;
    }

    void returnBuffer(WaveBuffer* b, bool notify) {
        b->queued_.store(false, std::memory_order_release);
        b->done_.store(true, std::memory_order_release);
        outstanding.fetch_sub(1);
        if (notify && owner)
            owner->post(events::Message{doneMessage, reinterpret_cast<std::intptr_t>(self),
                                        reinterpret_cast<std::intptr_t>(b)},
                        pending);
    }

    // Returns every buffer whose last frame has been heard.
    void checkDone() {
        std::lock_guard lock(doneMutex);
        if (!stream) return;
        const std::uint64_t played = stream->framesPlayed();
        while (const Finished* f = finished.front()) {
            if (f->endFrame > played) break;
            Finished item;
            finished.pop(&item);
            returnBuffer(item.buffer, true);
        }
    }

    void runNotifier() {
        std::unique_lock lock(notifierMutex);
        while (!notifierStop) {
            lock.unlock();
            checkDone();
            lock.lock();
            notifierWake.wait_for(lock, std::chrono::milliseconds(5), [&] { return notifierStop; });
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

    // With the stream stopped: hands back every buffer in queue order.
    void returnAll(bool notify) {
        std::lock_guard lock(doneMutex);
        Finished item;
        while (finished.pop(&item)) returnBuffer(item.buffer, notify);
        if (current) returnBuffer(current, notify);
        current = nullptr;
        offset = 0;
        WaveBuffer* b = nullptr;
        while (queue.pop(&b)) returnBuffer(b, notify);
        deviceFrame = 0;
    }
};

WaveOut::WaveOut() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

WaveOut::~WaveOut() { close(); }

WaveResult WaveOut::queryFormat(int device, const PcmFormat& format) {
    if (!format.valid()) return WaveResult::BadFormat;
    auto target = targetFor(device);
    if (!target) return WaveResult::BadDeviceId;
    const OutputTarget t = effectiveTarget(*target);
    if (t.kind == OutputTarget::Kind::Default || t.kind == OutputTarget::Kind::PortAudio) {
        // The default device falls back to the null output, which takes every valid format.
        if (t.kind == OutputTarget::Kind::Default) return WaveResult::Ok;
        if (auto ok = detail::portAudioSupports(t.portAudioDevice, format); !ok) return fromAudioError(ok.error());
    }
    return WaveResult::Ok;
}

WaveResult WaveOut::open(int device, const PcmFormat& format, events::PosterPtr owner, int doneMessage) {
    auto target = targetFor(device);
    if (!target) return WaveResult::BadDeviceId;
    return open(*target, format, std::move(owner), doneMessage);
}

WaveResult WaveOut::open(const OutputTarget& target, const PcmFormat& format, events::PosterPtr owner,
                         int doneMessage) {
    if (impl_->stream) return WaveResult::Allocated;
    if (!format.valid()) return WaveResult::BadFormat;
    Impl& d = *impl_;
    d.format = format;
    d.owner = std::move(owner);
    d.doneMessage = doneMessage;
    StreamOptions options;
    options.onProgress = [&d] { d.checkDone(); };
    auto stream = openOutputStream(target, format, [&d](std::span<std::uint8_t> out) { return d.pull(out); },
                                   std::move(options));
    if (!stream) return fromAudioError(stream.error());
    {
        std::lock_guard lock(d.doneMutex);
        d.stream = std::move(*stream);
    }
    if (auto started = d.stream->start(); !started) {
        std::lock_guard lock(d.doneMutex);
        d.stream.reset();
        return fromAudioError(started.error());
    }
    d.startNotifier();
    return WaveResult::Ok;
}

WaveResult WaveOut::prepare(WaveBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    if (!buffer.data && buffer.bytes > 0) return WaveResult::InvalidParam;
    buffer.prepared_ = true;
    return WaveResult::Ok;
}

WaveResult WaveOut::unprepare(WaveBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    if (buffer.queued()) return WaveResult::StillPlaying;
    buffer.prepared_ = false;
    return WaveResult::Ok;
}

WaveResult WaveOut::write(WaveBuffer& buffer) {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (!buffer.prepared_) return WaveResult::Unprepared;
    if (buffer.queued()) return WaveResult::StillPlaying;
    if (!buffer.data && buffer.bytes > 0) return WaveResult::InvalidParam;
    if (d.outstanding.load() >= static_cast<int>(kMaxQueued)) return WaveResult::NoMemory;
    buffer.done_.store(false, std::memory_order_release);
    buffer.queued_.store(true, std::memory_order_release);
    d.outstanding.fetch_add(1);
    d.queue.push(&buffer);
    return WaveResult::Ok;
}

WaveResult WaveOut::reset() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    d.stream->stop();
    d.returnAll(true);
    if (auto started = d.stream->start(); !started) return fromAudioError(started.error());
    return WaveResult::Ok;
}

WaveResult WaveOut::close() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    d.stopNotifier();
    d.stream->stop();
    d.returnAll(false);
    auto closed = d.stream->close();
    {
        std::lock_guard lock(d.doneMutex);
        d.stream.reset();
    }
    d.owner.reset();
    return closed ? WaveResult::Ok : WaveResult::Error;
}

bool WaveOut::isOpen() const { return impl_->stream != nullptr; }

int WaveOut::pendingDoneNotices() const { return impl_->pending->load(); }

std::uint64_t WaveOut::framesPlayed() const {
    std::lock_guard lock(impl_->doneMutex);
    return impl_->stream ? impl_->stream->framesPlayed() : 0;
}

const PcmFormat& WaveOut::format() const { return impl_->format; }

}  // namespace platform::audio
