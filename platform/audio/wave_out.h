#pragma once
// The wave output face: a device that plays caller-owned buffers in the order they are
// queued and returns each one with a "done" message posted to its owner.
//
// Thread rules: every call on the owner's (UI) thread, except pendingDoneNotices() and
// framesPlayed(), which are safe from any thread. Done messages arrive through the owner's
// Poster (platform/events) on the owner's thread: number = the doneMessage given to open(),
// wParam = the WaveOut's address, lParam = the WaveBuffer's address.
//
// A buffer's samples must stay untouched and alive from write() until its done message has
// been posted (WaveBuffer::done() is true); the device reads them on the device thread.

#include "platform/audio/output_stream.h"
#include "platform/audio/pcm_format.h"
#include "platform/events/poster.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::audio {

// Results of the wave output calls. The numbers are those the programs test for.
enum class WaveResult : int {
    Ok = 0,
    Error = 1,          // unspecified failure
    BadDeviceId = 2,    // device number out of range
    Allocated = 4,      // device already in use
    InvalidHandle = 5,  // the device is not open
    NoDriver = 6,       // no device backend could be opened
    NoMemory = 7,       // out of memory, or too many buffers queued
    InvalidParam = 11,  // bad argument (null data, zero length)
    HandleBusy = 12,    // the device is busy in another thread
    BadFormat = 32,     // the format is not supported
    StillPlaying = 33,  // the buffer is still queued
    Unprepared = 34,    // the buffer was not prepared
    Sync = 35,          // synchronous device (never returned here; kept for the programs' tables)
};

// A short English description of a result, for logs.
std::string_view waveResultText(WaveResult result);

// "Wave Mapper": the default device (see OutputTarget::Default).
inline constexpr int kWaveMapper = -1;

namespace detail {
template <typename Buffer>
class BufferQueue;
}  // namespace detail

// A caller-owned buffer header. Not copyable; keep it at a fixed address while queued.
class WaveBuffer {
public:
    WaveBuffer() = default;
    WaveBuffer(const void* data, std::size_t bytes, std::intptr_t user = 0)
        : data(static_cast<const std::uint8_t*>(data)), bytes(bytes), user(user) {}
    WaveBuffer(const WaveBuffer&) = delete;
    WaveBuffer& operator=(const WaveBuffer&) = delete;

    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;     // played in whole frames; a trailing partial frame is skipped
    std::intptr_t user = 0;    // the owner's tag

    bool prepared() const { return prepared_; }
    bool queued() const { return queued_.load(std::memory_order_acquire); }
    bool done() const { return done_.load(std::memory_order_acquire); }

private:
    friend class detail::BufferQueue<WaveBuffer>;
    bool prepared_ = false;
    std::atomic<bool> queued_{false};
    std::atomic<bool> done_{false};
};

class WaveOut {
public:
    WaveOut();
    ~WaveOut();  // closes
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    // Whether `device` (kWaveMapper or an index of outputDevices()) takes the format; nothing
    // is opened.
    static WaveResult queryFormat(int device, const PcmFormat& format);

    // Opens `device` (kWaveMapper or an index of outputDevices()). The device plays silence
    // until buffers are queued (and whenever the queue runs dry); a WAVE-file device writes only
    // the buffers' sound.
    WaveResult open(int device, const PcmFormat& format, events::PosterPtr owner, int doneMessage);
    // Opens an explicit target (tests: null or WAVE file on a manual clock).
    WaveResult open(const OutputTarget& target, const PcmFormat& format, events::PosterPtr owner,
                    int doneMessage);

    WaveResult prepare(WaveBuffer& buffer);
    WaveResult unprepare(WaveBuffer& buffer);  // StillPlaying while queued

    // Queues a prepared buffer behind the others; at most 64 may be queued at once.
    WaveResult write(WaveBuffer& buffer);

    // Stops at once; every queued buffer is marked done and its done message posted, in queue
    // order; the position starts again from 0.
    WaveResult reset();

    // Stops and releases the device. Buffers still queued are marked done without messages;
    // a done message already posted may still arrive after close, so owners check their state.
    WaveResult close();

    bool isOpen() const;

    // Done messages posted to the owner and not yet delivered: "is a done message waiting?".
    int pendingDoneNotices() const;

    // Frames played since open() or the last reset().
    std::uint64_t framesPlayed() const;

    const PcmFormat& format() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::audio
