/*
 * Implements outputs without a sound card. SoftwareOutput pulls slices from the owner's
 * PullCallback into a one-slice buffer and passes only the pulled frames to a Sink. NullSink
 * discards them; WaveFileSink writes them to a WAVE file. A Pacer drives the stream by calling
 * run() on its own thread or step() per manual tick. Both go through pumpSlice(), add to played_,
 * call onProgress and call markFinished() at the end. close() calls the sink's finish(), which for
 * a WAVE file writes the header and commits the file.
 */
#include "platform/audio/software_output.h"

#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <optional>

namespace platform::audio::detail {
namespace {

class NullSink final : public Sink {
public:
    void consume(std::span<const std::uint8_t>) override {}
    std::expected<void, AudioError> finish() override { return {}; }
    std::string name() const override { return "Null output"; }
};

// Writes to a temporary file beside the target and renames it over the target at finish(),
// so the target is either the old file or a complete new one. Every write is checked.
class WaveFileSink final : public Sink {
public:
    WaveFileSink(std::filesystem::path target, files::ReplacingFile file, const PcmFormat& format,
                 std::uint64_t maxDataBytes)
        : target_(std::move(target)), file_(std::move(file)), format_(format), maxDataBytes_(maxDataBytes) {}

    void consume(std::span<const std::uint8_t> frames) override {
        // Caps the data at maxDataBytes in whole frames: with a max of 1000, 992 bytes already
        // written, a 16-byte slice and 4-byte frames, room is 8 and 8 bytes are kept.
        if (dataBytes_ + frames.size() > maxDataBytes_) {
            const std::uint64_t room = dataBytes_ < maxDataBytes_ ? maxDataBytes_ - dataBytes_ : 0;
            const auto frameBytes = static_cast<std::uint64_t>(format_.bytesPerFrame());
            frames = frames.first(static_cast<std::size_t>(room / frameBytes * frameBytes));
        }
        // After the first failure every later slice is ignored, so finish() reports that failure.
        if (!error_.empty() || frames.empty()) return;
        // The data size field is 32 bits; stop before it would overflow.
        if (dataBytes_ + frames.size() > std::uint64_t{0xFFFFFFFF} - 44) {
            // Setting error_ makes every later consume() return early and finish() skip the header
            // and commit.
            error_ = "WAVE file would exceed 4 GiB";
            return;
        }
        // On a failed write dataBytes_ stays as it was.
        if (!keep(file_->write(frames.data(), frames.size()))) return;
        dataBytes_ += frames.size();
    }

    std::expected<void, AudioError> finish() override {
        // A second finish() fails instead of writing again.
        if (!file_) return std::unexpected(AudioError{AudioError::Kind::Io, "WAVE file already finished"});
        if (error_.empty()) {
            // The 4 GiB check in consume() keeps dataBytes_ within 32 bits here.
            const auto header = waveHeader(format_, static_cast<std::uint32_t>(dataBytes_));
            // The header overwrites the zeroed placeholder at offset 0; commit happens only if
            // that write succeeded.
            if (keep(file_->writeAt(0, header.data(), header.size()))) keep(file_->commit());
        }
        file_.reset();  // removes the temporary file unless it became the target
        if (!error_.empty()) return std::unexpected(AudioError{AudioError::Kind::Io, error_});
        return {};
    }

    std::string name() const override { return "WAVE file " + text::pathForDisplay(target_); }

    // Room for the header; finish() writes it with the real sizes.
    bool reserveHeader() {
        const std::array<std::uint8_t, 44> placeholder{};
        // Zero bytes that reserve the 44-byte header, so sample data starts after it.
        return keep(file_->write(placeholder.data(), placeholder.size()));
    }
    const std::string& error() const { return error_; }

private:
    // The first failure is kept for finish(); the file has then removed its temporary.
    bool keep(const std::expected<void, files::FileError>& result) {
        // Only the first failure's message is kept.
        if (!result && error_.empty()) error_ = result.error().message;
        return result.has_value();
    }

    std::filesystem::path target_;
    std::optional<files::ReplacingFile> file_;  // empty once finished
    PcmFormat format_;
    std::uint64_t maxDataBytes_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

}  // namespace

std::unique_ptr<Sink> makeNullSink() { return std::make_unique<NullSink>(); }

std::expected<std::unique_ptr<Sink>, AudioError> makeWaveFileSink(const std::filesystem::path& path,
                                                                   const PcmFormat& format,
                                                                   std::uint64_t maxDataBytes) {
    // An empty path is reported as NoDevice, like the input side.
    if (path.empty()) return std::unexpected(AudioError{AudioError::Kind::NoDevice, "no WAVE output path"});
    auto file = files::ReplacingFile::create(path);
    if (!file) return std::unexpected(AudioError{AudioError::Kind::Io, file.error().message});
    auto sink = std::make_unique<WaveFileSink>(path, std::move(*file), format, maxDataBytes);
    // If even the placeholder cannot be written, the sink is discarded and its error returned.
    if (!sink->reserveHeader()) return std::unexpected(AudioError{AudioError::Kind::Io, sink->error()});
    return sink;
}

SoftwareOutput::SoftwareOutput(std::unique_ptr<Sink> sink, const PcmFormat& format, PullCallback pull,
                               StreamOptions options, Pacing pacing, std::shared_ptr<ManualClock> clock)
    : sink_(std::move(sink)), format_(format), pull_(std::move(pull)), options_(std::move(options)),
      buffer_(kSliceFrames * static_cast<std::size_t>(format.bytesPerFrame())),
      pacer_(format.sampleRate, pacing, std::move(clock), [this] { run(); },
             [this](std::size_t frames) { return step(frames); }) {}

SoftwareOutput::~SoftwareOutput() { (void)close(); }

std::string SoftwareOutput::deviceName() const { return sink_ ? sink_->name() : std::string("closed"); }

std::expected<void, AudioError> SoftwareOutput::start() {
    if (closed_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
    stop();
    played_.store(0, std::memory_order_release);
    // Counters restart at zero on each start.
    finished_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(finishMutex_);
        // Cleared after stop() set it, so the next waitFinished really waits.
        waitAborted_ = false;
    }
    pacer_.start();
    return {};
}

void SoftwareOutput::stop() {
    pacer_.stop();
    {
        std::lock_guard lock(finishMutex_);
        waitAborted_ = true;
    }
    finishWake_.notify_all();
}

std::expected<void, AudioError> SoftwareOutput::close() {
    if (closed_) return {};
    stop();
    pacer_.detach();
    closed_ = true;
    // Runs once, after the pacer has been stopped and detached; a second close() returns success
    // without finishing the sink again.
    return sink_->finish();
}

bool SoftwareOutput::waitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(finishMutex_);
    // True only when the stream ended; a timeout or stop() gives false.
    finishWake_.wait_for(lock, timeout, [&] { return finished_.load() || waitAborted_; });
    return finished_.load();
}

void SoftwareOutput::markFinished() {
    {
        std::lock_guard lock(finishMutex_);
        // Stored under the mutex so a waiter between its predicate check and sleep cannot miss the
        // notify.
        finished_.store(true, std::memory_order_release);
    }
    finishWake_.notify_all();
}

std::size_t SoftwareOutput::pumpSlice(std::size_t frames, bool* shortPull, bool* ended) {
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    // frames must fit in buffer_, which holds one slice.
    std::span<std::uint8_t> out(buffer_.data(), frames * frameBytes);
    std::size_t got = pull_ ? pull_(out) : 0;
    got = std::min(got, frames);
    // Only the pulled frames reach the sink, never the rest of the buffer.
    sink_->consume(out.first(got * frameBytes));
    *shortPull = got < frames;
    *ended = *shortPull && options_.end == StreamEnd::FinishOnShortPull;
    // With a 480-frame slice and 100 pulled, this returns 480, or 100 under FinishOnShortPull.
    return *ended ? got : frames;  // padding counts as played time, except after the end
}

// Manual pacing: one slice per call, played at once.
bool SoftwareOutput::step(std::size_t frames) {
    bool shortPull = false, ended = false;
    played_.fetch_add(pumpSlice(frames, &shortPull, &ended), std::memory_order_acq_rel);
    if (options_.onProgress) options_.onProgress();
    if (ended) markFinished();
    // False once the stream has ended.
    return !ended;
}

void SoftwareOutput::run() {
    // Slices of about 10 ms in real time: the pull runs one slice ahead of the clock, as a
    // sound card's buffer would.
    const std::size_t slice = pacer_.realTimeSlice();
    // Frame count since run() began; each slice is pulled before waiting for its time, so pulls
    // run one slice ahead.
    std::uint64_t pulled = 0;
    while (pacer_.running()) {
        bool shortPull = false, ended = false;
        const std::size_t frames = pumpSlice(slice, &shortPull, &ended);
        pulled += frames;
        if (pacer_.pacing() == Pacing::RealTime) {
            // The slice counts as played once its time has come.
            if (!pacer_.waitForFrame(pulled)) return;
        } else if (shortPull && !ended) {
            // Unpaced, a short pull before the end means the callback had nothing more yet; rest()
            // pauses, and false ends the thread.
            if (!pacer_.rest()) return;
        }
        // Added after the wait, so in real time played_ lags the pulls by one slice.
        played_.fetch_add(frames, std::memory_order_acq_rel);
        if (options_.onProgress) options_.onProgress();
        if (ended) {
            markFinished();
            return;
        }
    }
}

}  // namespace platform::audio::detail
