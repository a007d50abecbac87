#pragma once
// The QApplication of every program, made first thing in its main(). Qt names the folders it
// keeps its own things in from the environment, as text: a folder named in bytes that are no
// UTF-8 reads as another. Qt then made that other one (QtProject.conf, the file and colour
// dialogs' settings, under a folder named in U+FFFD stand-ins, or a whole false home tree), or,
// for its runtime folder, failed to make it, warned and made <TMPDIR>/runtime-<user> instead.
// Here Qt is given folders of ours that it can name:
// - its user settings go into the program's own settings folder (platform::files::settingsDir),
//   reached through /proc/self/fd where that folder's path is no UTF-8;
// - while Qt starts, a runtime folder that Qt cannot use (missing, relative, no UTF-8, a link,
//   another user's, or open to others) is replaced by ours (platform::shell::runtimeFolderForQt),
//   where Qt warned and made one in the temporary folder. The user's own comes back
//   once Qt has started, for the sound server, the session bus and the programs we start, which
//   take it as bytes.
//
// Thread rules: UI thread.

#include <QApplication>

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

namespace detail {

// The runtime folder Qt reads while it starts (see above), given back by restore().
class QtStartFolders {
protected:
    QtStartFolders();
    void restore();

private:
    bool swapped_ = false;
    std::optional<std::string> runtime_, wayland_;  // as they were
};

}  // namespace detail

class ProgramApplication : private detail::QtStartFolders, public QApplication {
public:
    // `program` names its settings folder, as platform::files::settingsDir() takes it.
    ProgramApplication(int& argc, char** argv, std::string_view program);
};

// Points Qt's user settings (QSettings::UserScope) into the settings folder of `program`.
void placeQtSettings(std::string_view program);

}  // namespace platform::ui
