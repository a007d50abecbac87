#pragma once
// The voice analysis engine of the humming tool, the do detection, the voice settings and the
// singing trainers. It keeps one recording (16-bit mono samples at 22050 Hz), cuts it into
// sounds by amplitude, finds each sound's pitch from a histogram of periods between upward
// zero crossings, gives the sounds MIDI notes and note values, and writes them as line records.
//
// The engine owns the sample buffer; a recorder fills RecordingBuffer() and then calls
// SetDataLength() with the bytes it delivered (tests and tools use SetRecording()).
// Sample positions are indices into the recording (u32). Nothing here reports an error: a range
// without a sound or a pitch simply yields no note.
//
// One thread at a time; the analysis is synchronous.

#include "composer/document/line_record.h"
#include "composer/voice/voice_params.h"
#include "composer/voice/wave_painter.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qor {

inline constexpr std::uint32_t kVoiceSampleRate = 22050;      // samples per second
inline constexpr std::uint32_t kVoiceBytesPerSecond = 44100;  // 16-bit mono
inline constexpr int kMaxDetectedSounds = 50;   // sounds one analysis keeps; later ones are lost
// Entries of the note and boundary tables: a sung melody of up to 64 lines writes one per line.
inline constexpr int kVoiceTableEntries = 64;
inline constexpr int kPeriodHistogramPairs = 100;  // distinct periods one sound may show
// 50 ms: a remainder this short is dropped, a gap this short belongs to the note before it.
inline constexpr std::uint32_t kShortestPieceSamples = 1102;
// 50 ms of recording in bytes, dropped from the end of the short test recordings.
inline constexpr std::uint32_t kRecordingTailBytes = 2205;

inline constexpr int kMelodyMode = 1;  // any other detection mode is rhythm
inline constexpr int kRhythmMode = 0;

struct DetectedNote {
    std::uint16_t frequency;   // Hz, 0 = no pitch
    std::uint32_t duration;    // ms from this sound's start to the next sound's start
    std::uint32_t start;       // sample positions in the recording
    std::uint32_t end;
    std::uint32_t nextStart;   // where the next sound starts, or where the scan stopped
    std::uint8_t lengthCode;   // line kind byte from QuantiseNotes, 0 until quantised
    std::uint8_t note;         // MIDI note from NormaliseOctave
};

struct PitchResult {
    std::uint16_t frequency;   // Hz, 0 = no pitch found
    std::uint32_t duration;    // ms, (next start - start) x 1000 / 22050
    std::uint32_t start;       // sample position relative to the first sample analysed
};

struct PeriodCount {
    std::uint32_t period;  // samples
    std::uint32_t count;   // 0 = pair unused
};
using PeriodHistogram = std::array<PeriodCount, kPeriodHistogramPairs>;

// The recorded byte count less the last 50 ms; 0 for a recording no longer than that.
constexpr std::uint32_t RecordingBytesWithoutTail(std::uint32_t recordedBytes) {
    return recordedBytes > kRecordingTailBytes ? recordedBytes - kRecordingTailBytes : 0;
}

// trunc(1.05946309 ^ (note - 69) x 440 + 0.5) Hz (the constant is the composer's, slightly
// off the exact twelfth root of two).
std::uint32_t NoteToFrequency(int note);

// The MIDI note of a frequency: the semitone below, or the one above once the frequency reaches
// `approximationPoint` tenths of a semitone above the lower one. 0 Hz gives 0.
int FrequencyToNote(std::uint32_t hz, int approximationPoint);

// Note value of a duration at a tempo (beat = 60000 / tempo ms): a kind byte, kind code in bits
// 0-3 and dots in bits 6-7. Durations of at most beat / 16 get a thirty-second note. A tempo of
// 0 counts as 1.
std::uint8_t QuantiseLength(std::uint32_t ms, std::uint16_t tempo);

class CVoiceAnalyzer {
public:
    explicit CVoiceAnalyzer(const VoiceParams& params = DefaultVoiceParams());

    // --- The recording ---------------------------------------------------------------------
    // A zeroed buffer of `seconds` x 22050 samples; the tables are emptied. When memory runs
    // out the buffer stays unallocated and IsBufferReady() is false.
    void AllocBuffer(std::uint32_t seconds);
    void FreeBuffer();
    bool IsBufferReady() const { return ready_; }
    std::uint32_t GetSampleCount() const { return recordedSamples_; }
    // Stores the recorded length (bytes / 2 samples, at most the buffer) and returns the samples.
    std::uint32_t SetDataLength(std::uint32_t bytes);
    // The whole buffer, for a recorder to fill from its start.
    std::span<std::int16_t> RecordingBuffer() { return buffer_; }
    // The recorded samples.
    std::span<const std::int16_t> Recording() const {
        return std::span<const std::int16_t>(buffer_).first(recordedSamples_);
    }
    // Copies samples to the start of the buffer (as many as fit) and sets the recorded length
    // to them; returns the samples taken.
    std::uint32_t SetRecording(std::span<const std::int16_t> samples);

    // --- Parameters --------------------------------------------------------------------------
    // Held within the settings dialog's ranges.
    void SetVoiceParams(const VoiceParams& params);
    VoiceParams GetVoiceParams() const { return params_; }
    void SetDetectMode(int mode) { mode_ = mode; }   // kMelodyMode (default) or rhythm
    int GetDetectMode() const { return mode_; }

    // --- Results -----------------------------------------------------------------------------
    std::span<const DetectedNote> GetDetectedNotes() const {
        return std::span<const DetectedNote>(notes_).first(static_cast<std::size_t>(noteCount_));
    }
    int GetNoteCount() const { return noteCount_; }
    int GetDetectedCount() const { return noteCount_; }
    // Sample positions where the detected sounds' successors start (drawn as boundaries).
    std::span<const std::uint32_t> GetBoundaries() const {
        return std::span<const std::uint32_t>(boundaries_).first(static_cast<std::size_t>(boundaryCount_));
    }
    int FrequencyToNote(std::uint32_t hz) const;

    // --- Detection ---------------------------------------------------------------------------
    // Cuts the whole recording into up to 50 sounds with their pitches; returns the last scan
    // position.
    std::uint32_t DetectNotes();
    // Re-detects with the ranges [0, list[0]), [list[i-1], list[i]) ...; the list is ascending.
    // The boundary table is kept.
    void DetectNotesAt(std::span<const std::uint32_t> list);
    std::uint32_t AnalyseFirst(PitchResult& result);
    std::uint32_t AnalyseNext(PitchResult& result);
    // Analyses the first sound of the recording's samples from..to (positions relative to from).
    void AnalyseRange(std::uint32_t from, std::uint32_t to, PitchResult& result);
    // Analyses the first sound of `samples`; returns the position after it (one past the next
    // sound's start), or the sample count when there is no sound.
    std::uint32_t AnalyseSound(std::span<const std::int16_t> samples, PitchResult& result);

    // Steps of one sound's analysis (positions relative to `samples`).
    bool FindSoundSegment(std::span<const std::int16_t> samples);
    void FindPeaks(std::span<const std::int16_t> samples);
    bool DetectPeriod(std::span<const std::int16_t> samples);
    std::uint32_t CollectPeriods(std::span<const std::int16_t> samples, std::uint32_t from,
                                 std::uint32_t to, PeriodHistogram& histogram) const;
    std::uint32_t SkipToNextCycle(std::span<const std::int16_t> samples, std::uint32_t position,
                                  std::uint32_t to) const;
    // Set by the steps above.
    std::uint32_t SoundStart() const { return start_; }
    std::uint32_t SoundEnd() const { return end_; }
    std::uint32_t NextSoundStart() const { return nextStart_; }
    std::int32_t SmallestSample() const { return smallest_; }
    std::uint32_t Period() const { return period_; }

    // --- Music -------------------------------------------------------------------------------
    // Gives every sound its note; with normalise the most frequent octave becomes notes 60..71
    // and every note is held within 24..95.
    void NormaliseOctave(bool normalise);
    void QuantiseNotes(std::uint16_t tempo);
    void AnalyseRecording(std::uint16_t tempo, bool normalise);
    // Re-detects with the detected boundaries and the user's marks, then normalises and
    // quantises. Nothing happens when 50 sounds are detected already.
    void AddBoundaries(std::uint16_t tempo, std::span<const std::uint32_t> marks);

    // Writing line records. lines[0] is the template: its tempo measures the result, and every
    // written line keeps all its fields but the kind byte and the note set. Writing stops when
    // `lines` is full. Results are the number of lines written.
    int NotesToLines(std::span<LineRecord> lines);
    int AnalyseToLines(std::span<LineRecord> lines);
    int AddBoundariesToLines(std::span<const std::uint32_t> marks, std::span<LineRecord> lines);
    // True when the last of the three calls above filled `lines` and had more to write (the
    // transcription was cut short).
    bool WereLinesCut() const { return linesCut_; }
    // Shares the recording out over the musical lines in proportion to their lengths and gives
    // each note line the pitch of its share (a rest of the same value when it has none).
    void MelodyToLines(std::span<LineRecord> lines);

    // --- Drawing -----------------------------------------------------------------------------
    void DrawWave(WavePainter& painter, WaveRect rect);
    void DrawBoundaries(WavePainter& painter, WaveRect rect) const;
    // Samples per pixel column of the last DrawWave; 0 when it drew no wave.
    std::uint32_t GetSamplesPerPixel() const { return samplesPerPixel_; }

private:
    void ClearTables();
    void AppendNote(const DetectedNote& note);
    std::uint32_t RiseSamples() const;
    std::uint32_t FallSamples() const;

    std::vector<std::int16_t> buffer_;
    std::uint32_t recordedSamples_ = 0;
    bool ready_ = false;

    std::int32_t smallest_ = 0;       // smallest sample of the current sound
    int noteCount_ = 0;
    std::uint32_t start_ = 0;         // current sound, relative to the samples analysed
    std::uint32_t end_ = 0;
    std::uint32_t nextStart_ = 0;
    std::uint32_t period_ = 0;        // samples
    std::uint32_t scanPosition_ = 0;  // where the next pass of DetectNotes starts
    std::uint32_t samplesPerPixel_ = 0;
    bool linesCut_ = false;           // the last line writing ran out of room
    VoiceParams params_;
    int mode_ = kMelodyMode;
    std::array<DetectedNote, kVoiceTableEntries> notes_{};
    std::array<std::uint32_t, kVoiceTableEntries> boundaries_{};
    int boundaryCount_ = 0;
};

}  // namespace qor
