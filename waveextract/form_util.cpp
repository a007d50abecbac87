/*
 * Converts between the twips that the placement routines work in and the pixels that Qt widgets
 * use, and applies those routines to real windows. Each placing routine reads the widget's
 * geometry and its screen's size in twips and passes them to the twips overload of the same name.
 * It then converts the answer back to pixels and moves or resizes the widget. WindowRect ties this
 * to the settings store: it saves under section "rect" keyed by the object name, and it restores
 * through KeepOnScreen. The other helpers ask the discard question, find top-level windows by
 * name, lay out a scroll view and draw the etched separator.
 */
#include "waveextract/form_util.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/help.h"
#include "waveextract/settings_store.h"
#include "waveextract/texts.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace waveextract {
namespace CommonUtil {
namespace {

// Integer division truncates toward zero, so 29 twips give 1 pixel and -14 give 0; a round trip
// through toTwips loses anything under 15 twips.
int toPixels(int twips) { return twips / kTwipsPerPixel; }
// Multiplies in 64 bits and clamps to int's range, so a huge pixel value saturates instead of
// overflowing; 100 pixels give 1500 twips.
int toTwips(int pixels) { return static_cast<int>(std::clamp<long long>(static_cast<long long>(pixels) * kTwipsPerPixel, INT_MIN, INT_MAX)); }

void applyRect(QWidget* form, const FormRect& r) {
    // Width and height are held to at least one pixel, because any size under 15 twips would
    // otherwise divide down to 0.
    form->setGeometry(toPixels(r.left), toPixels(r.top), std::max(1, toPixels(r.width)), std::max(1, toPixels(r.height)));
}

}  // namespace

int borderStyleOf(const QWidget* form) {
    const QVariant style = form->property("BorderStyle");
    // A form that never set the property counts as style 2.
    return style.isValid() ? style.toInt() : 2;
}

void setBorderStyle(QWidget* form, int style) { form->setProperty("BorderStyle", style); }

FormRect formRectOf(const QWidget* form) {
    const QRect g = form->geometry();
    return {toTwips(g.x()), toTwips(g.y()), toTwips(g.width()), toTwips(g.height())};
}

QSize screenTwipsOf(const QWidget* form) {
    // Falls back to the primary screen while the widget has none, and to 640 by 480 pixels when
    // there is no screen at all.
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QSize px = screen ? screen->geometry().size() : QSize(640, 480);
    return {toTwips(px.width()), toTwips(px.height())};
}

void CenterForm(QWidget* form) {
    const QSize screen = screenTwipsOf(form);
    const FormRect r = formRectOf(form);
    // The screen and form sizes both go in as twips, and only the resulting position is converted
    // back; the form's size is left as it is.
    const FormPosition p = CenterForm(screen.width(), screen.height(), r.width, r.height);
    form->move(toPixels(p.left), toPixels(p.top));
}

void PlaceSplash(const QWidget* main, QWidget* splash) {
    const QSize screen = screenTwipsOf(main);
    const FormRect s = formRectOf(splash);
    // When the twips routine returns no position, the splash stays where it is.
    if (const auto p = PlaceSplash(formRectOf(main), s.width, s.height, screen.width(), screen.height()))
        splash->move(toPixels(p->left), toPixels(p->top));
}

void KeepOnScreen(QWidget* form, FormRect& rect, std::optional<QSize> screenTwips) {
    // value_or's argument is evaluated first, so the form's screen is measured even when a size is
    // passed in.
    const QSize screen = screenTwips.value_or(screenTwipsOf(form));
    rect = KeepOnScreen(rect, borderStyleOf(form), screen.width(), screen.height());
    applyRect(form, rect);
}

void WindowRect(QWidget* form, int mode, SettingsStore& store, std::optional<QSize> screenTwips) {
    const std::string name = form->objectName().toStdString();
    if (mode == -1) {
        // The state goes to SaveWindowRect, which may return nothing; then nothing is written and
        // the stored rectangle is kept.
        const WindowState state = form->isMinimized() ? WindowState::Minimized
                                  : form->isMaximized() ? WindowState::Maximized
                                                        : WindowState::Normal;
        if (const auto text = SaveWindowRect(formRectOf(form), state)) store.SaveSetting("rect", name, *text);
        return;
    }
    // Every mode other than -1 and 0 returns here without touching the form or the store.
    if (mode != 0) return;
    const QSize screen = screenTwips.value_or(screenTwipsOf(form));
    FormRect rect = RestoreWindowRect(store.GetSetting("rect", name), formRectOf(form), borderStyleOf(form),
                                      screen.width(), screen.height());
    // Restoring goes through KeepOnScreen with the same screen size, so a rectangle saved on a
    // larger screen is pulled onto this one before it is applied.
    KeepOnScreen(form, rect, screen);
}

void FixedToolWindow(QWidget* form) {
    form->setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setBorderStyle(form, 4);
    // adjustSize runs first so that the size hint being fixed reflects the current layout.
    form->adjustSize();
    form->setFixedSize(form->sizeHint());
}

void CloseMainForm(QWidget* form, SettingsStore& store, const std::function<void()>& saveRecent) {
    // The rectangle is saved first, while the window still has its geometry; then the recent list
    // is saved and the help window is closed with code 5.
    WindowRect(form, -1, store);
    if (saveRecent) saveRecent();
    ShellUtil::ShowHelp(form, 5);
}

bool ConfirmDiscard(bool changed, QWidget* owner) {
    // Unchanged content skips the box and reports false, the same as a Yes answer.
    if (!changed) return false;
    return platform::ui::messageBox(owner, QStringLiteral("ファイル内容の更新を無効にしますか?"),
                                    platform::ui::toQString(kFullTitle), platform::ui::MessageButtons::YesNo,
                                    platform::ui::MessageIcon::Question) == platform::ui::Answer::No;
}

bool IsFormLoaded(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    // The object name must match exactly and case-sensitively.
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) { return w->objectName() == name; });
}

void LayoutScrollView(const QWidget* content, QWidget* view, QScrollBar* vertical, QScrollBar* horizontal,
                      int left, int top, int right, int bottom) {
    // Order matters: the vertical bar is placed first, and the horizontal bar and the view are
    // sized from its x. With a rectangle of 0,0,200,100 and 16-pixel bars, the vertical bar sits
    // at x 184 and is 84 high, the horizontal bar at y 84 is 184 wide, and the view is 184 by 84.
    vertical->move(right - vertical->width(), top);
    vertical->resize(vertical->width(), std::max(0, bottom - horizontal->height() - vertical->y()));
    horizontal->move(left, bottom - horizontal->height());
    horizontal->resize(std::max(0, vertical->x() - horizontal->x()), horizontal->height());
    view->move(left, top);
    view->resize(std::max(0, vertical->x() - view->x()), std::max(0, horizontal->y() - view->y()));
    auto fit = [](QScrollBar* bar, int contentSize, int viewSize) {
        const ScrollRange r = SetScrollRange(contentSize, viewSize);
        // The value is reset before the range, so the content always scrolls back to its start.
        bar->setValue(0);
        bar->setRange(0, r.max);
        bar->setSingleStep(r.smallChange);
        bar->setPageStep(r.largeChange);
    };
    fit(horizontal, content->width(), view->contentsRect().width());
    fit(vertical, content->height(), view->contentsRect().height());
}

}  // namespace CommonUtil

// Two pixels high for the two one-pixel lines that draw() stacks.
EtchedLine::EtchedLine(QWidget* parent) : QWidget(parent) { setFixedHeight(2); }

void EtchedLine::draw(int width) {
    // Line1 spans the width in twips at the top edge; Draw3DLines gets it together with Line2 and
    // one pixel's worth of twips, and update() schedules the repaint.
    Line1 = {0, 0, width * kTwipsPerPixel, 0, CommonUtil::SystemColor::ButtonShadow};
    CommonUtil::Draw3DLines(Line1, Line2, kTwipsPerPixel);
    update();
}

void EtchedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const CommonUtil::LineShape* line : {&Line1, &Line2}) {
        // Only ButtonShadow maps to the palette's Dark; any other colour is drawn with Light.
        painter.setPen(palette().color(line->BorderColor == CommonUtil::SystemColor::ButtonShadow ? QPalette::Dark
                                                                                                    : QPalette::Light));
        // The stored twips are divided back to pixels for drawing.
        painter.drawLine(line->X1 / kTwipsPerPixel, line->Y1 / kTwipsPerPixel, line->X2 / kTwipsPerPixel,
                         line->Y2 / kTwipsPerPixel);
    }
}

}  // namespace waveextract
