/*
 * Loads, saves and clamps the nine voice settings through one table that pairs each key name with
 * its field and range. Clamping, reading and writing therefore all visit the same keys in the same
 * order. Loading starts from the defaults, lets each key in the file override its field and clamps
 * the result. Saving stops at the first key the profile refuses and returns that error.
 */
#include "composer/voice/voice_params.h"

#include <algorithm>

namespace qor {

namespace {

using platform::profile::Profile;

// The clamp works on int, so a negative value from the file lands on the lower bound before the
// narrowing cast.
std::uint16_t Clamp(int value, VoiceParamRange range) {
    return static_cast<std::uint16_t>(std::clamp(value, range.low, range.high));
}

// Keys in the order the file is read and written.
struct Key {
    const char* name;
    std::uint16_t VoiceParams::*field;
    VoiceParamRange range;
};
constexpr Key kKeys[] = {
    {"Aplox", &VoiceParams::approximationPoint, kApproximationPointRange},
    {"Note High", &VoiceParams::highestNote, kNoteRange},
    {"Note Low", &VoiceParams::lowestNote, kNoteRange},
    {"Noise Cut Level", &VoiceParams::noiseLevel, kNoiseLevelRange},
    {"Rise Time for Melody", &VoiceParams::melodyRiseMs, kRiseFallRange},
    {"Fall Time for Melody", &VoiceParams::melodyFallMs, kRiseFallRange},
    {"Rise Time for Rhythm", &VoiceParams::rhythmRiseMs, kRiseFallRange},
    {"Fall Time for Rhythm", &VoiceParams::rhythmFallMs, kRiseFallRange},
    {"Next Data Percent", &VoiceParams::swingPercent, kSwingPercentRange},
};

}  // namespace

VoiceParams ClampVoiceParams(const VoiceParams& params) {
    VoiceParams out = params;
    for (const Key& k : kKeys) out.*k.field = Clamp(params.*k.field, k.range);
    return out;
}

VoiceParams LoadVoiceParams(const Profile& profile) {
    const VoiceParams defaults = DefaultVoiceParams();
    VoiceParams out = defaults;
    for (const Key& k : kKeys)
        out.*k.field = Clamp(profile.getInt(kVoiceParamsSection, k.name, defaults.*k.field), k.range);
    return out;
}

VoiceParams LoadVoiceParamsFrom(const std::filesystem::path& path) {
    auto loaded = Profile::load(path);
    return loaded ? LoadVoiceParams(*loaded) : DefaultVoiceParams();
}

platform::profile::Result<> SaveVoiceParams(Profile& profile, const VoiceParams& params) {
    for (const Key& k : kKeys) {
        // Keys already set before a failure stay set in the in-memory profile.
        if (auto r = profile.setInt(kVoiceParamsSection, k.name, params.*k.field); !r) return r;
    }
    return {};
}

}  // namespace qor
