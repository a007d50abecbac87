// The built program told to end by SIGTERM (a log-out, kill; SIGHUP alike) in each state a user can leave it
// in: idle, a box open at start-up or in the main loop, a batch save or a batch search running,
// its settings not writable. It ends as its exit command does, without asking: the settings and
// the recent-file list saved where they can be (a failure said on standard error), the playback
// file and every temporary file gone, no batch going on after the signal; and a later start
// shows its own window instead of handing itself to a process that lingers.
//
// The program is driven by the test's plugin (drive_plugin.cpp): real keys and clicks inside
// it, and a word on its standard output once the state is reached.
#include "platform/testing/real_program.h"
#include "platform/text/cp932.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "waveextract/settings_store.h"
#include "waveextract/tests/windows_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::RealProgram;
using testsupport::TempDir;
using testsupport::writeFile;
using waveextract::SettingsStore;
using platform::text::pathForDisplay;
using waveextract::testing::kept;

namespace {

enum class State {
    Idle,
    StartupBox,     // "ﾌｧｲﾙが見つかりせん" for a command line that names no file, before the main loop
    PropertyForm,   // F7 on the row a key highlighted
    BatchSave,      // a run waiting in its same-name question after two files
    BatchSearch,    // a walk waiting in the error box of its first file, another file to come
    ReadOnlyFile,   // registry.txt without write permission
    ReadOnlyFolder, // the settings folder without write permission (root writes in any folder)
    DanglingLink,   // registry.txt a link to a file in a missing folder
    DiskFull,       // no file may grow past 64 KiB, and registry.txt holds more
};

const char* nameOf(State s) {
    switch (s) {
    case State::Idle: return "idle";
    case State::StartupBox: return "start-up box";
    case State::PropertyForm: return "property form";
    case State::BatchSave: return "batch save";
    case State::BatchSearch: return "batch search";
    case State::ReadOnlyFile: return "read-only registry.txt";
    case State::ReadOnlyFolder: return "read-only folder";
    case State::DanglingLink: return "dangling link";
    case State::DiskFull: return "full disk";
    }
    return "?";
}

void PrintTo(State s, std::ostream* os) { *os << nameOf(s); }

bool settingsWritable(State s) { return s < State::ReadOnlyFile; }

// How the file error that refuses the settings' save ends, as the platform words it.
std::string causeOf(State s, const fs::path& settings) {
    switch (s) {
    case State::ReadOnlyFile:
    case State::ReadOnlyFolder: return ": Permission denied";
    case State::DanglingLink: return ": the symbolic link leads to missing " + pathForDisplay(settings / "gone" / "registry.txt");
    case State::DiskFull: return ": File too large";
    default: return {};
    }
}


// The test's plugin driving the program with `drive`; temporary files in dir/tmp (the program
// looks at TMP first).
RealProgram::Environment environment(const fs::path& dir, const std::string& drive) {
    RealProgram::Environment env = testsupport::drivenBy(drive);
    env.push_back({QStringLiteral("TMP"), dir / "tmp"});
    return env;
}

// Every file below `root` whose name starts with "." or "VAK": a temporary file of a save, or a
// playback file.
std::set<std::string> leftovers(const fs::path& root) {
    std::set<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".") || name.starts_with("VAK")) found.insert(it->path().string());
    }
    return found;
}

class ProgramEnd : public ::testing::TestWithParam<State> {};

TEST_P(ProgramEnd, SigtermEndsAsTheExitCommandDoes) {
    const State state = GetParam();
    if (state == State::ReadOnlyFolder && ::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder; the read-only file, dangling link and full disk rows end the same way";
    TempDir dir;
    for (const char* name : {"config", "run", "tmp"}) fs::create_directories(dir / name);
    fs::permissions(dir / "run", fs::perms::owner_all);  // as Qt and the single-instance socket want it
    const fs::path tone = dir / "tone.wav";
    ASSERT_EQ(testsupport::runTool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", tone.string(), "synth", "0.1", "sine", "440"})
                  .exitCode,
              0)
        << "sox is needed";
    const std::string w = readFile(tone);
    const fs::path finds = dir / "finds.bin";
    writeFile(finds, "MZ" + w + "gap" + w + "gap" + w);
    const fs::path settings = dir / "config" / "Vakurot";
    const fs::path registry = settings / "registry.txt";
    fs::create_directories(settings);

    std::vector<std::string> args{finds.native()};
    std::string drive = "wait:frmmain;say:ready";
    std::function<void()> inChild;
    const fs::path out = dir / "out";
    switch (state) {
    case State::Idle: break;
    case State::StartupBox:
        args = {"nosuch.bin"};
        drive = "wait:QMessageBox;say:ready";
        break;
    case State::PropertyForm: drive = "wait:frmmain;key:Right;key:F7;wait:frmpropaty;say:ready"; break;
    case State::BatchSave:
        SettingsStore(registry).SaveSettingBytes("option", "dir", kept(out));
        writeFile(out / "samp0002.WAV", "old");
        drive = "wait:frmmain;key:F12;wait:frmallsave;click:Command2_0;wait:QMessageBox;say:ready";
        break;
    case State::BatchSearch:
        // Reading a program's own memory at offset 0 fails: the walk shows its error box.
        fs::create_directories(dir / "tree" / "sub");
        fs::create_symlink("/proc/self/mem", dir / "tree" / "first.bin");
        fs::create_symlink("/proc/self/mem", dir / "tree" / "sub" / "second.bin");
        SettingsStore(registry).SaveSettingBytes("option", "dir", kept(dir / "tree"));
        args = {};
        drive = "wait:frmmain;key:F11;wait:frmallsearch;click:Check1;click:Command2_0;wait:QMessageBox;say:ready";
        break;
    case State::ReadOnlyFile:
        SettingsStore(registry).SaveSettingBytes("option", "dir", kept(dir.path()));
        fs::permissions(registry, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    case State::ReadOnlyFolder:
        SettingsStore(registry).SaveSettingBytes("option", "dir", kept(dir.path()));
        fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec);
        break;
    case State::DanglingLink:
        fs::create_symlink(settings / "gone" / "registry.txt", registry);
        break;
    case State::DiskFull: {
        SettingsStore(registry).SaveSettingBytes("option", "dir", kept(dir.path()));
        std::ofstream filler(registry, std::ios::app);
        filler << "[VAKUROT\\filler]\n";
        for (int i = 0; i < 2000; ++i) filler << "\"k" << i << "\"=sz:\"" << std::string(100, 'x') << "\"\n";
        filler.close();
        ASSERT_GT(fs::file_size(registry), 128u << 10);
        inChild = [] {
            const rlimit limit{64 << 10, 64 << 10};
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(91);
        };
        break;
    }
    }
    const std::string registryBefore = fs::is_symlink(registry) ? std::string() : readFile(registry);

    {
        RealProgram run("Vakurot", dir.path(), RealProgram::ByteArguments(args), environment(dir.path(), drive), inChild);
        ASSERT_TRUE(run.said("ready")) << "the state was not reached: " << run.errors();
        EXPECT_EQ(leftovers(dir / "tmp").size(), 1u) << "the playback file is there";
        run.signal(SIGTERM);
        ASSERT_TRUE(run.endedWell()) << "it did not end by itself\n" << run.errors();
        EXPECT_EQ(leftovers(dir.path()), std::set<std::string>{}) << "no playback or temporary file is left";
        if (settingsWritable(state)) {
            SettingsStore saved(registry);
            EXPECT_EQ(saved.GetSetting("option", "dispmode"), "0");
            EXPECT_FALSE(saved.GetSetting("rect", "frmmain").empty());
            const bool opened = state != State::StartupBox && state != State::BatchSearch;
            EXPECT_EQ(saved.GetSettingBytes("recent", "frmmain0").value_or(""), opened ? kept(fs::canonical(finds)) : "");
            EXPECT_EQ(run.errors().find("設定を保存できません"), std::string::npos) << run.errors();
        } else {
            // Each failed save is said, and why, once: a read-only file and a dangling link look
            // alike without it.
            for (const char* box : {"設定を保存できません。", "ﾌｧｲﾙ履歴を保存できません。"})
                EXPECT_EQ(run.timesSaid(box + ("\n" + pathForDisplay(registry))), 1) << box << "\n" << run.errors();
            EXPECT_EQ(run.timesSaid(pathForDisplay(registry) + causeOf(state, settings)), 1) << run.errors();
            if (state == State::DanglingLink) {
                EXPECT_TRUE(fs::is_symlink(registry));
                EXPECT_FALSE(fs::exists(settings / "gone"));
            } else {
                EXPECT_EQ(readFile(registry), registryBefore) << "the old settings stay";
            }
        }
        if (state == State::BatchSave) {
            // The run stopped in its question: nothing written after the signal.
            EXPECT_EQ(readFile(out / "samp0000.WAV"), w);
            EXPECT_EQ(readFile(out / "samp0001.WAV"), w);
            EXPECT_EQ(readFile(out / "samp0002.WAV"), "old");
            EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
        }
        if (state == State::BatchSearch) {
            // The second file's error would have been said on standard error.
            EXPECT_EQ(run.errors().find("second.bin"), std::string::npos) << "the walk went on after the signal";
        }
    }
    // A later start is the first instance again: it shows its own window. Its terminal going
    // away (SIGHUP) ends it as SIGTERM does.
    RealProgram later("Vakurot", dir.path(), {}, environment(dir.path(), "wait:frmmain;say:shown"), inChild);
    EXPECT_TRUE(later.said("shown")) << later.errors();
    later.signal(SIGHUP);
    EXPECT_TRUE(later.endedWell()) << later.errors();
    fs::permissions(settings, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(EveryState, ProgramEnd,
                         ::testing::Values(State::Idle, State::StartupBox, State::PropertyForm, State::BatchSave,
                                           State::BatchSearch, State::ReadOnlyFile, State::ReadOnlyFolder,
                                           State::DanglingLink, State::DiskFull),
                         [](const ::testing::TestParamInfo<State>& param) {
                             std::string name;
                             for (const char* p = nameOf(param.param); *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Vakuroの終了 with a store it cannot write showed the same two boxes for a read-only file and
// for a link into a missing folder and wrote nothing on standard error, where only an end by a
// signal said why. The quit now says the cause once there too; the store stays as it was.
TEST(ProgramQuit, AFailedSaveAtTheQuitSaysWhyOnStandardErrorOnce) {
    struct Case {
        const char* what;
        State fault;
    };
    const Case cases[] = {{"read-only registry.txt", State::ReadOnlyFile}, {"dangling link", State::DanglingLink}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const char* name : {"config", "run", "tmp"}) fs::create_directories(dir / name);
        fs::permissions(dir / "run", fs::perms::owner_all);
        const fs::path settings = dir / "config" / "Vakurot";
        const fs::path registry = settings / "registry.txt";
        fs::create_directories(settings);
        if (c.fault == State::ReadOnlyFile) {
            SettingsStore(registry).SaveSettingBytes("option", "dir", kept(dir.path()));
            fs::permissions(registry, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        } else {
            fs::create_symlink(settings / "gone" / "registry.txt", registry);
        }
        const std::string before = fs::is_symlink(registry) ? std::string() : readFile(registry);

        // Each box is answered as a user would: the quit then ends the program.
        RealProgram run("Vakurot", dir.path(), {},
                        environment(dir.path(), "wait:frmmain;menu:M_FS_4;wait:QMessageBox;say:first;key:Return;"
                                                "wait:QMessageBox;say:second;key:Return"));
        ASSERT_TRUE(run.said("second")) << run.errors();
        ASSERT_TRUE(run.endedWell()) << run.errors();

        const std::string cause = pathForDisplay(registry) + causeOf(c.fault, settings);
        EXPECT_EQ(run.timesSaid(cause), 1) << run.errors();
        if (c.fault == State::DanglingLink) {
            EXPECT_TRUE(fs::is_symlink(registry));
            EXPECT_FALSE(fs::exists(settings / "gone"));
        } else {
            EXPECT_EQ(readFile(registry), before) << "the old settings stay";
        }
        EXPECT_EQ(leftovers(dir.path()), std::set<std::string>{}) << "no playback or temporary file is left";
    }
}

// A runtime folder that others may enter is refused for the single-instance socket; the
// program ran on alone without a word, so nothing told why a second start opened a second window.
TEST(ProgramStart, WithoutItsSingleInstanceItSaysWhyAndRunsOn) {
    TempDir dir;
    const fs::path open = dir / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    auto env = environment(dir.path(), "wait:frmmain;say:shown");
    env.emplace_back(QStringLiteral("SUITE_RUNTIME_DIR"), open);
    RealProgram run("Vakurot", dir.path(), {}, env);
    ASSERT_TRUE(run.said("shown")) << run.errors();
    const std::string why = "Vakurot: cannot make sure that no other Vakurot runs: " + pathForDisplay(open) +
                            ": the runtime folder may be entered by other users";
    EXPECT_NE(run.errors().find(why), std::string::npos) << run.errors();
    run.signal(SIGTERM);
    EXPECT_TRUE(run.endedWell()) << run.errors();
    EXPECT_EQ(fs::status(open).permissions(), fs::perms::all) << "the folder is left as it was";
}

}  // namespace
