#pragma once
// The pictures of the note and chord palettes, in button order on the light grey of tool bar
// strips (shown transparent). Values, rests and accidentals are the score's own symbols;
// dots, the monitor, the chord roots and types, the inversions and Enter are drawn here, the
// chord names as plain labels. Needs a QGuiApplication (the labels are text).

#include "platform/ui/bitmap.h"

namespace qor {

inline constexpr platform::ui::Size kNotePictureSize{16, 24};
inline constexpr platform::ui::Size kNoteButtonSize{24, 32};
inline constexpr int kNotePictureCount = 18;
inline constexpr platform::ui::Size kChordPictureSize{18, 18};
inline constexpr platform::ui::Size kChordButtonSize{26, 26};
inline constexpr int kChordPictureCount = 27;

platform::ui::Bitmap NotePaletteStrip();
platform::ui::Bitmap ChordPaletteStrip();

}  // namespace qor
