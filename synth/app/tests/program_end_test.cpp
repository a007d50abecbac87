// The real kvxwin, told to end by a signal as a desktop session ends its programs at log-out.
#include "platform/testing/real_program.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/settings_file.h"
#include "synth/app/tests/song_files.h"
#include "synth/smf/tests/midi_fixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace synth::app;
using testsupport::RealProgram;
using testsupport::TempDir;
using testsupport::namesIn;

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Its read-only data in the test folder and its wave output as `audioOut` says.
RealProgram::Environment environment(const fs::path& dir, const QString& audioOut) {
    return {{QStringLiteral("SUITE_DATA_DIR"), q(dir / "data")}, {QStringLiteral("SUITE_AUDIO_OUT"), audioOut}};
}


constexpr const char* kMainWindow = "name=\"KVX95\"";

// A log-out used to end the player at once: album.txt and kvx95.ini kept their old contents (a
// file just given on the command line was not in the album), and the wave output's file was
// left under its temporary name. At SIGTERM or SIGHUP it now ends as 終了 ends it, without
// waiting for anybody: an open box is closed, the settings and the albums are saved (a failure
// is written to standard error), playback stops and closes its output, the song converted for
// it is tidied, and the single-instance socket is released.
TEST(KvxProgramEnd, ASignalEndsThePlayerAsItsExitDoes) {
    struct Case {
        const char* what;
        int signal;
        const char* file;  // given on the command line, in dir/music
        QString shownBeforeTheSignal;  // empty: the wave output is open
        std::function<void(const fs::path& config)> prepare;
        bool settingsSaved;
        const char* albumFile;  // album.txt afterwards, "%s" the file given; nullptr: kept as it was
        const char* stderrHolds;
    };
    const auto none = [](const fs::path&) {};
    const Case cases[] = {
        {"idle", SIGTERM, "new.fm", kMainWindow, none, true, "[Mine]\r\n%s\r\n\r\n", ""},
        {"idle, its terminal gone", SIGHUP, "new.fm", kMainWindow, none, true, "[Mine]\r\n%s\r\n\r\n", ""},
        {"a box at start-up (album file unreadable)", SIGTERM, "new.fm", QStringLiteral("QMessageBox("),
         [](const fs::path& c) {
             fs::remove(c / "album.txt");
             fs::create_directory(c / "album.txt");
         },
         true, nullptr, ""},
        {"a box open (a file the album cannot store)", SIGTERM, "Café.fm", QStringLiteral("QMessageBox("), none, true,
         "[Mine]\r\n\r\n", ""},
        {"wave output running", SIGTERM, "long.mid", QString(), none, true, "[Mine]\r\n%s\r\n\r\n", ""},
        {"settings not writable", SIGTERM, "new.fm", kMainWindow,
         [](const fs::path& c) {
             fs::remove(c / "kvx95.ini");
             fs::create_symlink("no-such-folder/kvx95.ini", c / "kvx95.ini");
         },
         false, "[Mine]\r\n\r\n", "Can not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir.path() / "config" / "kvxwin";
        const fs::path data = dir.path() / "data" / "kvxwin";
        const fs::path music = dir.path() / "music";
        const fs::path out = dir.path() / "out";
        for (const fs::path& f : {config, data, music, out}) fs::create_directories(f);

        // The sine voice, its definition for MIDI files, a short song and a MIDI file of a
        // minute's note.
        const auto song = synth::app::testing::writeOneNoteSong(data, 20, "new.fm");
        fs::rename(song.song, music / "new.fm");
        fs::copy_file(music / "new.fm", music / "Café.fm");
        testsupport::writeFile(data / "kvx.cfg", "*pcmfile\n0 sine\n*program\n0 0 1 0 0 0\n");
        testsupport::writeBytes(music / "long.mid",
                                synth::smf::testing::midoFile("track(X('set_tempo', tempo=500000))\n"
                                                              "track(M('note_on', note=60, velocity=127, time=0),\n"
                                                              "      M('note_off', note=60, time=48 * 120))\n"));
        // The user's album "Mine" is current and the album list shows. The rate is out of range:
        // read as the default, so that the file saved at the end differs from this one.
        testsupport::writeFile(config / "album.txt", "[Mine]\r\n\r\n");
        PlayerSettings stale = PlayerSettings::defaults(data.string());
        stale.currentAlbum = 2;
        stale.playRate = 9;
        stale.keepFiles = 0;  // the song converted from a MIDI file goes when it stops
        ASSERT_TRUE(saveSettingsFile(config / "kvx95.ini", stale));
        c.prepare(config);
        std::set<std::string> expected = namesIn(config);
        expected.insert({"kvx95.ini", "album.txt"});
        const std::set<std::string> musicBefore = namesIn(music);
        const std::string file = (music / c.file).string();
        const fs::path wave = out / "out.wav";
        {
            RealProgram program("kvxwin", dir.path(), {QString::fromStdString(file)}, environment(dir.path(), q(wave).prepend(QStringLiteral("wav:"))));
            if (c.shownBeforeTheSignal.isEmpty()) {
                // The output writes under a temporary name while it is open.
                ASSERT_TRUE(program.waitUntil([&] { return namesIn(out).size() == 1; })) << program.errors();
            } else {
                ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            }
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
            EXPECT_NE(program.errors().find(c.stderrHolds), std::string::npos) << program.errors();
        }
        if (c.settingsSaved) {
            const PlayerSettings saved = loadSettingsFile(config / "kvx95.ini", "/nowhere");
            EXPECT_EQ(saved.playRate, 4);
            EXPECT_EQ(saved.currentAlbum, 2);
        } else {
            EXPECT_TRUE(fs::is_symlink(config / "kvx95.ini"));
            EXPECT_FALSE(fs::exists(config / "kvx95.ini"));
        }
        if (c.albumFile) {
            std::string album = c.albumFile;
            if (const auto at = album.find("%s"); at != std::string::npos) album.replace(at, 2, file);
            EXPECT_EQ(testsupport::readFile(config / "album.txt"), album);
        } else {
            EXPECT_TRUE(fs::is_directory(config / "album.txt"));
        }
        if (c.shownBeforeTheSignal.isEmpty()) {
            // The output was closed: its file is whole, shorter than the song, and the song
            // converted for it is gone.
            const auto seconds = testsupport::runTool({"soxi", "-D", wave.string()});
            ASSERT_EQ(seconds.exitCode, 0) << seconds.err;
            EXPECT_LT(std::stod(seconds.out), 50.0) << seconds.out;
        }
        EXPECT_EQ(namesIn(music), musicBefore) << "no file of its own is left beside the songs";
        EXPECT_TRUE(namesIn(out).empty() || namesIn(out) == std::set<std::string>{"out.wav"});
        EXPECT_EQ(namesIn(config), expected) << "no file of its own is left behind";
        EXPECT_TRUE(namesIn(dir.path() / "tmp").empty());

        // The single-instance socket was released: a later start shows its window (after the
        // start-up box where the album file is still unreadable) instead of handing over.
        RealProgram later("kvxwin", dir.path(), {}, environment(dir.path(), QStringLiteral("null")));
        ASSERT_TRUE(later.waitForWindow(c.albumFile ? kMainWindow : QStringLiteral("QMessageBox("))) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

}  // namespace
