// The wave input face with a window as owner: data messages reach the window's thread.
#include "platform/audio/wave_in.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/wave_file.h"
#include "platform/events/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace platform::audio;
using platform::events::PostedEvent;

// The message number the input is opened with; event() declines posted events with any other
// number.
constexpr int kWimData = 0x3C0;

// Owner object for the test: it records bytesRecorded of each returned buffer and notes whether
// any message was handled on a thread other than its own.
class RecordingWindow : public QObject {
public:
    std::vector<std::size_t> bytes;
    bool offThread = false;

protected:
    bool event(QEvent* e) override {
        // Events that are not posted messages go to QObject's default handling.
        if (e->type() != PostedEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedEvent*>(e);
        if (m->number() != kWimData) return false;
        // thread() is the object's own thread, and |= keeps the flag set once any single delivery
        // ran elsewhere.
        offThread |= QThread::currentThread() != thread();
        bytes.push_back(reinterpret_cast<const WaveInBuffer*>(m->lParam())->bytesRecorded());
        return true;
    }
};

TEST(WaveInWindow, BufferFilledMessagesArriveOnTheWindowThread) {
    audio_test::TempDir dir;
    const PcmFormat format{22050, 1, 16};
    // 3000 mono 16-bit frames are 6000 bytes, so two 4000-byte buffers come back with 4000 and
    // 2000.
    const auto samples = audio_test::rampBytes(3000, 1, 16);
    const auto header = waveHeader(format, static_cast<std::uint32_t>(samples.size()));
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), samples.begin(), samples.end());
    audio_test::writeBytes(dir / "mic.wav", file);

    RecordingWindow window;
    WaveIn in;
    ASSERT_EQ(in.open(InputTarget::waveFile(dir / "mic.wav", Pacing::RealTime), format,
                      platform::events::posterFor(&window), kWimData),
              WaveResult::Ok);
    std::vector<std::uint8_t> a(4000), b(4000);
    WaveInBuffer first(a.data(), a.size()), second(b.data(), b.size());
    for (WaveInBuffer* h : {&first, &second}) {
        in.prepare(*h);
        in.addBuffer(*h);
    }
    ASSERT_EQ(in.start(), WaveResult::Ok);
    QElapsedTimer t;
    t.start();
    while (window.bytes.size() < 2 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.bytes, (std::vector<std::size_t>{4000, 2000}));
    EXPECT_FALSE(window.offThread);
    // Every data notice has been delivered, so none remain pending.
    EXPECT_EQ(in.pendingDataNotices(), 0);
    EXPECT_EQ(in.close(), WaveResult::Ok);
}

}  // namespace
