#pragma once
// CDataBase: the song database window "キルネＤＢ - <file>", the composer's second top-level
// window. It lists the records (number, category, memo, file name) on a canvas under a header
// row, with one empty row after the last record; adds, corrects and deletes records, searches
// them, plays a record's song through the main frame's player, opens it in the composer
// ("発送") and keeps its file and search history in qor.ini. The record table and the file
// commands are SongDatabase's; this class is the window around them.
//
// Made once, hidden, with the application; while it is up the main frame is hidden. Closing it
// hides it and brings the main frame back: the program never ends here.
//
// UI thread only.

#include "composer/document/db_search.h"
#include "composer/document/song_database.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/command_table.h"

#include <QMainWindow>

#include <filesystem>

class QScrollBar;
class QToolBar;

namespace qor {

class CQorApp;
class CDataBase;

// The list: header, rows and grid, painted from the window's table.
class DbListView final : public platform::ui::CanvasWidget {
public:
    explicit DbListView(CDataBase& owner);
    int LineHeight() const { return lineHeight_; }

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CDataBase;
    CDataBase& owner_;
    int lineHeight_ = 18;
};

class CDataBase final : public QMainWindow, private DatabaseHost {
public:
    CDataBase(CQorApp& app, std::filesystem::path iniPath);
    ~CDataBase() override;

    // Brought up by the show-database command: the table made, the last file read.
    void OpenData();
    // The song file played from here has ended.
    void ResetPlayState();
    bool IsPlaying() const { return playing_; }
    bool IsOpenForUse() const { return database_.IsAllocated(); }

    SongDatabase& Database() { return database_; }
    const DbFindSettings& FindSettings() const { return find_; }
    platform::ui::CommandTable& Commands() const { return *commands_; }
    DbListView& List() const { return *list_; }
    QScrollBar& ScrollBar() const { return *scroll_; }
    QToolBar& ToolBar() const { return *toolBar_; }

    // The list's painting and mouse, for DbListView.
    void DrawList(platform::ui::Canvas& canvas);
    void OnListClick(int y);
    void ScrollBy(int lines);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void defineCommands();
    void buildMenusAndToolBar();
    void repaintList();
    void scrollTo(int newTop);
    void updateTitle();
    void search(SearchDirection direction);
    void findConditions();
    void newRecords();
    void correctRecord();
    void deleteRecord();
    void play();
    void send();
    // The current row's file name (the table entry at current, the empty row included), or
    // nullopt after "ファイル名がありません。".
    std::optional<std::filesystem::path> currentFile();
    void say(const std::string& utf8);

    // DatabaseHost.
    Answer AskYesNoCancel(const std::string& utf8) override;
    void ShowMessage(const std::string& utf8) override;
    std::optional<std::filesystem::path> AskSaveName() override;
    std::optional<std::filesystem::path> AskOpenName() override;
    std::optional<std::filesystem::path> askName(bool save);

    CQorApp& app_;
    std::filesystem::path iniPath_;
    SongDatabase database_;
    DbFindSettings find_;
    bool playing_ = false;
    platform::ui::CommandTable* commands_ = nullptr;
    platform::ui::CommandTarget target_;
    QToolBar* toolBar_ = nullptr;
    DbListView* list_ = nullptr;
    QScrollBar* scroll_ = nullptr;
};

}  // namespace qor
