// The effect sheet's costs that grow with the song: opening it on a 3000-line selection and
// OK back (the copy into the sheet, the undo record of the range and the write-back), one step
// of a drag in the per-line graph (the value from the pointer, the bar drawn by difference and
// the value stored), a curve built over 3000 lines, and the curve preview redrawn over them.
// Run: build/bin/effect_sheet_bench (a Release build). Goals: under 50 ms for the sheet, under
// 1 ms for a drag step, under 5 ms for a curve, under 2 ms for a preview frame.

#include "composer/document/qor_doc.h"
#include "composer/editor/curve_builders.h"
#include "composer/editor/curve_preview_drawing.h"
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
        steps.saveUndo = [&](int f, int l, int k) { return editing.SaveUndo(score::UndoKind::Effect, f, l, k); };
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

// The curve area of the function page and its lines: 2999 of a song, a sine over them.
struct CurveBench {
    CQorDoc doc;
    CurveArea area{25, 99, 425, 259};
    CurveBench() { fill(doc); }
};

void CurveOverWholeSong(benchmark::State& state) {
    CurveBench b;
    CurveShape shape{kSineCurve, -8192, 8191, 200, 60, 1};
    for (auto _ : state) {
        shape.bottomX = 100 + (shape.bottomX + 1) % 300;
        benchmark::DoNotOptimize(BuildCurve(b.doc.GetLines(), b.doc.GetLineCount(), kEffectPitchBend, shape, b.area));
    }
}
BENCHMARK(CurveOverWholeSong)->Unit(benchmark::kMillisecond);

void PreviewFrame(benchmark::State& state) {
    CurveBench b;
    platform::ui::Bitmap image(b.area.right - b.area.left, b.area.bottom - b.area.top);
    platform::ui::Canvas canvas(image);
    preview::PreviewState p;
    p.lines = b.doc.GetLines();
    p.count = b.doc.GetLineCount();
    p.kind = kEffectPitchBend;
    p.minimum = -8192;
    p.maximum = 8191;
    p.width = image.width();
    p.height = image.height();
    p.type = static_cast<int>(state.range(0));
    p.left = -8192;
    p.right = 8191;
    p.bottomOffset = 150;
    p.topOffset = 40;
    for (auto _ : state) {
        canvas.fillRect(image.rect(), platform::ui::colors::white);
        preview::Draw(canvas, p);
        benchmark::ClobberMemory();
    }
}
// Before a curve is chosen (the lines' own values) and with a sine.
BENCHMARK(PreviewFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
