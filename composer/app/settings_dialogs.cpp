/*
 * Builds the single-choice dialogs from data. radioGroup lays out the buttons column by column,
 * and CRadioChoiceDlg turns a RadioChoiceSpec into a titled group, an optional all-tracks box and
 * an OK/Cancel row; each subclass passes only its own spec. The dialog keeps the incoming code
 * until OK, when the checked button's code replaces it. Cancel asks the spec's question only when
 * CancelAsks says so. The MIDI device dialog maps a list index to a device id behind a trailing
 * "MIDI Mapper" entry, and the reset dialog maps its two buttons to 0 or 1.
 */
#include "composer/app/settings_dialogs.h"

#include "composer/app/choice_buttons.h"
#include "composer/app/dialog_buttons.h"
#include "composer/app/qor_app.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace qor {

namespace ui = platform::ui;

namespace {

// Each label array follows the order of its button id list; radioGroup reads labels[i] for each
// button, so an array needs at least as many labels as its buttons.
constexpr std::array<const char*, 2> kFileTypeLabels{"ﾘｽﾞﾑ", "ﾒﾛﾃﾞｨｰ"};
constexpr std::array<const char*, 15> kKeySignatureLabels{"なし",  "# x 1", "# x 2", "# x 3", "# x 4",
                                                          "# x 5", "# x 6", "# x 7", "b x 1", "b x 2",
                                                          "b x 3", "b x 4", "b x 5", "b x 6", "b x 7"};
constexpr std::array<const char*, 8> kTimeSignatureLabels{"ﾌﾘｰ", "2 / 2", "2 / 4", "3 / 4", "3 / 8", "4 / 4", "4 / 8", "6 / 8"};
constexpr std::array<const char*, 3> kIntervalLabels{"1 ms", "2 ms", "5 ms"};
constexpr const char* kSettingsQuestion = "変更結果が失われます。\nよろしいですか？";

QButtonGroup* radioGroup(QDialog* dialog, QGroupBox* box, std::span<const int> ids, std::span<const char* const> labels,
                         int columns) {
    auto* group = new QButtonGroup(dialog);
    auto* grid = new QGridLayout(box);
    // Rows are rounded up. For example, 15 key-signature buttons in 2 columns give 8 rows; button
    // i goes to row i % 8 and column i / 8, so the first column holds 0..7 and the second 8..14.
    const int rows = (static_cast<int>(ids.size()) + columns - 1) / columns;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(labels[i]), box);
        // The same id is the widget's control id and its group id, so checkedId() gives the
        // control id back.
        ui::setControlId(button, ids[i]);
        group->addButton(button, ids[i]);
        grid->addWidget(button, static_cast<int>(i) % rows, static_cast<int>(i) / rows);
    }
    return group;
}

}  // namespace

CRadioChoiceDlg::CRadioChoiceDlg(QWidget* parent, const RadioChoiceSpec& spec, int code)
    : QDialog(parent), spec_(spec), code_(code) {
    ui::setControlId(this, spec.dialogId);
    setWindowTitle(QString::fromUtf8(spec.title));
    auto* box = new QGroupBox(QString::fromUtf8(spec.groupTitle), this);
    group_ = radioGroup(this, box, spec.buttons, spec.labels, spec.columns);
    // A code with no matching button leaves every button unchecked.
    if (auto id = ButtonForCode(spec.buttons, code)) group_->button(*id)->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    if (spec.allTracks) {
        allTracks_ = new QCheckBox(QStringLiteral("全トラック変更する"), this);
        ui::setControlId(allTracks_, kAllTracksBox);
        layout->addWidget(allTracks_);
    }
    layout->addLayout(OkCancelRow(this));
}

// False when the spec has no all-tracks box.
bool CRadioChoiceDlg::AllTracks() const { return allTracks_ && allTracks_->isChecked(); }

// The checked button's id is turned back into a code through the spec's button list.
std::optional<int> CRadioChoiceDlg::checkedCode() const { return CodeForButton(spec_.buttons, group_->checkedId()); }

void CRadioChoiceDlg::accept() {
    // OK with no code found keeps the incoming code.
    if (auto code = checkedCode()) code_ = *code;
    QDialog::accept();
}

void CRadioChoiceDlg::reject() {
    // Returning without QDialog::reject keeps the dialog open when the answer is not Yes.
    if (CancelAsks(checkedCode(), code_) &&
        ui::messageBox(this, QString::fromUtf8(spec_.question), AppCaption(), ui::MessageButtons::YesNo,
                       ui::MessageIcon::Question, 1) != ui::Answer::Yes)
        return;
    QDialog::reject();
}

CFileTypeDlg::CFileTypeDlg(QWidget* parent, int kind)
    : CRadioChoiceDlg(parent, {105, "キルネ-ファイル形式", "", kFileTypeButtons, kFileTypeLabels, 1, false, kSettingsQuestion}, kind) {}

CKeySignatureDlg::CKeySignatureDlg(QWidget* parent, int code)
    : CRadioChoiceDlg(parent, {104, "キルネ-調号の設定", "調号", kKeySignatureButtons, kKeySignatureLabels, 2, true, kSettingsQuestion},
                      code) {}

CTimeSignatureDlg::CTimeSignatureDlg(QWidget* parent, int code)
    : CRadioChoiceDlg(parent, {106, "キルネ-拍子の設定", "拍子", kTimeSignatureButtons, kTimeSignatureLabels, 2, true, kSettingsQuestion},
                      code) {}

CIntervalDlg::CIntervalDlg(QWidget* parent, int index)
    : CRadioChoiceDlg(parent,
                      {120, "割り込み周期", "", kIntervalButtons, kIntervalLabels, 3, false, "変更したデータが失われます。\nよろしいですか？"},
                      index) {}

CMidiDeviceDlg::CMidiDeviceDlg(int device, QWidget* parent, std::vector<platform::midi::DeviceInfo> devices)
    : QDialog(parent), devices_(std::move(devices)) {
    ui::setControlId(this, 420);
    setWindowTitle(QStringLiteral("MIDI デバイス"));
    list_ = new QComboBox(this);
    ui::setControlId(list_, 339);
    // The default points past the devices, at the "MIDI Mapper" entry added after the loop, so an
    // id that is not listed selects it.
    int selected = static_cast<int>(devices_.size());  // "MIDI Mapper"
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        list_->addItem(QString::fromStdString(devices_[i].name));
        if (devices_[i].id == device) selected = static_cast<int>(i);
    }
    list_->addItem(QStringLiteral("MIDI Mapper"));
    list_->setCurrentIndex(selected);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(OkCancelRow(this));
}

int CMidiDeviceDlg::Device() const {
    const int i = list_->currentIndex();
    // The "MIDI Mapper" entry's index lies outside devices_, as does -1 when nothing is selected,
    // so both give kMidiMapper.
    return i >= 0 && i < static_cast<int>(devices_.size()) ? devices_[static_cast<std::size_t>(i)].id : platform::midi::kMidiMapper;
}

CSoundResetDlg::CSoundResetDlg(QWidget* parent) : QDialog(parent) {
    ui::setControlId(this, 419);
    setWindowTitle(QStringLiteral("音源のリセット"));
    static constexpr std::array<int, 2> kButtons{201, 202};
    static constexpr std::array<const char*, 2> kLabels{"GM System ON", "GS Reset"};
    auto* box = new QGroupBox(QStringLiteral("コマンド"), this);
    group_ = radioGroup(this, box, kButtons, kLabels, 1);
    // GM System ON is checked again each time the dialog is built, whatever was chosen last time.
    group_->button(201)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(OkCancelRow(this));
}

// Any id other than 201 gives 1.
int CSoundResetDlg::Choice() const { return group_->checkedId() == 201 ? 0 : 1; }

}  // namespace qor
