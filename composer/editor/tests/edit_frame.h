#pragma once
// A main frame with a real player playing into the recording MIDI device, on a manual clock
// (EditFrame) or on the timer thread (ThreadEditFrame).

#include "composer/document/player.h"
#include "composer/editor/tests/view_fixture.h"
#include "composer/frame/line_clipboard.h"
#include "platform/events/poster.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/timer/manual_timer.h"
#include "platform/timer/thread_timer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qor::view_test {

template <class Timer>
class BasicEditFrame final : public view_test::StubFrame {
public:
    BasicEditFrame() { insertMode = true; }

    void SetCaretLine(int line) override { caretLine = line; }
    LineClipboard& Clipboard() override { return clipboard; }
    bool IsScoreWindowActive() const override { return active; }
    bool IsActiveView(const ScoreViewBase*) const override { return active; }
    Player& GetPlayer() override { return player; }
    bool IsPlayerIdle() const override { return player.IsPlayerIdle(); }
    void PlayFromEditor() override { player.PlayFromEditor(); }

    int caretLine = 0;
    bool active = true;
    LineClipboard clipboard;
    PlayerHost host;
    Timer timer;
    // Stamped on the manual clock where there is one.
    std::shared_ptr<platform::midi::MidiCapture> capture = std::make_shared<platform::midi::MidiCapture>(captureClock());
    platform::midi::MidiCapture::ClockFunction captureClock() {
        if constexpr (requires { timer.sinceEpoch(); }) return [this] { return timer.sinceEpoch(); };
        else return {};
    }

    Player player{host, timer, std::make_shared<platform::events::QueuePoster>(),
                  [this](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                      return std::make_unique<platform::midi::RecordingMidiOut>(capture);
                  }};
};

using EditFrame = BasicEditFrame<platform::timer::ManualTimer>;
using ThreadEditFrame = BasicEditFrame<platform::timer::ThreadTimer>;

// Runs the manual clock until the play has closed the device (at most 10 s of it).
inline void RunToEnd(EditFrame& frame) {
    for (int ms = 0; ms < 10000 && frame.player.IsDeviceOpen(); ++ms) {
        frame.timer.advanceMs(1);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// Saves the capture as a Standard MIDI File and gives what the python `script` prints of it
// (the file's path is sys.argv[1]); /usr/bin/python3 has mido.
inline std::string ReadWithMido(const platform::midi::MidiCapture& capture, const char* script) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "capture.mid";
    EXPECT_TRUE(capture.saveStandardMidiFile(path));
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

}  // namespace qor::view_test
