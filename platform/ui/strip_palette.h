#pragma once
// A palette window without a title bar: a tool window owned by a main window that never takes
// the activation, with a caption strip across its top rows in the active or inactive caption
// colour following its owner's activation. Dragging the strip moves the window: while the
// button is down a frameless window of four two-pixel bars follows the pointer as the outline
// (nothing draws on the screen itself); on release the window moves there and the owner gets
// the activation back. A context-help click (What's This) calls the help handler.
//
// UI thread only.

#include <QWidget>

#include <functional>
#include <memory>

namespace platform::ui {

class StripPalette : public QWidget {
public:
    // Client rows 0..stripRows - 1 are the caption strip; a press on rows 0..stripRows drags.
    static constexpr int kStripRows = 15;

    explicit StripPalette(QWidget* owner, int stripRows = kStripRows);
    ~StripPalette() override;

    // A left press on client rows 0..rows starts the move (rows 0..stripRows unless set).
    void setMoveRows(int rows) { moveRows_ = rows; }

    // Moves the window's top-left corner to a screen point, where the window system allows it.
    void placeAt(QPoint screen);
    bool isDragging() const { return dragging_; }
    // The outline window while dragging, else null.
    QWidget* dragOutline() const;

    void setHelpHandler(std::function<bool()> handler) { helpHandler_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Outline;
    void showOutline(QPoint screen);

    int stripRows_;
    int moveRows_;
    bool dragging_ = false;
    QPoint grab_;
    std::unique_ptr<Outline> outline_;
    std::function<bool()> helpHandler_;
};

}  // namespace platform::ui
