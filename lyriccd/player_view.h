#pragma once
// What the player asks of its main window, and the window timers it runs on. The Qt main
// window implements both; tests record the calls and drive the timers by hand.
//
// Texts are UTF-8 here; the player converts the per-disc file's CP932 texts before it calls.
// Thread rules: window thread only.

#include "lyriccd/volume.h"

#include <string>
#include <vector>

namespace zelcdn {

// Control and command ids of the main window.
inline constexpr int kIdPlay = 1;
inline constexpr int kIdPause = 2;
inline constexpr int kIdStop = 3;
inline constexpr int kIdEject = 4;
inline constexpr int kIdFastForward = 5;
inline constexpr int kIdRewind = 6;
inline constexpr int kIdSkipForward = 7;
inline constexpr int kIdSkipBack = 8;
inline constexpr int kIdPositionCaption = 61;
inline constexpr int kIdStateCaption = 62;
inline constexpr int kIdTimeCaption = 63;
inline constexpr int kIdTitleCaption = 64;
inline constexpr int kIdSongList = 66;

// Menu commands.
inline constexpr int kMenuTitle = 31;
inline constexpr int kMenuSongNames = 32;
inline constexpr int kMenuPlayOrder = 33;
inline constexpr int kMenuLyricEdit = 34;
inline constexpr int kMenuLyricFont = 35;
inline constexpr int kMenuLyricColor = 36;
inline constexpr int kMenuLyricCopy = 37;
inline constexpr int kMenuLyricTiming = 38;
inline constexpr int kMenuExit = 39;
inline constexpr int kMenuSaveLyricPlace = 40;
inline constexpr int kMenuDeleteLyricPlace = 41;
inline constexpr int kMenuCaptionFont = 42;
inline constexpr int kMenuCaptionColor = 43;
inline constexpr int kMenuRepeat = 44;
inline constexpr int kMenuShowLyrics = 45;
inline constexpr int kMenuVolumeDevice = 46;
inline constexpr int kMenuShowVolume = 47;
inline constexpr int kMenuExchange = 48;
inline constexpr int kMenuKeyboard = 49;
inline constexpr int kMenuSaveOnExit = 50;
inline constexpr int kMenuAbout = 61;
inline constexpr int kVolumeBothUp = 81;
inline constexpr int kVolumeBothDown = 82;

inline constexpr int kTimerTick = 91;     // every 250 ms
inline constexpr int kTimerSeek = 92;     // every 50 ms during hold-to-seek
inline constexpr int kTickMs = 250;
inline constexpr int kSeekTickMs = 50;

enum class MessageIcon { Information, Warning, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // The static captions 61 to 64.
    virtual void setCaption(int id, const std::string& text) = 0;
    virtual void setWindowCaption(const std::string& text) = 0;
    virtual void clearSongList() = 0;
    virtual void addSong(const std::string& text) = 0;
    // -1: no selection.
    virtual void selectSong(int index) = 0;
    virtual int selectedSong() const = 0;

    // A modal message box with the program's caption.
    virtual MessageAnswer message(const std::string& text, MessageIcon icon,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;
    // Posts a command to the main window (it arrives after the messages already waiting).
    virtual void postCommand(int id) = 0;
    virtual void beep() = 0;
    // Asks the main window to close (it goes through the close handling).
    virtual void closeWindow() = 0;
    virtual void focusMainWindow() = 0;

    // The volume panel: the window's width (kWideWindow with the panel), its keys (none, 81 and
    // 82, or 81 to 86), its picture drawn afresh and the bar segments that changed.
    virtual void resizeMain(bool /*wide*/) {}
    virtual void setVolumeButtons(int /*count*/) {}
    virtual void drawVolumeBitmap() {}
    virtual void drawVolume(const std::vector<VolumeSegment>& /*segments*/) {}

    // The lyric window: opened and closed with `dispsong`, its place (frame left and top) while
    // it is shown, and the line, song and clearing the player asks for while it is open.
    virtual void showLyricWindow(bool /*show*/) {}
    virtual bool lyricWindowPlace(int& /*left*/, int& /*top*/) const { return false; }
    virtual void lyricUpdate(int /*position*/) {}
    virtual void lyricSelectTrack() {}
    virtual void clearLyric() {}
    // The lyric timing dialog, modal: it runs a TimingSession over the player (setTiming).
    virtual void runTimingDialog() {}
};

class TimerHost {
public:
    virtual ~TimerHost() = default;
    // False when the timer cannot be had.
    virtual bool startTimer(int id, int periodMs) = 0;
    virtual void killTimer(int id) = 0;
};

}  // namespace zelcdn
