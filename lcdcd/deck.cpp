/*
 * Carries the LCD player's main-form logic: Deck holds the player state, the settings and the
 * toolbar keys, and sends every visible change through DeckView. Start-up runs load (reset, read
 * the settings, save, lay out the panels), then start (the digits, the disc order, the first disc
 * read). toolbarClick dispatches the toolbar keys, and unload writes the settings, stops and
 * closes the device and stops the three timers. Saves go through commit, which redraws the
 * programme caption only when the file's save-failure state flips.
 */
#include "lcdcd/deck.h"

#include "lcdcd/volume.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qxcd {

// For LOADPOS 2 on a screen 9600 twips wide with a 4800-wide window, the result is top 0 and left
// 4800. Any value outside 1..4 falls back to the stored TOP and LEFT.
WindowPosition loadPosition(const Settings& s, ScreenTwips screen, int windowWidth, int windowHeight) {
    switch (s.LOADPOS) {
    case 1: return {0, 0};
    case 2: return {0, screen.width - windowWidth};
    case 3: return {screen.height - windowHeight, 0};
    case 4: return {screen.height - windowHeight, screen.width - windowWidth};
    default: return {s.TOP, s.LEFT};
    }
}

namespace {

std::pair<int, int> localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_hour, tm.tm_min};
}

}  // namespace

Deck::Deck(DeckSetup setup)
    : file_(setup.file),
      aux_(setup.aux),
      view_(setup.view),
      screen_(setup.screen),
      clock_(setup.clock ? std::move(setup.clock) : ClockSource(localTime)),
      send_(std::move(setup.send)),
      timers_(setup.timers),
      random_(std::move(setup.random)),
      readouts_(*setup.view),
      lamps_(*setup.view) {}

void Deck::load() {
    cdInit();
    readGeneral(*file_, settings_, screen_);
    commit();
    showStyleKeys();
    setLayout();
    buttons_.reset();
    view_->showDirectButtons(buttons_);
    lamps_.reset(st_);
    view_->applyColors(settings_);
    view_->showKeys(keys_);
}

void Deck::start() {
    readouts_.initDigits();
    // Column 0 maps position i to track i, which is the disc order of list 0.
    for (int i = 0; i <= kMaxTracks; ++i) st_.List_Track[static_cast<std::size_t>(i)][0] = static_cast<std::int16_t>(i);
    cdOpenWait();
}

void Deck::showStyleKeys() {
    keys_.setPressed(Key::MODE_P, styleShows(settings_.STYLE32, kModePanel));
    keys_.setPressed(Key::DB_P, styleShows(settings_.STYLE32, kDbPanel));
    keys_.setPressed(Key::TI_P, styleShows(settings_.STYLE32, kTitlePanel));
}

void Deck::setLayout() {
    // While the window is minimised or maximised, places_ keeps its last layout. modeHeight is
    // carried over from the previous placing.
    if (!view_->normalState()) return;
    places_ = placePanels(styleToLayout(settings_.STYLE32), settings_.INDICATOR, places_.modeHeight);
    view_->placePanels(places_);
}

void Deck::pageSelected(int page) {
    buttons_.showPage(st_, st_.Cur_List, page);
    view_->showDirectButtons(buttons_);
}

std::optional<std::string> Deck::tipTitle(int k) {
    st_.Tip_Button = -1;
    // Tips show only under QBPRINT 2. Tip_Button is cleared first, so every rejected case leaves
    // it at -1.
    if (settings_.QBPRINT != 2 || k < 0 || k >= kDirectButtons || !buttons_[k].visible) return std::nullopt;
    // Clamping the position to 1..99 and Cur_List to 0..2 keeps the List_Track index in range; for
    // example, a position of 0 reads position 1.
    const int pos = std::clamp(buttons_.positionOf(st_, k), 1, kMaxTracks);
    const int track = st_.List_Track[static_cast<std::size_t>(pos)][static_cast<std::size_t>(std::clamp<int>(st_.Cur_List, 0, 2))];
    if (track < 1 || track > kMaxTracks) return std::nullopt;
    const std::string& title = st_.Track_Title[static_cast<std::size_t>(track)];
    if (title.empty()) return std::nullopt;
    st_.Tip_Button = static_cast<std::int16_t>(k);
    return title;
}

void Deck::printClock() {
    const auto [hour, minute] = clock_();
    readouts_.printClock(hour, minute);
}

void Deck::cdInit() {
    st_.Play_Mode = 1;
    st_.Disc_In = 0;
    st_.Play_State = 0;
    printMode("");
    st_.Cur_Pos = 1;
    st_.List_Count[0] = 0;
    st_.Disc_Len.clear();
    st_.Lamp_Pos = 0;
    st_.Tip_Button = -1;
    st_.Stop_Flag = 0;
    st_.Cur_List = 0;
    st_.Poll_On = -1;
}

void Deck::printMode(std::string text) {
    // Empty text picks the state word: Play_State 1 gives PAUSE, 2 gives PLAY, and any other value
    // gives STOP. A mode name shows only with a disc in and Play_Mode below 6; a negative mode
    // cast to size_t is huge and so shows nothing.
    if (text.empty()) text = st_.Play_State == 1 ? "PAUSE" : st_.Play_State == 2 ? "PLAY" : "STOP";
    const std::size_t mode = static_cast<std::size_t>(st_.Play_Mode);
    view_->showModeCaptions(text, st_.Disc_In == 1 && mode < kModeNames.size() ? kModeNames[mode] : "");
}

void Deck::printProgramme(std::string text) {
    programme_ = std::move(text);
    // programme_ is kept even while the failure caption shows, so commit can bring it back once
    // saving works again.
    view_->showProgrammeCaption(file_->saveFailed() ? kSaveFailedCaption : programme_);
}

void Deck::commit() {
    const bool failedBefore = file_->saveFailed();
    // Failures go to stderr only. The caption changes once per flip of saveFailed; for example, a
    // first failure after good saves swaps in the failure caption.
    if (!file_->commit()) std::fprintf(stderr, "QXCD32: %s\n", file_->saveError().c_str());
    if (file_->saveFailed() != failedBefore) printProgramme(programme_);
}

void Deck::toolbarClick(Key key, bool pressed) {
    switch (key) {
    case Key::PowerSw:
        keys_.setPressed(Key::PowerSw, pressed);
        if (!pressed) {
            view_->quit();
        }
        break;
    case Key::Norm:
    case Key::Sing:
    case Key::Re1:
    case Key::ReA:
    case Key::Ran:
        keys_.pressMode(key);
        // The mode is the key's distance from Norm plus one, so Norm gives 1 (NORMAL) and a key
        // two places after Norm gives 3 (REPEAT 1).
        st_.Play_Mode = static_cast<std::int16_t>(static_cast<int>(key) - static_cast<int>(Key::Norm) + 1);
        printMode("");
        break;
    case Key::Prev: cdPrev(); break;
    case Key::Next: cdNext(); break;
    case Key::Play:
        st_.Stop_Flag = 0;
        // A zero device code sets the keys through buttonsValue; any other code pops the Play key
        // back up.
        if (cdPlay() == 0) keys_.buttonsValue(st_, {0, 0, 11, 0, 0, 0});
        else keys_.setPressed(Key::Play, false);
        break;
    case Key::Pause:
        cdPause();
        break;
    case Key::Stop:
        st_.Stop_Flag = -1;
        // The keys are reset and the time readout refreshed only when the stop returns a zero
        // code.
        if (cdStop() == 0) {
            keys_.buttonsValue(st_, {0, 0, 15, 15, 3, 0});
            readouts_.printTime(st_);
        }
        break;
    case Key::Eject: tearDown(false); break;
    case Key::Option:
        if (st_.Disc_In == 1) view_->showOptions();
        break;
    case Key::P1:
    case Key::P2: programmeKey(key == Key::P1 ? 1 : 2); break;
    case Key::MODE_P:
    case Key::DB_P:
    case Key::TI_P:
        // The panel key's distance from MODE_P plus one (1..3) goes to applyStyle. The keys and
        // the layout are then redrawn from the new STYLE32.
        settings_.STYLE32 = applyStyle(settings_.STYLE32, static_cast<int>(key) - static_cast<int>(Key::MODE_P) + 1);
        showStyleKeys();
        setLayout();
        break;
    default:
        break;
    }
    // Every click, handled or not, ends with the keys redrawn.
    view_->showKeys(keys_);
}

void Deck::unload(std::optional<WindowPosition> position) {
    // The settings are written and saved before the disc is stopped and the device closed.
    writeGeneral(*file_, settings_, position);
    commit();
    cdStop();
    std::string a;
    // Closing needs no caption any more; the window is going.
    cdSendString("close cdaudio wait", a);
    timers_->stopTimer(TimerId::StatusUP);
    timers_->stopTimer(TimerId::SeekTimer);
    timers_->stopTimer(TimerId::PowerSw);
}

void Deck::chooseVolumeDevice() {
    // Clearing first means every early return leaves no device (-1 and an empty name) with the
    // volume control disabled.
    st_.Aux_Device = -1;
    st_.Aux_Name.clear();
    if (!aux_ || aux_->auxGetNumDevs() == 0) {
        view_->enableVolume(false);
        return;
    }
    // The device is picked from the aux devices and what readVolume finds in the settings file. No
    // pick disables the volume control as above.
    const auto chosen = qxcd::chooseVolumeDevice(*aux_, readVolume(*file_));
    if (!chosen) {
        view_->enableVolume(false);
        return;
    }
    st_.Aux_Device = chosen->id;
    st_.Aux_Name = chosen->name;
    showVolume();
}

void Deck::showVolume() {
    // Without a device nothing changes. If the read fails, the control is enabled but the slider
    // keeps its old value.
    if (!aux_ || st_.Aux_Device < 0) return;
    view_->enableVolume(true);
    std::uint32_t volume = 0;
    if (aux_->auxGetVolume(static_cast<std::uint32_t>(st_.Aux_Device), volume) == platform::mci::MMSYSERR_NOERROR)
        view_->showVolume(sliderFromVolume(volume));
}

void Deck::volumeChanged(int value) {
    if (!aux_ || st_.Aux_Device < 0) return;
    // The slider value reaches the device through volumeFromSlider, and the call's result code is
    // not checked.
    aux_->auxSetVolume(static_cast<std::uint32_t>(st_.Aux_Device), volumeFromSlider(value));
}

}  // namespace qxcd
