// The wave input face fed from WAVE files: buffers come back full, short, empty, on stop with
// what they hold, and opening fails with the results the programs turn into messages.
#include "platform/audio/wave_in.h"

#include "platform/audio/portaudio_input.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/wave_file.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace platform::audio;
using audio_test::TempDir;
using platform::events::Message;
using platform::events::QueuePoster;

constexpr int kWimData = 0x3C0;
const PcmFormat kVoiceFormat{22050, 1, 16};

void writeWave(const std::filesystem::path& path, const std::vector<std::uint8_t>& samples,
               const PcmFormat& format = kVoiceFormat) {
    const auto header = waveHeader(format, static_cast<std::uint32_t>(samples.size()));
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    audio_test::writeBytes(path, bytes);
}

struct Returned {
    std::intptr_t tag;
    std::size_t bytes;
    friend bool operator==(const Returned&, const Returned&) = default;
};

std::ostream& operator<<(std::ostream& out, const Returned& r) { return out << "{" << r.tag << ", " << r.bytes << "}"; }

class WaveInTest : public ::testing::Test {
protected:
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<QueuePoster> owner = std::make_shared<QueuePoster>();
    WaveIn in;
    std::array<std::vector<std::uint8_t>, 3> memory;
    std::array<WaveInBuffer, 3> buffers;

    // Three buffers of `bytes` each, tagged 0, 1, 2, prepared and added.
    void addBuffers(std::size_t bytes, int count = 3) {
        for (int i = 0; i < count; ++i) {
            auto& m = memory[static_cast<std::size_t>(i)];
            auto& b = buffers[static_cast<std::size_t>(i)];
            m.assign(bytes, 0xEE);
            b.data = m.data();
            b.bytes = m.size();
            b.user = i;
            ASSERT_EQ(in.prepare(b), WaveResult::Ok);
            ASSERT_EQ(in.addBuffer(b), WaveResult::Ok);
            EXPECT_TRUE(b.queued());
        }
    }
    // The buffers whose data messages are queued, oldest first.
    std::vector<Returned> returned() {
        std::vector<Returned> out;
        for (const Message& m : owner->takeAll()) {
            EXPECT_EQ(m.number, kWimData);
            EXPECT_EQ(m.wParam, reinterpret_cast<std::intptr_t>(&in));
            const auto* b = reinterpret_cast<const WaveInBuffer*>(m.lParam);
            EXPECT_TRUE(b->done());
            EXPECT_FALSE(b->queued());
            out.push_back({b->user, b->bytesRecorded()});
        }
        return out;
    }
    // Waits until `count` messages are queued (or 20 s pass).
    bool waitMessages(std::size_t count) { return owner->waitForSize(count, std::chrono::seconds(20)); }
};

// At once: the file fills the buffers in order and the last comes back short at the end of
// the file; a buffer added after the end comes back empty.
TEST_F(WaveInTest, FileAtOnceFillsBuffersThenReturnsTheLastShortAndLaterOnesEmpty) {
    const auto samples = audio_test::rampBytes(2500, 1, 16);
    writeWave(dir / "ramp.wav", samples);
    ASSERT_EQ(in.open(InputTarget::waveFile(dir / "ramp.wav", Pacing::Unpaced), kVoiceFormat, owner, kWimData),
              WaveResult::Ok);
    addBuffers(2000, 2);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 2000}, {1, 2000}}));
    EXPECT_TRUE(std::equal(memory[0].begin(), memory[0].end(), samples.begin()));
    EXPECT_TRUE(std::equal(memory[1].begin(), memory[1].end(), samples.begin() + 2000));

    // The file holds 1000 more bytes.
    auto& b = buffers[2];
    memory[2].assign(3000, 0xEE);
    b.data = memory[2].data();
    b.bytes = memory[2].size();
    b.user = 2;
    in.prepare(b);
    in.addBuffer(b);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{2, 1000}}));
    EXPECT_TRUE(std::equal(memory[2].begin(), memory[2].begin() + 1000, samples.begin() + 4000));
    EXPECT_EQ(memory[2][1000], 0xEE) << "nothing written past the recording";

    in.addBuffer(buffers[0]);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 0}}));
    EXPECT_EQ(in.framesRecorded(), 2500u);
    EXPECT_EQ(in.close(), WaveResult::Ok);
}

// Paced in real time: a buffer longer than the file comes back with the whole file once it
// has been "heard".
TEST_F(WaveInTest, PacedFileReturnsABufferLongerThanTheFileWithAllOfIt) {
    const auto samples = audio_test::rampBytes(3000, 1, 16);
    writeWave(dir / "ramp.wav", samples);
    ASSERT_EQ(in.open(InputTarget::waveFile(dir / "ramp.wav", Pacing::RealTime), kVoiceFormat, owner, kWimData),
              WaveResult::Ok);
    addBuffers(44100, 1);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 6000}}));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), memory[0].begin()));
}

TEST_F(WaveInTest, EmptyFileReturnsTheBufferEmpty) {
    writeWave(dir / "empty.wav", {});
    ASSERT_EQ(in.open(InputTarget::waveFile(dir / "empty.wav"), kVoiceFormat, owner, kWimData), WaveResult::Ok);
    addBuffers(44100, 1);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 0}}));
}

// Stopping early returns the buffer being recorded into with the bytes recorded so far; the
// others stay queued and take the recording on after the next start.
TEST_F(WaveInTest, StopReturnsThePartlyFilledBufferWithTheBytesRecorded) {
    const auto samples = audio_test::rampBytes(20000, 1, 16);
    writeWave(dir / "ramp.wav", samples);
    ASSERT_EQ(in.open(InputTarget::waveFile(dir / "ramp.wav", Pacing::Manual, clock), kVoiceFormat, owner, kWimData),
              WaveResult::Ok);
    addBuffers(4000);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    clock->advance(2700);  // buffer 0 full, 700 frames into buffer 1
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 4000}}));
    EXPECT_EQ(buffers[1].bytesRecorded(), 1400u);
    ASSERT_EQ(in.stop(), WaveResult::Ok);
    EXPECT_EQ(returned(), (std::vector<Returned>{{1, 1400}})) << "returned by stop itself";
    EXPECT_TRUE(std::equal(memory[1].begin(), memory[1].begin() + 1400, samples.begin() + 4000));
    EXPECT_TRUE(buffers[2].queued());
    EXPECT_FALSE(in.isStarted());

    clock->advance(500);  // stopped: nothing recorded
    ASSERT_EQ(in.start(), WaveResult::Ok);
    clock->advance(100);
    ASSERT_EQ(in.stop(), WaveResult::Ok);
    EXPECT_EQ(returned(), (std::vector<Returned>{{2, 200}}));
    EXPECT_EQ(in.framesRecorded(), 2000u + 700u + 100u);
}

// An owner that stops before any sound arrived still gets its buffer back, empty: the voice
// tools wait for it after stopping.
TEST_F(WaveInTest, StopBeforeAnySoundReturnsTheFirstBufferEmpty) {
    ASSERT_EQ(in.open(InputTarget::null(Pacing::Manual, clock), kVoiceFormat, owner, kWimData), WaveResult::Ok);
    addBuffers(4000, 2);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    ASSERT_EQ(in.stop(), WaveResult::Ok);
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 0}}));
    EXPECT_EQ(in.stop(), WaveResult::Ok) << "a second stop changes nothing";
    EXPECT_TRUE(returned().empty());
}

TEST_F(WaveInTest, ResetReturnsEveryBufferInOrderAndStartsTheCountAgain) {
    ASSERT_EQ(in.open(InputTarget::null(Pacing::Manual, clock), kVoiceFormat, owner, kWimData), WaveResult::Ok);
    addBuffers(4000);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    clock->advance(300);
    ASSERT_EQ(in.reset(), WaveResult::Ok);
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 600}, {1, 0}, {2, 0}}));
    EXPECT_EQ(in.framesRecorded(), 0u);
    EXPECT_FALSE(in.isStarted());
    for (auto& b : buffers) EXPECT_EQ(in.unprepare(b), WaveResult::Ok);
    EXPECT_EQ(in.close(), WaveResult::Ok);
}

// Buffers are filled in whole frames: an odd byte count leaves its last byte alone.
TEST_F(WaveInTest, OddSizedBufferTakesWholeFramesOnly) {
    ASSERT_EQ(in.open(InputTarget::null(Pacing::Manual, clock), kVoiceFormat, owner, kWimData), WaveResult::Ok);
    addBuffers(1001, 1);
    ASSERT_EQ(in.start(), WaveResult::Ok);
    clock->advance(600);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 1000}}));
    EXPECT_EQ(memory[0][1000], 0xEE);
}

// On a manual clock a buffer comes back within the advance that filled it, also when the
// manual input stands in for the default device: a test that moves the clock in small steps
// sees the data message at the step it is due, whatever the notifier thread is doing.
TEST_F(WaveInTest, OnAManualClockTheBufferComesBackWithinTheAdvanceThatFilledIt) {
    for (bool throughOverride : {false, true}) {
        SCOPED_TRACE(throughOverride ? "the default device overridden" : "a manual target");
        WaveIn input;
        const InputTarget manual = InputTarget::null(Pacing::Manual, clock);
        if (throughOverride) setInputOverride(manual);
        ASSERT_EQ(input.open(throughOverride ? InputTarget::defaultDevice() : manual, kVoiceFormat, owner, kWimData),
                  WaveResult::Ok);
        std::vector<std::uint8_t> memory(2000);
        WaveInBuffer buffer(memory.data(), memory.size());
        ASSERT_EQ(input.prepare(buffer), WaveResult::Ok);
        ASSERT_EQ(input.addBuffer(buffer), WaveResult::Ok);
        ASSERT_EQ(input.start(), WaveResult::Ok);
        clock->advance(999);
        EXPECT_EQ(owner->takeAll().size(), 0u);
        clock->advance(1);
        EXPECT_EQ(owner->takeAll().size(), 1u) << "due at the step that filled the buffer";
        EXPECT_EQ(input.close(), WaveResult::Ok);
        setInputOverride(std::nullopt);
    }
}

TEST_F(WaveInTest, CallsOutOfOrderAreRefused) {
    WaveInBuffer b(memory[0].data(), 0);
    EXPECT_EQ(in.prepare(b), WaveResult::InvalidHandle);
    EXPECT_EQ(in.start(), WaveResult::InvalidHandle);
    EXPECT_EQ(in.stop(), WaveResult::InvalidHandle);
    EXPECT_EQ(in.close(), WaveResult::InvalidHandle);
    ASSERT_EQ(in.open(InputTarget::null(Pacing::Manual, clock), kVoiceFormat, owner, kWimData), WaveResult::Ok);
    EXPECT_EQ(in.open(InputTarget::null(Pacing::Manual, clock), kVoiceFormat, owner, kWimData), WaveResult::Allocated);

    std::vector<std::uint8_t> m(100);
    WaveInBuffer unprepared(m.data(), m.size());
    EXPECT_EQ(in.addBuffer(unprepared), WaveResult::Unprepared);
    WaveInBuffer nullData(nullptr, 100);
    EXPECT_EQ(in.prepare(nullData), WaveResult::InvalidParam);

    WaveInBuffer queued(m.data(), m.size());
    in.prepare(queued);
    ASSERT_EQ(in.addBuffer(queued), WaveResult::Ok);
    EXPECT_EQ(in.addBuffer(queued), WaveResult::StillPlaying);
    EXPECT_EQ(in.unprepare(queued), WaveResult::StillPlaying);

    std::vector<std::unique_ptr<WaveInBuffer>> many;
    WaveResult last = WaveResult::Ok;
    for (int i = 0; i < 64 && last == WaveResult::Ok; ++i) {
        many.push_back(std::make_unique<WaveInBuffer>(m.data(), m.size()));
        in.prepare(*many.back());
        last = in.addBuffer(*many.back());
    }
    EXPECT_EQ(last, WaveResult::NoMemory) << "at most 64 queued";

    // Closing hands the queued buffers back without messages.
    EXPECT_EQ(in.close(), WaveResult::Ok);
    EXPECT_TRUE(queued.done());
    EXPECT_TRUE(returned().empty());
    EXPECT_FALSE(in.isOpen());
}

TEST_F(WaveInTest, OpenFailuresGiveTheResultsTheProgramsShowMessagesFor) {
    writeWave(dir / "stereo.wav", std::vector<std::uint8_t>(400), {44100, 2, 16});
    audio_test::writeBytes(dir / "broken.wav", {'R', 'I', 'F', 'F', 1, 2});
    struct Case {
        const char* name;
        InputTarget target;
        WaveResult result;
    };
    const Case cases[] = {
        {"missing file", InputTarget::waveFile(dir / "none.wav"), WaveResult::NoDriver},
        {"broken file", InputTarget::waveFile(dir / "broken.wav"), WaveResult::NoDriver},
        {"another format", InputTarget::waveFile(dir / "stereo.wav"), WaveResult::BadFormat},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in.open(c.target, kVoiceFormat, owner, kWimData), c.result) << c.name;
        EXPECT_FALSE(in.lastError().empty()) << c.name;
        EXPECT_FALSE(in.isOpen()) << c.name;
    }
    EXPECT_EQ(in.open(InputTarget::null(), {22050, 1, 12}, owner, kWimData), WaveResult::BadFormat);

    const int count = static_cast<int>(inputDevices().size());
    EXPECT_EQ(in.open(count, kVoiceFormat, owner, kWimData), WaveResult::BadDeviceId);
    EXPECT_EQ(in.open(-2, kVoiceFormat, owner, kWimData), WaveResult::BadDeviceId);
    // The last device of the list is the null input.
    ASSERT_EQ(in.open(count - 1, kVoiceFormat, owner, kWimData), WaveResult::Ok);
    EXPECT_EQ(in.close(), WaveResult::Ok);

    if (detail::portAudioInputDevices().empty() && !std::getenv("SUITE_AUDIO_IN")) {
        setInputOverride(std::nullopt);
        EXPECT_EQ(in.open(kWaveMapper, kVoiceFormat, owner, kWimData), WaveResult::NoDriver) << "no microphone";
    }
    // The file named for the wave mapper stands in for the microphone.
    writeWave(dir / "mic.wav", audio_test::rampBytes(100, 1, 16));
    setInputOverride(InputTarget::waveFile(dir / "mic.wav"));
    EXPECT_EQ(in.open(kWaveMapper, kVoiceFormat, owner, kWimData), WaveResult::Ok);
    setInputOverride(std::nullopt);
    addBuffers(1000, 1);
    in.start();
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(returned(), (std::vector<Returned>{{0, 200}}));
}

}  // namespace
