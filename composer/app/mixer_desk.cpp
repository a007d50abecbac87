/*
 * Keeps the mixer's state (four values per track, four row switches, mutes, solo and one drag) and
 * maps pixels of the mixer picture to actions on that state. Press runs HitTest and applies the
 * hit at once to the player's slots through slots_. Move turns the dragged knob's or fader's pixel
 * back into a value and writes it into the slot's override, and Release ends the drag. A drag
 * starts only in Press, so Move and Release do nothing without an earlier knob or fader press. The
 * geometry helpers give the rectangles the window repaints.
 */
#include "composer/app/mixer_desk.h"

#include <algorithm>

namespace qor {

using platform::ui::Rect;

namespace {

// The tops of the pan, chorus, reverb and volume switches; the volume switch sits below the solo
// and mute rows.
constexpr std::array<int, 4> kRowSwitchTop{99, 123, 147, 204};  // by MixerRow
constexpr int kSoloTop = 164;
constexpr int kMuteTop = 178;

// between includes both ends and strictly excludes both; the hit zones use both forms, so a
// boundary pixel can belong to one zone and not its neighbour.
bool between(int v, int low, int high) { return v >= low && v <= high; }   // closed
bool strictly(int v, int low, int high) { return v > low && v < high; }    // open

// The track whose strip holds x, or -1 (left of the strips or right of the last).
int stripAt(int x) {
    if (x < kMixerLabelWidth) return -1;
    // For example, x 110 gives (110 - 44) / 33 = 2, while x 572 gives 16, which is past the last
    // strip and so returns -1.
    const int track = (x - kMixerLabelWidth) / kMixerStripWidth;
    return track < kTrackCount ? track : -1;
}

// The x of a button shared by solo, mute and fader: strictly between strip x + 6 and + 26.
bool inButtonColumns(int x, int track) { return strictly(x, MixerStripX(track) + 6, MixerStripX(track) + 26); }

}  // namespace

Rect MixerRowSwitchRect(MixerRow row) {
    return Rect::fromSize(10, kRowSwitchTop[static_cast<std::size_t>(row)], kMixerButtonSize.width,
                          kMixerButtonSize.height);
}

Rect MixerNumberButtonRect(int track) {
    return Rect::fromSize(MixerStripX(track) + 5, 7, kMixerNumberSize.width, kMixerNumberSize.height);
}

Rect MixerLampRect(int track) {
    return Rect::fromSize(MixerStripX(track) + 11, 32, kMixerLampSize.width, kMixerLampSize.height);
}

Rect MixerKnobRect(int track, MixerRow row, int value) {
    return Rect::fromSize(MixerKnobLeft(track, value), MixerKnobTop(row), kMixerKnobSize.width, kMixerKnobSize.height);
}

Rect MixerSoloRect(int track) {
    return Rect::fromSize(MixerStripX(track) + 6, kSoloTop, kMixerButtonSize.width, kMixerButtonSize.height);
}

Rect MixerMuteRect(int track) {
    return Rect::fromSize(MixerStripX(track) + 6, kMuteTop, kMixerButtonSize.width, kMixerButtonSize.height);
}

Rect MixerFaderKnobRect(int track, int value) {
    return Rect::fromSize(MixerStripX(track) + 6, MixerFaderCentre(value) - 6, kMixerFaderKnobSize.width,
                          kMixerFaderKnobSize.height);
}

std::optional<int> MixerKnobValue(int d) {
    if (d < 7 || d >= 26) return std::nullopt;
    // Worked values: d 7 gives 0, d 16 gives 9 * 127 / 18 = 63, and d 25 gives 127.
    return std::clamp((d - 7) * 127 / 18, 0, 127);
}

std::optional<int> MixerFaderValue(int p) {
    if (p < 206 || p >= 268) return std::nullopt;
    // Worked values: p 267 gives 0, p 236 gives 31 * 127 / 61 = 64, and p 206 gives 127.
    return std::clamp((267 - p) * 127 / 61, 0, 127);
}

MixerDesk::MixerDesk(SlotAccess slots) : slots_(std::move(slots)) {
    // The row switches, mutes and solo are not set here, so they start off, unmuted and with no
    // track soloed.
    for (auto& track : value_) track = {64, 0, 0, 100};  // pan centred, no effects, volume 100
}

int MixerDesk::Value(int track, MixerRow row) const {
    return value_[static_cast<std::size_t>(track)][static_cast<std::size_t>(row)];
}

MixerTrack MixerDesk::Track(int track) const {
    MixerTrack t;
    for (std::size_t row = 0; row < 4; ++row) {
        // Row switches apply to the whole desk, so every track gets the same four switches.
        t.rowSwitch[row] = rowOn_[row] ? 1 : 0;
        t.value[row] = static_cast<std::uint16_t>(value_[static_cast<std::size_t>(track)][row]);
    }
    return t;
}

std::uint16_t MixerDesk::SlotMute(int track) const {
    // A solo on another track mutes this track whatever its own button says; the soloed track
    // still follows its own mute.
    if (solo_ >= 0 && solo_ != track) return 1;
    return mute_[static_cast<std::size_t>(track)] ? 1 : 0;
}

void MixerDesk::ApplyMutes(TrackTable& table) const {
    for (int i = 0; i < kTrackCount; ++i) table[static_cast<std::size_t>(i)].mute = SlotMute(i);
}

void MixerDesk::ApplyMutes() const {
    for (int i = 0; i < kTrackCount; ++i) ApplyMute(i);
}

// Writes straight into the player's slot for this track, which the timer thread may read during
// play.
void MixerDesk::ApplyMute(int track) const { slots_(track).mute = SlotMute(track); }

MixerHit MixerDesk::HitTest(int x, int y) const {
    using Kind = MixerHit::Kind;
    const auto onSwitch = [&](MixerRow row) {
        const int top = kRowSwitchTop[static_cast<std::size_t>(row)];
        return between(x, 10, 30) && between(y, top, top + 10);
    };
    // The zones are tried in this order, and the first match wins: upper switches, solo and mute,
    // the volume switch, knobs, faders, then number buttons.
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb})
        if (onSwitch(row)) return {Kind::RowSwitch, -1, row};
    const int track = stripAt(x);
    if (track >= 0 && inButtonColumns(x, track)) {
        // Each zone starts one pixel below the button's top and spans 9 rows; for example, solo
        // covers y 165..173.
        if (between(y, kSoloTop + 1, kSoloTop + 9)) return {Kind::Solo, track, kRowPan};
        if (between(y, kMuteTop + 1, kMuteTop + 9)) return {Kind::Mute, track, kRowPan};
    }
    // The volume switch is tried before the faders, so a point on it flips the switch rather than
    // grabbing a fader.
    if (onSwitch(kRowVolume)) return {Kind::RowSwitch, -1, kRowVolume};
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb}) {
        // A row that is switched off has no knobs that can be hit.
        if (!IsRowOn(row)) continue;
        for (int i = 0; i < kTrackCount; ++i) {
            const Rect k = MixerKnobRect(i, row, Value(i, row));
            // Both comparisons are strict against left/top and right - 1/bottom - 1, so the knob's
            // edge pixels do not count.
            if (strictly(x, k.left, k.right - 1) && strictly(y, k.top, k.bottom - 1)) return {Kind::Knob, i, row};
        }
    }
    if (IsRowOn(kRowVolume)) {
        for (int i = 0; i < kTrackCount; ++i) {
            const Rect k = MixerFaderKnobRect(i, Value(i, kRowVolume));
            // x uses the button column and y the knob's current position, so only the knob itself
            // starts a drag, not the whole fader slot.
            if (inButtonColumns(x, i) && strictly(y, k.top, k.bottom - 1)) return {Kind::Fader, i, kRowVolume};
        }
    }
    // Number buttons are tried last, in y 7..27.
    if (track >= 0 && between(y, 7, 27) && strictly(x, MixerStripX(track) + 5, MixerStripX(track) + 25))
        return {Kind::NumberButton, track, kRowPan};
    return {};
}

MixerHit MixerDesk::Press(int x, int y) {
    using Kind = MixerHit::Kind;
    const MixerHit hit = HitTest(x, y);
    switch (hit.kind) {
    case Kind::RowSwitch: {
        const auto row = static_cast<std::size_t>(hit.row);
        // The flip goes into the same row of all 16 slots; the values themselves are not touched.
        rowOn_[row] = !rowOn_[row];
        for (int i = 0; i < kTrackCount; ++i) slots_(i).rowSwitch[row] = rowOn_[row] ? 1 : 0;
        break;
    }
    case Kind::Solo:
        // Pressing the soloed track again clears the solo, and pressing another track moves it
        // there; every mute is rewritten because a solo affects all tracks.
        solo_ = solo_ == hit.track ? -1 : hit.track;
        ApplyMutes();
        break;
    case Kind::Mute:
        mute_[static_cast<std::size_t>(hit.track)] = !mute_[static_cast<std::size_t>(hit.track)];
        // Only this track's slot is written; while another track is soloed, it stays muted either
        // way.
        ApplyMute(hit.track);
        break;
    case Kind::Knob:
        dragKind_ = hit.row;
        dragTrack_ = hit.track;
        // The offset records where in the knob the pointer took hold, and Move subtracts it. For
        // example, value 64 puts the knob at 64 * 18 / 127 = 9, so a press at strip x + 20 stores
        // 20 - 7 - 9 = 4.
        grabOffset_ = x - MixerStripX(hit.track) - 7 - Value(hit.track, hit.row) * 18 / 127;
        break;
    case Kind::Fader:
        dragKind_ = kRowVolume;
        dragTrack_ = hit.track;
        // For a fader, the offset is the pointer's y relative to the knob's centre line.
        grabOffset_ = y - MixerFaderCentre(Value(hit.track, kRowVolume));
        break;
    case Kind::NumberButton:
    case Kind::None:
        break;
    }
    return hit;
}

std::optional<MixerDragStep> MixerDesk::Move(int x, int y) {
    if (!IsDragging()) return std::nullopt;
    const auto row = static_cast<MixerRow>(dragKind_);
    // pixel is where the knob's reference point now lies: y for a fader, or x from the strip's
    // left edge for a knob.
    const int pixel = row == kRowVolume ? y - grabOffset_ : x - MixerStripX(dragTrack_) - grabOffset_;
    const std::optional<int> value = row == kRowVolume ? MixerFaderValue(pixel) : MixerKnobValue(pixel);
    // Outside the valid range, the stored value and the slot stay as they were.
    if (!value) return std::nullopt;
    value_[static_cast<std::size_t>(dragTrack_)][static_cast<std::size_t>(row)] = *value;
    // The value goes into the slot's override field, which the player's timer thread reads.
    slots_(dragTrack_).override[static_cast<std::size_t>(row)] = static_cast<std::uint16_t>(*value);
    return MixerDragStep{dragTrack_, row, pixel, *value};
}

bool MixerDesk::Release() {
    if (!IsDragging()) return false;
    // dragTrack_ and grabOffset_ are left as they are; the next knob or fader press sets them
    // again.
    dragKind_ = kNoDrag;
    return true;
}

}  // namespace qor
