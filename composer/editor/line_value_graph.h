#pragma once
// CLineValueGraph: the per-line page's graph. One column per line of the effect sheet's buffer
// with the line's value as a bar; a click makes a line current, a press in the current column of
// a note line sets its value from the height and a drag follows the pointer. It reads and writes
// the sheet's buffer directly and tells its owner page, at once (sent, not posted):
// WM_VALUELIST_SELECT when another line became current, WM_VALUELIST_CHANGE when the mouse
// changed the current line's value.
//
// The page sets lines, count, kind, maximum and minimum before the graph is first shown, and the
// horizontal scroll range (0..count - 1) with SetScrollRange.
//
// UI thread only.

#include "composer/document/line_record.h"
#include "composer/editor/drag_surface.h"
#include "composer/editor/line_value_drawing.h"

#include <QWidget>

class QScrollBar;

namespace qor {

class CLineValueGraph final : public QWidget {
public:
    CLineValueGraph();
    ~CLineValueGraph() override;

    // Becomes a hidden child of `owner`, which receives the messages.
    bool Create(QWidget* owner);
    // Moves to left..right, top..bottom (both included) of the parent and shows.
    void PlaceAndShow(int left, int top, int right, int bottom);
    void SetScrollRange(int count);

    int GetValue() const;
    void SetValue(int value);
    bool IsValueLine() const;
    int GetPosition() const { return current + 1; }
    void RedrawCurrent();
    // Every column again from the lines, at once.
    void Redraw();

    // Set by the page.
    LineRecord* lines = nullptr;
    int count = 0;
    int kind = 0;
    int current = 0;
    int maximum = 127;
    int minimum = 0;

    // For the page and tests.
    platform::ui::CanvasWidget& Area() const;
    QScrollBar& ScrollBar() const { return *bar_; }
    int ScrollPosition() const { return scroll_; }
    bool IsDragging() const { return dragging_; }
    graph::GraphState State() const;

private:
    friend class DragSurface<CLineValueGraph>;

    void paintSurface(platform::ui::Canvas& canvas);
    void pressed(QPoint p);
    void moved(QPoint p);
    void released();
    void scrollTo(int position);
    void snapPointer(int x, int y);

    QWidget* owner_ = nullptr;
    DragSurface<CLineValueGraph>* area_ = nullptr;
    QScrollBar* bar_ = nullptr;
    int scroll_ = 0;
    bool dragging_ = false;
};

}  // namespace qor
