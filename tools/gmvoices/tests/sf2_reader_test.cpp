// The SoundFont reader on fonts written by our own writer, on broken copies of them, and on the
// installed TimGM6mb font when there is one.

#include "tools/gmvoices/sf2_reader.h"
#include "tools/gmvoices/sf2_writer.h"

#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace gmvoices {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The top byte is widened to unsigned before the shift, so a byte of 0x80 or more shifted by 24
// does not land in int's sign bit.
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Overwrites in place, low byte first, matching the file's byte order.
void set16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}
// The offset of a chunk's data (after its id and size).
std::size_t chunkData(const Bytes& b, const char* id) {
    // Scans every byte position from 12 (past "RIFF", size and "sfbk") instead of walking chunks,
    // so the first occurrence of the four letters wins. For a list type such as "pdta", the result
    // is 8 past the type.
    for (std::size_t at = 12; at + 8 <= b.size(); ++at)
        if (std::memcmp(b.data() + at, id, 4) == 0) return at + 8;
    // With no match, the test is marked failed but continues with offset 0.
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

TEST(Sf2Reader, ReadsPresetsZonesAndSamples) {
    const Bytes file = tinyGeneralMidiFont();
    auto font = parseSoundFont(file);
    ASSERT_TRUE(font) << font.error().text();
    // 128 programs of bank 0 plus the two kits.
    ASSERT_EQ(font->presets.size(), 130u);
    ASSERT_EQ(font->samples.size(), 3u);
    EXPECT_EQ(font->samples[0].name, "tone");
    EXPECT_EQ(font->samples[0].originalPitch, 57);
    EXPECT_EQ(font->samples[0].pitchCorrection, -4);
    EXPECT_EQ(font->samples[0].sampleRate, 22050u);

    // Presets are named from 1, and program 16 is even, so its zone below key 64 plays the looped
    // tone.
    const Sf2Preset* organ = font->findPreset(0, 16);
    ASSERT_NE(organ, nullptr);
    EXPECT_EQ(organ->name, "program 17");
    const Sf2Zone* low = findZone(*font, *organ, 60, 64);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->keyHi, 63);
    auto sound = zoneSound(*font, *low);
    ASSERT_TRUE(sound) << sound.error();
    // The tone's loop ends at its last point, 6000, so no point is cut.
    EXPECT_EQ(sound->samples.size(), 6000u);  // up to the loop end
    EXPECT_EQ(sound->loopStart, 1000u);
    // The tone starts at sin(0), so its first point is 0.
    EXPECT_EQ(sound->samples[0], 0);

    const Sf2Zone* high = findZone(*font, *organ, 64, 64);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(font->samples[high->sample].name, "bell");
    EXPECT_FALSE(zoneSound(*font, *high)->loopStart);  // one-shot

    // Program 3 is 3 mod 4, so its low zone carries the decay and sustain generators.
    const Sf2Preset* decaying = font->findPreset(0, 3);
    EXPECT_EQ(findZone(*font, *decaying, 60, 64)->decayVolEnv, -1200);
    EXPECT_EQ(findZone(*font, *decaying, 60, 64)->sustainVolEnv, 1000);

    const Sf2Preset* kit = font->findPreset(128, 0);
    ASSERT_NE(kit, nullptr);
    // Key 35 lies in the standard kit's 27..87 zone, whose generator 56 is 0. Key 20 lies below
    // every kit zone.
    EXPECT_EQ(findZone(*font, *kit, 35, 64)->scaleTuning, 0);
    EXPECT_EQ(findZone(*font, *kit, 20, 64), nullptr);
}

TEST(Sf2Reader, AddsPresetGeneratorsToTheInstrumentsAndAppliesOffsets) {
    std::vector<std::int16_t> ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i);
    // The zone sets start offset 2, loop end offset -4, coarse tune 12, fine tune -30 and root key
    // 60. Point i of the ramp holds i, so the offsets show up in the values.
    const Bytes file = writeSoundFont({{"ramp", ramp, 11025, 69, 10, std::pair<std::uint32_t, std::uint32_t>{8, 48}}},
                                      {{"one", 0, 0, {{0, 127, 0, {{0, 2}, {3, -4}, {51, 12}, {52, -30}, {58, 60}}}}}});
    auto font = parseSoundFont(file);
    ASSERT_TRUE(font) << font.error().text();
    const Sf2Zone& zone = font->presets[0].zones.at(0);
    EXPECT_EQ(zone.coarseTune, 12);
    EXPECT_EQ(zone.fineTune, -30);
    // Generator 58 overrides the sample's own key 69.
    EXPECT_EQ(zone.effectiveRootKey(font->samples[0]), 60);
    auto sound = zoneSound(*font, zone);
    ASSERT_TRUE(sound) << sound.error();
    EXPECT_EQ(sound->samples.front(), 2);      // start moved 2 points on
    EXPECT_EQ(sound->samples.size(), 42u);     // 2 .. loop end 44
    EXPECT_EQ(sound->loopStart, 6u);           // 8 - 2

    // Offsets that leave the sample data, and a loop outside the sound, are not followed.
    Sf2Zone outside = zone;
    // The sample begins at point 0, so -100 would start before the data.
    outside.startOffset = -100;
    EXPECT_FALSE(zoneSound(*font, outside));
    outside = zone;
    // 2^20 points lies far beyond the 64 + 46 points of data.
    outside.endOffset = 1 << 20;
    EXPECT_FALSE(zoneSound(*font, outside));
    outside = zone;
    // The loop end moves past the sound, so the loop is dropped and the sound runs from 2 to the
    // sample end at 64, giving 62 points.
    outside.loopEndOffset = 1000;
    auto oneShot = zoneSound(*font, outside);
    ASSERT_TRUE(oneShot);
    EXPECT_FALSE(oneShot->loopStart);
    EXPECT_EQ(oneShot->samples.size(), 62u);
}

// Each broken copy is refused with a message that names where the fault lies.
TEST(Sf2Reader, RefusesBrokenFilesNamingTheOffset) {
    const Bytes good = tinyGeneralMidiFont();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> breakIt;
        const char* message;
        std::function<std::size_t(const Bytes&)> offset;
    };
    // Offsets used below: 4 is the RIFF size field, and chunkData - 4 is a chunk's size field.
    // phdr holds 131 records of 38 bytes, 4978 in all, so one byte less is 4977. In shdr, +20, +24
    // and +36 are the first header's start, end and rate. phdr + 38 + 24 is the second preset's
    // bag index, and ibag + 4 the second bag's generator index. Those two are reported at the
    // first record, whose range they end.
    const std::vector<Case> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, "the file is empty", [](const Bytes&) { return 0; }},
        {"not RIFF", [](Bytes& b) { b[0] = 'X'; }, "not a SoundFont", [](const Bytes&) { return 0; }},
        {"cut in the samples", [](Bytes& b) { b.resize(b.size() / 2); }, "truncated file", [](const Bytes&) { return 4; }},
        {"last byte missing", [](Bytes& b) { b.pop_back(); }, "truncated file", [](const Bytes&) { return 4; }},
        {"header only", [](Bytes& b) { b.resize(12); }, "truncated file", [](const Bytes&) { return 4; }},
        {"chunk runs past its list",
         [](Bytes& b) { set32(b, chunkData(b, "pbag") - 4, 1u << 30); },
         "\"pbag\" chunk declares", [](const Bytes& b) { return chunkData(b, "pbag") - 4; }},
        {"record size", [](Bytes& b) {
             // One byte less: the pad byte keeps the following chunks in place.
             set32(b, chunkData(b, "phdr") - 4, get32(b, chunkData(b, "phdr") - 4) - 1);
         },
         "not a multiple of 38", [](const Bytes& b) { return chunkData(b, "phdr") - 4; }},
        {"sample past the data",
         [](Bytes& b) { set32(b, chunkData(b, "shdr") + 24, 1u << 24); },
         "lies outside the sample data", [](const Bytes& b) { return chunkData(b, "shdr") + 20; }},
        {"sample rate 0", [](Bytes& b) { set32(b, chunkData(b, "shdr") + 36, 0); }, "sample rate 0",
         [](const Bytes& b) { return chunkData(b, "shdr") + 36; }},
        {"zone names a missing sample",
         [](Bytes& b) {
             // Steps through igen in 4-byte records to the first sample generator (operator 53)
             // and points it at sample 999 of the font's 3.
             const std::size_t igen = chunkData(b, "igen");
             for (std::size_t at = igen;; at += 4)
                 if (b[at] == 53) {
                     set16(b, at + 2, 999);
                     break;
                 }
         },
         "names sample 999 of 3", [](const Bytes& b) {
             // The refusal names that record's amount field, two bytes past its operator.
             const std::size_t igen = chunkData(b, "igen");
             std::size_t at = igen;
             while (b[at] != 53) at += 4;
             return at + 2;
         }},
        {"preset names a missing instrument", [](Bytes& b) { set16(b, chunkData(b, "pgen") + 2, 4000); },
         "names instrument 4000", [](const Bytes& b) { return chunkData(b, "pgen") + 2; }},
        {"bag index beyond the bags", [](Bytes& b) { set16(b, chunkData(b, "phdr") + 38 + 24, 60000); },
         "has zones", [](const Bytes& b) { return chunkData(b, "phdr"); }},
        {"generator index beyond the generators", [](Bytes& b) { set16(b, chunkData(b, "ibag") + 4, 65000); },
         "has generators", [](const Bytes& b) { return chunkData(b, "ibag"); }},
        {"no sample data", [](Bytes& b) { std::memcpy(b.data() + chunkData(b, "smpl") - 8, "smpX", 4); },
         "no \"smpl\" chunk", [](const Bytes&) { return 12; }},
    };
    // Each case breaks its own copy of the good font, so breaks never combine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes broken = good;
        c.breakIt(broken);
        auto font = parseSoundFont(broken);
        ASSERT_FALSE(font);
        // The message only has to contain the fragment, but the offset must match exactly.
        EXPECT_NE(font.error().message.find(c.message), std::string::npos) << font.error().message;
        EXPECT_EQ(font.error().offset, c.offset(broken)) << font.error().message;
        // rfind at position 0 checks that the text starts with "offset ".
        EXPECT_EQ(font.error().text().rfind("offset ", 0), 0u);
    }
}

// Every prefix of a small font and random byte changes of the tiny General MIDI one: refused or
// read, and what is read lies inside the file (the sanitizers watch the rest).
TEST(Sf2Reader, SurvivesEveryPrefixAndRandomMutations) {
    // Sixteen points of 100, looped from 2 to 16, make a font small enough to try every prefix.
    std::vector<std::int16_t> ramp(16, 100);
    const Bytes small = writeSoundFont({{"r", ramp, 8000, 60, 0, std::pair<std::uint32_t, std::uint32_t>{2, 16}}},
                                       {{"p", 0, 0, {{0, 127, 0, {}}}}});
    ASSERT_TRUE(parseSoundFont(small));
    // Every proper prefix, from empty to one byte short, must be refused.
    for (std::size_t n = 0; n < small.size(); ++n)
        EXPECT_FALSE(parseSoundFont(std::span(small).first(n))) << n;

    const Bytes good = tinyGeneralMidiFont();
    // A fixed seed runs the same 300 mutations every time.
    std::mt19937 random(47);
    for (int round = 0; round < 300; ++round) {
        Bytes mutated = good;
        // Mostly the tables: the sample data is read as it is.
        const std::size_t from = chunkData(good, "pdta") - 8;
        for (int k = 0; k < 4; ++k)
            mutated[from + random() % (mutated.size() - from)] = static_cast<std::uint8_t>(random());
        auto font = parseSoundFont(mutated);
        // A refusal is an acceptable outcome; only an accepted font is checked further.
        if (!font) continue;
        for (const Sf2Preset& p : font->presets)
            for (const Sf2Zone& z : p.zones)
                if (auto sound = zoneSound(*font, z)) {
                    // Each sound's span must lie within the font's sample data.
                    EXPECT_GE(sound->samples.data(), font->data.data());
                    EXPECT_LE(sound->samples.data() + sound->samples.size(), font->data.data() + font->data.size());
                }
    }
}

// The installed TimGM6mb font (read only, when present) has every General MIDI program and the
// drum notes of the standard kit.
TEST(Sf2Reader, ReadsTheInstalledGeneralMidiFont) {
    const std::filesystem::path path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // Skipped rather than failed where the font is not installed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    auto bytes = platform::files::readWholeFile(path);
    ASSERT_TRUE(bytes);
    auto font = parseSoundFont(*bytes);
    ASSERT_TRUE(font) << font.error().text();
    for (int program = 0; program < 128; ++program) {
        const Sf2Preset* preset = font->findPreset(0, program);
        ASSERT_NE(preset, nullptr) << program;
        // Every zone of every bank-0 program must yield a sound.
        for (const Sf2Zone& z : preset->zones) EXPECT_TRUE(zoneSound(*font, z)) << program;
    }
    const Sf2Preset* kit = font->findPreset(128, 0);
    ASSERT_NE(kit, nullptr);
    // Each drum note from 35 to 81 must find a zone in the kit.
    for (int note = 35; note <= 81; ++note) EXPECT_NE(findZone(*font, *kit, note, 64), nullptr) << note;
}

}  // namespace
}  // namespace gmvoices
