#pragma once
// CZoomEditPaletteWnd: a floating window that shows the caret's line large on a treble and bass
// staff. A left click on the staff replaces the chord by the note of that step, a right click
// adds it (or takes it out of a chord of two or more), with the note palette's value, dots and
// accidental and the accidentals the measure has already written. OK hands the line on
// (WM_PALETTE_KEY). It never takes the activation and moves by its caption strip.
//
// UI thread only.

#include "composer/app/line_palette_wnd.h"
#include "composer/app/zoom_edit_rules.h"
#include "composer/document/line_record.h"

#include <QCursor>

#include <functional>

namespace qor {

class NotePaletteChoice;

inline constexpr int kZoomPaletteHelpId = 10;  // help context 0x20000 + 10

class CZoomEditPaletteWnd final : public CLinePaletteWnd {
public:
    // `insertMode` tells whether the frame inserts.
    CZoomEditPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, std::function<bool()> insertMode, Post post);

    // `rowLines`: the caret row's first line (the humming window: its result), `index` the
    // caret's column there, `atEnd` 1 past the last line. The palette keeps copies.
    void ShowLine(const SongSettings& settings, const LineRecord* rowLines, int index, int atEnd);
    void OnStaffClick(int x, int y, bool keep);

    // The line the posted message points at; it lives until the next ShowLine.
    const LineRecord& Line() const { return zoom_.Line(); }

protected:
    void OnOk() override { PostLine(zoom_.Line()); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const NotePaletteChoice* choice_;
    std::function<bool()> insertMode_;
    ZoomEditLine zoom_;
    bool overStaff_ = false;
    QCursor pencil_;
};

}  // namespace qor
