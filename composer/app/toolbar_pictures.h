#pragma once
// The pictures of the composer's two tool bars, drawn in code from character grids (one
// character a pixel) on the light grey of tool bar strips, which the tool bar shows as
// transparent. Qt-free.

#include "platform/ui/bitmap.h"

#include <string>
#include <vector>

namespace qor {

inline constexpr platform::ui::Size kMainPictureSize{16, 15};
inline constexpr platform::ui::Size kHummingPictureSize{24, 19};
inline constexpr int kMainPictureCount = 21;     // buttons of the main tool bar, in order
inline constexpr int kHummingPictureCount = 14;  // buttons of the humming tool bar, in order
inline constexpr int kDatabasePictureCount = 13;  // buttons of the song database's tool bar, in order

// The strips: pictures side by side in button order.
platform::ui::Bitmap MainToolBarStrip();
platform::ui::Bitmap HummingToolBarStrip();
// The song database window's strip (main-bar size).
platform::ui::Bitmap DatabaseToolBarStrip();
// The program's icon, 32 x 32, on white.
platform::ui::Bitmap ProgramIcon();

// Grids whose rows differ in length, or that use a character without a colour, with their
// names; empty when every picture is well formed.
std::vector<std::string> PictureProblems();

}  // namespace qor
