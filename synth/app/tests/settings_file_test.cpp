// The settings file: the default block byte for byte, repairs of corrupt files, and saves that
// keep the old file when they fail.

#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string_view>

using namespace synth;
using namespace synth::app;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

constexpr const char* kFolder = "/opt/kvxwin";

std::vector<std::uint8_t> golden() {
    return readBytes(testsupport::sourceDir() / "synth/app/tests/data/default_kvx95.ini");
}

void putI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace

TEST(KvxSettingsFile, MissingFileGivesTheDefaultBlockByteForByte) {
    TempDir dir;
    const auto path = dir.path() / "kvx95.ini";
    const PlayerSettings s = loadSettingsFile(path, kFolder);
    ASSERT_TRUE(saveSettingsFile(path, s));
    const auto bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 928u);
    EXPECT_EQ(bytes, golden());
}

TEST(KvxSettingsFile, GoldenBlockReadsBackAsTheDefaults) {
    TempDir dir;
    const auto path = dir.path() / "kvx95.ini";
    writeBytes(path, golden());
    const PlayerSettings s = loadSettingsFile(path, "/elsewhere");
    EXPECT_EQ(s.voicePattern1, "/opt/kvxwin/pcm*");
    EXPECT_EQ(s.voicePattern2, "/opt/kvxwin");
    EXPECT_EQ(s.openFolder, "/opt/kvxwin/musicsam");
    EXPECT_EQ(s.toBytes(), PlayerSettings::defaults(kFolder).toBytes());
}

// One field of the golden block set to a value; what start-up keeps.
struct CorruptCase {
    const char* what;
    std::size_t offset;
    std::int32_t stored;
    std::int32_t PlayerSettings::*field;
    std::int32_t expected;
};

class KvxSettingsFileCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(KvxSettingsFileCorrupt, OutOfRangeValuesBecomeTheirDefaults) {
    const CorruptCase& c = GetParam();
    TempDir dir;
    auto bytes = golden();
    putI32(bytes, c.offset, c.stored);
    writeBytes(dir.path() / "kvx95.ini", bytes);
    const PlayerSettings s = loadSettingsFile(dir.path() / "kvx95.ini", kFolder);
    EXPECT_EQ(s.*c.field, c.expected) << c.what;
}

using S = PlayerSettings;
INSTANTIATE_TEST_SUITE_P(
    Table, KvxSettingsFileCorrupt,
    ::testing::Values(
        CorruptCase{"fade 7 starts with fade 0", 552, 7, &S::playFadeSpeed, 0},
        CorruptCase{"rate 6 passes the check", 536, 6, &S::playRate, 6},
        CorruptCase{"rate 7 is out", 536, 7, &S::playRate, 4},
        CorruptCase{"rate -1 is out", 536, -1, &S::playRate, 4},
        CorruptCase{"WAVE loops 2 kept", 576, 2, &S::waveLoops, 2},
        CorruptCase{"WAVE loops 0 becomes 1", 576, 0, &S::waveLoops, 1},
        CorruptCase{"play loops 3 becomes 1", 556, 3, &S::playLoops, 1},
        CorruptCase{"pan -1", 540, -1, &S::playPan, 0},
        CorruptCase{"WAVE pan 2", 564, 2, &S::wavePan, 1},
        CorruptCase{"keep files 3", 544, 3, &S::keepFiles, 1},
        CorruptCase{"WAVE effect 3", 568, 3, &S::waveEffect, 2},
        CorruptCase{"bits 16 kept", 860, 16, &S::waveBits, 16},
        CorruptCase{"bits 12 becomes 8", 860, 12, &S::waveBits, 8},
        CorruptCase{"bits 0 becomes 8", 860, 0, &S::waveBits, 8},
        CorruptCase{"reserved option stays 0", 864, 1, &S::reservedOption, 0},
        CorruptCase{"master volume -15 kept", 596, -15, &S::midiMasterVolume, -15},
        CorruptCase{"master volume -16", 596, -16, &S::midiMasterVolume, 0},
        CorruptCase{"drum volume 16", 600, 16, &S::midiDrumVolume, 0},
        CorruptCase{"reverb 256", 588, 256, &S::midiReverb, 90},
        CorruptCase{"chorus -1", 592, -1, &S::midiChorus, 100},
        CorruptCase{"main width 1281", 580, 1281, &S::mainWidth, 618},
        CorruptCase{"main height 1024 kept", 584, 1024, &S::mainHeight, 1024},
        CorruptCase{"main left unchecked", 868, -5000, &S::mainLeft, -5000},
        CorruptCase{"main top unchecked", 872, 99999, &S::mainTop, 99999},
        CorruptCase{"program mode 4", 876, 4, &S::programMode, 0},
        CorruptCase{"module maker 2", 880, 2, &S::moduleMaker, 0},
        CorruptCase{"viewer shown 2", 884, 2, &S::viewerShown, 0},
        CorruptCase{"viewer left -1", 888, -1, &S::viewerLeft, 20},
        CorruptCase{"viewer top 1025", 892, 1025, &S::viewerTop, 20},
        CorruptCase{"viewer width 1281", 896, 1281, &S::viewerWidth, 600},
        CorruptCase{"viewer height -2", 900, -2, &S::viewerHeight, 300},
        CorruptCase{"keyboard shown -1", 904, -1, &S::keyboardShown, 0},
        CorruptCase{"keyboard left 2000", 908, 2000, &S::keyboardLeft, 40},
        CorruptCase{"keyboard top -40", 912, -40, &S::keyboardTop, 40},
        CorruptCase{"no screen saver 5", 916, 5, &S::noScreenSaver, 0},
        CorruptCase{"list mode 2", 920, 2, &S::listMode, 0},
        CorruptCase{"current album unchecked", 924, 999, &S::currentAlbum, 999}));

TEST(KvxSettingsFile, ShortFileLeavesTheRestZeroBeforeTheChecks) {
    TempDir dir;
    auto bytes = golden();
    putI32(bytes, 536, 2);
    bytes.resize(540);  // ends after the playback rate
    writeBytes(dir.path() / "kvx95.ini", bytes);
    const PlayerSettings s = loadSettingsFile(dir.path() / "kvx95.ini", kFolder);
    EXPECT_EQ(s.playRate, 2);
    EXPECT_EQ(s.voicePattern1, "/opt/kvxwin/pcm*");
    EXPECT_EQ(s.keepFiles, 0);    // zero is in range
    EXPECT_EQ(s.playLoops, 1);    // zero is not
    EXPECT_EQ(s.waveBits, 8);
    EXPECT_EQ(s.viewerWidth, 0);  // zero passes the window checks
    EXPECT_EQ(s.openFolder, "");
}

TEST(KvxSettingsFile, EmptyFileIsAZeroBlock) {
    TempDir dir;
    writeBytes(dir.path() / "kvx95.ini", {});
    const PlayerSettings s = loadSettingsFile(dir.path() / "kvx95.ini", kFolder);
    EXPECT_EQ(s.voicePattern1, "");
    EXPECT_EQ(s.playRate, 0);
    EXPECT_EQ(s.mainWidth, 0);
    EXPECT_EQ(s.waveLoops, 1);
}

// A FIFO with no writer held the start in open() for good; like a folder or a link loop it gives
// the defaults at once.
TEST(KvxSettingsFile, UnreadableFileGivesTheDefaults) {
    for (const std::string_view kind : {"folder", "FIFO", "link loop"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        const auto path = dir.path() / "kvx95.ini";
        if (kind == "folder") {
            std::filesystem::create_directory(path);
        } else if (kind == "FIFO") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("kvx95.ini.b", path);
            std::filesystem::create_symlink("kvx95.ini", dir.path() / "kvx95.ini.b");
        }
        const PlayerSettings s = loadSettingsFile(path, kFolder);
        EXPECT_EQ(s.toBytes(), PlayerSettings::defaults(kFolder).toBytes());
    }
}

TEST(KvxSettingsFile, BytesPastTheBlockAreIgnored) {
    TempDir dir;
    auto bytes = golden();
    bytes.resize(5000, 0x7F);
    writeBytes(dir.path() / "kvx95.ini", bytes);
    const PlayerSettings s = loadSettingsFile(dir.path() / "kvx95.ini", kFolder);
    EXPECT_EQ(s.toBytes(), PlayerSettings::defaults(kFolder).toBytes());
}

// A text field that fills its 256 bytes has no terminator; reading it must stop inside the
// field (the last byte becomes the terminator) and not run into the next field.
TEST(KvxSettingsFile, UnterminatedTextFieldsEndAtTheirLastByte) {
    TempDir dir;
    auto bytes = golden();
    std::memset(bytes.data() + 20, 'a', 256);
    std::memset(bytes.data() + 276, 'b', 256);
    std::memset(bytes.data() + 604, 'c', 256);
    writeBytes(dir.path() / "kvx95.ini", bytes);
    const PlayerSettings s = loadSettingsFile(dir.path() / "kvx95.ini", kFolder);
    EXPECT_EQ(s.voicePattern1, std::string(255, 'a'));
    EXPECT_EQ(s.voicePattern2, std::string(255, 'b'));
    EXPECT_EQ(s.openFolder, std::string(255, 'c'));
    EXPECT_EQ(s.playRate, 4);
    EXPECT_EQ(s.waveBits, 8);
    const auto saved = s.toBytes();
    EXPECT_EQ(saved[275], 0);
    EXPECT_EQ(saved[531], 0);
    EXPECT_EQ(saved[859], 0);
}

// A full voice-folder field (bytes 20 to 275, no NUL) whose last character, 歌 (89 cc), lies across
// bytes 254 and 255 was written back as 255 bytes ending in a lone 89: a folder that is not there,
// shown with a stand-in. Read before the character, it is written back whole characters.
TEST(KvxSettingsFile, AFullFolderFieldIsWrittenBackInWholeCharacters) {
    TempDir dir;
    const auto path = dir.path() / "kvx95.ini";
    auto bytes = golden();
    const std::string folder = "/" + std::string(252, 'v') + "/";  // 254 bytes
    const std::string field = folder + "\x89\xcc";
    std::memcpy(bytes.data() + 20, field.data(), field.size());
    writeBytes(path, bytes);
    ASSERT_TRUE(saveSettingsFile(path, loadSettingsFile(path, kFolder)));
    // Python reads the field as the file holds it: its bytes up to the NUL, and what follows it.
    const auto py = testsupport::runTool(
        {"python3", "-c",
         "import sys\nd = open(sys.argv[1], 'rb').read()\nf = d[20:276]\nn = f.index(b'\\0')\n"
         "print(len(d), n, f[n - 1:n].hex(), f[n:].strip(b'\\0') == b'')",
         path.string()});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    EXPECT_EQ(py.out, "928 254 2f True\n");
}

// The last folder of the open dialog is a path on disk of any length, but its field holds 255
// bytes: the cut path was read back as another folder (or half a character).
TEST(KvxSettingsFile, AFolderTooLongForItsFieldReadsBackAsNone) {
    TempDir dir;
    const std::string fits = "/" + std::string(253, 'f') + "/";
    const std::string tooLong = "/" + std::string(250, 'f') + "/曲/";
    for (const std::string& folder : {fits, tooLong}) {
        PlayerSettings s = PlayerSettings::defaults(kFolder);
        s.openFolder = folder;
        ASSERT_TRUE(saveSettingsFile(dir.path() / "kvx95.ini", s));
        EXPECT_EQ(loadSettingsFile(dir.path() / "kvx95.ini", kFolder).openFolder, folder == fits ? fits : "");
    }
}

TEST(KvxSettingsFile, RoundTripKeepsEveryByteIncludingTheUnusedOnes) {
    TempDir dir;
    auto bytes = golden();
    for (std::size_t i = 0; i < 20; ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    bytes[533] = 0x55;
    putI32(bytes, 876, 3);
    putI32(bytes, 924, 7);
    writeBytes(dir.path() / "kvx95.ini", bytes);
    const PlayerSettings s = loadSettingsFile(dir.path() / "kvx95.ini", kFolder);
    ASSERT_TRUE(saveSettingsFile(dir.path() / "again.ini", s));
    EXPECT_EQ(readBytes(dir.path() / "again.ini"), bytes);
}

TEST(KvxSettingsFile, FailedSaveSaysSoAndKeepsTheOldFile) {
    TempDir dir;
    // A folder where the file should be: the rename over it fails.
    const auto blocked = dir.path() / "kvx95.ini";
    std::filesystem::create_directory(blocked);
    auto saved = saveSettingsFile(blocked, PlayerSettings::defaults(kFolder));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().text, "Can not open " + dir.shown("kvx95.ini") + "!");
    EXPECT_EQ(saved.error().cause, "not a regular file: " + dir.shown("kvx95.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);

    // A folder named in CP932 bytes (歌) is named in the message as it reads.
    const auto blockedCp932 = dir.path() / "\x89\xcc" / "kvx95.ini";
    std::filesystem::create_directories(blockedCp932);
    auto savedCp932 = saveSettingsFile(blockedCp932, PlayerSettings::defaults(kFolder));
    ASSERT_FALSE(savedCp932);
    EXPECT_EQ(savedCp932.error().text, "Can not open " + dir.shown("歌/kvx95.ini") + "!");

    // A parent that is a file.
    writeBytes(dir.path() / "plain", {1, 2, 3});
    EXPECT_FALSE(saveSettingsFile(dir.path() / "plain" / "kvx95.ini", PlayerSettings::defaults(kFolder)));
    EXPECT_EQ(readBytes(dir.path() / "plain"), (std::vector<std::uint8_t>{1, 2, 3}));
}
