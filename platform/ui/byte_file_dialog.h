#pragma once
// An open and save dialog that keeps file names as the file system has them. Qt's own dialog reads names
// through the locale, so a name that is not UTF-8 (the CP932 bytes a Windows program or an old
// archive wrote, say) is missing there or loses its bytes. Here every entry is listed, shown as
// platform::text::nameForDisplay reads it, and answered by its bytes.
//
// The folder shown; a list of its folders ("..", to go up, first) and of its files that match
// the chosen filter, each sorted by the name shown; a file name box; the filters; 開く (or 保存)
// and キャンセル. Return or a double click on a folder enters it, on a file picks it; Backspace
// in the list goes up. The focus starts in the list (saving: in the name box), or in the name
// box when a name is preset (Return opens it). A name in the box that the list put there, or
// that was preset for a file there, stands for that file's bytes until it is edited, also
// across a change of the filter, whatever it lists; so does a name preset by its bytes
// (FileRequest::nativeFileName), whatever it reads as. A typed name that reads as a listed entry
// stands for that entry (the one chosen in the list when two read alike); any other typed text
// is a path as it reads, relative to the folder shown, whose parts reach names in CP932 bytes
// too (platform::text::shownPathOnDisk). Escape cancels. Hidden entries (a
// leading '.') are left out. A folder that cannot be read is said, with the system's cause, and
// the folder shown stays. A folder that is not there is said too: the one shown, found removed
// when it lists again (another filter, going up, entering), gives way to the nearest one above
// it that is there; a file named in a folder that is not there is not answered. A path the system
// takes in no call (4,096 bytes or more, or a name over 255), a file's to answer or a folder's to
// enter, is said to be too long, and the folder shown stays.
//
// Saving, a typed name without a '.' in its last part gets the request's default extension, and
// an existing file is answered only when the user says to replace it (confirmOverwrite).
//
// A folder of 100,000 entries lists at about the cost of reading it: the entries are a
// platform::files::FolderListing behind a model with one icon per kind.
//
// QtDialogService::file shows it for every request.
//
// Thread rules: UI thread only.

#include "platform/ui/dialogs.h"

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace platform::ui {

class EntryModel;

class ByteFileDialog final : public QDialog {
public:
    // Starts in the request's nativeFolder, else its folder, else the current folder (also when
    // the one asked for is not a folder or cannot be read). Controls: "folderLabel", "entryList"
    // (a QListView), "fileNameEdit", "filterCombo", "openButton" (開く or 保存), "cancelButton".
    explicit ByteFileDialog(const FileRequest& request, QWidget* parent = nullptr);
    ~ByteFileDialog() override;

    // The folder shown, as the file system names it (absolute, no final '/' but for the root).
    const std::string& folder() const { return folder_; }
    // Shows `folder` (a path as the file system names it); false, and nothing changes, when it
    // is not a folder or cannot be read.
    bool goTo(const std::string& folder);
    // The file picked, once the dialog was accepted.
    const std::optional<FileAnswer>& answer() const { return answer_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Lists `folder`; `current` (bytes) becomes the current entry when listed. False when it is
    // not a folder or cannot be read, and nothing changes; but with `tell` a box says why, and a
    // folder that is not there gives way to the nearest one above it that is.
    bool showFolder(const std::string& folder, const std::string& current, bool tell);
    void showNearest(const std::string& folder);
    void sayNoFolder(const std::string& folder);
    // `path` is one the system takes in no call (4,096 bytes or more, or a name over 255).
    void sayTooLong(const std::string& path);
    // `folder` (absolute, bytes) shown, the name box emptied; said when it cannot be.
    void enter(const std::string& folder);
    // After a box: the focus in the name box, its text selected for another try.
    void backToName();
    std::vector<std::string> patterns() const;
    void preset(const QString& name);
    void presetBytes(const std::string& name);
    int currentRow() const;
    void currentChanged(int row);
    void activate(int row);
    // The row of a listed entry shown as `text` (the current one first), or -1; `files` leaves
    // folders out.
    int listedRow(const QString& text, bool files) const;
    void goUp();
    void openClicked();
    // `path` (absolute, bytes): a folder is entered, a file answered.
    void take(const std::string& path);
    std::string inFolder(std::string_view name) const;
    // The path on disk (bytes) of `text` typed or preset as a path as it reads, relative to the
    // folder shown: its own bytes when they name an entry, else each part as
    // platform::text::shownPathOnDisk finds it; a last part that is not there is kept as typed.
    std::string typedPath(const QString& text) const;
    bool saving() const { return request_.kind == FileRequest::Kind::Save; }

    FileRequest request_;
    std::string folder_;
    std::optional<FileAnswer> answer_;
    // What the list or the preset put in the name box, and the path (bytes) of the file it
    // stands for.
    QString boxText_;
    std::string boxPath_;
    bool filling_ = false;  // the list is being filled: its current entry is not the user's choice

    QLabel* folderLabel_;
    EntryModel* model_;
    QListView* entries_;
    QLineEdit* name_;
    QComboBox* filter_;
    QPushButton* open_;
    QPushButton* cancel_;
};

}  // namespace platform::ui
