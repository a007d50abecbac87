/*
 * Prepares a copied melody for singing along, runs the count-down, play, recording and playback as
 * a state machine, then transcribes and judges the take. Free functions do the arithmetic:
 * LoadMelody fixes the lines and the note range, GetTransposition and PrepareMelody make the
 * played target, and CompareTake and ShowInWrittenKey judge and display the result. VocalPractice
 * owns the analyser engine, the wave device and the score. Each handler checks state_ first, and a
 * play end is also checked against the play's generation, so late messages change nothing.
 */
#include "composer/voice/vocal_practice.h"

#include "composer/document/midi_helpers.h"
#include "composer/voice/rukamo_result.h"
#include "composer/voice/rukamo_tool.h"
#include "composer/voice/voice_params.h"
#include "platform/profile/profile.h"

#include <algorithm>
#include <charconv>
#include <new>

namespace qor {

namespace {

constexpr std::uint8_t kRowEnd = 14;
constexpr std::uint8_t kBar = 13;

// A profile that fails to load falls back to the default voice parameters.
VoiceParams PracticeVoiceParams(const std::filesystem::path& profile) {
    auto loaded = platform::profile::Profile::load(profile);
    return loaded ? LoadVoiceParams(*loaded) : DefaultVoiceParams();
}

}  // namespace

// --- Tables ------------------------------------------------------------------------------------

PracticeMelody LoadMelody(const LineRecord* clipboard, int clipboardCount, const SongSettings& settings) {
    PracticeMelody m;
    m.settings = settings;
    // A null clipboard gives no lines. Counts above 64 are cut to 64, and negative counts become
    // 0.
    const int n = clipboard ? std::clamp(clipboardCount, 0, kPracticeLines) : 0;
    m.lines.assign(clipboard, clipboard + n);
    for (LineRecord& l : m.lines) {
        // The trainer shows one row: a row end is a plain bar line there.
        if (LineKindOf(l) == kRowEnd) l.kindDots = static_cast<std::uint8_t>((l.kindDots & ~kKindMask) | kBar);
        if (!IsNoteLine(l)) continue;
        const int low = LowestNote(l.notes);
        // A note line with an empty note set is kept but does not widen the range.
        if (low < 0) continue;
        m.highest = std::max(m.highest, low);
        m.lowest = std::min(m.lowest, low);
    }
    return m;
}

OctaveRange OctaveRangeOf(const PracticeMelody& m) {
    if (!m.HasNotes()) return {};
    // Lowest 60 and highest 72 give (24 - 60) / 12 = -3 and (95 - 72) / 12 = 1, so shifts of -36
    // to +12 keep both ends inside 24..95.
    return {(kPracticeLowestNote - m.lowest) / 12, (kPracticeHighestNote - m.highest) / 12};
}

// Lowest 60 and highest 72 give 72. A melody without notes (highest 0, lowest 127) gives 211.
int HighestAcceptedDo(const PracticeMelody& m) { return m.lowest - m.highest + 84; }

std::optional<int> ParseDoText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be digits, with an optional leading minus. "+60", "6O" and ""
    // all give nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int GetTransposition(const PracticeMelody& m, const PracticeChoice& c) {
    if (c.mode == TransposeMode::Octaves) return 12 * c.octaves;
    const auto userDo = ParseDoText(c.doText);
    // An unusable Do moves the melody by nothing rather than failing. OnRec rejects such a Do
    // before a take starts.
    if (!userDo || *userDo < kPracticeLowestNote || *userDo > HighestAcceptedDo(m)) return 0;
    // With a key whose tonic is 0, a Do of 72 gives 72 - 60 - 0 = 12 semitones up.
    return *userDo - 60 - KeyTonic(m.settings.keySignature);
}

int FoldIntoPracticeRange(int note) {
    while (note < kPracticeLowestNote) note += 12;
    while (note > kPracticeHighestNote) note -= 12;
    return note;
}

void PrepareMelody(const PracticeMelody& m, int shift, int speed, std::span<LineRecord> target) {
    const std::size_t n = std::min(target.size(), m.lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        const LineRecord& song = m.lines[i];
        LineRecord& t = target[i];
        t = song;
        if (LineKindOf(song) == kBar) continue;
        // A tempo of 0 would make the line last nothing: its note would be lost.
        const long tempo = long{song.tempo} * speed / 100;
        // Tempo 120 at speed 50 gives 60. Tempo 1 at speed 50 gives 0, which is held at 1.
        t.tempo = static_cast<std::uint16_t>(std::clamp<long>(tempo, 1, 0xFFFF));
        if (!IsNoteLine(song)) continue;
        const int low = LowestNote(song.notes);
        // A chord is reduced to its lowest note, the only note that is judged.
        NoteSetClear(t.notes);
        // A note out of 24..95 would be dropped by the note set: the line would play nothing.
        if (low >= 0) NoteSetAdd(FoldIntoPracticeRange(low + shift), t.notes);
    }
}

bool CompareTake(std::span<const LineRecord> target, std::span<const LineRecord> result, std::span<std::uint8_t> marks) {
    bool right = true;
    const std::size_t n = std::min({target.size(), result.size(), marks.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const int kind = LineKindOf(target[i]);
        if (IsNoteKind(kind)) {
            const int want = LowestNote(target[i].notes);
            const int sung = LowestNote(result[i].notes);
            // A target note line that holds no note (want < 0) is always marked wrong.
            marks[i] = want >= 0 && sung == want ? 1 : 0;
            right = right && marks[i] == 1;
        } else {
            // Rest lines get mark 1 but leave the verdict alone. Bar lines and other kinds get 0.
            marks[i] = IsRestKind(kind) ? 1 : 0;
        }
    }
    return right;
}

void ShowInWrittenKey(std::span<LineRecord> result, int shift) {
    for (LineRecord& l : result) {
        const int low = LowestNote(l.notes);
        if (low < 0) continue;
        NoteSetClear(l.notes);
        // The note is clamped here, not folded: a sung 72 with shift 12 shows as 60, and a note
        // pushed past either end sits at 24 or 95.
        NoteSetAdd(std::clamp(low - shift, kPracticeLowestNote, kPracticeHighestNote), l.notes);
    }
}

// --- The trainer -------------------------------------------------------------------------------

VocalPractice::VocalPractice(PracticeHost& host, std::filesystem::path profile, TrainerSounds sounds)
    : host_(host), profile_(std::move(profile)), sounds_(std::move(sounds)), engine_(PracticeVoiceParams(profile_)),
      device_(engine_, profile_) {
    // profile_ is declared before engine_ and device_, so it is already set when their
    // initialisers read it. If the engine's 17 seconds cannot be allocated, that shows later
    // through IsBufferReady.
    engine_.AllocBuffer(kPracticeBufferSeconds);
    try {
        target_.assign(kPracticeLines, LineRecord{});
        result_.assign(kPracticeLines, LineRecord{});
        buffersReady_ = true;
    } catch (const std::bad_alloc&) {
        target_.clear();
        result_.clear();
    }
}

VocalPractice::~VocalPractice() { Shutdown(); }

bool VocalPractice::IsPracticeReady() const { return buffersReady_ && engine_.IsBufferReady(); }

void VocalPractice::LoadMelody(const LineRecord* clipboard, int clipboardCount, const SongSettings& settings) {
    // Without buffers the melody stays empty, so SongCount is 0 and the empty target_ and result_
    // are never indexed.
    melody_ = qor::LoadMelody(buffersReady_ ? clipboard : nullptr, clipboardCount, settings);
    for (LineRecord& l : result_) InitLine(l, settings);
    resultCount_ = 0;
    marks_.fill(0);
    // A missing value reads as 0. Any Do that DoToSave accepts then counts as changed.
    doAtStart_ = platform::profile::readProfileInt(profile_, kUserDoSection, kUserDoKey, 0);
}

void VocalPractice::ReloadVoiceParams() { engine_.SetVoiceParams(PracticeVoiceParams(profile_)); }

void VocalPractice::Prepare() {
    const PracticeChoice choice = host_.Choice();
    // The controls are read again on every call, so a take uses the settings as they stand when
    // its count-down ends.
    preparedShift_ = GetTransposition(melody_, choice);
    // Speed is held to 50..200 here, whatever value the control reports.
    PrepareMelody(melody_, preparedShift_, std::clamp(choice.speed, kPracticeSpeedMin, kPracticeSpeedMax), target_);
}

// --- Playing and recording ---------------------------------------------------------------------

bool VocalPractice::StartMelody() {
    Player* player = host_.GetPlayer();
    if (!player || !buffersReady_) return false;
    player->ResetTracks(host_.WindowPoster());
    // Plays melody_.Count() lines of the transposed target_, not the written melody_.lines.
    player->FillSongSlot(target_.data(), melody_.Count(), melody_.settings.kind == kRhythmSong);
    if (!player->StartPlay()) return false;
    // OnPlayEnd matches this generation, so the end of an earlier or stopped play is ignored.
    playGeneration_ = player->Generation();
    playing_ = true;
    return true;
}

void VocalPractice::StopMelody() {
    if (!playing_) return;
    // Cleared before the player call, so a second StopMelody does nothing.
    playing_ = false;
    if (Player* player = host_.GetPlayer()) player->StopPlayOf(playGeneration_);
}

bool VocalPractice::StartVoiceRecording() {
    // Any trainer sound still playing is cut off before the wave input opens.
    if (sounds_.stop) sounds_.stop();
    if (!engine_.IsBufferReady()) {
        host_.ShowMessage(kMessageNoWaveMemory);
        return false;
    }
    // OpenAndRecord returns a message on failure and nothing once recording has started.
    if (auto text = device_.OpenAndRecord(host_.WindowPoster(), kPracticeRecordSeconds)) {
        host_.ShowMessage(*text);
        return false;
    }
    return true;
}

void VocalPractice::OnRec() {
    // Only idle accepts Rec, so pressing it during a count-down or a take does nothing.
    if (state_ != kPracticeIdle) return;
    const PracticeChoice choice = host_.Choice();
    if (choice.mode == TransposeMode::UserDo) {
        const auto userDo = ParseDoText(choice.doText);
        const int highest = HighestAcceptedDo(melody_);
        // Only the Do mode is checked. The "%d" in the message becomes the highest Do accepted,
        // for example 72 for a melody from 60 to 72.
        if (!userDo || *userDo < kPracticeLowestNote || *userDo > highest) {
            std::string text(kMessagePracticeDoRange);
            text.replace(text.find("%d"), 2, std::to_string(highest));
            host_.ShowMessage(text);
            return;
        }
    }
    state_ = kPracticeCountdown;
    host_.StartTimer(kPracticeTimerId, kPracticeTimerMs);
    // A new take starts usable. Stop, or a failure along the way, marks it unusable again.
    takeUnusable_ = false;
    countdown_ = kPracticeCountdownSeconds;
    host_.ShowIndicator(countdown_);
    host_.EnableControls();
}

void VocalPractice::OnTimer(int id) {
    if (state_ != kPracticeCountdown) {  // a tick queued before a stop
        host_.KillTimer(id);
        return;
    }
    // Counting down from 3, the ticks show 2, 1 and 0, so the melody and the recording start on
    // the third tick, about 3 s after Rec.
    --countdown_;
    host_.SetIndicatorPicture(std::max(countdown_, 0));
    if (countdown_ > 0) return;
    host_.KillTimer(kPracticeTimerId);
    Prepare();
    // The melody starts before the recording. If the player fails, no device is open yet, so only
    // the state and the controls need undoing.
    if (!StartMelody()) {
        state_ = kPracticeIdle;
        takeUnusable_ = true;
        host_.HideIndicator();
        host_.ShowMessage(kMessageCannotPlayMidi);
        host_.EnableControls();
        return;
    }
    if (!StartVoiceRecording()) {
        // Nothing may go on reading the melody that the next Rec or Play rewrites.
        StopMelody();
        state_ = kPracticeIdle;
        takeUnusable_ = true;
        host_.HideIndicator();
        host_.EnableControls();
        return;
    }
    // Recording lasts until the play's end or the wave buffer's return, whichever comes first.
    state_ = kPracticeRecording;
}

void VocalPractice::OnPlayEnd(std::uint32_t generation) {
    if (!playing_ || generation != playGeneration_) return;  // a stopped play's late end
    // Clears playing_ before the state changes, so a repeated end for this generation is ignored.
    StopMelody();
    switch (state_) {
    case kPracticeRecording:
        state_ = kPracticeStoppingRecording;
        device_.StopRecording();  // kMmWimData follows
        break;
    case kPracticePlayingBoth:
        state_ = kPracticeStoppingVoice;
        device_.ResetWaveOut();  // kMmWomDone follows
        break;
    case kPracticePlayingMelody:
        state_ = kPracticeIdle;
        break;
    default:
        break;
    }
    host_.HideIndicator();
    host_.EnableControls();
}

void VocalPractice::OnWimData() {
    // In any other state the recording was already closed, so a late buffer is ignored.
    if (state_ != kPracticeRecording && state_ != kPracticeStoppingRecording) return;
    device_.CloseWaveIn();
    host_.HideIndicator();
    if (state_ == kPracticeRecording) {
        // The 16 seconds ran out before the melody ended.
        state_ = kPracticeIdle;
        engine_.SetDataLength(0);
        takeUnusable_ = true;
        // The play's end did not come first, so the melody is still playing and is stopped here.
        StopMelody();
        host_.ShowMessage(kMessagePracticeTooLong);
        host_.EnableControls();
        return;
    }
    state_ = kPracticeIdle;
    engine_.SetDataLength(device_.RecordedBytes());
    host_.EnableControls();
    // A take ended with Stop also arrives here, but it is neither analysed nor judged.
    if (takeUnusable_) return;
    host_.BeginWaitCursor();
    // The wave is drawn before the analysis, and the analysis runs under the wait cursor.
    host_.DrawWaveNow();
    AnalyseTake();
    host_.EndWaitCursor();
    JudgeTake();
}

void VocalPractice::AnalyseTake() {
    resultCount_ = SongCount();
    // The copy gives the result the melody's written lines and rhythm, and the engine then
    // transcribes the take into them.
    std::copy(melody_.lines.begin(), melody_.lines.end(), result_.begin());
    engine_.MelodyToLines(std::span<LineRecord>(result_).first(resultCount_));
}

void VocalPractice::JudgeTake() {
    // The comparison comes before ShowInWrittenKey. target_ holds the transposed notes, and at
    // this point the result is still in sung pitch.
    const bool right = CompareTake(TargetLines(), ResultLines(), marks_);
    // The shift the take was sung at, even when the controls moved while it was recorded.
    ShowInWrittenKey(std::span<LineRecord>(result_).first(resultCount_), preparedShift_);
    host_.DrawStripsNow();
    score_.Judge(right, sounds_);
    host_.ShowScore();
    state_ = kPracticeIdle;
    // The wrong run carries across takes: three wrong takes in a row play the encouragement and
    // restart the run.
    score_.EncourageIfDue(sounds_);
}

void VocalPractice::OnPlay() {
    if (state_ != kPracticeIdle) return;
    Prepare();
    if (!StartMelody()) {
        host_.ShowMessage(kMessageCannotPlayMidi);
        return;
    }
    // With no usable take, or no transcribed notes, only the melody plays, in state 7.
    if (takeUnusable_ || engine_.GetNoteCount() == 0) {
        state_ = kPracticePlayingMelody;
        host_.EnableControls();
        return;
    }
    // Any failure after the melody started stops it again and leaves the trainer idle.
    if (device_.OpenWaveOut(host_.WindowPoster()) != 0) {
        host_.ShowMessage(kMessagePracticeWaveOutOpen);
        StopMelody();
        return;
    }
    if (!device_.PlayAll()) {
        device_.CloseWaveOut();  // so that the next Play can open it again
        host_.ShowMessage(kMessagePracticeWaveOutPlay);
        StopMelody();
        return;
    }
    state_ = kPracticePlayingBoth;
    host_.EnableControls();
}

void VocalPractice::OnWomDone() {
    if (state_ != kPracticePlayingBoth && state_ != kPracticeStoppingVoice) return;
    device_.CloseWaveOut();
    // When the voice ends first, the melody goes on alone until its own end.
    state_ = state_ == kPracticePlayingBoth ? kPracticePlayingMelody : kPracticeIdle;
    host_.EnableControls();
}

void VocalPractice::OnStop() {
    switch (state_) {
    case kPracticeCountdown:
        host_.KillTimer(kPracticeTimerId);
        state_ = kPracticeIdle;
        break;
    case kPracticeRecording:
        // When the buffer returns, OnWimData moves the trainer from 3 to idle without analysis,
        // because the take is now unusable.
        StopMelody();
        device_.StopRecording();
        state_ = kPracticeStoppingRecording;
        break;
    case kPracticePlayingBoth:
        StopMelody();
        // Waits in state 6 for kMmWomDone, which closes the wave output.
        device_.ResetWaveOut();
        state_ = kPracticeStoppingVoice;
        break;
    case kPracticePlayingMelody:
        state_ = kPracticeIdle;
        StopMelody();
        break;
    default:
        break;
    }
    // Every Stop, even from idle, marks the last take unusable, so the next Play plays the melody
    // alone.
    takeUnusable_ = true;
    host_.HideIndicator();
    host_.EnableControls();
}

void VocalPractice::Shutdown() {
    // Nothing may go on writing into the buffers or reading them once they are gone.
    switch (state_) {
    case kPracticeCountdown:
        host_.KillTimer(kPracticeTimerId);
        break;
    case kPracticeRecording:
    case kPracticeStoppingRecording:
        StopMelody();
        device_.CloseWaveIn();  // the buffer comes back without a message
        break;
    case kPracticePlayingBoth:
    case kPracticeStoppingVoice:
        StopMelody();
        // Reset and close happen at once, without waiting for kMmWomDone. A late one finds the
        // state idle and is ignored.
        device_.ResetWaveOut();
        device_.CloseWaveOut();
        break;
    default:
        break;
    }
    // Also stops a melody playing alone in state 7. StopMelody does nothing when no play runs.
    StopMelody();
    host_.HideIndicator();
    // From idle the flag is left as it was, so an analysed take stays playable.
    if (state_ != kPracticeIdle) takeUnusable_ = true;
    state_ = kPracticeIdle;
}

// --- OK ----------------------------------------------------------------------------------------

std::optional<int> VocalPractice::DoToSave(std::string_view doText) const {
    const auto userDo = ParseDoText(doText);
    // Unchanged numbers and those outside 24..95 are not offered. This range is wider than the one
    // Rec accepts for a given melody.
    if (!userDo || *userDo == doAtStart_ || *userDo < kPracticeLowestNote || *userDo > kPracticeHighestNote)
        return std::nullopt;
    return userDo;
}

bool VocalPractice::SaveUserDo(int userDo) {
    // Read again now, so that what others wrote meanwhile stays; an unreadable file is kept.
    if (!platform::profile::writeProfileInt(profile_, kUserDoSection, kUserDoKey, userDo)) return false;
    // Updating the start value keeps a second OK from offering the same Do again.
    doAtStart_ = userDo;
    return true;
}

}  // namespace qor
