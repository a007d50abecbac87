/*
 * Builds song and voice files byte by byte, turns them into a LoadedSong, and renders an Engine
 * until its song ends. buildSong lays out the header, channel table, voice table, voice entries,
 * title and channel streams, writing each offset with putU16 as the data is appended. All three
 * voice builders start from voiceHeader's 256-byte header and then append their samples. sine,
 * square and loopedVoice supply sample data, and BitWriter packs bit fields for packed voices.
 * makeSong throws runtime_error when the parser refuses a built file.
 */
#pragma once
// Small fixtures for the engine tests: songs and voices built byte by byte.

#include "synth/engine.h"
#include "synth/song_loader.h"
#include "synth/voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <initializer_list>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace synth::testing {

using Bytes = std::vector<std::uint8_t>;

// Low byte first; v is cut to 16 bits, and at + 1 must already lie inside b.
inline void putU16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A song laid out as the MML compiler does: header, channel table up to `slots`, voice table,
// voice entries, title, then the channel streams (byte offsets).
struct SongSpec {
    std::uint8_t defaultLength = 48;
    std::uint16_t tempo = 10;  // 160 frames per tick at 44100 Hz
    int slots = 64;
    std::map<int, Bytes> channels;                   // slot -> events
    std::vector<std::pair<int, std::string>> voices;  // (slot, name)
    std::optional<std::string> title;
};

inline Bytes buildSong(const SongSpec& spec) {
    // There is a 16-byte header, then 2 bytes per channel slot: 64 slots put the voice table at
    // 144, 128 slots at 272. The 0xFF fill leaves every slot without a channel at offset 0xFFFF.
    const std::size_t voiceTable = 16 + 2 * static_cast<std::size_t>(spec.slots);
    Bytes b(voiceTable + 2 * spec.voices.size(), 0xFF);
    std::memcpy(b.data(), "KVXM", 4);
    b[4] = spec.defaultLength;
    putU16(b, 5, spec.tempo);
    putU16(b, 7, static_cast<unsigned>(voiceTable));
    b[9] = static_cast<std::uint8_t>(spec.voices.size());
    // A zero here keeps the table offsets in bytes; the loader tests set 0x80 to read them in
    // 16-byte units.
    b[10] = 0;
    for (std::size_t i = 0; i < spec.voices.size(); ++i) {
        // Each entry's offset is the file's end before the entry is appended. For 64 slots and one
        // voice, the table ends at 146, so the entry (slot byte, name, 0 terminator) starts at
        // 146.
        putU16(b, voiceTable + 2 * i, static_cast<unsigned>(b.size()));
        b.push_back(static_cast<std::uint8_t>(spec.voices[i].first));
        b.insert(b.end(), spec.voices[i].second.begin(), spec.voices[i].second.end());
        b.push_back(0);
    }
    if (spec.title) {
        putU16(b, 11, static_cast<unsigned>(b.size()));
        // There is one length byte and then the text with no terminator, so a title longer than
        // 255 bytes gets a wrapped length.
        b.push_back(static_cast<std::uint8_t>(spec.title->size()));
        b.insert(b.end(), spec.title->begin(), spec.title->end());
    } else {
        putU16(b, 11, 0xFFFF);
    }
    for (const auto& [slot, events] : spec.channels) {
        // std::map visits slots in ascending order, so the streams follow one another by slot
        // number.
        putU16(b, 16 + 2 * static_cast<std::size_t>(slot), static_cast<unsigned>(b.size()));
        b.insert(b.end(), events.begin(), events.end());
    }
    return b;
}

// Each field is copied to a fixed header byte by voiceHeader; a length of 0 stands for the number
// of samples.
struct VoiceSpec {
    std::vector<std::int16_t> samples;
    std::uint32_t length = 0;     // 0: the number of samples
    std::uint32_t loopStart = 0;
    std::uint8_t loopFraction = 0;
    std::uint8_t rateCode = 0;
    std::uint8_t envelopeSelector = 255;
    std::uint8_t oneShot = 0;
    std::array<std::array<std::uint8_t, 8>, 4> envelopeSets{};
    std::array<std::array<std::uint8_t, 2>, 4> envelopeLimits{{{255, 255}, {255, 255}, {255, 255}, {255, 255}}};
};

// Only the low 16 bits of length and loop start fit here. The envelope sets fill bytes 16 to 47,
// the limit pairs 48 to 55, and the other bytes stay zero.
inline Bytes voiceHeader(const char* magic, const VoiceSpec& spec, std::uint32_t length) {
    Bytes b(256, 0);
    std::memcpy(b.data(), magic, 4);
    putU16(b, 6, length & 0xFFFF);
    putU16(b, 8, spec.loopStart & 0xFFFF);
    b[10] = spec.loopFraction;
    b[11] = spec.rateCode;
    b[13] = spec.envelopeSelector;
    b[14] = spec.oneShot;
    b[15] = 255;
    for (std::size_t s = 0; s < 4; ++s) {
        for (std::size_t i = 0; i < 8; ++i) b[16 + 8 * s + i] = spec.envelopeSets[s][i];
        b[48 + 2 * s] = spec.envelopeLimits[s][0];
        b[49 + 2 * s] = spec.envelopeLimits[s][1];
    }
    return b;
}

inline Bytes buildWideVoice(const VoiceSpec& spec) {
    const std::uint32_t length = spec.length ? spec.length : static_cast<std::uint32_t>(spec.samples.size());
    Bytes b = voiceHeader("FSPW", spec, length);
    // The wide header also holds the high 16 bits, so 70000 samples store 4464 at byte 6 and 1 at
    // byte 64.
    putU16(b, 64, length >> 16);
    putU16(b, 66, spec.loopStart >> 16);
    for (std::int16_t s : spec.samples) {
        b.push_back(static_cast<std::uint8_t>(s));
        // The cast through uint16_t keeps the two's-complement high byte, so -2 is written as FE
        // FF.
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return b;
}

// "FSPP" stored as it is (byte 15 = 255): 8-bit samples.
inline Bytes buildNarrowVoice(const VoiceSpec& spec, const std::vector<std::int8_t>& samples) {
    const std::uint32_t length = spec.length ? spec.length : static_cast<std::uint32_t>(samples.size());
    Bytes b = voiceHeader("FSPP", spec, length);
    for (std::int8_t s : samples) b.push_back(static_cast<std::uint8_t>(s));
    return b;
}

// "FSPP" packed: `stream` is the packed data (first byte = sample 0), n the sample count.
inline Bytes buildPackedVoice(const VoiceSpec& spec, std::uint16_t n, const Bytes& stream) {
    Bytes b = voiceHeader("FSPP", spec, n);
    // A zero in byte 15 marks the data as packed; the stream is copied after the header unchanged.
    b[15] = 0;
    b.resize(256 + stream.size());
    std::copy(stream.begin(), stream.end(), b.begin() + 256);
    return b;
}

// Writes bit fields most significant bit first.
class BitWriter {
public:
    // Bits go out high to low, and a new zero byte starts at each byte boundary: put(5, 3) then
    // put(1, 1) gives 0xB0. The last byte stays zero-padded.
    void put(unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            if (bit_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80 >> bit_));
            bit_ = (bit_ + 1) % 8;
        }
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int bit_ = 0;
};

// One period of a sine of `period` samples, repeated `periods` times, at amplitude `amplitude`.
inline std::vector<std::int16_t> sine(int period, int periods, double amplitude = 32000.0) {
    // Sample i is round(amplitude · sin(2πi / period)), so the phase carries across periods and
    // the end joins the start when looped; period 64 with 64 periods gives 4096 samples.
    std::vector<std::int16_t> s(static_cast<std::size_t>(period * periods));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / period)));
    return s;
}

inline std::vector<std::int16_t> square(int period, int periods, std::int16_t amplitude = 16000) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(period * periods));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = (static_cast<int>(i) % period) < period / 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
    return s;
}

// A looped voice: the whole recording loops from sample 0.
inline VoiceSpec loopedVoice(std::vector<std::int16_t> samples) {
    // The default loop start of 0 and length of 0 make the loop span every sample.
    VoiceSpec v;
    v.samples = std::move(samples);
    return v;
}

// voices maps a slot to a voice file's bytes; each is parsed and shared as a const Voice in that
// slot, and the slot number is not range-checked.
inline LoadedSong makeSong(const SongSpec& spec, const std::map<int, Bytes>& voices = {}) {
    auto song = parseSong(buildSong(spec));
    if (!song) throw std::runtime_error("bad test song: " + song.error().detail);
    LoadedSong loaded;
    loaded.song = std::move(*song);
    for (const auto& [slot, file] : voices) {
        auto voice = parseVoice(file);
        if (!voice) throw std::runtime_error("bad test voice: " + voice.error().detail);
        loaded.voices[static_cast<std::size_t>(slot)] = std::make_shared<const Voice>(std::move(*voice));
    }
    return loaded;
}

// Renders blocks until the song ends (or maxBlocks), returning the output samples.
inline std::vector<std::int16_t> renderAll(Engine& engine, int maxBlocks, std::vector<int>* results = nullptr) {
    std::vector<std::int16_t> out;
    std::array<std::int16_t, kWorkSamples> work{};
    // A block is outputChannels × kBlockFrames interleaved samples, taken from the front of the
    // kWorkSamples-long work buffer.
    const std::size_t perBlock = static_cast<std::size_t>(engine.outputChannels()) * kBlockFrames;
    for (int i = 0; i < maxBlocks; ++i) {
        const int r = engine.render(work);
        // Every return value, the final negative one included, is recorded, so a caller can count
        // the blocks and see how rendering stopped; maxBlocks bounds a song that never ends.
        if (results) results->push_back(r);
        if (r < 0) break;  // the block that finds every channel ended is not played
        out.insert(out.end(), work.begin(), work.begin() + static_cast<std::ptrdiff_t>(perBlock));
    }
    return out;
}

}  // namespace synth::testing
