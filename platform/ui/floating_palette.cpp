#include "platform/ui/floating_palette.h"

#include "platform/ui/command_table.h"
#include "platform/ui/qt_bridge.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QStatusTipEvent>
#include <QToolButton>

#include <algorithm>

namespace platform::ui {

namespace {

constexpr int kBorder = 5;  // the palette's border on every side, pixels

}  // namespace

FloatingPalette::FloatingPalette(QWidget* owner, CommandTable& commands, const QString& title)
    : QWidget(owner, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      commands_(commands) {
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    grid_->setSpacing(0);
    grid_->setSizeConstraint(QLayout::SetFixedSize);
}

FloatingPalette::~FloatingPalette() = default;

bool FloatingPalette::setButtons(std::span<const int> ids, const Bitmap& strip, Size picture, Size button) {
    if (picture.width <= 0 || strip.width() < picture.width * static_cast<int>(ids.size())) return false;
    if (std::any_of(ids.begin(), ids.end(), [this](int id) { return commands_.action(id) == nullptr; })) return false;
    for (auto& [id, b] : buttons_) delete b;
    buttons_.clear();
    int i = 0;
    for (int id : ids) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::number(id));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        b->setFixedSize(button.width, button.height);
        b->setIconSize(QSize(picture.width, picture.height));
        // A palette's commands are its own: the picture goes on the action, which the button
        // follows (check, enable, tool tip and prompt included).
        QAction* a = commands_.action(id);
        a->setIcon(stripIcon(strip, i++, picture));
        b->setDefaultAction(a);
        buttons_.emplace_back(id, b);
    }
    relayout();
    return true;
}

void FloatingPalette::setColumns(int n) {
    columns_ = std::max(n, 1);
    relayout();
}

void FloatingPalette::relayout() {
    for (auto& [id, b] : buttons_) grid_->removeWidget(b);
    int i = 0;
    for (auto& [id, b] : buttons_) {
        grid_->addWidget(b, i / columns_, i % columns_);
        ++i;
    }
    grid_->activate();
    adjustSize();
    update();
}

QToolButton* FloatingPalette::button(int id) const {
    for (const auto& [bid, b] : buttons_)
        if (bid == id) return b;
    return nullptr;
}

void FloatingPalette::placeAt(QPoint screen) {
    // Some window systems (Wayland) place top-level windows themselves.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    move(screen);
}

bool FloatingPalette::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::StatusTip:
        // The status bar is the owner's: the prompt goes there.
        if (QWidget* owner = parentWidget()) {
            QStatusTipEvent tip(static_cast<QStatusTipEvent*>(e)->tip());
            QCoreApplication::sendEvent(owner, &tip);
        }
        return true;
    case QEvent::QueryWhatsThis:
        e->setAccepted(static_cast<bool>(helpHandler_));
        return true;
    case QEvent::WhatsThis:
        if (helpHandler_ && helpHandler_()) return true;
        break;
    default: break;
    }
    return QWidget::event(e);
}

void FloatingPalette::closeEvent(QCloseEvent* e) {
    // The close box hides the palette; the owner decides when it is gone for good.
    e->ignore();
    hide();
}

}  // namespace platform::ui
