// Recordings made by real tools go through the analysis: tones from sox, and a melody sung by
// FluidSynth's "Voice Oohs" from a Standard MIDI File written with mido (the file is the truth).
#include "composer/document/midi_helpers.h"
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/voice_analyzer.h"
#include "platform/audio/wave_file.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace qor;
using testsupport::runTool;
using testsupport::TempDir;
using voice_test::CanSingMelody;
using voice_test::SingMelody;
using voice_test::SungNote;
using voice_test::ToolExists;

namespace {

// 16-bit mono 22050 Hz samples of a WAVE file; fails the test on any other format.
std::vector<std::int16_t> LoadRecording(const std::filesystem::path& path) {
    auto wave = platform::audio::readWaveFile(path);
    EXPECT_TRUE(wave.has_value()) << path;
    if (!wave) return {};
    EXPECT_EQ(wave->format, (platform::audio::PcmFormat{22050, 1, 16}));
    std::vector<std::int16_t> out(wave->samples.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(wave->samples[2 * i] | (wave->samples[2 * i + 1] << 8));
    return out;
}

struct Heard {
    int note;
    double onset;  // seconds
};

std::vector<Heard> Analyse(const std::vector<std::int16_t>& samples, bool normalise, CVoiceAnalyzer& a) {
    a.AllocBuffer(16);
    EXPECT_LE(samples.size(), a.RecordingBuffer().size());
    a.SetRecording(samples);
    a.AnalyseRecording(120, normalise);
    std::vector<Heard> out;
    for (const DetectedNote& n : a.GetDetectedNotes()) out.push_back({n.note, n.start / double(kVoiceSampleRate)});
    return out;
}

struct ToneCase {
    const char* name;
    std::vector<std::string> synth;  // sox arguments after the output file
    bool normalise;
    std::vector<Heard> want;
};

}  // namespace

TEST(QorVoiceRealRecordings, SoxTonesComeOutAsTheirNotes) {
    if (!ToolExists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    const std::vector<ToneCase> cases = {
        {"sines with silences",
         {"synth", "0.5", "sine", "440", ":", "synth", "0.3", "sine", "0", ":", "synth", "0.5", "sine", "523.25", ":",
          "synth", "0.25", "sine", "0", ":", "synth", "1.0", "sine", "261.63", ":", "synth", "0.2", "sine", "0"},
         false,
         {{69, 0.0}, {72, 0.8}, {60, 1.55}}},
        {"a low voice's waves, normalised up two octaves",
         {"synth", "0.2", "sine", "0", ":", "synth", "0.4", "sawtooth", "87.31", ":", "synth", "0.2", "sine", "0", ":",
          "synth", "0.4", "triangle", "98", ":", "synth", "0.2", "sine", "0", ":", "synth", "0.4", "square", "110", ":",
          "synth", "0.2", "sine", "0"},
         true,
         {{65, 0.2}, {67, 0.8}, {69, 1.4}}},
        {"high and low in the range",
         {"synth", "0.5", "sine", "1479.98", ":", "synth", "0.3", "sine", "0", ":", "synth", "0.5", "sine", "41.2", ":",
          "synth", "0.3", "sine", "0"},
         false,
         {{90, 0.0}, {28, 0.8}}},
        // Periods are whole samples: A6 (12.5 samples) is heard as 22050 / 13 = 1696 Hz, a
        // semitone flat.
        {"A6 loses a semitone", {"synth", "0.5", "sine", "1760"}, false, {{92, 0.0}}},
        {"below the noise level", {"synth", "1", "sine", "440", "vol", "0.05"}, false, {}},
    };
    TempDir dir;
    for (const ToneCase& c : cases) {
        const auto wav = dir / "tones.wav";
        std::vector<std::string> argv = {"sox", "-n", "-r", "22050", "-b", "16", "-c", "1", wav.string()};
        argv.insert(argv.end(), c.synth.begin(), c.synth.end());
        ASSERT_EQ(runTool(argv).exitCode, 0) << c.name;
        CVoiceAnalyzer a;
        const auto heard = Analyse(LoadRecording(wav), c.normalise, a);
        ASSERT_EQ(heard.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].note, c.want[i].note) << c.name << " #" << i;
            EXPECT_NEAR(heard[i].onset, c.want[i].onset, 0.05) << c.name << " #" << i;
        }
    }
}

TEST(QorVoiceRealRecordings, AMelodySungByFluidSynthComesOutAsTheMidiFilesNotes) {
    if (!CanSingMelody()) GTEST_SKIP() << "needs fluidsynth, timgm6mb-soundfont, sox and python3-mido";
    TempDir dir;
    const auto wav = dir / "melody.wav";
    const auto melody = SingMelody(dir.path(), wav);
    ASSERT_TRUE(melody.has_value()) << melody.error();
    const std::vector<SungNote>& truth = *melody;
    ASSERT_EQ(truth.size(), 13u);

    CVoiceAnalyzer a;
    const auto heard = Analyse(LoadRecording(wav), false, a);
    // Note accuracy: a note is right when its onset is within 50 ms and its pitch within a
    // semitone of the file's; here every one must also be the exact note.
    std::size_t right = 0;
    for (const SungNote& t : truth)
        for (const Heard& h : heard)
            if (std::abs(h.onset - t.onset) <= 0.05 && std::abs(h.note - t.note) <= 1) {
                ++right;
                EXPECT_EQ(h.note, t.note) << "at " << t.onset << " s";
                break;
            }
    std::cout << "FluidSynth melody: " << right << " of " << truth.size() << " notes right, " << heard.size()
              << " detected\n";
    EXPECT_EQ(right, truth.size());
    EXPECT_EQ(heard.size(), truth.size());

    // Lengths from one sound's start to the next at the file's tempo are the file's note values.
    const auto notes = a.GetDetectedNotes();
    for (std::size_t i = 0; i + 1 < std::min(notes.size(), truth.size()); ++i) {
        const int want = truth[i].beats == 2 ? kHalfNote : truth[i].beats == 1.5 ? (kQuarterNote | kDotted) : kQuarterNote;
        EXPECT_EQ(notes[i].lengthCode, want) << "note " << i;
    }

    // As line records: the notes come out in order (a long note may take two lines; the
    // melody never repeats a note, so neighbours of one pitch are one note).
    std::vector<LineRecord> out(100);
    for (LineRecord& l : out) InitLine(l, DefaultSongSettings());
    const int n = a.AnalyseToLines(out);
    std::vector<int> sung;
    for (const LineRecord& l : std::span(out).first(static_cast<std::size_t>(n))) {
        if (!IsNoteLine(l)) continue;
        const int note = NoteSetNext(l.notes, 0);
        if (sung.empty() || sung.back() != note) sung.push_back(note);
    }
    std::vector<int> want;
    for (const SungNote& t : truth) want.push_back(t.note);
    EXPECT_EQ(sung, want);
}
