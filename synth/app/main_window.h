#pragma once
// The main window "KVX95": the album list or the file list of one album, the path field, the
// buttons down the right, the title line, and the menu "menu1". It turns clicks, list
// notifications, menu commands and dropped files into the player's operations, and is the
// player's window side (message boxes, redraws, the play state's menu and button changes).

#include "synth/app/keyboard_window.h"
#include "synth/app/main_layout.h"
#include "synth/app/player.h"
#include "synth/app/qt_boxes.h"
#include "synth/app/screen_saver.h"

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;

namespace platform::shell {
class HelpWindow;
}

namespace synth::app {

class DocumentViewer;

inline constexpr int kWomDone = 0x3BD;  // the wave output's buffer-done message

// 演奏中止 greys itself once pressed by key: the window keeps the focus then, where Qt handed it
// to the next key (ドキュメント), which the user never chose.
class MainWindow : public QMainWindow, public PlayerUi {
public:
    // `viewer` and `keyboard` are the other two top-level windows; all outlive this one.
    MainWindow(Player& player, MessageBoxes& boxes, DocumentViewer& viewer, KeyboardWindow& keyboard,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // WM_COMMAND: a control or menu id.
    void command(int id);
    // Dropped files (also the start-up argument): exactly one is taken.
    void dropFiles(const std::vector<std::string>& paths);
    // A file joins the current album as a dropped one does, without playing (a box when the
    // album cannot hold it).
    void addFile(const std::string& path);
    // The wave device whose done messages this window takes (their wParam).
    void setWaveDeviceHandle(const void* handle) { waveHandle_ = handle; }

    // Exit: stops, stores the three windows' places, writes the settings file. Runs once; the
    // hand-over request calls it before its reply. True when the settings and albums were written.
    bool shutDown();
    // Where the settings go.
    void setSettingsPath(std::filesystem::path path) { settingsPath_ = std::move(path); }
    // Where the album file goes; it is written at exit after the settings.
    void setAlbumPath(std::filesystem::path path) { albumPath_ = std::move(path); }
    // Called after the settings and album files were written at exit.
    std::function<void()> onShutDown;

    ListMode listMode() const { return static_cast<ListMode>(player_.settings.listMode); }
    QWidget* control(int id) const;
    QAction* menuAction(int id) const;

    // PlayerUi
    void show(BoxIcon icon, std::string_view text, std::string_view caption) override;
    bool askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool systemModal, bool noFirst) override;
    void playStateChanged(PlayState state) override;
    void redrawViewer() override;
    void showViewer() override;
    void pumpOne() override;
    void pumpUntil(const std::function<bool()>& done) override;
    std::optional<std::string> openDialog(std::string_view pattern) override;
    void waitCursor(bool on) override;
    void currentFileChanged() override;
    void songLoaded(const SongImage& song) override;
    void keyTimer(bool run) override;

    using QMainWindow::show;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void applyCaptions();
    void greyCommandsNotBuilt();
    void fillList();
    void selectionChanged(int row);
    void cmdPlay();
    void showFileTitle(const std::string& path);
    // Shows a file in the path field and the title label and appends it to the current album;
    // false (with a box) when the album cannot hold it.
    bool appendFile(const std::string& path);
    // A file from a drop, the command line or the open dialog becomes the current path and is
    // appended; when `playAppended` it then plays, the album list first giving way to the album's
    // file list. One the album cannot hold plays at once.
    void takeFile(const std::string& path, bool playAppended);
    // A file the album could not take, in the file list: no row is highlighted (the album has no
    // current file), the path field and the title label show it, and "演奏" plays it again.
    void showOutsideFile(const std::string& path);
    void deleteSelected();
    void showHelp(const char* page);
    void backToAlbums();
    void setStopEntry(const char* text);

    Player& player_;
    MessageBoxes& boxes_;
    int playFilter_ = 0;  // the open dialog's filter chosen last
    DocumentViewer& viewer_;
    KeyboardWindow& keyboard_;
    ScreenSaverInhibitor screenSaver_;
    std::filesystem::path settingsPath_;
    std::filesystem::path albumPath_;
    const void* waveHandle_ = nullptr;
    bool shutDown_ = false;
    bool closePending_ = false;
    bool filling_ = false;
    std::optional<std::string> outsideFile_;  // see showOutsideFile

    QScrollArea* scroll_ = nullptr;
    QWidget* client_ = nullptr;
    std::map<int, QWidget*> controls_;
    QLineEdit* path_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* convertMenu_ = nullptr;
    QMenu* settingsMenu_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* stopAction_ = nullptr;
    std::map<int, QAction*> actions_;
    std::unique_ptr<platform::shell::HelpWindow> help_;
};

}  // namespace synth::app
