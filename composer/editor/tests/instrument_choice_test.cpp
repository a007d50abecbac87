// The instrument name tables, the melody and rhythm dialogs' rules, the test phrases, and the
// score's hold, instrument and transpose edits of a selection.
#include "composer/editor/instrument_choice.h"

#include "composer/document/instrument_names.h"
#include "composer/document/midi_helpers.h"
#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace qor {
namespace {

using namespace score::test_lines;

// Lists the line's notes in ascending order, asking NoteSetNext each time from one above the last
// note found; at kHighestNote the loop ends without asking again, so no search starts past the top
// of the range.
std::vector<int> NotesOf(const LineRecord& l) {
    std::vector<int> out;
    for (int n = NoteSetNext(l.notes, kLowestNote); n != -1; n = n < kHighestNote ? NoteSetNext(l.notes, n + 1) : -1)
        out.push_back(n);
    return out;
}

// Starts from the song defaults and replaces only the tone, so the cases differ in program and
// bank variation alone; both values are narrowed to 8 bits.
SongSettings Tone(int program, int variation) {
    SongSettings s = DefaultSongSettings();
    s.program = static_cast<std::uint8_t>(program);
    s.bankVariation = static_cast<std::uint8_t>(variation);
    return s;
}

TEST(InstrumentNames, TonesKitsAndBoundedLookups) {
    struct Case {
        std::string_view got;
        std::string_view want;
    };
    // An empty result marks a lookup outside the tables: no such record, program 128 or -1, note
    // 26 or 89, kit 10 or -1. "-" is a real entry for a note the kit leaves unnamed, as note 27 in
    // kit 0 and note 88 in kit 1 show.
    const Case cases[] = {
        {ToneName(4, 16), "GS-EPiano 1v"},
        {ToneName(0, 0), "Acoustic Grand Piano"},
        {ToneName(60, 0), "Frech Horn"},
        {ToneName(127, 3), "GS-Explosion"},
        {ToneName(4, 17), ""},
        {ToneName(128, 0), ""},
        {ToneName(-1, 0), ""},
        {GmProgramName(127), "Gunshot"},
        {DrumNoteName(9, 39), "High Q"},
        {DrumNoteName(0, 27), "-"},
        {DrumNoteName(8, 88), "Applause"},
        {DrumNoteName(1, 88), "-"},
        {DrumNoteName(0, 35), "Acoustic Bass Drum"},
        {DrumNoteName(2, 47), "Mid Tom 2"},
        {DrumNoteName(2, 46), "Open High Hat"},  // JAZZ keeps what STANDARD has
        {DrumNoteName(6, 40), "Drum 2"},
        {DrumNoteName(1, 26), ""},
        {DrumNoteName(1, 89), ""},
        {DrumNoteName(10, 40), ""},
        {DrumNoteName(-1, 40), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

    ASSERT_EQ(DrumKits().size(), 10u);
    // Every non-empty answer counts, "-" included, so 62 is how many notes of the drum range each
    // kit answers for, not how many carry a real name.
    for (int k = 0; k < kDrumKitCount; ++k) {
        int named = 0;
        for (int n = kFirstDrumNote; n <= kLastDrumNote; ++n) named += DrumNoteName(k, n).empty() ? 0 : 1;
        EXPECT_EQ(named, 62) << DrumKits()[static_cast<std::size_t>(k)].label;
    }
    // Program 56 gives SFX under bank variation 1 but GM under 0, the same kit that program 0 with
    // variation 0 gives; program 3 with variation 1 gives STANDARD.
    EXPECT_EQ(DrumKits()[static_cast<std::size_t>(DrumKitOf(56, 1))].label, "SFX");
    EXPECT_EQ(DrumKits()[static_cast<std::size_t>(DrumKitOf(0, 0))].label, "GM");
    EXPECT_EQ(DrumKits()[static_cast<std::size_t>(DrumKitOf(56, 0))].label, "GM");
    EXPECT_EQ(DrumKits()[static_cast<std::size_t>(DrumKitOf(3, 1))].label, "STANDARD");

    // How many GS records each family holds, 97 in all; the loop also checks that each record's
    // program lies in its family's block of eight, program / 8 == family, so program 25 belongs to
    // family 3.
    const std::size_t records[] = {13, 4, 8, 11, 4, 1, 3, 7, 0, 0, 4, 0, 3, 2, 4, 33};
    for (int f = 0; f < kFamilyCount; ++f) {
        EXPECT_EQ(GsVariationsOf(f).size(), records[f]) << f;
        for (const GsVariation& v : GsVariationsOf(f)) EXPECT_EQ(v.program / 8, f) << v.name;
    }
    // Family numbers outside the table give an empty list instead of failing.
    EXPECT_TRUE(GsVariationsOf(16).empty());
    EXPECT_TRUE(GsVariationsOf(-1).empty());
}

TEST(InstrumentChoice, MelodyListAndItsSelection) {
    struct Case {
        int family;
        SongSettings settings;
        std::size_t entries;
        int selected;
    };
    // A list holds the family's eight GM programs in rows 0 to 7 and its GS records from row 8, so
    // family 0 has 8 + 13 = 21 rows and family 15 has 8 + 33 = 41. Program 66 with variation 0
    // selects row 2 of family 8, GS-EPiano 1v is record 6 at row 14, and a tone with no row in
    // that family selects -1.
    const Case cases[] = {
        {0, Tone(4, 16), 21, 8 + 6},  // GS-EPiano 1v
        {0, Tone(4, 0), 21, 4},
        {0, Tone(4, 17), 21, -1},     // no such record
        {1, Tone(4, 0), 12, -1},      // another family
        {8, Tone(66, 0), 8, 2},
        {15, Tone(127, 3), 41, 40},
    };
    for (const Case& c : cases) {
        const MelodyList l = MelodyListOf(c.family, c.settings);
        EXPECT_EQ(l.entries.size(), c.entries) << c.family;
        EXPECT_EQ(l.selected, c.selected) << c.family;
    }
    EXPECT_EQ(MelodyListOf(0, Tone(0, 0)).entries[1], "Bright Acoustic Piano");

    // Choosing a row writes its tone into the settings and returns its name: in family 3, row 2 is
    // GM program 3*8+2 = 26 with variation 0, and row 8+4 is the fifth GS record, program 25 with
    // variation 16.
    SongSettings s = Tone(4, 16);
    EXPECT_EQ(ChooseMelodyEntry(3, 2, s), "Electric Guitar (jazz)");
    EXPECT_EQ(s.program, 26);
    EXPECT_EQ(s.bankVariation, 0);
    EXPECT_EQ(ChooseMelodyEntry(3, 8 + 4, s), "GS-Mandolin");
    EXPECT_EQ(s.program, 25);
    EXPECT_EQ(s.bankVariation, 16);
    // Row 9 of family 5 lies past its single GS record, rows 0 to 8, so the name comes back empty
    // and the settings keep program 25.
    EXPECT_EQ(ChooseMelodyEntry(5, 9, s), "") << "family 5 has one record";
    EXPECT_EQ(s.program, 25);
}

TEST(InstrumentChoice, KitsAndDrumBoxes) {
    SongSettings s = Tone(4, 0);
    // ChooseKit takes a kit index and writes that kit's tone: index 9 gives 56 with variation 1,
    // the pair DrumKitOf reads as SFX, and index 0 gives 0 with 0, read as GM.
    ChooseKit(9, s);
    EXPECT_EQ(s.program, 56);
    EXPECT_EQ(s.bankVariation, 1);
    ChooseKit(0, s);
    EXPECT_EQ(s.program, 0);
    EXPECT_EQ(s.bankVariation, 0);

    // Each drum note needs a distinct control id, none of them 441, which the existing message
    // ties to the test button. Notes 35 and 81 map to 260 and 306, the same 46 apart as the notes;
    // 34 and 88 take ids elsewhere, and note 26, outside the drum range, gets 0.
    std::set<int> ids;
    for (int n = kFirstDrumNote; n <= kLastDrumNote; ++n) ids.insert(DrumBoxId(n));
    EXPECT_EQ(ids.size(), 62u);
    EXPECT_EQ(ids.count(441), 0u) << "the test button";
    EXPECT_EQ(DrumBoxId(34), 442);
    EXPECT_EQ(DrumBoxId(35), 260);
    EXPECT_EQ(DrumBoxId(81), 306);
    EXPECT_EQ(DrumBoxId(88), 449);
    EXPECT_EQ(DrumBoxId(26), 0);
}

TEST(InstrumentChoice, TestPhrases) {
    SongSettings s = Tone(25, 16);
    // The melody phrase plays the C major scale from 60 up to 72 as single eighth notes, each line
    // carrying the song's program and bank variation.
    const TestPhrase melody = MelodyTestPhrase(s);
    const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (std::size_t i = 0; i < melody.size(); ++i) {
        EXPECT_EQ(NotesOf(melody[i]), std::vector<int>{scale[i]});
        EXPECT_EQ(LineKindOf(melody[i]), kEighthNote);
        EXPECT_EQ(melody[i].program, 25);
        EXPECT_EQ(melody[i].bankVariation, 16);
    }
    // Every line of the rhythm phrase holds the whole chosen drum set as one sixteenth.
    NoteSet drums{};
    NoteSetToggle(36, drums);
    NoteSetToggle(42, drums);
    for (const LineRecord& l : RhythmTestPhrase(s, drums)) {
        EXPECT_EQ(NotesOf(l), (std::vector<int>{36, 42}));
        EXPECT_EQ(LineKindOf(l), kSixteenthNote);
    }
}

TEST(InstrumentChoice, HoldAndInstrumentWriteEveryLine) {
    std::vector<LineRecord> lines = {Quarter(60), Bar(), Rest(), Quarter(64), Quarter(67)};
    SetHoldOfLines(lines.data(), 0, 3, 127);
    NoteSet drums{};
    NoteSetToggle(38, drums);
    SetInstrumentOfLines(lines.data(), 1, 2, 56, 1, &drums);
    SetInstrumentOfLines(lines.data(), 3, 3, 9, 0, nullptr);
    const int hold[] = {127, 127, 127, 127, 0};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].hold, hold[i]) << i;
    EXPECT_EQ(lines[1].program, 56);
    EXPECT_EQ(lines[2].bankVariation, 1);
    EXPECT_EQ(NotesOf(lines[1]), std::vector<int>{38});
    EXPECT_EQ(lines[3].program, 9);
    EXPECT_EQ(NotesOf(lines[3]), std::vector<int>{64});
    EXPECT_EQ(lines[4].program, 0);
}

TEST(Transpose, ShiftsNotesAndKeepsEverythingElse) {
    struct Case {
        int shift;
        std::vector<int> want;
    };
    const Case cases[] = {{12, {72, 76, 79}}, {-1, {59, 63, 66}}, {0, {60, 64, 67}}};
    for (const Case& c : cases) {
        // A chord between a rest and a bar, with tuplet and tie bits set, so the checks can tell a
        // pitch shift apart from any other change to the bytes.
        std::vector<LineRecord> lines = {Rest(), Line(kEighthNote, {60, 64, 67}, static_cast<std::uint8_t>(kTupletFirst | 3 | kTieStart), 1), Bar()};
        const std::vector<LineRecord> before = lines;
        ASSERT_TRUE(NoteSpanOf(lines.data(), 0, 2));
        EXPECT_EQ(NoteSpanOf(lines.data(), 0, 2)->lowest, 60);
        EXPECT_EQ(NoteSpanOf(lines.data(), 0, 2)->highest, 67);
        // Each note moves by the shift, 60, 64, 67 becoming 72, 76, 79 for +12; the count stays 3,
        // and the kind, tuplet and tie bytes and both neighbouring lines stay byte for byte as
        // before.
        TransposeLines(lines.data(), 0, 2, c.shift);
        EXPECT_EQ(NotesOf(lines[1]), c.want) << c.shift;
        EXPECT_EQ(lines[1].notes.count, 3);
        EXPECT_EQ(lines[1].kindDots, before[1].kindDots);
        EXPECT_EQ(lines[1].tupletTie, before[1].tupletTie);
        for (int i : {0, 2}) EXPECT_EQ(std::memcmp(&lines[i], &before[i], sizeof(LineRecord)), 0);
    }
}

TEST(Transpose, NotesUpTo103AreFoundAndMoved) {
    std::vector<LineRecord> lines = {Chord(kQuarterNote, {40, 100}), Quarter(103)};
    // Notes as high as 103 still enter the span and move: down 8, 100 becomes 92 and 103 becomes
    // 95.
    const auto span = NoteSpanOf(lines.data(), 0, 1);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->lowest, 40);
    EXPECT_EQ(span->highest, 103);
    TransposeLines(lines.data(), 0, 1, -8);
    EXPECT_EQ(NotesOf(lines[0]), (std::vector<int>{32, 92}));
    EXPECT_EQ(NotesOf(lines[1]), std::vector<int>{95});

    // Rests, bars and a kBlank line give no span, even though the kBlank line holds note 60.
    const std::vector<LineRecord> none = {Rest(), Bar(), Line(kBlank, {60})};
    EXPECT_FALSE(NoteSpanOf(none.data(), 0, 2));
}

}  // namespace
}  // namespace qor
