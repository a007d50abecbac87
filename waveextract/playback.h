#pragma once
// Playing a find: it is copied into the playback file (one per run, created exclusively and
// owned by the program) and played through the multimedia control; the states of the main
// window follow (1 stopped, 2 playing, 3 paused), panel 2 shows the times.

#include "platform/mci/waveaudio_control.h"
#include "waveextract/wave_util.h"

#include <cstdint>
#include <string>

namespace waveextract {

// The text for the control's error number.
std::string MciErrorText(std::int32_t error);

// Milliseconds as seconds in the pattern "0.00".
std::string SecondsText(std::int32_t milliseconds);

class PlaybackWindow {
public:
    virtual ~PlaybackWindow() = default;
    enum class Icon { Exclamation, Critical };
    virtual void menuctl(int state) = 0;
    virtual void showPanel2(const std::string& text) = 0;
    virtual void showMessage(const std::string& text, const std::string& caption, Icon icon) = 0;
};

class Playback {
public:
    // `playbackFile`: the file the finds are copied to (TempFileName("VAKUROT", "WAV")).
    Playback(platform::mci::WaveAudioControl& control, const FoundTable& table, std::string playbackFile,
             PlaybackWindow& window);

    const std::string& playbackFile() const { return playbackFile_; }

    // Opens the playback file in the control and shows its length; entry 0 only empties the
    // control's file name.
    void MciDataSet(int selectedEntry);
    // A click on a row: the entry copied to the playback file and opened, not played.
    void EntryClicked(int entry);
    // Plays `entry` (the list's current row) from its start; nothing for 0.
    void Play(int entry);
    void Pause();
    void Stop();
    void StatusUpdate();
    void Done(int notifyCode);
    // Closes the device when it is open.
    void CloseDevice();
    // At unload: the device closed and the playback file removed.
    void Unload();

private:
    bool extract(int entry);

    platform::mci::WaveAudioControl& control_;
    const FoundTable& table_;
    std::string playbackFile_;
    PlaybackWindow& window_;
};

}  // namespace waveextract
