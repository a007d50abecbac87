#pragma once
// The folder form `wavdir`: the drive list `Drive1` (mounted volumes), the folder list `Dir1`,
// the panel `pok`, "&Ok" `Command3D1` and "&Cancel" `Command3D2`. Its logic is WavDirLogic.

#include "wavebrowser/wavdir_logic.h"

#include <QDialog>
#include <QListWidget>
#include <functional>

class QComboBox;
class QLabel;

namespace pelnix {

// A folder list in the manner of a directory list box: the folders from the root down to the
// current one, then its subfolders. Double-click or Enter on an entry goes there.
class DirListBox : public QListWidget {
public:
    explicit DirListBox(QWidget* parent = nullptr);
    const std::string& path() const { return path_; }  // the system's bytes
    void setPath(const std::string& folder);         // runs `changed` when the path changes
    int rowOf(const std::string& folder) const;      // -1 when not listed
    std::function<void()> changed;

private:
    std::string path_;
};

class WavDirForm : public QDialog {
public:
    // `startFolder` empty: the current folder.
    WavDirForm(MainFormLogic& main, MessageBoxes& boxes, const std::string& startFolder, QWidget* parent = nullptr);

    void reject() override;  // Escape does what "&Cancel" does

private:
    void driveChosen(int index);
    void showPok();

    WavDirLogic logic_;
    QComboBox* drive1_ = nullptr;
    DirListBox* dir1_ = nullptr;
    QLabel* pok_ = nullptr;
};

}  // namespace pelnix
