#include "composer/app/dialog_buttons.h"

#include "platform/ui/button_keys.h"
#include "platform/ui/control_ids.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace qor {

OkCancelButtons MakeOkCancel(QDialog* dialog) {
    OkCancelButtons b;
    b.ok = new QPushButton(QStringLiteral("OK"), dialog);
    platform::ui::setControlId(b.ok, 1);
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), dialog);
    platform::ui::setControlId(b.cancel, 2);
    // Kept out of the default's place, so that Return in a box still gives OK; Return on it
    // while it has the focus cancels.
    b.cancel->setAutoDefault(false);
    platform::ui::takeReturn(b.cancel);
    QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QHBoxLayout* OkCancelRow(QDialog* dialog) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    const OkCancelButtons buttons = MakeOkCancel(dialog);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return row;
}

}  // namespace qor
