// One jukebox per user: a second lock on the same file is refused until the first is gone.
#include "jukebox/single_instance.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using jukebox::InstanceLock;

TEST(InstanceLock, SecondStartIsRefusedUntilTheFirstEnds) {
    const testsupport::TempDir dir;
    const auto file = dir / "locks" / "TONEK96.lock";
    auto first = InstanceLock::acquire(file);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->holds());
    EXPECT_FALSE(InstanceLock::acquire(file));

    // Another process is refused too.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(InstanceLock::acquire(file) ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.reset();
    EXPECT_TRUE(InstanceLock::acquire(file));
}

TEST(InstanceLock, AFolderThatCannotHoldTheFileDoesNotStopTheProgram) {
    // A lock file whose folder is a file: no lock can be made, and the program runs anyway.
    const testsupport::TempDir dir;
    const auto blocker = dir.write("blocker", "");
    auto lock = InstanceLock::acquire(blocker / "TONEK96.lock");
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->holds());
    EXPECT_EQ(lock->error(), dir.shown("blocker/TONEK96.lock") + ": Not a directory");
    // A folder where the lock file should be.
    std::filesystem::create_directories(dir / "TONEK96.lock");
    auto inFolder = InstanceLock::acquire(dir / "TONEK96.lock");
    ASSERT_TRUE(inFolder);
    EXPECT_FALSE(inFolder->holds());
    EXPECT_EQ(inFolder->error(), dir.shown("TONEK96.lock") + ": Is a directory");
    // Moved, it keeps its reason.
    const InstanceLock moved = std::move(*inFolder);
    EXPECT_NE(moved.error().find("Is a directory"), std::string::npos);
}

// The reason named a lock file in a folder named in CP932 bytes (歌) by its bytes, which standard
// error showed as "…/��/TONEK96.lock".
TEST(InstanceLock, TheReasonNamesTheLockFileAsItReads) {
    const testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "\x89\xcc" / "TONEK96.lock");
    auto lock = InstanceLock::acquire(dir / "\x89\xcc" / "TONEK96.lock");
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->holds());
    EXPECT_EQ(lock->error(), dir.shown("歌/TONEK96.lock") + ": Is a directory");
}
