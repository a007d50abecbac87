#include "platform/audio/wave_in.h"

#include "platform/audio/buffer_queue.h"

#include <cstring>
#include <mutex>

namespace platform::audio {
namespace {

WaveResult waveInResultOf(const AudioError& e) {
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
    std::string lastError;

    detail::BufferQueue<WaveInBuffer> buffers;  // owner → device thread
    detail::Ring<WaveInBuffer*> filled;         // device thread → notifier
    std::atomic<bool> started{false};
    // Set by the device thread after its last push of a source that ended; from then on the
    // notifier (or the owner, with the stream stopped) takes buffers off the queue.
    std::atomic<bool> ended{false};
    std::atomic<std::uint64_t> recordedFrames{0};

    // Device thread only (and the owner while the stream is stopped).
    WaveInBuffer* current = nullptr;
    std::size_t fill = 0;  // bytes of `current` written

    std::mutex doneMutex;  // serialises giving buffers back (notifier, stop, reset, close)
    detail::Notifier notifier;

    // Device thread.
    std::size_t push(std::span<const std::uint8_t> in) {
        const std::size_t frameBytes = static_cast<std::size_t>(format.bytesPerFrame());
        const std::size_t offered = in.size() / frameBytes * frameBytes;
        std::size_t at = 0;
        while (at < offered) {
            if (!current) {
                if (!buffers.pop(&current)) break;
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

    // Under doneMutex.
    void returnFilled(bool notify) {
        WaveInBuffer* b = nullptr;
        while (filled.pop(&b)) buffers.giveBack(b, notify);
    }

    // With the stream stopped, under doneMutex: gives back every buffer, the one being recorded
    // into first.
    void returnAll(bool notify) {
        returnFilled(notify);
        if (current) buffers.giveBack(current, notify);
        current = nullptr;
        fill = 0;
        buffers.giveBackQueued(notify);
    }

    void notifyReady() {
        std::lock_guard lock(doneMutex);
        returnFilled(true);
        if (started.load() && ended.load(std::memory_order_acquire)) buffers.giveBackQueued(true);
    }
};

WaveIn::WaveIn() : impl_(std::make_unique<Impl>()) {}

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
    d.ended.store(false);
    d.started.store(false);
    d.recordedFrames.store(0);
    d.current = nullptr;
    d.fill = 0;
    // On a manual clock the caller's advance is the device thread: filled buffers go back there,
    // at the manual time they filled, instead of whenever the notifier next looks in real time.
    const bool manual = effectiveInputTarget(target).pacing == Pacing::Manual;
    auto stream = openInputStream(
        target, format,
        [&d, manual](std::span<const std::uint8_t> in) {
            const std::size_t taken = d.push(in);
            if (manual) d.notifyReady();
            return taken;
        },
        [&d, manual] {
            d.endOfInput();
            if (manual) d.notifyReady();
        });
    if (!stream) {
        d.lastError = stream.error().message;
        return waveInResultOf(stream.error());
    }
    d.buffers.setOwner(std::move(owner), dataMessage, this);
    d.stream = std::move(*stream);
    d.notifier.start(std::chrono::milliseconds(2), [&d] { d.notifyReady(); });
    return WaveResult::Ok;
}

WaveResult WaveIn::prepare(WaveInBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    return detail::BufferQueue<WaveInBuffer>::prepare(buffer);
}

WaveResult WaveIn::unprepare(WaveInBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    return detail::BufferQueue<WaveInBuffer>::unprepare(buffer);
}

WaveResult WaveIn::addBuffer(WaveInBuffer& buffer) {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (const WaveResult r = d.buffers.check(buffer); r != WaveResult::Ok) return r;
    buffer.recorded_.store(0, std::memory_order_release);
    d.buffers.push(buffer);
    return WaveResult::Ok;
}

WaveResult WaveIn::start() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (d.started.load()) return WaveResult::Ok;
    if (auto started = d.stream->start(); !started) {
        d.lastError = started.error().message;
        return waveInResultOf(started.error());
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
        d.buffers.giveBackQueued(true);
    } else {
        // The buffer being recorded into comes back even when nothing reached it yet, so an
        // owner waiting for it after stop always hears of it.
        WaveInBuffer* b = d.current;
        if (!b) d.buffers.pop(&b);
        if (b) d.buffers.giveBack(b, true);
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
    d.returnAll(true);
    d.started.store(false);
    d.recordedFrames.store(0);
    return WaveResult::Ok;
}

WaveResult WaveIn::close() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    d.notifier.stop();
    d.stream->stop();
    {
        std::lock_guard lock(d.doneMutex);
        d.returnAll(false);
        d.started.store(false);
    }
    auto closed = d.stream->close();
    d.stream.reset();
    d.buffers.dropOwner();
    if (!closed) {
        d.lastError = closed.error().message;
        return WaveResult::Error;
    }
    return WaveResult::Ok;
}

bool WaveIn::isOpen() const { return impl_->stream != nullptr; }

bool WaveIn::isStarted() const { return impl_->started.load(); }

int WaveIn::pendingDataNotices() const { return impl_->buffers.pendingNotices(); }

std::uint64_t WaveIn::framesRecorded() const { return impl_->recordedFrames.load(std::memory_order_acquire); }

const std::string& WaveIn::lastError() const { return impl_->lastError; }

const PcmFormat& WaveIn::format() const { return impl_->format; }

}  // namespace platform::audio
