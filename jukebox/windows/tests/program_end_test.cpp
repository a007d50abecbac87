// The real TONEK96, told to end by a signal as a desktop session ends its programs at log-out.
#include "jukebox/windows/tests/window_fixture.h"
#include "platform/testing/real_program.h"
#include "platform/testing/regex.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::RealProgram;
using testsupport::TempDir;
using testsupport::namesIn;

// MIDI output into a capture file in the test folder.
RealProgram::Environment environment(const fs::path& dir) {
    return {{QStringLiteral("SUITE_MIDI_CAPTURE"), dir / "capture.mid"}};
}


void put(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A log-out used to end the jukebox at once: no TONEK96.POS was written and the song was cut off
// without its device being closed. At SIGTERM or SIGHUP it now ends as its power key ends it,
// without waiting for anybody: an open box is closed, the positions are saved (or the failure is
// written to standard error), playback stops and closes its device, and the lock is released.
TEST(Tonek96ProgramEnd, ASignalEndsTheProgramAsItsPowerKeyDoes) {
    struct Case {
        const char* what;
        int signal;
        std::function<void(const fs::path& config)> prepare;
        QString shownBeforeTheSignal;  // empty: the song's first notes in the capture
        bool positionsSaved;
        std::vector<std::string> stderrHolds;  // what a failed save says, and why
    };
    const std::string readOnly = "MANHPOS=5\r\nMANVPOS=6\r\nVIWHPOS=200\r\nVIWVPOS=100\r\nVIWSIZE=0\r\n";
    const std::string autoStart = "[TONEK96]\r\nATSTART=1\r\nPLAYMOD=0\r\nSENDRST=1\r\n";
    const Case cases[] = {
        {"idle", SIGTERM, [](const fs::path&) {}, QStringLiteral("name=\"MainForm\""), true, {}},
        {"idle, its terminal gone", SIGHUP, [](const fs::path&) {}, QStringLiteral("name=\"MainForm\""), true, {}},
        {"a box at start-up", SIGTERM, [](const fs::path& c) { fs::create_directory(c / "TONEK96.INI"); },
         QStringLiteral("QMessageBox("), true, {}},
        {"a box from auto start (no list file)", SIGTERM, [&](const fs::path& c) { put(c / "TONEK96.INI", autoStart); },
         QStringLiteral("QMessageBox("), true, {}},
        {"playing", SIGTERM,
         [&](const fs::path& c) {
             put(c / "TONEK96.INI", autoStart);
             const auto bytes = jukebox::windowtest::song(5, 120000);
             put(c / "song.mid", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
             put(c / "TONEK.DT0", "Song\t" + (c / "song.mid").string() + "\t+0\t1\r\n");
         },
         QString(), true, {}},
        // A failed save once said the same whatever the cause; it names the cause now.
        {"the position file a link into a missing folder", SIGTERM,
         [](const fs::path& c) { fs::create_symlink("no-such-folder/TONEK96.POS", c / "TONEK96.POS"); },
         QStringLiteral("name=\"MainForm\""), false,
         {"TONEK96: window positions not saved: cannot write ", "the symbolic link leads to missing "}},
        {"the position file read-only", SIGTERM,
         [&](const fs::path& c) {
             put(c / "TONEK96.POS", readOnly);
             fs::permissions(c / "TONEK96.POS", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         QStringLiteral("name=\"MainForm\""), false,
         {"TONEK96: window positions not saved: read-only file ", "TONEK96.POS: Permission denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir.path() / "config" / "TONEK96";
        fs::create_directories(config);
        c.prepare(config);
        std::set<std::string> expected = namesIn(config);
        expected.insert({"TONEK96.POS", "TONEK96.lock"});
        const fs::path capture = dir.path() / "capture.mid";
        {
            RealProgram program("TONEK96", dir.path(), {}, environment(dir.path()));
            if (c.shownBeforeTheSignal.isEmpty()) {
                // The reset file's device is closed (and captured) as the song starts.
                ASSERT_TRUE(program.waitUntil([&] { return fs::exists(capture); })) << program.errors();
            } else {
                ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            }
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
            for (const std::string& said : c.stderrHolds) EXPECT_NE(program.errors().find(said), std::string::npos) << program.errors();
        }
        const fs::path positions = config / "TONEK96.POS";
        if (c.positionsSaved) {
            const std::string text = testsupport::readFile(positions);
            const std::string saved = "MANHPOS=[0-9]+\r\nMANVPOS=[0-9]+\r\nVIWHPOS=200\r\nVIWVPOS=100\r\nVIWSIZE=0\r\n";
            EXPECT_TRUE(testsupport::regexMatch(text, saved)) << text;
        } else if (fs::is_symlink(positions)) {
            EXPECT_FALSE(fs::exists(positions));
        } else {
            EXPECT_EQ(testsupport::readFile(positions), readOnly) << "the old file is kept";
        }
        if (c.shownBeforeTheSignal.isEmpty()) {
            // The song was playing and was stopped: its device was closed, so the capture holds
            // its note and the note's end.
            const auto csv = testsupport::runTool({"midicsv", capture.string()});
            ASSERT_EQ(csv.exitCode, 0) << csv.err;
            const std::size_t on = csv.out.find("Note_on_c, 0, 60, 100");
            ASSERT_NE(on, std::string::npos) << csv.out;
            const std::size_t off = std::min(csv.out.find("Note_off_c, 0, 60", on), csv.out.find("Note_on_c, 0, 60, 0", on));
            EXPECT_NE(off, std::string::npos) << csv.out;
        }
        EXPECT_EQ(namesIn(config), expected) << "no file of its own is left behind";
        EXPECT_TRUE(namesIn(dir.path() / "tmp").empty());

        // The lock was released: a later start shows its window.
        RealProgram later("TONEK96", dir.path(), {}, environment(dir.path()));
        ASSERT_TRUE(later.waitForWindow(QStringLiteral("name=\"MainForm\""))) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

// A start that could not make its lock file ran on without a word, so that nobody could tell
// why a second jukebox then started. It says why on standard error now, and runs.
TEST(Tonek96ProgramEnd, AStartWithoutItsLockSaysWhyAndRunsAlone) {
    TempDir dir;
    const fs::path lock = dir.path() / "config" / "TONEK96" / "TONEK96.lock";
    fs::create_directories(lock);  // a folder where the lock file should be
    RealProgram program("TONEK96", dir.path(), {}, environment(dir.path()));
    ASSERT_TRUE(program.waitForWindow(QStringLiteral("name=\"MainForm\""))) << program.errors();
    EXPECT_NE(program.errors().find("TONEK96: cannot make sure no other jukebox runs: " + dir.shown("config/TONEK96/TONEK96.lock") + ": Is a directory\n"),
              std::string::npos)
        << program.errors();
    program.signal(SIGTERM);
    EXPECT_TRUE(program.endedWell()) << program.errors();
    EXPECT_TRUE(fs::is_directory(lock));
}

}  // namespace
