/*
 * Keeps a map from pane id to a fixed-width QLabel on the status bar, with the ids also kept in
 * the order they were added. Each pane stores its text and enabled flag apart from the label, and
 * refresh copies the text into the label only while enabled, which is how a disabled pane keeps
 * its text. The message area is the bar's own temporary message. The setters and getters ignore
 * unknown ids, returning empty, false or null for them.
 */
#include "platform/ui/status_panes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

namespace platform::ui {

StatusPanes::StatusPanes(QStatusBar* bar) : bar_(bar) {}

void StatusPanes::setMessage(const QString& text) { bar_->showMessage(text); }

QString StatusPanes::message() const { return bar_->currentMessage(); }

void StatusPanes::addPane(int id, const QString& sizingText) {
    // A second addPane with an id already used changes nothing and keeps the first width.
    if (panes_.contains(id)) return;
    auto* label = new QLabel(bar_);
    label->setObjectName(QStringLiteral("pane_%1").arg(id));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Example: a sizing text 40 pixels wide, zero margins and a 1-pixel frame give 40 + 2 + 6 = 48
    // pixels.
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->frameWidth();
    label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(sizingText) + margins + 6);
    bar_->addPermanentWidget(label);
    panes_[id].label = label;
    order_.push_back(id);
}

void StatusPanes::setText(int id, const QString& text) {
    auto it = panes_.find(id);
    // An unchanged text skips refresh, so the label is not set again.
    if (it == panes_.end() || it->second.text == text) return;
    it->second.text = text;
    refresh(it->second);
}

QString StatusPanes::text(int id) const {
    auto it = panes_.find(id);
    return it == panes_.end() ? QString() : it->second.text;
}

QString StatusPanes::shownText(int id) const {
    auto it = panes_.find(id);
    return it == panes_.end() ? QString() : it->second.label->text();
}

void StatusPanes::setEnabled(int id, bool on) {
    auto it = panes_.find(id);
    if (it == panes_.end() || it->second.enabled == on) return;
    it->second.enabled = on;
    refresh(it->second);
}

bool StatusPanes::isEnabled(int id) const {
    auto it = panes_.find(id);
    return it != panes_.end() && it->second.enabled;
}

QLabel* StatusPanes::label(int id) const {
    auto it = panes_.find(id);
    return it == panes_.end() ? nullptr : it->second.label;
}

void StatusPanes::refresh(Pane& pane) { pane.label->setText(pane.enabled ? pane.text : QString()); }

}  // namespace platform::ui
