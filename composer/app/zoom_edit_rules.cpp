#include "composer/app/zoom_edit_rules.h"

#include "composer/document/midi_helpers.h"

#include <algorithm>

namespace qor {

namespace {

// The staff step a note is written on, counted from C1.
int WrittenStep(int note, int key) { return 7 * ((note - kLowestNote) / 12) + score::NoteToStep(note, key); }

}  // namespace

int NoteY(int note, int key) { return 221 - 5 * WrittenStep(note, key); }

int StepFromY(int fieldY) {
    const int d = 227 - fieldY;
    return d < 0 ? -1 : d / 5;
}

int AccidentalInForce(const std::vector<LineRecord>& lines, int index, int key, int step) {
    index = std::min(index, static_cast<int>(lines.size()));
    if (index <= 0) return score::kNoAccidental;
    int start = 0;
    for (int i = index - 1; i >= 0; --i) {
        if (LineKindOf(lines[static_cast<std::size_t>(i)]) == kBarLine) {
            start = i;
            break;
        }
    }
    int result = score::kNoAccidental;
    for (int i = start; i < index; ++i) {
        const LineRecord& line = lines[static_cast<std::size_t>(i)];
        if (LineKindOf(line) > kThirtySecondNote) continue;
        for (int n = NoteSetNext(line.notes, kLowestNote); n >= 0; n = NoteSetNext(line.notes, n + 1)) {
            if (WrittenStep(n, key) != step) continue;
            const int sign = score::AccidentalTableEntry(key, n % 12);
            if (sign != score::kNoAccidental) result = sign;
            else if (result == score::kSharp || result == score::kFlat) result = score::kNatural;
        }
    }
    return result;
}

// --- The shown line --------------------------------------------------------------------------

void ZoomEditLine::ShowLine(const SongSettings& settings, const LineRecord* source, int index, bool atEnd, bool insertMode) {
    settings_ = settings;
    index_ = source != nullptr ? std::max(index, 0) : 0;
    before_.clear();
    // Only the lines before the shown one are read later (its measure's accidentals); the
    // shown one is read now, unless it is past the end.
    if (source != nullptr) before_.assign(source, source + index_);
    copied_ = source != nullptr && !insertMode && !atEnd && LineKindOf(source[index_]) != kBarLineEndsRow;
    if (copied_) {
        line_ = source[index_];
        line_.tupletTie = static_cast<std::uint8_t>(line_.tupletTie & ~kTieMask);
    } else {
        InitLine(line_, settings_);
    }
}

bool ZoomEditLine::StaffClick(int y, bool keep, const score::NotePaletteState& palette) {
    if (y < kZoomFieldTop) return false;
    const int step = StepFromY(y - kZoomFieldTop);
    if (step < 0) return false;
    // Worked on a copy: a click that gives no note leaves the shown line as it is.
    LineRecord changed = line_;
    if (!keep) NoteSetClear(changed.notes);
    if (score::StaffStepToNote(Key(), AccidentalInForce(step), step, palette, changed) == 0) return false;
    line_ = changed;
    return true;
}

// --- The picture -----------------------------------------------------------------------------

ZoomNotes ZoomNoteHeads(const ZoomEditLine& z) {
    ZoomNotes out;
    const NoteSet& notes = z.Line().notes;
    std::vector<int> held;
    for (int n = NoteSetNext(notes, kLowestNote); n >= 0 && held.size() < 80; n = NoteSetNext(notes, n + 1)) held.push_back(n);
    if (held.empty()) return out;
    out.lowest = held.front();
    out.highest = held.back();
    out.stemDown = score::IsStemDown(out.lowest, z.Key());
    score::AccidentalState state;
    score::ResetAccidentals(state);
    // Lines before the shown one exist whenever its index is above 0.
    const LineRecord* lines = z.Lines().data();
    for (int n : held) {
        ZoomHead h;
        h.note = n;
        h.top = NoteY(n, z.Key()) + kZoomFieldTop;
        h.accidental = score::AccidentalInMeasure(lines, z.Index(), n, z.Key(), state);
        out.heads.push_back(h);
    }
    return out;
}

std::optional<ZoomSpan> ZoomStem(const ZoomNotes& n, int value, int key) {
    if (n.heads.empty() || value <= kWholeNote || value > kThirtySecondNote) return std::nullopt;
    if (n.stemDown) return ZoomSpan{35, NoteY(n.highest, key) + 46, NoteY(n.lowest, key) + 71};
    return ZoomSpan{43, NoteY(n.highest, key) + 12, NoteY(n.lowest, key) + 37};
}

ZoomPoint ZoomFlagAt(const ZoomNotes& n, int key, int height) {
    if (n.stemDown) return {36, NoteY(n.lowest, key) + 70 - height};
    return {44, NoteY(n.highest, key) + 13};
}

ZoomPoint ZoomAccidentalAt(int accidental, int headTop) {
    const int lift = accidental == score::kSharp ? 4 : accidental == score::kFlat ? 9 : 5;
    return {20, headTop - lift};
}

ZoomPoint ZoomRestDotsAt(int value, int dotsWidth) {
    int dx = 23, dy = 14;
    if (value == kQuarterRest) dy = 24;
    else if (value == kThirtySecondRest) {
        dx = 26;
        dy = 4;
    }
    // Counted from the staff field's top, so that the dots sit in a space of the treble staff.
    return {(kZoomWidth - dotsWidth) / 2 + dx, kZoomFieldTop + 70 + dy};
}

}  // namespace qor
