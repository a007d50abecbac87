#pragma once
// Writes small SoundFonts: for the reader's tests and the fuzz seeds, so that neither needs a
// file from elsewhere. Each preset gets one instrument holding its zones.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gmvoices {

struct Sf2SampleSpec {
    std::string name;
    std::vector<std::int16_t> data;
    std::uint32_t rate = 22050;
    int rootKey = 60;
    int correction = 0;  // cents
    std::optional<std::pair<std::uint32_t, std::uint32_t>> loop;  // start, end within data
};

struct Sf2ZoneSpec {
    int keyLo = 0, keyHi = 127;
    std::uint16_t sample = 0;
    std::vector<std::pair<std::uint16_t, std::int16_t>> generators;  // more instrument generators
};

struct Sf2PresetSpec {
    std::string name;
    int bank = 0, program = 0;
    std::vector<Sf2ZoneSpec> zones;
};

std::vector<std::uint8_t> writeSoundFont(const std::vector<Sf2SampleSpec>& samples,
                                         const std::vector<Sf2PresetSpec>& presets);

// A General MIDI SoundFont in miniature: all 128 programs of bank 0 and a standard kit
// (bank 128) with drum notes 27..87 and a room kit of notes 35..40, made of a looped tone whose pitch is that of its root key,
// a decaying tone and a noise burst.
std::vector<std::uint8_t> tinyGeneralMidiFont();

}  // namespace gmvoices
