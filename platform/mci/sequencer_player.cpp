/*
 * Plays a parsed Standard MIDI File through a MIDI output, paced by a periodic timer, and keeps
 * the state Closed, Stopped, Playing or Paused together with the error of the last command. open()
 * parses the file into song_. play() opens the output if needed, arms the NotifyLine, sends the
 * events already due and starts the timer. Each tick() then sends the events from next_ on and
 * sets ended_ when the song is over. The controlling thread sees that end only through refresh(),
 * which commands and queries call first. NotifyLine holds the one pending notification, so that
 * either thread resolves it at most once.
 */
#include "platform/mci/sequencer_player.h"

#include "platform/files/files.h"
#include "platform/midi/devices.h"
#include "platform/text/cp932.h"
#include "platform/timer/thread_timer.h"

#include <algorithm>
#include <utility>

namespace platform::mci {

// The old target is swapped out under the lock but notified after the lock is released, so the
// sink runs without the mutex held; it is superseded with its own device id.
void SequencerPlayer::NotifyLine::arm(NotifyTarget target, DeviceId id) {
    NotifyTarget superseded;
    DeviceId supersededId = 0;
    {
        std::lock_guard lock(mutex_);
        superseded = std::exchange(target_, std::move(target));
        supersededId = std::exchange(id_, id);
    }
    if (superseded) superseded->notify({supersededId, MCI_NOTIFY_SUPERSEDED});
}

void SequencerPlayer::NotifyLine::resolve(std::uint32_t result) {
    NotifyTarget target;
    DeviceId id = 0;
    {
        std::lock_guard lock(mutex_);
        // Leaving null behind means that whichever thread resolves first posts, and a later
        // resolve finds nothing.
        target = std::exchange(target_, nullptr);
        id = id_;
    }
    if (target) target->notify({id, result});
}

SequencerPlayer::SequencerPlayer(SequencerSetup setup) : setup_(std::move(setup)) {
    // Defaults are filled here so later code never checks for a missing opener or timer.
    if (!setup_.openOutput) setup_.openOutput = [] { return midi::openOutput(midi::kMidiMapper); };
    if (!setup_.timer) setup_.timer = std::make_shared<timer::ThreadTimer>();
    // The period is clamped into the timer's range, and tick() computes time from the same clamped
    // value.
    setup_.periodMs = std::clamp(setup_.periodMs, timer::kMinPeriodMs, timer::kMaxPeriodMs);
}

// close() halts the timer before the members go, so no tick() runs on a destroyed player.
SequencerPlayer::~SequencerPlayer() { close(); }

// Read only by the next play's arm; a notification already pending keeps the target it was armed
// with.
void SequencerPlayer::setNotifyTarget(NotifyTarget target, DeviceId id) {
    target_ = std::move(target);
    deviceId_ = id;
}

// Every command returns through succeed or failWith, so error() and errorText() always describe
// the last command.
MciError SequencerPlayer::succeed() {
    error_ = 0;
    errorText_.clear();
    return 0;
}

MciError SequencerPlayer::failWith(MciError error, std::string text) {
    error_ = error;
    errorText_ = std::move(text);
    return error;
}

MciError SequencerPlayer::open() {
    // Closing first aborts any pending notification. Because state_ is set to Stopped only at the
    // end, a failed open leaves the player Closed.
    close();
    const std::string name = text::pathForDisplay(fileName_);
    auto bytes = files::readWholeFile(fileName_, kMaxSmfBytes);
    if (!bytes) {
        if (bytes.error().kind == files::FileError::Kind::NotFound)
            return failWith(kSequencerFileNotFound, "The MIDI file \"" + name + "\" cannot be found.");
        if (bytes.error().kind == files::FileError::Kind::TooLarge)
            return failWith(kSequencerInvalidFile, "The MIDI file \"" + name + "\" is too large to play.");
        return failWith(kSequencerFileRead, "The MIDI file \"" + name + "\" cannot be read: " + bytes.error().message);
    }
    auto song = parseStandardMidiFile(*bytes);
    if (!song)
        return failWith(kSequencerInvalidFile, "The file \"" + name + "\" is not a Standard MIDI File that can be played (byte " +
                                                   std::to_string(song.error().offset) + ": " + song.error().message + ").");
    // A new song starts at position 0 with nothing sent.
    song_ = std::move(*song);
    next_ = 0;
    baseUs_ = 0;
    positionUs_ = 0;
    ended_ = false;
    state_ = State::Stopped;
    return succeed();
}

void SequencerPlayer::refresh() {
    // ended_ is written by the timer thread. Halting here turns a finished run into Stopped before
    // any answer is given.
    if (state_ == State::Playing && ended_.load()) {
        haltTimer();
        state_ = State::Stopped;
    }
}

void SequencerPlayer::haltTimer() { setup_.timer->stop(); }

MciError SequencerPlayer::play() {
    if (state_ == State::Closed) return failWith(MCIERR_INVALID_DEVICE_ID, "No MIDI file is open.");
    refresh();
    // A play while playing renews only the notification: the old one is superseded, and with
    // notify off the pending one is resolved as superseded too.
    if (state_ == State::Playing) {
        if (notify_) line_.arm(target_, deviceId_);
        else line_.resolve(MCI_NOTIFY_SUPERSEDED);
        return succeed();
    }
    // The output is opened once per open; close() drops it.
    if (!out_) {
        auto out = setup_.openOutput();
        if (!out) return failWith(kSequencerNoMidiOutput, "The MIDI output cannot be opened: " + out.error().message);
        out_ = std::move(*out);
    }
    if (notify_) line_.arm(target_, deviceId_);
    else line_.resolve(MCI_NOTIFY_SUPERSEDED);

    // When every event is sent and the position is at the length, play restarts from 0 instead of
    // ending at once.
    if (next_ >= song_->events.size() && positionUs_.load() >= song_->lengthUs) {
        next_ = 0;  // at the end: from the start
        positionUs_ = 0;
    }
    baseUs_ = positionUs_.load();
    ended_ = false;
    // Sends the events at or before the start position right away; for a play from 0, the events
    // at time 0 go out before the first tick.
    sendDue(baseUs_);
    // A song with nothing left to play ends without starting the timer, and the success notice is
    // posted from this thread.
    if (next_ >= song_->events.size() && baseUs_ >= song_->lengthUs) {
        positionUs_ = song_->lengthUs;
        state_ = State::Stopped;
        line_.resolve(MCI_NOTIFY_SUCCESSFUL);
        return succeed();
    }
    state_ = State::Playing;
    if (!setup_.timer->start(setup_.periodMs, [this](const timer::Tick& t) { tick(t); })) {
        // Stops any notes that sendDue already started before the failed start.
        silence();
        state_ = State::Stopped;
        line_.resolve(MCI_NOTIFY_FAILURE);
        return failWith(kSequencerTimer, "The sequencer's timer cannot be started.");
    }
    return succeed();
}

void SequencerPlayer::tick(const timer::Tick& t) {
    // Time is counted from the start of this run; tick 500 at a 1 ms period with a base of 2 s
    // gives 2,500,000 µs.
    const std::int64_t nowUs = baseUs_ + static_cast<std::int64_t>(t.number) * setup_.periodMs * 1000;
    sendDue(nowUs);
    // The position is capped at the length, so positionMs() never exceeds lengthMs().
    positionUs_ = std::min(nowUs, song_->lengthUs);
    if (next_ >= song_->events.size() && nowUs >= song_->lengthUs) {
        ended_ = true;  // before the notice, so that its receiver finds the mode stopped
        setup_.timer->stop();
        line_.resolve(MCI_NOTIFY_SUCCESSFUL);
    }
}

void SequencerPlayer::sendDue(std::int64_t nowUs) {
    const auto& events = song_->events;
    while (next_ < events.size() && events[next_].timeUs <= nowUs) {
        send(song_->message(events[next_]));
        ++next_;
    }
}

void SequencerPlayer::send(std::span<const std::uint8_t> m) {
    // A system exclusive message goes out whole and is not tracked.
    if (m.empty() || !out_) return;
    if (m[0] == 0xF0) {
        out_->longMessage(m);
        return;
    }
    const int channel = m[0] & 0x0F;
    const int kind = m[0] & 0xF0;
    // Missing data bytes read as 0, so a two-byte program change is sent with d2 = 0.
    const std::uint8_t d1 = m.size() > 1 ? m[1] : 0;
    const std::uint8_t d2 = m.size() > 2 ? m[2] : 0;
    // A note-on with velocity 0 counts as a note-off, so 0x93 0x3C 0x00 clears note 60 on channel
    // 3. Controller 64 at 64 or more counts as the hold pedal down.
    if (kind == 0x90 && d2 != 0) sounding_[static_cast<std::size_t>(channel)].set(d1);
    else if (kind == 0x80 || kind == 0x90) sounding_[static_cast<std::size_t>(channel)].reset(d1);
    else if (kind == 0xB0 && d1 == 64) holding_.set(static_cast<std::size_t>(channel), d2 >= 64);
    out_->shortMessage(m[0], d1, d2);
}

// Sends a note-off for each tracked note and lifts each held pedal, then clears the tracking so
// the next run starts empty.
void SequencerPlayer::silence() {
    if (!out_) return;
    for (std::size_t channel = 0; channel < 16; ++channel) {
        for (std::size_t note = 0; note < 128; ++note)
            if (sounding_[channel].test(note)) out_->noteOff(static_cast<int>(channel), static_cast<int>(note));
        if (holding_.test(channel)) out_->controlChange(static_cast<int>(channel), 64, 0);
        sounding_[channel].reset();
    }
    holding_.reset();
}

MciError SequencerPlayer::pause() {
    if (state_ == State::Closed) return failWith(MCIERR_INVALID_DEVICE_ID, "No MIDI file is open.");
    refresh();
    if (state_ == State::Playing) {
        haltTimer();
        silence();
        state_ = State::Paused;
        // The position and next_ are kept, so resume() plays on from here.
        line_.resolve(MCI_NOTIFY_ABORTED);
    }
    return succeed();
}

MciError SequencerPlayer::resume() {
    if (state_ == State::Closed) return failWith(MCIERR_INVALID_DEVICE_ID, "No MIDI file is open.");
    refresh();
    // Going through play() arms a notification again according to notify_.
    if (state_ == State::Paused) return play();
    return succeed();
}

MciError SequencerPlayer::stop() {
    if (state_ == State::Closed) return failWith(MCIERR_INVALID_DEVICE_ID, "No MIDI file is open.");
    refresh();
    // Stop on a stopped player changes nothing and still succeeds; the position is kept for the
    // next play.
    if (state_ == State::Playing || state_ == State::Paused) {
        haltTimer();
        silence();
        state_ = State::Stopped;
        line_.resolve(MCI_NOTIFY_ABORTED);
    }
    return succeed();
}

MciError SequencerPlayer::close() {
    if (state_ != State::Closed) {
        haltTimer();
        silence();
        line_.resolve(MCI_NOTIFY_ABORTED);
        // The output is released only after silence(), so its note-offs still reach it.
        out_.reset();
        song_.reset();
        state_ = State::Closed;
        next_ = 0;
        positionUs_ = 0;
        ended_ = false;
    }
    return succeed();
}

std::uint32_t SequencerPlayer::mode() {
    refresh();
    switch (state_) {
    case State::Closed: return MCI_MODE_NOT_READY;
    case State::Stopped: return MCI_MODE_STOP;
    case State::Playing: return MCI_MODE_PLAY;
    case State::Paused: return MCI_MODE_PAUSE;
    }
    // Reached only for a value outside the four enumerators.
    return MCI_MODE_NOT_READY;
}

std::uint32_t SequencerPlayer::lengthMs() const {
    // Integer division truncates, so a length of 1999 µs reports 1 ms.
    return song_ ? static_cast<std::uint32_t>(song_->lengthUs / 1000) : 0;
}

std::uint32_t SequencerPlayer::positionMs() {
    refresh();
    return song_ ? static_cast<std::uint32_t>(positionUs_.load() / 1000) : 0;
}

}  // namespace platform::mci
