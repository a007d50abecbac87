// Return in the editor's dialogs with real keys: on a focused button it presses that button,
// elsewhere the dialog's default button OK.
#include "composer/editor/chord_judge_dlg.h"
#include "composer/editor/instrument_choice.h"
#include "composer/editor/instrument_dialogs.h"

#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/view_fixture.h"
#include "platform/ui/control_ids.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qor {
namespace {

using namespace score::test_lines;
using platform::ui::findControl;

// The state each row expects once Return has been pressed: the dialog still shown, or closed with
// the result Accepted or Rejected.
enum class After { Shown, Accepted, Rejected };

// Owns the dialog and a probe bound to its raw pointer, so the probe is valid only while `dialog`
// lives; each loop pass uses both before dropping them.
struct DialogUnderTest {
    std::unique_ptr<QDialog> dialog;
    std::function<bool()> playing;
};

// The buttons were kept from being the default button, so that Return in the list still gives
// OK; they then ignored Return and the dialog pressed OK in their place: Tab to ｷｬﾝｾﾙ and Return
// chose the instrument, Return on PLAY closed the chord dialog.
TEST(EditorDialogReturn, PressesTheFocusedButtonAndElsewhereOk) {
    view_test::EditFrame frame;
    CQorDoc doc;
    view_test::FillSong(doc, {Quarter(60), Quarter(64), Quarter(67)});
    SongSettings melody = DefaultSongSettings();
    SongSettings rhythm = DefaultSongSettings();
    rhythm.kind = kRhythmSong;
    NoteSet drums{};
    NoteSetToggle(36, drums);
    // Each factory captures frame, melody, drums and doc by reference, so every row builds a fresh
    // dialog over the same fixtures; the factories must not outlive this test.
    const std::function<DialogUnderTest()> melodyDialog = [&] {
        auto d = std::make_unique<CMelodyInstDlg>(frame, melody);
        auto* p = d.get();
        return DialogUnderTest{std::move(d), [p] { return p->IsPlaying(); }};
    };
    const std::function<DialogUnderTest()> rhythmDialog = [&] {
        auto d = std::make_unique<CRhythmInstDlg>(frame, drums, rhythm);
        auto* p = d.get();
        return DialogUnderTest{std::move(d), [p] { return p->IsPlaying(); }};
    };
    const std::function<DialogUnderTest()> chordDialog = [&] {
        auto d = std::make_unique<CChordJudgeDlg>(frame, doc.GetSettings(), doc.GetLines(), doc.GetLineCount());
        auto* p = d.get();
        return DialogUnderTest{std::move(d), [p] { return p->IsPlaying(); }};
    };
    // `make` is held by reference; it binds to the named factories above, which outlive `rows`.
    struct Row {
        const char* name;
        const std::function<DialogUnderTest()>& make;
        int focus;  // control id
        After after;
        bool plays;
    };
    const Row rows[] = {
        {"melody: ｷｬﾝｾﾙ", melodyDialog, 2, After::Rejected, false},
        {"melody: Play", melodyDialog, InstrumentDialog::kIdPlay, After::Shown, true},
        {"melody: the list", melodyDialog, CMelodyInstDlg::kIdList, After::Accepted, false},
        {"melody: OK", melodyDialog, 1, After::Accepted, false},
        {"rhythm: ｷｬﾝｾﾙ", rhythmDialog, 2, After::Rejected, false},
        {"rhythm: ﾃｽﾄ", rhythmDialog, InstrumentDialog::kIdPlay, After::Shown, true},
        {"rhythm: a drum box", rhythmDialog, DrumBoxId(36), After::Accepted, false},
        {"chord: PLAY", chordDialog, CChordJudgeDlg::kPlayButton, After::Shown, true},
        {"chord: a candidate list", chordDialog, CChordJudgeDlg::kFirstList, After::Accepted, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogUnderTest d = row.make();
        d.dialog->show();
        d.dialog->activateWindow();
        // Focus changes and key events reach the widgets only once the window is active; without
        // this wait the Return could land nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.dialog.get()));
        QWidget* target = findControl<QWidget>(d.dialog.get(), row.focus);
        ASSERT_NE(target, nullptr);
        // Only a control that Tab can reach is a case a user can produce.
        ASSERT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        target->setFocus(Qt::TabFocusReason);
        // The key goes to whatever widget Qt gave the focus, not to `target`, so a control that
        // passes its focus on is tested as a user meets it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(d.playing(), row.plays);
        // Visibility alone separates the shown case from the closed ones; result() is compared
        // only when the row expects the dialog closed.
        EXPECT_EQ(d.dialog->isVisible(), row.after == After::Shown);
        if (row.after != After::Shown) {
            EXPECT_EQ(d.dialog->result(), row.after == After::Accepted ? QDialog::Accepted : QDialog::Rejected);
        }
        // Advances the manual clock until the player closes its device, so a sound started by Play
        // has ended before the next row; the check after it confirms that nothing still plays.
        view_test::RunToEnd(frame);
        EXPECT_FALSE(d.playing());
    }
}

// Stop with the focus while the chord plays: Return stops it and the dialog stays.
TEST(EditorDialogReturn, StopTakesReturnWhileTheChordPlays) {
    view_test::EditFrame frame;
    CQorDoc doc;
    view_test::FillSong(doc, {Quarter(60), Quarter(64), Quarter(67)});
    CChordJudgeDlg dialog(frame, doc.GetSettings(), doc.GetLines(), doc.GetLineCount());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A mouse click, not Return, starts the chord, so that only Stop's Return is under test.
    QTest::mouseClick(findControl<QPushButton>(&dialog, CChordJudgeDlg::kPlayButton), Qt::LeftButton);
    ASSERT_TRUE(dialog.IsPlaying());
    auto* stop = findControl<QPushButton>(&dialog, CChordJudgeDlg::kStopButton);
    stop->setFocus(Qt::TabFocusReason);
    // The key goes straight to Stop; the dialog staying visible shows that the Return neither
    // reached the default button nor closed the dialog.
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_FALSE(dialog.IsPlaying());
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace qor
