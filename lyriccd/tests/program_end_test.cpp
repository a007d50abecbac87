// The real zelcdn, told to end by a signal as a desktop session ends its programs at log-out.
#include "lyric_test_support.h"
#include "lyriccd/settings.h"
#include "platform/registry/registry.h"
#include "platform/testing/real_program.h"
#include "platform/text/cp932.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <set>

namespace {

using namespace zeltest;
using testsupport::namesIn;
using testsupport::RealProgram;

// The disc image `cue` in its drive and no sound device.
RealProgram::Environment environment(const fs::path& cue) {
    return {{QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")}, {QStringLiteral("SUITE_CDAUDIO_IMAGE"), cue}};
}

// No file can grow: every save fails as on a full disk.
void diskFull() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit none{};
    ::getrlimit(RLIMIT_FSIZE, &none);
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
}


std::optional<std::uint32_t> savedValue(const fs::path& store, const char* name) {
    const auto registry = platform::registry::Registry::load(store);
    if (!registry) return std::nullopt;
    return platform::registry::dwordValue(*registry, kSettingsKey, name);
}

// How the settings store fails the quit's save.
enum class SaveFault {
    None,
    DiskFull,     // no file can grow
    ReadOnly,     // the store lost its write bits while the player ran
    LinkDangles,  // the store became a link into a missing folder while the player ran
};

// A log-out ended the player by the signal's default action: the options it keeps at its quit
// ("終了時に設定を保存") were lost and the disc was not stopped. At SIGTERM or SIGHUP it now
// ends as "ZELCDN 終了" does, asking nothing: an open dialog or box is closed, the disc stops,
// the options are saved (a save that fails is written on standard error once, with its cause)
// and the lock is let go. A signal at a start-up box whose answer was another question (the
// work folder lost, in the store or in an older version's settings) left the player in that
// question for good; it now asks nothing more, and writes nothing the quit would not.
TEST(ZelcdnProgramEnd, ASignalEndsThePlayerAsItsQuitDoes) {
    TempDir images;
    const auto image = makeDiscImage(images.path(), "disc", {20.0});
    ASSERT_TRUE(image) << "sox is needed";
    const QString main = QStringLiteral("name=\"ZELCD\""), box = QStringLiteral("QMessageBox("),
                  workdirDialog = QStringLiteral("name=\"DIA_DIR\"");
    struct Case {
        const char* what;
        int signal;
        std::function<std::string(const fs::path& work)> store;  // the settings store before; "" none
        // Before the start: what else lies in the work folder or the settings folder.
        std::function<void(const fs::path& work, const fs::path& config)> prepare;
        SaveFault fault;
        QString shownBeforeTheSignal;
        bool optionsSaved;
        std::vector<std::string> stderrHolds;
    };
    const auto keeping = [](const fs::path& work) {
        return "[Software\\Pelkoran\\Zelcdn]\r\n\"workdir\"=sz:\"" + testsupport::registryQuoted(work.native()) + "\"\r\n\"save\"=dword:00000001\r\n";
    };
    const auto none = [](const fs::path&) { return std::string(); };
    const auto olderSettings = [](const std::string& workdirLine) {
        return [workdirLine](const fs::path& work, const fs::path& config) {
            writeFile(config / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n" + (workdirLine.empty() ? "" : "workdir=" + (work / workdirLine).string() + "\r\n"));
        };
    };
    const std::string cannotSave = "zelcdn: 設定ﾌｧｲﾙに書き込めません。";
    const Case cases[] = {
        {"idle", SIGTERM, keeping, {}, SaveFault::None, main, true, {}},
        {"idle, its terminal gone", SIGHUP, keeping, {}, SaveFault::None, main, true, {}},
        {"the work-directory dialog of a first start", SIGTERM, none, {}, SaveFault::None, workdirDialog, false, {}},
        {"a box at start-up (the store cannot be read)", SIGTERM,
         [&](const fs::path& work) { return keeping(work) + "not a value\r\n"; }, {}, SaveFault::None, box, false, {}},
        {"the box of a lost work folder (the folder is gone)", SIGTERM, keeping,
         [](const fs::path& work, const fs::path&) { fs::remove_all(work); }, SaveFault::None, box, false, {}},
        {"the box of a lost work folder (a FIFO where its marker was)", SIGTERM, keeping,
         [](const fs::path& work, const fs::path&) {
             fs::remove(work / "ZELCD.INI");
             ASSERT_EQ(::mkfifo((work / "ZELCD.INI").c_str(), 0600), 0);
         },
         SaveFault::None, box, false, {}},
        {"the box of the older settings' lost work folder", SIGTERM, none, olderSettings("gone"), SaveFault::None, box,
         false, {}},
        {"the work-directory dialog of older settings without a work folder", SIGTERM, none, olderSettings(""),
         SaveFault::None, workdirDialog, false, {}},
        {"settings not writable (the disk is full)", SIGTERM, keeping, {}, SaveFault::DiskFull, main, false,
         {cannotSave, "File too large"}},
        {"settings not writable (a read-only file)", SIGTERM, keeping, {}, SaveFault::ReadOnly, main, false,
         {cannotSave, "read-only file ", "registry.txt: Permission denied"}},
        {"settings not writable (a link into a missing folder)", SIGTERM, keeping, {}, SaveFault::LinkDangles, main,
         false, {cannotSave, "the symbolic link leads to missing "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir / "config" / "zelcdn", work = dir / "work";
        for (const fs::path& f : {config, work, dir / "run", dir / "tmp"}) fs::create_directories(f);
        fs::permissions(dir / "run", fs::perms::owner_all);  // as Qt wants a runtime folder
        writeFile(work / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
        const fs::path store = config / "registry.txt", kept = dir / "registry.kept";
        if (const std::string text = c.store(work); !text.empty()) writeFile(store, text);
        if (c.fault != SaveFault::None) {
            // A first start writes the store's defaults and the disc's file, so that nothing
            // but the quit's save is left to fail.
            RealProgram first("zelcdn", dir.path(), {}, environment(image->cue));
            ASSERT_TRUE(first.waitForWindow(main)) << first.errors();
            first.signal(SIGTERM);
            ASSERT_TRUE(first.endedWell()) << first.errors();
            auto written = platform::registry::Registry::load(store);
            ASSERT_TRUE(written);
            for (const char* quitSaves : {"left", "top", "dispsong"}) written->deleteValue(kSettingsKey, quitSaves);
            ASSERT_TRUE(written->save(store));
        }
        if (c.prepare) c.prepare(work, config);
        ASSERT_FALSE(savedValue(store, "left"));
        const std::string storeBefore = fs::exists(store) ? readFile(store) : "";
        const std::set<std::string> configBefore = namesIn(config);
        {
            RealProgram program("zelcdn", dir.path(), {}, environment(image->cue),
                                c.fault == SaveFault::DiskFull ? diskFull : std::function<void()>());
            ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            if (c.fault == SaveFault::ReadOnly) fs::permissions(store, fs::perms::owner_read | fs::perms::group_read);
            if (c.fault == SaveFault::LinkDangles) {
                fs::rename(store, kept);
                fs::create_symlink("gone/registry.txt", store);
            }
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
            const std::string errors = program.errors();
            for (const std::string& words : c.stderrHolds) EXPECT_NE(errors.find(words), std::string::npos) << errors;
            if (!c.stderrHolds.empty()) {
                EXPECT_EQ(program.timesSaid(c.stderrHolds.front()), 1) << errors;
            }
            if (c.shownBeforeTheSignal != workdirDialog) {
                EXPECT_FALSE(program.waitForWindow(workdirDialog)) << "nothing more is asked";
            }
        }
        if (c.fault == SaveFault::LinkDangles) {
            EXPECT_FALSE(fs::exists(store)) << "nothing made where the link leads";
            fs::remove(store);
            fs::rename(kept, store);
        }
        if (c.optionsSaved) {
            EXPECT_TRUE(savedValue(store, "left")) << "the window's place, saved at the quit";
            EXPECT_EQ(savedValue(store, "dispsong"), 0u);
        } else {
            EXPECT_EQ(fs::exists(store) ? readFile(store) : "", storeBefore) << "the store as it was";
        }
        EXPECT_EQ(namesIn(config), configBefore) << "no file of its own is left behind";
        for (const std::string& name : namesIn(work)) EXPECT_TRUE(name.ends_with(".INI")) << name;
        EXPECT_TRUE(namesIn(dir / "tmp").empty());

        // The lock was released: a later start shows its window (or the same dialog or box).
        RealProgram later("zelcdn", dir.path(), {}, environment(image->cue));
        ASSERT_TRUE(later.waitForWindow(c.shownBeforeTheSignal)) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

// A per-disc file that cannot be read showed the same box for a link loop and a FIFO (and a folder,
// and a file without read permission), and its cause was written nowhere. It now goes to standard
// error once, as a failed save of the settings does; the file is left as it is.
TEST(ZelcdnPerDiscFile, WhyItCannotBeReadIsWrittenOnStandardErrorOnce) {
    TempDir images;
    const auto image = makeDiscImage(images.path(), "disc", {20.0});
    ASSERT_TRUE(image) << "sox is needed";
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        std::function<std::string(const fs::path& file)> cause;
    };
    const Case cases[] = {
        {"a link loop",
         [](const fs::path& f) {
             fs::create_symlink(f.filename().string() + ".b", f);
             fs::create_symlink(f.filename(), f.string() + ".b");
         },
         [](const fs::path& f) { return "cannot open " + platform::text::pathForDisplay(f) + ": Too many levels of symbolic links"; }},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         [](const fs::path& f) { return "not a regular file: " + platform::text::pathForDisplay(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir / "config" / "zelcdn", work = dir / "work";
        for (const fs::path& f : {config, work, dir / "run", dir / "tmp"}) fs::create_directories(f);
        fs::permissions(dir / "run", fs::perms::owner_all);
        writeFile(work / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
        writeFile(config / "registry.txt",
                  "[Software\\Pelkoran\\Zelcdn]\r\n\"workdir\"=sz:\"" + testsupport::registryQuoted(work.native()) + "\"\r\n");
        {
            // A first start names the disc's file.
            RealProgram first("zelcdn", dir.path(), {}, environment(image->cue));
            ASSERT_TRUE(first.waitUntil([&] { return namesIn(work).size() == 2; })) << first.errors();
            first.signal(SIGTERM);
            ASSERT_TRUE(first.endedWell()) << first.errors();
        }
        std::set<std::string> names = namesIn(work);
        names.erase("ZELCD.INI");
        ASSERT_EQ(names.size(), 1u);
        const fs::path file = work / *names.begin();
        fs::remove(file);
        c.make(file);
        const std::set<std::string> before = namesIn(work);

        RealProgram program("zelcdn", dir.path(), {}, environment(image->cue));
        ASSERT_TRUE(program.waitForWindow(QStringLiteral("QMessageBox("))) << program.errors();
        const std::string cause = "zelcdn: " + c.cause(file);
        EXPECT_TRUE(program.waitUntil([&] { return program.errors().find(cause) != std::string::npos; }))
            << program.errors();
        program.signal(SIGTERM);
        ASSERT_TRUE(program.endedWell()) << program.errors();
        EXPECT_EQ(program.timesSaid(cause), 1) << program.errors();
        EXPECT_EQ(namesIn(work), before) << "nothing written in its place";
    }
}

}  // namespace
