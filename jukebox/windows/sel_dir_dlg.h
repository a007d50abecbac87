#pragma once
// The folder chooser `TSelDirDlg` ("フォルダの選択", modal): one folder tree from the root (there
// are no drives), the folder it stands at, OK and CANS. Controls carry the form's names as
// object names.

#include <QDialog>

#include <string>
#include <string_view>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace jukebox {

class SelDirDlg final : public QDialog {
public:
    explicit SelDirDlg(QWidget* parent = nullptr);

    // Shows the chooser at `chosenFolder` (CP932; empty or not a folder: where it last stood)
    // and gives the answer: the chosen folder (CP932) without a final '/', "/" for the root,
    // empty when cancelled or closed.
    std::string choose(std::string_view chosenFolder);

    // Where the chooser stands (UTF-8 path).
    QString currentFolder() const { return current_; }
    // Moves it to a folder, as a click in the tree does; false when there is no such folder.
    bool goTo(const QString& folder);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void scrollToCurrent();
    void OkBitBtnClick();
    void CansBitBtnClick();

    QComboBox* drives_;
    QTreeView* tree_;
    QFileSystemModel* model_;
    QLabel* dirPanel_;
    QString current_;
    bool followCurrent_ = false;  // keep the current folder in view while the tree is read
    std::string answer_;
};

}  // namespace jukebox
