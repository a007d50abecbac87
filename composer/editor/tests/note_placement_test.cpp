#include "composer/editor/note_placement.h"

#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qor::score {
namespace {

using namespace qor::score::test_lines;

// The step of each pitch class by key, as the notation tables give it.
constexpr int kExpectedSteps[15][12] = {
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},  {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},  {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},  {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6},
    {0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6},  {-1, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},  {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},  {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},  {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 7},
    {0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7},
};

constexpr int kExpectedAccidentals[15][12] = {
    {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0},
    {3, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0}, {3, 0, 0, 1, 0, 3, 0, 3, 0, 0, 1, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 0, 1, 0}, {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0},
    {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0}, {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
    {0, 2, 0, 2, 0, 0, 2, 0, 2, 0, 0, 3}, {0, 2, 0, 0, 3, 0, 2, 0, 2, 0, 0, 3},
    {0, 2, 0, 0, 3, 0, 2, 0, 0, 3, 0, 3}, {0, 0, 3, 0, 3, 0, 2, 0, 0, 3, 0, 3},
    {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3}, {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0},
};

TEST(NotePlacement, StepAndAccidentalTablesForEveryKeyAndOctave) {
    for (int key = 0; key <= 14; ++key)
        for (int note = 24; note <= 103; ++note) {
            SCOPED_TRACE(testing::Message() << "key " << key << " note " << note);
            EXPECT_EQ(NoteToStep(note, key), kExpectedSteps[key][note % 12]);
            EXPECT_EQ(AccidentalTableEntry(key, note % 12), kExpectedAccidentals[key][note % 12]);
            // With nothing in force in the measure the accidental is the table's.
            AccidentalState fresh;
            ResetAccidentals(fresh);
            EXPECT_EQ(UpdateAccidental(note, key, fresh), kExpectedAccidentals[key][note % 12]);
        }
}

TEST(NotePlacement, HeadAndPictureTops) {
    struct Case {
        int note, key, head, symbol;
        bool stemDown;
    };
    const Case cases[] = {
        {24, 0, 132, 113, false},  // C1, the lowest note a set holds
        {60, 0, 69, 50, false},    // middle C, centred on the ledger line y+71
        {64, 0, 63, 44, false},    // E4 on the bottom treble line (middle row 65)
        {69, 0, 54, 35, false},    // A4: stem up
        {71, 0, 51, 51, true},     // B4 on the middle line: stem down
        {72, 0, 48, 48, true},     // C5
        {60, 7, 72, 53, false},    // C4 in C sharp major is B sharp 3, one step lower
        {71, 13, 48, 29, false},   // B4 in six flats is C flat 5; the octave rule keeps its stem up
        {103, 0, -6, -6, true},    // G7 lies above the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " key " << c.key);
        EXPECT_EQ(NoteHeadY(c.note, c.key), c.head);
        EXPECT_EQ(NoteSymbolY(c.note, c.key), c.symbol);
        EXPECT_EQ(IsStemDown(c.note, c.key), c.stemDown);
    }
}

TEST(NotePlacement, StemsFlipAtTheMiddleLine) {
    for (int key : {0, 1, 8}) {
        for (int note = 24; note <= 103; ++note) {
            const bool down = IsStemDown(note, key);
            if (note >= 72) EXPECT_TRUE(down) << note;
            else if (note == 70 || note == 71) EXPECT_EQ(down, NoteToStep(note, key) == 6) << note;
            else EXPECT_FALSE(down) << note;
        }
    }
}

TEST(NotePlacement, DotsAndBoundedCodes) {
    EXPECT_EQ(GetDotCount(0x03), 0);
    EXPECT_EQ(GetDotCount(0x43), 1);
    EXPECT_EQ(GetDotCount(0x83), 2);
    EXPECT_EQ(GetDotCount(0xC3), 0);  // the unused value
    EXPECT_EQ(BoundedKey(15), 0);
    EXPECT_EQ(BoundedKey(-1), 0);
    EXPECT_EQ(BoundedKey(14), 14);
    EXPECT_EQ(BoundedTimeCode(8), 0);
    EXPECT_EQ(KeyPictureWidth(0), 18);
    EXPECT_EQ(KeyPictureWidth(7), 74);
    EXPECT_EQ(KeyPictureWidth(9), 34);
    EXPECT_EQ(KeyPictureWidth(400), 18);
    // A key beyond the tables reads like key 0 everywhere.
    for (int note = 24; note <= 103; ++note) {
        EXPECT_EQ(NoteToStep(note, 99), NoteToStep(note, 0));
        EXPECT_EQ(AccidentalTableEntry(99, note % 12), AccidentalTableEntry(0, note % 12));
    }
}

std::vector<int> ledger(int note, int key = 0) {
    const LedgerLines l = LedgerLinesFor(note, key);
    std::vector<int> v(l.y.begin(), l.y.begin() + l.count);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(NotePlacement, LedgerLines) {
    using V = std::vector<int>;
    EXPECT_EQ(ledger(60), V{71});                           // middle C
    EXPECT_EQ(ledger(24), (V{107, 113, 119, 125, 131}));    // C1
    EXPECT_EQ(ledger(26), (V{107, 113, 119, 125, 131}));    // D1 sits on the lowest of them
    EXPECT_EQ(ledger(28), (V{107, 113, 119, 125}));         // E1 hangs under F1's line
    EXPECT_EQ(ledger(40), V{107});                          // E2
    EXPECT_EQ(ledger(41), V{});                             // F2 just under the bass staff
    EXPECT_EQ(ledger(43), V{});                             // G2 on the bottom bass line
    EXPECT_EQ(ledger(59), V{});                             // B3 above the bass staff
    EXPECT_EQ(ledger(62), V{});                             // D4 under the treble staff
    EXPECT_EQ(ledger(79), V{});                             // G5 above the top line
    EXPECT_EQ(ledger(81), V{35});                           // A5
    EXPECT_EQ(ledger(84), (V{29, 35}));                     // C6
    EXPECT_EQ(ledger(95), (V{11, 17, 23, 29, 35}));         // B6
    EXPECT_EQ(ledger(59, 13), V{71});                       // C flat 4 is written on C4's line
    EXPECT_EQ(ledger(61, 8), V{});                          // D flat 4 in F major
    // From C7 up every line up to the note, also above the row's top.
    EXPECT_EQ(ledger(96), (V{11, 17, 23, 29, 35}));         // C7
    EXPECT_EQ(ledger(98), (V{5, 11, 17, 23, 29, 35}));      // D7
    EXPECT_EQ(ledger(103), (V{-1, 5, 11, 17, 23, 29, 35})); // G7
}

// Accidentals written in front of each note line of a row, key given.
std::vector<int> accidentals(const std::vector<LineRecord>& row, int key) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        if (!IsNoteLine(row[static_cast<std::size_t>(i)])) continue;
        AccidentalState state;
        ResetAccidentals(state);
        const int note = NoteSetNext(row[static_cast<std::size_t>(i)].notes, 24);
        out.push_back(AccidentalInMeasure(row.data(), i, note, key, state));
    }
    return out;
}

TEST(NotePlacement, AccidentalsWithinAMeasure) {
    using V = std::vector<int>;
    struct Case {
        const char* what;
        int key;
        std::vector<LineRecord> row;
        V expected;
    };
    const Case cases[] = {
        {"G major: F sharp, F, F sharp, bar, F sharp", 1,
         {Quarter(66), Quarter(65), Quarter(66), Bar(), Quarter(66)}, V{0, 3, 1, 0}},
        {"C major: C sharp, C, bar, C", 0, {Quarter(61), Quarter(60), Bar(), Quarter(60)}, V{1, 3, 0}},
        {"G major: G sharp then G shows the natural", 1, {Quarter(68), Quarter(67), Quarter(67)}, V{1, 3, 0}},
        {"F major: E flat then E shows the natural", 8, {Quarter(63), Quarter(64)}, V{2, 3}},
        {"D major: C natural, C sharp, C sharp", 2, {Quarter(60), Quarter(61), Quarter(61)}, V{3, 1, 0}},
        {"F major: B natural, B flat", 8, {Quarter(71), Quarter(70)}, V{3, 2}},
        {"other octaves keep their own positions", 0, {Quarter(61), Quarter(73), Quarter(60)}, V{1, 1, 3}},
        {"a rest does not end the measure", 0, {Quarter(61), Rest(), Quarter(60)}, V{1, 3}},
        {"chords count every note", 0, {Chord(kQuarterNote, {61, 64}), Quarter(60)}, V{1, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(accidentals(c.row, c.key), c.expected) << c.what;
}

TEST(NotePlacement, NotesWithoutACellAreNotRecorded) {
    EXPECT_EQ(AccidentalCell(95, 0), 41);
    EXPECT_EQ(AccidentalCell(96, 0), -1);
    EXPECT_EQ(AccidentalCell(24, 7), -1);  // B sharp 0 lies below C1
    AccidentalState state;
    ResetAccidentals(state);
    EXPECT_EQ(UpdateAccidental(97, 0, state), kSharp);
    EXPECT_EQ(UpdateAccidental(97, 0, state), kSharp);  // nothing was recorded
    EXPECT_EQ(std::count(state.cells.begin(), state.cells.end(), 0), kAccidentalCells);
}

TEST(NotePlacement, StaffStepToNote) {
    struct Case {
        int key, inForce, step;
        int paletteAccidental;
        int expected;  // the note added, or 0 when refused
    };
    const Case cases[] = {
        {0, 0, 21, 0, 60},   // C4
        {0, 0, 21, 1, 61},   // with the palette's sharp
        {0, 0, 21, 2, 59},   // flat
        {0, 0, 21, 3, 60},   // natural on an unaltered step
        {1, 0, 24, 0, 66},   // F in G major is F sharp
        {1, 0, 24, 1, 67},   // palette sharp on a key-sharp step: double sharp
        {1, 0, 24, 3, 65},   // natural undoes the key
        {1, 3, 24, 0, 65},   // a natural in force
        {8, 0, 27, 0, 70},   // B in F major is B flat
        {8, 0, 27, 3, 71},
        {8, 0, 27, 2, 69},   // double flat
        {0, 1, 22, 0, 63},   // a sharp in force raises the step; the palette adds nothing
        {0, 4, 22, 1, 62},   // unknown accidentals in force change nothing
        {0, 0, 0, 0, 24},    // C1
        {0, 0, 0, 2, 0},     // below 24
        {0, 0, 41, 0, 95},   // B6
        {0, 0, 42, 0, 0},    // C7 is refused
        {0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " step " << c.step << " palette " << c.paletteAccidental);
        LineRecord line = Line(kBlank);
        NotePaletteState palette;
        palette.noteKind = kEighthNote;
        palette.dots = 1;
        palette.accidental = c.paletteAccidental;
        const int result = StaffStepToNote(c.key, c.inForce, c.step, palette, line);
        EXPECT_EQ(line.kindDots, kEighthNote | kDotted);
        if (c.expected == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(line.notes.count, 0);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(NoteSetNext(line.notes, 24), c.expected);
        }
    }
}

}  // namespace
}  // namespace qor::score
