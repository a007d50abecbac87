#pragma once
// The pictures of the main window's transport buttons, drawn in code: a grey bevelled face
// with a black symbol, in an up and a pressed form (`PLAY_NO`, `PLAY_PUSH`, ...). No Qt here.

#include "platform/ui/bitmap.h"

namespace zelcdn {

// The picture of button `id` (kIdPlay ... kIdSkipBack): 56 x 19 for PLAY, 28 x 19 for the others.
platform::ui::Bitmap buttonPicture(int id, bool pressed);
platform::ui::Size buttonSize(int id);
// `BMPVOL`, the volume panel's plate behind its bars and keys: 21 x 53.
platform::ui::Bitmap volumePicture();
// `ICOCD1`, the program's icon: a silver disc with its hole on the dialog face, 32 x 32.
platform::ui::Bitmap discIcon();

}  // namespace zelcdn
