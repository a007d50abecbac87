#pragma once
// The main form `main`: the folder list `dlist`, twelve name buttons `sp(0)`..`sp(11)`, the page
// counter `numcnt`, the name panel `dp`, "←" `pre`, "→" `nxt`, "■" `pstop` and "e&Xit"
// `Command3D1`. Its logic lives in MainFormLogic; this is the view of it.

#include "wavebrowser/main_form_logic.h"

#include <QWidget>
#include <array>
#include <filesystem>

class QComboBox;
class QLabel;
class QPushButton;

namespace pelnix {

class NameButton;

// "→" or "←" disabled on the last or first page while it holds the focus leaves it on the form,
// not on the next button that a Return would press.
class MainForm : public QWidget {
public:
    // `listFolder` holds "pelnix.dat". `player` and `boxes` outlive the form.
    MainForm(const std::filesystem::path& listFolder, SoundPlayer& player, MessageBoxes& boxes,
             QWidget* parent = nullptr);
    ~MainForm() override;

    MainFormLogic& logic() { return logic_; }
    // The folder `wavdir` opens on (default: the current folder).
    void setFolderDialogStart(std::string folder) { dialogStart_ = std::move(folder); }

    static QString slotObjectName(int slot);

private:
    void showFolderDialog();
    void sync();

    MessageBoxes& boxes_;
    MainFormLogic logic_;
    std::string dialogStart_;
    QComboBox* dlist_ = nullptr;
    std::array<NameButton*, kSlotsPerPage> sp_{};
    QLabel* numcnt_ = nullptr;
    QLabel* dp_ = nullptr;
    QPushButton* pre_ = nullptr;
    QPushButton* nxt_ = nullptr;
};

}  // namespace pelnix
