#pragma once
// The batch forms of the tools menu: frmallsearch (F11) scans a folder tree into the table of
// finds shown in the main window, frmallsave (F12) writes every find as a numbered WAVE file.
// Both are thin over BatchSearch and BatchSave and refuse to close while their run goes on.

#include "waveextract/batch_run.h"
#include "waveextract/small_forms.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace waveextract {

class MainForm;
class SettingsStore;

class BatchSearchForm : public QDialog {
public:
    BatchSearchForm(MainForm& main, SettingsStore& store, QWidget* parent = nullptr);

    QLineEdit* Text1() const { return text1_; }
    QPushButton* Command1() const { return command1_; }
    QCheckBox* Check1() const { return check1_; }
    QComboBox* Combo1() const { return combo1_; }
    QPushButton* Command2(int index) const { return command2_[index]; }
    QLabel* lbldir() const { return lbldir_; }
    QLabel* lblcnt() const { return lblcnt_; }
    BatchSearch::State runState() const { return search_.state(); }

    void SearchRun();
    void reject() override;  // "終了(&E)", the Cancel key and the frame: refused while searching

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setIdle(bool idle);

    MainForm& main_;
    SettingsStore& store_;
    BatchSearch search_;
    QLineEdit* text1_;
    FolderBox folder_;
    QPushButton* command1_;
    QCheckBox* check1_;
    QComboBox* combo1_;
    QPushButton* command2_[2];
    QLabel* lbldir_;
    QLabel* lblcnt_;
};

class BatchSaveForm : public QDialog {
public:
    // `startFolder` as the file system names it.
    BatchSaveForm(const FoundTable& table, const std::string& startFolder, SettingsStore& store, QWidget* parent = nullptr);

    QLineEdit* Text1(int index) const { return text1_[index]; }
    QPushButton* Command1() const { return command1_; }
    QComboBox* Combo1() const { return combo1_; }
    QLabel* lblsample() const { return lblsample_; }
    QProgressBar* ProgressBar1() const { return bar_; }
    QPushButton* Command2(int index) const { return command2_[index]; }
    bool running() const { return save_.running(); }

    void SaveAllRun();
    void reject() override;  // refused while a run goes on

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showSample();
    void setIdle(bool idle);

    SettingsStore& store_;
    BatchSave save_;
    QLineEdit* text1_[3];
    FolderBox folder_;
    QPushButton* command1_;
    QComboBox* combo1_;
    QLabel* lblsample_;
    QProgressBar* bar_;
    QPushButton* command2_[2];
};

}  // namespace waveextract
