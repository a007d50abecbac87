#pragma once
// What the jukebox's windows share: hints by control name, the list font, and the button the
// small windows use for their keys.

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

// A key of the small windows, named after its control.
QPushButton* makeKey(const char* name, const QString& caption, QWidget* parent, int x, int y, int width, int height);

}  // namespace jukebox
