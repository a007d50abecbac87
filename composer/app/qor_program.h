#pragma once
// The composer's windows and tools as the program plugs them into the application: the score
// editor's view, the humming tool, the wave device dialog and the singing trainers.
//
// UI thread only.

#include "composer/app/qor_app.h"

class QApplication;

namespace qor {

QorAppOptions ProgramOptions();

// What the program sets on the application before its first window: its name, Qt's dialogs in
// Japanese, the grey Windows style (unless QT_STYLE_OVERRIDE asks for another).
void PrepareApplication(QApplication& app);

}  // namespace qor
