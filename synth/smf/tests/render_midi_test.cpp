// Converted MIDI files played by the engine into WAVE files: every note of a melody starts where
// mido's times put it, within the converter's quantisation (48 song ticks a quarter note, each
// tick 3450 / bpm tick units of 16 frames at 44100 Hz), and the converter's effect preamble
// sounds as an echo.

#include "synth/smf/tests/midi_fixtures.h"

#include "synth/engine.h"
#include "synth/tests/test_support.h"
#include "synth/tests/wave_render.h"

#include <gtest/gtest.h>

#include <sstream>

namespace synth::smf {
namespace {

using namespace synth::smf::testing;
using testsupport::runTool;
using testsupport::TempDir;

// Bursts of sound in a WAVE file, read back with Python's wave module: the first frame whose
// level (the louder side) is above `loud` after at least `quietFrames` frames below `quiet`, and
// the burst's first level.
constexpr const char* kBursts = R"PY(
import sys, wave, struct
w = wave.open(sys.argv[1])
loud, quiet_level, quiet_frames = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
n, ch = w.getnframes(), w.getnchannels()
data = struct.unpack('<%dh' % (n * ch), w.readframes(n))
quiet = 10**9
for i in range(n):
    level = max(abs(data[i * ch + c]) for c in range(ch))
    if level > loud:
        if quiet >= quiet_frames: print(i, level)
        quiet = 0
    elif level < quiet_level:
        quiet += 1
)PY";

struct Burst {
    long frame = 0;
    long level = 0;
};

std::vector<Burst> bursts(const std::filesystem::path& wave, int loud, int quiet, int quietFrames) {
    const auto found = runTool({"/usr/bin/python3", "-c", kBursts, wave.string(), std::to_string(loud), std::to_string(quiet),
                                std::to_string(quietFrames)});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    std::istringstream lines(found.out);
    std::vector<Burst> out;
    for (Burst b; lines >> b.frame >> b.level;) out.push_back(b);
    return out;
}

TEST(MidiRender, NotesStartWhereMidoTimesThem) {
    // Time base 96 at 120 bpm; onsets chosen off the song-tick grid.
    const std::vector<int> onsets{0, 101, 250, 333, 499, 640, 777, 1001};
    std::string body = "track(X('set_tempo', tempo=500000))\nt = track(M('control_change', control=7, value=127))\nnow = 0\n";
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        body += "t.append(M('note_on', note=" + std::to_string(48 + 2 * i) + ", velocity=127, time=" + std::to_string(onsets[i]) +
                " - now))\nt.append(M('note_off', note=" + std::to_string(48 + 2 * i) + ", time=40))\nnow = " +
                std::to_string(onsets[i] + 40) + "\n";
    }
    const auto c = convert(midoFile(body, 96), definitions("*pcmfile\n0 sine\n*program\n0 1 1 0 0 0\n"));
    ASSERT_TRUE(c.bytes) << c.log.text();

    TempDir dir;
    testsupport::writeBytes(dir / "song.fm", *c.bytes);
    // Envelope set 0 (the converter's 0x78 0x10): starts at full level, short release.
    auto spec = synth::testing::loopedVoice(synth::testing::sine(64, 64));
    spec.envelopeSets[0] = {0x7F, 0x5F, 0x28, 0x03, 0x00, 0x00, 0x5A, 0x5C};
    const auto voice = synth::testing::buildWideVoice(spec);
    testsupport::writeBytes(dir / "sine.kvv", voice);
    auto song = load_song(dir / "song.fm", dir.path().string(), "");
    ASSERT_TRUE(song) << song.error().message;
    Engine engine;
    ASSERT_TRUE(engine.start(*song, {0, 2, 0}));
    synth::testing::renderToWave(engine, dir / "song.wav");

    const auto found = bursts(dir / "song.wav", 150, 20, 2000);
    ASSERT_EQ(found.size(), onsets.size());
    // 3450 / 120 = 28 tick units, 448 frames a song tick; song ticks are input ticks x 48 / 96,
    // each stream within half a song tick of the input.
    constexpr double kFramesPerSongTick = 28 * 16;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double expected = onsets[i] * 48.0 / 96.0 * kFramesPerSongTick;
        EXPECT_NEAR(static_cast<double>(found[i].frame), expected, kFramesPerSongTick / 2 + 64) << "note " << i;
    }
}

// The preamble the converter writes (0x7C gain 90, feedback 0x8C, delay 250 tick units) gives
// an echo whose repeats come 4,000 frames apart at 44,100 Hz.
TEST(MidiRender, ConverterEchoRepeatsEvery4000Frames) {
    const auto c = convert(midoFile("track(M('note_on', note=36, velocity=127), M('note_off', note=36, time=4))"),
                           definitions("*pcmfile\n0 click\n*program\n0 1 1 0 0 0\n"), {90, 100, 0, 0});
    ASSERT_TRUE(c.bytes) << c.log.text();
    TempDir dir;
    testsupport::writeBytes(dir / "song.fm", *c.bytes);
    synth::testing::VoiceSpec click;
    click.samples = {20000, 0, 0, 0, 0, 0, 0, 0};
    click.oneShot = 1;
    click.envelopeSets[0] = {0x7F, 0x5F, 0x28, 0x00, 0x00, 0x00, 0x5A, 0x5C};
    testsupport::writeBytes(dir / "click.kvv", synth::testing::buildWideVoice(click));
    auto song = load_song(dir / "song.fm", dir.path().string(), "");
    ASSERT_TRUE(song) << song.error().message;
    Engine engine;
    ASSERT_TRUE(engine.start(*song, {0, 2, 1}));
    EXPECT_EQ(engine.effects().echoUnit().length, 8000);
    synth::testing::renderToWave(engine, dir / "song.wav", 20);

    const auto found = bursts(dir / "song.wav", 0, 1, 500);
    ASSERT_GE(found.size(), 4u);
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_EQ(found[i].frame - found[i - 1].frame, 4000) << i;
        EXPECT_LT(found[i].level, found[i - 1].level) << i;
    }
}

}  // namespace
}  // namespace synth::smf
