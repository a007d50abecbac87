#pragma once
// Helpers the window tests share: paths as QStrings and scripted dialogs that fail the test
// on a slip instead of aborting.

#include "platform/ui/scripted_dialogs.h"

#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace waveextract::testing {

inline QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// For ScriptedDialogs: an unexpected, wrong or unused answer is a test failure.
inline platform::ui::ScriptedDialogs::FailureHandler failTest() {
    return [](const std::string& m) { ADD_FAILURE() << m; };
}

}  // namespace waveextract::testing
