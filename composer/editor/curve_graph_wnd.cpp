/*
 * A child widget that stays hidden until it is placed. It paints the preview by passing a copy of
 * state, sized to the window, to preview::Draw.
 */
#include "composer/editor/curve_graph_wnd.h"

namespace qor {

bool CCurveGraphWnd::Create(QWidget* parent) {
    setParent(parent);
    hide();
    return true;
}

void CCurveGraphWnd::PlaceAndShow(int left, int top, int right, int bottom) {
    // Both edges are inclusive, hence the +1.
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    show();
}

void CCurveGraphWnd::Redraw() {
    invalidate();
    repaintNow();
}

void CCurveGraphWnd::paintCanvas(platform::ui::Canvas& canvas) {
    // A copy, so the page's own state keeps its values.
    preview::PreviewState s = state;
    s.width = width();
    s.height = height();
    preview::Draw(canvas, s);
}

}  // namespace qor
