#pragma once
// A SoundFont 2 (.sf2) reader for the voice set builder. The file is treated as hostile: every
// chunk size, record count, index and sample range is checked before use, and a refusal names
// the byte offset where the fault lies. Only what the builder needs is kept: presets with their
// zones resolved down to samples (preset generators added to the instrument's), the sample
// headers and the 16-bit sample data.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gmvoices {

// `pattern` with each "{}" replaced by the next argument (text or a whole number), for messages.
namespace detail {
inline void put(std::string& out, std::string_view text) { out += text; }
inline void put(std::string& out, std::integral auto value) { out += std::to_string(value); }
}  // namespace detail
template <typename... Args>
std::string fill(std::string_view pattern, const Args&... args) {
    std::string out;
    auto next = [&](const auto& arg) {
        const auto at = pattern.find("{}");
        out += pattern.substr(0, at);
        if (at == std::string_view::npos) return;
        detail::put(out, arg);
        pattern.remove_prefix(at + 2);
    };
    (next(args), ...);
    out += pattern;
    return out;
}

struct Sf2Error {
    std::size_t offset = 0;  // where in the file the fault lies
    std::string message;
    std::string text() const;  // "offset N: message"
};

struct Sf2Sample {
    std::string name;
    std::uint32_t start = 0, end = 0;            // in the sample data; start < end <= size
    std::uint32_t loopStart = 0, loopEnd = 0;    // as stored; checked where a zone uses them
    std::uint32_t sampleRate = 0;                // 400..192000
    int originalPitch = 60;                      // MIDI key; 255 in the file reads as 60
    int pitchCorrection = 0;                     // cents
};

// One instrument zone as a preset zone plays it: ranges intersected, additive generators summed.
struct Sf2Zone {
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    std::size_t sample = 0;     // index into SoundFont::samples
    int rootKey = -1;           // overriding root key, -1 when the sample's own
    int coarseTune = 0;         // semitones
    int fineTune = 0;           // cents
    int scaleTuning = 100;      // cents per key
    int sampleModes = 0;        // 1 and 3: looped
    int pan = 0;                // -500 (left) .. 500 (right)
    int attenuation = 0;        // centibels
    int delayVolEnv = -12000, attackVolEnv = -12000, holdVolEnv = -12000;  // timecents
    int decayVolEnv = -12000, releaseVolEnv = -12000;
    int sustainVolEnv = 0;      // centibels below the peak
    // Sample address offsets in sample points (fine + 32768 x coarse).
    std::int64_t startOffset = 0, endOffset = 0, loopStartOffset = 0, loopEndOffset = 0;

    int effectiveRootKey(const Sf2Sample& s) const { return rootKey >= 0 ? rootKey : s.originalPitch; }
    bool covers(int key, int velocity) const { return key >= keyLo && key <= keyHi && velocity >= velLo && velocity <= velHi; }
};

struct Sf2Preset {
    std::string name;
    int program = 0, bank = 0;
    std::vector<Sf2Zone> zones;
};

struct SoundFont {
    std::vector<Sf2Preset> presets;
    std::vector<Sf2Sample> samples;
    std::vector<std::int16_t> data;  // the "smpl" chunk

    const Sf2Preset* findPreset(int bank, int program) const;
};

std::expected<SoundFont, Sf2Error> parseSoundFont(std::span<const std::uint8_t> file);

// A zone's sound, cut out of the sample data with its address offsets applied and checked.
struct ZoneSound {
    std::span<const std::int16_t> samples;  // up to the loop end when looped
    std::optional<std::size_t> loopStart;   // index into samples; the loop runs to the end
    int sampleRate = 0;
};
std::expected<ZoneSound, std::string> zoneSound(const SoundFont& font, const Sf2Zone& zone);

// The zone of `preset` that covers the key and velocity; of layered zones the one with the
// longest sample, which carries the sound (the others add an octave, a click or a breath).
const Sf2Zone* findZone(const SoundFont& font, const Sf2Preset& preset, int key, int velocity);

}  // namespace gmvoices
