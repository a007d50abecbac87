#pragma once
// The status bar of a frame: a stretching message pane on the left and fixed panes after it,
// each known by its id and sized by a sizing text (as the string resources "上書", "000行"
// size the composer's panes).
//
// A disabled pane shows nothing but keeps its text, which shows again once it is enabled.
// A CommandTable with attachPanes() sets texts and enable state from update handlers.
//
// Thread rules: UI thread only.

#include <QString>

#include <map>
#include <vector>

class QLabel;
class QStatusBar;

namespace platform::ui {

class StatusPanes {
public:
    explicit StatusPanes(QStatusBar* bar);

    // The message pane (fly-by prompts also show there).
    void setMessage(const QString& text);
    QString message() const;

    // Adds a pane right of the others, as wide as `sizingText` in the bar's font.
    void addPane(int id, const QString& sizingText);
    void setText(int id, const QString& text);
    // The text the pane holds (also while disabled).
    QString text(int id) const;
    // What the pane shows: its text, or "" while disabled.
    QString shownText(int id) const;
    void setEnabled(int id, bool on);
    bool isEnabled(int id) const;

    std::vector<int> ids() const { return order_; }
    QLabel* label(int id) const;
    QStatusBar* bar() const { return bar_; }

private:
    struct Pane {
        QLabel* label = nullptr;
        QString text;
        bool enabled = true;
    };
    void refresh(Pane& pane);

    QStatusBar* bar_;
    std::map<int, Pane> panes_;
    std::vector<int> order_;
};

}  // namespace platform::ui
