// The player's settings key: options and their defaults (written back where the player always
// did), values of the wrong type or size, the work directory and its marker file.

#include "lyriccd/settings.h"
#include "lyric_test_support.h"
#include "platform/profile/profile.h"
#include "platform/testing/file_opens.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <set>

#include <unistd.h>

namespace {

using namespace zeltest;
using platform::registry::Registry;
using platform::registry::Value;

class SettingsTest : public ::testing::Test {
protected:
    fs::path registryPath() const { return dir / "registry.txt"; }
    Registry stored() const { return Registry::load(registryPath()).value(); }
    void store(std::initializer_list<std::pair<const char*, Value>> values) {
        Registry r = Registry::load(registryPath()).value();
        ASSERT_TRUE(r.createKey(kSettingsKey));
        for (const auto& [name, v] : values) ASSERT_TRUE(r.setValue(kSettingsKey, name, v));
        ASSERT_TRUE(r.save(registryPath()));
    }
    TempDir dir;
    Settings settings{dir / "registry.txt"};
};

TEST_F(SettingsTest, MissingValuesGetTheirDefaultsAndSomeAreWrittenBack) {
    const LoadedSettings s = settings.loadOptions(true, VolumeCaps{true, true});
    EXPECT_EQ(s.options.repeat, 0);
    EXPECT_EQ(s.options.dispsong, 0);
    EXPECT_EQ(s.options.save, 0);
    EXPECT_EQ(s.options.dispvol, 1);
    EXPECT_EQ(s.options.exchange, 0);
    EXPECT_EQ(s.options.keyboard, 0);
    EXPECT_EQ(s.captionFont, systemFont());
    EXPECT_EQ(s.clrch, kWindowTextColor);
    EXPECT_EQ(s.clrbk, kWindowColor);

    const Registry r = stored();
    EXPECT_EQ(r.valueNames(kSettingsKey), (std::vector<std::string>{"fontNT", "clrch", "clrbk", "clrcust", "dispvol",
                                                                     "exchange", "keyboard"}));
    EXPECT_EQ(platform::registry::binaryValue(r, kSettingsKey, "clrbk", 4), (std::vector<std::uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ(platform::registry::binaryValue(r, kSettingsKey, "clrcust", 64)->at(63), 0);
    EXPECT_EQ(platform::registry::dwordValue(r, kSettingsKey, "dispvol"), 1u);
}

TEST_F(SettingsTest, AnOptionIsOnOnlyWhenItsValueIsOne) {
    store({{"repeat", Value::dword(1)}, {"dispsong", Value::dword(2)}, {"save", Value::string("1")},
           {"keyboard", Value::dword(1)}, {"exchange", Value::dword(1)}, {"dispvol", Value::dword(0)}});
    const LoadedSettings s = settings.loadOptions(true, VolumeCaps{true, true});
    EXPECT_EQ(s.options.repeat, 1);
    EXPECT_EQ(s.options.dispsong, 0);  // 2 counts as off
    EXPECT_EQ(s.options.save, 0);      // a string is not a 32-bit value
    EXPECT_EQ(s.options.keyboard, 1);
    EXPECT_EQ(s.options.exchange, 1);
    EXPECT_EQ(s.options.dispvol, 0);
    // Without separate levels, or without a volume control, the panel options are off.
    EXPECT_EQ(settings.loadOptions(true, VolumeCaps{true, false}).options.exchange, 0);
    const auto none = settings.loadOptions(true, VolumeCaps{false, false}).options;
    EXPECT_EQ(none.exchange, 0);
    EXPECT_EQ(none.dispvol, 0);
}

TEST_F(SettingsTest, ShortOrOddFontAndColourValuesCountAsMissing) {
    store({{"fontNT", Value::binary(std::vector<std::uint8_t>(59, 1))},
           {"clrch", Value::binary({1, 2, 3})},
           {"clrbk", Value::dword(0x00112233)},
           {"clrcust", Value::binary(std::vector<std::uint8_t>(65, 0))}});
    const LoadedSettings s = settings.loadOptions(true, VolumeCaps{});
    EXPECT_EQ(s.captionFont, systemFont());
    EXPECT_EQ(s.clrch, kWindowTextColor);
    EXPECT_EQ(s.clrbk, kWindowColor);
    EXPECT_EQ(s.clrcust[15], 0x00FFFFFFu);
    // ... and the defaults replaced them.
    EXPECT_EQ(platform::registry::binaryValue(stored(), kSettingsKey, "fontNT", 60)->at(28), 'S');

    store({{"clrch", Value::binary({0x10, 0x20, 0x30, 0})}});
    EXPECT_EQ(Settings(registryPath()).loadOptions(true, VolumeCaps{}).clrch, 0x00302010u);  // the next start
}

TEST_F(SettingsTest, WithoutAWorkDirectoryNothingIsReadOrWritten) {
    store({{"repeat", Value::dword(1)}, {"keyboard", Value::dword(1)}});
    const std::string before = readFile(registryPath());
    const LoadedSettings s = settings.loadOptions(false, VolumeCaps{true, true});
    EXPECT_EQ(s.options.repeat, 0);
    EXPECT_EQ(s.options.keyboard, 0);
    EXPECT_EQ(s.options.dispvol, 1);
    EXPECT_EQ(readFile(registryPath()), before);
}

TEST_F(SettingsTest, ACorruptStoreIsReportedOnceAndNeverWrittenOver) {
    writeFile(registryPath(), "[Software\\Pelkoran\\Zelcdn]\n\"repeat\"=dword:1\n");
    EXPECT_FALSE(settings.keyExists());
    const LoadedSettings s = settings.loadOptions(true, VolumeCaps{});
    EXPECT_EQ(s.options.repeat, 0);
    EXPECT_FALSE(settings.writeInt("save", 1));
    EXPECT_NE(settings.takeProblem(), "");
    EXPECT_EQ(settings.takeProblem(), "");
    EXPECT_EQ(readFile(registryPath()), "[Software\\Pelkoran\\Zelcdn]\n\"repeat\"=dword:1\n");
}

// A store with one line the reader did not take counted as a first start: the work directory
// was asked for at every start and nothing was saved. What a hand edit leaves is read as meant;
// a store that still cannot be read is named once with its line, keeps its directory, gives the
// defaults for the run and is never written.
TEST_F(SettingsTest, HandEditedStoresAreReadAndDamagedOnesAreLeftAlone) {
    const std::string key = "[Software\\Pelkoran\\Zelcdn]\n";
    const std::string workdir = "\"workdir\"=sz:\"/srv/zel\"\n";
    struct Case {
        std::string text;
        std::size_t badLine;  // 0: read as meant
    };
    const std::vector<Case> cases = {
        {key + "\"repeat\"=dword:00000001 \t\n" + workdir, 0},
        {"\n  \n" + key + "\"repeat\" = dword:00000001\r\n\n" + workdir, 0},
        {"# zelcdn\n" + key + "\"repeat\"=dword:00000001\n" + workdir, 0},
        {key + "\"repeat\"=dword:00000001\nrepeat=1\n" + workdir, 3},
        {key + "\"repeat\"=dword:1\n" + workdir, 2},
    };
    for (const auto& c : cases) {
        writeFile(registryPath(), c.text);
        Settings s(registryPath());
        EXPECT_EQ(s.unreadable(), c.badLine != 0) << c.text;
        EXPECT_EQ(s.workdir(), "/srv/zel") << c.text;
        EXPECT_EQ(s.loadOptions(true, VolumeCaps{}).options.repeat, c.badLine ? 0 : 1) << c.text;
        EXPECT_EQ(s.writeInt("save", 1), c.badLine == 0) << c.text;
        const std::string problem = s.takeProblem();
        if (c.badLine) {
            EXPECT_EQ(problem, "設定ﾌｧｲﾙの " + std::to_string(c.badLine) + " 行目が読めません。\n" +
                                   platform::text::pathForDisplay(registryPath()) +
                                   "\n今回は標準の設定で起動します。\n設定ﾌｧｲﾙは書き換えず、設定は保存しません。");
            EXPECT_EQ(s.takeProblem(), "");
            EXPECT_EQ(readFile(registryPath()), c.text);
        } else {
            EXPECT_EQ(problem, "") << c.text;
            EXPECT_EQ(Settings(registryPath()).readInt("save"), 1) << c.text;
        }
    }
    // A folder where the file belongs cannot be opened at all.
    fs::remove(registryPath());
    fs::create_directory(registryPath());
    Settings folder(registryPath());
    EXPECT_TRUE(folder.unreadable());
    EXPECT_EQ(folder.workdir(), std::nullopt);
    EXPECT_TRUE(folder.takeProblem().starts_with("設定ﾌｧｲﾙを開けません。\n"));
}

// The player opened its store six times at start; it is read once, so a store that changes
// afterwards changes nothing in this run.
TEST_F(SettingsTest, TheStoreIsReadOnceAStart) {
    store({{"workdir", Value::string("/srv/zel")}, {"left", Value::dword(7)}});
    EXPECT_TRUE(settings.keyExists());
    fs::remove(registryPath());
    EXPECT_TRUE(settings.keyExists());
    EXPECT_EQ(settings.workdir(), "/srv/zel");
    EXPECT_EQ(settings.readInt("left"), 7);
}

TEST_F(SettingsTest, TheWorkDirectoryNeedsItsMarkerFile) {
    EXPECT_FALSE(checkWorkdir(""));
    EXPECT_FALSE(checkWorkdir(dir.path().string()));
    ASSERT_TRUE(platform::profile::writeProfileString(dir / "ZELCD.INI", "ZELCD", "init", "1"));
    EXPECT_TRUE(checkWorkdir(dir.path().string()));
}

// The marker was looked for by its exact bytes: a work folder holding zelcd.ini, as a FAT disk
// mounted with lower-case short names shows it, was taken for lost at every start, while the
// per-disc files beside it are found without regard to case. It is found so too, and the folder
// taken again writes that file, not a second ZELCD.INI beside it.
TEST_F(SettingsTest, TheMarkerFileIsFoundWithoutRegardToCase) {
    for (const std::string marker : {"ZELCD.INI", "zelcd.ini", "Zelcd.Ini"}) {
        SCOPED_TRACE(marker);
        const std::string folder = "work " + marker;
        writeFile(dir / folder / marker, "[ZELCD]\r\ninit=1\r\nkept=1\r\n");
        EXPECT_TRUE(checkWorkdir(dir.stored(folder)));
        std::string stored;
        ASSERT_EQ(acceptWorkdir(dir.shown(folder), settings, stored, dir.stored(folder)), WorkdirAnswer::Accepted);
        EXPECT_EQ(stored, dir.stored(folder));
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / folder)) names.insert(e.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{marker});
        EXPECT_EQ(readFile(dir / folder / marker), "[ZELCD]\r\ninit=1\r\nkept=1\r\n");
    }
    writeFile(dir / "other" / "ZELCD.IN", "[ZELCD]\r\ninit=1\r\n");
    EXPECT_FALSE(checkWorkdir(dir.stored("other")));
}

// A store in a folder named in CP932 bytes was named "…/��/registry.txt" in its messages.
TEST_F(SettingsTest, TheStoreOfAMessageIsNamedAsItsFolderReads) {
    fs::create_directory(dir / "\x89\xCC");  // 歌
    writeFile(dir / "\x89\xCC" / "bad.txt", "[Software\\Pelkoran\\Zelcdn]\nrepeat=1\n");
    writeFile(dir / "\x89\xCC" / "file", "");
    const std::string shown = dir.shown("歌") + "/";
    struct Case {
        fs::path store;
        std::string said;
    };
    const std::vector<Case> cases{
        {dir / "\x89\xCC" / "bad.txt", "設定ﾌｧｲﾙの 2 行目が読めません。\n" + shown + "bad.txt\n"},
        {dir / "\x89\xCC" / "file" / "registry.txt", "設定ﾌｧｲﾙに書き込めません。\n" + shown + "file/registry.txt\n"},
    };
    for (const Case& c : cases) {
        Settings s(c.store);
        (void)s.writeInt("save", 1);
        EXPECT_EQ(s.takeProblem().substr(0, c.said.size()), c.said) << c.store;
    }
}

TEST_F(SettingsTest, TypedWorkDirectoriesAreCheckedStoredAndMade) {
    std::string stored;
    struct Case {
        std::string typed;
        WorkdirAnswer answer;
    };
    const std::vector<Case> refused = {
        {"", WorkdirAnswer::EmptyOrTooLong},
        {"/" + std::string(246, 'd'), WorkdirAnswer::EmptyOrTooLong},
        {"C:", WorkdirAnswer::NotFullPath},
        {"/a", WorkdirAnswer::NotFullPath},
        {"relative/zel", WorkdirAnswer::NotFullPath},
        {(dir / "missing" / "two" / "levels").string(), WorkdirAnswer::CannotCreate},
        // The wave dash's CP932 form reads as the fullwidth tilde: a "～" folder was made and kept.
        {(dir / "歌〜").string(), WorkdirAnswer::CannotCreate},
    };
    for (const auto& c : refused) EXPECT_EQ(acceptWorkdir(c.typed, settings, stored), c.answer) << c.typed;
    EXPECT_FALSE(settings.keyExists());
    EXPECT_FALSE(fs::exists(dir / "歌～"));

    // Folders that cannot be looked at were thrown out of the dialog as filesystem errors and
    // ended the program; they are refused as folders that cannot be made.
    fs::create_symlink("loop.b", dir / "loop");
    fs::create_symlink("loop", dir / "loop.b");
    writeFile(dir / "file", "");
    std::string kana;  // 100 CP932 bytes, 300 in the name the system sees: longer than a name may be
    for (int i = 0; i < 100; ++i) kana += "ｿ";
    // Within the player's limit however long the temporary folder's path is: in a folder above
    // the test's, where nothing is made, as the name is refused before any folder is looked at.
    fs::path base = dir.path();
    while (base.native().size() + 101 >= kMaxWorkdirBytes) base = base.parent_path();
    const std::vector<std::string> unreachable = {
        (dir / "loop").string(), (dir / "loop" / "zel").string(), (dir / "file" / "zel").string(),
        (base / kana).string()};
    for (const auto& typed : unreachable)
        EXPECT_EQ(acceptWorkdir(typed, settings, stored), WorkdirAnswer::CannotCreate) << typed;
    EXPECT_FALSE(settings.keyExists());

    // A new folder one level down is made; one trailing separator is dropped.
    const fs::path folder = dir / "zel";
    ASSERT_EQ(acceptWorkdir(folder.string() + "/", settings, stored), WorkdirAnswer::Accepted);
    EXPECT_EQ(stored, dir.stored("zel"));
    EXPECT_TRUE(checkWorkdir(stored));
    EXPECT_EQ(readFile(folder / "ZELCD.INI"), "[ZELCD]\r\ninit=1\r\n");
    EXPECT_TRUE(settings.keyExists());
    EXPECT_EQ(settings.workdir(), dir.stored("zel"));

    settings.writeFirstSetup(VolumeCaps{true, true});
    const auto s = settings.loadOptions(true, VolumeCaps{true, true});
    EXPECT_EQ(s.options.dispsong, 1);
    EXPECT_EQ(s.options.dispvol, 1);
    EXPECT_EQ(s.options.repeat, 0);
}

// The work folder's 246 bytes were counted only on the path the step had found: a text within
// them by its characters but not by its bytes (each kanji takes two however it is stored) was
// looked for on disk first, a folder listed for the twins of ≒, and refused after. It is refused
// before any folder is read.
TEST_F(SettingsTest, AWorkDirectoryPastItsBytesIsRefusedBeforeAnyFolderIsRead) {
    testsupport::TempDir typable(testsupport::typableTempFolder());
    const auto [listed, typed] = testsupport::pathPastItsBytes(typable.path(), kMaxWorkdirBytes);
    testsupport::FileOpens opens(listed);
    ASSERT_TRUE(opens.active());
    std::string stored;
    EXPECT_EQ(acceptWorkdir(typed, settings, stored), WorkdirAnswer::EmptyOrTooLong);
    EXPECT_EQ(opens.take(), 0);
    EXPECT_FALSE(settings.keyExists());
}

// A work folder on an old Windows disk is named in CP932 bytes. Its typed name reached only the
// UTF-8 twin, and a new, empty folder was made beside it; it is reached by its bytes.
TEST_F(SettingsTest, AWorkDirectoryNamedInCp932BytesIsReachedByThem) {
    const fs::path folder = dir / "\x89\xcc\x8e\x8c";  // 歌詞
    fs::create_directory(folder);
    ASSERT_TRUE(platform::profile::writeProfileString(folder / "ZELCD.INI", "ZELCD", "init", "1"));
    std::string stored;
    ASSERT_EQ(acceptWorkdir((dir / "歌詞").string(), settings, stored), WorkdirAnswer::Accepted);
    EXPECT_EQ(stored, dir.stored() + "/\x89\xcc\x8e\x8c");
    EXPECT_EQ(workdirPath(stored), folder);
    EXPECT_TRUE(checkWorkdir(stored));
    EXPECT_FALSE(fs::exists(dir / "歌詞")) << "no UTF-8 twin is made";
}

// The final separator was dropped byte by byte, so a folder named 表 (95 5c) lost the second byte
// of its name: "…/表" was stored as "…/\x95" and that one-byte folder was made.
TEST_F(SettingsTest, AFolderWhoseNameEndsInByte5cIsStoredAndMadeWhole) {
    fs::create_directory(dir / "z5c");
    fs::create_directory(dir / "z5c" / "\x95\x5c");  // 表, as an old disk names it
    const std::string z5c = (dir / "z5c").string(), z = (dir / "z").string();  // typed
    const std::string z5cStored = dir.stored("z5c"), zStored = dir.stored("z");  // kept (CP932)
    fs::create_directory(z);
    struct Case {
        std::string typed;   // UTF-8
        std::string loaded;  // CP932 the box was filled with
        std::string stored;  // CP932
        fs::path made;       // on disk
    };
    const std::vector<Case> cases{
        {z5c + "/表", z5cStored + "/\x95\x5c", z5cStored + "/\x95\x5c", dir / "z5c" / "\x95\x5c"},
        {z + "/ソ", {}, zStored + "/\x83\x5c", dir / "z" / "ソ"},
        {z + "/十\\", {}, zStored + "/\x8f\x5c", dir / "z" / "十"},
        {z + "/能/", {}, zStored + "/\x94\x5c", dir / "z" / "能"},
        {z + "/back\\", {}, zStored + "/back", dir / "z" / "back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string stored;
        ASSERT_EQ(acceptWorkdir(c.typed, settings, stored, c.loaded), WorkdirAnswer::Accepted);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(Settings(registryPath()).workdir(), c.stored);
        EXPECT_EQ(readFile(c.made / "ZELCD.INI"), "[ZELCD]\r\ninit=1\r\n");
        EXPECT_TRUE(checkWorkdir(stored));
    }
    // No folder named by a lone first byte is made beside them.
    auto names = [](const fs::path& parent) {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(parent)) out.insert(entry.path().filename().native());
        return out;
    };
    EXPECT_EQ(names(dir / "z5c"), std::set<std::string>{"\x95\x5c"});
    EXPECT_EQ(names(dir / "z"), (std::set<std::string>{"ソ", "十", "能", "back"}));
}

// Only '/' separates here. Filled with a start folder whose name ends in '\' ("ab\", 表 and '\'),
// the box untouched dropped that '\' as a Windows separator: "…/ab" was made, stored and worked
// in, and the folder the box named stayed empty. "Á\" in UTF-8 (C3 81 5C) was kept only because
// 81 5C read as a CP932 character; "é\" (C3 A9 5C) lost it. A '\' typed after a folder that is
// not there is still dropped; after one that is, it is part of its name.
TEST_F(SettingsTest, AFolderWhoseNameEndsInABackslashIsTakenAsTheBoxNamesIt) {
    struct Case {
        std::string start;   // the folder the box was filled with, below the row's folder
        std::string also;    // another folder there beforehand; empty: none
        std::string typed;   // added at the end of the box's text
        std::string stored;  // CP932 (or a name's own bytes), below the row's folder
        std::set<std::string> after;  // what is then below the row's folder
    };
    const std::string table = "\x95\x5c", tableUtf8 = "表";
    const std::vector<Case> cases{
        {"ab\\", "", "", "ab\\", {"ab\\", "ab\\/ZELCD.INI"}},
        {table + "\\", "", "", table + "\\", {table + "\\", table + "\\/ZELCD.INI"}},
        {tableUtf8 + "\\", "", "", table + "\\", {tableUtf8 + "\\", tableUtf8 + "\\/ZELCD.INI"}},
        {"\xC3\x81\\", "", "", "\xC3\x81\\", {"\xC3\x81\\", "\xC3\x81\\/ZELCD.INI"}},  // Á
        {"\xC3\xA9\\", "", "", "\xC3\xA9\\", {"\xC3\xA9\\", "\xC3\xA9\\/ZELCD.INI"}},  // é
        {"z", "", "/back\\", "z/back", {"z", "z/back", "z/back/ZELCD.INI"}},
        {"z", "z/cd\\", "/cd\\", "z/cd\\", {"z", "z/cd\\", "z/cd\\/ZELCD.INI"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.start + c.typed);
        const fs::path row = dir / ("row" + std::to_string(i));
        const fs::path start = row / c.start;
        fs::create_directories(start);
        if (!c.also.empty()) fs::create_directories(row / c.also);
        // As the dialog fills its box: the start folder as it reads, and as the store keeps it.
        const std::string typed = platform::text::pathForDisplay(start.native()) + c.typed;
        std::string stored;
        ASSERT_EQ(acceptWorkdir(typed, settings, stored, testsupport::storedForm(start)), WorkdirAnswer::Accepted);
        EXPECT_EQ(stored, testsupport::storedForm(row) + "/" + c.stored);
        EXPECT_EQ(storedWorkdirBytes(registryPath()), testsupport::storedForm(row) + "/" + c.stored);
        EXPECT_EQ(namesUnder(row), c.after);
        EXPECT_TRUE(checkWorkdir(stored));
    }
}

// A folder the user may not enter (another user's private folder) aborted the dialog with an
// uncaught filesystem error; it is refused as a folder that cannot be made.
TEST_F(SettingsTest, AWorkDirectoryInAFolderWeMayNotEnterIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root enters every folder; the test needs an ordinary user";
    fs::create_directory(dir / "private");
    fs::permissions(dir / "private", fs::perms::none);
    std::string stored;
    EXPECT_EQ(acceptWorkdir((dir / "private" / "zel").string(), settings, stored), WorkdirAnswer::CannotCreate);
    fs::permissions(dir / "private", fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir / "private" / "zel"));
    EXPECT_FALSE(settings.keyExists());
}

TEST_F(SettingsTest, ExitWritesTheOptionsAndPlaceInOneGo) {
    ASSERT_TRUE(settings.writeInts({{"repeat", 1}, {"left", -3}, {"top", 40}}));
    EXPECT_EQ(settings.readInt("left"), -3);
    EXPECT_EQ(settings.readInt("top"), 40);
    EXPECT_EQ(settings.readInt("songleft"), std::nullopt);
}

}  // namespace

namespace {

using namespace zeltest;
using platform::registry::Registry;

// An older version's settings, as Python's configparser writes them in CP932, copied in one go.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        workdir = dir / "歌詞";
        fs::create_directories(workdir);
        face = FontRecord::make(-21, 0, 700, 128, 0x31, platform::text::toCp932("ＭＳ ゴシック"));
        face.bytes[20] = 1;
        face.bytes[25] = 7;  // a field no chooser speaks
    }
    std::vector<std::pair<std::string, std::string>> legacyValues() const {
        std::string custom;
        for (int i = 0; i < 16; ++i) custom += colorText(0x00010101u * static_cast<std::uint32_t>(i));
        return {{"init", "1"},        {"workdir", workdir.string()},  {"fontNT", encodeFontText(face)},
                {"clrch", "00112233"}, {"clrbk", "00abcdef"},         {"clrcust", custom},
                {"repeat", "1"},      {"dispsong", "2"},             {"save", "1"},
                {"keyboard", "0"},    {"dispvol", "0"},              {"exchange", "1"},
                {"left", "10"},       {"top", "-20"}};
    }
    Registry migrated(const std::vector<std::pair<std::string, std::string>>& values, VolumeCaps caps) {
        EXPECT_TRUE(writeLegacyIni(dir / "zelcd.ini", values));
        auto legacy = legacySettings(dir.path());  // found without regard to case
        EXPECT_TRUE(legacy);
        Settings settings(dir / "registry.txt");
        EXPECT_TRUE(settings.migrate(*legacy, workdirCp932(), caps));
        return Registry::load(dir / "registry.txt").value();
    }
    // The work directory as the settings keep it.
    std::string workdirCp932() const { return platform::text::cp932PathOf(workdir.native()).value_or("(no CP932 form)"); }
    TempDir dir;
    fs::path workdir;
    FontRecord face;
};

TEST_F(MigrationTest, EveryValueIsCopiedByItsRule) {
    const Registry r = migrated(legacyValues(), VolumeCaps{true, true});
    using platform::registry::binaryValue;
    using platform::registry::dwordValue;
    EXPECT_EQ(platform::registry::stringValue(r, kSettingsKey, "workdir"), workdirCp932());
    EXPECT_EQ(binaryValue(r, kSettingsKey, "fontNT", 60), std::vector<std::uint8_t>(face.bytes.begin(), face.bytes.end()));
    EXPECT_EQ(binaryValue(r, kSettingsKey, "clrch", 4), (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0}));
    EXPECT_EQ(binaryValue(r, kSettingsKey, "clrbk", 4), (std::vector<std::uint8_t>{0xEF, 0xCD, 0xAB, 0}));
    const auto custom = binaryValue(r, kSettingsKey, "clrcust", 64);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->at(4 * 15), 15);
    EXPECT_EQ(custom->at(4 * 15 + 3), 0);
    const std::pair<const char*, std::uint32_t> expected[] = {{"repeat", 1}, {"dispsong", 0}, {"save", 1},
                                                              {"keyboard", 0}, {"dispvol", 0}, {"exchange", 1},
                                                              {"left", 10}, {"top", static_cast<std::uint32_t>(-20)}};
    for (const auto& [name, value] : expected) EXPECT_EQ(dwordValue(r, kSettingsKey, name), value) << name;
    EXPECT_EQ(dwordValue(r, kSettingsKey, "songleft"), std::nullopt);
    EXPECT_EQ(dwordValue(r, kSettingsKey, "songtop"), std::nullopt);

    // The next start reads the store as any other.
    const LoadedSettings s = Settings(dir / "registry.txt").loadOptions(true, VolumeCaps{true, true});
    EXPECT_EQ(s.captionFont, face);
    EXPECT_EQ(s.clrch, 0x00112233u);
    EXPECT_EQ(s.options.repeat, 1);
    EXPECT_EQ(s.options.exchange, 1);
}

TEST_F(MigrationTest, TheVolumeDeviceDecidesDispvolAndExchange) {
    struct Case {
        std::string dispvol, exchange;  // empty: missing
        VolumeCaps caps;
        std::uint32_t wantDispvol, wantExchange;
    };
    const Case cases[] = {
        {"", "1", {true, true}, 1, 1},   {"5", "2", {true, true}, 1, 0}, {"0", "1", {true, false}, 0, 0},
        {"1", "1", {false, false}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> values = {{"init", "1"}};
        if (!c.dispvol.empty()) values.emplace_back("dispvol", c.dispvol);
        values.emplace_back("exchange", c.exchange);
        const Registry r = migrated(values, c.caps);
        EXPECT_EQ(platform::registry::dwordValue(r, kSettingsKey, "dispvol"), c.wantDispvol) << c.dispvol;
        EXPECT_EQ(platform::registry::dwordValue(r, kSettingsKey, "exchange"), c.wantExchange) << c.exchange;
        fs::remove(dir / "registry.txt");
    }
}

// Values shorter than their coding were read past their end; they count as missing.
TEST_F(MigrationTest, ShortValuesCountAsMissing) {
    const std::string custom = std::string(127, '0');
    const Registry r = migrated({{"init", "1"},
                                 {"fontNT", encodeFontText(face).substr(0, 119)},
                                 {"clrch", "0011223"},
                                 {"clrbk", "00GG0000"},
                                 {"clrcust", custom}},
                                VolumeCaps{});
    const FontRecord system = systemFont();
    EXPECT_EQ(platform::registry::binaryValue(r, kSettingsKey, "fontNT", 60),
              std::vector<std::uint8_t>(system.bytes.begin(), system.bytes.end()));
    EXPECT_EQ(platform::registry::binaryValue(r, kSettingsKey, "clrch", 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(platform::registry::binaryValue(r, kSettingsKey, "clrbk", 4), (std::vector<std::uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ(platform::registry::binaryValue(r, kSettingsKey, "clrcust", 64),
              std::vector<std::uint8_t>({255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0,
                                         255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0,
                                         255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0,
                                         255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}));
    for (const char* name : {"repeat", "dispsong", "save", "keyboard", "dispvol", "exchange"})
        EXPECT_EQ(platform::registry::dwordValue(r, kSettingsKey, name), 0u) << name;
}

// An older version's work folder is read as its 260-byte buffer held it, but the cut split a
// character: a lone first byte named another folder.
TEST_F(MigrationTest, ALongWorkDirectoryIsCutBeforeTheCharacterThatWouldNotFit) {
    const std::string a259 = "/" + std::string(258, 'a');
    const struct {
        std::string stored, read;
    } cases[] = {
        {a259 + "\x95\x5c/zel", a259},
        {a259 + "b\x95\x5c", a259 + "b"},
        {"/zel", "/zel"},
    };
    for (const auto& c : cases) {
        const auto legacy = platform::profile::Profile::parse("[ZELCD]\r\nworkdir=" + c.stored + "\r\n");
        EXPECT_EQ(legacyWorkdir(legacy), c.read) << c.stored.size();
    }
}

TEST_F(MigrationTest, AStoredVolumeChoiceIsWrittenBackWhenMissing) {
    Settings settings(dir / "registry.txt");
    (void)settings.loadOptions(true, VolumeCaps{true, true, 2});
    EXPECT_EQ(Settings(dir / "registry.txt").readInt("volindex"), 2);
}

}  // namespace
