#pragma once
// The main form `MAIN` without its widgets: start-up, the toolbar's dispatch, the volume, the
// mode captions and shutting down, over the player state and the settings file. The window
// implements DeckView and forwards its events here.

#include "lcdcd/cd_player_state.h"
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
};

// The window's place at start by LOADPOS (twips): 0 the stored TOP and LEFT, 1 top left, 2 top
// right, 3 bottom left, 4 bottom right of the screen.
WindowPosition loadPosition(const Settings& s, ScreenTwips screen, int windowWidth, int windowHeight);

// The hour (0..23) and minute of the time of day.
using ClockSource = std::function<std::pair<int, int>()>;

struct DeckSetup {
    SettingsFile* file = nullptr;
    platform::mci::AuxDeviceList* aux = nullptr;
    DeckView* view = nullptr;
    ScreenTwips screen;
    ClockSource clock;  // default: the system's local time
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
    // Print_Mode: an empty text shows the play state.
    void printMode(std::string text);
    // The programme caption, or the save failure while the settings file cannot be written.
    void printProgramme(std::string text);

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

    SettingsFile* file_;
    platform::mci::AuxDeviceList* aux_;
    DeckView* view_;
    ScreenTwips screen_;
    ClockSource clock_;
    CdPlayerState st_;
    Settings settings_;
    Toolbar keys_;
    std::string programme_;
    Readouts readouts_;
    LampBar lamps_;
    DirectButtons buttons_;
    PanelPlaces places_;
};

}  // namespace qxcd
