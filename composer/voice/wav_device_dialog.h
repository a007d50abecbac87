#pragma once
// The wave device dialog (431, "WAVデバイス"): which wave input (list 467) and which wave output
// (list 468) the voice tools open. Each list holds the devices in number order and then
// "Wave Mapper"; OK writes both numbers to "WAV Config" of the settings file, Cancel writes
// nothing. Control ids are the widgets' object names ("1" OK, "2" Cancel).
//
// Thread rules: UI thread only.

#include "composer/voice/wave_device_config.h"

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

class QComboBox;

namespace qor {

// Product names of the devices, by device number.
struct WavDeviceLists {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// The devices platform/audio finds now (as many as there are).
WavDeviceLists SystemWavDeviceLists();

// The voice dialogs' warning when OK cannot write the settings file; the dialog stays open.
void ShowProfileWriteError(QWidget* dialog, const std::filesystem::path& profile);

class CWavDeviceDlg : public QDialog {
public:
    explicit CWavDeviceDlg(QWidget* parent = nullptr, std::filesystem::path profile = QorProfilePath(),
                           WavDeviceLists devices = SystemWavDeviceLists());

    // What OK would store for the lists' current selections.
    WavDeviceChoice SelectedChoice() const;

    void accept() override;

private:
    std::filesystem::path profile_;
    WavDeviceLists devices_;
    QComboBox* inputList_ = nullptr;
    QComboBox* outputList_ = nullptr;
};

}  // namespace qor
