#pragma once
// The player's font and colours.

#include <QColor>
#include <QFont>

namespace synth::app {

// "MSMINCHO", 16 pixels high, fixed pitch (8 pixels a half-width character).
inline QFont playerFont() {
    QFont f(QStringLiteral("IPAMincho"));
    f.setPixelSize(16);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

inline const QColor kGrey(127, 127, 127);          // label backgrounds
inline const QColor kWindowGrey(128, 128, 128);    // the main window's stock grey
inline const QColor kLabelText(0, 255, 255);       // cyan
inline const QColor kTitleText(0, 255, 0);         // green
inline const QColor kPathBackground(127, 0, 0);
inline const QColor kListBackground(0, 0, 127);
inline const QColor kViewerBackground(0, 0, 127);

}  // namespace synth::app
