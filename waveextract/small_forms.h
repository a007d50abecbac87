#pragma once
// The small forms: the directory chooser frmdir, the property form frmpropaty, the splash form
// frmtitle and the About box AboutBox.

#include "waveextract/wave_util.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace waveextract {

class ListingRows;
class SettingsStore;

// The folder exchange value, as the file system names the folder: the caller's folder before
// the chooser shows, the chosen folder after it (empty when the user cancelled).
std::string& folderExchange();

// A folder box with its "参照..." key: the box shows a folder as it reads and keeps the bytes it
// was last filled with, so that while it is left as filled it reaches that folder even when the
// name reads as no text, or reads as another folder's does.
class FolderBox {
public:
    explicit FolderBox(QLineEdit* box) : box_(box) {}
    void setFolder(std::string onDisk);
    // The folder that the box's trimmed text names on disk (PathUtil::TypedFolder).
    std::string folder() const;
    // The directory chooser over the box's folder; a folder chosen fills the box.
    void choose(SettingsStore& store, QWidget* owner);

private:
    QLineEdit* box_;
    std::string given_;
};

class DirectoryForm : public QDialog {
public:
    DirectoryForm(SettingsStore& store, QWidget* parent = nullptr);

    // The mounted file systems and the home folder, as the file system names them.
    static std::vector<std::string> drives();

    QComboBox* Drive1() const { return drive_; }
    QListView* Dir1() const { return dir_; }
    QListView* File1() const { return file_; }
    QLabel* Label1() const { return label_; }
    QPushButton* Command1(int index) const { return index == 0 ? ok_ : cancel_; }
    // The folder listed, as the file system names it (links resolved).
    const std::string& path() const { return path_; }
    // The folder list goes to `folder` (as the file system names it); false (and nothing
    // changed) when it cannot be listed.
    bool setPath(const std::string& folder);

    void done(int result) override;

private:
    void driveChanged(int index);
    void selectDriveOf(const std::string& folder);
    void folderActivated(int row);

    SettingsStore& store_;
    QComboBox* drive_;
    QListView* dir_;
    QListView* file_;
    ListingRows* dirRows_;
    ListingRows* fileRows_;
    QLabel* label_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::string path_;
    bool settingDrive_ = false;
};

class PropertyForm : public QDialog {
public:
    PropertyForm(const FoundEntry& entry, QWidget* parent = nullptr);
    QLabel* Label1() const { return label1_; }
    QLabel* Label2(int index) const { return index == 0 ? names_ : values_; }

private:
    QLabel* label1_;
    QLabel* names_;
    QLabel* values_;
};

class SplashForm : public QWidget {
public:
    // Placed over `main`; a topmost window only when no file came on the command line.
    SplashForm(const QWidget* main, bool commandLineFile);
    // Timer1's tick (every 500 ms): the third one closes the form.
    void Timer1_Timer();
    int ticks() const { return ticks_; }

private:
    QTimer* timer_;
    std::int16_t ticks_ = 0;
};

class AboutForm : public QDialog {
public:
    AboutForm(SettingsStore& store, QWidget* parent = nullptr);
    QPushButton* cmdok(int index) const { return index == 1 ? ok_ : systemInfo_; }
    // The system information program: settings "option", "sysinfo" (default "hardinfo"), as the
    // store keeps it.
    std::string systemInfoCommand() const;

private:
    SettingsStore& store_;
    QPushButton* ok_;
    QPushButton* systemInfo_;
};

}  // namespace waveextract
