// The song settings dialogs and the Play menu's device, period and reset dialogs, with real
// clicks: their Cancel questions, Ctrl+N's file type, key and time for every project member,
// the device list, the settings file Python reads, and the reset bytes mido reads.
#include "composer/app/child_frame.h"
#include "composer/app/choice_buttons.h"
#include "composer/app/qor_program.h"
#include "composer/app/settings_dialogs.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/app/tests/python_ini.h"
#include "composer/document/file_names.h"
#include "composer/document/song_file.h"
#include "platform/testing/run_tool.h"
#include "platform/ui/control_ids.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace qor::testing {
namespace {

using platform::ui::Answer;
using platform::ui::findControl;

// With QOR_DIALOG_SCREENSHOTS set to a folder, each dialog is saved there as <name>.png.
void screenshot(QWidget& dialog, const char* name) {
    // With the variable unset nothing is grabbed, so ordinary runs write no images; the path is
    // joined with '/' as given, and the result of save() is discarded, so a failed save does not
    // fail a test.
    if (const char* folder = std::getenv("QOR_DIALOG_SCREENSHOTS"))
        dialog.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The fixture copies only the view factory and the three Play-menu dialog hooks from
// ProgramOptions(); every other option keeps the value AppTest gave it.
class QorSettingsDialogs : public AppTest {
protected:
    QorSettingsDialogs() {
        // The constructor runs before each test body, so start() inside a test already sees these
        // hooks.
        QorAppOptions program = ProgramOptions();
        options.viewFactory = program.viewFactory;
        options.tools.chooseMidiDevice = program.tools.chooseMidiDevice;
        options.tools.chooseTimerPeriod = program.tools.chooseTimerPeriod;
        options.tools.chooseResetKind = program.tools.chooseResetKind;
    }
};

// Each case closes its dialog several times, so make() builds a fresh one and every step begins
// from the opening button.
TEST_F(QorSettingsDialogs, CancelAsksOnlyAfterAnotherButtonWasChosen) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CRadioChoiceDlg>()> make;
        int opensOn;   // the button checked at the start
        int other;     // another button
        // Only cases with this set have the all-tracks box; the others check that findControl
        // finds none.
        bool allTracks;
        const char* question;
        // Control ids that ButtonForCode uses to turn the dialog's Code() back into the control
        // that was on.
        std::span<const int> buttons;
    };
    const Case cases[] = {
        {"key", [] { return std::make_unique<CKeySignatureDlg>(nullptr, 8); }, 234, 223, true, "変更結果が失われます。\nよろしいですか？", kKeySignatureButtons},
        {"time", [] { return std::make_unique<CTimeSignatureDlg>(nullptr, 5); }, 334, 337, true, "変更結果が失われます。\nよろしいですか？", kTimeSignatureButtons},
        {"period", [] { return std::make_unique<CIntervalDlg>(nullptr, 1); }, 501, 502, false, "変更したデータが失われます。\nよろしいですか？", kIntervalButtons},
        {"file type", [] { return std::make_unique<CFileTypeDlg>(nullptr, 1); }, 391, 390, false, "変更結果が失われます。", kFileTypeButtons},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure in this pass of the loop.
        SCOPED_TRACE(c.name);
        auto dialog = c.make();
        dialog->show();
        // Waiting until the window is exposed lets the screenshot show the drawn dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        screenshot(*dialog, c.name);
        EXPECT_TRUE(findControl<QAbstractButton>(dialog.get(), c.opensOn)->isChecked());
        // Only the all-tracks box: Cancel closes at once.
        if (c.allTracks) {
            // Toggling only the all-tracks box does not change the radio choice, so control 2
            // (Cancel) must close without a question.
            clickControl(dialog.get(), kAllTracksBox);
            clickControl(dialog.get(), 2);
            EXPECT_FALSE(dialog->isVisible());
            dialog = c.make();
            dialog->show();
        } else {
            // findControl gives a null pointer when the dialog has no such box, and EXPECT_FALSE
            // checks that pointer.
            EXPECT_FALSE(findControl<QCheckBox>(dialog.get(), kAllTracksBox));
        }
        // Another button: Cancel asks, No keeps the dialog with the new choice, Yes closes it.
        clickControl(dialog.get(), c.other);
        // The answer is queued before the Cancel click that raises the question; the question
        // texts differ between cases, and the file-type one has no second line.
        dialogs.answerMessage(Answer::No, QString::fromUtf8(c.question));
        clickControl(dialog.get(), 2);
        EXPECT_TRUE(dialog->isVisible());
        // No keeps the changed choice and does not go back to opensOn.
        EXPECT_TRUE(findControl<QAbstractButton>(dialog.get(), c.other)->isChecked());
        dialogs.answerMessage(Answer::Yes, QString::fromUtf8(c.question));
        clickControl(dialog.get(), 2);
        EXPECT_FALSE(dialog->isVisible());
        // Closing through Yes gives Rejected, the same result as a plain Cancel.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // OK takes the button that is on.
        dialog = c.make();
        dialog->show();
        clickControl(dialog.get(), c.other);
        clickControl(dialog.get(), 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // After control 1 (OK), mapping Code() back through buttons must give the control that was
        // clicked.
        EXPECT_EQ(ButtonForCode(c.buttons, dialog->Code()), c.other);
    }
}

// withModalDialog runs the first function, which opens a modal dialog, and handles that dialog
// with the second.
TEST_F(QorSettingsDialogs, CtrlNAsksForTheFileType) {
    start();
    // Cancel opens no window.
    withModalDialog([&] { QTest::keyClick(&frame(), Qt::Key_N, Qt::ControlModifier); },
                    [](QDialog& dialog) { clickControl(&dialog, 2); });
    // No child window shows that Cancel created no song.
    EXPECT_TRUE(childTitles().empty());
    // A rhythm song part is saved with kind 0 and program 0.
    CQorDoc* doc = newSong(390);
    ASSERT_TRUE(doc);
    doc->InsertLine(0, [] {
        LineRecord l;
        InitLine(l, DefaultSongSettings());
        l.kindDots = kQuarterNote;
        return l;
    }());
    const fs::path path = folder.path() / "rhythm.qor";
    ASSERT_TRUE(docs().SaveTo(*doc, path));
    // Reading the saved file back checks kind and program as stored on disk, not as held by the
    // open document.
    auto read = ReadSongFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->settings.kind, kRhythmSong);
    EXPECT_EQ(read->settings.program, 0);
}

TEST_F(QorSettingsDialogs, KeyForAllTracksChangesOpenMembersAndPatchesClosedOnes) {
    start();
    // Three future project members: open gets a window, closed stays a file on disk, and locked
    // becomes read-only.
    const fs::path open = writeSong("open.qor"), closed = writeSong("closed.qor"), locked = writeSong("locked.qor");
    // Read-only for everyone, so writing the new key into it fails and the message answered
    // further down names this path.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The project-new command asks for a file name, and this answer gives P.PRJ by its path bytes.
    dialogs.answerFileBytes((folder.path() / "P.PRJ").native());
    clickMenuItem(cmd::kProjectNew);
    ASSERT_TRUE(app->Project().SetMemberBytesAndTitle({*StoredPath(open), *StoredPath(closed), *StoredPath(locked)}, ""));
    CQorDoc* doc = app->OpenDocumentFile(open);
    ASSERT_TRUE(doc);
    ScoreViewBase* view = docs().ViewOf(*doc);
    // The predicate is never true, so this only runs the event loop to its limit of 50 and lets
    // the view paint before the grab.
    pumpUntil([] { return false; }, 50);
    const QImage before = view->grab().toImage();

    EXPECT_TRUE(enabled(cmd::kKeySignature));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("Truck3-") + PathText(locked));
    withModalDialog([&] { frame().Commands().execute(cmd::kKeySignature); }, [](QDialog& dialog) {
        clickControl(&dialog, 223);  // # x 4
        clickControl(&dialog, kAllTracksBox);
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(doc->GetSettings().keySignature, 4);
    EXPECT_TRUE(doc->IsModified());
    pumpUntil([] { return false; }, 50);
    EXPECT_NE(view->grab().toImage(), before);  // the staff shows four sharps now
    // The closed member is patched on disk with the new key of 4.
    EXPECT_EQ(ReadSongFile(closed)->settings.keySignature, 4);
    // The locked member keeps the default key because writing it failed.
    EXPECT_EQ(ReadSongFile(locked)->settings.keySignature, DefaultSongSettings().keySignature);
    // The open member changed only in memory and is not saved, so its file still holds the
    // default.
    EXPECT_EQ(ReadSongFile(open)->settings.keySignature, DefaultSongSettings().keySignature);
    // Clearing the flag means ending the program later finds no modified song to ask about.
    doc->SetModifiedFlag(false);
}

TEST_F(QorSettingsDialogs, TheDeviceListEndsWithTheMapperAndOkReachesQorIni) {
    // The ids have gaps, so a list index and a device id differ.
    const std::vector<platform::midi::DeviceInfo> devices = {{0, "FluidSynth"}, {3, "Port A"}, {5, "Port B"}};
    // The mapper (-1), an id missing from the list (4) and a listed id (3).
    for (int device : {-1, 4, 3}) {
        SCOPED_TRACE(device);
        CMidiDeviceDlg dialog(device, nullptr, devices);
        auto* list = findControl<QComboBox>(&dialog, 339);
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(1), QStringLiteral("Port A"));
        EXPECT_EQ(list->itemText(3), QStringLiteral("MIDI Mapper"));
        // Index 3 is the mapper at the end, chosen for -1 and for the unknown id 4; id 3 sits at
        // index 1.
        EXPECT_EQ(list->currentIndex(), device == 3 ? 1 : 3);
        // An unknown id opens on the mapper, so it is reported as -1.
        EXPECT_EQ(dialog.Device(), device == 3 ? 3 : -1);
        list->setCurrentIndex(2);
        // Index 2 is Port B, so Device() returns that entry's id, 5, and not the index.
        EXPECT_EQ(dialog.Device(), 5);
    }

    start();
    frame().GetPlayer().Settings().device = -1;
    clickMenuItem(cmd::kMidiDevice, [](QDialog& dialog) {
        screenshot(dialog, "device");
        auto* list = findControl<QComboBox>(&dialog, 339);
        EXPECT_EQ(list->currentIndex(), list->count() - 1);
        // The real list holds every output device plus the mapper as its last entry.
        EXPECT_EQ(list->count(), static_cast<int>(platform::midi::outputDevices().size()) + 1);
        list->setCurrentIndex(0);
        clickControl(&dialog, 1);
    });
    // Index 0, picked above, is the first output device, whose id OK stored.
    const int chosen = platform::midi::outputDevices().front().id;
    EXPECT_EQ(frame().GetPlayer().Settings().device, chosen);
    // The period: Cancel after a change asks, and the value stays.
    const int interrupt = frame().GetPlayer().Settings().interrupt;
    dialogs.answerMessage(Answer::Yes, QStringLiteral("変更したデータが失われます。"));
    clickMenuItem(cmd::kTimerPeriod, [&](QDialog& dialog) {
        // (interrupt + 1) % 3 picks the next of the three buttons, wrapping, so the choice differs
        // from the current one; for example, 2 gives index 0.
        clickControl(&dialog, kIntervalButtons[static_cast<std::size_t>((interrupt + 1) % 3)]);
        clickControl(&dialog, 2);
    });
    // Yes to the question closes the dialog without applying the new period.
    EXPECT_EQ(frame().GetPlayer().Settings().interrupt, interrupt);

    // Closing the frame writes qor.ini, and the Python reader checks that a standard ini parser
    // finds the chosen device.
    frame().close();
    EXPECT_EQ(ReadIniWithPython(iniPath, "MIDI Config", "Device"), std::to_string(chosen));
}

TEST_F(QorSettingsDialogs, TheResetDialogOpensOnGmAndSendsTheChosenMessage) {
    start();
    // 202 and 201 are clicked and confirmed with OK, and 0 means cancelling without a click.
    for (int button : {202, 0, 201}) {
        SCOPED_TRACE(button);
        // Clearing the capture leaves only this pass's messages in the file.
        capture->clear();
        clickMenuItem(cmd::kSoundModuleReset, [button](QDialog& dialog) {
            if (button == 202) screenshot(dialog, "reset");
            EXPECT_TRUE(findControl<QAbstractButton>(&dialog, 201)->isChecked());
            if (button) clickControl(&dialog, button);
            clickControl(&dialog, button ? 1 : 2);
        });
        const fs::path smf = folder.path() / "reset.mid";
        ASSERT_TRUE(capture->saveStandardMidiFile(smf));
        const char* script =
            "import mido, sys\n"
            "f = mido.MidiFile(sys.argv[1])\n"
            "print(' '.join(m.hex() for m in f if m.type == 'sysex'))\n";
        const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, smf.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const char* expected = button == 202 ? "F0 41 10 42 12 40 00 7F 00 41 F7\n"
                               : button == 201 ? "F0 7E 7F 09 01 F7\n"
                                               : "\n";
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(QorSettingsDialogs, AResetWithADeviceThatCannotOpenOnlySaysSo) {
    // Every attempt to open a device fails.
    options.openDevice = [](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
        return std::unexpected(platform::midi::MidiError{});
    };
    start();
    dialogs.answerMessage(Answer::Ok, QStringLiteral("MIDIﾃﾞﾊﾞｲｽをオープンできません。"));
    clickMenuItem(cmd::kSoundModuleReset, [](QDialog& dialog) { clickControl(&dialog, 1); });
    // After the message, nothing was sent and the player is back to idle.
    EXPECT_TRUE(capture->messages().empty());
    EXPECT_TRUE(frame().GetPlayer().IsPlayerIdle());
}

// The song's hold default is asked with the hold dialog (111).
TEST_F(QorSettingsDialogs, TheSongsHoldIsAskedWithTheHoldDialog) {
    // newSong() here takes no file type, and the modified flag is cleared so that the later check
    // shows EditHold set it.
    start();
    CQorDoc* doc = newSong();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(false);
    withModalDialog([&] { doc->EditHold(); }, [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("111"));
        clickControl(&d, 202);
        clickControl(&d, 1);
    });
    // Clicking control 202 and then OK stores 127 as the song's hold.
    EXPECT_EQ(doc->GetSettings().hold, 127);
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace
}  // namespace qor::testing
