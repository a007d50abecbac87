#include "synth/app/keyboard_window.h"

#include <QCloseEvent>

namespace synth::app {

KeyboardWindow::KeyboardWindow(PlayerSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("KVX95#2"));
    setWindowTitle(QStringLiteral("KVX95 Visual Player"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFixedSize(642, 418);
    move(settings.keyboardLeft, settings.keyboardTop);
}

void KeyboardWindow::storePlace() {
    settings_.keyboardLeft = x();
    settings_.keyboardTop = y();
}

void KeyboardWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    settings_.keyboardShown = 0;
}

}  // namespace synth::app
