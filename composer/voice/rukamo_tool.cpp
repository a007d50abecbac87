/*
 * Drives the humming tool's session as a state machine kept in state_. OpenSession takes the
 * buffers and the accompaniment. The commands move the tool between idle, count-down, recording,
 * preview and playing. The device, timer and play-end messages then finish each state and return
 * it to idle. A finished recording goes through the engine into result_: NotesToScore handles a
 * recording made alone, and the engine's line analysis handles one made with the accompaniment.
 * AutoTranspose and a redraw follow. Marks set on the wave feed the reconversion, and the keys and
 * palettes edit result_ at its caret.
 */
#include "composer/voice/rukamo_tool.h"

#include "composer/document/midi_helpers.h"
#include "composer/voice/program_sounds.h"
#include "composer/voice/voice_params.h"
#include "platform/profile/profile.h"

#include <algorithm>
#include <new>
#include <optional>

namespace qor {

namespace {

constexpr int kRhythmSlot = 9;       // plays on MIDI channel 10
// A melody result uses slot 0 and the accompaniment uses slot 1, so both can play together. A
// rhythm song moves either of them to kRhythmSlot instead.
constexpr int kResultSlot = 0;
constexpr int kAccompanimentSlot = 1;

bool IsRhythm(const SongSettings& s) { return s.kind == kRhythmSong; }

}  // namespace

// A negative count or one above 2 gives no dot bits, so an out-of-range palette value leaves a
// plain note or rest.
std::uint8_t DotBits(int dots) {
    switch (dots) {
    case 1: return kDotted;
    case 2: return kDoubleDotted;
    default: return 0;
    }
}

// Reads the snapshot that CommandStatus builds. Most commands need the idle state, and an unknown
// id is disabled.
bool IsRukamoCommandEnabled(int id, const RukamoCommandStatus& s) {
    const bool idle = s.state == kRukamoIdle;
    switch (id) {
    case 700: case 701: case 702: case 706: case 707: return idle;
    case 703: return idle && s.markCount > 0;
    case 704: case 708: return idle && !s.clipboardEmpty;
    // Enabled through states 1 to 5, which takes in the preview (3); OnRecStop handles each of
    // these states.
    case 705: return s.state >= kRukamoCountdown && s.state <= kRukamoRecordingAfterAccomp;
    case 709: return idle && s.canOctaveDown;
    case 710: return idle && s.canOctaveUp;
    // Needs result lines, or else an accompaniment the frame's flag asks to play. For example,
    // resultCount 0, copiedCount 5 and the flag on still enables it.
    case 711: return idle && (s.resultCount > 0 || (s.copiedCount > 0 && s.playCopiedRange));
    case 712: return s.state == kRukamoPlayingResult;
    case 713: return idle && s.resultCount > 0;
    default: return false;
    }
}

// engine_ is built from the profile's voice parameters, and device_ takes engine_. Members start
// in declaration order, so profile_ must come before engine_, and engine_ before device_, as they
// do.
RukamoTool::RukamoTool(RukamoHost& host, std::filesystem::path profile)
    : host_(host), profile_(std::move(profile)), engine_(LoadVoiceParamsFrom(profile_)), device_(engine_, profile_) {}

// Destruction goes through CloseSession, so no device or play still refers to the buffers.
RukamoTool::~RukamoTool() { CloseSession(); }

// --- Session -----------------------------------------------------------------------------------

void RukamoTool::OpenSession(const LineRecord* clipboard, int clipboardCount, const SongSettings& clipboardSettings) {
    // Allocation failures are not reported here; IsSessionReady reveals them, and a missing result
    // or copy buffer leaves the accompaniment empty.
    engine_.AllocBuffer(kRukamoBufferSeconds);
    const bool haveResult = result_.Allocate();
    try {
        // While the session is open, copied_ holds kRukamoLines records, whatever number of them
        // are musical; copiedCount_ counts the used ones.
        copied_.assign(kRukamoLines, LineRecord{});
    } catch (const std::bad_alloc&) {
        copied_.clear();
    }
    // A new buffer holds no recording, and no mark can point into it.
    hasRecording_ = false;
    withAccompaniment_ = false;
    copiedCount_ = 0;
    copiedSettings_ = clipboardSettings;
    if (haveResult && !copied_.empty()) {
        // The accompaniment: the notes and rests among the first 100 clipboard lines.
        const int count = clipboard ? std::max(clipboardCount, 0) : 0;
        for (int i = 0; i < kRukamoLines; ++i) {
            InitLine(copied_[static_cast<std::size_t>(i)], copiedSettings_);
            // Musical lines are packed to the front. Clipboard lines bar, note, rest keep 2 lines,
            // at indices 0 and 1. The write index never passes i, so it cannot overwrite a line
            // that is not yet initialised.
            if (i < count && IsMusicalLine(clipboard[i])) copied_[static_cast<std::size_t>(copiedCount_++)] = clipboard[i];
        }
    }
    state_ = kRukamoIdle;
    ResetResult();
    // Marks are cleared because they pointed into the previous buffer.
    ClearBoundaries();
}

bool RukamoTool::IsSessionReady() const { return result_.IsAllocated() && !copied_.empty() && engine_.IsBufferReady(); }

void RukamoTool::CloseSession() {
    // Nothing may still write into the buffers or read them once they are gone.
    switch (state_) {
    case kRukamoCountdown:
        host_.KillTimer(kRukamoTimerId);
        break;
    case kRukamoRecording:
    case kRukamoRecordingAfterAccomp:
        device_.CloseWaveIn();  // the buffer comes back without a message
        break;
    case kRukamoRecordingWithAccomp:
        StopOwnPlay();
        device_.CloseWaveIn();
        break;
    case kRukamoPreview:
        device_.ResetWaveOut();
        device_.CloseWaveOut();
        break;
    case kRukamoPlayingResult:
        StopOwnPlay();
        break;
    case kRukamoIdle:
        break;
    }
    // Called for every state. It returns at once when no play of the tool runs, so the call in the
    // cases above does no double work.
    StopOwnPlay();
    host_.HideIndicator();
    state_ = kRukamoIdle;
    result_.Free();
    copied_.clear();
    // shrink_to_fit releases the memory between sessions, not only the elements.
    copied_.shrink_to_fit();
    playLines_.clear();
    playLines_.shrink_to_fit();
    copiedCount_ = 0;
    hasRecording_ = false;
    ClearBoundaries();
    // The engine's buffer is freed last, after the input that wrote into it has been closed.
    engine_.FreeBuffer();
}

void RukamoTool::SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes) {
    result_.SetSongHeader(settings, rhythmNotes);
}

void RukamoTool::ReloadVoiceParams() { engine_.SetVoiceParams(LoadVoiceParamsFrom(profile_)); }

// Reads the profile on every call, so a changed value applies at the next transposition. A missing
// key gives 0.
int RukamoTool::UserDo() const {
    return platform::profile::readProfileInt(profile_, kUserDoSection, kUserDoKey, 0);
}

// Gathers the values IsRukamoCommandEnabled needs. The caller supplies the clipboard state,
// because the tool never reads the clipboard itself.
RukamoCommandStatus RukamoTool::CommandStatus(bool clipboardEmpty) const {
    RukamoCommandStatus s;
    s.state = state_;
    s.markCount = markCount_;
    s.resultCount = result_.Count();
    s.copiedCount = copiedCount_;
    s.clipboardEmpty = clipboardEmpty;
    s.playCopiedRange = host_.IsPlayCopiedRange();
    s.canOctaveUp = CanOctaveUp();
    s.canOctaveDown = CanOctaveDown();
    return s;
}

// --- Recording ---------------------------------------------------------------------------------

std::optional<std::string_view> RukamoTool::OpenAndRecord() {
    // Silences any program sound before the input opens. A returned value is the failure message,
    // and nullopt means recording has started.
    StopProgramSound();
    return device_.OpenAndRecord(host_.WindowPoster(), kRukamoRecordSeconds);
}

// Returns false when the tool is not idle or the input fails. Otherwise state 2 waits for
// kMmWimData, which OnWimData handles.
bool RukamoTool::OnRecStart() {
    if (state_ != kRukamoIdle) return false;
    if (auto failure = OpenAndRecord()) {
        host_.ShowMessage(*failure);
        return false;
    }
    state_ = kRukamoRecording;
    // withAccompaniment_ chooses the transcription path in OnWimData and OnReconvert, so it is
    // reset for a recording made alone.
    withAccompaniment_ = false;
    return true;
}

// Starts only the count-down; the accompaniment and the recording begin in OnTimer. With 3
// seconds, picture 3 shows first, then pictures 2, 1 and 0 at the three ticks.
void RukamoTool::OnPlayAndRec() {
    if (state_ != kRukamoIdle) return;
    withAccompaniment_ = true;
    state_ = kRukamoCountdown;
    host_.StartTimer(kRukamoTimerId, kRukamoTimerMs);
    countdown_ = kRukamoCountdownSeconds;
    host_.ShowIndicator(countdown_);
}

void RukamoTool::OnTimer(int id) {
    if (id != kRukamoTimerId) return;
    if (state_ != kRukamoCountdown) {  // a tick that was queued before a stop
        host_.KillTimer(id);
        return;
    }
    --countdown_;
    // The picture index is clamped so it never goes below 0.
    host_.SetIndicatorPicture(std::max(countdown_, 0));
    if (countdown_ > 0) return;
    host_.KillTimer(id);
    // The accompaniment starts before the input opens, so both begin at the last tick.
    if (!PlayCopiedRange()) {
        state_ = kRukamoIdle;
        host_.HideIndicator();
        host_.ShowMessage(kMessageCannotPlayMidi);
        return;
    }
    if (auto failure = OpenAndRecord()) {
        // No recording: the accompaniment stops too, so no play runs over a tool in state 0.
        StopOwnPlay();
        state_ = kRukamoIdle;
        host_.HideIndicator();
        host_.ShowMessage(*failure);
        return;
    }
    state_ = kRukamoRecordingWithAccomp;
}

// Stopping a recording only asks the device to stop. The state stays until kMmWimData arrives, and
// OnWimData then transcribes.
void RukamoTool::OnRecStop() {
    switch (state_) {
    case kRukamoCountdown:
        host_.KillTimer(kRukamoTimerId);
        state_ = kRukamoIdle;
        break;
    case kRukamoRecording:
    case kRukamoRecordingAfterAccomp:
        device_.StopRecording();  // kMmWimData follows
        break;
    case kRukamoPreview:
        device_.ResetWaveOut();  // kMmWomDone follows
        break;
    case kRukamoRecordingWithAccomp:
        StopOwnPlay();
        device_.StopRecording();
        // State 5 tells OnWimData that the accompaniment has already been stopped.
        state_ = kRukamoRecordingAfterAccomp;
        break;
    default:
        break;
    }
    host_.HideIndicator();
}

void RukamoTool::OnPlayEnd(std::uint32_t generation) {
    // Only the end of the tool's own running play counts; a late one after a stop is dropped.
    if (!playing_ || generation != playGeneration_) return;
    StopOwnPlay();
    // An accompaniment that ends before the user stops also ends the recording, so the take ends
    // with the accompaniment.
    if (state_ == kRukamoRecordingWithAccomp) {
        state_ = kRukamoRecordingAfterAccomp;
        device_.StopRecording();
    } else if (state_ == kRukamoPlayingResult) {
        state_ = kRukamoIdle;
    }
    host_.HideIndicator();
}

// The preview's end, whether natural or caused by ResetWaveOut in OnRecStop, closes the output and
// returns to idle.
void RukamoTool::OnWomDone() {
    if (state_ != kRukamoPreview) return;  // a preview reset by closing the session
    device_.CloseWaveOut();
    state_ = kRukamoIdle;
}

// Every recording ends here, whether stopped or full. The input is closed, the recorded length is
// handed to the engine, and the old result and marks are discarded before transcribing.
void RukamoTool::OnWimData() {
    if (state_ != kRukamoRecording && state_ != kRukamoRecordingWithAccomp && state_ != kRukamoRecordingAfterAccomp)
        return;  // a buffer of a recording that was closed
    host_.HideIndicator();
    host_.BeginWaitCursor();
    device_.CloseWaveIn();
    // The length is set before any analysis, so the engine works on this take's bytes.
    engine_.SetDataLength(device_.RecordedBytes());
    hasRecording_ = true;
    ResetResult();
    ClearBoundaries();
    linesCut_ = false;
    // A recording made alone is analysed at the result's tempo and its notes are copied line by
    // line. With accompaniment, the engine writes the lines directly.
    if (state_ == kRukamoRecording) {
        engine_.AnalyseRecording(result_.Settings().tempo, true);
        NotesToScore();
        state_ = kRukamoIdle;
    } else {
        if (state_ == kRukamoRecordingWithAccomp) StopOwnPlay();  // the buffer filled first
        state_ = kRukamoIdle;
        TranscribeWithAccomp();
    }
    // Transposition follows every transcription, before the wave and the result are drawn.
    AutoTranspose();
    host_.DrawWaveNow();
    host_.EndWaitCursor();
    RedrawResult();
    // The cut message comes after drawing, so the shortened result is already on screen.
    if (linesCut_) host_.ShowMessage(kMessageResultCut);
}

// --- Transcription -----------------------------------------------------------------------------

void RukamoTool::ResetResult() { result_.Reset(); }

// Copies the engine's detected notes into the result buffer, one line each, up to the shorter of
// the two. With 120 sounds and a 100-line buffer, 100 lines are kept.
void RukamoTool::NotesToScore() {
    const auto sounds = engine_.GetDetectedNotes();
    const auto buffer = result_.Buffer();
    const std::size_t n = std::min(sounds.size(), buffer.size());
    for (std::size_t i = 0; i < n; ++i) {
        LineRecord& line = buffer[i];
        line.kindDots = sounds[i].lengthCode;
        NoteSetClear(line.notes);
        // A rhythm part keeps only the length, and its note set stays empty.
        if (!result_.IsRhythmPart()) NoteSetAdd(sounds[i].note, line.notes);
    }
    FinishLines(static_cast<int>(n));
}

int RukamoTool::TranscribeWithAccomp() {
    const int n = engine_.AnalyseToLines(result_.Buffer());
    // linesCut_ records whether the engine dropped lines beyond the buffer; the callers show the
    // message.
    linesCut_ = engine_.WereLinesCut();
    FinishLines(n);
    return n;
}

int RukamoTool::ReconvertWithAccomp() {
    const int n = engine_.AddBoundariesToLines(Marks(), result_.Buffer());
    linesCut_ = engine_.WereLinesCut();
    FinishLines(n);
    return n;
}

void RukamoTool::FinishLines(int count) {
    result_.SetCount(count);
    result_.ApplySongValues(0, result_.Count());
}

// Reanalyses the kept recording with the user's marks as boundaries. The path follows
// withAccompaniment_ from the last recording.
void RukamoTool::OnReconvert() {
    if (state_ != kRukamoIdle) return;
    ResetResult();
    linesCut_ = false;
    if (!withAccompaniment_) {
        engine_.AddBoundaries(result_.Settings().tempo, Marks());
        NotesToScore();
    } else {
        ReconvertWithAccomp();
    }
    AutoTranspose();
    RedrawResult();
    if (linesCut_) host_.ShowMessage(kMessageResultCut);
}

// Transposes only the used lines toward UserDo(), within the result's key signature.
void RukamoTool::AutoTranspose() {
    if (!host_.IsAutoTranspose() || result_.Count() == 0) return;
    TransposeToUserDo(result_.Buffer().first(static_cast<std::size_t>(result_.Count())), UserDo(),
                      result_.Settings().keySignature);
}

// The result decides whether a shift fits; when it does not, nothing changes and nothing is
// redrawn.
void RukamoTool::OnOctaveUp() {
    if (!result_.CanOctaveUp()) return;
    result_.ShiftOctave(+1);
    RedrawResult();
}

void RukamoTool::OnOctaveDown() {
    if (!result_.CanOctaveDown()) return;
    result_.ShiftOctave(-1);
    RedrawResult();
}

// --- Playing -----------------------------------------------------------------------------------

void RukamoTool::FillSlot(Player& player, int slot, const LineRecord* lines, int count) {
    // The channel equals the slot index, and the count is stored in 16 bits, with a negative count
    // becoming 0. The play starts unmuted at the first line.
    TrackSlot& s = player.Track(slot);
    s.channel = static_cast<std::uint8_t>(slot);
    s.lines = lines;
    s.end = static_cast<std::uint16_t>(std::max(count, 0));
    s.mute = 0;
    s.index = 0;
    if (slot == kRhythmSlot) s.bankFlag = 0;
}

// Remembers this play's generation, so OnPlayEnd and StopOwnPlay act only on this play.
bool RukamoTool::StartOwnPlay(Player& player) {
    if (!player.StartPlay()) return false;
    playGeneration_ = player.Generation();
    playing_ = true;
    return true;
}

void RukamoTool::StopOwnPlay() {
    if (!playing_) return;
    playing_ = false;
    // playing_ is cleared even without a player. The stop names only the remembered generation.
    if (Player* player = host_.GetPlayer()) player->StopPlayOf(playGeneration_);
}

// Plays the accompaniment alone: a rhythm song goes to the rhythm slot, anything else to slot 0.
// Returns false without a player or when the play does not start.
bool RukamoTool::PlayCopiedRange() {
    Player* player = host_.GetPlayer();
    if (!player) return false;
    player->ResetTracks(host_.WindowPoster());
    FillSlot(*player, IsRhythm(copiedSettings_) ? kRhythmSlot : kResultSlot, copied_.data(), copiedCount_);
    return StartOwnPlay(*player);
}

// Returns false only when the tool is not idle. With no player, or no memory for the copy, it
// returns true with nothing playing and the state unchanged.
bool RukamoTool::OnPlayResult() {
    if (state_ != kRukamoIdle) return false;
    Player* player = host_.GetPlayer();
    if (!player) return true;
    // The play reads a copy: the result may be edited while it plays.
    try {
        playLines_.assign(result_.Lines().begin(), result_.Lines().end());
    } catch (const std::bad_alloc&) {
        return true;
    }
    player->ResetTracks(host_.WindowPoster());
    const int resultSlot = result_.IsRhythmPart() ? kRhythmSlot : kResultSlot;
    FillSlot(*player, resultSlot, playLines_.data(), static_cast<int>(playLines_.size()));
    // The accompaniment joins only when the frame's flag is on and the last recording was made
    // with it.
    if (host_.IsPlayCopiedRange() && withAccompaniment_) {
        const int accompanimentSlot = IsRhythm(copiedSettings_) ? kRhythmSlot : kAccompanimentSlot;
        // Two rhythm parts would need the same slot. A rhythm result and a rhythm accompaniment
        // both map to 9, so only the result plays and the message is shown.
        if (accompanimentSlot != resultSlot)
            FillSlot(*player, accompanimentSlot, copied_.data(), copiedCount_);
        else
            host_.ShowMessage(kMessageRhythmConflict);
    }
    // State 7 is entered only if the play started; otherwise the tool stays idle.
    if (StartOwnPlay(*player)) state_ = kRukamoPlayingResult;
    return true;
}

void RukamoTool::OnStopResult() {
    if (state_ != kRukamoPlayingResult) return;
    StopOwnPlay();
    state_ = kRukamoIdle;
}

// --- Marks -------------------------------------------------------------------------------------

void RukamoTool::ClearBoundaries() {
    // Unused entries are kept at 0, as OnUndoBoundary also leaves them.
    marks_.fill(0);
    markCount_ = 0;
}

bool RukamoTool::AddBoundary(int pixels) {
    if (markCount_ >= kRukamoMaxMarks) return false;
    // Turns a column into a sample position, with negative columns counted as 0. For example, 200
    // samples per pixel at column 30 give 6000. The product is taken in 64 bits before the clamp.
    const std::uint64_t at = std::uint64_t{engine_.GetSamplesPerPixel()} * static_cast<std::uint64_t>(std::max(pixels, 0));
    // A mark past the recorded samples would analyse what an older recording left there.
    marks_[static_cast<std::size_t>(markCount_++)] =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(at, engine_.GetSampleCount()));
    return true;
}

// Returns true once a mark is set, even when the preview cannot play.
bool RukamoTool::OnWaveClick(int x, int y, WaveRect wave) {
    if (state_ != kRukamoIdle || !hasRecording_) return false;
    if (x < wave.left || x >= wave.right || y < wave.top || y >= wave.bottom) return false;
    if (!AddBoundary(x - wave.left)) return false;
    // The mark just added is read back, already clamped, for drawing and playing.
    const std::uint32_t mark = marks_[static_cast<std::size_t>(markCount_ - 1)];
    host_.InvertMark(mark);
    if (device_.OpenWaveOut(host_.WindowPoster()) != 0) return true;  // nothing plays, nothing said
    if (device_.PlayPart(mark * 2)) {
        state_ = kRukamoPreview;
    } else {
        device_.CloseWaveOut();  // so that the next click can open it again
    }
    return true;
}

// Removes the last mark only. Inverting it a second time erases its drawing, and then its entry is
// zeroed.
void RukamoTool::OnUndoBoundary() {
    if (markCount_ == 0) return;
    --markCount_;
    host_.InvertMark(marks_[static_cast<std::size_t>(markCount_)]);
    marks_[static_cast<std::size_t>(markCount_)] = 0;
}

// --- Editing -----------------------------------------------------------------------------------

void RukamoTool::RedrawResult() {
    // The scroll goes back to 0 before the host redraws.
    result_.SetScroll(0);
    host_.RedrawResult();
}

// In insert mode, or at the end, the line is inserted and the caret moves past it. Otherwise the
// caret's line is replaced and the caret stays put.
void RukamoTool::PutIn(const LineRecord& line) {
    if (host_.GetInsertMode() || result_.CaretAtEnd()) {
        if (result_.InsertLine(line))
            result_.SetCaret(result_.Caret() + 1);
        else
            host_.ShowMessage(kMessageOverflow);
    } else {
        result_.ReplaceLine(line);
    }
    RedrawResult();
}

// Moves the caret back and deletes the line there, which is the line before the old caret. At
// caret 0 nothing happens.
void RukamoTool::KeyBackspace() {
    if (result_.Caret() == 0) return;
    result_.SetCaret(result_.Caret() - 1);
    result_.DeleteLine();
    host_.DrawNotation();
}

// Unlike PutIn, overwriting with a bar also advances the caret. Only the notation is redrawn, and
// the scroll is kept.
void RukamoTool::KeyTab() {
    const LineRecord bar = result_.BlankLine(kBarLine);
    if (host_.GetInsertMode() || result_.CaretAtEnd()) {
        if (result_.InsertLine(bar))
            result_.SetCaret(result_.Caret() + 1);
        else
            host_.ShowMessage(kMessageOverflow);
    } else {
        result_.ReplaceLine(bar);
        result_.SetCaret(result_.Caret() + 1);
    }
    host_.UpdatePalettes();
    host_.DrawNotation();
}

void RukamoTool::KeyLeft() {
    if (result_.Caret() > 0) result_.SetCaret(result_.Caret() - 1);
    host_.UpdatePalettes();
}

void RukamoTool::KeyRight() {
    // The caret can stand at Count(), one past the last line, where new lines are appended.
    if (result_.Caret() < result_.Count()) result_.SetCaret(result_.Caret() + 1);
    host_.UpdatePalettes();
}

void RukamoTool::KeyInsert() { host_.UpdatePalettes(); }

void RukamoTool::KeyDelete() {
    // Delete removes the line at the caret; at the end there is no such line.
    if (result_.CaretAtEnd()) return;
    result_.DeleteLine();
    host_.DrawNotation();
}

void RukamoTool::ClickLine(int line) {
    result_.SetCaret(line);
    host_.UpdatePalettes();
}

// A rest becomes a blank line of that kind with the palette's dots; kind 8 with 1 dot gives 8 |
// kDotted.
void RukamoTool::PaletteRest(int restKind, int paletteDots) {
    if (!IsRestKind(restKind)) return;
    PutIn(result_.BlankLine(static_cast<std::uint8_t>(restKind | DotBits(paletteDots))));
}

// Changes only the length of a note line at the caret and keeps its pitches. Rests, bars and the
// end position are left as they are.
void RukamoTool::PaletteNote(int noteKind, int paletteDots) {
    if (!IsNoteKind(noteKind) || result_.CaretAtEnd()) return;
    LineRecord line = result_.CaretLine();
    if (!IsNoteLine(line)) return;
    // Masking with kKindMask keeps any stray bits of noteKind out of the dot bits.
    line.kindDots = static_cast<std::uint8_t>((noteKind & kKindMask) | DotBits(paletteDots));
    result_.ReplaceLine(line);
    RedrawResult();
}

// Replaces only the dot bits of a note or rest at the caret and keeps its kind.
void RukamoTool::PaletteDots(int paletteDots) {
    if (result_.CaretAtEnd()) return;
    LineRecord line = result_.CaretLine();
    if (!IsMusicalLine(line)) return;
    line.kindDots = static_cast<std::uint8_t>((line.kindDots & ~kDotsMask) | DotBits(paletteDots));
    result_.ReplaceLine(line);
    RedrawResult();
}

// Starts from the caret line so its other fields carry over. An invalid palette kind falls back to
// a quarter note.
void RukamoTool::PaletteChord(std::span<const int> notes, int paletteNoteKind, int paletteDots) {
    LineRecord line = result_.CaretLine();
    const int kind = IsNoteKind(paletteNoteKind) ? paletteNoteKind : kQuarterNote;
    line.kindDots = static_cast<std::uint8_t>(kind | DotBits(paletteDots));
    NoteSetClear(line.notes);
    // Takes at most four notes and stops at the first -1, so {60, 64, -1, 67} adds 60 and 64.
    for (std::size_t i = 0; i < notes.size() && i < 4 && notes[i] != -1; ++i) NoteSetAdd(notes[i], line.notes);
    PutIn(line);
}

void RukamoTool::PaletteKey(const LineRecord& line) {
    // Blank palette lines are ignored; any other line goes through PutIn.
    if (LineKindOf(line) == kBlank) return;
    PutIn(line);
}

}  // namespace qor
