#pragma once
// The count-down pictures of the voice tools (picture resource 1355): a strip of four pictures
// of 128 x 144 pixels on the button face. Picture 0 is the recording lamp, a red disc; pictures
// 1, 2 and 3 show their digit in black segments on a white dial.

#include "platform/ui/bitmap.h"

#include <optional>

namespace qor {

inline constexpr int kCountdownStripResource = 1355;
inline constexpr int kCountdownPictures = 4;
inline constexpr int kCountdownPictureWidth = 128;
inline constexpr int kCountdownPictureHeight = 144;

platform::ui::Bitmap CountdownStrip();

// The strip picture of a resource number; nullopt for a number the composer has no picture for.
std::optional<platform::ui::Bitmap> LoadStripPicture(int resource);

}  // namespace qor
