#pragma once
// The folder chooser `TSelDirDlg` ("フォルダの選択", modal): one folder tree from the root (there
// are no drives), the folder it stands at, OK and CANS. Controls carry the form's names as
// object names. Folders are read as the file system names them, so a folder whose name is not
// UTF-8 (CP932 bytes, say) is shown decoded as the jukebox decodes names and chosen by its bytes.

#include <QDialog>

#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace jukebox {

class SelDirDlg final : public QDialog {
public:
    explicit SelDirDlg(QWidget* parent = nullptr);

    // Shows the chooser at `chosenFolder` (a path as the jukebox names it, file_names.h; empty
    // or not a folder: where it last stood), the focus in the tree, and gives the answer: the
    // chosen folder, named so that it leads back to that very folder, without a final '/', "/"
    // for the root, empty when cancelled (CANS or Escape) or closed. Return that no key takes
    // answers as OK.
    std::string choose(std::string_view chosenFolder);

    // Where the chooser stands, as shown (UTF-8), and as the file system names it.
    QString currentFolder() const;
    // currentFolder as DirPanel paints it: shortened at its start when too long for the panel.
    QString folderShown() const;
    const std::string& currentNative() const { return current_; }
    // Moves it to a folder (a path as the file system names it), as clicks in the tree do;
    // false when there is no such folder.
    bool goToNative(const std::string& folder);
    bool goTo(const QString& folder) { return goToNative(folder.toStdString()); }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The folders in `item`'s folder, read once when it is first opened.
    void fill(QTreeWidgetItem* item);
    void setCurrent(QTreeWidgetItem* item);
    void OkBitBtnClick();
    void CansBitBtnClick();

    QComboBox* drives_;
    QTreeWidget* tree_;
    QLabel* dirPanel_;
    QPushButton* ok_;
    std::string current_;  // the folder it stands at, bytes as the file system has them
    std::string answer_;
};

}  // namespace jukebox
