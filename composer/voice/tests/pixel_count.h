#pragma once
// Pixels of one colour inside a rectangle of a window's picture (clipped to the picture).

#include "platform/ui/bitmap.h"

#include <algorithm>

namespace voice_test {

inline int CountPixels(const platform::ui::Bitmap& image, platform::ui::Rect r, platform::ui::Rgb colour) {
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

}  // namespace voice_test
