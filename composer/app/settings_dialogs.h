#pragma once
// The small modal dialogs that choose one value: the file type of a new song part (105), its key
// (104) and time signature (106), each with the all-tracks box 260 where the Part has it; the
// Play menu's MIDI device (420), timer period (120) and sound-module reset (419). Each returns
// its value and changes nothing itself. Control ids are the widgets' object names.
//
// Thread rules: UI thread only.

#include "platform/midi/devices.h"

#include <QDialog>

#include <span>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace qor {

// Radio buttons in code order; Cancel after another button was chosen asks `question`.
struct RadioChoiceSpec {
    int dialogId = 0;
    const char* title = "";
    const char* groupTitle = "";  // empty: an unnamed group box
    std::span<const int> buttons;
    std::span<const char* const> labels;
    int columns = 1;
    bool allTracks = false;  // check box 260 "全トラック変更する"
    const char* question = "";
};

class CRadioChoiceDlg : public QDialog {
public:
    CRadioChoiceDlg(QWidget* parent, const RadioChoiceSpec& spec, int code);

    // After OK: the chosen code and the all-tracks box.
    int Code() const { return code_; }
    bool AllTracks() const;

    void accept() override;
    void reject() override;

private:
    std::optional<int> checkedCode() const;

    RadioChoiceSpec spec_;
    int code_;
    QButtonGroup* group_ = nullptr;
    QCheckBox* allTracks_ = nullptr;
};

class CFileTypeDlg : public CRadioChoiceDlg {
public:
    CFileTypeDlg(QWidget* parent, int kind);
};
class CKeySignatureDlg : public CRadioChoiceDlg {
public:
    CKeySignatureDlg(QWidget* parent, int code);
};
class CTimeSignatureDlg : public CRadioChoiceDlg {
public:
    CTimeSignatureDlg(QWidget* parent, int code);
};
class CIntervalDlg : public CRadioChoiceDlg {
public:
    CIntervalDlg(QWidget* parent, int index);
};

// The devices in platform::midi order, then "MIDI Mapper" (-1), which is also selected for an
// id that is not in the list.
class CMidiDeviceDlg : public QDialog {
public:
    CMidiDeviceDlg(int device, QWidget* parent, std::vector<platform::midi::DeviceInfo> devices = platform::midi::outputDevices());
    // After OK: the chosen id, -1 for "MIDI Mapper".
    int Device() const;

private:
    std::vector<platform::midi::DeviceInfo> devices_;
    QComboBox* list_ = nullptr;
};

// "GM System ON" (201) is on every time it opens; 0 GM System On, 1 GS Reset.
class CSoundResetDlg : public QDialog {
public:
    explicit CSoundResetDlg(QWidget* parent);
    int Choice() const;

private:
    QButtonGroup* group_ = nullptr;
};

}  // namespace qor
