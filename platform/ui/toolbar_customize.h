#pragma once
// The toolbar's customise dialog, which Qt's toolbar lacks: the user orders the buttons and
// separators and chooses which are shown. The layout is a list of entries that a program
// stores as it likes; applying it rebuilds the toolbar's row of actions.

#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QListWidget;
class QPushButton;
class QToolBar;

namespace platform::ui {

struct ToolbarEntry {
    QAction* action = nullptr;  // nullptr: a separator
    bool visible = true;
    bool operator==(const ToolbarEntry&) const = default;
};

// The toolbar's actions in order; separators as entries without an action, hidden buttons
// (an action made invisible) with visible false.
std::vector<ToolbarEntry> toolbarEntries(const QToolBar* toolbar);

// Rebuilds the toolbar's row from `entries`: the buttons in that order, hidden ones invisible,
// fresh separators. Actions of the toolbar that `entries` leaves out stay hidden at the end.
void applyToolbarEntries(QToolBar* toolbar, const std::vector<ToolbarEntry>& entries);

class ToolbarCustomizeDialog : public QDialog {
public:
    // `defaults`: what "リセット" returns to.
    ToolbarCustomizeDialog(std::vector<ToolbarEntry> entries, std::vector<ToolbarEntry> defaults,
                           QWidget* parent = nullptr);

    std::vector<ToolbarEntry> entries() const;
    // A help button that runs `help`; none without one.
    void setHelp(std::function<void()> help);

    QListWidget* list() const { return list_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* helpButton() const { return help_; }

private:
    void fill(const std::vector<ToolbarEntry>& entries);
    void move(int step);
    void updateButtons();

    std::vector<ToolbarEntry> entries_;  // in the list's order
    std::vector<ToolbarEntry> defaults_;
    QListWidget* list_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* reset_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
    std::function<void()> helpAction_;
};

// Runs the dialog over the toolbar's present layout (with a help button when `help` is given);
// on OK applies the new one and answers true.
bool customizeToolbar(QToolBar* toolbar, const std::vector<ToolbarEntry>& defaults, QWidget* parent = nullptr,
                      std::function<void()> help = {});

}  // namespace platform::ui
