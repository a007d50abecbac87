// The score view's instrument, effect-default, hold and transpose commands with their dialogs
// driven by real keys and clicks; Undo gives the lines' bytes back.
#include "composer/document/midi_helpers.h"
#include "composer/editor/editing_dialogs.h"
#include "composer/editor/instrument_dialogs.h"
#include "composer/editor/tests/sheet_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/ui/scripted_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <cstring>

namespace qor {
namespace {

using namespace score::test_lines;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;
using sheet_test::findControl;

// Lists a note set's members in ascending order, stopping at kHighestNote without another search;
// the LineRecord overload reads the line's own set.
std::vector<int> NotesOf(const NoteSet& set) {
    std::vector<int> out;
    for (int n = NoteSetNext(set, kLowestNote); n != -1; n = n < kHighestNote ? NoteSetNext(set, n + 1) : -1)
        out.push_back(n);
    return out;
}
std::vector<int> NotesOf(const LineRecord& l) { return NotesOf(l.notes); }

class InstrumentCommandTest : public sheet_test::SheetFixture<view_test::EditFrame> {
protected:
    // A copy of the document's lines that later edits cannot change, kept to compare against after
    // a command or an Undo.
    std::vector<LineRecord> Lines() const {
        return {doc.GetLines(), doc.GetLines() + doc.GetLineCount()};
    }
    // Equal only when both hold the same number of lines and every byte matches, which is how Undo
    // is shown to restore the lines exactly.
    static bool SameBytes(const std::vector<LineRecord>& a, const std::vector<LineRecord>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LineRecord)) == 0;
    }
    // Runs `command` with `drive` acting on the modal dialog of type D; false when none opened.
    template <class D>
    bool WithDialog(int command, std::function<void(D&)> drive) {
        bool ran = false;
        // Dropped with this scope when no dialog came to take it, so that it cannot run later.
        QObject scope;
        // A zero-delay timer fires only once an event loop runs, which happens inside the command
        // when it opens a modal dialog, so the active modal widget is then that dialog; a widget
        // of another type leaves ran false.
        QTimer::singleShot(0, &scope, [&] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!d) return;
            ran = true;
            drive(*d);
            // Whatever drive leaves open gets cancelled so the command's modal run can return; a
            // drive that types but never clicks OK therefore checks Cancel.
            if (d->isVisible()) d->reject();
        });
        (*view->Commands()->commandHandler(command))(command);
        // True only if the timer found a D as the active modal widget while the command ran.
        return ran;
    }
    // Control 440 is the dialogs' number box; selecting its text first makes the typed keys
    // replace the old value instead of adding to it.
    static void Type(QWidget* d, const QString& text) {
        auto* box = findControl<QLineEdit>(d, 440);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
    // Control 1 is the OK button.
    static void ClickOk(QWidget* d) { QTest::mouseClick(findControl<QPushButton>(d, 1), Qt::LeftButton); }
};

TEST_F(InstrumentCommandTest, TempoWithoutASelectionEditsTheSongDefault) {
    Open({Quarter(60), Bar(), Quarter(64)});
    const auto lines = Lines();
    const SongSettings before = doc.GetSettings();
    // With no selection the tempo command edits the song default. Its dialog offers 10 to 250
    // starting at 120; after 60 is entered, the memcmp against the old settings with only tempo
    // changed shows that no other field moved, and the lines stay byte for byte.
    ASSERT_TRUE(WithDialog<CValueDlg>(cmd::kTempo, [&](CValueDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), EffectName(kEffectTempo));
        EXPECT_EQ(d.minimum, 10);
        EXPECT_EQ(d.maximum, 250);
        EXPECT_EQ(d.value, 120);
        Type(&d, QStringLiteral("60"));
        ClickOk(&d);
    }));
    SongSettings want = before;
    want.tempo = 60;
    const SongSettings after = doc.GetSettings();
    EXPECT_EQ(std::memcmp(&after, &want, sizeof want), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(SameBytes(Lines(), lines));

    // Clearing the flag lets the next steps show that OK on an unchanged pan of 64 and a cancelled
    // pitch bend both leave the document unmodified.
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(WithDialog<CValueDlg>(cmd::kPan, [&](CValueDlg& d) {
        EXPECT_EQ(d.value, 64);
        ClickOk(&d);
    }));
    EXPECT_FALSE(doc.IsModified()) << "an unchanged value";
    // No OK here, so WithDialog rejects the dialog and the typed -100 is dropped.
    ASSERT_TRUE(WithDialog<CValueDlg>(cmd::kPitchBend, [&](CValueDlg& d) {
        EXPECT_EQ(d.minimum, -8192);
        Type(&d, QStringLiteral("-100"));
    }));
    EXPECT_EQ(doc.GetSettings().pitchBend, 0) << "cancelled";
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(InstrumentCommandTest, HoldOverASelectionWritesEveryLineAndTheDefault) {
    Open({Quarter(60), Bar(), Rest(), Quarter(64), Quarter(67)});
    // The first four lines are selected, and the view reports them as the inclusive pair 0 to 3.
    SelectFirst(4);
    ASSERT_EQ(view->GetSelectedLines(), std::make_pair(0, 3));
    const auto before = Lines();
    ASSERT_TRUE(WithDialog<CHoldDlg>(cmd::kHold, [&](CHoldDlg& d) {
        Click(findControl<QRadioButton>(&d, 202));
        ClickOk(&d);
    }));
    const int want[] = {127, 127, 127, 127, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(doc.GetLines()[i].hold, want[i]) << i;
    EXPECT_EQ(doc.GetSettings().hold, 127);
    EXPECT_TRUE(doc.IsModified());
    // The whole edit is one undo step; undoing it restores the lines byte for byte and sets the
    // song's hold back to 0.
    ASSERT_EQ(view->UndoRing().Count(), 1);
    view->Undo();
    EXPECT_TRUE(SameBytes(Lines(), before));
    // The undo once gave the lines back but left the song's hold on.
    EXPECT_EQ(doc.GetSettings().hold, 0);
}

TEST_F(InstrumentCommandTest, HoldAndInstrumentWithoutASelectionChangeOnlyTheDefaults) {
    // Without a selection the hold command asks the document's host for a value instead of opening
    // a dialog, so this host answers 127 straight away.
    struct HoldHost : SongPartHost {
        std::optional<std::uint8_t> AskHold(std::uint8_t) override { return 127; }
    } host;
    Open({Quarter(60), Bar(), Quarter(64)});
    // The host is a local of this test, so it is detached again before the test ends.
    doc.SetHost(&host);
    const auto before = Lines();
    (*view->Commands()->commandHandler(cmd::kHold))(cmd::kHold);
    EXPECT_EQ(doc.GetSettings().hold, 127);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    // Family 7, row 1 is GM program 7*8+1 = 57; without a selection it reaches only the song
    // settings, leaving the lines and the undo ring untouched.
    ASSERT_TRUE(WithDialog<CMelodyInstDlg>(cmd::kInstrument, [&](CMelodyInstDlg& d) {
        Click(findControl<QRadioButton>(&d, CMelodyInstDlg::kIdFirstFamily + 7));
        auto* list = findControl<QListWidget>(&d, CMelodyInstDlg::kIdList);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        ClickOk(&d);
    }));
    EXPECT_EQ(doc.GetSettings().program, 57);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(SameBytes(Lines(), before));
    EXPECT_EQ(view->UndoRing().Count(), 0);
    doc.SetHost(nullptr);
}

TEST_F(InstrumentCommandTest, MelodyInstrumentOverASelectionSetsEveryLine) {
    Open({Quarter(60), Bar(), Quarter(64), Quarter(67)});
    SelectFirst(3);
    const auto before = Lines();
    ASSERT_TRUE(WithDialog<CMelodyInstDlg>(cmd::kInstrument, [&](CMelodyInstDlg& d) {
        Click(findControl<QRadioButton>(&d, CMelodyInstDlg::kIdFirstFamily + 3));
        auto* list = findControl<QListWidget>(&d, CMelodyInstDlg::kIdList);
        // Scrolling first brings row 12 inside the viewport, so the click aimed at its rectangle
        // lands on it.
        list->scrollToItem(list->item(12));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(12)).center());
        ClickOk(&d);
    }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.GetLines()[i].program, i < 3 ? 25 : 0) << i;
        EXPECT_EQ(doc.GetLines()[i].bankVariation, i < 3 ? 16 : 0) << i;
    }
    EXPECT_EQ(doc.GetSettings().program, 25);
    EXPECT_EQ(doc.GetSettings().bankVariation, 16);
    EXPECT_TRUE(doc.IsModified());
    view->Undo();
    EXPECT_TRUE(SameBytes(Lines(), before));
}

TEST_F(InstrumentCommandTest, RhythmInstrumentReplacesTheNotesUnlessTheKitOnlyBoxIsOn) {
    for (const bool kitOnly : {false, true}) {
        // Each pass drops the previous view before opening a fresh rhythm document.
        view.reset();
        Open({Quarter(36), Bar(), Quarter(38), Quarter(40)}, kRhythmSong);
        // The song's default notes start as {36}, which the dialog shows ticked, so clicking box
        // 36 below clears it.
        NoteSet defaults{};
        NoteSetToggle(36, defaults);
        doc.SetDefaultNotes(defaults);
        SelectFirst(3);
        const auto before = Lines();
        ASSERT_TRUE(WithDialog<CRhythmInstDlg>(cmd::kInstrument, [&](CRhythmInstDlg& d) {
            Click(findControl<QRadioButton>(&d, 209));  // SFX
            Click(findControl<QCheckBox>(&d, DrumBoxId(36)));  // off: the song's default note
            Click(findControl<QCheckBox>(&d, DrumBoxId(60)));
            Click(findControl<QCheckBox>(&d, DrumBoxId(62)));
            if (kitOnly) Click(findControl<QCheckBox>(&d, CRhythmInstDlg::kIdKitOnly));
            ClickOk(&d);
        }));
        EXPECT_EQ(NotesOf(doc.GetDefaultNotes()), (std::vector<int>{60, 62}));
        EXPECT_EQ(doc.GetSettings().program, 56);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(doc.GetLines()[i].program, 56) << i;
            EXPECT_EQ(doc.GetLines()[i].bankVariation, 1) << i;
            const std::vector<int> want = kitOnly ? NotesOf(before[static_cast<std::size_t>(i)]) : std::vector<int>{60, 62};
            EXPECT_EQ(NotesOf(doc.GetLines()[i]), want) << i << " kit only " << kitOnly;
        }
        EXPECT_EQ(NotesOf(doc.GetLines()[3]), std::vector<int>{40});
        view->Undo();
        EXPECT_TRUE(SameBytes(Lines(), before));
    }
}

TEST_F(InstrumentCommandTest, TransposeByOctavesAndSemitones) {
    struct Case {
        const char* typed;
        bool octaves;
        std::vector<int> want;
    };
    // Radio 460 reads the typed number in octaves and 461 in semitones, so "1" shifts by +12,
    // turning 60, 64, 67 into 72, 76, 79, and "-1" moves one semitone down.
    const Case cases[] = {{"1", true, {72, 76, 79}}, {"-1", false, {59, 63, 66}}};
    for (const Case& c : cases) {
        view.reset();
        Open({Rest(), Line(kEighthNote, {60, 64, 67}, static_cast<std::uint8_t>(kTupletFirst | 3), 1), Bar(), Quarter(50)});
        SelectFirst(3);
        const auto before = Lines();
        ASSERT_TRUE(WithDialog<CTransposeDlg>(cmd::kTranspose, [&](CTransposeDlg& d) {
            Click(findControl<QRadioButton>(&d, c.octaves ? 460 : 461));
            Type(&d, QString::fromUtf8(c.typed));
            ClickOk(&d);
        }));
        EXPECT_EQ(NotesOf(doc.GetLines()[1]), c.want) << c.typed;
        EXPECT_EQ(doc.GetLines()[1].kindDots, before[1].kindDots);
        EXPECT_EQ(doc.GetLines()[1].tupletTie, before[1].tupletTie);
        EXPECT_EQ(NotesOf(doc.GetLines()[3]), std::vector<int>{50}) << "outside the selection";
        EXPECT_TRUE(doc.IsModified());
        view->Undo();
        EXPECT_TRUE(SameBytes(Lines(), before));
    }
}

TEST_F(InstrumentCommandTest, NotesAbove95CanOnlyMoveDown) {
    Open({Chord(kQuarterNote, {60, 100}), Quarter(72)});
    SelectFirst(2);
    ASSERT_TRUE(WithDialog<CTransposeDlg>(cmd::kTranspose, [&](CTransposeDlg& d) {
        // The limits follow from the selected notes: 100 allows at most -5, reaching 95, and 60
        // allows at least -36, reaching 24. The -7 then gives 53 and 93 in the chord and 65 for
        // the 72.
        EXPECT_EQ(d.Limits().semitoneMaximum, -5);
        EXPECT_EQ(d.Limits().semitoneMinimum, -36);
        Click(findControl<QRadioButton>(&d, 461));
        Type(&d, QStringLiteral("-7"));
        ClickOk(&d);
    }));
    EXPECT_EQ(NotesOf(doc.GetLines()[0]), (std::vector<int>{53, 93}));
    EXPECT_EQ(NotesOf(doc.GetLines()[1]), std::vector<int>{65});
}

TEST_F(InstrumentCommandTest, TransposeWithoutNotesSaysSoAndChangesNothing) {
    // Any message other than the scripted one fails the test through ADD_FAILURE; the scripted one
    // is answered with OK.
    ScriptedDialogs script([](const std::string& m) { ADD_FAILURE() << m; });
    script.answerMessage(Answer::Ok, QStringLiteral("指定範囲に音符がありませんでした。"));
    Open({Rest(), Bar(), Rest(), Quarter(60)});
    SelectFirst(3);
    const auto before = Lines();
    EXPECT_FALSE(WithDialog<CTransposeDlg>(cmd::kTranspose, [](CTransposeDlg&) {}));
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(SameBytes(Lines(), before));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view->UndoRing().Count(), 0);
}

}  // namespace
}  // namespace qor
