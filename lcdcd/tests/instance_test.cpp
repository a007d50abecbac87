// QXCD32 as a process: a second start ends before showing anything and touches nothing.

#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A FIFO without a writer as the settings file or as the disc image's cue sheet held the player
// in open() before its window appeared, until SIGKILL. It starts now, and says what it refused:
// the settings file in the box over its window (which ends it here, as test runs forbid real
// boxes), the cue sheet on standard error. The FIFO stays as it was. A symbolic-link loop in
// the same place is refused alike.
TEST(QxcdInstance, AFifoAsSettingsFileOrCueSheetIsRefusedAndThePlayerStarts) {
    struct Case {
        const char* name;
        const char* fifo;     // relative to the test folder
        bool image;           // the FIFO is the disc image
        std::string message;  // on standard error; "@" stands for the test folder
        bool loop = false;    // a link to itself in the FIFO's place
    };
    const std::string settingsBox = "設定ﾌｧｲﾙを開けません。\n@/config/QXCD32/QXCD32.ini\n今回は標準の設定で起動します。";
    const Case cases[] = {
        {"settings file", "config/QXCD32/QXCD32.ini", false, settingsBox},
        {"cue sheet", "disc.cue", true, "disc image @/disc.cue: not a file"},
        {"settings file, a link loop", "config/QXCD32/QXCD32.ini", false, settingsBox, true},
        {"cue sheet, a link loop", "disc.cue", true,
         "disc image @/disc.cue: cannot be read: cannot open @/disc.cue: Too many levels of symbolic links", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path run = dir / "run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories((dir / c.fifo).parent_path());
        if (c.loop) fs::create_symlink((dir / c.fifo).filename(), dir / c.fifo);
        else ASSERT_EQ(::mkfifo((dir / c.fifo).c_str(), 0644), 0);
        testsupport::RealProgram::Environment env{{QStringLiteral("SUITE_AUDIO_OUT"), "null"},
                                                  {QStringLiteral("SUITE_NO_REAL_DIALOGS"), "1"}};
        if (c.image) env.push_back({QStringLiteral("SUITE_CDAUDIO_IMAGE"), dir / c.fifo});
        std::string message = c.message;
        const std::string folder = platform::text::pathForDisplay(dir.path());
        for (std::size_t at = message.find('@'); at != std::string::npos; at = message.find('@', at + folder.size()))
            message.replace(at, 1, folder);

        // Until it says it, or ends; a player held in open() does neither and fails here.
        testsupport::RealProgram player("QXCD32", dir.path(), {}, env);
        EXPECT_TRUE(player.waitUntil([&] { return player.errors().find(message) != std::string::npos; })) << player.errors();
        EXPECT_EQ(fs::symlink_status(dir / c.fifo).type(), c.loop ? fs::file_type::symlink : fs::file_type::fifo);
    }
}

TEST(QxcdInstance, ASecondStartEndsAtOnce) {
    testsupport::TempDir dir;
    const testsupport::RealProgram::Environment env{{QStringLiteral("SUITE_AUDIO_OUT"), "null"}};
    testsupport::RealProgram first("QXCD32", dir.path(), {}, env);
    // The first one is up once it has written its settings file.
    const fs::path ini = dir / "config" / "QXCD32" / "QXCD32.ini";
    ASSERT_TRUE(first.waitUntil([&] { return fs::exists(ini); })) << first.errors();
    const std::string before = testsupport::readFile(ini);
    fs::remove(ini);

    testsupport::RealProgram second("QXCD32", dir.path(), {}, env);
    ASSERT_TRUE(second.process().waitForFinished(30000)) << "the second start runs on";
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_FALSE(fs::exists(ini)) << "the second start read and wrote no settings";
    EXPECT_EQ(first.process().state(), QProcess::Running);

    first.signal(SIGTERM);
    first.process().waitForFinished(10000);
}

// A player that cannot set up its single instance (its runtime folder is one that others may
// enter) runs on alone, and says why on standard error.
TEST(QxcdInstance, AStartWithoutItsSingleInstanceSaysWhyAndRunsAlone) {
    testsupport::TempDir dir;
    const fs::path open = dir / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    testsupport::RealProgram player("QXCD32", dir.path(), {},
                                    {{QStringLiteral("SUITE_RUNTIME_DIR"), open},
                                     {QStringLiteral("SUITE_AUDIO_OUT"), "null"}});
    ASSERT_TRUE(player.waitForWindow(QStringLiteral("name=\"MAIN\""))) << player.errors();
    const std::string said = "QXCD32: cannot make sure no other player runs: ";
    const std::size_t at = player.errors().find(said);
    ASSERT_NE(at, std::string::npos) << player.errors();
    EXPECT_NE(player.errors().find("other users", at), std::string::npos) << player.errors();
    player.signal(SIGTERM);
    EXPECT_TRUE(player.endedWell()) << player.errors();
}

}  // namespace
