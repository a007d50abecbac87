// The chord identification command and dialog with real clicks: when the command is offered,
// the three lists, "PLAY", a double-click on a chord heard with the selection on the recording
// MIDI device, Stop, Esc, and plays refused while the main frame plays.
#include "composer/editor/chord_judge_dlg.h"

#include "composer/document/player.h"
#include "composer/editor/score_edit_view.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/view_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/control_ids.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qor {
namespace {

using namespace score::test_lines;
using platform::ui::findControl;

// One captured MIDI message: `sent()` fills `ms` by truncating the capture's time to whole
// milliseconds and copies the raw bytes, status first.
struct Sent {
    int ms;
    std::vector<std::uint8_t> bytes;
};

// Each test builds the dialog over a document that its own frame and `Open` fill, then drives it
// with real mouse and key events and reads back what the frame's capture recorded.
class ChordJudgeTest : public ::testing::Test {
protected:
    // The dialog is destroyed first, while the frame and document it was built over still exist.
    ~ChordJudgeTest() override { dialog.reset(); }

    // `FillSong` writes the lines and key into `doc`; the dialog then gets the frame, the song
    // settings and the line array with its count, and `show()` makes it visible so clicks and key
    // presses reach it.
    void Open(const std::vector<LineRecord>& lines, int key = 0) {
        view_test::FillSong(doc, lines, key);
        dialog = std::make_unique<CChordJudgeDlg>(frame, doc.GetSettings(), doc.GetLines(), doc.GetLineCount());
        dialog->show();
    }
    QListWidget* list(int id) const { return findControl<QListWidget>(dialog.get(), id); }
    QPushButton* button(int id) const { return findControl<QPushButton>(dialog.get(), id); }
    // Entry texts in display order, so a whole list can be compared with one vector.
    std::vector<std::string> names(int id) const {
        std::vector<std::string> out;
        for (int i = 0; i < list(id)->count(); ++i) out.push_back(list(id)->item(i)->text().toStdString());
        return out;
    }
    // Double-clicks the entry `name` of list `id`, as the user does.
    void DoubleClick(int id, const char* name) {
        // Exact matching, and exactly one hit is required; on any other count the ASSERT returns
        // from this helper before any click is sent.
        const auto found = list(id)->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        // Scrolls first so that the item's rectangle lies inside the viewport; a click at a centre
        // outside it would miss the item.
        list(id)->scrollToItem(found.front());
        const QPoint at = list(id)->visualItemRect(found.front()).center();
        // A plain click comes before the double-click, as in a real user's sequence, so the press
        // has already selected the item when the double-click arrives.
        QTest::mouseClick(list(id)->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list(id)->viewport(), Qt::LeftButton, {}, at);
    }
    void RunToEnd() { view_test::RunToEnd(frame); }
    // Matches the first byte exactly, so 0x91 picks only messages with that status on channel 1;
    // messages with no bytes are skipped.
    std::vector<Sent> sent(std::uint8_t status) const {
        std::vector<Sent> out;
        for (const auto& m : frame.capture->messages())
            if (!m.bytes.empty() && m.bytes[0] == status)
                out.push_back({static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(m.time).count()), m.bytes});
        return out;
    }
    // A note-on with velocity 0 counts as a note-off, so only velocities above 0 are kept. For
    // channel 1 this reads status 0x91 and returns byte 1, the note number.
    std::vector<int> notesOn(int channel) const {
        std::vector<int> out;
        for (const Sent& s : sent(static_cast<std::uint8_t>(0x90 + channel)))
            if (s.bytes[2] != 0) out.push_back(s.bytes[1]);
        return out;
    }

    view_test::EditFrame frame;
    CQorDoc doc;
    std::unique_ptr<CChordJudgeDlg> dialog;
};

// Each case builds its own frame, document and view. The song kind is changed after `FillSong`
// through `SetSettings`, and `selectColumns` shift-right presses make the selection. The update
// handler fills a `CommandState` whose enabled flag is then checked.
TEST(ChordJudgeCommand, OfferedForASelectionWithANoteLineInAMelodySong) {
    struct Case {
        const char* what;
        std::vector<LineRecord> lines;
        int kind;
        int selectColumns;
        bool active;
        bool enabled;
    };
    // Only the first case has everything: a note line in the selection, a melody song, a selection
    // and the active view. In the second case the two selected columns hold only the rest and the
    // bar line.
    const Case cases[] = {
        {"notes", {Quarter(60), Quarter(64), Rest()}, kMelodySong, 2, true, true},
        {"a rest and a bar line", {Rest(), Bar(), Quarter(64)}, kMelodySong, 2, true, false},
        {"rhythm song", {Quarter(60), Quarter(64)}, kRhythmSong, 2, true, false},
        {"no selection", {Quarter(60), Quarter(64)}, kMelodySong, 0, true, false},
        {"another view active", {Quarter(60), Quarter(64)}, kMelodySong, 2, false, false},
    };
    for (const Case& c : cases) {
        view_test::RecordingFrame frame;
        frame.active = c.active;
        CQorDoc doc;
        view_test::FillSong(doc, c.lines);
        SongSettings s = doc.GetSettings();
        s.kind = static_cast<std::uint16_t>(c.kind);
        doc.SetSettings(s);
        ScoreEditView view(doc, frame);
        view.resize(600, 300);
        view.OnInitialUpdate();
        // `KeyRight(true)` extends the selection by one column, so 0 leaves no selection.
        for (int i = 0; i < c.selectColumns; ++i) view.KeyRight(true);
        const auto* update = view.Commands()->updateHandler(cmd::kChordIdentification);
        ASSERT_NE(update, nullptr);
        ASSERT_NE(view.Commands()->commandHandler(cmd::kChordIdentification), nullptr);
        platform::ui::CommandState state(cmd::kChordIdentification);
        (*update)(state);
        EXPECT_EQ(state.enabled(), c.enabled) << c.what;
    }
}

// C, E and G are present in C major; the rest and the bar line between them do not stop the
// search. C is the only first-list entry, and Stop is greyed while nothing plays.
TEST_F(ChordJudgeTest, ListsTheKeysChordsByTheTonesPresent) {
    Open({Quarter(60), Rest(), Quarter(64), Bar(), Quarter(67)});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("キルネ-コード判別"));
    EXPECT_EQ(names(CChordJudgeDlg::kFirstList), (std::vector<std::string>{"C"}));
    const auto second = names(CChordJudgeDlg::kSecondList);
    for (const char* n : {"Am", "C7", "CM7", "C6", "Em"}) EXPECT_NE(std::find(second.begin(), second.end(), n), second.end()) << n;
    EXPECT_FALSE(names(CChordJudgeDlg::kThirdList).empty());
    EXPECT_TRUE(button(CChordJudgeDlg::kPlayButton)->isEnabled());
    EXPECT_TRUE(button(CChordJudgeDlg::kOkButton)->isEnabled());
    EXPECT_FALSE(button(CChordJudgeDlg::kStopButton)->isEnabled());
    EXPECT_EQ(list(CChordJudgeDlg::kFirstList)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The chord taken from the second list plays on channel 1 under the selection itself on channel 0.
// While it plays, OK and PLAY are greyed.
TEST_F(ChordJudgeTest, ADoubleClickPlaysTheSelectionWithTheChordUnderIt) {
    Open({Quarter(60), Quarter(64), Quarter(67)});
    DoubleClick(CChordJudgeDlg::kSecondList, "Am");
    ASSERT_TRUE(dialog->IsPlaying());
    EXPECT_FALSE(button(CChordJudgeDlg::kOkButton)->isEnabled());
    EXPECT_FALSE(button(CChordJudgeDlg::kPlayButton)->isEnabled());
    EXPECT_TRUE(button(CChordJudgeDlg::kStopButton)->isEnabled());
    // A second double-click during the play must not start a new one, so the player's generation
    // stays the same.
    const std::uint32_t generation = frame.player.Generation();
    DoubleClick(CChordJudgeDlg::kSecondList, "Em");  // ignored while it plays
    EXPECT_EQ(frame.player.Generation(), generation);
    RunToEnd();
    EXPECT_FALSE(dialog->IsPlaying());
    EXPECT_TRUE(button(CChordJudgeDlg::kOkButton)->isEnabled());

    // Channel 0 repeats C E G. Channel 1 holds Am (A C E = 69 72 76) only once over all three
    // quarters, because the played copy is tied into one chain.
    EXPECT_EQ(notesOn(0), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(notesOn(1), (std::vector<int>{69, 72, 76}));  // one tie chain: sounded once
    // The program change on channel 1 (status 0xC1) selects 50, while the document's first line
    // keeps its own program.
    const auto programs = sent(0xC1);
    ASSERT_FALSE(programs.empty());
    EXPECT_EQ(programs.front().bytes[1], 50);
    EXPECT_NE(doc.GetLine(0).program, 50) << "the song itself is not changed";

    // Stop, then a new chord plays.
    frame.capture->clear();
    DoubleClick(CChordJudgeDlg::kSecondList, "Em");
    ASSERT_TRUE(dialog->IsPlaying());
    QTest::mouseClick(button(CChordJudgeDlg::kStopButton), Qt::LeftButton);
    EXPECT_FALSE(dialog->IsPlaying());
    // Stop ends the play and also closes the device.
    EXPECT_FALSE(frame.player.IsDeviceOpen());
    frame.capture->clear();
    // A double-click on the first list works too; "C" sounds C E G (60 64 67) on channel 1.
    DoubleClick(CChordJudgeDlg::kFirstList, "C");
    ASSERT_TRUE(dialog->IsPlaying());
    RunToEnd();
    EXPECT_EQ(notesOn(1), (std::vector<int>{60, 64, 67}));
}

TEST_F(ChordJudgeTest, PlayIsRefusedWhileTheMainFramePlaysAndEscStopsAndCloses) {
    Open({Quarter(60), Quarter(64), Quarter(67)});
    // The main frame plays a song of its own.
    frame.player.ResetTracks(std::make_shared<platform::events::QueuePoster>());
    frame.player.Track(0).lines = doc.GetLines();
    frame.player.Track(0).end = 3;
    frame.player.PlayFromEditor();
    ASSERT_FALSE(frame.player.IsPlayerIdle());
    const std::uint32_t generation = frame.player.Generation();
    QTest::mouseClick(button(CChordJudgeDlg::kPlayButton), Qt::LeftButton);
    DoubleClick(CChordJudgeDlg::kFirstList, "C");
    EXPECT_FALSE(dialog->IsPlaying());
    // `IsCurrentPlay(generation)` shows that the frame's play was not replaced.
    EXPECT_TRUE(frame.player.IsCurrentPlay(generation));  // its play goes on
    EXPECT_EQ(names(CChordJudgeDlg::kFirstList), (std::vector<std::string>{"C"}));  // the lists still show
    frame.player.StopRepeat();
    ASSERT_TRUE(frame.player.IsPlayerIdle());

    QTest::mouseClick(button(CChordJudgeDlg::kPlayButton), Qt::LeftButton);
    ASSERT_TRUE(dialog->IsPlaying());
    ASSERT_TRUE(frame.player.IsDeviceOpen());
    // Esc stops the play, hides the dialog and closes the device.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsPlaying());
    EXPECT_FALSE(frame.player.IsDeviceOpen());
}

// PLAY pressed by key greyed itself, and Qt handed the focus on to OK and then to a list; once
// the chord ended, Return pressed OK through the dialog, which closed.
TEST_F(ChordJudgeTest, ReturnAfterAPlayStartedByKeyPlaysAgain) {
    // The loop runs twice, starting the play once with Space and once with Return on the focused
    // PLAY. Return pressed while the chord plays must not close the dialog, and after the end the
    // focus must be back on PLAY.
    Open({Quarter(60), Quarter(64), Quarter(67)});
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QPushButton* play = button(CChordJudgeDlg::kPlayButton);
    play->setFocus(Qt::TabFocusReason);
    // Keys go to the widget that has the focus, or to the dialog when none has it, as the keyboard
    // would send them.
    const auto press = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : dialog.get(), key);
    };
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        ASSERT_EQ(QApplication::focusWidget(), play);
        press(key);
        ASSERT_TRUE(dialog->IsPlaying());
        press(Qt::Key_Return);  // presses nothing while it plays
        EXPECT_TRUE(dialog->isVisible());
        RunToEnd();
        EXPECT_FALSE(dialog->IsPlaying());
        EXPECT_EQ(QApplication::focusWidget(), play);
    }
    EXPECT_TRUE(dialog->isVisible());
}

// The four quarters C D E F with the chord F (65 69 72): the script below adds up the delta times
// in seconds. It records when each channel-1 note with velocity above 0 starts and prints the
// note, its start and its end in ms at the matching note-off or zero-velocity note-on. One line
// per note, from 0 to 2000, means the chord is held once across all four quarters.
TEST_F(ChordJudgeTest, TheChordOfFourQuartersReadsBackWithMidoAsOneHeldChord) {
    Open({Quarter(60), Quarter(62), Quarter(64), Quarter(65)});
    DoubleClick(CChordJudgeDlg::kSecondList, "F");
    ASSERT_TRUE(dialog->IsPlaying());
    RunToEnd();
    // Channel 1's notes: when each starts and ends, in ms.
    const char* script =
        "import sys, mido\n"
        "t = 0.0\n"
        "on = {}\n"
        "for m in mido.MidiFile(sys.argv[1]):\n"
        "    t += m.time\n"
        "    if m.type == 'note_on' and m.channel == 1 and m.velocity > 0:\n"
        "        on[m.note] = round(t * 1000)\n"
        "    elif m.type in ('note_on', 'note_off') and m.channel == 1:\n"
        "        print(m.note, on.pop(m.note), round(t * 1000))\n";
    // F A C (65 69 72) from the first quarter through the fourth.
    EXPECT_EQ(view_test::ReadWithMido(*frame.capture, script), "65 0 2000\n69 0 2000\n72 0 2000\n");
}

}  // namespace
}  // namespace qor
