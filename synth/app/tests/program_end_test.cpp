// The real kvxwin, told to end by a signal as a desktop session ends its programs at log-out.
#include "platform/testing/build_paths.h"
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
using testsupport::TempDir;

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// The program as a user starts it, offscreen, with its settings, data, runtime and temporary
// folders in `dir` and its wave output as `audioOut` says. Qt's painting log on its standard
// error tells when a window first reaches the screen, so that a test can signal the program in
// the state it means.
class RealProgram {
public:
    RealProgram(const fs::path& dir, const QStringList& arguments, const QString& audioOut) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("SUITE_NO_REAL_DIALOGS"));  // its boxes are real, as a user sees them
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
        env.insert(QStringLiteral("SUITE_CONFIG_HOME"), q(dir / "config"));
        env.insert(QStringLiteral("SUITE_DATA_DIR"), q(dir / "data"));
        env.insert(QStringLiteral("SUITE_RUNTIME_DIR"), q(dir / "run"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), q(dir / "run"));
        env.insert(QStringLiteral("TMPDIR"), q(dir / "tmp"));
        env.insert(QStringLiteral("SUITE_AUDIO_OUT"), audioOut);
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(q(dir));
        process_.start(QString::fromStdString(testsupport::builtProgram("kvxwin")), arguments);
        EXPECT_TRUE(process_.waitForStarted(30000));
    }
    ~RealProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

    // Until `done` holds or the program has ended; a generous wait for slow (sanitizer) builds.
    bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (process_.state() == QProcess::NotRunning || clock.elapsed() > 60000) return false;
            process_.waitForReadyRead(20);
            err_ += process_.readAllStandardError();
        }
        return true;
    }
    // `window` is part of how the log names it: `name="KVX95"`, `QMessageBox(`.
    bool waitForWindow(const QString& window) {
        return waitUntil([&] {
            for (const QString& line : QString::fromUtf8(err_).split(QLatin1Char('\n')))
                if (line.contains(QLatin1String("Flushing")) && line.contains(window)) return true;
            return false;
        });
    }
    void signal(int number) { ASSERT_EQ(::kill(static_cast<pid_t>(process_.processId()), number), 0); }
    // True when it ended by itself, with status 0.
    bool endedWell() {
        if (!process_.waitForFinished(30000)) return false;
        err_ += process_.readAllStandardError();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Standard error without Qt's log.
    std::string errors() const {
        std::string out;
        for (const QString& line : QString::fromUtf8(err_).split(QLatin1Char('\n')))
            if (!line.startsWith(QLatin1String("qt.")) && !line.isEmpty()) out += line.toStdString() + "\n";
        return out;
    }

private:
    QProcess process_;
    QByteArray err_;
};

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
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
        for (const fs::path& f : {config, data, music, out, dir.path() / "run", dir.path() / "tmp"}) fs::create_directories(f);
        fs::permissions(dir.path() / "run", fs::perms::owner_all);  // as Qt wants a runtime folder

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
            RealProgram program(dir.path(), {QString::fromStdString(file)}, q(wave).prepend(QStringLiteral("wav:")));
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
        RealProgram later(dir.path(), {}, QStringLiteral("null"));
        ASSERT_TRUE(later.waitForWindow(c.albumFile ? kMainWindow : QStringLiteral("QMessageBox("))) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

}  // namespace
