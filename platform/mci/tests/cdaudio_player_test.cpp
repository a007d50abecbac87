// The player thread with a real-time output: the position counts only what was heard, also
// when the disc cannot keep up, and every play with notify is answered once.

#include "cdaudio_test_support.h"

#include "platform/mci/cdaudio_transport.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace cdtest;

namespace {

// A disc whose reads from `gateFrom` on wait until the test opens the gate, as a drive that
// stalls on a scratch.
class StallingDisc final : public CdSource {
public:
    StallingDisc(CdToc toc, std::int32_t gateFrom) : disc_(std::move(toc)), gateFrom_(gateFrom) {}
    CdMediaState media() override { return disc_.media(); }
    std::expected<CdToc, CdSourceError> toc() override { return disc_.toc(); }
    std::expected<void, CdSourceError> readAudio(std::int32_t lba, std::int32_t sectors, std::span<std::int16_t> out) override {
        if (lba + sectors > gateFrom_) {
            std::unique_lock lock(mutex_);
            stalled_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        return disc_.readAudio(lba, sectors, out);
    }
    bool canEject() const override { return true; }
    std::expected<void, CdSourceError> openDoor() override { return disc_.openDoor(); }
    std::expected<void, CdSourceError> closeDoor() override { return disc_.closeDoor(); }
    std::string description() const override { return "stalling disc"; }

    bool waitStalled() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return stalled_; });
    }
    void openGate() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    CdMemoryDisc disc_;
    std::int32_t gateFrom_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
    bool open_ = false;
};

struct RealTimeRig {
    explicit RealTimeRig(std::shared_ptr<CdSource> source) {
        CdAudioSetup setup;
        setup.makeSource = [source]() -> std::expected<std::shared_ptr<CdSource>, std::string> { return source; };
        setup.output = platform::audio::OutputTarget::null();  // paced in real time: the player thread feeds it
        cd = installCdAudio(mci, setup);
        EXPECT_EQ(str("open cdaudio"), "1");
        str("set cdaudio time format msf");
    }
    std::string str(const std::string& command) {
        std::string answer;
        lastError = mci.sendString(command, answer, sink);
        return answer;
    }
    // The position in frames of the disc (MSF answers are absolute: 00:02:00 is LBA 0).
    std::int64_t lba() {
        int m = 0, s = 0, f = 0;
        EXPECT_EQ(std::sscanf(str("status cdaudio position").c_str(), "%d:%d:%d", &m, &s, &f), 3);
        return framesFromMsf({m, s, f}) - kCdLeadInFrames;
    }
    MciSystem mci;
    std::shared_ptr<CdAudio> cd;
    std::shared_ptr<RecordingNotifySink> sink = std::make_shared<RecordingNotifySink>();
    MciError lastError = 0;
};

}  // namespace

TEST(PlayerThread, PlaysARangeInRealTimeAndNotifiesOnce) {
    RealTimeRig rig(std::make_shared<CdMemoryDisc>(CdMemoryDisc::audioToc({150, 150})));
    rig.str("play cdaudio from 00:03:60 to 00:04:30 notify");  // LBA 135..180, 0.6 s across a track boundary
    ASSERT_EQ(rig.lastError, MCIERR_NO_ERROR);
    ASSERT_TRUE(rig.sink->waitForSize(1, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.sink->take(), (std::vector<Notification>{{1, MCI_NOTIFY_SUCCESSFUL}}));
    EXPECT_EQ(rig.str("status cdaudio mode"), "stopped");
    EXPECT_EQ(rig.lba(), 180);
}

// A regression guard for positions taken from frames handed to the output rather than from
// frames heard: while the disc stalls, the output plays silence and the position must wait.
TEST(PlayerThread, PositionWaitsWhileTheDiscStalls) {
    auto disc = std::make_shared<StallingDisc>(CdMemoryDisc::audioToc({300}), 16);
    RealTimeRig rig(disc);
    rig.str("play cdaudio from 00:02:00 to 00:04:00 notify");
    ASSERT_EQ(rig.lastError, MCIERR_NO_ERROR);
    ASSERT_TRUE(disc->waitStalled());
    // At least the 16 readable sectors (0.2 s) plus as long again of silence go by.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(rig.lba(), 16);
    EXPECT_EQ(rig.str("status cdaudio mode"), "playing");
    EXPECT_EQ(rig.sink->size(), 0u);

    disc->openGate();
    ASSERT_TRUE(rig.sink->waitForSize(1, std::chrono::seconds(20)));
    EXPECT_EQ(rig.sink->take(), (std::vector<Notification>{{1, MCI_NOTIFY_SUCCESSFUL}}));
    EXPECT_EQ(rig.lba(), 150);
}

TEST(PlayerThread, StopWhilePlayingAbortsOnceAndKeepsThePosition) {
    RealTimeRig rig(std::make_shared<CdMemoryDisc>(CdMemoryDisc::audioToc({3000})));
    rig.str("play cdaudio from 00:02:00 notify");
    // Some of the disc heard first, however busy the machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rig.lba() <= 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(rig.str("stop cdaudio"), "");
    ASSERT_EQ(rig.lastError, MCIERR_NO_ERROR);
    const std::int64_t at = rig.lba();
    EXPECT_GT(at, 0);
    EXPECT_LT(at, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.lba(), at);
    EXPECT_EQ(rig.sink->take(), (std::vector<Notification>{{1, MCI_NOTIFY_ABORTED}}));
}
