/*
 * Every builder goes through Line, which starts from a record set up with the default song
 * settings and then overwrites its kind, dots, tuplet/tie byte and note set. Part adds one more
 * default record after the given lines.
 */
#pragma once
// Small builders of line records for the score tests.

#include "composer/document/line_record.h"
#include "composer/document/midi_helpers.h"

#include <initializer_list>
#include <vector>

namespace qor::score::test_lines {

inline LineRecord Line(int kind, std::initializer_list<int> notes = {}, std::uint8_t tupletTie = 0, int dots = 0) {
    LineRecord l{};
    InitLine(l, DefaultSongSettings());
    // The kind takes the low bits and the dot count starts at bit 6, cut to one byte. For example,
    // dots 1 adds 64 to the kind.
    l.kindDots = static_cast<std::uint8_t>(kind | (dots << 6));
    l.tupletTie = tupletTie;
    for (int n : notes) NoteSetAdd(n, l.notes);
    return l;
}

inline LineRecord Note(int kind, int note, std::uint8_t tupletTie = 0) { return Line(kind, {note}, tupletTie); }
inline LineRecord Quarter(int note, std::uint8_t tupletTie = 0) { return Note(kQuarterNote, note, tupletTie); }
inline LineRecord Chord(int kind, std::initializer_list<int> notes, std::uint8_t tupletTie = 0) {
    return Line(kind, notes, tupletTie);
}
inline LineRecord Rest(int kind = kQuarterRest) { return Line(kind); }
inline LineRecord Bar() { return Line(kBarLine); }
inline LineRecord RowEnd() { return Line(kBarLineEndsRow); }

// The lines plus the blank record that follows the last line of a part.
inline std::vector<LineRecord> Part(std::initializer_list<LineRecord> lines) {
    std::vector<LineRecord> v(lines);
    LineRecord end{};
    InitLine(end, DefaultSongSettings());
    v.push_back(end);
    return v;
}

}  // namespace qor::score::test_lines
