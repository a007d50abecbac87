#pragma once
// CAboutDlg: the version box (dialog 100) with the program's icon, its version text and OK.

#include <QDialog>

namespace qor {

class CAboutDlg final : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace qor
