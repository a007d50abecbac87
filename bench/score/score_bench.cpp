// Redraws a window full of score rows and rebuilds the row table of a 3000-line song, the way
// the score view does on every repaint and after every edit. Run: build/bin/score_bench (a
// Release build). The goal is under 5 ms for a full-screen redraw, and under 16 ms for one
// palette input into the full song (handler, undo record, row rebuild and one row repaint).
//
// The song: 4/4 in D major, rows of four bars; bars mix a scale in eighths with accidentals,
// chords of three and four notes (seconds among them), a triplet, tied notes, rests, dotted
// notes and notes on ledger lines above and below the grand staff.

#include "composer/document/line_record.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/palette_input.h"
#include "composer/editor/row_table.h"
#include "composer/editor/staff_geometry.h"
#include "composer/editor/staff_renderer.h"
#include "platform/ui/canvas.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

namespace {

using namespace qor;

SongSettings settings() {
    SongSettings s = DefaultSongSettings();
    s.keySignature = 2;
    s.timeSignature = 5;
    return s;
}

LineRecord line(int kind, std::initializer_list<int> notes = {}, std::uint8_t flags = 0, int dots = 0) {
    LineRecord l{};
    InitLine(l, settings());
    l.kindDots = static_cast<std::uint8_t>(kind | (dots << 6));
    l.tupletTie = flags;
    for (int n : notes) NoteSetAdd(n, l.notes);
    return l;
}

// 3000 lines and the blank record after them.
std::vector<LineRecord> song() {
    const std::uint8_t t1 = 3 | kTupletFirst, t2 = 3 | kTupletInner, t3 = 3 | kTupletLast;
    const std::vector<std::vector<LineRecord>> bars = {
        {line(kEighthNote, {62}), line(kEighthNote, {64}), line(kEighthNote, {65}), line(kEighthNote, {67}),
         line(kEighthNote, {68}), line(kEighthNote, {70}), line(kEighthNote, {72}), line(kEighthNote, {74})},
        {line(kHalfNote, {50, 54, 57}), line(kQuarterNote, {62, 64, 66, 69}), line(kQuarterRest)},
        {line(kEighthNote, {86}, t1), line(kEighthNote, {84}, t2), line(kEighthNote, {83}, t3), line(kQuarterNote, {81}, kTieStart),
         line(kQuarterNote, {81}, kTieContinue), line(kQuarterNote, {36}, 0, 1), line(kEighthNote, {38})},
        {line(kSixteenthNote, {61}), line(kSixteenthNote, {60}), line(kEighthNote, {59}), line(kQuarterNote, {43, 47, 50}),
         line(kEighthRest), line(kEighthNote, {73}), line(kQuarterNote, {72})},
    };
    std::vector<LineRecord> lines;
    int bar = 0;
    while (true) {
        const auto& b = bars[static_cast<std::size_t>(bar % 4)];
        if (lines.size() + b.size() + 1 > 3000) break;
        lines.insert(lines.end(), b.begin(), b.end());
        lines.push_back(line(bar % 4 == 3 ? kBarLineEndsRow : kBarLine));
        ++bar;
    }
    while (lines.size() < 3000) lines.push_back(line(kQuarterNote, {60}));
    lines.push_back(line(kBlank));
    return lines;
}

void BM_RebuildRows(benchmark::State& state) {
    const std::vector<LineRecord> lines = song();
    score::RowTable table;
    int lastRow = 0;
    for (auto _ : state) {
        lastRow = score::RebuildRows(lines.data(), 3000, settings(), table).lastRow;
        benchmark::DoNotOptimize(table);
    }
    state.counters["rows"] = lastRow + 1;
}
BENCHMARK(BM_RebuildRows)->Unit(benchmark::kMicrosecond);

// One repaint of a window `width` x `height` scrolled to the middle of the song: the
// background, then every visible row through DrawStaff, as the view's paint handler does.
void BM_RedrawScreen(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<LineRecord> lines = song();
    score::RowTable table;
    const score::RowLayout layout = score::RebuildRows(lines.data(), 3000, settings(), table);
    const int top = layout.lastRow / 2;
    platform::ui::Bitmap picture(width, height);
    int rows = 0;
    for (auto _ : state) {
        platform::ui::Canvas canvas(picture);
        canvas.fillRect(picture.rect(), platform::ui::colors::white);
        rows = score::CountRowsToDraw(table, lines.data(), top, height);
        for (int i = 0; i < rows; ++i) {
            const int y = i * score::kRowHeight;
            score::DrawStaff(canvas, layout.key, layout.timeCode, {0, y, width, y + score::kRowHeight - 1}, lines.data(),
                             table[top + i], 0xFFFF, false, 0);
        }
        benchmark::DoNotOptimize(picture);
    }
    state.counters["rows_drawn"] = rows;
}
BENCHMARK(BM_RedrawScreen)->Args({1280, 720})->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// The score view's window as palette input sees it: rows rebuilt from the document, the
// anchor's row repainted into a picture at once.
class BenchWindow final : public score::ScoreEditWindow {
public:
    BenchWindow(CQorDoc& doc, score::ScorePositions& positions) : doc_(doc), s_(positions) { RebuildRows(); }

    const score::RowTable& Rows() const override { return rows_; }
    int LastRow() const override { return layout_.lastRow; }
    const LineRecord* Lines() const override { return doc_.GetLines(); }
    int LineCount() const override { return doc_.GetLineCount(); }
    int ClientWidth() const override { return picture_.width(); }
    int ClientHeight() const override { return picture_.height(); }
    void InvalidateAll() override {}
    void ScrollContents(int, int) override {}
    void InvertColumns(int, int, int) override {}
    void UpdateCaretInfo() override {}
    void StartAutoScroll(int) override {}
    void StopAutoScroll() override {}
    bool IsAutoScrollRunning() const override { return false; }
    void MovePointerTo(score::Point) override {}
    void Beep() override {}
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    void RebuildRows() override { layout_ = score::RebuildRows(doc_.GetLines(), doc_.GetLineCount(), doc_.GetSettings(), rows_); }
    void RefreshRows(int) override {
        platform::ui::Canvas canvas(picture_);
        canvas.fillRect({0, 0, picture_.width(), score::kRowHeight}, platform::ui::colors::white);
        score::DrawStaff(canvas, layout_.key, layout_.timeCode, {0, 0, picture_.width(), score::kRowHeight - 1}, doc_.GetLines(),
                         rows_[s_.anchor.row], 0xFFFF, false, 0);
    }
    bool IsInsertMode() const override { return false; }
    void ShowMessage(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return true; }

private:
    CQorDoc& doc_;
    score::ScorePositions& s_;
    score::RowTable rows_;
    score::RowLayout layout_;
    platform::ui::Bitmap picture_{1920, score::kRowHeight};
};

// A chord from the palette over a note in the middle of a full 3000-line part (overwrite mode:
// a full part takes no insertion).
void BM_PaletteChordInput(benchmark::State& state) {
    const std::vector<LineRecord> lines = song();
    CQorDoc doc;
    doc.AllocLines();
    doc.InsertLines(0, lines.data(), 2999);
    doc.InsertLine(2999, lines[2999]);
    doc.SetSettings(settings());
    score::ScorePositions positions;
    score::UndoRing ring;
    BenchWindow window(doc, positions);
    score::PaletteInput input(doc, positions, ring, window, {});
    const int row = window.LastRow() / 2;
    const int chord[] = {60, 64, 67, 70};
    for (auto _ : state) {
        positions.anchor = positions.caret = {row, 0};
        input.Chord(chord, kQuarterNote, 0);
        benchmark::DoNotOptimize(doc.GetLines());
    }
    state.counters["lines"] = doc.GetLineCount();
}
BENCHMARK(BM_PaletteChordInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
