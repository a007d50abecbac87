#pragma once
// The voice-recognition settings dialog's rules, free of windows: which bar edits which value,
// how a scroll code moves a bar, and what OK and Cancel decide.
//
// Plain functions, no state; any thread.

#include "composer/voice/voice_params.h"

#include <optional>

namespace qor::voice_recog {

// The dialog's scroll bars, by control id.
inline constexpr int kApproximationBar = 371;
inline constexpr int kNoiseBar = 373;
inline constexpr int kMelodyRiseBar = 392;
inline constexpr int kMelodyFallBar = 393;
inline constexpr int kRhythmRiseBar = 394;
inline constexpr int kRhythmFallBar = 395;
inline constexpr int kSwingBar = 470;

// The codes a horizontal scroll bar reports.
enum ScrollCode : int {
    kLineLeft = 0,
    kLineRight = 1,
    kPageLeft = 2,
    kPageRight = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kLeftEnd = 6,
    kRightEnd = 7,
    kEndScroll = 8,
};

// The range of a bar, or none for an unknown id.
std::optional<VoiceParamRange> BarRange(int barId);

// The bar's new position: the noise bar steps by 100 and pages by 1000, the others by 1 and
// 10, each held within its range; the thumb position is taken as it comes; other codes keep p.
int ScrolledPosition(int barId, int code, int position, int thumb);

// The value a bar shows, and the copy with that value set (an unknown id changes nothing).
int BarValue(const VoiceParams& params, int barId);
VoiceParams WithBarValue(VoiceParams params, int barId, int value);

// OK stores only when the highest note is not below the lowest.
bool IsRangeAcceptable(const VoiceParams& params);

}  // namespace qor::voice_recog
