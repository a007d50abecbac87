// QXCD32 as a process: a second start ends before showing anything and touches nothing.

#include "platform/testing/build_paths.h"
#include "platform/testing/temp_dir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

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

}  // namespace
