/*
 * Draws a small mixing desk in code and pastes it onto a Canvas. MakeMixerPictures builds
 * everything once into a MixerPictures: a label column, one channel-strip picture that is reused
 * for every track, the knob and fader caps, a lamp sheet and four coloured buttons. DrawMixer lays
 * these down with the strips first, so every later element sits on the strip picture. Each
 * single-element function first copies the strip's own pixels back over a band of one track, then
 * blits the element, which erases its old position without touching the neighbours.
 */
#include "composer/app/mixer_pictures.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qor {

using platform::ui::Bitmap;
using platform::ui::Canvas;
using platform::ui::Rect;
using platform::ui::Rgb;
using platform::ui::Size;

namespace {

// The desk's colours. Nothing but the knob outline is pure black and nothing but the fader
// knob's centre line pure white, so tests can find both.
constexpr Rgb kOutline{0, 0, 0};
constexpr Rgb kPanel{58, 61, 68};
constexpr Rgb kStripFace{74, 77, 85};
constexpr Rgb kStripLight{112, 116, 126};
constexpr Rgb kStripShadow{34, 35, 40};
constexpr Rgb kSlot{20, 20, 24};
constexpr Rgb kSlotLight{98, 101, 110};
constexpr Rgb kTick{150, 152, 160};
constexpr Rgb kLabel{226, 226, 230};
constexpr Rgb kCapFace{196, 198, 204};
constexpr Rgb kCapLight{236, 237, 240};
constexpr Rgb kCapShadow{120, 122, 130};
constexpr Rgb kCapMark{40, 40, 44};
constexpr Rgb kFaderLine{255, 255, 255};

// A 3 x 5 pixel font for the labels and the number buttons.
struct Glyph {
    char c;
    std::array<std::string_view, 5> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'C', {"###", "#..", "#..", "#..", "###"}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {"###", "#.#", "#.#", "#.#", "###"}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'S', {"###", "#..", "###", "..#", "###"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
};

// Each glyph is 3 columns plus a 1-column gap, and the last gap is dropped: "MIXER" at scale 2
// gives (5 * 4 - 1) * 2 = 38.
constexpr int textWidth(std::string_view text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * 4 - 1) * scale;
}

void drawText(Canvas& dc, int x, int y, std::string_view text, Rgb colour, int scale = 1) {
    for (char c : text) {
        // Linear search of the font; a character missing from kGlyphs draws nothing but still
        // takes its 4 * scale cell, so it reads as a blank.
        const auto* g = std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [c](const Glyph& glyph) { return glyph.c == c; });
        if (g != std::end(kGlyphs))
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#')
                        dc.fillRect(Rect::fromSize(x + col * scale, y + row * scale, scale, scale), colour);
        x += 4 * scale;
    }
}

// A raised cap: light top and left, shadow bottom and right, inside a black outline.
void raised(Canvas& dc, const Rect& r, Rgb face, Rgb light, Rgb shadow) {
    dc.fillRect(r, kOutline);
    const Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // Each fill is one pixel smaller than the one before: shadow fills the inside, light covers
    // all but its right column and bottom row, and face covers all but the light's left column and
    // top row.
    dc.fillRect(in, shadow);
    dc.fillRect({in.left, in.top, in.right - 1, in.bottom - 1}, light);
    dc.fillRect({in.left + 1, in.top + 1, in.right - 1, in.bottom - 1}, face);
}

// Halves each channel: the grey button face (140, 142, 150) gets the shadow (70, 71, 75).
Rgb darker(Rgb c) { return Rgb(static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2)); }

Rgb lighter(Rgb c) {
    // Moves a channel halfway to 255 using integer division: 140 becomes 140 + 57 = 197, and 255
    // stays 255, so the result always fits in a byte.
    const auto up = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) / 2); };
    return Rgb(up(c.r), up(c.g), up(c.b));
}

Bitmap button(Rgb face) {
    Bitmap b(kMixerButtonSize.width, kMixerButtonSize.height);
    Canvas dc(b);
    raised(dc, b.rect(), face, lighter(face), darker(face));
    return b;
}

Bitmap labelColumn() {
    Bitmap b(kMixerLabelWidth, kMixerHeight, kPanel);
    Canvas dc(b);
    // The title plate.
    dc.fillRect({2, 3, 42, 27}, kStripShadow);
    dc.fillRect({3, 4, 41, 26}, kStripFace);
    drawText(dc, 3, 8, "MIXER", kLabel, 2);  // 38 pixels wide
    // A shadow column on the right edge separates the labels from the first strip.
    dc.fillRect({kMixerLabelWidth - 1, 0, kMixerLabelWidth, kMixerHeight}, kStripShadow);
    const auto centred = [&](int y, std::string_view text, Rgb colour) {
        // Centres by half the spare width, rounded down: "SOLO" is 15 pixels wide, so in a
        // 44-pixel column it starts at x 14.
        drawText(dc, (kMixerLabelWidth - textWidth(text, 1)) / 2, y, text, colour);
    };
    // Each row's name above its switch; the switches themselves are drawn on top.
    centred(91, "PAN", kLabel);
    centred(115, "CHO", kLabel);
    centred(139, "REV", kLabel);
    centred(167, "SOLO", Rgb(255, 220, 0));
    centred(181, "MUTE", Rgb(60, 230, 60));
    centred(196, "VOL", kLabel);
    return b;
}

Bitmap strip() {
    const int w = kMixerStripWidth;
    Bitmap b(w, kMixerHeight, kStripFace);
    Canvas dc(b);
    dc.fillRect({0, 0, 1, kMixerHeight}, kStripLight);
    dc.fillRect({w - 1, 0, w, kMixerHeight}, kStripShadow);
    // Number button recess and the lamp well.
    dc.fillRect({4, 6, 26, 28}, kStripShadow);
    dc.fillRect({10, 31, 22, 83}, kSlot);
    // Knob slots: a groove along the knob's travel with ticks at both ends and the centre.
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb}) {
        // Slots are placed relative to MixerKnobTop, the same top DrawMixerKnob uses for the band
        // it restores, so that restore brings back the groove.
        const int top = MixerKnobTop(row);
        dc.fillRect({4, top + 6, 29, top + 9}, kSlot);
        dc.fillRect({4, top + 9, 29, top + 10}, kSlotLight);
        for (int x : {7, 16, 25}) {
            // Each tick is one column wide and three rows tall, drawn once above the groove and
            // once below it.
            dc.fillRect({x, top + 1, x + 1, top + 4}, kTick);
            dc.fillRect({x, top + 11, x + 1, top + 14}, kTick);
        }
    }
    // A panel seam between the knobs and the buttons, and one above the fader.
    dc.fillRect({1, 159, w - 1, 160}, kStripShadow);
    dc.fillRect({1, 194, w - 1, 195}, kStripShadow);
    dc.fillRect({1, 195, w - 1, 196}, kStripLight);
    // The fader slot with a scale on both sides (every ten steps of travel, longer at the ends).
    dc.fillRect({15, 204, 18, 276}, kSlot);
    dc.fillRect({18, 204, 19, 276}, kSlotLight);
    for (int i = 0; i <= 10; ++i) {
        // Spreads 11 ticks over 61 rows with integer division, so the gaps are 6 or 7 rows: i = 0,
        // 3, 5 and 10 give y = 206, 224, 236 and 267.
        const int y = 206 + i * 61 / 10;
        // End ticks are 5 long, so the left ones run from x 3 to 7 and the right ones from 25 to
        // 29; the others are 3 long.
        const int len = i == 0 || i == 10 ? 5 : 3;
        dc.fillRect({8 - len, y, 8, y + 1}, kTick);
        dc.fillRect({25, y, 25 + len, y + 1}, kTick);
    }
    return b;
}

Bitmap knob() {
    Bitmap b(kMixerKnobSize.width, kMixerKnobSize.height);
    Canvas dc(b);
    raised(dc, b.rect(), kCapFace, kCapLight, kCapShadow);
    dc.fillRect({5, 2, 6, 13}, kCapMark);  // the pointer line
    return b;
}

Bitmap faderKnob() {
    Bitmap b(kMixerFaderKnobSize.width, kMixerFaderKnobSize.height);
    Canvas dc(b);
    raised(dc, b.rect(), kCapFace, kCapLight, kCapShadow);
    // The two grooves sit three rows above and below the white line in row 6; DrawMixerFader draws
    // the cap at centre - 6, so row 6 lies on the fader's centre.
    for (int y : {3, 9}) dc.fillRect({2, y, 18, y + 1}, kCapShadow);
    dc.fillRect({1, 6, 19, 7}, kFaderLine);
    return b;
}

Bitmap lamps() {
    // All kMixerLampLevels frames sit side by side on the slot colour, so repainting a lamp is a
    // single copy of one frame's window.
    Bitmap b(kMixerLampSize.width * kMixerLampLevels, kMixerLampSize.height, kSlot);
    Canvas dc(b);
    for (int frame = 0; frame < kMixerLampLevels; ++frame)
        for (int j = 0; j < kMixerLampSegments; ++j) {
            // Segment j's 3-row bar starts at row 45 - 4 j: segment 0 covers rows 45 to 47 at the
            // bottom, segment 11 covers rows 1 to 3, with a one-row gap between bars.
            const int top = MixerLampSegmentRow(j) - 1;
            // Frame f lights the segments below f, so frame 0 is all dark and frame 3 lights
            // segments 0 to 2; each bar is 8 wide, starting at the frame's column 1.
            dc.fillRect(Rect::fromSize(frame * kMixerLampSize.width + 1, top, 8, 3), MixerLampColour(j, j < frame));
        }
    return b;
}

}  // namespace

Rgb MixerLampColour(int segment, bool lit) {
    const Rgb on = segment < 8 ? Rgb(40, 230, 40) : segment < 10 ? Rgb(255, 220, 0) : Rgb(255, 40, 30);
    // An unlit segment is its lit colour divided by four in each channel: green (40, 230, 40)
    // becomes (10, 57, 10).
    return lit ? on : Rgb(static_cast<std::uint8_t>(on.r / 4), static_cast<std::uint8_t>(on.g / 4),
                          static_cast<std::uint8_t>(on.b / 4));
}

MixerPictures MakeMixerPictures() {
    MixerPictures p;
    p.labels = labelColumn();
    p.strip = strip();
    p.faderKnob = faderKnob();
    p.knob = knob();
    p.lamps = lamps();
    // Stored in MixerButton order, which the draw functions use as the index: grey for off, red
    // for row on, yellow for solo, green for mute.
    p.buttons = {button(Rgb(140, 142, 150)), button(Rgb(240, 40, 40)), button(Rgb(255, 220, 0)),
                 button(Rgb(50, 210, 50))};
    return p;
}

Bitmap MixerNumberButton(int number) {
    Bitmap b(kMixerNumberSize.width, kMixerNumberSize.height);
    Canvas dc(b);
    raised(dc, b.rect(), kCapFace, kCapLight, kCapShadow);
    const std::string text = std::to_string(number);
    // Centred by half the spare width plus one; on a 20-wide button, "12" at scale 2 is 14 wide
    // and starts at x 4, while "7" is 6 wide and starts at x 8.
    drawText(dc, (kMixerNumberSize.width - textWidth(text, 2)) / 2 + 1, 5, text, kCapMark, 2);
    return b;
}

void DrawMixerKnob(Canvas& dc, const MixerPictures& p, int track, MixerRow row, int left) {
    const int top = MixerKnobTop(row);
    // Restores the strip's full width over the knob band from the same rows of the strip picture,
    // erasing the cap wherever it was; the cap then goes at left.
    dc.bitBlt(MixerStripX(track), top, {kMixerStripWidth, kMixerKnobSize.height}, p.strip, {0, top},
              platform::ui::Rop3::SrcCopy);
    dc.bitBlt(left, top, p.knob);
}

void DrawMixerFader(Canvas& dc, const MixerPictures& p, int track, int centre) {
    // Restores everything from kMixerFaderAreaTop to the bottom of the strip, then places the cap
    // 6 right of the strip edge and 6 above centre: centre 240 puts its top at 234.
    dc.bitBlt(MixerStripX(track), kMixerFaderAreaTop, {kMixerStripWidth, kMixerHeight - kMixerFaderAreaTop}, p.strip,
              {0, kMixerFaderAreaTop}, platform::ui::Rop3::SrcCopy);
    dc.bitBlt(MixerStripX(track) + 6, centre - 6, p.faderKnob);
}

void DrawMixerDragStep(Canvas& dc, const MixerPictures& p, const MixerDragStep& step) {
    // On the volume row step.pixel is the fader's y centre; on a knob row it is an x offset within
    // the strip, and the cap's left is that offset minus half the knob width.
    if (step.row == kRowVolume)
        DrawMixerFader(dc, p, step.track, step.pixel);
    else
        DrawMixerKnob(dc, p, step.track, step.row, MixerStripX(step.track) + step.pixel - kMixerKnobSize.width / 2);
}

void DrawMixerRowSwitch(Canvas& dc, const MixerPictures& p, const MixerDesk& desk, MixerRow row) {
    const Rect r = MixerRowSwitchRect(row);
    dc.bitBlt(r.left, r.top, p.buttons[desk.IsRowOn(row) ? kButtonRowOn : kButtonOff]);
}

void DrawMixerSoloButtons(Canvas& dc, const MixerPictures& p, const MixerDesk& desk) {
    for (int i = 0; i < kTrackCount; ++i) {
        const Rect r = MixerSoloRect(i);
        // desk.Solo() names at most one track; a value that matches no index leaves every solo
        // button off.
        dc.bitBlt(r.left, r.top, p.buttons[desk.Solo() == i ? kButtonSolo : kButtonOff]);
    }
}

void DrawMixerMuteButtons(Canvas& dc, const MixerPictures& p, const MixerDesk& desk) {
    for (int i = 0; i < kTrackCount; ++i) {
        const Rect r = MixerMuteRect(i);
        dc.bitBlt(r.left, r.top, p.buttons[desk.IsMuted(i) ? kButtonMute : kButtonOff]);
    }
}

void DrawMixerLamp(Canvas& dc, const MixerPictures& p, int track, int level) {
    // Out-of-range levels are clamped: a negative level shows frame 0, all dark, and a level above
    // the last frame shows the last frame.
    const int frame = std::clamp(level, 0, kMixerLampLevels - 1);
    const Rect r = MixerLampRect(track);
    // Copies one kMixerLampSize window starting at column frame * kMixerLampSize.width of the lamp
    // sheet.
    dc.bitBlt(r.left, r.top, kMixerLampSize, p.lamps, {frame * kMixerLampSize.width, 0}, platform::ui::Rop3::SrcCopy);
}

void DrawMixer(Canvas& dc, const MixerPictures& p, const MixerDesk& desk) {
    // Labels and strips go first because every later element, and every later single-element
    // repaint, relies on the strip picture lying underneath.
    dc.bitBlt(0, 0, p.labels);
    for (int i = 0; i < kTrackCount; ++i) dc.bitBlt(MixerStripX(i), 0, p.strip);
    // The number buttons are made for each paint, as they are only needed here.
    for (int i = 0; i < kTrackCount; ++i) {
        const Rect r = MixerNumberButtonRect(i);
        dc.bitBlt(r.left, r.top, MixerNumberButton(i + 1));
    }
    // Each desk value is turned into a pixel position by MixerFaderCentre or MixerKnobLeft before
    // it is drawn.
    for (int i = 0; i < kTrackCount; ++i) DrawMixerFader(dc, p, i, MixerFaderCentre(desk.Value(i, kRowVolume)));
    for (int i = 0; i < kTrackCount; ++i)
        for (MixerRow row : {kRowPan, kRowChorus, kRowReverb})
            DrawMixerKnob(dc, p, i, row, MixerKnobLeft(i, desk.Value(i, row)));
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb}) DrawMixerRowSwitch(dc, p, desk, row);
    DrawMixerSoloButtons(dc, p, desk);
    DrawMixerMuteButtons(dc, p, desk);
    DrawMixerRowSwitch(dc, p, desk, kRowVolume);
    // Every lamp starts at frame 0 with all segments dark; DrawMixerLamp shows the levels later.
    for (int i = 0; i < kTrackCount; ++i) DrawMixerLamp(dc, p, i, 0);
}

}  // namespace qor
