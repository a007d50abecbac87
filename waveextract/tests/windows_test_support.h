#pragma once
// Helpers the window tests share: paths as QStrings and scripted dialogs that fail the test
// on a slip instead of aborting.

#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace waveextract::testing {

inline QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Saves a picture of the window when VAKUROT_SHOTS names a folder.
inline void keepPicture(QWidget* w, const char* name) {
    if (const char* folder = std::getenv("VAKUROT_SHOTS")) {
        w->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }
}

// For ScriptedDialogs: an unexpected, wrong or unused answer is a test failure.
inline platform::ui::ScriptedDialogs::FailureHandler failTest() {
    return [](const std::string& m) { ADD_FAILURE() << m; };
}

// Runs `act` on our visible top-level window `name` once the modal loop that follows has shown it.
inline void whenShown(const QString& name, std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [name, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return act(w);
        ADD_FAILURE() << "not shown: " << name.toStdString();
    });
}

}  // namespace waveextract::testing
