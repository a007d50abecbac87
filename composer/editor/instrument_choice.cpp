/*
 * Turns the instrument dialogs' choices into a settings' program and bank variation, maps drum
 * notes to their check-box ids, builds the eight-line test phrases and edits a range of lines in
 * place. A family's melody list is its eight GM programs followed by its GS variations, so
 * MelodyListOf and ChooseMelodyEntry share one layout: entries 0..7 are GM programs and entry 8
 * onward indexes GsVariationsOf(family). The line edits take inclusive first..last indices that
 * must lie inside the caller's buffer.
 */
#include "composer/editor/instrument_choice.h"

#include "composer/document/instrument_names.h"
#include "composer/document/midi_helpers.h"

#include <algorithm>

namespace qor {

MelodyList MelodyListOf(int family, const SongSettings& settings) {
    MelodyList list;
    if (family < 0 || family >= kFamilyCount) return list;
    // Family f covers GM programs 8f..8f+7; family 2, for example, lists programs 16..23.
    for (int p = 8 * family; p < 8 * family + 8; ++p) list.entries.push_back(GmProgramName(p));
    const auto tones = GsVariationsOf(family);
    for (std::size_t k = 0; k < tones.size(); ++k) {
        list.entries.push_back(tones[k].name);
        // A GS entry is selected only for a non-zero bank variation matching both program and
        // variation; bank 0 is handled below.
        if (settings.bankVariation != 0 && tones[k].program == settings.program &&
            tones[k].variation == settings.bankVariation)
            list.selected = 8 + static_cast<int>(k);
    }
    // For program 17 with bank variation 0, family 2 selects entry 17 % 8 = 1, and every other
    // family keeps -1.
    if (settings.bankVariation == 0 && settings.program / 8 == family) list.selected = settings.program % 8;
    return list;
}

std::string_view ChooseMelodyEntry(int family, int entry, SongSettings& settings) {
    if (family < 0 || family >= kFamilyCount || entry < 0) return {};
    if (entry < 8) {
        // Entry 3 of family 2 gives program 19 with bank variation 0.
        settings.program = static_cast<std::uint8_t>(8 * family + entry);
        settings.bankVariation = 0;
        return GmProgramName(settings.program);
    }
    const auto tones = GsVariationsOf(family);
    // An entry past the variation table returns an empty name and leaves the settings unchanged.
    if (static_cast<std::size_t>(entry - 8) >= tones.size()) return {};
    const GsVariation& v = tones[static_cast<std::size_t>(entry - 8)];
    settings.program = v.program;
    settings.bankVariation = v.variation;
    return v.name;
}

int DrumBoxId(int note) {
    // Notes 27..33 map to 434..440, 34 to 442, 35..81 to 260..306 and 82..88 to 443..449; note 36,
    // for example, gives 261.
    if (note >= 27 && note <= 33) return 434 + note - 27;
    if (note == 34) return 442;
    if (note >= 35 && note <= 81) return 260 + note - 35;
    if (note >= 82 && note <= 88) return 443 + note - 82;
    return 0;
}

void ChooseKit(int kit, SongSettings& settings) {
    const auto kits = DrumKits();
    // A kit index out of range falls back to kGmKit instead of failing.
    if (kit < 0 || static_cast<std::size_t>(kit) >= kits.size()) kit = kGmKit;
    settings.program = kits[static_cast<std::size_t>(kit)].program;
    settings.bankVariation = kits[static_cast<std::size_t>(kit)].bankVariation;
}

namespace {

TestPhrase phraseOf(const SongSettings& settings, LineKind kind) {
    TestPhrase lines{};
    // Every line starts from the settings' defaults; only its length kind differs between the two
    // phrases.
    for (LineRecord& l : lines) {
        InitLine(l, settings);
        l.kindDots = kind;
    }
    return lines;
}

}  // namespace

TestPhrase MelodyTestPhrase(const SongSettings& settings) {
    TestPhrase lines = phraseOf(settings, kEighthNote);
    constexpr int kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    // kScale has one note per line, eight in all, so line i plays kScale[i].
    for (std::size_t i = 0; i < lines.size(); ++i) NoteSetToggle(kScale[i], lines[i].notes);
    return lines;
}

TestPhrase RhythmTestPhrase(const SongSettings& settings, const NoteSet& drums) {
    TestPhrase lines = phraseOf(settings, kSixteenthNote);
    for (LineRecord& l : lines) l.notes = drums;
    return lines;
}

void SetHoldOfLines(LineRecord* lines, int first, int last, std::uint8_t hold) {
    // Inclusive range: first > last changes nothing.
    for (int i = first; i <= last; ++i) lines[i].hold = hold;
}

void SetInstrumentOfLines(LineRecord* lines, int first, int last, std::uint8_t program, std::uint8_t bankVariation,
                          const NoteSet* notes) {
    for (int i = first; i <= last; ++i) {
        lines[i].program = program;
        lines[i].bankVariation = bankVariation;
        if (notes) lines[i].notes = *notes;
    }
}

std::optional<NoteSpan> NoteSpanOf(const LineRecord* lines, int first, int last) {
    std::optional<NoteSpan> span;
    for (int i = first; i <= last; ++i) {
        if (!IsNoteLine(lines[i])) continue;
        // The step stops at kHighestNote so NoteSetNext is never asked to start past the last
        // note.
        for (int n = NoteSetNext(lines[i].notes, kLowestNote); n != -1;
             n = n < kHighestNote ? NoteSetNext(lines[i].notes, n + 1) : -1) {
            // The first note found opens the span at itself; later notes widen it.
            if (!span) span = NoteSpan{n, n};
            span->lowest = std::min(span->lowest, n);
            span->highest = std::max(span->highest, n);
        }
    }
    return span;
}

void TransposeLines(LineRecord* lines, int first, int last, int shift) {
    for (int i = first; i <= last; ++i) {
        if (!IsNoteLine(lines[i])) continue;
        // One flag for every note a set can hold.
        std::array<bool, kHighestNote - kLowestNote + 1> marked{};
        // The notes are copied out before clearing: toggling shifted notes into the same set while
        // still reading it would mix old and new notes (shift +2 on 60 and 62 would toggle 62
        // before reading it).
        for (int n = kLowestNote; n <= kHighestNote; ++n) marked[static_cast<std::size_t>(n - kLowestNote)] = NoteSetHas(lines[i].notes, n);
        NoteSetClear(lines[i].notes);
        for (int n = kLowestNote; n <= kHighestNote; ++n)
            if (marked[static_cast<std::size_t>(n - kLowestNote)]) NoteSetToggle(n + shift, lines[i].notes);
    }
}

}  // namespace qor
