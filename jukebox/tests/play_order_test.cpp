#include "jukebox/play_order.h"

#include "jukebox/file_names.h"
#include "jukebox/folder_listing.h"
#include "jukebox/list_line.h"
#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

using namespace jukebox;

namespace {

std::string line(const std::string& name, int feel, const std::string& vol = "+0") {
    return joinListLine(name, "/m/" + name + ".mid", vol, std::to_string(feel));
}

// Answers from a script; fails the test when asked more than scripted.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<int> answers) : answers_(std::move(answers)) {}
    int below(int n) override {
        EXPECT_FALSE(answers_.empty()) << "unexpected draw";
        if (answers_.empty()) return 0;
        int v = answers_.front();
        answers_.pop_front();
        EXPECT_LT(v, n);
        return v;
    }
    bool used() const { return answers_.empty(); }
private:
    std::deque<int> answers_;
};

ListText text(const std::vector<std::string>& lines) { return ListText(joinCrLf(lines)); }

// The order over list n holding `lines`, the other list empty.
PlayOrder build(int n, const std::vector<std::string>& lines, int order, RandomSource& random) {
    const ListText list = text(lines), none;
    return n == 0 ? BuildPlayOrder(0, list, none, order, random) : BuildPlayOrder(n, none, list, order, random);
}

std::vector<std::string> names(const PlayOrder& o) {
    std::vector<std::string> out;
    for (const auto& l : o.lines) out.push_back(splitListLine(l).name);
    return out;
}

}  // namespace

TEST(PlayOrder, NorSortsByNameWithoutMarksAndLeavesOutR) {
    std::vector<std::string> list = {line("!1 Zebra", 1), line("Apple", 1), line("Rested", 3),
                                     line("!3 mango", 2), line("Loved", 0, "-2")};
    SeededRandom random(1);
    PlayOrder o = build(0, list, static_cast<int>(OrderKind::NOR), random);
    EXPECT_EQ(names(o), (std::vector<std::string>{"Apple", "Loved", "mango", "Zebra"}));
    EXPECT_EQ(o.display, (std::vector<std::string>{"M +0 Apple", "L -2 Loved", "S +0 mango", "M +0 Zebra"}));
    EXPECT_EQ(o.OrderListNo, 0);
    EXPECT_TRUE(o.skippedLines[0].empty());
}

TEST(PlayOrder, MalformedLinesAreSkippedNotFatal) {
    // Regression: one bad line (too few TABs, a feel that is no number, an empty line) stopped
    // Play for the whole list.
    std::vector<std::string> list = {"", "Two\ttabs\t+0", line("Good", 1), "Bad\t/b.mid\t+0\tx",
                                     line("Also", 0)};
    for (int order : {0, 1, 2}) {
        SeededRandom random(7);
        PlayOrder o = build(1, list, order, random);
        EXPECT_EQ(o.skippedLines[1].count(), 3u) << order;
        EXPECT_TRUE(o.skippedLines[0].empty()) << order;
        auto n = names(o);
        std::set<std::string> got(n.begin(), n.end());
        EXPECT_EQ(got, (std::set<std::string>{"Also", "Good"})) << order;
    }
}

TEST(PlayOrder, LinesPlayAsReadAndOnlyThoseWithoutAFeelAreSetAside) {
    // A line with a fifth field was once set aside as malformed although it plays: every line
    // is used as read, and fields after the feel are ignored.
    struct Case {
        const char* what;
        std::string line;
        bool plays;
    };
    const Case cases[] = {
        {"fifth field", "Fifth\t/m/f.mid\t+0\t1\tx", true},
        {"empty fifth field", "Empty\t/m/e.mid\t-1\t0\t", true},
        {"control byte in the name", "Ctl\x01\t/m/c.mid\t+0\t2", true},
        {"feel not a number", "Word\t/m/w.mid\t+0\tx", false},
        {"no feel field", "Three\t/m/t.mid\t+0", false},
        {"name only", "Name\t", false},
    };
    for (const Case& c : cases) {
        for (int order : {0, 1, 2}) {
            ScriptedRandom random({0, 0, 0});  // enough draws for an L song and its copy
            PlayOrder o = build(0, {c.line}, order, random);
            EXPECT_EQ(o.skippedLines[0].count(), c.plays ? 0u : 1u) << c.what << " " << order;
            EXPECT_EQ(!o.lines.empty(), c.plays) << c.what << " " << order;
            if (!o.lines.empty()) {
                EXPECT_EQ(o.lines[0], c.line) << c.what << " " << order;
            }
        }
    }
    // The artist mode uses lines as read too.
    const ListText list = text({"Song by Zed\t/m/z.mid\t+0\t1\tx"});
    std::vector<std::string> byArtist;
    CollectArtistSongs(list, "Zed", byArtist);
    EXPECT_EQ(byArtist, std::vector<std::string>{"Song by Zed\t/m/z.mid\t+0\t1\tx"});
}

// Ｃ is 82 62: its second byte and "y Tom" were found as "by Tom", and "ＡＢＣy Tom" played among
// Tom's songs.
TEST(PlayOrder, AnArtistsSongsAreFoundByWholeCharacters) {
    const std::string abc = platform::text::toCp932("ＡＢＣy Tom") + "\t/m/a.mid\t+0\t1";
    const ListText list = text({abc, "Hit by Tom\t/m/h.mid\t+0\t1"});
    std::vector<std::string> byArtist;
    CollectArtistSongs(list, "Tom", byArtist);
    EXPECT_EQ(byArtist, std::vector<std::string>{"Hit by Tom\t/m/h.mid\t+0\t1"});
}

TEST(PlayOrder, NorKeepsLongLinesWhole) {
    // A marked line longer than 258 bytes keeps its path: only the mark is removed.
    std::string longPath = "/m/" + std::string(300, 'p') + ".mid";
    std::string marked = joinListLine("!1 Long", longPath, "+1", "1");
    SeededRandom random(1);
    PlayOrder o = build(0, {marked}, 0, random);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0], joinListLine("Long", longPath, "+1", "1"));
}

TEST(PlayOrder, RandomDrawFollowsTheFeel) {
    // Scripted: draw the L song (it re-enters the pool as M; the last pool line fills the gap),
    // then S (second draw 4 < 5 adds it), then R, then the M copy.
    std::vector<std::string> list = {line("Love", 0), line("Some", 2), line("Rest", 3)};
    ScriptedRandom random({0, /*pool: M-copy Some Rest*/ 1, 4, /*pool: M-copy Rest*/ 1, 0});
    PlayOrder o = build(0, list, static_cast<int>(OrderKind::RND), random);
    EXPECT_TRUE(random.used());
    EXPECT_EQ(o.display, (std::vector<std::string>{"L +0 Love", "S +0 Some", "M +0 Love"}));

    ScriptedRandom notSome({1, 5, 0, 0, 0});
    o = build(0, list, static_cast<int>(OrderKind::RND), notSome);
    EXPECT_EQ(names(o), (std::vector<std::string>{"Love", "Love"}));  // S drew 5: left out
}

TEST(PlayOrder, RandomDrawStatistics) {
    // Over many seeded draws: L exactly twice, M once, S about half the time, R never; and
    // every song is as likely to come first.
    std::vector<std::string> list = {line("L", 0), line("M", 1), line("S", 2), line("R", 3)};
    SeededRandom random(12345);
    const int runs = 20000;
    int sTotal = 0;
    std::map<std::string, int> first;
    for (int i = 0; i < runs; ++i) {
        PlayOrder o = build(0, list, static_cast<int>(OrderKind::RND), random);
        auto n = names(o);
        ASSERT_EQ(std::count(n.begin(), n.end(), "L"), 2);
        ASSERT_EQ(std::count(n.begin(), n.end(), "M"), 1);
        ASSERT_EQ(std::count(n.begin(), n.end(), "R"), 0);
        int s = static_cast<int>(std::count(n.begin(), n.end(), "S"));
        ASSERT_LE(s, 1);
        sTotal += s;
        ++first[n.front()];
    }
    // Binomial(20000, 1/2): standard deviation about 71; allow five of them.
    EXPECT_NEAR(sTotal, runs / 2, 355);
    // The first draw is uniform over the 4 lines: L, M, S come first 1/4 each, plus the cases
    // where R (1/4) is drawn first and then one of the others.
    EXPECT_EQ(first.count("R"), 0u);
    for (const char* name : {"L", "M"}) EXPECT_GT(first[name], runs / 4);
}

TEST(PlayOrder, NewPutsMarkedSongsFirstThenRandom) {
    std::vector<std::string> list = {line("Cherry", 1), line("!2 Beta", 1), line("Apple", 1),
                                     line("!1 Zulu", 1), line("Banana", 1), line("!1 Rest", 3)};
    SeededRandom random(99);
    std::map<std::vector<std::string>, int> tails;
    for (int i = 0; i < 3000; ++i) {
        PlayOrder o = build(0, list, static_cast<int>(OrderKind::NEW), random);
        auto n = names(o);
        ASSERT_EQ(n.size(), 5u);
        // Marked ones first by mark then name, marks kept; the marked R song never plays.
        ASSERT_EQ(n[0], "!1 Zulu");
        ASSERT_EQ(n[1], "!2 Beta");
        ++tails[{n.begin() + 2, n.end()}];
    }
    // The three others come in every sequence, each about 1/6 of the time.
    EXPECT_EQ(tails.size(), 6u);
    for (auto& [tail, count] : tails) EXPECT_NEAR(count, 500, 120);
}

TEST(PlayOrder, EdgeOrders) {
    SeededRandom random(5);
    std::vector<std::string> onlyR = {line("a", 3), line("b", 3)};
    for (int order : {0, 1, 2}) EXPECT_TRUE(build(0, onlyR, order, random).lines.empty());
    EXPECT_TRUE(build(0, {}, 2, random).lines.empty());

    // Both lists: list 1's lines, then list 0's (a draw of the last pool line each time
    // takes them in reverse).
    const ListText l0 = text({line("x0", 1), line("y0", 1)}), l1 = text({line("x1", 1)});
    ScriptedRandom lastFirst({2, 1, 0});
    EXPECT_EQ(names(BuildPlayOrder(2, l0, l1, 2, lastFirst)), (std::vector<std::string>{"y0", "x0", "x1"}));
    EXPECT_EQ(names(BuildPlayOrder(1, l0, l1, 0, random)), std::vector<std::string>{"x1"});
    EXPECT_EQ(names(BuildPlayOrder(0, l0, l1, 0, random)), (std::vector<std::string>{"x0", "y0"}));
    EXPECT_EQ(build(2, {line("a", 1)}, 0, random).OrderListNo, 2);

    EXPECT_EQ(playModeLabel(0), "LS0");
    EXPECT_EQ(playModeLabel(2), "2LS");
    EXPECT_EQ(playModeLabel(5), "ESY");
    EXPECT_EQ(playModeName(3), "PROG");
    EXPECT_EQ(orderName(1), "NEW");
}

TEST(PlayOrder, TimeBands) {
    std::array<int, 6> programme{0, 0, 0, 0, 1, 0};
    struct Case { const char* timband; int hour; int list; };
    const Case cases[] = {
        {"060912131722", 17, 1}, {"060912131722", 21, 1}, {"060912131722", 5, 0},
        {"060912131722", 6, 0}, {"060912131722", 22, 0}, {"060912131722", 16, 0},
        {"0609121317", 18, 0},          // not 12 characters: always list 0
        {"0609121317220", 18, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrentBandList(c.timband, programme, c.hour), c.list) << c.timband << " " << c.hour;

    // Each band's first and last hour, with a different list per band.
    std::array<int, 6> alternate{1, 0, 1, 0, 1, 0};
    std::array<int, 6> fifthOnly{0, 0, 0, 0, 0, 1};
    struct Edge { int hour; std::array<int, 6>* prog; int list; };
    const Edge edges[] = {
        {6, &alternate, 1}, {8, &alternate, 1}, {9, &alternate, 0}, {11, &alternate, 0},
        {12, &alternate, 1}, {13, &alternate, 0}, {16, &alternate, 0}, {17, &alternate, 1},
        {21, &alternate, 1},
        {22, &fifthOnly, 1}, {23, &fifthOnly, 1}, {0, &fifthOnly, 1}, {5, &fifthOnly, 1},
        {6, &fifthOnly, 0},
    };
    for (const Edge& e : edges) EXPECT_EQ(CurrentBandList("060912131722", *e.prog, e.hour), e.list) << e.hour;

    // Not a number counts 0; hours past 24 are bounded; where bands overlap the later wins.
    std::array<int, 6> all1{1, 1, 1, 1, 1, 1}, first1{1, 0, 0, 0, 0, 0};
    EXPECT_EQ(CurrentBandList("xx0912131722", all1, 3), 1);     // h0 = 0: 3 lies in band 0
    EXPECT_EQ(CurrentBandList("069912131722", first1, 10), 1);  // band 0 runs 6..23
    EXPECT_EQ(CurrentBandList("069912131722", first1, 23), 0);  // and band 5 (22..23) wins
    EXPECT_EQ(CurrentBandList("060912131799", all1, 23), 1);    // h5 = 24: 23 in band 4
}

TEST(PlayOrder, FolderMode) {
    std::vector<std::string> entries = {"b.MID", "A.mid", "notes.txt", "c.Mid", "d.midi", ".mid"};
    SeededRandom random(3);
    for (int order : {0, 1}) {
        EasyList e = PrepareEasyList("/music/", entries, order, random);
        ASSERT_EQ(e.status, EasyList::Status::Ok);
        EXPECT_EQ(e.order.lines, (std::vector<std::string>{"/music/.mid", "/music/A.mid", "/music/b.MID",
                                                           "/music/c.Mid"}));
        EXPECT_EQ(e.order.display[1], "002 /music/A.mid");
    }
    std::set<std::vector<std::string>> seen;
    for (int i = 0; i < 200; ++i) {
        EasyList e = PrepareEasyList("/music/", entries, 2, random);
        std::vector<std::string> sorted = e.order.lines;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), 4u);
        ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        seen.insert(e.order.lines);
    }
    EXPECT_GT(seen.size(), 12u);  // 24 sequences possible
    EXPECT_EQ(PrepareEasyList("", entries, 0, random).status, EasyList::Status::NoFolder);
    EXPECT_EQ(PrepareEasyList("/music/", {"a.txt"}, 0, random).status, EasyList::Status::NoFiles);
    EXPECT_EQ(folderDisplayLine(999, "/p"), "1000 /p");
}

TEST(PlayOrder, FolderListingReadsTheFolder) {
    const testsupport::TempDir temp;
    const std::filesystem::path& dir = temp.path();
    ASSERT_TRUE(platform::files::writeFileAtomic(dir / "曲.MID", std::string_view("x")));
    ASSERT_TRUE(platform::files::writeFileAtomic(dir / "a.mid", std::string_view("x")));
    // A name written in CP932 bytes (a Windows program's "歌.mid") was left out; it is the
    // jukebox's name for it as it stands.
    ASSERT_TRUE(platform::files::writeFileAtomic(dir / "\x89\xCC.mid", std::string_view("x")));
    const std::string folder = programPath(dir.native());  // as the jukebox names it
    auto names = listFolder(folder);
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"a.mid", "\x89\xCC.mid", platform::text::toCp932("曲.MID")}));
    EXPECT_FALSE(listFolder(folder + "/none"));
    // The reason named a folder under one named in CP932 bytes on disk (歌) by its bytes.
    std::filesystem::create_directory(dir / "\x89\xCC");
    const auto missing = listFolder(folder + "/\x89\xCC/none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "cannot list " + temp.shown("歌/none") + ": No such file or directory");
}

TEST(PlayOrder, ArtistMode) {
    std::vector<std::string> list0 = {line("One by Ann", 1), line("Two by Bob", 0), line("Three by Anna", 2),
                                      line("Four by Ann", 3), "broken line", line("Five by ann", 1)};
    std::vector<std::string> list1 = {line("Six by Bob", 1), line("Seven by Ann", 1)};
    const ListText t0 = text(list0), t1 = text(list1);
    SeededRandom random(11);
    PlayOrder o = BuildArtistOrder(&t0, &t1, {"Bob", "Ann"}, 0, random);
    // list 0 artist by artist, then list 1; "Ann" also takes "Anna"; R and case differences out.
    EXPECT_EQ(names(o), (std::vector<std::string>{"Two by Bob", "One by Ann", "Three by Anna",
                                                  "Six by Bob", "Seven by Ann"}));
    EXPECT_EQ(o.display[0], "L +0 Two by Bob");  // no feel weighting: L once

    o = BuildArtistOrder(&t0, nullptr, {"Ann"}, 1, random);
    EXPECT_EQ(names(o), (std::vector<std::string>{"One by Ann", "Three by Anna"}));
    o = BuildArtistOrder(nullptr, &t1, {"Bob", "Ann"}, 1, random);  // NEW sorts
    EXPECT_EQ(names(o), (std::vector<std::string>{"Seven by Ann", "Six by Bob"}));

    std::set<std::vector<std::string>> seen;
    for (int i = 0; i < 100; ++i) {
        auto shuffled = names(BuildArtistOrder(&t0, &t1, {"Bob", "Ann"}, 2, random));
        ASSERT_EQ(shuffled.size(), 5u);
        seen.insert(shuffled);
    }
    EXPECT_GT(seen.size(), 20u);
    EXPECT_TRUE(BuildArtistOrder(&t0, &t1, {}, 0, random).lines.empty());
}

TEST(PlayOrder, ProgrammeModePlaysTheListOfTheHour) {
    // PROGRM4 = 1: from 17:00 to 21:59 list 1 plays, otherwise list 0.
    std::array<int, 6> programme{0, 0, 0, 0, 1, 0};
    std::vector<std::string> list0 = {line("Morning", 1)}, list1 = {line("Evening", 1)};
    SeededRandom random(2);
    struct Case { int hour; const char* song; };
    for (Case c : {Case{16, "Morning"}, Case{17, "Evening"}, Case{21, "Evening"}, Case{22, "Morning"}}) {
        int n = CurrentBandList("060912131722", programme, c.hour);
        PlayOrder o = BuildPlayOrder(n, text(list0), text(list1), 0, random);
        EXPECT_EQ(o.OrderListNo, n);
        EXPECT_EQ(names(o), std::vector<std::string>{c.song}) << c.hour;
    }
}
