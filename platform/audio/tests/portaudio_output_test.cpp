// The PortAudio backend against ALSA's "null" device, set up per process through a scratch
// HOME with its own .asoundrc (the null device takes samples as fast as they come).
#include "platform/audio/output_stream.h"
#include "platform/audio/wave_out.h"

#include "platform/audio/tests/audio_test_support.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace platform::audio;

// Fixture shared by every test in the file: the suite-level setup decides once whether the
// PortAudio path is usable, and each test is skipped when it is not.
class PortAudioOnAlsaNull : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before PortAudio starts (it starts once per process, on first use).
        home_ = new audio_test::TempDir;
        // pcm.!default overrides ALSA's default PCM, so PortAudio's "default" device becomes the
        // null sink.
        home_->write(".asoundrc", "pcm.!default { type null }\n");
        ::setenv("HOME", home_->path().c_str(), 1);
        ::unsetenv("SUITE_AUDIO_OUT");
        // The path counts as available only when there are at least two output devices and a
        // PortAudio target comes first; otherwise available_ stays false and every test skips.
        const auto devices = outputDevices();
        available_ = devices.size() >= 2 && devices.front().target.kind == OutputTarget::Kind::PortAudio;
    }
    static void TearDownTestSuite() {
        delete home_;
        home_ = nullptr;
    }
    void SetUp() override {
        if (!available_) GTEST_SKIP() << "ALSA's null device is not available to PortAudio here";
    }
    static OutputTarget portAudio() {
        OutputTarget t;
        t.kind = OutputTarget::Kind::PortAudio;
        return t;
    }
    // Static members, so the scratch HOME lasts for the whole suite rather than for one test.
    static inline audio_test::TempDir* home_ = nullptr;
    static inline bool available_ = false;
};

TEST_F(PortAudioOnAlsaNull, StreamPlaysItsDataThenFinishes) {
    const std::size_t frames = 20000;
    std::atomic<std::size_t> position{0};
    std::atomic<int> calls{0};
    StreamOptions options;
    options.end = StreamEnd::FinishOnShortPull;
    auto stream = openOutputStream(
        portAudio(), PcmFormat{22050, 1, 16},
        [&](std::span<std::uint8_t> out) {
            ++calls;
            // Fills at most out.size()/2 frames (2 bytes per mono 16-bit frame) and returns fewer
            // as position nears 20000; this short return is the pull after which FinishOnShortPull
            // lets the stream finish.
            const std::size_t n = std::min(out.size() / 2, frames - position.load());
            std::memset(out.data(), 1, n * 2);
            position += n;
            return n;
        },
        options);
    ASSERT_TRUE(stream) << stream.error().message;
    EXPECT_EQ((*stream)->deviceName(), "default");
    ASSERT_TRUE((*stream)->start());
    ASSERT_TRUE((*stream)->waitFinished(std::chrono::seconds(20)));
    EXPECT_EQ(position.load(), frames);
    // Only an upper bound is checked: played frames may trail the frames pulled but must never
    // exceed them.
    EXPECT_LE((*stream)->framesPlayed(), frames);
    // Snapshot the pull count, wait, then compare: any pull after waitFinished would have raised
    // it.
    const int seen = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), seen) << "no pull after the end";
    EXPECT_TRUE((*stream)->close());
}

TEST_F(PortAudioOnAlsaNull, NoPullAfterStopReturns) {
    std::atomic<int> calls{0};
    auto stream = openOutputStream(portAudio(), PcmFormat{44100, 2, 16}, [&](std::span<std::uint8_t> out) {
        ++calls;
        std::memset(out.data(), 0, out.size());
        // Always returns a full buffer (4 bytes per stereo 16-bit frame), so this stream never
        // ends by itself.
        return out.size() / 4;
    });
    ASSERT_TRUE(stream) << stream.error().message;
    ASSERT_TRUE((*stream)->start());
    while (calls.load() < 3) std::this_thread::yield();
    (*stream)->stop();
    // The same snapshot check as above, this time after stop returns.
    const int seen = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), seen);
    // A stopped stream has not finished, so waitFinished must time out and return false.
    EXPECT_FALSE((*stream)->waitFinished(std::chrono::milliseconds(100)));
}

TEST_F(PortAudioOnAlsaNull, DefaultDeviceIsPortAudioWhenItOpens) {
    // With a null callback and a default PcmFormat, the test only checks that the default target
    // resolves to PortAudio's "default" device.
    auto stream = openOutputStream(OutputTarget::defaultDevice(), PcmFormat{}, nullptr);
    ASSERT_TRUE(stream);
    EXPECT_EQ((*stream)->deviceName(), "default");
}

TEST_F(PortAudioOnAlsaNull, WaveOutReturnsBuffersInOrderFromTheDeviceThread) {
    // Here the done messages come from the notifier thread that watches the device's clock.
    auto owner = std::make_shared<platform::events::QueuePoster>();
    WaveOut out;
    const PcmFormat format{22050, 1, 8};
    EXPECT_EQ(WaveOut::queryFormat(0, format), WaveResult::Ok);
    ASSERT_EQ(out.open(0, format, owner, 42), WaveResult::Ok);
    // 2205 bytes are 0.1 s at 22050 Hz, 8-bit mono; 0x80 is the midpoint of unsigned 8-bit
    // samples.
    std::vector<std::uint8_t> data(2205, 0x80);
    // Buffers are held by unique_ptr so their addresses stay fixed while queued, and each done
    // message carries its buffer's address in lParam.
    std::vector<std::unique_ptr<WaveBuffer>> buffers;
    for (int i = 0; i < 5; ++i) {
        buffers.push_back(std::make_unique<WaveBuffer>(data.data(), data.size(), i));
        ASSERT_EQ(out.prepare(*buffers.back()), WaveResult::Ok);
        ASSERT_EQ(out.write(*buffers.back()), WaveResult::Ok);
    }
    // Each message's lParam is read back as its WaveBuffer, and the user tags collected in arrival
    // order must run 0 to 4.
    ASSERT_TRUE(owner->waitForSize(5, std::chrono::seconds(20)));
    std::vector<std::intptr_t> tags;
    for (const auto& m : owner->takeAll()) tags.push_back(reinterpret_cast<const WaveBuffer*>(m.lParam)->user);
    EXPECT_EQ(tags, (std::vector<std::intptr_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(out.close(), WaveResult::Ok);
}

}  // namespace
