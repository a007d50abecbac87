// The play control against fakes of the converters and the media device: playing each file
// kind, the tidying of converted files at Stop, WAVE files through the media device, the next
// song by program mode, and the conversion commands.

#include "synth/app/main_layout.h"
#include "synth/app/player.h"
#include "synth/app/tests/fakes.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// A PlayerUi that records what the player asks of it instead of drawing anything. Redraw and pump
// calls do nothing, so every player call in these tests finishes before it returns, and the tests
// read the recorded boxes, states, dialog patterns and counters afterwards.
class ControlUi final : public PlayerUi {
public:
    RecordingBoxes boxes;
    std::vector<PlayState> states;
    // Returned by every openDialog call. Left unset, it is an empty optional, which the player
    // takes as a cancelled dialog (see the cancelled rig in ConversionCommands).
    std::optional<std::string> dialogAnswer;
    std::vector<std::string> patterns;
    // cursor is a running balance: +1 for each wait cursor turned on and -1 for each turned off. A
    // value of 0 after an operation means each on was matched by an off. cursorOns counts only the
    // on calls.
    int cursor = 0, cursorOns = 0, viewerShown = 0, fileChanges = 0;

    void show(BoxIcon icon, std::string_view text, std::string_view caption) override { boxes.show(icon, text, caption); }
    bool askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool modal, bool noFirst) override {
        return boxes.askYesNo(icon, text, caption, modal, noFirst);
    }
    void playStateChanged(PlayState state) override { states.push_back(state); }
    void redrawViewer() override {}
    void showViewer() override { ++viewerShown; }
    void pumpOne() override {}
    void pumpUntil(const std::function<bool()>&) override {}
    // Records the filter asked for, such as "*.mml", so a test can check which pattern each
    // command uses.
    std::optional<std::string> openDialog(std::string_view pattern) override {
        patterns.emplace_back(pattern);
        return dialogAnswer;
    }
    void waitCursor(bool on) override {
        cursor += on ? 1 : -1;
        if (on) ++cursorOns;
    }
    void currentFileChanged() override { ++fileChanges; }
};

// Converters that write a small file where the real ones would, or fail with a log line.
class FakeConverters final : public Converters {
public:
    bool failMml = false, failMid = false, failRcp = false;
    std::vector<std::string> calls;  // "mml <path>", "mid <path>", "rcp <path>"

    // The song is written beside the MML file: replaceExtension swaps the three-letter extension
    // for "fm", so "/d/s.mml" gives "/d/s.fm".
    int compileMml(const std::string& mml, const fs::path& cfg, MessageBuffer& msgbuf, fs::path& written) override {
        return run("mml " + mml, cfg, failMml, msgbuf, fs::path(replaceExtension(mml, 3, "fm")), written);
    }
    int midToFm(const fs::path& midi, const fs::path& cfg, const PlayerSettings&, MessageBuffer& msgbuf,
                const std::function<void()>&, fs::path& written) override {
        return run("mid " + midi.string(), cfg, failMid, msgbuf, songPathOfMidi(midi), written);
    }
    // No configuration is passed here, so run leaves lastCfg as it was; after an RCP-to-FM chain
    // it holds the MIDI step's configuration.
    int rcpToMid(const std::string& rcp, MessageBuffer& msgbuf, const std::function<void()>&, fs::path& written) override {
        return run("rcp " + rcp, {}, failRcp, msgbuf, midiPathOfRcp(rcp), written);
    }
    fs::path lastCfg;

private:
    // The order matters to the tests. The call is recorded first, then "log of <call>" goes to the
    // message buffer even on failure. A failure adds "ERROR!" and returns 1 without writing a file
    // or setting written. A success writes the output and returns 0.
    int run(std::string call, const fs::path& cfg, bool fail, MessageBuffer& msgbuf, const fs::path& out, fs::path& written) {
        calls.push_back(std::move(call));
        if (!cfg.empty()) lastCfg = cfg;
        msgbuf.append("log of " + calls.back() + "\n");
        if (fail) {
            msgbuf.append("ERROR!\n");
            return 1;
        }
        // The content is only there so the file exists, which the tidying tests then count or
        // expect to be deleted.
        std::ofstream(out, std::ios::binary) << "made";
        written = out;
        return 0;
    }
};

// isOpen follows the last open's result and is cleared by close. Tests can therefore tell whether
// the player closed a device it had opened; closes counts every close call, including ones made
// while already closed.
class FakeMedia final : public MediaDevice {
public:
    bool openOk = true, playOk = true, isOpen = false;
    int closes = 0;
    fs::path file;
    bool open(const fs::path& f) override {
        file = f;
        isOpen = openOk;
        return openOk;
    }
    // play's result does not depend on open, so a test can make open succeed and play fail.
    bool play() override { return playOk; }
    void close() override {
        ++closes;
        isOpen = false;
    }
};

// Wires one Player to the fakes: the recording UI, a FailingDevice, two ScriptedRenderers and the
// fake converters and media. The raw pointers are taken before ownership moves into the player, so
// they stay usable only while player lives.
struct ControlRig {
    explicit ControlRig(fs::path data = "/opt/kvxwin") : player(PlayerSettings::defaults(data.string()), data) {
        auto stream = std::make_unique<ScriptedRenderer>();
        renderer = stream.get();
        // Tests that need a song to end set this to -1 after scripted results (see
        // SongEndGoesOnInAlbumOrder).
        renderer->endResult = 0;
        player.attach(ui, std::make_unique<FailingDevice>(), std::move(stream), std::make_unique<ScriptedRenderer>());
        auto c = std::make_unique<FakeConverters>();
        converters = c.get();
        player.setConverters(std::move(c));
        auto m = std::make_unique<FakeMedia>();
        media = m.get();
        player.setMediaDevice(std::move(m));
    }
    Player player;
    ControlUi ui;
    ScriptedRenderer* renderer = nullptr;
    FakeConverters* converters = nullptr;
    FakeMedia* media = nullptr;
};


// Names directly in the folder, without recursion, as a sorted set so they can be compared with
// TidyCase::left whatever order the directory lists them in.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(KvxPlayControl, EachFileKindPlaysByItsExtension) {
    struct Case {
        std::string file;
        std::vector<std::string> calls;  // relative to the folder
        PlayState state;
        std::string played;  // the song given to the output
    };
    // Case matters only partly. All-lower and all-upper extensions are handled, but ".Mml" and
    // ".Mid" leave the player idle with no converter call and no box, as does ".txt". RCP files go
    // through two converters, RCP to MIDI and then MIDI to song.
    const std::vector<Case> cases = {
        {"song.mml", {"mml song.mml"}, PlayState::PlayingSong, "song.fm"},
        {"song.MML", {"mml song.MML"}, PlayState::PlayingSong, "song.fm"},
        {"song.fm", {}, PlayState::PlayingSong, "song.fm"},
        {"song.mid", {"mid song.mid"}, PlayState::PlayingConverted, "song.fm"},
        {"song.rcp", {"rcp song.rcp", "mid song.mid"}, PlayState::PlayingConverted, "song.fm"},
        {"song.RCP", {"rcp song.RCP", "mid song.mid"}, PlayState::PlayingConverted, "song.fm"},
        {"song.wav", {}, PlayState::PlayingWave, ""},
        {"song.Mml", {}, PlayState::Idle, ""},
        {"song.Mid", {}, PlayState::Idle, ""},
        {"song.txt", {}, PlayState::Idle, ""},
    };
    // A fresh folder and rig per case, so converter calls, boxes and the message buffer never
    // carry over.
    for (const Case& c : cases) {
        TempDir dir;
        // The companion text is found ignoring case.
        writeText(dir.path() / "SONG.DOC", "about the song");
        // The program's folder is named in CP932 bytes (歌): the status line names it as it reads.
        ControlRig rig("/opt/\x89\xcc");
        rig.player.playFile((dir.path() / c.file).string());
        EXPECT_EQ(rig.player.state(), c.state) << c.file;
        std::vector<std::string> calls;
        for (const std::string& call : rig.converters->calls)
            calls.push_back(call.substr(0, 4) + fs::path(call.substr(4)).filename().string());
        EXPECT_EQ(calls, c.calls) << c.file;
        if (!c.played.empty()) { EXPECT_EQ(rig.renderer->loadedPath, dir.path() / c.played) << c.file; }
        // An exact match: after a successful play, the converters' "log of" lines are no longer in
        // the buffer, only the companion text.
        if (c.state != PlayState::Idle) { EXPECT_EQ(rig.player.msgbuf.text(), "about the song") << c.file; }
        if (!c.calls.empty()) {
            EXPECT_EQ(rig.player.statusLine, "Using : /opt/歌/kvx.cfg") << c.file;
            EXPECT_EQ(rig.converters->lastCfg, fs::path("/opt/\x89\xcc/kvx.cfg")) << c.file;
        }
        if (c.state == PlayState::PlayingWave) { EXPECT_EQ(rig.media->file, dir.path() / c.file); }
        // Checked for every case, including the idle ones: the wait cursor ends balanced and no
        // box is shown.
        EXPECT_EQ(rig.ui.cursor, 0) << c.file;
        EXPECT_TRUE(rig.ui.boxes.boxes.empty()) << c.file;
    }
}

TEST(KvxPlayControl, DerivedNames) {
    EXPECT_EQ(songPathOfMidi("/d/song.mid"), fs::path("/d/song.fm"));
    EXPECT_EQ(midiPathOfRcp("/d/song.rcp"), fs::path("/d/song.mid"));
    // The second argument is the length of the old extension: 3 for "mml" and 2 for "fm" both give
    // "/d/song.doc".
    EXPECT_EQ(replaceExtension("/d/song.mml", 3, "doc"), "/d/song.doc");
    EXPECT_EQ(replaceExtension("/d/song.fm", 2, "doc"), "/d/song.doc");
    // The voice-definition file by module maker, found ignoring case; where it should be when missing.
    TempDir dir;
    writeText(dir.path() / "KVXGS.CFG", "");
    ControlRig rig(dir.path());
    // Only KVXGS.CFG exists. With the default maker, the lower-case kvx.cfg path comes back
    // anyway, as the place the file should be.
    EXPECT_EQ(rig.player.voiceDefinitionPath(), dir.path() / "kvx.cfg");
    rig.player.settings.moduleMaker = 1;
    // With maker 1 the file is found ignoring case, and its name is returned as it is on disk.
    EXPECT_EQ(rig.player.voiceDefinitionPath(), dir.path() / "KVXGS.CFG");
}

TEST(KvxPlayControl, FailedConversionStaysIdleWithItsLogAndNoBox) {
    for (const std::string file : {"a.mml", "b.mid", "c.rcp", "d.rcp"}) {
        TempDir dir;
        ControlRig rig;
        // MML and MIDI conversion always fail. RCP fails only for "c.rcp", so "d.rcp" gets through
        // its first step and fails in the MIDI step.
        rig.converters->failMml = rig.converters->failMid = true;
        rig.converters->failRcp = file == "c.rcp";
        // a.doc matches only a.mml. Even there, the failed conversion's log stays in the buffer
        // rather than being replaced by the companion text.
        writeText(dir.path() / "a.doc", "text");
        rig.player.playFile((dir.path() / file).string());
        EXPECT_EQ(rig.player.state(), PlayState::Idle) << file;
        EXPECT_TRUE(rig.ui.boxes.boxes.empty()) << file;
        EXPECT_NE(rig.player.msgbuf.text().find("ERROR!"), std::string::npos) << file;
        EXPECT_EQ(rig.renderer->starts, 0) << file;
        EXPECT_EQ(rig.ui.cursor, 0) << file;
        // A failed RCP conversion does not go on to the MIDI converter.
        if (file == "c.rcp") { EXPECT_EQ(rig.converters->calls.size(), 1u); }
    }
}

namespace {

// A converted song played from `file` (with keep setting `keep`) and stopped: the files left in
// its folder. `older`: a song and a MIDI file by the derived names were there before.
struct TidyCase {
    std::string file;
    int keep;
    std::set<std::string> left;
};

void expectLeftAfterStop(const TidyCase& c, bool older) {
    TempDir dir;
    writeText(dir.path() / c.file, "input");
    // The older files hold "older". The fake converter overwrites them with "made", so what
    // survives Stop is decided by whether the file existed before play, not by its content.
    if (older) {
        writeText(dir.path() / "song.fm", "older");
        // song.mid counts as a derived file only when an RCP file is played.
        if (c.file == "song.rcp") writeText(dir.path() / "song.mid", "older");
    }
    ControlRig rig;
    rig.player.settings.keepFiles = c.keep;
    rig.player.playFile((dir.path() / c.file).string());
    // ASSERT in a void helper returns from the helper only, so stop is not exercised after a
    // failed play.
    ASSERT_EQ(rig.player.state(), PlayState::PlayingConverted);
    rig.player.stop();
    EXPECT_EQ(rig.player.state(), PlayState::Idle);
    EXPECT_EQ(filesIn(dir.path()), c.left) << c.file << " keep " << c.keep << (older ? " over older files" : "");
}

}  // namespace

// keep 0 deletes every derived file and keeps the input. keep 1 keeps everything. keep 2 keeps the
// song and deletes the MIDI file, whether it was the input or the RCP step's output. For example,
// song.rcp with keep 2 leaves song.rcp and song.fm.
TEST(KvxPlayControl, StopTidiesConvertedFilesByKeepSetting) {
    for (const TidyCase& c : std::vector<TidyCase>{
             {"song.mid", 0, {"song.mid"}},
             {"song.mid", 1, {"song.mid", "song.fm"}},
             {"song.mid", 2, {"song.fm"}},
             {"song.rcp", 0, {"song.rcp", "song.mid"}},
             {"song.rcp", 1, {"song.rcp", "song.mid", "song.fm"}},
             {"song.rcp", 2, {"song.rcp", "song.fm"}},
         })
        expectLeftAfterStop(c, false);
}

// A derived file that existed before the conversion replaced it is the user's; the MIDI file the
// user played still goes with keep setting 2.
TEST(KvxPlayControl, FilesThatExistedBeforeSurviveStop) {
    // For song.rcp with keep 2, song.mid stays because it was there before, unlike the song.mid
    // input, which goes.
    for (const TidyCase& c : std::vector<TidyCase>{
             {"song.mid", 0, {"song.mid", "song.fm"}},
             {"song.mid", 2, {"song.fm"}},
             {"song.rcp", 0, {"song.rcp", "song.mid", "song.fm"}},
             {"song.rcp", 2, {"song.rcp", "song.mid", "song.fm"}},
         })
        expectLeftAfterStop(c, true);
}

// Stop used to derive the files to delete from the current path, which a drop may have changed
// while the converted song played.
TEST(KvxPlayControl, StopLeavesAFileDroppedMeanwhileAlone) {
    for (int keep : {0, 2}) {
        TempDir dir;
        writeText(dir.path() / "a.mid", "input");
        writeText(dir.path() / "b.mid", "dropped");
        writeText(dir.path() / "b.fm", "older song");
        ControlRig rig;
        rig.player.settings.keepFiles = keep;
        rig.player.playFile((dir.path() / "a.mid").string());
        ASSERT_EQ(rig.player.state(), PlayState::PlayingConverted);
        // Set directly, as a drop would set it, between play and stop.
        rig.player.currentPath = (dir.path() / "b.mid").string();
        rig.player.stop();
        EXPECT_TRUE(fs::exists(dir.path() / "b.mid")) << keep;
        EXPECT_TRUE(fs::exists(dir.path() / "b.fm")) << keep;
        // a's files follow the keep setting: keep 2 leaves a.fm and removes a.mid, keep 0 the
        // reverse. b's files stay either way.
        EXPECT_EQ(fs::exists(dir.path() / "a.fm"), keep == 2);
        EXPECT_EQ(fs::exists(dir.path() / "a.mid"), keep == 0);
    }
}

TEST(KvxPlayControl, WaveFileThroughTheMediaDevice) {
    ControlRig rig;
    rig.player.playFile("/tmp/x.wav");
    ASSERT_EQ(rig.player.state(), PlayState::PlayingWave);
    EXPECT_EQ(rig.ui.states.back(), PlayState::PlayingWave);
    // Stop closes the device; its notice finishes the stop.
    rig.player.stop();
    EXPECT_EQ(rig.media->closes, 1);
    // After Stop, the state stays PlayingWave with stopFlag 1 until the device's notice arrives.
    EXPECT_EQ(rig.player.state(), PlayState::PlayingWave);
    EXPECT_EQ(rig.player.stopFlag(), 1);
    rig.player.mediaNotice();
    EXPECT_TRUE(rig.player.idle());
    EXPECT_EQ(rig.ui.states.back(), PlayState::Idle);
    // The end of the file.
    rig.player.playFile("/tmp/x.WAV");
    ASSERT_EQ(rig.player.state(), PlayState::PlayingWave);
    // A notice without a Stop is the end of the file. It returns the player to idle and closes the
    // device.
    rig.player.mediaNotice();
    EXPECT_TRUE(rig.player.idle());
    EXPECT_FALSE(rig.media->isOpen);
    // A late notice changes nothing.
    rig.player.mediaNotice();
    EXPECT_TRUE(rig.player.idle());
}

TEST(KvxPlayControl, RefusedWaveFileSaysCantPlay) {
    // Whether open or play fails, the outcome is the same: idle, the device not left open, and
    // exactly one error box with an empty caption.
    for (const bool openFails : {true, false}) {
        ControlRig rig;
        rig.media->openOk = !openFails;
        rig.media->playOk = false;
        rig.player.playFile("/tmp/x.wav");
        EXPECT_EQ(rig.player.state(), PlayState::Idle);
        EXPECT_FALSE(rig.media->isOpen);
        EXPECT_EQ(rig.ui.boxes.boxes, oneBox(Box{BoxIcon::Error, "Can't Play!", ""}));
    }
}

namespace {

// An album of three song files, the first current.
void threeFiles(Player& player) {
    // The files go into whichever album is current after the add.
    player.albums.album_add("three");
    for (const char* f : {"/s/1.fm", "/s/2.fm", "/s/3.fm"}) player.albums.album_add_file(player.albums.currentAlbum, f);
    player.albums.album(player.albums.currentAlbum)->currentFile = 0;
}

}  // namespace

TEST(KvxPlayControl, NextSongByProgramMode) {
    {
        ControlRig rig;
        threeFiles(rig.player);
        rig.player.settings.programMode = 2;
        rig.player.playFile("/s/1.fm");
        std::vector<std::string> played;
        // Starting from file 1, three calls give 2, then 3, then nothing: past the last file,
        // album order stops instead of wrapping. Only calls that leave a song playing are
        // recorded.
        for (int i = 0; i < 3; ++i) {
            rig.player.next_song();
            if (rig.player.state() != PlayState::Idle) played.push_back(rig.player.currentPath);
        }
        EXPECT_EQ(played, (std::vector<std::string>{"/s/2.fm", "/s/3.fm"}));
        EXPECT_EQ(rig.player.state(), PlayState::Idle);
        // Two, one per advance. The initial playFile adds none.
        EXPECT_EQ(rig.ui.fileChanges, 2);
    }
    {
        // Random: the clock modulo the file count; the same file may come again.
        ControlRig rig;
        threeFiles(rig.player);
        rig.player.settings.programMode = 3;
        std::int64_t now = 1000;
        // The random mode reads time through this hook, so the picks are fixed. With three files,
        // 1000 % 3 = 1 gives 2.fm, 1004 % 3 = 2 gives 3.fm twice, and 2001 % 3 = 0 gives 1.fm. No
        // playFile comes first: next_song starts from idle.
        rig.player.clockMs = [&now] { return now; };
        std::vector<std::string> played;
        for (std::int64_t t : {1000, 1004, 1004, 2001}) {
            now = t;
            rig.player.next_song();
            played.push_back(rig.player.currentPath);
        }
        EXPECT_EQ(played, (std::vector<std::string>{"/s/2.fm", "/s/3.fm", "/s/3.fm", "/s/1.fm"}));
        EXPECT_EQ(rig.player.state(), PlayState::PlayingSong);
    }
    // Modes 0 and 1 do not advance. next_song leaves the player idle and starts no second song.
    for (int mode : {0, 1}) {
        ControlRig rig;
        threeFiles(rig.player);
        rig.player.settings.programMode = mode;
        rig.player.playFile("/s/1.fm");
        rig.player.next_song();
        EXPECT_EQ(rig.player.state(), PlayState::Idle) << mode;
        EXPECT_EQ(rig.renderer->starts, 1) << mode;
    }
    // An empty album with an advancing mode starts nothing.
    for (int mode : {2, 3}) {
        ControlRig rig;
        rig.player.albums.album_add("empty");
        rig.player.settings.programMode = mode;
        rig.player.next_song();
        EXPECT_EQ(rig.renderer->starts, 0) << mode;
    }
}

TEST(KvxPlayControl, SongEndGoesOnInAlbumOrder) {
    ControlRig rig;
    threeFiles(rig.player);
    rig.player.settings.programMode = 2;
    // Two scripted results and then -1, so the song ends after a few buffers. The loop is capped
    // at three calls, so a player that never advances fails the test instead of spinning.
    rig.renderer->results = {0, 0};
    rig.renderer->endResult = -1;
    rig.player.playFile("/s/1.fm");
    for (int i = 0; i < 3 && rig.player.currentPath == "/s/1.fm"; ++i) rig.player.bufferDone();
    EXPECT_EQ(rig.player.currentPath, "/s/2.fm");
    EXPECT_EQ(rig.player.state(), PlayState::PlayingSong);
}

TEST(KvxPlayControl, ConversionCommands) {
    struct Case {
        int command;
        std::string file;
        std::string pattern;
        std::vector<std::string> calls;
        bool box;
    };
    // For "s.Mml" the dialog is still shown with "*.mml", but no converter runs and no box
    // appears.
    const std::vector<Case> cases = {
        {cmd::kMmlToFm, "s.mml", "*.mml", {"mml s.mml"}, true},
        {cmd::kMmlToFm, "s.Mml", "*.mml", {}, false},
        {cmd::kMidToFm, "s.mid", "*.mid", {"mid s.mid"}, true},
        {cmd::kRcpToMid, "s.rcp", "*.rcp", {"rcp s.rcp"}, true},
        {cmd::kRcpToFm, "s.rcp", "*.rcp", {"rcp s.rcp", "mid s.mid"}, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ControlRig rig;
        rig.ui.dialogAnswer = (dir.path() / c.file).string();
        rig.player.convert(c.command);
        EXPECT_EQ(rig.ui.patterns, std::vector<std::string>{c.pattern}) << c.command;
        std::vector<std::string> calls;
        for (const std::string& call : rig.converters->calls)
            calls.push_back(call.substr(0, 4) + fs::path(call.substr(4)).filename().string());
        EXPECT_EQ(calls, c.calls) << c.command;
        if (c.box) {
            EXPECT_EQ(rig.ui.boxes.boxes, oneBox(Box{BoxIcon::None, "変換が終了しました", "OK"})) << c.command;
            EXPECT_EQ(rig.ui.viewerShown, 1) << c.command;
            EXPECT_NE(rig.player.msgbuf.text().find("log of"), std::string::npos) << c.command;
        } else {
            EXPECT_TRUE(rig.ui.boxes.boxes.empty()) << c.command;
        }
        // The chosen file's folder, with a trailing slash, becomes the next open folder, even when
        // the file was not converted.
        EXPECT_EQ(rig.player.settings.openFolder, dir.path().string() + "/") << c.command;
        EXPECT_EQ(rig.player.state(), PlayState::Idle);
        EXPECT_EQ(rig.ui.cursor, 0);
    }
    // A failed conversion shows no box; a cancelled dialog does nothing at all.
    ControlRig failing;
    failing.converters->failRcp = true;
    failing.ui.dialogAnswer = "/tmp/x.rcp";
    failing.player.convert(cmd::kRcpToFm);
    EXPECT_EQ(failing.converters->calls.size(), 1u);
    EXPECT_TRUE(failing.ui.boxes.boxes.empty());
    // dialogAnswer is left unset, so the dialog counts as cancelled; neither currentPath nor the
    // viewer is touched.
    ControlRig cancelled;
    cancelled.player.currentPath = "/tmp/before.mid";
    cancelled.player.convert(cmd::kMidToFm);
    EXPECT_TRUE(cancelled.converters->calls.empty());
    EXPECT_EQ(cancelled.ui.viewerShown, 0);
    EXPECT_EQ(cancelled.player.currentPath, "/tmp/before.mid");
}
