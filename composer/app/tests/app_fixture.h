#pragma once
// The composer started in a test: settings, runtime folder and songs in a temporary folder,
// MIDI into a recording device, dialogs answered by script, no desktop registration.

#include "composer/frame/command_ids.h"
#include "composer/app/document_manager.h"
#include "composer/app/main_frame.h"
#include "composer/app/qor_app.h"
#include "composer/document/line_record.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QDialog;

namespace qor::testing {

namespace fs = std::filesystem;

// Processes events until `done` or about `ms` milliseconds have passed; gives done().
bool pumpUntil(const std::function<bool()>& done, int ms = 5000);

class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    // The program's own score view and tools in place of the fixture's (before start()).
    void useProgramWindows();
    // Starts the composer with `arguments` (as after the program name) from the temp folder.
    CQorApp& start(const std::vector<std::string>& arguments = {});
    // A song part file of `notes` quarter notes (note 60 + i) in the temp folder.
    fs::path writeSong(const std::string& name, int notes = 3);

    CMainFrame& frame() { return *app->MainFrame(); }
    DocumentManager& docs() { return app->Documents(); }
    bool enabled(int id) { return frame().Commands().query(id).enabled(); }
    int checked(int id) { return frame().Commands().query(id).checked().value_or(0); }
    std::vector<QString> childTitles();
    // Opens the menu bar's menu that holds `id` (and the popup inside it that holds it) and
    // clicks its item, as the user does. A modal dialog it opens is handed to `whileOpen`, which
    // must close it (none: no dialog is waited for).
    void clickMenuItem(int id, const std::function<void(QDialog&)>& whileOpen = {});
    // Opens a three-note song, switches palette window `window` on with its menu item `id` and
    // gives the activation back to the frame (the offscreen platform activates what it shows).
    void openSongAndShowPalette(int id, QWidget& window);
    // Runs `action`, which opens a modal dialog, and hands the dialog to `whileOpen`, which must
    // close it.
    void withModalDialog(const std::function<void()>& action, const std::function<void(QDialog&)>& whileOpen);
    // Clicks control `id` of `dialog` near its left edge: on a radio button's or check box's
    // indicator (they take clicks only there and on their label), inside a push button.
    static void clickControl(QWidget* dialog, int id);
    // A new project "<title>.PRJ" in the temp folder (32783) titled `title`, with these members.
    void makeProject(const std::vector<fs::path>& members, const std::string& title = "ABC");
    // A new song part through its file-type dialog: `button` clicked, then OK (391 melody, 390 rhythm).
    CQorDoc* newSong(int button = 391);

    testsupport::TempDir folder;
    fs::path iniPath;
    std::shared_ptr<platform::midi::MidiCapture> capture = std::make_shared<platform::midi::MidiCapture>();
    platform::ui::ScriptedDialogs dialogs{[](const std::string& m) { ADD_FAILURE() << m; }};
    QorAppOptions options;
    std::unique_ptr<CQorApp> app;

private:
    fs::path oldFolder_;
};

}  // namespace qor::testing
