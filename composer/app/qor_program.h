#pragma once
// The composer's windows and tools as the program plugs them into the application: the score
// editor's view, the humming tool, the wave device dialog and the singing trainers.
//
// UI thread only.

#include "composer/app/qor_app.h"

#include <functional>
#include <string>
#include <vector>

class QApplication;

namespace qor {

QorAppOptions ProgramOptions();

// What the program sets on the application before its first window: its name, Qt's dialogs in
// Japanese, the grey Windows style (unless QT_STYLE_OVERRIDE asks for another).
void PrepareApplication(QApplication& app);

// The program after PrepareApplication, with its arguments (after the program name): starts as
// the instance or hands the command line to the running one; when it is told to end from
// outside (SIGTERM, SIGHUP) it ends as its close does without asking (CQorApp::EndSession);
// gives the exit code. `started` runs once the instance is up, before the event loop (test
// programs set their case up there).
int RunQor(const std::vector<std::string>& arguments, const std::function<void(CQorApp&)>& started = {});

}  // namespace qor
