/*
 * Keeps the humming tool's transcription in a fixed buffer of line records, where the first count
 * entries are in use and the slots past them stay blank lines of the song's settings. Deleting and
 * inserting shift the records within that buffer and re-blank any slot they free, so the blank
 * tail survives every edit. Octave shifts run only after their CanOctave checks agree. The free
 * functions serve the tool around this class: mapping a click to a line and moving the notes to
 * the singer's own C.
 */
#include "composer/voice/rukamo_result.h"

#include "composer/document/midi_helpers.h"

#include <algorithm>
#include <new>

namespace qor {

namespace {

constexpr int kColumnPixels = 30;
constexpr int kNextLineFrom = 16;  // pixels into a column from which a click means the next line
constexpr int kLowestShown = 24;   // notes the transcription writes: C1 ..
constexpr int kHighestShown = 95;  // .. B6
constexpr int kOctaveBins = 10;

// The set is cleared before the one note is added, so the result holds exactly that note.
NoteSet SingleNote(int note) {
    NoteSet s{};
    NoteSetClear(s);
    NoteSetAdd(note, s);
    return s;
}

// Calls f(note) for every note of the set, lowest first.
template <class F>
void ForEachNote(const NoteSet& set, F&& f) {
    // The walk stops at kHighestNote instead of asking NoteSetNext past the top of the range.
    for (int n = NoteSetNext(set, kLowestNote); n != -1; n = n < kHighestNote ? NoteSetNext(set, n + 1) : -1) f(n);
}

}  // namespace

int KeyTonic(int keyCode) {
    if (keyCode < 0 || keyCode >= static_cast<int>(KeyTonicTable.size())) return 0;
    return KeyTonicTable[static_cast<std::size_t>(keyCode)];
}

int LineAtOffset(int dx) { return dx / kColumnPixels + (dx % kColumnPixels >= kNextLineFrom ? 1 : 0); }

int LowestNote(const NoteSet& notes) { return NoteSetNext(notes, kLowestNote); }

int MostFrequentOctave(std::span<const int> notes) {
    std::array<int, kOctaveBins> bins{};
    // n/12 is the octave; e.g. 60 lands in bin 5, and anything outside 0..119 counts in bin 0 or
    // 9.
    for (int n : notes) ++bins[static_cast<std::size_t>(std::clamp(n / 12, 0, kOctaveBins - 1))];
    return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

void TransposeToUserDo(std::span<LineRecord> lines, int userDo, int keyCode) {
    // The singer's C as a pitch class, whatever the settings file holds.
    const int userPitchClass = ((userDo % 12) + 12) % 12;
    // Example: userDo 62 (pitch class 2) in key code 0 (C) gives shift 2, so a sung 62 is written
    // as 60.
    const int shift = userPitchClass - KeyTonic(keyCode);  // -11..11
    std::vector<int> moved;
    std::vector<LineRecord*> noteLines;
    for (LineRecord& line : lines) {
        if (!IsNoteLine(line)) continue;
        const int n = LowestNote(line.notes);
        if (n < 0) continue;  // a note line without a note keeps what it has
        moved.push_back(n - shift);
        noteLines.push_back(&line);
    }
    // With no note to move there is no octave to pick, so the lines stay as they are.
    if (moved.empty()) return;
    // Example: if most moved notes fall in octave 4 (48..59), every note goes up 12.
    const int octaveShift = (5 - MostFrequentOctave(moved)) * 12;
    for (std::size_t i = 0; i < moved.size(); ++i)
        noteLines[i]->notes = SingleNote(std::clamp(moved[i] + octaveShift, kLowestShown, kHighestShown));
}

bool RukamoResult::Allocate() {
    try {
        // A bad_alloc leaves the buffer empty, so IsAllocated() reports false.
        lines_.assign(kRukamoLines, LineRecord{});
    } catch (const std::bad_alloc&) {
        lines_.clear();
        return false;
    }
    for (LineRecord& l : lines_) InitLine(l, settings_);
    // The caret, count and scroll all restart at 0 because the buffer was rebuilt.
    count_ = caret_ = scroll_ = 0;
    return true;
}

void RukamoResult::Free() {
    lines_.clear();
    lines_.shrink_to_fit();
    count_ = caret_ = scroll_ = 0;
}

void RukamoResult::SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes) {
    settings_ = settings;
    rhythmNotes_ = rhythmNotes;
    // Every slot, including the lines in use, is rebuilt from the new settings.
    for (LineRecord& l : lines_) InitLine(l, settings_);
}

void RukamoResult::Reset() {
    caret_ = scroll_ = count_ = 0;
    for (LineRecord& l : lines_) InitLine(l, settings_);
}

void RukamoResult::SetCount(int count) {
    count_ = std::clamp(count, 0, static_cast<int>(lines_.size()));
    // The caret is pulled back so it never points past the new end.
    caret_ = std::min(caret_, count_);
}

void RukamoResult::SetCaret(int caret) { caret_ = std::clamp(caret, 0, count_); }

LineRecord RukamoResult::BlankLine(std::uint8_t kindByte) const {
    LineRecord l{};
    InitLine(l, settings_);
    l.kindDots = kindByte;
    return l;
}

LineRecord RukamoResult::CaretLine() const {
    if (CaretAtEnd() || caret_ >= static_cast<int>(lines_.size())) return BlankLine();
    return lines_[static_cast<std::size_t>(caret_)];
}

void RukamoResult::DeleteLine() {
    if (CaretAtEnd()) return;
    const auto at = lines_.begin() + caret_;
    std::copy(at + 1, lines_.begin() + count_, at);
    InitLine(lines_[static_cast<std::size_t>(count_ - 1)], settings_);
    --count_;
}

bool RukamoResult::InsertLine(const LineRecord& line) {
    if (count_ >= static_cast<int>(lines_.size())) return false;
    const auto at = lines_.begin() + caret_;
    // The range is copied from the back so the moved lines do not overwrite each other; the count
    // < size check above keeps the slot at count inside the buffer.
    std::copy_backward(at, lines_.begin() + count_, lines_.begin() + count_ + 1);
    *at = line;
    ++count_;
    return true;
}

void RukamoResult::ReplaceLine(const LineRecord& line) {
    // With the caret at the end this writes into the blank slot at count, which stays outside
    // Lines().
    if (caret_ < static_cast<int>(lines_.size())) lines_[static_cast<std::size_t>(caret_)] = line;
}

void RukamoResult::ApplySongValues(int first, int n) {
    const int last = std::min(first + n, static_cast<int>(lines_.size()));
    for (int i = std::max(first, 0); i < last; ++i) {
        LineRecord& l = lines_[static_cast<std::size_t>(i)];
        l.tempo = settings_.tempo;
        l.program = settings_.program;
        l.velocity = settings_.velocity;
        l.pan = settings_.pan;
        l.modulation = settings_.modulation;
        l.hold = settings_.hold;
        l.reverb = settings_.reverb;
        l.chorus = settings_.chorus;
        l.gateTime = settings_.gateTime;
        l.bankVariation = settings_.bankVariation;
        l.pitchBend = 0;
        l.volume = 127;
        l.volumeCurve[0] = 0;
        l.modulationCurve[0] = 0;
        l.pitchBendCurve[0] = 0;
        // In a rhythm part the note set is replaced on every line, rests included.
        if (IsRhythmPart()) l.notes = rhythmNotes_;
    }
}

bool RukamoResult::CanOctaveUp() const {
    bool any = false;
    for (const LineRecord& l : Lines()) {
        if (!IsNoteLine(l)) continue;
        any = true;
        bool fits = true;
        ForEachNote(l.notes, [&](int n) { fits = fits && n <= kHighestShown - 12; });
        if (!fits) return false;
    }
    // Only lines within the count are checked; with no note line at all the shift is not offered.
    return any;
}

bool RukamoResult::CanOctaveDown() const {
    bool any = false;
    for (const LineRecord& l : Lines()) {
        if (!IsNoteLine(l)) continue;
        any = true;
        bool fits = true;
        ForEachNote(l.notes, [&](int n) { fits = fits && n >= kLowestShown + 12; });
        if (!fits) return false;
    }
    return any;
}

void RukamoResult::ShiftOctave(int direction) {
    // Shifting only after the check passes keeps every note within 24..95.
    if (direction > 0 ? !CanOctaveUp() : !CanOctaveDown()) return;
    const int by = direction > 0 ? 12 : -12;
    for (LineRecord& l : lines_.empty() ? std::span<LineRecord>() : std::span(lines_).first(static_cast<std::size_t>(count_))) {
        if (!IsNoteLine(l)) continue;
        NoteSet shifted{};
        NoteSetClear(shifted);
        ForEachNote(l.notes, [&](int n) { NoteSetAdd(n + by, shifted); });
        l.notes = shifted;
    }
}

}  // namespace qor
