// From detected sounds to music: notes and octaves, note values, line records, the wave picture.
#include "composer/document/midi_helpers.h"
#include "composer/voice/voice_analyzer.h"

#include <algorithm>

namespace qor {

namespace {

// A row picks its note value once the measured length exceeds beat × numerator / denominator
// milliseconds.
struct LengthRow {
    std::uint32_t numerator, denominator;  // threshold = beat x numerator / denominator
    std::uint8_t kindByte;
};

// Each class reaches from its note value's midpoint towards the next longer value.
constexpr LengthRow kLengthRows[] = {
    {15, 4, kWholeNote},
    {13, 4, kHalfNote | kDoubleDotted},
    {11, 4, kHalfNote | kDotted},
    {15, 8, kHalfNote},
    {13, 8, kQuarterNote | kDoubleDotted},
    {11, 8, kQuarterNote | kDotted},
    {15, 16, kQuarterNote},
    {13, 16, kEighthNote | kDoubleDotted},
    {11, 16, kEighthNote | kDotted},
    {7, 16, kEighthNote},
    {5, 16, kSixteenthNote | kDotted},
    {3, 16, kSixteenthNote},
    {1, 16, kThirtySecondNote},
};

// Bits 4 to 7 pass unchanged, and the field under kKindMask is raised by 6 to give the rest's
// kind.
std::uint8_t RestOf(std::uint8_t kindByte) {
    return static_cast<std::uint8_t>((kindByte & 0xF0) | ((kindByte & kKindMask) + 6));
}

std::uint32_t MsOf(std::uint64_t samples) {
    return static_cast<std::uint32_t>(samples * 1000 / kVoiceSampleRate);
}

NoteSet EmptySet() {
    NoteSet s{};
    NoteSetClear(s);
    return s;
}

NoteSet SetOf(int note) {
    NoteSet s = EmptySet();
    NoteSetAdd(note, s);
    return s;
}

// Writes lines at the next positions of a caller's buffer, only their kind byte and note set.
class LineWriter {
public:
    explicit LineWriter(std::span<LineRecord> lines) : lines_(lines) {}
    void Write(std::uint8_t kindByte, const NoteSet& notes) {
        if (written_ >= lines_.size()) {  // the buffer is full: the rest is dropped
            cut_ = true;
            return;
        }
        lines_[written_].kindDots = kindByte;
        lines_[written_].notes = notes;
        ++written_;
    }
    // `samples` as whole notes or rests of `whole` samples each, then one quantised remainder
    // when more than 50 ms is left.
    void WriteSpan(std::uint32_t samples, std::uint32_t whole, std::uint16_t tempo, bool rest,
                   const NoteSet& notes) {
        // For example, 2.5 wholes' worth of samples gives two whole notes or rests, then the
        // half-whole remainder quantised at `tempo`. A remainder of kShortestPieceSamples or less
        // writes nothing.
        for (std::uint32_t k = samples / whole; k > 0; --k) Write(rest ? kWholeRest : kWholeNote, notes);
        const std::uint32_t remainder = samples % whole;
        if (remainder > kShortestPieceSamples) {
            const std::uint8_t c = QuantiseLength(MsOf(remainder), tempo);
            Write(rest ? RestOf(c) : c, notes);
        }
    }
    int Count() const { return static_cast<int>(written_); }
    bool Cut() const { return cut_; }

private:
    std::span<LineRecord> lines_;
    std::size_t written_ = 0;
    bool cut_ = false;
};

}  // namespace

// At tempo 120 the beat is 500 ms, and the thresholds run 1875, 1625, 1375, 937 … 468 … 31 ms. So
// 600 ms first passes 468 and gives a quarter note, and 1000 ms passes 937 and gives a half note.
// Because the comparison is strict, 31 ms or less falls through to a thirty-second.
std::uint8_t QuantiseLength(std::uint32_t ms, std::uint16_t tempo) {
    const std::uint32_t beat = 60000u / std::max<std::uint16_t>(tempo, 1);
    for (const LengthRow& row : kLengthRows)
        if (beat * row.numerator / row.denominator < ms) return row.kindByte;
    return kThirtySecondNote;
}

void CVoiceAnalyzer::NormaliseOctave(bool normalise) {
    if (noteCount_ == 0) return;
    const auto notes = std::span(notes_).first(static_cast<std::size_t>(noteCount_));
    // Notes are recomputed from frequency on each call, so the shift below never adds up over
    // repeated calls.
    for (DetectedNote& n : notes) n.note = static_cast<std::uint8_t>(FrequencyToNote(n.frequency));
    if (!normalise) return;

    struct Bin {
        int octave = 0;
        int count = 0;
    };
    // Up to ten distinct octaves are counted. Bins fill in order, so the first empty bin marks the
    // end of the used ones.
    std::array<Bin, 10> bins{};
    for (const DetectedNote& n : notes) {
        const int octave = n.note / 12;
        auto it = std::find_if(bins.begin(), bins.end(),
                               [octave](const Bin& b) { return b.count != 0 && b.octave == octave; });
        if (it == bins.end())
            it = std::find_if(bins.begin(), bins.end(), [](const Bin& b) { return b.count == 0; });
        if (it == bins.end()) continue;  // ten octaves in use already
        it->octave = octave;
        ++it->count;
    }
    // The octave with the most notes wins. The strict comparison gives a tie to the octave seen
    // first.
    int chosen = bins[0].octave, best = bins[0].count;
    for (const Bin& b : bins) {
        if (b.count == 0) break;
        if (b.count > best) {
            best = b.count;
            chosen = b.octave;
        }
    }
    // The winning octave moves to octave 5. For example, notes 50, 52 and 64 choose octave 4 and
    // shift +12, becoming 62, 64 and 76. Results are held within 24..95.
    const int shift = (5 - chosen) * 12;
    for (DetectedNote& n : notes)
        n.note = static_cast<std::uint8_t>(std::clamp(n.note + shift, kNoteRange.low, kNoteRange.high));
}

void CVoiceAnalyzer::QuantiseNotes(std::uint16_t tempo) {
    for (DetectedNote& n : std::span(notes_).first(static_cast<std::size_t>(noteCount_)))
        n.lengthCode = QuantiseLength(n.duration, tempo);
}

void CVoiceAnalyzer::AnalyseRecording(std::uint16_t tempo, bool normalise) {
    DetectNotes();
    NormaliseOctave(normalise);
    QuantiseNotes(tempo);
}

namespace {

// The detected boundaries, then the user's marks, at most 50 in all, ascending.
std::vector<std::uint32_t> MergeBoundaries(std::span<const std::uint32_t> detected,
                                           std::span<const std::uint32_t> marks) {
    std::vector<std::uint32_t> merged;
    // Detected boundaries go in first, so once the cap is reached it is the user's marks that get
    // dropped. Sorting happens only after the cut.
    for (auto list : {detected, marks})
        for (std::uint32_t b : list)
            if (merged.size() < static_cast<std::size_t>(kMaxDetectedSounds)) merged.push_back(b);
    std::sort(merged.begin(), merged.end());
    return merged;
}

}  // namespace

void CVoiceAnalyzer::AddBoundaries(std::uint16_t tempo, std::span<const std::uint32_t> marks) {
    // A full table takes no more boundaries. Otherwise notes are detected again at the merged
    // boundaries, with octaves always normalised.
    if (noteCount_ >= kMaxDetectedSounds) return;
    DetectNotesAt(MergeBoundaries(GetBoundaries(), marks));
    NormaliseOctave(true);
    QuantiseNotes(tempo);
}

int CVoiceAnalyzer::AddBoundariesToLines(std::span<const std::uint32_t> marks, std::span<LineRecord> lines) {
    linesCut_ = false;
    if (noteCount_ >= kMaxDetectedSounds) return 0;
    DetectNotesAt(MergeBoundaries(GetBoundaries(), marks));
    if (noteCount_ == 0) return 0;
    NormaliseOctave(true);
    return NotesToLines(lines);
}

int CVoiceAnalyzer::AnalyseToLines(std::span<LineRecord> lines) {
    // The notes' own length codes use tempo 120. The line lengths come from the template in
    // lines[0].
    AnalyseRecording(120, true);
    return NotesToLines(lines);
}

int CVoiceAnalyzer::NotesToLines(std::span<LineRecord> lines) {
    linesCut_ = false;
    if (lines.empty()) return 0;
    // lines[0] is both the template and the first output slot, so its tempo and whole-note length
    // are read before the writer overwrites it.
    LineRecord whole = lines[0];
    const std::uint16_t tempo = whole.tempo;
    whole.kindDots = kWholeNote;
    const auto wholeSamples =
        static_cast<std::uint32_t>(std::uint64_t{LineLengthMs(whole)} * kVoiceSampleRate / 1000);
    if (wholeSamples == 0) return 0;  // a template of tempo 0 measures nothing

    LineWriter out(lines);
    const NoteSet empty = EmptySet();
    // This is the rest before the first note, or the whole recording as a rest when no note was
    // found.
    const std::uint32_t lead = noteCount_ > 0 ? notes_[0].start : recordedSamples_;
    out.WriteSpan(lead, wholeSamples, tempo, true, empty);
    for (const DetectedNote& n : GetDetectedNotes()) {
        const std::uint32_t end = std::max(n.end, n.start);
        const std::uint32_t next = std::max(n.nextStart, end);
        const std::uint32_t gap = next - end;
        // Clamping keeps start <= end <= next, so these subtractions cannot wrap. A gap shorter
        // than kShortestPieceSamples joins the note. A longer gap ends the note at `end` and is
        // written as rests.
        const std::uint32_t length = gap < kShortestPieceSamples ? next - n.start : end - n.start;
        out.WriteSpan(length, wholeSamples, tempo, false, SetOf(n.note));
        out.WriteSpan(gap, wholeSamples, tempo, true, empty);
    }
    linesCut_ = out.Cut();
    return out.Count();
}

void CVoiceAnalyzer::MelodyToLines(std::span<LineRecord> lines) {
    // 64-bit: samples x line ms passes 32 bits for lines of a few seconds.
    std::uint64_t total = 0;
    for (const LineRecord& l : lines)
        if (IsMusicalLine(l)) total += LineLengthMs(l);

    // Only the first kVoiceTableEntries lines get boundary entries. The note and boundary counts
    // are set to that number.
    const int entries = static_cast<int>(std::min<std::size_t>(lines.size(), kVoiceTableEntries));
    noteCount_ = boundaryCount_ = entries;
    std::uint64_t p = 0, r = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRecord& line = lines[i];
        const int kind = LineKindOf(line);
        if (IsMusicalKind(kind)) {
            // Shares are proportional to line length. For example, 48000 samples over lines of 500
            // and 1500 ms give 12000 and 36000 samples.
            const std::uint64_t share = total == 0 ? 0 : std::uint64_t{recordedSamples_} * LineLengthMs(line) / total;
            if (IsNoteKind(kind)) {
                const std::uint64_t from = std::min<std::uint64_t>(p, recordedSamples_);
                // The slice is kept inside the recording, so late lines may get a short or empty
                // slice.
                const std::uint64_t count = std::min<std::uint64_t>(share, recordedSamples_ - from);
                PitchResult result{};
                AnalyseSound(Recording().subspan(from, count), result);
                // A slice with no pitch turns the line into a rest with no notes. A pitched slice
                // replaces the line's notes with that single note, held within 24..95.
                if (result.frequency != 0) {
                    line.notes = SetOf(std::clamp(FrequencyToNote(result.frequency), kNoteRange.low, kNoteRange.high));
                } else {
                    line.notes = EmptySet();
                    line.kindDots = RestOf(line.kindDots);
                }
            }
            r += share;
            // r, the boundary written below, moves by the share. p, where the next slice starts,
            // moves by share + 1. Non-musical lines repeat the previous boundary.
            p += share + 1;
        }
        if (i < static_cast<std::size_t>(kVoiceTableEntries)) {
            notes_[i].nextStart = static_cast<std::uint32_t>(r);
            boundaries_[i] = static_cast<std::uint32_t>(r);
        }
    }
}

void CVoiceAnalyzer::DrawWave(WavePainter& painter, WaveRect rc) {
    const int h = rc.bottom - rc.top;
    painter.FillRect(rc.left, rc.top, rc.right, rc.bottom, kWaveBlack);
    painter.Line(rc.left - 1, rc.bottom + 1, rc.right + 1, rc.bottom + 1, kWaveWhite);
    painter.Line(rc.right + 1, rc.top - 1, rc.right + 1, rc.bottom + 1, kWaveWhite);
    painter.Line(rc.left - 1, rc.top - 1, rc.left - 1, rc.bottom + 1, kWaveGrey);
    painter.Line(rc.left - 1, rc.top - 1, rc.right + 1, rc.top - 1, kWaveGrey);
    painter.Line(rc.left, rc.top + h / 2, rc.right + 1, rc.top + h / 2, kWaveGrey);

    // No wave, or no room for one: nothing to scale, and boundaries are not drawn either.
    samplesPerPixel_ = 0;
    const std::uint32_t n = recordedSamples_;
    const int width = rc.right - rc.left;
    if (!ready_ || n == 0 || width <= 0) return;
    const auto w = static_cast<std::uint32_t>(width);
    // q is samples per column, rounded up. When q does not divide evenly, limit stops the loop
    // before reading past the end. For example, 1000 samples over 300 pixels give q = 4 and limit
    // 996, so columns 0..248 read up to sample 995.
    std::uint32_t q = n / w, limit = n;
    if (n % w != 0) {
        q = n / w + 1;
        limit = n - q;
    }
    samplesPerPixel_ = q;
    const auto samples = Recording();
    for (std::uint32_t c = 0; std::uint64_t{c} * q < limit; ++c) {
        int largest = 0, smallest = 0;
        for (std::uint32_t k = c * q; k < c * q + q; ++k) {
            largest = std::max<int>(largest, samples[k]);
            smallest = std::min<int>(smallest, samples[k]);
        }
        // Peaks are scaled to half the height. With h = 48, a peak of 32767 gives y1 = 23, one
        // pixel below the top, and -32768 gives y2 = -24, the bottom edge.
        const int y1 = h * largest / 2 / 32767 - 1;
        const int y2 = h * smallest / 2 / 32767;
        const int x = rc.left + static_cast<int>(c);
        painter.Line(x, rc.top + h / 2 - y1, x, rc.top + h / 2 - y2, kWaveGreen);
    }
}

void CVoiceAnalyzer::DrawBoundaries(WavePainter& painter, WaveRect rc) const {
    // samplesPerPixel_ comes from the last DrawWave. Boundaries therefore appear only after a wave
    // has been drawn, and they line up only when the same rectangle is passed.
    if (!ready_ || samplesPerPixel_ == 0) return;
    for (std::uint32_t b : GetBoundaries()) {
        const int x = rc.left + static_cast<int>(b / samplesPerPixel_);
        painter.Line(x, rc.top, x, rc.bottom, kWaveRed);
    }
}

}  // namespace qor
