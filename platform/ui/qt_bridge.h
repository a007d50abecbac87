#pragma once
// Conversions between the canvas types and Qt, for window code.
//
// Thread rules: image and colour conversions on any thread; fonts, pixmaps and icons need a
// QGuiApplication and belong on the UI thread.

#include "platform/text/cp932.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>

#include <optional>
#include <string_view>

namespace platform::ui {

inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A path's bytes as a window shows them (platform::text::pathForDisplay).
inline QString pathText(std::string_view path) { return toQString(text::pathForDisplay(path)); }

// A QImage that shares the bitmap's pixels (Format_RGB32). Valid while the bitmap lives and
// keeps its size; drawing into it draws into the bitmap.
QImage imageView(Bitmap& bitmap);
// Copies.
QImage toQImage(const Bitmap& bitmap);
// Any QImage as RGB (alpha dropped onto white). Not marked monochrome.
Bitmap fromQImage(const QImage& image);

inline QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
inline Rgb fromQColor(const QColor& c) {
    return Rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

// The installed font for `font` (family mapped, height as LOGFONT's, smoothing as asked).
QFont toQFont(const Font& font);

// Picture `index` (0-based) of a strip of pictures `pictureSize` wide laid side by side, as a
// tool bar shows them. Pixels of `transparent` (the button face grey of tool bar strips, when
// given) become transparent. A null icon when the strip is too short.
QIcon stripIcon(const Bitmap& strip, int index, Size pictureSize, std::optional<Rgb> transparent = colors::lightGrey);

}  // namespace platform::ui
