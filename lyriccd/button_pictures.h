#pragma once
// The pictures of the main window's transport buttons, drawn in code: a grey bevelled face
// with a black symbol, in an up and a pressed form (`PLAY_NO`, `PLAY_PUSH`, ...). No Qt here.

#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"

namespace zelcdn {

// The picture of button `id` (kIdPlay ... kIdSkipBack): 56 x 19 for PLAY, 28 x 19 for the others.
platform::ui::Bitmap buttonPicture(int id, bool pressed);
platform::ui::Size buttonSize(int id);
// `BMPVOL`, the volume panel's plate behind its bars and keys: 21 x 53.
platform::ui::Bitmap volumePicture();
// An icon as Windows keeps one: its picture, black where the icon is clear, and its mask,
// white where it is clear and black where the picture shows.
struct Icon {
    platform::ui::Bitmap image;
    platform::ui::Bitmap mask;
};
// `ICOCD1`, the program's icon: a silver disc, clear around it and in its hole, 32 x 32.
Icon discIcon();
// Draws `icon` at x, y as DrawIcon does: the mask ANDed in, then the picture XORed, so what
// lies under the clear pixels stays as it was.
void drawIcon(platform::ui::Canvas& c, int x, int y, const Icon& icon);

}  // namespace zelcdn
