#pragma once
// Command ids bound to menu items, tool buttons and keys, with handlers found along a route of
// command targets and update handlers that set enable, check and text state.
//
// How a command is found (as the framework of the original programs routes it):
// - The table asks its route (setRoute) for the targets in order, e.g. active view, its
//   document, the child frame, the main frame, the application. The first target that has a
//   handler for the id runs it.
// - Update: the first target with an update handler for the id decides the state; with none,
//   a command is enabled. Either way a command that no target handles is greyed (a command not
//   built yet does nothing, so it is never offered); setAutoDisable(false) keeps such commands
//   as their update handlers leave them. Status panes without an update handler stay enabled.
// - Updates run when a watched menu is about to show, on the idle timer (setIdleInterval),
//   after every command, and whenever updateAll() is called.
// - A command runs only when its update leaves it enabled (a greyed menu item, tool button or
//   key does nothing).
//
// Thread rules: UI thread only. Handlers may change the route and may run modal dialogs.

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QKeySequence;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;

namespace platform::ui {

class StatusPanes;

// What an update handler may set (the CCmdUI of the original framework).
class CommandState {
public:
    explicit CommandState(int id) : id_(id) {}
    int id() const { return id_; }

    void enable(bool on = true) { enabled_ = on; }
    // 0 unchecked, 1 checked, 2 indeterminate (shown checked).
    void setCheck(int state = 1) { checked_ = state; }
    void setText(const QString& text) { text_ = text; }

    bool enabled() const { return enabled_; }
    std::optional<int> checked() const { return checked_; }
    const std::optional<QString>& text() const { return text_; }

private:
    int id_;
    bool enabled_ = true;
    std::optional<int> checked_;
    std::optional<QString> text_;
};

// A map of handlers, kept by a window, document or application object.
class CommandTarget {
public:
    using Handler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CommandState&)>;

    void onCommand(int id, std::function<void()> handler);
    void onCommandRange(int first, int last, Handler handler);
    void onUpdate(int id, UpdateHandler handler);
    void onUpdateRange(int first, int last, UpdateHandler handler);

    const Handler* commandHandler(int id) const;
    const UpdateHandler* updateHandler(int id) const;

private:
    struct Range {
        int first, last;
    };
    std::map<int, Handler> commands_;
    std::map<int, UpdateHandler> updates_;
    std::vector<std::pair<Range, Handler>> commandRanges_;
    std::vector<std::pair<Range, UpdateHandler>> updateRanges_;
};

class CommandTable : public QObject {
public:
    // Actions are added to `window`, so their shortcuts work while it is active even when no
    // menu or tool bar shows them.
    explicit CommandTable(QWidget* window);
    ~CommandTable() override;

    using Route = std::function<std::vector<CommandTarget*>()>;
    void setRoute(Route route) { route_ = std::move(route); }

    // Defines command `id` (text with "&" before its mnemonic letter). `prompt` is the status
    // bar text and the tool tip, as "status text\ntool tip" (one part serves for both).
    QAction* define(int id, const QString& text, const QString& prompt = {});
    QAction* define(int id, const QString& text, const QString& prompt, const QKeySequence& shortcut);
    // The action of `id`, or nullptr when it was never defined.
    QAction* action(int id) const;

    // Runs the command as a click would: only when enabled. True when a handler ran.
    bool execute(int id);
    // The state that the update rules give `id` now.
    CommandState query(int id) const;
    // Some target on the route now has a handler for `id`.
    bool handles(int id) const;
    // The command id of one of this table's actions (also as added to menus and tool bars);
    // 0 for any other action.
    static int idOf(const QAction* action);

    void updateAll();
    void updateMenu(QMenu* menu);
    // Updates `menu`'s items (and those of its submenus) each time it is about to show.
    void watchMenu(QMenu* menu);
    // Periodic updates of every action and pane; 0 stops them. Default: 100 ms.
    void setIdleInterval(int milliseconds);
    void setAutoDisable(bool on) { autoDisable_ = on; }

    // Panes whose texts and enable state come from update handlers too (ids of the panes).
    void attachPanes(StatusPanes* panes) { panes_ = panes; }

private:
    CommandState evaluate(int id, bool disableIfNoHandler) const;
    void apply(QAction* action, const CommandState& state);
    void onTriggered(int id);

    QWidget* window_;
    Route route_;
    std::map<int, QAction*> actions_;
    QTimer* idle_;
    bool autoDisable_ = true;
    StatusPanes* panes_ = nullptr;
};

// Adds the commands to a menu in order; 0 adds a separator.
void addCommands(QMenu* menu, const CommandTable& table, std::initializer_list<int> ids);
// Adds tool buttons; 0 adds a separator. `icons` gives the picture of the i-th button that is
// not a separator (the order of a tool bar strip); an empty icon keeps the action's own.
void addToolButtons(QToolBar* bar, const CommandTable& table, std::initializer_list<int> ids,
                    const std::function<QIcon(int index)>& icons = {});

}  // namespace platform::ui
