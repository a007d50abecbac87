// Takes sung by FluidSynth (General MIDI "Voice Oohs") from a MIDI file that mido writes with
// the melody's notes at the times the trainer plays them, fed to the trainer as its microphone.
#include "composer/voice/tests/vocal_practice_test_support.h"
#include "composer/voice/tests/voice_test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace qor;
using namespace practice_test;

namespace {

namespace fs = std::filesystem;

// out.mid, seconds per beat, semitones, then note:beats pairs (note 0 = a rest). Every note
// leaves the last fifth of a beat silent, as a singer breathes between notes.
constexpr const char* kTakeScript = R"(
import sys, mido
out, spb, shift = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
tpb = 480
mid = mido.MidiFile(ticks_per_beat=tpb)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=int(spb * 1000000)))
track.append(mido.Message('program_change', program=53, channel=0))
wait = 0
for pair in sys.argv[4:]:
    note, beats = pair.split(':')
    note, ticks = int(note), int(float(beats) * tpb)
    if note == 0:
        wait += ticks
        continue
    gap = tpb // 5
    track.append(mido.Message('note_on', note=note + shift, velocity=100, time=wait))
    track.append(mido.Message('note_off', note=note + shift, velocity=0, time=ticks - gap))
    wait = gap
track.append(mido.MetaMessage('end_of_track', time=wait + tpb))
mid.save(out)
)";

// C D E F | G(half) E rest | D C C(half): 12 beats, 6 s at tempo 120.
std::vector<LineRecord> Melody() {
    return {Line(kQuarterNote, {60}), Line(kQuarterNote, {62}), Line(kQuarterNote, {64}), Line(kQuarterNote, {65}),
            Line(kBarLine),           Line(kHalfNote, {67}),    Line(kQuarterNote, {64}), Line(kQuarterRest),
            Line(kBarLineEndsRow),    Line(kQuarterNote, {62}), Line(kQuarterNote, {60}), Line(kHalfNote, {60})};
}

double Beats(const LineRecord& l) {
    switch (LineKindOf(l)) {
    case kHalfNote: case kHalfRest: return 2;
    case kQuarterNote: case kQuarterRest: return 1;
    default: return 0;
    }
}

class QorVocalPracticeRealTake : public PracticeFixture {
public:
    // The melody sung at `speed` percent, `shift` semitones off, into a WAVE file.
    std::expected<fs::path, std::string> Sing(int speed, int shift) {
        const auto mid = dir / "take.mid";
        const auto rendered = dir / "rendered.wav";
        const auto wave = dir / ("take" + std::to_string(speed) + "_" + std::to_string(shift) + ".wav");
        std::vector<std::string> argv = {voice_test::kPython, "-c", kTakeScript, mid.string(),
                                         std::to_string(0.5 * 100 / speed), std::to_string(shift)};
        for (const LineRecord& l : Melody())
            if (Beats(l) > 0) argv.push_back(std::to_string(NotesOf(l).empty() ? 0 : NotesOf(l).front()) + ":" + std::to_string(Beats(l)));
        const auto script = testsupport::runTool(argv);
        if (script.exitCode != 0) return std::unexpected("mido: " + script.err);
        const auto sung = testsupport::runTool({"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r",
                                                "22050", "-F", rendered.string(), voice_test::kSoundFont, mid.string()});
        if (sung.exitCode != 0) return std::unexpected("fluidsynth: " + sung.err);
        const auto mono = testsupport::runTool(
            {"sox", rendered.string(), "-r", "22050", "-b", "16", "-c", "1", wave.string(), "remix", "-", "norm", "-3"});
        if (mono.exitCode != 0) return std::unexpected("sox: " + mono.err);
        return wave;
    }

    // One take at `speed`; the note lines marked right and the note lines in all.
    std::pair<int, int> TakeAt(int speed, int shift) {
        const auto wave = Sing(speed, shift);
        if (!wave) {
            ADD_FAILURE() << wave.error();
            return {0, 0};
        }
        MicrophoneFile(*wave);
        host.choice.speed = speed;
        played.clear();
        RecAndCountDown();
        EXPECT_EQ(practice->GetState(), kPracticeRecording);
        EXPECT_EQ(RunUntilMessage(), WM_PLAYEND);
        EXPECT_TRUE(Next(kMmWimData));
        int right = 0, notes = 0;
        const auto marks = practice->Marks();
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (!IsNoteLine(practice->Melody().lines[i])) continue;
            ++notes;
            right += marks[i];
        }
        return {right, notes};
    }
};

}  // namespace

TEST_F(QorVocalPracticeRealTake, AMelodySungByFluidSynthIsRightOnEveryNoteLine) {
    if (!voice_test::CanSingMelody()) GTEST_SKIP() << "needs fluidsynth, timgm6mb-soundfont, sox and python3-mido";
    Open(Melody());

    const auto [right, notes] = TakeAt(100, 0);
    EXPECT_EQ(notes, 9);
    EXPECT_EQ(right, notes);
    EXPECT_EQ(std::count(played.begin(), played.end(), "pinpon.wav"), 1);
    EXPECT_EQ(practice->Score().Correct(), 1);

    std::cout << "Lines marked right (FluidSynth take):";
    for (int speed : {50, 100, 200}) {
        const auto [r, n] = TakeAt(speed, 0);
        std::cout << " speed " << speed << "%: " << r << "/" << n;
        EXPECT_EQ(r, n) << "speed " << speed;
    }
    std::cout << "\n";
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(QorVocalPracticeRealTake, TheSameTakeAnOctaveOffIsWrongOnEveryLine) {
    if (!voice_test::CanSingMelody()) GTEST_SKIP() << "needs fluidsynth, timgm6mb-soundfont, sox and python3-mido";
    Open(Melody());
    for (int shift : {12, -12}) {
        const auto [right, notes] = TakeAt(100, shift);
        EXPECT_EQ(notes, 9);
        EXPECT_EQ(right, 0) << "shift " << shift;
        EXPECT_EQ(std::count(played.begin(), played.end(), "buu.wav"), 1);
    }
}
