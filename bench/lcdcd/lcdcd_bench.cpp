// Cost of one status tick of QXCD32's deck while a disc plays: the device's mode and position
// queries, the play rule, the readouts and the lamp bar drawn into the offscreen window.
//
//   bench_lcdcd [TICKS [idle]]   ticks to time (default 2000); with "idle" the sound moves on
//                                as far but no tick runs, for the instruction count of the
//                                ticks by difference
//
// Prints the mean and the worst tick in microseconds; exit status 1 when the mean is 2 ms or more.

#include "lcdcd/main_form.h"
#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_memory_disc.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace qxcd;
namespace mci = platform::mci;

// Timers that tick only when the bench says so.
class HandTimers final : public TimerHost {
public:
    void startTimer(TimerId id, int) override { running_[id] = true; }
    void stopTimer(TimerId id) override { running_[id] = false; }
    bool timerRunning(TimerId id) const override {
        const auto it = running_.find(id);
        return it != running_.end() && it->second;
    }

private:
    std::map<TimerId, bool> running_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
    const bool idle = argc > 2 && std::string(argv[2]) == "idle";

    const auto dir = std::filesystem::temp_directory_path() / "bench_lcdcd";
    std::filesystem::create_directories(dir);
    SettingsFile file(dir / "QXCD32.ini");
    auto clock = std::make_shared<platform::audio::ManualClock>();
    mci::MciSystem system;
    mci::CdAudioSetup cd;
    // Twenty tracks of ten minutes, so the bench never reaches the end of the disc.
    auto disc = std::make_shared<mci::CdMemoryDisc>(mci::CdMemoryDisc::audioToc(std::vector<std::int32_t>(20, 45000)));
    cd.makeSource = [disc]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> { return disc; };
    cd.output = platform::audio::OutputTarget::null(platform::audio::Pacing::Manual, clock);
    auto audio = mci::installCdAudio(system, cd);
    HandTimers timers;
    MainFormSetup setup;
    setup.file = &file;
    setup.aux = &audio->aux();
    setup.screen = {19200, 14400};
    setup.send = [&system](const std::string& c, std::string& a) { return system.sendString(c, a); };
    setup.timers = &timers;
    MainForm form(setup);
    form.show();
    app.processEvents();
    Deck& deck = form.deck();
    deck.settings().INDICATOR = 1;
    deck.toolbarClick(Key::Play, true);
    deck.timerTick(TimerId::SeekTimer);  // the settling is over
    if (deck.state().Disc_In != 1 || deck.state().Play_State != 2) {
        std::fprintf(stderr, "bench_lcdcd: the disc does not play\n");
        return 2;
    }
    double total = 0, worst = 0;
    for (int i = 0; i < ticks; ++i) {
        clock->advance(13230);  // 300 ms of sound
        if (idle) continue;
        const auto t0 = std::chrono::steady_clock::now();
        deck.timerTick(TimerId::StatusUP);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        total += us;
        worst = std::max(worst, us);
    }
    std::filesystem::remove_all(dir);
    if (ticks == 0 || idle) return 0;
    const double mean = total / ticks;
    std::printf("status tick: mean %.1f us, worst %.1f us over %d ticks (goal: mean under 2000 us)\n", mean, worst, ticks);
    return mean < 2000 ? 0 : 1;
}
