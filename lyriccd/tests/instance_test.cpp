// zelcdn as a process: a start that cannot make sure it is the only player ran on alone, so two
// players could write the same settings store and disc files. It ends with its box, and says
// why on standard error too, where a start-up nobody watches leaves it.

#include "platform/testing/another_user.h"
#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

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

// With XDG_RUNTIME_DIR unset (su, cron, ssh without a login manager) the player's runtime
// folder was /tmp/suite-<uid>, a name any user can take first: with another user's folder there
// it said it could not make sure no other player runs and did not start, and Qt warned and made
// a runtime folder of its own in the temporary folder. Now both lie in the user's own home.
TEST(ZelcdnInstance, AFolderAnotherUserMadeKeepsNoPlayerFromStarting) {
    std::string why;
    const auto session = testsupport::sessionAsAnotherUser(4243, "zelcdn", why);
    if (!session) GTEST_SKIP() << why;
    const testsupport::FolderTakenFirst taken("/tmp/suite-4243");  // by this user (root)
    testsupport::RealProgram program("zelcdn", session->dir->path(), {}, session->environment, session->inChild);
    const fs::path socket = session->home / ".cache" / "suite-runtime" / "zelcdn.socket";
    EXPECT_TRUE(program.waitUntil([&] { return fs::exists(socket); })) << program.errors();
    EXPECT_EQ(program.errors().find("cannot make sure"), std::string::npos) << program.errors();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(30000));
    EXPECT_EQ(program.errors().find("QStandardPaths"), std::string::npos) << program.errors();
    EXPECT_TRUE(fs::is_empty(taken.path()));
    EXPECT_TRUE(fs::is_empty(*session->dir / "tmp")) << "no runtime folder of Qt's own";
}

}  // namespace
