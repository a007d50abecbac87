// File names between the jukebox (CP932) and the file system (UTF-8 names, and names written
// as CP932 bytes by Windows programs).
#include "jukebox/file_names.h"
#include "jukebox/folder_listing.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace jukebox;
using platform::text::toCp932;
using testsupport::TempDir;

const std::string kTesCp932 = "\x83\x65\x83\x58";  // "テス" as CP932 bytes: not UTF-8

// A folder named in CP932 bytes was out of the jukebox's reach: a CP932 path always became a
// UTF-8 name. Each part now goes to the entry that is there, the one named by the very bytes
// first (a folder beside a UTF-8 one of the same text was once passed over for it).
TEST(FileNames, ACp932PathReachesEntriesNamedInUtf8OrInCp932) {
    TempDir dir;
    fs::create_directories(dir / kTesCp932 / "曲");
    fs::create_directories(dir / "曲");
    fs::create_directories(dir / "both" / "ア");
    fs::create_directories(dir / "both" / toCp932("ア"));
    const std::string base = programPath(dir.path().native());  // the test folder as the jukebox names it
    struct Case {
        const char* what;
        std::string listPath;
        fs::path native;
    };
    const Case cases[] = {
        {"a folder named in CP932", base + "/" + kTesCp932, dir / kTesCp932},
        {"typed as text, it is the same bytes", base + "/" + toCp932("テス") + "/", dir / kTesCp932 / ""},
        {"a UTF-8 name below it", base + "/" + kTesCp932 + "/" + toCp932("曲"), dir / kTesCp932 / "曲"},
        {"a folder named in UTF-8", base + "/" + toCp932("曲"), dir / "曲"},
        {"both there: the one of these bytes", base + "/both/" + toCp932("ア"), dir / "both" / toCp932("ア")},
        {"nothing there: the UTF-8 name", base + "/" + toCp932("無い") + "/x.mid", dir / "無い" / "x.mid"},
        {"bytes no CP932 text has stay as they are", base + "/\x83", dir / "\x83"},
        {"a relative path", toCp932("曲/x"), fs::path("曲") / "x"},
        {"the root", "/", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(nativePath(c.listPath), c.native) << c.what;
}

TEST(FileNames, NamesOnDiskAsTheJukeboxNamesAndShowsThem) {
    struct Case {
        std::string native;
        std::optional<std::string> listable;
        std::string program, shown;
        bool utf8;
        bool inLine;  // a list line can hold it (listablePath)
    };
    const Case cases[] = {
        {"song.mid", "song.mid", "song.mid", "song.mid", true, true},
        {"曲.mid", toCp932("曲.mid"), toCp932("曲.mid"), "曲.mid", true, true},
        {kTesCp932, kTesCp932, kTesCp932, "テス", false, true},
        {"曲😀", std::nullopt, "曲😀", "曲😀", true, false},  // no CP932 form: kept as bytes in a path
        {"/a/" + kTesCp932 + "/曲", std::nullopt, "/a/" + kTesCp932 + "/" + toCp932("曲"), "/a/テス/曲", false, true},
        {"/a/曲😀/b.mid", std::nullopt, "/a/曲😀/b.mid", "/a/曲😀/b.mid", true, false},
        {"\xC3\x28", "\xC3\x28", "\xC3\x28", "ﾃ(", false, true},  // not UTF-8, so CP932: half-width kana
        {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80", "", false, true},  // a surrogate is not UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::text::isUtf8(c.native), c.utf8) << c.shown;
        if (c.native.find('/') == std::string::npos) {
            EXPECT_EQ(listableName(c.native), c.listable) << c.shown;
        }
        EXPECT_EQ(programPath(c.native), c.program) << c.shown;
        EXPECT_EQ(listablePath(c.native), c.inLine ? std::optional(c.program) : std::nullopt) << c.shown;
        if (!c.shown.empty()) {
            EXPECT_EQ(platform::text::pathForDisplay(c.native), c.shown);
        }
    }
    // What the chooser answers, the jukebox finds again.
    TempDir dir;
    fs::create_directories(dir / "曲😀" / kTesCp932);
    EXPECT_EQ(nativePath(programPath((dir / "曲😀" / kTesCp932).string())), dir / "曲😀" / kTesCp932);
}

// Two entries whose names read alike, "テス" in CP932 bytes and in UTF-8: the jukebox's name of
// either was the CP932 text, which reached one of them only, so the other could not be chosen or
// listed. The one that the CP932 text does not reach keeps its own bytes, and every name the
// jukebox gives an entry leads back to that entry.
TEST(FileNames, EntriesThatReadAlikeKeepApartNames) {
    TempDir dir;
    const std::string tes = kTesCp932;
    for (const std::string& name : {tes, std::string("テス"), std::string("曲")}) fs::create_directories(dir / "twins" / name);
    testsupport::writeFile(dir / "twins" / tes / "a.mid", "");
    testsupport::writeFile(dir / "twins" / "テス" / "b.mid", "");
    const std::string twins = dir.stored() + "/twins";  // the test folder as the jukebox names it
    fs::create_directories(dir / "dash" / "〜");  // its CP932 form 81 60 reads back as "～"
    struct Case {
        fs::path native;
        std::string program;
    };
    const Case cases[] = {
        {dir / "twins" / tes, twins + "/" + tes},
        {dir / "twins" / "テス", twins + "/テス"},  // its CP932 text names the other one
        {dir / "twins" / "曲", twins + "/" + toCp932("曲")},  // no twin: CP932 as always
        {dir / "twins" / "テス" / "b.mid", twins + "/テス/b.mid"},
        {dir / "twins" / "無い", twins + "/" + toCp932("無い")},  // not there: CP932
        {dir / "dash" / "〜", dir.stored() + "/dash/〜"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(programPath(c.native.string()), c.program) << c.native;
        EXPECT_EQ(nativePath(c.program), c.native) << c.native;
    }
    EXPECT_EQ(pathShown(twins + "/テス/"), dir.shown("twins/テス") + "/");
    EXPECT_EQ(pathShown(twins + "/" + tes + "/"), dir.shown("twins/テス") + "/");

    // The folder mode lists each by a name that leads to it.
    auto names = listFolder(twins);
    ASSERT_TRUE(names.has_value());
    std::ranges::sort(*names);
    EXPECT_EQ(*names, (std::vector<std::string>{tes, toCp932("曲"), "テス"}));
}

// A folder field edited over a path kept partly as bytes: each name keeps its bytes while it
// reads as shown, also a UTF-8 name kept as its bytes (no CP932 form, or a CP932 twin beside it),
// which the CP932 reading of the whole path would show as other text.
TEST(FileNames, APathsNamesReadAsTheFieldShowsThemKeepTheirBytesThroughAnEdit) {
    TempDir dir;
    const std::string tes = kTesCp932;
    for (const std::string& name : {tes, std::string("テス"), std::string("\xF0\x9F\x8E\xB5"), std::string("\x8B\xC8\xFF\xFE")})
        fs::create_directories(dir / name);
    const std::string base = dir.path().string() + "/";
    const std::string paths[] = {
        base + "\x8B\xC8\xFF\xFE/",   // 曲 and bytes ff fe
        base + "\xF0\x9F\x8E\xB5/",   // UTF-8, no CP932 form
        base + "テス/",                 // UTF-8 beside its CP932 twin
        base + tes + "/",
        base + toCp932("無い") + "/x",  // not there
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::text::editedPath(path, pathShown(path), platform::text::PathBytes::Cp932), path);
        EXPECT_EQ(platform::text::editedPath(path, pathShown(path) + "sub/", platform::text::PathBytes::Cp932), path + "sub/");
    }
}

TEST(FolderListing, SubfoldersAreEveryFolderByItsBytes) {
    TempDir dir;
    for (const std::string& name : {std::string("plain"), kTesCp932, std::string("曲"), std::string(".hidden")})
        fs::create_directories(dir / name);
    dir.write("file.mid", "");
    fs::create_directory_symlink("plain", dir / "link");
    fs::create_symlink("loop", dir / "loop");  // a link to itself
    fs::create_symlink("nowhere", dir / "dangling");
    std::vector<std::string> names = subfolderNames(dir.path());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"link", "plain", kTesCp932, "曲"}));
    EXPECT_TRUE(subfolderNames(dir / "file.mid").empty());
    EXPECT_TRUE(subfolderNames(dir / "none").empty());
    EXPECT_TRUE(subfolderNames(dir / "loop").empty());
}

}  // namespace
