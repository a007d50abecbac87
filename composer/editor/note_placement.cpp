#include "composer/editor/note_placement.h"

#include "composer/document/midi_helpers.h"

namespace qor::score {
namespace {

// Step of each pitch class, by row of keys: 0-5, 6, 7, 8-12, 13, 14.
constexpr int kStepRows[6][12] = {
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},
    {0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6},
    {-1, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 7},
    {0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7},
};

constexpr int stepRowOf(int key) {
    if (key <= 5) return 0;
    if (key == 6) return 1;
    if (key == 7) return 2;
    if (key <= 12) return 3;
    return key == 13 ? 4 : 5;
}

// What the key alone asks for in front of each pitch class: 0 none, 1 sharp, 2 flat, 3 natural.
constexpr std::uint8_t kAccidentalTable[15][12] = {
    {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0},
    {3, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0},
    {3, 0, 0, 1, 0, 3, 0, 3, 0, 0, 1, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 0, 1, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0},
    {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0},
    {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
    {0, 2, 0, 2, 0, 0, 2, 0, 2, 0, 0, 3},
    {0, 2, 0, 0, 3, 0, 2, 0, 2, 0, 0, 3},
    {0, 2, 0, 0, 3, 0, 2, 0, 0, 3, 0, 3},
    {0, 0, 3, 0, 3, 0, 2, 0, 0, 3, 0, 3},
    {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
    {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0},
};

// Orders in which key signatures add sharps (F C G D A E B) and flats (B E A D G C F), as steps.
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};

// Semitones of the natural note on each step above C.
constexpr int kStepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

constexpr int pitchClass(int note) { return ((note % 12) + 12) % 12; }

// (note - 24) / 12 truncated toward zero: the octave counted from C1.
constexpr int octaveFromC1(int note) { return (note - 24) / 12; }

// Alteration of the written note against the natural note of its position: -1, 0 or +1.
int alterationOf(int note, int key) {
    const int s = NoteToStep(note, key);
    const int octave = (note - pitchClass(note)) / 12;  // floor(note / 12)
    int natural = 12 * octave;
    if (s < 0) natural -= 1;            // B of the octave below
    else if (s > 6) natural += 12;      // C of the octave above
    else natural += kStepSemitones[s];
    return note - natural;
}

int symbolFor(int alteration) {
    if (alteration > 0) return kSharp;
    if (alteration < 0) return kFlat;
    return kNatural;
}

int alterationOfSymbol(int accidental) {
    if (accidental == kSharp) return 1;
    if (accidental == kFlat) return -1;
    return 0;
}

}  // namespace

int BoundedKey(int key) { return key >= 0 && key <= kMaxKey ? key : 0; }
int BoundedTimeCode(int code) { return code >= 0 && code <= kMaxTimeCode ? code : 0; }

int KeyAccidentalCount(int key) {
    key = BoundedKey(key);
    return key <= 7 ? key : key - 7;
}

int KeyPictureWidth(int key) { return 18 + 8 * KeyAccidentalCount(key); }

int NoteToStep(int note, int key) { return kStepRows[stepRowOf(BoundedKey(key))][pitchClass(note)]; }

int NoteHeadY(int note, int key) { return 132 - 21 * octaveFromC1(note) - 3 * NoteToStep(note, key); }

int NoteSymbolY(int note, int key) { return IsStemDown(note, key) ? NoteHeadY(note, key) : NoteHeadY(note, key) - 19; }

bool IsStemDown(int note, int key) {
    const int o = note / 12;
    return o > 5 || (o == 5 && NoteToStep(note, key) == 6);
}

int GetDotCount(std::uint8_t kindByte) {
    const int dots = kindByte >> 6;
    return dots == 3 ? 0 : dots;
}

LedgerLines LedgerLinesFor(int note, int key) {
    LedgerLines out;
    auto add = [&out](int y) {
        if (out.count < static_cast<int>(out.y.size())) out.y[static_cast<std::size_t>(out.count++)] = y;
    };
    const int o = note / 12;
    const int s = NoteToStep(note, key);
    if (o >= 8) {
        // Written from C7 up: every line from A5 (y 35) up to the note's position. Position p
        // counts steps from C1; a line on position q lies at y = 134 - 3q.
        const int p = 7 * octaveFromC1(note) + s;
        for (int q = 33; q <= p; q += 2) add(134 - 3 * q);
        return out;
    }
    if (o >= 7 || (o == 6 && s >= 5)) add(35);
    if (o >= 7 && s >= 0) add(29);
    if (o >= 7 && s >= 2) add(23);
    if (o >= 7 && s >= 4) add(17);
    if (o >= 7 && s >= 6) add(11);
    if ((o == 5 && s <= 0) || (o == 4 && s == 7)) add(71);
    if (o < 3 || (o == 3 && s <= 2)) add(107);
    if (o < 3 || (o == 3 && s <= 0)) add(113);
    if (o < 2 || (o == 2 && s <= 5)) add(119);
    if (o < 2 || (o == 2 && s <= 3)) add(125);
    if (o < 2 || (o == 2 && s <= 1)) add(131);
    if (o < 1 || (o == 1 && s <= 5)) add(137);
    return out;
}

int AccidentalTableEntry(int key, int pc) { return kAccidentalTable[BoundedKey(key)][pitchClass(pc)]; }

int KeySignatureAccidental(int key, int step) {
    key = BoundedKey(key);
    step = ((step % 7) + 7) % 7;
    if (key >= 1 && key <= 7) {
        for (int i = 0; i < key; ++i)
            if (kSharpOrder[i] == step) return kSharp;
    } else if (key >= 8) {
        for (int i = 0; i < key - 7; ++i)
            if (kFlatOrder[i] == step) return kFlat;
    }
    return kNoAccidental;
}

void ResetAccidentals(AccidentalState& state) { state.cells.fill(0); }

int AccidentalCell(int note, int key) {
    if (note >= 96 || note < kLowestNote) return -1;
    const int cell = 7 * octaveFromC1(note) + NoteToStep(note, key);
    return cell >= 0 && cell < kAccidentalCells ? cell : -1;
}

int UpdateAccidental(int note, int key, AccidentalState& state) {
    key = BoundedKey(key);
    const int cell = AccidentalCell(note, key);
    const int inCell = cell >= 0 ? state.cells[static_cast<std::size_t>(cell)] : 0;
    // What a reader takes the position to mean: the measure's last accidental there, else the
    // key signature. Write an accidental only where the note differs from that.
    const int s = NoteToStep(note, key);
    const int implied = inCell != 0 ? alterationOfSymbol(inCell) : alterationOfSymbol(KeySignatureAccidental(key, s));
    const int alteration = alterationOf(note, key);
    const int result = alteration == implied ? kNoAccidental : symbolFor(alteration);
    if (result != kNoAccidental && cell >= 0) state.cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(result);
    return result;
}

int AccidentalInMeasure(const LineRecord* rowLines, int index, int note, int key, AccidentalState& state) {
    if (index <= 0 || LineKindOf(rowLines[index - 1]) == kBarLine) return AccidentalTableEntry(key, pitchClass(note));
    int start = 0;
    for (int i = index - 1; i >= 0; --i) {
        if (IsBarLine(rowLines[i])) {
            start = i + 1;
            break;
        }
    }
    for (int i = start; i < index; ++i) {
        const LineRecord& line = rowLines[i];
        if (LineKindOf(line) > kThirtySecondNote) continue;
        for (int n = NoteSetNext(line.notes, kLowestNote); n >= 0; n = NoteSetNext(line.notes, n + 1))
            UpdateAccidental(n, key, state);
    }
    return UpdateAccidental(note, key, state);
}

int StaffStepToNote(int key, int inForce, int staffStep, const NotePaletteState& palette, LineRecord& line) {
    key = BoundedKey(key);
    int dotBits = 0;
    if (palette.dots == 1) dotBits = kDotted;
    else if (palette.dots == 2) dotBits = kDoubleDotted;
    line.kindDots = static_cast<std::uint8_t>(((palette.noteKind % 64) + 64) % 64 + dotBits);
    if (staffStep < 0) return 0;
    const int step = staffStep % 7;
    const int k = inForce != 0 ? inForce : KeySignatureAccidental(key, step);
    int note = 24 + 12 * (staffStep / 7) + kStepSemitones[step];
    const int p = palette.accidental;
    if (k == 0 || k == 3) {
        if (p == kSharp) note += 1;
        else if (p == kFlat) note -= 1;
    } else if (k == 1) {
        note += 1;
        if (p == kSharp) note += 1;
        else if (p == kFlat || p == kNatural) note -= 1;
    } else if (k == 2) {
        note -= 1;
        if (p == kSharp || p == kNatural) note += 1;
        else if (p == kFlat) note -= 1;
    }
    if (note < kLowestNote || note > 95) return 0;
    NoteSetAdd(note, line.notes);
    return 1;
}

}  // namespace qor::score
