#pragma once
// Start-up in two phases (single instance, window rectangle, splash, recent files and dropped
// files; then toolbar layout and view mode) and the dropped-files hook of the main form.

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QMimeData;

namespace platform::shell {
class SingleInstance;
}

namespace waveextract {

class SettingsStore;

namespace ShellUtil {

// The first dropped file exactly as the file system names it (a name in CP932 bytes as its
// bytes); empty when none is local.
std::string GetDroppedFiles(const QMimeData* data);

// Passes the first file dropped on `form` to `onDrop` (accept true), or stops taking drops.
void DragAccept(QWidget* form, bool accept, std::function<void(const std::string&)> onDrop = {});

}  // namespace ShellUtil

namespace CommonUtil {

// What later parts of the program add to the start-up; each may be left empty.
struct StartupHooks {
    std::function<void()> showSplash;      // phase 1, after the window rectangle
    std::function<void()> readRecent;      // phase 1, the recent-file list
    std::function<void()> restoreToolbar;  // phase 2
    std::function<void()> applyViewMode;   // phase 2
};

class AppStartup {
public:
    // `program` names the instance socket (the executable's name).
    explicit AppStartup(std::string program);
    ~AppStartup();

    enum class Outcome { Continue, AnotherInstanceRaised };
    // Phase 1. When an instance of the program already runs, it is asked to come forward and
    // the answer is AnotherInstanceRaised: this start ends without showing anything. When that
    // cannot be found out, standard error says why and the program runs on alone.
    Outcome Phase1(QWidget* form, SettingsStore& store, const StartupHooks& hooks,
                   std::function<void(const std::string&)> onDrop);
    void Phase2(const StartupHooks& hooks);

private:
    std::string program_;
    std::unique_ptr<platform::shell::SingleInstance> instance_;
};

}  // namespace CommonUtil
}  // namespace waveextract
