/*
 * Checks parseVoice and its packed-stream helpers by building voice files in memory with the
 * test-support builders, parsing them back and comparing fields and samples. The cases cover wide
 * (16-bit) and narrow (8-bit) voices and the guard sample copied from the loop start. They also
 * cover every run code of the packed stream, a stream that stops inside a run, the bit reader's
 * order and end, and header fields the parser must refuse.
 */
#include "synth/voice.h"

#include "synth/tests/test_support.h"

#include <gtest/gtest.h>

using namespace synth;
using namespace synth::testing;

// Four samples with loop start 1, so after them index 4 holds the guard: a copy of sample 1, -200.
TEST(SynthVoice, WideVoiceKeepsSamplesAndAddsTheLoopStartAsGuard) {
    VoiceSpec spec;
    spec.samples = {100, -200, 300, -400};
    spec.loopStart = 1;
    spec.loopFraction = 0x80;
    spec.rateCode = 2;
    spec.envelopeSelector = 1;
    spec.oneShot = 0;
    auto v = parseVoice(buildWideVoice(spec));
    ASSERT_TRUE(v) << v.error().detail;
    EXPECT_TRUE(v->wide);
    EXPECT_EQ(v->length, 4u);
    EXPECT_EQ(v->loopStart, 1u);
    EXPECT_EQ(v->loopFraction, 0x80);
    EXPECT_EQ(v->rateCode, 2);
    EXPECT_EQ(v->envelopeSelector, 1);
    ASSERT_GE(v->samples.size(), 5u);
    EXPECT_EQ(std::vector<std::int16_t>(v->samples.begin(), v->samples.begin() + 5),
              (std::vector<std::int16_t>{100, -200, 300, -400, -200}));
}

// Long wide voices once took the guard sample from the low half of the loop start only.
TEST(SynthVoice, LongWideVoiceGuardUsesTheFullLoopStart) {
    VoiceSpec spec;
    // Loop start 65546 needs the high header half. Index 10 holds -999, which a guard taken from
    // only the low 16 bits of the loop start would copy, so the check at index 70000 tells the two
    // readings apart.
    spec.samples.assign(70000, 0);
    spec.samples[65536 + 10] = 1234;
    spec.samples[10] = -999;
    spec.loopStart = 65536 + 10;
    auto v = parseVoice(buildWideVoice(spec));
    ASSERT_TRUE(v) << v.error().detail;
    EXPECT_EQ(v->length, 70000u);
    EXPECT_EQ(v->loopStart, 65546u);
    EXPECT_EQ(v->samples[70000], 1234);
}

// Narrow bytes are read as signed and multiplied by 256: 1 gives 256, -1 gives -256, 127 gives
// 32512 and -128 gives -32768. Index 4 is the guard, a copy of sample 2 because the loop start is
// 2.
TEST(SynthVoice, NarrowVoiceIsWidenedTimes256) {
    VoiceSpec spec;
    spec.loopStart = 2;
    auto v = parseVoice(buildNarrowVoice(spec, {1, -1, 127, -128}));
    ASSERT_TRUE(v) << v.error().detail;
    EXPECT_FALSE(v->wide);
    EXPECT_EQ(std::vector<std::int16_t>(v->samples.begin(), v->samples.begin() + 5),
              (std::vector<std::int16_t>{256, -256, 32512, -32768, 32512}));
}

// One run of each code: the expected samples follow the unpacker's rules by hand.
TEST(SynthVoice, PackedStreamDecodesEveryRunCode) {
    struct Case {
        unsigned code;
        std::vector<std::pair<unsigned, int>> fields;  // (value, width) after the code
        std::vector<std::uint8_t> expected;            // samples after sample 0 (= 10)
    };
    // Worked example, code 6: bit 0 is clear, so the count field has 4 bits, and 1 + 1 = 2 deltas
    // follow. Each delta is 6/4 + 2 = 3 bits wide. Bit 1 is set, so the deltas subtract: 10 - 7 =
    // 3, and 3 - 7 wraps to 252.
    const std::vector<Case> cases = {
        {0, {{1, 4}, {3, 2}, {1, 2}}, {13, 14}},           // 2 deltas of 2 bits, plus
        {1, {{0, 6}, {2, 2}}, {12}},                       // 6-bit count
        {2, {{0, 4}, {3, 2}}, {7}},                        // minus
        {3, {{1, 6}, {1, 2}, {2, 2}}, {9, 7}},
        {4, {{0, 4}, {7, 3}}, {17}},                       // 3-bit deltas
        {5, {{0, 6}, {5, 3}}, {15}},
        {6, {{1, 4}, {7, 3}, {7, 3}}, {3, 252}},           // minus, kept to 8 bits
        {7, {{0, 6}, {1, 3}}, {9}},
        {8, {{0, 4}, {15, 4}}, {25}},                      // 4-bit deltas
        {9, {{0, 6}, {8, 4}}, {18}},
        {10, {{0, 4}, {15, 4}}, {251}},
        {11, {{0, 6}, {1, 4}}, {9}},
        {12, {{2, 2}, {0x80, 8}, {0x7F, 8}}, {0x80, 0x7F}},  // literal, 2-bit count
        {13, {{1, 4}, {0xAA, 8}}, {0xAA}},
        {14, {{1, 8}, {0x55, 8}}, {0x55}},
        {15, {{0, 8}, {2, 8}, {1, 8}, {2, 8}}, {1, 2}},     // 16-bit count
    };
    for (const Case& c : cases) {
        BitWriter w;
        w.put(c.code, 4);
        for (const auto& [value, width] : c.fields) w.put(value, width);
        // One extra sample: the stream carries n samples after the first, the last not kept.
        w.put(13, 4);
        // Count 1 and a zero byte: a single literal that the unpacker reads to reach its target
        // but does not store.
        w.put(1, 4);
        w.put(0, 8);
        // The stream's first byte is sample 0 itself; the bit stream starts after it.
        Bytes stream = {10};
        stream.insert(stream.end(), w.bytes().begin(), w.bytes().end());
        // n counts sample 0 and the expected samples; the trailing literal is one read past n.
        const auto n = static_cast<std::uint16_t>(1 + c.expected.size());
        VoiceSpec spec;
        auto v = parseVoice(buildPackedVoice(spec, n, stream));
        ASSERT_TRUE(v) << "code " << c.code << ": " << v.error().detail;
        ASSERT_EQ(v->length, n);
        // Every sample is widened by 256, so each expected byte is cast to signed first; 252 is
        // compared as -4 times 256.
        EXPECT_EQ(v->samples[0], 10 * 256) << "code " << c.code;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(v->samples[i + 1], static_cast<std::int8_t>(c.expected[i]) * 256) << "code " << c.code << " sample " << i + 1;
    }
}

// Code 8 announces 16 deltas of +1 (count 15 + 1, width 8/4 + 2 = 4). n = 5 stops the unpacker
// after 0, 1, 2, 3, 4 and one more delta that is read but not kept. The rest of the run stays
// unread and the call still succeeds.
TEST(SynthVoice, PackedStreamStoppingInsideARunKeepsExactlyN) {
    BitWriter w;
    w.put(8, 4);
    w.put(15, 4);  // a run of 16 deltas of +1
    for (int i = 0; i < 16; ++i) w.put(1, 4);
    Bytes stream = {0};
    stream.insert(stream.end(), w.bytes().begin(), w.bytes().end());
    VoiceSpec spec;
    auto v = parseVoice(buildPackedVoice(spec, 5, stream));
    ASSERT_TRUE(v) << v.error().detail;
    EXPECT_EQ(v->length, 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v->samples[static_cast<std::size_t>(i)], i * 256);
    EXPECT_EQ(v->samples[5], 0);  // guard: loop start 0
}

// The first read takes 101 from the first byte. The 7-bit read takes that byte's remaining 10011
// and the second byte's leading 01. Six zero bits then use up all 16 bits, but exhausted() turns
// true only on the later read that finds no byte left, and that read returns 0.
TEST(SynthVoice, GetBitsReadsMostSignificantBitFirstAcrossBytes) {
    const std::uint8_t data[] = {0b10110011, 0b01000000};
    PackedBits bits(data);
    EXPECT_EQ(bits.get_bits(3), 0b101u);
    EXPECT_EQ(bits.get_bits(7), 0b1001101u);
    EXPECT_EQ(bits.get_bits(6), 0u);
    EXPECT_FALSE(bits.exhausted());
    EXPECT_EQ(bits.get_bits(1), 0u);
    EXPECT_TRUE(bits.exhausted());
}

// The loader once trusted every field; each of these is now refused with the format message.
TEST(SynthVoice, RefusesFieldsThatPointOutsideTheVoice) {
    // Builds a valid four-sample wide voice and lets each case change header bytes before parsing.
    auto wide = [](auto edit) {
        VoiceSpec spec;
        spec.samples = {1, 2, 3, 4};
        Bytes b = buildWideVoice(spec);
        edit(b);
        return b;
    };
    // A valid packed voice of length 2: sample 0, then a code-12 literal run of three 0x10 bytes.
    // That is enough for the two samples plus the extra read that is discarded.
    auto packed = [](auto edit) {
        VoiceSpec spec;
        BitWriter w;
        w.put(12, 4);
        w.put(3, 2);
        for (int i = 0; i < 3; ++i) w.put(0x10, 8);
        Bytes stream = {0};
        stream.insert(stream.end(), w.bytes().begin(), w.bytes().end());
        Bytes b = buildPackedVoice(spec, 2, stream);
        edit(b);
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    // Offsets follow voice_header: 6 and 64 are the two length halves, 8 and 66 the loop-start
    // halves, 11 the rate code. Length 9 on the packed voice needs ten reads where the stream
    // supplies four. Cutting the file to 256 bytes leaves no stream at all.
    const Case cases[] = {
        {"short header", Bytes(100, 0)},
        {"bad magic", wide([](Bytes& b) { b[3] = 'X'; })},
        {"length past the samples", wide([](Bytes& b) { b[6] = 5; })},
        {"high length half past the samples", wide([](Bytes& b) { b[64] = 1; })},
        {"loop start at the length", wide([](Bytes& b) { b[8] = 4; })},
        {"loop start beyond the length", wide([](Bytes& b) { b[8] = 0xFF; b[9] = 0xFF; })},
        {"high loop start half", wide([](Bytes& b) { b[66] = 1; })},
        {"rate code 8", wide([](Bytes& b) { b[11] = 8; })},
        {"narrow length past the samples", [] { VoiceSpec s; return buildNarrowVoice(s, {1, 2}); }()},
        {"packed negative length", packed([](Bytes& b) { b[6] = 0x00; b[7] = 0x80; })},
        {"packed zero length", packed([](Bytes& b) { b[6] = 0; b[7] = 0; })},
        {"packed stream ends early", packed([](Bytes& b) { b[6] = 9; })},
        {"packed stream missing", packed([](Bytes& b) { b.resize(256); })},
    };
    for (const Case& c : cases) {
        Bytes file = c.file;
        // Setting the low length byte to 3 asks for more samples than the two the narrow builder
        // was given.
        if (std::string(c.what) == "narrow length past the samples") file[6] = 3;
        auto v = parseVoice(file);
        ASSERT_FALSE(v) << c.what;
        EXPECT_EQ(v.error().message, "Not FM data: Format Error!") << c.what;
    }
}

// Samples are paired from every byte after the header plus the two guard bytes. With one stray
// byte, the stray byte becomes the low half of a third sample instead of the guard standing alone
// at index 2.
TEST(SynthVoice, OddSizedWideFileReadsTheGuardAcrossTheLastByte) {
    VoiceSpec spec;
    spec.samples = {0x0102, 0x0304};
    spec.length = 2;
    Bytes b = buildWideVoice(spec);
    b.push_back(0x7F);  // a stray byte after the samples
    auto v = parseVoice(b);
    ASSERT_TRUE(v) << v.error().detail;
    // The block is the file and two guard bytes (copy of sample 0: 02 01): 7F 02 is sample 2.
    EXPECT_EQ(v->samples[2], 0x027F);
}
