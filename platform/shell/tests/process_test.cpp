// Programs started with argument vectors: file names with shell characters arrive whole and
// run nothing; waiting keeps timers running; command lines from settings split as on Windows.
#include "platform/shell/process.h"
#include "platform/shell/command_line.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/ordinary_user.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
    // A working folder that is not there is named as it reads.
    const std::string probe = testsupport::builtProgram("platform_shell_probe");
    const auto noFolder = runAndWait({probe, {}, "/nonexistent/\x89\xcc"});
    ASSERT_FALSE(noFolder);
    EXPECT_NE(noFolder.error().message.find(": cannot start in /nonexistent/歌: "), std::string::npos) << noFolder.error().message;
    const auto noFolderDetached = startDetached({probe, {}, "/nonexistent/\x89\xcc"});
    ASSERT_FALSE(noFolderDetached);
    EXPECT_EQ(noFolderDetached.error().message, noFolder.error().message);

    const auto code = runAndWait({probe, {"no such mode"}}, WhileWaiting::Block);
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

// A file that is there and cannot run was told in English ("cannot start: Exec format error"),
// or, found by its name, as "not found". The user is told in Japanese which file cannot run,
// named as it reads, and why.
TEST(Processes, AFileThatCannotRunIsToldInJapaneseByTheNameItReads) {
    const testsupport::TempDir dir;
    const std::string t = dir.str("\x89\xcc");  // 歌 in CP932
    const std::string shown = platform::text::pathForDisplay(t);
    testsupport::writeFile(t + "/plain", "not executable");
    testsupport::writeFile(t + "/no hash bang", "echo hi\n");
    ::chmod((t + "/no hash bang").c_str(), 0755);
    testsupport::writeFile(t + "/gone interpreter", "#!/nonexistent/interpreter\n");
    ::chmod((t + "/gone interpreter").c_str(), 0755);
    fs::create_directories(t + "/folder");
    const std::string probe = testsupport::builtProgram("platform_shell_probe");
    struct Case {
        Command command;
        std::string told;
    };
    const Case cases[] = {
        {{t + "/plain", {}, {}}, "ファイルを実行できません。実行が許可されていません。\n" + shown + "/plain"},
        {{t + "/no hash bang", {}, {}},
         "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown + "/no hash bang"},
        {{t + "/gone interpreter", {}, {}},
         "ファイルを実行できません。実行に要るプログラム（#! の行が指すものなど）が見つかりません。\n" + shown + "/gone interpreter"},
        {{t + "/folder", {}, {}}, "ファイルを実行できません。フォルダです。\n" + shown + "/folder"},
        {{t + "/none", {}, {}}, "ファイルが見つかりません。\n" + shown + "/none"},
        {{"no-such-program-here", {}, {}}, "ファイルが見つかりません。\nno-such-program-here"},
        {{probe, {}, t + "/no folder"}, "作業フォルダが見つかりません。\n" + shown + "/no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const auto waited = runAndWait(c.command, WhileWaiting::Block);
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error().userMessage, c.told);
        const auto detached = startDetached(c.command);
        ASSERT_FALSE(detached);
        EXPECT_EQ(detached.error().userMessage, c.told);
        auto poster = std::make_shared<platform::events::QueuePoster>();
        const auto watched = startWatched(c.command, poster, 1234);
        ASSERT_FALSE(watched);
        EXPECT_EQ(watched.error().userMessage, c.told);
        ASSERT_TRUE(poster->waitForSize(1, std::chrono::seconds{20}));
        EXPECT_EQ(poster->take()->lParam, static_cast<std::intptr_t>(ProcessEnd::NotStarted)) << "still told by its notice";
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

// Every way of starting a program, each run to its end: false when it did not start, or did not
// end with exit code 0. A detached program is not ours to wait for: `done` says when it has.
struct Starter {
    const char* name;
    std::function<bool(const Command&)> run;
};

const Starter kStarters[] = {
    {"runAndWait, windows answering",
     [](const Command& c) {
         const auto r = runAndWait(c, WhileWaiting::ProcessEvents);
         if (!r) ADD_FAILURE() << r.error().message;
         return r && r->exitCode == 0 && !r->crashed;
     }},
    {"runAndWait, blocking",
     [](const Command& c) {
         const auto r = runAndWait(c, WhileWaiting::Block);
         if (!r) ADD_FAILURE() << r.error().message;
         return r && r->exitCode == 0 && !r->crashed;
     }},
    {"startWatched",
     [](const Command& c) {
         auto poster = std::make_shared<platform::events::QueuePoster>();
         startWatched(c, poster, 1234);
         if (!poster->waitForSize(1, std::chrono::seconds{20})) return false;
         const auto m = poster->take();
         return m->lParam == static_cast<std::intptr_t>(ProcessEnd::Exited) && m->wParam == 0;
     }},
    {"startDetached",
     [](const Command& c) {
         const auto pid = startDetached(c);
         if (!pid) ADD_FAILURE() << pid.error().message;
         return pid.has_value();
     }},
};

// What the child wrote, once it is all there (a detached child may still be writing).
std::string readWhenDone(const fs::path& file, const std::function<bool(const std::string&)>& done) {
    std::string bytes = testsupport::readFile(file);
    for (int i = 0; i < 2000 && !done(bytes); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
        bytes = testsupport::readFile(file);
    }
    return bytes;
}

// Names on disk are bytes. The program path, the arguments and the working folder went to the
// child through QString, where bytes that are no UTF-8 became U+FFFD: a program in a folder named
// in CP932 (歌, 89 CC) could not start, and a converter handed a song's path got stand-ins naming
// a file that is not there.
TEST(Processes, ProgramArgumentsAndWorkingFolderReachTheChildByteForByte) {
    testsupport::TempDir dir;
    const std::string probe = testsupport::builtProgram("platform_shell_probe");
    const std::string out = "args.out";  // relative: lands in the working folder
    const std::vector<std::string> bytes = {
        "\x89\xcc.rcp",                    // 歌.rcp
        "C:\\\x95\x5c\\\x89\xcc.MID",      // C:\表\歌.MID, a trail byte that is '\'
        "\xff\xfe",                        // no text in any code
        "\x89",                            // a lone lead byte
        "\x80\xa0\xfd mixed 歌 \x89\xcc",  // UTF-8 and CP932 in one
        dir.str("\xff\xfe/\x89\xcc.mid"),  // a whole path
    };
    std::vector<std::string> args{"args", out};
    args.insert(args.end(), bytes.begin(), bytes.end());
    std::string expected;
    for (const auto& b : bytes) expected += b + '\0';
    struct Folders {
        const char* program;
        const char* work;
        const char* shown;
    };
    for (const Folders& f : {Folders{"bin", "work", "plain folders"}, Folders{"\x89\xcc", "\x8d\xec\x8b\xc6", "歌, 作業"},
                             Folders{"\xff\xfe", "\x8d\xec\x8b\xc6", "FF FE, 作業"}}) {
        const fs::path program = dir / f.program / "probe";
        const fs::path work = dir / f.work;
        fs::create_directories(program.parent_path());
        fs::create_directories(work);
        fs::copy_file(probe, program, fs::copy_options::overwrite_existing);
        for (const auto& starter : kStarters) {
            SCOPED_TRACE(std::string(starter.name) + " from " + f.shown);
            fs::remove(work / out);
            const bool ran = starter.run({program.string(), args, work.string()});
            EXPECT_TRUE(ran);
            if (ran) {
                EXPECT_EQ(readWhenDone(work / out, [&](const std::string& got) { return got == expected; }), expected);
            }
        }
    }
}

// Every starter gives the program an empty standard input, never ours.
TEST(Processes, StartedProgramsReadAnEmptyStandardInput) {
    testsupport::TempDir dir;
    for (const auto& starter : kStarters) {
        SCOPED_TRACE(starter.name);
        fs::remove(dir / "stdin");
        ASSERT_TRUE(starter.run({"/bin/sh", {"-c", "readlink /proc/$$/fd/0 > stdin.part && mv stdin.part stdin"}, dir.path().string()}));
        EXPECT_EQ(readWhenDone(dir / "stdin", [](const std::string& got) { return !got.empty(); }), "/dev/null\n");
    }
}

// A detached program (a viewer) is left open when the terminal we were started from closes.
TEST(Processes, DetachedProgramsRunInASessionOfTheirOwn) {
    testsupport::TempDir dir;
    const auto pid = startDetached({"/bin/sh", {"-c", "cut -d' ' -f6 /proc/$$/stat > sid.part && mv sid.part sid"}, dir.path().string()});
    ASSERT_TRUE(pid) << pid.error().message;
    const std::string sid = readWhenDone(dir / "sid", [](const std::string& got) { return !got.empty(); });
    ASSERT_FALSE(sid.empty());
    EXPECT_NE(std::stol(sid), static_cast<long>(::getsid(0)));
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
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandLine(c.line, CommandLineBytes::Utf8), c.args) << c.line;
        EXPECT_EQ(splitCommandLine(c.line, CommandLineBytes::Cp932), c.args) << c.line;
    }
}

// A CP932 line's 5C that is the second byte of 表 or ソ was counted as a backslash before a quote:
// "C:\表" x quoted on and became one argument, C:\\x95" x. Such a byte is its character's; in
// a UTF-8 line every 5C is a backslash, whatever byte stands before it.
TEST(Processes, ACp932CommandLineSplitsByItsCharacters) {
    struct Case {
        std::string line;
        CommandLineBytes bytes;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"\"C:\\\x95\x5c\" x", CommandLineBytes::Cp932, {"C:\\\x95\x5c", "x"}},
        {"\"\x83\x5c\\\" b\"", CommandLineBytes::Cp932, {"\x83\x5c\" b"}},
        {"\x8f\x5c\x8f\x5c\"a b\"", CommandLineBytes::Cp932, {"\x8f\x5c\x8f\x5c" "a b"}},
        {"\"\xe3\x81\x82\\\" b\"", CommandLineBytes::Utf8, {"\xe3\x81\x82\" b"}},  // あ\" b
        {"\"\xe3\x81\x82\\\" b\"", CommandLineBytes::Cp932, {"\xe3\x81\x82\\", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line, c.bytes), c.args) << c.line;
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

// A PATH entry that cannot be looked into (a loop of links, a name too long; a folder of another
// user's, for an ordinary user) was taken to hold a file that cannot run: a name found nowhere
// was told as 「実行が許可されていません」 under that entry, a file that is not there. Nothing is
// known there: the name is not found, and a program in a later entry is. The closed folder is
// looked at as an ordinary user (root passes over any folder's rights).
TEST(Processes, APathEntryThatCannotBeLookedIntoHoldsNoFileThatCannotRun) {
    std::string whyNot;
    const auto dir = testsupport::folderForOrdinaryUser(whyNot);
    if (!dir) GTEST_SKIP() << whyNot;
    fs::create_directory_symlink(dir->path() / "loop", dir->path() / "loop");
    fs::create_directory(dir->path() / "closed");
    fs::permissions(dir->path() / "closed", fs::perms::none);
    const std::vector<std::pair<const char*, std::string>> entries = {
        {"a loop of links", dir->str("loop") + "/bin"},
        {"a name too long", dir->str(std::string(300, 'l'))},
        {"a folder of another user's", dir->str("closed")},
    };
    for (const auto& [what, entry] : entries) {
        SCOPED_TRACE(what);
        const testsupport::ScopedVariable inPath("PATH", entry + ":/usr/bin:/bin");
        const testsupport::OrdinaryUser user;
        const auto none = findProgram("no-such-program-here");
        ASSERT_FALSE(none);
        EXPECT_FALSE(none.error()) << "told as one that cannot run: " << none.error()->file;
        const auto waited = runAndWait({"no-such-program-here", {}, {}}, WhileWaiting::Block);
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error().userMessage, "ファイルが見つかりません。\nno-such-program-here");
        EXPECT_TRUE(findProgram("sh"));
    }
}

}  // namespace
