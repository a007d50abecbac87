#include "synth/player_settings.h"

#include <gtest/gtest.h>

#include <cstring>

using synth::PlayerSettings;

namespace {

void putI32(std::array<std::uint8_t, PlayerSettings::kSize>& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace

TEST(SynthPlayerSettings, DefaultsBuildFolderPatternsFromTheProgramFolder) {
    const PlayerSettings s = PlayerSettings::defaults("/opt/kvx");
    EXPECT_EQ(s.voicePattern1, "/opt/kvx/pcm*");
    EXPECT_EQ(s.voicePattern2, "/opt/kvx");
    EXPECT_EQ(s.openFolder, "/opt/kvx/musicsam");
    EXPECT_EQ(s.playRate, 4);
    EXPECT_EQ(s.wavePan, 1);
    EXPECT_EQ(s.waveEffect, 2);
    EXPECT_EQ(s.waveBits, 8);
}

TEST(SynthPlayerSettings, RoundTripKeepsEveryFieldAndTheReservedBytes) {
    PlayerSettings s = PlayerSettings::defaults("/p");
    s.reserved0[3] = 0xAB;
    s.reserved532[1] = 0xCD;
    s.playRate = 0;
    s.playEffect = 2;
    s.midiMasterVolume = -15;
    s.mainLeft = -30;
    s.currentAlbum = 7;
    s.voicePattern1 = "/voices/\x83\x5C*";  // a CP932 character whose trail byte is a backslash
    const auto bytes = s.toBytes();
    EXPECT_EQ(bytes[3], 0xAB);
    EXPECT_EQ(bytes[533], 0xCD);
    EXPECT_EQ(bytes[536], 0);
    EXPECT_EQ(bytes[548], 2);
    const PlayerSettings back = PlayerSettings::fromBytes(bytes, "/p");
    EXPECT_EQ(back.toBytes(), bytes);
    EXPECT_EQ(back.voicePattern1, s.voicePattern1);
    EXPECT_EQ(back.mainLeft, -30);
    EXPECT_EQ(back.midiMasterVolume, -15);
}

TEST(SynthPlayerSettings, OutOfRangeValuesGetTheirDefaults) {
    struct Case {
        std::size_t offset;
        std::int32_t stored;
        std::int32_t PlayerSettings::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {552, 7, &PlayerSettings::playFadeSpeed, 0},   // fade 7 starts as fast
        {536, 6, &PlayerSettings::playRate, 6},        // rate 6 passes the check
        {536, 7, &PlayerSettings::playRate, 4},
        {576, 2, &PlayerSettings::waveLoops, 2},
        {576, 0, &PlayerSettings::waveLoops, 1},
        {860, 12, &PlayerSettings::waveBits, 8},
        {860, 16, &PlayerSettings::waveBits, 16},
        {596, -16, &PlayerSettings::midiMasterVolume, 0},
        {864, 1, &PlayerSettings::reservedOption, 0},
        {868, -5000, &PlayerSettings::mainLeft, -5000},  // no check
        {888, 1281, &PlayerSettings::viewerLeft, 20},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, PlayerSettings::kSize> b = PlayerSettings::defaults("/p").toBytes();
        putI32(b, c.offset, c.stored);
        const PlayerSettings s = PlayerSettings::fromBytes(b, "/p");
        EXPECT_EQ(s.*c.field, c.expected) << "offset " << c.offset << " value " << c.stored;
    }
}

TEST(SynthPlayerSettings, ShortBlockLeavesTheRestZeroBeforeTheChecks) {
    const std::uint8_t head[] = {0, 0, 0, 0};
    const PlayerSettings s = PlayerSettings::fromBytes(head, "/p");
    EXPECT_EQ(s.voicePattern1, "");
    EXPECT_EQ(s.playLoops, 1);   // 0 fails 1..2
    EXPECT_EQ(s.playRate, 0);    // 0 passes
    EXPECT_EQ(s.waveBits, 8);
}

// A folder field of 256 bytes with no NUL whose last character lies across bytes 254 and 255 (a
// CP932 歌, 89 cc) was read as 255 bytes ending in a lone 89, shown as a stand-in and written back
// so. The read stops before the character, in the code its name reads in (a name on disk may be
// CP932 or UTF-8); a field with its NUL, or whose 255 bytes end on a character, is read as it is.
TEST(SynthPlayerSettings, AFieldWithoutItsNulIsCutBeforeTheCharacterItsLastByteSplits) {
    const std::string a253 = "/" + std::string(252, 'a') + "/";  // 254 bytes
    const struct {
        const char* what;
        std::string field;  // up to 256 bytes; shorter ones get their NUL
        std::string read;
    } cases[] = {
        {"CP932 歌 across bytes 254 and 255", a253 + "\x89\xcc", a253},
        {"CP932 歌 ending at byte 254", "/" + std::string(252, 'a') + "\x89\xcc" + "b", "/" + std::string(252, 'a') + "\x89\xcc"},
        {"CP932 表 (95 5c) across them", a253 + "\x95\x5c", a253},
        {"CP932 あ (82 a0), bytes UTF-8 uses to continue, across them", "/" + std::string(253, 'a') + "\x82\xa0",
         "/" + std::string(253, 'a')},
        {"UTF-8 あ across bytes 253 to 255", "/" + std::string(251, 'a') + "/" + "\xe3\x81\x82", "/" + std::string(251, 'a') + "/"},
        {"UTF-8 é across bytes 254 and 255", "/" + std::string(251, 'a') + "/x\xc3\xa9", "/" + std::string(251, 'a') + "/x"},
        {"UTF-8 é ending at byte 254", "/" + std::string(251, 'a') + "/\xc3\xa9" + "b", "/" + std::string(251, 'a') + "/\xc3\xa9"},
        {"a lone first byte ending its name at byte 254", "/" + std::string(253, 'a') + "\x89/", "/" + std::string(253, 'a') + "\x89"},
        {"ASCII", std::string(256, 'q'), std::string(255, 'q')},
        {"a NUL at byte 255", a253 + "\x89", a253 + "\x89"},
        {"a CP932 folder inside before a UTF-8 one", "/\x89\xcc/" + std::string(248, 'a') + "/\xe3\x81\x82",
         "/\x89\xcc/" + std::string(248, 'a') + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.field.size(), PlayerSettings::kStringField);
        std::array<std::uint8_t, PlayerSettings::kSize> b = PlayerSettings::defaults("/p").toBytes();
        for (const std::size_t at : {std::size_t{20}, std::size_t{276}, std::size_t{604}}) {
            std::memset(b.data() + at, 0, PlayerSettings::kStringField);
            std::memcpy(b.data() + at, c.field.data(), c.field.size());
        }
        const PlayerSettings s = PlayerSettings::fromBytes(b, "/p");
        EXPECT_EQ(s.voicePattern1, c.read);
        EXPECT_EQ(s.voicePattern2, c.read);
        EXPECT_EQ(s.openFolder, c.read);
    }
}
