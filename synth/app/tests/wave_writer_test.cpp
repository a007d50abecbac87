// WAVE files written by the player, checked by soxi and sox: rate, bits, channels and length
// for 16-bit and 8-bit, mono and stereo; the 8-bit scaling; stops in either pass; and failures
// that say so and keep the old file.

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/tests/fakes.h"
#include "synth/app/tests/song_files.h"
#include "synth/app/wave_writer.h"
#include "synth/tests/sox_stat.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using testsupport::runTool;
using testsupport::TempDir;

namespace {

std::string soxi(const std::string& option, const std::filesystem::path& file) {
    auto r = runTool({"soxi", option, file.string()});
    // Runs soxi with one option and expects exit code 0, showing its stderr if not. Trailing
    // newlines and spaces are trimmed so the result compares directly with a bare number or an
    // encoding name.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == ' ')) r.out.pop_back();
    return r.out;
}

// Blocks the engine renders for the song before it reports the end.
long referenceBlocks(const SongOnDisk& s, int rateIndex, int channels) {
    // Renders the song on a fresh engine with effect 2, the same effect requestFor sets, so this
    // count matches what write_wav renders for the same rate and channels.
    EngineRenderer renderer;
    EXPECT_TRUE(renderer.load(s.song, s.pattern1, s.pattern2));
    EXPECT_TRUE(renderer.start({rateIndex, channels, 2}));
    std::vector<std::int16_t> work(kWorkSamples);
    long blocks = 0;
    while (blocks < 100000 && renderer.render(WorkArea(work.data(), kWorkSamples)) != -1) ++blocks;
    return blocks;
}

// bits, channels and rateIndex go into the request; rate is the sample rate in Hz that rateIndex
// is expected to give in the file.
struct Format {
    int bits, channels, rateIndex, rate;
};

WavRequest requestFor(const SongOnDisk& s, const std::filesystem::path& wave, const Format& f) {
    WavRequest r;
    r.song = s.song;
    r.wave = wave;
    r.pattern1 = s.pattern1;
    r.pattern2 = s.pattern2;
    r.rateIndex = f.rateIndex;
    r.channels = f.channels;
    r.effect = 2;
    r.bits = f.bits;
    return r;
}

}  // namespace

TEST(KvxWaveWriter, FilesHaveTheirRateBitsChannelsAndLengthBySoxi) {
    // Each bit depth is tried in mono and stereo, at rate indices 0, 2, 4 and 1 (44100, 22050,
    // 11025 and 33075 Hz).
    const Format formats[] = {{16, 2, 0, 44100}, {16, 1, 2, 22050}, {8, 1, 4, 11025}, {8, 2, 1, 33075}};
    TempDir dir;
    const SongOnDisk song = writeOneNoteSong(dir.path());
    for (const Format& f : formats) {
        SCOPED_TRACE(std::to_string(f.bits) + " bit, " + std::to_string(f.channels) + " ch, " + std::to_string(f.rate));
        const auto wave = dir.path() / ("out" + std::to_string(f.bits) + "_" + std::to_string(f.channels) + ".wav");
        EngineRenderer renderer;
        MessageBuffer msgbuf;
        RecordingBoxes boxes;
        int stopFlag = 0;
        int pumps = 0;
        // The second hook counts every call, so pumps can be checked against the number of blocks
        // rendered.
        ASSERT_EQ(write_wav(requestFor(song, wave, f), renderer, msgbuf, boxes, stopFlag, {{}, [&] { ++pumps; }}), 0);
        EXPECT_TRUE(boxes.boxes.empty());
        const long blocks = referenceBlocks(song, f.rateIndex, f.channels);
        ASSERT_GT(blocks, 0);
        EXPECT_EQ(soxi("-r", wave), std::to_string(f.rate));
        EXPECT_EQ(soxi("-b", wave), std::to_string(f.bits));
        EXPECT_EQ(soxi("-c", wave), std::to_string(f.channels));
        // soxi -s counts samples per channel, so each block adds 2048 whatever the channel count:
        // for example 10 blocks give 20480.
        EXPECT_EQ(soxi("-s", wave), std::to_string(blocks * 2048));
        EXPECT_EQ(soxi("-e", wave), f.bits == 16 ? "Signed Integer PCM" : "Unsigned Integer PCM");
        // A 44-byte header plus the data: for example 10 stereo 16-bit blocks give 44 +
        // 10*2048*2*2 = 81964 bytes.
        EXPECT_EQ(std::filesystem::file_size(wave),
                  static_cast<std::uintmax_t>(44 + blocks * 2048 * f.channels * f.bits / 8));
        // Two seconds of a note: sound there; 8-bit files are scaled by their peak.
        const std::string stat = runTool({"sox", wave.string(), "-n", "stat"}).err;  // stat prints there
        const double peak = synth::testing::soxStat(stat, "Maximum amplitude");
        EXPECT_GT(peak, 0.02);
        if (f.bits == 8) {
            EXPECT_GT(peak, 0.9);  // the peak is scaled to full range
        }
        // One message let through per block (both passes for 8 bits).
        EXPECT_EQ(pumps, f.bits == 8 ? 2 * blocks : blocks);
        // Whole seconds, truncated: for example 44 blocks at 44100 Hz give 90112 / 44100 = 2.
        const long seconds = blocks * 2048 / f.rate;
        const long size = 44 + blocks * 2048 * f.channels * f.bits / 8;
        if (f.bits == 16) {
            EXPECT_EQ(msgbuf.text(), "Play time= " + std::to_string(seconds) + " second   File size= " +
                                         std::to_string(size) + " byte");
        } else {
            // The 8-bit text begins with a pass-2 progress prefix whose middle is not fixed, so
            // only its start and end are compared.
            EXPECT_TRUE(msgbuf.text().starts_with("Pass 2 [/")) << msgbuf.text();
            EXPECT_TRUE(msgbuf.text().ends_with("]: Play time= " + std::to_string(seconds) + " second   File size= " +
                                                std::to_string(size) + " byte"))
                << msgbuf.text();
        }
    }
}

TEST(KvxWaveWriter, EightBitScalingMapsThePeakToTheFullRange) {
    struct Case {
        int peak, divisor;
    };
    // Peaks up to 128 give divisor 1, 129 to 256 give 2, and both 32767 and 32768 give 256.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{128, 1}, Case{129, 2}, Case{256, 2}, Case{32767, 256},
                         Case{32768, 256}})
        EXPECT_EQ(eightBitDivisor(c.peak), c.divisor) << c.peak;
    // A peak of 128 k maps to 255 and its negative to 0.
    for (int k : {1, 2, 5, 100, 256}) {
        // For k = 256 the peak of 32768 does not fit in int16, so the sample is clamped to 32767,
        // and that value is still expected to map to 255.
        const int d = eightBitDivisor(128 * k);
        EXPECT_EQ(toEightBit(static_cast<std::int16_t>(std::min(128 * k, 32767)), d), 255) << k;
        // The negative peak may land on 0 or 1, which leaves room for rounding. Zero must map to
        // the 8-bit midpoint 128.
        EXPECT_LE(toEightBit(static_cast<std::int16_t>(-128 * k), d), 1) << k;
        EXPECT_EQ(toEightBit(0, d), 128) << k;
    }
}

TEST(KvxWaveWriter, StopInTheSecondPassKeepsAValidFileOfTheBlocksWritten) {
    TempDir dir;
    const SongOnDisk song = writeOneNoteSong(dir.path());
    const auto wave = dir.path() / "stopped.wav";
    EngineRenderer renderer;
    MessageBuffer msgbuf;
    RecordingBoxes boxes;
    int stopFlag = 0;
    int pumps = 0;
    // The stop flag is set during the third pump. At 16 bits there is a single pass with one pump
    // per block.
    const WriterHooks hooks{{}, [&] {
                                if (++pumps == 3) stopFlag = 1;  // a stop request arrives with the third
                            }};
    EXPECT_EQ(write_wav(requestFor(song, wave, {16, 2, 0, 44100}), renderer, msgbuf, boxes, stopFlag, hooks), 0);
    // The writer clears the stop flag once it has acted on it.
    EXPECT_EQ(stopFlag, 0);
    EXPECT_TRUE(msgbuf.text().ends_with("\nWAV file is closed halfway!")) << msgbuf.text();
    // Three blocks were written before the stop took effect, and the header was updated to match
    // them.
    EXPECT_EQ(soxi("-s", wave), std::to_string(3 * 2048));
    // sox reads the whole file without error, so the header agrees with the data that is present.
    EXPECT_EQ(runTool({"sox", wave.string(), "-n", "stat"}).exitCode, 0);
}

TEST(KvxWaveWriter, StopInTheFirstPassWritesNothing) {
    TempDir dir;
    const SongOnDisk song = writeOneNoteSong(dir.path());
    const auto wave = dir.path() / "never.wav";
    EngineRenderer renderer;
    MessageBuffer msgbuf;
    RecordingBoxes boxes;
    int stopFlag = 0;
    // The first pump already asks to stop. An 8-bit file needs the first pass to finish before
    // anything is written.
    const WriterHooks hooks{{}, [&] { stopFlag = 1; }};
    EXPECT_EQ(write_wav(requestFor(song, wave, {8, 1, 4, 11025}), renderer, msgbuf, boxes, stopFlag, hooks), 1);
    EXPECT_EQ(stopFlag, 0);
    // Play time is 0 because the stop came in the first block.
    EXPECT_EQ(msgbuf.text(), "Pass 1 : Play time= 0 second\nStop converting to wave file.");
    EXPECT_FALSE(std::filesystem::exists(wave));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(KvxWaveWriter, SongThatEndsAtOnceGivesTheHeaderOnly) {
    TempDir dir;
    // With no results scripted, the first render call returns the end.
    ScriptedRenderer renderer;  // the first block already finds the end
    MessageBuffer msgbuf;
    RecordingBoxes boxes;
    int stopFlag = 0;
    WavRequest r;
    r.wave = dir.path() / "empty.wav";
    r.rateIndex = 2;
    r.bits = 16;
    // Only the rate index and bits are set; the song and pattern fields stay empty because the
    // scripted renderer does not read files.
    EXPECT_EQ(write_wav(r, renderer, msgbuf, boxes, stopFlag, {}), 0);
    EXPECT_EQ(std::filesystem::file_size(r.wave), 44u);
    EXPECT_EQ(soxi("-s", r.wave), "0");
    // The renderer is freed exactly once, even when no data blocks are written.
    EXPECT_EQ(renderer.frees, 1);
}

TEST(KvxWaveWriter, RatesWithoutAWaveOutputFailSilently) {
    TempDir dir;
    // Index 3 is refused by the writer as well as 5, 6 and the out-of-range -1, all without a
    // message box and without creating a file.
    for (int rateIndex : {3, 5, 6, -1}) {
        ScriptedRenderer renderer;
        MessageBuffer msgbuf;
        RecordingBoxes boxes;
        int stopFlag = 0;
        WavRequest r;
        r.wave = dir.path() / "x.wav";
        r.rateIndex = rateIndex;
        EXPECT_EQ(write_wav(r, renderer, msgbuf, boxes, stopFlag, {}), 1);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_FALSE(std::filesystem::exists(r.wave));
    }
}

// The writer used to report success for a file it never created: a file that cannot be created
// now fails with the write error.
TEST(KvxWaveWriter, FileThatCannotBeCreatedFails) {
    TempDir dir;
    ScriptedRenderer renderer;
    // Three scripted zero results, so rendering would continue if the file could be opened.
    renderer.results = {0, 0, 0};
    MessageBuffer msgbuf;
    RecordingBoxes boxes;
    int stopFlag = 0;
    WavRequest r;
    // The parent folder does not exist, so the file cannot be created.
    r.wave = dir.path() / "no such folder" / "x.wav";
    r.rateIndex = 0;
    r.bits = 16;
    EXPECT_EQ(write_wav(r, renderer, msgbuf, boxes, stopFlag, {}), 1);
    EXPECT_EQ(boxes.boxes, oneBox(Box{BoxIcon::None, "It failed to write out.", ""}));
    // The renderer is freed once on this failure path too.
    EXPECT_EQ(renderer.frees, 1);
}

// A write that fails half way (here: the file size limit) reports the failure, leaves the old
// file as it was and no temporary file behind.
TEST(KvxWaveWriter, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto wave = dir.path() / "old.wav";
    {
        // The inner scope closes and flushes the stream before the writer runs.
        std::ofstream(wave) << "old contents";
    }
    ScriptedRenderer renderer;
    // Because the render never ends, only the file size limit stops the write.
    renderer.endResult = 0;  // never ends by itself
    MessageBuffer msgbuf;
    RecordingBoxes boxes;
    int stopFlag = 0;
    WavRequest r;
    r.wave = wave;
    r.rateIndex = 0;
    r.bits = 16;

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored before the limit is lowered, so exceeding the limit makes the write fail
    // instead of killing the test process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // A 100000-byte limit is reached after a few 16-bit stereo blocks at rate index 0.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int result = write_wav(r, renderer, msgbuf, boxes, stopFlag, {});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes.boxes, oneBox(Box{BoxIcon::None, "It failed to write out.", ""}));
    EXPECT_EQ(testsupport::readFile(wave), "old contents");
    int entries = 0;
    // Counts the folder entries. Only old.wav may remain, which shows no temporary file is left
    // behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(KvxWaveWriter, LoaderFailureShowsItsText) {
    TempDir dir;
    ScriptedRenderer renderer;
    // The loader's error text is expected in the box unchanged.
    renderer.loadError = "Not FM data: Format Error!";
    MessageBuffer msgbuf;
    RecordingBoxes boxes;
    int stopFlag = 0;
    WavRequest r;
    r.wave = dir.path() / "x.wav";
    r.rateIndex = 0;
    EXPECT_EQ(write_wav(r, renderer, msgbuf, boxes, stopFlag, {}), 1);
    EXPECT_EQ(boxes.boxes, oneBox(Box{BoxIcon::None, "Not FM data: Format Error!", ""}));
    EXPECT_FALSE(std::filesystem::exists(r.wave));
}
