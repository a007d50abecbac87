/*
 * Tests the 128-byte line record and the song settings block against their file layout, field by
 * field and little-endian, and checks that decoding then encoding keeps every byte, reserved ones
 * included. It also checks that `InitLine` builds a blank line from the song settings and leaves
 * other bytes alone. Note sets hold notes 24..103 as one bit each across five 16-bit words plus a
 * count. The table tests pin down how `NoteSetAdd` and `NoteSetToggle` treat out-of-range notes,
 * repeats, and counts that disagree with the bits.
 */
#include "composer/document/line_record.h"

#include "composer/document/midi_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>

using namespace qor;

namespace {

// A note's bit index is its distance from the lowest note, 16 bits to a word. For example, 60 - 24
// = 36 is bit 4 of word 2. The count rises once per listed note, with no check for repeats.
NoteSet makeSet(std::initializer_list<int> notes) {
    NoteSet s{};
    for (int n : notes) {
        const int i = n - kLowestNote;
        s.bits[i / 16] = static_cast<std::uint16_t>(s.bits[i / 16] | (1u << (i % 16)));
        ++s.count;
    }
    return s;
}

// The whole struct is compared byte for byte, so the count and every word must agree.
bool sameSet(const NoteSet& a, const NoteSet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Renders the count and raw words so a failing case shows exactly which word differs.
std::string describe(const NoteSet& s) {
    std::string out = "count ";
    out += std::to_string(s.count);
    out += " words";
    for (auto w : s.bits) {
        out += ' ';
        out += std::to_string(w);
    }
    return out;
}

// A record whose every byte is distinct, so a misplaced field shows.
LineRecord patternedLine() {
    // Seven is odd, so i × 7 never repeats modulo 256, and every byte of a record up to 256 bytes
    // differs from the others.
    std::array<std::uint8_t, kLineRecordBytes> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return DecodeLine(bytes);
}

}  // namespace

TEST(QorLineRecordLayout, FieldsSitAtTheirFileOffsetsLittleEndian) {
    LineRecord l{};
    l.tempo = 0x1234;
    l.kindDots = 0x43;
    l.tupletTie = 0x53;
    l.notes.count = 0x0102;
    l.notes.bits[4] = 0x8001;
    l.program = 16;
    l.chorus = 22;
    l.reserved23 = 23;
    // Stored as 16-bit two's complement, -8192 is 0xE000, so the expected bytes are 0x00 and then
    // 0xE0.
    l.pitchBend = -8192;  // 0xE000
    l.gateTime = 26;
    l.bankVariation = 27;
    l.volume = 28;
    l.volumeCurve[0] = 0xA1;
    l.modulationCurve[0] = 0xA2;
    l.pitchBendCurve[31] = 0xA3;
    std::array<std::uint8_t, kLineRecordBytes> b{};
    EncodeLine(l, b);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(b[2], 0x43);
    EXPECT_EQ(b[3], 0x53);
    EXPECT_EQ(b[4], 0x02);
    EXPECT_EQ(b[5], 0x01);
    // `bits[4]` lands at bytes 14..15, so the five words fill bytes 6..15 right after the count at
    // 4..5.
    EXPECT_EQ(b[14], 0x01);
    EXPECT_EQ(b[15], 0x80);
    EXPECT_EQ(b[16], 16);
    EXPECT_EQ(b[22], 22);
    EXPECT_EQ(b[23], 23);
    EXPECT_EQ(b[24], 0x00);
    EXPECT_EQ(b[25], 0xE0);
    EXPECT_EQ(b[26], 26);
    EXPECT_EQ(b[27], 27);
    EXPECT_EQ(b[28], 28);
    EXPECT_EQ(b[29], 0xA1);
    EXPECT_EQ(b[64], 0xA2);
    // The last pitch-bend curve byte is the record's last byte, at 127.
    EXPECT_EQ(b[127], 0xA3);
    // On a little-endian host the struct itself is the file image.
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(0, std::memcmp(&l, b.data(), b.size()));
    }
}

TEST(QorLineRecordLayout, DecodeEncodeKeepsEveryByte) {
    std::array<std::uint8_t, kLineRecordBytes> in{};
    // The pattern reaches reserved and curve bytes too, so any byte that decoding drops or
    // encoding rewrites shows as a difference.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(255 - i);
    std::array<std::uint8_t, kLineRecordBytes> out{};
    EncodeLine(DecodeLine(in), out);
    EXPECT_EQ(in, out);

    std::array<std::uint8_t, kSongSettingsBytes> sin{};
    for (std::size_t i = 0; i < sin.size(); ++i) sin[i] = static_cast<std::uint8_t>(0x80 + i);
    std::array<std::uint8_t, kSongSettingsBytes> sout{};
    EncodeSettings(DecodeSettings(sin), sout);
    EXPECT_EQ(sin, sout);
}

TEST(QorLineRecordLayout, SettingsFieldsSitAtTheirFileOffsets) {
    SongSettings s = DefaultSongSettings();
    s.reserved17 = 0x17;
    s.pitchBend = 8191;  // 0x1FFF
    s.reserved21 = 0x21;
    std::array<std::uint8_t, kSongSettingsBytes> b{};
    EncodeSettings(s, b);
    // Each of the first four fields takes two bytes, and kind 1 is what `kMelodySong` encodes as.
    // Pitch bend 8191 is stored low byte first, as 0xFF then 0x1F.
    const std::array<std::uint8_t, kSongSettingsBytes> expected{
        120, 0, 5, 0, 0, 0, 1, 0,                  // tempo, time, key, kind
        0, 64, 64, 0, 0, 40, 0, 65, 0, 0x17,       // program .. bank variation, reserved
        0xFF, 0x1F, 127, 0x21};                    // pitch bend, volume, reserved
    EXPECT_EQ(b, expected);
}

TEST(QorInitLine, BuildsABlankLineFromTheSettings) {
    // Starting from distinct bytes shows every field that `InitLine` leaves untouched.
    LineRecord l = patternedLine();
    const LineRecord before = l;
    SongSettings s = DefaultSongSettings();
    s.tempo = 96;
    s.program = 5;
    s.velocity = 100;
    s.pan = 10;
    s.modulation = 11;
    s.hold = 127;
    s.reverb = 12;
    s.chorus = 13;
    s.gateTime = 80;
    s.bankVariation = 8;
    s.volume = 90;
    // The settings' pitch bend of 1000 must not reach the line, whose pitch bend is expected to be
    // 0.
    s.pitchBend = 1000;     // the song's pitch bend does not reach new lines
    s.keySignature = 3;
    InitLine(l, s);

    EXPECT_EQ(l.tempo, 96);
    EXPECT_EQ(l.kindDots, 0);
    EXPECT_EQ(l.tupletTie, 0);
    // Zeroing the kind and dots byte makes the line read as blank.
    EXPECT_EQ(LineKindOf(l), kBlank);
    EXPECT_TRUE(sameSet(l.notes, NoteSet{})) << describe(l.notes);
    EXPECT_EQ(l.program, 5);
    EXPECT_EQ(l.velocity, 100);
    EXPECT_EQ(l.pan, 10);
    EXPECT_EQ(l.modulation, 11);
    EXPECT_EQ(l.hold, 127);
    EXPECT_EQ(l.reverb, 12);
    EXPECT_EQ(l.chorus, 13);
    EXPECT_EQ(l.gateTime, 80);
    EXPECT_EQ(l.bankVariation, 8);
    EXPECT_EQ(l.volume, 90);
    EXPECT_EQ(l.pitchBend, 0);
    EXPECT_EQ(l.volumeCurve[0], 0);
    EXPECT_EQ(l.modulationCurve[0], 0);
    EXPECT_EQ(l.pitchBendCurve[0], 0);
    // Byte 23 and the curve bytes after each type byte are not InitLine's.
    EXPECT_EQ(l.reserved23, before.reserved23);
    EXPECT_EQ(0, std::memcmp(l.volumeCurve + 1, before.volumeCurve + 1, sizeof l.volumeCurve - 1));
    EXPECT_EQ(0, std::memcmp(l.modulationCurve + 1, before.modulationCurve + 1, sizeof l.modulationCurve - 1));
    EXPECT_EQ(0, std::memcmp(l.pitchBendCurve + 1, before.pitchBendCurve + 1, sizeof l.pitchBendCurve - 1));
}

TEST(QorSongSettingsDefaults, NewSongIsFourFourMelodyAtTempo120) {
    const SongSettings s = DefaultSongSettings();
    EXPECT_EQ(s.tempo, 120);
    EXPECT_EQ(s.timeSignature, 5);
    EXPECT_EQ(s.keySignature, 0);
    EXPECT_EQ(s.kind, kMelodySong);
    EXPECT_EQ(s.velocity, 64);
    EXPECT_EQ(s.pan, 64);
    EXPECT_EQ(s.reverb, 40);
    EXPECT_EQ(s.gateTime, 65);
    EXPECT_EQ(s.volume, 127);
    EXPECT_EQ(s.pitchBend, 0);
}

namespace {

// The two edits the table can apply to a set.
enum class Op { Add, Toggle };

struct NoteSetCase {
    const char* name;
    Op op;
    NoteSet before;
    int note;
    NoteSet after;
};

// Overwrites one word without touching the count, for building an expected set whose bits and
// count are set separately.
NoteSet withStrayBits(NoteSet s, int word, std::uint16_t bits) {
    s.bits[word] = bits;
    return s;
}

// Builds a raw set whose count need not match its bits, to test how edits treat such sets.
NoteSet wordsOnly(std::uint16_t w0, std::uint16_t w1, std::uint16_t w2, std::uint16_t w3, std::uint16_t w4,
                  std::uint16_t count) {
    NoteSet s{};
    s.count = count;
    s.bits[0] = w0;
    s.bits[1] = w1;
    s.bits[2] = w2;
    s.bits[3] = w3;
    s.bits[4] = w4;
    return s;
}

}  // namespace

// Notes 23 and 104 fall just outside 24..103 and leave the set unchanged. Add on a one-note set
// keeps that note, but on a larger set it toggles like Toggle does. In the stray-bits cases only
// the note's own word is rewritten: 40 - 24 = 16 is bit 0 of word 1, so 0x2222 becomes 0x0001
// while words 0 and 4 keep their bits.
TEST(QorNoteSetEdit, TableOfCases) {
    const NoteSetCase cases[] = {
        {"add 24 sets bit 0 of word 0", Op::Add, {}, 24, wordsOnly(0x0001, 0, 0, 0, 0, 1)},
        {"add 103 sets bit 15 of word 4", Op::Add, {}, 103, wordsOnly(0, 0, 0, 0, 0x8000, 1)},
        {"add 23 is outside", Op::Add, makeSet({60}), 23, makeSet({60})},
        {"add 104 is outside", Op::Add, makeSet({60}), 104, makeSet({60})},
        {"add 23 to empty", Op::Add, {}, 23, {}},
        {"add 104 to empty", Op::Add, {}, 104, {}},
        {"add the only note keeps it", Op::Add, makeSet({60}), 60, makeSet({60})},
        {"add a second note", Op::Add, makeSet({60}), 64, makeSet({60, 64})},
        {"add toggles in a two-note set", Op::Add, makeSet({60, 64}), 64, makeSet({60})},
        {"add a third note", Op::Add, makeSet({60, 64}), 67, makeSet({60, 64, 67})},
        {"add 103 beside 24", Op::Add, makeSet({24}), 103, makeSet({24, 103})},
        // Count 0 with stray bits: only the note's own word is rewritten.
        {"add to empty with stray bits", Op::Add, wordsOnly(0x00F0, 0, 0, 0x0F0F, 0x0001, 0), 24,
         wordsOnly(0x0001, 0, 0, 0x0F0F, 0x0001, 1)},
        {"add to empty rewrites the note's word", Op::Add, wordsOnly(0, 0, 0xFFFF, 0, 0, 0), 60,
         withStrayBits(makeSet({60}), 2, static_cast<std::uint16_t>(1u << ((60 - 24) % 16)))},
        {"toggle the only note empties the set", Op::Toggle, makeSet({60}), 60, NoteSet{}},
        {"toggle a second note", Op::Toggle, makeSet({60}), 64, makeSet({60, 64})},
        {"toggle out of a two-note set", Op::Toggle, makeSet({60, 64}), 60, makeSet({64})},
        {"toggle into empty", Op::Toggle, {}, 24, makeSet({24})},
        {"toggle 103", Op::Toggle, makeSet({103}), 103, NoteSet{}},
        {"toggle 23 is outside", Op::Toggle, makeSet({60}), 23, makeSet({60})},
        {"toggle 104 is outside", Op::Toggle, makeSet({60}), 104, makeSet({60})},
        {"toggle into empty with stray bits", Op::Toggle, wordsOnly(0x1111, 0x2222, 0, 0, 0x3333, 0), 40,
         wordsOnly(0x1111, 0x0001, 0, 0, 0x3333, 1)},
    };
    for (const auto& c : cases) {
        NoteSet s = c.before;
        if (c.op == Op::Add) {
            NoteSetAdd(c.note, s);
        } else {
            NoteSetToggle(c.note, s);
        }
        EXPECT_TRUE(sameSet(s, c.after)) << c.name << ": got " << describe(s) << ", want " << describe(c.after);
    }
}

// Adding the same note twice still leaves it set, for every note in range.
TEST(QorNoteSetEdit, AddNeverEmptiesAOneNoteSet) {
    for (int n = 24; n <= 103; ++n) {
        NoteSet s{};
        NoteSetAdd(n, s);
        NoteSetAdd(n, s);
        EXPECT_EQ(s.count, 1) << n;
        EXPECT_TRUE(NoteSetHas(s, n)) << n;
        // The bit count is checked separately from the stored count, so the bits and the count
        // must both show one note.
        EXPECT_EQ(NoteSetBitCount(s), 1) << n;
    }
}
