#pragma once
// The main window frmmain: the list of the open file's finds, menus, toolbar and status bar.
// Playback, the recent-file list, the settings, the batch forms, the options, the property and
// About forms reach it through seams; a command whose seam is empty stays greyed.

#include "waveextract/app_startup.h"
#include "waveextract/common_dialog.h"
#include "waveextract/file_recent.h"
#include "waveextract/main_form_logic.h"
#include "waveextract/wave_util.h"
#include "platform/ui/toolbar_customize.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace waveextract {

class EtchedLine;
class FindsList;
class SettingsStore;

struct MainFormSeams {
    std::function<void()> play, pause, stop;  // M_RS 0, 1, 2
    std::function<void()> property;           // M_RS 4
    std::function<void()> batchSearch, batchSave, options;  // M_TS 0, 1, 3
    std::function<void()> about;              // M_HS 3
    // A click on a row: the playback device is closed and entry `entry` opened for playback.
    std::function<void(int entry)> entryClicked;
    std::function<void()> closeDevice;        // before another file or row, and at unload
    std::function<void()> showSplash;         // start-up phase 1
    std::function<void()> unload;             // settings and recent list saved, playback file removed
};

class MainForm : public QMainWindow {
public:
    MainForm(FoundTable& table, SettingsStore& store, MainFormSeams seams = {});
    ~MainForm() override;

    // The form's Load: start-up phase 1, the empty list, shown, phase 2, then the command line
    // (the first argument's bytes as they are, relative to the current folder) opened when it
    // is not empty; a name that cannot be opened gets the message.
    CommonUtil::AppStartup::Outcome Load(const std::string& commandLine);

    void menuctl(int state);
    bool ClearList();
    bool OpenAndScan(const QString& file);
    bool OpenAndScan(const std::string& file);  // the name's bytes (a CP932 name stays as it is)
    // The batch search's hold on the window: "(Directory Search)" as the file, the table and the
    // list emptied, state 1 (the items that depend on the table stay set for the empty one).
    void BeginDirectorySearch();
    // The finds listed when the search left any.
    void EndDirectorySearch();
    void SaveFind();  // M_FS 2
    void ShowBars(int item);
    void SetListViewMode(int mode);
    void LayoutMain();
    void ToolTipToStatus(QPoint point);  // toolbar coordinates
    // Mode 0 loads the section "option" (bars, view mode, start folder made current), mode -1
    // saves it; other modes do nothing.
    void OptionSettings(int mode);
    // The toolbar's customise dialog; the layout is saved under the form's name.
    void CustomizeToolbar();
    // What closing the form does, once: the playback device closed and its file removed, the
    // window rectangle, the settings and the recent-file list saved, the help window closed.
    void Unload();

    // The state the program keeps.
    const QString& currentFile() const { return currentFile_; }
    int selectedEntry() const { return selected_; }
    int viewMode() const { return viewMode_; }
    int state() const { return state_; }
    FoundTable& table() { return table_; }
    SettingsStore& store() { return store_; }
    CommonDialog& commonDialog() { return dialog_; }
    CFileRecent& recent() { return recent_; }
    // As the file system names it.
    const std::string& startFolder() const { return startFolder_; }
    void setStartFolder(std::string folder) { startFolder_ = std::move(folder); }

    QAction* command(const QString& name) const;  // "M_FS_2", "M_PS2_0", toolbar keys ("play")
    FindsList* list() const { return list_; }
    QToolBar* toolbar() const { return toolbar_; }
    QStatusBar* statusBarControl() const { return statusBar_; }
    QLabel* panel(int number) const { return number == 1 ? panel1_ : panel2_; }
    QMenu* popupMenu() const { return popup_; }
    EtchedLine* etchedLine() const { return line_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key = {});
    void buildMenus();
    void buildToolbar();
    void toolbarClick(const QString& key);
    void listPressed(QPoint point, Qt::MouseButton button, QPoint global);
    // The popup's play, save and property: offered when an entry is selected (Ctrl+R follows).
    void offerPopupItems();
    // The click steps for `row` (0: none): the device closed, the row's find opened for
    // playback, state 1.
    void chooseRow(int row);
    void highlightMoved();
    void itemClicked();
    void runSeam(const std::function<void()>& seam);
    void showMessage(const QString& text, int icon);
    // A settings save that failed: `text` with the store's path and why; why also on standard
    // error, once for each cause.
    void saveFailed(const QString& text);
    void updateCaption();
    void showHistory(const std::vector<std::string>& texts);
    void watchToolbarButtons();

    FoundTable& table_;
    SettingsStore& store_;
    MainFormSeams seams_;
    CommonDialog dialog_;
    CommonUtil::AppStartup startup_;
    CommonUtil::StartupHooks hooks_;
    CFileRecent recent_;
    std::vector<platform::ui::ToolbarEntry> defaultToolbar_;
    QMenu* fileMenu_ = nullptr;

    QWidget* client_ = nullptr;
    EtchedLine* line_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    FindsList* list_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panel1_ = nullptr;
    QLabel* panel2_ = nullptr;
    QMenu* popup_ = nullptr;
    QActionGroup* viewButtons_ = nullptr;
    std::map<QString, QAction*> commands_;
    MenuStates menuStates_;

    QString currentFile_;
    std::string openedFolder_;  // of the file scanned last, as the file system names it
    int selected_ = 0;
    int viewMode_ = 0;
    std::string startFolder_;
    int historySize_ = 0;  // the value the start-up hands to the list's size
    int state_ = 0;
    QPoint lastMouseDown_;
    bool clickTaken_ = false;  // the highlight moved since the last press: its click is done
    bool unloaded_ = false;
    std::set<std::string> causesSaid_;  // failed saves' causes already on standard error
};

}  // namespace waveextract
