// A folder's entries as the file dialogs list them: kinds (links as what they lead to), order,
// filters, names in CP932 bytes, and folders that cannot be read.
#include "platform/files/folder_listing.h"
#include "platform/testing/ordinary_user.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::files::FolderListing;

// Written as bytes so the file name is CP932, not UTF-8; SetUp also creates the same name in
// UTF-8, giving two entries that read alike.
const std::string kTesutoCp932 = "\x83\x65\x83\x58\x83\x67";  // テスト

// "name" for a file, "name/" for a folder; `shown` gives the names as read.
std::vector<std::string> entriesOf(const FolderListing& l, bool shown = false) {
    std::vector<std::string> out;
    // The trailing slash on folders lets one vector check both the kind and the name of every
    // entry.
    for (std::size_t i = 0; i < l.size(); ++i)
        out.push_back(std::string(shown ? l.shown(i) : l.name(i)) + (l.isFolder(i) ? "/" : ""));
    return out;
}

class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files mix letter case, a name without an extension, a dot-named file and full-width
        // letters.
        for (const char* f : {"b.MID", "a.mid", "B.txt", "Zeta.mid", "noext", ".hidden.mid", "Ａ.mid", "ｂ.mid"})
            temp.write(f, "x");
        temp.write(kTesutoCp932 + ".MID", "x");
        temp.write("テスト.MID", "x");
        fs::create_directories(temp / "Sub");
        fs::create_directories(temp / "alpha");
        fs::create_directories(temp / ".git");
        // Links to a folder, to a file and to nothing. The expected lists below leave out the
        // broken link, the pipe and both dot-named entries.
        fs::create_directory_symlink(temp / "alpha", temp / "link-to-folder");
        fs::create_symlink(temp / "a.mid", temp / "link-to-file.mid");
        fs::create_symlink(temp / "gone.mid", temp / "broken.mid");
        // The pipe has a name that the *.mid filter would take, yet it is never listed.
        ASSERT_EQ(mkfifo((temp / "pipe.mid").c_str(), 0600), 0);
    }
    testsupport::TempDir temp;
};

TEST_F(FolderListingTest, ListsFoldersThenFilesByTheNameShownCaseIgnoredLinksAsWhatTheyLeadTo) {
    // With no patterns, every file is listed.
    const auto all = FolderListing::read(temp.path().native());
    ASSERT_TRUE(all) << all.error().message;
    // Two names that read alike ("テスト.MID") go by their bytes: CP932 0x83 before UTF-8 0xE3.
    EXPECT_EQ(entriesOf(*all), (std::vector<std::string>{"../", "alpha/", "link-to-folder/", "Sub/", "a.mid", "b.MID",
                                                         "B.txt", "link-to-file.mid", "noext", "Zeta.mid",
                                                         kTesutoCp932 + ".MID", "テスト.MID", "Ａ.mid", "ｂ.mid"}));
    // Index 10 is the CP932 file: shown() gives its name as readable text while name() keeps the
    // bytes, and find() looks it up by those bytes.
    EXPECT_EQ(entriesOf(*all, true)[10], "テスト.MID");
    EXPECT_EQ(all->find(kTesutoCp932 + ".MID"), 10u);
    // npos is the answer when no entry has the name.
    EXPECT_EQ(all->find("missing"), FolderListing::npos);

    struct Row {
        std::vector<std::string> patterns;
        std::vector<std::string> files;
    };
    // Patterns ignore case ("*.mid" takes b.MID, "*.TXT" takes B.txt), several patterns take the
    // union, and a pattern that matches nothing leaves only the folders.
    const Row rows[] = {
        {{"*.mid"}, {"a.mid", "b.MID", "link-to-file.mid", "Zeta.mid", kTesutoCp932 + ".MID", "テスト.MID", "Ａ.mid", "ｂ.mid"}},
        {{"*.TXT", "n*"}, {"B.txt", "noext"}},
        {{"*.qor"}, {}},
    };
    for (const Row& r : rows) {
        const auto l = FolderListing::read(temp.path().native(), r.patterns);
        ASSERT_TRUE(l);
        std::vector<std::string> files;
        for (std::size_t i = 0; i < l->size(); ++i)
            if (!l->isFolder(i)) files.emplace_back(l->name(i));
        EXPECT_EQ(files, r.files) << r.patterns.front();
        // The 4 are "..", alpha, link-to-folder and Sub: filters apply only to files.
        EXPECT_EQ(l->size() - files.size(), 4u) << "the folders are all listed";
    }
    for (const char* every : {"*", "*.*"}) {
        const auto l = FolderListing::read(temp.path().native(), {"*.qor", every});
        ASSERT_TRUE(l);
        // A match-all pattern next to one that matches nothing still lists every entry, noext
        // included.
        EXPECT_EQ(l->size(), all->size()) << every << " takes a name without a dot too";
    }
}

TEST(FolderListing, TheRootHasNoWayUp) {
    const auto root = FolderListing::read("/");
    ASSERT_TRUE(root);
    ASSERT_GT(root->size(), 0u);
    // At "/" the first entry is a real entry, not "..".
    EXPECT_NE(root->name(0), "..");
}

TEST(FolderListing, FoldsLettersOfTheScriptsNamesAreWrittenIn) {
    // Latin, accented Latin, Greek, Cyrillic and full-width letters are lowercased; kana has no
    // case and is left as it is.
    EXPECT_EQ(platform::files::foldedForSort("ABC.Mid ÀÉ ΑΩ ЖЁ ＡＺ テスト"), "abc.mid àé αω жё ａｚ テスト");
    // The first two bytes of the CP932 name, which are not valid UTF-8, come back unchanged.
    EXPECT_EQ(platform::files::foldedForSort(std::string("\x83\x65", 2)), std::string("\x83\x65", 2));
}

TEST_F(FolderListingTest, AFolderThatCannotBeReadGivesTheSystemsCause) {
    // Open to others, but for the folder that may not be read.
    std::string whyNot;
    const auto dir = testsupport::folderForOrdinaryUser(whyNot);
    // Skips when no folder fit for an ordinary user can be made; whyNot gives the reason.
    if (!dir) GTEST_SKIP() << whyNot;
    dir->write("a.mid", "x");
    fs::create_directories(*dir / "locked");
    fs::permissions(*dir / "locked", fs::perms::none);
    struct Row {
        std::string path;
        int errnum;
    };
    // Each path gets its own errno: a folder without permissions, a name that is not there, and a
    // file used as a folder.
    const Row rows[] = {{*dir / "locked", EACCES}, {*dir / "missing", ENOENT}, {*dir / "a.mid", ENOTDIR}};
    testsupport::OrdinaryUser user;
    for (const Row& r : rows) {
        const auto l = FolderListing::read(r.path);
        ASSERT_FALSE(l) << r.path;
        EXPECT_EQ(l.error().errnum, r.errnum) << r.path;
    }
    // Refusing the locked child must not make the parent fail.
    EXPECT_TRUE(FolderListing::read(dir->path().native())) << "the folder around it still reads";
}

}  // namespace
