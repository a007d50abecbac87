/*
 * Turns layouts given in dialog units into pixel rectangles, using base units measured from a
 * font's letter widths and line height; the default units are measured once from a fixed Japanese
 * dialog font.
 */
#include "platform/ui/dialog_units.h"

#include "platform/ui/qt_bridge.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

Font japaneseDialogFont() {
    Font f;
    f.family = "ＭＳ Ｐゴシック";
    f.height = -12;
    return f;
}

DialogUnits measureDialogUnits(const Font& font) {
    const QFontMetrics metrics(toQFont(font));
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits u;
    // The average width is rounded to nearest: 312 pixels for the 52 letters give 312/26 = 12 and
    // (12+1)/2 = 6; it is never below 1.
    u.baseX = std::max((letters / 26 + 1) / 2, 1);
    u.baseY = std::max(metrics.height(), 1);
    return u;
}

const DialogUnits& dialogUnits() {
    // Measured on the first call, then reused for the rest of the process.
    static const DialogUnits units = measureDialogUnits(japaneseDialogFont());
    return units;
}

void placeControl(QWidget* control, int left, int top, int width, int height, const DialogUnits& units) {
    control->setGeometry(units.rect(left, top, width, height));
}

}  // namespace platform::ui
