#pragma once
// The lyric player's transport and play state machine over the CD audio device ("cdaudio"
// through command messages): opening the device, noticing discs, reading the table of
// contents and the per-disc file, playing the play order run by run, pause, stop, eject,
// skips, song choice, hold-to-seek, A-B repeat and the detection of a failing drive; and the
// main window's command routing, keyboard control, menu states and shut-down.
//
// The window feeds it its timers (91 every 250 ms, 92 every 50 ms while seeking), commands,
// the device's notifications (MM_MCINOTIFY, posted to the window by `notify`), key presses and
// the presses of the hold-to-seek buttons; it answers through PlayerView.
//
// Thread rules: window thread only. The device's notifications must come back through the
// window's message queue (they are posted from the device's threads).

#include "lyriccd/disc_file.h"
#include "lyriccd/disc_state.h"
#include "lyriccd/player_view.h"
#include "lyriccd/settings.h"
#include "lyriccd/timing.h"
#include "platform/mci/mci_system.h"

#include <cstdint>
#include <string>

namespace zelcdn {

// Virtual-key codes the keyboard control knows.
namespace vk {
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kE = 0x45;
inline constexpr int kR = 0x52;
inline constexpr int kNumpad2 = 0x62;
inline constexpr int kNumpad4 = 0x64;
inline constexpr int kNumpad6 = 0x66;
inline constexpr int kNumpad8 = 0x68;
}  // namespace vk

struct PlayerSetup {
    platform::mci::MciSystem* mci = nullptr;
    // Where plays send their notifications: a poster to the main window.
    platform::mci::NotifyTarget notify;
    PlayerView* view = nullptr;
    TimerHost* timers = nullptr;
    Settings* settings = nullptr;   // null: nothing is written to the settings key
    std::string workdir;            // CP932; used when workdirValid
    bool workdirValid = false;
    Options options;
    VolumeDevices volume;           // loaded: the list and the chosen device
    int keyboardFamily = 0;         // 0, or 0x0D00
};

class Player final : public TimingDevice {
public:
    explicit Player(PlayerSetup setup);

    // Window creation: clears the state and starts timer 91; false (after the message) when
    // the timer cannot be had and the window closes.
    bool create();
    void timer(int id);
    // A command from a button, the song list, the menu, a key or a posted message.
    void command(int id);
    // The song list closed its drop-down (the focus goes back to the main window).
    void songListClosed() { st_.refocus = 1; }
    // MM_MCINOTIFY with the notification's result.
    void notify(std::uint32_t result);
    void keyDown(int key, bool ctrl);
    void keyUp(int key, bool ctrl);
    // A transport button drawn pressed or released (FF and REW hold to seek).
    void buttonPressed(int id);
    void buttonReleased(int id);
    // Whether a transport button shows its pressed picture when pressed.
    bool buttonLive(int id) const;

    // The lyric timing dialog (menu 38): normal playback stops and the tick rests while it
    // runs; its session gets timer 99, the end-of-song notifications and the device.
    bool beginTiming();
    void setTiming(TimingSession* session) { timing_ = session; }
    void endTiming();
    TimerHost& timerHost() { return timers_; }
    // Whole seconds of each track, [1..track_count].
    std::vector<int> trackSeconds() const;
    Position devicePosition() override { return cd_get_position(); }
    bool devicePlay(Position from) override;
    bool deviceStop() override { return cd_stop() == 0; }

    // Whether the disc of `file` with `trackCount` tracks is the one in the drive now (a dialog
    // opened for it may then change what shows and plays).
    bool isCurrentDisc(const DiscFile& file, int trackCount) const;
    // The play-order dialog's OK for the disc it was opened for: the order is written into that
    // disc's file. When that disc is still in the drive, a normal playback stops and starts
    // again from the first entry one second later, and the new order shows; a disc swapped in
    // meanwhile is left alone. False when playback could not be stopped (the dialog stays).
    bool applyPlayOrder(const DiscFile& file, int trackCount, const PlayOrder& order);
    // After a title or song names were written for the disc of `file`: the captions, the song
    // list and the lyric window show them, when that disc is still in the drive.
    void discTextsChanged(const DiscFile& file, int trackCount);

    // A per-disc file that could not be read or written, as the user is told; its cause on
    // standard error.
    void reportFileError(const DiscFileError& e);
    // The colour window opens and closes (menus 36 and 43 grey while it is open).
    void setColorWindowOpen(bool open) { g_.color_window_open = open ? 1 : 0; }
    // The lyric editor opens and closes (menu 34 greys while it is open; closing asks).
    void setEditorOpen(bool open) { g_.editor_open = open ? 1 : 0; }

    // The lyric window was closed by its close box: `dispsong` goes off.
    void lyricWindowClosed() { st_.dispsong = 0; }

    // The volume panel. `volumePanelShown`: the device has a volume control and `dispvol` is on.
    bool volumePanelShown() const { return volume_.hasVolume() && st_.dispvol; }
    // Window creation made the panel's keys (`create_volume_buttons`).
    void createVolumePanel() { create_volume_buttons(); }
    // Painting: the picture, then the bars in full from the device's levels.
    void paintVolume();
    // The device dialog's OK with the line chosen.
    void volumeDeviceChosen(int index);
    const VolumeDevices& volumeDevices() const { return volume_; }
    int volumeLeft() const { return volumeLeft_; }
    int volumeRight() const { return volumeRight_; }

    // The close message: true when the window may be destroyed.
    bool queryClose();
    // Destruction: stops and closes the device, saves the options and the window's place.
    void destroy(int left, int top);

    struct MenuState {
        bool enabled = true;
        bool checked = false;
    };
    MenuState menuState(int id) const;

    const disc_state& state() const { return st_; }
    const player_globals& globals() const { return g_; }
    const DiscFile& discFile() const { return file_; }
    // Test and dialog access to the play order of the disc.
    PlayOrder order() const;

    // Operations other parts of the player call.
    Position cd_get_position();
    // A failure shows its message and, unless `eject` is false, opens the door.
    std::uint32_t cd_play_from(Position from, int lastTrack, bool eject = true);
    std::uint32_t cd_stop();
    void order_run();
    void order_find(int track);
    void update_status();
    void show_title();
    void fill_song_combo();

private:
    using MciError = platform::mci::MciError;

    // Transport commands.
    void play();
    void pause();
    void stop();
    void eject();
    void skipForward();
    void skipBack();
    void songChosen();
    // Hold-to-seek.
    void seekStart(bool forward);
    void seekStop();
    void seek_step(int seconds);
    // A-B repeat.
    void ab_repeat();
    std::uint32_t cd_play_ab();
    void abPauseOrResume(bool resumeOnly);
    void refresh_position();
    // Takes where the drive plays as the position and its entry in the running stretch of the
    // play order as the current one; false when the drive cannot tell.
    bool takeDrivePosition();
    // Makes `entry` the current one, at its song's start, and shows it.
    void showEntry(int entry);

    // The tick's work by tick_state.
    void tick();
    void openDevice();
    void waitForDisc();
    bool cd_read_toc();
    void discRead();

    void cd_fault();
    void fatal(const char* text);
    Position entryStart(int entry) const;
    int entryTrack(int entry) const;
    int trackSeconds(int track) const;
    void showPositionCaption(Position p);
    MciError setTimeFormat(std::uint32_t format);
    MciError status(std::uint32_t item, std::uint32_t& value, std::uint32_t track = 0);
    void toggleOption(int id);
    // Volume panel.
    void create_volume_buttons();
    void resize_main();
    void read_volume();
    void set_volume();
    void draw_volume();
    void volumeStep(int id);
    void toggleVolumePanel();
    void toggleExchange();
    void keyCommand(int id) { command(id); }

    PlayerSetup setup_;
    PlayerView& view_;
    TimerHost& timers_;
    disc_state st_;
    player_globals g_;
    DiscFile file_;
    int discTracks_ = 0;          // tracks on the disc, also beyond 40
    int positionFailures_ = 0;    // failed position reads in a row
    int pendingPlays_ = 0;        // plays with notification not answered yet
    bool faultShown_ = false;
    bool inTimer_ = false;
    int lastDisplay_ = 0, lastEntry_ = 0, lastSeconds_ = -1;
    VolumeDevices volume_;
    int volumeLeft_ = 0, volumeRight_ = 0, oldLeft_ = 0, oldRight_ = 0;
    bool timing_open_ = false;    // the lyric timing dialog runs
    TimingSession* timing_ = nullptr;
};

}  // namespace zelcdn
