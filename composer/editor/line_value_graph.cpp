/*
 * Qt widget hosting the value graph: a DragSurface area for drawing and mouse input above a
 * horizontal scroll bar. Create builds area_ and bar_, which most other methods dereference, so it
 * runs first. Paint events draw every visible column through graph::DrawAll from a State()
 * snapshot. The mouse handlers draw the columns they change at once with drawNow, write the value
 * into the page's line buffer and send a message to owner_. A press on another column only moves
 * current; a press on the current note-line column starts a drag that moved() follows until
 * released() ends it.
 */
#include "composer/editor/line_value_graph.h"

#include "composer/editor/effect_kind.h"
#include "composer/frame/private_messages.h"
#include "platform/events/events.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/pointer.h"

#include <QBitmap>
#include <QCursor>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qor {

namespace {

// Cursor 427: an up-down arrow over a bar.
QCursor valueCursor() {
    // 32 x 32 with a transparent background; the hotspot (15, 10) is the middle of the arrow,
    // which runs from y 0 to 20 around x 15.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(10, 20, 11, 10);
    const QPolygon arrow({{15, 0}, {22, 7}, {17, 7}, {17, 13}, {22, 13}, {15, 20}, {8, 13}, {13, 13}, {13, 7}, {8, 7}});
    p.drawPolygon(arrow);
    p.end();
    return QCursor(picture, 15, 10);
}

}  // namespace

CLineValueGraph::CLineValueGraph() = default;
CLineValueGraph::~CLineValueGraph() = default;

bool CLineValueGraph::Create(QWidget* owner) {
    owner_ = owner;
    setParent(owner);
    hide();
    // Zero margins keep the area's x 0 at the first column's left edge; the area takes all the
    // height left over by the scroll bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    area_ = new DragSurface<CLineValueGraph>(*this, this);
    area_->setObjectName(QStringLiteral("ValueGraphArea"));
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setSingleStep(1);
    bar_->setPageStep(10);
    bar_->setTracking(false);  // the thumb's end position counts, not its way there
    layout->addWidget(area_, 1);
    layout->addWidget(bar_);
    // Without tracking, this fires for steps, pages and the thumb's release; scrollTo clamps the
    // value and redraws.
    QObject::connect(bar_, &QScrollBar::valueChanged, this, [this](int v) { scrollTo(v); });
    return true;
}

void CLineValueGraph::PlaceAndShow(int left, int top, int right, int bottom) {
    // Right and bottom are inclusive, so 10..109 gives a width of 100.
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    show();
}

void CLineValueGraph::SetScrollRange(int n) {
    // One position per line, 0..n - 1; a count of 0 still gives the range 0..0. Resetting to 0
    // scrolls back to the first line through valueChanged.
    bar_->setRange(0, std::max(n - 1, 0));
    bar_->setValue(0);
}

platform::ui::CanvasWidget& CLineValueGraph::Area() const { return *area_; }

void CLineValueGraph::paintSurface(platform::ui::Canvas& canvas) { graph::DrawAll(canvas, State()); }

// A copy by value, so drawing code never reads the widget; before Create the size is 0 x 0.
graph::GraphState CLineValueGraph::State() const {
    graph::GraphState g;
    g.lines = lines;
    g.count = count;
    g.kind = kind;
    g.minimum = minimum;
    g.maximum = maximum;
    g.current = current;
    g.scroll = scroll_;
    g.width = area_ ? area_->width() : 0;
    g.height = area_ ? area_->height() : 0;
    return g;
}

int CLineValueGraph::GetValue() const {
    // No buffer or an out-of-range current reads as 0.
    if (!lines || current < 0 || current >= count) return 0;
    return GetLineValue(lines[current], kind);
}

void CLineValueGraph::SetValue(int value) {
    if (!lines || current < 0 || current >= count) return;
    SetLineValue(lines[current], kind, value);
}

bool CLineValueGraph::IsValueLine() const {
    return lines && current >= 0 && current < count && graph::IsValueLine(lines[current]);
}

void CLineValueGraph::RedrawCurrent() {
    if (!lines || current < 0 || current >= count) return;
    const graph::GraphState g = State();
    area_->drawNow([&](platform::ui::Canvas& c) { graph::DrawColumn(c, g, graph::ColumnX(g, current), current); });
}

void CLineValueGraph::Redraw() {
    // Invalidating first makes the synchronous repaint cover every column.
    area_->invalidate();
    area_->repaintNow();
}

void CLineValueGraph::pressed(QPoint p) {
    // Column from x: with scroll 5, x 60 gives 60 / 28 + 5 = 7.
    const int index = p.x() / graph::kColumnWidth + scroll_;
    if (index != current) {
        if (index < 0 || index >= count) return;
        const int old = current;
        current = index;
        const graph::GraphState g = State();
        // Both columns are redrawn so the old one loses its highlight before the owner learns of
        // the change.
        area_->drawNow([&](platform::ui::Canvas& c) {
            graph::DrawColumn(c, g, graph::ColumnX(g, old), old);
            graph::DrawColumn(c, g, graph::ColumnX(g, index), index);
        });
        platform::events::send(owner_, WM_VALUELIST_SELECT);
        return;
    }
    if (!IsValueLine()) return;
    const int h = area_->height();
    const int v = graph::ValueAtY(p.y(), h, minimum, maximum);
    const graph::GraphState g = State();
    // The bar is drawn from v before SetValue stores it.
    area_->drawNow([&](platform::ui::Canvas& c) { graph::DrawCurrentValue(c, g, v); });
    SetValue(v);
    area_->setCursor(valueCursor());
    snapPointer(p.x(), p.y());
    // dragging_ gates moved() and released(), so a press that only selected starts no drag.
    dragging_ = true;
    // The area keeps the mouse until the release (Qt's implicit grab of a pressed button).
    platform::events::send(owner_, WM_VALUELIST_CHANGE);
}

void CLineValueGraph::moved(QPoint p) {
    if (!dragging_) return;
    const int h = area_->height();
    // The pointer can leave the area during a drag; clamping keeps y within the 0..h that ValueAtY
    // expects.
    const int y = std::clamp(p.y(), 0, h);
    const int v = graph::ValueAtY(y, h, minimum, maximum);
    const graph::GraphState g = State();
    // The old value is read before SetValue so TrackBar can repaint only the difference.
    const int old = GetValue();
    area_->drawNow([&](platform::ui::Canvas& c) { graph::TrackBar(c, g, old, v); });
    SetValue(v);
    snapPointer(p.x(), y);
    platform::events::send(owner_, WM_VALUELIST_CHANGE);
}

void CLineValueGraph::released() {
    if (!dragging_) return;
    area_->unsetCursor();
    dragging_ = false;
}

// The pointer stays over the current column's bar while it drags.
void CLineValueGraph::snapPointer(int, int y) {
    // The incoming x is ignored; the pointer goes to the bar's left edge, 4 pixels into the
    // column.
    const int x = graph::ColumnX(State(), current) + 4;
    platform::ui::movePointerTo(*area_, QPoint(x, std::clamp(y, 0, area_->height())));
}

void CLineValueGraph::scrollTo(int position) {
    // Out-of-range positions are clamped, and an unchanged position skips the redraw.
    position = std::clamp(position, 0, std::max(count - 1, 0));
    if (position == scroll_) return;
    scroll_ = position;
    Redraw();
}

}  // namespace qor
