/*
 * Builds a SoundFont 2 file in memory from sample and preset specs, and uses it to make a
 * miniature General MIDI font from three synthetic samples. writeSoundFont walks the specs once
 * and appends to one byte buffer per table. Running counts of bags and generators give each header
 * the index of its own first record. Those counts then fill the terminal records that close the
 * last range of each table. chunk and list frame the buffers as RIFF chunks, joined as INFO, sdta
 * and pdta, with every number little-endian.
 */
#include "tools/gmvoices/sf2_writer.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

namespace gmvoices {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first; only the low 16 bits of v reach the file.
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first: 0x00012345 goes out as 45 23 01 00.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Exactly 20 bytes: longer names are cut at 20 and shorter ones are zero-padded, so every record
// keeps its fixed size.
void putName(Bytes& b, const std::string& name) {
    for (std::size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}
// The size field counts the data without the pad byte, and odd data is padded so the next chunk
// starts at an even offset: 5 bytes of data take 8 + 5 + 1 = 14 bytes.
Bytes chunk(std::string_view id, const Bytes& data) {
    Bytes b(id.begin(), id.end());
    put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}
// A LIST's data is its four-letter type followed by the already framed subchunks.
Bytes list(std::string_view type, const std::vector<Bytes>& chunks) {
    Bytes data(type.begin(), type.end());
    for (const Bytes& c : chunks) data.insert(data.end(), c.begin(), c.end());
    return chunk("LIST", data);
}

}  // namespace

std::vector<std::uint8_t> writeSoundFont(const std::vector<Sf2SampleSpec>& samples,
                                         const std::vector<Sf2PresetSpec>& presets) {
    Bytes smpl, shdr;
    for (const Sf2SampleSpec& s : samples) {
        // Counted in 16-bit points, not bytes, because sample headers address the data in points.
        const std::uint32_t start = static_cast<std::uint32_t>(smpl.size() / 2);
        for (std::int16_t v : s.data) put16(smpl, static_cast<std::uint16_t>(v));
        for (int i = 0; i < 46; ++i) put16(smpl, 0);  // the zero points every sample is followed by
        // Each header is 46 bytes: a 20-byte name, then start, end, loop start, loop end and rate
        // at 4 bytes each, then root key and correction at 1 byte each, then link and type at 2
        // bytes each.
        putName(shdr, s.name);
        put32(shdr, start);
        put32(shdr, start + static_cast<std::uint32_t>(s.data.size()));
        // Loop points are given relative to the sample's own data and are stored as absolute
        // points; without a loop, both equal the sample start.
        put32(shdr, start + (s.loop ? s.loop->first : 0));
        put32(shdr, start + (s.loop ? s.loop->second : 0));
        put32(shdr, s.rate);
        shdr.push_back(static_cast<std::uint8_t>(s.rootKey));
        // Goes through int8 so that a negative correction keeps its two's-complement byte: -4 is
        // written as 0xFC.
        shdr.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(s.correction)));
        put16(shdr, 0);
        put16(shdr, 1);  // mono
    }
    // The name plus 26 zeros give the terminal record the same 46 bytes as any header.
    putName(shdr, "EOS");
    shdr.resize(shdr.size() + 26, 0);

    Bytes phdr, pbag, pgen, inst, ibag, igen;
    unsigned pbags = 0, pgens = 0, ibags = 0, igens = 0;
    // Preset p gets one zone whose only generator selects instrument p, and instrument p is
    // written in the same iteration, so both tables stay in the same order.
    for (std::size_t p = 0; p < presets.size(); ++p) {
        const Sf2PresetSpec& preset = presets[p];
        putName(phdr, preset.name);
        put16(phdr, static_cast<unsigned>(preset.program));
        put16(phdr, static_cast<unsigned>(preset.bank));
        // A header holds only its first bag index; the next header's index ends its range.
        put16(phdr, pbags);
        phdr.resize(phdr.size() + 12, 0);
        put16(pbag, pgens);
        // Every bag uses modulator index 0, the terminal record, so no zone has modulators.
        put16(pbag, 0);
        ++pbags;
        put16(pgen, 41);  // instrument
        put16(pgen, static_cast<unsigned>(p));
        ++pgens;

        putName(inst, preset.name);
        put16(inst, ibags);
        for (const Sf2ZoneSpec& z : preset.zones) {
            put16(ibag, igens);
            put16(ibag, 0);
            ++ibags;
            put16(igen, 43);  // key range first, as the format wants
            igen.push_back(static_cast<std::uint8_t>(z.keyLo));
            igen.push_back(static_cast<std::uint8_t>(z.keyHi));
            ++igens;
            // at throws when a zone names a sample outside the list.
            const Sf2SampleSpec& s = samples.at(z.sample);
            if (s.loop) {
                // Looping follows the sample spec, so every zone of a looped sample gets mode 1.
                put16(igen, 54);  // sample modes: looped
                put16(igen, 1);
                ++igens;
            }
            for (const auto& [op, amount] : z.generators) {
                put16(igen, op);
                // Amounts are stored as two's complement: -1200 becomes 0xFB50.
                put16(igen, static_cast<std::uint16_t>(amount));
                ++igens;
            }
            // The sample generator ends each zone, and the next ibag index points just past it.
            put16(igen, 53);  // sample
            put16(igen, z.sample);
            ++igens;
        }
    }
    // The terminal header, bag and generator records carry the final counts and close the last
    // ranges.
    putName(phdr, "EOP");
    phdr.resize(phdr.size() + 4, 0);
    put16(phdr, pbags);
    phdr.resize(phdr.size() + 12, 0);
    put16(pbag, pgens);
    put16(pbag, 0);
    pgen.resize(pgen.size() + 4, 0);
    putName(inst, "EOI");
    put16(inst, ibags);
    put16(ibag, igens);
    put16(ibag, 0);
    igen.resize(igen.size() + 4, 0);
    // Ten zero bytes make one terminal modulator record, the only record in both modulator chunks.
    const Bytes noModulator(10, 0);

    Bytes ifil;
    // Version 2.1, major first.
    put16(ifil, 2);
    put16(ifil, 1);
    // Zero-terminated and padded to an even 6 bytes.
    const Bytes name{'t', 'i', 'n', 'y', 0, 0};
    Bytes body{'s', 'f', 'b', 'k'};
    // The pdta subchunks follow the fixed order: preset headers, bags, modulators and generators,
    // then the same four for instruments, then the sample headers.
    for (const Bytes& part : {list("INFO", {chunk("ifil", ifil), chunk("INAM", name)}), list("sdta", {chunk("smpl", smpl)}),
                              list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", noModulator),
                                            chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                            chunk("imod", noModulator), chunk("igen", igen), chunk("shdr", shdr)})})
        body.insert(body.end(), part.begin(), part.end());
    return chunk("RIFF", body);
}

std::vector<std::uint8_t> tinyGeneralMidiFont() {
    constexpr std::uint32_t kRate = 22050;
    // The amplitude is at most 12000 x 1.3 = 15600, which fits int16. decay is per second, so 0
    // gives a steady tone.
    auto tone = [](double hz, std::size_t length, double decay) {
        std::vector<std::int16_t> s(length);
        for (std::size_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / kRate;
            s[i] = static_cast<std::int16_t>(12000 * std::exp(-decay * t) *
                                             (std::sin(2 * std::numbers::pi * hz * t) + 0.3 * std::sin(4 * std::numbers::pi * hz * t)));
        }
        return s;
    };
    // A period of exactly 100 samples (220.5 Hz): key 57 corrected by -4 cents; the loop holds 50.
    std::vector<Sf2SampleSpec> samples(3);
    // 220.5 Hz lies about 3.9 cents above key 57's 220 Hz, which the -4 cent correction brings
    // back.
    samples[0] = {"tone", tone(220.5, 6000, 0), kRate, 57, -4, std::pair<std::uint32_t, std::uint32_t>{1000, 6000}};
    // 523.2511 Hz is key 72. A decay of 4 leaves about 0.23 of the level after 8000 points (0.36
    // s).
    samples[1] = {"bell", tone(523.2511, 8000, 4), kRate, 72, 0, std::nullopt};
    std::vector<std::int16_t> noise(3000);
    // A fixed seed makes the noise, and so the whole font, the same on every run.
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        x = x * 1103515245 + 12345;
        // 14 bits of state give -8192..8191, scaled by (3000 - i) / 3000 so the level fades
        // linearly to near zero.
        noise[i] = static_cast<std::int16_t>(static_cast<int>((x >> 16) & 0x3FFF) - 0x2000) * (3000 - static_cast<int>(i)) / 3000;
    }
    samples[2] = {"noise", noise, kRate, 60, 0, std::nullopt};

    std::vector<Sf2PresetSpec> presets;
    for (int p = 0; p < 128; ++p) {
        Sf2PresetSpec preset{"program " + std::to_string(p + 1), 0, p, {}};
        // Two zones split at key 64; the one at key 60 decides the voice.
        preset.zones.push_back({0, 63, static_cast<std::uint16_t>(p % 2), {}});
        preset.zones.push_back({64, 127, 1, {}});
        // Generators 36 and 37 set volume-envelope decay and sustain. Programs 3, 7, 11 and so on
        // get them, and being odd, their low zone is the bell.
        if (p % 4 == 3) preset.zones.front().generators = {{36, -1200}, {37, 1000}};  // decays in half a second
        presets.push_back(preset);
    }
    // The spec order is name, bank, program, so this preset is bank 128, program 0.
    Sf2PresetSpec kit{"Standard", 128, 0, {}};
    kit.zones.push_back({27, 87, 2, {{56, 0}}});  // drums: no key tracking
    presets.push_back(kit);
    Sf2PresetSpec room{"Room", 128, 8, {}};  // a kit of a few notes: the standard kit fills the rest
    room.zones.push_back({35, 40, 1, {{56, 0}}});
    presets.push_back(room);
    return writeSoundFont(samples, presets);
}

}  // namespace gmvoices
