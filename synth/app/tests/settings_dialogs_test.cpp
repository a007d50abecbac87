// Reading the settings dialogs' edit fields on OK.

#include "synth/app/settings_dialogs.h"

#include "platform/testing/file_opens.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "synth/player_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

using namespace synth::app;

struct NumberCase {
    const char* text;
    std::int32_t low, high;
    std::optional<std::int32_t> expected;
};

TEST(KvxSettingsDialogFields, NumberFieldTakesOnlyAValueInsideItsRange) {
    const NumberCase cases[] = {
        {"90", 0, 255, 90},       {"255", 0, 255, 255},   {"300", 0, 255, std::nullopt},
        {"-1", 0, 255, std::nullopt}, {"-15", -15, 15, -15}, {"+7", -15, 15, 7},
        {"  12", 0, 255, 12},     {"12\r\n300", 0, 255, 12}, {"abc", 0, 255, std::nullopt},
        {"", 0, 255, std::nullopt}, {"99999999999999999999", 0, 255, std::nullopt},
        {"16", -15, 15, std::nullopt},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(parseNumberField(c.text, c.low, c.high), c.expected) << '"' << c.text << '"';
}

// The box's text was cut at 255 UTF-8 bytes before the step ran, so a folder whose stand-ins
// (three bytes of text each, one stored) passed that, or a path typed longer, was stored cut, as
// another folder. The first line is taken whole, and the stored bytes are what the field limits.
TEST(KvxSettingsDialogFields, FolderFieldTakesTheFirstLineAndItsFieldLimitsTheStoredBytes) {
    const std::string standIns = "/" + std::string(230, 'a') + "/" + std::string(10, '\xff');  // 242 bytes
    const std::string shown = "/" + std::string(230, 'a') + "/";
    std::string shownStandIns = shown;
    for (int i = 0; i < 10; ++i) shownStandIns += "\xef\xbf\xbd";
    const struct {
        std::string loaded, text;
        std::expected<std::string, FolderRefusal> stored;
    } cases[] = {
        {"", "/data/pcm*\nsecond", "/data/pcm*"},
        {"", "/data/pcm*\r\nsecond", "/data/pcm*"},
        {"", std::string(255, 'x'), std::string(255, 'x')},
        {"", std::string(256, 'x'), std::unexpected(FolderRefusal::TooLong)},
        {"", std::string(254, 'y') + "音", std::unexpected(FolderRefusal::TooLong)},
        {standIns, shownStandIns + "/b", standIns + "/b"},
        {standIns, shownStandIns + "/" + std::string(13, 'b'), std::unexpected(FolderRefusal::TooLong)},
        {"/a/\xff\xfe", "/a/\xef\xbf\xbdx\xef\xbf\xbd\xef\xbf\xbd", std::unexpected(FolderRefusal::StandInTyped)},
    };
    for (const auto& c : cases) EXPECT_EQ(folderFieldBytes(c.loaded, c.text), c.stored) << c.text;
    EXPECT_TRUE(folderRefusalText(FolderRefusal::TooLong).starts_with("フォルダ名が長すぎるため、保存できません"));
}

// The field's 255 bytes were counted on the text's characters before the step and on the path it
// found after: a text within them by its characters but not by its bytes (each kanji takes two
// however it is stored) was looked for on disk first, a folder listed for the twins of ≒. It is
// refused before any folder is read.
TEST(KvxSettingsDialogFields, AFolderPastTheFieldIsRefusedBeforeAnyFolderIsRead) {
    testsupport::TempDir typable(testsupport::typableTempFolder());
    // Looking ≒ up lists the folder it stands in; that folder's path leaves room for the kanji.
    std::filesystem::path listed = typable.path();
    while (platform::text::pathForDisplay(listed.native()).size() + 60 >= synth::PlayerSettings::kStringField) listed = listed.parent_path();
    std::string typed = platform::text::pathForDisplay(listed.native()) + "/≒";
    for (int n = 0; platform::text::codePoints(typed) < synth::PlayerSettings::kStringField - 1; ++n) typed += n % 50 == 0 ? "/" : "曲";
    testsupport::FileOpens opens(listed);
    ASSERT_TRUE(opens.active());
    EXPECT_EQ(folderFieldBytes(listed.native(), typed), std::unexpected(FolderRefusal::TooLong));
    EXPECT_EQ(opens.take(), 0);
}

// A letter typed right after a folder's lone first byte (/g/89/y shown as /g/�/y, 'a' after the
// stand-in) was refused as if the stand-in had been rewritten: nothing was, but 89 61 reads as one
// CP932 character, so the kept byte would pair with the typed one. Each refusal says what the edit
// did.
TEST(KvxSettingsDialogFields, ARefusedFolderIsRefusedForWhatTheEditDid) {
    const std::string s = "\xef\xbf\xbd";  // a stand-in as the box shows it
    const struct {
        const char* what;
        std::string loaded, text;
        std::expected<std::string, FolderRefusal> stored;
    } cases[] = {
        {"a letter typed right after a lone first byte", "/g/\x89/y", "/g/" + s + "a/y",
         std::unexpected(FolderRefusal::KeptBytePairs)},
        {"a kanji typed right after it", "/g/\x89/y", "/g/" + s + "歌/y", std::unexpected(FolderRefusal::KeptBytePairs)},
        {"the separator after it deleted", "/g/\x89/y", "/g/" + s + "y", std::unexpected(FolderRefusal::KeptBytePairs)},
        {"a digit, which cannot follow a first byte: kept beside it", "/g/\x89/y", "/g/" + s + "1/y", "/g/\x89" "1/y"},
        {"a letter at the end of the path", "/g/\x89", "/g/" + s + "a", std::unexpected(FolderRefusal::KeptBytePairs)},
        {"the stand-in deleted, then the letter", "/g/\x89/y", "/g/a/y", "/g/a/y"},
        {"a new folder after it", "/g/\x89/y", "/g/" + s + "/a/y", "/g/\x89/a/y"},
        {"a letter before it", "/g/\x89/y", "/g/a" + s + "/y", "/g/a\x89/y"},
        {"a letter after a byte that is no first byte", "/g/\xff/y", "/g/" + s + "a/y", "/g/\xff" "a/y"},
        {"a stand-in typed", "/g/\x89/y", "/g/" + s + s + "/y", std::unexpected(FolderRefusal::StandInTyped)},
        {"a stand-in typed after a letter", "/g/\x89/y", "/g/" + s + "/a" + s, std::unexpected(FolderRefusal::StandInTyped)},
        {"beside a stand-in, a letter CP932 lacks", "/g/\xff/y", "/g/" + s + "ü/y", std::unexpected(FolderRefusal::NoCp932Form)},
        {"a paste longer than the field holds", "/g/\x89/y", "/g/" + std::string(300, 'z'), std::unexpected(FolderRefusal::TooLong)},
    };
    for (const auto& c : cases) EXPECT_EQ(folderFieldBytes(c.loaded, c.text), c.stored) << c.what;
    // Nothing was rewritten: the message says the kept byte joins what follows it.
    EXPECT_EQ(folderRefusalText(FolderRefusal::KeptBytePairs).find("書き換えられた"), std::string_view::npos);
    EXPECT_NE(folderRefusalText(FolderRefusal::KeptBytePairs).find("とつながって別の文字になる"), std::string_view::npos);
}

// A folder field over path bytes: the parts that read as loaded keep their bytes, wherever they
// stand; a part typed anew is its text, one edited beside kept stand-ins keeps them, and a
// stand-in typed refuses the field.
TEST(KvxSettingsDialogFields, AFolderEditedOverItsBytesKeepsEachPartLeftAsItReads) {
    const struct {
        std::string loaded;
        std::string typed;
        std::optional<std::string> stored;
    } cases[] = {
        {"/a/\xff\xfe/b", "/a/\xef\xbf\xbd\xef\xbf\xbd/b", "/a/\xff\xfe/b"},
        {"/a/\xff\xfe/pcm*", "/a/\xef\xbf\xbd\xef\xbf\xbd/b/pcm*", "/a/\xff\xfe/b/pcm*"},
        {"/a/\xff\xfe/pcm*", "/z/\xef\xbf\xbd\xef\xbf\xbd/pcm*", "/z/\xff\xfe/pcm*"},
        {"/x/\x89\xcc", "/x/歌2", "/x/歌2"},
        {"/x/\x89\xcc/\x89\xcc", "/x/歌", "/x/\x89\xcc"},
        {"", "/data", "/data"},
        {"/a/\xff\xfe", "/a/\xef\xbf\xbd\xef\xbf\xbd/\xef\xbf\xbd\xef\xbf\xbd", std::nullopt},
        {"/a/\xff\xfe", "/a/\xef\xbf\xbdx", "/a/\xffx"},
        {"/a/\xff\xfe", "/a/x\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::text::editedPath(c.loaded, c.typed, platform::text::PathBytes::OnDisk), c.stored) << c.typed;
}

TEST(KvxSettingsDialogTables, EveryMenuCommandHasItsDialogAndTheReservedOneHasNone) {
    for (int command : {140, 160, 180, 190, 195}) EXPECT_NE(settingsDialogFor(command), nullptr) << command;
    EXPECT_EQ(settingsDialogFor(139), nullptr);
    // The WAVE writer has no 16.54 kHz output: its dialog offers no button for it.
    const SettingsDialogSpec* wav = settingsDialogFor(190);
    ASSERT_NE(wav, nullptr);
    for (const RadioGroup& g : wav->groups)
        for (const RadioButton& b : g.buttons) EXPECT_NE(b.id, 203);
}
