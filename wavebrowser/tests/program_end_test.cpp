// The real PELNIX, told to end by a signal as a desktop session ends its programs at log-out.
#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::RealProgram;
using testsupport::TempDir;
using testsupport::namesIn;

// No sound device.
const RealProgram::Environment kEnvironment = {{QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")}};


// Every entry of a folder: a file's bytes, a folder as "<folder>", a link as "-> target".
std::map<std::string, std::string> contentOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) out[name] = "<folder>";
        else out[name] = testsupport::readFile(e.path());
    }
    return out;
}

// A log-out ended the browser by the signal's default action. At SIGTERM or SIGHUP it now ends
// as "e&Xit" does, without waiting for anybody: an open box is closed, the sound stopped, and the
// folder list, written as it changes, is left as it stands (no backup file behind).
TEST(PelnixProgramEnd, ASignalEndsTheProgramAsItsExitButtonDoes) {
    struct Case {
        const char* what;
        int signal;
        std::function<void(const fs::path& config)> prepare;
        QString shownBeforeTheSignal;
    };
    const auto aList = [](const fs::path& c) {
        std::ofstream(c / "pelnix.dat", std::ios::binary) << (c / "snd").string() << "\r\n/media/cd\r\n";
    };
    const Case cases[] = {
        {"idle", SIGTERM, aList, QStringLiteral("name=\"main\"")},
        {"idle, its terminal gone", SIGHUP, aList, QStringLiteral("name=\"main\"")},
        {"a box at start-up (the list cannot be read)", SIGTERM,
         [](const fs::path& c) { fs::create_directory(c / "pelnix.dat"); }, QStringLiteral("QMessageBox(")},
        {"the list file not writable", SIGTERM,
         [](const fs::path& c) { fs::create_symlink("no-such-folder/pelnix.dat", c / "pelnix.dat"); },
         QStringLiteral("name=\"main\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir.path() / "config" / "PELNIX";
        fs::create_directories(config);
        c.prepare(config);
        const auto before = contentOf(config);
        {
            RealProgram program("PELNIX", dir.path(), {}, kEnvironment);
            ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
        }
        EXPECT_EQ(contentOf(config), before) << "the list is as it was, and no backup is left";
        EXPECT_TRUE(contentOf(dir.path() / "tmp").empty());

        // A later start shows its window (or, while the list stays unreadable, its box again).
        RealProgram later("PELNIX", dir.path(), {}, kEnvironment);
        ASSERT_TRUE(later.waitForWindow(c.shownBeforeTheSignal)) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

// The end's one save: a folder without WAVE files, chosen, is reported and taken off the list
// when its box closes, also when the end closes it. When the list cannot be written then, the
// cause goes to standard error, once, and the list stays as it was.
TEST(PelnixProgramEnd, AFailedRemovalAtTheEndSaysWhyOnStandardErrorOnce) {
    TempDir dir;
    const fs::path config = dir.path() / "config" / "PELNIX";
    const fs::path list = config / "pelnix.dat";
    const fs::path empty = dir.path() / "empty";
    fs::create_directories(config);
    fs::create_directories(empty);
    const std::string before = empty.string() + "\r\n";
    testsupport::writeFile(list, before);
    // No write bit: refused even to root.
    fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    RealProgram::Environment environment = kEnvironment;
    // The test's keys inside the program: End chooses the list's last folder, whose box then shows.
    std::ranges::copy(testsupport::drivenBy("wait:main;key:End;wait:QMessageBox;say:ready"),
                      std::back_inserter(environment));
    RealProgram program("PELNIX", dir.path(), {}, environment);
    ASSERT_TRUE(program.said("ready")) << program.errors();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.endedWell()) << program.errors();

    const std::string errors = program.errors();
    const std::string cause = "read-only file " + platform::text::pathForDisplay(list) + ": Permission denied";
    EXPECT_EQ(program.timesSaid(cause), 1) << errors;
    EXPECT_EQ(testsupport::readFile(list), before);
    // The kept lines' backup (none here) was left as an empty "pelnix.bak".
    EXPECT_EQ(testsupport::namesIn(config), std::set<std::string>{"pelnix.dat"});
    EXPECT_EQ(fs::status(list).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The runner names the started program's runtime folder as Qt can read it: under a folder named
// in bytes that are no UTF-8, Qt took it for another, could not make it, and made one in / instead.
TEST(PelnixProgramEnd, AProgramStartedInAFolderNamedInOtherBytesHasARuntimeFolderQtCanName) {
    TempDir top;
    const fs::path dir = top / "\x89\xcc" / "\xff\xfe";
    fs::create_directories(dir);
    {
        RealProgram program("PELNIX", dir, {}, kEnvironment);
        ASSERT_TRUE(program.waitForWindow(QStringLiteral("name=\"main\""))) << program.errors();
        program.signal(SIGTERM);
        ASSERT_TRUE(program.endedWell()) << program.errors();
        EXPECT_EQ(program.errors().find("QStandardPaths"), std::string::npos) << program.errors();
    }
    EXPECT_TRUE(contentOf(dir / "tmp").empty());
}

}  // namespace
