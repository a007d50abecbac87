// Compiled MML played by the engine into WAVE files: notes, loops, phrases and synchronised parts
// land at the pitches and times the text asks for, measured by sox.

#include "synth/mml/mml_compiler.h"

#include "synth/engine.h"
#include "synth/song_loader.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/tests/sox_stat.h"
#include "synth/tests/test_support.h"
#include "synth/tests/wave_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace synth::mml {
namespace {

using namespace synth::testing;
using testsupport::runTool;
using testsupport::TempDir;

// A sine of 64 samples a period recorded at 44100 Hz: note 36 (o4 c) sounds at 689.06 Hz.
constexpr double kC4 = 44100.0 / 64;
double note(int semitonesAboveC4) { return kC4 * std::pow(2.0, semitonesAboveC4 / 12.0); }
// T120,192: 165600 / (120 x 48) = 28 tick units, 448 frames a tick at 44100 Hz.
constexpr double kTick = 448.0 / 44100;

struct Rendered {
    std::filesystem::path wave;
    std::size_t frames = 0;
};

// Compiles `mml` through the files, loads the song with the sine voice "sine" and renders it.
Rendered render(const TempDir& dir, const std::string& mml) {
    {
        std::ofstream(dir.path() / "song.mml", std::ios::binary) << mml;
        const auto voice = buildWideVoice(loopedVoice(sine(64, 64)));
        std::ofstream(dir.path() / "sine.kvv", std::ios::binary)
            .write(reinterpret_cast<const char*>(voice.data()), static_cast<std::streamsize>(voice.size()));
    }
    MessageBuffer msgbuf;
    const std::string mmlPath = (dir.path() / "song.mml").string();
    EXPECT_EQ(compile_mml(mmlPath, (dir.path() / "kvx.cfg").string(), msgbuf), 0) << msgbuf.text();
    auto song = load_song(songPathFor(mmlPath), dir.path().string(), "");
    EXPECT_TRUE(song) << (song ? "" : song.error().message);
    if (!song) return {};
    Engine engine;
    EXPECT_TRUE(engine.start(*song, {0, 1, 0}));
    Rendered rendered{dir.path() / "song.wav", 0};
    rendered.frames = renderToWave(engine, rendered.wave);
    return rendered;
}

double pitchAt(const Rendered& r, double startTick, double lengthTicks) {
    return soxStat(soxStatText(r.wave.string(), startTick * kTick, lengthTicks * kTick), "Rough\\s+frequency");
}
double levelAt(const Rendered& r, double startTick, double lengthTicks) {
    return soxStat(soxStatText(r.wave.string(), startTick * kTick, lengthTicks * kTick), "Maximum amplitude");
}

// Each expected note: the tick it starts at, 24 ticks long, and its pitch.
void expectNotes(const Rendered& r, const std::vector<std::pair<int, double>>& notes) {
    for (const auto& [tick, hz] : notes) EXPECT_NEAR(pitchAt(r, tick + 4, 16), hz, hz * 0.02) << "note at tick " << tick;
}

TEST(MmlRenderedSong, NotesHaveTheirPitchesAndTimes) {
    TempDir dir;
    const auto r = render(dir, "T120,192\r\nV0,sine\r\nA o4 c8 d8 e8 > c8\r\n");
    expectNotes(r, {{0, note(0)}, {24, note(2)}, {48, note(4)}, {72, note(12)}});
    // The song lasts 96 ticks; the block in which it ends is not written.
    EXPECT_EQ(r.frames, (96 * 448 - 1) / 2048 * 2048);
    EXPECT_EQ(runTool({"soxi", "-s", r.wave.string()}).out, std::to_string(r.frames) + "\n");
}

TEST(MmlRenderedSong, LoopsAndPhrasesRepeatTheirNotes) {
    TempDir dir;
    // c d c d c, then the phrase e f played where it stands and once more by U.
    const auto r = render(dir, "T120,192\r\nV0,sine\r\nA o4 [c8 : d8]3 S e8 f8 T U\r\n");
    expectNotes(r, {{0, note(0)},
                    {24, note(2)},
                    {48, note(0)},
                    {72, note(2)},
                    {96, note(0)},
                    {120, note(4)},
                    {144, note(5)},
                    {168, note(4)},
                    {192, note(5)}});
    EXPECT_EQ(r.frames, (216 * 448 - 1) / 2048 * 2048);
}

TEST(MmlRenderedSong, WaitingPartResumesWhenTheOtherPartSends) {
    TempDir dir;
    // 0A plays c, waits for 0B, which rests a half note (96 ticks) and then sends: the d of 0A
    // starts at tick 96 instead of 48.
    const auto r = render(dir, "T120,192\r\nV0,sine\r\nA o4 Q24 c4 w d4\r\nB r2 s A\r\n");
    EXPECT_NEAR(pitchAt(r, 4, 30), note(0), note(0) * 0.02);
    EXPECT_LT(levelAt(r, 66, 28), 0.001);  // the gap 0B fills in (after the c's release)
    EXPECT_NEAR(pitchAt(r, 100, 30), note(2), note(2) * 0.02);
    EXPECT_EQ(r.frames, (144 * 448 - 1) / 2048 * 2048);
}

}  // namespace
}  // namespace synth::mml
