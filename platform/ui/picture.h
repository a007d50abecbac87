#pragma once
// Pictures kept as text images: plain PBM ("P1") for black-and-white pictures, XPM for colour
// ones (tool bar strips, icons). No Qt in this header.
//
// Thread rules: parsePlainPbm and pictureFromRows on any thread; loadPicture reads through Qt
// (files and ":/" resources) and needs a QCoreApplication for resources.

#include "platform/ui/bitmap.h"

#include <cstddef>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

struct PictureError {
    std::string message;  // English, with the path, for logs and developer dialogs
};

// Largest picture side accepted (pixels) and largest picture file (bytes).
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{16} << 20;

// Plain PBM text: "P1", width, height, then width x height digits (1 black, 0 white);
// '#' starts a comment up to the end of the line. The result is monochrome. Anything else
// (missing digits, other characters, sizes beyond kMaxPictureSide) is an error.
std::expected<Bitmap, PictureError> parsePlainPbm(std::string_view text);

// A file or Qt resource (":/...") holding PBM (plain or raw), XPM, or another image format Qt
// reads. PBM pictures come back monochrome. When `expected` is given, another size is an error.
std::expected<Bitmap, PictureError> loadPicture(const std::string& path, std::optional<Size> expected = {});

// A monochrome picture from rows of text: '#', 'X' or '1' black; anything else white. Rows
// shorter than the longest are padded with white. For small pictures drawn in code.
Bitmap pictureFromRows(std::initializer_list<std::string_view> rows);

}  // namespace platform::ui
