/*
 * Tests the MIDI side of a line record: pitch-bend byte packing, a line's length and sounding time
 * in ticks, the value each curve type gives over time, and the bytes each Send function writes.
 * Line records come from `Line()` and curve blocks are written in place by `setCurve`, byte by
 * byte, as a file holds them. Curve type, resolution and doubles are read back from those bytes.
 * Several cases feed values no editor would write (NaN, infinite rates, tempo 0, gate above 100,
 * type 9) and check that the result stays in range.
 */
#include "composer/document/companion_midi.h"
#include "composer/document/tests/curve_fixture.h"
#include "composer/document/tests/player_fixture.h"
#include "platform/midi/recording_midi_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace qor;
using namespace qor::testing;

// The bend plus 8192 is split into two seven-bit halves, the high half in the upper byte and the
// low half in the lower. For example, 1 gives 8193, so 0x40 above and 0x01 below, which is 0x4001;
// -1 gives 8191, so 0x3F and 0x7F, which is 0x3F7F. Values outside -8192..8191 are limited before
// the split, so 9000 packs like 8191.
TEST(CompanionMidi, PitchBendBytesAreTwoSevenBitHalves) {
    struct Case { int bend; std::uint16_t bytes; };
    const Case cases[] = {
        {0, 0x4000}, {-8192, 0x0000}, {8191, 0x7F7F}, {1, 0x4001}, {-1, 0x3F7F},
        {9000, 0x7F7F}, {-30000, 0x0000},  // limited first
    };
    for (const Case& c : cases)
        EXPECT_EQ(PitchBendToBytes(c.bend), c.bytes) << c.bend;
}

// The ticks are the line's duration in ms divided by the period: a quarter note at tempo 120 is
// 500 ms, which is 250 ticks of 2 ms. The sounding part is the gate percentage of that duration,
// so 65 % of 500 ms is 325 ms. At 2 ms per tick, 162.5 ticks truncate to 162. A whole note at
// tempo 1 is 240000 ms, which checks that the count does not wrap at 16 bits.
TEST(CompanionMidi, LineLengthInTicksAndSoundingTicks) {
    struct Case { int kind; int tempo; int gate; int period; std::uint32_t ticks; std::uint32_t sounding; };
    const Case cases[] = {
        {kQuarterNote, 120, 65, 1, 500, 325},
        {kQuarterNote, 120, 65, 2, 250, 162},   // 324 ms: a whole tick of 2 ms
        {kQuarterNote, 120, 65, 5, 100, 65},
        {kWholeNote, 1, 100, 1, 240000, 240000},  // beyond 16 bits
        {kQuarterNote, 120, 250, 1, 500, 500},    // a gate above 100 % from a file sounds 100 %
        {kQuarterNote, 0, 65, 1, 0, 0},           // tempo 0 from a file: no division by zero
        {kQuarterRest, 120, 65, 5, 100, 65},
        {kBarLine, 120, 65, 1, 0, 0},
        {kQuarterNote, 120, 65, 0, 500, 325},     // a period below 1 counts as 1
    };
    for (const Case& c : cases) {
        // Each case builds a one-note line (note 60) with the case's gate and tempo.
        const LineRecord line = Line(c.kind, {60}, c.gate, c.tempo);
        EXPECT_EQ(LineLength(line, c.period), c.ticks) << c.kind << " " << c.tempo << " " << c.period;
        EXPECT_EQ(SoundingTicks(line, c.period), c.sounding) << c.kind << " " << c.tempo << " " << c.period;
    }
}

TEST(CompanionMidi, CurvesFollowTheirFormulaAndStayInRange) {
    // These plain fields are what each curve kind falls back to when no curve is set.
    LineRecord line = Line(kQuarterNote, {60});
    line.volume = 90;
    line.modulation = 12;
    line.pitchBend = -300;
    // No curve: the plain values.
    EXPECT_EQ(CurveValue(line, 0, kVolumeCurve), 90);
    EXPECT_EQ(CurveValue(line, 0, kModulationCurve), 12);
    EXPECT_EQ(CurveValue(line, 0, kPitchBendCurve), -300);

    // The position is the curve's ms offset before the line starts, so it adds to `ms`. The rate,
    // span and phase feed the curve's formula.
    struct Case { CurveKind which; int type; std::uint32_t position; double rate; int base; int span; double phase;
                  std::uint32_t ms; int expected; };
    // NaN and infinity imitate doubles read from a file; the cases expect the base alone for them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {kVolumeCurve, 1, 0, 0.1, 20, 0, 0, 100, 30},           // 20 + 0.1 x 100
        {kVolumeCurve, 1, 400, 0.1, 20, 0, 0, 100, 70},         // the line starts 400 ms into the curve
        {kVolumeCurve, 1, 0, -0.05, 20, 0, 0, 100, 15},         // -5 truncated toward zero: 20 - 5
        {kVolumeCurve, 1, 0, 1.0, 20, 0, 0, 1000, 127},         // limited to 127
        {kModulationCurve, 2, 0, 0.001, 0, 0, 0, 100, 10},      // 0.001 x 100 x 100
        {kModulationCurve, 3, 0, 0.01, 10, 100, 0, 100, 73},    // 10 + (1 - e^-1) x 100 = 73.2
        {kPitchBendCurve, 4, 0, M_PI / 200, 0, 8000, 0, 100, 8000},  // sin(pi/2) x 8000
        {kPitchBendCurve, 4, 0, M_PI / 200, 1000, 8000, 0, 100, 8191},  // limited to 8191
        {kPitchBendCurve, 1, 0, -100.0, 0, 0, 0, 1000, -8192},  // limited to -8192
        {kVolumeCurve, 1, 0, nan, 50, 0, 0, 10, 50},            // a NaN from a file: the base alone
        {kVolumeCurve, 4, 0, inf, 50, 60, 0, 10, 50},           // an infinite rate likewise
        {kVolumeCurve, 1, 0, 1e300, 50, 0, 0, 10, 127},         // huge values are limited
    };
    for (const Case& c : cases) {
        // Each case copies the curve-less line, so a block written by one case never reaches the
        // next.
        LineRecord l = line;
        // Every case uses resolution 20. Base and span are narrowed to 16 bits, as the block
        // stores them.
        setCurve(l, c.which, c.type, 20, c.position, c.rate, static_cast<std::int16_t>(c.base),
                 static_cast<std::int16_t>(c.span), c.phase);
        EXPECT_EQ(CurveType(l, c.which), c.type);
        // Type 3 at 100 ms with rate 0.01 gives 1 - e^-1 ≈ 0.632 of span 100 over base 10, which
        // is 73 after truncation. Type 4 with rate pi/200 reaches pi/2 at 100 ms, giving sin 1 ×
        // 8000.
        EXPECT_EQ(CurveValue(l, c.ms, c.which), c.expected) << "type " << c.type << " at " << c.ms;
    }
}

TEST(CompanionMidi, CurveTypesAndResolutionsFromAFileAreChecked) {
    LineRecord line = Line(kQuarterNote, {60});
    // An unknown type is read as no curve, so the value is the line's plain volume.
    setCurve(line, kVolumeCurve, 9, 0, 0, 1.0, 0, 0, 0);   // type 9 and resolution 0 never written
    EXPECT_EQ(CurveType(line, kVolumeCurve), 0);
    EXPECT_EQ(CurveValue(line, 50, kVolumeCurve), line.volume);
    // A stored resolution of 0 reads as 10 ms, so stepping through a curve never divides by zero.
    EXPECT_EQ(CurveResolutionMs(line, kVolumeCurve), 10);   // no division by zero when stepping
    setCurve(line, kVolumeCurve, 1, 40, 0, 1.0, 0, 0, 0);
    EXPECT_EQ(CurveResolutionMs(line, kVolumeCurve), 40);
}

TEST(CompanionMidi, ResetsAndControllersCarryTheirBytes) {
    // The capture keeps every message sent through `out`, in order.
    auto capture = std::make_shared<MidiCapture>();
    platform::midi::RecordingMidiOut out(capture);
    SendGmSystemOn(out);
    SendGsReset(out);
    SendAllNotesOff(out, 3);
    SendHold(out, 127, 3);
    // Masking 200 to seven bits would give 72; the expected 127 shows it is limited instead.
    SendPan(out, 200, 3);        // limited, not masked: 127
    SendReverb(out, 40, 3);
    SendChorus(out, 0, 3);
    SendVolume(out, 100, 3);
    SendModulation(out, 5, 3);
    // Program 300 is limited to 127, and channel 19 comes out as 3 in the status byte 0xC3.
    SendProgram(out, 300, 19);   // channel limited to 0..15 as the slot's nibble: 3
    SendBankVariation(out, 8, 3);
    SendPitchBend(out, 8191, 3);
    // Velocity 255 is sent as 127.
    SendNoteOn(out, 60, 3, 255);
    SendNoteOff(out, 60, 3);
    using B = std::vector<std::uint8_t>;
    // The first two messages are the standard GM System On and GS Reset system-exclusive messages.
    // Each status byte carries the channel in its low nibble, as in 0xB3 for a controller on
    // channel 3. Pitch bend 8191 is sent low half first.
    const std::vector<B> expected = {
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xB3, 123, 0}, {0xB3, 64, 127}, {0xB3, 10, 127}, {0xB3, 91, 40}, {0xB3, 93, 0}, {0xB3, 7, 100},
        {0xB3, 1, 5}, {0xC3, 127}, {0xB3, 0, 8}, {0xE3, 0x7F, 0x7F}, {0x93, 60, 127}, {0x83, 60, 0},
    };
    // Only the bytes are compared, so the order and the number of messages must both match.
    std::vector<B> got;
    for (const auto& m : capture->messages())
        got.push_back(m.bytes);
    EXPECT_EQ(got, expected);
}
