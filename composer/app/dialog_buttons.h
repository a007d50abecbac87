#pragma once
// OK (1, the default button) and Cancel (2, "ｷｬﾝｾﾙ") of the composer's own dialogs, connected to
// the dialog's accept() and reject(); the caller places them.
//
// Thread rules: UI thread only.

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace qor {

struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

OkCancelButtons MakeOkCancel(QDialog* dialog);
// The two buttons in a row of their own, at its right end.
QHBoxLayout* OkCancelRow(QDialog* dialog);

}  // namespace qor
