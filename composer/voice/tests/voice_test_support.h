#pragma once
// Recordings built from square waves with exact periods and lengths, a painter that records
// its calls, and a melody sung by FluidSynth from a MIDI file written with mido.

#include "composer/voice/voice_analyzer.h"
#include "platform/testing/run_tool.h"

#include <unistd.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voice_test {

namespace fs = std::filesystem;

inline constexpr int kLoud = 10000;

// A line as written: its kind byte and its lowest note (0 for none).
struct Written {
    int kindByte;
    int note;
    friend bool operator==(const Written&, const Written&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Written& w) {
    return os << "{0x" << std::hex << w.kindByte << std::dec << ", " << w.note << "}";
}

// One piece of a recording: `samples` of a square wave of `period` samples (positive half
// first), or silence when the period is 0.
struct Piece {
    std::uint32_t samples;
    std::uint32_t period = 0;
    int amplitude = kLoud;
};

inline std::vector<std::int16_t> Build(std::initializer_list<Piece> pieces) {
    std::vector<std::int16_t> out;
    for (const Piece& p : pieces)
        for (std::uint32_t i = 0; i < p.samples; ++i)
            out.push_back(static_cast<std::int16_t>(p.period == 0 ? 0 : (i % p.period < p.period / 2 ? p.amplitude : -p.amplitude)));
    return out;
}

// Whole square cycles of the given lengths, then silence.
inline std::vector<std::int16_t> Cycles(const std::vector<std::uint32_t>& lengths, std::uint32_t silence = 1000) {
    std::vector<std::int16_t> out;
    for (std::uint32_t len : lengths)
        for (std::uint32_t i = 0; i < len; ++i)
            out.push_back(static_cast<std::int16_t>(i < len / 2 ? kLoud : -kLoud));
    out.insert(out.end(), silence, 0);
    return out;
}

inline std::uint32_t Seconds(double s) { return static_cast<std::uint32_t>(s * qor::kVoiceSampleRate + 0.5); }

// An engine with a buffer of `seconds` holding `samples`.
inline qor::CVoiceAnalyzer Engine(const std::vector<std::int16_t>& samples, std::uint32_t seconds = 20,
                                  const qor::VoiceParams& params = qor::DefaultVoiceParams()) {
    qor::CVoiceAnalyzer a(params);
    a.AllocBuffer(seconds);
    a.SetRecording(samples);
    return a;
}

struct PaintCall {
    bool fill;
    int x1, y1, x2, y2;
    qor::WaveColour colour;
    friend bool operator==(const PaintCall&, const PaintCall&) = default;
};

class RecordingPainter : public qor::WavePainter {
public:
    void FillRect(int l, int t, int r, int b, qor::WaveColour c) override { calls.push_back({true, l, t, r, b, c}); }
    void Line(int x1, int y1, int x2, int y2, qor::WaveColour c) override { calls.push_back({false, x1, y1, x2, y2, c}); }
    std::vector<PaintCall> LinesOf(qor::WaveColour c) const {
        std::vector<PaintCall> out;
        for (const PaintCall& p : calls)
            if (!p.fill && p.colour == c) out.push_back(p);
        return out;
    }
    std::vector<PaintCall> calls;
};

inline bool ToolExists(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

inline constexpr const char* kPython = "/usr/bin/python3";  // Debian's, where python3-mido lives
inline constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Whether fluidsynth, its General MIDI sound font, sox and python3-mido are all there.
inline bool CanSingMelody() {
    return ToolExists(kPython) && ToolExists("/usr/bin/fluidsynth") && ToolExists("/usr/bin/sox") &&
           testsupport::runTool({kPython, "-c", "import mido"}).exitCode == 0 && fs::exists(kSoundFont);
}

// One note of the sung melody as the MIDI file has it.
struct SungNote {
    int note;
    double onset;  // seconds
    double beats;
};

// Writes the melody as a Standard MIDI File (tempo 120, program 53 "Voice Oohs") and prints
// one line per note: MIDI note, onset in seconds, length in beats.
inline constexpr const char* kMelodyScript = R"(
import sys, mido
melody = [(60, 1), (62, 1), (64, 1), (65, 1), (67, 2), (65, 1), (64, 1), (62, 1), (60, 2),
          (69, 1), (67, 1), (71, 1.5), (72, 2)]
gap = 0.3  # beats of silence at the end of every note
tpb = 480
mid = mido.MidiFile(ticks_per_beat=tpb)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=500000))
track.append(mido.Message('program_change', program=53, channel=0))
onset = 0.0
wait = 0
for note, beats in melody:
    track.append(mido.Message('note_on', note=note, velocity=100, time=wait))
    track.append(mido.Message('note_off', note=note, velocity=0, time=int((beats - gap) * tpb)))
    wait = int(gap * tpb)
    print(note, onset * 0.5, beats)
    onset += beats
track.append(mido.MetaMessage('end_of_track', time=tpb))
mid.save(sys.argv[1])
)";

// Writes the melody to `folder`/melody.mid and has FluidSynth sing it into `wave`: no reverb or
// chorus, so the recording is the voice alone, made mono 16-bit 22050 Hz by sox and peaking at
// -3 dB as a microphone level would be set. The file's notes, or which step failed.
inline std::expected<std::vector<SungNote>, std::string> SingMelody(const fs::path& folder, const fs::path& wave) {
    const auto mid = folder / "melody.mid";
    const auto rendered = folder / "rendered.wav";
    const auto truthText = testsupport::runTool({kPython, "-c", kMelodyScript, mid.string()});
    if (truthText.exitCode != 0) return std::unexpected("mido: " + truthText.err);
    std::vector<SungNote> notes;
    std::istringstream lines(truthText.out);
    for (SungNote n{}; lines >> n.note >> n.onset >> n.beats;) notes.push_back(n);
    const auto sung = testsupport::runTool({"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r",
                                            "22050", "-F", rendered.string(), kSoundFont, mid.string()});
    if (sung.exitCode != 0) return std::unexpected("fluidsynth: " + sung.err);
    const auto mono = testsupport::runTool(
        {"sox", rendered.string(), "-r", "22050", "-b", "16", "-c", "1", wave.string(), "remix", "-", "norm", "-3"});
    if (mono.exitCode != 0) return std::unexpected("sox: " + mono.err);
    return notes;
}


}  // namespace voice_test
