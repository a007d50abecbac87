/*
 * Maps the voice-recognition dialog's scroll-bar ids to VoiceParams fields and their ranges, and
 * turns scroll codes into bar positions. BarRange and FieldOf recognise the same seven ids, so
 * ScrolledPosition, BarValue and WithBarValue pass any other id over. VoiceRecogSession keeps the
 * edited copy of the parameters. Each of its edits ends in edited(), which hands the new values to
 * the apply callback and then marks the session changed.
 */
#include "composer/voice/voice_recog_logic.h"

#include <algorithm>
#include <cstdint>

namespace qor::voice_recog {

namespace {

// Returns a pointer into params for a bar id, or null for an unknown id. Callers use the null to
// leave the parameters untouched.
std::uint16_t* FieldOf(VoiceParams& params, int barId) {
    switch (barId) {
        case kApproximationBar: return &params.approximationPoint;
        case kNoiseBar: return &params.noiseLevel;
        case kMelodyRiseBar: return &params.melodyRiseMs;
        case kMelodyFallBar: return &params.melodyFallMs;
        case kRhythmRiseBar: return &params.rhythmRiseMs;
        case kRhythmFallBar: return &params.rhythmFallMs;
        case kSwingBar: return &params.swingPercent;
        default: return nullptr;
    }
}

}  // namespace

std::optional<VoiceParamRange> BarRange(int barId) {
    switch (barId) {
        case kApproximationBar: return kApproximationPointRange;
        case kNoiseBar: return kNoiseLevelRange;
        case kMelodyRiseBar:
        case kMelodyFallBar:
        case kRhythmRiseBar:
        case kRhythmFallBar: return kRiseFallRange;
        case kSwingBar: return kSwingPercentRange;
        default: return std::nullopt;
    }
}

int ScrolledPosition(int barId, int code, int position, int thumb) {
    const auto range = BarRange(barId);
    if (!range) return position;
    const bool noise = barId == kNoiseBar;
    // The noise bar moves in coarser steps. From position 500, kPageLeft gives -500 before
    // std::max raises it to the range's low bound.
    const int line = noise ? 100 : 1;
    const int page = noise ? 1000 : 10;
    switch (code) {
        case kLineLeft: return std::max(position - line, range->low);
        case kLineRight: return std::min(position + line, range->high);
        case kPageLeft: return std::max(position - page, range->low);
        case kPageRight: return std::min(position + page, range->high);
        case kThumbPosition: return thumb;
        default: return position;
    }
}

int BarValue(const VoiceParams& params, int barId) {
    // FieldOf takes a non-const reference, so the lookup runs on a local copy. An unknown id reads
    // as 0.
    VoiceParams copy = params;
    const std::uint16_t* field = FieldOf(copy, barId);
    return field ? *field : 0;
}

VoiceParams WithBarValue(VoiceParams params, int barId, int value) {
    const auto range = BarRange(barId);
    std::uint16_t* field = FieldOf(params, barId);
    // The value is clamped to the bar's range before it is narrowed to the field's 16 bits. An
    // unknown id skips the store and returns params unchanged.
    if (field && range) *field = static_cast<std::uint16_t>(std::clamp(value, range->low, range->high));
    return params;
}

bool IsRangeAcceptable(const VoiceParams& params) { return params.highestNote >= params.lowestNote; }

int VoiceRecogSession::Scroll(int barId, int code, int position, int thumb) {
    const int moved = ScrolledPosition(barId, code, position, thumb);
    params_ = WithBarValue(params_, barId, moved);
    edited();
    return moved;
}

int VoiceRecogSession::KeyRangeChanged(int which, std::uint32_t packed) {
    // The picker only offers notes of its keyboard; anything else is held to that range.
    auto note = [](std::uint32_t word) {
        // Only 16 bits of the word are used. With PackKeyRange(48, 72), which 1 shifts and reads
        // 72 and which 0 reads 48 from the low word. Each note is clamped to kNoteRange.
        return static_cast<std::uint16_t>(std::clamp(static_cast<int>(word & 0xFFFFu), kNoteRange.low, kNoteRange.high));
    };
    int moved = 0;
    if (which == 1) {
        params_.highestNote = note(packed >> 16);
        moved = params_.highestNote;
    } else {
        params_.lowestNote = note(packed);
        moved = params_.lowestNote;
    }
    edited();
    return moved;
}

void VoiceRecogSession::SetDefaults() {
    params_ = DefaultVoiceParams();
    edited();
}

void VoiceRecogSession::edited() {
    if (apply_) apply_(params_);
    changed_ = true;
}

}  // namespace qor::voice_recog
