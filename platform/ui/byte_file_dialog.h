#pragma once
// An open dialog that keeps file names as the file system has them. Qt's own dialog reads names
// through the locale, so a name that is not UTF-8 (the CP932 bytes a Windows program or an old
// archive wrote, say) is missing there or loses its bytes. Here every entry is listed, shown as
// platform::text::nameForDisplay reads it, and answered by its bytes.
//
// The folder shown; a list of its folders ("..", to go up, first) and of its files that match
// the chosen filter, each sorted by the name shown; a file name box; the filters; 開く and
// キャンセル. Return or a double click on a folder enters it, on a file picks it; Backspace in
// the list goes up. The focus starts in the list, or in the file name box when a name is preset
// (Return opens it). A typed name that reads as a listed entry stands for that entry (the one
// chosen in the list when two read alike); any other typed text is a path (UTF-8), relative to
// the folder shown. Escape cancels. Hidden entries (a leading '.') are left out.
//
// QtDialogService::file shows it for Open requests with FileRequest::nameBytes.
//
// Thread rules: UI thread only.

#include "platform/ui/dialogs.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace platform::ui {

class ByteFileDialog final : public QDialog {
public:
    // Starts in the request's nativeFolder, else its folder, else the current folder (also when
    // the one asked for is not a folder). Controls: "folderLabel", "entryList", "fileNameEdit",
    // "filterCombo", "openButton", "cancelButton".
    explicit ByteFileDialog(const FileRequest& request, QWidget* parent = nullptr);

    // The folder shown, as the file system names it (absolute, no final '/' but for the root).
    const std::string& folder() const { return folder_; }
    // Shows `folder` (a path as the file system names it); false, and nothing changes, when it
    // is not a folder.
    bool goTo(const std::string& folder);
    // The file picked, once the dialog was accepted.
    const std::optional<FileAnswer>& answer() const { return answer_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Lists the folder shown again; `current` (bytes) becomes the current entry when listed.
    void fill(const std::string& current = {});
    bool matchesFilter(const std::string& name) const;
    void preset(const QString& name);
    void currentChanged(QListWidgetItem* item);
    void activate(QListWidgetItem* item);
    void goUp();
    void openClicked();
    // `path` (absolute, bytes): a folder is entered, a file answered.
    void take(const std::string& path);
    std::string inFolder(const std::string& name) const;

    FileRequest request_;
    std::string folder_;
    std::optional<FileAnswer> answer_;
    // What the list last put in the name box, and the bytes of the entry it stands for.
    QString boxText_;
    std::string boxEntry_;

    QLabel* folderLabel_;
    QListWidget* entries_;
    QLineEdit* name_;
    QComboBox* filter_;
    QPushButton* open_;
    QPushButton* cancel_;
};

}  // namespace platform::ui
