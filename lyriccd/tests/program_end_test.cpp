// The real zelcdn, told to end by a signal as a desktop session ends its programs at log-out.
#include "lyric_test_support.h"
#include "lyriccd/settings.h"
#include "platform/registry/registry.h"
#include "platform/testing/real_program.h"

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <set>

namespace {

using namespace zeltest;
using testsupport::namesIn;
using testsupport::RealProgram;

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// The disc image `cue` in its drive and no sound device.
RealProgram::Environment environment(const fs::path& cue) {
    return {{QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")}, {QStringLiteral("SUITE_CDAUDIO_IMAGE"), q(cue)}};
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

// A log-out ended the player by the signal's default action: the options it keeps at its quit
// ("終了時に設定を保存") were lost and the disc was not stopped. At SIGTERM or SIGHUP it now
// ends as "ZELCDN 終了" does, asking nothing: an open dialog or box is closed, the disc stops,
// the options are saved (a save that fails is written on standard error) and the lock is let go.
TEST(ZelcdnProgramEnd, ASignalEndsThePlayerAsItsQuitDoes) {
    TempDir images;
    const auto image = makeDiscImage(images.path(), "disc", {20.0});
    ASSERT_TRUE(image) << "sox is needed";
    const QString main = QStringLiteral("name=\"ZELCD\"");
    struct Case {
        const char* what;
        int signal;
        std::function<std::string(const fs::path& work)> store;  // the settings store before; "" none
        bool diskFull;
        QString shownBeforeTheSignal;
        bool optionsSaved;
        const char* stderrHolds;
    };
    const auto keeping = [](const fs::path& work) {
        return "[Software\\Pelkoran\\Zelcdn]\r\n\"workdir\"=sz:\"" + work.string() + "\"\r\n\"save\"=dword:00000001\r\n";
    };
    const Case cases[] = {
        {"idle", SIGTERM, keeping, false, main, true, ""},
        {"idle, its terminal gone", SIGHUP, keeping, false, main, true, ""},
        {"the work-directory dialog of a first start", SIGTERM, [](const fs::path&) { return std::string(); }, false,
         QStringLiteral("name=\"DIA_DIR\""), false, ""},
        {"a box at start-up (the store cannot be read)", SIGTERM,
         [&](const fs::path& work) { return keeping(work) + "not a value\r\n"; }, false, QStringLiteral("QMessageBox("),
         false, ""},
        {"settings not writable (the disk is full)", SIGTERM, keeping, true, main, false,
         "zelcdn: 設定ﾌｧｲﾙに書き込めません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir / "config" / "zelcdn", work = dir / "work";
        for (const fs::path& f : {config, work, dir / "run", dir / "tmp"}) fs::create_directories(f);
        fs::permissions(dir / "run", fs::perms::owner_all);  // as Qt wants a runtime folder
        writeFile(work / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
        const fs::path store = config / "registry.txt";
        if (const std::string text = c.store(work); !text.empty()) writeFile(store, text);
        if (c.diskFull) {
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
        ASSERT_FALSE(savedValue(store, "left"));
        const std::string storeBefore = fs::exists(store) ? readFile(store) : "";
        const std::set<std::string> configBefore = namesIn(config);
        {
            RealProgram program("zelcdn", dir.path(), {}, environment(image->cue), c.diskFull ? diskFull : std::function<void()>());
            ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
            EXPECT_NE(program.errors().find(c.stderrHolds), std::string::npos) << program.errors();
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

}  // namespace
