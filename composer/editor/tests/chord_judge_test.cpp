// Chord identification: key scales, names, the three candidate lists, the name parser and the
// copy of the passage that carries the chord.
#include "composer/editor/chord_judge.h"

#include "composer/document/midi_helpers.h"
#include "composer/editor/palette_state.h"
#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qor::chord;
using namespace qor::score::test_lines;

namespace {

std::vector<int> notesOf(const NoteSet& set) {
    std::vector<int> out;
    for (int n = NoteSetNext(set, kLowestNote); n >= 0; n = NoteSetNext(set, n + 1)) out.push_back(n);
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::vector<std::string> all(const Candidates& c) {
    std::vector<std::string> out = c.first;
    out.insert(out.end(), c.second.begin(), c.second.end());
    out.insert(out.end(), c.third.begin(), c.third.end());
    return out;
}

Presence presenceOf(std::initializer_list<int> notes) {
    const std::vector<LineRecord> lines{Chord(kQuarterNote, notes)};
    return PresenceOf(lines.data(), 1);
}

TEST(ChordJudge, KeyScalesAndRootNames) {
    EXPECT_EQ(KeyScaleTable[0], (std::array<int, 7>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(KeyScaleTable[2], (std::array<int, 7>{2, 4, 6, 7, 9, 11, 1}));   // D major
    EXPECT_EQ(KeyScaleTable[9], (std::array<int, 7>{10, 0, 2, 3, 5, 7, 9}));   // B flat major
    EXPECT_EQ(KeyScaleTable[14], (std::array<int, 7>{11, 1, 3, 4, 6, 8, 10}));  // C flat major
    for (int key = 0; key <= 14; ++key) {
        const bool flats = key >= 8;
        EXPECT_EQ(RootName(1, key), flats ? "Db" : "C#") << key;
        EXPECT_EQ(RootName(3, key), flats ? "Eb" : "D#") << key;
        EXPECT_EQ(RootName(6, key), flats ? "Gb" : "F#") << key;
        EXPECT_EQ(RootName(8, key), flats ? "Ab" : "G#") << key;
        EXPECT_EQ(RootName(10, key), flats ? "Bb" : "A#") << key;
        EXPECT_EQ(RootName(4, key), "E") << key;
    }
    EXPECT_EQ(ChordName(6, 9, 6), "F#m7");
    EXPECT_EQ(ChordName(10, 4, 9), "Bbsus4");
    EXPECT_EQ(ChordName(2, 14, 0), "Dm7-5");
    EXPECT_EQ(RootName(1, 99), "C#");  // an impossible key counts as C major
}

TEST(ChordJudge, CEAndGInCMajor) {
    const Candidates c = FindCandidates(presenceOf({60, 64, 67}), 0);
    EXPECT_EQ(c.first, (std::vector<std::string>{"C"}));
    for (const char* name : {"C7", "CM7", "C6", "Am", "Em", "Csus4", "Cadd2", "Calt", "Caug", "Am7", "Em7", "G6"})
        EXPECT_TRUE(has(c.second, name)) << name;
    for (const char* name : {"G", "F", "Dm7", "Adim", "Fm"}) EXPECT_TRUE(has(c.third, name)) << name;
    EXPECT_FALSE(has(c.second, "C"));
    EXPECT_FALSE(has(c.third, "C7"));
    EXPECT_FALSE(has(all(c), "Bdim"));  // B D F: no tone present
    // Every (type, root) of the key with a tone present is in exactly one list.
    auto names = all(c);
    const std::size_t n = names.size();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()) - names.begin(), static_cast<std::ptrdiff_t>(n));
    // Chords of other roots never appear.
    for (const auto& name : names) EXPECT_EQ(name.find('#'), std::string::npos) << name;
}

TEST(ChordJudge, NoChordOnCInDMajor) {
    const Candidates c = FindCandidates(presenceOf({60, 64, 67}), 2);
    EXPECT_TRUE(c.first.empty());
    // C# is a degree of D major, C is not.
    for (const auto& name : all(c)) EXPECT_TRUE(name[0] != 'C' || (name.size() > 1 && name[1] == '#')) << name;
    EXPECT_TRUE(has(c.second, "Em"));
    EXPECT_TRUE(has(c.second, "A7"));
}

TEST(ChordJudge, FlatKeysNameWithFlats) {
    // F, A and C in B flat major (key 9): F is first; B flat chords go by "Bb".
    const Candidates c = FindCandidates(presenceOf({65, 69, 72}), 9);
    EXPECT_TRUE(has(c.first, "F"));
    EXPECT_TRUE(has(c.second, "Dm"));
    EXPECT_TRUE(has(c.third, "Bb"));
    EXPECT_TRUE(has(c.second, "Ebm7-5") || has(c.third, "Ebm7-5"));
    for (const auto& name : all(c)) EXPECT_EQ(name.find('#'), std::string::npos) << name;
}

TEST(ChordJudge, RestsAndBarLinesCountTheirNotes) {
    // A rest and a bar line that carry notes (as a hand-made file may) count like notes.
    const std::vector<LineRecord> lines{Line(kQuarterRest, {60}), Line(kBarLine, {64}), Line(kEighthNote, {67}), Line(kBarLineEndsRow)};
    const Presence p = PresenceOf(lines.data(), static_cast<int>(lines.size()));
    EXPECT_EQ(p, (Presence{1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(FindCandidates(p, 0).first, (std::vector<std::string>{"C"}));
    EXPECT_EQ(PresenceOf(nullptr, 3), Presence{});
}

TEST(ChordJudge, ListsAreSortedCaseInsensitivelyThenByBytes) {
    std::vector<std::string> names{"Cm7", "am", "CM7", "C7", "C", "B", "A7", "Am"};
    SortNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"A7", "Am", "am", "B", "C", "C7", "CM7", "Cm7"}));
    const Candidates c = FindCandidates(presenceOf({60, 64, 67}), 0);
    for (const auto* list : {&c.first, &c.second, &c.third}) {
        auto sorted = *list;
        SortNames(sorted);
        EXPECT_EQ(*list, sorted);
    }
}

TEST(ChordJudge, NamesReadBackIntoChords) {
    EXPECT_EQ(notesOf(ChordNotes("Bb7", 8)), (std::vector<int>{70, 74, 77, 80}));
    struct Case {
        const char* name;
        int key;
        ChordChoice choice;
    };
    const Case cases[] = {
        {"F#m7", 2, {6, 9}},
        {"Dm7-5", 0, {2, 14}},
        {"Bbsus4", 9, {10, 4}},
        {"Cm7-5", 0, {0, 14}},  // not read as Cm7
        {"Cm7", 0, {0, 9}},
        {"C", 0, {0, 0}},
        {"H7", 0, {0, 1}},      // an unknown root is C
        {"Gxyz", 0, {7, 0}},    // an unknown suffix is the major triad
        {"Bb", 2, {0, 0}},      // a flat name in a sharp key matches no root
        {"", 0, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseChordName(c.name, c.key), c.choice) << c.name;
    EXPECT_EQ(notesOf(ChordNotes("F#m7", 2)), (std::vector<int>{66, 69, 73, 76}));
    EXPECT_EQ(notesOf(ChordNotes("Dm7-5", 0)), (std::vector<int>{62, 65, 68, 72}));
    EXPECT_EQ(notesOf(ChordNotes("Bbsus4", 9)), (std::vector<int>{70, 75, 77}));
    // Every name the lists give reads back as the chord it was made from.
    for (int key : {0, 5, 11})
        for (int t = 0; t < kChordTypeCount; ++t)
            for (int r : KeyScaleTable[static_cast<std::size_t>(key)])
                EXPECT_EQ(ParseChordName(ChordName(r, t, key), key), (ChordChoice{r, t})) << ChordName(r, t, key);
}

TEST(ChordJudge, ThePlayBufferTiesItsNoteLinesIntoOneChain) {
    const std::vector<LineRecord> lines{Quarter(60, kTieStart), Quarter(60, kTieContinue), Rest(), Bar(),
                                        Note(kEighthNote, 64, 0x13), Quarter(67)};
    std::vector<LineRecord> buffer = PreparePlayBuffer(lines.data(), static_cast<int>(lines.size()));
    ASSERT_EQ(buffer.size(), lines.size());
    const std::uint8_t ties[] = {kTieStart, kTieContinue, 0, 0, kTieContinue, kTieContinue};
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        EXPECT_EQ(TieState(buffer[i]), ties[i]) << i;
        EXPECT_EQ(buffer[i].program, kChordProgram) << i;
        EXPECT_EQ(buffer[i].gateTime, kChordGateTime) << i;
        EXPECT_EQ(buffer[i].bankVariation, 0) << i;
        EXPECT_EQ(buffer[i].kindDots, lines[i].kindDots) << i;
    }
    EXPECT_EQ(TupletPosition(buffer[4]), kTupletFirst);  // the tuplet stays
    SetChord(buffer, ChordNotes("Am", 0));
    for (const LineRecord& l : buffer) EXPECT_EQ(notesOf(l.notes), (std::vector<int>{69, 72, 76}));
    EXPECT_TRUE(PreparePlayBuffer(nullptr, 3).empty());
}

}  // namespace
