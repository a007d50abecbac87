// Japanese texts for Qt's own dialogs (file, font and colour choosers, message box buttons), so
// that they speak the programs' language whatever the system locale.
#pragma once

class QCoreApplication;

namespace platform::ui {

// Loads Qt's Japanese translations into the application; returns false when they are not installed
// (the dialogs then stay in English).
bool installJapaneseQtTexts(QCoreApplication& app);

}  // namespace platform::ui
