#pragma once
// The voice-recognition settings dialog's rules, free of windows: which bar edits which value,
// how a scroll code moves a bar, and what OK and Cancel decide.
//
// Plain functions, no state; any thread.

#include "composer/voice/voice_params.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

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

// The dialog's states: idle, recording one second, playing a test note.
enum class RecogState : int { Idle = 0, Recording = 1, Playing = 2 };

// What the dialog does with its parameter copy. Every edit reaches the analysis at once
// (`apply`), so a recording is analysed with what the user sees; nothing reaches the settings
// file before OK.
class VoiceRecogSession {
public:
    using Apply = std::function<void(const VoiceParams&)>;
    VoiceRecogSession(VoiceParams params, Apply apply) : params_(params), apply_(std::move(apply)) {}

    const VoiceParams& Params() const { return params_; }
    RecogState State() const { return state_; }
    void SetState(RecogState state) { state_ = state; }
    bool IsChanged() const { return changed_; }
    // OK, Cancel, Rec, the close box and Escape act only when idle.
    bool IsIdle() const { return state_ == RecogState::Idle; }

    // A scroll of bar `barId`: its new position, which the bar's value takes.
    int Scroll(int barId, int code, int position, int thumb);
    // The picker moved marker `which` (0 lowest, 1 highest); `packed` = lowest in the low word,
    // highest in the high word. The moved note, to be played.
    int KeyRangeChanged(int which, std::uint32_t packed);
    // "初期値をセット".
    void SetDefaults();
    // Cancel: true when the dialog may end without asking.
    bool CancelNeedsQuestion() const { return changed_; }

private:
    void edited();

    VoiceParams params_;
    Apply apply_;
    RecogState state_ = RecogState::Idle;
    bool changed_ = false;
};

// The key-range picker's report: lowest note in the low 16 bits, highest in the high 16 bits.
constexpr std::uint32_t PackKeyRange(int lowest, int highest) {
    return (static_cast<std::uint32_t>(lowest) & 0xFFFFu) | ((static_cast<std::uint32_t>(highest) & 0xFFFFu) << 16);
}

}  // namespace qor::voice_recog
