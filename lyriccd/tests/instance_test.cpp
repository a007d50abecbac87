// zelcdn as a process: a start that cannot make sure it is the only player ran on alone, so two
// players could write the same settings store and disc files.

#include "platform/testing/build_paths.h"
#include "platform/testing/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ZelcdnInstance, AStartThatCannotListenSaysWhyAndEnds) {
    testsupport::TempDir dir;
    const auto run = dir.path() / "run";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUITE_RUNTIME_DIR"), QString::fromStdString(run.string()));
    env.insert(QStringLiteral("SUITE_CONFIG_HOME"), QString::fromStdString((dir.path() / "config").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The message box it is about to show ends it instead of waiting for a click.
    env.insert(QStringLiteral("SUITE_NO_REAL_DIALOGS"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(testsupport::builtProgram("zelcdn")), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(30000)) << "it runs on alone";
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("ほかに起動しているＣＤﾌﾟﾚｰﾔを確かめられないため、起動できません。"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("other users"))) << err.toStdString();
    EXPECT_EQ(std::filesystem::status(run).permissions() & std::filesystem::perms::others_exec,
              std::filesystem::perms::others_exec) << "the folder's mode is left alone";
}

}  // namespace
