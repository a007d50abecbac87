#include "wavebrowser/qt_message_boxes.h"

#include "wavebrowser/texts.h"

#include <QMessageBox>
#include <QString>

namespace pelnix {
namespace {

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtMessageBoxes::show(MessageIcon icon, const std::string& text) {
    QMessageBox box(iconOf(icon), QString::fromUtf8(texts::kMessageCaption), QString::fromUtf8(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool QtMessageBoxes::askYesNo(MessageIcon icon, const std::string& text) {
    QMessageBox box(iconOf(icon), QString::fromUtf8(texts::kMessageCaption), QString::fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace pelnix
