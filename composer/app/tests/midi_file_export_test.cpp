// "MIDIﾌｧｲﾙ作成" in the running composer: when it is enabled, the dialog with real clicks, the
// progress popup's pixels, a project exported with an open member's unsaved edits, a missing
// member and mixed time signatures, and failures that keep the older file.
#include "composer/app/midi_file_dialog.h"
#include "composer/app/progress_wnd.h"
#include "composer/app/qor_program.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/file_names.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/song_file.h"
#include "platform/testing/run_tool.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/qt_bridge.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

namespace qor::testing {
namespace {

using platform::ui::Answer;
using platform::ui::findControl;

// Replaces the whole text of edit 453 through real key events (select all, one Backspace, then
// typing), so the dialog's own input handling runs.
void typeTimeBase(QWidget* dialog, const QString& text) {
    auto* edit = findControl<QLineEdit>(dialog, 453);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

class QorMidiExport : public AppTest {
protected:
    // Copies only the view factory and the MIDI-export tool from the full program's options into
    // the fixture's options.
    QorMidiExport() {
        QorAppOptions program = ProgramOptions();
        options.viewFactory = program.viewFactory;
        options.tools.exportMidiFile = program.tools.exportMidiFile;
    }
    // Runs 32790 with the dialog's OK (time base 96, GM).
    void exportWithOk() {
        // Control 1 accepts the dialog, as TheDialogsTimeBaseAndReset shows through
        // QDialog::Accepted.
        clickMenuItem(cmd::kExportMidiFile, [](QDialog& dialog) { clickControl(&dialog, 1); });
    }
    // "track tick event" of the note and meta events mido reads.
    std::vector<std::string> mido(const fs::path& file) {
        // Prints the track count and ticks per beat first. It then prints one line for each
        // note_on, time_signature or track_name message, with its track index and its absolute
        // tick, summed from the delta times. Empty getattr fields still get their separating
        // spaces, which is why the track_name line is matched below with three spaces before ABC.
        const char* script =
            "import mido, sys\n"
            "f = mido.MidiFile(sys.argv[1])\n"
            "print(len(f.tracks), f.ticks_per_beat)\n"
            "for i, t in enumerate(f.tracks):\n"
            "    tick = 0\n"
            "    for m in t:\n"
            "        tick += m.time\n"
            "        if m.type in ('note_on', 'time_signature', 'track_name'):\n"
            "            print(i, tick, m.type, getattr(m, 'note', ''), getattr(m, 'numerator', ''), getattr(m, 'name', ''))\n";
        // Needs python3 with mido installed. A nonzero exit fails the test, but any lines already
        // printed are still returned.
        const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, file.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Export starts disabled with no project and is enabled once a project exists. It is disabled
// again while playback runs, and updateAll re-evaluates command states after play has started.
TEST_F(QorMidiExport, EnabledOnlyWithAProjectAndAnIdlePlayer) {
    start();
    EXPECT_FALSE(enabled(cmd::kExportMidiFile));
    const fs::path a = writeSong("a.qor", 40);
    makeProject({a});
    EXPECT_TRUE(enabled(cmd::kExportMidiFile));
    ASSERT_TRUE(app->OpenDocumentFile(a));
    ASSERT_TRUE(frame().Commands().execute(cmd::kPlay));
    frame().Commands().updateAll();
    EXPECT_FALSE(enabled(cmd::kExportMidiFile));
    frame().StopEverything();
}

TEST_F(QorMidiExport, TheDialogsTimeBaseAndReset) {
    CMidiFileDlg dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (const char* shot = std::getenv("QOR_MIDI_DIALOG_SCREENSHOT")) dialog.grab().save(QString::fromLocal8Bit(shot));
    auto* edit = findControl<QLineEdit>(&dialog, 453);
    // By default, controls 202 and 454 are checked and time base 96 is shown in a read-only edit.
    EXPECT_TRUE(findControl<QAbstractButton>(&dialog, 202)->isChecked());
    EXPECT_TRUE(findControl<QAbstractButton>(&dialog, 454)->isChecked());
    EXPECT_EQ(edit->text(), QStringLiteral("96"));
    EXPECT_FALSE(edit->isEnabled());
    // Control 205 switches the value to 480 and keeps the edit read-only. Control 207 then makes
    // the edit editable without changing its value.
    clickControl(&dialog, 205);
    EXPECT_EQ(edit->text(), QStringLiteral("480"));
    EXPECT_FALSE(edit->isEnabled());
    clickControl(&dialog, 207);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("480"));
    // 47 and 981 lie one step outside the 48–980 range, and "x" is not a number. Each must raise
    // the range message, answered in advance with Ok, and leave the dialog open.
    for (const char* refused : {"47", "981", "x"}) {
        typeTimeBase(&dialog, QString::fromLatin1(refused));
        dialogs.answerMessage(Answer::Ok, QStringLiteral("48 から 980 まで"));
        clickControl(&dialog, 1);
        EXPECT_TRUE(dialog.isVisible()) << refused;
    }
    // Both bounds are accepted. show() reopens the dialog for the next value and for the final
    // block.
    for (int accepted : {48, 980}) {
        typeTimeBase(&dialog, QString::number(accepted));
        clickControl(&dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.TimeBase(), accepted);
        dialog.show();
    }
    // Clicking 205 puts 480 back after the 980 typed earlier, and 455 selects the GS reset.
    clickControl(&dialog, 205);
    clickControl(&dialog, 455);
    clickControl(&dialog, 1);
    EXPECT_EQ(dialog.TimeBase(), 480);
    EXPECT_EQ(dialog.Reset(), SmfReset::GsReset);
}

TEST_F(QorMidiExport, ThePopupFillsItsBarToTheInnerEdge) {
    start();
    CProgressWnd& popup = frame().Progress();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.size(), QSize(256, 80));
    // Client area 254 x 78 inside the border; the bar's inner rectangle is 17 pixels in.
    const int left = 1 + 17, right = 1 + 254 - 17;
    for (int p : {0, 50, 100}) {
        SCOPED_TRACE(p);
        popup.ShowCentred();
        popup.ShowPercent(p);
        const QImage image = popup.grab().toImage();
        const QColor green(0, 128, 0);
        // Worked: at p = 50, end = 18 + 220 * 50 / 100 = 128, so pixel 127 must be green and pixel
        // 128 must not. At p = 0, end = 18 and only the not-green check applies.
        const int end = left + (right - left) * p / 100;
        const int y = 1 + 17 + 3;
        if (p > 0) {
            EXPECT_EQ(image.pixelColor(end - 1, y), green);
        }
        EXPECT_NE(image.pixelColor(end, y), green);
        EXPECT_EQ(image.pixelColor(left - 1, y), QColor(128, 128, 128));  // the sunken frame
        EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));        // the raised frame
        // "%2d%%" pads to at least two characters, so 0 gives " 0%", which is checked again after
        // the loop, and 100 gives "100%".
        EXPECT_EQ(ProgressText(p), QString::asprintf("%2d%%", p));
        if (p == 50)
            if (const char* shot = std::getenv("QOR_PROGRESS_SCREENSHOT")) {
                QImage over = frame().grab().toImage();
                QPainter painter(&over);
                // Draws the popup's grab onto the frame's grab at the popup's offset from the
                // frame, for the optional screenshot.
                painter.drawImage(popup.pos() - frame().pos(), image);
                painter.end();
                over.save(QString::fromLocal8Bit(shot));
            }
    }
    EXPECT_EQ(ProgressText(0), QStringLiteral(" 0%"));
    popup.hide();
}

TEST_F(QorMidiExport, AProjectIsWrittenWithUnsavedEditsAndItsMessages) {
    start();
    const fs::path open = writeSong("open.qor", 2), closed = writeSong("closed.qor", 3);
    const fs::path missing = folder.path() / "missing.qor";
    makeProject({open, missing, closed});
    // The open member has an unsaved third note; the closed one is in 3/4.
    CQorDoc* doc = app->OpenDocumentFile(open);
    ASSERT_TRUE(doc);
    LineRecord extra = doc->GetLine(0);
    NoteSetClear(extra.notes);
    NoteSetAdd(72, extra.notes);
    doc->InsertLine(2, extra);
    ASSERT_TRUE(doc->IsModified());
    {
        // Rewrites the closed member on disk with time signature 3, so the project mixes time
        // signatures.
        auto song = ReadSongFile(closed);
        song->settings.timeSignature = 3;
        ASSERT_TRUE(WriteSongFile(closed, song->settings, song->lines));
    }

    // Cancel writes nothing.
    clickMenuItem(cmd::kExportMidiFile, [](QDialog& dialog) { clickControl(&dialog, 2); });
    // ABC.MID is the output file checked throughout, and Cancel must not create it.
    EXPECT_FALSE(fs::exists(folder.path() / "ABC.MID"));

    // The answers are queued in the order the export raises them: first the missing member's
    // message (its zero-based index 1 shown as "Truck2-"), then the mixed-time-signature message.
    dialogs.answerMessage(Answer::Ok, QStringLiteral("Truck2-") + PathText(missing));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("全トラックの拍子を同じにして、再度MIDIﾌｧｲﾙを作成して下さい。"));
    exportWithOk();
    const auto events = mido(folder.path() / "ABC.MID");
    ASSERT_FALSE(events.empty());
    // The first mido line must report 17 tracks at 96 ticks per beat.
    EXPECT_EQ(events[0], "17 96");
    std::vector<std::string> notes;
    for (const std::string& e : events)
        if (e.find("note_on") != std::string::npos) notes.push_back(e.substr(0, e.find(" note_on")) + " " + e.substr(e.find("note_on") + 8, 2));
    // Member 1 (open): 60, 61 and the unsaved 72; member 2 missing: empty; member 3: 60..62.
    // Sixteenths (12 ticks at tempo 250 of a 120 song) after one bar of 4/4 or 3/4.
    const std::vector<std::string> expected = {"1 384 60", "1 396 61", "1 408 72", "3 288 60", "3 300 61", "3 312 62"};
    EXPECT_EQ(notes, expected);
    EXPECT_NE(std::find(events.begin(), events.end(), "0 0 track_name   ABC"), events.end());
    // Exporting reads the unsaved edit without saving it, and the progress popup is hidden once
    // the export is done.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(frame().Progress().isVisible());
}

// The MIDI file's path was checked as if its bytes were UTF-8: a project in a folder named in
// CP932 bytes (歌) was refused with "ファイルを作成できません。" and nothing was written.
TEST_F(QorMidiExport, AProjectInAFolderNamedInCp932IsWrittenThere) {
    // Creates a folder whose name is given as raw, non-UTF-8 bytes.
    const fs::path inFolder = folder.path() / "\x89\xCC";
    fs::create_directories(inFolder);
    const fs::path song = writeSong("\x89\xCC/\x8B\xC8.qor", 2);  // 歌/曲.qor
    start();
    // Answers the file dialog with the native bytes of the project path, so P.PRJ lives in that
    // folder and the export writes P.MID beside it.
    dialogs.answerFileBytes((inFolder / "P.PRJ").native());
    clickMenuItem(cmd::kProjectNew);
    std::array<std::string, kProjectMemberCount> members{};
    // The member is stored through StoredPath, with "?" used if no stored form exists.
    members[0] = StoredPath(song).value_or("?");
    ASSERT_TRUE(app->Project().SetMemberBytesAndTitle(members, "P"));
    exportWithOk();
    EXPECT_EQ(dialogs.pending(), 0u);
    const auto events = mido(inFolder / "P.MID");
    std::vector<std::string> notes;
    for (const std::string& e : events)
        if (e.find("note_on") != std::string::npos) notes.push_back(e.substr(e.find("note_on") + 8, 2));
    EXPECT_EQ(notes, (std::vector<std::string>{"60", "61"}));
}

TEST_F(QorMidiExport, FailuresKeepTheOlderFile) {
    start();
    const fs::path a = writeSong("a.qor", 40);
    makeProject({a, a, a, a});
    const fs::path out = folder.path() / "ABC.MID";
    testsupport::writeFile(out, "older file");

    // Lowers the soft file-size limit to 1000 bytes so that writing the four-member export fails.
    // SIGXFSZ is ignored so the write returns an error instead of ending the process. Both are
    // restored before the file is checked.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.answerMessage(Answer::Ok, QStringLiteral("書き込みエラー"));
    exportWithOk();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(testsupport::readFile(out), "older file");

    // A folder that is gone: nothing can be created there.
    dialogs.answerFileBytes((folder.path() / "gone" / "P.PRJ").native());
    clickMenuItem(cmd::kProjectNew);
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイルを作成できません。"));
    exportWithOk();
    EXPECT_EQ(testsupport::readFile(out), "older file");
    std::vector<std::string> names;
    // Collects dot-prefixed names in the folder. None may remain after either failed export.
    for (const auto& e : fs::directory_iterator(folder.path()))
        if (e.path().filename().string().starts_with(".")) names.push_back(e.path().filename().string());
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace qor::testing
