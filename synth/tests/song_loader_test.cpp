#include "synth/song_loader.h"

#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "synth/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace synth;
using namespace synth::testing;
using testsupport::TempDir;
using testsupport::writeBytes;
namespace fs = std::filesystem;

namespace {

Bytes smallVoice(std::int16_t marker) {
    VoiceSpec spec;
    spec.samples = {marker, 0, 0, 0};
    return buildWideVoice(spec);
}

}  // namespace

TEST(SynthSongFile, ChannelSlotsFollowTheVoiceTableOffset) {
    SongSpec spec;
    spec.slots = 64;
    spec.channels[3] = {0xFF};
    auto song = parseSong(buildSong(spec));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->header.voiceTableOffset, 144);
    EXPECT_EQ(song->header.channelSlots(), 64);
    EXPECT_FALSE(song->channelStart(0));
    EXPECT_TRUE(song->channelStart(3));
    EXPECT_FALSE(song->channelStart(64));   // beyond the table, whatever follows
    EXPECT_FALSE(song->channelStart(127));
    spec.slots = 128;
    auto big = parseSong(buildSong(spec));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->header.voiceTableOffset, 272);
    EXPECT_EQ(big->header.channelSlots(), 128);
}

TEST(SynthSongFile, OffsetsIn16ByteUnits) {
    SongSpec spec;
    spec.channels[0] = {0xFF};
    Bytes b = buildSong(spec);
    b[10] = 0x80;
    putU16(b, 16, 5);
    auto song = parseSong(b);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->channelStart(0), 80u);
}

TEST(SynthSongFile, TitleLine) {
    SongSpec spec;
    spec.title = "\x83\x65\x83\x58\x83\x67";  // テスト in CP932
    LoadedSong loaded = makeSong(spec);
    EXPECT_EQ(loaded.titleLine(), "Title : \x83\x65\x83\x58\x83\x67");
    spec.title.reset();
    EXPECT_EQ(makeSong(spec).titleLine(), "Title : None");
    Bytes b = buildSong(SongSpec{.title = std::string("abc")});
    const std::size_t at = static_cast<std::size_t>(b[11] | b[12] << 8);
    b[at] = 0xFF;  // a length of 0xFF also means no title
    auto song = parseSong(b);
    ASSERT_TRUE(song);
    LoadedSong l;
    l.song = *song;
    EXPECT_EQ(l.titleLine(), "Title : None");
}

// The loader once trusted the header's offsets; each of these now fails with the format message.
TEST(SynthSongFile, RefusesTablesThatRunPastTheFile) {
    SongSpec spec;
    spec.voices = {{0, "piano"}};
    spec.title = "t";
    const Bytes good = buildSong(spec);
    ASSERT_TRUE(parseSong(good));
    struct Case {
        const char* what;
        std::function<void(Bytes&)> edit;
    };
    const Case cases[] = {
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }},
        {"shorter than the header", [](Bytes& b) { b.resize(10); }},
        {"title offset past the file", [](Bytes& b) { putU16(b, 11, static_cast<unsigned>(b.size())); }},
        {"title longer than the file", [](Bytes& b) { b[static_cast<std::size_t>(b[11] | b[12] << 8)] = 200; }},
        {"voice table past the file", [](Bytes& b) { b[9] = 200; }},
        {"voice entry past the file", [](Bytes& b) { putU16(b, 144, 0xFFF0); }},
        {"voice name without its end", [](Bytes& b) {
             putU16(b, 144, static_cast<unsigned>(b.size() - 1));
             b.back() = 'x';
         }},
        {"channel table past the file", [](Bytes& b) {
             putU16(b, 7, 272);
             b.resize(200);
         }},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.edit(b);
        auto song = parseSong(b);
        ASSERT_FALSE(song) << c.what;
        EXPECT_EQ(song.error().message, "Not FM data: Format Error!") << c.what;
    }
}

TEST(SynthSongLoader, FindsVoiceFilesByTheFolderPatterns) {
    TempDir dir;
    writeBytes(dir.path() / "pcm1" / "piano.kvv", smallVoice(1));
    writeBytes(dir.path() / "pcm2" / "STRINGS_.KVV", smallVoice(2));
    writeBytes(dir.path() / "bass.kvv", smallVoice(3));
    const std::string p1 = (dir.path() / "pcm*").string();
    const std::string p2 = dir.path().string();
    EXPECT_EQ(findVoiceFile("piano.pcm", p1, p2), dir.path() / "pcm1" / "piano.kvv");
    EXPECT_EQ(findVoiceFile("strings_long", p1, p2), dir.path() / "pcm2" / "STRINGS_.KVV");
    EXPECT_EQ(findVoiceFile("bass", p1, p2), dir.path() / "bass.kvv");
    EXPECT_FALSE(findVoiceFile("organ", p1, p2));
    // "folder/*" searches every sub-folder and the folder itself through its "." entry.
    const std::string all = (dir.path() / "*").string();
    EXPECT_TRUE(findVoiceFile("bass", all, ""));
    EXPECT_TRUE(findVoiceFile("piano", all, ""));
    // A trailing separator is dropped, so the pattern names the folder itself.
    EXPECT_TRUE(findVoiceFile("bass", p2 + "/", ""));
    // Backslashes as the settings file may hold them, from the test's own folder on: a temporary
    // folder whose name ends in a CP932 first byte reads a '\\' after it as that byte's second.
    std::string windowsStyle = dir.path().filename().string() + "/pcm*";
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    windowsStyle = dir.path().parent_path().string() + "/" + windowsStyle;
    EXPECT_TRUE(findVoiceFile("piano", windowsStyle, ""));
}

// Every 5C byte of a pattern was taken for a '\' separator: a voice folder named 表 or ソ in CP932
// bytes (95 5c, 83 5c), as an old disk names it, lost its second byte and was never searched, and
// a '\' after a UTF-8 name was missed where it followed a byte CP932 reads as a first byte. A '\'
// separates where the path shows one.
TEST(SynthSongLoader, ABackslashSeparatesOnlyWhereThePathShowsOne) {
    TempDir dir;
    writeBytes(dir.path() / "\x95\x5c" / "piano.kvv", smallVoice(1));  // 表
    writeBytes(dir.path() / "\x83\x5c" / "pcm1" / "piano.kvv", smallVoice(2));  // ソ
    writeBytes(dir.path() / "あ" / "pcm2" / "piano.kvv", smallVoice(3));
    const std::string d = dir.path().string();
    const struct {
        std::string pattern;
        fs::path found;
    } cases[] = {
        {d + "/\x95\x5c", dir.path() / "\x95\x5c" / "piano.kvv"},
        {d + "/\x95\x5c/", dir.path() / "\x95\x5c" / "piano.kvv"},
        {d + "/\x95\x5c\\", dir.path() / "\x95\x5c" / "piano.kvv"},
        {d + "/\x83\x5c/pcm*", dir.path() / "\x83\x5c" / "pcm1" / "piano.kvv"},
        {d + "/\x83\x5c\\pcm*", dir.path() / "\x83\x5c" / "pcm1" / "piano.kvv"},
        {d + "/あ\\pcm*", dir.path() / "あ" / "pcm2" / "piano.kvv"},
    };
    for (const auto& c : cases) EXPECT_EQ(findVoiceFile("piano", c.pattern, ""), c.found) << c.pattern;
}

// A voice looked up in the folders a pattern names, and the file found (none: not found).
struct VoiceCase {
    const char* voice;
    std::string pattern;
    std::optional<fs::path> found;
};

void expectFound(std::span<const VoiceCase> cases) {
    for (const VoiceCase& c : cases) EXPECT_EQ(findVoiceFile(c.voice, c.pattern, ""), c.found) << c.voice << " in " << c.pattern;
}

// A folder pattern with a Japanese character (…/kvxv/表*, as the box typed it, in UTF-8) was matched
// to the folder names byte for byte: the voices in 表 named in CP932 (95 5c), as an old disk names
// it, were "not found", where …/表 typed whole reached them. A pattern matches every folder whose
// name reads as it matches, in whichever code the folder is named, and only those.
TEST(SynthSongLoader, AFolderPatternMatchesFolderNamesAsTheyRead) {
    TempDir dir;
    writeBytes(dir.path() / "kvxv" / "\x95\x5c" / "trumpet.kvv", smallVoice(1));      // 表 in CP932
    writeBytes(dir.path() / "kvxv" / "表紙" / "horn.kvv", smallVoice(2));               // in UTF-8
    writeBytes(dir.path() / "kvxv" / "\x95\x5c\x89\xcc" / "tuba.kvv", smallVoice(3));  // 表歌 in CP932
    writeBytes(dir.path() / "kvxv" / "\x95\x5b" / "flute.kvv", smallVoice(4));        // 票 in CP932: 表's first byte
    writeBytes(dir.path() / "kvxv" / "裏" / "oboe.kvv", smallVoice(5));
    writeBytes(dir.path() / "kvxv" / "\xff\xfe" / "harp.kvv", smallVoice(6));         // no text
    writeBytes(dir.path() / "kvxv" / "\xC3\xBD" / "bell.kvv", smallVoice(7));         // ﾃｽ in CP932, also "ý"
    const std::string kvxv = dir.str("kvxv") + "/";
    const VoiceCase cases[] = {
        {"trumpet", kvxv + "表*", dir.path() / "kvxv" / "\x95\x5c" / "trumpet.kvv"},
        {"horn", kvxv + "表*", dir.path() / "kvxv" / "表紙" / "horn.kvv"},
        {"tuba", kvxv + "表*", dir.path() / "kvxv" / "\x95\x5c\x89\xcc" / "tuba.kvv"},
        {"flute", kvxv + "表*", std::nullopt},
        {"oboe", kvxv + "表*", std::nullopt},
        // A pattern an older settings file keeps in CP932 bytes reads as the same text.
        {"horn", kvxv + "\x95\x5c*", dir.path() / "kvxv" / "表紙" / "horn.kvv"},
        {"trumpet", kvxv + "\x95\x5c*", dir.path() / "kvxv" / "\x95\x5c" / "trumpet.kvv"},
        {"flute", kvxv + "\x95\x5c*", std::nullopt},
        {"tuba", kvxv + "*歌", dir.path() / "kvxv" / "\x95\x5c\x89\xcc" / "tuba.kvv"},
        {"horn", kvxv + "*歌", std::nullopt},
        // A pattern in bytes that are no text is matched by its bytes: its stand-ins read alike.
        {"harp", kvxv + "\xff*", dir.path() / "kvxv" / "\xff\xfe" / "harp.kvv"},
        {"harp", kvxv + "\xfe*", std::nullopt},
        // ﾃ* kept in CP932 (c3 2a) finds ﾃｽ named in CP932 bytes, which also read "ý" as UTF-8.
        {"bell", kvxv + "\xC3*", dir.path() / "kvxv" / "\xC3\xBD" / "bell.kvv"},
        {"bell", kvxv + "ý", dir.path() / "kvxv" / "\xC3\xBD" / "bell.kvv"},
        {"bell", kvxv + "\xC4*", std::nullopt},
    };
    expectFound(cases);
}

// '?' stands for one character as the name reads, whether the folder names it in one, two or
// three bytes.
TEST(SynthSongLoader, AQuestionMarkInAFolderPatternStandsForOneCharacterAsTheNameReads) {
    TempDir dir;
    writeBytes(dir.path() / "kvxv" / "\x95\x5c" / "trumpet.kvv", smallVoice(1));  // 表 in CP932
    writeBytes(dir.path() / "kvxv" / "表紙" / "horn.kvv", smallVoice(2));           // in UTF-8
    writeBytes(dir.path() / "kvxv" / "\x95\x5c\x89\xcc\x89\xcc" / "tuba.kvv", smallVoice(3));  // 表歌歌: one too many
    writeBytes(dir.path() / "kvxv" / "ab" / "oboe.kvv", smallVoice(4));
    const std::string kvxv = dir.str("kvxv") + "/";
    const VoiceCase cases[] = {
        {"trumpet", kvxv + "?", dir.path() / "kvxv" / "\x95\x5c" / "trumpet.kvv"},
        {"horn", kvxv + "表?", dir.path() / "kvxv" / "表紙" / "horn.kvv"},
        {"horn", kvxv + "??", dir.path() / "kvxv" / "表紙" / "horn.kvv"},
        {"oboe", kvxv + "??", dir.path() / "kvxv" / "ab" / "oboe.kvv"},
        {"tuba", kvxv + "表?", std::nullopt},
        {"trumpet", kvxv + "??", std::nullopt},
    };
    expectFound(cases);
}

// A voice name is CP932 from the song file, and was matched only to file names in those bytes:
// a voice file named in UTF-8, as a Linux disk names it, was "not found". Then it was looked up
// in its UTF-8 form, which misses ﾃｽ.KVV named in its CP932 bytes (c3 bd, which also read "ý").
TEST(SynthSongLoader, VoiceNamesReachFilesNamedInTheirOwnBytesFirstThenInUtf8) {
    TempDir dir;
    writeBytes(dir.path() / "pcm4" / "\xC3\xBD.KVV", smallVoice(5));
    writeBytes(dir.path() / "pcm1" / "歌.kvv", smallVoice(1));
    writeBytes(dir.path() / "pcm2" / "\x89\xcc.kvv", smallVoice(2));  // 歌 in CP932
    writeBytes(dir.path() / "pcm2" / "歌.kvv", smallVoice(3));
    writeBytes(dir.path() / "pcm3" / "\x95\x5c\x89\xcc\x95\x5c\x89\xcc.kvv", smallVoice(4));  // 表歌表歌, cut at 8 bytes
    const VoiceCase cases[] = {
        {"\x89\xcc.pcm", dir.str("pcm1"), dir.path() / "pcm1" / "歌.kvv"},
        {"\x89\xcc", dir.str("pcm2"), dir.path() / "pcm2" / "\x89\xcc.kvv"},
        {"\x89\xcc", dir.str("pcm*"), dir.path() / "pcm1" / "歌.kvv"},  // the folders in name order
        {"\x95\x5c\x89\xcc\x95\x5c\x89\xcc\x95\x5c", dir.str("pcm3"), dir.path() / "pcm3" / "\x95\x5c\x89\xcc\x95\x5c\x89\xcc.kvv"},
        {"\x95\x5c", dir.str("pcm*"), std::nullopt},
        {"\xC3\xBD", dir.str("pcm4"), dir.path() / "pcm4" / "\xC3\xBD.KVV"},
    };
    expectFound(cases);
}

TEST(SynthSongLoader, ReadOnlyFoldersAreNotSearched) {
    TempDir dir;
    writeBytes(dir.path() / "pcmro" / "piano.kvv", smallVoice(1));
    fs::permissions(dir.path() / "pcmro", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(findVoiceFile("piano", (dir.path() / "pcm*").string(), ""));
}

TEST(SynthSongLoader, VoiceNamesWithPathSeparatorsAreNeverLookedUp) {
    TempDir dir;
    writeBytes(dir.path() / "pcm" / "x.kvv", smallVoice(1));
    writeBytes(dir.path() / "x.kvv", smallVoice(1));
    const std::string p = (dir.path() / "pcm").string();
    EXPECT_TRUE(findVoiceFile("x", p, ""));
    EXPECT_FALSE(findVoiceFile("../x", p, ""));
    EXPECT_FALSE(findVoiceFile("..\\x", p, ""));
}

TEST(SynthSongLoader, LoadsSongAndVoicesIntoTheirSlots) {
    TempDir dir;
    writeBytes(dir.path() / "pcm" / "piano.kvv", smallVoice(11));
    writeBytes(dir.path() / "pcm" / "bass.kvv", smallVoice(22));
    SongSpec spec;
    spec.voices = {{5, "piano"}, {9, "bass"}, {5, "bass"}};  // a later entry replaces the slot
    spec.channels[0] = {0xFF};
    writeBytes(dir.path() / "song.fm", buildSong(spec));
    auto loaded = load_song(dir.path() / "song.fm", (dir.path() / "pcm").string(), "");
    ASSERT_TRUE(loaded) << loaded.error().message;
    ASSERT_TRUE(loaded->voices[5]);
    ASSERT_TRUE(loaded->voices[9]);
    EXPECT_EQ(loaded->voices[5]->samples[0], 22);
    EXPECT_EQ(loaded->voices[9]->samples[0], 22);
    EXPECT_FALSE(loaded->voices[0]);
}

TEST(SynthSongLoader, FailuresCarryThePlayersMessages) {
    TempDir dir;
    const fs::path song = dir.path() / "song.fm";
    auto missing = load_song(song, "", "");
    ASSERT_FALSE(missing);
    // The test folder as it reads, whatever bytes name it.
    EXPECT_EQ(missing.error().message, platform::text::pathForDisplay(song) + " is not found.");
    // A song in a folder named in CP932 bytes (歌/曲.fm) is named as it reads.
    auto missingCp932 = load_song(dir.path() / "\x89\xcc" / "\x8b\xc8.fm", "", "");
    ASSERT_FALSE(missingCp932);
    EXPECT_EQ(missingCp932.error().message, platform::text::pathForDisplay(dir.path()) + "/歌/曲.fm is not found.");

    // A voice named in CP932 bytes (歌) was named in the box by its bytes, which read as "��".
    struct MissingVoice {
        const char* name;
        const char* shown;
    };
    for (const MissingVoice& v : {MissingVoice{"organ", "organ"}, MissingVoice{"\x89\xcc", "歌"}}) {
        SCOPED_TRACE(v.shown);
        SongSpec spec;
        spec.voices = {{0, v.name}};
        writeBytes(song, buildSong(spec));
        auto noVoice = load_song(song, (dir.path() / "pcm*").string(), dir.path().string());
        ASSERT_FALSE(noVoice);
        EXPECT_EQ(noVoice.error().message, std::string(v.shown) + " is not found.\nPlease Check PCM data Directory.");
    }

    SongSpec spec;
    spec.voices = {{0, "organ"}};
    writeBytes(song, buildSong(spec));
    writeBytes(dir.path() / "organ.kvv", Bytes(300, 0));
    auto badVoice = load_song(song, dir.path().string(), "");
    ASSERT_FALSE(badVoice);
    EXPECT_EQ(badVoice.error().message, "Not FM data: Format Error!");

    writeBytes(song, Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x60, 0, 0});
    auto notSong = load_song(song, "", "");
    ASSERT_FALSE(notSong);
    EXPECT_EQ(notSong.error().message, "Not FM data: Format Error!");
}

TEST(SynthSongLoader, SongWithoutVoicesLoads) {
    TempDir dir;
    SongSpec spec;
    spec.channels[0] = {0x05, 0x30, 0xFF};
    writeBytes(dir.path() / "s.fm", buildSong(spec));
    auto loaded = load_song(dir.path() / "s.fm", "", "");
    ASSERT_TRUE(loaded);
    for (const auto& v : loaded->voices) EXPECT_FALSE(v);
}
