/*
 * Reruns the calling test alone in a fresh copy of this program, once for each screen size, with
 * SUITE_TEST_SCREEN naming that size; a copy that finds the variable set lets the test body run
 * instead.
 */
#include "platform/testing/screen_runs.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

bool onScreensOf(std::initializer_list<ScreenSize> sizes) {
    // Set only in a run that already has its size, so the test goes on here and starts no runs of
    // its own.
    if (std::getenv("SUITE_TEST_SCREEN")) return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) {
        ADD_FAILURE() << "onScreensOf is called from a test";
        return false;
    }
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The one test runs whole in each run, whatever shard this program is, and writes no report
    // over this program's.
    const ScopedVariable shards("GTEST_TOTAL_SHARDS", std::nullopt), shard("GTEST_SHARD_INDEX", std::nullopt),
        report("GTEST_OUTPUT", std::nullopt);
    for (const ScreenSize& size : sizes) {
        const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE("on a screen of " + screen);
        const ScopedVariable given("SUITE_TEST_SCREEN", screen);
        // /proc/self/exe starts this same test program, and the filter, such as Suite.Name, keeps
        // it to the one test.
        const ToolResult run = runTool({"/proc/self/exe", "--gtest_filter=" + name}, {.timeout = std::chrono::minutes(5)});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // An exit code of 0 alone would also pass when the filter matched nothing, so the passed
        // line shows the test really ran.
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << "the test did not run there:\n" << run.out;
    }
    // False tells the caller to stop, because its checks already ran in the separate runs.
    return false;
}

}  // namespace testsupport
