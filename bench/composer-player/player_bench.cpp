// Timing of the composer's player on the real timer thread, with FluidSynth's own MIDI file
// player on the same song as the peer. Prints one table; exits 0. Not run by ctest.
//
//   bench_composer_player [--lines N] [--periods 1,2,5] [--no-peer]
//
// The song: N lines (default 3000) at tempo 250 of thirty-seconds, dotted thirty-seconds,
// sixteenths, rests and bar lines (about 40 ms a line), so that odd line lengths test the tick
// arithmetic at 2 and 5 ms. The reference times of each period come from the same player on the
// manual clock; the one of 1 ms (the song's own times), saved as a Standard MIDI File, is what
// FluidSynth's player plays.

#include "composer/document/companion_midi.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/player.h"
#include "platform/audio/output_stream.h"
#include "platform/midi/devices.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/timer/manual_timer.h"
#include "platform/timer/thread_timer.h"

#include <fluidsynth.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qor;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// The defaults are 3000 lines, periods of 1, 2 and 5 ms, and the FluidSynth peer switched on.
struct Options {
    int lines = 3000;
    std::vector<int> periods = {1, 2, 5};
    bool peer = true;
};

// Unknown arguments are ignored, and so is a flag given without its value. --lines is clamped to
// 1..3000, so text that is not a number (atoi gives 0) becomes 1. --periods splits on commas:
// "1,2,5" gives 1, 2, 5, while "1,,5" gives 1, 0, 5. An empty list leaves no periods, so only the
// headers print.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lines" && i + 1 < argc) {
            o.lines = std::clamp(std::atoi(argv[++i]), 1, 3000);
        } else if (a == "--periods" && i + 1 < argc) {
            o.periods.clear();
            std::string list = argv[++i];
            for (std::size_t p = 0; p < list.size();) {
                const std::size_t comma = list.find(',', p);
                o.periods.push_back(std::atoi(list.substr(p, comma - p).c_str()));
                p = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (a == "--no-peer") {
            o.peer = false;
        }
    }
    return o;
}

std::vector<LineRecord> makeSong(int n) {
    std::vector<LineRecord> song;
    const struct { int kind; std::uint8_t dots; } pattern[] = {
        {kThirtySecondNote, 0}, {kThirtySecondNote, kDotted}, {kThirtySecondRest, 0}, {kSixteenthNote, 0},
        {kBarLine, 0}, {kSixteenthNote, kDotted}, {kThirtySecondNote, 0}};
    for (int i = 0; i < n; ++i) {
        LineRecord l{};
        InitLine(l, DefaultSongSettings());
        l.tempo = 250;
        const auto& p = pattern[i % 7];
        l.kindDots = static_cast<std::uint8_t>(p.kind | p.dots);
        l.gateTime = 80;
        NoteSetAdd(48 + (i * 5) % 36, l.notes);
        song.push_back(l);
    }
    return song;
}

struct Stats {
    double median = 0, p99 = 0, max = 0;  // ms
};

// Sorts a copy. For an even count the median is the upper middle value. The p99 index is
// size*99/100 capped at the last: 50 values give index 49 (the max), 1000 give index 990. An empty
// input gives all zeros.
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    return s;
}

// Times (ms from the first) of the note events of a capture.
std::vector<double> noteTimes(const std::vector<platform::midi::CapturedMessage>& messages) {
    std::vector<double> t;
    for (const auto& m : messages) {
        const int kind = m.bytes[0] & 0xF0;
        if (m.bytes[0] != 0xF0 && (kind == 0x80 || kind == 0x90))
            t.push_back(std::chrono::duration<double, std::milli>(m.time).count());
    }
    const double t0 = t.empty() ? 0 : t.front();
    for (double& x : t)
        x -= t0;
    return t;
}

// Lateness of each event against the reference, in ms (early counts as negative).
std::vector<double> eventLateness(const std::vector<double>& actual, const std::vector<double>& reference) {
    std::vector<double> late;
    for (std::size_t i = 0; i < std::min(actual.size(), reference.size()); ++i)
        late.push_back(actual[i] - reference[i]);
    return late;
}

// Records when WM_PLAYEND was posted.
class StampPoster final : public platform::events::Poster {
public:
    void post(const platform::events::Message&, const platform::events::PendingCount& = {}) override {
        at_.store(Clock::now().time_since_epoch().count());
        posted_.store(true);
    }
    bool posted() const { return posted_.load(); }
    // Rebuilds the time point from the stored tick count of the same Clock.
    Clock::time_point at() const { return Clock::time_point(Clock::duration(at_.load())); }

private:
    std::atomic<bool> posted_{false};
    std::atomic<Clock::rep> at_{0};
};

// A ThreadTimer that records how late each tick ran and the CPU time of its thread.
class MeasuringTimer final : public platform::timer::PeriodicTimer {
public:
    explicit MeasuringTimer(std::size_t capacity) : lateNs_(capacity) {}
    bool start(int periodMs, platform::timer::TickFunction tick) override {
        started_ = Clock::now();
        return inner_.start(periodMs, [this, tick](const platform::timer::Tick& t) {
            const auto late = Clock::now() - t.deadline;
            const std::size_t i = count_.load(std::memory_order_relaxed);
            if (i < lateNs_.size()) {
                lateNs_[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(late).count();
                count_.store(i + 1, std::memory_order_release);
            }
            tick(t);
        });
    }
    // CPU and wall figures are taken only while the inner timer runs, so a second stop keeps the
    // first figures.
    void stop() override {
        if (inner_.running()) {
            cpu_ = inner_.threadCpuTime();
            wall_ = Clock::now() - started_;
        }
        inner_.stop();
    }
    bool running() const override { return inner_.running(); }

    std::vector<double> latenessMs() const {
        std::vector<double> v;
        for (std::size_t i = 0; i < count_.load(std::memory_order_acquire); ++i)
            v.push_back(static_cast<double>(lateNs_[i]) / 1e6);
        return v;
    }
    // This is thread CPU over wall time since start: 0.1 s over 20 s gives 0.5 %. It stays 0 if
    // stop never ran while the timer was running.
    double cpuPercent() const {
        const double wall = std::chrono::duration<double>(wall_).count();
        return wall > 0 ? 100.0 * std::chrono::duration<double>(cpu_).count() / wall : 0;
    }

private:
    platform::timer::ThreadTimer inner_;
    std::vector<std::int64_t> lateNs_;
    std::atomic<std::size_t> count_{0};
    Clock::time_point started_;
    std::chrono::nanoseconds cpu_{};
    Clock::duration wall_{};
};

// Track 0 points at the song's own array and does not copy it, so song must outlive the play. end
// is a 16-bit count, which holds the clamped 3000. index 0 starts playback at the first line.
void fillSlot(Player& player, const std::vector<LineRecord>& song, platform::events::PosterPtr owner) {
    player.ResetTracks(std::move(owner));
    TrackSlot& slot = player.Track(0);
    slot.mode = kModeSong;
    slot.lines = song.data();
    slot.end = static_cast<std::uint16_t>(song.size());
    slot.mute = 0;
    slot.index = 0;
}

// The reference play on the manual clock: the event times a perfect timer of that period gives.
std::shared_ptr<platform::midi::MidiCapture> referencePlay(const std::vector<LineRecord>& song, int periodIndex) {
    // The manual timer moves only when advanced, and the capture reads its clock, so every event
    // time is a whole multiple of the chosen period. The loop advances 100 ms at a time until the
    // player posts anything to the owner. The capture is shared, so it outlives the player.
    platform::timer::ManualTimer timer;
    auto capture = std::make_shared<platform::midi::MidiCapture>([&timer] { return timer.sinceEpoch(); });
    PlayerHost host;
    auto owner = std::make_shared<platform::events::QueuePoster>();
    Player player(host, timer, owner, [&](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>,
                                                                platform::midi::MidiError> {
        return std::make_unique<platform::midi::RecordingMidiOut>(capture);
    });
    // main maps a period to this index: 1 ms to 0, 2 ms to 1, anything above to 2.
    player.Settings().interrupt = periodIndex;
    fillSlot(player, song, owner);
    player.StartPlay();
    while (owner->size() == 0)
        timer.advanceMs(100);
    player.StopPlay();
    return capture;
}

struct PlayFigures {
    Stats tick, event;
    double endDriftPercent = 0, lastEventDriftPercent = 0, cpuPercent = 0, seconds = 0;
};

// Timer capacity is the song length in ms plus 10000 slots, which covers one record per 1 ms tick
// over the song with 10 s to spare. The 20 ms polling delays StopPlay, but endMs uses the stamp
// taken at the post, not the stop.
PlayFigures ourPlay(const std::vector<LineRecord>& song, int periodIndex, const std::vector<double>& reference) {
    const double songMs = static_cast<double>(SumLineLengths(song.data(), static_cast<int>(song.size())));
    MeasuringTimer timer(static_cast<std::size_t>(songMs) + 10000);
    auto capture = std::make_shared<platform::midi::MidiCapture>();
    PlayerHost host;
    auto owner = std::make_shared<StampPoster>();
    Player player(host, timer, owner, [&](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>,
                                                                platform::midi::MidiError> {
        return std::make_unique<platform::midi::RecordingMidiOut>(capture);
    });
    player.Settings().interrupt = periodIndex;
    fillSlot(player, song, owner);
    const auto start = Clock::now();
    player.StartPlay();
    while (!owner->posted())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.StopPlay();
    PlayFigures f;
    f.tick = stats(timer.latenessMs());
    const auto actual = noteTimes(capture->messages());
    f.event = stats(eventLateness(actual, reference));
    const double endMs = std::chrono::duration<double, std::milli>(owner->at() - start).count();
    // For example, a 120000 ms song ending at 120060 ms gives 0.05 %.
    f.endDriftPercent = 100.0 * (endMs - songMs) / songMs;
    // This is set only when the event counts match; otherwise it stays 0.
    if (!actual.empty() && actual.size() == reference.size())
        f.lastEventDriftPercent = 100.0 * (actual.back() - reference.back()) / reference.back();
    f.cpuPercent = timer.cpuPercent();
    f.seconds = endMs / 1000;
    return f;
}

struct PeerData {
    std::vector<double> times;  // ms since the first note event
    Clock::time_point first{};
    bool haveFirst = false;
};

// FluidSynth calls this for each event its player plays. Only note-off and note-on are timed,
// stamped when the callback runs and measured from the first one seen. Everything else returns
// FLUID_OK untouched.
int peerEvent(void* data, fluid_midi_event_t* event) {
    auto* d = static_cast<PeerData*>(data);
    const int type = fluid_midi_event_get_type(event);
    if (type != 0x80 && type != 0x90)
        return FLUID_OK;
    const auto now = Clock::now();
    if (!d->haveFirst) {
        d->first = now;
        d->haveFirst = true;
    }
    d->times.push_back(std::chrono::duration<double, std::milli>(now - d->first).count());
    return FLUID_OK;
}

// Returns user plus system time of the whole process. The microsecond parts may sum past one
// second: 1 s 600000 µs plus 0 s 500000 µs gives 2.1 s.
double processCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The null log functions silence FluidSynth. timing-source "system" drives its player from the
// system clock. join blocks until the file has played, so CPU and wall cover the whole play. The
// objects are deleted in reverse order of creation. Tick figures and end drift stay zero here.
PlayFigures peerPlay(const fs::path& smf, const std::vector<double>& reference) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "system");
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    PeerData data;
    data.times.reserve(reference.size() + 16);
    fluid_player_set_playback_callback(player, peerEvent, &data);
    fluid_player_add(player, smf.c_str());
    const double cpu0 = processCpuSeconds();
    const auto start = Clock::now();
    fluid_player_play(player);
    fluid_player_join(player);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processCpuSeconds() - cpu0;
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    PlayFigures f;
    f.event = stats(eventLateness(data.times, reference));
    if (!data.times.empty() && data.times.size() == reference.size())
        f.lastEventDriftPercent = 100.0 * (data.times.back() - reference.back()) / reference.back();
    f.cpuPercent = wall > 0 ? 100.0 * cpu / wall : 0;
    f.seconds = wall;
    return f;
}

// The timer thread with nothing to do, for as long as the song lasts (at most 20 s).
Stats timerAlone(int periodMs, double songMs, double* cpuPercent) {
    // The measurement is capped at 20 s, with 1000 spare slots. The percent is written through
    // cpuPercent, which must point at a double.
    const double ms = std::min(songMs, 20000.0);
    MeasuringTimer timer(static_cast<std::size_t>(ms) + 1000);
    timer.start(periodMs, [](const platform::timer::Tick&) {});
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
    timer.stop();
    *cpuPercent = timer.cpuPercent();
    return stats(timer.latenessMs());
}

// The null output override means no sound device is needed. Each round's output leaves scope at
// the end of its iteration, so the time per round covers the open, one note and its destruction.
// The override is cleared afterwards.
void openCloseCost() {
    platform::audio::setOutputOverride(platform::audio::OutputTarget::null());
    const auto t0 = Clock::now();
    auto first = platform::midi::openOutput(platform::midi::kMidiMapper);
    const double firstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!first) {
        std::printf("built-in synthesiser: cannot open (%s)\n", first.error().message.c_str());
        return;
    }
    first->reset();
    constexpr int kRounds = 20;
    const auto t1 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        auto again = platform::midi::openOutput(0);
        (*again)->noteOn(0, 60, 100);
    }
    const double eachMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count() / kRounds;
    platform::audio::setOutputOverride(std::nullopt);
    std::printf("built-in synthesiser: first open (loads the SoundFont) %.1f ms; later open + close %.2f ms\n\n",
                firstMs, eachMs);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // One variable is reused across periods; each call to timerAlone overwrites it.
    double cpuAlone = 0;
    openCloseCost();

    const auto song = makeSong(options.lines);
    const double songMs = static_cast<double>(SumLineLengths(song.data(), static_cast<int>(song.size())));
    // At 1 ms every line length is a whole number of ticks: the song's own times.
    const auto reference = referencePlay(song, 0);
    const auto referenceTimes = noteTimes(reference->messages());
    std::printf("song: %d lines, %.1f s by the sum of its line lengths, %zu note events\n\n", options.lines,
                songMs / 1000, referenceTimes.size());
    std::printf("%-22s %8s %8s %8s | %8s %8s %8s | %9s %9s | %6s\n", "", "tick", "tick", "tick", "event",
                "event", "event", "drift %", "drift %", "CPU %");
    std::printf("%-22s %8s %8s %8s | %8s %8s %8s | %9s %9s | %6s\n", "player", "median", "p99", "max", "median",
                "p99", "max", "at end", "last note", "core");
    for (int period : options.periods) {
        const Stats alone = timerAlone(period, songMs, &cpuAlone);
        std::printf("%-22s %8.3f %8.3f %8.3f | %8s %8s %8s | %9s %9s | %6.2f\n",
                    ("timer alone, " + std::to_string(period) + " ms").c_str(), alone.median, alone.p99, alone.max,
                    "-", "-", "-", "-", "-", cpuAlone);
        // Any period above 2 ms, such as 3, plays at index 2. The row label uses
        // TimerPeriodFor(index), so it shows the period actually played.
        const int index = period <= 1 ? 0 : period <= 2 ? 1 : 2;
        // A reference is made per index, so event lateness is measured against a perfect clock of
        // the same period.
        const PlayFigures f = ourPlay(song, index, noteTimes(referencePlay(song, index)->messages()));
        std::printf("%-22s %8.3f %8.3f %8.3f | %8.3f %8.3f %8.3f | %9.4f %9.4f | %6.2f\n",
                    ("ours, " + std::to_string(TimerPeriodFor(index)) + " ms").c_str(), f.tick.median, f.tick.p99,
                    f.tick.max, f.event.median, f.event.p99, f.event.max, f.endDriftPercent, f.lastEventDriftPercent,
                    f.cpuPercent);
        // Flushing lets each row appear while the next long play runs.
        std::fflush(stdout);
    }
    if (options.peer) {
        const fs::path smf = fs::temp_directory_path() / ("bench_composer_player." + std::to_string(::getpid()) + ".mid");
        // Only the 1 ms reference is saved. If saving fails, main returns 0 and skips the peer row
        // and the legend.
        if (!reference->saveStandardMidiFile(smf)) {
            std::printf("the reference cannot be saved as %s\n", smf.c_str());
            return 0;
        }
        const PlayFigures f = peerPlay(smf, referenceTimes);
        fs::remove(smf);
        std::printf("%-22s %8s %8s %8s | %8.3f %8.3f %8.3f | %9s %9.4f | %6.2f\n", "FluidSynth player", "-", "-",
                    "-", f.event.median, f.event.p99, f.event.max, "-", f.lastEventDriftPercent, f.cpuPercent);
    }
    // In printf, %% prints a percent sign.
    std::printf("\nLateness in ms. tick: the timer's call after its deadline; event: a note event against the\n"
                "same player on a perfect clock of that period (FluidSynth: against the song's own times).\n"
                "Drift: the play's length against the sum of its line lengths. CPU: the timer thread as a share\n"
                "of one core (FluidSynth: the whole process, whose only busy thread is its player's). 'timer\n"
                "alone' is the timer thread with an empty tick: what the machine itself gives.\n"
                "Goals: tick p99 under 0.5 ms, drift under 0.05 %%, timer thread under 1 %% of a core.\n");
    return 0;
}
