// Reads of the settings store (registry.txt) per start of the program, as the kernel counts the
// opens, and the time of a start, for a store with only the program's settings and for stores
// that other keys have grown towards the store's size limit. Goal: one read per start.
//   waveextract_startup_bench [runs]     (offscreen unless QT_QPA_PLATFORM is set)
// Exit status 1 when a start reads the store more than once.
#include "platform/registry/registry.h"
#include "platform/testing/file_opens.h"
#include "waveextract/file_recent.h"
#include "waveextract/main_form.h"
#include "waveextract/program.h"
#include "waveextract/settings_store.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The settings a user's run leaves: the options, a full recent-file list, the window and the
// toolbar.
void writeSettings(const fs::path& file) {
    waveextract::SettingsStore store(file);
    if (!waveextract::SaveOptions(store, {3, "/home/user/wave", true, true})) std::exit(2);
    waveextract::CFileRecent recent(store);
    recent.setForm("frmmain", {});
    recent.ReadRecent();
    recent.setMax(waveextract::CFileRecent::kHighestIndex);
    for (int i = 0; i <= waveextract::CFileRecent::kHighestIndex; ++i)
        recent.Add("/home/user/games/game" + std::to_string(i) + "/SOUNDS.DAT");
    if (!recent.SaveRecent() || !store.SaveSetting("rect", "frmmain", "1200,900,9000,6000")) std::exit(2);
}

// Grows the store with `bytes` of other programs' keys.
void grow(const fs::path& file, std::size_t bytes) {
    auto registry = platform::registry::Registry::load(file);
    if (!registry) std::exit(2);
    char key[64];
    for (std::size_t i = 0; registry->serialize().size() < bytes; ++i) {
        for (std::size_t j = 0; j < 1000; ++j) {
            std::snprintf(key, sizeof key, "Software\\Other\\K%07zu", i * 1000 + j);
            (void)registry->createKey(key);
            (void)registry->setValue(key, "value", platform::registry::Value::string("some text of another program"));
        }
    }
    if (!registry->save(file)) std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char folder[] = "/tmp/vakurot-startup-XXXXXX";
    if (!::mkdtemp(folder)) return 2;
    const fs::path dir(folder);
    // The instance socket and the playback file stay in the bench's own folder.
    for (const char* name : {"SUITE_RUNTIME_DIR", "TMP"}) {
        fs::create_directories(dir / name);
        ::setenv(name, (dir / name).c_str(), 1);
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path file = dir / "registry.txt";
    writeSettings(file);

    std::printf("%-14s %10s %14s %10s\n", "store", "bytes", "reads/start", "ms/start");
    bool met = true;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1} << 20, platform::registry::kMaxRegistryBytes - (64 << 10)}) {
        if (size > 0) grow(file, size);
        testsupport::FileOpens opens(file);
        if (!opens.active()) return 2;
        double best = 1e300;
        int mostReads = 0;
        for (int run = 0; run < runs; ++run) {
            waveextract::SettingsStore store(file);
            opens.take();
            QElapsedTimer clock;
            clock.start();
            {
                waveextract::VakurotProgram program(store);
                if (program.Start({}) != waveextract::CommonUtil::AppStartup::Outcome::Continue) return 2;
                best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
                mostReads = std::max(mostReads, opens.take());
            }
            QApplication::processEvents();
        }
        met = met && mostReads == 1;
        std::printf("%-14s %10ju %14d %10.2f\n", size == 0 ? "settings only" : "grown", static_cast<std::uintmax_t>(fs::file_size(file)),
                    mostReads, best);
    }
    std::printf("goal (one read of the store per start): %s\n", met ? "met" : "NOT met");
    fs::remove_all(dir);
    return met ? 0 : 1;
}
