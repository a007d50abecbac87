// The enlarged-edit palette's rules: note rows, the step under a click, the accidentals a
// measure has put on a step, the shown line's copy, the staff clicks and the picture's parts.
#include "composer/app/zoom_edit_rules.h"
#include "composer/document/midi_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace qor;

namespace {

// Starts from a line set up with the default song settings, then stores the raw kind in kindDots
// without dot bits and passes each listed note through NoteSetToggle.
LineRecord zoomLine(int kind, std::initializer_list<int> notes) {
    LineRecord l{};
    InitLine(l, DefaultSongSettings());
    l.kindDots = static_cast<std::uint8_t>(kind);
    for (int n : notes) NoteSetToggle(n, l.notes);
    return l;
}

// Asks NoteSetNext for the first held note from 24 upward, then from one past each note found,
// stopping at the first negative answer, so notes below 24 never appear.
std::vector<int> zoomNotes(const LineRecord& l) {
    std::vector<int> out;
    for (int n = NoteSetNext(l.notes, 24); n >= 0; n = NoteSetNext(l.notes, n + 1)) out.push_back(n);
    return out;
}

// Only the key signature differs from the defaults, so NoteY, AccidentalInForce and the palette
// see a change of key and nothing else.
SongSettings keyOf(int key) {
    SongSettings s = DefaultSongSettings();
    s.keySignature = static_cast<std::uint16_t>(key);
    return s;
}

// Client row of the middle of staff step s.
int stepRow(int s) { return 262 - 5 * s; }

// Steps count from C1 as 0 with seven to an octave, so C4 is 3 × 7 = 21, D4 the next step and B4
// 21 + 6 = 27.
constexpr int kStepC4 = 21, kStepD4 = 22, kStepB4 = 27;

// Step s owns client rows 260 − 5s to 264 − 5s, clamped at kZoomFieldTop for the highest steps;
// StepFromY takes y relative to that top. E.g. C4 (21) owns rows 155 to 159.
TEST(ZoomEditRules, StepFromYGivesEachStepFiveRows) {
    for (int s = 0; s <= 45; ++s) {
        for (int y = std::max(260 - 5 * s, kZoomFieldTop); y <= 264 - 5 * s; ++y) {
            EXPECT_EQ(StepFromY(y - kZoomFieldTop), s) << "client y " << y;
        }
    }
    // Step 0's band ends at row 264, so rows from 265 on, near or far, must give −1 rather than be
    // clamped to step 0.
    for (int y : {265, 266, 276, 400}) EXPECT_EQ(StepFromY(y - kZoomFieldTop), -1) << y;
}

TEST(ZoomEditRules, NoteRowsFollowTheKeysSpelling) {
    struct RowCase {
        int note, key, headTop;
    };
    // The head top lies four rows above its step's middle: note 24 on step 0 gives 262 − 4 = 258,
    // C4 on step 21 gives 157 − 4 = 153, and each step up lifts it by 5 (D4 at 148).
    const RowCase cases[] = {
        {60, 0, 153},  {62, 0, 148},  {61, 0, 153},  {24, 0, 258}, {95, 0, 53}, {77, 0, 103},
        {61, 8, 148},  // D flat in a flat key sits on D
        {60, 7, 158},  // B sharp: C written on B3's step
        {71, 14, 118}, // C flat: B written on C5's step
    };
    for (const RowCase& c : cases) EXPECT_EQ(NoteY(c.note, c.key) + kZoomFieldTop, c.headTop) << c.note << " key " << c.key;
}

// Each case tests one rule: the latest note on the step wins, a bar line cuts off what came before
// it, without a bar the search runs back to the row's first line, rests are skipped, and only the
// exact step counts (73 lies on step 28, not 21).
TEST(ZoomEditRules, AccidentalInForce) {
    const LineRecord bar = zoomLine(kBarLine, {});
    struct ForceCase {
        const char* what;
        std::vector<LineRecord> lines;
        int key, step, expected;
    };
    const ForceCase cases[] = {
        {"an earlier sharp", {zoomLine(kQuarterNote, {61})}, 0, kStepC4, score::kSharp},
        {"then a plain note", {zoomLine(kQuarterNote, {61}), zoomLine(kQuarterNote, {60})}, 0, kStepC4, score::kNatural},
        {"sharp again", {zoomLine(kQuarterNote, {61}), zoomLine(kQuarterNote, {60}), zoomLine(kQuarterNote, {61})}, 0, kStepC4, score::kSharp},
        {"another step", {zoomLine(kQuarterNote, {61})}, 0, kStepD4, score::kNoAccidental},
        {"a flat", {zoomLine(kQuarterNote, {61})}, 8, kStepD4, score::kFlat},
        {"the key's own flat", {zoomLine(kQuarterNote, {70})}, 8, kStepB4, score::kNoAccidental},
        {"a natural against the key", {zoomLine(kQuarterNote, {71})}, 8, kStepB4, score::kNatural},
        {"a plain note alone", {zoomLine(kQuarterNote, {60})}, 0, kStepC4, score::kNoAccidental},
        {"before the bar line", {zoomLine(kQuarterNote, {61}), bar, zoomLine(kQuarterNote, {62})}, 0, kStepC4, score::kNoAccidental},
        {"no bar: the row's first line", {zoomLine(kQuarterNote, {61}), zoomLine(kQuarterNote, {62}), zoomLine(kQuarterNote, {64})}, 0, kStepC4, score::kSharp},
        {"rests do not count", {zoomLine(kQuarterRest, {61})}, 0, kStepC4, score::kNoAccidental},
        {"the octave matters", {zoomLine(kQuarterNote, {73})}, 0, kStepC4, score::kNoAccidental},
    };
    // Passing lines.size() as the index asks about a line that follows all of the listed ones.
    for (const ForceCase& c : cases)
        EXPECT_EQ(AccidentalInForce(c.lines, static_cast<int>(c.lines.size()), c.key, c.step), c.expected) << c.what;
    // At index 0 there is no earlier line, so even the sharp held in lines[0] is not in force.
    EXPECT_EQ(AccidentalInForce(cases[0].lines, 0, 0, kStepC4), score::kNoAccidental) << "index 0";
}

TEST(ZoomEditRules, ShowLineCopiesOrOffersAFreshLine) {
    // The third line ends the row; at index 2 without atEnd, ShowLine must still refuse to copy
    // it.
    std::vector<LineRecord> row{zoomLine(kQuarterNote, {60}), zoomLine(kEighthNote, {64, 67}), zoomLine(kBarLineEndsRow, {})};
    // The tie bits are set together with tuplet value 3, so the copy shows that ShowLine clears
    // only the kTieMask bits.
    row[1].tupletTie = static_cast<std::uint8_t>(kTieMask | 3);
    struct ShowCase {
        const char* what;
        int index;
        bool atEnd, insert, copied;
    };
    const ShowCase cases[] = {
        {"overwrite", 1, false, false, true},
        {"insert mode", 1, false, true, false},
        {"past the end", 2, true, false, false},
        {"a row end", 2, false, false, false},
    };
    for (const ShowCase& c : cases) {
        ZoomEditLine z;
        // Only overwrite mode on a note line copies. Insert mode, atEnd and a row-ending line each
        // give a fresh line of kind 0 with no notes, while the index and key are still taken.
        z.ShowLine(keyOf(3), row.data(), c.index, c.atEnd, c.insert);
        EXPECT_EQ(z.Copied(), c.copied) << c.what;
        EXPECT_EQ(z.Index(), c.index) << c.what;
        EXPECT_EQ(z.Key(), 3) << c.what;
        if (c.copied) {
            EXPECT_EQ(zoomNotes(z.Line()), (std::vector<int>{64, 67})) << c.what;
            EXPECT_EQ(LineKindOf(z.Line()), kEighthNote) << c.what;
            EXPECT_EQ(z.Line().tupletTie, 3) << "ties dropped, the tuplet kept";
        } else {
            EXPECT_EQ(LineKindOf(z.Line()), 0) << c.what;
            EXPECT_TRUE(zoomNotes(z.Line()).empty()) << c.what;
        }
    }
    ZoomEditLine none;
    // A null row gives no copy, and the index falls back to 0 even though 4 was asked for.
    none.ShowLine(keyOf(0), nullptr, 4, false, false);
    EXPECT_FALSE(none.Copied());
    EXPECT_EQ(none.Index(), 0);
}

TEST(ZoomEditRules, TheShownLinesOutliveTheirSource) {
    ZoomEditLine z;
    {
        auto row = std::make_unique<std::vector<LineRecord>>(
            std::vector<LineRecord>{zoomLine(kQuarterNote, {61}), zoomLine(kQuarterNote, {64})});
        // The row is changed and then freed after this call, so both the shown line and the
        // earlier lines used for accidentals must be copied here.
        z.ShowLine(keyOf(0), row->data(), 1, false, false);
        (*row)[0] = zoomLine(kQuarterNote, {60});
        (*row)[1] = zoomLine(kQuarterNote, {72});
    }
    EXPECT_EQ(zoomNotes(z.Line()), std::vector<int>{64});
    // The C sharp (61) that the first line held when shown, not the later 60, is what puts the
    // sharp in force on C4.
    EXPECT_EQ(z.AccidentalInForce(kStepC4), score::kSharp) << "read from the copy";
}

TEST(ZoomEditRules, StaffClicksChangeTheLineOnlyWhenTheyGiveANote) {
    // Each click case starts from the half-note chord {64, 67} at index 1, with a C sharp earlier
    // in the measure.
    const std::vector<LineRecord> row{zoomLine(kQuarterNote, {61}), zoomLine(kHalfNote, {64, 67})};
    // An eighth value, a 1 that the expectations below read as kDotted, and no accidental choice.
    const score::NotePaletteState eighth{kEighthNote, 1, 0};
    struct ClickCase {
        const char* what;
        int y;
        bool keep;
        bool changed;
        std::vector<int> notes;
    };
    // A left click replaces the chord with the clicked step's note; a right click adds a note the
    // line lacks or removes one it holds. Rows 30 and 5 lie above the staff field, 265 below step
    // 0 and step 42 above the highest note, so those clicks return false and leave both notes and
    // kindDots alone.
    const ClickCase cases[] = {
        {"left replaces", stepRow(kStepD4), false, true, {62}},
        {"right adds", stepRow(kStepD4), true, true, {62, 64, 67}},
        {"right removes from a chord", stepRow(23), true, true, {67}},
        {"a sharp earlier in the measure", stepRow(kStepC4), false, true, {61}},
        {"the button band", 30, false, false, {64, 67}},
        {"the caption strip", 5, true, false, {64, 67}},
        {"below the last step", 265, false, false, {64, 67}},
        {"above B6", stepRow(42), false, false, {64, 67}},
    };
    for (const ClickCase& c : cases) {
        ZoomEditLine z;
        z.ShowLine(keyOf(0), row.data(), 1, false, false);
        EXPECT_EQ(z.StaffClick(c.y, c.keep, eighth), c.changed) << c.what;
        EXPECT_EQ(zoomNotes(z.Line()), c.notes) << c.what;
        // The value and dots are the palette's only once a note went in.
        EXPECT_EQ(z.Line().kindDots, c.changed ? kEighthNote | kDotted : kHalfNote) << c.what;
    }
    ZoomEditLine single;
    const LineRecord c4 = zoomLine(kQuarterNote, {60});
    // A right click on a line's only note still counts as a change but keeps the note, so a line
    // cannot be emptied by clicking.
    single.ShowLine(keyOf(0), &c4, 0, false, false);
    EXPECT_TRUE(single.StaffClick(stepRow(kStepC4), true, eighth));
    EXPECT_EQ(zoomNotes(single.Line()), std::vector<int>{60}) << "a single note stays";
    // The note palette's accidental on top of the key: F in G major with a flat choice is F.
    ZoomEditLine g;
    // A null row in insert mode starts from an empty line, so the accidental comes only from key 1
    // and the palette's choice; step 24 is F4.
    g.ShowLine(keyOf(1), nullptr, 0, false, true);
    EXPECT_TRUE(g.StaffClick(stepRow(24), false, {kQuarterNote, 0, score::kFlat}));
    EXPECT_EQ(zoomNotes(g.Line()), std::vector<int>{65});
}

TEST(ZoomEditRules, ThePicturesParts) {
    struct PictureCase {
        const char* what;
        LineRecord line;
        std::vector<int> tops;
        bool stemDown;
        std::optional<int> stemX;
    };
    // Upward stems stand at x 43 and downward ones at x 35; whole notes and lines without notes
    // get no stem, which ZoomStem reports as empty.
    const PictureCase cases[] = {
        {"C major", zoomLine(kQuarterNote, {60, 64, 67}), {153, 143, 133}, false, 43},
        {"from B4 down", zoomLine(kEighthNote, {71, 74}), {123, 113}, true, 35},
        {"a whole note", zoomLine(kWholeNote, {60}), {153}, false, std::nullopt},
        {"no notes", zoomLine(kQuarterNote, {}), {}, false, std::nullopt},
    };
    for (const PictureCase& c : cases) {
        ZoomEditLine z;
        z.ShowLine(keyOf(0), &c.line, 0, false, false);
        const ZoomNotes n = ZoomNoteHeads(z);
        std::vector<int> tops;
        for (const ZoomHead& h : n.heads) tops.push_back(h.top);
        EXPECT_EQ(tops, c.tops) << c.what;
        EXPECT_EQ(n.stemDown, c.stemDown) << c.what;
        const auto stem = ZoomStem(n, LineKindOf(c.line), 0);
        EXPECT_EQ(stem ? std::optional<int>(stem->x) : std::nullopt, c.stemX) << c.what;
    }
    // Upward: from the lowest head's top to 25 rows above the highest's; downward: from the
    // highest head's bottom to 25 rows below the lowest's; the flags at their ends.
    struct StemCase {
        LineRecord line;
        int top, bottom, flagHeight;
        ZoomPoint flag;
    };
    // Sixteenth {60, 67}: heads at 153 and 133, so the stem runs from 153 up to 133 − 25 = 108 and
    // the flag sits at 109. Eighth {72, 76}: heads at 118 and 108, so the stem runs from 117 to
    // 152 and a flag 16 high starts at 152 − 1 − 16 = 135.
    const StemCase stems[] = {
        {zoomLine(kSixteenthNote, {60, 67}), 133 - 25, 153, 22, {44, 133 - 24}},
        {zoomLine(kEighthNote, {72, 76}), 108 + 9, 118 + 34, 16, {36, 118 + 33 - 16}},
    };
    for (const StemCase& c : stems) {
        ZoomEditLine z;
        z.ShowLine(keyOf(0), &c.line, 0, false, false);
        const ZoomNotes n = ZoomNoteHeads(z);
        const auto stem = ZoomStem(n, LineKindOf(c.line), 0);
        ASSERT_TRUE(stem);
        EXPECT_EQ(stem->top, c.top);
        EXPECT_EQ(stem->bottom, c.bottom);
        const ZoomPoint flag = ZoomFlagAt(n, 0, c.flagHeight);
        EXPECT_EQ(flag.x, c.flag.x);
        EXPECT_EQ(flag.y, c.flag.y);
    }
}

TEST(ZoomEditRules, AccidentalsInFrontOfTheHeads) {
    // The earlier C sharp makes the chord's plain C need a natural, while F sharp (66) has no
    // sharp in force on its step and shows its own.
    const std::vector<LineRecord> row{zoomLine(kQuarterNote, {61}), zoomLine(kQuarterNote, {60, 66})};
    ZoomEditLine z;
    z.ShowLine(keyOf(0), row.data(), 1, false, false);
    std::vector<int> accidentals;
    for (const ZoomHead& h : ZoomNoteHeads(z).heads) accidentals.push_back(h.accidental);
    EXPECT_EQ(accidentals, (std::vector<int>{score::kNatural, score::kSharp}));
    // The accidental's row is set by its kind, relative to a head top of 153: a sharp 4 rows
    // higher, a natural 5, a flat 9.
    EXPECT_EQ(ZoomAccidentalAt(score::kSharp, 153).y, 149);
    EXPECT_EQ(ZoomAccidentalAt(score::kFlat, 153).y, 144);
    EXPECT_EQ(ZoomAccidentalAt(score::kNatural, 153).y, 148);
}

TEST(ZoomEditRules, RestDotsSitInASpaceOfTheTrebleStaff) {
    struct DotCase {
        int value, x, y;
    };
    for (const DotCase c : {DotCase{kWholeRest, 57, 121}, DotCase{kQuarterRest, 57, 131}, DotCase{kThirtySecondRest, 60, 111}}) {
        const ZoomPoint p = ZoomRestDotsAt(c.value, 12);
        EXPECT_EQ(p.x, c.x) << c.value;
        EXPECT_EQ(p.y, c.y) << c.value;
        // The expectation treats a row whose (y + 2 − kZoomTrebleTop) is a multiple of 10 as lying
        // on a line, so each dot row must leave a remainder.
        EXPECT_NE((p.y + 2 - kZoomTrebleTop) % 10, 0) << "not on a line";
    }
}

}  // namespace
