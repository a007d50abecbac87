#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

// The leak check at exit crashed now and then on a thread that Qt had already waited for but that
// was still leaving the process. Every test program waits at exit, before the check, until no other
// thread runs; a thread blocked for good (a waiter on a program that runs on) does not count.
TEST(ExitThreads, TheExitWaitsUntilNoOtherThreadRunsOnItsWayOut) {
    const testsupport::TempDir dir;
    const fs::path left = dir / "left";
    EXPECT_EXIT(
        {
            int never[2];
            if (::pipe(never) != 0) std::_Exit(3);
            std::thread([fd = never[0]] {
                char c;
                (void)::read(fd, &c, 1);  // blocked until the process ends
            }).detach();
            // Still running at exit, as a thread on its way out is, for a moment well within the bound.
            std::thread([left] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                while (std::chrono::steady_clock::now() < until) {
                }
                std::ofstream(left) << "left";
            }).detach();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::exists(left)) << "the process ended while a thread still ran";
}
