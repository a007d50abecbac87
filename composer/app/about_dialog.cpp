/*
 * Builds the version box as one row: the program's icon, the version text and an OK button that
 * closes the dialog as accepted.
 */
#include "composer/app/about_dialog.h"

#include "composer/app/toolbar_pictures.h"
#include "platform/ui/qt_bridge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    // The object names hold the numbers of the dialog (100) and of its OK button (1) as text.
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("キルネのバージョン情報"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(platform::ui::toQImage(ProgramIcon())));
    auto* text = new QLabel(QStringLiteral("キルネ Version 2.50 for Windows95"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    // Being the default button, OK also takes the Return key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    // Stretch 1 gives the text all the spare width, and OK stays at the top of the row.
    row->addWidget(ok, 0, Qt::AlignTop);
    setLayout(row);
}

}  // namespace qor
