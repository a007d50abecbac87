/*
 * Plays caller-owned buffers in write order through an output stream that open() starts at once,
 * and gives each buffer back once its last frame has been heard. The stream's device thread calls
 * pull, which copies queued buffers into its output and records each used-up one in finished with
 * the frame count at which its end plays. checkDone, run every 5 ms by the notifier and by the
 * stream's progress hook, gives back finished buffers whose end frame framesPlayed has reached.
 * reset and close stop the stream before returnAll touches the device thread's state.
 */
#include "platform/audio/wave_out.h"

#include "platform/audio/buffer_queue.h"
#include "platform/audio/portaudio_output.h"

#include <cstring>
#include <mutex>

namespace platform::audio {
namespace {

struct Finished {
    WaveBuffer* buffer = nullptr;
    std::uint64_t endFrame = 0;  // the buffer's last frame is heard once framesPlayed reaches this
};

// Kinds with no closer wave result, such as Failed, become Error.
WaveResult waveOutResultOf(const AudioError& e) {
    switch (e.kind) {
    case AudioError::Kind::NoDevice: return WaveResult::NoDriver;
    case AudioError::Kind::BadFormat: return WaveResult::BadFormat;
    case AudioError::Kind::Busy: return WaveResult::Allocated;
    case AudioError::Kind::NoMemory: return WaveResult::NoMemory;
    default: return WaveResult::Error;
    }
}

// kWaveMapper means the default output; a negative number or one past outputDevices(), queried
// afresh on each call, gives nullopt, which callers report as BadDeviceId.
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

    detail::BufferQueue<WaveBuffer> buffers;  // owner → device thread
    detail::Ring<Finished> finished;          // device thread → notifier

    // Device thread only (and the owner while the stream is stopped).
    WaveBuffer* current = nullptr;
    // Bytes of current already copied; always a whole number of frames.
    std::size_t offset = 0;
    // Frames the stream has asked pull for since open or the last returnAll, padding included;
    // finished end frames are measured on this count.
    std::uint64_t deviceFrame = 0;

    std::mutex doneMutex;  // serialises giving buffers back (notifier, progress hook, reset)
    detail::Notifier notifier;

    // Device thread; returns the frames filled from buffers. With 4-byte frames, 1000 bytes of out
    // ask for 250 frames; a buffer with 600 bytes left fills 150 and goes to finished with end
    // frame deviceFrame + 150, the next queued buffer continues, and with none queued the loop
    // stops early.
    std::size_t pull(std::span<std::uint8_t> out) {
        const std::size_t frameBytes = static_cast<std::size_t>(format.bytesPerFrame());
        const std::size_t frames = out.size() / frameBytes;
        std::size_t at = 0;  // bytes filled
        while (at < frames * frameBytes) {
            if (!current) {
                if (!buffers.pop(&current)) break;
                offset = 0;
            }
            // Whole frames only; a buffer shorter than one frame has 0 usable bytes and is
            // finished at once without copying.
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
        // What no buffer fills is the stream's silence padding: heard, and counted as played,
        // but never written into a WAVE file, which so holds the queued sound alone (an
        // unpaced file would otherwise fill with silence as fast as the disk takes it while
        // the owner prepares its next buffer).
        deviceFrame += frames;
        return at / frameBytes;
    }

    // Gives back every buffer whose last frame has been heard.
    void checkDone() {
        // Under doneMutex the stream cannot be reset meanwhile; a null stream means open has not
        // stored it yet or close has dropped it.
        std::lock_guard lock(doneMutex);
        if (!stream) return;
        const std::uint64_t played = stream->framesPlayed();
        // Finished entries are pushed in play order with rising end frames, so the first one not
        // yet heard stops the scan.
        while (const Finished* f = finished.front()) {
            if (f->endFrame > played) break;
            Finished item;
            finished.pop(&item);
            buffers.giveBack(item.buffer, true);
        }
    }

    // With the stream stopped: gives back every buffer in queue order.
    void returnAll(bool notify) {
        // Called with the stream stopped, so the device thread no longer touches current; finished
        // buffers come first, then the one being played, then those still queued, which keeps
        // queue order.
        std::lock_guard lock(doneMutex);
        Finished item;
        while (finished.pop(&item)) buffers.giveBack(item.buffer, notify);
        if (current) buffers.giveBack(current, notify);
        current = nullptr;
        offset = 0;
        buffers.giveBackQueued(notify);
        deviceFrame = 0;
    }
};

WaveOut::WaveOut() : impl_(std::make_unique<Impl>()) {}

WaveOut::~WaveOut() { close(); }

// Checks a format without opening anything: an invalid format is BadFormat before the device
// number is looked at, a PortAudio device is asked about the format, and other targets answer Ok.
WaveResult WaveOut::queryFormat(int device, const PcmFormat& format) {
    if (!format.valid()) return WaveResult::BadFormat;
    auto target = targetFor(device);
    if (!target) return WaveResult::BadDeviceId;
    const OutputTarget t = effectiveTarget(*target);
    if (t.kind == OutputTarget::Kind::Default || t.kind == OutputTarget::Kind::PortAudio) {
        // The default device falls back to the null output, which takes every valid format.
        if (t.kind == OutputTarget::Kind::Default) return WaveResult::Ok;
        if (auto ok = detail::portAudioSupports(t.portAudioDevice, format); !ok) return waveOutResultOf(ok.error());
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
    d.buffers.setOwner(std::move(owner), doneMessage, this);
    StreamOptions options;
    options.onProgress = [&d] { d.checkDone(); };
    auto stream = openOutputStream(target, format, [&d](std::span<std::uint8_t> out) { return d.pull(out); },
                                   std::move(options));
    if (!stream) return waveOutResultOf(stream.error());
    {
        // Stored under doneMutex because checkDone, reachable through the progress hook, reads the
        // stream pointer under the same lock.
        std::lock_guard lock(d.doneMutex);
        d.stream = std::move(*stream);
    }
    if (auto started = d.stream->start(); !started) {
        std::lock_guard lock(d.doneMutex);
        d.stream.reset();
        return waveOutResultOf(started.error());
    }
    d.notifier.start(std::chrono::milliseconds(5), [&d] { d.checkDone(); });
    return WaveResult::Ok;
}

WaveResult WaveOut::prepare(WaveBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    return detail::BufferQueue<WaveBuffer>::prepare(buffer);
}

WaveResult WaveOut::unprepare(WaveBuffer& buffer) {
    if (!impl_->stream) return WaveResult::InvalidHandle;
    return detail::BufferQueue<WaveBuffer>::unprepare(buffer);
}

WaveResult WaveOut::write(WaveBuffer& buffer) {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    if (const WaveResult r = d.buffers.check(buffer); r != WaveResult::Ok) return r;
    d.buffers.push(buffer);
    return WaveResult::Ok;
}

WaveResult WaveOut::reset() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    // Stopping first keeps pull off current and offset while returnAll hands every buffer back
    // with a message; the stream then starts again for later writes.
    d.stream->stop();
    d.returnAll(true);
    if (auto started = d.stream->start(); !started) return waveOutResultOf(started.error());
    return WaveResult::Ok;
}

WaveResult WaveOut::close() {
    Impl& d = *impl_;
    if (!d.stream) return WaveResult::InvalidHandle;
    // The notifier stops first so no checkDone runs during teardown; buffers then come back marked
    // done without messages.
    d.notifier.stop();
    d.stream->stop();
    d.returnAll(false);
    auto closed = d.stream->close();
    {
        std::lock_guard lock(d.doneMutex);
        d.stream.reset();
    }
    d.buffers.dropOwner();
    return closed ? WaveResult::Ok : WaveResult::Error;
}

bool WaveOut::isOpen() const { return impl_->stream != nullptr; }

int WaveOut::pendingDoneNotices() const { return impl_->buffers.pendingNotices(); }

std::uint64_t WaveOut::framesPlayed() const {
    // Locked against close resetting the stream; a closed WaveOut reports 0.
    std::lock_guard lock(impl_->doneMutex);
    return impl_->stream ? impl_->stream->framesPlayed() : 0;
}

const PcmFormat& WaveOut::format() const { return impl_->format; }

}  // namespace platform::audio
