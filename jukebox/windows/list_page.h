#pragma once
// A list editor page of the settings dialog ("  リスト０編集  " or "  リスト１編集  "): the
// names of song list n; a click on a name, or a key that moves to it, loads the song's fields.
// Keys add, modify, delete, move and copy songs, age the new-song marks, audition a song and
// show its text files; each change is written to the list file at once (the work is in
// jukebox/list_editor.h).

#include "jukebox/list_editor.h"

#include <QWidget>

#include <filesystem>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace jukebox {

class ProgramWindows;

class ListPage final : public QWidget {
public:
    ListPage(int n, ProgramWindows& windows, QWidget* parent = nullptr);

    // TonekSetClick for this page: fields cleared, list n loaded.
    void open();
    // LoadPlayList (n): the list read again and its names shown.
    void LoadPlayList();
    void setListFont(const QFont& font);

    const SongList& songs() const { return songs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::filesystem::path listFile(int n) const;
    void clearFields();
    void fillNames();
    void nameClicked(int row);
    void ModifyClick();
    void DeleteClick();
    void CopyClick();
    void MoveClick();
    void AddManually();
    void AutoClick();
    void CtrlClick();
    void MonClick();
    void viewCompanion(QPushButton* key, const std::optional<std::filesystem::path>& file);
    std::vector<std::size_t> selectedRows() const;
    // A failed change: its message, and the list read again so rows match the file.
    void failed(const EditFailure& failure);
    void showMessage(const std::string& text);

    const int n_;
    ProgramWindows& windows_;
    SongList songs_;
    std::optional<std::size_t> loadedRow_;  // the row whose fields a click or a key loaded
    std::string loadedPath_;                // its path (CP932)
    std::string loadedName_;                // its name as stored, in whatever bytes
    std::optional<std::filesystem::path> TxtFilePath;
    std::optional<std::filesystem::path> DocFilePath;

    QListWidget* names_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* path_ = nullptr;
    QButtonGroup* feel_ = nullptr;
    QScrollBar* vol_ = nullptr;
    QLabel* volPanel_ = nullptr;
    QLabel* blocked_ = nullptr;
    QPushButton* txt_ = nullptr;
    QPushButton* doc_ = nullptr;
    std::vector<QPushButton*> changingKeys_;
};

}  // namespace jukebox
