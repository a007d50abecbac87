// WM_PLAYEND from the timer thread reaches a window object on the UI thread as a typed event,
// and the window's handler ends the play there.
#include "composer/document/player.h"
#include "composer/document/tests/player_fixture.h"
#include "platform/events/events.h"
#include "platform/timer/thread_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testing;
using platform::events::PostedEvent;

namespace {

// Stands for the main frame: its event handler runs OnPlayEnded with the message's generation.
class FrameWindow : public QObject {
public:
    // Set after the Player is built and before play starts, because the handler dereferences it.
    Player* player = nullptr;
    int ends = 0;
    QThread* handledOn = nullptr;

protected:
    // Runs on the thread the window lives on, which is how the test proves the end crossed
    // threads.
    bool event(QEvent* e) override {
        if (e->type() != PostedEvent::eventType())
            return QObject::event(e);
        auto* m = static_cast<PostedEvent*>(e);
        if (m->number() == WM_PLAYEND) {
            ++ends;
            handledOn = QThread::currentThread();
            // wParam carries the generation of the play that ended; an end from an earlier play
            // must not end the current one.
            player->OnPlayEnded(static_cast<std::uint32_t>(m->wParam()));
        }
        // Every posted event is consumed here, including ones that are not WM_PLAYEND.
        return true;
    }
};

}  // namespace

TEST(PlayerEvents, TheEndOfAPlayIsHandledOnTheUiThread) {
    FrameWindow window;
    platform::timer::ThreadTimer timer;
    auto capture = std::make_shared<MidiCapture>();
    FakeHost host;
    // The open callback ignores the device id and hands out a recording device writing into the
    // shared capture.
    Player player(host, timer, platform::events::posterFor(&window),
                  [&](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                      return std::make_unique<platform::midi::RecordingMidiOut>(capture);
                  });
    window.player = &player;
    player.Settings().interrupt = 0;
    // Two sixteenths at tempo 250 are 60 ms each, so the play ends after about 120 ms.
    const std::vector<LineRecord> song = {Line(kSixteenthNote, {60}, 65, 250), Line(kSixteenthNote, {62}, 65, 250)};
    host.active = ActiveWindow{ActiveWindow::Kind::Score, true, SongRef{nullptr, song.data(), 2, DefaultSongSettings()}, {}};
    player.PlayActiveWindow();
    ASSERT_EQ(player.GetPlayerState(), kPlayingWindow);
    QElapsedTimer elapsed;
    elapsed.start();
    // The posted event is only delivered while this thread processes events, so the loop pumps in
    // 10 ms slices and gives up after 10 s.
    while (window.ends == 0 && elapsed.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(window.ends, 1);
    EXPECT_EQ(window.handledOn, window.thread());
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_FALSE(timer.running());
}
