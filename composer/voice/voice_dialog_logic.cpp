/*
 * Supplies the windowless parts of the Do detection and voice settings dialogs. VoiceTestBench
 * owns its own analysis engine and wave device. Record and PlayTestNote start only from Idle and
 * move to Recording or Playing. The matching handler, OnWimData or OnPlayEnd, or Stop brings the
 * bench back to Idle, so a recording and a play never overlap. The free functions turn notes into
 * client coordinates of the keyboard pictures and back: hit tests subtract a picture's offset
 * before calling score::KeyboardNoteAt, and mark positions add it back through Shifted.
 */
#include "composer/voice/voice_dialog_logic.h"

#include "composer/document/midi_helpers.h"
#include "composer/voice/program_sounds.h"
#include "composer/voice/voice_params.h"
#include "platform/profile/profile.h"

#include <algorithm>
#include <cstdio>

namespace qor {

namespace {

// The player track the test line goes into after ResetTracks.
constexpr int kTestSlot = 0;
// Selector buttons span rows 12 to 22, the low one columns 7 to 25 and the high one 33 to 51.
// These are the trainer's boxes moved down by the 8-row bar: rows 4 + 8 to 14 + 8.
constexpr int kSelectorTop = 12;
constexpr int kSelectorBottom = 23;  // exclusive
constexpr int kLowestSelectorLeft = 7;
constexpr int kHighestSelectorLeft = 33;
constexpr int kSelectorWidth = 19;
constexpr int kRangeMarkerDrop = 5;  // range markers sit this far below the dot's place

// An empty mark, a note with no place on the keyboard, stays empty.
std::optional<score::KeyboardMark> Shifted(std::optional<score::KeyboardMark> mark, int dx, int dy) {
    if (mark) {
        mark->x += dx;
        mark->y += dy;
    }
    return mark;
}

}  // namespace

LineRecord TestNoteLine(int note) {
    // Value-initialised, so every field not set below, the curves included, is zero.
    LineRecord line{};
    line.tempo = 120;
    line.kindDots = kQuarterNote;
    NoteSetClear(line.notes);
    NoteSetAdd(note, line.notes);
    line.program = 0;
    line.velocity = 64;
    line.pan = 64;
    line.reverb = 40;
    line.gateTime = 100;
    line.volume = 127;
    return line;
}

VoiceParams ReadVoiceParams(const std::filesystem::path& profile) {
    auto loaded = platform::profile::Profile::load(profile);
    // A file that cannot be loaded gives the defaults and no error.
    return loaded ? LoadVoiceParams(*loaded) : DefaultVoiceParams();
}

// 440 gives "440Hz"; 0, no sound, gives "-".
std::string FrequencyText(std::uint32_t hz) { return hz == 0 ? std::string("-") : std::to_string(hz) + "Hz"; }

std::string NoteText(int note) { return note == 0 ? std::string("-") : std::to_string(note); }

// --- VoiceTestBench ------------------------------------------------------------------------------

VoiceTestBench::VoiceTestBench(VoiceDialogHost& host, std::filesystem::path profile, const VoiceParams& params)
    : host_(host), engine_(params), device_(engine_, std::move(profile)) {
    engine_.AllocBuffer(kVoiceDialogBufferSeconds);
}

VoiceTestBench::~VoiceTestBench() { Stop(); }

bool VoiceTestBench::Record() {
    // Only from idle; a second Rec during a recording or a test note is ignored.
    if (state_ != VoiceDialogState::Idle) return false;
    StopProgramSound();
    if (!engine_.IsBufferReady()) {
        host_.ShowMessage(kMessageNoWaveMemory);
        return false;
    }
    if (auto text = device_.OpenAndRecord(host_.WindowPoster(), kVoiceDialogRecordSeconds)) {
        host_.ShowMessage(*text);
        return false;
    }
    // The state changes only once the device has started, so any failure leaves the bench idle.
    state_ = VoiceDialogState::Recording;
    return true;
}

bool VoiceTestBench::OnWimData() {
    // After Stop the state is idle, so a buffer message that arrives later is dropped here.
    if (state_ != VoiceDialogState::Recording) return false;
    device_.CloseWaveIn();
    // The length is set before the analysis, which reads only that many bytes.
    engine_.SetDataLength(RecordingBytesWithoutTail(device_.RecordedBytes()));
    hasRecording_ = true;
    state_ = VoiceDialogState::Idle;
    engine_.AnalyseRecording(kVoiceDialogTempo, true);
    const auto sounds = engine_.GetDetectedNotes();
    // 0 when nothing was detected, which FrequencyText shows as "-".
    frequency_ = sounds.empty() ? 0 : sounds.front().frequency;
    return true;
}

bool VoiceTestBench::PlayTestNote(int note) {
    if (state_ != VoiceDialogState::Idle) return false;
    Player* player = host_.GetPlayer();
    // Without a player nothing plays and the state stays idle.
    if (!player) return false;
    testLine_ = TestNoteLine(note);
    player->ResetTracks(host_.WindowPoster());
    TrackSlot& slot = player->Track(kTestSlot);
    slot.channel = 0;
    // The slot points at the member testLine_, one line long (end 1), so the bench must stop the
    // play before it goes away; the destructor's Stop does this.
    slot.lines = &testLine_;
    slot.end = 1;
    slot.mute = 0;
    slot.index = 0;
    if (!player->StartPlay()) return false;
    // The generation is kept after the start so OnPlayEnd and Stop act on this play only and not
    // on a later one.
    playGeneration_ = player->Generation();
    state_ = VoiceDialogState::Playing;
    return true;
}

bool VoiceTestBench::OnPlayEnd(std::uint32_t generation) {
    if (state_ != VoiceDialogState::Playing || generation != playGeneration_) return false;
    if (Player* player = host_.GetPlayer()) player->StopPlayOf(generation);
    state_ = VoiceDialogState::Idle;
    return true;
}

void VoiceTestBench::Stop() {
    switch (state_) {
    case VoiceDialogState::Recording: device_.CloseWaveIn(); break;
    case VoiceDialogState::Playing:
        if (Player* player = host_.GetPlayer()) player->StopPlayOf(playGeneration_);
        break;
    case VoiceDialogState::Idle: break;
    }
    // Whatever ran, the bench ends idle.
    state_ = VoiceDialogState::Idle;
}

// --- Keyboards -----------------------------------------------------------------------------------

int DoDetectNoteAt(int x, int y) { return score::KeyboardNoteAt(x - kDoKeyboardLeft, y - kDoKeyboardTop); }

std::optional<score::KeyboardMark> DoDetectDotAt(int note) {
    // The keyboard mark is moved by the picture's top left in the dialog, the inverse of
    // DoDetectNoteAt.
    return Shifted(score::KeyboardMarkPosition(note), kDoKeyboardLeft, kDoKeyboardTop);
}

PickerHit PickerHitAt(int x, int y) {
    if (y <= kPickerBarRows) return {PickerHit::Kind::DragBar, 0};
    // Selectors are tested before keys, so they win over the key drawn beneath them.
    if (y >= kSelectorTop && y < kSelectorBottom) {
        if (x >= kLowestSelectorLeft && x < kLowestSelectorLeft + kSelectorWidth) return {PickerHit::Kind::Selector, kPickerLowest};
        if (x >= kHighestSelectorLeft && x < kHighestSelectorLeft + kSelectorWidth) return {PickerHit::Kind::Selector, kPickerHighest};
    }
    // The bar rows are subtracted so the keyboard's own coordinates reach the hit test.
    const int note = score::KeyboardNoteAt(x, y - kPickerBarRows);
    if (note == 0) return {};
    // The keyboard's right edge counts as its last key (B5), so the picker only ever holds a note
    // the dialog keeps and a marker can show.
    return {PickerHit::Kind::Key, std::min(note, kNoteRange.high)};
}

std::optional<score::KeyboardMark> PickerDotAt(int note) {
    return Shifted(score::KeyboardMarkPosition(note), 0, kPickerBarRows);
}

std::optional<score::KeyboardMark> PickerMarkerAt(int note) {
    // A marker sits 5 rows below the dot's place, 8 + 5 = 13 rows below the keyboard mark.
    return Shifted(score::KeyboardMarkPosition(note), 0, kPickerBarRows + kRangeMarkerDrop);
}

score::KeyboardMark PickerSelectorAt(int marker) {
    // Each button is drawn one pixel above and left of its hit box: (6, 11) against (7, 12), (32,
    // 11) against (33, 12). Any value but kPickerHighest gets the lowest marker's button.
    return marker == kPickerHighest ? score::KeyboardMark{32, 11} : score::KeyboardMark{6, 11};
}

}  // namespace qor
