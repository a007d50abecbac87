/*
 * Builds each keyboard and marker picture once, on first use, and keeps it as a function-local
 * static for the program's life. The plain keyboard is painted here: a dark legend band with each
 * C named, white keys from row 20 with dividers every 8 pixels, and five black keys per octave
 * drawn over them. The other pictures are converted from the shared range pictures. DrawMasked
 * applies a mask by AND and then its picture by OR. VoiceWaveView hands the engine's wave to a
 * canvas painter inset inside the widget.
 */
#include "composer/voice/voice_dialog_pictures.h"

#include "composer/editor/drawn_keyboard.h"
#include "composer/voice/canvas_wave_painter.h"
#include "composer/voice/range_keyboard_pictures.h"
#include "composer/voice/voice_analyzer.h"

#include "platform/ui/qt_bridge.h"

#include <QFont>
#include <QPainter>
#include <QPoint>

namespace qor {

namespace {

constexpr int kBlackKeyTop = 20;     // the black keys' picture rows 20..40
constexpr int kBlackKeyBottom = 41;  // exclusive; the white keys' own rows start here
// Left edges of the five black keys, measured from each octave's left.
constexpr int kBlackKeyLeft[5] = {5, 13, 29, 37, 45};
constexpr int kBlackKeyWidth = 6;    // the hit test's spans are 6 pixels wide
const QColor kLegend(64, 64, 72);
const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

QImage Blank(int w, int h, const QColor& c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

QImage MakeKeyboard() {
    QImage image = Blank(score::kKeyboardWidth, score::kKeyboardHeight, kLegend);
    QPainter p(&image);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    // The legend over the keys: each octave's C by name (note 60 is C4).
    p.setPen(QColor(230, 230, 140));
    for (int octave = 0; octave < 6; ++octave) {
        p.drawText(QRect(octave * score::kKeyboardOctaveWidth + 2, 4, 40, 13), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("C%1").arg(octave + 1));
    }
    // White fills everything from row 20 down, leaving the legend band above in its dark colour.
    p.fillRect(0, kBlackKeyTop, score::kKeyboardWidth, score::kKeyboardHeight - kBlackKeyTop, Qt::white);
    p.setPen(Qt::black);
    p.drawLine(0, kBlackKeyTop, score::kKeyboardWidth - 1, kBlackKeyTop);
    // Dividers at x = 7, 15, 23 and so on, the last column of each 8-pixel white key.
    for (int x = 7; x < score::kKeyboardWidth; x += 8) p.drawLine(x, kBlackKeyTop, x, score::kKeyboardHeight - 1);
    // Drawn after the dividers so the black keys cover them.
    for (int octave = 0; octave < 6; ++octave)
        for (int left : kBlackKeyLeft)
            p.fillRect(octave * score::kKeyboardOctaveWidth + left, kBlackKeyTop, kBlackKeyWidth,
                       kBlackKeyBottom - kBlackKeyTop, Qt::black);
    p.setPen(kShadow);
    p.drawLine(0, score::kKeyboardHeight - 1, score::kKeyboardWidth - 1, score::kKeyboardHeight - 1);
    return image;
}

}  // namespace

const QImage& VoiceKeyboardPicture(bool withSelectors) {
    // Each static is made on the first call only; the returned references stay valid for the
    // program's life.
    static const QImage plain = MakeKeyboard();
    static const QImage picker = platform::ui::toQImage(RangeKeyboardPicture());
    return withSelectors ? picker : plain;
}

const QImage& SelectorImage() {
    static const QImage image = platform::ui::toQImage(RangeSelectorPicture());
    return image;
}

const QImage& RangeMarkerImage() {
    static const QImage image = platform::ui::toQImage(RangeMarkerPicture());
    return image;
}

const QImage& DotImage() {
    static const QImage image = platform::ui::toQImage(DoDotPicture());
    return image;
}

void DrawMasked(QPainter& painter, const QImage& strip, int maskIndex, int width, QPoint at) {
    const QPainter::CompositionMode saved = painter.compositionMode();
    // AND: where the mask is black the destination turns black, where it is white the destination
    // stays as it was.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    // Piece n starts at n × width: with maskIndex 2 and width 12, the mask spans columns 24 to 35
    // and the picture 36 to 47.
    painter.drawImage(at, strip, QRect(maskIndex * width, 0, width, strip.height()));
    // OR then adds the picture into the area the mask cleared.
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(at, strip, QRect((maskIndex + 1) * width, 0, width, strip.height()));
    // The caller's painter gets its own composition mode back.
    painter.setCompositionMode(saved);
}

VoiceWaveView::VoiceWaveView(CVoiceAnalyzer& engine, QWidget* parent) : CanvasWidget(parent), engine_(engine) {
    setBackground(platform::ui::colors::classic::buttonFace);
}

void VoiceWaveView::paintCanvas(platform::ui::Canvas& canvas) {
    // The bevel goes one pixel outside the wave.
    CanvasWavePainter painter(canvas);
    // One pixel of inset on each side: in a 200 × 60 widget the wave gets (1, 1) and 198 × 58.
    engine_.DrawWave(painter, WaveRect{1, 1, width() - 2, height() - 2});
}

}  // namespace qor
