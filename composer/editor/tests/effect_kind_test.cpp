// The effect kinds' table, the same-value write, the numeric box's typing rules and the value
// graph's geometry and pictures.
#include "composer/document/qor_doc.h"
#include "composer/editor/effect_kind.h"
#include "composer/editor/line_value_drawing.h"
#include "composer/editor/num_edit_text.h"
#include "composer/editor/tests/score_test_lines.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qor {
namespace {

using namespace score::test_lines;
namespace ui = platform::ui;

// --- The table ---------------------------------------------------------------------------------

struct KindRow {
    // The kind number handed to EffectKindOf, EffectName, the two range functions, HasCurve and
    // the line accessors.
    int kind;
    const char* name;
    // Byte offset and width of the kind's field inside LineRecord, offset of its song default and
    // offset of its curve type. A -1 marks a kind with no default or no curve, and HasCurve is
    // expected to follow curveOffset >= 0.
    int lineOffset, lineBytes, defaultOffset, curveOffset;
    // The sheet range and the song-default range. In the table they differ only for tempo: 1..250
    // on the sheet, 10..250 for the default.
    EffectRange sheet, defaults;
};

// Compares each of the ten kinds with its expected row, then writes the sheet minimum into a
// zeroed line and checks the raw bytes at the row's offset and width.
TEST(EffectKindTable, FieldsRangesAndNames) {
    const KindRow rows[] = {
        {0, "テンポ", 0, 2, 0, -1, {1, 250}, {10, 250}},
        {1, "ゲートタイム", 26, 1, 15, -1, {0, 100}, {0, 100}},
        {2, "ベロシティー", 17, 1, 9, -1, {0, 127}, {0, 127}},
        {3, "ボリューム", 28, 1, 20, 29, {0, 127}, {0, 127}},
        {4, "パンポット", 18, 1, 10, -1, {0, 127}, {0, 127}},
        {5, "モジュレーション", 19, 1, 11, 64, {0, 127}, {0, 127}},
        {6, "ホールド", 20, 1, -1, -1, {0, 127}, {0, 127}},
        {7, "リバーブ", 21, 1, 13, -1, {0, 127}, {0, 127}},
        {8, "コーラス", 22, 1, 14, -1, {0, 127}, {0, 127}},
        {9, "ピッチベンド", 24, 2, 18, 96, {-8192, 8191}, {-8192, 8191}},
    };
    for (const KindRow& r : rows) {
        // Failures are tagged with the kind number, so one loop covers all ten rows.
        SCOPED_TRACE(r.kind);
        const EffectKindInfo* k = EffectKindOf(r.kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->name, r.name);
        EXPECT_EQ(EffectName(r.kind), r.name);
        EXPECT_EQ(k->lineOffset, r.lineOffset);
        EXPECT_EQ(k->lineBytes, r.lineBytes);
        EXPECT_EQ(k->defaultOffset, r.defaultOffset);
        EXPECT_EQ(k->curveTypeOffset, r.curveOffset);
        EXPECT_EQ(SheetRange(r.kind), r.sheet);
        EXPECT_EQ(DefaultRange(r.kind), r.defaults);
        EXPECT_EQ(HasCurve(r.kind), r.curveOffset >= 0);

        // Every kind but hold reads and writes the field at its offset, in its width.
        LineRecord line{};
        // The minimum is the hardest value to store. For pitch bend it is -8192, which checks both
        // the sign and the two-byte width.
        SetLineValue(line, r.kind, r.sheet.minimum);
        // Reads the record as raw bytes so the layout is checked directly, not through
        // GetLineValue.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&line);
        // For hold the test only checks that the field is still zero, then skips the byte and
        // read-back checks.
        if (r.kind == kEffectHold) {
            EXPECT_EQ(line.hold, 0);
            continue;
        }
        int stored = bytes[r.lineOffset];
        // Two-byte fields are little-endian and signed. For example, -8192 is stored as 0x00,
        // 0xE0, which gives 0xE000 and casts to int16 -8192. A tempo of 1 is stored as 0x01, 0x00.
        if (r.lineBytes == 2) stored = static_cast<std::int16_t>(bytes[r.lineOffset] | bytes[r.lineOffset + 1] << 8);
        EXPECT_EQ(stored, r.sheet.minimum);
        EXPECT_EQ(GetLineValue(line, r.kind), r.sheet.minimum);
    }
    // Kinds outside 0..9 have no table entry, on either side of the range.
    EXPECT_EQ(EffectKindOf(10), nullptr);
    EXPECT_EQ(EffectKindOf(-1), nullptr);
    // An unknown kind still gets a sheet range, the 0..127 that most kinds share.
    EXPECT_EQ(SheetRange(12), (EffectRange{0, 127}));
}

// The defaults are read from the song settings with each field's own signedness. Hold has no
// default slot, so it reads as 0 and ignores writes.
TEST(EffectKindTable, DefaultsReadTheSettingsAndHoldIsNotServed) {
    CQorDoc doc;
    SongSettings s = DefaultSongSettings();
    s.hold = 127;
    s.tempo = 0xFFF6;  // read as signed 16-bit
    s.pitchBend = -300;
    s.chorus = 200;    // an unsigned byte
    doc.SetSettings(s);
    // Clears the flag that SetSettings may have set, so the final IsModified check sees only what
    // SetEffectDefault did.
    doc.SetModifiedFlag(false);
    EXPECT_EQ(GetEffectDefault(doc.GetSettings(), kEffectHold), 0);
    // 0xFFF6 is 65526, and as an int16 that is 65526 - 65536 = -10.
    EXPECT_EQ(GetEffectDefault(doc.GetSettings(), kEffectTempo), -10);
    EXPECT_EQ(GetEffectDefault(doc.GetSettings(), kEffectPitchBend), -300);
    // An unsigned byte of 200 keeps its value instead of turning negative.
    EXPECT_EQ(GetEffectDefault(doc.GetSettings(), kEffectChorus), 200);
    // An unknown kind reads as 0.
    EXPECT_EQ(GetEffectDefault(doc.GetSettings(), 11), 0);
    // Hold and unknown kinds start the same-value page at 64, even though hold is 127 here.
    EXPECT_EQ(SameValueStart(doc.GetSettings(), kEffectHold), 64);
    EXPECT_EQ(SameValueStart(doc.GetSettings(), 11), 64);

    // Hold is included in the loop. The assertion after it expects its 127 to survive.
    for (int kind = 0; kind < kEffectKindCount; ++kind) SetEffectDefault(doc, kind, 5);
    // Kind 10 is out of range. The checks below expect none of the nine writable fields to take
    // the 7.
    SetEffectDefault(doc, 10, 7);
    const SongSettings after = doc.GetSettings();
    EXPECT_EQ(after.hold, 127) << "hold writes nothing";
    EXPECT_EQ(after.tempo, 5);
    EXPECT_EQ(after.gateTime, 5);
    EXPECT_EQ(after.velocity, 5);
    EXPECT_EQ(after.volume, 5);
    EXPECT_EQ(after.pan, 5);
    EXPECT_EQ(after.modulation, 5);
    EXPECT_EQ(after.reverb, 5);
    EXPECT_EQ(after.chorus, 5);
    EXPECT_EQ(after.pitchBend, 5);
    EXPECT_FALSE(doc.IsModified()) << "the plain setters do not mark the song";
}

// --- ApplyValue ---------------------------------------------------------------------------------

TEST(ApplyValue, WritesNotesRestsAndTheDefaultNeverBarLinesAndDropsCurves) {
    // Runs ApplyValue once per kind over a note, a rest, a bar line, a chord and a row end, all
    // with marks in the three curve types.
    for (int kind = 0; kind < kEffectKindCount; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<LineRecord> lines = {Quarter(60), Rest(), Bar(), Chord(kHalfNote, {60, 64}), RowEnd()};
        for (LineRecord& l : lines) {
            // Nonzero curve types let the test see that only the curve that belongs to the applied
            // kind is cleared.
            l.volumeCurve[0] = 1;
            l.modulationCurve[0] = 2;
            l.pitchBendCurve[0] = 4;
        }
        const std::vector<LineRecord> before = lines;
        SongSettings settings = DefaultSongSettings();
        const SongSettings settingsBefore = settings;
        // -5000 checks a negative bend. 100 lies inside every other kind's sheet range, including
        // gate time's 0..100.
        const int v = kind == kEffectPitchBend ? -5000 : 100;
        ApplyValue(lines.data(), static_cast<int>(lines.size()), settings, kind, v);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool bar = IsBarLine(before[i]);
            // For hold, and for any line IsBarLine reports, the whole record must stay
            // byte-for-byte the same.
            if (kind == kEffectHold || bar) {
                EXPECT_EQ(std::memcmp(&lines[i], &before[i], sizeof(LineRecord)), 0) << i;
                continue;
            }
            EXPECT_EQ(GetLineValue(lines[i], kind), v) << i;
            // Only the curve type of the applied kind is zeroed. The other two keep their 1, 2 and
            // 4.
            EXPECT_EQ(lines[i].volumeCurve[0], kind == kEffectVolume ? 0 : 1);
            EXPECT_EQ(lines[i].modulationCurve[0], kind == kEffectModulation ? 0 : 2);
            EXPECT_EQ(lines[i].pitchBendCurve[0], kind == kEffectPitchBend ? 0 : 4);
        }
        // Apart from hold, ApplyValue also stores the value as the song default in the settings it
        // is given.
        if (kind == kEffectHold) EXPECT_EQ(std::memcmp(&settings, &settingsBefore, sizeof settings), 0);
        else EXPECT_EQ(GetEffectDefault(settings, kind), v);
    }
}

// --- The numeric box ----------------------------------------------------------------------------

struct Typing {
    // The box's text when it is checked.
    const char* text;
    // The range the box accepts, for example 1..250 for tempo or -8192..8191 for a bend.
    int minimum, maximum;
    // Whether the check runs on a key release while typing or when the focus leaves the box.
    NumEditMoment moment;
    NumEditOutcome::Action action;
    // Compared only when the expected action is Replace.
    const char* replaced;
    // In these cases report is true exactly when the box ends up holding a number inside the
    // range, either as typed or after a Replace.
    bool report;
};

TEST(NumEditText, RepairsWhatIsTyped) {
    using A = NumEditOutcome::Action;
    constexpr auto K = NumEditMoment::KeyReleased;
    constexpr auto L = NumEditMoment::Leaving;
    // Thirty-nine digits are far beyond any int, so these two cases check that the reading
    // saturates at the range's end instead of overflowing.
    const std::string digits39(39, '9');
    const std::string minus39 = "-" + std::string(38, '9');
    const Typing cases[] = {
        {"-", 1, 250, K, A::Clear, "", false},           // no minus in a tempo box
        {"-", -8192, 8191, K, A::Keep, "", false},       // a bend box waits for the digits
        {"-5000", -8192, 8191, K, A::Keep, "", true},
        {"9999", -8192, 8191, K, A::Replace, "8191", true},
        {"12a", 0, 127, K, A::Clear, "", false},
        {"1-2", -8192, 8191, K, A::Clear, "", false},
        {digits39.c_str(), 0, 127, K, A::Replace, "127", true},   // saturates, no overflow
        {minus39.c_str(), -8192, 8191, L, A::Replace, "-8192", true},
        {"6", 10, 250, K, A::Keep, "", false},           // on the way to "60": left alone
        {"60", 10, 250, K, A::Keep, "", true},
        {"5", 10, 250, L, A::Replace, "10", true},       // raised when the box is left
        {"", 10, 250, L, A::Keep, "", false},
        {"0", 0, 127, K, A::Keep, "", true},
        {"250", 1, 250, K, A::Keep, "", true},
        {"251", 1, 250, L, A::Replace, "250", true},
    };
    for (const Typing& t : cases) {
        // The trace shows the text and the moment, because the same text can be judged differently
        // while typing and on leaving.
        SCOPED_TRACE(std::string(t.text) + (t.moment == K ? " typed" : " left"));
        const NumEditOutcome r = CheckNumEditText(t.text, t.minimum, t.maximum, t.moment);
        EXPECT_EQ(r.action, t.action);
        if (t.action == A::Replace) {
            EXPECT_EQ(r.text, t.replaced);
        }
        EXPECT_EQ(r.report, t.report);
    }
}

// ReadNumEditNumber accepts an optional leading minus and digits only, ignores leading zeros and
// clamps to the int limits. Empty text, a lone minus, a trailing letter, a leading space or a plus
// sign give nullopt.
TEST(NumEditText, ReadsTheBoxAsItsParentsDo) {
    EXPECT_EQ(ReadNumEditNumber("-5000"), -5000);
    EXPECT_EQ(ReadNumEditNumber("0127"), 127);
    EXPECT_EQ(ReadNumEditNumber(std::string(60, '9')), 2147483647);
    EXPECT_EQ(ReadNumEditNumber("-" + std::string(60, '9')), -2147483647 - 1);
    for (const char* none : {"", "-", "12a", " 5", "+5"}) EXPECT_EQ(ReadNumEditNumber(none), std::nullopt) << none;
}

// --- The value graph ----------------------------------------------------------------------------

struct GraphFixture : ::testing::Test {
    // 200 by 120 pixels, so the bar heights below use H = 120.
    ui::Bitmap image{200, 120};
    ui::Canvas canvas{image};
    std::vector<LineRecord> lines;
    // Points into the lines member, so use() must be called again whenever lines is replaced.
    graph::GraphState g;

    // Stores the lines before taking data(), so g.lines points at the fixture's own vector and
    // stays valid while it is unchanged.
    void use(int kind, std::vector<LineRecord> l) {
        lines = std::move(l);
        g.lines = lines.data();
        g.count = static_cast<int>(lines.size());
        g.kind = kind;
        const EffectRange r = SheetRange(kind);
        g.minimum = r.minimum;
        g.maximum = r.maximum;
        g.width = image.width();
        g.height = image.height();
        // A white background means that every coloured pixel the tests find was drawn by the
        // graph.
        canvas.fillRect(image.rect(), ui::colors::white);
    }
    // The rows of column x's bar area (x + 4 .. x + 22) that are green, top and bottom.
    std::pair<int, int> greenRows(int x) const {
        // Probes only the pixel column x + 10. It returns (-1, -1) when no row there is green.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x + 10, y) == ui::colors::green) {
                if (top < 0) top = y;
                bottom = y;
            }
        return {top, bottom};
    }
};

TEST_F(GraphFixture, BarsStandAtTheirHeights) {
    std::vector<LineRecord> l = {Quarter(60), Quarter(62), Quarter(64), Quarter(65)};
    // Velocity 0 draws no bar at all, so column 0 has no green.
    l[0].velocity = 0;
    l[1].velocity = 64;
    l[2].velocity = 127;
    l[3].velocity = 100;
    use(kEffectVelocity, l);
    g.current = 3;
    graph::DrawAll(canvas, g);
    // y(v) = H + H (min - v) / (max - min), down to the bottom.
    EXPECT_EQ(greenRows(0), std::make_pair(-1, -1));
    // 64 * 120 / 127 is 60 in integer division, so the bar runs from row 60 down to row 119.
    EXPECT_EQ(greenRows(28), std::make_pair(120 - 64 * 120 / 127, 119));
    // The maximum, 127, fills every row from 0 to 119.
    EXPECT_EQ(greenRows(56), std::make_pair(0, 119));
    // 100 * 120 / 127 is 94, so the top green row is 26.
    EXPECT_EQ(greenRows(84).first, 120 - 100 * 120 / 127);
    // The current column, g.current = 3 at x = 84, is marked yellow above its bar.
    EXPECT_EQ(image.pixel(84 + 1, 5), ui::colors::yellow) << "the current column";
    EXPECT_EQ(image.pixel(28 + 1, 5), ui::colors::white);
    EXPECT_EQ(image.pixel(28 + 4, 119), ui::colors::green);
    EXPECT_EQ(image.pixel(28 + 23, 119), ui::colors::white) << "bars run from x + 4 to x + 23, exclusive";
    EXPECT_EQ(image.pixel(28 + 27, 0), ui::colors::black) << "the dotted separator";
    // ValueAtY maps y back to a value: the top row gives the maximum and row H gives the minimum.
    EXPECT_EQ(graph::ValueAtY(0, 120, 0, 127), 127);
    EXPECT_EQ(graph::ValueAtY(120, 120, 0, 127), 0);
    // 16383 * 60 / 120 is 8191 in integer division, so mid-height on the bend range reads -1.
    EXPECT_EQ(graph::ValueAtY(60, 120, -8192, 8191), -8192 + 16383 * 60 / 120);
}

TEST_F(GraphFixture, PitchBendCentreLineAndHalves) {
    std::vector<LineRecord> l = {Quarter(60), Quarter(62), Quarter(64)};
    l[0].pitchBend = 0;
    l[1].pitchBend = -8192;
    l[2].pitchBend = 8191;
    use(kEffectPitchBend, l);
    // With -1 no column is marked as current.
    g.current = -1;
    graph::DrawAll(canvas, g);
    // For the bend range the centre line is at half the height, 120 / 2.
    const int m = 60;
    // A bend of 0 draws no bar, only the centre line.
    EXPECT_EQ(greenRows(0), std::make_pair(-1, -1));
    int black = 0;
    // Counts black pixels along the centre row in column 0. A dotted line gives more than a few
    // but fewer than the full 27.
    for (int x = 0; x < 27; ++x) black += image.pixel(x, m) == ui::colors::black;
    EXPECT_GT(black, 5);
    EXPECT_LT(black, 27) << "dotted";
    // A negative bend hangs from the centre down to the bottom, and a positive one rises from the
    // top to the row above the centre.
    EXPECT_EQ(greenRows(28), std::make_pair(m, 119)) << "the lower half";
    EXPECT_EQ(greenRows(56), std::make_pair(0, m - 1)) << "the upper half";
}

TEST_F(GraphFixture, MarksAreBlittedByAndThenOr) {
    // A rest at column 0, a note carrying a volume curve at column 1 and a bar line at column 2.
    std::vector<LineRecord> l = {Rest(), Quarter(60), Bar()};
    l[1].volumeCurve[0] = 2;
    l[1].volume = 127;
    use(kEffectVolume, l);
    g.current = 1;
    graph::DrawAll(canvas, g);
    const ui::Bitmap& none = graph::NoValueMark();
    const ui::Bitmap& curve = graph::CurveMark();
    // Each mark is 40 by 20: the left half is the mask and the right half is the picture, as the
    // indexing at 20 + x below shows.
    ASSERT_EQ(none.size(), (ui::Size{40, 20}));
    ASSERT_EQ(curve.size(), (ui::Size{40, 20}));
    // The marks are centred vertically: (120 - 20) / 2 = 50.
    const int my = (120 - 20) / 2;
    // Where the mask is black the picture shows; elsewhere the column as it was.
    for (int column : {0, 2}) {
        // A mark starts at its column's x + 4, the left edge of the bar area.
        const int mx = column * 28 + 4;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool in = none.pixel(x, y) == ui::colors::black;
                const ui::Rgb want = in ? none.pixel(20 + x, y) : ui::colors::white;
                // At mark column 19, pixels outside the mask are not checked.
                if (in || x < 19) {
                    EXPECT_EQ(image.pixel(mx + x, my + y), want) << x << "," << y;
                }
            }
    }
    // On the curve column the bar is full (volume 127): the mask's pixels are expected to be red
    // and the rest to stay green.
    int red = 0, green = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 19; ++x) {
            const ui::Rgb p = image.pixel(28 + 4 + x, my + y);
            const bool in = curve.pixel(x, y) == ui::colors::black;
            red += in && p == ui::colors::red;
            green += !in && p == ui::colors::green;
        }
    EXPECT_GT(red, 20) << "the wave over the full bar";
    EXPECT_GT(green, 200) << "the bar around it";

    // A plain value replaces the curve: the mark is gone when the column is drawn next.
    SetLineValue(lines[1], kEffectVolume, 127);
    // Redraws only column 1. The whole bar area from x + 4 to x + 22 must then be plain green at
    // full height.
    graph::DrawColumn(canvas, g, 28, 1);
    for (int y = 0; y < 120; ++y)
        for (int x = 28 + 4; x < 28 + 23; ++x) ASSERT_EQ(image.pixel(x, y), ui::colors::green) << x << "," << y;
}

// TrackBar takes the old and new value and repaints the bar from one to the other.
TEST_F(GraphFixture, ADragDrawsByDifference) {
    use(kEffectVelocity, {Quarter(60)});
    g.current = 0;
    graph::DrawColumn(canvas, g, 0, 0);  // velocity 64 from the defaults
    // Growing from 64 to 100 moves the top green row to BarTop(100).
    graph::TrackBar(canvas, g, 64, 100);
    EXPECT_EQ(greenRows(0).first, graph::BarTop(100, 120, 0, 127));
    graph::TrackBar(canvas, g, 100, 20);
    // After shrinking to 20, the top green row is one below BarTop(20), while the bottom stays at
    // 119.
    EXPECT_EQ(greenRows(0).first, graph::BarTop(20, 120, 0, 127) + 1);
    EXPECT_EQ(greenRows(0).second, 119);
}

}  // namespace
}  // namespace qor
