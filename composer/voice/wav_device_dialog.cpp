/*
 * Builds the wave device dialog from the device names and the stored choice, and writes the chosen
 * input and output numbers back to the settings file on OK. The constructor reads the stored
 * WavDeviceChoice once to preselect both lists. SelectedChoice turns list positions back into
 * device numbers using the same device counts. accept reloads the file, applies the choice and
 * saves it, and closes the dialog only when every step succeeded.
 */
#include "composer/voice/wav_device_dialog.h"

#include "platform/text/cp932.h"
#include "platform/audio/input_stream.h"
#include "platform/audio/output_stream.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {
namespace {

// Builds one combo box: the named devices in the given order, then the wave mapper as the last
// entry. ListPositionForDevice turns the stored device number into a position, given the count of
// named devices.
QComboBox* MakeList(QWidget* parent, const char* id, const std::vector<std::string>& names, int selected) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(id));
    list->setEditable(false);
    list->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& name : names) list->addItem(QString::fromStdString(name));
    list->addItem(QString::fromLatin1(kWaveMapperName));
    list->setCurrentIndex(ListPositionForDevice(selected, static_cast<int>(names.size())));
    return list;
}

}  // namespace

WavDeviceLists SystemWavDeviceLists() {
    WavDeviceLists lists;
    for (const auto& d : platform::audio::inputDevices()) lists.inputs.push_back(d.name);
    for (const auto& d : platform::audio::outputDevices()) lists.outputs.push_back(d.name);
    return lists;
}

CWavDeviceDlg::CWavDeviceDlg(QWidget* parent, std::filesystem::path profile, WavDeviceLists devices)
    : QDialog(parent), profile_(std::move(profile)), devices_(std::move(devices)) {
    setObjectName(QStringLiteral("431"));
    setWindowTitle(QStringLiteral("WAVデバイス"));

    // An unreadable file reads as no entries: both lists show the mapper.
    WavDeviceChoice stored;
    if (auto loaded = platform::profile::Profile::load(profile_)) stored = LoadWavDeviceChoice(*loaded);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ＷＡＶ入力デバイス"), this));
    inputList_ = MakeList(this, "467", devices_.inputs, stored.inDevice);
    layout->addWidget(inputList_);
    layout->addWidget(new QLabel(QStringLiteral("ＷＡＶ出力デバイス"), this));
    outputList_ = MakeList(this, "468", devices_.outputs, stored.outDevice);
    layout->addWidget(outputList_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CWavDeviceDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CWavDeviceDlg::reject);
}

WavDeviceChoice CWavDeviceDlg::SelectedChoice() const {
    // These counts must match the ones MakeList was given, because the mapper entry sits right
    // after the named devices.
    return {DeviceForListPosition(inputList_->currentIndex(), static_cast<int>(devices_.inputs.size())),
            DeviceForListPosition(outputList_->currentIndex(), static_cast<int>(devices_.outputs.size()))};
}

void ShowProfileWriteError(QWidget* dialog, const std::filesystem::path& profile) {
    // The message box uses the dialog's own title and shows the path through
    // platform::ui::pathText.
    platform::ui::messageBox(dialog,
                             QStringLiteral("設定ファイルに書き込めません。\n%1").arg(platform::ui::pathText(profile.native())),
                             dialog->windowTitle(), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
}

void CWavDeviceDlg::accept() {
    // Read again at OK, so that what others wrote meanwhile stays; a file that cannot be read
    // is not overwritten.
    auto profile = platform::profile::Profile::load(profile_);
    // A failed load is carried forward as the save result, so the error branch below also covers a
    // file that could not be read.
    platform::profile::Result<> saved = profile ? SaveWavDeviceChoice(*profile, SelectedChoice())
                                                : platform::profile::Result<>(std::unexpected(profile.error()));
    // The file is written only after the choice has been stored into the freshly loaded profile.
    if (saved && profile) saved = profile->save(profile_);
    if (!saved) {
        // The choice stays in the dialog; the user may try again or cancel.
        ShowProfileWriteError(this, profile_);
        return;
    }
    QDialog::accept();
}

}  // namespace qor
