#include "platform/audio/software_input.h"

#include "platform/audio/software_output.h"
#include "platform/audio/stream_target.h"
#include "platform/audio/wave_file.h"

#include <algorithm>
#include <chrono>

namespace platform::audio::detail {

std::expected<std::vector<std::uint8_t>, AudioError> readInputWaveFile(const std::filesystem::path& path,
                                                                      const PcmFormat& format) {
    if (path.empty()) return std::unexpected(AudioError{AudioError::Kind::NoDevice, "no WAVE input path"});
    auto wave = readWaveFile(path);
    if (!wave) {
        const bool unreadable = wave.error().kind == WaveError::Kind::Io;
        return std::unexpected(AudioError{unreadable ? AudioError::Kind::NoDevice : AudioError::Kind::BadFile,
                                          "WAVE input " + path.string() + ": " + wave.error().message});
    }
    if (wave->format != format)
        return std::unexpected(AudioError{AudioError::Kind::BadFormat, "WAVE input " + path.string() + " holds " +
                                                                           formatText(wave->format) + "; " +
                                                                           formatText(format) + " asked"});
    return std::move(wave->samples);
}

SoftwareInput::SoftwareInput(std::string name, Source source, std::vector<std::uint8_t> samples,
                             const PcmFormat& format, PushCallback push, EndCallback onEnd, Pacing pacing,
                             std::shared_ptr<ManualClock> clock)
    : name_(std::move(name)), source_(source), samples_(std::move(samples)),
      silence_(kSliceFrames * static_cast<std::size_t>(format.bytesPerFrame()), format.silenceByte()),
      format_(format), push_(std::move(push)), onEnd_(std::move(onEnd)), pacing_(pacing), clock_(std::move(clock)) {
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    samples_.resize(samples_.size() / frameBytes * frameBytes);
    if (pacing_ == Pacing::Manual && clock_) clock_->attach(this);
}

SoftwareInput::~SoftwareInput() { (void)close(); }

std::expected<void, AudioError> SoftwareInput::start() {
    if (closed_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
    stop();
    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = false;
    }
    if (pacing_ == Pacing::Manual) {
        std::lock_guard lock(pumpMutex_);
        manualRunning_ = true;
    } else {
        thread_ = std::thread([this] { run(); });
    }
    return {};
}

void SoftwareInput::stop() {
    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(pumpMutex_);
    manualRunning_ = false;
}

std::expected<void, AudioError> SoftwareInput::close() {
    if (closed_) return {};
    stop();
    if (pacing_ == Pacing::Manual && clock_) clock_->detach(this);
    closed_ = true;
    return {};
}

std::size_t SoftwareInput::deliver(std::size_t frames, bool realTime) {
    if (ended_.load(std::memory_order_relaxed)) return 0;
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    std::span<const std::uint8_t> offer;
    if (source_ == Source::Silence) {
        offer = std::span<const std::uint8_t>(silence_).first(std::min(frames, kSliceFrames) * frameBytes);
    } else {
        const std::size_t n = std::min(frames * frameBytes, samples_.size() - position_);
        offer = std::span<const std::uint8_t>(samples_).subspan(position_, n);
    }
    const std::size_t offered = offer.size() / frameBytes;
    std::size_t taken = 0;
    if (offered > 0 && push_) taken = std::min(push_(offer), offered);
    const std::size_t moved = realTime ? offered : taken;
    captured_.fetch_add(moved, std::memory_order_acq_rel);
    if (source_ == Source::Samples) {
        position_ += moved * frameBytes;
        if (position_ >= samples_.size()) {
            ended_.store(true, std::memory_order_release);
            if (onEnd_) onEnd_();
        }
    }
    return moved;
}

void SoftwareInput::advanceManual(std::size_t frames) {
    std::lock_guard lock(pumpMutex_);
    while (manualRunning_ && frames > 0 && !ended_.load(std::memory_order_relaxed)) {
        const std::size_t slice = std::min(frames, kSliceFrames);
        deliver(slice, true);
        frames -= slice;
    }
}

void SoftwareInput::run() {
    using Clock = std::chrono::steady_clock;
    if (pacing_ == Pacing::RealTime) {
        // Slices of about 10 ms, each delivered once its time has passed, as a sound card
        // hands over what it has captured.
        const std::size_t slice =
            std::clamp<std::size_t>(static_cast<std::size_t>(format_.sampleRate) / 100, 64, kSliceFrames);
        const auto t0 = Clock::now();
        std::uint64_t due = 0;
        while (!ended_.load(std::memory_order_relaxed)) {
            due += slice;
            const auto deadline = t0 + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(double(due) / format_.sampleRate));
            {
                std::unique_lock lock(stateMutex_);
                if (wake_.wait_until(lock, deadline, [&] { return stopRequested_; })) return;
            }
            deliver(slice, true);
        }
        return;
    }
    // Unpaced: as fast as the owner takes the frames; when it takes fewer, wait a moment.
    while (!ended_.load(std::memory_order_relaxed)) {
        {
            std::lock_guard lock(stateMutex_);
            if (stopRequested_) return;
        }
        const std::size_t moved = deliver(kSliceFrames, false);
        if (moved < kSliceFrames && !ended_.load(std::memory_order_relaxed)) {
            std::unique_lock lock(stateMutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(1), [&] { return stopRequested_; })) return;
        }
    }
}

}  // namespace platform::audio::detail
