#pragma once
// The nine settings of the voice analysis, kept in "qor.ini", section "Voice Detect Parameters".

#include "platform/profile/profile.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qor {

struct VoiceParams {
    std::uint16_t approximationPoint;  // tenths of a semitone above a note from which the next one counts
    std::uint16_t lowestNote;          // MIDI note; lowest pitch the melody search accepts
    std::uint16_t highestNote;         // MIDI note; highest pitch the melody search accepts
    std::uint16_t noiseLevel;          // amplitude threshold on signed 16-bit samples
    std::uint16_t melodyRiseMs;        // sound needed before a sound counts as started (melody)
    std::uint16_t melodyFallMs;        // quiet needed before a sound counts as ended (melody)
    std::uint16_t rhythmRiseMs;        // as above, rhythm mode
    std::uint16_t rhythmFallMs;
    std::uint16_t swingPercent;        // share of the last swing's peak the next swing must pass

    friend bool operator==(const VoiceParams&, const VoiceParams&) = default;
};

constexpr VoiceParams DefaultVoiceParams() {
    return VoiceParams{5, 24, 95, 3000, 40, 20, 20, 10, 63};
}

// The ranges the settings dialog offers. Values outside them (a hand-edited file) would give
// periods no pitch can have or non-finite pitch conversions, so they are held at the bounds.
struct VoiceParamRange {
    int low, high;
};
inline constexpr VoiceParamRange kApproximationPointRange{1, 9};
inline constexpr VoiceParamRange kNoteRange{24, 95};
inline constexpr VoiceParamRange kNoiseLevelRange{300, 8000};
inline constexpr VoiceParamRange kRiseFallRange{5, 80};
inline constexpr VoiceParamRange kSwingPercentRange{10, 120};

// Every field held within its range.
VoiceParams ClampVoiceParams(const VoiceParams& params);

inline constexpr const char* kVoiceParamsSection = "Voice Detect Parameters";

// The singer's own C (do), shared by the humming tool, the do detection and the trainers.
inline constexpr std::string_view kUserDoSection = "User Data for Transpose";
inline constexpr std::string_view kUserDoKey = "User Data";

// Reads the nine keys; a missing key takes its default, every value is held within its range
// (compared as the signed number the file holds, so "-1" becomes the lower bound).
VoiceParams LoadVoiceParams(const platform::profile::Profile& profile);
// The same from the settings file at `path`; the defaults when it cannot be read.
VoiceParams LoadVoiceParamsFrom(const std::filesystem::path& path);

// Writes the nine keys as decimal text into the profile (in memory; the caller saves the file).
platform::profile::Result<> SaveVoiceParams(platform::profile::Profile& profile,
                                            const VoiceParams& params);

}  // namespace qor
