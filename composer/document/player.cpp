/*
 * Plays song lines through MIDI by filling a table of track slots that a periodic timer procedure
 * reads through `run_`. Each kind of play (editor, active window with an optional selection, mixer
 * project, all members inside a selection's time span, file) first resets the table, points slots
 * at line arrays, then calls StartPlay, which opens the device, readies every slot and starts the
 * timer. StopPlay stops the timer, silences all channels and closes the device, and that open
 * device is what marks a play as running. Each start raises a generation number, so end messages
 * from earlier plays are ignored. `members_` holds the documents and loaded line buffers the slots
 * point into, so it is released only after the play stops.
 */
#include "composer/document/player.h"

#include "composer/document/midi_helpers.h"
#include "composer/document/song_file.h"
#include "platform/text/cp932.h"
#include "platform/timer/periodic_timer.h"

#include <algorithm>
#include <string>

namespace qor {

namespace {

// All sums and searches below go through this one function, so they measure lines the same way.
std::uint64_t lengthMs(const LineRecord& line) { return LineLength(line, 1); }

// Member 0 with text T gives "Truck1-" plus the displayed path, a newline, then T.
std::string trackText(int member, const std::filesystem::path& path, std::string_view text) {
    return "Truck" + std::to_string(member + 1) + "-" + platform::text::pathForDisplay(path.native()) + "\n" + std::string(text);
}

}  // namespace

// The interrupt setting is clamped to 0..2 before indexing, so -1 gives period 1 and 7 gives 5.
int TimerPeriodFor(int interrupt) {
    static constexpr int kPeriods[3] = {1, 2, 5};
    return kPeriods[std::clamp(interrupt, 0, 2)];
}

// Sum of the first n lines; n of 0 or less gives 0.
std::uint64_t SumLineLengths(const LineRecord* lines, int n) {
    std::uint64_t sum = 0;
    for (int k = 0; k < n; ++k)
        sum += lengthMs(lines[k]);
    return sum;
}

std::uint64_t SumLineLengthsThrough(const LineRecord* lines, int last) {
    return last < 0 ? 0 : SumLineLengths(lines, last + 1);
}

int FindStartLine(const LineRecord* lines, std::uint64_t t, int n) {
    if (n < 1)
        return -1;
    int k = 0;
    std::uint64_t sum = 0;
    while (sum <= t) {
        sum += lengthMs(lines[k]);
        ++k;
        if (k >= n)
            return -1;  // t falls in the member's last line or after it
    }
    return k - 1;
}

// Returns one past the first line whose running end reaches t, or n when none does. With 500 ms
// lines, t 1000 gives 2 and t 0 gives 1; n below 1 is returned unchanged.
int FindEndLine(const LineRecord* lines, std::uint64_t t, int n) {
    if (n < 1)
        return n;
    std::uint64_t sum = 0;
    for (int k = 0;; ++k) {
        sum += lengthMs(lines[k]);
        if (sum >= t)
            return k + 1;
        if (k + 1 >= n)
            return n;
    }
}

// `run_` points at this object's slot table, so the timer procedure reads the same slots the play
// methods fill.
Player::Player(PlayerHost& host, platform::timer::PeriodicTimer& timer, platform::events::PosterPtr frameOwner,
               DeviceOpener openDevice)
    : host_(host), timer_(timer), frameOwner_(std::move(frameOwner)), openDevice_(std::move(openDevice)) {
    run_.slots = &tracks_;
}

// The timer callback captures `this`, so a running play is stopped before the object goes.
Player::~Player() {
    StopPlay();
}

// Stops first because every slot is replaced. Each slot comes back muted, in window mode and at
// tempo 120 with the bank flag set, and it copies its four row switches and values from the host's
// mixer track of the same index.
void Player::ResetTracks(platform::events::PosterPtr owner) {
    StopPlay();
    for (int i = 0; i < kTrackCount; ++i) {
        const MixerTrack mixer = host_.GetMixerTrack(i);
        TrackSlot slot;
        slot.mode = kModeWindow;
        slot.owner = owner;
        slot.tempo = 120;
        slot.mute = 1;
        slot.bankFlag = 1;
        for (int row = 0; row < 4; ++row) {
            slot.rowSwitch[row] = mixer.rowSwitch[row];
            slot.override[row] = mixer.value[row];
        }
        tracks_[static_cast<std::size_t>(i)] = slot;
    }
}

// A rhythm song takes slot 9 (MIDI channel 10) with the bank flag cleared; a melody takes slot 0.
// The caller's count becomes `end` as given.
TrackSlot& Player::FillSongSlot(const LineRecord* lines, int count, bool rhythm) {
    const int n = rhythm ? 9 : 0;
    TrackSlot& slot = Track(n);
    if (rhythm) slot.bankFlag = 0;
    slot.channel = static_cast<std::uint8_t>(n);
    slot.lines = lines;
    slot.end = static_cast<std::uint16_t>(count);
    slot.mute = 0;
    slot.index = 0;
    return slot;
}

// Out-of-range slots are ignored; a valid one stops any play before it is overwritten.
void Player::SetTrack(int slot, const TrackSlot& values) {
    if (slot < 0 || slot >= kTrackCount)
        return;
    StopPlay();
    tracks_[static_cast<std::size_t>(slot)] = values;
}

// Fails with a message when there is no opener or the device does not open. Slots with `end` 0
// stay out; a slot with no lines, or one where SkipToMusicalLine fails, gets `end` and `index` 0
// so it does not play. With no playable slot the device is closed again.
bool Player::StartPlay() {
    StopPlay();  // never two plays over one table
    std::unique_ptr<platform::midi::MidiOut> opened;
    if (openDevice_) {
        if (auto result = openDevice_(settings_.device))
            opened = std::move(*result);
    }
    if (!opened) {
        host_.ShowMessage(kMessageCannotOpenMidi);
        return false;
    }
    device_ = std::move(opened);
    period_ = TimerPeriodFor(settings_.interrupt);

    bool any = false;
    for (TrackSlot& slot : tracks_) {
        slot.device = device_.get();
        slot.period = static_cast<std::uint16_t>(period_);
        slot.elapsedTicks = 0;
        slot.ticksLeft = 0;
        slot.lineTicks = 0;
        slot.carryMs = 0;
        slot.noteOnLine = kNoLine;
        slot.tieRunning = 0;
        slot.sounding = 0;
        if (slot.end.load() == 0)
            continue;
        if (!slot.lines || !SkipToMusicalLine(slot)) {
            slot.end = 0;
            slot.index = 0;
            continue;
        }
        StartSlotLine(slot);
        any = true;
    }
    if (!any) {
        closeDevice();
        return false;
    }
    // The new generation lets OnPlayEnded and StopPlayOf tell this play from earlier ones.
    ++generation_;
    run_.generation = generation_;
    run_.endPosted.store(false);
    if (!timer_.start(period_, [this](const platform::timer::Tick&) { TimerProc(run_); })) {
        for (int ch = 0; ch < kTrackCount; ++ch)
            SendAllNotesOff(*device_, ch);
        closeDevice();
        return false;
    }
    return true;
}

// Hold goes to 0 before All Notes Off, because in MIDI notes held by the damper keep sounding
// after All Notes Off.
void Player::StopPlay() {
    if (!device_)
        return;  // a stop in the repeat pause, or a late WM_PLAYEND: nothing is open
    timer_.stop();  // joins: the timer procedure no longer runs
    for (int ch = 0; ch < kTrackCount; ++ch) {
        SendHold(*device_, 0, ch);
        SendAllNotesOff(*device_, ch);
    }
    closeDevice();
}

// A request tagged with an older generation leaves the current play running.
void Player::StopPlayOf(std::uint32_t generation) {
    if (IsCurrentPlay(generation))
        StopPlay();
}

// Slot device pointers are cleared before the device is released, so no slot keeps a pointer to
// it.
void Player::closeDevice() {
    for (TrackSlot& slot : tracks_)
        slot.device = nullptr;
    device_.reset();
}

// The state changes only when the play really starts.
void Player::PlayFromEditor() {
    if (StartPlay())
        state_ = kPlayingEditor;
}

// A mixer window plays the project; with "all tracks" on and the active song a project member,
// every member plays over the selection's time span. Otherwise the single song plays in slot 0 or
// 9.
void Player::PlayActiveWindow() {
    const ActiveWindow window = host_.GetActiveWindow();
    if (window.kind == ActiveWindow::Kind::None)
        return;
    if (window.kind == ActiveWindow::Kind::Mixer) {
        PlayMixerProject();
        return;
    }
    if (!window.hasView)
        return;
    if (settings_.allTracks && host_.IsActiveSongMember()) {
        PlayAllMembers();
        return;
    }
    ResetTracks(frameOwner_);
    ClearMemberBuffers();
    const SongRef& song = window.song;
    const int index = song.settings.kind == kRhythmSong ? 9 : 0;
    TrackSlot& slot = tracks_[static_cast<std::size_t>(index)];
    if (index == 9)
        slot.bankFlag = 0;
    // Recording the document makes IsDocumentPlaying report it.
    members_[static_cast<std::size_t>(index)].document = song.document;
    slot.mode = kModeSong;
    slot.channel = static_cast<std::uint8_t>(index);
    slot.lines = song.lines;
    slot.end = static_cast<std::uint16_t>(std::clamp(song.count, 0, kMaxLines));
    slot.mute = 0;
    slot.index = 0;
    if (window.selection) {
        const int first = std::max(window.selection->first, 0);
        const int last = std::min(window.selection->second, song.count - 1);
        if (last - first + 1 > 0) {
            slot.lines = song.lines + first;
            slot.end = static_cast<std::uint16_t>(last - first + 1);
        }
    }
    if (StartPlay()) {
        state_ = kPlayingWindow;
        StartLevelMeter();
    } else {
        ClearMemberBuffers();  // a failed start leaves no document marked as playing
    }
}

// An open document's lines are used in place, and an empty open document gives nothing. Otherwise
// the file is loaded into the member's buffer, and the returned lines point into that buffer, so
// the buffer must outlive the play. A failed or empty load gives nothing.
std::optional<SongRef> Player::takeMember(int member) {
    const std::filesystem::path path = host_.GetMemberPath(member);
    if (path.empty())
        return std::nullopt;
    MemberPair& pair = members_[static_cast<std::size_t>(member)];
    if (auto open = host_.FindMemberDocument(path)) {
        if (open->count <= 0 || !open->lines)
            return std::nullopt;
        pair.document = open->document;
        return open;
    }
    SongRef ref;
    const int count = LoadMemberSong(member, path, ref.settings);
    if (count == 0)
        return std::nullopt;
    ref.lines = pair.buffer.data();
    ref.count = count;
    return ref;
}

// Members that give nothing are skipped; with none, nothing starts.
void Player::PlayMixerProject() {
    ClearMemberBuffers();
    ResetTracks(frameOwner_);
    bool any = false;
    for (int i = 0; i < kTrackCount; ++i) {
        const auto member = takeMember(i);
        if (!member)
            continue;
        TrackSlot& slot = memberSlot(i, *member);
        slot.end = static_cast<std::uint16_t>(std::clamp(member->count, 0, kMaxLines));
        slot.index = 0;
        any = true;
    }
    if (any)
        startProjectPlay();
}

void Player::PlayAllMembers() {
    ClearMemberBuffers();
    ResetTracks(frameOwner_);
    const ActiveWindow window = host_.GetActiveWindow();
    if (!window.selection || window.song.lines == nullptr || window.song.count <= 0) {
        PlayMixerProject();
        return;
    }
    const int first = std::clamp(window.selection->first, 0, window.song.count);
    const int last = std::min(window.selection->second, window.song.count - 1);
    const std::uint64_t startMs = SumLineLengths(window.song.lines, first);
    const std::uint64_t endMs = SumLineLengthsThrough(window.song.lines, last);
    bool any = false;
    for (int i = 0; i < kTrackCount; ++i) {
        const auto member = takeMember(i);
        if (!member)
            continue;
        const int count = std::clamp(member->count, 0, kMaxLines);
        const int startLine = FindStartLine(member->lines, startMs, count);
        if (startLine < 0 || startLine >= count) {
            members_[static_cast<std::size_t>(i)] = MemberPair{};  // left out: it does not play
            continue;
        }
        TrackSlot& slot = memberSlot(i, *member);
        slot.index = static_cast<std::uint16_t>(startLine);
        slot.end = static_cast<std::uint16_t>(FindEndLine(member->lines, endMs, count));
        any = true;
    }
    if (any)
        startProjectPlay();
}

// The slot index is the member index. Only `mode`, `channel`, `lines`, `mute` and, for rhythm, the
// bank flag are set; the caller sets `index` and `end`.
TrackSlot& Player::memberSlot(int member, const SongRef& song) {
    TrackSlot& slot = tracks_[static_cast<std::size_t>(member)];
    slot.mode = kModeProject;
    slot.channel = static_cast<std::uint8_t>(member);
    slot.lines = song.lines;
    slot.mute = 0;
    if (song.settings.kind == kRhythmSong) {
        slot.channel = 9;  // a rhythm member keeps its slot (its lamp) but plays on channel 10
        slot.bankFlag = 0;
    }
    return slot;
}

// The host applies the mixer's mute and solo to the table before the play starts.
void Player::startProjectPlay() {
    host_.ApplyMixerMuteSolo(tracks_);
    if (StartPlay()) {
        state_ = kPlayingProject;
        StartLevelMeter();
    } else {
        ClearMemberBuffers();
    }
}

// Refused unless idle. The out-of-memory message has no file name, and a failed read leaves the
// state idle.
bool Player::PlayFile(const std::filesystem::path& path, platform::events::PosterPtr owner) {
    if (state_ != kPlayerIdle)
        return false;
    ClearMemberBuffers();
    ResetTracks(std::move(owner));
    auto read = ReadSongFile(path);
    if (!read) {
        const std::string name = platform::text::pathForDisplay(path.native());
        switch (read.error().kind) {
        case SongFileError::Kind::NotSongFile:
            host_.ShowMessage(name + "\n" + std::string(kMessageNotSongFile));
            break;
        case SongFileError::Kind::WrongVersion:
            host_.ShowMessage(name + "\n" + std::string(kMessageWrongVersion));
            break;
        case SongFileError::Kind::OutOfMemory:
            host_.ShowMessage("メモリーが確保できません。");
            break;
        default:
            host_.ShowMessage(name + "\n" + std::string(kMessageNoFile));
            break;
        }
        return false;
    }
    const int index = read->settings.kind == kRhythmSong ? 9 : 0;
    MemberPair& pair = members_[static_cast<std::size_t>(index)];
    // The slot points into this buffer, which must stay until the play ends; `end` is capped at
    // kMaxLines.
    pair.buffer = std::move(read->lines);
    TrackSlot& slot = tracks_[static_cast<std::size_t>(index)];
    if (index == 9)
        slot.bankFlag = 0;
    slot.mode = kModeSong;
    slot.channel = static_cast<std::uint8_t>(index);
    slot.lines = pair.buffer.data();
    slot.end = static_cast<std::uint16_t>(std::min<std::size_t>(pair.buffer.size(), kMaxLines));
    slot.mute = 0;
    slot.index = 0;
    if (StartPlay()) {
        state_ = kPlayingFile;
        return true;
    }
    FreeMemberBuffers();
    return false;
}

void Player::OnPlayEnded(std::uint32_t generation) {
    // A message still queued from a play that was stopped (idle, or another play since) must
    // neither stop the current play nor start a repeat.
    if (state_ == kPlayerIdle || !IsCurrentPlay(generation))
        return;
    // Stops the device and meter and frees the buffers before choosing between a repeat and idle.
    StopPlay();
    StopLevelMeter();
    FreeMemberBuffers();
    if (state_ == kPlayingFile)
        host_.FilePlayEnded();
    // Only window and project plays repeat, after the host's interval, with a negative interval
    // taken as 0.
    if (settings_.repeat && state_ != kPlayingFile && state_ != kPlayingEditor)
        host_.StartWindowTimer(kRepeatTimerId, std::max(host_.RepeatIntervalMs(), 0));  // state stays 1 or 2
    else
        state_ = kPlayerIdle;
}

// Ends any play or pending repeat, cancelling the repeat timer, and always returns to idle.
void Player::StopRepeat() {
    StopPlay();
    StopLevelMeter();
    FreeMemberBuffers();
    host_.KillWindowTimer(kRepeatTimerId);
    state_ = kPlayerIdle;
}

void Player::OnWindowTimer(int id) {
    if (id == kLevelTimerId) {
        levelTick();
        return;
    }
    if (id != kRepeatTimerId)
        return;
    // The repeat timer fires once: it is killed before the window plays again.
    host_.KillWindowTimer(kRepeatTimerId);
    if (state_ == kPlayerIdle || device_)
        return;  // stopped during the pause, or a play runs already
    PlayActiveWindow();
    // A repeat that plays nothing (the window closed, no musical line, no device) ends the repeat
    // instead of leaving the program "playing" with editing disabled.
    if (!device_)
        state_ = kPlayerIdle;
}

// A file play records no document, so it is never reported here.
bool Player::IsDocumentPlaying(const CQorDoc* document) const {
    if (!document)
        return false;
    return std::any_of(members_.begin(), members_.end(), [&](const MemberPair& p) { return p.document == document; });
}

void Player::ClearMemberBuffers() {
    // The buffers may back the slots of a running play: stop it before they go.
    if (std::any_of(members_.begin(), members_.end(), [](const MemberPair& p) { return !p.buffer.empty(); }))
        StopPlay();
    for (MemberPair& pair : members_)
        pair = MemberPair{};
}

// Same as ClearMemberBuffers, including the stop it may cause.
void Player::FreeMemberBuffers() {
    ClearMemberBuffers();
}

// Returns 0 for a member outside the table or a failed read, with a message naming the 1-based
// track; a file that is not a song gets the "no file" message. On success `settings` is filled and
// the count is capped at kMaxLines.
int Player::LoadMemberSong(int member, const std::filesystem::path& path, SongSettings& settings) {
    if (member < 0 || member >= kTrackCount)
        return 0;
    auto read = ReadSongFile(path);
    if (!read) {
        switch (read.error().kind) {
        case SongFileError::Kind::OutOfMemory:
            host_.ShowMessage("Truck" + std::to_string(member + 1) + ":メモリーが確保できません。");
            break;
        case SongFileError::Kind::WrongVersion:
            host_.ShowMessage(trackText(member, path, kMessageWrongVersion));
            break;
        default:
            host_.ShowMessage(trackText(member, path, kMessageNoFile));
            break;
        }
        return 0;
    }
    MemberPair& pair = members_[static_cast<std::size_t>(member)];
    settings = read->settings;
    pair.buffer = std::move(read->lines);
    return static_cast<int>(std::min<std::size_t>(pair.buffer.size(), kMaxLines));
}

// Runs only with the level display on. A current line of kind below a whole rest, blank included,
// lights its lamp at velocity / 10 and stores one more. Velocity 64 shows 6 and stores 7, so the
// first tick, which decrements before showing, shows 6 again.
void Player::StartLevelMeter() {
    if (!settings_.showLevel)
        return;
    host_.StartWindowTimer(kLevelTimerId, kLevelTimerMs);
    for (int i = 0; i < kTrackCount; ++i) {
        const TrackSlot& slot = tracks_[static_cast<std::size_t>(i)];
        const std::uint16_t index = slot.index.load();
        lampLevel_[static_cast<std::size_t>(i)] = 0;
        if (slot.end.load() > index && slot.lines) {
            const LineRecord& line = slot.lines[index];
            if (LineKindOf(line) < kWholeRest) {
                const int velocity = std::min<int>(line.velocity, 127);
                lampLevel_[static_cast<std::size_t>(i)] = velocity / 10 + 1;
                host_.ShowLevelLamp(i, velocity / 10);
            }
        }
        // Noting the start line keeps the first tick from lighting it a second time.
        lastSeen_[static_cast<std::size_t>(i)] = index;
    }
}

// Each tick lowers every lamp by one. A line newly reached, of kind below a whole rest and not
// continuing a tie, sets it again: velocity 100 sets 11 and the lamp falls from 10 to 0 over
// eleven ticks.
void Player::levelTick() {
    for (int i = 0; i < kTrackCount; ++i) {
        const TrackSlot& slot = tracks_[static_cast<std::size_t>(i)];
        const std::uint16_t end = slot.end.load();
        const std::uint16_t index = slot.index.load();
        int& level = lampLevel_[static_cast<std::size_t>(i)];
        std::uint32_t& seen = lastSeen_[static_cast<std::size_t>(i)];
        if (end > index && slot.lines) {
            const LineRecord& line = slot.lines[index];
            if (index != seen && LineKindOf(line) < kWholeRest && TieState(line) != kTieContinue) {
                seen = index;
                level = std::min<int>(line.velocity, 127) / 10 + 1;
            }
            if (level > 0) {
                --level;
                host_.ShowLevelLamp(i, level);
            }
        } else if (end <= index && end > 0 && seen < end) {
            seen = end;
            host_.ShowLevelLamp(i, 0);
        }
    }
}

// Kills the level timer and sets every lamp and stored level to 0.
void Player::StopLevelMeter() {
    host_.KillWindowTimer(kLevelTimerId);
    for (int i = 0; i < kTrackCount; ++i) {
        lampLevel_[static_cast<std::size_t>(i)] = 0;
        host_.ShowLevelLamp(i, 0);
    }
}

}  // namespace qor
