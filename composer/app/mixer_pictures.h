#pragma once
// The mixer's pictures, drawn in code (a small mixing desk: dark channel strips with knob slots,
// lamp wells and fader slots), and the drawing of the whole mixer and of its single elements.
// An element repaint restores the strip picture under the element and draws the element, so a
// drag never repaints the window. Qt-free.

#include "composer/app/mixer_desk.h"
#include "platform/ui/canvas.h"

#include <array>

namespace qor {

enum MixerButton { kButtonOff = 0, kButtonRowOn = 1, kButtonSolo = 2, kButtonMute = 3 };

struct MixerPictures {
    platform::ui::Bitmap labels;     // 44 x 281: title, PAN, CHO, REV, SOLO, MUTE, VOL
    platform::ui::Bitmap strip;      // 33 x 281
    platform::ui::Bitmap faderKnob;  // 20 x 12, white centre line in row 6
    platform::ui::Bitmap knob;       // 11 x 15, black outline
    platform::ui::Bitmap lamps;      // 130 x 50: frame k (x = 10 k) has k lit segments
    std::array<platform::ui::Bitmap, 4> buttons;  // 22 x 11, by MixerButton
};

MixerPictures MakeMixerPictures();
// Number button `number` (1..16), 20 x 20.
platform::ui::Bitmap MixerNumberButton(int number);

// Lamp colours: segment j (0 at the bottom) lit is green below 8, yellow for 8 and 9, red above.
inline constexpr int kMixerLampSegments = 12;
platform::ui::Rgb MixerLampColour(int segment, bool lit);
// Row of the middle of segment j in a lamp frame.
constexpr int MixerLampSegmentRow(int segment) { return 46 - 4 * segment; }

// The whole picture in the paint order, every lamp at frame 0.
void DrawMixer(platform::ui::Canvas& dc, const MixerPictures& p, const MixerDesk& desk);
// One element over the restored strip: a knob with its left edge at `left`, a fader knob with
// its centre line at `centre`.
void DrawMixerKnob(platform::ui::Canvas& dc, const MixerPictures& p, int track, MixerRow row, int left);
void DrawMixerFader(platform::ui::Canvas& dc, const MixerPictures& p, int track, int centre);
void DrawMixerRowSwitch(platform::ui::Canvas& dc, const MixerPictures& p, const MixerDesk& desk, MixerRow row);
void DrawMixerSoloButtons(platform::ui::Canvas& dc, const MixerPictures& p, const MixerDesk& desk);
void DrawMixerMuteButtons(platform::ui::Canvas& dc, const MixerPictures& p, const MixerDesk& desk);
// A drag step: the knob centred on the pointer's column, or the fader knob on its row.
void DrawMixerDragStep(platform::ui::Canvas& dc, const MixerPictures& p, const MixerDragStep& step);
// Lamp frame `level` (limited to 0..12) of track `track`.
void DrawMixerLamp(platform::ui::Canvas& dc, const MixerPictures& p, int track, int level);

}  // namespace qor
