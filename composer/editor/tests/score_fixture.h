#pragma once
// A song part written as a short pattern, in a window without Qt, with its positions, undo ring
// and editing.
//
// Pattern: 'q' a quarter note (notes 60, 61, ... in order), 'r' a quarter rest, '|' a bar
// line, '/' a row end.

#include "composer/editor/tests/score_test_lines.h"
#include "composer/editor/tests/score_window_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qor::score {
inline void PrintTo(const Position& p, std::ostream* os) { *os << '(' << p.row << ',' << p.column << ')'; }
inline void PrintTo(const MeasureColumns& m, std::ostream* os) { *os << m.first << ".." << m.last; }
}  // namespace qor::score

namespace qor::score::testing {

inline std::vector<LineRecord> Pattern(std::string_view pattern, int firstNote = 60) {
    using namespace test_lines;
    std::vector<LineRecord> lines;
    int note = firstNote;
    for (char c : pattern) {
        switch (c) {
        case 'q': lines.push_back(Quarter(note++)); break;
        case 'r': lines.push_back(Rest()); break;
        case '|': lines.push_back(Bar()); break;
        case '/': lines.push_back(RowEnd()); break;
        default: break;
        }
    }
    return lines;
}

class ScoreFixture : public ::testing::Test {
protected:
    ScoreFixture() { doc.AllocLines(); }

    void load(const std::vector<LineRecord>& lines) {
        doc.DeleteLines(0, doc.GetLineCount() - 1);
        int done = 0;
        // InsertLines stops at 2999 lines; the 3000th goes in alone.
        const int n = static_cast<int>(lines.size());
        if (n > 0) {
            const int bulk = std::min(n, kMaxLines - 1);
            doc.InsertLines(0, lines.data(), bulk);
            done = bulk;
        }
        for (; done < n; ++done) doc.InsertLine(done, lines[static_cast<std::size_t>(done)]);
        doc.SetModifiedFlag(false);
        window.RebuildRows();
        window.clearRecord();
    }
    void load(std::string_view pattern) { load(Pattern(pattern)); }

    void at(Position anchor) { at(anchor, anchor); }
    void at(Position anchor, Position caret) {
        state.anchor = anchor;
        state.caret = caret;
        state.rememberedColumn = state.caret.column;
        state.vPosition = state.caret.row;
    }

    std::vector<LineRecord> lines() const {
        return std::vector<LineRecord>(doc.GetLines(), doc.GetLines() + doc.GetLineCount());
    }
    // Kinds as a pattern ('q' note, 'r' rest, '|' bar, '/' row end, '?' other).
    std::string kinds() const {
        std::string s;
        for (const LineRecord& l : lines()) {
            const int k = LineKindOf(l);
            s += IsNoteKind(k) ? 'q' : IsRestKind(k) ? 'r' : k == kBarLine ? '|' : k == kBarLineEndsRow ? '/' : '?';
        }
        return s;
    }
    // Point in the middle-left of a column (5 pixels in) of a visible row.
    Point pointAt(int row, int column, int dx = 5) const {
        return {model.ColumnX(row, column) + dx, (row - state.topRow) * 139 + 60};
    }

    CQorDoc doc;
    FakeScoreWindow window{doc};
    ScorePositions state;
    UndoRing ring;
    PositionModel model{state, window};
    ScoreEditing editing{doc, state, ring, window};
};

inline bool SameLines(const std::vector<LineRecord>& a, const std::vector<LineRecord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(LineRecord)) != 0) return false;
    return true;
}

}  // namespace qor::score::testing
