/*
 * Runs the composer inside a test. The constructor points the config, runtime and data folders
 * into a temp folder through environment variables, sends MIDI to a recording device and makes the
 * temp folder current. start() builds the app from `options`, so options must be set before it.
 * clickMenuItem opens menus the way a user does, and withModalDialog catches the dialog a click
 * opens with a timer, because that click blocks in the dialog's own event loop. pumpUntil drives
 * events for both, and the destructor checks that every scripted answer was used.
 */
#include "composer/app/tests/app_fixture.h"

#include "composer/app/qor_program.h"
#include "composer/document/file_names.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/song_file.h"
#include "platform/text/cp932.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdlib>

namespace qor::testing {

bool pumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents called outside an event loop leaves deleteLater objects alive, so they are
    // flushed here before done() is checked one last time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
}

AppTest::AppTest() {
    iniPath = folder.path() / "config" / "qor" / "qor.ini";
    fs::create_directories(iniPath.parent_path());
    fs::create_directories(folder.path() / "runtime");
    // Owner-only access (0700) on the runtime folder.
    fs::permissions(folder.path() / "runtime", fs::perms::owner_all);
    ::setenv("SUITE_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    ::setenv("SUITE_RUNTIME_DIR", (folder.path() / "runtime").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
    options.iniPath = iniPath;
    options.registerFileType = false;
    // Each device opened, whatever its id, records into the one shared capture the test reads.
    options.openDevice = [capture = capture](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
        return std::make_unique<platform::midi::RecordingMidiOut>(capture);
    };
    // Only device 0 counts as present.
    options.deviceExists = [](int id) { return id == 0; };
    std::error_code ec;
    oldFolder_ = fs::current_path(ec);
    // Errors are ignored, and a failed change leaves the process in its old folder.
    fs::current_path(folder.path(), ec);
}

AppTest::~AppTest() {
    // The app goes first so its deferred deletes can be flushed before the working folder is
    // restored.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::error_code ec;
    fs::current_path(oldFolder_, ec);
    EXPECT_EQ(dialogs.pending(), 0u) << "dialog answers left unused";
}

void AppTest::clickControl(QWidget* dialog, int id) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_TRUE(button) << "no control " << id;
    // Clicks at x = min(8, width/2): a 100 px wide control is hit at 8, a 10 px one at 5.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

CQorDoc* AppTest::newSong(int button) {
    CQorDoc* doc = nullptr;
    // NewDocument shows the file-type dialog modally: the chosen button, then OK (id 1).
    withModalDialog([&] { doc = docs().NewDocument(); }, [button](QDialog& dialog) {
        clickControl(&dialog, button);
        clickControl(&dialog, 1);
    });
    return doc;
}

CQorApp& AppTest::start(const std::vector<std::string>& arguments) {
    app = std::make_unique<CQorApp>(options);
    EXPECT_TRUE(app->InitInstance(ParseCommandLine(arguments, fs::current_path())));
    QCoreApplication::processEvents();
    return *app;
}

void AppTest::useProgramWindows() {
    QorAppOptions program = ProgramOptions();
    options.viewFactory = program.viewFactory;
    options.tools = program.tools;
}

void AppTest::makeProject(const std::vector<fs::path>& members, const std::string& title) {
    // The answer is queued before the click because the save dialog appears during the command.
    dialogs.answerFileBytes((folder.path() / (title + ".PRJ")).native());
    clickMenuItem(cmd::kProjectNew);
    // As the project dialog hands them over: in CP932, and the title as text.
    std::array<std::string, kProjectMemberCount> paths{};
    // A member with no CP932 form gets marker text in its slot.
    for (std::size_t i = 0; i < members.size(); ++i) paths[i] = StoredPath(members[i]).value_or("(no CP932 form)");
    const auto titleBytes = platform::text::utf8ToCp932(title, platform::text::Conversion::Strict);
    ASSERT_TRUE(titleBytes);
    ASSERT_TRUE(app->Project().SetMemberBytesAndTitle(paths, *titleBytes));
}

fs::path AppTest::writeSong(const std::string& name, int notes) {
    // Line i holds one sixteenth note at tempo 250, so notes = 3 gives pitches 60, 61 and 62.
    std::vector<LineRecord> lines(static_cast<std::size_t>(notes));
    for (int i = 0; i < notes; ++i) {
        LineRecord& l = lines[static_cast<std::size_t>(i)];
        InitLine(l, DefaultSongSettings());
        l.kindDots = kSixteenthNote;
        l.tempo = 250;
        NoteSetClear(l.notes);
        NoteSetAdd(60 + i, l.notes);
    }
    const fs::path path = folder.path() / name;
    // Uses EXPECT, so the path is returned even if the write fails.
    EXPECT_TRUE(WriteSongFile(path, DefaultSongSettings(), lines));
    return path;
}

std::vector<QString> AppTest::childTitles() {
    std::vector<QString> titles;
    for (QMdiSubWindow* w : frame().MdiArea().subWindowList()) titles.push_back(w->windowTitle());
    return titles;
}

void AppTest::openSongAndShowPalette(int id, QWidget& window) {
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    ASSERT_NE(frame().ActiveView(), nullptr);
    ASSERT_TRUE(enabled(id));
    EXPECT_FALSE(window.isVisible());
    clickMenuItem(id);
    ASSERT_TRUE(window.isVisible());
    // Showing the palette activated it, so activation is handed back to the frame and waited for.
    frame().activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
}

void AppTest::clickMenuItem(int id, const std::function<void(QDialog&)>& whileOpen) {
    QAction* item = frame().Commands().action(id);
    ASSERT_TRUE(item);
    QMenuBar* bar = frame().menuBar();
    QMenu* top = nullptr;
    QMenu* menu = nullptr;  // the menu that holds the item: the top one or a popup inside it
    for (QAction* a : bar->actions()) {
        if (!a->menu()) continue;
        // The scan keeps the last match. A top-level hit sets both menus, and a popup hit sets
        // `menu` to the popup.
        if (a->menu()->actions().contains(item)) top = menu = a->menu();
        for (QAction* b : a->menu()->actions())
            if (b->menu() && b->menu()->actions().contains(item)) {
                top = a->menu();
                menu = b->menu();
            }
    }
    ASSERT_TRUE(menu) << "no menu holds command " << id;
    // Clicks the top menu's title in the bar, then waits until the menu is shown before going
    // deeper.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top->menuAction()).center());
    ASSERT_TRUE(pumpUntil([&] { return top->isVisible(); }));
    if (menu != top) {
        QTest::mouseClick(top, Qt::LeftButton, {}, top->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
    }
    ASSERT_TRUE(item->isEnabled()) << "command " << id << " is greyed";
    if (!whileOpen) {
        // With no dialog expected, one event pass lets the command's queued work run.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QCoreApplication::processEvents();
        return;
    }
    // A click that opens a modal dialog returns only after the dialog closes, so the click runs
    // under the watcher.
    withModalDialog([&] { QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center()); }, whileOpen);
}

void AppTest::withModalDialog(const std::function<void()>& action, const std::function<void(QDialog&)>& whileOpen) {
    bool seen = false;
    QTimer watch;
    // The timer fires inside the dialog's nested loop. `seen` makes whileOpen run only once, even
    // if it opens further dialogs.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen) return;
        seen = true;
        whileOpen(*dialog);
    });
    watch.start(10);
    action();
    // Passes only when the handler ran and no modal widget is left within pumpUntil's default 5 s.
    EXPECT_TRUE(pumpUntil([&] { return seen && !QApplication::activeModalWidget(); }));
}

}  // namespace qor::testing
