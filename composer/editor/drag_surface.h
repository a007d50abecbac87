#pragma once
// A picture that its owner draws and that hands the owner the left button's press, the moves and
// the release: the surfaces of the value graph and of the function page's handles.
//
// Owner provides paintSurface(Canvas&), pressed(QPoint), moved(QPoint) and released().
// UI thread only.

#include "platform/ui/canvas_widget.h"

#include <QMouseEvent>

namespace qor {

template <class Owner>
class DragSurface final : public platform::ui::CanvasWidget {
public:
    DragSurface(Owner& owner, QWidget* parent) : CanvasWidget(parent), owner_(owner) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override { owner_.paintSurface(canvas); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) owner_.pressed(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { owner_.moved(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) owner_.released();
    }

private:
    Owner& owner_;
};

}  // namespace qor
