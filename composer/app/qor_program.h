#pragma once
// The composer's windows and tools as the program plugs them into the application: the score
// editor's view, the humming tool, the wave device dialog and the singing trainers.
//
// UI thread only.

#include "composer/app/qor_app.h"

namespace qor {

QorAppOptions ProgramOptions();

}  // namespace qor
