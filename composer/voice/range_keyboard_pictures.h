#pragma once
// The pictures of the vocal basics trainer's range keyboard, drawn in code:
//   1361  336 x 52  six octaves of keys (C1 = note 24 to B6) under a grey band with the two
//                   selector buttons, low (left arrow) at x 6..25 and high (right arrow) at
//                   x 32..51, rows 3..14
//   1363  40 x 12   the two buttons pressed: left half low, right half high
//   1365  20 x 7    low marker mask and image, high marker mask and image (5 pixels each)
//   1366  10 x 5    the Do dot: mask, image
// Masks are white where the key shows through and black under the mark; images are black
// outside the mark (mask AND, then image OR).

#include "platform/ui/bitmap.h"

namespace qor {

inline constexpr platform::ui::Rgb kLowMarkColour{0, 0, 255};
inline constexpr platform::ui::Rgb kHighMarkColour{255, 0, 0};
inline constexpr platform::ui::Rgb kDoDotColour{0, 160, 0};

platform::ui::Bitmap RangeKeyboardPicture();   // 1361
platform::ui::Bitmap RangeSelectorPicture();   // 1363
platform::ui::Bitmap RangeMarkerPicture();     // 1365
platform::ui::Bitmap DoDotPicture();           // 1366

}  // namespace qor
