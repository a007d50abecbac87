#pragma once
// The voice tools' wave display drawn into a window's canvas: solid pens one pixel wide,
// rectangles and lines with the canvas's Windows conventions.
//
// UI thread only (the canvas belongs to its window).

#include "composer/voice/wave_painter.h"
#include "platform/ui/canvas.h"

namespace qor {

class CanvasWavePainter final : public WavePainter {
public:
    explicit CanvasWavePainter(platform::ui::Canvas& canvas) : canvas_(canvas) {}

    void FillRect(int left, int top, int right, int bottom, WaveColour c) override {
        canvas_.fillRect({left, top, right, bottom}, platform::ui::Rgb(c.r, c.g, c.b));
    }
    void Line(int x1, int y1, int x2, int y2, WaveColour c) override {
        const platform::ui::Pen saved = canvas_.pen();
        canvas_.setPen({platform::ui::PenStyle::Solid, 1, platform::ui::Rgb(c.r, c.g, c.b)});
        canvas_.line({x1, y1}, {x2, y2});
        canvas_.setPen(saved);
    }

private:
    platform::ui::Canvas& canvas_;
};

}  // namespace qor
