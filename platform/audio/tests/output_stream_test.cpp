/*
 * Tests the PCM output streams: WAVE-file output checked with sox, empty and length-capped files,
 * failures at open and while writing, refused formats, the two ways a stream ends, stop and
 * restart, threaded pacing, the default device, target choice by environment and override, and
 * numbered file names. A Source stands in for the stream's owner and hands out bytes from a fixed
 * buffer through the pull callback. Most tests share a ManualClock with the stream, so each
 * advance plays exactly that many frames and the counts can be checked exactly.
 */
#include "platform/audio/output_stream.h"

#include "platform/audio/tests/audio_test_support.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace platform::audio;
using audio_test::TempDir;

// Hands out a fixed byte pattern, then either stops (short pulls) or stays silent.
struct Source {
    std::vector<std::uint8_t> bytes;
    std::size_t frameBytes = 4;
    std::size_t position = 0;
    std::atomic<int> calls{0};

    PullCallback callback() {
        return [this](std::span<std::uint8_t> out) {
            ++calls;
            // Rounds down to whole frames: with frameBytes 4, 10 bytes left and a 4096-byte
            // request, n is 8 and the callback returns 2 frames. Once position reaches the end of
            // bytes, n is 0 and every later pull returns 0 frames, a short pull.
            const std::size_t n = std::min(out.size(), bytes.size() - position) / frameBytes * frameBytes;
            std::memcpy(out.data(), bytes.data() + position, n);
            position += n;
            return n / frameBytes;
        };
    }
};

// The frame counts 5001 and 4097 are not multiples of 3, so the first advance below stops partway
// and the remainder must still be written in full.
struct FormatCase {
    PcmFormat format;
    std::size_t frames;
};

class WaveFileOutput : public ::testing::TestWithParam<FormatCase> {};

// What the WAVE-file output writes is exactly what the callback delivered, in a file that sox
// reads with the right rate, channels, bits and length.
TEST_P(WaveFileOutput, WritesDeliveredFramesThatSoxReads) {
    const FormatCase c = GetParam();
    TempDir dir;
    const auto path = dir / "out.wav";
    auto clock = std::make_shared<ManualClock>();
    Source source;
    // For 16 bits, rampBytes writes 2 bytes per channel, so {44100, 2, 16} gives 4 bytes per
    // frame; frameBytes must match this so the Source hands out whole frames.
    source.frameBytes = static_cast<std::size_t>(c.format.bytesPerFrame());
    source.bytes = audio_test::rampBytes(c.frames, c.format.channels, c.format.bitsPerSample);
    auto stream = openOutputStream(OutputTarget::waveFile(path, Pacing::Manual, clock), c.format, source.callback());
    ASSERT_TRUE(stream) << stream.error().message;
    ASSERT_TRUE((*stream)->start());
    // Integer division: 10000 frames give an advance of 3333 and 5001 frames give 1667, and
    // framesPlayed must equal it exactly.
    clock->advance(c.frames / 3);
    EXPECT_EQ((*stream)->framesPlayed(), c.frames / 3);
    // The source runs out after c.frames, so the later frames are silence; soxi -s below checks
    // that only the delivered frames reached the file.
    clock->advance(c.frames * 2);  // runs past the end: padding is not written
    EXPECT_FALSE(std::filesystem::exists(path)) << "the target appears only when complete";
    ASSERT_TRUE((*stream)->close());
    EXPECT_EQ(audio_test::soxi("-r", path), std::to_string(c.format.sampleRate));
    EXPECT_EQ(audio_test::soxi("-c", path), std::to_string(c.format.channels));
    EXPECT_EQ(audio_test::soxi("-b", path), std::to_string(c.format.bitsPerSample));
    EXPECT_EQ(audio_test::soxi("-s", path), std::to_string(c.frames));
    // soxRawSamples decodes with the file's own encoding (unsigned 8-bit or signed little-endian
    // 16-bit), so this is a byte-for-byte check against what the Source delivered.
    EXPECT_EQ(audio_test::soxRawSamples(path, c.format.bitsPerSample), source.bytes);
    // Nothing else is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveFileOutput,
                         ::testing::Values(FormatCase{{44100, 2, 16}, 10000}, FormatCase{{22050, 1, 16}, 5001},
                                           FormatCase{{11025, 1, 8}, 3000}, FormatCase{{33075, 2, 8}, 4097}),
                         [](const auto& param) {
                             // Gives names such as "44100Hz_2ch_16bit"; each name must be unique
                             // among the four cases.
                             const PcmFormat& f = param.param.format;
                             return std::to_string(f.sampleRate) + "Hz_" + std::to_string(f.channels) + "ch_" +
                                    std::to_string(f.bitsPerSample) + "bit";
                         });

TEST(OutputStream, EmptyWaveFileHasAValidHeader) {
    TempDir dir;
    const auto path = dir / "empty.wav";
    auto stream = openOutputStream(OutputTarget::waveFile(path, Pacing::Manual, std::make_shared<ManualClock>()),
                                   PcmFormat{22050, 1, 16}, nullptr);
    ASSERT_TRUE(stream);
    ASSERT_TRUE((*stream)->close());
    // 44 bytes is a bare WAVE header, so the data section is empty.
    EXPECT_EQ(audio_test::readBytes(path).size(), 44u);
    EXPECT_EQ(audio_test::soxi("-s", path), "0");
    // A new file gets the usual mode, not the private mode of a temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// An unpaced WAVE file of sound that never ends once grew by gigabytes a minute; it holds the
// first kUnpacedWaveFileSeconds of it, and the stream plays on.
TEST(OutputStream, UnpacedWaveFileStopsAtItsDocumentedLength) {
    TempDir dir;
    const auto path = dir / "endless.wav";
    const PcmFormat format{1000, 1, 16};
    // Fills the whole request every time, so the stream never ends by itself and the cap alone
    // limits the file.
    auto stream = openOutputStream(OutputTarget::waveFile(path, Pacing::Unpaced), format, [](std::span<std::uint8_t> out) {
        std::memset(out.data(), 0x11, out.size());
        return out.size() / 2;
    });
    ASSERT_TRUE(stream) << stream.error().message;
    ASSERT_TRUE((*stream)->start());
    // The cap in frames: kUnpacedWaveFileSeconds times the 1000 Hz rate.
    const std::uint64_t limit = std::uint64_t{kUnpacedWaveFileSeconds} * 1000;
    // Polls for at most 6000 × 10 ms, 60 s, until 20000 frames past the cap have played, which
    // shows playing continues after the file stops growing.
    for (int i = 0; i < 6000 && (*stream)->framesPlayed() < limit + 20000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE((*stream)->framesPlayed(), limit + 20000);
    ASSERT_TRUE((*stream)->close());
    EXPECT_EQ(audio_test::soxi("-s", path), std::to_string(limit));
    // The header plus 2 bytes for each mono 16-bit frame up to the cap.
    EXPECT_EQ(audio_test::readBytes(path).size(), 44 + 2 * limit);
}

TEST(OutputStream, WaveFileInAMissingFolderFailsAtOpen) {
    TempDir dir;
    // The missing folder must be reported by the open itself, as an Io error, not later at close.
    auto stream = openOutputStream(OutputTarget::waveFile(dir / "no" / "such.wav", Pacing::Unpaced),
                                   PcmFormat{}, nullptr);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().kind, AudioError::Kind::Io);
}

TEST(OutputStream, FailedWriteIsReportedAndKeepsTheOldFile) {
    // A write that fails (here: over the process's file size limit, as on a full disk) must be
    // reported at close and must not replace the old file with a broken one.
    TempDir dir;
    const auto path = dir / "keep.wav";
    audio_test::writeBytes(path, {1, 2, 3});
    auto clock = std::make_shared<ManualClock>();
    Source source;
    // 100000 frames at the Source's default 4 bytes per frame, 400000 bytes, far over the
    // 20000-byte limit set below.
    source.bytes.assign(100000 * 4, 7);
    auto stream = openOutputStream(OutputTarget::waveFile(path, Pacing::Manual, clock), PcmFormat{}, source.callback());
    ASSERT_TRUE(stream);
    ASSERT_TRUE((*stream)->start());
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Under POSIX, exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process;
    // ignoring it makes the write fail with an error instead.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 20000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The writes happen during this advance, while the limit holds; the limit and the handler are
    // restored before close so that close and the other tests run without them.
    clock->advance(100000);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    auto closed = (*stream)->close();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().kind, AudioError::Kind::Io);
    // The earlier 3-byte file must be untouched, not replaced by a partial WAVE file.
    EXPECT_EQ(audio_test::readBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(OutputStream, InvalidFormatsAreRefused) {
    // Refused: 3 channels, 24 bits, a rate of 0 and a rate of 500000; the null output checks the
    // format as well.
    for (PcmFormat f : {PcmFormat{44100, 3, 16}, PcmFormat{44100, 2, 24}, PcmFormat{0, 2, 16}, PcmFormat{500000, 1, 8}}) {
        auto stream = openOutputStream(OutputTarget::null(Pacing::Unpaced), f, nullptr);
        ASSERT_FALSE(stream);
        EXPECT_EQ(stream.error().kind, AudioError::Kind::BadFormat);
    }
}

TEST(OutputStream, FinishOnShortPullEndsAfterTheLastFrame) {
    auto clock = std::make_shared<ManualClock>();
    Source source;
    source.bytes.assign(1000 * 4, 1);
    StreamOptions options;
    options.end = StreamEnd::FinishOnShortPull;
    auto stream = openOutputStream(OutputTarget::null(Pacing::Manual, clock), PcmFormat{}, source.callback(), options);
    ASSERT_TRUE(stream);
    ASSERT_TRUE((*stream)->start());
    // 999 of the 1000 frames played, so the stream has not yet met its short pull.
    clock->advance(999);
    EXPECT_FALSE((*stream)->finished());
    // Crosses the end at frame 1000; framesPlayed stays at 1000 rather than the 1499 frames the
    // clock advanced.
    clock->advance(500);
    EXPECT_TRUE((*stream)->finished());
    EXPECT_EQ((*stream)->framesPlayed(), 1000u);
    const int calls = source.calls;
    clock->advance(5000);
    EXPECT_EQ(source.calls, calls) << "a finished stream pulls no more";
    // A zero timeout returns at once, true because the stream has already finished.
    EXPECT_TRUE((*stream)->waitFinished(std::chrono::milliseconds(0)));
}

TEST(OutputStream, ContinueCountsSilenceAsPlayed) {
    auto clock = std::make_shared<ManualClock>();
    Source source;
    source.bytes.assign(100 * 4, 1);
    auto stream = openOutputStream(OutputTarget::null(Pacing::Manual, clock), PcmFormat{}, source.callback());
    ASSERT_TRUE(stream);
    ASSERT_TRUE((*stream)->start());
    // The Source runs dry after 100 frames, yet with the default end mode all 10000 advanced
    // frames count as played and the stream never finishes.
    clock->advance(10000);
    EXPECT_EQ((*stream)->framesPlayed(), 10000u);
    EXPECT_FALSE((*stream)->finished());
}

TEST(OutputStream, NoCallbackAfterStopAndStartCountsAgain) {
    auto clock = std::make_shared<ManualClock>();
    Source source;
    source.bytes.assign(100000 * 4, 1);
    auto stream = openOutputStream(OutputTarget::null(Pacing::Manual, clock), PcmFormat{}, source.callback());
    ASSERT_TRUE(stream);
    clock->advance(100);
    EXPECT_EQ(source.calls, 0) << "a stream that was never started pulls nothing";
    ASSERT_TRUE((*stream)->start());
    clock->advance(100);
    (*stream)->stop();
    const int calls = source.calls;
    clock->advance(100);
    EXPECT_EQ(source.calls, calls);
    ASSERT_TRUE((*stream)->start());
    // A restart counts from zero again, not from the 100 frames played before stop.
    EXPECT_EQ((*stream)->framesPlayed(), 0u);
    clock->advance(50);
    EXPECT_EQ((*stream)->framesPlayed(), 50u);
}

TEST(OutputStream, ThreadedOutputsPlayToTheEndAndStopJoins) {
    // Real-time and unpaced pacing on their own thread: both reach the end of a short sound;
    // stop() of an endless stream returns and no callback runs afterwards.
    for (Pacing pacing : {Pacing::RealTime, Pacing::Unpaced}) {
        Source source;
        // 2205 frames at 44100 Hz are 50 ms, short enough for the real-time pass to finish well
        // within the 10 s wait.
        source.bytes.assign(2205 * 4, 1);  // 50 ms at 44100 Hz
        StreamOptions options;
        options.end = StreamEnd::FinishOnShortPull;
        std::atomic<int> progress{0};
        options.onProgress = [&] { ++progress; };
        auto stream = openOutputStream(OutputTarget::null(pacing), PcmFormat{}, source.callback(), options);
        ASSERT_TRUE(stream);
        ASSERT_TRUE((*stream)->start());
        EXPECT_TRUE((*stream)->waitFinished(std::chrono::seconds(10)));
        EXPECT_EQ((*stream)->framesPlayed(), 2205u);
        EXPECT_GT(progress.load(), 0);

        Source endless;
        // 1 << 20 bytes are 262144 frames, far more than can play in the 20 ms wait, so a pull
        // after stop would show up as a changed call count.
        endless.bytes.assign(1 << 20, 0);
        auto second = openOutputStream(OutputTarget::null(pacing), PcmFormat{}, endless.callback());
        ASSERT_TRUE(second);
        ASSERT_TRUE((*second)->start());
        (*second)->stop();
        const int calls = endless.calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(endless.calls, calls);
        EXPECT_FALSE((*second)->waitFinished(std::chrono::seconds(1))) << "a stopped stream did not finish";
    }
}

TEST(OutputStream, DefaultDeviceFallsBackToNullWithoutASoundCard) {
    // Clears both the test override and the environment so the default device is not redirected
    // and resolves to whatever this machine has.
    setOutputOverride(std::nullopt);
    ::unsetenv("SUITE_AUDIO_OUT");
    auto stream = openOutputStream(OutputTarget::defaultDevice(), PcmFormat{}, nullptr);
    ASSERT_TRUE(stream) << "the default device always opens";
    (void)(*stream)->close();
    const auto devices = outputDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.back().name, "Null output");
    // A device's index is its position in the list, with the null output last.
    for (std::size_t i = 0; i < devices.size(); ++i) EXPECT_EQ(devices[i].index, static_cast<int>(i));
}

TEST(OutputStream, EnvironmentAndOverrideChooseTheTarget) {
    setOutputOverride(std::nullopt);
    struct Case {
        const char* env;
        OutputTarget::Kind kind;
        Pacing pacing;
        const char* path;
    };
    const Case cases[] = {
        {"null", OutputTarget::Kind::Null, Pacing::RealTime, ""},
        {"null-unpaced", OutputTarget::Kind::Null, Pacing::Unpaced, ""},
        {"wav:/tmp/a b.wav", OutputTarget::Kind::WaveFile, Pacing::RealTime, "/tmp/a b.wav"},
        {"wav-unpaced:/tmp/x.wav", OutputTarget::Kind::WaveFile, Pacing::Unpaced, "/tmp/x.wav"},
        {"portaudio", OutputTarget::Kind::PortAudio, Pacing::RealTime, ""},
        {"nonsense", OutputTarget::Kind::Default, Pacing::RealTime, ""},
        {"wav:", OutputTarget::Kind::Default, Pacing::RealTime, ""},
    };
    for (const Case& c : cases) {
        ::setenv("SUITE_AUDIO_OUT", c.env, 1);
        // The unknown word and "wav:" with no path leave the Default choice unchanged.
        const OutputTarget t = effectiveTarget(OutputTarget::defaultDevice());
        EXPECT_EQ(t.kind, c.kind) << c.env;
        EXPECT_EQ(t.pacing, c.pacing) << c.env;
        EXPECT_EQ(t.wavePath.string(), c.path) << c.env;
    }
    ::setenv("SUITE_AUDIO_OUT", "null", 1);
    OutputTarget chosen;
    chosen.kind = OutputTarget::Kind::PortAudio;
    chosen.portAudioDevice = 3;
    // The environment redirects a chosen PortAudio device as well as Default.
    EXPECT_EQ(effectiveTarget(chosen).kind, OutputTarget::Kind::Null) << "a listed device is redirected too";
    EXPECT_EQ(effectiveTarget(OutputTarget::waveFile("/tmp/t.wav")).kind, OutputTarget::Kind::WaveFile)
        << "an explicit test target stays";
    setOutputOverride(OutputTarget::waveFile("/tmp/o.wav", Pacing::Unpaced));
    // The test override takes precedence over the environment variable, which still says "null".
    EXPECT_EQ(effectiveTarget(OutputTarget::defaultDevice()).wavePath, "/tmp/o.wav") << "the override wins";
    setOutputOverride(std::nullopt);
    ::unsetenv("SUITE_AUDIO_OUT");
}

TEST(OutputStream, NumberedWaveFilesKeepOneFilePerStream) {
    TempDir dir;
    auto clock = std::make_shared<ManualClock>();
    const auto pattern = dir / "play-%n.wav";
    for (int i = 0; i < 2; ++i) {
        // The "%n" pattern gives each stream its own file, so two opens leave two files instead of
        // one overwriting the other.
        auto stream = openOutputStream(OutputTarget::waveFile(pattern, Pacing::Manual, clock), PcmFormat{}, nullptr);
        ASSERT_TRUE(stream);
        ASSERT_TRUE((*stream)->close());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
