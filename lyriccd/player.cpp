/*
 * Runs a CD audio drive through MCI commands and keeps the player's state: the disc's tracks, a
 * play order of entries, the current entry and position, and the pause, skip-hold, hold-to-seek,
 * A-B repeat and lyric-timing modes. Control comes in through command, the button and key
 * handlers, timer and the device's notify. Each of these becomes MCI play and stop calls and ends
 * in update_status, which pushes captions, the song-list choice and the lyric position to the
 * PlayerView. One MCI play covers each run of consecutive tracks in the order, and its
 * notification moves on to the next entry. create must run first to start the tick timer; destroy
 * stops and closes the device.
 */
#include "lyriccd/player.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>

namespace zelcdn {

namespace mci = platform::mci;

namespace {

// Formats up to four ints into a 96-byte buffer. snprintf truncates longer text, and arguments the
// format does not use are ignored, so callers pass only the ones they need.
std::string format(const char* fmt, int a, int b = 0, int c = 0, int d = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

constexpr const char* kNoDisk = "no disk";
constexpr const char* kCannotPlay = "CDを再生できません。\nﾐｭｰｼﾞｯｸCDかどうか確認して下さい。";
constexpr const char* kHardwareFault =
    "CD-ROMﾄﾞﾗｲﾌﾞのﾊｰﾄﾞｳｪｱ障害を検出しました。\nトゥルミCDﾌﾟﾚｰﾔを強制終了します。";

}  // namespace

// Copies the saved options and the volume devices into the player state. No device is touched
// here; the device is first opened later, from the tick that create starts.
Player::Player(PlayerSetup setup) : setup_(std::move(setup)), view_(*setup_.view), timers_(*setup_.timers) {
    g_.workdir = setup_.workdir;
    g_.workdir_valid = setup_.workdirValid ? 1 : 0;
    g_.keyboard_family = setup_.keyboardFamily;
    st_.repeat = setup_.options.repeat;
    st_.dispsong = setup_.options.dispsong;
    st_.save = setup_.options.save;
    st_.dispvol = setup_.options.dispvol;
    st_.exchange = setup_.options.exchange;
    st_.keyboard = setup_.options.keyboard;
    volume_ = setup_.volume;
}

// Builds the order from its count and the entry array. The entries are indexed from 1 (see
// entryTrack), so slot 0 is not a track.
PlayOrder Player::order() const {
    PlayOrder o;
    o.count = g_.order_count;
    o.entries = st_.play_order;
    return o;
}

// Resets every mode flag so that a fresh window starts stopped, with no disc and nothing pending.
// volume_countdown 8 makes the first volume re-read happen after eight ticks. lastDisplay_ 0 and
// lastSeconds_ -1 match no real display or second, so the first update_status writes every
// caption. If the tick timer cannot start, the program cannot run: it shows a message and closes.
bool Player::create() {
    g_.device_open = 0;
    st_.disc_present = 0;
    g_.can_eject = 0;
    g_.editor_open = 0;
    g_.color_window_open = 0;
    st_.stop_pending = 0;
    st_.skip_hold = 0;
    st_.seeking = 0;
    st_.seek_timer_on = 0;
    st_.autoplay_pending = 0;
    st_.skip_countdown = 0;
    st_.seek_countdown = 0;
    st_.autoplay_countdown = 0;
    st_.refresh_captions = 0;
    st_.ab_mode = 0;
    st_.ab_playing = 0;
    st_.device_fault = 0;
    st_.key_busy = 0;
    st_.refocus = 0;
    st_.arrow_held = 0;
    g_.paused = 0;
    st_.volume_countdown = 8;
    lastDisplay_ = 0;
    lastEntry_ = 0;
    lastSeconds_ = -1;
    resize_main();
    create_volume_buttons();
    st_.tick_count = 0;
    if (!timers_.startTimer(kTimerTick, kTickMs)) {
        view_.message("ﾀｲﾏｰを取得できません\nﾀｲﾏｰを使用するｱﾌﾟﾘｹｰｼｮﾝを終了し、起動しなおして下さい",
                      MessageIcon::Information);
        view_.closeWindow();
        return false;
    }
    // The first tick state; every fourth tick then tries to open the drive (see tick).
    st_.tick_state = kTickOpenDevice;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Device calls

Player::MciError Player::setTimeFormat(std::uint32_t fmt) {
    mci::SetParms p;
    p.timeFormat = fmt;
    // Returns the MCI error unchanged; callers treat any nonzero value as failure.
    return setup_.mci->sendCommand(g_.device_id, mci::MCI_SET, mci::MCI_SET_TIME_FORMAT, p);
}

// The MCI_TRACK flag is added only when a track is given, so track 0 asks about the whole disc.
// `value` is written only on success, and callers keep their zero default otherwise.
Player::MciError Player::status(std::uint32_t item, std::uint32_t& value, std::uint32_t track) {
    mci::StatusParms p;
    p.item = item;
    p.track = track;
    const MciError e = setup_.mci->sendCommand(g_.device_id, mci::MCI_STATUS,
                                               mci::MCI_STATUS_ITEM | (track ? mci::MCI_TRACK : 0u), p);
    if (e == mci::MCIERR_NO_ERROR) value = p.returnValue;
    return e;
}

// Reads the drive position in the current time format (TMSF once a disc is read). On success the
// failure count is reset.
Position Player::cd_get_position() {
    std::uint32_t v = 0;
    if (status(mci::MCI_STATUS_POSITION, v) == mci::MCIERR_NO_ERROR) {
        positionFailures_ = 0;
        return static_cast<Position>(v);
    }
    // A single failed read returns the last known position. A second failure in a row stops the
    // drive, marks the device fault (which blocks timer and notify from then on) and returns -1;
    // every caller must check for -1.
    if (++positionFailures_ < 2) return st_.position;  // one failed read is tolerated
    if (timing_) timing_->deviceLost();
    st_.device_fault = 1;
    st_.playing = 0;
    st_.tick_state = kTickNothing;
    st_.stop_pending = 1;
    mci::GenericParms stopParms;
    setup_.mci->sendCommand(g_.device_id, mci::MCI_STOP, 0, stopParms);
    cd_fault();
    return -1;
}

// Plays from `from` to the start of the track after `lastTrack`, with a notification at the end.
// Example: with 12 tracks and lastTrack 5, it plays to <06> 00:00; with lastTrack 12 there is no
// end point and the drive plays to the end of the disc. pendingPlays_ counts plays whose
// notification is still due. `eject` asks for a posted eject when the play fails.
std::uint32_t Player::cd_play_from(Position from, int lastTrack, bool eject) {
    mci::PlayParms p;
    p.callback = setup_.notify;
    p.from = static_cast<std::uint32_t>(from);
    std::uint32_t flags = mci::MCI_NOTIFY | mci::MCI_FROM;
    // The last track of those the player knows plays on to the end of the disc.
    if (lastTrack < g_.track_count) {
        flags |= mci::MCI_TO;
        p.to = static_cast<std::uint32_t>(makePosition(lastTrack + 1, 0, 0));
    }
    const MciError e = setup_.mci->sendCommand(g_.device_id, mci::MCI_PLAY, flags, p);
    if (e != mci::MCIERR_NO_ERROR) {
        st_.playing = 0;
        if (eject) view_.postCommand(kIdEject);
        view_.message(kCannotPlay, MessageIcon::Information);
        return e;
    }
    ++pendingPlays_;
    return e;
}

// Plays the A-B span from ab_from to ab_end. When a pause left ab_from exactly at ab_end, the span
// would be empty, so it starts again from ab_start.
std::uint32_t Player::cd_play_ab() {
    if (st_.ab_end == st_.ab_from) st_.ab_from = st_.ab_start;
    mci::PlayParms p;
    p.callback = setup_.notify;
    p.from = static_cast<std::uint32_t>(st_.ab_from);
    p.to = static_cast<std::uint32_t>(st_.ab_end);
    const MciError e =
        setup_.mci->sendCommand(g_.device_id, mci::MCI_PLAY, mci::MCI_NOTIFY | mci::MCI_FROM | mci::MCI_TO, p);
    if (e != mci::MCIERR_NO_ERROR) {
        st_.playing = 0;
        view_.postCommand(kIdEject);
        view_.message(kCannotPlay, MessageIcon::Information);
    } else {
        ++pendingPlays_;
    }
    // ab_running is set even when the play failed; notify and ab_repeat clear it.
    st_.ab_running = 1;
    return e;
}

// Stops the drive. If MCI reports an error, the drive is treated as failed and the window closes
// through cd_fault.
std::uint32_t Player::cd_stop() {
    // The aborted notification of our own stop is not a fault. A stop with no play waiting for
    // its notification gets none, and must not swallow the next play's.
    if (pendingPlays_ > 0) st_.stop_pending = 1;
    mci::GenericParms p;
    const MciError e = setup_.mci->sendCommand(g_.device_id, mci::MCI_STOP, 0, p);
    if (e != mci::MCIERR_NO_ERROR) cd_fault();
    return e;
}

// faultShown_ makes a second failure during the close show no further box. tick_state is set to
// nothing and stop_pending to 1, so no tick or late notification acts on the dead drive.
void Player::cd_fault() {
    if (faultShown_) return;  // one message; the window is closing already
    faultShown_ = true;
    st_.device_fault = 1;
    st_.playing = 0;
    st_.tick_state = kTickNothing;
    st_.stop_pending = 1;
    view_.message(kHardwareFault, MessageIcon::Warning);
    view_.closeWindow();
}

// Stops the tick state machine, shows the reason and closes the window; used where the drive
// cannot be queried.
void Player::fatal(const char* text) {
    st_.tick_state = kTickNothing;
    view_.message(text, MessageIcon::Information);
    view_.closeWindow();
}

// A dialog's disc file still matches the player only if a disc is in, both files are open, the
// paths are equal and the track count is the same. Any change of disc between the dialog's opening
// and its end fails this test.
bool Player::isCurrentDisc(const DiscFile& file, int trackCount) const {
    return st_.disc_present == 1 && file.active() && file_.active() && file_.path() == file.path() &&
           g_.track_count == trackCount;
}

// Returns false only when stopping the drive fails; the dialog can then stay open. Otherwise the
// new order is written and takes effect, and playback restarts from the first entry.
bool Player::applyPlayOrder(const DiscFile& file, int trackCount, const PlayOrder& order) {
    if (!isCurrentDisc(file, trackCount)) {
        // The dialog's disc went: its own file keeps the order, the disc now in the drive
        // keeps its file, order and playback.
        DiscFile own = file;
        if (auto written = own.writeOrder(order); !written) reportFileError(written.error());
        return true;
    }
    // A running play follows the old order, so it is stopped. autoplay_countdown 4 has the tick
    // post PLAY about one second later in the new order. A paused play has the drive already
    // stopped and is left paused.
    if (st_.playing == 1 && !g_.paused) {
        const int was = st_.tick_state;
        st_.tick_state = kTickNothing;
        if (cd_stop() != 0) {
            // A failed stop puts the tick state back unless that failure ended in the device
            // fault, whose close must not be followed by further ticks.
            if (!st_.device_fault) st_.tick_state = was;
            return false;
        }
        st_.playing = 0;
        st_.tick_state = kTickWatchStopped;
        st_.skip_countdown = st_.seek_countdown = 0;
        g_.paused = 0;
        st_.skip_hold = st_.seeking = st_.seek_forward = st_.seek_backward = 0;
        st_.autoplay_pending = 1;
        st_.autoplay_countdown = 4;
    }
    // The count is clamped to 0..kMaxTracks so that entryTrack never reads past the entry array.
    g_.order_count = std::clamp(order.count, 0, kMaxTracks);
    st_.play_order = order.entries;
    if (auto written = file_.writeOrder(this->order()); !written) reportFileError(written.error());
    st_.current_entry = 1;
    st_.position = entryStart(1);
    // The total playing time of the order feeds the time caption, for example 2710 seconds showing
    // as "ﾄｰﾀﾙ 45:10".
    st_.order_seconds = play_order_seconds(this->order(), st_);
    order_run();
    view_.lyricSelectTrack();
    // Forces update_status to rewrite the time caption and the song selection even though the
    // entry number may be the same.
    st_.refresh_captions = 1;
    update_status();
    fill_song_combo();
    return true;
}

// The title, song-name and lyric views are refreshed only when the edited file is the one for the
// disc now in the drive.
void Player::discTextsChanged(const DiscFile& file, int trackCount) {
    if (!isCurrentDisc(file, trackCount)) return;
    show_title();
    fill_song_combo();
    view_.lyricSelectTrack();
}

// discFileErrorText gives the text for the box. The detail line is written to standard error only
// when it is not empty.
void Player::reportFileError(const DiscFileError& e) {
    // The box names the file; why (a link loop, a FIFO, no permission) goes to standard error.
    if (!e.message.empty()) std::fprintf(stderr, "zelcdn: %s\n", e.message.c_str());
    view_.message(discFileErrorText(e), MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// Play order

int Player::entryTrack(int entry) const {
    // Out-of-range entries give track 0, so entryStart(0) or any other bad entry yields a track-0
    // position rather than an out-of-bounds read.
    if (entry < 1 || entry > g_.order_count) return 0;
    return st_.play_order[static_cast<std::size_t>(entry)];
}

Position Player::entryStart(int entry) const { return makePosition(entryTrack(entry), 0, 0); }

// The length in seconds from the TOC minutes and seconds, with frames dropped; 0 for tracks
// outside the disc. Example: 4 minutes 33 seconds gives 273.
int Player::trackSeconds(int track) const {
    if (track < 1 || track > g_.track_count) return 0;
    return st_.track_minutes[static_cast<std::size_t>(track)] * 60 + st_.track_seconds[static_cast<std::size_t>(track)];
}

// Finds the run of consecutive tracks that starts at the current entry, so one MCI play can cover
// it. Example: order 3,4,5,1 with current_entry 1 gives run_first_track 3, run_last_track 5 and
// run_end_entry 3. An empty order still clamps the entry to 1, and its run is track 0.
void Player::order_run() {
    st_.current_entry = std::clamp(st_.current_entry, 1, std::max(1, g_.order_count));
    st_.run_first_track = st_.run_last_track = entryTrack(st_.current_entry);
    st_.run_end_entry = st_.current_entry;
    while (st_.run_end_entry < g_.order_count && entryTrack(st_.run_end_entry + 1) == st_.run_last_track + 1) {
        ++st_.run_end_entry;
        ++st_.run_last_track;
    }
}

// Takes the drive's position and sets the current entry from the track being played. It returns
// false when the read failed (the device fault path has then run).
bool Player::takeDrivePosition() {
    const Position p = cd_get_position();
    if (p == -1) return false;
    st_.position = p;
    order_find(positionTrack(p));
    st_.current_entry = st_.found_entry;
    return true;
}

// Moves to the start of an entry and shows it without touching the drive; the callers decide
// whether to play.
void Player::showEntry(int entry) {
    st_.current_entry = entry;
    st_.position = entryStart(entry);
    order_run();
    update_status();
}

// Searches only from the current entry to the end of its run, because the drive is playing that
// run. A track not found there, such as one past the run's end, maps to the run's last entry.
void Player::order_find(int track) {
    for (int e = st_.current_entry; e <= st_.run_end_entry; ++e)
        if (entryTrack(e) == track) {
            st_.found_entry = e;
            return;
        }
    st_.found_entry = st_.run_end_entry;
}

// ---------------------------------------------------------------------------------------------
// Captions

void Player::showPositionCaption(Position p) {
    // Example: track 3 at 1 minute 7 seconds shows "<03> 01:07".
    view_.setCaption(kIdPositionCaption,
                     format("<%02d> %02d:%02d", positionTrack(p), positionMinutes(p), positionSeconds(p)));
}

// Chooses one of four displays: 1 no disc, 2 paused, 3 playing, 4 stopped. The state caption and
// the clearing for "no disc" are written only when the display changes, so a tick that repeats the
// same state sends nothing to the view.
void Player::update_status() {
    const int display = !st_.disc_present                    ? 1
                        : st_.playing == 1 && g_.paused == 1 ? 2
                        : st_.playing == 1                   ? 3
                                                             : 4;
    if (display != lastDisplay_) {
        lastDisplay_ = display;
        switch (display) {
        case 1:
            view_.setCaption(kIdPositionCaption, kNoDisk);
            view_.setCaption(kIdStateCaption, "");
            view_.setCaption(kIdTimeCaption, "");
            view_.setCaption(kIdTitleCaption, "");
            view_.setWindowCaption(kProgramCaption);
            view_.clearSongList();
            view_.clearLyric();
            break;
        case 2: view_.setCaption(kIdStateCaption, "PAUSE"); break;
        case 3: view_.setCaption(kIdStateCaption, "PLAY"); break;
        default: view_.setCaption(kIdStateCaption, "STOP"); break;
        }
    }
    // With no disc, lastEntry_ is reset so that the next disc's first update rewrites the time
    // caption and the selection.
    if (display == 1) {
        lastEntry_ = 0;
        return;
    }
    const int track = positionTrack(st_.position);
    // Past the end of the run: the device's notification follows.
    if (track > entryTrack(st_.run_end_entry) && st_.playing == 1 && !st_.skip_hold && !st_.seeking) return;
    order_find(track);
    const int seconds = positionSeconds(st_.position);
    // The position caption changes once per second or when the entry changes. When not playing it
    // is always written, because stop and skip move the position without time passing.
    if (seconds != lastSeconds_ || st_.found_entry != lastEntry_ || st_.playing != 1) {
        showPositionCaption(st_.position);
        lastSeconds_ = seconds;
    }
    view_.lyricUpdate(st_.position);
    // The length, the total and the song selection change only with the entry. The list index is
    // zero-based, so entry 1 is row 0.
    if (st_.found_entry != lastEntry_ || st_.refresh_captions) {
        const int t = entryTrack(st_.found_entry);
        const int minutes = t >= 1 && t <= g_.track_count ? st_.track_minutes[static_cast<std::size_t>(t)] : 0;
        const int secs = t >= 1 && t <= g_.track_count ? st_.track_seconds[static_cast<std::size_t>(t)] : 0;
        view_.setCaption(kIdTimeCaption, format("%02d:%02d [ﾄｰﾀﾙ %d:%02d]", minutes, secs, st_.order_seconds / 60,
                                                st_.order_seconds % 60));
        view_.selectSong(st_.found_entry - 1);
        view_.lyricSelectTrack();
        st_.refresh_captions = 0;
        lastEntry_ = st_.found_entry;
    }
}

// Without a working folder or an open disc file there is no title or artist to show.
void Player::show_title() {
    if (!g_.workdir_valid || !file_.active()) {
        // Nothing is known of the disc; take back what A-B repeat wrote there.
        view_.setWindowCaption(kProgramCaption);
        return;
    }
    std::string title = " ";
    // The file's texts are CP932 and are converted for Qt. The title caption gets a leading space.
    title += platform::text::toUtf8(file_.title());
    view_.setCaption(kIdTitleCaption, title);
    view_.setWindowCaption(platform::text::toUtf8(file_.artist()));
}

// Refills the list from the disc file's names in play-order order, then selects the entry of the
// current position within the current run.
void Player::fill_song_combo() {
    if (!st_.disc_present) return;
    view_.clearSongList();
    for (const auto& entry : songListEntries(file_, order())) view_.addSong(platform::text::toUtf8(entry));
    order_find(positionTrack(st_.position));
    view_.selectSong(st_.found_entry - 1);
}

// ---------------------------------------------------------------------------------------------
// Ticks

void Player::timer(int id) {
    // After a fault the program only closes; a tick that runs a message box lets no other
    // tick in meanwhile.
    if (st_.device_fault || inTimer_) return;
    if (id == kTimerTiming) {
        if (timing_) timing_->timer(id);
        return;
    }
    // Busy sets inTimer_ for the rest of this call and clears it on every return path. A message
    // box raised by a tick cannot then let a nested tick re-enter.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(inTimer_);
    // refocus is set by button clicks and volume commands; focus goes back to the main window only
    // when keyboard control is on, so the arrow and page keys keep working.
    if (st_.refocus) {
        st_.refocus = 0;
        if (st_.keyboard) view_.focusMainWindow();
    }
    if (st_.ab_playing && st_.ab_running) refresh_position();
    // The seek timer's ticks are counted from seekStart. Steps happen on ticks 4, 8, ... 32, then
    // on every even tick up to 80, then on every tick.
    if (id == kTimerSeek) {
        if (!st_.seeking) return;
        ++st_.seek_ticks;
        // One second every 200 ms for the first 1.6 s, every 100 ms up to 4 s, then every 50 ms.
        if ((st_.seek_ticks <= 32 && st_.seek_ticks % 4 != 0) || (st_.seek_ticks <= 80 && st_.seek_ticks % 2 == 1))
            return;
        seek_step(1);
        return;
    }
    if (id != kTimerTick) return;
    // Every 2 seconds the levels are read again, so changes made elsewhere show.
    if (volumePanelShown() && --st_.volume_countdown <= 0) {
        st_.volume_countdown = 8;
        read_volume();
        draw_volume();
    }
    tick();
}

// Runs once per tick: first the pending seek, skip and autoplay countdowns, then the state
// machine.
void Player::tick() {
    // Without its own seek timer, hold-to-seek moves 3 seconds per tick instead.
    if (st_.seeking && !st_.seek_timer_on) seek_step(3);
    // Four ticks after a seek key is released, playing resumes from the position the seek reached.
    // The check on playing and paused keeps a seek made while stopped from starting the drive.
    if (st_.seek_countdown) {
        if (--st_.seek_countdown == 0 && st_.playing == 1 && !g_.paused) {
            st_.tick_state = kTickFollowPlay;
            g_.paused = 0;
            st_.seeking = st_.seek_forward = st_.seek_backward = 0;
            if (cd_play_from(st_.position, st_.run_last_track) != 0) return;
        }
    }
    // Six ticks after the last skip, playing resumes from the chosen entry's start. Each new skip
    // sets the count back to 6, so several quick skips give a single play.
    if (st_.skip_countdown) {
        if (--st_.skip_countdown == 0 && st_.playing == 1 && !g_.paused) {
            st_.tick_state = kTickFollowPlay;
            g_.paused = 0;
            st_.skip_hold = 0;
            if (cd_play_from(st_.position, st_.run_last_track) != 0) return;
        }
    }
    // Posted rather than called, so PLAY goes through command, with its A-B filtering, after this
    // tick has finished.
    if (st_.autoplay_pending) {
        if (--st_.autoplay_countdown <= 0) {
            st_.autoplay_pending = 0;
            view_.postCommand(kIdPlay);
        }
    }
    ++st_.tick_count;
    // openDevice and waitForDisc run every fourth tick, the position is polled every second tick,
    // and a stopped disc is checked every twelfth tick.
    switch (st_.tick_state) {
    case kTickOpenDevice:
        if (st_.tick_count % 4 == 0) openDevice();
        break;
    case kTickWaitDisc:
        if (st_.tick_count % 4 == 0) waitForDisc();
        break;
    case kTickFollowPlay:
        if (st_.tick_count % 2 == 0) {
            const Position p = cd_get_position();
            if (p != -1) {
                st_.position = p;
                update_status();
            }
        }
        break;
    case kTickWatchStopped: {
        // In this state the player must be stopped; any other value ends the program with a
        // message.
        if (st_.playing != 0) {
            fatal("TM_MEDIA_CHECK のﾊﾞｸﾞ");
            break;
        }
        if (st_.tick_count % 12 != 0) break;
        std::uint32_t present = 0;
        if (status(mci::MCI_STATUS_MEDIA_PRESENT, present) != mci::MCIERR_NO_ERROR) {
            fatal("ﾒﾃﾞｨｱの挿入の有無を判断できません");
            break;
        }
        // A disc that was taken out sends the machine back to waiting, which re-reads the TOC when
        // a disc is put in again.
        if (!present) {
            st_.disc_present = 0;
            st_.tick_state = kTickWaitDisc;
        }
        break;
    }
    default: break;
    }
}

// playing is set to kPlayingOpening so that play, pause and stop, which test for 0 or 1, ignore
// the buttons until a disc has been read. A failed open only leaves the state as it is for the
// next try.
void Player::openDevice() {
    st_.playing = kPlayingOpening;
    mci::OpenParms open;
    open.deviceType = "cdaudio";
    if (setup_.mci->sendCommand(0, mci::MCI_OPEN, mci::MCI_OPEN_TYPE, open) != mci::MCIERR_NO_ERROR)
        return;  // tried again four ticks later
    g_.device_open = 1;
    g_.device_id = open.deviceId;
    mci::GetDevCapsParms caps;
    caps.item = mci::MCI_GETDEVCAPS_CAN_EJECT;
    if (setup_.mci->sendCommand(g_.device_id, mci::MCI_GETDEVCAPS, mci::MCI_GETDEVCAPS_ITEM, caps) !=
        mci::MCIERR_NO_ERROR) {
        fatal("ﾒﾃﾞｨｱをｲｼﾞｪｸﾄ可能かﾁｪｯｸできません");
        return;
    }
    // Whether EJECT works is decided once per open; buttonLive and eject both use it.
    g_.can_eject = caps.returnValue ? 1 : 0;
    st_.tick_state = kTickWaitDisc;
    // The disc check is called at once rather than waiting four more ticks.
    waitForDisc();
}

// With no disc, the position is set to track 1 and update_status shows the "no disk" display; the
// next check is four ticks later.
void Player::waitForDisc() {
    std::uint32_t present = 0;
    if (status(mci::MCI_STATUS_MEDIA_PRESENT, present) != mci::MCIERR_NO_ERROR) {
        fatal("ﾒﾃﾞｨｱの挿入の有無を判断できません");
        return;
    }
    if (!present) {
        st_.position = makePosition(1, 0, 0);
        update_status();
        return;
    }
    // A TOC that cannot be read has already shown its reason; the window closes.
    if (!cd_read_toc()) {
        st_.tick_state = kTickNothing;
        view_.closeWindow();
        return;
    }
    discRead();
}

// Lengths are read in minutes/seconds/frames format, one byte each. discRead switches to
// track/minutes/seconds/frames afterwards for positions.
bool Player::cd_read_toc() {
    if (setTimeFormat(mci::MCI_FORMAT_MSF) != mci::MCIERR_NO_ERROR) {
        view_.message("時刻形式を 分/秒/ﾌﾚｰﾑ に設定できません", MessageIcon::Information);
        return false;
    }
    std::uint32_t tracks = 0;
    // A disc that reports no track has nothing the player could list or play.
    if (status(mci::MCI_STATUS_NUMBER_OF_TRACKS, tracks) != mci::MCIERR_NO_ERROR || tracks == 0) {
        view_.message("トラック数を取得できません", MessageIcon::Information);
        return false;
    }
    // The reported count is capped at 99, and the count the player uses is capped again at
    // kMaxTracks. Tracks beyond that cap are not listed or played, and the last one the player
    // knows plays on to the disc's end (see cd_play_from).
    discTracks_ = static_cast<int>(std::min<std::uint32_t>(tracks, 99));
    g_.track_count = std::min(discTracks_, kMaxTracks);
    for (int t = 1; t <= g_.track_count; ++t) {
        std::uint32_t length = 0;
        if (status(mci::MCI_STATUS_LENGTH, length, static_cast<std::uint32_t>(t)) != mci::MCIERR_NO_ERROR) {
            view_.message("トラックの長さを取得できません", MessageIcon::Information);
            return false;
        }
        const auto i = static_cast<std::size_t>(t);
        st_.track_length[i] = length;
        // Example: a length whose low byte is 4 and next byte 33 stores 4 minutes 33 seconds.
        st_.track_minutes[i] = static_cast<int>(length & 0xFF);
        st_.track_seconds[i] = static_cast<int>((length >> 8) & 0xFF);
        st_.track_frames[i] = static_cast<int>((length >> 16) & 0xFF);
    }
    std::uint32_t discLength = 0;
    if (status(mci::MCI_STATUS_LENGTH, discLength) != mci::MCIERR_NO_ERROR) {
        view_.message("トラックの総時間を取得できません", MessageIcon::Information);
        return false;
    }
    // The whole disc's length is passed to file_.open together with the track count.
    st_.disc_length = discLength;
    return true;
}

// Any previous disc's file is closed first. `o` starts as the identity order for the disc's tracks
// and is passed to file_.open. Whatever it holds afterwards becomes the play order, and a failed
// open is reported without stopping the read.
void Player::discRead() {
    // `disc_file_open`
    PlayOrder o = PlayOrder::identity(g_.track_count);
    file_.close();
    if (g_.workdir_valid) {
        if (auto opened = file_.open(workdirPath(g_.workdir), g_.track_count, st_.disc_length, o); !opened)
            reportFileError(opened.error());
    }
    g_.order_count = o.count;
    st_.play_order = o.entries;

    // From here on, positions are track/minutes/seconds/frames, which makePosition and the
    // position helpers read.
    if (setTimeFormat(mci::MCI_FORMAT_TMSF) != mci::MCIERR_NO_ERROR) {
        fatal("時刻形式を ﾄﾗｯｸ/分/秒/ﾌﾚｰﾑ に設定できません");
        return;
    }
    // A new disc starts stopped at the first entry with no skip, seek or autoplay pending, and the
    // tick watches for its removal.
    g_.paused = 0;
    st_.playing = 0;
    st_.stop_pending = 0;
    st_.skip_hold = st_.seeking = st_.seek_forward = st_.seek_backward = 0;
    st_.autoplay_pending = 0;
    st_.tick_state = kTickWatchStopped;
    st_.skip_countdown = 0;
    st_.seek_countdown = 0;
    st_.disc_present = 1;
    st_.current_entry = 1;
    st_.position = entryStart(1);
    st_.order_seconds = play_order_seconds(order(), st_);
    order_run();
    update_status();
    show_title();
    fill_song_combo();
}

// ---------------------------------------------------------------------------------------------
// Commands

void Player::command(int id) {
    // Commands 81 to 86 come from the volume buttons, which take the focus; the next tick gives it
    // back to the main window.
    if (id >= 81 && id <= 86) st_.refocus = 1;
    // While the A-B span plays, only a song-list change, exit and one PAUSE pass. ab_pause_once is
    // cleared again by ab_repeat when the span starts playing while normal play runs.
    if (st_.ab_playing && id != kIdSongList && id != kMenuExit) {
        // A-B repeat pauses normal playback through one PAUSE of its own.
        if (id == kIdPause && !st_.ab_pause_once) st_.ab_pause_once = 1;
        else return;
    }
    switch (id) {
    case kIdPlay: play(); break;
    case kIdPause: pause(); break;
    case kIdStop: stop(); break;
    case kIdEject: eject(); break;
    case kIdSkipForward: skipForward(); break;
    case kIdSkipBack: skipBack(); break;
    case kIdSongList: songChosen(); break;
    case kMenuExit: view_.closeWindow(); break;
    case kMenuRepeat:
    case kMenuShowLyrics:
    case kMenuKeyboard:
    case kMenuSaveOnExit: toggleOption(id); break;
    case kMenuShowVolume: toggleVolumePanel(); break;
    case kMenuLyricTiming:
        // endTiming runs as soon as runTimingDialog returns, and the dialog runs only after
        // beginTiming has stopped playback.
        if (beginTiming()) {
            view_.runTimingDialog();
            endTiming();
        }
        break;
    case kMenuSaveLyricPlace: {
        int left = 0, top = 0;
        // The lyric window's place is stored only with a working folder, the lyric window shown,
        // settings present and a place the view can report.
        if (g_.workdir_valid && st_.dispsong && setup_.settings && view_.lyricWindowPlace(left, top))
            setup_.settings->writeInts({{"songleft", left}, {"songtop", top}});
        break;
    }
    case kMenuDeleteLyricPlace:
        if (g_.workdir_valid && setup_.settings) setup_.settings->deleteValues({"songleft", "songtop"});
        break;
    case kMenuExchange: toggleExchange(); break;
    case kVolumeBothUp:
    case kVolumeBothDown:
    case kVolumeLeftUp:
    case kVolumeRightUp:
    case kVolumeLeftDown:
    case kVolumeRightDown: volumeStep(id); break;
    default:
        // FF and REW act on press and release; the dialogs, the lyric window's place and the
        // caption font and colours are the window's.
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Lyric timing dialog

bool Player::beginTiming() {
    // The dialog needs a working folder and a disc, and it cannot be opened twice. Playback is
    // stopped and the tick state machine halted so that nothing but the dialog drives the device.
    if (!g_.workdir_valid || !st_.disc_present || timing_open_) return false;
    stop();
    st_.tick_state = kTickNothing;
    timing_open_ = true;
    return true;
}

// The timing timer is killed and the timing pointer cleared before anything else, so no late tick
// or notification reaches a closed dialog. After a device fault the tick state stays halted.
void Player::endTiming() {
    timing_open_ = false;
    timing_ = nullptr;
    timers_.killTimer(kTimerTiming);
    if (st_.device_fault) return;
    st_.tick_state = kTickWatchStopped;
    view_.lyricSelectTrack();
}

// The array is indexed by track number; slot 0 stays 0.
std::vector<int> Player::trackSeconds() const {
    std::vector<int> out(static_cast<std::size_t>(g_.track_count) + 1, 0);
    for (int t = 1; t <= g_.track_count; ++t) out[static_cast<std::size_t>(t)] = trackSeconds(t);
    return out;
}

bool Player::devicePlay(Position from) {
    // The dialog plays one song; a failure leaves the door shut.
    return cd_play_from(from, positionTrack(from), false) == 0;
}

// ---------------------------------------------------------------------------------------------
// Volume panel

void Player::resize_main() { view_.resizeMain(volumePanelShown()); }

// Six buttons for two channels (both, left and right, each up and down), two for one channel, none
// when the panel is hidden.
void Player::create_volume_buttons() {
    volume_.check();
    view_.setVolumeButtons(volumePanelShown() ? (volume_.stereo() ? 6 : 2) : 0);
}

// The previous levels are kept so that draw_volume redraws only the change. A failed read shows
// both levels as 0.
void Player::read_volume() {
    if (!volumePanelShown()) return;
    oldLeft_ = volumeLeft_;
    oldRight_ = volumeRight_;
    if (auto v = volume_.read()) {
        unpackVolume(*v, volume_.stereo(), st_.exchange, volumeLeft_, volumeRight_);
    } else {
        volumeLeft_ = volumeRight_ = 0;
    }
}

// A failed write sets both levels to 0, so the panel shows nothing rather than a level the device
// did not take.
void Player::set_volume() {
    if (!volumePanelShown()) return;
    if (!volume_.write(packVolume(volumeLeft_, volumeRight_, volume_.stereo(), st_.exchange)))
        volumeLeft_ = volumeRight_ = 0;
}

void Player::draw_volume() { view_.drawVolume(volumeSegments(oldLeft_, oldRight_, volumeLeft_, volumeRight_)); }

// Redraws the panel's bitmap, then draws the device's levels up from 0 so the whole bar is painted
// again.
void Player::paintVolume() {
    if (!volumePanelShown()) return;
    view_.drawVolumeBitmap();
    volumeLeft_ = volumeRight_ = 0;
    read_volume();
    draw_volume();
}

// Each step changes the levels through volumeUp or volumeDown, writes them to the device and
// redraws only the difference. With one channel, the "both" keys copy the left level into the
// right.
void Player::volumeStep(int id) {
    if (!volumePanelShown()) return;
    const bool both = id == kVolumeBothUp || id == kVolumeBothDown;
    if (!both && !volume_.stereo()) return;  // the one-channel keys exist only for two channels
    oldLeft_ = volumeLeft_;
    oldRight_ = volumeRight_;
    switch (id) {
    case kVolumeBothUp:
        volumeLeft_ = volumeUp(volumeLeft_);
        volumeRight_ = volume_.stereo() ? volumeUp(volumeRight_) : volumeLeft_;
        break;
    case kVolumeBothDown:
        volumeLeft_ = volumeDown(volumeLeft_);
        volumeRight_ = volume_.stereo() ? volumeDown(volumeRight_) : volumeLeft_;
        break;
    case kVolumeLeftUp: volumeLeft_ = volumeUp(volumeLeft_); break;
    case kVolumeRightUp: volumeRight_ = volumeUp(volumeRight_); break;
    case kVolumeLeftDown: volumeLeft_ = volumeDown(volumeLeft_); break;
    case kVolumeRightDown: volumeRight_ = volumeDown(volumeRight_); break;
    default: break;
    }
    set_volume();
    draw_volume();
}

// Showing the panel resizes the window before making the buttons and painting, so they are placed
// in the larger window. Hiding it removes the buttons before the window shrinks.
void Player::toggleVolumePanel() {
    if (st_.dispvol) {
        st_.dispvol = 0;
        view_.setVolumeButtons(0);
        resize_main();
    } else {
        st_.dispvol = 1;
        resize_main();
        create_volume_buttons();
        paintVolume();
    }
}

// Swapping the channels writes the current levels swapped, then reads them back and repaints from
// 0.
void Player::toggleExchange() {
    st_.exchange = !st_.exchange;
    set_volume();
    paintVolume();
}

// Indexes 0 through count are accepted. A changed choice is stored in the settings. The panel is
// then rebuilt, or hidden when the new choice has no device, and a device without a volume control
// is reported.
void Player::volumeDeviceChosen(int index) {
    if (index < 0 || index > volume_.count()) return;
    if (index != volume_.index()) {
        volume_.choose(index);
        if (g_.workdir_valid && setup_.settings) setup_.settings->writeInt("volindex", index);
    }
    const bool wasShown = volumePanelShown();
    volume_.check();
    if (volume_.none()) {
        if (wasShown) {
            st_.dispvol = 0;
            view_.setVolumeButtons(0);
            resize_main();
        }
    } else {
        // The panel is shown only if the chosen device has a volume control.
        st_.dispvol = volume_.hasVolume() ? 1 : 0;
        if (wasShown) view_.setVolumeButtons(0);
        resize_main();
        create_volume_buttons();
        paintVolume();
    }
    if (!volume_.none() && !volume_.hasVolume())
        view_.message("選択したCDまたはAUXには、ﾎﾞﾘｭｰﾑが有りません", MessageIcon::Information);
}

void Player::toggleOption(int id) {
    switch (id) {
    case kMenuRepeat: st_.repeat = !st_.repeat; break;
    case kMenuShowLyrics:
        st_.dispsong = !st_.dispsong;
        view_.showLyricWindow(st_.dispsong);
        break;
    case kMenuKeyboard:
        st_.keyboard = !st_.keyboard;
        if (st_.keyboard) view_.focusMainWindow();
        break;
    case kMenuSaveOnExit:
        st_.save = !st_.save;
        // Only this option is written at once; the others are written by destroy when saving on
        // exit is on.
        if (g_.workdir_valid && setup_.settings) setup_.settings->writeInt("save", st_.save);
        break;
    default: break;
    }
}

// PLAY while paused is turned into PAUSE, which resumes. A nonzero playing, including the opening
// value, means there is nothing to start. playing becomes 1 only after the drive accepted the
// play.
void Player::play() {
    if (!st_.disc_present) return;
    if (g_.paused) {
        view_.postCommand(kIdPause);
        return;
    }
    if (st_.playing != 0) return;
    order_run();
    if (cd_play_from(st_.position, st_.run_last_track) != 0) return;
    g_.paused = 0;
    st_.skip_hold = 0;
    st_.seeking = 0;
    st_.playing = 1;
    st_.tick_state = kTickFollowPlay;
}

// A second PAUSE resumes from the stored position to the end of the current run.
void Player::pause() {
    if (!st_.disc_present || st_.playing != 1) return;
    if (g_.paused) {
        st_.tick_state = kTickFollowPlay;
        st_.skip_hold = 0;
        g_.paused = 0;
        cd_play_from(st_.position, st_.run_last_track);
        return;
    }
    // The tick stops polling before the drive is stopped, so no tick reads the position between
    // the stop and the new entry being set.
    st_.tick_state = kTickNothing;
    g_.paused = 1;
    const Position p = cd_get_position();
    if (p == -1) return;
    st_.position = p;
    if (cd_stop() != 0) return;
    // The entry and run are recomputed from where the drive stopped, so that resuming plays the
    // rest of that run.
    order_find(positionTrack(p));
    st_.current_entry = st_.found_entry;
    order_run();
    update_status();
}

// The drive runs only in plain playing; when paused, or during a skip hold or a seek, it has
// already been stopped. Stopping always returns to the first entry.
void Player::stop() {
    if (!st_.disc_present || st_.playing != 1) return;
    const bool deviceRuns = !g_.paused && !st_.skip_hold && !st_.seeking;
    st_.playing = 0;
    st_.tick_state = kTickWatchStopped;
    st_.skip_countdown = 0;
    st_.seek_countdown = 0;
    showEntry(1);
    if (deviceRuns && cd_stop() != 0) return;
    g_.paused = 0;
    st_.skip_hold = st_.seeking = st_.seek_forward = st_.seek_backward = 0;
}

void Player::eject() {
    // Eject is refused while an A-B repeat is being set up or playing.
    if (st_.ab_mode == 1) {
        view_.message("A-Bﾘﾋﾟｰﾄの処理中はｲｼﾞｪｸﾄできません", MessageIcon::Information);
        return;
    }
    if (!g_.can_eject) return;
    if (st_.playing == 1) {
        view_.beep();
        return;
    }
    // With a disc in, EJECT opens the door and waits, and the tick then waits for a disc again.
    // Without a disc, the same button closes the door.
    mci::SetParms door;
    if (st_.disc_present) {
        setup_.mci->sendCommand(g_.device_id, mci::MCI_SET, mci::MCI_SET_DOOR_OPEN | mci::MCI_WAIT, door);
        st_.disc_present = 0;
        st_.tick_state = kTickWaitDisc;
        st_.position = makePosition(1, 0, 0);
        file_.close();
        update_status();
    } else {
        setup_.mci->sendCommand(g_.device_id, mci::MCI_SET, mci::MCI_SET_DOOR_CLOSED | mci::MCI_WAIT, door);
    }
}

// While playing, the drive's position decides which entry is current before the skip. At the last
// entry without repeat, the skip does nothing and following resumes.
void Player::skipForward() {
    if (!st_.disc_present) return;
    if (st_.playing == 1 && !g_.paused && !st_.skip_hold && !st_.seeking) {
        st_.tick_state = kTickNothing;
        if (!takeDrivePosition()) return;
        if (st_.current_entry == g_.order_count && !st_.repeat) {
            st_.tick_state = kTickFollowPlay;
            return;
        }
        if (cd_stop() != 0) return;
    }
    // During a skip hold the drive stays stopped. The entry moves, wrapping to 1 only with repeat,
    // and the countdown resumes play later. When stopped or paused, the hold ends at once and only
    // the display moves.
    st_.skip_hold = 1;
    st_.seeking = 0;
    st_.seek_countdown = 0;
    if (st_.current_entry < g_.order_count) ++st_.current_entry;
    else if (st_.repeat) st_.current_entry = 1;
    showEntry(st_.current_entry);
    if (st_.playing == 1 && !g_.paused) st_.skip_countdown = 6;  // resumes 1.5 s after the last skip
    else st_.skip_hold = 0;
}

// Like skipForward, but the target depends on how far into the song the position is.
void Player::skipBack() {
    if (!st_.disc_present) return;
    if (st_.playing == 1 && !g_.paused && !st_.skip_hold && !st_.seeking) {
        st_.tick_state = kTickNothing;
        if (!takeDrivePosition() || cd_stop() != 0) return;
    }
    st_.skip_hold = 1;
    st_.seeking = 0;
    st_.seek_countdown = 0;
    // Within the first two seconds of a song: the song before; later: this song again.
    if (positionMinutes(st_.position) == 0 && positionSeconds(st_.position) < 2) {
        if (st_.current_entry > 1) --st_.current_entry;
        else if (st_.repeat) st_.current_entry = g_.order_count;
    }
    showEntry(st_.current_entry);
    if (st_.playing == 1 && !g_.paused) st_.skip_countdown = 6;
    else st_.skip_hold = 0;
}

// During A-B repeat the list is put back to the song selected when the span was set, so the choice
// does nothing.
void Player::songChosen() {
    if (st_.ab_playing) {
        view_.selectSong(st_.ab_saved_selection);
        return;
    }
    if (!st_.disc_present) return;
    // The list row is zero-based and the entries one-based.
    const int n = view_.selectedSong() + 1;
    if (n < 1 || n > g_.order_count) return;
    // When not playing, or paused, choosing a song only moves the position to it.
    if (st_.playing != 1 || g_.paused) {
        showEntry(n);
        return;
    }
    const Position p = cd_get_position();
    if (p == -1) return;
    st_.position = p;
    order_find(positionTrack(p));
    // Choosing the song already playing does not restart it.
    if (n == st_.found_entry) return;
    st_.tick_state = kTickNothing;
    if (cd_stop() != 0) return;
    // The chosen song plays now: a skip or seek still waiting to resume would play over it,
    // and the superseded play's notification would be taken for a drive fault.
    st_.skip_countdown = 0;
    st_.skip_hold = 0;
    st_.seek_countdown = 0;
    if (!st_.seek_forward && !st_.seek_backward) st_.seeking = 0;
    showEntry(n);
    st_.tick_state = kTickFollowPlay;
    cd_play_from(st_.position, st_.run_last_track);
}

// Each notification ends one pending play, whatever its result.
void Player::notify(std::uint32_t result) {
    if (st_.device_fault) return;
    if (pendingPlays_ > 0) --pendingPlays_;
    // During the timing dialog only a complete play counts, as the end of the song. A stopped play
    // is ignored here.
    if (timing_open_) {
        st_.stop_pending = 0;
        if (timing_ && result == mci::MCI_NOTIFY_SUCCESSFUL) timing_->endOfSong();
        return;
    }
    if (st_.ab_playing) {
        // The span repeats without end.
        st_.stop_pending = 0;
        st_.ab_running = 0;
        if (!st_.ab_paused) {
            st_.ab_from = st_.ab_start;
            // A span that cannot play again ends A-B repeat altogether; left half on, it
            // would shut out every command and key for good.
            if (cd_play_ab() != 0) st_.ab_playing = st_.ab_mode = 0;
        }
        return;
    }
    // A failed or aborted play is expected after the player's own stop and clears that mark.
    // Without a pending stop it means the drive failed, and the program closes.
    if (result != mci::MCI_NOTIFY_SUCCESSFUL) {
        if (st_.stop_pending) st_.stop_pending = 0;
        else cd_fault();
        return;
    }
    // A successful notification while a stop is pending is also the player's own stop, not the end
    // of the run.
    if (st_.stop_pending) {
        st_.stop_pending = 0;
        return;
    }
    // The run has played to its end. At the order's end the player returns to the first entry and
    // plays again only with repeat. Otherwise the next entry, which may start a run of other
    // tracks, is played through a posted PLAY.
    st_.playing = 0;
    st_.tick_state = kTickWatchStopped;
    if (st_.run_end_entry == g_.order_count) {
        st_.current_entry = 1;
        st_.position = entryStart(1);
        if (st_.repeat) view_.postCommand(kIdPlay);
        else {
            order_run();
            update_status();  // stops at the first song
        }
    } else {
        st_.current_entry = st_.run_end_entry + 1;
        st_.position = entryStart(st_.current_entry);
        view_.postCommand(kIdPlay);
    }
}

// ---------------------------------------------------------------------------------------------
// Hold-to-seek

void Player::seekStart(bool forward) {
    // Starting a seek while playing stops the drive at the current position. The position then
    // moves by seek_step with the drive silent.
    if (!st_.disc_present) return;
    st_.seek_countdown = 0;
    if (st_.playing == 1 && !g_.paused && !st_.seeking && !st_.skip_hold) {
        st_.tick_state = kTickNothing;
        if (!takeDrivePosition() || cd_stop() != 0) return;
    }
    st_.seeking = 1;
    st_.seek_forward = forward ? 1 : 0;
    st_.seek_backward = forward ? 0 : 1;
    st_.skip_hold = 0;
    st_.skip_countdown = 0;
    // A second seek start, as when the direction changes, keeps the timer already running and its
    // tick count.
    if (st_.seek_timer_on) return;  // already stepping
    if (timers_.startTimer(kTimerSeek, kSeekTickMs)) {
        st_.seek_timer_on = 1;
        st_.seek_ticks = 0;
    } else {
        st_.seek_timer_on = 0;  // the 250 ms tick steps 3 seconds at a time
    }
}

// The timer is killed here, not in seek_step. If playing, seeking stays set until the tick
// countdown resumes play; otherwise the seek simply ends.
void Player::seekStop() {
    if (st_.seek_timer_on) {
        timers_.killTimer(kTimerSeek);
        st_.seek_timer_on = 0;
    }
    st_.seek_forward = st_.seek_backward = 0;
    if (st_.playing == 1 && !g_.paused && st_.seeking) st_.seek_countdown = 4;  // resumes 1 s later
    else st_.seeking = 0;
}

// Moves the position n seconds within the play order. Going back below 0 goes to the last second
// of the entry before, or stays at 0 on the first entry without repeat. Going forward to within
// one second of the end goes to the start of the next entry. Example: a 200-second track moves on
// once the position reaches 199 seconds.
void Player::seek_step(int n) {
    if (!st_.disc_present || g_.order_count < 1) return;
    int s = positionToSeconds(st_.position);
    if (st_.seek_backward) {
        s -= n;
        if (s < 0) {
            if (st_.current_entry == 1 && !st_.repeat) {
                s = 0;
            } else {
                st_.current_entry = st_.current_entry > 1 ? st_.current_entry - 1 : g_.order_count;
                s = std::max(0, trackSeconds(entryTrack(st_.current_entry)) - 1);
            }
        }
    } else if (st_.seek_forward) {
        s += n;
        if (s >= trackSeconds(entryTrack(st_.current_entry)) - 1) {
            if (st_.current_entry == g_.order_count) {
                st_.current_entry = 1;
                // Past the last entry without repeat, the seek ends stopped at the first entry;
                // with repeat it carries on from entry 1.
                if (!st_.repeat) {
                    // The end of the order: the player stops at the first song.
                    st_.playing = 0;
                    g_.paused = 0;
                    st_.tick_state = kTickWatchStopped;
                    st_.skip_hold = st_.seeking = st_.seek_forward = st_.seek_backward = 0;
                    st_.seek_countdown = 0;
                }
            } else {
                ++st_.current_entry;
            }
            s = 0;
        }
    } else {
        return;
    }
    // The new position is built from the entry's track and the seconds as minutes and seconds,
    // with frames 0.
    st_.position = makePosition(entryTrack(st_.current_entry), s / 60, s % 60);
    order_run();
    update_status();
}

// A press on a disabled button only takes the focus back. Only FF and REW act on press; the others
// act through command.
void Player::buttonPressed(int id) {
    if (!buttonLive(id)) {
        st_.refocus = 1;
        return;
    }
    if (st_.ab_playing) return;
    if (id == kIdFastForward) seekStart(true);
    else if (id == kIdRewind) seekStart(false);
}

void Player::buttonReleased(int id) {
    st_.refocus = 1;
    if (!buttonLive(id) || st_.ab_playing) return;
    if (id == kIdFastForward || id == kIdRewind) seekStop();
}

// EJECT depends on the drive's capability; every other button needs a disc.
bool Player::buttonLive(int id) const { return id == kIdEject ? g_.can_eject != 0 : st_.disc_present != 0; }

// ---------------------------------------------------------------------------------------------
// A-B repeat

void Player::refresh_position() {
    // Used by the timer during the A-B span, when update_status is not running; only the position
    // caption and the lyric follow the drive.
    const Position p = cd_get_position();
    if (p == -1) return;
    showPositionCaption(p);
    view_.lyricUpdate(p);
}

// Called once per step, with ab_step set by keyUp: 0 begins, 1 takes point A, 2 takes point B and
// starts the span, 3 ends it.
void Player::ab_repeat() {
    if (!st_.disc_present) return;
    // While following play the point is the drive's position; otherwise, when stopped or paused,
    // it is the stored position.
    auto pointNow = [&]() -> Position { return st_.tick_state == kTickFollowPlay ? cd_get_position() : st_.position; };
    switch (st_.ab_step) {
    case 0:
        st_.ab_mode = 1;
        st_.ab_running = 0;
        st_.ab_paused = 0;
        st_.ab_pause_once = 0;
        view_.setWindowCaption("ﾘﾋﾟｰﾄ開始点を指定して下さい");
        break;
    case 1: {
        const Position p = pointNow();
        if (p == -1) return;
        st_.ab_start = p;
        view_.setWindowCaption("ﾘﾋﾟｰﾄ終了点を指定して下さい");
        break;
    }
    case 2: {
        const Position p = pointNow();
        if (p == -1) return;
        st_.ab_end = p;
        st_.ab_saved_selection = static_cast<std::int16_t>(view_.selectedSong());
        const char* refusal = nullptr;
        // A and B must be in the same song, at different seconds, with B after A; otherwise the
        // setup is abandoned and the title comes back.
        if (positionTrack(st_.ab_start) != positionTrack(st_.ab_end))
            refusal = "ﾘﾋﾟｰﾄ開始の曲と、終了の曲が、異なっています。\n最初から、やりなおして下さい。";
        else if (positionToSeconds(st_.ab_start) == positionToSeconds(st_.ab_end))
            refusal = "ﾘﾋﾟｰﾄ終了点が、開始点と同じです。\n最初から、やりなおして下さい。";
        else if (positionToSeconds(st_.ab_end) < positionToSeconds(st_.ab_start))
            refusal = "ﾘﾋﾟｰﾄ終了点が、開始点より前になっています。\n最初から、やりなおして下さい。";
        if (refusal) {
            view_.message(refusal, MessageIcon::Information);
            show_title();
            st_.ab_mode = 0;
            return;
        }
        view_.setWindowCaption("ﾘﾋﾟｰﾄ再生中");
        st_.ab_playing = 1;
        st_.ab_pause_once = 0;
        if (st_.playing == 1 && !g_.paused) {
            // The pause's stop notification starts the span.
            view_.postCommand(kIdPause);
        } else {
            // Stopped or paused, the drive is already silent, so the span plays at once;
            // ab_pause_once is set so that no PAUSE command passes the A-B filter.
            st_.ab_pause_once = 1;
            st_.ab_from = st_.ab_start;
            if (cd_play_ab() != 0) {
                st_.ab_playing = 0;
                st_.ab_mode = 0;
            }
        }
        break;
    }
    case 3:
        // If paused, the drive is already stopped. A failed stop has ended in cd_fault, which
        // closes the window, so the captions are not restored.
        st_.ab_playing = 0;
        st_.ab_mode = 0;
        st_.ab_running = 0;
        if (!st_.ab_paused && cd_stop() != 0) return;
        show_title();
        showPositionCaption(st_.position);
        view_.lyricUpdate(st_.position);
        break;
    default: break;
    }
}

// While paused, both keys resume from the point where the pause was made. Only the down key
// pauses, which stores the drive's position as the resume point.
void Player::abPauseOrResume(bool resumeOnly) {
    if (st_.ab_paused) {
        st_.ab_paused = 0;
        cd_play_ab();
        return;
    }
    if (resumeOnly) return;
    const Position p = cd_get_position();
    if (p == -1) return;
    st_.ab_running = 0;
    st_.ab_paused = 1;
    st_.ab_from = p;
    cd_stop();
}

// ---------------------------------------------------------------------------------------------
// Keyboard control

void Player::keyDown(int key, bool /*ctrl*/) {
    // key_busy stops a key's handling from being re-entered while a command it runs is still in
    // progress.
    if (!st_.keyboard || st_.key_busy) return;
    if (st_.ab_playing) return;  // only key-up keys act during the span
    st_.key_busy = 1;
    // Auto-repeated key-downs of a held arrow do nothing; only the first starts the seek, and the
    // key that started it is remembered.
    if ((key == vk::kLeft || key == vk::kNumpad4) && !st_.arrow_held) {
        st_.arrow_held = 1;
        st_.arrow_key = vk::kLeft;
        seekStart(false);
    } else if ((key == vk::kRight || key == vk::kNumpad6) && !st_.arrow_held) {
        st_.arrow_held = 1;
        st_.arrow_key = vk::kRight;
        seekStart(true);
    }
    st_.key_busy = 0;
}

void Player::keyUp(int key, bool ctrl) {
    if (!st_.keyboard || st_.key_busy) return;
    // During the span only Escape, R and the up and down keys act.
    if (st_.ab_playing && key != vk::kEscape && key != vk::kUp && key != vk::kDown && key != vk::kR &&
        key != vk::kNumpad2 && key != vk::kNumpad8)
        return;
    st_.key_busy = 1;
    switch (key) {
    case vk::kLeft:
    case vk::kNumpad4:
        // Only the arrow that started the seek ends it.
        if (st_.arrow_held && st_.arrow_key == vk::kLeft) {
            st_.arrow_held = 0;
            seekStop();
        }
        break;
    case vk::kRight:
    case vk::kNumpad6:
        if (st_.arrow_held && st_.arrow_key == vk::kRight) {
            st_.arrow_held = 0;
            seekStop();
        }
        break;
    case vk::kSpace: keyCommand(kIdStop); break;
    case vk::kUp:
    case vk::kNumpad8:
        if (st_.ab_playing) abPauseOrResume(true);
        else keyCommand(kIdPlay);
        break;
    case vk::kDown:
    case vk::kNumpad2:
        if (st_.ab_playing) abPauseOrResume(false);
        else keyCommand(kIdPause);
        break;
    case vk::kPageUp:
        // keyboard_family swaps the meaning of Page Up and Page Down. With Ctrl they skip songs,
        // without Ctrl they change the volume of both channels.
        if (g_.keyboard_family == 0) keyCommand(ctrl ? kIdSkipForward : kVolumeBothUp);
        else keyCommand(ctrl ? kIdSkipBack : kVolumeBothDown);
        break;
    case vk::kPageDown:
        if (g_.keyboard_family == 0) keyCommand(ctrl ? kIdSkipBack : kVolumeBothDown);
        else keyCommand(ctrl ? kIdSkipForward : kVolumeBothUp);
        break;
    case vk::kE:
        if (ctrl) keyCommand(kIdEject);
        break;
    case vk::kR:
        // Ctrl+R begins the A-B setup; each plain R afterwards moves on one step, up to ending the
        // span.
        if (ctrl) {
            if (st_.ab_mode == 0) {
                st_.ab_mode = 1;
                st_.ab_step = 0;
                ab_repeat();
            }
        } else if (st_.ab_mode == 1 && st_.ab_step < 3) {
            ++st_.ab_step;
            ab_repeat();
        }
        break;
    case vk::kEscape:
        // Escape moves on one step. If that reaches step 3, the span ends; if it comes earlier,
        // during the setup of A or B, the setup is dropped and the title restored.
        if (st_.ab_mode == 1) {
            ++st_.ab_step;
            if (st_.ab_step == 3) {
                ab_repeat();
            } else {
                st_.ab_mode = 0;
                show_title();
            }
        }
        break;
    default: break;
    }
    st_.key_busy = 0;
}

// ---------------------------------------------------------------------------------------------
// Menus, closing and shut-down

Player::MenuState Player::menuState(int id) const {
    // The menu items that work on the disc's file need a working folder and a disc. The lyric
    // editor and the colour window cannot be opened twice. The volume items depend on the chosen
    // device.
    MenuState s;
    const bool wd = g_.workdir_valid != 0, disc = st_.disc_present != 0;
    switch (id) {
    case kMenuTitle:
    case kMenuSongNames:
    case kMenuPlayOrder:
    case kMenuLyricFont:
    case kMenuLyricCopy:
    case kMenuLyricTiming: s.enabled = wd && disc; break;
    case kMenuLyricEdit: s.enabled = wd && disc && !g_.editor_open; break;
    case kMenuLyricColor: s.enabled = wd && disc && !g_.color_window_open; break;
    case kMenuShowLyrics:
        s.enabled = wd;
        s.checked = st_.dispsong;
        break;
    case kMenuSaveOnExit:
        s.enabled = wd;
        s.checked = st_.save;
        break;
    case kMenuDeleteLyricPlace:
    case kMenuCaptionFont: s.enabled = wd; break;
    case kMenuSaveLyricPlace: s.enabled = wd && st_.dispsong; break;
    case kMenuCaptionColor: s.enabled = wd && !g_.color_window_open; break;
    case kMenuVolumeDevice: s.enabled = volume_.count() > 0; break;
    case kMenuShowVolume:
        s.enabled = volume_.hasVolume();
        s.checked = st_.dispvol;
        break;
    case kMenuExchange:
        s.enabled = volume_.hasVolume() && volume_.stereo();
        s.checked = st_.exchange;
        break;
    case kMenuRepeat: s.checked = st_.repeat; break;
    case kMenuKeyboard: s.checked = st_.keyboard; break;
    default: break;
    }
    return s;
}

// After a device failure the window closes without asking. During A-B repeat it refuses to close.
// With the lyric editor open, the user decides.
bool Player::queryClose() {
    if (st_.device_fault) return true;
    if (st_.ab_mode == 1) {
        view_.message("A-Bﾘﾋﾟｰﾄの処理中は終了できません", MessageIcon::Information);
        return false;
    }
    if (g_.editor_open)
        return view_.message("歌詞編集中です。終了してもよろしいですか？", MessageIcon::Question,
                             MessageButtons::YesNo) == MessageAnswer::Yes;
    return true;
}

// The stop waits for the drive, with a stop marked pending, before the close, so no notification
// is left to act on a closed device. The options and the window's place are saved only if saving
// on exit is on.
void Player::destroy(int left, int top) {
    if (g_.device_open) {
        if (st_.playing == 1 && !g_.paused) {
            st_.tick_state = kTickNothing;
            st_.stop_pending = 1;
            mci::GenericParms stopParms;
            setup_.mci->sendCommand(g_.device_id, mci::MCI_STOP, mci::MCI_WAIT, stopParms);
        }
        mci::GenericParms closeParms;
        setup_.mci->sendCommand(g_.device_id, mci::MCI_CLOSE, 0, closeParms);
        g_.device_open = 0;
    }
    if (g_.workdir_valid && st_.save && setup_.settings)
        setup_.settings->writeInts({{"repeat", st_.repeat},
                                    {"dispsong", st_.dispsong},
                                    {"dispvol", st_.dispvol},
                                    {"exchange", st_.exchange},
                                    {"keyboard", st_.keyboard},
                                    {"left", left},
                                    {"top", top}});
    if (st_.seek_timer_on) {
        timers_.killTimer(kTimerSeek);
        st_.seek_timer_on = 0;
    }
    // The tick timer is killed last and the state set to nothing, so no tick runs on the closed
    // device.
    timers_.killTimer(kTimerTick);
    st_.tick_state = kTickNothing;
}

}  // namespace zelcdn
