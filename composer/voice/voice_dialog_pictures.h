#pragma once
// The pictures of the Do detection dialog and the key-range picker as QImages: the Do
// detection's plain six-octave keyboard (336 x 52, the key geometry of
// composer/editor/drawn_keyboard.h), and the range keyboard, its pressed selector buttons, range
// markers and dot, which the trainers share (composer/voice/range_keyboard_pictures.h).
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

// `withSelectors`: the range keyboard of the picker and the trainers (composer/voice/
// range_keyboard_pictures.h), whose pictures the others are too; without, the Do detection's.
const QImage& VoiceKeyboardPicture(bool withSelectors);
const QImage& SelectorImage();
const QImage& RangeMarkerImage();
const QImage& DotImage();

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
