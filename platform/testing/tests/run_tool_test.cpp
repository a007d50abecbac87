#include "platform/testing/run_tool.h"

#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using testsupport::runTool;
using testsupport::ToolOptions;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// True once `pid` has ended (gone, or a zombie no one has reaped yet).
bool ended(int pid) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

}  // namespace

TEST(RunTool, KeepsOutputErrorAndExitStatusApart) {
    const auto r = runTool({kPython, "-c",
                            "import sys\n"
                            "sys.stdout.write('to out')\n"
                            "sys.stderr.write('to err')\n"
                            "sys.exit(3)\n"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "to out");
    EXPECT_EQ(r.err, "to err");
}

// No shell sees the arguments: quotes, variables and separators arrive as written.
TEST(RunTool, PassesEveryArgumentAsItIs) {
    const auto r = runTool({"printf", "%s|", "a b", "$HOME", "'q'", "; rm -rf x", "", "*"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "a b|$HOME|'q'|; rm -rf x||*|");
}

TEST(RunTool, StandardInputIsTheGivenBytesOrNothing) {
    // More than a pipe holds both ways: writing and reading must interleave.
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + i / 7);
    ToolOptions options;
    options.input = big;
    const auto echoed = runTool({"cat"}, options);
    ASSERT_EQ(echoed.exitCode, 0) << echoed.err;
    EXPECT_TRUE(echoed.out == big) << echoed.out.size() << " bytes back";

    const auto none = runTool({"cat"});  // not the test's own input: it ends at once
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
}

// A tool that stops reading its input must not end the test with SIGPIPE.
TEST(RunTool, AToolThatReadsNoInputStillFinishes) {
    const std::string big(4 << 20, 'x');
    ToolOptions options;
    options.input = big;
    const auto r = runTool({"head", "-c", "3"}, options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "xxx");
    EXPECT_EQ(runTool({"true"}, options).exitCode, 0);
}

TEST(RunTool, RunsInTheGivenFolder) {
    testsupport::TempDir dir;
    ToolOptions options;
    options.workingDir = dir.path();
    const auto r = runTool({"pwd", "-P"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::filesystem::canonical(dir.path()).string() + "\n");

    options.workingDir = dir / "missing";
    EXPECT_EQ(runTool({"pwd"}, options).exitCode, -1);
}

TEST(RunTool, AProgramThatCannotRunOrDiesBySignalHasNoExitCode) {
    const auto missing = runTool({"no-such-tool-anywhere", "x"});
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_NE(missing.err.find("no-such-tool-anywhere"), std::string::npos) << missing.err;
    EXPECT_EQ(runTool({}).exitCode, -1);

    const auto killed = runTool({kPython, "-c", "import os, signal; os.kill(os.getpid(), signal.SIGKILL)"});
    EXPECT_EQ(killed.exitCode, -1);
    EXPECT_FALSE(killed.timedOut);
}

// A tool that hangs is killed, and so is what it started, even while that holds its output open.
TEST(RunTool, ATimeoutEndsTheToolAndWhatItStarted) {
    ToolOptions options;
    // Time enough for python to start and print also on a loaded machine (at 2 s it did not, with
    // the build of other trees running beside the tests).
    options.timeout = 8s;
    const auto r = runTool({kPython, "-c",
                            "import subprocess, sys, time\n"
                            "child = subprocess.Popen(['sleep', '60'])\n"
                            "print(child.pid, flush=True)\n"
                            "time.sleep(60)\n"},
                           options);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, -1);
    ASSERT_FALSE(r.out.empty());
    const int grandchild = std::stoi(r.out);
    for (int i = 0; i < 200 && !ended(grandchild); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(ended(grandchild)) << "sleep " << grandchild << " still runs";
}

// fluidsynth's command line starts SDL's audio even to print its version, and SDL's PulseAudio
// client, with no user runtime folder set (as under CTest), left a pulse-* folder in TMPDIR on
// every run, linked from HOME.
TEST(RunTool, AToolLeavesNoSoundServerFolderInTmpdirOrHome) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "tmp");
    std::filesystem::create_directory(dir / "home");
    const auto r = runTool({"env", "-u", "XDG_RUNTIME_DIR", "TMPDIR=" + dir.str("tmp"), "HOME=" + dir.str("home"),
                            "fluidsynth", "--version"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "home"));
}

// binwalk keeps its settings in ~/.config/binwalk, and each test that ran it left them in the HOME
// of whoever ran the tests. A tool writes into a HOME of its own, which is gone once it has ended.
TEST(RunTool, AToolKeepsWhatItWritesToHomeInAHomeOfItsOwnThatGoesWithIt) {
    testsupport::TempDir dir;
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directory(home);
    // This test's HOME while it runs, so that nothing reaches the real one even where it fails.
    struct HomeFor {
        explicit HomeFor(const std::filesystem::path& home) {
            if (const char* h = std::getenv("HOME")) old = h;
            ::setenv("HOME", home.c_str(), 1);
        }
        ~HomeFor() {
            if (old)
                ::setenv("HOME", old->c_str(), 1);
            else
                ::unsetenv("HOME");
        }
        std::optional<std::string> old;
    } homeFor(home);
    const std::filesystem::path data = dir.write("data.bin", std::string(100, 'x') + "RIFF" + std::string(100, 'y'));

    struct Case {
        const char* what;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {"binwalk", {"binwalk", "-R", "RIFF", data.string()}},
        {"python", {kPython, "-c",
                    "import os\n"
                    "home = os.environ['HOME']\n"
                    "os.makedirs(os.path.join(home, '.config', 'tool'))\n"
                    "print(home)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = runTool(c.argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(home)) << "left in the test's HOME";
    }
    const auto r = runTool(cases[1].argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::filesystem::path toolHome = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(toolHome, home);
    EXPECT_FALSE(std::filesystem::exists(toolHome)) << toolHome;
}
