#pragma once
// The pictures of the Do detection dialog and the key-range picker, drawn in code: the six-
// octave keyboard (336 x 52, the key geometry of composer/editor/drawn_keyboard.h), the picker's
// pressed selector buttons (40 x 12), the range markers (20 x 7, four 5-pixel quarters: lowest
// mask, lowest picture, highest mask, highest picture) and the dot (10 x 5: mask, picture).
// Masked pictures go on the screen as the system does it: the mask by AND, the picture by OR.
//
// Also the wave display both dialogs show over their frame 372.
//
// UI thread only.

#include "platform/ui/canvas_widget.h"

#include <QImage>

class QPainter;
class QPoint;

namespace qor {

class CVoiceAnalyzer;

// `withSelectors`: the picker's version, with its two selector buttons raised in the top rows.
const QImage& VoiceKeyboardPicture(bool withSelectors);
const QImage& SelectorPicture();
const QImage& RangeMarkerPicture();
const QImage& DotPicture();

// Piece `maskIndex` (its mask) and the next piece (its picture), each `width` wide, of `strip`
// drawn at `at`.
void DrawMasked(QPainter& painter, const QImage& strip, int maskIndex, int width, QPoint at);

// The engine's wave over the whole window.
class VoiceWaveView final : public platform::ui::CanvasWidget {
public:
    VoiceWaveView(CVoiceAnalyzer& engine, QWidget* parent);

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;

private:
    CVoiceAnalyzer& engine_;
};

}  // namespace qor
