/*
 * Tests WaveOut against a null target and WAVE files, driven by a shared ManualClock so each
 * advance plays a known number of frames. Done messages go to a QueuePoster owner, which the tests
 * drain and check by the buffers' user tags. Buffers builds three headers over consecutive ramp
 * data, the fixture opens the device, and doneTags turns queued messages into tags while checking
 * each message's number and device. Each test prepares and writes buffers, advances the clock,
 * then inspects messages, framesPlayed and the header flags. Several tests close or unprepare
 * first so no buffer is dropped while still on the device.
 */
#include "platform/audio/wave_out.h"

#include "platform/audio/tests/audio_test_support.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

using namespace platform::audio;
using platform::events::Message;
using platform::events::QueuePoster;

constexpr int kDone = 0x3BD;
const PcmFormat kStereo{44100, 2, 16};

// Three rotating buffers of 1000 frames each, with the frame pattern of their position.
struct Buffers {
    std::array<std::vector<std::uint8_t>, 3> data;
    std::array<WaveBuffer, 3> headers;
    explicit Buffers(const PcmFormat& f, std::size_t frames = 1000) {
        for (std::size_t i = 0; i < 3; ++i) {
            // Each ramp starts at frame i * frames, so the three blocks continue one ramp: with
            // 1000 frames, buffer 1 begins at frame 1000.
            data[i] = audio_test::rampBytes(frames, f.channels, f.bitsPerSample, i * frames);
            headers[i].data = data[i].data();
            headers[i].bytes = data[i].size();
            // The position 0 to 2 is the user tag that doneTags reports.
            headers[i].user = static_cast<std::intptr_t>(i);
        }
    }
};

class WaveOutTest : public ::testing::Test {
protected:
    // Shared with the device: under manual pacing each advance(n) plays n frames, as the frame
    // counts in the tests below show.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Collects the done messages that the tests drain with take, takeAll or waitForSize.
    std::shared_ptr<QueuePoster> owner = std::make_shared<QueuePoster>();
    WaveOut out;

    void openNull(const PcmFormat& f = kStereo) {
        ASSERT_EQ(out.open(OutputTarget::null(Pacing::Manual, clock), f, owner, kDone), WaveResult::Ok);
    }
    // The buffers (by user tag) whose done messages are queued, oldest first.
    std::vector<std::intptr_t> doneTags() {
        std::vector<std::intptr_t> tags;
        for (const Message& m : owner->takeAll()) {
            EXPECT_EQ(m.number, kDone);
            // The device posts its own address as wParam and the returned header as lParam.
            EXPECT_EQ(m.wParam, reinterpret_cast<std::intptr_t>(&out));
            tags.push_back(reinterpret_cast<const WaveBuffer*>(m.lParam)->user);
        }
        return tags;
    }
};

// Buffer 0 ends at frame 1000 and buffers 1 and 2 at frames 2000 and 3000, so each notice comes
// only on the advance that reaches that buffer's last frame.
TEST_F(WaveOutTest, EachBufferIsReturnedOnceInOrderWhenItsLastFrameIsHeard) {
    openNull();
    Buffers b(kStereo);
    for (auto& h : b.headers) {
        ASSERT_EQ(out.prepare(h), WaveResult::Ok);
        ASSERT_EQ(out.write(h), WaveResult::Ok);
        EXPECT_TRUE(h.queued());
    }
    clock->advance(999);
    EXPECT_TRUE(doneTags().empty()) << "not done before its last frame";
    clock->advance(1);
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{0}));
    EXPECT_TRUE(b.headers[0].done());
    EXPECT_FALSE(b.headers[0].queued());
    clock->advance(2000);
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{1, 2}));
    clock->advance(5000);
    EXPECT_TRUE(doneTags().empty()) << "exactly one message per buffer";
    // framesPlayed counts every advanced frame, 999 + 1 + 2000 + 5000 = 8000, including the 5000
    // with nothing queued.
    EXPECT_EQ(out.framesPlayed(), 8000u);
}

TEST_F(WaveOutTest, PendingDoneNoticesCountsMessagesNotYetTaken) {
    openNull();
    Buffers b(kStereo);
    for (auto& h : b.headers) {
        out.prepare(h);
        out.write(h);
    }
    clock->advance(2000);
    // After 2000 frames, buffers 0 and 1 are done and both messages wait in the owner's queue.
    EXPECT_EQ(out.pendingDoneNotices(), 2);
    owner->take();
    EXPECT_EQ(out.pendingDoneNotices(), 1) << "the message being handled no longer counts";
    owner->take();
    EXPECT_EQ(out.pendingDoneNotices(), 0);
    out.close();  // before the buffers go away
}

TEST_F(WaveOutTest, RotatingBuffersPlayGaplessIntoAWaveFile) {
    // The synthesiser player's pattern: three buffers, two queued, refill the returned one.
    audio_test::TempDir dir;
    const auto path = dir / "rotate.wav";
    const PcmFormat mono{22050, 1, 16};
    ASSERT_EQ(out.open(OutputTarget::waveFile(path, Pacing::Manual, clock), mono, owner, kDone), WaveResult::Ok);
    Buffers b(mono, 500);
    std::vector<std::uint8_t> expected;
    std::size_t next = 0;  // position of the next block in the pattern
    // Each refill continues the ramp where the last block ended, appends it to the expected file
    // contents and writes the header again; prepare happens once for all three.
    auto refill = [&](WaveBuffer& h, std::vector<std::uint8_t>& data) {
        data = audio_test::rampBytes(500, 1, 16, next);
        next += 500;
        h.data = data.data();
        expected.insert(expected.end(), data.begin(), data.end());
        ASSERT_EQ(out.write(h), WaveResult::Ok);
    };
    for (auto& h : b.headers) out.prepare(h);
    refill(b.headers[0], b.data[0]);
    refill(b.headers[1], b.data[1]);
    for (int round = 0; round < 10; ++round) {
        // Each 500-frame advance finishes exactly the oldest queued buffer, so one message comes
        // back per round.
        clock->advance(500);
        for (const Message& m : owner->takeAll()) {
            auto* h = reinterpret_cast<WaveBuffer*>(m.lParam);
            const std::size_t i = static_cast<std::size_t>(h->user);
            // Buffer i returns while i + 1 plays, so (i + 2) % 3 is the free one: when 0 returns,
            // 2 is refilled behind 1.
            refill(b.headers[(i + 2) % 3], b.data[(i + 2) % 3]);
        }
    }
    // Two buffers are still queued after the last round; 1000 frames play both out before
    // unprepare.
    clock->advance(1000);
    for (auto& h : b.headers) EXPECT_EQ(out.unprepare(h), WaveResult::Ok);
    ASSERT_EQ(out.close(), WaveResult::Ok);
    // The two first blocks and one per round make twelve blocks of 500 samples, which the file
    // must hold back to back.
    EXPECT_EQ(audio_test::soxRawSamples(path, 16), expected);
    EXPECT_EQ(audio_test::soxi("-r", path), "22050");
}

// An unpaced WAVE file once filled with silence as fast as the disk took it while its owner was
// late with the next buffer (gigabytes a minute): the time without a buffer is heard and counted
// but not written, so the file holds the queued buffers back to back.
TEST_F(WaveOutTest, WaveFileHoldsTheQueuedSoundWithoutTheWaits) {
    audio_test::TempDir dir;
    const auto path = dir / "late.wav";
    const PcmFormat mono{8000, 1, 16};
    ASSERT_EQ(out.open(OutputTarget::waveFile(path, Pacing::Manual, clock), mono, owner, kDone), WaveResult::Ok);
    // These 3000 frames play with no buffer queued.
    clock->advance(3000);  // nothing queued yet
    Buffers b(mono, 400);
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(out.prepare(b.headers[i]), WaveResult::Ok);
        ASSERT_EQ(out.write(b.headers[i]), WaveResult::Ok);
        expected.insert(expected.end(), b.data[i].begin(), b.data[i].end());
        // Advances of 400, 5400 and 10400 frames: each buffer plays out, then the device runs 0,
        // 5000 and 10000 frames without one.
        clock->advance(400 + 5000 * i);  // the buffer, then a wait for the next
    }
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{0, 1, 2}));
    EXPECT_EQ(out.framesPlayed(), 3000u + 3 * 400 + 5000 + 10000) << "the waits are heard";
    for (auto& h : b.headers) EXPECT_EQ(out.unprepare(h), WaveResult::Ok);
    ASSERT_EQ(out.close(), WaveResult::Ok);
    // Only the 3 * 400 queued frames reach the file, though 19200 frames were played.
    EXPECT_EQ(audio_test::soxRawSamples(path, 16), expected);
}

TEST(WaveOut, UnpacedWaveFileOfAStreamThatWaitsStaysItsSoundsSize) {
    audio_test::TempDir dir;
    const auto path = dir / "unpaced.wav";
    const PcmFormat mono{8000, 1, 16};
    auto owner = std::make_shared<QueuePoster>();
    WaveOut out;
    ASSERT_EQ(out.open(OutputTarget::waveFile(path, Pacing::Unpaced), mono, owner, kDone), WaveResult::Ok);
    std::vector<std::uint8_t> data = audio_test::rampBytes(800, 1, 16, 0);
    WaveBuffer h(data.data(), data.size());
    out.prepare(h);
    out.write(h);
    // The single done message shows the buffer has played; the device then keeps running with
    // nothing queued.
    ASSERT_TRUE(owner->waitForSize(1, std::chrono::seconds(10)));
    // The device goes on without a buffer, as fast as it may, while the owner takes its time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    out.unprepare(h);
    ASSERT_EQ(out.close(), WaveResult::Ok);
    // After the 200 ms unpaced run, the file still equals the one buffer's bytes.
    EXPECT_EQ(audio_test::soxRawSamples(path, 16), data);
}

TEST_F(WaveOutTest, ResetReturnsEveryQueuedBufferInOrderAndRestartsThePosition) {
    openNull();
    Buffers b(kStereo);
    for (auto& h : b.headers) {
        out.prepare(h);
        out.write(h);
    }
    clock->advance(1500);  // buffer 0 played, buffer 1 half
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{0}));
    ASSERT_EQ(out.reset(), WaveResult::Ok);
    // Reset posts a done message for every buffer still queued, oldest first, including the
    // half-played buffer 1.
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{1, 2}));
    for (auto& h : b.headers) EXPECT_FALSE(h.queued());
    EXPECT_EQ(out.framesPlayed(), 0u);
    clock->advance(5000);
    // Nothing is queued after the reset, so further frames return nothing.
    EXPECT_TRUE(doneTags().empty());
    // The device plays again after a reset.
    ASSERT_EQ(out.write(b.headers[2]), WaveResult::Ok);
    clock->advance(1000);
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{2}));
}

TEST_F(WaveOutTest, ResetWithNothingQueuedPostsNothing) {
    openNull();
    ASSERT_EQ(out.reset(), WaveResult::Ok);
    EXPECT_TRUE(doneTags().empty());
}

TEST_F(WaveOutTest, CloseReturnsQueuedBuffersWithoutMessages) {
    openNull();
    Buffers b(kStereo);
    for (auto& h : b.headers) {
        out.prepare(h);
        out.write(h);
    }
    ASSERT_EQ(out.close(), WaveResult::Ok);
    // Close posts no message, yet each header ends up marked done and no longer queued.
    EXPECT_TRUE(doneTags().empty());
    for (auto& h : b.headers) {
        EXPECT_FALSE(h.queued());
        EXPECT_TRUE(h.done());
    }
    EXPECT_FALSE(out.isOpen());
    clock->advance(5000);  // a closed device pulls nothing
}

// Calls on a device never opened fail with InvalidHandle; open then rejects a 24-bit format and
// device numbers 1000 and -2 before a successful open.
TEST_F(WaveOutTest, ErrorsOfTheCalls) {
    WaveBuffer h;
    std::vector<std::uint8_t> data(400);
    h.data = data.data();
    h.bytes = data.size();
    EXPECT_EQ(out.write(h), WaveResult::InvalidHandle);
    EXPECT_EQ(out.prepare(h), WaveResult::InvalidHandle);
    EXPECT_EQ(out.reset(), WaveResult::InvalidHandle);
    EXPECT_EQ(out.close(), WaveResult::InvalidHandle);
    EXPECT_EQ(out.open(OutputTarget::null(Pacing::Manual, clock), PcmFormat{44100, 2, 24}, owner, kDone),
              WaveResult::BadFormat);
    EXPECT_EQ(out.open(1000, kStereo, owner, kDone), WaveResult::BadDeviceId);
    EXPECT_EQ(out.open(-2, kStereo, owner, kDone), WaveResult::BadDeviceId);
    openNull();
    // A second open of an open device reports Allocated.
    EXPECT_EQ(out.open(OutputTarget::null(Pacing::Manual, clock), kStereo, owner, kDone), WaveResult::Allocated);
    EXPECT_EQ(out.write(h), WaveResult::Unprepared);
    ASSERT_EQ(out.prepare(h), WaveResult::Ok);
    ASSERT_EQ(out.write(h), WaveResult::Ok);
    // A buffer still queued can be neither written again nor unprepared.
    EXPECT_EQ(out.write(h), WaveResult::StillPlaying);
    EXPECT_EQ(out.unprepare(h), WaveResult::StillPlaying);
    WaveBuffer null;
    null.bytes = 10;
    // A header with no data but a nonzero byte count is refused at prepare.
    EXPECT_EQ(out.prepare(null), WaveResult::InvalidParam);
    // The 400 bytes are 100 stereo 16-bit frames, so 100 frames finish the buffer and unprepare
    // succeeds.
    clock->advance(100);
    EXPECT_EQ(out.unprepare(h), WaveResult::Ok);
}

TEST_F(WaveOutTest, AtMost64BuffersAreQueued) {
    openNull();
    std::vector<std::uint8_t> data(40);
    std::vector<std::unique_ptr<WaveBuffer>> headers;
    for (int i = 0; i < 65; ++i) {
        // Each 40-byte buffer is 10 stereo 16-bit frames.
        headers.push_back(std::make_unique<WaveBuffer>(data.data(), data.size(), i));
        out.prepare(*headers.back());
        EXPECT_EQ(out.write(*headers.back()), i < 64 ? WaveResult::Ok : WaveResult::NoMemory) << i;
    }
    // Ten frames finish only the first buffer, freeing one of the 64 places for the refused 65th,
    // which is still prepared.
    clock->advance(10);
    EXPECT_EQ(doneTags().size(), 1u);
    EXPECT_EQ(out.write(*headers.back()), WaveResult::Ok) << "room again after a buffer came back";
    out.close();
}

TEST_F(WaveOutTest, ShortAndPartialBuffers) {
    // An empty buffer comes back at once; a trailing partial frame is skipped.
    openNull(PcmFormat{8000, 1, 16});
    // In 16-bit mono a frame is 2 bytes, so the 5 bytes play as 2 frames and the last byte is
    // dropped.
    std::vector<std::uint8_t> data = {1, 0, 2, 0, 3};  // two frames and a half
    WaveBuffer empty(data.data(), 0, 1), odd(data.data(), data.size(), 2);
    out.prepare(empty);
    out.prepare(odd);
    out.write(empty);
    out.write(odd);
    clock->advance(1);
    // The empty buffer comes back after one frame, while the odd one still needs its second frame.
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{1}));
    clock->advance(1);
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{2}));
}

TEST_F(WaveOutTest, RealTimeNullDevicePostsFromItsOwnThread) {
    ASSERT_EQ(out.open(OutputTarget::null(Pacing::RealTime), kStereo, owner, kDone), WaveResult::Ok);
    // 441 frames at 44100 Hz last 10 ms.
    Buffers b(kStereo, 441);  // 10 ms each
    for (auto& h : b.headers) {
        out.prepare(h);
        out.write(h);
    }
    // The messages come from the device's own playing thread, so the test waits instead of
    // advancing a clock.
    ASSERT_TRUE(owner->waitForSize(3, std::chrono::seconds(10)));
    EXPECT_EQ(doneTags(), (std::vector<std::intptr_t>{0, 1, 2}));
    EXPECT_EQ(out.close(), WaveResult::Ok);
}

TEST(WaveOut, QueryFormatAndResultTexts) {
    EXPECT_EQ(WaveOut::queryFormat(kWaveMapper, kStereo), WaveResult::Ok);
    EXPECT_EQ(WaveOut::queryFormat(kWaveMapper, PcmFormat{22050, 1, 8}), WaveResult::Ok);
    EXPECT_EQ(WaveOut::queryFormat(kWaveMapper, PcmFormat{22050, 4, 16}), WaveResult::BadFormat);
    EXPECT_EQ(WaveOut::queryFormat(99999, kStereo), WaveResult::BadDeviceId);
    // The numeric value of BadFormat is fixed by the test.
    EXPECT_EQ(static_cast<int>(WaveResult::BadFormat), 32);
    EXPECT_EQ(waveResultText(WaveResult::BadDeviceId), "device number out of range");
    EXPECT_EQ(waveResultText(static_cast<WaveResult>(999)), "unknown error");
}

TEST(WaveOut, MapperOpensWithoutASoundCard) {
    ::unsetenv("SUITE_AUDIO_OUT");
    auto owner = std::make_shared<QueuePoster>();
    WaveOut out;
    // With SUITE_AUDIO_OUT unset, the mapper still opens.
    EXPECT_EQ(out.open(kWaveMapper, kStereo, owner, kDone), WaveResult::Ok);
    EXPECT_EQ(out.close(), WaveResult::Ok);
}

}  // namespace
