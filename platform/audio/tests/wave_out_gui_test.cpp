// The wave output face with a window as owner: done messages reach the window's thread.
#include "platform/audio/wave_out.h"
#include "platform/events/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace platform::audio;
using platform::events::PostedEvent;

constexpr int kWomDone = 0x3BD;

// A QObject owner that, for each done notice it handles, records the buffer's user tag, the
// device's pending count at that moment and whether it ran off its own thread.
class Window : public QObject {
public:
    WaveOut* device = nullptr;
    std::vector<std::intptr_t> tags;
    std::vector<int> pendingSeen;
    bool offThread = false;

protected:
    // Events of other types go on to QObject; a posted message with another number is refused by
    // returning false.
    bool event(QEvent* e) override {
        if (e->type() != PostedEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedEvent*>(e);
        if (m->number() != kWomDone) return false;
        // Or-assigned, so a single handler run on another thread leaves it true.
        offThread |= QThread::currentThread() != thread();
        tags.push_back(reinterpret_cast<const WaveBuffer*>(m->lParam())->user);
        // Read inside the handler, after the notice being handled has stopped counting, so the
        // first of four sees 3.
        pendingSeen.push_back(device->pendingDoneNotices());
        return true;
    }
};

TEST(WaveOutWindow, DoneMessagesArriveOnTheWindowThread) {
    Window window;
    WaveOut out;
    window.device = &out;
    const PcmFormat format{8000, 1, 16};
    ASSERT_EQ(out.open(OutputTarget::null(Pacing::Unpaced), format, platform::events::posterFor(&window), kWomDone),
              WaveResult::Ok);
    std::vector<std::uint8_t> data(800);
    std::vector<std::unique_ptr<WaveBuffer>> buffers;
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(std::make_unique<WaveBuffer>(data.data(), data.size(), i));
        out.prepare(*buffers.back());
        out.write(*buffers.back());
    }
    // All four are played before the event loop runs, so each handler sees the rest waiting.
    QElapsedTimer t;
    t.start();
    while (out.pendingDoneNotices() < 4 && t.elapsed() < 10000) QThread::msleep(1);
    // Four pending means all four notices are posted and none is handled yet, since this thread
    // has not run its event loop.
    ASSERT_EQ(out.pendingDoneNotices(), 4);
    while (window.tags.size() < 4 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.tags, (std::vector<std::intptr_t>{0, 1, 2, 3}));
    // One notice is taken per handler call, so the count falls by one each time.
    EXPECT_EQ(window.pendingSeen, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(window.offThread);
    EXPECT_EQ(out.close(), WaveResult::Ok);
}

TEST(WaveOutWindow, MessagesForAClosedWindowAreDropped) {
    WaveOut out;
    std::vector<std::uint8_t> data(800);
    WaveBuffer buffer(data.data(), data.size());
    {
        Window window;
        window.device = &out;
        ASSERT_EQ(out.open(OutputTarget::null(Pacing::Unpaced), PcmFormat{8000, 1, 16},
                           platform::events::posterFor(&window), kWomDone),
                  WaveResult::Ok);
        out.prepare(buffer);
        out.write(buffer);
        QElapsedTimer t;
        t.start();
        // The buffer is marked done just before its notice is posted: wait for both.
        while ((!buffer.done() || out.pendingDoneNotices() < 1) && t.elapsed() < 10000) QThread::msleep(1);
        ASSERT_EQ(out.pendingDoneNotices(), 1);
    }
    // Destroying the window at the end of the block discards the event still queued for it, and
    // the device's count drops with it.
    EXPECT_EQ(out.pendingDoneNotices(), 0) << "the queued message went with the window";
    QCoreApplication::processEvents();
    EXPECT_EQ(out.close(), WaveResult::Ok);
}

}  // namespace
