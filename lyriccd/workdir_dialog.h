#pragma once
// The work-directory dialog `DIA_DIR` ("ZELCDN用ﾃﾞｨﾚｸﾄﾘ入力") and the start-up steps that settle the
// work directory: the stored one when its marker file is there, else the dialog.
//
// Thread rules: UI thread only.

#include "lyriccd/settings.h"

#include <QDialog>

class QLineEdit;

namespace zelcdn {

class WorkdirDialog final : public QDialog {
public:
    // `settings` receives the directory when OK accepts it.
    WorkdirDialog(Settings& settings, QWidget* parent = nullptr);

    bool valid() const { return valid_; }
    const std::string& workdir() const { return workdir_; }  // CP932
    QLineEdit* edit() const { return edit_; }

    void accept() override;   // OK (102)
    void reject() override;   // Cancel (103) and Escape

private:
    Settings& settings_;
    QLineEdit* edit_;
    bool valid_ = false;
    std::string workdir_;
    // The start folder the box was filled with, as the store keeps it (CP932, a name with no
    // CP932 form by its bytes).
    std::string loaded_;
};

struct Workdir {
    std::string path;  // CP932, empty when none
    bool valid = false;
    bool ended = false;  // the settings key could not be made: the program ends
};

// The start-up sequence of the settings: the stored work directory when it still holds its
// marker file (else a message and the dialog), the dialog on a first start; a directory chosen
// in the dialog gets the first-setup options. On a first start an older version's settings
// file "ZELCD.INI" beside the store (any case) is copied into the store once, with its work
// directory when that still holds its marker. A store that cannot be read asks nothing.
// Told to end meanwhile, it asks and copies nothing more.
Workdir settleWorkdir(Settings& settings, VolumeCaps caps, QWidget* parent = nullptr);

// Shows, once, why the store could not be read or written.
void reportSettingsProblem(Settings& settings, QWidget* parent = nullptr);

}  // namespace zelcdn
