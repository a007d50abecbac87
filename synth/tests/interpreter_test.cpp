// Byte streams of the event language, stepped one tick per rendered block.

#include "synth/tests/engine_rig.h"

#include <gtest/gtest.h>

using namespace synth;
using namespace synth::testing;
using namespace synth::channel_flags;

namespace {

// Negative values give two's-complement bytes. For -300, which is 0xFED4 in 16 bits, lo gives 0xD4
// and hi gives 0xFE.
constexpr std::uint8_t lo(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
constexpr std::uint8_t hi(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

const EngineTables& tables() { return EngineTables::get(); }

}  // namespace

TEST(SynthEventLanguage, NotesTakeTheirLengthOrTheDefault) {
    struct Case {
        const char* what;
        Bytes stream;
        std::uint16_t wait;
        int endTick;
    };
    // 0x85 takes the default length 48, and 0x6A 0x07 changes that default to 7. A rest right
    // after a note is folded into the note's wait: 48 + 24 = 72. Only one rest is absorbed, so in
    // the last case the second rest adds 16 more ticks: 72 + 16 = 88.
    const Case cases[] = {
        {"default length", {0x85, 0xFF}, 48, 48},
        {"length byte", {0x05, 0x30, 0xFF}, 48, 48},
        {"rest with length", {0x75, 0x10, 0xFF}, 16, 16},
        {"rest default", {0xF5, 0xFF}, 48, 48},
        {"default length command", {0x6A, 0x07, 0x85, 0xFF}, 7, 7},
        {"absorbed rest", {0x05, 0x30, 0x75, 0x18, 0xFF}, 72, 72},
        {"absorbed default rest", {0x05, 0x30, 0xF5, 0xFF}, 96, 96},
        {"only one rest absorbed", {0x05, 0x30, 0x75, 0x18, 0x75, 0x10, 0xFF}, 72, 88},
    };
    for (const Case& c : cases) {
        Rig rig({{0, c.stream}});
        // wait is read right after the rig is built, so building it already runs the first event.
        EXPECT_EQ(rig.ch().wait, c.wait) << c.what;
        EXPECT_EQ(rig.ticksUntilEnded(0, 200), c.endTick) << c.what;
    }
}

TEST(SynthEventLanguage, NoteOfLengthZeroWaits65536Ticks) {
    Rig rig({{0, {0x05, 0x00, 0xFF}}});
    EXPECT_EQ(rig.ch().wait, 0);
    rig.tick();
    // A zero length makes the countdown wrap from 0 to 0xFFFF on the first tick, giving 65536
    // ticks in all.
    EXPECT_EQ(rig.ch().wait, 0xFFFF);
}

TEST(SynthEventLanguage, NoteStepComesFromTheRateRow) {
    Rig rig({{0, {0x05, 0x30, 0xFF}}});
    EXPECT_EQ(rig.ch().baseStep, tables().step(0, 0, 5));
    EXPECT_EQ(rig.ch().step, rig.ch().baseStep);
    Rig shifted({{0, {0x7F, 0x02, 0x2A, 0x30, 0xFF}}});
    // Command 0x7F with operand 2 shifts the step of note 42 right by 2, a quarter of the
    // unshifted step.
    EXPECT_EQ(shifted.ch().baseStep, tables().step(0, 0, 42) >> 2);
}

TEST(SynthEventLanguage, AbsorbedRestKeepsTheReleaseWhereTheNoteEnds) {
    Rig rig({{0, {0x05, 0x30, 0x75, 0x18, 0xFF}}});
    // A 48-tick note absorbs a 24-tick rest and waits 72 ticks, so the gate point 24 is reached
    // after 72 - 24 = 48 ticks. The release therefore starts on tick 48, where the note itself
    // ends.
    EXPECT_EQ(rig.ch().gatePoint, 24);
    rig.ticks(47);
    EXPECT_TRUE(rig.ch().flags & kBeforeRelease);
    rig.tick();
    EXPECT_FALSE(rig.ch().flags & kBeforeRelease);
    EXPECT_EQ(rig.ch().segment, 5);
}

TEST(SynthEventLanguage, Transposition) {
    struct Case {
        Bytes prefix;
        int note;
        int expected;
    };
    // Each fold moves the transposition by a whole number of octaves, so the pitch class stays the
    // same. 180 and 84 are both 0 mod 12, and 110 and 86 are both 2 mod 12.
    const Case cases[] = {
        {{0x66, 12}, 5, 17},
        {{0x66, lo(-12)}, 5, 5},      // -7 folds up an octave
        {{0x66, 100}, 80, 84},        // 180 folds down to 84
        {{0x66, 90, 0x67, 20}, 0, 86},    // 110 is brought to 86
        {{0x66, lo(-90), 0x67, lo(-20)}, 90, 4},  // -110 is brought to -86
    };
    for (const Case& c : cases) {
        Bytes stream = c.prefix;
        stream.insert(stream.end(), {static_cast<std::uint8_t>(c.note), 0x10, 0xFF});
        Rig rig({{0, stream}});
        EXPECT_EQ(rig.ch().baseStep, tables().step(0, 0, c.expected)) << "note " << c.note;
    }
}

TEST(SynthEventLanguage, LoopsRunTheirPasses) {
    struct Case {
        const char* what;
        Bytes stream;
        int endTick;
    };
    // Worked totals: a break on the last of three passes plays 3 + 3 + 1 = 7 ticks. Nested loops
    // run 2 × 3 passes for 6 ticks. A phrase that plays where it stands and then once more when
    // called gives 2 + 2 + 5 = 9 ticks.
    const Case cases[] = {
        {"three passes", {0x60, 3, 0x05, 1, 0x61, 0xFF}, 3},
        {"count 0 is 256", {0x60, 0, 0x05, 1, 0x61, 0xFF}, 256},
        {"nested", {0x60, 2, 0x60, 3, 0x05, 1, 0x61, 0x61, 0xFF}, 6},
        {"break on the last pass", {0x60, 3, 0x05, 1, 0x62, 0x05, 2, 0x61, 0xFF}, 7},
        {"end without start", {0x61, 0x05, 1, 0xFF}, 1},
        {"break without loop", {0x62, 0x05, 1, 0xFF}, 1},
        // The 17th nested start is not run; its count byte is read as the next event.
        {"seventeen deep",
         {0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1,
          0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 1, 0x60, 0x05, 2, 0xFF},
         2},
        {"phrase plays where it stands and when called", {0x63, 0x05, 2, 0x64, 0x65, 0x05, 5, 0xFF}, 9},
        {"phrase call without a phrase", {0x65, 0x05, 3, 0xFF}, 3},
        {"text is skipped", {0xFD, 3, 0x05, 0x05, 0x05, 0xFE, 2, 0xFB, 48, 0, 4, 4, 0x05, 3, 0xFF}, 3},
        {"commands without effect", {0x69, 1, 0x6B, 2, 0xE9, 0xF0, 0xFA, 0xFC, 9, 0x74, 0x05, 3, 0xFF}, 3},
    };
    for (const Case& c : cases) {
        Rig rig({{0, c.stream}});
        EXPECT_EQ(rig.ticksUntilEnded(0, 400), c.endTick) << c.what;
    }
}

TEST(SynthEventLanguage, EndCommandReturnsToTheRepeatPointAndCountsPasses) {
    // 0x79 marks the repeat point after the first note. ticks returns the number of returns to it
    // so far: on ticks 3, 5 and 7 the two-tick note ends and the stream goes back, giving 3 after
    // seven ticks.
    Rig rig({{0, {0x05, 1, 0x79, 0x05, 2, 0xFF}}});
    EXPECT_EQ(rig.ticks(1), 0);
    EXPECT_EQ(rig.ticks(2), 1);  // tick 3: the end command returns to the repeat point
    EXPECT_EQ(rig.ticks(4), 3);
    EXPECT_FALSE(rig.ch().ended);
}

// Streams that lead back to themselves without a note or rest once never finished their tick.
TEST(SynthEventLanguage, SelfLoopingStreamsEnd) {
    const Bytes cases[] = {
        {0x79, 0xFF},
        {0x63, 0x65},
        {0x05, 2, 0x79, 0x60, 5, 0x61, 0xFF},
        {0x60, 0, 0x60, 0, 0x60, 0, 0x61, 0x61, 0x61, 0x05, 1, 0xFF},
    };
    for (const Bytes& stream : cases) {
        // A second channel with a plain note checks that ending a stuck channel does not stop the
        // others.
        Rig rig({{0, stream}, {1, {0x05, 10, 0xFF}}});
        const int ended = rig.ticksUntilEnded(0, 5);
        EXPECT_LE(ended, 3) << "stream starting " << int(stream[0]);
        EXPECT_FALSE(rig.ch(1).ended);  // the other channel plays on
    }
    Rig alone({{0, {0x79, 0xFF}}});
    EXPECT_TRUE(alone.ch().ended);
    // When the only channel has ended, tick reports -1.
    EXPECT_EQ(alone.tick(), -1);
}

TEST(SynthEventLanguage, ReadingPastTheSongEndsTheChannel) {
    Rig cut({{0, Bytes{0x05}}});  // the length byte is missing at the end of the file
    EXPECT_TRUE(cut.ch().ended);
    Rig noEnd({{0, {0x05, 2}}});
    EXPECT_EQ(noEnd.ticksUntilEnded(0, 10), 2);
    // The echo command is cut short by the end of the data. The channel still ends on tick 2, and
    // the echo gain stays 0 because the partly read command is not applied.
    Rig operand({{0, {0x05, 2, 0x7C, 10, 1}}});  // echo command missing its operands
    EXPECT_EQ(operand.ticksUntilEnded(0, 10), 2);
    EXPECT_EQ(operand.engine.effects().echo().gain, 0);
}

// Out-of-range operands once indexed fixed records; they are now read and dropped, and the
// stream stays in step.
TEST(SynthEventLanguage, OutOfRangeOperandsKeepTheStreamInStep) {
    struct Case {
        const char* what;
        Bytes prefix;
    };
    // The 0xE7 header is followed by twelve three-byte groups and a closing zero byte.
    Bytes manyGroups = {0xE7, 2, 0x10};
    for (int i = 0; i < 12; ++i) manyGroups.insert(manyGroups.end(), {1, 0x00, 0x01});
    manyGroups.push_back(0);
    const Case cases[] = {
        {"envelope parameters past the ceiling and shift", {0x78, 5, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"envelope sub without operands", {0x78, 0x0A}},
        {"chorus unit 9 tap 9", {0x7D, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"chorus tap 8", {0x7D, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"chorus input unit 7", {0xE6, 7, 1, 0}},
        {"volume envelope with twelve groups", manyGroups},
        {"echo off", {0x7C, 0}},
        {"echo on", {0x7C, 200, 100, 250, 0, 0}},
        {"oscillator off", {0x76, 0, 0}},
        {"sweep off", {0xE0, 0, 0}},
        {"sweep on", {0xE0, 3, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes stream = c.prefix;
        stream.insert(stream.end(), {0x05, 7, 0xFF});
        Rig rig({{0, stream}});
        EXPECT_FALSE(rig.ch().ended) << c.what;
        // If every operand is consumed, the trailing note is the next event read, so the channel
        // waits exactly 7 ticks.
        EXPECT_EQ(rig.ch().wait, 7) << c.what;
    }
    // 0x78 writes ten values starting at parameter 5. Indexes 5 to 9 are stored and the rest are
    // read and dropped; the value 0x80 at index 9 leaves that parameter unchanged.
    Rig params({{0, {0x78, 5, 10, 1, 2, 3, 4, 0x80, 6, 7, 8, 9, 10, 0x05, 7}}});
    const auto& p = params.ch().envelopeParams;
    EXPECT_EQ(p[5], 1);
    EXPECT_EQ(p[8], 4);
    EXPECT_EQ(p[9], 0);  // 0x80 keeps the parameter
    // The first chorus command, with unit 9 and tap 9, is dropped whole. The second sets tap 2 of
    // unit 1 to gain 50, which shows the stream stayed aligned between them.
    Rig chorus({{0, {0x7D, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0x7D, 1, 2, 50, 0, 10, 0, 4, 1, 1, 3, 0x05, 7}}});
    EXPECT_TRUE(chorus.engine.effects().chorus(1).enabled);
    EXPECT_EQ(chorus.engine.effects().chorus(1).taps[2].gain, 50);
    Rig groups({{0, manyGroups}});
    EXPECT_EQ(groups.ch().volumeEnvelope.groups[9].ticks, 0);
}

TEST(SynthEventLanguage, GatePointFromRatioAddAndMinimum) {
    struct Case {
        int q, add, min, length;
        std::uint16_t gate;
    };
    // Traced with length 32: q 16 gives a gate at 16, q 8 gives 24 and q 32 gives 0, and an add of
    // 4 moves the q-16 gate to 20. In the last row q is 0, min is 5 and length is 200, giving 195.
    const Case cases[] = {
        {32, 0, 0, 32, 0},
        {16, 0, 0, 32, 16},
        {16, 4, 0, 32, 20},
        {8, 0, 0, 32, 24},
        {16, 0, 250, 32, 0},   // G + min overflows a byte: length - min, at least 0
        {16, 0, 10, 32, 16},
        {32, 40, 0, 32, 32},   // G not below the length
        {32, 40, 5, 32, 27},
        {0, 0, 0, 200, 200 - 5},  // q 0: G = length, not below it, so length - min... with min 5
    };
    for (const Case& c : cases) {
        // The q-0 row always uses a minimum of 5, whatever its min field holds.
        const int min = c.q == 0 ? 5 : c.min;
        Rig rig({{0, {0xE1, lo(c.q), 0x72, lo(c.add), lo(min), 0x05, lo(c.length), 0xFF}}});
        EXPECT_EQ(rig.ch().gatePoint, c.gate) << "q " << c.q << " add " << c.add << " min " << min;
    }
}

TEST(SynthEventLanguage, GateReleasesTheNote) {
    Rig rig({{0, {0xE1, 16, 0x05, 32, 0xFF}}});
    // The gate point is 16 of a 32-tick note, so the note is still held after 15 ticks and
    // released on tick 16.
    rig.ticks(15);
    EXPECT_TRUE(rig.ch().flags & kBeforeRelease);
    EXPECT_NE(rig.ch().segment, 5);
    rig.tick();
    EXPECT_FALSE(rig.ch().flags & kBeforeRelease);
    EXPECT_EQ(rig.ch().segment, 5);
    EXPECT_EQ(rig.ch().segmentPeriod, 4u * 16);  // release rate 0x5C
}

TEST(SynthEventLanguage, DampFadesTheTailOneTickBeforeTheEnd) {
    Rig rig({{0, {0x05, 4, 0xFF}}});
    rig.ticks(2);
    EXPECT_TRUE(rig.ch().flags & kBeforeRelease);
    // After three ticks of a four-tick note, 1 tick is left. This is the damp point, where the
    // tail fades with step change 2 over up to 255 steps.
    rig.tick();  // wait 1: the damp point
    EXPECT_FALSE(rig.ch().flags & kBeforeRelease);
    EXPECT_EQ(rig.ch().stepChange, 2);
    EXPECT_EQ(rig.ch().stepsLeft, 255);
    EXPECT_EQ(rig.ch().segmentPeriod, 16u);  // one tick unit
    EXPECT_EQ((rig.ch().level >> 8) % 2, 0);
}

TEST(SynthEventLanguage, DampAtTheGatePointWins) {
    // 0x7A 2 puts the damp point at 2, the same as the q-16 gate point of a 4-tick note. When both
    // fall on the same tick the damp is applied and no release segment starts.
    Rig rig({{0, {0x7A, 2, 0xE1, 16, 0x05, 4, 0xFF}}});
    EXPECT_EQ(rig.ch().gatePoint, 2);
    rig.ticks(2);
    EXPECT_EQ(rig.ch().stepChange, 2);
    EXPECT_NE(rig.ch().segment, 5);  // no release
}

TEST(SynthEventLanguage, RestKeepsTheDampPointForTheStillSoundingTail) {
    // Slow release (rate 0), a quarter gate, no damp during the note, then a rest.
    Rig rig({{0, {0x78, 7, 1, 0x00, 0xE1, 8, 0x7A, 200, 0x05, 8, 0x7A, 1, 0x75, 4, 0x05, 2, 0xFF}}});
    rig.ticks(2);
    EXPECT_EQ(rig.ch().segment, 5);
    EXPECT_EQ(rig.ch().stepChange, 1);
    rig.ticks(8);  // tick 10: the rest has run two of its four ticks
    EXPECT_EQ(rig.ch().gatePoint, kNoPoint);
    EXPECT_EQ(rig.ch().dampPoint, 1);
    EXPECT_EQ(rig.ch().stepChange, 1);
    EXPECT_NE(rig.ch().level, 0);
    rig.tick();  // tick 11: one tick before the next note
    EXPECT_EQ(rig.ch().stepChange, 2);
}

TEST(SynthEventLanguage, TiedNoteOnlyChangesThePitch) {
    Rig rig({{0, {0x05, 4, 0x74, 0x07, 4, 0xFF}}});
    rig.ticks(3);
    // Just before a tied note the tie flag is set and the note is still held, because no damp is
    // applied ahead of a tie.
    EXPECT_TRUE(rig.ch().flags & kTiePending);
    EXPECT_TRUE(rig.ch().flags & kBeforeRelease);  // no damp before a tie
    rig.tick();  // the tied note
    EXPECT_EQ(rig.ch().baseStep, tables().step(0, 0, 7));
    EXPECT_FALSE(rig.ch().flags & kTiePending);
    EXPECT_TRUE(rig.ch().flags & kBeforeRelease);
    EXPECT_EQ(rig.ch().level, 248 << 8);  // the envelope went on: 8192 frames of decay
    EXPECT_NE(rig.ch().samplePosition, std::uint64_t{rig.ch().step});  // not started over
    Rig untied({{0, {0x05, 4, 0x07, 4, 0xFF}}});
    untied.ticks(4);
    // A fresh note starts at level 0xFE00 with its sample position one frame in, unlike the tied
    // note, which keeps its envelope and position.
    EXPECT_EQ(untied.ch().level, 0xFE00);  // restarted: no attack at full start level
    EXPECT_EQ(untied.ch().samplePosition, std::uint64_t{untied.ch().step});  // one frame in
}

TEST(SynthEventLanguage, PitchOscillatorSwingsAroundTheNote) {
    // cycle 4, speed 1, delay 2, step 10.
    Rig rig({{0, {0x76, 4, 0, 1, 2, 10, 0, 0x05, 100, 0xFF}}});
    // For two delay ticks the value is 0. It then moves 10 per tick, turning at ±20, so a full
    // swing takes 8 ticks. The step is scaled by (0x1000 + value) / 0x1000, so a value of 20
    // raises it by 20/4096.
    const std::int16_t expected[] = {0, 0, 10, 20, 10, 0, -10, -20, -10, 0, 10, 20};
    const std::uint32_t base = rig.ch().baseStep;
    for (std::int16_t value : expected) {
        rig.tick();
        EXPECT_EQ(rig.ch().oscillators[0].value, value);
        EXPECT_EQ(rig.ch().step, static_cast<std::uint32_t>((std::uint64_t{base} * static_cast<std::uint32_t>(0x1000 + value)) >> 12));
    }
}

TEST(SynthEventLanguage, SecondOscillatorAndDetuneAdd) {
    Rig rig({{0, {0x76, 0xFF, 0xFF, 1, 0, 5, 0, 0xE8, 0xFF, 0xFF, 1, 0, 3, 0, 0x77, lo(-2), 0x05, 100, 0xFF}}});
    rig.ticks(2);
    const std::uint32_t base = rig.ch().baseStep;
    EXPECT_EQ(rig.ch().oscillators[0].value, 10);
    EXPECT_EQ(rig.ch().oscillators[1].value, 6);
    // Both oscillator values and the detune add before scaling: 10 + 6 - 2 = 14.
    EXPECT_EQ(rig.ch().step, (base * std::uint64_t{0x1000 + 14}) >> 12);
    // 0x7E takes a 16-bit little-endian detune, here bytes D4 FE for -300.
    Rig wide({{0, {0x7E, lo(-300), hi(-300), 0x05, 100, 0xFF}}});
    EXPECT_EQ(wide.ch().detune, -300);
    wide.tick();
    EXPECT_EQ(wide.ch().step, (wide.ch().baseStep * std::uint64_t{0x1000 - 300}) >> 12);
}

TEST(SynthEventLanguage, PitchSweepRisesAndTurnsAtItsLimit) {
    // Count 4, delta 0x10000: limit 0x20000.
    Rig rig({{0, {0xE0, 4, 0, 0x00, 0x00, 0x01, 0x00, 0x05, 100, 0xFF}}});
    // The accumulator moves 0x10000 per tick and turns around at ±0x20000, so its high half runs
    // 1, 2, 1, 0, -1, -2 and back.
    const int expected[] = {1, 2, 1, 0, -1, -2, -1, 0, 1, 2};
    for (int offset : expected) {
        rig.tick();
        EXPECT_EQ(rig.ch().sweep.accumulator >> 16, offset);
    }
    Rig falling({{0, {0xE3, 3, 0xE4, 2, 0x05, 100, 0xFF}}});  // limit 3 * 0x20000 / 2
    const int fallingExpected[] = {2, 3, 1, -1, -3, -1};
    for (int offset : fallingExpected) {
        falling.tick();
        EXPECT_EQ(falling.ch().sweep.accumulator >> 16, offset);
    }
    Rig off({{0, {0xE3, 3, 0xE4, 2, 0xE5, 0x05, 100, 0xFF}}});
    off.ticks(3);
    // 0xE5 turns the sweep off, so the accumulator stays 0 and the step equals the base step.
    EXPECT_EQ(off.ch().sweep.accumulator, 0);
    EXPECT_EQ(off.ch().step, off.ch().baseStep);
}

TEST(SynthEventLanguage, VolumeEnvelopeModes) {
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<int> offsets;  // volume offset (high byte of the value) after each tick
    };
    const Case cases[] = {
        {"mode 2 restarts every note", {0xE7, 2, 0x00, 2, 0x00, 0x01, 0, 0x05, 3, 0x05, 3, 0xFF}, {1, 2, 0, 1, 2}},
        {"mode 1 shapes the next note only", {0xE7, 1, 0x00, 1, 0x00, 0x01, 0, 0x05, 3, 0x05, 3, 0xFF}, {1, 1, 0, 0, 0}},
        {"mode 3 runs once across notes", {0xE7, 3, 0x00, 2, 0x00, 0x01, 0, 0x05, 2, 0x05, 2, 0x05, 2, 0xFF}, {1, 2, 2, 0, 0}},
        {"start value", {0xE7, 2, 0x05, 1, 0x00, 0xFF, 0, 0x05, 4, 0xFF}, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        Rig rig({{0, c.stream}});
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            rig.tick();
            // The high byte of the 16-bit envelope value is read as a signed volume offset.
            EXPECT_EQ(static_cast<std::int8_t>(static_cast<std::uint16_t>(rig.ch().volumeEnvelope.value) >> 8),
                      c.offsets[i])
                << c.what << " tick " << i + 1;
        }
    }
    Rig scale({{0, {0xE7, 2, 0x00, 2, 0x00, 0x01, 0, 0x05, 10, 0xFF}}});
    scale.ticks(2);
    // The offset 2 is added to the default volume 0x6F before scaling: 2 × 113 - 18 = 208.
    EXPECT_EQ(scale.ch().leftScale, 2 * (0x6F + 2) - 18);
}

TEST(SynthEventLanguage, VolumeCommands) {
    struct Case {
        Bytes prefix;
        std::uint8_t volume;
    };
    const Case cases[] = {
        {{0x6D, 0x40}, 0x40},
        {{0x6D, 0x80, 0x6E, 0x10}, 0x87},
        {{0x6D, 0x80, 0x6E, 0x90}, 0x10},  // the 8-bit sum wraps
        {{0x6D, 0x10, 0x6F, 0x20}, 0},
        {{0x6D, 0x30, 0x6F, 0x10}, 0x20},
    };
    // Worked scale values: volume 0x40 gives 2 × 64 - 18 = 110, volume 0x87 (135) gives 252, and
    // volume 0 gives -18, which is clamped to 0.
    for (const Case& c : cases) {
        Bytes stream = c.prefix;
        stream.insert(stream.end(), {0x05, 4, 0xFF});
        Rig rig({{0, stream}});
        EXPECT_EQ(rig.ch().volume, c.volume);
        const int x = c.volume;
        EXPECT_EQ(rig.ch().leftScale, std::max(2 * std::min(x, 135) - 18, 0));
    }
}

TEST(SynthEventLanguage, PanInStereoAndMono) {
    Rig stereo({{0, {0x70, 20, 0x68, 5, 0x05, 10, 0xFF}}});
    // 0x70 20 sets the pan and 0x68 5 adds to it, giving 25. The left scale is then 2 × (0x6F -
    // 25) - 18 = 154, and the right scale stays at its cap of 2 × 135 - 18 = 252.
    EXPECT_EQ(stereo.ch().pan, 25);
    EXPECT_EQ(stereo.ch().leftScale, 2 * (0x6F - 25) - 18);
    EXPECT_EQ(stereo.ch().rightScale, 2 * 135 - 18);
    EXPECT_LT(stereo.ch().leftVolume, stereo.ch().rightVolume);
    Rig mono({{0, {0x70, 20, 0x68, 5, 0x05, 10, 0xFF}}}, EngineSetup{0, 1, 0});
    EXPECT_EQ(mono.ch().pan, 0);
    EXPECT_EQ(mono.ch().leftScale, mono.ch().rightScale);
    EXPECT_EQ(mono.ch().wait, 10);  // operands read
    Rig hard({{0, {0x70, 127, 0x05, 10, 0xFF}}});
    EXPECT_EQ(hard.ch().leftScale, 9);  // negative side: scale 9, silent
    EXPECT_EQ(hard.ch().leftVolume, 0u);
}

TEST(SynthEventLanguage, FadeEndsTheChannelOnThe509thTick) {
    // With a fade interval of 4, attenuation becomes 1 on tick 1 and rises by one every four
    // ticks, so it reaches 127 on tick 505. On tick 509 it would pass 127, so the channel ends and
    // attenuation is set to 0xFF.
    Rig rig({{0, {0x79, 0x05, 200, 0xFF}}});
    rig.engine.setFadeInterval(4);
    rig.tick();
    EXPECT_EQ(rig.ch().fadeAttenuation, 1);
    rig.ticks(4);
    EXPECT_EQ(rig.ch().fadeAttenuation, 2);
    rig.ticks(503);
    EXPECT_FALSE(rig.ch().ended);
    EXPECT_EQ(rig.ch().fadeAttenuation, 127);
    rig.tick();
    EXPECT_TRUE(rig.ch().ended);
    EXPECT_EQ(rig.ch().fadeAttenuation, 0xFF);
}

TEST(SynthEventLanguage, VoiceSelection) {
    VoiceSpec second = loopedVoice(square(32, 4));
    second.rateCode = 2;
    std::map<int, Bytes> voices = {{0, defaultVoiceFile()}, {1, buildWideVoice(second)}};
    // Slot 9 holds no voice, so the channel keeps slot 0.
    Rig empty({{0, {0x73, 9, 0x05, 4, 0xFF}}}, EngineSetup{}, voices);
    EXPECT_EQ(empty.ch().voiceSlot, 0);  // an empty slot keeps voice 0
    Rig picked({{0, {0x73, 1, 0x24, 4, 0xFF}}}, EngineSetup{}, voices);
    EXPECT_EQ(picked.ch().voiceSlot, 1);
    EXPECT_EQ(picked.ch().sampleEnd, 128u);
    EXPECT_EQ(picked.ch().baseStep, 0x8000u);  // a 22050 Hz voice, note 36, at 44100 Hz
    // With no voices loaded, a note makes no sound and sets no gate point. It still takes its four
    // ticks.
    Rig none({{0, {0x05, 4, 0xFF}}}, EngineSetup{}, {});
    EXPECT_EQ(none.ch().level, 0);
    EXPECT_EQ(none.ch().gatePoint, kNoPoint);  // the note is a rest
    EXPECT_EQ(none.ticksUntilEnded(0, 10), 4);
}

TEST(SynthEventLanguage, TempoCommandOnlyOnChannelZero) {
    Rig first({{0, {0x71, 64, 0, 0x05, 10, 0xFF}}, {1, {0x05, 10, 0xFF}}});
    // The 0x71 64 0 operands give 1024 frames per tick, down from the 2048 the rig starts with,
    // and the other channel takes the same value.
    EXPECT_EQ(first.engine.framesPerTick(), 1024);
    EXPECT_EQ(first.ch(1).framesToTick, 1024);
    Rig other({{0, {0x05, 10, 0xFF}}, {1, {0x71, 64, 0, 0x05, 10, 0xFF}}});
    EXPECT_EQ(other.engine.framesPerTick(), 2048);
    // A change in the middle of a block reaches the other channels at the same frame.
    Rig later({{0, {0x05, 1, 0x71, 64, 0, 0x05, 10, 0xFF}}, {1, {0x05, 20, 0xFF}}});
    later.tick();
    EXPECT_EQ(later.engine.framesPerTick(), 1024);
    EXPECT_EQ(later.ch(0).framesToTick, 1024);
    EXPECT_EQ(later.ch(1).framesToTick, 1024);
    later.tick();
    // Channel 1 runs one tick in the first block and two in the second, once ticks are 1024
    // frames: 20 - 1 - 2 = 17.
    EXPECT_EQ(later.ch(1).wait, 17);  // two ticks in the second block
}

TEST(SynthEventLanguage, EffectSendFollowsTheEffectSetting) {
    Rig off({{0, {0x7B, 1, 0x05, 4, 0xFF}}});
    // The send level given by 0x7B is applied only when the third setup field is on.
    EXPECT_EQ(off.ch().send, 0);
    Rig on({{0, {0x7B, 1, 0x05, 4, 0xFF}}}, EngineSetup{0, 2, 1});
    EXPECT_EQ(on.ch().send, 1);
}

TEST(SynthEventLanguage, EnvelopeSetsAndCeiling) {
    VoiceSpec spec = loopedVoice(sine(64, 4));
    spec.envelopeSelector = 0xFF;  // the built-in envelope until a set is chosen
    spec.envelopeSets[1] = {0x20, 0x50, 0x30, 0x02, 0x10, 0x01, 0x40, 0x50};
    spec.envelopeLimits[1] = {0x60, 2};
    spec.envelopeSets[3] = {0x7F, 0x5F, 0x28, 0x03, 0x00, 0x00, 0x5A, 0x5C};
    spec.envelopeLimits[3] = {0xFF, 0xFF};
    const std::map<int, Bytes> voices = {{0, buildWideVoice(spec)}};
    Rig set1({{0, {0x78, 0x11, 0x24, 4, 0xFF}}}, EngineSetup{}, voices);
    EXPECT_EQ(set1.ch().envelopeParams[0], 0x20);
    EXPECT_EQ(set1.ch().envelopeParams[8], 0x60);
    EXPECT_EQ(set1.ch().envelopeParams[9], 2);
    EXPECT_EQ(set1.ch().startLevel, 0x40);
    // (2 × (0x60 - 0x30) - 0x20) × 16 = 1024, and the set's shift of 2 makes it 4096.
    EXPECT_EQ(set1.ch().segments[1].period, (2u * (0x60 - 0x30) - 0x20) * 16 << 2);  // decay shifted by 2
    Rig own({{0, {0x78, 0x11, 0x78, 0x14, 0x24, 4, 0xFF}}}, EngineSetup{}, voices);
    EXPECT_EQ(own.ch().envelopeParams[8], 0x7F);  // back to the voice's own (built-in) envelope
    EXPECT_EQ(own.ch().startLevel, 0xFE);
    Rig defaults({{0, {0x78, 0x13, 0x24, 4, 0xFF}}}, EngineSetup{}, voices);
    EXPECT_EQ(defaults.ch().envelopeParams[8], 0x7F);  // 0xFF limits mean 0x7F and no shift
    EXPECT_EQ(defaults.ch().envelopeParams[9], 0);
    // The ceiling takes effect only when parameters are next written.
    Rig waiting({{0, {0x6C, 0x40, 0x24, 4, 0xFF}}}, EngineSetup{}, voices);
    // 0x6C changes the ceiling but leaves the current start level at 0xFE until a 0x78 command
    // writes the parameters again.
    EXPECT_EQ(waiting.ch().startLevel, 0xFE);
    Rig rebuilt({{0, {0x6C, 0x40, 0x78, 0, 0, 0x24, 4, 0xFF}}}, EngineSetup{}, voices);
    EXPECT_EQ(rebuilt.ch().startLevel, 0x80);
    EXPECT_EQ(rebuilt.ch().segment, 1);  // below the top: the attack runs
}
