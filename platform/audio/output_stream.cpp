#include "platform/audio/output_stream.h"

#include "platform/audio/portaudio_output.h"
#include "platform/audio/software_output.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>

namespace platform::audio {

void ManualClock::advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    for (Client* c : clients_) c->advanceManual(frames);
}

void ManualClock::attach(Client* client) {
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
}

void ManualClock::detach(Client* client) {
    std::lock_guard lock(mutex_);
    std::erase(clients_, client);
}

OutputTarget OutputTarget::null(Pacing pacing, std::shared_ptr<ManualClock> clock) {
    OutputTarget t;
    t.kind = Kind::Null;
    t.pacing = pacing;
    t.clock = std::move(clock);
    return t;
}

OutputTarget OutputTarget::waveFile(std::filesystem::path path, Pacing pacing, std::shared_ptr<ManualClock> clock) {
    OutputTarget t;
    t.kind = Kind::WaveFile;
    t.wavePath = std::move(path);
    t.pacing = pacing;
    t.clock = std::move(clock);
    return t;
}

namespace {

std::mutex overrideMutex;
std::optional<OutputTarget> overrideTarget;
std::atomic<int> streamCounter{0};

std::optional<OutputTarget> fromEnvironment() {
    const char* value = std::getenv("SUITE_AUDIO_OUT");
    if (!value || !*value) return std::nullopt;
    const std::string_view v(value);
    if (v == "null") return OutputTarget::null();
    if (v == "null-unpaced") return OutputTarget::null(Pacing::Unpaced);
    if (v.starts_with("wav:") && v.size() > 4) return OutputTarget::waveFile(std::string(v.substr(4)));
    if (v.starts_with("wav-unpaced:") && v.size() > 12)
        return OutputTarget::waveFile(std::string(v.substr(12)), Pacing::Unpaced);
    if (v == "portaudio") {
        OutputTarget t;
        t.kind = OutputTarget::Kind::PortAudio;
        return t;
    }
    return std::nullopt;  // an unknown value changes nothing
}

std::filesystem::path numbered(const std::filesystem::path& path, int number) {
    std::string s = path.string();
    const auto at = s.find("%n");
    if (at == std::string::npos) return path;
    s.replace(at, 2, std::to_string(number));
    return s;
}

AudioError badFormat(const PcmFormat& f) {
    return AudioError{AudioError::Kind::BadFormat, "unsupported format: " + std::to_string(f.sampleRate) + " Hz, " +
                                                       std::to_string(f.channels) + " channels, " +
                                                       std::to_string(f.bitsPerSample) + " bits"};
}

}  // namespace

void setOutputOverride(std::optional<OutputTarget> target) {
    std::lock_guard lock(overrideMutex);
    overrideTarget = std::move(target);
}

OutputTarget effectiveTarget(const OutputTarget& requested) {
    if (requested.kind != OutputTarget::Kind::Default && requested.kind != OutputTarget::Kind::PortAudio)
        return requested;
    {
        std::lock_guard lock(overrideMutex);
        if (overrideTarget) return *overrideTarget;
    }
    if (auto env = fromEnvironment()) return *env;
    return requested;
}

std::expected<OutputStreamPtr, AudioError> openOutputStream(const OutputTarget& requested, const PcmFormat& format,
                                                            PullCallback pull, StreamOptions options) {
    if (!format.valid()) return std::unexpected(badFormat(format));
    const OutputTarget target = effectiveTarget(requested);
    const int number = ++streamCounter;
    switch (target.kind) {
    case OutputTarget::Kind::Default: {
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
        if (target.pacing == Pacing::Manual && !target.clock)
            return std::unexpected(AudioError{AudioError::Kind::NoDevice, "manual pacing without a clock"});
        std::unique_ptr<detail::Sink> sink;
        if (target.kind == OutputTarget::Kind::Null) {
            sink = detail::makeNullSink();
        } else {
            auto made = detail::makeWaveFileSink(numbered(target.wavePath, number), format);
            if (!made) return std::unexpected(made.error());
            sink = std::move(*made);
        }
        return OutputStreamPtr(std::make_unique<detail::SoftwareOutput>(
            std::move(sink), format, std::move(pull), std::move(options), target.pacing, target.clock));
    }
    }
    return std::unexpected(AudioError{AudioError::Kind::NoDevice, "unknown output target"});
}

std::vector<OutputDeviceInfo> outputDevices() {
    std::vector<OutputDeviceInfo> list;
    for (const auto& d : detail::portAudioOutputDevices()) {
        OutputTarget t;
        t.kind = OutputTarget::Kind::PortAudio;
        t.portAudioDevice = d.index;
        list.push_back({static_cast<int>(list.size()), d.name, t});
    }
    list.push_back({static_cast<int>(list.size()), "Null output", OutputTarget::null()});
    return list;
}

}  // namespace platform::audio
