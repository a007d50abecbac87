#pragma once
// The conversion target chooser `TSelCnvDlg` ("コンバート先フォルダの指定", modal): list 0's and
// list 1's folders, another folder through the folder chooser, or CANS. Controls carry the
// form's names as object names.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace jukebox {

class SelCnvDlg final : public QDialog {
public:
    // `chooseOther`: the folder chooser's answer (UTF-8; empty when cancelled).
    explicit SelCnvDlg(std::function<std::string()> chooseOther, QWidget* parent = nullptr);

    // Shows the folders (UTF-8) and gives ChosenFolder: "0", "1", a folder (UTF-8), or empty
    // when cancelled or closed.
    std::string choose(const std::string& list0Folder, const std::string& list1Folder);

    void setHintsShown(bool on);

private:
    std::function<std::string()> chooseOther_;
    QPushButton* list0_;
    QLabel* dir0Panel_;
    QLabel* dir1Panel_;
    std::string ChosenFolder;
};

}  // namespace jukebox
