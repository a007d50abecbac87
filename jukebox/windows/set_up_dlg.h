#pragma once
// The settings dialog `TSetUpDlg` ("ＴＯＮＥＫ９６の設定", modeless): the general and customise
// pages of the notebook `TonekSet` over the mode panel `ModePanel`. A change acts at once on
// the settings; only the save key writes them. The two list pages are the list editor
// (list_page.h). Controls carry the form's names as object names.

#include "jukebox/settings.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace jukebox {

class AutoConvert;
class ConverterStarter;
class ListPage;
class ProgramWindows;
class QtWindowTimer;
class SelCnvDlg;

// A key that goes away with the focus (TXT閲覧 disabling itself) leaves it on the window, never on
// the next key (移動) that a Return would press.
class SetUpDlg final : public QWidget {
public:
    explicit SetUpDlg(ProgramWindows& windows, QWidget* parent = nullptr);
    ~SetUpDlg() override;

    // TMainForm.FillSetupDialog: the controls from the settings (a control whose value changes
    // runs its action; a band key's click always runs).
    void FillSetupDialog();
    // PressBandButton: the click of band `band`'s key for list `list` (other pairs: nothing).
    void PressBandButton(int band, int list);
    void ShowBandCaptions();
    void ApplyListFont();
    // The body's mode and order keys: the matching radio button checked, order key pressed.
    void checkModeButton(int mode);
    void pressOrderKey(int order);

    // The single-play key (also the main window's SET on a right click): a MIDI file plays
    // alone, a song of another sequencer format is converted and then played. Greyed while a
    // conversion runs.
    void SingleBitBtnClick();
    AutoConvert& autoConvert() { return *autoConvert_; }
    SelCnvDlg& selCnv() { return *selCnv_; }

    void setHintsShown(bool on);
    QTabWidget* notebook() const { return notebook_; }
    ListPage& listPage(int n) const { return *listPages_[n == 0 ? 0 : 1]; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildCustomisePage();
    QWidget* buildModePanel();
    void placeBothWindows();
    void RefBitBtnClick();
    void SaveBitBtnClick();
    void CheckBitBtnClick();
    void IntroBitBtnClick();
    int chosenList() const;  // 0, 1, or -1 when neither is chosen
    // A folder field shows `folder` (a path as the jukebox names it) and its setting holds it.
    void showFolder(QLineEdit* edit, const std::string& folder);
    // Shows a path field's bytes as they read; its text left so stores them.
    void showPath(QLineEdit* edit, const std::string& path);

    ProgramWindows& windows_;
    QTabWidget* notebook_ = nullptr;
    std::array<ListPage*, 2> listPages_{};
    std::array<std::array<QPushButton*, 2>, 6> bandKeys_{};
    QCheckBox* posCheck_ = nullptr;
    QCheckBox* frontCheck_ = nullptr;
    QCheckBox* viewCheck_ = nullptr;
    QCheckBox* volCheck_ = nullptr;
    QCheckBox* hintCheck_ = nullptr;
    QCheckBox* hint2Check_ = nullptr;
    QButtonGroup* fixdGroup_ = nullptr;
    QScrollBar* adjustH_ = nullptr;
    QScrollBar* adjustV_ = nullptr;
    QLabel* adjustHPanel_ = nullptr;
    QLabel* adjustVPanel_ = nullptr;
    QLineEdit* easyDir_ = nullptr;
    QLineEdit* list0Dir_ = nullptr;
    QLineEdit* list1Dir_ = nullptr;
    QLineEdit* editor_ = nullptr;
    std::array<std::pair<QLineEdit*, std::string Settings::*>, 3> folderFields_{};
    QButtonGroup* resetGroup_ = nullptr;
    QButtonGroup* designGroup_ = nullptr;
    QButtonGroup* startGroup_ = nullptr;
    QCheckBox* closeCheck_ = nullptr;
    QScrollBar* closeBar_ = nullptr;
    QLabel* closePanel_ = nullptr;
    QRadioButton* gothic_ = nullptr;
    QRadioButton* mincho_ = nullptr;
    QScrollBar* fontBar_ = nullptr;
    QLabel* fontPanel_ = nullptr;
    QRadioButton* play0_ = nullptr;
    QRadioButton* play1_ = nullptr;
    QScrollBar* introBar_ = nullptr;
    QLabel* introPanel_ = nullptr;
    std::array<QRadioButton*, 6> modeButtons_{};
    std::array<QPushButton*, 3> orderKeys_{};
    std::array<QPushButton*, 2> cycleKeys_{};
    QPushButton* singleKey_ = nullptr;
    std::string BrowseTarget;  // "EASY", "EDIT", "LST0", "LST1" or empty
    std::unique_ptr<SelCnvDlg> selCnv_;
    std::unique_ptr<ConverterStarter> starter_;
    std::unique_ptr<QtWindowTimer> timer1_;
    std::unique_ptr<AutoConvert> autoConvert_;
};

}  // namespace jukebox
