#pragma once
// CZoomEditPaletteWnd: a floating window that shows the caret's line large on a treble and bass
// staff. A left click on the staff replaces the chord by the note of that step, a right click
// adds it (or takes it out of a chord of two or more), with the note palette's value, dots and
// accidental and the accidentals the measure has already written. OK hands the line on
// (WM_PALETTE_KEY). It never takes the activation and moves by its caption strip.
//
// UI thread only.

#include "composer/app/zoom_edit_rules.h"
#include "composer/document/line_record.h"
#include "platform/ui/strip_palette.h"

#include <QCursor>

#include <cstdint>
#include <functional>

namespace platform::ui {
class CBitmapToolButton;
}

namespace qor {

class NotePaletteChoice;

inline constexpr int kZoomPaletteHelpId = 10;  // help context 0x20000 + 10

class CZoomEditPaletteWnd final : public platform::ui::StripPalette {
public:
    // `post` sends a palette message to the frame: (message, wParam, lParam); `insertMode`
    // tells whether the frame inserts.
    using Post = std::function<void(int, std::intptr_t, std::intptr_t)>;
    CZoomEditPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, std::function<bool()> insertMode, Post post);

    // `rowLines`: the caret row's first line (the humming window: its result), `index` the
    // caret's column there, `atEnd` 1 past the last line. The palette keeps copies.
    void ShowLine(const SongSettings& settings, const LineRecord* rowLines, int index, int atEnd);
    void OnStaffClick(int x, int y, bool keep);
    void OnToolButtonClicked(int command);

    // The line the posted message points at; it lives until the next ShowLine.
    const LineRecord& Line() const { return zoom_.Line(); }
    platform::ui::CBitmapToolButton* OkButton() const { return ok_; }
    platform::ui::CBitmapToolButton* CloseButton() const { return close_; }

    void SetHelpContextId(int id) { helpId_ = id; }
    void SetHelpCall(std::function<void(int context)> call) { helpCall_ = std::move(call); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const NotePaletteChoice* choice_;
    std::function<bool()> insertMode_;
    Post post_;
    ZoomEditLine zoom_;
    bool overStaff_ = false;
    QCursor pencil_;
    platform::ui::CBitmapToolButton* close_ = nullptr;
    platform::ui::CBitmapToolButton* ok_ = nullptr;
    int helpId_ = 0;
    std::function<void(int)> helpCall_;
};

}  // namespace qor
