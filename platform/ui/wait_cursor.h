#pragma once
// The hourglass while the user waits on a long step (a folder scanned, a list read); the
// pointer comes back however the step ends. UI thread only.

#include <QApplication>

namespace platform::ui {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform::ui
