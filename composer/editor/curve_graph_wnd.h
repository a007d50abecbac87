#pragma once
// CCurveGraphWnd: the function page's preview of the curve (curve_preview_drawing.h), covering
// the page's curve area. The page writes the members and calls Redraw; it never writes lines.
//
// UI thread only.

#include "composer/editor/curve_preview_drawing.h"
#include "platform/ui/canvas_widget.h"

namespace qor {

class CCurveGraphWnd final : public platform::ui::CanvasWidget {
public:
    CCurveGraphWnd() = default;

    // Becomes a hidden child of `parent`.
    bool Create(QWidget* parent);
    // Moves to left..right, top..bottom (both included) of the parent and shows.
    void PlaceAndShow(int left, int top, int right, int bottom);
    void Redraw();

    // Written by the page; width and height follow the window.
    preview::PreviewState state;

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;
};

}  // namespace qor
