/*
 * Builds the dialog that picks a Standard MIDI File's time base and the reset message written at
 * its start. The radio buttons and the edit box stay in step through timeBase_: a preset radio
 * stores its value, and Refresh copies timeBase_ into the box, enabling the box only for the "その他"
 * radio. accept validates whatever the box holds, stores it in timeBase_ and only then closes, so
 * TimeBase read after exec gives the accepted value. Reset maps the checked reset radio to
 * SmfReset by its offset from the first reset id.
 */
#include "composer/app/midi_file_dialog.h"

#include "composer/app/dialog_buttons.h"
#include "composer/app/qor_app.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace qor {

namespace ui = platform::ui;

namespace {

// Indexed by button id minus kFirstTimeBaseButton, so ids 201..206 map to 48..960 in this order.
constexpr std::array<int, 6> kTimeBaseValues{48, 96, 192, 240, 480, 960};
constexpr int kFirstTimeBaseButton = 201;
constexpr int kOtherButton = 207;
constexpr int kTimeBaseEdit = 453;
constexpr int kGmButton = 454;

// The id is both the widget's object name and its id in the group, so checkedId and idClicked
// report the same numbers as the constants.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, int id, const QString& text) {
    auto* b = new QRadioButton(text, parent);
    ui::setControlId(b, id);
    group->addButton(b, id);
    return b;
}

}  // namespace

CMidiFileDlg::CMidiFileDlg(QWidget* parent) : QDialog(parent) {
    ui::setControlId(this, 418);
    setWindowTitle(QStringLiteral("MIDI ﾌｧｲﾙ 作成"));

    auto* timeBox = new QGroupBox(QStringLiteral("タイムベース"), this);
    auto* timeGrid = new QGridLayout(timeBox);
    timeBases_ = new QButtonGroup(this);
    // Placement is column by column: i % 4 is the row and i / 4 the column. So 48, 96, 192 and 240
    // fill column 0, rows 0..3, and 480 and 960 fill rows 0..1 of column 1, leaving row 2 of
    // column 1 for "その他".
    for (std::size_t i = 0; i < kTimeBaseValues.size(); ++i)
        timeGrid->addWidget(radio(timeBox, timeBases_, kFirstTimeBaseButton + static_cast<int>(i), QString::number(kTimeBaseValues[i])),
                            static_cast<int>(i) % 4, static_cast<int>(i) / 4);
    timeGrid->addWidget(radio(timeBox, timeBases_, kOtherButton, QStringLiteral("その他")), 2, 1);
    edit_ = new QLineEdit(timeBox);
    ui::setControlId(edit_, kTimeBaseEdit);
    edit_->setMaximumWidth(60);
    timeGrid->addWidget(edit_, 3, 1);
    // setChecked emits no idClicked, so timeBase_ keeps its initial value until the user clicks a
    // radio.
    timeBases_->button(kFirstTimeBaseButton + 1)->setChecked(true);  // 96
    connect(timeBases_, &QButtonGroup::idClicked, this, [this](int id) {
        // "その他" leaves timeBase_ unchanged, so the box starts from the last chosen value. For
        // example, picking 480 and then "その他" shows 480 in a now editable box.
        if (id != kOtherButton) timeBase_ = kTimeBaseValues[static_cast<std::size_t>(id - kFirstTimeBaseButton)];
        Refresh();
    });

    auto* resetBox = new QGroupBox(QStringLiteral("音源リセットの付加"), this);
    auto* resetLayout = new QVBoxLayout(resetBox);
    resets_ = new QButtonGroup(this);
    resetLayout->addWidget(radio(resetBox, resets_, kGmButton, QStringLiteral("GM System ON")));
    resetLayout->addWidget(radio(resetBox, resets_, kGmButton + 1, QStringLiteral("GS Reset")));
    resetLayout->addWidget(radio(resetBox, resets_, kGmButton + 2, QStringLiteral("なし")));
    resets_->button(kGmButton)->setChecked(true);

    auto* buttons = new QVBoxLayout;
    const OkCancelButtons okCancel = MakeOkCancel(this);
    buttons->addWidget(okCancel.ok);
    buttons->addWidget(okCancel.cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(timeBox);
    layout->addWidget(resetBox);
    layout->addLayout(buttons);
    Refresh();
}

void CMidiFileDlg::Refresh() {
    edit_->setText(QString::number(timeBase_));
    edit_->setEnabled(timeBases_->checkedId() == kOtherButton);
}

// The reset ids run consecutively from kGmButton, so ids 454, 455 and 456 become 0, 1 and 2 cast
// to SmfReset.
SmfReset CMidiFileDlg::Reset() const { return static_cast<SmfReset>(resets_->checkedId() - kGmButton); }

void CMidiFileDlg::accept() {
    // The box always shows the time base, so it is read back for every choice.
    bool number = false;
    const int value = edit_->text().trimmed().toInt(&number);
    // Empty or non-numeric text fails toInt. On failure, the warning names both limits, the text
    // is selected for retyping and the dialog stays open.
    if (!number || value < kMinTimeBase || value > kMaxTimeBase) {
        ui::messageBox(this, QStringLiteral("%1 から %2 までの整数を入力してください。").arg(kMinTimeBase).arg(kMaxTimeBase),
                       AppCaption(), ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    // timeBase_ changes here only when the value is valid, just before the dialog closes.
    timeBase_ = value;
    QDialog::accept();
}

}  // namespace qor
