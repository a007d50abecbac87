#pragma once
// Playback and song advance: the transport keys (Play, Pause, Stop, Back, Next), the start of
// one song with its volume offset and the reset file played before it, the advance when the
// player reports the end, the end of the order, intro play, single play and device errors.
//
// The windows are reached through small interfaces so that the whole state machine runs in
// tests against a fake player and fake timers. Every call comes from the window thread.
//
// Unlike the forms it replaces, nothing here lets other window messages run in the middle of
// its work: notices are painted at once (PlaybackView::letMessagesRun repaints and runs no
// input), so no click can start a second Play inside the first. The dialogs of the artist and
// folder modes are modal and run their own loop; while they or any other Play, notification or
// single-play start runs, transport keys and notices are ignored.

#include "jukebox/main_form_logic.h"
#include "jukebox/play_order.h"
#include "jukebox/player.h"
#include "jukebox/positions.h"
#include "jukebox/settings.h"
#include "jukebox/volume.h"
#include "platform/files/files.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Message texts (UTF-8).
inline constexpr std::string_view kNotPlayableMessage = "選択されたＭＩＤＩファイルは再生できない形式です";
inline constexpr std::string_view kSingleFileMissingMessage = "選択されたＭＩＤＩファイルが見つかりません";
inline constexpr std::string_view kMciErrorMessage = "ＭＩＤＩシステムが他で使用されているか、または再生エラーです";
inline constexpr std::string_view kIntroPlayEndNotice = ".. Intro Play End";
// "ＭＩＤＩファイル（ " + path + "）がありません"
std::string missingMidiFileMessage(std::string_view cp932Path);
// The box for a song the player could not open.
std::string openErrorMessage(OpenError error, std::string_view cp932Path);
// The box for a list file Play could not read.
std::string listReadErrorMessage(const std::filesystem::path& file, platform::files::FileError::Kind kind);

// The reset files in the program data folder, by SENDRST (1 GM, 2 GS, 3 "88"); empty otherwise.
std::string_view resetFileName(int sendrst);

// The file a list path (CP932) names, its last part found without regard to case by the bytes the
// list keeps (through `lookup` where one caller looks up many); nullopt when there is none (or it
// is not a file).
std::optional<std::filesystem::path> findSongFile(std::string_view listPath, platform::files::CaselessLookup* lookup = nullptr);
// The song file a list path reaches as the user reads it: the file findSongFile finds, else the
// path as pathShown reads it.
std::string songPathShown(std::string_view listPath);
// IsSmfFile: the file begins with "MThd".
bool IsSmfFile(const std::filesystem::path& path);
// The files shown by the TXT and DOC keys: the song's list path (CP932) with the extension of its
// file name (from the name's last dot) replaced by ".TXT" / ".DOC", found as findSongFile finds
// a song; nullopt when there is none.
std::optional<std::filesystem::path> companionFile(std::string_view listPath, std::string_view extension,
                                                   platform::files::CaselessLookup* lookup = nullptr);
// The same for a line of the play order: a list line's path, or the whole line where it is a
// path (folder mode, single play).
std::optional<std::filesystem::path> orderLineCompanion(std::string_view orderLine, std::string_view extension);

enum class LabelColour { Teal, Lime, Yellow };

// The main window as playback sees it.
class PlaybackView {
public:
    virtual ~PlaybackView() = default;
    // ShowStatus: one line in the display (and the remote bar's caption), UTF-8.
    virtual void showStatus(const std::string& text, StatusKind kind) = 0;
    // The display line empty; its font stays.
    virtual void clearStatus() = 0;
    virtual void setPlayLabel(LabelColour colour) = 0;
    virtual void setPauseLabel(LabelColour colour) = 0;
    virtual void showModeLabel() = 0;
    // The jukebox's own message box (UTF-8).
    virtual void message(const std::string& text) = 0;
    // A report that must not hold up playing: shown without waiting for the user (UTF-8).
    virtual void report(const std::string& text) = 0;
    // An error report that is not the jukebox's own: a device's error text, a file that cannot
    // be opened.
    virtual void errorBox(const std::string& text) = 0;
    // Paint what changed (a notice before a long step). Runs no input.
    virtual void letMessagesRun() = 0;
};

// The play-list window as playback drives it (all texts UTF-8).
class PlayListWindow {
public:
    virtual ~PlayListWindow() = default;
    virtual void setLines(const std::vector<std::string>& lines) = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // The number panel shows index + 1 and the list selects row `index`.
    virtual void setCurrent(int index) = 0;
    virtual void enableDocumentKeys(bool txt, bool doc) = 0;
    // To a stored place and width setting.
    virtual void place(int left, int top, int widthSetting) = 0;
    // ShowViewWindow.
    virtual void showWindow() = 0;
    // Hide, empty the list, close timer off, shown flag cleared.
    virtual void hideAndClear() = 0;
};

// The modal dialogs the artist and folder modes need.
class PlaybackDialogs {
public:
    virtual ~PlaybackDialogs() = default;
    // The artist pick-up dialog: the order it built (nullopt when cancelled).
    virtual std::optional<PlayOrder> pickArtists() = 0;
    // The folder chooser: a CP932 folder without final '/' (nullopt when cancelled).
    virtual std::optional<std::string> chooseFolder() = 0;
};

// A window timer: fires every interval while enabled; an interval of 0 keeps it silent;
// setting the interval or enabling it starts the count again.
class WindowTimer {
public:
    virtual ~WindowTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual void setEnabled(bool on) = 0;
    virtual int interval() const = 0;
    virtual bool enabled() const = 0;
};

struct PlaybackContext {
    Settings& settings;
    WindowPositions& positions;
    Folders folders;
    std::filesystem::path resetFolder;   // where the reset files are (the program data folder)
    Player& player;
    WindowTimer& introTimer;
    WindowTimer& openTimer;
    PlaybackView& view;
    VolumeControl* volume = nullptr;         // null: no volume device
    PlayListWindow* playList = nullptr;      // null: not shown anywhere
    PlaybackDialogs* dialogs = nullptr;      // null: artist and folder choices are cancelled
    std::function<int()> currentHour;        // 0..23; default: the local clock
    std::function<std::unique_ptr<RandomSource>()> newRandom;  // default: seeded from the clock
};

class Playback {
public:
    explicit Playback(PlaybackContext context);

    // Transport keys. Each does nothing while another Play, notice or single-play start runs.
    void PlaySpeedButtonClick();
    void PauseSpeedButtonClick();
    void StopSpeedButtonClick();
    void BackSpeedButtonClick();
    void NextSpeedButtonClick();
    // The player's end notification.
    void MediaPlayer1Notify();
    void IntroTimerTimer();
    // The auto-start timer: disables itself and runs Play.
    void OpenTimerTimer();
    // The play-list window's SEL: while a song (or its reset file) plays, the entry `index`
    // (clamped to the order) plays next, from its reset file; otherwise only PlayIndex changes.
    void SelectEntry(int index);
    // Single play of one file (CP932 path): Stop, the order becomes that file, and it plays
    // (after the reset file).
    void playSingleFile(std::string path);

    void setPlayListWindow(PlayListWindow* window) { c_.playList = window; }
    void setDialogs(PlaybackDialogs* dialogs) { c_.dialogs = dialogs; }
    // The program ends: whatever plays stops and the player closes.
    void shutdown() { stop(); }

    // The mode key acts only while the player is stopped or no song is open.
    bool modeChangeAllowed();

    int PlayIndex() const { return playIndex_; }
    bool PausedFlag() const { return paused_; }
    bool SinglePlayFlag() const { return single_; }
    bool ResetPendingFlag() const { return resetPending_; }
    int OrderListNo() const { return orderListNo_; }
    int IntroSeconds() const { return introSeconds_; }
    void setIntroSeconds(int seconds) { introSeconds_ = seconds; }
    const std::vector<std::string>& order() const { return order_; }
    bool busy() const { return busy_; }

private:
    class Busy;

    void play();
    void stop();
    void pause();
    void next();
    bool buildPlayOrder(int n);
    void reportBadLines(const ListText (&lists)[2], const std::array<BadLines, 2>& bad);
    void prepareEasyList();
    void setOrder(PlayOrder order);
    bool PlayListEntry(bool artists);
    bool PlayEasyEntry();
    void PlaySingleFile();
    bool StartSong(const std::string& path, std::string_view vol);
    bool SendResetFile();
    void StopOnMciError();
    void ShowStatus(std::string_view cp932, StatusKind kind);
    void notice(std::string_view utf8);
    void resetVolume();
    void afterEntryStarted(std::string_view caption);
    int currentBand() const;
    int count() const { return static_cast<int>(order_.size()); }

    PlaybackContext c_;
    std::unique_ptr<RandomSource> random_;
    std::vector<std::string> order_;
    int playIndex_ = 0;
    bool paused_ = false;
    bool single_ = false;
    bool resetPending_ = false;
    int orderListNo_ = 0;
    int introSeconds_ = kIntroSeconds;
    std::optional<int> jumpTarget_;   // the entry Back, Next or SEL asked for
    // By list: the hash of the text whose bad lines were last reported, so each is reported once.
    std::array<std::optional<std::size_t>, 2> reportedBadLines_;
    // The look-ups of one entry (its song, again at its start, its TXT and DOC files): a folder
    // read once for them all. Emptied as each entry starts, so that the next one sees new files.
    platform::files::CaselessLookup entryLookup_;
    bool busy_ = false;
};

}  // namespace jukebox
