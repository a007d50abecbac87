#pragma once
// A floating tool palette: a small tool window owned by a main window that never takes the
// focus, with picture buttons laid out in a fixed number of columns. Each button is a command
// of the owner's CommandTable, so its check, enable and tool tip come from the command's
// update rules and texts (a checkable command stays pressed, a disabled one looks greyed), and
// a click runs the command. Pointing at a button shows its status prompt in the owner's status
// bar. The close box only hides the window. A context-help click (What's This) asks for the
// palette's help context.
//
// UI thread only.

#include "platform/ui/bitmap.h"

#include <QWidget>

#include <functional>
#include <span>
#include <utility>
#include <vector>

class QGridLayout;
class QToolButton;

namespace platform::ui {

class CommandTable;

class FloatingPalette : public QWidget {
public:
    // `owner` keeps the palette above it and receives its status prompts.
    FloatingPalette(QWidget* owner, CommandTable& commands, const QString& title);
    ~FloatingPalette() override;

    // One button per command id, in order; button i shows picture i of `strip` (pictures of
    // `picture` size side by side, light grey shown transparent) on a `button`-sized face. The
    // commands are the palette's own: the picture becomes their actions' icon.
    // False when the strip holds too few pictures or an id is not a defined command.
    bool setButtons(std::span<const int> ids, const Bitmap& strip, Size picture, Size button);
    // Wraps the buttons into rows of n (at least 1) and fits the window around them.
    void setColumns(int n);
    int columns() const { return columns_; }
    QToolButton* button(int id) const;

    // Moves the window's top-left corner to a screen point, where the window system allows it.
    void placeAt(QPoint screen);

    // A context-help request calls `handler` (set by the owner of the palette's help).
    void setHelpHandler(std::function<bool()> handler) { helpHandler_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void relayout();

    CommandTable& commands_;
    QGridLayout* grid_ = nullptr;
    std::vector<std::pair<int, QToolButton*>> buttons_;
    int columns_ = 2;
    std::function<bool()> helpHandler_;
};

}  // namespace platform::ui
