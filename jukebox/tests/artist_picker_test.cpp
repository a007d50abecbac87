/*
 * Tests ArtistPicker against two list files written into a temporary folder. The tests cover the
 * artists it gathers from song names, the play order for picked artists, one artist's songs, and
 * its reports when list files are absent or cannot be read. Each test opens a fresh picker on the
 * lists that SetUp writes.
 */
#include "jukebox/artist_picker.h"
#include "jukebox/song_list.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

using namespace jukebox;

namespace {

std::vector<std::string> namesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    // Keeps the name field, which is the text before the first tab. A line with no tab stays
    // whole.
    for (const std::string& l : lines) out.push_back(l.substr(0, l.find('\t')));
    return out;
}

class Artists : public ::testing::Test {
protected:
    void SetUp() override {
        // List 0 has three Bob songs, "Alice x", a lowercase alice and a name without an artist.
        // The last fields are 3 on Quiet and 0 on Star.
        ASSERT_TRUE(writeListFile(temp / "TONEK.DT0", {"Rain by Bob\tr.mid\t+0\t1", "Sun by Alice x\ts.mid\t+0\t1",
                                                       "Moon by alice\tm.mid\t+0\t1", "Quiet by Bob\tq.mid\t+0\t3",
                                                       "no artist\tn.mid\t+0\t1", "Star by Bob\tt.mid\t+0\t0"}));
        ASSERT_TRUE(writeListFile(temp / "TONEK.DT1", {"Sky by Bob\tk.mid\t+0\t1", "Sea by Alice\te.mid\t+0\t2"}));
    }
    Folders folders() const { return {temp.path(), temp.path(), temp.path()}; }
    testsupport::TempDir temp;
    // A fixed seed keeps order() the same from run to run.
    SeededRandom random{1};
};

}  // namespace

TEST_F(Artists, EachDistinctArtistOnceSorted) {
    ArtistPicker picker;
    EXPECT_TRUE(picker.open(folders()).empty());
    // Bob of both lists is one entry; names differing in case are two.
    EXPECT_EQ(picker.artists(), (std::vector<std::string>{"Alice", "alice", "Bob"}));
    EXPECT_FALSE(picker.order(0, random)) << "nothing picked";
}

TEST_F(Artists, PickedArtistsPlayListZeroFirstArtistByArtist) {
    ArtistPicker picker;
    picker.open(folders());
    ASSERT_TRUE(picker.get(2));   // Bob
    ASSERT_TRUE(picker.get(0));   // Alice
    // Index 5 is past the artists left to pick, so get refuses it.
    EXPECT_FALSE(picker.get(5));
    EXPECT_EQ(picker.picked(), (std::vector<std::string>{"Bob", "Alice"}));
    // The expected lines are list 0's songs for Bob, then for Alice, followed by list 1's songs in
    // the same artist order. Star, whose last field is 0, still plays.
    auto order = picker.order(0, random);
    ASSERT_TRUE(order);
    // Feel 3 never plays.
    EXPECT_EQ(namesOf(order->lines),
              (std::vector<std::string>{"Rain by Bob", "Star by Bob", "Sun by Alice x", "Sky by Bob", "Sea by Alice"}));
    EXPECT_EQ(order->display[0], "M +0 Rain by Bob");

    // Put returns an artist to its sorted place.
    ASSERT_TRUE(picker.put(0));
    // put(0) returns the first picked artist, Bob. The expected list orders names ignoring letter
    // case, as Alice, alice, Bob above shows.
    EXPECT_EQ(picker.artists(), (std::vector<std::string>{"alice", "Bob"}));
    EXPECT_EQ(picker.picked(), (std::vector<std::string>{"Alice"}));
}

TEST_F(Artists, ScanShowsOneArtistsSongsSorted) {
    ArtistPicker picker;
    picker.open(folders());
    // Artist 2 is Bob: his songs from both lists sorted by name, without Quiet. Index 9 is past
    // the end and gives nothing.
    EXPECT_EQ(picker.songsOf(2), (std::vector<std::string>{"Rain by Bob", "Sky by Bob", "Star by Bob"}));
    EXPECT_TRUE(picker.songsOf(9).empty());
}

TEST_F(Artists, MissingListsAreSkippedUnreadableOnesReported) {
    std::filesystem::remove(temp / "TONEK.DT0");
    std::filesystem::remove(temp / "TONEK.DT1");
    // A folder standing where TONEK.DT1 should be cannot be read as a file, so it yields the only
    // report. The absent TONEK.DT0 yields none.
    std::filesystem::create_directory(temp / "TONEK.DT1");
    ArtistPicker picker;
    const auto reports = picker.open(folders());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("TONEK.DT1"), std::string::npos);
    EXPECT_TRUE(picker.artists().empty());
}
