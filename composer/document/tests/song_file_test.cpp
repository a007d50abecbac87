/*
 * Exercises the .QOR song format: an 8-byte header (QOR, a zero, version and line-count words), a
 * 22-byte settings block and one 128-byte record per line, all little-endian. Hand-built files
 * from Builder and random-filled songs from sampleSong go through EncodeSongFile and
 * ParseSongFile, through ReadSongFile and WriteSongFile, and through CQorDoc's open and save.
 * Version 10 and 20 layouts are converted on read. Bad files are refused with a kind, an offset
 * and a message naming the file, and out-of-range fields are repaired and counted, each result
 * held by expectSound to the ranges later code relies on.
 */
#include "composer/document/song_file.h"

#include "composer/document/midi_helpers.h"
#include "composer/document/qor_doc.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qor;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

// Little-endian byte builder for hand-made files.
struct Builder {
    Bytes b;
    // Low byte first, matching the little-endian words the reader expects.
    Builder& u8(int v) { b.push_back(static_cast<std::uint8_t>(v)); return *this; }
    Builder& u16(int v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    Builder& magic() { return u8('Q').u8('O').u8('R').u8(0); }
    // header(24, 3001) gives Q O R 0, 24 0, 0xB9 0x0B, since 3001 is 0x0BB9.
    Builder& header(int version, int count) { return magic().u16(version).u16(count); }
};

// Writes the double's bit pattern least significant byte first at any offset, so a coefficient can
// sit unaligned inside a curve block.
void putDouble(std::uint8_t* p, double d) {
    auto bits = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A sound song whose every byte is worth checking: odd reserved bytes, curve blocks with
// coefficients, gaps that hold anything, tuplets, ties, dots and chords.
struct Song {
    SongSettings settings;
    std::vector<LineRecord> lines;
};

Song sampleSong(int n = 12) {
    Song s;
    s.settings = DefaultSongSettings();
    s.settings.tempo = 133;
    s.settings.keySignature = 11;
    s.settings.timeSignature = 7;
    s.settings.bankVariation = 16;
    s.settings.reserved17 = 0xA5;
    s.settings.pitchBend = -8192;
    s.settings.reserved21 = 0x5A;
    // A fixed seed builds the same song on every run, so any byte the codec drops or changes shows
    // up as a stable difference.
    std::mt19937 rng(7);
    for (int i = 0; i < n; ++i) {
        LineRecord l{};
        // Every byte starts random, reserved bytes and unnamed gaps included, so the round trip
        // proves those survive too.
        for (auto* p = reinterpret_cast<std::uint8_t*>(&l); p != reinterpret_cast<std::uint8_t*>(&l) + sizeof l; ++p) {
            *p = static_cast<std::uint8_t>(rng());
        }
        InitLine(l, s.settings);  // keeps byte 23 and the curve bytes after the type bytes
        // Tempos 1, 21, ..., 221 for twelve lines, all within 1..250.
        l.tempo = static_cast<std::uint16_t>(1 + i * 20);
        // Kinds cycle 1..14 by index; twelve lines use kinds 1..12.
        l.kindDots = static_cast<std::uint8_t>(1 + i % 14);
        if (i % 3 == 0 && IsMusicalLine(l)) l.kindDots |= kDotted;
        if (i == 1) l.kindDots |= kDoubleDotted;
        l.tupletTie = i < 3 ? static_cast<std::uint8_t>(3 | (i == 0 ? kTupletFirst : i == 1 ? kTupletInner : kTupletLast)) : 0;
        if (i == 4) l.tupletTie |= kTieStart;
        if (i == 5) l.tupletTie |= kTieContinue;
        // 24+i and 103-i never meet for a whole i, so each line holds exactly two notes.
        NoteSetAdd(24 + i, l.notes);
        NoteSetAdd(103 - i, l.notes);
        // For twelve lines bends run -6000..5000 and gates 0..99, inside the ranges expectSound
        // checks.
        l.pitchBend = static_cast<std::int16_t>(i * 1000 - 6000);
        l.gateTime = static_cast<std::uint8_t>(i * 9);
        l.volume = static_cast<std::uint8_t>(127 - i);
        if (i % 4 == 1) {
            l.volumeCurve[0] = 3;
            l.volumeCurve[1] = 20;
            putDouble(l.volumeCurve + 11, 0.125);
            putDouble(l.volumeCurve + 27, -1.5);
        }
        if (i % 4 == 2) {
            l.pitchBendCurve[0] = 4;
            l.pitchBendCurve[1] = 50;
            putDouble(l.pitchBendCurve + 8, 3.14);
            putDouble(l.pitchBendCurve + 24, 1e-3);
        }
        s.lines.push_back(l);
    }
    return s;
}

Bytes sampleFile(int n = 12) {
    Song s = sampleSong(n);
    return EncodeSongFile(s.settings, s.lines);
}

// Everything a later division, table index or MIDI data byte relies on.
void expectSound(const SongFileContents& c, const std::string& where) {
    const SongSettings& s = c.settings;
    EXPECT_TRUE(s.tempo >= 10 && s.tempo <= 250) << where;
    EXPECT_LE(s.timeSignature, 7) << where;
    EXPECT_LE(s.keySignature, 14) << where;
    EXPECT_LE(s.kind, 1) << where;
    for (int v : {s.program, s.velocity, s.pan, s.modulation, s.hold, s.reverb, s.chorus, s.bankVariation, s.volume}) {
        EXPECT_LE(v, 127) << where;
    }
    EXPECT_LE(s.gateTime, 100) << where;
    EXPECT_TRUE(s.pitchBend >= -8192 && s.pitchBend <= 8191) << where;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const LineRecord& l = c.lines[i];
        const std::string at = where + " line " + std::to_string(i);
        EXPECT_TRUE(l.tempo >= 1 && l.tempo <= 250) << at;
        EXPECT_TRUE(LineKindOf(l) >= 1 && LineKindOf(l) <= 14) << at;
        // Dots value 3 and a tie state with all tie bits set must never survive a read.
        EXPECT_NE(LineDots(l), 3) << at;
        const int k = TupletKind(l);
        // Tuplet kinds are 0 for none or 3..7; with kind 0 the position bits must be clear as
        // well.
        EXPECT_TRUE(k == 0 || (k >= 3 && k <= 7)) << at;
        if (k == 0) {
            EXPECT_EQ(TupletPosition(l), 0) << at;
        }
        EXPECT_NE(TieState(l), kTieMask) << at;
        // The stored note count must equal the number of set note bits.
        EXPECT_EQ(l.notes.count, NoteSetBitCount(l.notes)) << at;
        for (int v : {l.program, l.velocity, l.pan, l.modulation, l.hold, l.reverb, l.chorus, l.bankVariation, l.volume}) {
            EXPECT_LE(v, 127) << at;
        }
        EXPECT_LE(l.gateTime, 100) << at;
        EXPECT_TRUE(l.pitchBend >= -8192 && l.pitchBend <= 8191) << at;
        // Curve types run 0..4, and a live curve needs an interval of 10..50.
        for (const std::uint8_t* block : {l.volumeCurve, l.modulationCurve, l.pitchBendCurve}) {
            EXPECT_LE(block[0], 4) << at;
            if (block[0]) {
                EXPECT_TRUE(block[1] >= 10 && block[1] <= 50) << at;
            }
        }
        // Only musical lines need a positive length; bar lines and blanks may last 0 ms, as the
        // repair cases show.
        if (IsMusicalLine(l)) {
            EXPECT_GT(LineLengthMs(l), 0u) << at;
        }
    }
}

}  // namespace

TEST(QorSongFileRoundTrip, WrittenAndReadAgainIsByteIdentical) {
    TempDir dir;
    const Song song = sampleSong();
    const fs::path a = dir.path() / "a.qor", b = dir.path() / "b.qor";
    ASSERT_TRUE(WriteSongFile(a, song.settings, song.lines));
    const Bytes first = readBytes(a);
    // 12 lines give 30 + 128*12 = 1566 bytes.
    ASSERT_EQ(first.size(), 30u + 128u * song.lines.size());
    EXPECT_EQ(first, EncodeSongFile(song.settings, song.lines));

    auto back = ReadSongFile(a);
    ASSERT_TRUE(back) << back.error().detail;
    EXPECT_EQ(back->version, 24);
    EXPECT_EQ(back->repairs, 0);
    ASSERT_EQ(back->lines.size(), song.lines.size());
    // Whole-struct memcmp, so the random reserved and gap bytes must come back as well as the
    // named fields.
    EXPECT_EQ(0, std::memcmp(&back->settings, &song.settings, sizeof(SongSettings)));
    for (std::size_t i = 0; i < song.lines.size(); ++i) {
        EXPECT_EQ(0, std::memcmp(&back->lines[i], &song.lines[i], sizeof(LineRecord))) << i;
    }
    // Writing the song as read must reproduce the first file exactly.
    ASSERT_TRUE(WriteSongFile(b, back->settings, back->lines));
    EXPECT_EQ(readBytes(b), first);
}

// An empty document saves as the header with count 0 plus the 22 default settings bytes, and opens
// back with no lines.
TEST(QorSongFileRoundTrip, AnEmptySongIsThirtyBytes) {
    TempDir dir;
    const fs::path f = dir.path() / "empty.qor";
    CQorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(f));
    const Bytes b = readBytes(f);
    const Bytes expected = {'Q', 'O', 'R', 0, 24, 0, 0, 0, 120, 0, 5, 0, 0, 0, 1, 0,
                            0, 64, 64, 0, 0, 40, 0, 65, 0, 0, 0, 0, 127, 0};
    EXPECT_EQ(b, expected);
    CQorDoc again;
    ASSERT_TRUE(again.OnOpenDocument(f));
    EXPECT_EQ(again.GetLineCount(), 0);
}

// An independent reader: Python's struct module reads the header, the settings and one line.
TEST(QorSongFileRoundTrip, PythonReadsTheLayout) {
    // Skipped where python3 cannot run or import struct.
    if (testsupport::runTool({"python3", "-c", "import struct"}).exitCode != 0) GTEST_SKIP() << "no python3";
    TempDir dir;
    const fs::path f = dir.path() / "py.qor";
    const Song song = sampleSong(3);
    ASSERT_TRUE(WriteSongFile(f, song.settings, song.lines));
    const fs::path script = dir.write("read.py", R"(import struct, sys
d = open(sys.argv[1], 'rb').read()
magic, ver, n = struct.unpack_from('<4sHH', d, 0)
s = struct.unpack_from('<HHHH9BBhBB', d, 8)
l = struct.unpack_from('<HBBH5H7BBhBBBB', d, 30 + 128 * 2)
print(magic == b'QOR\0', ver, n, s[0], s[1], s[2], s[3], s[13], s[14], l[0], l[1], l[3], l[9], l[16], l[17], l[18], l[20])
)");
    const auto read = testsupport::runTool({"python3", script.string(), f.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // Printed fields by index: settings tempo, time, key, kind, byte 17 and bend; line tempo, kind
    // byte, note count, program, byte 23, bend, gate and volume, skipping the bank at index 19.
    const LineRecord& l = song.lines[2];
    const std::string want = "True 24 3 133 7 11 1 " + std::to_string(song.settings.reserved17) + " " +
                             std::to_string(song.settings.pitchBend) + " " + std::to_string(l.tempo) + " " +
                             std::to_string(l.kindDots) + " " + std::to_string(l.notes.count) + " " +
                             std::to_string(l.program) + " " + std::to_string(l.reserved23) + " " +
                             std::to_string(l.pitchBend) + " " + std::to_string(l.gateTime) + " " +
                             std::to_string(l.volume) + "\n";
    EXPECT_EQ(read.out, want);
}

namespace {

// Version 10: 16-byte settings, 26-byte lines from offset 24.
Bytes version10File(int kind) {
    Builder f;
    f.header(10, 2);
    f.u16(100).u16(3).u16(8).u16(kind).u8(5).u8(70).u8(60).u8(1).u8(127).u8(30).u8(2).u8(80);
    for (int i = 0; i < 2; ++i) {
        f.u16(90 + i).u8(kQuarterNote | kDotted).u8(3 | kTupletFirst);
        // Word 2 bit 4 is note 24 + 32 + 4 = 60; word 3 bit 15 is 24 + 48 + 15 = 87.
        f.u16(2).u16(0).u16(0).u16(1u << (60 - 24 - 32)).u16(0x8000);  // notes 60 and 87
        f.u8(9).u8(100).u8(10).u8(11).u8(0).u8(12).u8(13);            // program .. chorus
        f.u8(0xEE).u16(0x1234).u8(70).u8(0x55);                      // not read, bend, gate, not read
    }
    return f.b;
}

// Version 20: 18-byte settings, 28-byte lines from offset 26.
Bytes version20File(int kind) {
    Builder f;
    f.header(20, 1);
    f.u16(100).u16(3).u16(8).u16(kind).u8(5).u8(70).u8(60).u8(1).u8(127).u8(30).u8(2).u8(80).u8(6).u8(0x77);
    f.u16(90).u8(kEighthRest).u8(0);
    // Word 0 bit 0 is note 24; word 4 bit 15 is 24 + 64 + 15 = 103.
    f.u16(3).u16(1).u16(0).u16(0).u16(0).u16(0x8000);                 // notes 24, 103 and one more
    // Line offset 8 is the low byte of word 1, and bit 4 there is note 24 + 16 + 4 = 44.
    f.b[26 + 8] = 0x10;                                               // note 44 in word 1
    f.u8(9).u8(100).u8(10).u8(11).u8(0).u8(12).u8(13);
    f.u8(0xEE).u16(0x1234).u8(70).u8(3);                              // not read, bend, gate, bank
    return f.b;
}

}  // namespace

TEST(QorSongFileOldVersions, Version10RhythmSongConverts) {
    auto c = ParseSongFile(version10File(kRhythmSong), "old.qor");
    ASSERT_TRUE(c) << c.error().detail;
    EXPECT_EQ(c->version, 10);
    EXPECT_EQ(c->repairs, 0);
    const SongSettings& s = c->settings;
    EXPECT_EQ(s.tempo, 100);
    EXPECT_EQ(s.timeSignature, 3);
    EXPECT_EQ(s.keySignature, 8);
    EXPECT_EQ(s.kind, kRhythmSong);
    EXPECT_EQ(s.program, 5);
    EXPECT_EQ(s.gateTime, 80);
    // Fields the layout lacks take defaults: bank 0, bend 0, volume 127.
    EXPECT_EQ(s.bankVariation, 0);
    EXPECT_EQ(s.pitchBend, 0);
    EXPECT_EQ(s.volume, 127);
    ASSERT_EQ(c->lines.size(), 2u);
    for (const LineRecord& l : c->lines) {
        EXPECT_EQ(l.kindDots, kQuarterNote | kDotted);
        EXPECT_EQ(l.tupletTie, 3 | kTupletFirst);
        EXPECT_EQ(l.program, 0) << "a version-10 rhythm song plays program 0";
        EXPECT_EQ(l.velocity, 100);
        EXPECT_EQ(l.chorus, 13);
        EXPECT_EQ(l.reserved23, 0);
        EXPECT_EQ(l.pitchBend, 0);
        EXPECT_EQ(l.gateTime, 70);
        EXPECT_EQ(l.bankVariation, 0);
        EXPECT_EQ(l.volume, 127);
        EXPECT_EQ(l.volumeCurve[0] | l.modulationCurve[0] | l.pitchBendCurve[0], 0);
        EXPECT_EQ(l.notes.count, 2);
        EXPECT_TRUE(NoteSetHas(l.notes, 60));
        EXPECT_TRUE(NoteSetHas(l.notes, 87));
        EXPECT_EQ(l.notes.bits[4], 0) << "notes 88..103 do not exist in version 10";
    }
    // Each line keeps its own tempo word, 90 and 91.
    EXPECT_EQ(c->lines[1].tempo, 91);
}

TEST(QorSongFileOldVersions, Version10MelodyKeepsPrograms) {
    auto c = ParseSongFile(version10File(kMelodySong), "old.qor");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->lines[0].program, 9);
    EXPECT_EQ(c->lines[1].program, 9);
}

TEST(QorSongFileOldVersions, Version20Converts) {
    for (int kind : {kRhythmSong, kMelodySong}) {
        auto c = ParseSongFile(version20File(kind), "old.qor");
        ASSERT_TRUE(c) << c.error().detail;
        EXPECT_EQ(c->version, 20);
        EXPECT_EQ(c->repairs, 0);
        EXPECT_EQ(c->settings.bankVariation, 6);
        EXPECT_EQ(c->settings.reserved17, 0) << "byte 17 of a version-20 block is not read";
        EXPECT_EQ(c->settings.pitchBend, 0);
        EXPECT_EQ(c->settings.volume, 127);
        ASSERT_EQ(c->lines.size(), 1u);
        const LineRecord& l = c->lines[0];
        EXPECT_EQ(l.tempo, 90);
        EXPECT_EQ(l.kindDots, kEighthRest);
        EXPECT_EQ(l.program, 9) << "version-20 lines keep their programs";
        EXPECT_EQ(l.bankVariation, 3);
        EXPECT_EQ(l.gateTime, 70);
        EXPECT_EQ(l.reserved23, 0);
        EXPECT_EQ(l.pitchBend, 0);
        EXPECT_EQ(l.volume, 127);
        EXPECT_TRUE(NoteSetHas(l.notes, 24));
        EXPECT_TRUE(NoteSetHas(l.notes, 44));
        EXPECT_TRUE(NoteSetHas(l.notes, 103)) << "the fifth note word comes along";
    }
}

TEST(QorSongFileOldVersions, UnknownVersionWordsReadAsVersion24) {
    Bytes b = sampleFile(2);
    // Byte 4 is the low byte of the version word; 30 is no known older layout, so the file is read
    // as version 24 while reporting 30.
    b[4] = 30;
    auto c = ParseSongFile(b, "v30.qor");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->version, 30);
    EXPECT_EQ(c->lines.size(), 2u);
    EXPECT_EQ(c->repairs, 0);
}

TEST(QorSongFileRefusals, BadFilesAreRefusedWithTheirMessages) {
    using K = SongFileError::Kind;
    // Too short for a header, or a wrong magic, is NotSongFile; a right magic with bytes missing,
    // or a count over 3000, is WrongVersion.
    const std::string wrongVersion = "bad.qor\nバージョンが違います。";
    const std::string notSong = "bad.qor\nキルネのデータファイルではありません。";
    Bytes full = sampleFile(3);
    Bytes overCount = Builder().header(24, 3001).b;
    // 3001 lines with every byte present, so only the count limit can refuse it.
    overCount.resize(30 + 128 * 3001);
    Bytes v10Short = version10File(kMelodySong);
    v10Short.pop_back();
    Bytes v20Short = version20File(kMelodySong);
    // One byte short of its 28-byte line.
    v20Short.resize(26 + 27);
    const struct {
        const char* name;
        Bytes bytes;
        K kind;
        const std::string& message;
    } cases[] = {
        {"empty", {}, K::NotSongFile, notSong},
        {"three bytes", {'Q', 'O', 'R'}, K::NotSongFile, notSong},
        {"wrong magic", Builder().u8('Q').u8('O').u8('X').u8(0).u16(24).u16(0).b, K::NotSongFile, notSong},
        {"header cut short", Builder().magic().u16(24).b, K::WrongVersion, wrongVersion},
        {"no settings", Builder().header(24, 0).b, K::WrongVersion, wrongVersion},
        {"settings cut short", Bytes(full.begin(), full.begin() + 29), K::WrongVersion, wrongVersion},
        {"lines cut short", Bytes(full.begin(), full.end() - 1), K::WrongVersion, wrongVersion},
        {"count above 3000", overCount, K::WrongVersion, wrongVersion},
        {"count 65535", Builder().header(24, 65535).b, K::WrongVersion, wrongVersion},
        {"version 10 cut short", v10Short, K::WrongVersion, wrongVersion},
        {"version 20 cut short", v20Short, K::WrongVersion, wrongVersion},
    };
    for (const auto& c : cases) {
        auto r = ParseSongFile(c.bytes, "bad.qor");
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().kind, c.kind) << c.name;
        EXPECT_EQ(r.error().message, c.message) << c.name;
    }
    auto over = ParseSongFile(overCount, "bad.qor");
    // The count word at offset 6 is reported, not the end of the data.
    EXPECT_EQ(over.error().offset, 6u) << "the count word is where it went wrong";
    auto cut = ParseSongFile(Bytes(full.begin(), full.end() - 1), "bad.qor");
    // A cut file reports the offset where the bytes ran out.
    EXPECT_EQ(cut.error().offset, full.size() - 1);
}

TEST(QorSongFileRefusals, MissingFileAndTrailingBytes) {
    TempDir dir;
    auto missing = ReadSongFile(dir.path() / "none.qor");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, SongFileError::Kind::NotFound);
    EXPECT_EQ(missing.error().message, dir.shown("none.qor") + "\nファイルがありません。");
    // Bytes after the last record are ignored, as before.
    Bytes b = sampleFile(2);
    b.push_back(0xFF);
    auto c = ParseSongFile(b, "tail.qor");
    ASSERT_TRUE(c);
    // The header's count, not the file size, decides how many lines are read.
    EXPECT_EQ(c->lines.size(), 2u);
}

// The messages named the file by its bytes: a song in a folder named in CP932 (歌) read "…/��/".
TEST(QorSongFileRefusals, MessagesNameTheFileAsItReads) {
    TempDir dir;
    // Folder and file names are raw CP932 bytes on disk; messages must show them as text, built
    // here with dir.shown.
    const std::filesystem::path folder = dir.path() / "\x89\xCC";  // 歌
    std::filesystem::create_directories(folder);
    const std::filesystem::path bad = folder / "\x8B\xC8.qor";  // 曲.qor
    writeBytes(bad, {'Q', 'O', 'X'});
    const std::string shown = dir.shown("歌") + "/";
    auto notSong = ReadSongFile(bad);
    ASSERT_FALSE(notSong);
    EXPECT_EQ(notSong.error().message, shown + "曲.qor\nキルネのデータファイルではありません。");
    auto missing = ReadSongFile(folder / "none.qor");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, shown + "none.qor\nファイルがありません。");
    // A missing subfolder makes the write fail, and its message names the path the same way.
    auto unsaved = WriteSongFile(folder / "gone" / "x.qor", DefaultSongSettings(), {});
    ASSERT_FALSE(unsaved);
    EXPECT_EQ(unsaved.error().message, shown + "gone/x.qor\n保存が正常にできませんでした。");
}

namespace {

// One damaged field: value is written little-endian over width bytes at offset, then check
// inspects the repaired result.
struct RepairCase {
    const char* name;
    std::size_t offset;  // file offset of the byte or word to spoil
    int width;           // 1 or 2
    int value;
    std::function<void(const SongFileContents&)> check;
};

constexpr std::size_t kLine0 = 30;
constexpr std::size_t kLine3 = 30 + 3 * 128;  // line 3 of the sample has no tuplet, tie or curve

}  // namespace

TEST(QorSongFileRepairs, SpoiledFieldsAreRepairedOnLoad) {
    // Worked outcomes: song tempo 0 takes the default 120, 5 is raised to 10 and 999 lowered to
    // 250; unknown time, key and kind codes take fixed values; bytes clamp to 127, gates to 100,
    // bends to -8192..8191; a line tempo of 0 takes the song's 133.
    const RepairCase cases[] = {
        {"song tempo 0", 8, 2, 0, [](auto& c) { EXPECT_EQ(c.settings.tempo, 120); }},
        {"song tempo 5", 8, 2, 5, [](auto& c) { EXPECT_EQ(c.settings.tempo, 10); }},
        {"song tempo 999", 8, 2, 999, [](auto& c) { EXPECT_EQ(c.settings.tempo, 250); }},
        {"time code 8", 10, 2, 8, [](auto& c) { EXPECT_EQ(c.settings.timeSignature, 5); }},
        {"key code 15", 12, 2, 15, [](auto& c) { EXPECT_EQ(c.settings.keySignature, 0); }},
        {"song kind 2", 14, 2, 2, [](auto& c) { EXPECT_EQ(c.settings.kind, kMelodySong); }},
        {"song velocity 200", 17, 1, 200, [](auto& c) { EXPECT_EQ(c.settings.velocity, 127); }},
        {"song gate 150", 23, 1, 150, [](auto& c) { EXPECT_EQ(c.settings.gateTime, 100); }},
        {"song bank 128", 24, 1, 128, [](auto& c) { EXPECT_EQ(c.settings.bankVariation, 127); }},
        {"song bend 32767", 26, 2, 32767, [](auto& c) { EXPECT_EQ(c.settings.pitchBend, 8191); }},
        {"song bend -32768", 26, 2, 0x8000, [](auto& c) { EXPECT_EQ(c.settings.pitchBend, -8192); }},
        {"song volume 255", 28, 1, 255, [](auto& c) { EXPECT_EQ(c.settings.volume, 127); }},
        {"line tempo 0 takes the song's", kLine3, 2, 0, [](auto& c) { EXPECT_EQ(c.lines[3].tempo, 133); }},
        {"line tempo 999", kLine3, 2, 999, [](auto& c) { EXPECT_EQ(c.lines[3].tempo, 250); }},
        {"blank kind inside the count", kLine3 + 2, 1, 0x40, [](auto& c) {
             // Kind 0 with dot bits set, inside the counted lines, becomes a bar line that lasts 0
             // ms.
             EXPECT_EQ(c.lines[3].kindDots, kBarLine);
             EXPECT_EQ(LineLengthMs(c.lines[3]), 0u);
         }},
        {"kind 15", kLine3 + 2, 1, 0x8F, [](auto& c) { EXPECT_EQ(c.lines[3].kindDots, kBarLine); }},
        {"dots value 3", kLine3 + 2, 1, 0xC3, [](auto& c) { EXPECT_EQ(c.lines[3].kindDots, kQuarterNote); }},
        {"tuplet kind 1", kLine3 + 3, 1, 0x11, [](auto& c) { EXPECT_EQ(c.lines[3].tupletTie, 0); }},
        {"tuplet kind 9", kLine3 + 3, 1, 0x59, [](auto& c) { EXPECT_EQ(c.lines[3].tupletTie, kTieStart); }},
        {"position without tuplet", kLine3 + 3, 1, 0x20, [](auto& c) { EXPECT_EQ(c.lines[3].tupletTie, 0); }},
        {"tie value 3", kLine3 + 3, 1, 0xC5, [](auto& c) { EXPECT_EQ(c.lines[3].tupletTie, 5); }},
        {"note count too high", kLine3 + 4, 2, 9, [](auto& c) { EXPECT_EQ(c.lines[3].notes.count, 2); }},
        {"note count 0 with bits", kLine3 + 4, 2, 0, [](auto& c) { EXPECT_EQ(c.lines[3].notes.count, 2); }},
        {"line program 128", kLine3 + 16, 1, 128, [](auto& c) { EXPECT_EQ(c.lines[3].program, 127); }},
        {"line velocity 255", kLine3 + 17, 1, 255, [](auto& c) { EXPECT_EQ(c.lines[3].velocity, 127); }},
        {"line chorus 200", kLine3 + 22, 1, 200, [](auto& c) { EXPECT_EQ(c.lines[3].chorus, 127); }},
        {"line bend 9000", kLine3 + 24, 2, 9000, [](auto& c) { EXPECT_EQ(c.lines[3].pitchBend, 8191); }},
        {"line gate 101", kLine3 + 26, 1, 101, [](auto& c) { EXPECT_EQ(c.lines[3].gateTime, 100); }},
        {"line bank 200", kLine3 + 27, 1, 200, [](auto& c) { EXPECT_EQ(c.lines[3].bankVariation, 127); }},
        {"line volume 128", kLine3 + 28, 1, 128, [](auto& c) { EXPECT_EQ(c.lines[3].volume, 127); }},
        {"curve type 5", kLine3 + 64, 1, 5, [](auto& c) { EXPECT_EQ(c.lines[3].modulationCurve[0], 0); }},
        {"curve interval 0", kLine0 + 30 + 128, 1, 0, [](auto& c) { EXPECT_EQ(c.lines[1].volumeCurve[1], 10); }},
        {"curve interval 200", kLine0 + 97 + 256, 1, 200, [](auto& c) { EXPECT_EQ(c.lines[2].pitchBendCurve[1], 50); }},
        {"curve rate not a number", kLine0 + 128 + 46, 2, 0x7FF8, [](auto& c) { EXPECT_EQ(c.lines[1].volumeCurve[0], 0); }},
        {"curve phase infinite", kLine0 + 256 + 126, 2, 0x7FF0, [](auto& c) { EXPECT_EQ(c.lines[2].pitchBendCurve[0], 0); }},
    };
    const Bytes good = sampleFile(6);
    {
        auto c = ParseSongFile(good, "good.qor");
        ASSERT_TRUE(c);
        ASSERT_EQ(c->repairs, 0);
        ASSERT_TRUE(IsNoteLine(c->lines[3]));
        ASSERT_EQ(c->lines[3].tupletTie, 0);
        ASSERT_EQ(c->lines[3].notes.count, 2);
    }
    for (const auto& rc : cases) {
        Bytes b = good;
        // The high byte is written only for word fields, so 0x8000 lands as 00 80.
        b[rc.offset] = static_cast<std::uint8_t>(rc.value & 0xFF);
        if (rc.width == 2) b[rc.offset + 1] = static_cast<std::uint8_t>((rc.value >> 8) & 0xFF);
        auto c = ParseSongFile(b, "spoiled.qor");
        ASSERT_TRUE(c) << rc.name;
        // Each case must count at least one repair and still pass every range in expectSound.
        EXPECT_GE(c->repairs, 1) << rc.name;
        rc.check(*c);
        expectSound(*c, rc.name);
    }
}

// Kind 7 is neither song kind, so the file is read as a melody.
TEST(QorSongFileRepairs, OldVersionWithAnUnknownKindIsAMelody) {
    auto c = ParseSongFile(version10File(7), "old.qor");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->settings.kind, kMelodySong);
    EXPECT_EQ(c->lines[0].program, 9) << "read as a melody song, it keeps its programs";
}

// Random damage to sound files of every version: nothing crashes, and whatever is accepted can
// be played, drawn and measured.
TEST(QorSongFileRepairs, DamagedFilesNeverCrashAndComeBackSound) {
    // One seed per layout; rounds cycle through them, and the fixed rng seed makes every run
    // damage the same bytes.
    const Bytes seeds[] = {sampleFile(6), version10File(kRhythmSong), version20File(kMelodySong)};
    std::mt19937 rng(12345);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = seeds[round % 3];
        // Between 1 and 12 random bytes are overwritten.
        const int flips = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        // One round in eight also cuts the file, or pads it with 0xEE to up to 39 bytes past its
        // size.
        if (rng() % 8 == 0) b.resize(rng() % (b.size() + 40), 0xEE);
        auto c = ParseSongFile(b, "fuzz.qor");
        if (!c) continue;
        ++accepted;
        expectSound(*c, "round " + std::to_string(round));
        // A repaired song saved again needs no further repair.
        auto again = ParseSongFile(EncodeSongFile(c->settings, c->lines), "again.qor");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->repairs, 0) << round;
        // Stops at the first failure so one fault does not fill 3000 rounds of output.
        if (::testing::Test::HasFailure()) break;
    }
    // At least 100 of the 3000 files must be accepted, so the repair path is exercised and not
    // only refusal.
    EXPECT_GT(accepted, 100);
}

TEST(QorSongFileSave, AReadOnlySongOpensButIsNotOverwritten) {
    TempDir dir;
    const fs::path f = dir.path() / "ro.qor";
    const Bytes original = sampleFile(4);
    writeBytes(f, original);
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    CQorDoc doc;
    auto opened = doc.OnOpenDocument(f);
    ASSERT_TRUE(opened) << opened.error().detail;
    EXPECT_EQ(doc.GetLineCount(), 4);
    // The title is the file's absolute path.
    EXPECT_EQ(doc.GetTitle(), fs::absolute(f).string());

    doc.SetTempo(99);
    doc.SetModifiedFlag();
    // The file is read-only, so the save fails with CannotCreate and the modified flag stays set.
    auto saved = doc.OnSaveDocument(f);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, SongFileError::Kind::CannotCreate);
    EXPECT_EQ(saved.error().message, platform::text::pathForDisplay(f) + "\n保存が正常にできませんでした。");
    EXPECT_TRUE(doc.IsModified()) << "the edit is still unsaved";
    EXPECT_EQ(readBytes(f), original);

    // The key patch is refused on the same file and leaves its bytes as they were.
    auto patched = PatchSongKeySignature(f, 2);
    ASSERT_FALSE(patched);
    EXPECT_EQ(patched.error().kind, SongFileError::Kind::CannotCreate);
    EXPECT_EQ(readBytes(f), original);
}

TEST(QorSongFileSave, FailedSavesReportAndKeepTheOldFile) {
    TempDir dir;
    CQorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto noFolder = doc.OnSaveDocument(dir.path() / "missing" / "x.qor");
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error().kind, SongFileError::Kind::CannotCreate);
    EXPECT_EQ(noFolder.error().message, dir.shown("missing/x.qor") + "\n保存が正常にできませんでした。");

    // Saving onto the temp folder itself must fail.
    auto onFolder = doc.OnSaveDocument(dir.path());
    ASSERT_FALSE(onFolder) << "a folder is not a song part";

    const fs::path f = dir.path() / "keep.qor";
    ASSERT_TRUE(doc.OnSaveDocument(f));
    const Bytes before = readBytes(f);
    doc.SetTempo(200);
    doc.SetModifiedFlag();
    {
        // A full disk, which stops root too.
        testsupport::FileSizeLimit full(0);
        ASSERT_TRUE(full.active());
        auto r = doc.OnSaveDocument(f);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, platform::text::pathForDisplay(f) + "\n保存が正常にできませんでした。");
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(readBytes(f), before);
    // Only keep.qor remains: the failed save leaves nothing else in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST(QorSongFileSave, AFolderWithoutWriteRightsKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder; FailedSavesReportAndKeepTheOldFile shows a full disk";
    TempDir dir;
    CQorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const fs::path f = dir.path() / "keep.qor";
    ASSERT_TRUE(doc.OnSaveDocument(f));
    const Bytes before = readBytes(f);
    doc.SetTempo(200);
    doc.SetModifiedFlag();
    // keep.qor itself stays writable, so the refused save shows it needs a new entry in the
    // folder; rights come back before the checks so cleanup works.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto r = doc.OnSaveDocument(f);
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(r);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(readBytes(f), before);
}

TEST(QorSongFileSave, SaveClearsTheModifiedFlagAndSetsThePath) {
    TempDir dir;
    const fs::path f = dir.path() / "new.qor";
    CQorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    LineRecord l{};
    // Built from the document's settings; the insert sets the modified flag.
    InitLine(l, doc.GetSettings());
    l.kindDots = kHalfNote;
    ASSERT_TRUE(doc.InsertLine(0, l));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.OnSaveDocument(f));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), f);
    // One line: 30 + 128 = 158 bytes.
    EXPECT_EQ(readBytes(f).size(), 30u + 128u);
}

TEST(QorSongFileOpen, AFailedOpenLeavesTheDocumentAsItWas) {
    TempDir dir;
    const fs::path good = dir.path() / "good.qor", bad = dir.path() / "bad.qor";
    writeBytes(good, sampleFile(5));
    Bytes cut = sampleFile(5);
    // Ten bytes short, so opening it is refused with the version message.
    cut.resize(cut.size() - 10);
    writeBytes(bad, cut);
    CQorDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(good));
    EXPECT_EQ(doc.GetSettings().tempo, 133);
    EXPECT_EQ(doc.GetDefaultNotes().count, 1);
    EXPECT_EQ(NoteSetNext(doc.GetDefaultNotes(), 0), 36);
    // Index 5 is past the last of the 5 lines, yet a blank record comes back.
    EXPECT_EQ(LineKindOf(doc.GetLine(5)), kBlank);
    EXPECT_EQ(doc.GetLine(5).tempo, 133) << "blank records follow the opened song's settings";
    auto r = doc.OnOpenDocument(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, platform::text::pathForDisplay(bad) + "\nバージョンが違います。");
    // The refused open keeps the 5 lines and the old path.
    EXPECT_EQ(doc.GetLineCount(), 5);
    EXPECT_EQ(doc.GetPathName(), good);
}

TEST(QorSongFilePatch, KeyAndTimePatchesTouchOnlyTheirWord) {
    TempDir dir;
    const fs::path v10 = dir.path() / "v10.qor", v24 = dir.path() / "v24.qor";
    const Bytes old = version10File(kMelodySong), cur = sampleFile(3);
    writeBytes(v10, old);
    writeBytes(v24, cur);

    // Versions 10 and 24 both begin their settings with tempo, time and key words, so the key is
    // the word at offset 12 in each, and only bytes 12 and 13 may change.
    ASSERT_TRUE(PatchSongKeySignature(v10, 13));
    Bytes want = old;
    want[12] = 13;
    want[13] = 0;
    EXPECT_EQ(readBytes(v10), want);
    auto c = ReadSongFile(v10);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->settings.keySignature, 13);

    // Time is the word at offset 10; patching 2 writes 02 00 there.
    ASSERT_TRUE(PatchSongTimeSignature(v24, 2));
    want = cur;
    want[10] = 2;
    want[11] = 0;
    EXPECT_EQ(readBytes(v24), want);
}

// Regression: the patch did not check its read, so a short file got garbage written back.
TEST(QorSongFilePatch, FailuresAreReportedAndChangeNothing) {
    TempDir dir;
    const fs::path wrong = dir.path() / "wrong.qor", shortFile = dir.path() / "short.qor";
    // Header-sized, but with magic RIFF, so NotSongFile.
    const Bytes notSong = Builder().u8('R').u8('I').u8('F').u8('F').u16(24).u16(0).b;
    Bytes cut = sampleFile(1);
    // 20 bytes: a whole header but only 12 of the 22 settings bytes, so WrongVersion.
    cut.resize(20);
    writeBytes(wrong, notSong);
    writeBytes(shortFile, cut);

    auto a = PatchSongKeySignature(wrong, 1);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().kind, SongFileError::Kind::NotSongFile);
    EXPECT_EQ(readBytes(wrong), notSong);

    auto b = PatchSongTimeSignature(shortFile, 1);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().kind, SongFileError::Kind::WrongVersion);
    EXPECT_EQ(readBytes(shortFile), cut);

    auto m = PatchSongKeySignature(dir.path() / "none.qor", 1);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().kind, SongFileError::Kind::NotFound);

    const fs::path ok = dir.path() / "ok.qor";
    writeBytes(ok, sampleFile(1));
    // Key codes run 0..14 and time codes 0..7, so 15 and 8 are refused, the key as BadCode, and
    // the file stays as written.
    auto k = PatchSongKeySignature(ok, 15);
    ASSERT_FALSE(k);
    EXPECT_EQ(k.error().kind, SongFileError::Kind::BadCode);
    auto t = PatchSongTimeSignature(ok, 8);
    ASSERT_FALSE(t);
    EXPECT_EQ(readBytes(ok), sampleFile(1));
}
