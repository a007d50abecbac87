// The recent-file list, the stored options and the stored toolbar layout over a settings store
// held in memory, and the same list over the registry file the program really uses.
#include "waveextract/file_recent.h"
#include "waveextract/toolbar_layout.h"

#include "platform/testing/registry_file.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace waveextract;
namespace fs = std::filesystem;

namespace {

struct RecentFixture : ::testing::Test {
    CFileRecent& bind(CFileRecent& list) {
        list.IniName = "VAKUROT";
        list.setForm("frmmain", [this](const std::vector<std::string>& texts) {
            shown = texts;
            ++rebuilds;
        });
        return list;
    }
    MemorySettings store;
    std::vector<std::string> shown;
    int rebuilds = 0;
};

TEST_F(RecentFixture, AnEmptyStoreGivesSixPlacesAndTheBareFirstItem) {
    CFileRecent list(store);
    bind(list).setMax(0);
    list.ReadRecent();
    EXPECT_EQ(list.max(), 5);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(shown, std::vector<std::string>{"&0 "});
}

TEST_F(RecentFixture, AddKeepsOneEntryPerFileAndTheNewestFirst) {
    struct Case {
        const char* name;
        int size;  // files kept
        std::vector<std::string> opened;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"other letter case moves the entry to the head", 6, {"/w/A.WAV", "/w/b.wav", "/w/a.wav"}, {"&0 /w/a.wav", "&1 /w/b.wav"}},
        {"size 3, four files: the newest three", 3, {"/w/1.wav", "/w/2.wav", "/w/3.wav", "/w/4.wav"},
         {"&0 /w/4.wav", "&1 /w/3.wav", "&2 /w/2.wav"}},
        {"the head opened again changes nothing", 3, {"/w/1.wav", "/w/2.wav", "/w/2.wav"}, {"&0 /w/2.wav", "&1 /w/1.wav"}},
        {"one place", 1, {"/w/1.wav", "/w/2.wav"}, {"&0 /w/2.wav"}},
        {"a path of 50 characters whole, lower-cased", 6, {"/" + std::string(43, 'X') + "/A.WAV"},
         {"&0 /" + std::string(43, 'x') + "/a.wav"}},
        {"a path of 51 characters shortened", 6, {"/" + std::string(44, 'X') + "/A.WAV"},
         {"&0 /.../a.wav"}},
        // ア and ヂ in CP932 differ only in a trail byte that is the letter 'A' or 'a'.
        {"CP932 names are two files when their trail bytes differ in case", 6, {"/w/\x83\x41.wav", "/w/\x83\x61.wav"},
         {"&0 /w/ヂ.wav", "&1 /w/ア.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettings fresh;
        ASSERT_TRUE(fresh.SaveSetting(kRecentSection, "frmmainmax", std::to_string(c.size - 1)));
        CFileRecent list(fresh);
        bind(list).ReadRecent();
        for (const std::string& file : c.opened) list.Add(file);
        EXPECT_EQ(shown, c.texts);
        EXPECT_EQ(list.Count() + 1, static_cast<int>(c.texts.size()));
    }
}

TEST_F(RecentFixture, ChangingTheSizeStoresTheListAndRebuildsTheMenu) {
    CFileRecent list(store);
    bind(list).ReadRecent();
    for (const char* f : {"/w/1.wav", "/w/2.wav", "/w/3.wav", "/w/4.wav"}) list.Add(f);
    const int before = rebuilds;
    list.setMax(1);
    EXPECT_GT(rebuilds, before);
    EXPECT_EQ(shown, (std::vector<std::string>{"&0 /w/4.wav", "&1 /w/3.wav"}));
    EXPECT_EQ(store.GetSetting(kRecentSection, "frmmaincount"), "1");
    EXPECT_EQ(store.GetSetting(kRecentSection, "frmmainmax"), "1");
    EXPECT_EQ(store.GetSetting(kRecentSection, "frmmain0"), "/w/4.wav");

    // Read back by a list of its own, as the next start does.
    CFileRecent again(store);
    again.setForm("frmmain", {});
    again.setMax(3);
    again.ReadRecent();
    EXPECT_EQ(again.max(), 1);
    EXPECT_EQ(again.Value(1), "/w/3.wav");
}

TEST_F(RecentFixture, StoredNumbersAreBoundedAndTextsThatAreNoNumbersAreMissing) {
    struct Case {
        const char* count;
        const char* max;
        int wantCount, wantMax;
    };
    const Case cases[] = {
        {"1000000", "1000000", 19, 19}, {"abc", "abc", 0, 5}, {"-7", "-1", 0, 0},
        {"3", "1", 1, 1},               {" 2 ", "99999999999999999999", 2, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.max);
        MemorySettings s;
        s.SaveSetting(kRecentSection, "frmmaincount", c.count);
        s.SaveSetting(kRecentSection, "frmmainmax", c.max);
        for (int i = 0; i < 25; ++i) s.SaveSetting(kRecentSection, "frmmain" + std::to_string(i), "/f" + std::to_string(i));
        CFileRecent list(s);
        bind(list).ReadRecent();
        EXPECT_EQ(list.Count(), c.wantCount);
        EXPECT_EQ(list.max(), c.wantMax);
        EXPECT_EQ(static_cast<int>(shown.size()), c.wantCount + 1);
    }
    // A hole in the stored list ends it there.
    MemorySettings holed;
    holed.SaveSetting(kRecentSection, "frmmaincount", "3");
    holed.SaveSetting(kRecentSection, "frmmain0", " /a.wav ");
    holed.SaveSetting(kRecentSection, "frmmain2", "/c.wav");
    CFileRecent list(holed);
    bind(list).ReadRecent();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Value(0), "/a.wav");
}

// A path named in CP932 bytes was converted to CP932 once more on its way into registry.txt and
// came back as "?", naming no file. The list keeps paths in CP932, read back here by python3's
// cp932 codec, and they lead back to the files they named.
TEST(RecentFiles, PathsAreKeptInCp932AndLeadBackToTheirFiles) {
    testsupport::TempDir dir;
    const std::string root = dir.path().native();
    const std::string cp932Folder = root + "/\x89\xcc", utf8Folder = root + "/u \xe6\xad\x8c";  // 歌
    const std::string cp932File = cp932Folder + "/\x89\xb9\x90\xba.wav";                      // 音声.wav
    const std::string utf8File = utf8Folder + "/\xe9\x9f\xb3\xe5\xa3\xb0.wav";
    // A name that ends in a blank came back without it, as another file.
    const std::string blankFile = root + "/end.wav ";
    for (const std::string& f : {cp932File, utf8File, blankFile}) testsupport::writeFile(f, "RIFF");
    const fs::path registry = dir / "registry.txt";
    {
        SettingsStore store(registry);
        CFileRecent list(store);
        list.setForm("frmmain", {});
        list.ReadRecent();
        list.Add(blankFile);
        list.Add(utf8File);
        list.Add(cp932File);
        ASSERT_EQ(list.menuTexts().size(), 3u);
        EXPECT_TRUE(list.menuTexts()[0].ends_with("/歌/音声.wav")) << list.menuTexts()[0];
        ASSERT_TRUE(list.SaveRecent());
    }
    // The test folder's own name, which may be bytes no code reads, is set aside as "<root>".
    const std::string script = std::string(testsupport::kRegistryReaderPython) +
                               "import os,sys\n"
                               "values = registry_strings(sys.argv[1])\n"
                               "for n in ('frmmain0', 'frmmain1', 'frmmain2'):\n"
                               "    v = values[(b'vakurot\\\\recent', n.encode())]\n"
                               "    print(n + '=' + v.replace(os.fsencode(sys.argv[2]), b'<root>').decode('cp932'))\n";
    const auto read = testsupport::runTool(
        {"python3", "-c", script, registry.string(), platform::text::cp932PathOf(root).value_or("(no CP932 form)")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "frmmain0=<root>/歌/音声.wav\nfrmmain1=<root>/u 歌/音声.wav\nfrmmain2=<root>/end.wav \n");

    SettingsStore again(registry);
    CFileRecent list(again);
    list.setForm("frmmain", {});
    list.ReadRecent();
    EXPECT_EQ(list.Value(0), cp932File);
    EXPECT_EQ(list.Value(1), utf8File);
    EXPECT_EQ(list.Value(2), blankFile);
}

TEST(Numbers, StoredAndTyped) {
    EXPECT_EQ(StoredNumber("12"), 12);
    EXPECT_EQ(StoredNumber(" -3 "), -3);
    EXPECT_EQ(StoredNumber("5a"), std::nullopt);
    EXPECT_EQ(StoredNumber(""), std::nullopt);
    EXPECT_EQ(StoredNumber("-"), std::nullopt);
    EXPECT_EQ(TypedNumber("5a"), 5);
    EXPECT_EQ(TypedNumber(" 2 0"), 20);
    EXPECT_EQ(TypedNumber("abc"), 0);
    EXPECT_EQ(TypedNumber("-5"), 0);
    EXPECT_EQ(TypedNumber(std::string(40, '9')), 1'000'000'000);
}

TEST(Options, DefaultsBoundsAndARoundTripThroughTheRegistryFile) {
    MemorySettings empty;
    EXPECT_EQ(LoadOptions(empty, "/cwd"), (OptionValues{0, "/cwd", true, true}));
    MemorySettings odd;
    odd.SaveSetting(kOptionSection, "dispmode", "9");
    odd.SaveSetting(kOptionSection, "dir", "   ");
    odd.SaveSetting(kOptionSection, "toolbar", "false");
    odd.SaveSetting(kOptionSection, "statusbar", "perhaps");
    EXPECT_EQ(LoadOptions(odd, "/cwd"), (OptionValues{3, "/cwd", false, true}));
    odd.SaveSetting(kOptionSection, "dispmode", "x");
    EXPECT_EQ(LoadOptions(odd, "/cwd").dispmode, 0);

    testsupport::TempDir dir;
    SettingsStore store(dir / "registry.txt");
    const OptionValues values{2, "/data/ウェーブ", false, true};
    ASSERT_TRUE(SaveOptions(store, values));
    EXPECT_EQ(store.GetSetting(kOptionSection, "toolbar"), "False");
    EXPECT_EQ(LoadOptions(SettingsStore(dir / "registry.txt"), "/cwd"), values);
}

// The start folder went into registry.txt converted from UTF-8 to CP932, so a folder named in
// CP932 bytes was stored as "?" and read back converted to UTF-8: it named no folder. It is kept
// as the recent files are, read back here by python3's cp932 codec, and leads back to its folder;
// a name that is no CP932 text keeps its bytes.
TEST(Options, TheStartFolderIsKeptInItsBytes) {
    testsupport::TempDir dir;
    const std::string root = fs::canonical(dir.path()).native();
    struct Case {
        std::string folder;
        std::string stored;  // as python3 reads the value, the test folder as "<root>"; empty: checked by its bytes
    };
    const Case cases[] = {
        {root + "/\x89\xcc", "<root>/歌"},
        {root + "/u \xe6\xad\x8c", "<root>/u 歌"},
        {root + "/\x89\xcc/\xe9\x9f\xb3", "<root>/歌/音"},
        {root + "/\xff\xfe", {}},
    };
    // The test folder's own name, which may be bytes no code reads, is set aside as "<root>".
    const std::string storedRoot = platform::text::cp932PathOf(root).value_or("(no CP932 form)");
    std::vector<std::string> command{"python3", "-c",
                                     std::string(testsupport::kRegistryReaderPython) +
                                         "import os,sys\n"
                                         "root = os.fsencode(sys.argv[1])\n"
                                         "for f, how in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                                         "    v = registry_strings(os.fsencode(f))[(b'vakurot\\\\option', b'dir')]\n"
                                         "    print(v.replace(root, b'<root>').decode('cp932') if how == 'text' else v.hex())\n",
                                     storedRoot};
    std::string expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        fs::create_directories(c.folder);
        const fs::path registry = dir / ("registry" + std::to_string(i) + ".txt");
        SettingsStore store(registry);
        ASSERT_TRUE(SaveOptions(store, OptionValues{1, c.folder, true, true}));
        EXPECT_EQ(LoadOptions(SettingsStore(registry), "/cwd").dir, c.folder);
        command.insert(command.end(), {registry.string(), c.stored.empty() ? "bytes" : "text"});
        std::string hex;
        for (const unsigned char b : storedRoot + c.folder.substr(root.size()))
            hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
        expected += (c.stored.empty() ? hex : c.stored) + "\n";
    }
    const auto read = testsupport::runTool(command);
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, expected);
}

// A failed save said only that it failed; where nobody sees its box (at the program's end) the
// cause is what tells a read-only file from a link into a missing folder.
TEST(Options, AFailedSaveKeepsItsCause) {
    testsupport::TempDir dir;
    const fs::path file = dir / "registry.txt";
    SettingsStore store(file);
    ASSERT_TRUE(SaveOptions(store, OptionValues{1, "/data", true, true}));
    EXPECT_EQ(store.failure(), "");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(SaveOptions(store, OptionValues{2, "/data", true, true}));
    EXPECT_EQ(store.failure(), "read-only file " + dir.shown("registry.txt") + ": Permission denied");
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(store.SaveSetting(kOptionSection, "dispmode", "3"));
    EXPECT_NE(store.failure(), "") << "kept for the run of saves it explains";

    fs::remove(file);
    fs::create_symlink(dir / "gone" / "registry.txt", file);
    SettingsStore linked(file);
    EXPECT_FALSE(SaveOptions(linked, OptionValues{2, "/data", true, true}));
    EXPECT_NE(linked.failure().find("the symbolic link leads to missing " + dir.shown("gone/registry.txt")),
              std::string::npos)
        << linked.failure();
}

TEST(ToolbarLayout, StoredTextsOverTheKnownButtons) {
    const std::vector<std::string> known{"new", "open", "save"};
    const std::vector<ToolbarSlot> slots{{"save", true}, {"", true}, {"new", false}, {"open", true}};
    const std::string text = ToolbarLayoutText(slots);
    EXPECT_EQ(text, "save,-,!new,open");
    EXPECT_EQ(ParseToolbarLayout(text, known), slots);
    // Unknown and repeated keys left out, unnamed buttons shown at the end.
    EXPECT_EQ(ParseToolbarLayout(" open ,gone,open,!", known),
              (std::vector<ToolbarSlot>{{"open", true}, {"new", true}, {"save", true}}));
    EXPECT_EQ(ParseToolbarLayout("", known), std::nullopt);
    EXPECT_EQ(ParseToolbarLayout("-,-,x", known), std::nullopt);
    std::string many = "new";
    for (int i = 0; i < 100; ++i) many += ",-";
    EXPECT_EQ(ParseToolbarLayout(many, known)->size(), 1u + 64u + 2u);
}

}  // namespace
