#pragma once
// What the jukebox's windows share: hints by control name, the list font, and the button the
// small windows use for their keys.

#include <QAbstractButton>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <span>

namespace jukebox {

// The hint of one control (names and texts as in the forms, UTF-8).
struct Hint {
    const char* control;
    const char* text;
};
// Sets or clears the hints of the named controls under `root` (and of `root` itself).
void applyHints(QWidget* root, std::span<const Hint> hints, bool on);

// The list font: USEFONT 1 "標準明朝" (IPA Mincho), otherwise "標準ゴシック" (IPA Gothic), at
// FONTSIZ points.
QFont listFont(int usefont, int fontsiz);

// A bit button of the forms (`...BitBtn`, and the plain keys of the list editor), named after
// its control: a Tab stop in the order the keys are made among the other controls; Space or
// Return presses it while it has the focus. It is never a dialog's default key, so it keeps its
// look when it takes the focus.
QPushButton* makeKey(const QString& name, const QString& caption, QWidget* parent, int x, int y, int width,
                     int height);
inline QPushButton* makeKey(const char* name, const QString& caption, QWidget* parent, int x, int y, int width,
                            int height) {
    return makeKey(QString::fromLatin1(name), caption, parent, x, y, width, height);
}
// A speed button (`...SpeedButton`): pressed by the mouse only, never takes the focus.
QPushButton* makeSpeedKey(const QString& name, const QString& caption, QWidget* parent, int x, int y, int width,
                          int height);

// Escape in `window` presses `key` (its CANS or CLOSE), running the key's own action; nothing
// while the key is disabled.
void closeByEscape(QWidget* window, QAbstractButton* key);

}  // namespace jukebox
