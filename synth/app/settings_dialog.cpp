/*
 * Builds a modal settings window from a SettingsDialogSpec and edits a scratch copy of the
 * player's settings. Radio buttons and check boxes write into the scratch copy as they are
 * clicked. Number and folder fields are read only when OK runs confirm(), which checks them,
 * writes them in, and then copies the scratch block over the caller's settings. Each control
 * carries its spec id as its object name, and confirm() finds the edit fields again by that name.
 */
#include "synth/app/settings_dialog.h"

#include "platform/ui/dialog_units.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "synth/app/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace synth::app {

using platform::ui::pathText;
using platform::ui::toQString;

namespace {

// Object names are the decimal ids, so findChild can look up a control by its spec id.
QString idName(int id) { return QString::number(id); }

}  // namespace

SettingsDialog::SettingsDialog(const SettingsDialogSpec& spec, PlayerSettings& settings, QWidget* parent)
    : QDialog(parent), spec_(spec), settings_(settings), scratch_(settings) {
    setObjectName(toQString(spec.resource));
    setWindowTitle(toQString(spec.title));
    const platform::ui::DialogUnits& units = platform::ui::dialogUnits();
    setMinimumSize(units.x(spec.widthUnits), units.y(spec.heightUnits));

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    int cell = 0;
    for (const RadioGroup& group : spec.groups) {
        auto* box = new QGroupBox(toQString(group.caption), this);
        auto* column = new QVBoxLayout(box);
        auto* buttons = new QButtonGroup(box);
        for (const RadioButton& b : group.buttons) {
            auto* radio = new QRadioButton(toQString(b.text), box);
            radio->setObjectName(idName(b.id));
            // The button whose value matches the field starts checked. A field holding no listed
            // value leaves the group with nothing checked.
            radio->setChecked(scratch_.*group.field == b.value);
            buttons->addButton(radio);
            column->addWidget(radio);
            const IntField field = group.field;
            const std::int32_t value = b.value;
            // The member pointer and the value are captured by value, and a click stores that
            // value straight into the scratch copy.
            connect(radio, &QRadioButton::clicked, this, [this, field, value] { scratch_.*field = value; });
        }
        // Groups fill a three-column grid row by row: the fourth group (cell 3) lands at row 1,
        // column 0.
        grid->addWidget(box, cell / 3, cell % 3);
        ++cell;
    }
    for (const CheckBox& c : spec.checks) {
        auto* check = new QCheckBox(toQString(c.text), this);
        check->setObjectName(idName(c.id));
        check->setChecked(scratch_.*c.field != 0);
        const IntField field = c.field;
        // The lambda toggles the stored value between 0 and 1 rather than reading the box. A
        // non-zero start value such as 5 shows checked and becomes 0 on the first click.
        connect(check, &QCheckBox::clicked, this, [this, field] { scratch_.*field = scratch_.*field ? 0 : 1; });
        top->addWidget(check);
    }
    for (const NumberEdit& n : spec.numbers) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(toQString(n.label), this));
        auto* edit = new QLineEdit(QString::number(scratch_.*n.field), this);
        edit->setObjectName(idName(n.id));
        row->addWidget(edit);
        top->addLayout(row);
    }
    for (const TextEdit& t : spec.texts) {
        auto* edit = new QLineEdit(pathText(scratch_.*t.field), this);
        edit->setObjectName(idName(t.id));
        top->addWidget(edit);
    }
    for (std::string_view note : spec.notes) top->addWidget(new QLabel(toQString(note), this));

    addOkCancelRow(*this, *top, QStringLiteral("設定終了"), [this] { confirm(); });
}

void SettingsDialog::confirm() {
    for (const NumberEdit& n : spec_.numbers) {
        const auto* edit = findChild<QLineEdit*>(idName(n.id));
        // A text that does not parse, or that lies outside [low, high], leaves the scratch value
        // as it was, so OK keeps the old number without a message.
        if (const auto v = parseNumberField(edit->text().toStdString(), n.low, n.high)) scratch_.*n.field = *v;
    }
    // Folder results are gathered first and written only after every folder field is accepted, so
    // a refusal leaves the scratch copy's folders unchanged.
    std::vector<std::pair<TextField, std::string>> folders;
    for (std::size_t k = 0; k < spec_.texts.size(); ++k) {
        const TextEdit& t = spec_.texts[k];
        auto* edit = findChild<QLineEdit*>(idName(t.id));
        // A folder named in CP932 bytes cannot be typed: a part left as it reads keeps its bytes.
        if (edit->text() == pathText(scratch_.*t.field)) continue;
        // The parts left as they read keep their bytes; a stand-in typed over names no folder, and
        // a path its field cannot hold is refused, never cut.
        const auto bytes = folderFieldBytes(scratch_.*t.field, edit->text().toStdString());
        if (!bytes) {
            // The box shows the title, the field's 1-based row among the folder fields, the typed
            // text and the reason. The dialog then stays open with focus on that field.
            platform::ui::messageBox(this,
                                     toQString(spec_.title) + QStringLiteral(" %1 行目\n").arg(k + 1) + edit->text() +
                                         QStringLiteral("\n") + toQString(folderRefusalText(bytes.error())),
                                     toQString(spec_.title), platform::ui::MessageButtons::Ok,
                                     platform::ui::MessageIcon::Warning);
            edit->setFocus();
            return;
        }
        folders.emplace_back(t.field, *bytes);
    }
    for (const auto& [field, bytes] : folders) scratch_.*field = bytes;
    // The caller's block changes only here: the whole scratch copy replaces it.
    settings_ = scratch_;
    accept();
}

int SettingsDialog::run(int command, PlayerSettings& settings, QWidget* parent) {
    const SettingsDialogSpec* spec = settingsDialogFor(command);
    // A command with no table entry opens nothing and reports Rejected.
    if (!spec) return QDialog::Rejected;
    SettingsDialog dialog(*spec, settings, parent);
    return dialog.exec();
}

}  // namespace synth::app
