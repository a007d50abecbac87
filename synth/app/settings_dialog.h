#pragma once
// A settings dialog built from its table: it edits a scratch copy of the settings block, which
// OK ("設定終了") copies back whole and Cancel ("キャンセル") drops. Controls carry their ids as
// object names.

#include "synth/app/settings_dialogs.h"

#include <QDialog>

class QLineEdit;

namespace synth::app {

class SettingsDialog : public QDialog {
public:
    SettingsDialog(const SettingsDialogSpec& spec, PlayerSettings& settings, QWidget* parent = nullptr);

    const PlayerSettings& scratch() const { return scratch_; }

    // The dialog of `command` run modally: QDialog::Accepted after OK; Rejected after Cancel or
    // for a command without a dialog.
    static int run(int command, PlayerSettings& settings, QWidget* parent);

private:
    void confirm();

    const SettingsDialogSpec& spec_;
    PlayerSettings& settings_;
    PlayerSettings scratch_;
};

}  // namespace synth::app
