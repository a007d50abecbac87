// The real QXCD32, told to end by a signal as a desktop session ends its programs at log-out.
#include "lcd_test_support.h"
#include "platform/testing/real_program.h"

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace lcdtest;
using testsupport::namesIn;
using testsupport::RealProgram;

// The disc image `cue` in its drive; its sound goes into the WAVE file `sound`.
RealProgram::Environment environment(const fs::path& cue, const fs::path& sound) {
    return {{QStringLiteral("SUITE_AUDIO_OUT"), "wav:" + sound.native()}, {QStringLiteral("SUITE_CDAUDIO_IMAGE"), cue}};
}


// The bytes of the largest file in `folder` (a WAVE file being written lies there under a
// temporary name until it is closed).
std::uintmax_t largestIn(const fs::path& folder) {
    std::uintmax_t most = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) most = std::max(most, e.file_size(ec));
    return most;
}

// A log-out ended the player by the signal's default action: the general settings its quit
// saves were lost, the disc played on into a device nobody closed, and a settings save that
// failed was never told. At SIGTERM or SIGHUP it now ends as its power key does, asking nothing:
// an open box is closed, the settings are saved (a save that fails is written on standard error,
// as every failed save now is), the disc stops, the device closes and the lock is let go.
TEST(QxcdProgramEnd, ASignalEndsThePlayerAsItsPowerKeyDoes) {
    TempDir images;
    ASSERT_TRUE(makeImage(images.path(), "disc", "30,30")) << "tools/cdimage/make_cd_image.py needs python3 and sox";
    const fs::path cue = images / "disc.cue";
    const QString main = QStringLiteral("name=\"MAIN\"");
    // Placed at the top left ("左上") by LOADPOS 1, the window's place saved at the quit is not
    // the one in the file.
    const std::string kept = "[QXCD32]\r\nENDSAVE=2\r\nLOADPOS=1\r\nTOP=4500\r\nLEFT=4500\r\n";
    struct Case {
        const char* what;
        int signal;
        std::function<void(const fs::path& ini)> prepare;
        QString shownBeforeTheSignal;  // empty: the disc playing
        bool saved;
        std::vector<std::string> stderrHolds;  // what a failed save says, and why
    };
    const Case cases[] = {
        {"idle", SIGTERM, [&](const fs::path& ini) { writeFile(ini, kept); }, main, true, {}},
        {"idle, its terminal gone", SIGHUP, [&](const fs::path& ini) { writeFile(ini, kept); }, main, true, {}},
        {"a box at start-up (the settings cannot be read)", SIGTERM, [](const fs::path& ini) { fs::create_directory(ini); },
         QStringLiteral("QMessageBox("), false, {"QXCD32: the settings are not saved: ", "could not be read, and is kept as it is"}},
        {"playing", SIGTERM, [&](const fs::path& ini) { writeFile(ini, kept + "AUTOPLAY=1\r\n"); }, QString(), true, {}},
        {"the settings file a link into a missing folder", SIGTERM,
         [](const fs::path& ini) { fs::create_symlink("no-such-folder/QXCD32.ini", ini); }, main, false,
         {"QXCD32: the settings are not saved: cannot write ", "the symbolic link leads to missing "}},
        {"the settings file read-only", SIGTERM,
         [&](const fs::path& ini) {
             writeFile(ini, kept);
             fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         main, false, {"QXCD32: the settings are not saved: read-only file ", "QXCD32.ini: Permission denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir / "config" / "QXCD32", ini = config / "QXCD32.ini", sound = dir / "sound";
        for (const fs::path& f : {config, sound, dir / "run", dir / "tmp"}) fs::create_directories(f);
        fs::permissions(dir / "run", fs::perms::owner_all);  // as Qt wants a runtime folder
        c.prepare(ini);
        const auto type = fs::symlink_status(ini).type();
        {
            RealProgram program("QXCD32", dir.path(), {}, environment(cue, sound / "out.wav"));
            if (c.shownBeforeTheSignal.isEmpty()) {
                // Playing: a second of sound has gone into the WAVE file being written.
                ASSERT_TRUE(program.waitUntil([&] { return largestIn(sound) > 44 + 44100 * 4; })) << program.errors();
            } else {
                ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            }
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
            for (const std::string& said : c.stderrHolds) EXPECT_NE(program.errors().find(said), std::string::npos) << program.errors();
        }
        EXPECT_EQ(fs::symlink_status(ini).type(), type);
        if (c.saved) {
            const auto general = readByPython(ini)["QXCD32"];
            EXPECT_EQ(general.at("ENDSAVE"), "2");
            EXPECT_NE(general.at("TOP"), "4500") << "the window's place, saved at the quit";
        } else if (fs::symlink_status(ini).type() == fs::file_type::regular) {
            EXPECT_EQ(testsupport::readFile(ini), kept) << "the old file is kept";
        }
        if (c.shownBeforeTheSignal.isEmpty()) {
            // The disc was stopped and its output closed: the WAVE file holds what was played,
            // far less than the disc's minute.
            const auto seconds = runTool({"soxi", "-D", (sound / "out.wav").string()});
            ASSERT_EQ(seconds.exitCode, 0) << seconds.err;
            EXPECT_GE(std::stod(seconds.out), 1.0);
            EXPECT_LT(std::stod(seconds.out), 30.0);
        }
        EXPECT_EQ(namesIn(config), std::set<std::string>{"QXCD32.ini"}) << "no file of its own is left behind";
        EXPECT_TRUE(namesIn(dir / "tmp").empty());

        // The lock was released: a later start shows its window (or the same box).
        RealProgram later("QXCD32", dir.path(), {}, environment(cue, sound / "later.wav"));
        ASSERT_TRUE(later.waitForWindow(c.shownBeforeTheSignal.isEmpty() ? main : c.shownBeforeTheSignal))
            << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

}  // namespace
