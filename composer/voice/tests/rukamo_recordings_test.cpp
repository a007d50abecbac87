// A melody written as a Standard MIDI File with mido and sung by FluidSynth is the microphone
// of the humming tool: the transcription, handed to a song part, holds the file's notes.
#include "composer/document/qor_doc.h"
#include "composer/voice/tests/rukamo_test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace qor;
using namespace rukamo_test;
using voice_test::CanSingMelody;
using voice_test::SingMelody;
using voice_test::SungNote;

namespace {

class QorRukamoRealRecording : public RukamoFixture {};

}  // namespace

TEST_F(QorRukamoRealRecording, AMelodySungByFluidSynthEndsAsTheMidiFilesNotesInTheSongPart) {
    if (!CanSingMelody()) GTEST_SKIP() << "needs fluidsynth, timgm6mb-soundfont, sox and python3-mido";
    const auto wav = dir / "microphone.wav";
    const auto melody = SingMelody(dir.path(), wav);
    ASSERT_TRUE(melody.has_value()) << melody.error();
    const std::vector<SungNote>& truth = *melody;
    ASSERT_EQ(truth.size(), 13u);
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
    for (const SungNote& t : truth) wantNotes.push_back(t.note);
    std::cout << "FluidSynth melody through the humming tool: " << result.size() << " lines\n";
    EXPECT_EQ(sung, wantNotes);
    // Each note lasts to the next one's start: the file's note values (the last one has no
    // next note, so its length is whatever the recording's end leaves).
    for (std::size_t i = 0; i + 1 < std::min(result.size(), truth.size()); ++i) {
        const double beats = truth[i].beats;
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
