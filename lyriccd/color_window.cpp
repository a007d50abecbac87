/*
 * Shows the colour window. Four push buttons act through Hooks, and a painted sample shows the
 * working text colour on the working background. Choosing a colour replaces text_ or background_
 * and invalidates, so paintCanvas redraws the sample. OK hands both colours to hooks_.ok before
 * closing, and any close reaches hooks_.closed. Key presses and releases go to hooks_.keys with a
 * pressed flag.
 */
#include "lyriccd/color_window.h"

#include "lyriccd/font_qt.h"
#include "platform/ui/button_keys.h"

#include <QCloseEvent>
#include <QPushButton>

namespace zelcdn {

ColorWindow::ColorWindow(int mode, const QString& caption, std::uint32_t text, std::uint32_t background, Hooks hooks,
                         QWidget* parent)
    : CanvasWidget(parent), mode_(mode), text_(text), background_(background), hooks_(std::move(hooks)),
      icon_(discIcon()) {
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("ZELCOLOR"));
    setWindowTitle(caption);
    setFixedSize(294, 126);
    setFocusPolicy(Qt::StrongFocus);
    auto key = [this](int id, const QString& label, int x, int y) {
        // Not a dialog: without takeReturn only Space would press a key with the focus.
        auto* b = platform::ui::returnButton(new QPushButton(label, this));
        b->setObjectName(QString::number(id));
        b->setGeometry(x, y, 80, 31);
        return b;
    };
    connect(key(301, QStringLiteral("文字色"), 60, 12), &QPushButton::clicked, this, [this] {
        // choose starts from the current colour; nullopt keeps it and skips the repaint.
        if (auto c = hooks_.choose(text_)) {
            text_ = *c;
            invalidate();
        }
    });
    connect(key(302, QStringLiteral("背景色"), 60, 50), &QPushButton::clicked, this, [this] {
        if (auto c = hooks_.choose(background_)) {
            background_ = *c;
            invalidate();
        }
    });
    connect(key(303, QStringLiteral("OK"), 60, 90), &QPushButton::clicked, this, [this] {
        // ok runs before close(), so closeEvent's closed hook always follows it.
        hooks_.ok(text_, background_);
        close();
    });
    connect(key(304, QStringLiteral("ｷｬﾝｾﾙ"), 158, 90), &QPushButton::clicked, this, &QWidget::close);
}

void ColorWindow::paintCanvas(platform::ui::Canvas& c) {
    drawIcon(c, 10, 10, icon_);
    // A transparent background keeps the label from painting a box over the window.
    c.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    c.setTextColor(platform::ui::colors::black);
    c.textOut(160, 10, "サンプル");
    c.setPen(platform::ui::Pen{platform::ui::PenStyle::Solid, 1, platform::ui::colors::black});
    c.setBrush(platform::ui::Brush::solid(rgbOf(background_)));
    c.rectangle({158, 32, 279, 80});
    c.setTextColor(rgbOf(text_));
    namespace dt = platform::ui::draw_text;
    // The text rectangle is one pixel inside the framed sample, so the text cannot draw over its
    // border.
    c.drawText({159, 33, 278, 79}, "トゥルミCD", dt::kCenter | dt::kVCenter | dt::kSingleLine);
}

void ColorWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    // Only closed may be left empty; choose, ok and keys are called unchecked and must be set.
    if (hooks_.closed) hooks_.closed();
}

void ColorWindow::keyPressEvent(QKeyEvent* e) { hooks_.keys(e, true); }
void ColorWindow::keyReleaseEvent(QKeyEvent* e) { hooks_.keys(e, false); }

}  // namespace zelcdn
