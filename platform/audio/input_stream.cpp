/*
 * Opens audio input streams for a requested target, which an override may replace first. PortAudio
 * targets go to the PortAudio input. The null and WAVE-file targets become a SoftwareInput that
 * produces silence or the file's samples at the target's pacing. The words below map override text
 * to a target kind and its pacing, and inputDevices lists the PortAudio inputs together with the
 * null input.
 */
#include "platform/audio/input_stream.h"

#include "platform/audio/portaudio_input.h"
#include "platform/audio/software_input.h"
#include "platform/audio/stream_target.h"
#include "platform/text/cp932.h"

namespace platform::audio {

InputTarget InputTarget::null(Pacing pacing, std::shared_ptr<ManualClock> clock) {
    return detail::makeTarget<InputTarget>(Kind::Null, {}, pacing, std::move(clock));
}

InputTarget InputTarget::waveFile(std::filesystem::path path, Pacing pacing, std::shared_ptr<ManualClock> clock) {
    return detail::makeTarget<InputTarget>(Kind::WaveFile, std::move(path), pacing, std::move(clock));
}

namespace {

// A bare "wav:" reads the file unpaced, while "wav-paced:" delivers it in real time.
constexpr detail::TargetWord<InputTarget> kInputWords[] = {
    {"null", InputTarget::Kind::Null, Pacing::RealTime},
    {"wav:", InputTarget::Kind::WaveFile, Pacing::Unpaced},
    {"wav-paced:", InputTarget::Kind::WaveFile, Pacing::RealTime},
    {"portaudio", InputTarget::Kind::PortAudio, Pacing::RealTime},
};
constinit detail::TargetOverride<InputTarget> inputOverride{"SUITE_AUDIO_IN", kInputWords};

}  // namespace

void setInputOverride(std::optional<InputTarget> target) { inputOverride.set(std::move(target)); }

InputTarget effectiveInputTarget(const InputTarget& requested) { return inputOverride.apply(requested); }

std::expected<InputStreamPtr, AudioError> openInputStream(const InputTarget& requested, const PcmFormat& format,
                                                          PushCallback push, EndCallback onEnd) {
    // The format is checked before the target is looked at, so an invalid format fails even for
    // the null target.
    if (!format.valid()) return std::unexpected(detail::unsupportedFormat(format));
    const InputTarget target = effectiveInputTarget(requested);
    switch (target.kind) {
    case InputTarget::Kind::Default:
        // The default target opens PortAudio with device -1; onEnd is not passed to PortAudio
        // inputs.
        return detail::openPortAudioInput(-1, format, std::move(push));
    case InputTarget::Kind::PortAudio:
        return detail::openPortAudioInput(target.portAudioDevice, format, std::move(push));
    case InputTarget::Kind::Null:
    case InputTarget::Kind::WaveFile: {
        // Manual pacing needs a clock to drive it; without one the open fails as NoDevice.
        if (target.pacing == Pacing::Manual && !target.clock)
            return std::unexpected(AudioError{AudioError::Kind::NoDevice, "manual pacing without a clock"});
        using detail::SoftwareInput;
        if (target.kind == InputTarget::Kind::Null)
            return InputStreamPtr(std::make_unique<SoftwareInput>("Null input", SoftwareInput::Source::Silence,
                                                                  std::vector<std::uint8_t>{}, format, std::move(push),
                                                                  std::move(onEnd), target.pacing, target.clock));
        // The file is read for the requested format, and its error is returned unchanged.
        auto samples = detail::readInputWaveFile(target.wavePath, format);
        if (!samples) return std::unexpected(samples.error());
        return InputStreamPtr(std::make_unique<SoftwareInput>(
            "WAVE file " + text::pathForDisplay(target.wavePath), SoftwareInput::Source::Samples, std::move(*samples), format,
            std::move(push), std::move(onEnd), target.pacing, target.clock));
    }
    }
    // A kind not handled above ends here as NoDevice.
    return std::unexpected(AudioError{AudioError::Kind::NoDevice, "unknown input target"});
}

std::vector<InputDeviceInfo> inputDevices() {
    return detail::deviceList<InputDeviceInfo>(detail::portAudioInputDevices(), "Null input", InputTarget::null());
}

}  // namespace platform::audio
