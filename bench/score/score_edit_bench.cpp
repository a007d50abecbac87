// The score view's clipboard edits on a full part: 1,500 lines cut from a 3,000-line part and
// pasted back, each with its undo record, the clipboard copy and the row rebuild. Run:
// build/bin/score_edit_bench (a Release build). The goal is under 5 ms for each.

#include "composer/document/qor_doc.h"
#include "composer/editor/score_structure.h"
#include "composer/editor/tests/score_window_fake.h"
#include "composer/frame/line_clipboard.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qor;

struct Part {
    CQorDoc doc;
    score::testing::FakeScoreWindow window{doc};
    score::ScorePositions state;
    score::UndoRing ring;
    score::PositionModel model{state, window};
    score::ScoreEditing editing{doc, state, ring, window};
    LineClipboard clipboard;

    // 2,999 lines (the most a paste can make): bars of four quarters, a row end every 16 bars.
    Part() {
        doc.AllocLines();
        std::vector<LineRecord> lines(kMaxLines - 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            InitLine(lines[i], doc.GetSettings());
            lines[i].kindDots = i % 80 == 79 ? kBarLineEndsRow : i % 5 == 4 ? kBarLine : kQuarterNote;
            NoteSetAdd(60 + static_cast<int>(i % 12), lines[i].notes);
        }
        doc.InsertLines(0, lines.data(), static_cast<int>(lines.size()));
        window.RebuildRows();
    }
    void cut() {
        state.anchor = {0, 0};
        state.caret = {0, 0};
        // Lines 0..1499: the first 18 rows and 60 lines of the next.
        state.caret = {18, 60};
        score::CutLines(doc, clipboard, state, model, editing, window, 0, 1499);
    }
    void paste() {
        state.anchor = state.caret = {0, 0};
        score::PasteLines(doc, clipboard, state, model, editing, window);
    }
};

void CutHalfOfAFullPart(benchmark::State& st) {
    Part p;
    for (auto _ : st) {
        p.cut();
        st.PauseTiming();
        p.paste();
        st.ResumeTiming();
    }
}
BENCHMARK(CutHalfOfAFullPart)->Unit(benchmark::kMillisecond);

void PasteItBack(benchmark::State& st) {
    Part p;
    for (auto _ : st) {
        st.PauseTiming();
        p.cut();
        st.ResumeTiming();
        p.paste();
    }
}
BENCHMARK(PasteItBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
