// QXCD32 as a process: a second start ends before showing anything and touches nothing.

#include "platform/testing/build_paths.h"
#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUITE_RUNTIME_DIR"), QString::fromStdString(run.string()));
        env.insert(QStringLiteral("SUITE_CONFIG_HOME"), QString::fromStdString((dir / "config").string()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null"));
        env.insert(QStringLiteral("SUITE_NO_REAL_DIALOGS"), QStringLiteral("1"));
        if (c.image) env.insert(QStringLiteral("SUITE_CDAUDIO_IMAGE"), QString::fromStdString((dir / c.fifo).string()));
        std::string message = c.message;
        for (std::size_t at = message.find('@'); at != std::string::npos; at = message.find('@', at))
            message.replace(at, 1, dir.path().string());

        QProcess player;
        player.setProcessEnvironment(env);
        player.start(QString::fromStdString(testsupport::builtProgram("QXCD32")), {});
        ASSERT_TRUE(player.waitForStarted(10000));
        // Until it says it, or ends; a player held in open() does neither and fails here.
        std::string err;
        QDeadlineTimer deadline(30000);
        while (err.find(message) == std::string::npos && player.state() == QProcess::Running && !deadline.hasExpired()) {
            player.waitForReadyRead(100);
            err += player.readAllStandardError().toStdString();
        }
        err += player.readAllStandardError().toStdString();
        EXPECT_NE(err.find(message), std::string::npos) << err;
        if (player.state() == QProcess::Running) {
            player.kill();
            player.waitForFinished(10000);
        }
        EXPECT_EQ(fs::symlink_status(dir / c.fifo).type(), c.loop ? fs::file_type::symlink : fs::file_type::fifo);
    }
}

TEST(QxcdInstance, ASecondStartEndsAtOnce) {
    testsupport::TempDir dir;
    const fs::path run = dir / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUITE_RUNTIME_DIR"), QString::fromStdString(run.string()));
    env.insert(QStringLiteral("SUITE_CONFIG_HOME"), QString::fromStdString((dir / "config").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QString::fromStdString(testsupport::builtProgram("QXCD32")), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first one is up once it has written its settings file.
    const fs::path ini = dir / "config" / "QXCD32" / "QXCD32.ini";
    QDeadlineTimer deadline(30000);
    while (!fs::exists(ini) && !deadline.hasExpired() && first.state() == QProcess::Running) first.waitForFinished(50);
    ASSERT_TRUE(fs::exists(ini)) << first.readAllStandardError().toStdString();
    const std::string before = testsupport::readFile(ini);
    fs::remove(ini);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(testsupport::builtProgram("QXCD32")), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start runs on";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(fs::exists(ini)) << "the second start read and wrote no settings";
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    first.waitForFinished(10000);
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
                                    {{QStringLiteral("SUITE_RUNTIME_DIR"), QString::fromStdString(open.string())},
                                     {QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")}});
    ASSERT_TRUE(player.waitForWindow(QStringLiteral("name=\"MAIN\""))) << player.errors();
    const std::string said = "QXCD32: cannot make sure no other player runs: ";
    const std::size_t at = player.errors().find(said);
    ASSERT_NE(at, std::string::npos) << player.errors();
    EXPECT_NE(player.errors().find("other users", at), std::string::npos) << player.errors();
    player.signal(SIGTERM);
    EXPECT_TRUE(player.endedWell()) << player.errors();
}

}  // namespace
