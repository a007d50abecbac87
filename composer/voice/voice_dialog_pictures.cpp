#include "composer/voice/voice_dialog_pictures.h"

#include "composer/editor/drawn_keyboard.h"
#include "composer/voice/canvas_wave_painter.h"
#include "composer/voice/voice_analyzer.h"

#include <QFont>
#include <QPainter>
#include <QPoint>

namespace qor {

namespace {

constexpr int kBlackKeyTop = 20;     // the black keys' picture rows 20..40
constexpr int kBlackKeyBottom = 41;  // exclusive; the white keys' own rows start here
constexpr int kBlackKeyLeft[5] = {5, 13, 29, 37, 45};
constexpr int kBlackKeyWidth = 6;    // the hit test's spans are 6 pixels wide
constexpr int kSelectorWidth = 20;
constexpr int kSelectorHeight = 12;
const QColor kLegend(64, 64, 72);
const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

QImage Blank(int w, int h, const QColor& c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// A button face with its label; `pressed` swaps the bevel's light and dark edges.
void DrawButton(QPainter& p, QRect r, const QString& label, bool pressed) {
    p.fillRect(r, kFace);
    p.setPen(pressed ? Qt::black : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pressed ? Qt::white : Qt::black);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(pressed ? QColor(200, 0, 0) : Qt::black);
    p.drawText(r.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter, label);
}

const QString kLowLabel = QStringLiteral("低");
const QString kHighLabel = QStringLiteral("高");

QImage MakeKeyboard(bool withSelectors) {
    QImage image = Blank(score::kKeyboardWidth, score::kKeyboardHeight, kLegend);
    QPainter p(&image);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    // The legend over the keys: each octave's C by name (note 60 is C4).
    p.setPen(QColor(230, 230, 140));
    for (int octave = 0; octave < 6; ++octave) {
        if (withSelectors && octave == 0) continue;  // the selector buttons sit there
        p.drawText(QRect(octave * score::kKeyboardOctaveWidth + 2, 4, 40, 13), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("C%1").arg(octave + 1));
    }
    if (withSelectors) {
        DrawButton(p, QRect(6, 3, kSelectorWidth, kSelectorHeight), kLowLabel, false);
        DrawButton(p, QRect(32, 3, kSelectorWidth, kSelectorHeight), kHighLabel, false);
    }
    p.fillRect(0, kBlackKeyTop, score::kKeyboardWidth, score::kKeyboardHeight - kBlackKeyTop, Qt::white);
    p.setPen(Qt::black);
    p.drawLine(0, kBlackKeyTop, score::kKeyboardWidth - 1, kBlackKeyTop);
    for (int x = 7; x < score::kKeyboardWidth; x += 8) p.drawLine(x, kBlackKeyTop, x, score::kKeyboardHeight - 1);
    for (int octave = 0; octave < 6; ++octave)
        for (int left : kBlackKeyLeft)
            p.fillRect(octave * score::kKeyboardOctaveWidth + left, kBlackKeyTop, kBlackKeyWidth,
                       kBlackKeyBottom - kBlackKeyTop, Qt::black);
    p.setPen(kShadow);
    p.drawLine(0, score::kKeyboardHeight - 1, score::kKeyboardWidth - 1, score::kKeyboardHeight - 1);
    return image;
}

QImage MakeSelectors() {
    QImage image = Blank(2 * kSelectorWidth, kSelectorHeight, kFace);
    QPainter p(&image);
    DrawButton(p, QRect(0, 0, kSelectorWidth, kSelectorHeight), kLowLabel, true);
    DrawButton(p, QRect(kSelectorWidth, 0, kSelectorWidth, kSelectorHeight), kHighLabel, true);
    return image;
}

// Masks are white where the screen stays and black under the picture; pictures are black
// where the screen stays.
QImage MakeRangeMarkers() {
    QImage image = Blank(20, 7, Qt::black);
    static constexpr const char* kArrow[7] = {"..#..", ".###.", "#####", ".###.", ".###.", ".###.", ".###."};
    const QColor colours[2] = {QColor(0, 0, 255), QColor(255, 0, 0)};
    for (int marker = 0; marker < 2; ++marker)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool in = kArrow[y][x] == '#';
                image.setPixelColor(marker * 10 + x, y, in ? Qt::black : Qt::white);
                image.setPixelColor(marker * 10 + 5 + x, y, in ? colours[marker] : Qt::black);
            }
    return image;
}

QImage MakeDot() {
    QImage image = Blank(10, 5, Qt::black);
    static constexpr const char* kDot[5] = {".###.", "#####", "#####", "#####", ".###."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool in = kDot[y][x] == '#';
            image.setPixelColor(x, y, in ? Qt::black : Qt::white);
            image.setPixelColor(5 + x, y, in ? QColor(255, 0, 0) : Qt::black);
        }
    return image;
}

}  // namespace

const QImage& VoiceKeyboardPicture(bool withSelectors) {
    static const QImage plain = MakeKeyboard(false);
    static const QImage picker = MakeKeyboard(true);
    return withSelectors ? picker : plain;
}

const QImage& SelectorPicture() {
    static const QImage image = MakeSelectors();
    return image;
}

const QImage& RangeMarkerPicture() {
    static const QImage image = MakeRangeMarkers();
    return image;
}

const QImage& DotPicture() {
    static const QImage image = MakeDot();
    return image;
}

void DrawMasked(QPainter& painter, const QImage& strip, int maskIndex, int width, QPoint at) {
    const QPainter::CompositionMode saved = painter.compositionMode();
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(at, strip, QRect(maskIndex * width, 0, width, strip.height()));
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(at, strip, QRect((maskIndex + 1) * width, 0, width, strip.height()));
    painter.setCompositionMode(saved);
}

VoiceWaveView::VoiceWaveView(CVoiceAnalyzer& engine, QWidget* parent) : CanvasWidget(parent), engine_(engine) {
    setBackground(platform::ui::colors::classic::buttonFace);
}

void VoiceWaveView::paintCanvas(platform::ui::Canvas& canvas) {
    // The bevel goes one pixel outside the wave.
    CanvasWavePainter painter(canvas);
    engine_.DrawWave(painter, WaveRect{1, 1, width() - 2, height() - 2});
}

}  // namespace qor
