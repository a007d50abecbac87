// The voice tools' recorder and player over the platform's wave devices: recordings fed from
// WAVE files made by sox go through the input into the analysis, the devices named in
// "WAV Config" are the ones opened, and what is played back is what was recorded.
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/wave_device.h"
#include "platform/audio/input_stream.h"
#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>

using namespace qor;
using platform::audio::InputTarget;
using platform::audio::ManualClock;
using platform::audio::OutputTarget;
using platform::audio::Pacing;
using platform::audio::WaveResult;
using platform::events::Message;
using platform::events::QueuePoster;
using testsupport::runTool;
using testsupport::TempDir;
using voice_test::ToolExists;

namespace {

// A test's input and output devices stand in for the wave mapper while it lives.
class DeviceOverride {
public:
    explicit DeviceOverride(InputTarget in, std::optional<OutputTarget> out = OutputTarget::null(Pacing::Unpaced)) {
        platform::audio::setInputOverride(std::move(in));
        platform::audio::setOutputOverride(std::move(out));
    }
    ~DeviceOverride() {
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }
};

class QorWaveDevice : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path ini = dir / "qor.ini";
    std::shared_ptr<QueuePoster> window = std::make_shared<QueuePoster>();
    CVoiceAnalyzer engine;
    CWaveDevice device{engine, ini};

    // Waits for the next message and checks its number.
    bool nextMessage(int number) {
        if (!window->waitForSize(1, std::chrono::seconds(30))) return false;
        const auto m = window->take();
        EXPECT_EQ(m->number, number);
        return m->number == number;
    }

    // A sox recording at the voice format; empty when sox fails.
    std::filesystem::path sox(const std::string& name, const std::vector<std::string>& synth) {
        const auto wav = dir / name;
        std::vector<std::string> argv = {"sox", "-n", "-r", "22050", "-b", "16", "-c", "1", wav.string()};
        argv.insert(argv.end(), synth.begin(), synth.end());
        return runTool(argv).exitCode == 0 ? wav : std::filesystem::path();
    }
};

}  // namespace

// The humming tool's recording: 15.5 s asked of a 16 s buffer, fed at once from a sox file of
// three tones that ends early, so the buffer comes back short with the whole file, and the
// analysis hears the three notes.
TEST_F(QorWaveDevice, SoxTonesRecordedThroughTheInputComeOutAsTheirNotes) {
    if (!ToolExists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    const auto wav = sox("tones.wav", {"synth", "0.5", "sine", "440", ":", "synth", "0.3", "sine", "0", ":", "synth",
                                       "0.5", "sine", "523.25", ":", "synth", "0.25", "sine", "0", ":", "synth", "1.0",
                                       "sine", "261.63", ":", "synth", "0.2", "sine", "0"});
    ASSERT_FALSE(wav.empty());
    const auto file = platform::audio::readWaveFile(wav);
    ASSERT_TRUE(file);
    DeviceOverride devices(InputTarget::waveFile(wav, Pacing::Unpaced));

    engine.AllocBuffer(16);
    ASSERT_TRUE(engine.IsBufferReady());
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(15.5), kRecordingStarted);
    EXPECT_EQ(device.RequestedBytes(), 683550u);
    ASSERT_TRUE(nextMessage(kMmWimData));
    device.CloseWaveIn();
    EXPECT_EQ(device.RecordedBytes(), file->samples.size());
    EXPECT_EQ(engine.SetDataLength(device.RecordedBytes()), file->samples.size() / 2);

    engine.AnalyseRecording(120, false);
    std::vector<int> notes;
    for (const DetectedNote& n : engine.GetDetectedNotes()) notes.push_back(n.note);
    EXPECT_EQ(notes, (std::vector<int>{69, 72, 60}));
    engine.FreeBuffer();
}

// The do detection's one-second recording, paced in real time from a longer sox tone: the
// buffer comes back full, the last 50 ms are dropped, and the first sound is A4.
TEST_F(QorWaveDevice, OneSecondPacedRecordingOfASoxToneIsA4) {
    if (!ToolExists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    const auto wav = sox("a4.wav", {"synth", "1.5", "sine", "440"});
    ASSERT_FALSE(wav.empty());
    DeviceOverride devices(InputTarget::waveFile(wav, Pacing::RealTime));

    engine.AllocBuffer(2);
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(1.0), kRecordingStarted);
    ASSERT_TRUE(nextMessage(kMmWimData));
    device.CloseWaveIn();
    EXPECT_EQ(device.RecordedBytes(), 44100u);
    EXPECT_EQ(engine.SetDataLength(RecordingBytesWithoutTail(device.RecordedBytes())), (44100u - 2205u) / 2);
    engine.AnalyseRecording(100, true);
    ASSERT_GE(engine.GetDetectedCount(), 1);
    const auto first = engine.GetDetectedNotes()[0];
    EXPECT_NEAR(first.frequency, 440, 12);
    EXPECT_EQ(engine.FrequencyToNote(first.frequency), 69);
}

// Stopping early hands back what was recorded so far; an odd byte count loses its last byte
// in the engine.
TEST_F(QorWaveDevice, StopRecordingGivesTheBytesRecordedSoFar) {
    auto clock = std::make_shared<ManualClock>();
    DeviceOverride devices(InputTarget::null(Pacing::Manual, clock));
    engine.AllocBuffer(16);
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(15.5), kRecordingStarted);
    clock->advance(22050 + 1234);
    EXPECT_EQ(window->size(), 0u);
    ASSERT_EQ(device.StopRecording(), 0);
    ASSERT_TRUE(nextMessage(kMmWimData));
    device.CloseWaveIn();
    EXPECT_EQ(device.RecordedBytes(), 2u * (22050 + 1234));
    EXPECT_EQ(engine.SetDataLength(device.RecordedBytes() + 1), 22050u + 1234u);

    // A stop before any sound still answers, with nothing recorded: an empty recording.
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(15.5), kRecordingStarted);
    ASSERT_EQ(device.StopRecording(), 0);
    ASSERT_TRUE(nextMessage(kMmWimData));
    device.CloseWaveIn();
    EXPECT_EQ(device.RecordedBytes(), 0u);
    EXPECT_EQ(RecordingBytesWithoutTail(device.RecordedBytes()), 0u);
    EXPECT_EQ(engine.SetDataLength(0), 0u);
    engine.AnalyseRecording(120, true);
    EXPECT_EQ(engine.GetDetectedCount(), 0);
}

// The owners' buffer and recording sizes; a length beyond the buffer is held to it.
TEST_F(QorWaveDevice, RecordingsAreSecondsTimes44100BytesWithinTheBuffer) {
    const struct {
        std::uint32_t bufferSeconds;
        double seconds;
        std::uint32_t bytes;
    } cases[] = {
        {16, 15.5, 683550}, {2, 1.0, 44100}, {3, 2.5, 110250}, {17, 16.0, 705600},
        {2, 5.0, 88200},    {2, 0.0, 0},     {2, -1.0, 0},     {2, std::nan(""), 0},
        {2, 0.00003, 1},  // a whole frame is 2 bytes, so nothing fits
    };
    DeviceOverride devices(InputTarget::null(Pacing::Unpaced));
    for (const auto& c : cases) {
        engine.AllocBuffer(c.bufferSeconds);
        ASSERT_EQ(device.OpenWaveIn(window), 0);
        ASSERT_EQ(device.StartRecording(c.seconds), kRecordingStarted) << c.seconds;
        EXPECT_EQ(device.RequestedBytes(), c.bytes) << c.seconds;
        ASSERT_TRUE(nextMessage(kMmWimData)) << c.seconds;
        device.CloseWaveIn();
        EXPECT_EQ(device.RecordedBytes(), c.bytes / 2 * 2) << c.seconds;
    }
}

TEST_F(QorWaveDevice, StartRecordingFailuresAndTheirMessages) {
    DeviceOverride devices(InputTarget::null(Pacing::Unpaced));
    // No buffer.
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    EXPECT_EQ(device.StartRecording(1.0), kRecordingPrepareFailed);
    device.CloseWaveIn();
    // Not open.
    engine.AllocBuffer(2);
    EXPECT_EQ(device.StartRecording(1.0), kRecordingPrepareFailed);
    // A second start while the first buffer is still out.
    auto clock = std::make_shared<ManualClock>();
    platform::audio::setInputOverride(InputTarget::null(Pacing::Manual, clock));
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(1.0), kRecordingStarted);
    EXPECT_EQ(device.StartRecording(1.0), kRecordingAddBufferFailed);
    device.CloseWaveIn();
    EXPECT_EQ(window->size(), 0u) << "closing hands the buffer back without a message";
    EXPECT_EQ(device.OpenWaveIn(window), 0) << "closed for good";
    device.CloseWaveIn();

    const struct {
        std::uint32_t result;
        const char* text;
    } texts[] = {{1, "録音の準備ができません。"}, {2, "録音バッファが無効になりました。"}, {3, "録音開始ができません。"}};
    for (const auto& t : texts) EXPECT_EQ(StartRecordingErrorText(t.result), t.text);
    EXPECT_FALSE(StartRecordingErrorText(0));
}

// OpenWaveIn and OpenWaveOut read "WAV Config" at every open: no entry is the wave mapper (the
// test's stand-in devices), a listed number opens that device, any other number is refused
// with the message for a bad device number.
TEST_F(QorWaveDevice, DevicesComeFromWavConfigAtEveryOpen) {
    const auto wav = dir / "mic.wav";
    {
        const auto header = platform::audio::waveHeader(kVoiceFormat, 2000);
        std::vector<std::uint8_t> bytes(header.begin(), header.end());
        bytes.resize(bytes.size() + 2000, 0x11);
        ASSERT_TRUE(platform::files::writeFileAtomic(wav, bytes.data(), bytes.size()));
    }
    DeviceOverride devices(InputTarget::waveFile(wav, Pacing::Unpaced));
    engine.AllocBuffer(2);
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(1.0), kRecordingStarted);
    ASSERT_TRUE(nextMessage(kMmWimData));
    device.CloseWaveIn();
    EXPECT_EQ(device.RecordedBytes(), 2000u) << "no entry: the wave mapper, fed from the file";

    // The null input by its number: silence, and the whole second.
    const int nullInput = static_cast<int>(platform::audio::inputDevices().size()) - 1;
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavInDeviceKey, nullInput));
    ASSERT_EQ(device.OpenWaveIn(window), 0);
    ASSERT_EQ(device.StartRecording(0.1), kRecordingStarted);
    // Real-time silence takes a tenth of a second.
    ASSERT_TRUE(nextMessage(kMmWimData));
    device.CloseWaveIn();
    EXPECT_EQ(device.RecordedBytes(), 4410u);
    const auto samples = engine.RecordingBuffer().first(2205);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t v) { return v == 0; }));

    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavInDeviceKey, nullInput + 1));
    const int result = device.OpenWaveIn(window);
    EXPECT_EQ(result, static_cast<int>(WaveResult::BadDeviceId));
    EXPECT_EQ(WaveOpenErrorText(result), "範囲外のデバイスIDが指定されました。");

    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavOutDeviceKey, 999));
    EXPECT_EQ(device.OpenWaveOut(window), static_cast<int>(WaveResult::BadDeviceId));
}

TEST(QorWaveOpenMessages, EveryListedResultHasItsTextAndOthersNone) {
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {2, "範囲外のデバイスIDが指定されました。"},
        {4, "指定されたリソースはすでに割り当てられています。"},
        {6, "ドライバがインストールされていません。"},
        {7, "メモリの割り当てやロックができません。"},
        {32, "サポートされていないウェーブフォーム形式でオープンしようとしました。"},
        {35, "WAVE_ALLOWSYNCフラグを指定せずに同期ドライバをオープンしようとしました。"},
    };
    for (const auto& c : cases) EXPECT_EQ(WaveOpenErrorText(c.result), c.text) << c.result;
    for (int other : {0, 1, 5, 11, 33, -1}) EXPECT_FALSE(WaveOpenErrorText(other)) << other;
}

// What PlayAll and PlayPart send to the output is the recording, checked by sox in the WAVE
// file the output writes; ResetWaveOut ends a play early with the done message.
TEST_F(QorWaveDevice, PlaybackSendsTheRecordingOrItsFirstPart) {
    if (!ToolExists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    const auto tone = sox("tone.wav", {"synth", "0.5", "sine", "330"});
    ASSERT_FALSE(tone.empty());
    const auto played = dir / "played.wav";
    engine.AllocBuffer(2);
    {
        DeviceOverride devices(InputTarget::waveFile(tone), OutputTarget::waveFile(played, Pacing::Unpaced));
        ASSERT_EQ(device.OpenWaveIn(window), 0);
        ASSERT_EQ(device.StartRecording(1.0), kRecordingStarted);
        ASSERT_TRUE(nextMessage(kMmWimData));
        device.CloseWaveIn();
        engine.SetDataLength(device.RecordedBytes());
        ASSERT_EQ(engine.GetSampleCount(), 11025u);

        ASSERT_EQ(device.OpenWaveOut(window), 0);
        ASSERT_TRUE(device.PlayAll());
        EXPECT_FALSE(device.PlayAll()) << "one play at a time";
        ASSERT_TRUE(nextMessage(kMmWomDone));
        device.CloseWaveOut();
    }
    // The output file holds the recording once, with nothing but silence around it (the
    // device plays silence while no buffer is queued).
    const auto raw = runTool({"sox", played.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-"});
    ASSERT_EQ(raw.exitCode, 0);
    const auto recording = engine.Recording();
    const std::string_view heard(raw.out);
    const std::string_view sent(reinterpret_cast<const char*>(recording.data()), recording.size_bytes());
    const std::size_t at = heard.find(sent);
    ASSERT_NE(at, std::string_view::npos);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (i < at || i >= at + sent.size()) {
            ASSERT_EQ(heard[i], 0) << i;
        }
    }

    // The first part: exactly so many bytes reach a manual-clock output before it is done.
    auto clock = std::make_shared<ManualClock>();
    const auto part = dir / "part.wav";
    {
        DeviceOverride devices(InputTarget::null(), OutputTarget::waveFile(part, Pacing::Manual, clock));
        ASSERT_EQ(device.OpenWaveOut(window), 0);
        ASSERT_TRUE(device.PlayPart(1000));
        clock->advance(499);
        EXPECT_FALSE(window->waitForSize(1, std::chrono::milliseconds(50)));
        clock->advance(1);
        ASSERT_TRUE(nextMessage(kMmWomDone));
        // Nothing at all: an empty buffer that comes back at once.
        ASSERT_TRUE(device.PlayPart(0));
        clock->advance(1);
        ASSERT_TRUE(nextMessage(kMmWomDone));
        // Reset ends a long play.
        ASSERT_TRUE(device.PlayAll());
        clock->advance(100);
        EXPECT_EQ(device.ResetWaveOut(), 0);
        ASSERT_TRUE(nextMessage(kMmWomDone));
        device.CloseWaveOut();
    }
    const auto partRaw = runTool({"sox", part.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-"});
    ASSERT_EQ(partRaw.exitCode, 0);
    EXPECT_EQ(std::memcmp(partRaw.out.data(), recording.data(), 1000), 0);
}
