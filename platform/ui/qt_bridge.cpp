/*
 * Converts between the canvas Bitmap and Font types and Qt's QImage, QFont and QIcon. Bitmaps
 * become Format_RGB32 images either by sharing their pixels (imageView) or by copying row by row
 * (toQImage), and fromQImage goes back by flattening any alpha onto white and forcing every pixel
 * opaque. toQFont turns a LOGFONT-style height and width into a pixel size and stretch, and
 * stripIcon cuts one picture out of a strip through toQImage and keys out one colour.
 */
#include "platform/ui/qt_bridge.h"

#include <QFontMetricsF>
#include <QPixmap>

#include <cmath>

namespace platform::ui {

QImage imageView(Bitmap& bitmap) {
    if (bitmap.isNull()) return {};
    return QImage(reinterpret_cast<uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                  static_cast<qsizetype>(bitmap.bytesPerLine()), QImage::Format_RGB32);
}

QImage toQImage(const Bitmap& bitmap) {
    if (bitmap.isNull()) return {};
    QImage out(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        std::copy_n(bitmap.row(y), bitmap.width(), reinterpret_cast<std::uint32_t*>(out.scanLine(y)));
    return out;
}

Bitmap fromQImage(const QImage& image) {
    if (image.isNull()) return {};
    QImage rgb = image;
    if (rgb.hasAlphaChannel()) {
        QImage flat(rgb.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        rgb = rgb.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const int a = qAlpha(in[x]);
                // Blends the colour onto white with rounding: a=255 keeps c, a=0 gives 255, and
                // c=0 at a=128 gives (0 + 255*127 + 127)/255 = 127.
                auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                out[x] = qRgb(mix(qRed(in[x])), mix(qGreen(in[x])), mix(qBlue(in[x])));
            }
        }
        rgb = flat;
    } else {
        rgb = rgb.convertToFormat(QImage::Format_RGB32);
    }
    Bitmap out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::uint32_t* row = out.row(y);
        // Setting the top byte makes every stored pixel fully opaque, whatever that byte held in
        // the source.
        for (int x = 0; x < rgb.width(); ++x) row[x] = in[x] | 0xFF000000u;
    }
    return out;
}

QFont toQFont(const Font& font) {
    QFont f(QString::fromStdString(mapFontFamily(font.family)));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setStyleStrategy(font.antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    // A negative height is the em size in pixels as it stands, a positive one is a cell height,
    // and zero falls back to 12 pixels.
    if (font.height < 0) {
        f.setPixelSize(-font.height);
    } else if (font.height > 0) {
        // A cell height: pick the em size whose ascent + descent comes to it.
        f.setPixelSize(100);
        // Measures the cell at a 100-pixel em and scales it: a height of 20 with a cell of 117
        // gives lround(2000 / 117) = 17 pixels, never less than 1.
        const qreal cell = QFontMetricsF(f).height();
        const int em = cell > 0 ? static_cast<int>(std::lround(font.height * 100.0 / cell)) : font.height;
        f.setPixelSize(std::max(em, 1));
    } else {
        f.setPixelSize(12);
    }
    if (font.width > 0) {
        // Narrowed or widened by stretching the font's own width.
        const qreal natural = QFontMetricsF(f).horizontalAdvance(QLatin1Char('x'));
        // The stretch is the asked width as a percentage of the natural 'x' advance, clamped to
        // 1..4000: a width of 6 against an advance of 7.5 gives 80.
        if (natural > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(font.width * 100.0 / natural)), 1, 4000));
    }
    return f;
}

QIcon stripIcon(const Bitmap& strip, int index, Size pictureSize, std::optional<Rgb> transparent) {
    if (index < 0 || pictureSize.width <= 0 || pictureSize.height <= 0) return {};
    const Rect r = Rect::fromSize(index * pictureSize.width, 0, pictureSize.width, pictureSize.height);
    // Picture 3 of 16-pixel pictures starts at x 48, so the strip must be at least 64 pixels wide
    // and the picture's full height.
    if (r.right > strip.width() || r.bottom > strip.height()) return {};
    QImage image = toQImage(strip.copy(r)).convertToFormat(QImage::Format_ARGB32);
    if (transparent) {
        const QRgb key = qRgb(transparent->r, transparent->g, transparent->b);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace platform::ui
