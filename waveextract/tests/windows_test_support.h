#pragma once
// Helpers the window tests share: paths as the windows show them and as the program takes them,
// and scripted dialogs that fail the test on a slip instead of aborting.

#include "platform/text/cp932_paths.h"
#include "platform/ui/qt_bridge.h"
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

// A path as a window shows it (and a user types it: typed, it reaches the file only when the
// test's folder can be typed, testsupport::typableTempFolder).
inline QString q(const std::filesystem::path& p) { return platform::ui::pathText(p.native()); }
// A path by its bytes, as the program takes a file picked, dropped or named on its command line.
inline std::string bytes(const std::filesystem::path& p) { return p.native(); }
// A path as registry.txt keeps it (CP932).
inline std::string kept(const std::filesystem::path& p) { return platform::text::cp932PathOf(p.native()).value_or("(no CP932 form)"); }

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
