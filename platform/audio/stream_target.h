#pragma once
// Internal: what the output and input targets have in common: making them, the test override
// and environment variable that redirect the programs' Default and PortAudio choices, the
// device list for a dialog, and the text for a format.

#include "platform/audio/output_stream.h"
#include "platform/audio/pcm_format.h"
#include "platform/audio/portaudio_host.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio::detail {

// "44100 Hz, 2 channels, 16 bits"
inline std::string formatText(const PcmFormat& f) {
    return std::to_string(f.sampleRate) + " Hz, " + std::to_string(f.channels) + " channels, " +
           std::to_string(f.bitsPerSample) + " bits";
}

inline AudioError unsupportedFormat(const PcmFormat& f) {
    return AudioError{AudioError::Kind::BadFormat, "unsupported format: " + formatText(f)};
}

// Target is OutputTarget or InputTarget.
template <typename Target>
Target makeTarget(typename Target::Kind kind, std::filesystem::path wavePath, Pacing pacing,
                  std::shared_ptr<ManualClock> clock) {
    Target t;
    t.kind = kind;
    t.wavePath = std::move(wavePath);
    t.pacing = pacing;
    t.clock = std::move(clock);
    return t;
}

// One value the environment variable takes: `word` itself, or, for a word ending in ':', the
// word followed by a non-empty WAVE file path.
template <typename Target>
struct TargetWord {
    std::string_view word;
    typename Target::Kind kind;
    Pacing pacing;
};

// What replaces the programs' Default and PortAudio targets: the test override, else the
// environment variable; explicit Null and WaveFile targets stay. One per direction, for the
// whole process; constant-initialised, so usable from static initialisers.
template <typename Target>
class TargetOverride {
public:
    constexpr TargetOverride(const char* variable, std::span<const TargetWord<Target>> words)
        : variable_(variable), words_(words) {}

    void set(std::optional<Target> target) {
        std::lock_guard lock(mutex_);
        override_ = std::move(target);
    }

    Target apply(const Target& requested) {
        if (requested.kind != Target::Kind::Default && requested.kind != Target::Kind::PortAudio) return requested;
        {
            std::lock_guard lock(mutex_);
            if (override_) return *override_;
        }
        if (auto env = fromEnvironment()) return *env;
        return requested;
    }

private:
    std::optional<Target> fromEnvironment() const {
        const char* value = std::getenv(variable_);
        if (!value || !*value) return std::nullopt;
        const std::string_view v(value);
        for (const TargetWord<Target>& w : words_) {
            if (!w.word.ends_with(':')) {
                if (v == w.word) return makeTarget<Target>(w.kind, {}, w.pacing, {});
            } else if (v.starts_with(w.word) && v.size() > w.word.size()) {
                return makeTarget<Target>(w.kind, std::string(v.substr(w.word.size())), w.pacing, {});
            }
        }
        return std::nullopt;  // an unknown value changes nothing
    }

    const char* variable_;
    std::span<const TargetWord<Target>> words_;
    std::mutex mutex_;
    std::optional<Target> override_;
};

// A dialog's list: the PortAudio devices, then the null device. Info is OutputDeviceInfo or
// InputDeviceInfo; its index is the position in the list.
template <typename Info, typename Target>
std::vector<Info> deviceList(const std::vector<PortAudioDevice>& devices, std::string nullName, Target nullTarget) {
    std::vector<Info> list;
    for (const PortAudioDevice& d : devices) {
        Target t;
        t.kind = Target::Kind::PortAudio;
        t.portAudioDevice = d.index;
        list.push_back({static_cast<int>(list.size()), d.name, t});
    }
    list.push_back({static_cast<int>(list.size()), std::move(nullName), std::move(nullTarget)});
    return list;
}

}  // namespace platform::audio::detail
