// Echo, chorus and the effect send on the engine's work area: impulse responses of the echo,
// the chorus line, its read rate and phase, and hostile operands kept inside the delay memory.

#include "synth/tests/engine_rig.h"

#include <gtest/gtest.h>

namespace synth::testing {
namespace {

// One sample of 20000, then silence: a click at the note start.
Bytes clickVoice() {
    VoiceSpec v;
    v.samples = {20000, 0, 0, 0, 0, 0, 0, 0};
    v.oneShot = 1;
    return buildWideVoice(v);
}

// A constant 8000 at a level that never changes (no decay: the envelope holds at full level).
Bytes dcVoice() {
    VoiceSpec v = loopedVoice(std::vector<std::int16_t>(64, 8000));
    v.envelopeSelector = 0;
    v.envelopeSets[0] = {0x7F, 0x5F, 0x28, 0x00, 0x00, 0x00, 0x5A, 0x5C};
    return buildWideVoice(v);
}

// Ticks once per block and appends that block's output, so index i of the result is sample i from
// the song start, with left and right interleaved in stereo.
std::vector<std::int16_t> render(Rig& rig, int blocks) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < blocks; ++i) {
        rig.tick();
        const auto block = rig.output();
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Non-zero samples as (index, value).
std::vector<std::pair<std::size_t, int>> nonZero(const std::vector<std::int16_t>& samples) {
    std::vector<std::pair<std::size_t, int>> out;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) out.emplace_back(i, samples[i]);
    }
    return out;
}

// The product is shifted right by 8 and cut to 16 bits: gain 128 halves and 64 quarters, so
// scaled(20000, 128) = 10000.
int scaled(int a, int b) { return static_cast<std::int16_t>((a * b) >> 8); }

TEST(SynthEcho, LengthFromDelayAndRate) {
    struct Case {
        int rateIndex;
        std::uint16_t delay;
        int length;  // 0: the echo is off
    };
    // 250 tick units at 44,100 Hz are 8,000 samples; longer lines are held to the echo's 8,192
    // (they once ran into the chorus lines and past the memory), and a delay of 0 (length 0,
    // whose countdown wrapped) is taken as echo off.
    const Case cases[] = {{0, 250, 8000}, {4, 250, 2000}, {0, 300, 8192}, {0, 65535, 8192}, {0, 0, 0}, {0, 4096, 0}};
    for (const Case& c : cases) {
        // The echo command 0x7C takes gain 90, feedback 0x8C, the delay as two little-endian
        // bytes, and source 0. The second Rig argument is {rate index, channels, effect}.
        Rig rig({{0, {0x7C, 90, 0x8C, static_cast<std::uint8_t>(c.delay), static_cast<std::uint8_t>(c.delay >> 8), 0, 0x75, 10, 0xFF}}},
                {c.rateIndex, 2, 1});
        // An echo that is off also has gain 0.
        EXPECT_EQ(rig.engine.effects().echoUnit().length, c.length) << c.delay;
        EXPECT_EQ(rig.engine.effects().echoUnit().gain, c.length ? 90 : 0) << c.delay;
    }
}

TEST(SynthEcho, RepeatsComeHalfALengthApartWithGainAndFeedback) {
    // Delay 100 tick units: 3,200 samples, 1,600 stereo frames.
    Rig rig({{0, {0x7C, 128, 64, 100, 0, 0, 0x24, 10, 0x75, 10, 0xFF}}}, {0, 2, 1}, {{0, clickVoice()}});
    const auto out = render(rig, 4);
    const auto found = nonZero(out);
    ASSERT_GE(found.size(), 2u);
    // The first non-zero sample is the dry click, which occupies this index and the next (left and
    // right).
    const std::size_t click = found[0].first;
    const int a = found[0].second;
    std::vector<std::pair<std::size_t, int>> expected;
    int line = a;
    // Each repeat is heard at gain 128 of what the line held, and the line keeps feedback 64 of
    // it. With a = 20000 the levels run 20000, 10000, 2500, 625, 156, 39, 9, 2, and the next one
    // would be 0.
    for (std::size_t repeat = 0; click + 3200 * repeat + 1 < out.size() && line != 0; ++repeat) {
        const int level = repeat == 0 ? a : scaled(line, 128);
        if (repeat > 0) line = scaled(line, 64);
        // The expected list ends when a level rounds to 0 or the rendered blocks run out.
        if (level == 0) break;
        expected.emplace_back(click + 3200 * repeat, level);
        expected.emplace_back(click + 3200 * repeat + 1, level);
    }
    EXPECT_EQ(found, expected);
    // This means the click and at least three repeats, each as a left-right pair.
    EXPECT_GE(expected.size(), 8u);
}

TEST(SynthEcho, SendMixWithoutEchoAndEffectZero) {
    const Bytes mainClick{0x24, 10, 0xFF};
    // The send channel plays the same click after a one-tick rest and is routed to the send mix by
    // 0x7B 1.
    const Bytes sendClick{0x7B, 1, 0x75, 1, 0x24, 10, 0xFF};
    Rig dry({{0, mainClick}, {1, sendClick}}, {0, 2, 0}, {{0, clickVoice()}});
    Rig sent({{0, mainClick}, {1, sendClick}}, {0, 2, 1}, {{0, clickVoice()}});
    EXPECT_EQ(render(sent, 3), render(dry, 3)) << "effect 1 without 0x7C: the main mix untouched, the send mix added";

    // Echo and chorus set with nonzero gains; under effect 0 the output must still equal the plain
    // click.
    Bytes configured{0x7C, 128, 64, 100, 0, 0, 0xE6, 0, 0, 0, 0x7D, 0, 0, 200, 50, 10, 0, 2, 144, 1, 0};
    configured.insert(configured.end(), mainClick.begin(), mainClick.end());
    Rig off({{0, configured}}, {0, 2, 0}, {{0, clickVoice()}});
    Rig plain({{0, mainClick}}, {0, 2, 0}, {{0, clickVoice()}});
    EXPECT_EQ(render(off, 3), render(plain, 3)) << "effect 0 runs neither pass";
}

TEST(SynthEcho, SourceOneEchoesOnlyTheSendMix) {
    Rig rig({{0, {0x7C, 128, 0, 100, 0, 1, 0x24, 10, 0xFF}}, {1, {0x7B, 1, 0x75, 1, 0x24, 10, 0xFF}}}, {0, 2, 1},
            {{0, clickVoice()}});
    const auto found = nonZero(render(rig, 3));
    // Six samples: the dry main click, the send click and its single echo, each as a left-right
    // pair. With feedback 0 the echo does not repeat.
    ASSERT_EQ(found.size(), 6u);
    // The main click stays dry; the send click, one block later, comes again 1,600 frames on.
    EXPECT_GT(found[2].first, found[0].first + 2000);
    EXPECT_EQ(found[4].first, found[2].first + 3200);
    EXPECT_EQ(found[4].second, scaled(found[2].second, 128));
}

// In mono output with source 2 the block was packed to mono before the echo, which then ran
// over the packed area: the echo now runs on the stereo layout and the block is packed after.
TEST(SynthEcho, MonoWithSourceTwoIsTheLeftSideOfStereo) {
    const std::map<int, Bytes> song{{0, {0x7C, 128, 64, 100, 0, 2, 0x24, 10, 0xFF}}, {1, {0x7B, 1, 0x75, 1, 0x24, 10, 0xFF}}};
    Rig stereo(song, {0, 2, 1}, {{0, clickVoice()}});
    Rig mono(song, {0, 1, 1}, {{0, clickVoice()}});
    const auto both = render(stereo, 4);
    std::vector<std::int16_t> left;
    // The even indices of the stereo output are the left side.
    for (std::size_t i = 0; i < both.size(); i += 2) left.push_back(both[i]);
    const auto packed = render(mono, 4);
    EXPECT_EQ(packed, left);
    EXPECT_GE(nonZero(packed).size(), 4u);
}

// Builds 0x7D with unit, tap, gain, feedback, the delay as two little-endian bytes, steps,
// interval, delta and phase, each cut to one byte.
Bytes chorusTap(int unit, int tap, int gain, int feedback, int delay, int steps, int interval, int delta, int phase) {
    return {0x7D, static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(tap), static_cast<std::uint8_t>(gain),
            static_cast<std::uint8_t>(feedback), static_cast<std::uint8_t>(delay), static_cast<std::uint8_t>(delay >> 8),
            static_cast<std::uint8_t>(steps), static_cast<std::uint8_t>(interval), static_cast<std::uint8_t>(delta),
            static_cast<std::uint8_t>(phase)};
}

// The note lasts 200 ticks, longer than any test here renders, so the voice sounds to the end.
Bytes withNote(Bytes events) {
    events.insert(events.end(), {0x24, 200, 0xFF});
    return events;
}

TEST(SynthChorus, TapZeroWritesItsLineWithFeedback) {
    // A constant input: the line holds (left >> 1) + (right >> 1); with feedback 128 it settles
    // at twice that (w = x + w / 2).
    Rig dry({{0, withNote({})}}, {0, 2, 0}, {{0, dcVoice()}});
    // This is the settled dry level. Both sides are equal, so the line input is (x >> 1) + (x >>
    // 1).
    const int x = render(dry, 2)[4000];
    const int mid = (x >> 1) * 2;
    Rig plain({{0, withNote(chorusTap(0, 0, 100, 0, 10, 2, 144, 1, 0))}}, {0, 2, 2}, {{0, dcVoice()}});
    render(plain, 3);
    // Unit 0's line is the third 4096-sample stretch of the delay memory; unit 1 uses the fourth.
    const auto line = plain.engine.effects().delayMemory().subspan(2 * 4096, 4096);
    EXPECT_EQ(line[100], mid);
    EXPECT_EQ(line[4000], mid);

    Rig fed({{0, withNote(chorusTap(0, 0, 100, 128, 10, 2, 144, 1, 0))}}, {0, 2, 2}, {{0, dcVoice()}});
    render(fed, 30);
    const auto settled = fed.engine.effects().delayMemory().subspan(2 * 4096, 4096);
    // Feedback 128 adds half of what the line held, so w = x + w / 2, which converges to 2x.
    // Thirty blocks bring it within 2%.
    EXPECT_NEAR(settled[2000], 2 * mid, 2 * mid / 50);
}

TEST(SynthChorus, LineRepeatsEvery4095Samples) {
    Rig rig({{1, withNote(chorusTap(1, 0, 100, 60, 10, 2, 144, 1, 0))}}, {0, 2, 2});
    for (int block = 0; block < 5; ++block) {
        rig.tick();
        const auto line = rig.engine.effects().delayMemory().subspan(3 * 4096, 4096);
        if (block > 0) {
            // The last slot mirrors the first because the line wraps after 4095 samples.
            EXPECT_EQ(line[0], line[4095]) << block;
        }
    }
    // Shows the line was written, so the equality above is not only between zeros.
    EXPECT_NE(rig.engine.effects().delayMemory()[3 * 4096 + 1000], 0);
}

TEST(SynthChorus, ReadRateTurnsWhereStepsIntervalAndDeltaSay) {
    // Interval 128 x 16 frames = one block: the rate changes by delta after each block's last
    // frame; 4 steps (2 before the first turn).
    Rig rig({{0, withNote(chorusTap(0, 0, 100, 0, 0, 4, 128, 3, 0))}}, {0, 2, 2});
    const ChorusTap& tap = rig.engine.effects().chorusUnit(0).taps[0];
    // Delay 0 starts the read position at the line start, 2 x 4096.
    EXPECT_EQ(tap.readPosition, 2u * 4096);
    // Starting from 0x100, delta 3 goes up two steps, down four and up four, a triangle between
    // 0xFA and 0x106.
    const std::uint16_t rates[] = {0x103, 0x106, 0x103, 0x100, 0xFD, 0xFA, 0xFD, 0x100, 0x103};
    std::uint32_t advanced = 0;
    std::uint16_t rate = 0x100;
    for (std::uint16_t expected : rates) {
        rig.tick();
        // Each block moves by the rate it started with: 2048 x 0x100 / 256 = 2048, then 2048 x
        // 0x103 / 256 = 2072. Because 2048 is a multiple of 256, no fraction is left over.
        advanced += 2048u * rate / 256;  // every rate here moves a whole number of samples a block
        rate = expected;
        EXPECT_EQ(tap.rate, expected);
        // Positions wrap at the 4095-sample line length.
        EXPECT_EQ(tap.readPosition - 2u * 4096, advanced % 4095);
        EXPECT_EQ(tap.readFraction, 0);
    }
}

TEST(SynthChorus, PhaseBitsInvertASideExceptInMono) {
    Rig dry({{0, withNote({})}}, {0, 2, 0}, {{0, dcVoice()}});
    const int x = render(dry, 3)[10000];
    std::vector<std::int16_t> phaseZero;
    for (int phase = 0; phase < 4; ++phase) {
        Rig rig({{0, withNote(chorusTap(0, 0, 200, 0, 10, 2, 144, 1, phase))}}, {0, 2, 2}, {{0, dcVoice()}});
        const auto out = render(rig, 3);
        if (phase == 0) phaseZero = out;
        // Starts at the third block, once voice and line are steady, and steps over left-right
        // pairs.
        for (std::size_t i = 2 * 2 * 2048; i < out.size(); i += 2) {
            const int left = out[i], right = out[i + 1];
            if (phase == 0 || phase == 3) {
                ASSERT_EQ(left, right) << phase;
            } else {
                // An inverted side adds ~o = -o - 1, so the two sides sum to 2x - 1.
                ASSERT_EQ(left + right, 2 * x - 1) << phase << " at " << i;  // x + o and x + ~o
            }
        }
        // The last left sample differs from the dry level, so the tap is heard at every phase.
        EXPECT_NE(out[out.size() - 2], x) << phase;
    }
    Rig mono({{0, withNote(chorusTap(0, 0, 200, 0, 10, 2, 144, 1, 3))}}, {0, 1, 2}, {{0, dcVoice()}});
    // Mono clears the left inversion, so phase 3 in mono matches the left side of phase 0 in
    // stereo.
    EXPECT_EQ(mono.engine.effects().chorusUnit(0).taps[0].leftMask, 0);
    const auto packed = render(mono, 3);
    for (std::size_t i = 0; i < packed.size(); ++i) ASSERT_EQ(packed[i], phaseZero[2 * i]) << i;
}

TEST(SynthChorus, TapsOneToSevenReadWithoutWriting) {
    Rig dry({{0, withNote({})}}, {0, 2, 0});
    Rig readOnly({{0, withNote(chorusTap(0, 1, 200, 90, 30, 2, 144, 1, 0))}}, {0, 2, 2});
    // With only tap 1 set, nothing writes the line: the output stays dry and the memory stays
    // zero.
    EXPECT_EQ(render(readOnly, 3), render(dry, 3)) << "an unwritten line adds nothing";
    for (std::int16_t s : readOnly.engine.effects().delayMemory()) ASSERT_EQ(s, 0);

    Bytes allTaps = chorusTap(0, 0, 100, 60, 10, 2, 144, 1, 0);
    for (int t = 1; t < 8; ++t) {
        const Bytes tap = chorusTap(0, t, 30 * t, 90, 40 * t, 2 * t, 20 * t, t, t % 4);
        allTaps.insert(allTaps.end(), tap.begin(), tap.end());
    }
    Rig first({{0, withNote(chorusTap(0, 0, 100, 60, 10, 2, 144, 1, 0))}}, {0, 2, 2});
    Rig eight({{0, withNote(allTaps)}}, {0, 2, 2});
    const auto a = render(first, 3), b = render(eight, 3);
    EXPECT_NE(a, b);
    const auto lineA = first.engine.effects().delayMemory(), lineB = eight.engine.effects().delayMemory();
    // The extra taps change what is heard but not the memory, which only tap 0 writes.
    EXPECT_TRUE(std::equal(lineA.begin(), lineA.end(), lineB.begin()));
}

TEST(SynthEffects, HostileOperandsStayInsideTheDelayMemory) {
    for (int rateIndex : {0, 4}) {
        for (int effect : {1, 2}) {
            for (int channels : {1, 2}) {
                for (std::uint16_t delay : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{65535}}) {
                    for (int source : {0, 1, 2}) {
                        // Maximal echo gain and feedback for each delay and source, with the
                        // channel also sent.
                        Bytes events{0x7B, 1, 0x7C, 255, 255, static_cast<std::uint8_t>(delay), static_cast<std::uint8_t>(delay >> 8),
                                     static_cast<std::uint8_t>(source), 0xE6, 1, static_cast<std::uint8_t>(source), 0};
                        for (int unit = 0; unit < 2; ++unit) {
                            for (int tap = 0; tap < 8; ++tap) {
                                // Every tap of both units gets maximal operands, with the interval
                                // alternating between 255 and 0.
                                const Bytes t = chorusTap(unit, tap, 255, 255, delay, 255, tap % 2 ? 0 : 255, 255, 3);
                                events.insert(events.end(), t.begin(), t.end());
                            }
                        }
                        Rig rig({{0, withNote(events)}, {1, withNote({})}}, {rateIndex, channels, effect});
                        const EffectUnits& fx = rig.engine.effects();
                        for (int block = 0; block < 3; ++block) {
                            rig.tick();
                            const EchoUnit& echo = fx.echoUnit();
                            // After every block, the echo length stays within its cap and, while
                            // the echo is on, its position stays inside that length. Each chorus
                            // write and read position stays inside its line, and each line end
                            // stays inside the delay memory.
                            ASSERT_LE(echo.length, EffectUnits::kMaxEchoLength);
                            if (echo.gain != 0) {
                                ASSERT_LT(echo.position, echo.length);
                            }
                            for (int unit = 0; unit < 2; ++unit) {
                                const ChorusUnit& u = fx.chorusUnit(unit);
                                ASSERT_GE(u.writePosition, u.lineStart);
                                ASSERT_LT(u.writePosition, u.lineEnd);
                                ASSERT_LE(u.lineEnd, EffectUnits::kDelaySamples);
                                for (const ChorusTap& tap : u.taps) {
                                    ASSERT_GE(tap.readPosition, u.lineStart);
                                    ASSERT_LT(tap.readPosition, tap.readEnd);
                                    // The read end may not pass the line end.
                                    ASSERT_LT(tap.readEnd + 1, u.lineEnd + 1);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace synth::testing
