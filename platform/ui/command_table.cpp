/*
 * Maps integer command ids to QActions owned by one window and dispatches clicks and updates
 * through a route of CommandTarget objects. CommandTarget keeps exact-id handlers in maps and id
 * ranges in vectors, and exact entries win over ranges. CommandTable calls the route afresh on
 * every lookup, so handlers may change it. It updates every action on an idle timer, after each
 * triggered command and before watched menus show, and it sends the same update results to
 * attached status panes.
 */
#include "platform/ui/command_table.h"

#include "platform/ui/status_panes.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace platform::ui {
namespace {

// This dynamic property is set on each defined action, so idOf and updateMenu can recover its id
// wherever the action was added.
constexpr const char* kIdProperty = "commandId";

}  // namespace

// -- CommandTarget ----------------------------------------------------------------------------

void CommandTarget::onCommand(int id, std::function<void()> handler) {
    // Wraps the handler so that exact and range handlers share one signature; registering an id
    // again replaces the earlier handler.
    commands_[id] = [h = std::move(handler)](int) { h(); };
}

void CommandTarget::onCommandRange(int first, int last, Handler handler) {
    // Ranges include both ends and are searched in registration order, so the first range that
    // matches wins when ranges overlap.
    commandRanges_.push_back({{first, last}, std::move(handler)});
}

void CommandTarget::onUpdate(int id, UpdateHandler handler) { updates_[id] = std::move(handler); }

void CommandTarget::onUpdateRange(int first, int last, UpdateHandler handler) {
    updateRanges_.push_back({{first, last}, std::move(handler)});
}

const CommandTarget::Handler* CommandTarget::commandHandler(int id) const {
    if (auto it = commands_.find(id); it != commands_.end()) return &it->second;
    for (const auto& [range, handler] : commandRanges_)
        if (id >= range.first && id <= range.last) return &handler;
    return nullptr;
}

const CommandTarget::UpdateHandler* CommandTarget::updateHandler(int id) const {
    if (auto it = updates_.find(id); it != updates_.end()) return &it->second;
    for (const auto& [range, handler] : updateRanges_)
        if (id >= range.first && id <= range.last) return &handler;
    return nullptr;
}

// -- CommandTable -----------------------------------------------------------------------------

CommandTable::CommandTable(QWidget* window) : QObject(window), window_(window), idle_(new QTimer(this)) {
    // Each timeout reruns the update pass; setIdleInterval(100) starts the timer at once.
    connect(idle_, &QTimer::timeout, this, [this] { updateAll(); });
    setIdleInterval(100);
}

CommandTable::~CommandTable() = default;

// Defining an id again reuses its action and only renews its texts, so its connections and menu
// places are kept.
QAction* CommandTable::define(int id, const QString& text, const QString& prompt) {
    QAction* a = action(id);
    if (!a) {
        a = new QAction(window_);
        a->setProperty(kIdProperty, id);
        a->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(a);
        connect(a, &QAction::triggered, this, [this, id] { onTriggered(id); });
        actions_[id] = a;
    }
    a->setText(text);
    // The prompt splits at its first newline: "Open a file\nOpen" gives the status text "Open a
    // file" and the tool tip "Open"; with no newline both get the whole prompt.
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    const QString status = nl < 0 ? prompt : prompt.left(nl);
    const QString tip = nl < 0 ? prompt : prompt.mid(nl + 1);
    a->setStatusTip(status);
    // With an empty tip, the tool tip is the text without ampersands, cut at its first tab, so
    // "&Open\tCtrl+O" becomes "Open".
    a->setToolTip(tip.isEmpty() ? QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) : tip);
    return a;
}

QAction* CommandTable::define(int id, const QString& text, const QString& prompt, const QKeySequence& shortcut) {
    QAction* a = define(id, text, prompt);
    a->setShortcut(shortcut);
    return a;
}

QAction* CommandTable::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

CommandState CommandTable::evaluate(int id, bool disableIfNoHandler) const {
    CommandState state(id);
    // Only the first target with an update handler decides; with none, the state stays enabled.
    const std::vector<CommandTarget*> targets = route_ ? route_() : std::vector<CommandTarget*>{};
    for (CommandTarget* t : targets) {
        if (!t) continue;
        if (const auto* update = t->updateHandler(id)) {
            (*update)(state);
            break;
        }
    }
    // A command that nobody carries out stays greyed, whatever its update handler says.
    if (disableIfNoHandler && state.enabled() && !handles(id)) state.enable(false);
    return state;
}

CommandState CommandTable::query(int id) const { return evaluate(id, autoDisable_); }

bool CommandTable::handles(int id) const {
    const std::vector<CommandTarget*> targets = route_ ? route_() : std::vector<CommandTarget*>{};
    // Null entries are skipped, and an unset route handles nothing.
    return std::any_of(targets.begin(), targets.end(), [id](const CommandTarget* t) { return t && t->commandHandler(id); });
}

int CommandTable::idOf(const QAction* action) {
    const QVariant id = action ? action->property(kIdProperty) : QVariant();
    // A null action, or one without the id property, gives 0.
    return id.isValid() ? id.toInt() : 0;
}

bool CommandTable::execute(int id) {
    // The update check comes first, so with auto-disable on, a command with no handler, or one
    // that its update handler disables, returns false without running.
    if (!evaluate(id, autoDisable_).enabled()) return false;
    const std::vector<CommandTarget*> targets = route_ ? route_() : std::vector<CommandTarget*>{};
    for (CommandTarget* t : targets) {
        if (!t) continue;
        if (const auto* handler = t->commandHandler(id)) {
            // Copy first: the handler may replace itself or its target.
            const CommandTarget::Handler run = *handler;
            run(id);
            return true;
        }
    }
    return false;
}

void CommandTable::onTriggered(int id) {
    // Everything is updated after the command, because its handler may have changed what is
    // enabled or checked.
    execute(id);
    updateAll();
}

void CommandTable::apply(QAction* a, const CommandState& state) {
    // Each property is set only when it differs, so an idle pass that changes nothing emits no
    // change signals.
    if (a->isEnabled() != state.enabled()) a->setEnabled(state.enabled());
    if (state.checked()) {
        if (!a->isCheckable()) a->setCheckable(true);
        // Any non-zero check state, including 2, shows as checked.
        const bool on = *state.checked() != 0;
        if (a->isChecked() != on) a->setChecked(on);
    } else if (a->isCheckable()) {
        // A checkable action would flip itself on a click; the update handler owns the mark.
        a->setChecked(false);
    }
    // The text is replaced only when the update handler set one; otherwise the defined text stays.
    if (state.text() && a->text() != *state.text()) a->setText(*state.text());
}

void CommandTable::updateAll() {
    for (const auto& [id, a] : actions_) apply(a, evaluate(id, autoDisable_));
    if (!panes_) return;
    const std::vector<CommandTarget*> targets = route_ ? route_() : std::vector<CommandTarget*>{};
    // Panes get no auto-disable: a pane id with no update handler on the route is left untouched.
    for (int id : panes_->ids()) {
        for (CommandTarget* t : targets) {
            if (!t) continue;
            if (const auto* update = t->updateHandler(id)) {
                CommandState state(id);
                (*update)(state);
                panes_->setEnabled(id, state.enabled());
                if (state.text()) panes_->setText(id, *state.text());
                break;
            }
        }
    }
}

void CommandTable::updateMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        // Submenus are updated first, recursively; only actions this table defined are changed.
        if (a->menu()) updateMenu(a->menu());
        const QVariant id = a->property(kIdProperty);
        if (id.isValid() && actions_.contains(id.toInt())) apply(a, evaluate(id.toInt(), autoDisable_));
    }
}

void CommandTable::watchMenu(QMenu* menu) {
    // Each submenu present now gets its own connection; submenus added later are not watched.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
    for (QAction* a : menu->actions())
        if (a->menu()) watchMenu(a->menu());
}

void CommandTable::setIdleInterval(int milliseconds) {
    if (milliseconds <= 0) {
        idle_->stop();
        return;
    }
    idle_->start(milliseconds);
}

// -- helpers ----------------------------------------------------------------------------------

void addCommands(QMenu* menu, const CommandTable& table, std::initializer_list<int> ids) {
    for (int id : ids) {
        if (id == 0) {
            menu->addSeparator();
        } else if (QAction* a = table.action(id)) {
            menu->addAction(a);
        }
    }
}

void addToolButtons(QToolBar* bar, const CommandTable& table, std::initializer_list<int> ids,
                    const std::function<QIcon(int index)>& icons) {
    int picture = 0;
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = table.action(id);
        // An undefined id still uses up a picture index, so the icons stay in step with the
        // strip's order.
        if (!a) {
            ++picture;
            continue;
        }
        if (icons) {
            const QIcon icon = icons(picture);
            if (!icon.isNull()) a->setIcon(icon);
            a->setIconVisibleInMenu(false);  // menus of the time showed no pictures
        }
        ++picture;
        bar->addAction(a);
    }
}

}  // namespace platform::ui
