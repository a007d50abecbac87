#pragma once
// Dialog units: the Windows unit of dialog templates, a quarter of the dialog font's average
// character width across and an eighth of its height down. Layouts given in dialog units are
// turned into pixels through the font the dialog uses; by default the Japanese dialog font of
// the programs (9-point "ＭＳ Ｐゴシック", mapped like every face name).
//
// Thread rules: UI thread (fonts need a QGuiApplication).

#include "platform/ui/font.h"

#include <QRect>

class QWidget;

namespace platform::ui {

struct DialogUnits {
    int baseX = 6;  // average width of the letters A..Z a..z, rounded
    int baseY = 13; // cell height

    int x(int units) const { return (units * baseX + 2) / 4; }
    int y(int units) const { return (units * baseY + 4) / 8; }
    QRect rect(int left, int top, int width, int height) const {
        return {x(left), y(top), x(width), y(height)};
    }
};

// 9 points at 96 pixels per inch: a character height of 12 pixels.
Font japaneseDialogFont();
// Measured once per font on the installed fonts.
DialogUnits measureDialogUnits(const Font& font);
// The units of the Japanese dialog font.
const DialogUnits& dialogUnits();

// Places `control` at a rectangle given in dialog units of its parent.
void placeControl(QWidget* control, int left, int top, int width, int height,
                  const DialogUnits& units = dialogUnits());

}  // namespace platform::ui
