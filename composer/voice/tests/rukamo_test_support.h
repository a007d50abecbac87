#pragma once
// The humming tool on test devices: the player on the manual clock playing into the recording
// MIDI device, the wave input fed from a WAVE file (at once or on a manual clock), the null
// wave output, and a host that records what the window would show.

#include "composer/document/midi_helpers.h"
#include "composer/document/player.h"
#include "composer/voice/rukamo_tool.h"
#include "composer/voice/tests/rukamo_lines.h"
#include "composer/voice/tests/voice_test_support.h"
#include "platform/audio/input_stream.h"
#include "platform/audio/output_stream.h"
#include "platform/audio/wave_file.h"
#include "platform/events/poster.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/testing/temp_dir.h"
#include "platform/timer/manual_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace rukamo_test {

using platform::events::Message;
using platform::events::QueuePoster;

// Writes 16-bit mono samples at 22050 Hz as a WAVE file.
inline std::filesystem::path WriteWave(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto header = platform::audio::waveHeader(qor::kVoiceFormat, bytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (std::int16_t s : samples) {
        const char b[2] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
        out.write(b, 2);
    }
    return path;
}

using voice_test::Written;
inline std::vector<Written> WrittenLines(std::span<const qor::LineRecord> lines) {
    std::vector<Written> out;
    for (const qor::LineRecord& l : lines) {
        const auto notes = NotesOf(l);
        out.push_back({l.kindDots, notes.empty() ? 0 : notes.front()});
    }
    return out;
}

struct FakePlayerHost : qor::PlayerHost {
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// What every voice tool's window would show: messages, timers, the count-down popup and the
// wait cursor; `Host` is the tool's own host interface.
template <typename Host>
struct FakeToolHost : Host {
    platform::events::PosterPtr WindowPoster() override { return window; }
    qor::Player* GetPlayer() override { return player; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void StartTimer(int id, int ms) override { timers[id] = ms; }
    void KillTimer(int id) override { timers.erase(id); }
    void ShowIndicator(int picture) override {
        indicatorShown = true;
        pictures.push_back(picture);
    }
    void SetIndicatorPicture(int picture) override { pictures.push_back(picture); }
    void HideIndicator() override { indicatorShown = false; }
    void BeginWaitCursor() override { ++waitCursors; }
    void EndWaitCursor() override { --waitCursors; }

    std::shared_ptr<QueuePoster> window = std::make_shared<QueuePoster>();
    qor::Player* player = nullptr;
    std::vector<std::string> messages;
    std::map<int, int> timers;
    bool indicatorShown = false;
    std::vector<int> pictures;
    int waitCursors = 0;
};

struct FakeRukamoHost : FakeToolHost<qor::RukamoHost> {
    bool IsAutoTranspose() const override { return autoTranspose; }
    bool IsPlayCopiedRange() const override { return playCopiedRange; }
    bool GetInsertMode() const override { return insertMode; }
    void DrawWaveNow() override { ++waveDraws; }
    void InvertMark(std::uint32_t at) override { inverted.push_back(at); }
    void RedrawResult() override { ++resultRedraws; }
    void DrawNotation() override { ++notationDraws; }
    void UpdatePalettes() override { ++paletteUpdates; }

    bool autoTranspose = false;
    bool playCopiedRange = false;
    bool insertMode = true;
    int waveDraws = 0, resultRedraws = 0, notationDraws = 0, paletteUpdates = 0;
    std::vector<std::uint32_t> inverted;
};

// A MIDI note event of the capture: time in whole ms, status byte, note.
struct NoteEvent {
    long ms;
    int status;
    int note;
    friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const NoteEvent& e) {
    return os << e.ms << "ms " << std::hex << e.status << std::dec << " " << e.note;
}

// A voice tool's test bed: the player on the manual clock playing into the recording MIDI
// device, a host `Host` that records what the window would show, and the window's messages
// handed to the tool (Dispatch). Members are public so that tables of cases can drive the
// fixture from lambdas.
template <typename Host>
class VoiceToolFixture : public ::testing::Test {
public:
    VoiceToolFixture() {
        player.Settings().interrupt = 0;  // 1 ms
        host.player = &player;
    }
    ~VoiceToolFixture() override {
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }

    // Hands one window message to the tool as the window would; its number.
    virtual int Dispatch(const Message& m) = 0;
    template <typename Tool>
    static int DispatchTo(Tool& tool, const Message& m) {
        if (m.number == qor::kMmWimData) tool.OnWimData();
        else if (m.number == qor::kMmWomDone) tool.OnWomDone();
        else if (m.number == qor::WM_PLAYEND) tool.OnPlayEnd(static_cast<std::uint32_t>(m.wParam));
        return m.number;
    }
    // Waits for the next message, checks its number and dispatches it.
    bool Next(int number) {
        if (!host.window->waitForSize(1, std::chrono::seconds(30))) {
            ADD_FAILURE() << "no message " << number;
            return false;
        }
        const int got = Dispatch(*host.window->take());
        EXPECT_EQ(got, number);
        return got == number;
    }

    std::vector<NoteEvent> NoteOns() const {
        std::vector<NoteEvent> out;
        for (const auto& m : capture->messages())
            if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
                out.push_back({static_cast<long>(m.time.count() / 1'000'000), m.bytes[0], m.bytes[1]});
        return out;
    }

    testsupport::TempDir dir;
    std::filesystem::path ini = dir / "qor.ini";
    platform::timer::ManualTimer timer;
    std::shared_ptr<platform::midi::MidiCapture> capture =
        std::make_shared<platform::midi::MidiCapture>([this] { return timer.sinceEpoch(); });
    std::shared_ptr<QueuePoster> frame = std::make_shared<QueuePoster>();
    FakePlayerHost playerHost;
    bool failMidi = false;
    qor::Player player{playerHost, timer, frame,
                       [this](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                           if (failMidi)
                               return std::unexpected(platform::midi::MidiError{platform::midi::MidiError::Kind::Unavailable, "test"});
                           return std::make_unique<platform::midi::RecordingMidiOut>(capture);
                       }};
    Host host;
};

class RukamoFixture : public VoiceToolFixture<FakeRukamoHost> {
public:
    RukamoFixture() {
        platform::audio::setOutputOverride(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
    }
    ~RukamoFixture() override { tool.CloseSession(); }

    // The microphone: `samples` fed at once, or on `clock` (Manual pacing) when given.
    void Microphone(const std::vector<std::int16_t>& samples, std::shared_ptr<platform::audio::ManualClock> clock = {}) {
        const auto wav = WriteWave(dir / "mic.wav", samples);
        platform::audio::setInputOverride(
            clock ? platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Manual, clock)
                  : platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }

    // Opens a session over `clipboard` for a song of `settings`.
    void Open(const std::vector<qor::LineRecord>& clipboard = {}, qor::SongSettings settings = qor::DefaultSongSettings(),
              qor::SongSettings clipboardSettings = qor::DefaultSongSettings()) {
        tool.OpenSession(clipboard.data(), static_cast<int>(clipboard.size()), clipboardSettings);
        ASSERT_TRUE(tool.IsSessionReady());
        qor::NoteSet drums{};
        qor::NoteSetClear(drums);
        qor::NoteSetAdd(38, drums);
        tool.SetSongHeader(settings, drums);
    }

    int Dispatch(const Message& m) override { return DispatchTo(tool, m); }
    // Moves the player's clock on 1 ms at a time until WM_PLAYEND reaches the window, then
    // dispatches every message; false when none came within `limitMs`.
    bool RunPlayerToEnd(long limitMs = 60000) {
        for (long t = 0; t < limitMs; ++t) {
            if (host.window->size() > 0) {
                bool ended = false;
                for (const Message& m : host.window->takeAll()) ended = Dispatch(m) == qor::WM_PLAYEND || ended;
                if (ended) return true;
            }
            timer.advanceMs(1);
        }
        return false;
    }

    qor::RukamoTool tool{host, ini};
};

}  // namespace rukamo_test
