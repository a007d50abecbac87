/*
 * Implements LyricSurface on a Qt top-level widget whose only child is a word-wrapping QLabel
 * holding the lyric line. LyricDisplay drives it through setCaption, setLine, setFont, setColors
 * and resize. The widget converts the record's font and colours to Qt values, paints its own
 * background in the chosen colour, and moves the label back into place on each resize. Key
 * presses, key releases and the close box go to the callbacks given at construction.
 */
#include "lyriccd/lyric_window.h"

#include "lyriccd/font_qt.h"
#include "platform/ui/canvas.h"
#include "platform/ui/qt_bridge.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace zelcdn {

FontMetrics fontMetricsOf(const FontRecord& font) {
    // Nothing is drawn; the 1 by 1 bitmap only gives the canvas a surface to report the font's
    // text metrics from.
    platform::ui::Bitmap b(1, 1);
    platform::ui::Canvas c(b);
    c.setFont(uiFontOf(font));
    const auto m = c.textMetrics();
    return {m.averageCharWidth, m.height, m.externalLeading};
}

LyricWindow::LyricWindow(std::function<void(QKeyEvent*, bool)> keys, std::function<void()> closed, QWidget* parent)
    : QWidget(parent, Qt::Window), keys_(std::move(keys)), closed_(std::move(closed)) {
    setObjectName(QStringLiteral("ZELDISP"));
    // The widget is not deleted on close, so the object and its LyricDisplay outlive a close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    line_ = new QLabel(this);
    line_->setTextFormat(Qt::PlainText);
    // The window is two lines high where the screen holds fewer than 50 characters: a long
    // line goes on below, broken at blanks and between Japanese characters.
    line_->setWordWrap(true);
    line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label sits 2 pixels in from the top-left at the widget's full size; resizeEvent repeats
    // this after each resize.
    line_->setGeometry(2, 2, width(), height());
}

void LyricWindow::closeQuietly() {
    // quiet_ is set before close(), so the closeEvent that close() sends skips closed_.
    quiet_ = true;
    close();
}

void LyricWindow::setCaption(const std::string& text) { setWindowTitle(QString::fromUtf8(text)); }

void LyricWindow::setLine(const std::string& text) { line_->setText(QString::fromUtf8(text)); }

FontMetrics LyricWindow::setFont(const FontRecord& font) {
    line_->setFont(qtFontOf(font));
    return fontMetricsOf(font);
}

void LyricWindow::setColors(std::uint32_t text, std::uint32_t background) {
    // The background is kept for paintEvent, which fills the whole widget, and is also given to
    // the label with autofill so the border and the label area match.
    background_ = platform::ui::toQColor(rgbOf(background));
    QPalette p = line_->palette();
    p.setColor(QPalette::WindowText, platform::ui::toQColor(rgbOf(text)));
    p.setColor(QPalette::Window, background_);
    line_->setPalette(p);
    line_->setAutoFillBackground(true);
    update();
}

// The height from lyricLayout includes the caption, so the caption height is taken off, leaving at
// least 1 pixel. Example: 46 with an 18-pixel title bar gives 28.
void LyricWindow::resize(int width, int height) { QWidget::resize(width, std::max(1, height - captionHeight())); }

int LyricWindow::captionHeight() const { return style()->pixelMetric(QStyle::PM_TitleBarHeight); }

ScreenSize LyricWindow::screen() const {
    const QScreen* s = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a 640 by 480 size is assumed.
    const QRect g = s ? s->geometry() : QRect(0, 0, 640, 480);
    return {g.width(), g.height()};
}

void LyricWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
}

void LyricWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    line_->setGeometry(2, 2, width(), height());
}

void LyricWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    // closed_ may be empty; it runs for every close not begun by closeQuietly.
    if (!quiet_ && closed_) closed_();
}

void LyricWindow::keyPressEvent(QKeyEvent* e) { keys_(e, true); }
void LyricWindow::keyReleaseEvent(QKeyEvent* e) { keys_(e, false); }

}  // namespace zelcdn
