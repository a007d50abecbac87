// Song advance against a fake player and fake timers: the end of a song, the end of the order,
// reset files, time bands, Back and Next, intro play, pause, single play, volume offsets and
// every error path.
#include "jukebox/playback.h"
#include "jukebox/song_list.h"
#include "jukebox/tests/fake_window_timer.h"
#include "jukebox/text_util.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace jukebox;
namespace fs = std::filesystem;

namespace {

// The sequencer as the jukebox sees it: one pending notice per play while notification is on,
// delivered when the test runs the window's messages.
class FakePlayer final : public Player {
public:
    std::vector<std::string> log;          // "open NAME", "play", "pause", "resume", "stop", "close"
    std::set<std::string> unopenable;      // file names whose open fails
    std::set<std::string> playFails;       // file names whose play reports an error
    int notices = 0;                       // notifications waiting for the window

    void setFileName(const fs::path& path) override { file_ = path; }
    void setNotify(bool on) override { notify_ = on; }
    std::expected<void, OpenError> open() override {
        close();
        log.push_back("open " + file_.filename().string());
        if (unopenable.count(file_.filename().string())) return std::unexpected(OpenError::NotPlayable);
        open_ = true;
        mode_ = PlayerMode::Stopped;
        error_ = 0;
        return {};
    }
    void play() override {
        log.push_back("play");
        if (playFails.count(file_.filename().string())) {
            error_ = 337;
            return;
        }
        error_ = 0;
        mode_ = PlayerMode::Playing;
        pending_ = notify_;
    }
    void pause() override {
        log.push_back("pause");
        if (mode_ == PlayerMode::Playing) {
            mode_ = PlayerMode::Paused;
            cut();
        }
    }
    void resume() override {
        log.push_back("resume");
        if (mode_ == PlayerMode::Paused) {
            mode_ = PlayerMode::Playing;
            pending_ = notify_;
        }
    }
    void stop() override {
        log.push_back("stop");
        if (mode_ == PlayerMode::Playing || mode_ == PlayerMode::Paused) mode_ = PlayerMode::Stopped;
        cut();
    }
    void close() override {
        if (!open_) return;
        log.push_back("close");
        cut();
        open_ = false;
        mode_ = PlayerMode::NotReady;
    }
    PlayerMode mode() override { return mode_; }
    bool isOpen() const override { return open_; }
    int error() const override { return error_; }

    // The song (or reset file) plays to its end.
    void finish() {
        ASSERT_EQ(mode_, PlayerMode::Playing);
        mode_ = PlayerMode::Stopped;
        cut();
    }
    std::string current() const { return open_ ? file_.filename().string() : std::string(); }

private:
    void cut() {
        if (pending_) ++notices;
        pending_ = false;
    }
    fs::path file_;
    bool notify_ = true;
    bool open_ = false;
    bool pending_ = false;
    int error_ = 0;
    PlayerMode mode_ = PlayerMode::NotReady;
};

struct Status {
    std::string text;
    StatusKind kind;
};

class FakeView final : public PlaybackView {
public:
    std::vector<Status> statuses;
    std::string line;
    std::vector<std::string> messages, reports, errors;
    LabelColour play = LabelColour::Teal, pause = LabelColour::Teal;
    int modeLabels = 0, paints = 0;

    void showStatus(const std::string& text, StatusKind kind) override {
        statuses.push_back({text, kind});
        line = text;
    }
    void clearStatus() override { line.clear(); }
    void setPlayLabel(LabelColour c) override { play = c; }
    void setPauseLabel(LabelColour c) override { pause = c; }
    void showModeLabel() override { ++modeLabels; }
    void message(const std::string& text) override { messages.push_back(text); }
    void report(const std::string& text) override { reports.push_back(text); }
    void errorBox(const std::string& text) override { errors.push_back(text); }
    void letMessagesRun() override { ++paints; }
};

class FakePlayList final : public PlayListWindow {
public:
    std::vector<std::string> lines;
    std::string caption;
    int current = -1;
    bool shown = false, txt = false, doc = false;
    std::optional<std::tuple<int, int, int>> placed;

    void setLines(const std::vector<std::string>& l) override { lines = l; }
    void setCaption(const std::string& c) override { caption = c; }
    void setCurrent(int index) override { current = index; }
    void enableDocumentKeys(bool t, bool d) override {
        txt = t;
        doc = d;
    }
    void place(int left, int top, int width) override { placed = std::make_tuple(left, top, width); }
    void showWindow() override { shown = true; }
    void hideAndClear() override {
        shown = false;
        lines.clear();
    }
};

class FakeDialogs final : public PlaybackDialogs {
public:
    std::function<std::optional<PlayOrder>()> artists;
    std::optional<std::string> folder;
    std::optional<PlayOrder> pickArtists() override { return artists ? artists() : std::nullopt; }
    std::optional<std::string> chooseFolder() override { return folder; }
};

class OneVolumeDevice final : public MidiVolumeDevice {
public:
    std::vector<std::uint32_t> written;
    int outputCount() const override { return 1; }
    std::optional<std::uint32_t> readVolume(int) override { return 0xFFFFFFFFu; }
    bool writeVolume(int, std::uint32_t value) override {
        written.push_back(value);
        return true;
    }
};

// Always draws the last pool line: a fixed "random" order.
class LastRandom final : public RandomSource {
public:
    int below(int n) override { return n - 1; }
};

std::string line(const std::string& name, const std::string& path, const std::string& vol = "+0", const std::string& feel = "1") {
    return name + "\t" + path + "\t" + vol + "\t" + feel;
}

struct Rig {
    testsupport::TempDir temp;
    fs::path dir = temp.path();
    Settings settings;
    WindowPositions positions;
    FakePlayer player;
    FakeTimer intro, open;
    FakeView view;
    FakePlayList playList;
    FakeDialogs dialogs;
    OneVolumeDevice volumeDevice;
    VolumeControl volume{volumeDevice, settings.INITVOL};
    int hour = 10;
    std::unique_ptr<Playback> playback;

    Rig() {
        fs::create_directories(dir / "data");
        for (const char* reset : {"TONEK_GM.MID", "TONEK_GS.MID", "TONEK_88.MID"}) song(dir / "data" / reset);
        settings.PLAYMOD = 0;
        settings.SENDRST = 0;
        settings.INTLOCK = 1;
    }

    static void song(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "MThd\0\0\0\6";
    }
    // List n holds songs named after their files, each made in the song folder.
    std::string songPath(const std::string& name) {
        const fs::path p = dir / "songs" / (name + ".mid");
        song(p);
        return p.string();
    }
    void list(int n, const std::vector<std::string>& lines) {
        ASSERT_TRUE(writeListFile(dir / listFileName(n), lines));
    }
    void listOfSongs(int n, const std::vector<std::string>& names) {
        std::vector<std::string> lines;
        for (const std::string& name : names) lines.push_back(line(name, songPath(name)));
        list(n, lines);
    }
    Playback& start() {
        playback = std::make_unique<Playback>(PlaybackContext{
            settings, positions, Folders{dir, dir, dir}, dir / "data", player, intro, open, view, &volume, &playList,
            &dialogs, [this] { return hour; }, [] { return std::make_unique<LastRandom>(); }});
        return *playback;
    }
    // The window's message loop: delivers every waiting notice.
    void runMessages() {
        while (player.notices > 0) {
            --player.notices;
            playback->MediaPlayer1Notify();
        }
    }
    void endSong() {
        player.finish();
        runMessages();
    }
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        for (const std::string& entry : player.log)
            if (entry.rfind("open ", 0) == 0) out.push_back(entry.substr(5));
        return out;
    }
};

}  // namespace

TEST(Playback, SongsFollowEachOtherAndTheEndOfTheOrderStops) {
    Rig rig;
    rig.list(0, {line("Bravo", rig.songPath("Bravo")), line("!1 Alpha", rig.songPath("Alpha")),
                 line("Charlie", rig.songPath("Charlie"))});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    EXPECT_EQ(rig.player.current(), "Alpha.mid");
    EXPECT_EQ(rig.view.line, "Alpha");   // NOR drops the new-song mark
    EXPECT_EQ(rig.view.statuses.front().text, ".. Preparations for Play");
    EXPECT_EQ(rig.view.play, LabelColour::Lime);
    EXPECT_EQ(rig.playList.caption, "LIST-0 (NOR/END) 3曲");
    EXPECT_EQ(rig.playList.lines, (std::vector<std::string>{"M +0 Alpha", "M +0 Bravo", "M +0 Charlie"}));
    EXPECT_TRUE(rig.playList.shown);   // INTLOCK
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "Bravo.mid");
    EXPECT_EQ(pb.PlayIndex(), 1);
    EXPECT_EQ(rig.playList.current, 1);
    rig.endSong();
    EXPECT_EQ(rig.view.line, "Charlie");
    rig.endSong();
    // CYCMODE 0: everything stops, the display is empty, the order stays.
    EXPECT_FALSE(rig.player.isOpen());
    EXPECT_EQ(rig.view.line, "");
    EXPECT_EQ(rig.view.play, LabelColour::Teal);
    EXPECT_FALSE(rig.playList.shown);
    EXPECT_EQ(pb.order().size(), 3u);
    EXPECT_EQ(rig.opened(), (std::vector<std::string>{"Alpha.mid", "Bravo.mid", "Charlie.mid"}));
}

TEST(Playback, CycleStartsTheSameOrderAgainWithoutANewDraw) {
    Rig rig;
    rig.settings.CYCMODE = 1;
    rig.settings.RNDMODE = 2;
    rig.listOfSongs(0, {"A", "B", "C"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    const std::vector<std::string> order = pb.order();
    ASSERT_EQ(order.size(), 3u);
    const std::string first = rig.player.current();
    for (int i = 0; i < 3; ++i) rig.endSong();
    EXPECT_EQ(pb.PlayIndex(), 0);
    EXPECT_EQ(rig.player.current(), first);
    EXPECT_EQ(pb.order(), order);
    EXPECT_EQ(rig.playList.caption, "LIST-0 (RND/LES) 3曲");
}

TEST(Playback, EverySongFollowsItsResetFile) {
    Rig rig;
    rig.settings.SENDRST = 2;
    rig.listOfSongs(0, {"A", "B"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    EXPECT_EQ(rig.player.current(), "TONEK_GS.MID");
    EXPECT_TRUE(pb.ResetPendingFlag());
    EXPECT_EQ(rig.view.line, ".. No.1");
    EXPECT_EQ(rig.view.play, LabelColour::Lime);
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "A.mid");   // the same entry, not the next one
    EXPECT_EQ(rig.view.line, "A");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "TONEK_GS.MID");
    EXPECT_EQ(rig.view.line, ".. No.2");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "B.mid");
    EXPECT_EQ(rig.opened(), (std::vector<std::string>{"TONEK_GS.MID", "A.mid", "TONEK_GS.MID", "B.mid"}));
}

TEST(Playback, AMissingOrUnopenableResetFileIsLeftOut) {
    for (bool missing : {true, false}) {
        Rig rig;
        rig.settings.SENDRST = 3;
        if (missing) fs::remove(rig.dir / "data" / "TONEK_88.MID");
        else rig.player.unopenable.insert("TONEK_88.MID");
        rig.listOfSongs(0, {"A"});
        rig.start().PlaySpeedButtonClick();
        EXPECT_EQ(rig.player.current(), "A.mid") << missing;
        EXPECT_EQ(rig.view.line, "A");
        EXPECT_TRUE(rig.view.errors.empty());
    }
}

TEST(Playback, ABandChangeBuildsTheOrderOfTheOtherList) {
    Rig rig;
    rig.settings.PLAYMOD = 3;
    rig.settings.PROGRM[4] = 1;   // 17:00 to 21:59 plays list 1
    rig.listOfSongs(0, {"Day1", "Day2"});
    rig.listOfSongs(1, {"Eve1", "Eve2"});
    rig.hour = 16;
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    EXPECT_EQ(rig.player.current(), "Day1.mid");
    EXPECT_EQ(pb.OrderListNo(), 0);
    EXPECT_EQ(rig.playList.caption, "PROG-0 (NOR/END) 2曲");
    rig.hour = 17;
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "Eve1.mid");   // a new order, from its first song
    EXPECT_EQ(pb.OrderListNo(), 1);
    EXPECT_EQ(pb.PlayIndex(), 0);
    EXPECT_EQ(rig.playList.caption, "PROG-1 (NOR/END) 2曲");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "Eve2.mid");
}

TEST(Playback, BackAndNextStopAtBothEnds) {
    Rig rig;
    rig.listOfSongs(0, {"A", "B", "C"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    pb.BackSpeedButtonClick();   // on the first entry: nothing
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "A.mid");
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    pb.NextSpeedButtonClick();
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "B.mid");
    pb.NextSpeedButtonClick();
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "C.mid");
    pb.NextSpeedButtonClick();   // on the last entry: nothing
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "C.mid");
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    pb.BackSpeedButtonClick();
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "B.mid");
    EXPECT_EQ(pb.PlayIndex(), 1);
}

TEST(Playback, BackOrNextWhileAResetFilePlaysGoesToTheNeighbourEntry) {
    // Back during the reset file before entry 2 once set the index to -1 (and Next skipped
    // only the reset); the jump now names its entry, which plays after its own reset file.
    Rig rig;
    rig.settings.SENDRST = 1;
    rig.listOfSongs(0, {"A", "B", "C"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    rig.endSong();                       // reset done, A plays
    rig.endSong();                       // A done, reset before B plays
    ASSERT_EQ(pb.PlayIndex(), 1);
    ASSERT_TRUE(pb.ResetPendingFlag());
    pb.BackSpeedButtonClick();
    rig.runMessages();
    EXPECT_EQ(pb.PlayIndex(), 0);
    EXPECT_EQ(rig.player.current(), "TONEK_GM.MID");
    EXPECT_EQ(rig.view.line, ".. No.1");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "A.mid");

    pb.NextSpeedButtonClick();
    rig.runMessages();                   // reset before B
    pb.NextSpeedButtonClick();           // while B's reset plays: to C
    rig.runMessages();
    EXPECT_EQ(pb.PlayIndex(), 2);
    EXPECT_EQ(rig.player.current(), "TONEK_GM.MID");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "C.mid");
}

TEST(Playback, SelectedEntryPlaysNextOrOnlyMovesTheIndex) {
    Rig rig;
    rig.listOfSongs(0, {"A", "B", "C", "D"});
    Playback& pb = rig.start();
    pb.SelectEntry(2);                   // nothing plays: only the index
    EXPECT_EQ(pb.PlayIndex(), 0);        // (an empty order has no entries to select)
    pb.PlaySpeedButtonClick();
    pb.SelectEntry(3);
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "D.mid");
    pb.SelectEntry(3);                   // the current entry starts again
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "D.mid");
    EXPECT_EQ(rig.opened().size(), 3u);
    pb.SelectEntry(-5);                  // clamped to the order
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "A.mid");
}

TEST(Playback, IntroPlayCutsEverySongAndEndsWithANotice) {
    Rig rig;
    rig.listOfSongs(0, {"A", "B"});
    Playback& pb = rig.start();
    pb.setIntroSeconds(10);
    pb.PlaySpeedButtonClick();
    rig.intro.setEnabled(true);          // the intro monitor
    EXPECT_EQ(rig.intro.interval(), 10000);
    ASSERT_TRUE(rig.intro.wouldFire());
    pb.IntroTimerTimer();
    EXPECT_EQ(rig.intro.interval(), 0);  // silent until the next song start
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "B.mid");
    EXPECT_EQ(rig.intro.interval(), 10000);
    pb.IntroTimerTimer();                // the last song
    EXPECT_FALSE(rig.player.isOpen());
    EXPECT_FALSE(rig.intro.enabled());
    EXPECT_EQ(rig.view.line, ".. Intro Play End");
    EXPECT_EQ(rig.view.statuses.back().kind, StatusKind::Notice);
}

TEST(Playback, PauseResumesWithPlayAndIgnoresNext) {
    Rig rig;
    rig.listOfSongs(0, {"A", "B"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    pb.PauseSpeedButtonClick();
    EXPECT_TRUE(pb.PausedFlag());
    EXPECT_EQ(rig.view.pause, LabelColour::Yellow);
    rig.runMessages();                   // the pause's notice changes nothing
    EXPECT_EQ(rig.player.current(), "A.mid");
    pb.NextSpeedButtonClick();
    rig.runMessages();
    EXPECT_EQ(rig.player.mode(), PlayerMode::Paused);
    pb.PlaySpeedButtonClick();           // resumes, no new order
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    EXPECT_FALSE(pb.PausedFlag());
    EXPECT_EQ(rig.view.pause, LabelColour::Teal);
    EXPECT_EQ(rig.player.log.back(), "resume");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "B.mid");
}

TEST(Playback, StopBeforeAJumpsNoticeArrivesStartsNothing) {
    Rig rig;
    rig.listOfSongs(0, {"A", "B"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    pb.NextSpeedButtonClick();           // its notice is on the way
    pb.StopSpeedButtonClick();
    rig.runMessages();
    EXPECT_FALSE(rig.player.isOpen());
    EXPECT_EQ(rig.opened(), std::vector<std::string>{"A.mid"});
}

TEST(Playback, KeysAreIgnoredWhileAPlayRequestRuns) {
    // A second Play (or Stop) arriving while the first one is still building its order once
    // ran a nested Play that ended in "MIDI system in use" and a stop.
    Rig rig;
    rig.settings.PLAYMOD = 4;
    rig.listOfSongs(0, {"A by Ann", "B by Ann"});
    Playback* pb = nullptr;
    int dialogs = 0;
    rig.dialogs.artists = [&]() -> std::optional<PlayOrder> {
        ++dialogs;
        pb->PlaySpeedButtonClick();
        pb->StopSpeedButtonClick();
        pb->NextSpeedButtonClick();
        PlayOrder order;
        order.lines = {line("A by Ann", rig.songPath("A by Ann")), line("B by Ann", rig.songPath("B by Ann"))};
        order.display = {"M +0 A by Ann", "M +0 B by Ann"};
        return order;
    };
    pb = &rig.start();
    pb->PlaySpeedButtonClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(rig.player.current(), "A by Ann.mid");
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    EXPECT_TRUE(rig.view.messages.empty());
    EXPECT_EQ(rig.playList.caption, "ARTIST (NOR/END) 2曲");
}

TEST(Playback, AnArtistOrFolderChoiceCancelledPlaysNothing) {
    Rig rig;
    rig.settings.PLAYMOD = 4;
    rig.start().PlaySpeedButtonClick();
    EXPECT_FALSE(rig.player.isOpen());
    EXPECT_EQ(rig.view.play, LabelColour::Teal);

    rig.settings.PLAYMOD = 5;   // no folder set and none chosen
    rig.playback->PlaySpeedButtonClick();
    EXPECT_EQ(rig.view.line, ".. 再生を中止しました");
    EXPECT_FALSE(rig.player.isOpen());
}

TEST(Playback, FolderModePlaysTheFolderByPath) {
    Rig rig;
    rig.settings.PLAYMOD = 5;
    Rig::song(rig.dir / "easy" / "b.MID");
    Rig::song(rig.dir / "easy" / "a.mid");
    std::ofstream(rig.dir / "easy" / "notes.txt") << "x";
    rig.dialogs.folder = rig.temp.stored("easy");  // the chooser answers in CP932
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    EXPECT_EQ(rig.player.current(), "a.mid");
    EXPECT_EQ(rig.view.line, "a.mid /No.1");
    EXPECT_EQ(rig.playList.caption, "EASY (NOR/END) 2曲");
    ASSERT_EQ(rig.playList.lines.size(), 2u);
    EXPECT_EQ(rig.playList.lines[0], "001 " + rig.temp.shown("easy/a.mid"));
    rig.endSong();
    EXPECT_EQ(rig.view.line, "b.MID /No.2");
    rig.settings.EASYDIR = rig.temp.stored("empty") + "/";
    fs::create_directories(rig.dir / "empty");
    pb.StopSpeedButtonClick();
    pb.PlaySpeedButtonClick();
    EXPECT_EQ(rig.view.line, ".. ファイルが選択されてない");
    EXPECT_FALSE(rig.player.isOpen());
}

TEST(Playback, SinglePlayFollowsItsResetFileThenStops) {
    Rig rig;
    rig.settings.SENDRST = 1;
    rig.listOfSongs(0, {"A", "B"});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    pb.playSingleFile(rig.songPath("Solo"));
    EXPECT_TRUE(pb.SinglePlayFlag());
    EXPECT_EQ(rig.player.current(), "TONEK_GM.MID");
    EXPECT_EQ(rig.playList.caption, "SINGLE PLAY MODE");
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "Solo.mid");
    EXPECT_EQ(rig.view.line, "Solo.mid");
    EXPECT_EQ(rig.view.play, LabelColour::Lime);
    pb.NextSpeedButtonClick();           // one entry: nothing
    rig.runMessages();
    EXPECT_EQ(rig.player.current(), "Solo.mid");
    rig.endSong();
    EXPECT_FALSE(rig.player.isOpen());
    EXPECT_FALSE(pb.SinglePlayFlag());

    pb.playSingleFile((rig.dir / "nowhere.mid").string());
    EXPECT_EQ(rig.view.messages.back(), "選択されたＭＩＤＩファイルが見つかりません");
    EXPECT_EQ(rig.view.statuses.back().kind, StatusKind::Error);
}

TEST(Playback, SongOffsetsMoveTheVolumeAndTheEndRestoresTheReference) {
    Rig rig;
    rig.settings.AUTOVOL = 1;
    ASSERT_TRUE(rig.volume.FindVolumeDevice());
    rig.list(0, {line("A", rig.songPath("A"), "+3"), line("B", rig.songPath("B"), "+7"), line("C", rig.songPath("C"), "-2")});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    ASSERT_EQ(rig.player.current(), "A.mid");
    EXPECT_EQ(rig.volumeDevice.written, std::vector<std::uint32_t>{0xFFFFFFFFu});   // 7 + 3 = 9
    rig.endSong();                       // back to 7, and B's +7 leaves it there
    EXPECT_EQ(rig.volumeDevice.written, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xBFFFBFFFu}));
    rig.endSong();
    EXPECT_EQ(rig.volumeDevice.written.back(), 0x7FFF7FFFu);   // 7 - 2 = 5
    pb.StopSpeedButtonClick();
    EXPECT_EQ(rig.volumeDevice.written.back(), 0xBFFFBFFFu);
}

TEST(Playback, ErrorsStopWithTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> arrange;
        std::string message;   // the jukebox's own box
        std::string error;     // an error report box
    };
    const Case cases[] = {
        {"missing file", [](Rig& r) { r.list(0, {line("Gone", (r.dir / "gone.mid").string())}); },
         "ＭＩＤＩファイル（ " , ""},
        {"not a MIDI file",
         [](Rig& r) {
             std::ofstream(r.dir / "text.mid") << "RIFF";
             r.list(0, {line("Text", (r.dir / "text.mid").string())});
         },
         "選択されたＭＩＤＩファイルは再生できない形式です", ""},
        {"device error on play",
         [](Rig& r) {
             r.listOfSongs(0, {"Bad"});
             r.player.playFails.insert("Bad.mid");
         },
         "ＭＩＤＩシステムが他で使用されているか、または再生エラーです", ""},
        {"device cannot open",
         [](Rig& r) {
             r.listOfSongs(0, {"Locked"});
             r.player.unopenable.insert("Locked.mid");
         },
         "", "Locked.mid）は再生できない形式です"},
        {"no list file", [](Rig&) {}, "", "TONEK.DT0）がありません"},
        // A FIFO held the jukebox in its open until a writer came.
        {"a FIFO as the song",
         [](Rig& r) {
             ASSERT_EQ(::mkfifo((r.dir / "pipe.mid").c_str(), 0644), 0);
             r.list(0, {line("Pipe", (r.dir / "pipe.mid").string())});
         },
         "ＭＩＤＩファイル（ ", ""},
        {"a FIFO as the list file", [](Rig& r) { ASSERT_EQ(::mkfifo((r.dir / listFileName(0)).c_str(), 0644), 0); },
         "", "TONEK.DT0）を読み込めません"},
        // A link loop is refused as a FIFO is, with the same message.
        {"a link loop as the song",
         [](Rig& r) {
             fs::create_symlink("loop.mid", r.dir / "loop.mid");
             r.list(0, {line("Loop", (r.dir / "loop.mid").string())});
         },
         "ＭＩＤＩファイル（ ", ""},
        {"a link loop as the list file",
         [](Rig& r) {
             fs::create_symlink("TONEK.DT0.b", r.dir / listFileName(0));
             fs::create_symlink(listFileName(0), r.dir / "TONEK.DT0.b");
         },
         "", "TONEK.DT0）を読み込めません"},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.arrange(rig);
        rig.start().PlaySpeedButtonClick();
        EXPECT_FALSE(rig.player.isOpen()) << c.what;
        EXPECT_EQ(rig.view.play, LabelColour::Teal) << c.what;
        if (c.message.empty()) {
            EXPECT_TRUE(rig.view.messages.empty()) << c.what;
        } else {
            ASSERT_EQ(rig.view.messages.size(), 1u) << c.what;
            EXPECT_EQ(rig.view.messages[0].rfind(c.message, 0), 0u) << c.what << ": " << rig.view.messages[0];
        }
        if (c.error.empty()) {
            EXPECT_TRUE(rig.view.errors.empty()) << c.what;
        } else {
            ASSERT_EQ(rig.view.errors.size(), 1u) << c.what;
            EXPECT_NE(rig.view.errors[0].find(c.error), std::string::npos) << c.what << ": " << rig.view.errors[0];
        }
    }
}

TEST(Playback, MalformedListLinesAreReportedOnceWithoutHoldingUpPlayAndKeptInTheList) {
    // Lines the order could not use were once left out without a word; then every Play stopped
    // at a message box about them (auto start waited behind it). Now each list's bad lines go
    // to its bad-line file and are reported once for each text of the list, in a report that
    // does not wait; the list file keeps every line.
    for (bool recordable : {true, false}) {
        Rig rig;
        rig.settings.PLAYMOD = 2;
        const std::vector<std::string> list0 = {line("A", rig.songPath("A")), "two\ttabs\t+0",
                                                line("B", rig.songPath("B"), "+0", "x")};
        rig.list(0, list0);
        rig.list(1, {"list one\tbad", line("C", rig.songPath("C"))});
        if (!recordable) fs::create_directory(rig.dir / badLineFileName(1));
        Playback& pb = rig.start();
        for (int play = 1; play <= 3; ++play) {
            pb.PlaySpeedButtonClick();
            EXPECT_EQ(rig.player.current(), "A.mid") << recordable;
            pb.StopSpeedButtonClick();
        }
        const std::string second = recordable ? badLinesRecordedMessage(1) : badLinesNotRecordedMessage(1);
        EXPECT_TRUE(rig.view.messages.empty()) << recordable;
        EXPECT_EQ(rig.view.reports, (std::vector<std::string>{badLinesRecordedMessage(0), second}));
        EXPECT_EQ(testsupport::readFile(rig.dir / badLineFileName(0)),
                  line("B", rig.songPath("B"), "+0", "x") + "\r\ntwo\ttabs\t+0\r\n");
        if (recordable) {
            EXPECT_EQ(testsupport::readFile(rig.dir / badLineFileName(1)), "list one\tbad\r\n");
        }
        EXPECT_EQ(testsupport::readFile(rig.dir / listFileName(0)), joinCrLf(list0));

        // A changed list is reported again, and its file holds that list's bad lines only: the
        // line of B, mended into a good one, no longer stays in it (it was once only added to).
        pb.StopSpeedButtonClick();
        rig.list(0, {line("A", rig.songPath("A")), "two\ttabs\t+0", "new\tbad", line("B", rig.songPath("B"))});
        rig.view.reports.clear();
        pb.PlaySpeedButtonClick();
        EXPECT_EQ(rig.player.current(), "A.mid");
        EXPECT_EQ(rig.view.reports, std::vector<std::string>{badLinesRecordedMessage(0)});
        EXPECT_EQ(testsupport::readFile(rig.dir / badLineFileName(0)), "new\tbad\r\ntwo\ttabs\t+0\r\n");
    }
}

TEST(Playback, AnEntryThatFailsLaterStopsPlaybackWithItsNameInYellow) {
    Rig rig;
    rig.list(0, {line("A", rig.songPath("A")), line("B", (rig.dir / "gone.mid").string())});
    Playback& pb = rig.start();
    pb.PlaySpeedButtonClick();
    rig.endSong();
    EXPECT_FALSE(rig.player.isOpen());
    EXPECT_EQ(rig.view.messages.size(), 1u);
    // The name was shown in yellow, then the stop emptied the line.
    bool shownAsError = false;
    for (const Status& s : rig.view.statuses) shownAsError |= (s.text == "B" && s.kind == StatusKind::Error);
    EXPECT_TRUE(shownAsError);
    EXPECT_EQ(rig.view.line, "");
    EXPECT_EQ(rig.view.play, LabelColour::Teal);
}

TEST(Playback, TextAndDocumentKeysFollowTheFileNameNotTheFolder) {
    // A folder with a dot in its name once made every song look for "folder.TXT".
    Rig rig;
    const fs::path songs = rig.dir / "my.songs";
    Rig::song(songs / "tune.mid");
    std::ofstream(songs / "tune.txt") << "lyrics";
    std::ofstream(rig.dir / "my.TXT") << "not this one";
    rig.list(0, {line("Tune", (songs / "tune.mid").string())});
    rig.start().PlaySpeedButtonClick();
    EXPECT_TRUE(rig.playList.txt);
    EXPECT_FALSE(rig.playList.doc);
    EXPECT_EQ(companionFile(rig.temp.stored("my.songs/tune.mid"), ".TXT"), songs / "tune.txt");
    EXPECT_EQ(companionFile(rig.temp.stored("my.songs/tune.mid"), ".DOC"), std::nullopt);
}

// TONEK.DT0 names ア.MID in CP932 (83 41 2e 4d 49 44) and the disk holds it as ア.mid in CP932
// bytes (83 41 2e 6d 69 64): the stored name reached the disk in its UTF-8 form, which the
// look-up without regard to case then compared with the entry by bytes, and PLAY said the song
// was missing, while SONGB.MID found songb.mid. A name finds an entry that reads as it.
TEST(Playback, AListedNameFindsItsFileInCp932BytesWhoseLettersDifferInCase) {
    Rig rig;
    Rig::song(rig.dir / "songs" / "\x83\x41.mid");
    Rig::song(rig.dir / "songs" / "songb.mid");
    std::ofstream(rig.dir / "songs" / "\x83\x41.txt") << "lyrics";
    rig.list(0, {line("A", rig.temp.stored("songs/\x83\x41.MID")), line("B", rig.temp.stored("songs/SONGB.MID"))});
    rig.start().PlaySpeedButtonClick();
    EXPECT_EQ(rig.view.messages, std::vector<std::string>{});
    ASSERT_EQ(rig.player.current(), "\x83\x41.mid");
    EXPECT_TRUE(rig.playList.txt);  // its ア.TXT as ア.txt in CP932 bytes
    rig.endSong();
    EXPECT_EQ(rig.player.current(), "songb.mid");
}

// The song and its text file were looked up by the list's name made UTF-8: ﾃｽ.MID kept in CP932
// (c3 bd, which also reads "ý") missed ﾃｽ.mid named in those bytes, and the TXT keys of a list
// naming ア.MID in CP932 (83 41) handed ア.TXT named in UTF-8 where 83 41 .TXT stood, though a
// name's own bytes come first. Both are found by the bytes the list keeps, in the stated order:
// its own bytes, one that reads as it with its case, then one that reads as it without. The path
// shown for the song is that of the file found.
TEST(Playback, ASongAndItsTextFileAreFoundByTheBytesTheListKeeps) {
    struct Case {
        std::vector<std::string> files;  // in the song folder
        std::string listed;              // the list's name, CP932
        std::string song, text;          // what is found
    };
    const Case cases[] = {
        {{"\xC3\xBD.mid", "\xC3\xBD.txt"}, "\xC3\xBD.MID", "\xC3\xBD.mid", "\xC3\xBD.txt"},
        {{"\xCF\xB2.mid", "ﾏｲ.TXT"}, "\xCF\xB2.MID", "\xCF\xB2.mid", "ﾏｲ.TXT"},
        {{"\x83\x41.mid", "\x83\x41.TXT", "ア.TXT"}, "\x83\x41.MID", "\x83\x41.mid", "\x83\x41.TXT"},
        {{"ア.mid", "ア.TXT", "\x83\x41.TXT"}, "\x83\x41.MID", "ア.mid", "\x83\x41.TXT"},
        {{"ア.mid", "ア.TXT", "\x83\x41.txt"}, "\x83\x41.MID", "ア.mid", "ア.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.listed));
        Rig rig;
        for (const std::string& f : c.files) Rig::song(rig.dir / "songs" / f);
        const std::string listed = rig.temp.stored("songs/" + c.listed);
        const fs::path songs = rig.dir / "songs";
        EXPECT_EQ(findSongFile(listed), songs / c.song);
        EXPECT_EQ(songPathShown(listed), rig.temp.shown("songs/" + c.song));
        EXPECT_EQ(orderLineCompanion(line("A", listed), ".TXT"), songs / c.text);
        EXPECT_EQ(orderLineCompanion(listed, ".TXT"), songs / c.text);
        EXPECT_EQ(orderLineCompanion(listed, ".DOC"), std::nullopt);
        rig.list(0, {line("A", listed)});
        rig.start().PlaySpeedButtonClick();
        EXPECT_EQ(rig.view.messages, std::vector<std::string>{});
        EXPECT_EQ(rig.player.current(), c.song);
        EXPECT_TRUE(rig.playList.txt);
        EXPECT_FALSE(rig.playList.doc);
        // Played alone, the play list shows the file played.
        rig.playback->playSingleFile(listed);
        EXPECT_EQ(rig.player.current(), c.song);
        EXPECT_EQ(rig.playList.lines, std::vector<std::string>{rig.temp.shown("songs/" + c.song)});
    }
}

TEST(Playback, PlayMovesThePlayListWindowToItsStoredPlace) {
    Rig rig;
    rig.listOfSongs(0, {"A"});
    rig.positions.VIWHPOS = 300;
    rig.positions.VIWVPOS = 40;
    rig.positions.VIWSIZE = 120;
    rig.start().PlaySpeedButtonClick();
    EXPECT_EQ(rig.playList.placed, std::make_tuple(300, 40, 120));
    Rig other;
    other.listOfSongs(0, {"A"});
    other.positions.VIWVPOS = kNoPosition;
    other.settings.INTLOCK = 0;
    other.start().PlaySpeedButtonClick();
    EXPECT_FALSE(other.playList.placed);
    EXPECT_FALSE(other.playList.shown);
}

TEST(Playback, ModeChangesOnlyWhileStoppedOrClosed) {
    Rig rig;
    rig.listOfSongs(0, {"A"});
    Playback& pb = rig.start();
    EXPECT_TRUE(pb.modeChangeAllowed());
    pb.PlaySpeedButtonClick();
    EXPECT_FALSE(pb.modeChangeAllowed());
    pb.PauseSpeedButtonClick();
    EXPECT_FALSE(pb.modeChangeAllowed());
    pb.StopSpeedButtonClick();
    EXPECT_TRUE(pb.modeChangeAllowed());
}

TEST(Playback, AutoStartTimerRunsPlayOnce) {
    Rig rig;
    rig.listOfSongs(0, {"A"});
    Playback& pb = rig.start();
    rig.open.setInterval(4000);
    rig.open.setEnabled(true);
    pb.OpenTimerTimer();
    EXPECT_FALSE(rig.open.enabled());
    EXPECT_EQ(rig.player.current(), "A.mid");
}
