/*
 * Builds, as plain strings, the texts the effect palette shows for one line. With no line, label
 * 491 gets the end text and nothing else. A rest gets its label and tempo, and a bar line only its
 * label. Any other line gets an instrument label, its notes and values in labels 492 to 501, with
 * "f(t)" where a curve is set. Melody songs take instrument and note names from the tone tables;
 * other songs take them from the drum kit table.
 */
#include "composer/editor/effect_palette_display.h"

#include "composer/document/instrument_names.h"
#include "composer/document/midi_helpers.h"

#include <cstdio>

namespace qor {

namespace {

// Indexed by note number modulo 12, starting at C.
constexpr std::string_view kNoteNames[12] = {"C", "C# Db", "D", "D# Eb", "E", "F", "F# Gb", "G", "G# Ab", "A", "A# Bb", "B"};

std::string number(int value) { return std::to_string(value); }

// The GS kit playing `program`, or nullopt (GM, or a program without a kit).
std::optional<int> gsKitOf(const LineRecord& line) {
    // A bank variation of 0 means there is no GS kit. Otherwise the first kit from kStandardKit on
    // whose program matches wins.
    if (line.bankVariation == 0) return std::nullopt;
    const auto kits = DrumKits();
    for (int k = kStandardKit; k < static_cast<int>(kits.size()); ++k)
        if (kits[static_cast<std::size_t>(k)].program == line.program) return k;
    return std::nullopt;
}

std::string instrumentLabel(const SongSettings& settings, const LineRecord& line) {
    if (settings.kind == kMelodySong) return std::string(ToneName(line.program, line.bankVariation));
    if (line.bankVariation == 0) return "GM";
    // A program without a GS kit gets an empty label rather than the previous line's.
    const auto kit = gsKitOf(line);
    if (!kit) return {};
    return "GS " + std::string(DrumKits()[static_cast<std::size_t>(*kit)].label);
}

std::vector<std::string> noteList(const SongSettings& settings, const LineRecord& line) {
    const bool melody = settings.kind == kMelodySong;
    // A line with no matching GS kit names its drum notes from the GM kit.
    const int kit = gsKitOf(line).value_or(kGmKit);
    std::vector<std::string> out;
    char text[64];
    std::vector<int> ascending;
    // Walks the note set upward from kLowestNote. The guard stops after kHighestNote, so
    // NoteSetNext is never asked past it.
    for (int n = NoteSetNext(line.notes, kLowestNote); n != -1; n = n < kHighestNote ? NoteSetNext(line.notes, n + 1) : -1)
        ascending.push_back(n);
    // Reversed so the list reads from the highest note down; for example, notes 36, 38, 42 list as
    // 42, 38, 36.
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
        const int note = *it;
        if (melody)
            std::snprintf(text, sizeof text, "%3d-%s", note, std::string(MelodyNoteName(note)).c_str());
        else
            std::snprintf(text, sizeof text, "%2d-%s", note, std::string(DrumNoteName(kit, note)).c_str());
        out.emplace_back(text);
    }
    return out;
}

}  // namespace

// The double modulo keeps negative notes in range: -1 gives (-1 + 12) % 12 = 11, which is "B".
std::string_view MelodyNoteName(int note) { return kNoteNames[((note % 12) + 12) % 12]; }

EffectPaletteDisplay EffectPaletteTexts(const SongSettings& settings, const std::optional<LineRecord>& line) {
    EffectPaletteDisplay d;
    // Maps a label id to its slot; for example, 493 goes to index 2.
    auto set = [&d](int id, std::string text) { d.labels[static_cast<std::size_t>(id - kEffectLabelFirst)] = std::move(text); };
    if (!line) {
        set(491, "データ終端");
        return d;
    }
    const LineRecord& l = *line;
    const int kind = LineKindOf(l);
    // Tempo is read as a signed 16-bit value.
    const int tempo = static_cast<std::int16_t>(l.tempo);
    if (IsRestKind(kind)) {
        set(491, "休符");
        set(492, number(tempo));
        return d;
    }
    if (kind >= kBarLine) {
        set(491, "縦線");
        return d;
    }
    set(491, instrumentLabel(settings, l));
    d.notes = noteList(settings, l);
    set(492, number(tempo));
    set(493, number(l.gateTime));
    set(494, number(l.pan));
    set(495, number(l.chorus));
    set(496, number(l.reverb));
    set(497, number(l.hold));
    set(498, number(l.velocity));
    set(499, l.volumeCurve[0] != 0 ? "f(t)" : number(l.volume));
    set(500, l.modulationCurve[0] != 0 ? "f(t)" : number(l.modulation));
    set(501, l.pitchBendCurve[0] != 0 ? "f(t)" : number(l.pitchBend));
    return d;
}

}  // namespace qor
