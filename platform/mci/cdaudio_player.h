#pragma once
// Plays a range of a disc through a platform/audio output stream.
//
// A player thread reads sectors from the source into a ring buffer; the stream's pull only
// copies from the ring, applies the CD gain and never blocks. Data sectors play as silence.
// The position is counted from the frames the output reports as played, less the silence the
// stream had to put in when the ring ran dry, so it never runs ahead of what was heard. When
// the last frame of the range (or the frame before a failed read) has been played, the
// player reports the end once through onFinish.
//
// Outputs that are not real time (a manual clock, an unpaced WAVE file) need no player thread:
// their pull reads the source itself ("inline"), so a test gets exactly what it advances.
//
// Thread rules: start, halt, positionFrame and the destructor on the controlling thread;
// outcome and checkFinished on any thread. onFinish is called on the player thread, the output's
// thread (inside ManualClock::advance for a manual clock) or the controlling thread, never
// twice for one run, and must not call back into the player.

#include "platform/audio/output_stream.h"
#include "platform/mci/aux_volume.h"
#include "platform/mci/cdaudio_faults.h"
#include "platform/mci/cdaudio_source.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::mci {

enum class CdRunOutcome { None, Finished, Failed };

class CdPlayer {
public:
    enum class Feeding { Thread, Inline };
    using FinishFunction = std::function<void(std::uint64_t session, CdRunOutcome outcome)>;

    struct Options {
        audio::OutputTarget output;
        std::shared_ptr<CdGain> gain;
        std::shared_ptr<CdFaults> faults;
        FinishFunction onFinish;
    };

    // Opens the output stream (stopped).
    static std::expected<std::unique_ptr<CdPlayer>, std::string> open(std::shared_ptr<CdSource> source,
                                                                        Options options);
    ~CdPlayer();
    CdPlayer(const CdPlayer&) = delete;
    CdPlayer& operator=(const CdPlayer&) = delete;

    // Plays absolute sample frames [fromFrame, toFrame) of the disc (frame = lba * 588 + i).
    // Any run in progress is halted first. False when the output cannot start.
    bool start(std::int64_t fromFrame, std::int64_t toFrame, const CdToc& toc, std::uint64_t session);
    // Stops the output and the player thread; returns the absolute frame reached. Safe when
    // nothing runs (returns the frame the last run reached).
    std::int64_t halt();

    bool active() const { return active_; }
    // The absolute frame the run has reached by what was heard.
    std::int64_t positionFrame() const;
    // Finished when the range has been played, Failed after a read error was reached.
    CdRunOutcome outcome() const { return static_cast<CdRunOutcome>(outcome_.load(std::memory_order_acquire)); }
    // Declares the end when it has been reached (the player thread and the output do this by
    // themselves; a command may call it to learn the outcome without waiting for them).
    void checkFinished();

    Feeding feeding() const { return feeding_; }
    std::string outputName() const;

private:
    CdPlayer(std::shared_ptr<CdSource> source, Options options, Feeding feeding);

    std::size_t pull(std::span<std::uint8_t> out);
    void fill(std::size_t wantFrames);
    void feederLoop();
    std::int64_t heardFrames(std::uint64_t played) const;
    void recordGap(std::uint64_t start, std::uint64_t length);

    std::shared_ptr<CdSource> source_;
    Options options_;
    Feeding feeding_;
    audio::OutputStreamPtr stream_;

    // The run; set by start() while the output and the thread are stopped.
    std::int64_t first_ = 0;       // absolute frame where the run began
    std::int64_t total_ = 0;       // frames in the run
    std::uint64_t session_ = 0;
    CdToc toc_;
    bool active_ = false;
    std::int64_t lastReached_ = 0;

    // Ring of interleaved stereo frames; counts only grow during a run.
    std::vector<std::int16_t> ring_;
    std::size_t ringFrames_ = 0;   // a power of two
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};

    // Producer side (player thread, or the output's thread when inline).
    std::int64_t fed_ = 0;
    std::vector<std::int16_t> chunk_;
    std::atomic<std::int64_t> end_{0};     // run frames that will play: total_, or fewer after a failed read
    std::atomic<bool> failed_{false};

    // Consumer side (the output's thread).
    std::uint64_t outIndex_ = 0;           // frames handed to the stream, silence included
    std::atomic<std::int64_t> delivered_{0};

    // Silence the stream played because the ring ran dry: [start, start + length) in stream frames.
    struct Gap {
        std::atomic<std::uint64_t> start{0};
        std::atomic<std::uint64_t> length{0};
    };
    static constexpr std::size_t kMaxGaps = 64;
    std::array<Gap, kMaxGaps> gaps_;
    std::atomic<std::size_t> gapCount_{0};

    std::atomic<int> outcome_{0};

    std::thread feeder_;
    std::mutex feederMutex_;
    std::condition_variable feederWake_;
    bool feederStop_ = false;
};

}  // namespace platform::mci
