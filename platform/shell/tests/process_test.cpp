// Programs started with argument vectors: file names with shell characters arrive whole and
// run nothing; waiting keeps timers running; command lines from settings split as on Windows.
#include "platform/shell/process.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/temp_dir.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace platform::shell;
namespace fs = std::filesystem;

// Names that a shell would split, expand or run.
const std::vector<std::string> kHostileNames = {
    "song with spaces.QOR",  "a;touch pwned;b.qor", "$(touch pwned).qor", "`touch pwned`.qor",
    "x|touch pwned&y>z<w",   "'quoted' \"double\"",  "*.qor",              "~",
    "日本語 の 曲.QOR",      "-t",                  "",                   "back\\slash\\\"",
    "line\nbreak",
};

TEST(Processes, ArgumentsWithShellCharactersArriveWholeAndRunNothing) {
    const testsupport::TempDir dir;
    const fs::path out = dir / "args";
    std::vector<std::string> args{"args", out.string()};
    args.insert(args.end(), kHostileNames.begin(), kHostileNames.end());
    const auto finished = runAndWait({testsupport::builtProgram("platform_shell_probe"), args, dir.path().string()});
    ASSERT_TRUE(finished) << finished.error().message;
    EXPECT_EQ(finished->exitCode, 0);
    EXPECT_EQ(testsupport::readNulTerminated(out), kHostileNames);
    EXPECT_FALSE(fs::exists(dir / "pwned")) << "no shell ran";
}

TEST(Processes, DetachedStartsPassArgumentsTheSameWay) {
    const testsupport::TempDir dir;
    const fs::path out = dir / "args";
    const auto pid = startDetached({testsupport::builtProgram("platform_shell_probe"), {"args", out.string(), "$(touch pwned) x.mid", "a;b"}, dir.path().string()});
    ASSERT_TRUE(pid) << pid.error().message;
    EXPECT_GT(*pid, 0);
    for (int i = 0; i < 500 && testsupport::readNulTerminated(out).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds{10});
    EXPECT_EQ(testsupport::readNulTerminated(out), (std::vector<std::string>{"$(touch pwned) x.mid", "a;b"}));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(Processes, FailuresExitCodesCrashesAndTimeouts) {
    // A program in a folder named in CP932 bytes (歌) was named by its bytes, "/nonexistent/��/CVS.EXE".
    struct Missing {
        const char* program;
        const char* named;
    };
    for (const Missing& m : {Missing{"/nonexistent/CVS.EXE", "/nonexistent/CVS.EXE"},
                             Missing{"/nonexistent/\x89\xcc/CVS.EXE", "/nonexistent/歌/CVS.EXE"}}) {
        SCOPED_TRACE(m.named);
        const auto missing = runAndWait({m.program, {"in.rcp"}});
        ASSERT_FALSE(missing);
        EXPECT_TRUE(missing.error().message.starts_with(std::string(m.named) + ": cannot start")) << missing.error().message;
        const auto detached = startDetached({m.program, {}});
        ASSERT_FALSE(detached);
        EXPECT_TRUE(detached.error().message.starts_with(std::string(m.named) + ": cannot start")) << detached.error().message;
    }
    EXPECT_FALSE(runAndWait({"", {}}));

    const auto code = runAndWait({testsupport::builtProgram("platform_shell_probe"), {"no such mode"}}, WhileWaiting::Block);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->exitCode, 64);
    EXPECT_FALSE(code->crashed);

    const auto killed = runAndWait({"sh", {"-c", "kill -9 $$"}}, WhileWaiting::Block);
    ASSERT_TRUE(killed);
    EXPECT_TRUE(killed->crashed);

    for (auto mode : {WhileWaiting::Block, WhileWaiting::ProcessEvents}) {
        const auto late = runAndWait({"sleep", {"10"}}, mode, std::chrono::milliseconds{200});
        ASSERT_FALSE(late);
        EXPECT_NE(late.error().message.find("did not end in time"), std::string::npos);
    }
}

TEST(Processes, WaitingWithEventsKeepsTimersRunning) {
    for (auto mode : {WhileWaiting::ProcessEvents, WhileWaiting::Block}) {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        const auto done = runAndWait({"sleep", {"0.3"}}, mode);
        ASSERT_TRUE(done);
        if (mode == WhileWaiting::ProcessEvents)
            EXPECT_GE(ticks, 3) << "the windows keep answering";
        else
            EXPECT_EQ(ticks, 0);
    }
}

// A watched program reports its end once, through the poster, with no loop running here.
TEST(Processes, WatchedProgramsPostOneNoticeWithTheirEnd) {
    const testsupport::TempDir dir;
    const fs::path& folder = dir.path();
    const std::string probe = testsupport::builtProgram("platform_shell_probe");
    struct Case {
        Command command;
        ProcessEnd end;
        std::intptr_t code;
    };
    std::vector<std::string> hostile{"args", "relative-out"};
    hostile.insert(hostile.end(), kHostileNames.begin(), kHostileNames.end());
    const Case cases[] = {
        {{probe, hostile, folder.string()}, ProcessEnd::Exited, 0},
        {{probe, {"no such mode"}, {}}, ProcessEnd::Exited, 64},
        {{"sh", {"-c", "kill -9 $$"}, {}}, ProcessEnd::Crashed, 9},
        {{"/nonexistent/CVS.EXE", {"in.rcp"}, {}}, ProcessEnd::NotStarted, 0},
        {{"no-such-program-here", {}, {}}, ProcessEnd::NotStarted, 0},
        {{probe, {}, (folder / "missing").string()}, ProcessEnd::NotStarted, 0},
        {{"", {}, {}}, ProcessEnd::NotStarted, 0},
    };
    for (const auto& c : cases) {
        auto poster = std::make_shared<platform::events::QueuePoster>();
        startWatched(c.command, poster, 1234);
        ASSERT_TRUE(poster->waitForSize(1, std::chrono::seconds{20})) << c.command.program;
        const auto m = poster->take();
        EXPECT_EQ(m->number, 1234);
        EXPECT_EQ(m->lParam, static_cast<std::intptr_t>(c.end)) << c.command.program;
        EXPECT_EQ(m->wParam, c.code) << c.command.program;
        EXPECT_EQ(poster->size(), 0u);
    }
    // The working folder was the probe's: its relative output file landed there.
    EXPECT_EQ(testsupport::readNulTerminated(folder / "relative-out"), kHostileNames);
    EXPECT_FALSE(fs::exists(folder / "pwned")) << "no shell ran";
}

TEST(Processes, CommandLinesSplitAsWindowsProgramsSplitThem) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"CVS.EXE % -Flog -O#", {"CVS.EXE", "%", "-Flog", "-O#"}},
        {"  a\t b  ", {"a", "b"}},
        {"\"C:\\Program Files\\x.exe\" \"two words\"", {"C:\\Program Files\\x.exe", "two words"}},
        {"a\\\\b \\\"c\\\" d\\\\\\\"e", {"a\\\\b", "\"c\"", "d\\\"e"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"ab\"c d\"ef", {"abc def"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(Processes, FindsProgramsInFoldersWithoutRegardToCaseAndInPath) {
    const testsupport::TempDir dir;
    const fs::path& folder = dir.path();
    std::ofstream(folder / "cvs.exe") << "#!/bin/sh\n";
    ::chmod((folder / "cvs.exe").c_str(), 0755);
    std::ofstream(folder / "readme.txt") << "x";
    const auto cvs = findProgram("CVS.EXE", {folder});
    ASSERT_TRUE(cvs);
    EXPECT_EQ(*cvs, folder / "cvs.exe");
    EXPECT_FALSE(findProgram("README.TXT", {folder})) << "not executable";
    EXPECT_TRUE(findProgram("sh"));
    EXPECT_FALSE(findProgram("no-such-program-here"));
    EXPECT_EQ(findProgram((folder / "cvs.exe").string()), folder / "cvs.exe");
}

// A program of the looked-up name in the current folder used to be found through an empty or
// "." entry of PATH, so a file planted in the folder being worked on ran in its place.
TEST(Processes, SkipsRelativePathEntries) {
    const testsupport::TempDir dir;
    const fs::path& folder = dir.path();
    std::ofstream(folder / "planted-tool") << "#!/bin/sh\n";
    ::chmod((folder / "planted-tool").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path oldCwd = fs::current_path();
    fs::current_path(folder);
    for (const char* path : {".", "", ":/usr/bin", "./:/usr/bin", "sub/..:/bin"}) {
        ::setenv("PATH", path, 1);
        EXPECT_FALSE(findProgram("planted-tool")) << "PATH=" << path;
    }
    ::setenv("PATH", (".:" + folder.string()).c_str(), 1);
    EXPECT_EQ(findProgram("planted-tool"), folder / "planted-tool") << "found through its absolute entry";
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::current_path(oldCwd);
}

}  // namespace
