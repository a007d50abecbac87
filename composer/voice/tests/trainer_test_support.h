#pragma once
// The singing trainers on test devices: the main frame's player on the manual clock playing
// into the recording MIDI device, and the sounds logged by name (and, when asked, played from
// the program data folder into one numbered WAVE file each).

#include "composer/voice/program_sounds.h"
#include "composer/voice/tests/rukamo_test_support.h"
#include "composer/voice/trainer_score.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trainer_test {

using rukamo_test::FakePlayerHost;
using rukamo_test::QueuePoster;

// The player and what it sent.
struct PlayerOnManualClock {
    PlayerOnManualClock() { player.Settings().interrupt = 0; }  // 1 ms

    // Note-ons as (status, note) and the ms between each and its note-off.
    struct Sounded {
        int status;
        int note;
        long ms;
        friend bool operator==(const Sounded&, const Sounded&) = default;
    };
    std::vector<Sounded> Notes() const {
        std::vector<Sounded> out;
        std::vector<std::pair<std::size_t, long>> open;
        for (const auto& m : capture->messages()) {
            const int kind = m.bytes[0] & 0xF0;
            const long at = static_cast<long>(m.time.count() / 1'000'000);
            if (kind == 0x90 && m.bytes[2] != 0) {
                open.emplace_back(out.size(), at);
                out.push_back({m.bytes[0], m.bytes[1], -1});
            } else if (kind == 0x80 || kind == 0x90) {
                for (auto it = open.begin(); it != open.end(); ++it)
                    if (out[it->first].note == m.bytes[1] && out[it->first].ms < 0) {
                        out[it->first].ms = at - it->second;
                        open.erase(it);
                        break;
                    }
            }
        }
        return out;
    }
    // Moves the clock on 1 ms at a time, running `pump` before each step, until `done`; false
    // when 10 s of the clock pass first.
    bool RunClockUntil(const std::function<bool()>& done, const std::function<void()>& pump = {}) {
        for (int t = 0; t < 10000; ++t) {
            if (pump) pump();
            if (done()) return true;
            timer.advanceMs(1);
        }
        return false;
    }
    std::vector<int> NotesPlayed() const {
        std::vector<int> out;
        for (const Sounded& s : Notes()) out.push_back(s.note);
        return out;
    }

    platform::timer::ManualTimer timer;
    std::shared_ptr<platform::midi::MidiCapture> capture =
        std::make_shared<platform::midi::MidiCapture>([this] { return timer.sinceEpoch(); });
    FakePlayerHost playerHost;
    qor::Player player{playerHost, timer, std::make_shared<QueuePoster>(),
                       [this](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                           return std::make_unique<platform::midi::RecordingMidiOut>(capture);
                       }};
};

// The Do and the range as Python's configparser reads them from the settings file ("62 74 57"
// for Do, high, low); nullopt without python3.
inline std::optional<std::string> TrainerKeysByConfigParser(const std::filesystem::path& ini) {
    if (::access(voice_test::kPython, X_OK) != 0) return std::nullopt;
    const auto read = testsupport::runTool(
        {voice_test::kPython, "-c",
         "import configparser,sys\n"
         "c=configparser.ConfigParser()\nc.optionxform=str\nc.read(sys.argv[1],encoding='cp932')\n"
         "print(c['User Data for Transpose']['User Data'],c['Soyogi']['high'],c['Soyogi']['low'])",
         ini.string()});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    return read.out;
}

// The judgement sounds by name; with `into` set, each is also played from the program data
// folder into into/sound-N.wav (N from 1).
struct SoundLog {
    std::vector<std::string> played;  // "stop" for a stop
    std::filesystem::path into;
    std::vector<std::filesystem::path> files;

    qor::TrainerSounds Sounds() {
        return {.playToEnd =
                    [this](std::string_view name) {
                        played.emplace_back(name);
                        if (into.empty()) return;
                        files.push_back(into / ("sound-" + std::to_string(files.size() + 1) + ".wav"));
                        platform::audio::setOutputOverride(
                            platform::audio::OutputTarget::waveFile(files.back(), platform::audio::Pacing::Unpaced));
                        (void)qor::PlayProgramSound(name, platform::audio::PlayMode::Sync);
                        qor::StopProgramSound();
                        platform::audio::setOutputOverride(
                            platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
                    },
                .stop = [this] { played.emplace_back("stop"); }};
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& p : played)
            if (p != "stop") out.push_back(p);
        return out;
    }
};

}  // namespace trainer_test
