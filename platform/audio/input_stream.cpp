#include "platform/audio/input_stream.h"

#include "platform/audio/portaudio_input.h"
#include "platform/audio/software_input.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace platform::audio {

InputTarget InputTarget::null(Pacing pacing, std::shared_ptr<ManualClock> clock) {
    InputTarget t;
    t.kind = Kind::Null;
    t.pacing = pacing;
    t.clock = std::move(clock);
    return t;
}

InputTarget InputTarget::waveFile(std::filesystem::path path, Pacing pacing, std::shared_ptr<ManualClock> clock) {
    InputTarget t;
    t.kind = Kind::WaveFile;
    t.wavePath = std::move(path);
    t.pacing = pacing;
    t.clock = std::move(clock);
    return t;
}

namespace {

std::mutex overrideMutex;
std::optional<InputTarget> overrideTarget;

std::optional<InputTarget> fromEnvironment() {
    const char* value = std::getenv("SUITE_AUDIO_IN");
    if (!value || !*value) return std::nullopt;
    const std::string_view v(value);
    if (v == "null") return InputTarget::null();
    if (v.starts_with("wav:") && v.size() > 4) return InputTarget::waveFile(std::string(v.substr(4)), Pacing::Unpaced);
    if (v.starts_with("wav-paced:") && v.size() > 10)
        return InputTarget::waveFile(std::string(v.substr(10)), Pacing::RealTime);
    if (v == "portaudio") {
        InputTarget t;
        t.kind = InputTarget::Kind::PortAudio;
        return t;
    }
    return std::nullopt;  // an unknown value changes nothing
}

}  // namespace

void setInputOverride(std::optional<InputTarget> target) {
    std::lock_guard lock(overrideMutex);
    overrideTarget = std::move(target);
}

InputTarget effectiveInputTarget(const InputTarget& requested) {
    if (requested.kind != InputTarget::Kind::Default && requested.kind != InputTarget::Kind::PortAudio)
        return requested;
    {
        std::lock_guard lock(overrideMutex);
        if (overrideTarget) return *overrideTarget;
    }
    if (auto env = fromEnvironment()) return *env;
    return requested;
}

std::expected<InputStreamPtr, AudioError> openInputStream(const InputTarget& requested, const PcmFormat& format,
                                                          PushCallback push, EndCallback onEnd) {
    if (!format.valid())
        return std::unexpected(AudioError{AudioError::Kind::BadFormat,
                                          "unsupported format: " + std::to_string(format.sampleRate) + " Hz, " +
                                              std::to_string(format.channels) + " channels, " +
                                              std::to_string(format.bitsPerSample) + " bits"});
    const InputTarget target = effectiveInputTarget(requested);
    switch (target.kind) {
    case InputTarget::Kind::Default:
        return detail::openPortAudioInput(-1, format, std::move(push));
    case InputTarget::Kind::PortAudio:
        return detail::openPortAudioInput(target.portAudioDevice, format, std::move(push));
    case InputTarget::Kind::Null:
    case InputTarget::Kind::WaveFile: {
        if (target.pacing == Pacing::Manual && !target.clock)
            return std::unexpected(AudioError{AudioError::Kind::NoDevice, "manual pacing without a clock"});
        using detail::SoftwareInput;
        if (target.kind == InputTarget::Kind::Null)
            return InputStreamPtr(std::make_unique<SoftwareInput>("Null input", SoftwareInput::Source::Silence,
                                                                  std::vector<std::uint8_t>{}, format, std::move(push),
                                                                  std::move(onEnd), target.pacing, target.clock));
        auto samples = detail::readInputWaveFile(target.wavePath, format);
        if (!samples) return std::unexpected(samples.error());
        return InputStreamPtr(std::make_unique<SoftwareInput>(
            "WAVE file " + target.wavePath.string(), SoftwareInput::Source::Samples, std::move(*samples), format,
            std::move(push), std::move(onEnd), target.pacing, target.clock));
    }
    }
    return std::unexpected(AudioError{AudioError::Kind::NoDevice, "unknown input target"});
}

std::vector<InputDeviceInfo> inputDevices() {
    std::vector<InputDeviceInfo> list;
    for (const auto& d : detail::portAudioInputDevices()) {
        InputTarget t;
        t.kind = InputTarget::Kind::PortAudio;
        t.portAudioDevice = d.index;
        list.push_back({static_cast<int>(list.size()), d.name, t});
    }
    list.push_back({static_cast<int>(list.size()), "Null input", InputTarget::null()});
    return list;
}

}  // namespace platform::audio
