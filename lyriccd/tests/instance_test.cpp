// zelcdn as a process: a start that cannot make sure it is the only player ran on alone, so two
// players could write the same settings store and disc files. It ends with its box, and says
// why on standard error too, where a start-up nobody watches leaves it.

#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(ZelcdnInstance, AStartThatCannotListenSaysWhyAndEnds) {
    testsupport::TempDir dir;
    const fs::path open = dir.path() / "open";  // a runtime folder others may enter
    fs::create_directories(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::others_exec);
    testsupport::RealProgram program("zelcdn", dir.path(), {}, {{QStringLiteral("SUITE_RUNTIME_DIR"), open}});
    ASSERT_TRUE(program.waitForWindow(QStringLiteral("QMessageBox("))) << program.errors();
    EXPECT_TRUE(program.waitUntil([&] { return program.errors().find("other users") != std::string::npos; }))
        << program.errors();
    const std::string errors = program.errors();
    EXPECT_NE(errors.find("zelcdn: cannot make sure no other player runs: "), std::string::npos) << errors;
    EXPECT_EQ(program.process().state(), QProcess::Running) << "the box is up";
    program.signal(SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(30000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 1) << "it did not start";
    EXPECT_FALSE(program.waitForWindow(QStringLiteral("name=\"ZELCD\""))) << "no player window";
    EXPECT_EQ(fs::status(open).permissions() & fs::perms::others_exec, fs::perms::others_exec)
        << "the folder's mode is left alone";
}

}  // namespace
