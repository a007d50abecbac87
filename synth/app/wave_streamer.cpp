/*
 * Streams a song to a wave device in real time through three buffers of six blocks each.
 * play_start loads and starts the renderer, checks the rate and format, opens the device,
 * allocates and prepares the buffers, fills all three and queues the first two. Each buffer-done
 * message calls play_refill, which queues the buffer filled last and refills the one just returned
 * through fillLooking; fillLooking renders the blocks, applies the fade rule and watches for late
 * fills. At the song's end the song restarts in program mode 1; otherwise two more done messages
 * drain the queue before shutDown releases the device, the memory and the renderer.
 */
#include "synth/app/wave_streamer.h"

#include "synth/engine_tables.h"

#include <new>

namespace synth::app {
namespace {

// Two bytes per 16-bit sample, so one block of one channel takes kBlockFrames*2 bytes.
constexpr int kBlockBytesPerChannel = kBlockFrames * 2;  // 16-bit samples

// Maps a failed open to the text of its warning box. Any result not listed gets the
// unexpected-error text.
const char* openErrorText(WaveResult r) {
    switch (r) {
    case WaveResult::BadDeviceId: return "Not Open Device: Bad device";
    case WaveResult::Allocated: return "Not Open Device: Allocated";
    case WaveResult::NoMemory: return "Not Open Device: No memory";
    case WaveResult::BadFormat: return "Not Open Device: Bad format";
    case WaveResult::Sync: return "Not Open Device: Sync";
    default: return "Not Open Device: Unexpected Error!";
    }
}

// Texts for a write that fails during a refill, as opposed to the "Error 0" texts for the first
// two writes in play_start.
const char* refillWriteErrorText(WaveResult r) {
    switch (r) {
    case WaveResult::InvalidHandle: return "WaveOutWrite Error 2: Invalid Handle.";
    case WaveResult::HandleBusy: return "WaveOutWrite Error 2: Handle Busy.";
    case WaveResult::Unprepared: return "WaveOutWrite Error 2: Unprepared.";
    default: return "WaveOutWrite Error 2: Unexpected Error.";
    }
}

// The question asked after more than five late fills in a row. Answering yes keeps the output
// playing.
constexpr const char* kCpuQuestion = "CPUが息切れしています．それでも演奏を続けますか？";
constexpr const char* kCpuCaption = "少し休ませて下さい";

}  // namespace

// The stop flag and program mode are held as references and read live, so their owner must keep
// them alive as long as the streamer.
WaveStreamer::WaveStreamer(WaveDevice& device, SongRenderer& renderer, MessageBoxes& boxes, int& stopFlag,
                           const std::int32_t& programMode)
    : device_(device), renderer_(renderer), boxes_(boxes), stopFlag_(stopFlag), programMode_(programMode),
      work_(kWorkSamples) {}

// Closes the device and frees the buffers and renderer if a stream is still running.
WaveStreamer::~WaveStreamer() {
    if (active_) shutDown();
}

int WaveStreamer::play_start(const StreamRequest& request) {
    // Starting again while a stream is running shuts the old one down first.
    if (active_) shutDown();
    request_ = request;
    // Any channel count other than 1 is treated as stereo.
    c_ = request.channels == 1 ? 1 : 2;

    // Nothing is open yet on a load failure, so showing the loader's text is the only cleanup
    // needed.
    if (auto loaded = renderer_.load(request.song, request.pattern1, request.pattern2); !loaded) {
        boxes_.show(BoxIcon::None, loaded.error());
        return 1;
    }

    // Rate indices 5 and 6 pass the settings check but have no output rate: refused like a
    // format the device does not take.
    if (request.rateIndex < 0 || request.rateIndex >= kRateIndices) {
        // The rate named in the message comes from kLadderRates for indices 0 to 7, and is 0 for
        // anything else.
        const int rate = request.rateIndex >= 0 && request.rateIndex < 8
                             ? kLadderRates[static_cast<std::size_t>(request.rateIndex)]
                             : 0;
        boxes_.show(BoxIcon::Information, notSupportedMessage(rate, c_));
        renderer_.free();
        return 1;
    }
    // Kept so that program mode 1 can restart the song with the same settings.
    setup_ = EngineSetup{request.rateIndex, c_, request.effect};
    const int rate = kSampleRates[static_cast<std::size_t>(request.rateIndex)];
    const PcmFormat format{rate, c_, 16};

    // A BadFormat result gets the same not-supported text as a refused index; any other failure
    // gets a generic text.
    if (const WaveResult q = device_.queryFormat(format); q != WaveResult::Ok) {
        boxes_.show(BoxIcon::Information, q == WaveResult::BadFormat ? notSupportedMessage(rate, c_)
                                                                      : "WAVEERR_BADFORMAT: Unexpected Error !");
        renderer_.free();
        return 1;
    }
    if (const WaveResult o = device_.open(format); o != WaveResult::Ok) {
        boxes_.show(BoxIcon::Warning, openErrorText(o));
        renderer_.free();
        return 1;
    }

    // For example, stereo with 2048-frame blocks needs 6*2*4096 = 49152 bytes per buffer.
    const std::size_t bufferBytes = static_cast<std::size_t>(kBlocksPerBuffer * c_ * kBlockBytesPerChannel);
    try {
        for (auto& b : buffers_) b.assign(bufferBytes, 0);
    } catch (const std::bad_alloc&) {
        device_.close();
        // Swapping with an empty vector releases the capacity of any buffer that was allocated
        // before the failure.
        for (auto& b : buffers_) std::vector<std::uint8_t>().swap(b);
        boxes_.show(BoxIcon::Warning, "GlobalAlloc Error: No memory!");
        renderer_.free();
        return 1;
    }
    for (int i = 0; i < kBuffers; ++i) {
        WaveBuffer& h = headers_[static_cast<std::size_t>(i)];
        // Each header points into its vector's storage, so the vectors must not reallocate while
        // the headers are prepared. user holds the buffer index.
        h.data = buffers_[static_cast<std::size_t>(i)].data();
        h.bytes = bufferBytes;
        h.user = i;
        device_.prepare(h);
    }

    if (auto started = renderer_.start(setup_); !started) {
        for (auto& h : headers_) device_.unprepare(h);
        device_.close();
        for (auto& b : buffers_) std::vector<std::uint8_t>().swap(b);
        boxes_.show(BoxIcon::Information, started.error());
        renderer_.free();
        return 1;
    }
    renderer_.setFadeInterval(0);
    s_ = 0;
    l_ = 0;
    r_ = 0;
    // Buffer 0 is rendered before the stop flag is cleared, so a stop set earlier is dropped. A
    // stop set after this point ends the stream at a later refill.
    for (int b = 0; b < kBlocksPerBuffer; ++b) renderBlock(0, b);
    stopFlag_ = 0;
    p_ = 0;
    if (keyTimerStart) keyTimerStart();
    for (int b = 0; b < kBlocksPerBuffer; ++b) renderBlock(1, b);
    // Two buffers are about to be queued, so the first refill writes buffer 2 % 3 = 2 and refills
    // buffer 0.
    q_ = 2;
    // l_ keeps the last block's result, so a song that already ended in this pre-fill is seen by
    // the first refill.
    for (int b = 0; b < kBlocksPerBuffer; ++b) l_ = renderBlock(2, b);

    WaveResult first = device_.write(headers_[0]);
    // The second buffer is written only if the first write succeeded. The error reported is the
    // first one that failed.
    WaveResult second = first == WaveResult::Ok ? device_.write(headers_[1]) : WaveResult::Ok;
    if (first != WaveResult::Ok || second != WaveResult::Ok) {
        const WaveResult r = first != WaveResult::Ok ? first : second;
        // The key timer was started above, so it is stopped before cleanup.
        if (keyTimerStop) keyTimerStop();
        for (auto& h : headers_) device_.unprepare(h);
        device_.close();
        for (auto& b : buffers_) std::vector<std::uint8_t>().swap(b);
        if (r == WaveResult::InvalidHandle)
            boxes_.show(BoxIcon::Warning, "WaveOutWrite Error 0: Invalid Handle.");
        else if (r == WaveResult::NoMemory)
            boxes_.show(BoxIcon::None, "WaveOutWrite Error 0: No memory.");
        else
            boxes_.show(BoxIcon::None, "WaveOutWrite Error 0: Unexpected Error.");
        renderer_.free();
        return 1;
    }
    // Set only after both writes succeed. Stale refills and the destructor check it.
    active_ = true;
    return 0;
}

int WaveStreamer::renderBlock(int bufferIndex, int block) {
    // Renders one block into work_ and copies the first c_*kBlockFrames samples as little-endian
    // bytes at that block's offset. For example, stereo block 3 starts at byte 3*2*4096 = 24576.
    // Returns the render result unchanged.
    const int result = renderer_.render(WorkArea(work_.data(), kWorkSamples));
    std::uint8_t* out = buffers_[static_cast<std::size_t>(bufferIndex)].data() +
                        static_cast<std::size_t>(block * c_ * kBlockBytesPerChannel);
    const std::size_t samples = static_cast<std::size_t>(c_ * kBlockFrames);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto u = static_cast<std::uint16_t>(work_[i]);
        out[2 * i] = static_cast<std::uint8_t>(u);
        out[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    return result;
}

void WaveStreamer::applyFadeRule(int result) {
    // With loops at 2, the fade starts at the first block whose result is 2 or more. A loops value
    // of 0 never fades. The interval is set again on every block that qualifies.
    if (request_.loops > 0 && result >= request_.loops) renderer_.setFadeInterval(fadeIntervalFor(request_.fadeSpeed));
}

bool WaveStreamer::fillLooking(int bufferIndex) {
    // An output that does not keep real time is never late.
    const bool realTime = device_.keepsRealTime();
    // Only the first done notice found during a fill counts, so one fill adds at most one to p_.
    bool looking = true;
    bool found = false;
    for (int b = 0; b < kBlocksPerBuffer; ++b) {
        const int result = renderBlock(bufferIndex, b);
        if (b == 0) {
            // The first block's result goes to s_, so an end reached here starts the drain. Only
            // later blocks feed l_ and the fade rule.
            s_ = result;
            continue;
        }
        l_ = result;
        applyFadeRule(l_);
        if (!looking || !realTime || device_.pendingDoneNotices() <= 0) continue;
        // The device has finished the next buffer while this one is still being filled.
        looking = false;
        found = true;
        // The first five late fills in a row pass silently, and the sixth shows the question.
        if (++p_ <= 5) continue;
        if (boxes_.askYesNo(BoxIcon::Error, kCpuQuestion, kCpuCaption, true)) {
            p_ = 0;
        } else if (r_ > 1) {
            s_ = -1;
            ++q_;
            p_ = 0;
            return true;
        } else {
            return false;
        }
    }
    ++q_;
    // A fill that was not late resets the count of late fills in a row.
    if (!found) p_ = 0;
    return true;
}

RefillResult WaveStreamer::play_refill() {
    // After shutDown, active_ is false, so a done message queued earlier does nothing.
    if (!active_) return RefillResult::GoOn;  // a done message posted before the shut-down
    // Entered again from the question box's message loop: the call is only counted, and the outer
    // call repeats its loop once for it.
    if (r_ > 0) {
        ++r_;
        return RefillResult::GoOn;
    }
    r_ = 1;
    for (;;) {
        // Both drained buffers have come back. The result is Ended unless the stop flag is set, in
        // which case the flag is cleared and the result is Stopped.
        if (s_ == -2) {
            shutDown();
            r_ = 0;
            if (stopFlag_ == 0) return RefillResult::Ended;
            stopFlag_ = 0;
            return RefillResult::Stopped;
        }
        // At the end, or on a stop, nothing more is queued. The next done message finds s_ at -2
        // and shuts down.
        if (s_ == -1 || stopFlag_ != 0) {
            s_ = -2;
        } else {
            // With q_ = 2 this writes buffer 2 and refills buffer 0; with q_ = 3 it writes buffer
            // 0 and refills buffer 1.
            const int k = q_ % kBuffers;
            const int next = (k + 1) % kBuffers;  // the buffer the device has just returned
            if (const WaveResult w = device_.write(headers_[static_cast<std::size_t>(k)]); w != WaveResult::Ok) {
                shutDown();
                boxes_.show(BoxIcon::Warning, refillWriteErrorText(w));
                r_ = 0;
                return RefillResult::Stopped;
            }
            bool fillIt = true;
            // The previous fill reached the song's end. Program mode 1 restarts the song with the
            // fade off; any other mode starts the drain without filling.
            if (l_ == -1) {
                if (programMode_ == 1 && renderer_.start(setup_)) {
                    renderer_.setFadeInterval(0);
                    l_ = 0;
                } else {
                    s_ = -1;
                    fillIt = false;
                }
            }
            if (fillIt && !fillLooking(next)) {
                shutDown();
                // A stop chosen in the question box also clears any stop flag that is pending.
                stopFlag_ = 0;
                r_ = 0;
                return RefillResult::Stopped;
            }
        }
        // Each nested call that was counted gets its own write and fill before this call returns.
        if (r_ > 1) {
            --r_;
            continue;
        }
        r_ = 0;
        return RefillResult::GoOn;
    }
}

void WaveStreamer::shutDown() {
    // Cleared first, so a done message delivered during cleanup is ignored.
    active_ = false;
    if (keyTimerStop) keyTimerStop();
    for (auto& h : headers_) device_.unprepare(h);
    device_.close();  // returns what is still queued, so the memory below is free to go
    // The headers are cleared so they never point at freed memory.
    for (auto& h : headers_) {
        h.data = nullptr;
        h.bytes = 0;
    }
    for (auto& b : buffers_) std::vector<std::uint8_t>().swap(b);
    renderer_.free();
}

}  // namespace synth::app
