#pragma once
// The mixer's plain half: its values and switches, the geometry of its 572 x 281 picture, the
// hit zones in the order a click tries them, the pixel-to-value maps of knobs and faders, and
// solo and mute as track-slot mutes. The window (CMixer) only draws and forwards the mouse.
//
// Qt-free. UI thread only; the player's timer thread reads the slot fields it writes, which
// are RelaxedAtomic and written one field at a time.

#include "composer/document/player.h"
#include "composer/document/track_slot.h"
#include "platform/ui/bitmap.h"

#include <array>
#include <functional>
#include <optional>

namespace qor {

inline constexpr int kMixerLabelWidth = 44;   // the label column on the left
inline constexpr int kMixerStripWidth = 33;   // one track's strip
inline constexpr int kMixerWidth = kMixerLabelWidth + kTrackCount * kMixerStripWidth;  // 572
inline constexpr int kMixerHeight = 281;
inline constexpr int kMixerKnobRows = 3;      // pan, chorus, reverb (MixerRow 0..2)
inline constexpr int kMixerLampLevels = 13;   // lamp frames 0..12
inline constexpr int kMixerFaderAreaTop = 200;  // the strip rows a fader repaint restores: 200..280
inline constexpr platform::ui::Size kMixerKnobSize{11, 15};
inline constexpr platform::ui::Size kMixerFaderKnobSize{20, 12};
inline constexpr platform::ui::Size kMixerButtonSize{22, 11};
inline constexpr platform::ui::Size kMixerNumberSize{20, 20};
inline constexpr platform::ui::Size kMixerLampSize{10, 50};

// Left edge of track i's strip.
constexpr int MixerStripX(int track) { return kMixerLabelWidth + kMixerStripWidth * track; }
// Top of the knob row of pan, chorus or reverb.
constexpr int MixerKnobTop(MixerRow row) { return 92 + 24 * static_cast<int>(row); }
// Left edge of a knob showing `value` 0..127.
constexpr int MixerKnobLeft(int track, int value) { return MixerStripX(track) + 2 + value * 18 / 127; }
// Centre line of a fader knob showing `value` 0..127.
constexpr int MixerFaderCentre(int value) { return 267 - value * 61 / 127; }

platform::ui::Rect MixerRowSwitchRect(MixerRow row);
platform::ui::Rect MixerNumberButtonRect(int track);
platform::ui::Rect MixerLampRect(int track);
platform::ui::Rect MixerKnobRect(int track, MixerRow row, int value);
platform::ui::Rect MixerSoloRect(int track);
platform::ui::Rect MixerMuteRect(int track);
platform::ui::Rect MixerFaderKnobRect(int track, int value);

// Pixel to value: a knob's centre d pixels right of its strip's left edge (7 <= d < 26), a
// fader knob's centre line at y = p (206 <= p < 268); nullopt outside, where a drag stops
// changing the value.
std::optional<int> MixerKnobValue(int d);
std::optional<int> MixerFaderValue(int p);

// What a click at a point reaches, in the order the mixer tries its zones.
struct MixerHit {
    enum class Kind { None, RowSwitch, Solo, Mute, Knob, Fader, NumberButton };
    Kind kind = Kind::None;
    int track = -1;           // Solo, Mute, Knob, Fader, NumberButton
    MixerRow row = kRowPan;   // RowSwitch, Knob (the fader is kRowVolume)
    friend bool operator==(const MixerHit&, const MixerHit&) = default;
};

// The element a drag step moved, for the window to repaint: the knob or fader of `track` in
// `row`, its knob centred at `pixel` (x from the strip's left edge for a knob, y for a fader).
struct MixerDragStep {
    int track = 0;
    MixerRow row = kRowPan;
    int pixel = 0;
    int value = 0;
};

class MixerDesk {
public:
    // The track slot a write goes to (the player's track table).
    using SlotAccess = std::function<TrackSlot&(int track)>;
    explicit MixerDesk(SlotAccess slots);

    int Value(int track, MixerRow row) const;
    bool IsRowOn(MixerRow row) const { return rowOn_[static_cast<std::size_t>(row)]; }
    bool IsMuted(int track) const { return mute_[static_cast<std::size_t>(track)]; }
    int Solo() const { return solo_; }
    // The values and row switches that ResetTracks copies into slot `track`.
    MixerTrack Track(int track) const;

    // The slot mute of a track: its own mute, or 1 when another track is soloed.
    std::uint16_t SlotMute(int track) const;
    // ApplyMutes: every slot's mute; ApplyMute: track `track`'s alone.
    void ApplyMutes(TrackTable& table) const;
    void ApplyMutes() const;
    void ApplyMute(int track) const;

    // The zone a press at (x, y) reaches; knobs and faders only with their row on.
    MixerHit HitTest(int x, int y) const;
    // Left button down: flips a row switch (into all 16 slots), the solo or a mute (into the
    // slot mutes), or starts a drag. The window redraws what the hit names and opens the member
    // of a number button.
    MixerHit Press(int x, int y);
    // Mouse move: the knob or fader being dragged, moved and written into its slot's override;
    // nullopt when no drag runs or the pointer is outside the valid range.
    std::optional<MixerDragStep> Move(int x, int y);
    // Left button up: true when a drag ended.
    bool Release();
    bool IsDragging() const { return dragKind_ != kNoDrag; }

private:
    static constexpr int kNoDrag = -1;

    SlotAccess slots_;
    std::array<std::array<int, 4>, kTrackCount> value_{};  // by track, then MixerRow
    std::array<bool, 4> rowOn_{};
    std::array<bool, kTrackCount> mute_{};
    int solo_ = -1;
    int dragKind_ = kNoDrag;  // the MixerRow being dragged
    int dragTrack_ = 0;
    int grabOffset_ = 0;
};

}  // namespace qor
