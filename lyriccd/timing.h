#pragma once
// The lyric timing dialog's work without its window (`dia_timing`): the user plays a song from
// the dialog's own transport, marks where each next line begins, checks the result against the
// times and stores them in the song's `時刻_<t>` section of the per-disc file.
//
// Timer 99 (every 100 ms) comes through the TimerHost; the device through TimingDevice (the
// player); the end of a song through endOfSong() (the main window's notification).
// Thread rules: window thread only.

#include "lyriccd/disc_file.h"
#include "lyriccd/lyric.h"
#include "lyriccd/player_view.h"

#include <string>
#include <vector>

namespace zelcdn {

inline constexpr int kTimerTiming = 99;
inline constexpr int kTimingTickMs = 100;

// What the dialog asks of the CD device.
class TimingDevice {
public:
    virtual ~TimingDevice() = default;
    // The play position; -1 when the device failed (the player has shown why).
    virtual Position devicePosition() = 0;
    // Plays from `from` to the start of the next track (the end of the disc for the last);
    // false after the message.
    virtual bool devicePlay(Position from) = 0;
    // False on a device fault (the program closes).
    virtual bool deviceStop() = 0;
};

// What the dialog's window shows and asks (UTF-8).
class TimingView {
public:
    virtual ~TimingView() = default;
    virtual void setTime(const std::string& text) = 0;  // 151
    virtual void setLine(const std::string& text) = 0;  // 152
    virtual void setMode(const std::string& text) = 0;  // 153
    virtual void selectSong(int index) = 0;             // 150
    // OK/Cancel; true for OK.
    virtual bool confirm(const std::string& text, MessageIcon icon) = 0;
    virtual void inform(const std::string& text, MessageIcon icon) = 0;
    // The dialog ends.
    virtual void end() = 0;
};

class TimingSession {
public:
    // `trackSeconds[t]`: the length of track t in whole seconds, t = 1..trackCount.
    TimingSession(const DiscFile& file, int trackCount, std::vector<int> trackSeconds, TimingDevice& device,
                  TimingView& view, TimerHost& timers);

    // Initialisation: false (after the message, the dialog ended) when timer 99 cannot be had.
    bool start();
    // "<%02d> %s" per track (UTF-8).
    std::vector<std::string> songEntries() const;

    void songChosen(int index);  // 150
    void toggleMode();           // 154
    void mark();                 // 155 "◎"
    void save();                 // 156
    void play();                 // 157
    void stop();                 // 158
    void pause();                // 159
    void seekPress(bool forward);  // 160, 161 pressed
    void seekRelease();            // ... released
    // 162 "終了": true when the dialog may end (timer 99 is stopped then).
    bool leave();
    // The program is told to end: the dialog ends at once, the disc stopped and timer 99 too;
    // times not saved stay unsaved, as nothing is written without the user's answer.
    void abandon();
    void timer(int id);
    // The song played to its end (a successful notification).
    void endOfSong();
    // The device failed under the dialog: its playback is over.
    void deviceLost();

    int track() const { return track_; }
    int line() const { return line_; }
    int mode() const { return mode_; }
    bool dirty() const { return dirty_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    Position position() const { return position_; }
    const LyricTimes& times() const { return times_; }

private:
    void load();
    void showTime();
    void showLine();
    bool timingPlay();
    bool timingStop();
    bool readPosition();
    void fail();
    std::optional<std::string> lineText(int line) const;

    const DiscFile& file_;
    int trackCount_;
    std::vector<int> trackSeconds_;
    TimingDevice& device_;
    TimingView& view_;
    TimerHost& timers_;

    LyricTimes times_ = noLyricTimes();
    int line_ = 0, track_ = 1, mode_ = 1;
    bool dirty_ = false, playing_ = false, paused_ = false;
    Position position_ = 0;
    int state_ = 0;
    bool seeking_ = false, seekForward_ = false, seekBackward_ = false;
    int resumeCountdown_ = 0, ticks_ = 0;
    bool ended_ = false;
};

}  // namespace zelcdn
