/*
 * A scroll-area window that paints the player's status line, title line and message buffer
 * straight from the Player it holds by reference. Scrolling only shifts paint offsets:
 * updateRanges keeps the bar limits in step with the viewport at construction and on each resize,
 * and paintEvent turns the bar values into pixel offsets. The window's place and shown flag live
 * in the player's settings. They are read at construction and written by storePlace and
 * closeEvent.
 */
#include "synth/app/document_viewer.h"

#include "platform/text/cp932.h"
#include "synth/app/document_view.h"
#include "synth/app/player.h"
#include "synth/app/qt_style.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace synth::app {

DocumentViewer::DocumentViewer(Player& player, QWidget* parent) : QAbstractScrollArea(parent), player_(player) {
    setObjectName(QStringLiteral("KVX95#3"));
    setWindowTitle(QStringLiteral("KVX95 Document Viewer"));
    setWindowFlag(Qt::Window);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, kViewerBackground);
    p.setColor(QPalette::Base, kViewerBackground);
    viewport()->setPalette(p);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setFont(playerFont());
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(8);
    verticalScrollBar()->setSingleStep(1);
    setAcceptDrops(true);
    const PlayerSettings& s = player_.settings;
    // geometry() excludes the window frame, the same measure storePlace stores, so the saved place
    // round-trips unchanged.
    setGeometry(s.viewerLeft, s.viewerTop, s.viewerWidth, s.viewerHeight);
    updateRanges();
}

void DocumentViewer::redraw() {
    // Only schedules a repaint; the text is read from the player when paintEvent runs.
    viewport()->update();
}

void DocumentViewer::storePlace() {
    PlayerSettings& s = player_.settings;
    s.viewerLeft = geometry().x();
    s.viewerTop = geometry().y();
    s.viewerWidth = width();
    s.viewerHeight = height();
}

void DocumentViewer::updateRanges() {
    const QSize client = viewport()->size();
    const ScrollRanges r = viewerScrollRanges(client.width(), client.height());
    horizontalScrollBar()->setRange(0, r.horizontal);
    verticalScrollBar()->setRange(0, r.vertical);
    // At least 1, so a client under 16 pixels high still pages by a line.
    verticalScrollBar()->setPageStep(std::max(1, client.height() / kViewerLineHeight));
}

void DocumentViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void DocumentViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(playerFont());
    painter.setPen(Qt::white);
    const int dx = -kViewerCharWidth * horizontalScrollBar()->value();
    const int dy = -kViewerLineHeight * verticalScrollBar()->value();
    // drawText takes a baseline, so adding the ascent makes each y a line top. With the vertical
    // bar at 2, dy is -32 and the title line at 22 lands at -10, off the top.
    const int ascent = painter.fontMetrics().ascent();
    auto line = [&](int x, int y, const QString& text) { painter.drawText(x + dx, y + dy + ascent, text); };
    line(4, 4, QString::fromStdString(player_.viewerStatusLine()));
    line(4, 22, QString::fromStdString(player_.titleLine));
    int y = 40;
    for (const std::string& text : viewerBodyLines(player_.msgbuf.text())) {
        line(4, y, QString::fromStdString(platform::text::toUtf8(text)));
        y += kViewerLineHeight;
    }
}

void DocumentViewer::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget alive. Clearing viewerShown means the next start leaves
    // it hidden.
    event->ignore();
    hide();
    player_.settings.viewerShown = 0;
}

void DocumentViewer::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void DocumentViewer::dropEvent(QDropEvent* event) {
    if (onDrop) onDrop(event->mimeData()->urls());
    // The drop is accepted even when no onDrop handler is set.
    event->acceptProposedAction();
}

}  // namespace synth::app
