#pragma once
// CKeyboardPaletteWnd: a floating six-octave piano keyboard with the notes of one score line
// marked on their keys. A left key click replaces the chord, a right click adds or removes a
// note; OK stamps the note palette's value and dots and hands the line on (WM_PALETTE_KEY).
// It never takes the activation and moves by its caption strip and button band.
//
// UI thread only.

#include "composer/app/line_palette_wnd.h"
#include "composer/document/line_record.h"

namespace qor {

class NotePaletteChoice;

inline constexpr int kKeyboardPaletteHelpId = 12;  // help context 0x20000 + 12

class CKeyboardPaletteWnd final : public CLinePaletteWnd {
public:
    CKeyboardPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, Post post);

    void ShowLine(const LineRecord& line);
    void OnKeyClick(int x, int y, bool keep);

    // The line the posted message points at; it lives until the next ShowLine.
    const LineRecord& Line() const { return line_; }

protected:
    // Stamps the note palette's value and dots; an empty set sends nothing.
    void OnOk() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const NotePaletteChoice* choice_;
    LineRecord line_{};
};

}  // namespace qor
