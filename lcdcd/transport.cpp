// The main form's transport: every device command goes through cdSendString; the status tick
// follows the drive and applies the play mode's rule; opening a disc, eject and removal.
#include "lcdcd/deck.h"

#include "lcdcd/play_rules.h"
#include "platform/mci/mci_types.h"

#include <algorithm>
#include <cstdio>

namespace qxcd {

namespace {

// The status poll runs every 300 ms. After a seek or play the poll waits 1400 ms for the drive to
// settle, or 1000 ms after an automatic start. A failed or interrupted open is retried every 1500
// ms.
constexpr int kStatusMs = 300;
constexpr int kSettleMs = 1400;
constexpr int kAutoPlaySettleMs = 1000;
constexpr int kRetryMs = 1500;

// The first two characters as a number, when the text begins with a digit.
std::optional<int> leadingNumber(std::string_view text) {
    // Reads at most two digits: "05:04" gives 5, "7:30" gives 7, "123" gives 12. An empty string
    // or one starting with a non-digit gives nullopt, which the callers turn into 0.
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    int v = text[0] - '0';
    if (text.size() > 1 && text[1] >= '0' && text[1] <= '9') v = v * 10 + (text[1] - '0');
    return v;
}

}  // namespace

std::string Deck::currentTrack() const {
    // The clamps keep the table lookup in bounds even when Cur_Pos or Cur_List hold an odd value.
    // The result is the track number stored for the current entry of the current list, as text.
    const auto pos = static_cast<std::size_t>(std::clamp<int>(st_.Cur_Pos, 0, kMaxTracks));
    const auto list = static_cast<std::size_t>(std::clamp<int>(st_.Cur_List, 0, 2));
    return std::to_string(st_.List_Track[pos][list]);
}

std::uint32_t Deck::cdSendString(const std::string& command, std::string& answer) {
    // Seek and play commands sent while a disc is loaded pause the status poll and start the
    // settle timer. seekTimerTick later turns polling back on. With Disc_In 0, as in the reset
    // sequence, the timers are left alone.
    const std::string_view verb = std::string_view(command).substr(0, 4);
    if ((verb == "seek" || verb == "play") && st_.Disc_In == 1) {
        st_.Poll_On = 0;
        timers_->stopTimer(TimerId::StatusUP);
        timers_->startTimer(TimerId::SeekTimer, kSettleMs);
    }
    answer.clear();
    // With no sender every command fails with a hardware error and an empty answer. cdOpenWait
    // then takes its failure path.
    if (!send_) return platform::mci::MCIERR_HARDWARE;
    const std::uint32_t code = send_(command, answer);
    // The answer is cut at the first NUL, so comparisons such as mode == "playing" see only the
    // text before it.
    answer = answer.substr(0, answer.find('\0'));
    return code;
}

std::uint32_t Deck::cdOpen() {
    printMode("OPEN Wait");
    std::string a;
    return cdSendString("open cdaudio", a);
}

std::uint32_t Deck::cdClose() {
    printMode("CLOSE Wait");
    std::string a;
    return cdSendString("close cdaudio wait", a);
}

std::uint32_t Deck::cdEject() {
    printMode("EJECT");
    std::string a;
    std::uint32_t code = cdSendString("set cdaudio door open", a);
    // The eject follows the close; the device layer does not open a closed device for a
    // command by itself, so the door gets a device of its own for the moment.
    if (code == platform::mci::MCIERR_INVALID_DEVICE_NAME && cdSendString("open cdaudio", a) == 0) {
        code = cdSendString("set cdaudio door open", a);
        cdSendString("close cdaudio wait", a);
    }
    return code;
}

std::uint32_t Deck::cdPlay() {
    // Plays only from the stopped state; while paused or playing it sends nothing and returns 0.
    // This is why resetSequence and the callers zero Play_State before calling it.
    if (st_.Play_State != 0) return 0;
    std::string a;
    const std::uint32_t code = cdSendString("play cdaudio from " + currentTrack() + ":00:00:00", a);
    printMode("PLAY");
    st_.Play_State = 2;
    return code;
}

std::uint32_t Deck::cdStop() {
    std::string a;
    cdSendString("stop cdaudio", a);
    printMode("STOP");
    // After the stop the head goes back to the start of the current entry, so Stop leaves the
    // readouts at 00:00. The returned code is the seek's.
    const std::uint32_t code = cdSendString("seek cdaudio to " + currentTrack(), a);
    st_.Play_State = 0;
    return code;
}

std::uint32_t Deck::cdPause() {
    // While stopped, Pause only releases its own key (code 15) and sends nothing.
    if (st_.Play_State == 0) {
        keys_.buttonsValue(st_, {0, 0, 0, 15, 0, 0});
        return 0;
    }
    std::string mode, a;
    std::uint32_t code = cdSendString("status cdaudio mode", mode);
    // A pause is a real stop with Play_State 1. Resuming sends a bare "play cdaudio", which
    // continues from wherever the stop left the head. Any other mode only returns the status
    // query's code.
    if (mode == "playing") {
        keys_.buttonsValue(st_, {0, 0, 0, 11, 0, 0});
        code = cdSendString("stop cdaudio", a);
        if (code == 0) {
            st_.Play_State = 1;
            printMode("PAUSE");
        }
    } else if (mode == "stopped") {
        keys_.buttonsValue(st_, {0, 0, 0, 15, 0, 0});
        code = cdSendString("play cdaudio", a);
        if (code == 0) {
            st_.Play_State = 2;
            printMode("PLAY");
        }
    }
    return code;
}

std::uint32_t Deck::cdPrev() {
    // Entries count from 1, so Prev on the first entry sends nothing and returns 0.
    if (st_.Cur_Pos < 2) return 0;
    return skip(-1, "SEEK PREV");
}

std::uint32_t Deck::cdNext() {
    // Next on the last entry of the current list sends nothing.
    if (st_.Cur_Pos >= st_.List_Count[static_cast<std::size_t>(std::clamp<int>(st_.Cur_List, 0, 2))]) return 0;
    return skip(1, "SEEK NEXT");
}

std::uint32_t Deck::skip(int delta, const char* caption) {
    printMode(caption);
    buttons_.off(st_, st_.Cur_Pos);
    // Cur_Pos moves before any command, so currentTrack below already names the new entry.
    st_.Cur_Pos = static_cast<std::int16_t>(st_.Cur_Pos + delta);
    std::string mode, a;
    cdSendString("status cdaudio mode", mode);
    std::uint32_t code;
    std::string shown;
    // While playing, the seek sets the settle timer and the play starts the new entry. Play_State
    // stays 0 here until a later status tick reads "playing".
    if (mode == "playing") {
        cdSendString("seek cdaudio to " + currentTrack(), a);
        st_.Play_State = 0;
        code = cdSendString("play cdaudio from " + currentTrack() + ":00:00:00", a);
        shown = "PLAY";
    } else {
        code = cdSendString("seek cdaudio to " + currentTrack(), a);
        // When not playing only the head moves, and the caption keeps showing a pause if one was
        // in force.
        shown = st_.Play_State == 1 ? "PAUSE" : "STOP";
    }
    printMode(shown);
    buttons_.on(st_, st_.Cur_Pos);
    refreshButtons();
    printTitleIndex(std::stoi(currentTrack()));
    return code;
}

// Play_State is zeroed before each step so that cdPlay really sends. The sequence is play from the
// current entry, stop with a seek back, then close the device.
void Deck::resetSequence() {
    st_.Play_State = 0;
    cdPlay();
    st_.Play_State = 0;
    cdStop();
    st_.Play_State = 0;
    cdClose();
    st_.Play_State = 0;
}

void Deck::cdOpenWait() {
    // Each failure arms the one-shot PowerSw timer. Its tick calls cdOpenWait again 1500 ms later,
    // so retries go on until a disc reads. The clock is drawn only when the open or the status
    // query failed.
    const auto fail = [&](bool clock) {
        if (clock) printClock();
        timers_->startTimer(TimerId::PowerSw, kRetryMs);
    };
    // A failed open prints UNSUCCESS after the reset, so it stays the last caption, which is the
    // case with no drive.
    if (cdOpen() != 0) {
        resetSequence();
        printMode("UNSUCCESS");
        fail(true);
        return;
    }
    std::string answer;
    cdSendString("status cdaudio mode", answer);
    // With the door open or the drive not ready, UNSUCCESS comes first and the reset follows. The
    // caption therefore ends on "CLOSE Wait".
    if (answer == "not ready" || answer == "open") {
        printMode("UNSUCCESS");
        resetSequence();
        fail(true);
        return;
    }
    cdSendString("set cdaudio time format tmsf", answer);
    cdSendString("status cdaudio number of tracks", answer);
    // Only a track count the tables can hold; "0" (or a garbled answer) is no disc.
    const int tracks = leadingNumber(answer).value_or(0);
    // The count is capped at kMaxTracks, so the length loop and the track tables stay in range.
    st_.List_Count[0] = static_cast<std::int16_t>(std::min(tracks, kMaxTracks));
    st_.Play_State = 0;
    // This seek is sent while Disc_In is still 0, so it starts no settle timer.
    const std::uint32_t seek = cdSendString("seek cdaudio to 1", answer);
    // Either a failed seek or a count below 1 ends the load without the clock.
    if (seek != 0 || st_.List_Count[0] < 1) {
        resetSequence();
        printMode("UNSUCCESS");
        fail(false);
        return;
    }
    printMode("SUCCESS");
    readouts_.forget();
    // The disc's state is reset to the normal play mode, list 0 and entry 1 before the lengths and
    // file data are read.
    st_.Disc_In = 1;
    st_.Play_State = 0;
    st_.Play_Mode = 1;
    st_.Cur_List = 0;
    st_.Lamp_Pos = 0;
    st_.Cur_Pos = 1;
    st_.Stop_Flag = 0;
    lamps_.clearBusy();
    keys_.setPressed(Key::PowerSw, true);

    cdSendString("status cdaudio mode", answer);
    cdSendString("status cdaudio length", st_.Disc_Len);
    // Track_Len is indexed from 1, one answer per track, as "status cdaudio length track n".
    for (int n = 1; n <= st_.List_Count[0]; ++n)
        cdSendString("status cdaudio length track " + std::to_string(n), st_.Track_Len[static_cast<std::size_t>(n)]);

    // The disc key is found first because titles, modes, programmes and fonts are all read under
    // it. commit then saves the file once.
    getDiscKey(*file_, st_);
    readTitles(*file_, st_);
    readDiscMode(*file_, st_, settings_);
    readPrograms(*file_, st_, 1);
    readPrograms(*file_, st_, 2);
    commit();
    // Code 3 enables Prev, Next, Stop and Eject. Code 15 enables Play and Pause and releases them.
    keys_.buttonsValue(st_, {3, 3, 15, 15, 3, 3});
    keys_.pressMode(Key::Norm);
    keys_.buttonsValue2(st_, true);
    keys_.buttonsValue3(true);
    keys_.setPressed(Key::P1, false);
    keys_.setPressed(Key::P2, false);
    view_->showKeys(keys_);
    chooseVolumeDevice();
    readouts_.printTotal(st_);
    readouts_.printTime(st_);
    printMode("STOP");
    lamps_.printIndi(st_, kLamps - 1, false);
    lamps_.printIndi(st_, 0, false);
    buttons_.captions(st_, 0);
    refreshButtons();

    // A PSTYLE32 of 255 means the disc has no style of its own; any lower value replaces STYLE32.
    if (settings_.PSTYLE32 < 255) settings_.STYLE32 = settings_.PSTYLE32;
    if (view_->normalState()) {
        if (settings_.PSTYLE32 != 255) showStyleKeys();
        setLayout();
    }

    readFonts(*file_, st_, settings_.fonts);
    printTitle();
    printTitleIndex(1);
    keys_.setEnabled(Key::Option, true);
    // A stored play mode is applied as if its key were clicked: 1 gives Repeat All, 2 gives
    // Random.
    if (settings_.PLAYMODE == 1 || settings_.PLAYMODE == 2) runKey(settings_.PLAYMODE == 1 ? Key::ReA : Key::Ran);
    if (settings_.PROGMODE == 1 || settings_.PROGMODE == 2) {
        const int p = settings_.PROGMODE;
        // A stored programme is applied only when its list has entries and the other programme is
        // not in force.
        if (st_.List_Count[static_cast<std::size_t>(p)] >= 1 && !st_.programmeInForce(p)) runKey(p == 1 ? Key::P1 : Key::P2);
    }
    // Without autoplay, polling starts at once unless a key run above left the settle timer going.
    // Autoplay clicks Play, then replaces the 1400 ms settle that the play command set with a 1000
    // ms one.
    if (settings_.AUTOPLAY != 1) {
        st_.Poll_On = timers_->timerRunning(TimerId::SeekTimer) ? 0 : -1;
        if (st_.Poll_On == -1) timers_->startTimer(TimerId::StatusUP, kStatusMs);
    } else {
        runKey(Key::Play);
        st_.Poll_On = 0;
        timers_->stopTimer(TimerId::StatusUP);
        timers_->startTimer(TimerId::SeekTimer, kAutoPlaySettleMs);
    }
    view_->showKeys(keys_);
}

void Deck::runKey(Key key) {
    // As if the key had been clicked: a check key is pressed first.
    if (keyInfo(key).check) keys_.setPressed(key, true);
    toolbarClick(key, true);
}

void Deck::timerTick(TimerId id) {
    switch (id) {
    case TimerId::StatusUP: statusTick(); break;
    case TimerId::SeekTimer: seekTimerTick(); break;
    case TimerId::PowerSw:
        // PowerSw is one-shot; cdOpenWait re-arms it only on failure.
        timers_->stopTimer(TimerId::PowerSw);
        cdOpenWait();
        break;
    }
}

void Deck::seekTimerTick() {
    timers_->stopTimer(TimerId::SeekTimer);
    st_.Poll_On = -1;
    timers_->startTimer(TimerId::StatusUP, kStatusMs);
}

void Deck::statusTick() {
    // Ticks during a settle are ignored. The timer stops for the duration of the tick, and the
    // last line restarts it only if nothing inside the tick sent a seek or play that switched
    // polling off.
    if (st_.Poll_On != -1) return;
    timers_->stopTimer(TimerId::StatusUP);
    bool jumped = false;
    const int prev = st_.Cur_Pos;
    std::string mode;
    // A failed query, "not ready" or "open" counts as the disc taken out.
    if (cdSendString("status cdaudio mode", mode) != 0 || mode == "not ready" || mode == "open") {
        tearDown(true);
        return;
    }
    if (mode == "paused") st_.Play_State = 1;
    else if (mode == "playing") st_.Play_State = 2;
    else if (mode == "seeking" || st_.Play_State != 1) st_.Play_State = 0;
    std::string position;
    if (cdSendString("status cdaudio position", position) == 0) {
        lastPosition_ = position;
        // In tmsf format the position starts with the track number, so head_ keeps the track under
        // the head, for example 5 from "05:02:06:00".
        if (const auto t = leadingNumber(position)) head_ = *t;
    }

    const PlayStep step = playRule(st_, head_, random_);
    st_.Cur_Pos = static_cast<std::int16_t>(step.curPos);
    const auto entryAtZero = [&] { return twoDigits(std::stoi(currentTrack())) + ":00:00:00"; };
    switch (step.action) {
    case PlayAction::Show: readouts_.printPosition(st_, lastPosition_); break;
    case PlayAction::Halt:
        cdStop();
        keys_.buttonsValue(st_, {0, 0, 15, 15, 3, 0});
        st_.Stop_Flag = -1;
        break;
    // A jump shows the new entry at 00:00 straight away. Lamps are not redrawn on this tick,
    // because lastPosition_ still belongs to the old track.
    case PlayAction::Jump:
        cdStop();
        readouts_.printPosition(st_, entryAtZero());
        jumped = true;
        cdPlay();
        break;
    case PlayAction::Mark: readouts_.printPosition(st_, entryAtZero()); break;
    }
    // The highlight and title index move only when the rule changed the entry.
    if (st_.Cur_Pos != prev) {
        buttons_.off(st_, prev);
        buttons_.on(st_, st_.Cur_Pos);
        refreshButtons();
        printTitleIndex(std::stoi(currentTrack()));
    }
    if (!jumped) {
        if (const auto lamp = timeIndi(st_, lastPosition_)) lamps_.printIndi(st_, *lamp);
    }
    view_->showKeys(keys_);
    if (st_.Poll_On == -1) timers_->startTimer(TimerId::StatusUP, kStatusMs);
}

void Deck::tearDown(bool removed) {
    // Only a removal closes the Options dialog.
    if (removed) view_->closeOptions();
    st_.Stop_Flag = 0;
    st_.Poll_On = 0;
    timers_->stopTimer(TimerId::StatusUP);
    readouts_.initDigits();
    // Code 2 disables Prev, Next, Stop and Eject, and 14 disables and releases Play and Pause.
    keys_.buttonsValue(st_, {2, 2, 14, 14, 2, 2});
    keys_.buttonsValue2(st_, false);
    keys_.buttonsValue3(false);
    keys_.setEnabled(Key::Option, false);
    buttons_.reset();
    refreshButtons();
    st_.Disc_Title.clear();
    for (auto& t : st_.Track_Title) t.clear();
    printTitle();
    printTitleIndex(1);
    cdStop();
    cdClose();
    // The door is opened only for a user's eject; a removal sweeps the lamps instead, ending with
    // lamp 0 lit.
    if (!removed) cdEject();
    else lamps_.sweep(st_, true);
    cdInit();
    // The stop above was sent with the disc still in; without a disc nothing settles.
    timers_->stopTimer(TimerId::SeekTimer);
    printProgramme("");
    keys_.setPressed(Key::P1, false);
    keys_.setPressed(Key::P2, false);
    view_->showKeys(keys_);
    timers_->startTimer(TimerId::PowerSw, kRetryMs);
}

void Deck::programmeKey(int p) {
    if (st_.Disc_In == 0) return;
    st_.Stop_Flag = -1;
    buttons_.off(st_, st_.Cur_Pos);
    st_.Cur_Pos = 1;
    const auto col = static_cast<std::size_t>(p);
    const int other = p == 1 ? 2 : 1;
    // A programme is chosen only while stopped, with entries, and when programmeInForce(p) is
    // false. Anything else, including pressing the key again while it is in force, returns to list
    // 0 and offers both programme keys where they have entries.
    if (st_.Play_State == 0 && st_.List_Count[col] >= 1 && !st_.programmeInForce(p)) {
        st_.Cur_List = static_cast<std::int16_t>(p);
        st_.List_Track[0][col] = 1;
        st_.List_Track[0][static_cast<std::size_t>(other)] = 0;
        keys_.setEnabled(other == 1 ? Key::P1 : Key::P2, false);
        printProgramme(p == 1 ? "PROGRAM-1" : "PROGRAM-2");
    } else {
        st_.Cur_List = 0;
        st_.List_Track[0][1] = 0;
        st_.List_Track[0][2] = 0;
        if (st_.List_Count[1] > 0) keys_.setEnabled(Key::P1, true);
        if (st_.List_Count[2] > 0) keys_.setEnabled(Key::P2, true);
        printProgramme("");
    }
    keys_.setPressed(Key::P1, st_.programmeInForce(1));
    keys_.setPressed(Key::P2, st_.programmeInForce(2));
    buttons_.showPage(st_, st_.Cur_List, 0);
    refreshButtons();
    readouts_.printTime(st_);
    printTitle();
    printTitleIndex(std::stoi(currentTrack()));
    // The stop seeks to entry 1 of the chosen list.
    cdStop();
}

void Deck::directButtonClicked(int k) {
    // Clicks with no disc, out of range or on hidden buttons are ignored.
    if (st_.Disc_In == 0 || k < 0 || k >= kDirectButtons || !buttons_[k].visible) return;
    buttons_.off(st_, st_.Cur_Pos);
    st_.Stop_Flag = 0;
    st_.Cur_Pos = static_cast<std::int16_t>(buttons_.positionOf(st_, k));
    buttons_.on(st_, st_.Cur_Pos);
    refreshButtons();
    std::string a;
    cdSendString("seek cdaudio to " + currentTrack(), a);
    // Play_State is zeroed so cdPlay sends. On success, code 12 releases Pause and code 11 presses
    // Play.
    st_.Play_State = 0;
    if (cdPlay() == 0) {
        keys_.buttonsValue(st_, {0, 0, 0, 12, 0, 0});
        keys_.buttonsValue(st_, {0, 0, 11, 0, 0, 0});
        view_->showKeys(keys_);
    }
    printTitleIndex(std::stoi(currentTrack()));
}

void Deck::lampClicked(int k) {
    // Lamps act only while playing.
    if (st_.Play_State != 2 || k < 0 || k >= kLamps) return;
    const int track = std::stoi(currentTrack());
    if (track < 1 || track > kMaxTracks) return;
    const std::string_view len = st_.Track_Len[static_cast<std::size_t>(track)];
    const int minutes = leadingNumber(len).value_or(0);
    // Track_Len is read as "mm:ss": minutes from the first two characters, seconds from characters
    // 3 and 4, and 0 seconds when the text is shorter than five characters.
    const int seconds = len.size() >= 5 ? leadingNumber(len.substr(3)).value_or(0) : 0;
    const int L = minutes * 60 + seconds;
    const int n = k + 1;
    // The last lamp plays the final two seconds; a track shorter than that from its start.
    int t = n == 1 ? 0 : n == kLamps ? std::max(L - 2, 0) : L * n / 65;
    t = std::max(t, 0);
    std::string a;
    cdSendString("play cdaudio from " + twoDigits(track) + ":" + twoDigits(t / 60) + ":" + twoDigits(t % 60) + ":00", a);
    st_.Play_State = 2;
}

}  // namespace qxcd
