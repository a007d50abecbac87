/*
 * Provides input streams without a sound card. SoftwareInput offers either a fixed buffer of
 * samples, once, or endless silence to the owner's PushCallback. A Pacer drives it, either calling
 * run() on its own thread or calling step() once per manual clock tick. Both paths go through
 * deliver(), the one place that moves position_, counts captured frames and raises the end.
 * readInputWaveFile loads a WAVE file and checks it against the requested format for the Samples
 * source.
 */
#include "platform/audio/software_input.h"

#include "platform/audio/stream_target.h"
#include "platform/audio/wave_file.h"
#include "platform/text/cp932.h"

#include <algorithm>

namespace platform::audio::detail {

std::expected<std::vector<std::uint8_t>, AudioError> readInputWaveFile(const std::filesystem::path& path,
                                                                      const PcmFormat& format) {
    if (path.empty()) return std::unexpected(AudioError{AudioError::Kind::NoDevice, "no WAVE input path"});
    auto wave = readWaveFile(path);
    if (!wave) {
        // A file that cannot be read maps to NoDevice, like an absent device; one that does not
        // parse maps to BadFile.
        const bool unreadable = wave.error().kind == WaveError::Kind::Io;
        return std::unexpected(AudioError{unreadable ? AudioError::Kind::NoDevice : AudioError::Kind::BadFile,
                                          "WAVE input " + text::pathForDisplay(path) + ": " + wave.error().message});
    }
    // Formats must match exactly; nothing is converted.
    if (wave->format != format)
        return std::unexpected(AudioError{AudioError::Kind::BadFormat, "WAVE input " + text::pathForDisplay(path) + " holds " +
                                                                           formatText(wave->format) + "; " +
                                                                           formatText(format) + " asked"});
    return std::move(wave->samples);
}

SoftwareInput::SoftwareInput(std::string name, Source source, std::vector<std::uint8_t> samples,
                             const PcmFormat& format, PushCallback push, EndCallback onEnd, Pacing pacing,
                             std::shared_ptr<ManualClock> clock)
    : name_(std::move(name)), source_(source), samples_(std::move(samples)),
      silence_(kSliceFrames * static_cast<std::size_t>(format.bytesPerFrame()), format.silenceByte()),
      format_(format), push_(std::move(push)), onEnd_(std::move(onEnd)),
      pacer_(format.sampleRate, pacing, std::move(clock), [this] { run(); },
             [this](std::size_t frames) { return step(frames); }) {
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    // Drops a trailing partial frame, so position_ moves in whole frames and lands exactly on the
    // end; 10 bytes of 4-byte frames become 8.
    samples_.resize(samples_.size() / frameBytes * frameBytes);
}

SoftwareInput::~SoftwareInput() { (void)close(); }

std::expected<void, AudioError> SoftwareInput::start() {
    if (closed_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
    // position_ and ended_ are not reset, so a Samples input that has ended stays ended after a
    // restart.
    stop();
    pacer_.start();
    return {};
}

void SoftwareInput::stop() { pacer_.stop(); }

std::expected<void, AudioError> SoftwareInput::close() {
    if (closed_) return {};
    stop();
    pacer_.detach();
    closed_ = true;
    return {};
}

std::size_t SoftwareInput::deliver(std::size_t frames, bool realTime) {
    if (ended_.load(std::memory_order_relaxed)) return 0;
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    std::span<const std::uint8_t> offer;
    if (source_ == Source::Silence) {
        // Silence is capped at kSliceFrames because silence_ holds only one slice.
        offer = std::span<const std::uint8_t>(silence_).first(std::min(frames, kSliceFrames) * frameBytes);
    } else {
        // Near the end the offer shrinks to the bytes left, so the last slice can be short.
        const std::size_t n = std::min(frames * frameBytes, samples_.size() - position_);
        offer = std::span<const std::uint8_t>(samples_).subspan(position_, n);
    }
    const std::size_t offered = offer.size() / frameBytes;
    std::size_t taken = 0;
    if (offered > 0 && push_) taken = std::min(push_(offer), offered);
    // In real time the source moves on by everything offered, even frames push did not take, as a
    // sound card drops unread data. Unpaced, it moves on only by frames taken, so nothing is lost.
    const std::size_t moved = realTime ? offered : taken;
    captured_.fetch_add(moved, std::memory_order_acq_rel);
    if (source_ == Source::Samples) {
        position_ += moved * frameBytes;
        if (position_ >= samples_.size()) {
            // ended_ is set before onEnd_ runs on this thread, so the callback already sees
            // ended() as true.
            ended_.store(true, std::memory_order_release);
            if (onEnd_) onEnd_();
        }
    }
    return moved;
}

// Manual pacing: one slice per call, captured at once.
bool SoftwareInput::step(std::size_t frames) {
    deliver(frames, true);
    // False once the samples are used up.
    return !ended_.load(std::memory_order_relaxed);
}

void SoftwareInput::run() {
    if (pacer_.pacing() == Pacing::RealTime) {
        // Slices of about 10 ms, each delivered once its time has passed, as a sound card
        // hands over what it has captured.
        const std::size_t slice = pacer_.realTimeSlice();
        std::uint64_t due = 0;
        while (!ended_.load(std::memory_order_relaxed)) {
            due += slice;
            // due is the frame number at which this slice's time has passed; a false return ends
            // the thread.
            if (!pacer_.waitForFrame(due)) return;
            deliver(slice, true);
        }
        return;
    }
    // Unpaced: as fast as the owner takes the frames; when it takes fewer, wait a moment.
    while (!ended_.load(std::memory_order_relaxed)) {
        if (!pacer_.running()) return;
        const std::size_t moved = deliver(kSliceFrames, false);
        // A short delivery before the end means push took fewer frames; rest() pauses, and a false
        // return ends the thread.
        if (moved < kSliceFrames && !ended_.load(std::memory_order_relaxed) && !pacer_.rest()) return;
    }
}

}  // namespace platform::audio::detail
