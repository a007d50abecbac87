#pragma once
// The conversion target chooser `TSelCnvDlg` ("コンバート先フォルダの指定", modal): list 0's and
// list 1's folders, another folder through the folder chooser, or CANS. Controls carry the
// form's names as object names.

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace jukebox {

class SelCnvDlg final : public QDialog {
public:
    // `chooseOther`: the folder chooser's answer (the folder's path as the jukebox names it,
    // file_names.h; empty when cancelled).
    explicit SelCnvDlg(std::function<std::string()> chooseOther, QWidget* parent = nullptr);

    // Shows list 0's and list 1's folders as given and gives ChosenFolder: "0", "1", a folder
    // as the chooser answered it, or empty when cancelled or closed.
    std::string choose(const QString& list0Shown, const QString& list1Shown);

    void setHintsShown(bool on);

private:
    std::function<std::string()> chooseOther_;
    QPushButton* list0_;
    QLabel* dir0Panel_;
    QLabel* dir1Panel_;
    std::string ChosenFolder;
};

}  // namespace jukebox
