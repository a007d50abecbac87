#pragma once
// The OK and Cancel buttons along the bottom of the player's dialogs: ids 1 and 2 as object
// names, OK the default; Cancel rejects the dialog.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace synth::app {

// Adds the row to `layout`; OK runs `confirm`.
template <typename Confirm>
void addOkCancelRow(QDialog& dialog, QBoxLayout& layout, const QString& okText, Confirm confirm) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(okText, &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &dialog, confirm);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

}  // namespace synth::app
