#pragma once
// "KVX95 Document Viewer": the status line, the title line and the message buffer, white on dark
// blue in a fixed-pitch font, scrolled in units of 8 x 16 pixels. Closing only hides it.

#include <QAbstractScrollArea>
#include <functional>

namespace synth::app {

class Player;

class DocumentViewer : public QAbstractScrollArea {
public:
    explicit DocumentViewer(Player& player, QWidget* parent = nullptr);

    // Repaints from the player's state (the original's redraw of the viewer).
    void redraw();
    // Stores the window's place into the settings.
    void storePlace();
    // A single dropped file goes to the main window like a drop there.
    std::function<void(const QList<QUrl>&)> onDrop;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateRanges();
    Player& player_;
};

}  // namespace synth::app
