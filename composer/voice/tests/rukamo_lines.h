#pragma once
// Lines of the default settings for the humming tool's tests, and the notes a line holds.

#include "composer/document/midi_helpers.h"

#include <initializer_list>
#include <vector>

namespace rukamo_test {

// A line of the default settings with its notes.
inline qor::LineRecord Line(int kindByte, std::initializer_list<int> notes = {}) {
    qor::LineRecord l{};
    qor::InitLine(l, qor::DefaultSongSettings());
    l.kindDots = static_cast<std::uint8_t>(kindByte);
    for (int n : notes) qor::NoteSetAdd(n, l.notes);
    return l;
}

inline std::vector<int> NotesOf(const qor::LineRecord& l) {
    std::vector<int> out;
    for (int n = qor::NoteSetNext(l.notes, 24); n != -1; n = n < 103 ? qor::NoteSetNext(l.notes, n + 1) : -1)
        out.push_back(n);
    return out;
}

}  // namespace rukamo_test
