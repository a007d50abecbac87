// The real kvxwin, told to end by a signal as a desktop session ends its programs at log-out; and
// started from a folder that is gone.
#include "platform/testing/real_program.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/settings_file.h"
#include "synth/app/tests/song_files.h"
#include "synth/player_settings.h"
#include "synth/smf/tests/midi_fixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace synth::app;
using testsupport::RealProgram;
using testsupport::TempDir;
using testsupport::namesIn;

// Its read-only data in the test folder, its wave output as `audioOut` says, and with `drive` the
// test's steps taken inside it (drive_plugin.cpp).
RealProgram::Environment environment(const fs::path& dir, const std::string& audioOut, const char* drive = "") {
    RealProgram::Environment env{{QStringLiteral("SUITE_DATA_DIR"), dir / "data"},
                                 {QStringLiteral("SUITE_AUDIO_OUT"), audioOut}};
    if (*drive) std::ranges::copy(testsupport::drivenBy(drive), std::back_inserter(env));
    return env;
}

constexpr const char* kMainWindow = "name=\"KVX95\"";

// What the test waits for before it signals.
enum class Until { Window, WaveOutputOpen, WaveFileWritten };

// A log-out used to end the player at once: album.txt and kvx95.ini kept their old contents (a
// file just given on the command line was not in the album), and the wave output's file was
// left under its temporary name. At SIGTERM or SIGHUP it now ends as 終了 ends it, without
// waiting for anybody: an open box is closed, the settings and the albums are saved (a failure
// is written to standard error with its cause), playback stops and closes its output, the song
// converted for it is tidied, and the single-instance socket is released.
//
// While 変換 wrote a WAVE file, Qt's quit at the end closed the document viewer and the keyboard
// window before the settings were saved, and they were saved as closed in some runs (as the
// quit's closing reached them before the main window's refusal stopped it): windows closed by
// the end keep the shown flags the quit keeps.
TEST(KvxProgramEnd, ASignalEndsThePlayerAsItsExitDoes) {
    struct Case {
        const char* what;
        int signal;
        const char* file;  // given on the command line, in dir/music
        Until until;
        QString window;     // Until::Window: the window drawn
        const char* drive;  // steps taken inside the program first
        std::function<void(const fs::path& config)> prepare;
        bool settingsSaved;
        const char* albumFile;  // album.txt afterwards, "%s" the file given as stored; nullptr: kept as it was
        bool plays;             // the file given reached the wave output
        const char* stderrHolds;  // once
    };
    const auto none = [](const fs::path&) {};
    const auto albumUnreadable = [](const fs::path& c) {
        fs::remove(c / "album.txt");
        fs::create_directory(c / "album.txt");
    };
    const Case cases[] = {
        {"idle", SIGTERM, "new.fm", Until::Window, kMainWindow, "", none, true, "[Mine]\r\n%s\r\n\r\n", true, ""},
        {"idle, its terminal gone", SIGHUP, "new.fm", Until::Window, kMainWindow, "", none, true,
         "[Mine]\r\n%s\r\n\r\n", true, ""},
        {"a box at start-up (album file unreadable)", SIGTERM, "new.fm", Until::Window, QStringLiteral("QMessageBox("),
         "", albumUnreadable, true, nullptr, false, ""},
        // The file given on the command line would bring the next box: it is answered on standard
        // error and nothing plays.
        {"a box at start-up, another to follow", SIGTERM, "Café.fm", Until::Window, QStringLiteral("QMessageBox("), "",
         albumUnreadable, true, nullptr, false, "このファイルはアルバムに記録できません"},
        {"a box open (a file the album cannot store)", SIGTERM, "Café.fm", Until::Window,
         QStringLiteral("QMessageBox("), "", none, true, "[Mine]\r\n\r\n", true, ""},
        {"wave output running", SIGTERM, "long.mid", Until::WaveOutputOpen, {}, "", none, true,
         "[Mine]\r\n%s\r\n\r\n", true, ""},
        // 変換 -> FM->WAV on the file playing, its name already in the open dialog's name box.
        {"writing a WAVE file", SIGTERM, "minutes.fm", Until::WaveFileWritten, {},
         "wait:KVX95;menu:menu_122;wait:byteFileDialog;key:Return", none, true, "[Mine]\r\n%s\r\n\r\n", true, ""},
        {"settings file read-only", SIGTERM, "new.fm", Until::Window, kMainWindow, "",
         [](const fs::path& c) {
             // No write bit: the replacing write refuses it, also for root.
             fs::permissions(c / "kvx95.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         false, "[Mine]\r\n%s\r\n\r\n", true, "read-only file"},
        // Read as the defaults: the file given joins the first sample album, not "Mine".
        {"settings file a dangling link", SIGTERM, "new.fm", Until::Window, kMainWindow, "",
         [](const fs::path& c) {
             fs::remove(c / "kvx95.ini");
             fs::create_symlink("no-such-folder/kvx95.ini", c / "kvx95.ini");
         },
         false, "[Mine]\r\n\r\n", true, "the symbolic link leads to missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir.path() / "config" / "kvxwin";
        const fs::path data = dir.path() / "data" / "kvxwin";
        const fs::path music = dir.path() / "music";
        const fs::path out = dir.path() / "out";
        for (const fs::path& f : {config, data, music, out}) fs::create_directories(f);

        // The sine voice, its definition for MIDI files, a short song, a song of minutes and a
        // MIDI file of a minute's note.
        const auto song = synth::app::testing::writeOneNoteSong(data, 20, "new.fm");
        fs::rename(song.song, music / "new.fm");
        fs::copy_file(music / "new.fm", music / "Café.fm");
        synth::testing::SongSpec minutes;
        minutes.tempo = 2000;
        minutes.voices = {{0, "sine"}};
        minutes.channels[0] = {0x24, 255, 0xFF};
        testsupport::writeBytes(music / "minutes.fm", synth::testing::buildSong(minutes));
        testsupport::writeFile(data / "kvx.cfg", "*pcmfile\n0 sine\n*program\n0 0 1 0 0 0\n");
        testsupport::writeBytes(music / "long.mid",
                                synth::smf::testing::midoFile("track(X('set_tempo', tempo=500000))\n"
                                                              "track(M('note_on', note=60, velocity=127, time=0),\n"
                                                              "      M('note_off', note=60, time=48 * 120))\n"));
        // The user's album "Mine" is current and the album list shows; the document viewer and
        // the keyboard window are shown. The rate is out of range: read as the default, so that
        // the file saved at the end differs from this one.
        testsupport::writeFile(config / "album.txt", "[Mine]\r\n\r\n");
        synth::PlayerSettings stale = synth::PlayerSettings::defaults(data.string());
        stale.currentAlbum = 2;
        stale.playRate = 9;
        stale.keepFiles = 0;  // the song converted from a MIDI file goes when it stops
        stale.viewerShown = 1;
        stale.keyboardShown = 1;
        ASSERT_TRUE(saveSettingsFile(config / "kvx95.ini", stale));
        c.prepare(config);
        const fs::path ini = config / "kvx95.ini";
        const bool iniLink = fs::is_symlink(ini);
        const std::string iniBefore = iniLink ? fs::read_symlink(ini).string() : testsupport::readFile(ini);
        std::set<std::string> expected = namesIn(config);
        expected.insert({"kvx95.ini", "album.txt"});
        std::set<std::string> musicAfter = namesIn(music);
        if (c.until == Until::WaveFileWritten) musicAfter.insert("minutes.wav");  // closed halfway, as 終了 leaves it
        const std::string file = (music / c.file).string();
        const fs::path wave = out / "out.wav";
        {
            RealProgram program("kvxwin", dir.path(), RealProgram::ByteArguments({file}),
                                environment(dir.path(), "wav:" + wave.native(), c.drive));
            switch (c.until) {
            case Until::Window: ASSERT_TRUE(program.waitForWindow(c.window)) << program.errors(); break;
            case Until::WaveOutputOpen:
                // The output writes under a temporary name while it is open.
                ASSERT_TRUE(program.waitUntil([&] { return namesIn(out).size() == 1; })) << program.errors();
                break;
            case Until::WaveFileWritten:
                // The WAVE file is written under a temporary name beside the song.
                ASSERT_TRUE(program.waitUntil([&] { return namesIn(music).size() == musicAfter.size(); }))
                    << program.errors();
                break;
            }
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
            if (*c.stderrHolds) {
                EXPECT_EQ(program.timesSaid(c.stderrHolds), 1) << program.errors();
            }
        }
        if (c.settingsSaved) {
            const synth::PlayerSettings saved = loadSettingsFile(ini, "/nowhere");
            EXPECT_EQ(saved.playRate, 4);
            EXPECT_EQ(saved.currentAlbum, 2);
            EXPECT_EQ(saved.viewerShown, 1);
            EXPECT_EQ(saved.keyboardShown, 1);
        } else {
            ASSERT_EQ(fs::is_symlink(ini), iniLink);
            EXPECT_EQ(iniLink ? fs::read_symlink(ini).string() : testsupport::readFile(ini), iniBefore);
        }
        if (c.albumFile) {
            std::string album = c.albumFile;
            // The file as the album keeps it: the temporary folder in its CP932 form.
            if (const auto at = album.find("%s"); at != std::string::npos) album.replace(at, 2, dir.stored(fs::path("music") / c.file));
            EXPECT_EQ(testsupport::readFile(config / "album.txt"), album);
        } else {
            EXPECT_TRUE(fs::is_directory(config / "album.txt"));
        }
        if (c.until == Until::WaveOutputOpen) {
            // The output was closed: its file is whole, shorter than the song, and the song
            // converted for it is gone.
            const auto seconds = testsupport::runTool({"soxi", "-D", wave.string()});
            ASSERT_EQ(seconds.exitCode, 0) << seconds.err;
            EXPECT_LT(std::stod(seconds.out), 50.0) << seconds.out;
        }
        if (c.until == Until::WaveFileWritten) {
            const auto seconds = testsupport::runTool({"soxi", "-D", (music / "minutes.wav").string()});
            ASSERT_EQ(seconds.exitCode, 0) << seconds.err;
            EXPECT_LT(std::stod(seconds.out), 150.0) << seconds.out;
        }
        EXPECT_EQ(namesIn(music), musicAfter) << "no file of its own is left beside the songs";
        if (c.plays) {
            EXPECT_TRUE(namesIn(out).empty() || namesIn(out) == std::set<std::string>{"out.wav"});
        } else {
            EXPECT_TRUE(namesIn(out).empty()) << "nothing played";
        }
        EXPECT_EQ(namesIn(config), expected) << "no file of its own is left behind";
        EXPECT_TRUE(namesIn(dir.path() / "tmp").empty());

        // The single-instance socket was released: a later start shows its window (after the
        // start-up box where the album file is still unreadable) instead of handing over.
        RealProgram later("kvxwin", dir.path(), {}, environment(dir.path(), "null"));
        ASSERT_TRUE(later.waitForWindow(c.albumFile ? kMainWindow : QStringLiteral("QMessageBox("))) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

// A file named relative to a current folder that was removed aborted the start (the throwing
// std::filesystem::absolute): the name is taken as given, and the player goes on to say it cannot
// play it.
TEST(KvxCommandLine, AFileNamedFromARemovedFolderIsRefusedAsUsual) {
    TempDir dir;
    const fs::path gone = dir.path() / "gone";
    fs::create_directories(gone);
    fs::create_directories(dir.path() / "data" / "kvxwin");
    RealProgram program("kvxwin", dir.path(), {QStringLiteral("song.fm")}, environment(dir.path(), "null"),
                        [gone] {
                            if (::rmdir(gone.c_str()) != 0) ::_exit(90);
                        },
                        gone);
    ASSERT_TRUE(program.waitForWindow(QStringLiteral("QMessageBox("))) << program.errors();
    EXPECT_FALSE(fs::exists(gone));
    program.signal(SIGTERM);
    EXPECT_TRUE(program.endedWell()) << program.errors();
}

}  // namespace
