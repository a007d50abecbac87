#pragma once
// The pieces of the jukebox's body: small keys drawn like hardware buttons, labels that answer
// clicks, bevelled panels and the Deluxe design's side pieces. They report presses, releases
// and clicks through plain callbacks.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace jukebox {

// The glyph drawn on a key.
enum class KeyGlyph { None, Power, Minimise, TitleBar, Back, Next, Play, Pause, Stop, SetUp, Small };

class KeyButton final : public QWidget {
public:
    KeyButton(const QString& objectName, KeyGlyph glyph, QWidget* parent);

    // A left press and release over the key.
    std::function<void()> onClick;
    // Any press (before the click), and any release.
    std::function<void(Qt::MouseButton)> onPress;
    std::function<void(Qt::MouseButton)> onRelease;

    // The key's click action, as a click by code runs it.
    void click() {
        if (onClick) onClick();
    }
    bool isDown() const { return down_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    KeyGlyph glyph_;
    bool down_ = false;
};

// A label that runs a callback on a left click (the display line, VOL, H i, Lo).
class ClickLabel final : public QLabel {
public:
    ClickLabel(const QString& objectName, const QString& text, QWidget* parent);
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// A panel with a raised or lowered bevel of `width` pixels over a face colour.
class BevelPanel final : public QFrame {
public:
    enum class Bevel { Raised, Lowered };
    BevelPanel(const QString& objectName, Bevel bevel, int width, QColor face, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Bevel bevel_;
    int width_;
    QColor face_;
};

// A side piece of the Deluxe body (15 x 75): a dark wooden cheek with two screws.
class SideImage final : public QWidget {
public:
    SideImage(const QString& objectName, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

namespace colour {
inline const QColor teal{0, 128, 128};
inline const QColor lime{0, 255, 0};
inline const QColor yellow{255, 255, 0};
inline const QColor aqua{0, 255, 255};
inline const QColor buttonFace{192, 192, 192};
inline const QColor buttonShadow{128, 128, 128};
}  // namespace colour

}  // namespace jukebox
