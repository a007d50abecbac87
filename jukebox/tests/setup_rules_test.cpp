#include "jukebox/setup_rules.h"
#include "jukebox/settings.h"
#include "jukebox/song_list.h"
#include "platform/testing/file_opens.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

using namespace jukebox;

TEST(SetUpRules, BandCaptionsFromTheTimeBands) {
    struct Case {
        const char* timband;
        std::array<std::string, 6> captions;
    };
    const Case cases[] = {
        {"060912131722", {"06..09", "09..12", "12..13", "13..17", "17..22", "22..06"}},
        {"0609121317x2", {"06..09", "09..12", "12..13", "13..17", "17..x2", "x2..06"}},
        {"06091213172", {"??..??", "??..??", "??..??", "??..??", "??..??", "??..??"}},
        {"", {"??..??", "??..??", "??..??", "??..??", "??..??", "??..??"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShowBandCaptions(c.timband), c.captions) << c.timband;
}

TEST(SetUpRules, TheChooserAnswersWithoutAFinalSeparatorButTheRoot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"}, {"//", "/"}, {"/home/user", "/home/user"}, {"/home/user/", "/home/user"}, {"/a b/c.d", "/a b/c.d"}};
    for (auto [folder, answer] : cases) EXPECT_EQ(chooserAnswer(folder), answer) << folder;
    // The settings' folder fields then get exactly one.
    for (auto [folder, field] : {std::pair{"/", "/"}, std::pair{"/home/user", "/home/user/"}})
        EXPECT_EQ(withFinalSlash(chooserAnswer(folder)), field);
}

TEST(SetUpRules, ThePlayListCheckFindsTheMissingFiles) {
    testsupport::TempDir temp;
    const std::string here = temp.write("here.mid", "MThd").string();
    temp.write("UPPER.MID", "MThd");   // named in another case in the list
    ASSERT_TRUE(writeListFile(temp / "good.dt", {"A\t" + here + "\t+0\t1", "B\t" + temp.str("upper.mid") + "\t+0\t1"}));
    ASSERT_TRUE(writeListFile(temp / "bad.dt", {"A\t" + here + "\t+0\t1", "Gone\t" + temp.str("gone.mid") + "\t+0\t1",
                                                "Folder\t" + temp.path().string() + "\t+0\t1", "short line"}));
    ASSERT_TRUE(writeListFile(temp / "empty.dt", {}));

    EXPECT_EQ(checkListPaths(temp / "good.dt").result, PathCheck::Result::AllPresent);
    const PathCheck bad = checkListPaths(temp / "bad.dt");
    EXPECT_EQ(bad.result, PathCheck::Result::Missing);
    EXPECT_EQ(bad.missing, (std::vector<std::string>{"Gone → " + temp.shown("gone.mid"), "Folder → " + temp.shown(),
                                                     " → "}));   // a line without TAB splits into nothing
    EXPECT_EQ(checkListPaths(temp / "empty.dt").result, PathCheck::Result::NoData);
    EXPECT_EQ(checkListPaths(temp / "none.dt").result, PathCheck::Result::Unreadable);
    EXPECT_EQ(checkListPaths(temp.path()).result, PathCheck::Result::Unreadable);
}

// Each song listed in another case than its file's name read the whole folder to find it: a list
// of thousands of songs in a folder of thousands of files took as many readings of the folder.
// The check reads a folder once, and finds songs named in either code. ﾃｽ in CP932 (c3 bd), which
// also reads "ý", was looked up as its UTF-8 form ﾃｽ and missed ﾃｽ.mid named in those bytes.
TEST(SetUpRules, ThePlayListCheckReadsASongFolderOnceForAllItsSongs) {
    testsupport::TempDir temp;
    std::vector<std::string> lines;
    for (const std::string name : {"ONE", "TWO", "THREE", "\x83\x41", "\xC3\xBD"}) {  // ア, ﾃｽ in CP932
        temp.write("songs/" + name + ".mid", "MThd");
        lines.push_back("A\t" + temp.stored("songs/" + name + ".MID") + "\t+0\t1");
    }
    temp.write("songs/歌.mid", "MThd");
    lines.push_back("A\t" + temp.stored("songs/\x89\xcc.MID") + "\t+0\t1");  // 歌 in CP932
    ASSERT_TRUE(writeListFile(temp / "list.dt", lines));
    testsupport::FileOpens opens(temp / "songs");
    ASSERT_TRUE(opens.active());
    EXPECT_EQ(checkListPaths(temp / "list.dt").result, PathCheck::Result::AllPresent);
    EXPECT_EQ(opens.take(), 1);
}
