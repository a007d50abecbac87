/*
 * Checks the note-set helpers and LineLengthMs, which turns a line's tempo, kind, dots and tuplet
 * byte into milliseconds. The table test pins single lines to exact values, including where
 * remainders truncate and which tuplet bytes count as no tuplet. The group test checks that the
 * per-line rounding of a complete tuplet adds back up to the plain length of k-1 notes.
 */
#include "composer/document/midi_helpers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

LineRecord line(int tempo, int kind, std::uint8_t dots = 0, std::uint8_t tuplet = 0) {
    LineRecord l{};
    // Starts from the default settings so every field the test does not set holds a default value.
    InitLine(l, DefaultSongSettings());
    l.tempo = static_cast<std::uint16_t>(tempo);
    // Kind and dot flags share one byte, so they are ORed together; dots defaults to 0, an
    // undotted note.
    l.kindDots = static_cast<std::uint8_t>(kind | dots);
    l.tupletTie = tuplet;
    return l;
}

}  // namespace

TEST(QorNoteSetHelpers, ClearZeroesCountAndEveryWord) {
    NoteSet s{};
    s.count = 7;
    for (auto& w : s.bits) w = 0xFFFF;
    NoteSetClear(s);
    EXPECT_EQ(s.count, 0);
    for (auto w : s.bits) EXPECT_EQ(w, 0);
}

TEST(QorNoteSetHelpers, NextFindsTheLowestNoteAtOrAbove) {
    NoteSet s{};
    NoteSetAdd(24, s);
    NoteSetAdd(60, s);
    NoteSetAdd(103, s);
    // Below the lowest note (-5) the lowest note is found, a note equal to from is its own answer,
    // and past the highest note (104, 500) the result is -1, as it is for an empty set.
    const struct { int from, want; } cases[] = {
        {-5, 24}, {0, 24}, {24, 24}, {25, 60}, {60, 60}, {61, 103}, {103, 103}, {104, -1}, {500, -1},
    };
    for (auto c : cases) EXPECT_EQ(NoteSetNext(s, c.from), c.want) << c.from;
    NoteSet empty{};
    EXPECT_EQ(NoteSetNext(empty, 0), -1);
}

TEST(QorLineLength, TableOfLinesInMilliseconds) {
    const struct {
        const char* name;
        LineRecord l;
        std::uint32_t ms;
    } cases[] = {
        {"whole at 120", line(120, kWholeNote), 2000},
        {"quarter at 120", line(120, kQuarterNote), 500},
        {"quarter rest at 120", line(120, kQuarterRest), 500},
        {"thirty-second at 120", line(120, kThirtySecondNote), 62},
        {"thirty-second rest at 250", line(250, kThirtySecondRest), 30},
        {"whole at 1", line(1, kWholeNote), 240000},
        {"dotted quarter", line(120, kQuarterNote, kDotted), 750},
        {"double-dotted quarter", line(120, kQuarterNote, kDoubleDotted), 875},
        {"dotted thirty-second rounds once", line(120, kThirtySecondNote, kDotted), 93},
        {"quarter at 7 rounds down", line(7, kQuarterNote), 8571},
        {"unused dot value counts as none", line(120, kQuarterNote, 0xC0), 500},
        {"triplet first takes the remainder", line(120, kEighthNote, 0, 3 | kTupletFirst), 168},
        {"triplet inner", line(120, kEighthNote, 0, 3 | kTupletInner), 166},
        {"triplet last", line(120, kEighthNote, 0, 3 | kTupletLast), 166},
        {"quintuplet sixteenth", line(120, kSixteenthNote, 0, 5 | kTupletInner), 100},
        {"septuplet without position", line(100, kQuarterNote, 0, 7), 514},
        {"tuplet kind 2 is no tuplet", line(120, kEighthNote, 0, 2 | kTupletFirst), 250},
        {"tuplet kind 1 is no tuplet", line(120, kEighthNote, 0, 1 | kTupletFirst), 250},
        {"tie bits do not matter", line(120, kHalfNote, 0, kTieStart), 1000},
        {"bar line", line(120, kBarLine), 0},
        {"bar line ending the row", line(120, kBarLineEndsRow), 0},
        {"blank record", line(120, kBlank), 0},
        {"kind 15", line(120, 15), 0},
        {"tempo 0 does not divide", line(0, kQuarterNote), 0},
    };
    // Streaming the case name makes a failure say which row broke.
    for (const auto& c : cases) EXPECT_EQ(LineLengthMs(c.l), c.ms) << c.name;
}

TEST(QorLineLength, AFullTupletGroupSumsToItsPlainLength) {
    for (int k = 3; k <= 7; ++k) {
        for (int tempo : {1, 37, 120, 133, 250}) {
            std::uint32_t sum = 0;
            for (int i = 0; i < k; ++i) {
                std::uint8_t pos = i == 0 ? kTupletFirst : (i == k - 1 ? kTupletLast : kTupletInner);
                sum += LineLengthMs(line(tempo, kSixteenthNote, 0, static_cast<std::uint8_t>(k | pos)));
            }
            // A group of k takes the time of k-1 plain notes: at tempo 120 a sixteenth is 125 ms,
            // so a full triplet sums to 250.
            EXPECT_EQ(sum, (k - 1) * LineLengthMs(line(tempo, kSixteenthNote))) << "k " << k << " tempo " << tempo;
        }
    }
}
