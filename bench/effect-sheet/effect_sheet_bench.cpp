// The effect sheet's costs that grow with the song: opening it on a 3000-line selection and
// OK back (the copy into the sheet, the undo record of the range and the write-back), and one
// step of a drag in the per-line graph (the value from the pointer, the bar drawn by difference
// and the value stored). Run: build/bin/effect_sheet_bench (a Release build). Goals: under
// 50 ms for the sheet, under 1 ms for a drag step.

#include "composer/document/qor_doc.h"
#include "composer/editor/effect_sheet_data.h"
#include "composer/editor/line_value_drawing.h"
#include "composer/editor/score_editing.h"
#include "composer/editor/tests/score_window_fake.h"
#include "platform/ui/canvas.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qor;

// A part of 2999 lines: bars of four quarter notes.
void fill(CQorDoc& doc) {
    doc.AllocLines();
    std::vector<LineRecord> lines(kMaxLines - 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        InitLine(lines[i], doc.GetSettings());
        lines[i].kindDots = i % 5 == 4 ? kBarLine : kQuarterNote;
        NoteSetAdd(60 + static_cast<int>(i % 12), lines[i].notes);
    }
    doc.InsertLines(0, lines.data(), static_cast<int>(lines.size()));
}

void SheetOnWholeSong(benchmark::State& state) {
    CQorDoc doc;
    fill(doc);
    score::testing::FakeScoreWindow window(doc);
    score::ScorePositions positions;
    score::UndoRing ring;
    int value = 0;
    for (auto _ : state) {
        score::ScoreEditing editing(doc, positions, ring, window);
        EffectEditSteps steps;
        steps.show = [&](EffectSheetData& d) {
            ApplyValue(d.Lines(), d.Count(), d.settings, kEffectVelocity, value++ & 127);
            return true;
        };
        steps.saveUndo = [&](int f, int l) { return editing.SaveUndo(score::UndoKind::Effect, f, l); };
        steps.message = [](std::string_view) {};
        benchmark::DoNotOptimize(EditEffectLines(doc, 0, doc.GetLineCount() - 1, kEffectVelocity, steps));
    }
}
BENCHMARK(SheetOnWholeSong)->Unit(benchmark::kMillisecond);

void GraphDragStep(benchmark::State& state) {
    std::vector<LineRecord> lines(40);
    for (LineRecord& l : lines) {
        InitLine(l, DefaultSongSettings());
        l.kindDots = kQuarterNote;
    }
    platform::ui::Bitmap image(425, 244);  // the graph in the per-line page
    platform::ui::Canvas canvas(image);
    graph::GraphState g;
    g.lines = lines.data();
    g.count = static_cast<int>(lines.size());
    g.kind = kEffectPitchBend;
    g.minimum = -8192;
    g.maximum = 8191;
    g.current = 7;
    g.width = image.width();
    g.height = image.height();
    graph::DrawAll(canvas, g);
    int y = 0;
    for (auto _ : state) {
        y = (y + 7) % g.height;
        const int v = graph::ValueAtY(y, g.height, g.minimum, g.maximum);
        graph::TrackBar(canvas, g, GetLineValue(lines[7], g.kind), v);
        SetLineValue(lines[7], g.kind, v);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(GraphDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
