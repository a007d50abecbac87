/*
 * Implements ScoreEditWindow over a referenced document and a row table rebuilt from it, and
 * answers each window request by counting or storing it in public fields that tests read and reset
 * with clearRecord. The constructor builds the rows once. After the document changes, the rows
 * stay stale until RebuildRows is called again, since RefreshRows only counts.
 */
#pragma once
// A song part in a window without Qt: a real document and row table, a client of a given
// size, and a record of what the window was asked to do.

#include "composer/document/qor_doc.h"
#include "composer/editor/row_table.h"
#include "composer/editor/score_editing.h"
#include "composer/editor/score_positions.h"
#include "composer/editor/undo_ring.h"

#include <string>
#include <tuple>
#include <vector>

namespace qor::score::testing {

// One InvertColumns request; the defaulted equality lets tests compare the recorded list with an
// expected one.
struct Invert {
    int row, a, b;
    friend bool operator==(const Invert&, const Invert&) = default;
};

class FakeScoreWindow : public ScoreEditWindow {
public:
    explicit FakeScoreWindow(CQorDoc& doc) : doc_(doc) { RebuildRows(); }

    const RowTable& Rows() const override { return rows; }
    int LastRow() const override { return layout.lastRow; }
    const LineRecord* Lines() const override { return doc_.GetLines(); }
    int LineCount() const override { return doc_.GetLineCount(); }
    int ClientWidth() const override { return width; }
    int ClientHeight() const override { return height; }

    void InvalidateAll() override { ++invalidations; }
    void ScrollContents(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
    void InvertColumns(int row, int a, int b) override { inverts.push_back({row, a, b}); }
    void UpdateCaretInfo() override { ++caretInfos; }
    void StartAutoScroll(int ms) override { timerMs = ms; }
    void StopAutoScroll() override { timerMs = 0; }
    // Auto-scroll counts as running while a nonzero interval is stored, so starting it with 0 ms
    // reads as stopped.
    bool IsAutoScrollRunning() const override { return timerMs != 0; }
    void MovePointerTo(Point p) override { pointer = p; }
    void CaptureMouse() override { captured = true; }
    void ReleaseMouse() override { captured = false; }

    void RebuildRows() override { layout = score::RebuildRows(doc_.GetLines(), doc_.GetLineCount(), doc_.GetSettings(), rows); }
    void RefreshRows(int) override { ++refreshes; }
    bool IsInsertMode() const override { return insertMode; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    // The question goes into messages just like ShowMessage text, and the reply is whatever
    // answerYes holds.
    bool AskYesNo(std::string_view text) override {
        messages.emplace_back(text);
        return answerYes;
    }

    void Beep() override { ++beeps; }

    // Resets only the counters and lists; timerMs, beeps, pointer and captured keep their values.
    void clearRecord() {
        invalidations = caretInfos = refreshes = 0;
        scrolls.clear();
        inverts.clear();
        messages.clear();
    }

    RowTable rows;
    RowLayout layout;
    int width = 640;
    int height = 139 * 4;  // four whole rows
    bool insertMode = true;
    bool answerYes = true;

    int invalidations = 0;
    int caretInfos = 0;
    int refreshes = 0;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<Invert> inverts;
    std::vector<std::string> messages;
    int timerMs = 0;
    int beeps = 0;
    Point pointer{-1, -1};
    bool captured = false;

private:
    // Held by reference, so the document must outlive the window.
    CQorDoc& doc_;
};

}  // namespace qor::score::testing
