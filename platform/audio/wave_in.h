#pragma once
// The wave input face: a device that records into caller-owned buffers in the order they are
// added and returns each one, filled or cut short, with a "data" message posted to its owner.
//
// Thread rules: every call on the owner's (UI) thread, except pendingDataNotices() and
// framesRecorded(), which are safe from any thread. Data messages arrive through the owner's
// Poster (platform/events) on the owner's thread: number = the dataMessage given to open(),
// wParam = the WaveIn's address, lParam = the WaveInBuffer's address; the buffer's
// bytesRecorded() says how much of it holds sound.
//
// A buffer's memory must stay alive and untouched from addBuffer() until its data message has
// been posted (WaveInBuffer::done() is true); the device writes it on the device thread.
//
// When buffers come back:
// - a buffer that is full, at once;
// - stop(): the buffer being recorded into (the first one queued), with what it holds, even
//   nothing; the others stay queued for the next start();
// - reset(): every queued buffer, the first with what it holds, the others empty;
// - the end of a source that ends (a WAVE-file input): every queued buffer, as with reset(),
//   and from then on every buffer added while started, empty.
// close() hands queued buffers back without messages (as the wave output face does).

#include "platform/audio/input_stream.h"
#include "platform/audio/pcm_format.h"
#include "platform/audio/wave_out.h"
#include "platform/events/poster.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

// A caller-owned buffer header. Not copyable; keep it at a fixed address while queued.
class WaveInBuffer {
public:
    WaveInBuffer() = default;
    WaveInBuffer(void* data, std::size_t bytes, std::intptr_t user = 0)
        : data(static_cast<std::uint8_t*>(data)), bytes(bytes), user(user) {}
    WaveInBuffer(const WaveInBuffer&) = delete;
    WaveInBuffer& operator=(const WaveInBuffer&) = delete;

    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;     // filled in whole frames; a trailing partial frame stays unused
    std::intptr_t user = 0;    // the owner's tag

    // Bytes of sound in the buffer: final once done() is true.
    std::size_t bytesRecorded() const { return recorded_.load(std::memory_order_acquire); }
    bool prepared() const { return prepared_; }
    bool queued() const { return queued_.load(std::memory_order_acquire); }
    bool done() const { return done_.load(std::memory_order_acquire); }

private:
    friend class WaveIn;
    friend class detail::BufferQueue<WaveInBuffer>;
    bool prepared_ = false;
    std::atomic<std::size_t> recorded_{0};
    std::atomic<bool> queued_{false};
    std::atomic<bool> done_{false};
};

class WaveIn {
public:
    WaveIn();
    ~WaveIn();  // closes
    WaveIn(const WaveIn&) = delete;
    WaveIn& operator=(const WaveIn&) = delete;

    // Opens `device` (kWaveMapper or an index of inputDevices()), stopped. Results:
    // BadDeviceId for a number not in the list; NoDriver when there is no input device (or the
    // WAVE file of the input cannot be read or parsed); BadFormat; Allocated when the device is
    // busy (or this WaveIn is open already); NoMemory; Error for other failures (lastError()
    // says what happened).
    WaveResult open(int device, const PcmFormat& format, events::PosterPtr owner, int dataMessage);
    // Opens an explicit target (tests: null or WAVE file, unpaced or on a manual clock).
    WaveResult open(const InputTarget& target, const PcmFormat& format, events::PosterPtr owner, int dataMessage);

    WaveResult prepare(WaveInBuffer& buffer);
    WaveResult unprepare(WaveInBuffer& buffer);  // StillPlaying while queued

    // Queues a prepared buffer behind the others; at most 64 may be queued at once. Its
    // recorded count starts again from 0.
    WaveResult addBuffer(WaveInBuffer& buffer);

    WaveResult start();
    // Stops; the buffer being recorded into comes back with what it holds.
    WaveResult stop();
    // Stops; every queued buffer comes back; the recorded count starts again from 0.
    WaveResult reset();
    // Stops and releases the device; queued buffers are marked done without messages.
    WaveResult close();

    bool isOpen() const;
    bool isStarted() const;

    // Data messages posted to the owner and not yet delivered.
    int pendingDataNotices() const;
    // Frames written into buffers since open() or the last reset().
    std::uint64_t framesRecorded() const;

    // The English description of the last failed open or start, for logs.
    const std::string& lastError() const;

    const PcmFormat& format() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::audio
