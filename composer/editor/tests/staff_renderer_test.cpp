#include "composer/editor/staff_renderer.h"

#include "composer/editor/note_placement.h"
#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::score {
namespace {

using namespace qor::score::test_lines;
using platform::ui::Bitmap;
using platform::ui::Canvas;
using platform::ui::Rgb;
namespace colors = platform::ui::colors;

constexpr int kWidth = 400;

// One row drawn at the top of a picture three rows high (so drawing above or below shows).
struct DrawnRow {
    Bitmap image{kWidth, 3 * 139, colors::white};
    RowTable table;
    RowLayout layout;

    DrawnRow(const std::vector<LineRecord>& part, int key = 0, int time = 5, int row = 0, int top = 139, int hScroll = 0) {
        SongSettings s = DefaultSongSettings();
        s.keySignature = static_cast<std::uint16_t>(key);
        s.timeSignature = static_cast<std::uint16_t>(time);
        layout = RebuildRows(part.data(), static_cast<int>(part.size()) - 1, s, table);
        Canvas canvas(image);
        DrawStaff(canvas, key, time, {0, top, kWidth, top + 138}, part.data(), table[row], 0xFFFF,
                  row == 0 && layout.timeCode != 0, hScroll);
    }
    Rgb at(int x, int y) const { return image.pixel(x, y); }
    int blackIn(int left, int top, int right, int bottom) const {  // right and bottom excluded
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += image.pixel(x, y) == colors::black;
        return n;
    }
};

constexpr int kTop = 139;  // the row's top in DrawnRow

TEST(StaffRenderer, QuarterMiddleCInRowZeroOfFourFourInC) {
    const DrawnRow d(Part({Quarter(60)}));
    ASSERT_EQ(d.table[0].x, 50);  // 18-pixel clef + 12 + 20 for the time signature
    // Head: 5 rows from y+69, x 60-65 (column 50 + 8 + 2..7); its middle row is solid.
    for (int x = 60; x <= 65; ++x) EXPECT_EQ(d.at(x, kTop + 71), colors::black) << x;
    EXPECT_EQ(d.blackIn(50, kTop + 69, 80, kTop + 74), d.blackIn(58, kTop + 69, 66, kTop + 74));
    EXPECT_EQ(d.at(59, kTop + 71), colors::grey);  // the ledger line runs on beside it ...
    EXPECT_EQ(d.at(52, kTop + 71), colors::grey);  // ... from x + 2
    EXPECT_EQ(d.at(76, kTop + 71), colors::grey);  // to x + 26
    EXPECT_EQ(d.at(77, kTop + 71), colors::white);
    // Stem up at x 65 from the picture's top (y+50) down to the head.
    for (int y = kTop + 50; y < kTop + 71; ++y) EXPECT_EQ(d.at(65, y), colors::black) << y;
    EXPECT_EQ(d.at(65, kTop + 49), colors::white);
    EXPECT_EQ(d.at(66, kTop + 60), colors::white);
}

TEST(StaffRenderer, FrameStaffLinesClefsTimeAndEndMark) {
    const DrawnRow d(Part({Quarter(60)}));
    for (int i = 0; i < 5; ++i) {
        for (int x : {22, 29, 47, 79}) {
            EXPECT_EQ(d.at(x, kTop + 41 + 6 * i), colors::grey) << x << " treble line " << i;
            EXPECT_EQ(d.at(x, kTop + 77 + 6 * i), colors::grey) << x << " bass line " << i;
        }
        EXPECT_EQ(d.at(25, kTop + 44 + 6 * i), colors::white);
    }
    EXPECT_EQ(d.at(3, kTop + 41), colors::white);  // lines start at left + 4
    // The join line at x 4 from the top treble line down to the bottom bass line (left out);
    // the staff lines, drawn after it, cross it in grey.
    for (int y = kTop + 41; y < kTop + 101; ++y) {
        const bool onStaffLine = (y - kTop - 41) % 6 == 0 && (y < kTop + 66 || y >= kTop + 77);
        EXPECT_EQ(d.at(4, y), onStaffLine ? colors::grey : colors::black) << y;
    }
    // Clefs: ink in the clef pictures' places above, inside and below the treble staff.
    EXPECT_GT(d.blackIn(4, kTop + 29, 22, kTop + 41), 0);
    EXPECT_GT(d.blackIn(4, kTop + 66, 22, kTop + 77), 0);
    EXPECT_GT(d.blackIn(4, kTop + 77, 22, kTop + 101), 0);
    // The time signature in x 30-45 over the treble staff only.
    EXPECT_GT(d.blackIn(30, kTop + 41, 46, kTop + 66), 40);
    EXPECT_EQ(d.blackIn(30, kTop + 66, 46, kTop + 139), 0);
    // The part ends in this row: the final bar right after the last column (x 80), where the
    // staff lines stop.
    for (int y = kTop + 41; y <= kTop + 101; ++y) EXPECT_EQ(d.at(80, y), colors::black) << y;
    EXPECT_EQ(d.at(81, kTop + 41), colors::white);
    // Nothing above or below the row was touched; the background reaches one pixel past the
    // rectangle's bottom.
    EXPECT_EQ(d.blackIn(0, 0, kWidth, kTop), 0);
    EXPECT_EQ(d.blackIn(0, kTop + 139, kWidth, 3 * 139), 0);
}

TEST(StaffRenderer, NoTimeSignatureAfterRowZeroAndNoEndMarkAfterARowEnd) {
    const auto part = Part({Quarter(60), RowEnd(), Quarter(60)});
    const DrawnRow row0(part, 0, 5, 0);
    const DrawnRow row1(part, 0, 5, 1);
    EXPECT_GT(row0.blackIn(30, kTop + 41, 46, kTop + 66), 0);
    EXPECT_EQ(row1.blackIn(30, kTop + 41, 38, kTop + 66), 0);  // row 1 starts its column at 30
    // Row 0 ends with the row end: a bar line at its column's right edge (50 + 30 + 29), then
    // neither staff nor final bar.
    EXPECT_EQ(row0.at(109, kTop + 70), colors::black);
    EXPECT_EQ(row0.blackIn(110, kTop + 41, 140, kTop + 102), 0);
    EXPECT_EQ(row0.at(115, kTop + 41), colors::white);
    // Row 1 is the last: final bar after its two columns... one column: x 30 + 30.
    EXPECT_EQ(row1.at(60, kTop + 70), colors::black);
}

TEST(StaffRenderer, AnEmptyRowShowsTheFinalBarAtItsFirstColumn) {
    const DrawnRow d(Part({}), 0, 0);
    ASSERT_EQ(d.table[0].x, 30);
    EXPECT_EQ(d.at(30, kTop + 41), colors::black);
    EXPECT_EQ(d.at(29, kTop + 41), colors::grey);
}

TEST(StaffRenderer, MarkedRowHasAYellowBackground) {
    std::vector<LineRecord> part = Part({Quarter(60)});
    SongSettings s = DefaultSongSettings();
    RowTable table;
    table.SetMark(0, true);
    RebuildRows(part.data(), 1, s, table);
    Bitmap image(kWidth, 139, colors::white);
    Canvas canvas(image);
    DrawStaff(canvas, 0, 5, {0, 0, kWidth, 138}, part.data(), table[0], 0xFFFF, true, 0);
    EXPECT_EQ(image.pixel(300, 5), colors::yellow);
    EXPECT_EQ(image.pixel(kWidth - 1, 138), colors::yellow);
    EXPECT_EQ(image.pixel(62, 71), colors::black);  // the head is still black on yellow
}

TEST(StaffRenderer, AccidentalsDotsAndChords) {
    // C sharp 4 then C 4 in one measure: sharp, then natural, 8 pixels high above the head.
    const DrawnRow sharp(Part({Quarter(61), Quarter(60)}));
    EXPECT_GT(sharp.blackIn(50, kTop + 61, 58, kTop + 80), 10);
    EXPECT_GT(sharp.blackIn(80, kTop + 61, 88, kTop + 80), 10);
    const DrawnRow plain(Part({Quarter(60), Quarter(60)}));
    EXPECT_EQ(plain.blackIn(50, kTop + 55, 58, kTop + 85), 0);

    // A dotted E4 sits on a line: its dot moves up into the space (rows 62-63 at x 73-74).
    std::vector<LineRecord> dotted = Part({Line(kQuarterNote, {64}, 0, 1)});
    const DrawnRow onLine(dotted);
    EXPECT_EQ(onLine.at(73, kTop + 62), colors::black);
    EXPECT_EQ(onLine.at(74, kTop + 63), colors::black);
    EXPECT_NE(onLine.at(73, kTop + 65), colors::black);
    // A dotted F4 sits in a space: the dot at its middle row (62).
    const DrawnRow inSpace(Part({Line(kQuarterNote, {65}, 0, 1)}));
    EXPECT_EQ(inSpace.at(73, kTop + 62), colors::black);

    // C4 D4 E4: D4's head goes right of the stem (x 65-70 at D4's middle row y+68).
    const DrawnRow chord(Part({Chord(kQuarterNote, {60, 62, 64})}));
    EXPECT_EQ(chord.at(70, kTop + 68), colors::black);
    EXPECT_EQ(chord.at(60, kTop + 71), colors::black);  // C4 left
    EXPECT_EQ(chord.at(60, kTop + 65), colors::black);  // E4 left
    // One stem at x 65 from C4's middle up past E4, to the top of the stem picture (y+44).
    for (int y = kTop + 44; y <= kTop + 71; ++y) EXPECT_EQ(chord.at(65, y), colors::black) << y;
    EXPECT_EQ(chord.at(65, kTop + 43), colors::white);

    // A whole-note chord has no stem.
    const DrawnRow whole(Part({Chord(kWholeNote, {60, 64})}));
    EXPECT_EQ(whole.blackIn(58, kTop + 30, 75, kTop + 60), 0);
}

TEST(StaffRenderer, AnEmptyNoteLineDrawsNothing) {
    // Kind 3 with an empty note set, and one whose count word claims a note it has no bit for.
    LineRecord claims = Line(kQuarterNote);
    claims.notes.count = 1;
    for (const LineRecord& line : {Line(kQuarterNote), claims}) {
        const DrawnRow d(Part({line}));
        EXPECT_EQ(d.blackIn(50, 0, 80, 3 * 139), 0);
        EXPECT_EQ(d.at(60, kTop + 41), colors::grey);
    }
}

TEST(StaffRenderer, DamagedCodesDrawLikeNone) {
    const auto part = Part({Quarter(66), Quarter(61)});
    const DrawnRow bad(part, 20, 9);
    const DrawnRow none(part, 0, 0);
    EXPECT_TRUE(bad.image == none.image);
}

TEST(StaffRenderer, TiesAndTupletBrackets) {
    // Two tied C4s (stems up): one arc under the heads, between the column middles (65 and 95).
    const DrawnRow tied(Part({Quarter(60, kTieStart), Quarter(60, kTieContinue)}));
    const DrawnRow loose(Part({Quarter(60), Quarter(60)}));
    EXPECT_GT(tied.blackIn(66, kTop + 74, 95, kTop + 81), 10);
    EXPECT_EQ(loose.blackIn(66, kTop + 74, 95, kTop + 81), 0);
    // C5s (stems down) tie over the heads.
    const DrawnRow over(Part({Note(kQuarterNote, 72, kTieStart), Note(kQuarterNote, 72, kTieContinue)}));
    EXPECT_GT(over.blackIn(70, kTop + 40, 95, kTop + 47), 5);

    // A triplet of eighths C5 D5 E5 (stems down): the group's top is E5's head (y+42), so the
    // bracket stands on y+40 with its bar at y+33 from x 60 to 130, broken around the middle
    // (95) for the digit.
    const std::uint8_t first = 3 | kTupletFirst, inner = 3 | kTupletInner, last = 3 | kTupletLast;
    const DrawnRow triplet(Part({Note(kEighthNote, 72, first), Note(kEighthNote, 74, inner), Note(kEighthNote, 76, last)}));
    EXPECT_EQ(triplet.at(70, kTop + 33), colors::black);
    EXPECT_EQ(triplet.at(120, kTop + 33), colors::black);
    EXPECT_EQ(triplet.at(60, kTop + 38), colors::black);   // left tick
    EXPECT_EQ(triplet.at(130, kTop + 38), colors::black);  // right tick
    EXPECT_GT(triplet.blackIn(88, kTop + 26, 103, kTop + 40), 10);  // the digit
    EXPECT_EQ(triplet.at(89, kTop + 33), colors::white);  // the gap left of the digit
}

TEST(StaffRenderer, HorizontalScrollMovesEverythingButKeepsTheStateOfTheCanvas) {
    const auto part = Part({Quarter(60), Quarter(62), Quarter(64), Quarter(65)});
    Bitmap image(kWidth, 139, colors::white);
    Canvas canvas(image);
    canvas.setPen({platform::ui::PenStyle::Dash, 3, colors::red});
    RowTable table;
    RebuildRows(part.data(), 4, DefaultSongSettings(), table);
    DrawStaff(canvas, 0, 5, {0, 0, kWidth, 138}, part.data(), table[0], 0xFFFF, true, 1);
    EXPECT_EQ(canvas.pen().color, colors::red);
    EXPECT_EQ(canvas.pen().width, 3);
    EXPECT_EQ(image.pixel(4, 72), colors::white);  // no join line when scrolled
    // Column 1 (D4) now starts at x 50: its head's middle row y+68 at x 60-65.
    EXPECT_EQ(image.pixel(62, 68), colors::black);
}

TEST(StaffRenderer, NotesFarAboveTheStaffReachIntoTheRowAbove) {
    // G7 (103): head top at y-6 with ledger lines up to y-1; not clipped to the row.
    const DrawnRow d(Part({Quarter(103)}));
    EXPECT_GT(d.blackIn(60, kTop - 6, 75, kTop), 0);
    EXPECT_EQ(d.at(55, kTop - 1), colors::grey);
}

}  // namespace
}  // namespace qor::score
