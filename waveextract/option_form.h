#pragma once
// The options dialog frmoption and the toolbar layout routines of ViewUtil: the start folder,
// the history size, the two sound settings programs and the toolbar's customise dialog.

#include "platform/ui/toolbar_customize.h"
#include "waveextract/small_forms.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;

namespace waveextract {

class SettingsAccess;
class SettingsStore;

namespace ViewUtil {

// Mode 0 restores the toolbar's layout stored in section "toolbar" under `formName`, mode -1
// saves it; other modes do nothing.
void ToolbarState(QToolBar* toolbar, const QString& formName, int mode, SettingsAccess& store);

// Runs the customise dialog over the toolbar (`defaults` for its reset), keeps the pressed
// button pressed and saves the layout under the name of the toolbar's form. True on OK.
bool CustomizeToolbar(QToolBar* toolbar, const std::vector<platform::ui::ToolbarEntry>& defaults, SettingsAccess& store);

}  // namespace ViewUtil

class OptionForm : public QDialog {
public:
    // `startFolder` (as the file system names it) and `historySize` (the list's highest index)
    // change only on OK. `customizeToolbar` runs for "ﾂｰﾙﾊﾞｰのｶｽﾀﾏｲｽﾞ".
    OptionForm(SettingsStore& store, std::string& startFolder, int& historySize, std::function<void()> customizeToolbar,
               QWidget* parent = nullptr);

    // The program a sound button starts: settings "option", "multimedia" (button 0) or "sound"
    // (button 1), "pavucontrol" when missing; as the settings keep it (CP932).
    std::string soundCommand(int index) const;

    // ShowTabPage: mode 0 places both pages and brings page 0 forward, mode -1 brings forward
    // the page of the selected tab; other modes do nothing. Only the page in front is shown.
    void ShowTabPage(int mode);

    QTabBar* TabStrip1() const { return tabs_; }
    QWidget* picture1(int index) const { return pages_[index]; }
    QLineEdit* txtdir() const { return txtdir_; }
    QLineEdit* txtrecent() const { return txtrecent_; }
    QPushButton* cmddir() const { return cmddir_; }
    QPushButton* command2(int index) const { return command2_[index]; }
    QPushButton* Command1(int index) const { return index == 0 ? ok_ : cancel_; }

private:
    void bringForward(int index);
    void okClicked();
    void refuse(const QString& text, QLineEdit* box);

    SettingsStore& store_;
    std::string& startFolder_;
    int& historySize_;
    QTabBar* tabs_;
    QWidget* pages_[2];
    QLineEdit* txtdir_;
    FolderBox folder_;
    QLineEdit* txtrecent_;
    QPushButton* cmddir_;
    QPushButton* command2_[3];
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace waveextract
