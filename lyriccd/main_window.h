#pragma once
// The player's main window (class `ZELCD`): the captions, the song list, the eight transport
// buttons and the menus, over the Player that does the work. Thin: it turns Qt's events into
// the player's commands, timers, notifications and keys, and shows what the player asks.
//
// Thread rules: UI thread only. Device notifications arrive as posted events.

#include "lyriccd/player.h"
#include "lyriccd/settings.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;

namespace zelcdn {

class ClientArea;
class LyricWindow;
class TransportButton;

struct MainWindowSetup {
    platform::mci::MciSystem* mci = nullptr;
    Settings* settings = nullptr;       // may be null: nothing is written
    std::string workdir;                // CP932
    bool workdirValid = false;
    LoadedSettings loaded;
    VolumeDevices volume;               // loaded
    int keyboardFamily = 0;
};

class MainWindow final : public QMainWindow, private PlayerView {
public:
    explicit MainWindow(MainWindowSetup setup, QWidget* parent = nullptr);
    ~MainWindow() override;

    Player& player() { return *player_; }
    QComboBox* songList() const { return songList_; }
    QLabel* caption(int id) const;
    QAbstractButton* button(int id) const;  // also the volume panel's keys 81-86
    QMenu* menu(int index) const;  // 0 "編集", 1 "ｵﾌﾟｼｮﾝ"
    QAction* action(int id) const;
    QWidget* client() const;
    QWidget* lyricWindow() const;  // null while it is not shown
    QWidget* colorWindow() const;  // null while it is not open
    QWidget* editorWindow() const;  // null while it is not open

    // The program is told to end (log-out, kill): it ends as "ZELCDN 終了" does, without asking
    // anything: an A-B repeat being set up or an open lyric editor does not hold it, and the
    // editor's text not stored as lyrics is left unstored.
    void endProgram();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    // PlayerView
    void setCaption(int id, const std::string& text) override;
    void setWindowCaption(const std::string& text) override;
    void clearSongList() override;
    void addSong(const std::string& text) override;
    void selectSong(int index) override;
    int selectedSong() const override;
    MessageAnswer message(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
    void postCommand(int id) override;
    void beep() override;
    void closeWindow() override;
    void focusMainWindow() override;
    void resizeMain(bool wide) override;
    void showLyricWindow(bool show) override;
    bool lyricWindowPlace(int& left, int& top) const override;
    void lyricUpdate(int position) override;
    void lyricSelectTrack() override;
    void clearLyric() override;
    void runTimingDialog() override;
    void setVolumeButtons(int count) override;
    void drawVolumeBitmap() override;
    void drawVolume(const std::vector<VolumeSegment>& segments) override;
    // The window timers 91 and 92.
    class Timers final : public TimerHost {
    public:
        explicit Timers(MainWindow& window) : window_(window) {}
        bool startTimer(int id, int periodMs) override;
        void killTimer(int id) override;

    private:
        MainWindow& window_;
        std::map<int, QTimer*> timers_;
    };

    void buildMenus();
    void updateMenu(QMenu* menu);
    void buildControls();
    // The captions and the song list in the caption font.
    void buildCaptions();
    // `recreate_main_controls`: captions and song list made again in the caption font, their
    // texts kept and the list refilled.
    void recreateMainControls();
    void chooseCaptionFont();   // menu 42
    void chooseVolumeDevice();  // menu 46
    void chooseLyricFont();     // menu 35
    void chooseLyricColors();   // menu 36
    // Menus 36 and 43; a song's colours go to `file` of `trackCount` tracks, as they were at
    // the choice.
    void openColorWindow(int mode, int song, const DiscFile& file, int trackCount);
    void copyLyrics();          // menu 37
    void openEditor();          // menu 34
    void editTitle();           // menu 31
    void editSongNames();       // menu 32
    void editPlayOrder();       // menu 33
    void showAbout();           // "About..."
    bool askOkCancel(const std::string& text);
    static std::vector<int> tracksFor(bool all, int song, int trackCount);
    void handleKey(QKeyEvent* e, bool down);

    MainWindowSetup setup_;
    std::unique_ptr<Player> player_;
    ClientArea* client_ = nullptr;
    std::map<int, QLabel*> captions_;
    QComboBox* songList_ = nullptr;
    std::map<int, TransportButton*> buttons_;
    std::map<int, QAbstractButton*> volumeButtons_;
    FontRecord captionFont_;
    LyricWindow* lyric_ = nullptr;
    QWidget* color_ = nullptr;
    QWidget* editor_ = nullptr;
    std::string ownFolder_;  // of the last own file the editor saved or opened, for the run
    std::map<int, QAction*> actions_;
    QMenu* menus_[2] = {nullptr, nullptr};
    Timers timers_{*this};
    bool destroyed_ = false;
    // Stops the player, saves what the quit saves and closes the lyric and editor windows.
    void finish();
};

// The virtual-key code of a key event (0 for keys the player does not know).
int virtualKey(int qtKey, bool keypad);

}  // namespace zelcdn
