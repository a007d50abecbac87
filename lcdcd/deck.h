#pragma once
// The main form `MAIN` without its widgets: start-up, the toolbar's dispatch, the volume, the
// mode captions and shutting down, over the player state and the settings file. The window
// implements DeckView and forwards its events here.

#include "lcdcd/cd_player_state.h"
#include "lcdcd/options.h"
#include "lcdcd/panel_layout.h"
#include "lcdcd/readouts.h"
#include "lcdcd/settings_file.h"
#include "lcdcd/toolbar_keys.h"
#include "platform/mci/aux_volume.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qxcd {

// The form's three timers: StatusUP (300 ms), SeekTimer and PowerSw (1500 ms). A running timer
// ticks every `ms` until stopped; starting a running one starts its period anew.
enum class TimerId { StatusUP, SeekTimer, PowerSw };
class TimerHost {
public:
    virtual ~TimerHost() = default;
    virtual void startTimer(TimerId id, int ms) = 0;
    virtual void stopTimer(TimerId id) = 0;
    virtual bool timerRunning(TimerId id) const = 0;
};

class DeckView : public PanelSink {
public:
    virtual void showKeys(const Toolbar& keys) = 0;
    // L_ModeItem (the state), L_ModeItem2 (the play mode) and L_ModeItem3 (the programme).
    virtual void showModeCaptions(const std::string& state, const std::string& mode) = 0;
    virtual void showProgrammeCaption(const std::string& text) = 0;
    virtual void enableVolume(bool on) = 0;
    virtual void showVolume(int value) = 0;
    // Unloads the window (the deck has already saved).
    virtual void quit() = 0;
    // Whether the window is in normal state (neither minimised nor maximised).
    virtual bool normalState() const = 0;
    // The panels at their places, the others hidden; the window's inside gets the height.
    virtual void placePanels(const PanelPlaces& places) = 0;
    virtual void showDirectButtons(const DirectButtons& buttons) = 0;
    // Apply_Colors: the panel colour and the other roles of `s` on every control.
    virtual void applyColors(const Settings& s) = 0;
    // Print_Text of the title line (0) or the index line of track n (1..99).
    virtual void printText(int n) = 0;
    // Shows the Options dialog, modal.
    virtual void showOptions() {}
    // Closes the Options dialog when it is open (the disc went away); it writes nothing.
    virtual void closeOptions() {}
};

// The window's place at start by LOADPOS (twips): 0 the stored TOP and LEFT, 1 top left, 2 top
// right, 3 bottom left, 4 bottom right of the screen.
WindowPosition loadPosition(const Settings& s, ScreenTwips screen, int windowWidth, int windowHeight);

// The media control interface's command strings: the device's code, the answer text.
using SendString = std::function<std::uint32_t(const std::string& command, std::string& answer)>;

// The hour (0..23) and minute of the time of day.
using ClockSource = std::function<std::pair<int, int>()>;

struct DeckSetup {
    SettingsFile* file = nullptr;
    platform::mci::AuxDeviceList* aux = nullptr;
    DeckView* view = nullptr;
    ScreenTwips screen;
    ClockSource clock;  // default: the system's local time
    SendString send;  // the cdaudio device's string face
    TimerHost* timers = nullptr;
    std::function<double()> random;  // uniform in [0, 1), for RANDOM
};

class Deck {
public:
    explicit Deck(DeckSetup setup);

    // Start-up: CDInit, the general settings (missing keys written back in one save), the
    // panels of the display style, the direct buttons and lamps in the panel colours.
    void load();
    // After the window is shown: the start look of the digits, List_Track's disc order, then
    // the first try to read a disc.
    void start();
    // Toolbar1 ButtonClick; `pressed` is the key's state after the click.
    void toolbarClick(Key key, bool pressed);
    // Unload of MAIN: the general settings, saved once. `position` is given while the window
    // is in normal state.
    void unload(std::optional<WindowPosition> position);

    void cdInit();

    // The device: CDSendString and the transport procedures, each giving the device's code.
    std::uint32_t cdSendString(const std::string& command, std::string& answer);
    std::uint32_t cdOpen();
    std::uint32_t cdClose();
    std::uint32_t cdEject();
    std::uint32_t cdPlay();
    std::uint32_t cdStop();
    std::uint32_t cdPause();
    std::uint32_t cdPrev();
    std::uint32_t cdNext();
    // Reads a disc, or arms the PowerSw timer to try again.
    void cdOpenWait();
    void timerTick(TimerId id);
    void directButtonClicked(int k);
    void lampClicked(int k);
    // Print_Mode: an empty text shows the play state.
    void printMode(std::string text);
    // The programme caption, or the save failure while the settings file cannot be written.
    void printProgramme(std::string text);

    // The Options dialog's OK: applies the choices and stores the disc's data, the volume
    // device and the colours in one save; nothing without a disc.
    void optionsOk(const OptionsChoices& c);
    // Write_Curr ("現在の状態を保存"): the general keys from the choices, saved at once and
    // applied nowhere. `position` is given while the window is in normal state.
    void writeCurr(const OptionsChoices& c, std::optional<WindowPosition> position);

    // The volume device after a disc load, its volume on the slider, and a slider change.
    void chooseVolumeDevice();
    void showVolume();
    void volumeChanged(int value);

    // Set_Layout: the panels of STYLE32, while the window is in normal state.
    void setLayout();
    // The panel keys' state from STYLE32.
    void showStyleKeys();
    // Print_Title and Print_TitleIndex.
    void printTitle() { view_->printText(0); }
    void printTitleIndex(int track) { view_->printText(track); }
    // The pointer over direct button k: the title for its tip (Tip_Button = k), or nullopt
    // (Tip_Button = -1) when tips are off or the track has no title.
    std::optional<std::string> tipTitle(int k);
    // The page selector moved.
    void pageSelected(int page);
    // Print_Clock with the time of day.
    void printClock();

    Readouts& readouts() { return readouts_; }
    LampBar& lamps() { return lamps_; }
    DirectButtons& directButtons() { return buttons_; }
    const DirectButtons& directButtons() const { return buttons_; }
    const PanelPlaces& panelPlaces() const { return places_; }

    const CdPlayerState& state() const { return st_; }
    CdPlayerState& state() { return st_; }
    const Settings& settings() const { return settings_; }
    Settings& settings() { return settings_; }
    const Toolbar& keys() const { return keys_; }
    SettingsFile& file() { return *file_; }

private:
    // Saves the action's writes; a failure shows in the programme caption.
    void commit();
    std::string currentTrack() const;
    void resetSequence();
    std::uint32_t skip(int delta, const char* caption);
    void statusTick();
    void seekTimerTick();
    void tearDown(bool removed);
    void programmeKey(int p);
    void runKey(Key key);
    void refreshButtons() { view_->showDirectButtons(buttons_); }

    SettingsFile* file_;
    platform::mci::AuxDeviceList* aux_;
    DeckView* view_;
    ScreenTwips screen_;
    ClockSource clock_;
    SendString send_;
    TimerHost* timers_;
    std::function<double()> random_;
    CdPlayerState st_;
    Settings settings_;
    Toolbar keys_;
    std::string programme_;
    Readouts readouts_;
    LampBar lamps_;
    DirectButtons buttons_;
    PanelPlaces places_;
    std::string lastPosition_;  // P, kept between ticks
    int head_ = 0;              // T, kept when an answer is not a number
};

}  // namespace qxcd
