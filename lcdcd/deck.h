#pragma once
// The main form `MAIN` without its widgets: start-up, the toolbar's dispatch, the volume, the
// mode captions and shutting down, over the player state and the settings file. The window
// implements DeckView and forwards its events here.

#include "lcdcd/cd_player_state.h"
#include "lcdcd/settings_file.h"
#include "lcdcd/toolbar_keys.h"
#include "platform/mci/aux_volume.h"

#include <optional>
#include <string>

namespace qxcd {

class DeckView {
public:
    virtual ~DeckView() = default;
    virtual void showKeys(const Toolbar& keys) = 0;
    // L_ModeItem (the state), L_ModeItem2 (the play mode) and L_ModeItem3 (the programme).
    virtual void showModeCaptions(const std::string& state, const std::string& mode) = 0;
    virtual void showProgrammeCaption(const std::string& text) = 0;
    virtual void enableVolume(bool on) = 0;
    virtual void showVolume(int value) = 0;
    // Unloads the window (the deck has already saved).
    virtual void quit() = 0;
};

// The window's place at start by LOADPOS (twips): 0 the stored TOP and LEFT, 1 top left, 2 top
// right, 3 bottom left, 4 bottom right of the screen.
WindowPosition loadPosition(const Settings& s, ScreenTwips screen, int windowWidth, int windowHeight);

struct DeckSetup {
    SettingsFile* file = nullptr;
    platform::mci::AuxDeviceList* aux = nullptr;
    DeckView* view = nullptr;
    ScreenTwips screen;
};

class Deck {
public:
    explicit Deck(DeckSetup setup);

    // Start-up: CDInit and the general settings (missing keys written back in one save).
    void load();
    // After the window is shown: List_Track's disc order, then the first try to read a disc.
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
    CdPlayerState st_;
    Settings settings_;
    Toolbar keys_;
    std::string programme_;
};

}  // namespace qxcd
