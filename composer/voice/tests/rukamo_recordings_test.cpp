// A melody written as a Standard MIDI File with mido and sung by FluidSynth is the microphone
// of the humming tool: the transcription, handed to a song part, holds the file's notes.
#include "composer/document/qor_doc.h"
#include "composer/voice/tests/rukamo_test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace qor;
using namespace rukamo_test;
using voice_test::RunTool;
using voice_test::ToolExists;

namespace {

const char* const kPython = "/usr/bin/python3";  // Debian's, where python3-mido lives
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The melody at tempo 120 with program 53 ("Voice Oohs"), a rest of 0.3 beats at the end of
// every note; prints one line per note: MIDI note and length in beats.
const char* const kMelodyScript = R"(
import sys, mido
melody = [(60, 1), (62, 1), (64, 1), (65, 1), (67, 2), (65, 1), (64, 1), (62, 1), (60, 2),
          (69, 1), (67, 1), (71, 1.5), (72, 2)]
gap = 0.3
tpb = 480
mid = mido.MidiFile(ticks_per_beat=tpb)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=500000))
track.append(mido.Message('program_change', program=53, channel=0))
wait = 0
for note, beats in melody:
    track.append(mido.Message('note_on', note=note, velocity=100, time=wait))
    track.append(mido.Message('note_off', note=note, velocity=0, time=int((beats - gap) * tpb)))
    wait = int(gap * tpb)
    print(note, beats)
track.append(mido.MetaMessage('end_of_track', time=tpb))
mid.save(sys.argv[1])
)";

class QorRukamoRealRecording : public RukamoFixture {};

}  // namespace

TEST_F(QorRukamoRealRecording, AMelodySungByFluidSynthEndsAsTheMidiFilesNotesInTheSongPart) {
    if (!ToolExists(kPython) || !ToolExists("/usr/bin/fluidsynth") || !ToolExists("/usr/bin/sox") ||
        RunTool({kPython, "-c", "import mido"}).status != 0 || !std::filesystem::exists(kSoundFont))
        GTEST_SKIP() << "needs fluidsynth, timgm6mb-soundfont, sox and python3-mido";
    const auto mid = dir / "melody.mid";
    const auto rendered = dir / "rendered.wav";
    const auto wav = dir / "microphone.wav";
    const auto truthText = RunTool({kPython, "-c", kMelodyScript, mid.string()});
    ASSERT_EQ(truthText.status, 0);
    std::vector<std::pair<int, double>> truth;
    std::istringstream lines(truthText.out);
    for (std::pair<int, double> t; lines >> t.first >> t.second;) truth.push_back(t);
    ASSERT_EQ(truth.size(), 13u);
    // No reverb or chorus; a mono recording at the voice format, peaking at -3 dB.
    ASSERT_EQ(RunTool({"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r", "22050", "-F",
                       rendered.string(), kSoundFont, mid.string()})
                  .status,
              0);
    ASSERT_EQ(RunTool({"sox", rendered.string(), "-r", "22050", "-b", "16", "-c", "1", wav.string(), "remix", "-",
                       "norm", "-3"})
                  .status,
              0);
    platform::audio::setInputOverride(platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));

    // A melody part at the file's tempo, as the score view's document has it.
    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    const std::vector<LineRecord> before = {Line(kWholeRest), Line(kBarLine)};
    ASSERT_TRUE(doc.InsertLines(0, before.data(), 2));
    Open({}, doc.GetSettings());
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    ASSERT_EQ(tool.GetState(), kRukamoIdle);

    const auto result = tool.Result().Lines();
    std::vector<int> sung, wantNotes;
    for (const LineRecord& l : result) sung.push_back(NotesOf(l).empty() ? 0 : NotesOf(l).front());
    for (const auto& t : truth) wantNotes.push_back(t.first);
    std::cout << "FluidSynth melody through the humming tool: " << result.size() << " lines\n";
    EXPECT_EQ(sung, wantNotes);
    // Each note lasts to the next one's start: the file's note values (the last one has no
    // next note, so its length is whatever the recording's end leaves).
    for (std::size_t i = 0; i + 1 < std::min(result.size(), truth.size()); ++i) {
        const double beats = truth[i].second;
        const int want = beats == 2 ? kHalfNote : beats == 1.5 ? (kQuarterNote | kDotted) : kQuarterNote;
        EXPECT_EQ(result[i].kindDots, want) << "line " << i;
    }

    // Handed to the song part after its bar line, the lines follow it unchanged.
    ASSERT_TRUE(doc.InsertLines(2, tool.ResultLines(), tool.ResultCount()));
    ASSERT_EQ(doc.GetLineCount(), 2 + tool.ResultCount());
    for (int i = 0; i < tool.ResultCount(); ++i) {
        const LineRecord l = doc.GetLine(2 + i);
        EXPECT_EQ(NotesOf(l), std::vector<int>{wantNotes[static_cast<std::size_t>(i)]}) << "song line " << 2 + i;
        EXPECT_EQ(l.tempo, 120);
    }
}
