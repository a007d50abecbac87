// Started by the Qt folder tests as a program is started: its application made as every program
// makes it, then Qt's own colour and file dialogs opened and closed with OK. Qt keeps what they
// hold in its user settings (the file dialog when it closes, the custom colours when the program
// ends), and reads its runtime folder where it needs one.
#include "platform/ui/program_application.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>

namespace {

// OK on the dialog that opens next, taken as it is (the file dialog checks nothing).
void acceptNextDialog() {
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(QDialog::Accepted);
        else acceptNextDialog();
    });
}

}  // namespace

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, "probe");
    QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56));
    acceptNextDialog();
    QColorDialog::getColor(Qt::red, nullptr, QString(), QColorDialog::DontUseNativeDialog);
    acceptNextDialog();
    // In "/": the current folder may be named in bytes that Qt cannot name.
    QFileDialog::getExistingDirectory(nullptr, QString(), QStringLiteral("/"), QFileDialog::DontUseNativeDialog);
    return 0;
}
