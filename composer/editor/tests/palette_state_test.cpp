// The note and chord palettes' state: the button groups, the chord's notes and inversions, the
// note palette following a line, and where palette messages go.
#include "composer/editor/palette_state.h"
#include "composer/editor/tests/score_test_lines.h"
#include "composer/frame/private_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace qor;
using namespace qor::palette;

namespace {

// Reads the chord through ChordNotes, which ends at the first -1 or after four notes, and copies
// it into a vector so whole chords can be compared in one expectation.
std::vector<int> chord(const PaletteState& s) {
    const auto notes = ChordNotes(s.chordNotes.data());
    return {notes.begin(), notes.end()};
}

// Presses each id in order on a default state, so a chord case depends only on its press list.
PaletteState pressed(const std::vector<int>& ids) {
    PaletteState s;
    for (int id : ids) PressButton(s, id);
    return s;
}

// Each watched list also holds the group's other member, so a case shows both which button is down
// and that the previous one was lifted. A second press of value 606 or root 634 keeps it down,
// while accidentals, dots, chord accidentals, types and the monitor toggle back up.
TEST(PaletteState, ASecondPressLiftsEveryGroupButValueAndRoot) {
    struct Case {
        const char* what;
        std::vector<int> presses;
        std::vector<int> checked;    // buttons down afterwards (of those listed in `watched`)
        std::vector<int> watched;
    };
    const Case cases[] = {
        {"sharp twice", {605, 605}, {}, {605, 608, 602}},
        {"flat after sharp", {605, 608}, {608}, {605, 608, 602}},
        {"natural", {602}, {602}, {605, 608, 602}},
        {"dot twice", {614, 614}, {}, {614, 617}},
        {"double dot after dot", {614, 617}, {617}, {614, 617}},
        {"chord sharp twice", {637, 637}, {}, {637, 645}},
        {"chord flat after sharp", {637, 645}, {645}, {637, 645}},
        {"type m7 twice", {647, 647}, {}, {647, 646}},
        {"type m after m7", {647, 646}, {646}, {647, 646}},
        {"value twice", {606, 606}, {606}, {600, 606}},
        {"root twice", {634, 634}, {634}, {630, 634}},
        {"monitor twice", {618, 618}, {}, {618}},
        {"monitor", {618}, {618}, {618}},
    };
    // Each case starts from a default state, so no presses carry over between cases.
    for (const Case& c : cases) {
        PaletteState s;
        for (int id : c.presses) PressButton(s, id);
        for (int id : c.watched) {
            // A watched button must be checked exactly when it appears in `checked`.
            const bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ(IsButtonChecked(s, id), expected) << c.what << ": button " << id;
        }
    }
    // At start: whole note and root C down, nothing else.
    const PaletteState fresh;
    // In a default state only 600 is down in the note palette and only 630 in the chord palette.
    for (int id : kNotePaletteButtons) EXPECT_EQ(IsButtonChecked(fresh, id), id == 600) << id;
    for (int id : kChordPaletteButtons) EXPECT_EQ(IsButtonChecked(fresh, id), id == 630) << id;
}

// PressButton returns the message to post, or nothing. Accidental, monitor and root buttons return
// nothing here, while value, rest, dots, chord and spare buttons return one.
TEST(PaletteState, ButtonsPostTheirMessages) {
    struct Case {
        std::vector<int> presses;  // the last one's message is checked
        std::optional<PaletteMessage> message;
    };
    const Case cases[] = {
        {{609}, PaletteMessage{WM_PALETTE_NOTE, 4}},
        {{609, 609}, PaletteMessage{WM_PALETTE_NOTE, 4}},  // the same kind again
        {{616}, PaletteMessage{WM_PALETTE_REST, 12}},
        {{601}, PaletteMessage{WM_PALETTE_REST, 7}},
        {{617}, PaletteMessage{WM_PALETTE_DOTS, 2}},
        {{614, 614}, PaletteMessage{WM_PALETTE_DOTS, 0}},
        {{653}, PaletteMessage{WM_PALETTE_CHORD, 0}},
        {{661}, PaletteMessage{WM_PALETTE_SPARE, 0}},
        {{605}, std::nullopt},
        {{618}, std::nullopt},
        {{633}, std::nullopt},
        {{660}, std::nullopt},
    };
    for (const Case& c : cases) {
        PaletteState s;
        std::optional<PaletteMessage> last;
        // `last` is overwritten on each press, so only the final press's message is compared.
        for (int id : c.presses) last = PressButton(s, id);
        EXPECT_EQ(last, c.message) << c.presses.back();
    }
    PaletteState s;
    PressButton(s, 612);
    EXPECT_EQ(s.NoteKind(), kSixteenthNote);
    // A rest button must not overwrite the note value set by 612.
    PressButton(s, 607);  // a rest leaves the value alone
    EXPECT_EQ(s.NoteKind(), kSixteenthNote);
}

// Chords come from root, accidental and type. A sharp on the B root gives 72, not 60, and a flat
// on C gives 59, so the accidental moves the root across the octave rather than wrapping it.
TEST(PaletteState, BuildChordFromRootAccidentalAndType) {
    struct Case {
        const char* name;
        std::vector<int> presses;
        std::vector<int> notes;
    };
    const Case cases[] = {
        {"C", {}, {60, 64, 67}},
        {"B#", {636, 637}, {72, 76, 79}},
        {"Cb", {645}, {59, 63, 66}},
        {"G#m7", {634, 637, 647}, {68, 71, 75, 78}},
        {"D7", {631, 638}, {62, 66, 69, 72}},
        {"Bbm7-5", {636, 645, 652}, {70, 73, 76, 80}},
        {"F sus4", {633, 641}, {65, 70, 72}},
        {"type lifted again", {634, 647, 647}, {67, 71, 74}},
    };
    for (const Case& c : cases) EXPECT_EQ(chord(pressed(c.presses)), c.notes) << c.name;
    // Every row of ChordNoteTable must start at 60.
    for (int t = 0; t < kChordTypeCount; ++t) EXPECT_EQ(ChordNoteTable[static_cast<std::size_t>(t)][0], 60) << t;
    EXPECT_EQ(ChordSuffixNames[14], "m7-5");
    EXPECT_EQ(ChordSuffixNames[10], "mM7");
}

// Each up press raises the chord's lowest note by twelve and keeps the order of the notes
// unsorted, so {60, 64, 67} becomes {72, 64, 67}.
TEST(PaletteState, InversionsStopAtTheirLimitsAndGreyTheirButtons) {
    PaletteState s;
    const std::vector<std::vector<int>> ups = {{72, 64, 67}, {72, 76, 67}, {72, 76, 79}, {84, 76, 79}, {84, 88, 79}, {84, 88, 91}};
    for (const auto& expected : ups) {
        ASSERT_TRUE(IsButtonEnabled(s, kInversionUp));
        PressButton(s, kInversionUp);
        EXPECT_EQ(chord(s), expected);
    }
    // The lowest note is 84: no further raise, the button is greyed.
    EXPECT_FALSE(CanRaiseLowest(s));
    EXPECT_FALSE(IsButtonEnabled(s, kInversionUp));
    PressButton(s, kInversionUp);
    EXPECT_EQ(chord(s), (std::vector<int>{84, 88, 91}));
    // Choosing a root brings the root position back.
    PressButton(s, 630);
    EXPECT_EQ(chord(s), (std::vector<int>{60, 64, 67}));
    EXPECT_TRUE(IsButtonEnabled(s, kInversionUp));

    // Down to the lowest: stops once the highest note is below 36.
    int presses = 0;
    // The cap of 20 presses stops the loop from running forever if the down button never greys.
    while (IsButtonEnabled(s, kInversionDown) && presses < 20) {
        PressButton(s, kInversionDown);
        ++presses;
    }
    EXPECT_EQ(chord(s), (std::vector<int>{24, 28, 31}));
    EXPECT_FALSE(CanLowerHighest(s));
    PressButton(s, kInversionDown);
    EXPECT_EQ(chord(s), (std::vector<int>{24, 28, 31}));
    // Lowering must never put a note below kLowestNote.
    for (int n : chord(s)) EXPECT_GE(n, kLowestNote);
    // Equal notes: the first of them moves.
    s.chordNotes = {60, 60, 67, -1};
    PressButton(s, kInversionUp);
    EXPECT_EQ(chord(s), (std::vector<int>{72, 60, 67}));
}

TEST(PaletteState, TheNotePaletteFollowsALine) {
    using namespace qor::score::test_lines;
    PaletteState s;
    PressButton(s, 612);  // sixteenth
    // A dotted quarter rest: dots 1, value buttons unchanged.
    SetNotePaletteFromLine(s, Line(kQuarterRest, {}, 0, 1));
    EXPECT_EQ(s.dots, 1);
    EXPECT_EQ(s.noteValue, 4);
    EXPECT_TRUE(IsButtonChecked(s, 614));
    // An eighth note: its value button down, the dots gone; the accidental stays.
    PressButton(s, 608);
    // A note line sets the value and its button from the line and takes the line's dots, here
    // none. The accidental chosen by 608 is kept.
    SetNotePaletteFromLine(s, Line(kEighthNote, {60}));
    EXPECT_EQ(s.noteValue, 3);
    EXPECT_TRUE(IsButtonChecked(s, 609));
    EXPECT_EQ(s.dots, 0);
    EXPECT_EQ(s.accidental, 2);
    // A double-dotted bar line (never written, but read as it stands) and a blank line.
    SetNotePaletteFromLine(s, Line(kBarLine, {}, 0, 2));
    EXPECT_EQ(s.dots, 2);
    EXPECT_EQ(s.noteValue, 3);
    SetNotePaletteFromLine(s, LineRecord{});
    EXPECT_EQ(s.dots, 0);
}

// As the cases read them, the three TargetSituation flags are: humming window open, a child window
// present, and that child a score. While humming, every message except the spare one goes to the
// humming window. The spare message reaches the active view only when a score is active.
TEST(PaletteState, MessagesGoToTheHummingWindowOrTheActiveView) {
    struct Case {
        const char* what;
        TargetSituation situation;
        PaletteTarget rest;   // every message but the spare one
        PaletteTarget spare;
    };
    const Case cases[] = {
        {"score active", {false, true, true}, PaletteTarget::ActiveView, PaletteTarget::ActiveView},
        {"mixer active", {false, true, false}, PaletteTarget::None, PaletteTarget::None},
        {"no child", {false, false, false}, PaletteTarget::None, PaletteTarget::None},
        {"humming, score active", {true, true, true}, PaletteTarget::HummingWindow, PaletteTarget::ActiveView},
        {"humming, mixer active", {true, true, false}, PaletteTarget::HummingWindow, PaletteTarget::None},
        {"humming, no child", {true, false, false}, PaletteTarget::HummingWindow, PaletteTarget::None},
    };
    for (const Case& c : cases) {
        for (int m : {WM_PALETTE_REST, WM_PALETTE_CHORD, WM_PALETTE_NOTE, WM_PALETTE_DOTS, WM_PALETTE_KEY})
            EXPECT_EQ(ChooseTarget(m, c.situation), c.rest) << c.what << " " << m;
        EXPECT_EQ(ChooseTarget(WM_PALETTE_SPARE, c.situation), c.spare) << c.what;
    }
}

// ChordNotes ends at -1 or after four notes, and a null pointer gives an empty list. DotBits maps
// 1 and 2 dots to their bits and gives 0 for 3.
TEST(PaletteState, ChordMessagesStopAtTheFirstEnd) {
    const int three[] = {60, 64, 67, -1};
    const int four[] = {60, 64, 67, 70};
    EXPECT_EQ(ChordNotes(three).size(), 3u);
    EXPECT_EQ(ChordNotes(four).size(), 4u);
    EXPECT_TRUE(ChordNotes(nullptr).empty());
    EXPECT_EQ(DotBits(1), kDotted);
    EXPECT_EQ(DotBits(2), kDoubleDotted);
    EXPECT_EQ(DotBits(3), 0);
}

}  // namespace
