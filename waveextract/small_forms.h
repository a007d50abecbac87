#pragma once
// The small forms: the directory chooser frmdir, the property form frmpropaty, the splash form
// frmtitle and the About box AboutBox.

#include "waveextract/wave_util.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace waveextract {

class SettingsStore;

// The folder exchange value: the caller's folder before the chooser shows, the chosen folder
// after it (empty when the user cancelled).
QString& folderExchange();

class DirectoryForm : public QDialog {
public:
    DirectoryForm(SettingsStore& store, QWidget* parent = nullptr);

    // The mounted file systems and the home folder.
    static QStringList drives();

    QComboBox* Drive1() const { return drive_; }
    QListWidget* Dir1() const { return dir_; }
    QListWidget* File1() const { return file_; }
    QLabel* Label1() const { return label_; }
    QPushButton* Command1(int index) const { return index == 0 ? ok_ : cancel_; }
    const QString& path() const { return path_; }
    // The folder list goes to `folder`; false (and nothing changed) when it cannot be listed.
    bool setPath(const QString& folder);

    void done(int result) override;

private:
    void driveChanged(const QString& drive);
    void selectDriveOf(const QString& folder);

    SettingsStore& store_;
    QComboBox* drive_;
    QListWidget* dir_;
    QListWidget* file_;
    QLabel* label_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString path_;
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
    // The system information program: settings "option", "sysinfo" (default "hardinfo").
    QString systemInfoCommand() const;

private:
    SettingsStore& store_;
    QPushButton* ok_;
    QPushButton* systemInfo_;
};

}  // namespace waveextract
