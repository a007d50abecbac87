/*
 * Opens output streams by first passing the requested target through the SUITE_AUDIO_OUT or test
 * override, then handing it either to the PortAudio backend or to a software output built over a
 * null or WAVE-file sink. ManualClock fans each advance out to the clients attached to it, and it
 * holds one mutex for the whole walk, so attach and detach cannot change the list mid-advance. A
 * process-wide counter gives each open with a valid format a number, which fills "%n" in WAVE
 * paths.
 */
#include "platform/audio/output_stream.h"

#include "platform/audio/portaudio_output.h"
#include "platform/audio/software_output.h"
#include "platform/audio/stream_target.h"

#include <algorithm>
#include <atomic>

namespace platform::audio {

void ManualClock::advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    // The mutex is held while every client runs, so a client must not attach to or detach from
    // this same clock inside advanceManual.
    for (Client* c : clients_) c->advanceManual(frames);
}

void ManualClock::attach(Client* client) {
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
}

void ManualClock::detach(Client* client) {
    std::lock_guard lock(mutex_);
    // Removes every copy of the pointer; detaching a client that was never attached does nothing.
    std::erase(clients_, client);
}

OutputTarget OutputTarget::null(Pacing pacing, std::shared_ptr<ManualClock> clock) {
    return detail::makeTarget<OutputTarget>(Kind::Null, {}, pacing, std::move(clock));
}

OutputTarget OutputTarget::waveFile(std::filesystem::path path, Pacing pacing, std::shared_ptr<ManualClock> clock) {
    return detail::makeTarget<OutputTarget>(Kind::WaveFile, std::move(path), pacing, std::move(clock));
}

namespace {

// Each word maps to a kind and a pacing; the two WAVE words end in a colon, and the path follows
// it.
constexpr detail::TargetWord<OutputTarget> kOutputWords[] = {
    {"null", OutputTarget::Kind::Null, Pacing::RealTime},
    {"null-unpaced", OutputTarget::Kind::Null, Pacing::Unpaced},
    {"wav:", OutputTarget::Kind::WaveFile, Pacing::RealTime},
    {"wav-unpaced:", OutputTarget::Kind::WaveFile, Pacing::Unpaced},
    {"portaudio", OutputTarget::Kind::PortAudio, Pacing::RealTime},
};
constinit detail::TargetOverride<OutputTarget> outputOverride{"SUITE_AUDIO_OUT", kOutputWords};
// Failed opens after the format check still take a number, so file numbers can skip.
std::atomic<int> streamCounter{0};

std::filesystem::path numbered(const std::filesystem::path& path, int number) {
    std::string s = path.string();
    // Only the first "%n" is replaced: "take-%n.wav" with number 3 becomes "take-3.wav". Without
    // one, every stream writes the same path.
    const auto at = s.find("%n");
    if (at == std::string::npos) return path;
    s.replace(at, 2, std::to_string(number));
    return s;
}

}  // namespace

void setOutputOverride(std::optional<OutputTarget> target) { outputOverride.set(std::move(target)); }

OutputTarget effectiveTarget(const OutputTarget& requested) { return outputOverride.apply(requested); }

std::expected<OutputStreamPtr, AudioError> openOutputStream(const OutputTarget& requested, const PcmFormat& format,
                                                            PullCallback pull, StreamOptions options) {
    // Checked before the counter is bumped, so an invalid format takes no stream number.
    if (!format.valid()) return std::unexpected(detail::unsupportedFormat(format));
    const OutputTarget target = effectiveTarget(requested);
    const int number = ++streamCounter;
    switch (target.kind) {
    case OutputTarget::Kind::Default: {
        // The pull callback and options are passed without being moved, so they remain available
        // for the null fallback below.
        auto stream = detail::openPortAudioStream(-1, format, pull, options);
        if (stream) return stream;
        // No usable sound card: play into nothing, in real time, so programs behave the same.
        return OutputStreamPtr(std::make_unique<detail::SoftwareOutput>(
            detail::makeNullSink(), format, std::move(pull), std::move(options), Pacing::RealTime, nullptr));
    }
    case OutputTarget::Kind::PortAudio:
        return detail::openPortAudioStream(target.portAudioDevice, format, std::move(pull), std::move(options));
    case OutputTarget::Kind::Null:
    case OutputTarget::Kind::WaveFile: {
        // Without a clock, nothing could ever advance a manually paced stream, so it is refused
        // here for both null and WAVE-file targets.
        if (target.pacing == Pacing::Manual && !target.clock)
            return std::unexpected(AudioError{AudioError::Kind::NoDevice, "manual pacing without a clock"});
        std::unique_ptr<detail::Sink> sink;
        if (target.kind == OutputTarget::Kind::Null) {
            sink = detail::makeNullSink();
        } else {
            // Computed in 64 bits because an int could overflow: 384000 Hz stereo 16-bit is
            // 1,536,000 bytes per second, or 5,529,600,000 bytes per hour. At 22050 Hz mono 16-bit
            // the cap is 158,760,000 bytes.
            const std::uint64_t limit =
                target.pacing == Pacing::Unpaced
                    ? std::uint64_t{kUnpacedWaveFileSeconds} * static_cast<std::uint64_t>(format.bytesPerSecond())
                    : UINT64_MAX;
            auto made = detail::makeWaveFileSink(numbered(target.wavePath, number), format, limit);
            if (!made) return std::unexpected(made.error());
            sink = std::move(*made);
        }
        return OutputStreamPtr(std::make_unique<detail::SoftwareOutput>(
            std::move(sink), format, std::move(pull), std::move(options), target.pacing, target.clock));
    }
    }
    // Reached only when kind holds a value outside the enum.
    return std::unexpected(AudioError{AudioError::Kind::NoDevice, "unknown output target"});
}

std::vector<OutputDeviceInfo> outputDevices() {
    return detail::deviceList<OutputDeviceInfo>(detail::portAudioOutputDevices(), "Null output", OutputTarget::null());
}

}  // namespace platform::audio
