/*
 * Implements the score-window child frame, which owns its song part and hosts one view. Whenever
 * the frame ends up in a non-minimised state, it has the frame services show the palettes again. A
 * close runs the caller's query, then the base handler; only an accepted close marks the window as
 * closing and calls the closed callback, at most once.
 */
#include "composer/app/child_frame.h"

#include "composer/frame/frame_services.h"
#include "composer/frame/score_view_base.h"
#include "composer/document/qor_doc.h"

#include <QCloseEvent>
#include <QEvent>

namespace qor {

CQorChildWnd::CQorChildWnd(std::unique_ptr<CQorDoc> document, FrameServices& frame, CloseQuery query, Closed closed,
                           QWidget* parent)
    : QMdiSubWindow(parent),
      document_(std::move(document)),
      frame_(frame),
      query_(std::move(query)),
      closed_(std::move(closed)) {
    setObjectName(QStringLiteral("CQorChildWnd"));
    setAttribute(Qt::WA_DeleteOnClose);
}

// The body runs before document_ is destroyed, so deleting the widget here is what puts the view
// before the song part.
CQorChildWnd::~CQorChildWnd() {
    // The view reads the song part; it must not outlive it.
    delete widget();
}

// The cast assumes the widget was set through SetView; before that the widget is null and so is
// the result.
ScoreViewBase* CQorChildWnd::View() const { return static_cast<ScoreViewBase*>(widget()); }

void CQorChildWnd::SetView(ScoreViewBase* view) {
    setWidget(view);
    // Focus given to the frame is passed on to the view.
    setFocusProxy(view);
}

void CQorChildWnd::OnMdiActivate(bool previousWasMixer) {
    if (previousWasMixer && !isMinimized()) frame_.ShowPalettes();
}

void CQorChildWnd::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (!isMinimized()) frame_.ShowPalettes();
}

void CQorChildWnd::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    // A restore to the size the window had before it was minimised sends no resize.
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) frame_.ShowPalettes();
    }
}

void CQorChildWnd::closeEvent(QCloseEvent* event) {
    // Once the window is closing, a further close event skips both the query and the callback, so
    // closed_ is never called twice.
    if (closing_) return;
    if (query_ && !query_(*this)) {
        event->ignore();
        return;
    }
    // The base handler can still refuse the close, so closing_ and closed_ follow only an accepted
    // event.
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    closing_ = true;
    if (closed_) closed_(*this);
}

}  // namespace qor
