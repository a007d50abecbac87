#pragma once
// The bad-data window `TBadDlg`: the songs of a list whose MIDI file is missing, one list that
// fills the window with a margin of 10 pixels, kept when the window is resized.

#include <QWidget>

#include <string>
#include <vector>

class QListWidget;

namespace jukebox {

class BadDlg final : public QWidget {
public:
    explicit BadDlg(QWidget* parent = nullptr);

    // The caption and the lines (UTF-8), shown modeless.
    void showLines(const QString& caption, const std::vector<std::string>& lines);
    QListWidget* list() const { return list_; }
    void setListFont(const QFont& font);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QListWidget* list_;
};

}  // namespace jukebox
