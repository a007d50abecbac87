// The melody and rhythm instrument dialogs with real clicks: the family list and its selection,
// the kits and their names, OK and Cancel, and the test phrases heard on the recording MIDI
// device and read back with mido.
#include "composer/editor/instrument_dialogs.h"

#include "composer/document/instrument_names.h"
#include "composer/document/player.h"
#include "composer/editor/tests/edit_frame.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/scripted_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qor {
namespace {

using platform::ui::Answer;
using platform::ui::findControl;
using platform::ui::ScriptedDialogs;

// Saves a picture of the widget only when QOR_INSTRUMENT_SHOTS names a folder; without it nothing
// is written.
void SaveShot(QWidget& w, const char* name) {
    if (const char* folder = std::getenv("QOR_INSTRUMENT_SHOTS"))
        w.grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name));
}

// Song defaults with the song kind, tone and a tempo of 240 set; the casts narrow program and bank
// to 8 bits.
SongSettings Song(std::uint16_t kind, int program, int bank) {
    SongSettings s = DefaultSongSettings();
    s.kind = kind;
    s.program = static_cast<std::uint8_t>(program);
    s.bankVariation = static_cast<std::uint8_t>(bank);
    s.tempo = 240;
    return s;
}

class InstrumentDialogTest : public ::testing::Test {
protected:
    // Looks up a control by id in whichever dialog the subclass opened last, so dialog must be set
    // first.
    template <class W>
    W* control(int id) const { return findControl<W>(dialog, id); }
    QPushButton* button(int id) const { return control<QPushButton>(id); }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
    // Ids 1 and 2 are OK and Cancel. These two checks are not each other's negation: when the
    // three buttons are in mixed states, both return false.
    bool ButtonsEnabled() const {
        return button(1)->isEnabled() && button(2)->isEnabled() && button(InstrumentDialog::kIdPlay)->isEnabled();
    }
    bool ButtonsDisabled() const {
        return !button(1)->isEnabled() && !button(2)->isEnabled() && !button(InstrumentDialog::kIdPlay)->isEnabled();
    }
    void RunToEnd() { view_test::RunToEnd(frame); }
    // The capture's channel messages as mido reads them back from a saved file.
    std::string Heard() {
        // Prints one line per message: note-ons with velocity above 0, since velocity 0 counts as
        // a note-off in MIDI, program changes, and control 0, the bank select. mido numbers
        // channels from 0, so 9 is MIDI channel 10.
        const char* script =
            "import sys, mido\n"
            "for m in mido.MidiFile(sys.argv[1]):\n"
            "    if m.type == 'note_on' and m.velocity > 0: print('on', m.channel, m.note)\n"
            "    elif m.type == 'program_change': print('program', m.channel, m.program)\n"
            "    elif m.type == 'control_change' and m.control == 0: print('bank', m.channel, m.value)\n";
        return view_test::ReadWithMido(*frame.capture, script);
    }

    view_test::EditFrame frame;
    // Set by the subclass's Open and read by the helpers above.
    InstrumentDialog* dialog = nullptr;
};

class MelodyDialogTest : public InstrumentDialogTest {
protected:
    // Destroys the dialog in the body, while the frame it was built with still exists.
    ~MelodyDialogTest() override { melody.reset(); }
    // Shows the dialog without a modal loop, so the test drives it with direct clicks.
    void Open(int program, int bank) {
        melody = std::make_unique<CMelodyInstDlg>(frame, Song(kMelodySong, program, bank));
        dialog = melody.get();
        melody->show();
    }
    QListWidget* list() const { return control<QListWidget>(CMelodyInstDlg::kIdList); }
    QString name() const { return control<QLabel>(CMelodyInstDlg::kIdName)->text(); }
    QRadioButton* family(int f) const { return control<QRadioButton>(CMelodyInstDlg::kIdFirstFamily + f); }
    // The centre of a row's rectangle in viewport coordinates, which is where mouse clicks on the
    // list have to be aimed.
    QPoint entryAt(int row) const { return list()->visualItemRect(list()->item(row)).center(); }
    void ClickEntry(int row) {
        list()->scrollToItem(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, entryAt(row));
    }

    std::unique_ptr<CMelodyInstDlg> melody;
};

TEST_F(MelodyDialogTest, OpensOnTheToneAndKeepsTheNameUntilAnEntryIsChosen) {
    Open(4, 16);
    EXPECT_EQ(melody->windowTitle(), QStringLiteral("メロディー楽器の選択"));
    EXPECT_TRUE(family(0)->isChecked());
    EXPECT_EQ(family(0)->text(), QStringLiteral("Piano"));
    // Program 4 with variation 16 opens family 0, 8 GM rows plus 13 GS records, with GS-EPiano 1v
    // selected, while the name label shows a different text until an entry is clicked.
    ASSERT_EQ(list()->count(), 21);
    ASSERT_EQ(list()->selectedItems().size(), 1);
    EXPECT_EQ(list()->selectedItems().front()->text(), QStringLiteral("GS-EPiano 1v"));
    EXPECT_EQ(name(), QStringLiteral("Rhodes Piano"));
    SaveShot(*melody, "melody_instrument.png");

    // Row 17 is GS record 9 of family 0, program 5 with variation 16.
    ClickEntry(17);
    EXPECT_EQ(name(), QStringLiteral("GS-E.Piano 2v"));
    EXPECT_EQ(melody->Settings().program, 5);
    EXPECT_EQ(melody->Settings().bankVariation, 16);

    // A family without the current program: nothing selected, the tone stays.
    Click(family(2));
    // Family 2 has 8 + 8 rows and none for program 5, so nothing is selected and the tone holds;
    // row 3 then gives program 2*8+3 = 19 with variation 0.
    EXPECT_EQ(melody->Family(), 2);
    EXPECT_EQ(list()->count(), 16);
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_EQ(name(), QStringLiteral("GS-E.Piano 2v"));
    EXPECT_EQ(melody->Settings().program, 5);
    ClickEntry(3);
    EXPECT_EQ(name(), QStringLiteral("Church Organ"));
    EXPECT_EQ(melody->Settings().program, 19);
    EXPECT_EQ(melody->Settings().bankVariation, 0);

    // Button 2, Cancel, hides the dialog with Rejected.
    Click(button(2));
    EXPECT_FALSE(melody->isVisible());
    EXPECT_EQ(melody->result(), QDialog::Rejected);
}

TEST_F(MelodyDialogTest, ADoubleClickTakesTheEntryAndCloses) {
    Open(0, 0);
    EXPECT_EQ(list()->currentRow(), 0);
    // Row 12 of family 3 is GS-Mandolin, program 25 with variation 16; double-clicking it accepts
    // and closes the dialog, just as OK would.
    Click(family(3));
    ClickEntry(12);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, entryAt(12));
    EXPECT_FALSE(melody->isVisible());
    EXPECT_EQ(melody->result(), QDialog::Accepted);
    EXPECT_EQ(melody->Settings().program, 25);
    EXPECT_EQ(melody->Settings().bankVariation, 16);  // GS-Mandolin
}

TEST_F(MelodyDialogTest, PlaysTheScaleWithTheToneAndComesBack) {
    Open(25, 16);
    // While the phrase plays, OK, Cancel and Play are disabled and both close() and Escape are
    // ignored, yet the family radios still respond: family 5 shows 8 + 1 rows.
    Click(button(InstrumentDialog::kIdPlay));
    ASSERT_TRUE(melody->IsPlaying());
    EXPECT_TRUE(ButtonsDisabled());
    melody->close();
    EXPECT_TRUE(melody->isVisible()) << "the close box does nothing while it plays";
    QTest::keyClick(melody.get(), Qt::Key_Escape);
    EXPECT_TRUE(melody->isVisible());
    Click(family(5));
    EXPECT_EQ(list()->count(), 9) << "the families still work";
    // The dialog plays without moving the player's own state out of idle.
    EXPECT_TRUE(frame.player.IsPlayerIdle()) << "the player's own state stays idle";
    // Once the phrase ends, the device is closed again and the buttons come back.
    RunToEnd();
    EXPECT_FALSE(melody->IsPlaying());
    EXPECT_FALSE(frame.player.IsDeviceOpen());
    EXPECT_TRUE(ButtonsEnabled());
    // Bank select 16 and program 25 are sent again before each of the eight scale notes, bank
    // first, all on channel 0.
    EXPECT_EQ(Heard(),
              "bank 0 16\nprogram 0 25\non 0 60\nbank 0 16\nprogram 0 25\non 0 62\nbank 0 16\nprogram 0 25\non 0 64\n"
              "bank 0 16\nprogram 0 25\non 0 65\nbank 0 16\nprogram 0 25\non 0 67\nbank 0 16\nprogram 0 25\non 0 69\n"
              "bank 0 16\nprogram 0 25\non 0 71\nbank 0 16\nprogram 0 25\non 0 72\n");
}

class RhythmDialogTest : public InstrumentDialogTest {
protected:
    ~RhythmDialogTest() override { rhythm.reset(); }
    // The set is built by toggling, so a note listed twice ends up off.
    void Open(int program, int bank, std::initializer_list<int> notes) {
        NoteSet set{};
        for (int n : notes) NoteSetToggle(n, set);
        rhythm = std::make_unique<CRhythmInstDlg>(frame, set, Song(kRhythmSong, program, bank));
        dialog = rhythm.get();
        rhythm->show();
    }
    QCheckBox* box(int note) const { return control<QCheckBox>(DrumBoxId(note)); }

    std::unique_ptr<CRhythmInstDlg> rhythm;
};

TEST_F(RhythmDialogTest, OpensOnTheKitWithItsNamesAndTheSongsNotes) {
    struct Case {
        int program;
        int bank;
        int radio;
        const char* name39;
    };
    // Each song tone checks its kit radio and shows that kit's name for note 39: program 56 with
    // variation 1 gives radio 209, program 0 with variation 0 gives 210, and programs 48 and 5
    // under variation 1 give 208 and 201. Each Open replaces the previous dialog.
    const Case cases[] = {{56, 1, 209, "High Q"}, {0, 0, 210, "Hand Clap"}, {48, 1, 208, "Cantanets"}, {5, 1, 201, "Hand Clap"}};
    for (const Case& c : cases) {
        Open(c.program, c.bank, {36, 38});
        EXPECT_TRUE(control<QRadioButton>(c.radio)->isChecked()) << c.program;
        EXPECT_EQ(box(39)->text().toStdString(), c.name39);
        EXPECT_TRUE(box(36)->isChecked());
        EXPECT_TRUE(box(38)->isChecked());
        EXPECT_FALSE(box(35)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(CRhythmInstDlg::kIdKitOnly)->isChecked());
        // SFX names neither note 27 nor note 88, so those boxes read "-".
        if (c.program == 56) {
            EXPECT_EQ(box(27)->text(), QStringLiteral("-"));
            EXPECT_EQ(box(88)->text(), QStringLiteral("-"));
            SaveShot(*rhythm, "rhythm_instrument.png");
        }
    }
}

// The boxes were 63 units wide whatever the kit, cutting names such as "Acoustic Bass Drum" and
// "Guitar cutting noise(down)": under every kit each name must fit the text part of its box, and
// the boxes stay clear of each other, of the kit panel and of the dialog's edge.
TEST_F(RhythmDialogTest, EveryKitsNamesShowWhole) {
    Open(0, 1, {36});
    // The union of all drum boxes must end left of radio 210, on the kit panel, and Cancel's right
    // edge must stay within the dialog.
    QRect boxes;
    for (int note = kFirstDrumNote; note <= kLastDrumNote; ++note) boxes |= box(note)->geometry();
    EXPECT_LT(boxes.right(), control<QRadioButton>(210)->geometry().left());
    EXPECT_LE(control<QPushButton>(2)->geometry().right(), rhythm->width());
    // Each kit renames the boxes, so the widths are checked after every kit click: the text's
    // advance in the box's font must fit the contents rectangle the style gives a check box with
    // that text.
    for (const DrumKit& kit : DrumKits()) {
        Click(control<QRadioButton>(kit.radioId));
        ASSERT_TRUE(control<QRadioButton>(kit.radioId)->isChecked()) << kit.label;
        for (int note = kFirstDrumNote; note <= kLastDrumNote; ++note) {
            QCheckBox* b = box(note);
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            const QRect text = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), text.width()) << kit.label << " " << note << " "
                                                                                  << b->text().toStdString();
            // Notes 16 apart sit in the same row of neighbouring columns, so each box must end
            // before the box of note + 16 begins; boxes in the last column have no neighbour to
            // check.
            if (note + 16 <= kLastDrumNote) {
                EXPECT_LT(b->geometry().right(), box(note + 16)->x()) << "the next column, note " << note;
            }
        }
    }
}

TEST_F(RhythmDialogTest, OkNeedsADrumAndTakesKitNotesAndTheKitOnlyBox) {
    ScriptedDialogs script([](const std::string& m) { ADD_FAILURE() << m; });
    script.answerMessage(Answer::Ok, QString::fromUtf8(kMessageNoDrumChosen.data()));
    Open(0, 0, {36});
    // Unticking 36 leaves no drum, so OK brings up the no-drum message, which the script answers,
    // and the dialog stays open.
    Click(box(36));
    Click(button(1));
    EXPECT_TRUE(rhythm->isVisible());
    EXPECT_EQ(script.pending(), 0u);
    // Radio 202 switches to the kit with program 32 and variation 1 and renames the boxes, so note
    // 35 now reads "JAZZ BD 2".
    Click(control<QRadioButton>(202));
    EXPECT_EQ(box(35)->text(), QStringLiteral("JAZZ BD 2"));
    Click(box(42));
    Click(box(88));
    Click(control<QCheckBox>(CRhythmInstDlg::kIdKitOnly));
    Click(button(1));
    EXPECT_FALSE(rhythm->isVisible());
    EXPECT_EQ(rhythm->result(), QDialog::Accepted);
    EXPECT_EQ(rhythm->Settings().program, 32);
    EXPECT_EQ(rhythm->Settings().bankVariation, 1);
    // 36 stays unticked, so the accepted notes are just 42 and 88, and the kit-only box comes back
    // through KitOnly.
    EXPECT_EQ(rhythm->Notes().count, 2);
    EXPECT_TRUE(NoteSetHas(rhythm->Notes(), 42));
    EXPECT_TRUE(NoteSetHas(rhythm->Notes(), 88));
    EXPECT_TRUE(rhythm->KitOnly());
}

TEST_F(RhythmDialogTest, CancelAsksOnlyAfterABoxChanged) {
    ScriptedDialogs script([](const std::string& m) { ADD_FAILURE() << m; });
    Open(0, 0, {36});
    // Nothing is scripted yet, so any question here would fail the test: a kit change alone closes
    // at once.
    Click(control<QRadioButton>(209));
    Click(button(2));
    EXPECT_FALSE(rhythm->isVisible()) << "a changed kit alone does not ask";

    // Two answers to the changes-lost question are queued in order, No for the first Cancel and
    // Yes for the second.
    script.answerMessage(Answer::No, QString::fromUtf8(kMessageChangesLost.data()))
        .answerMessage(Answer::Yes, QString::fromUtf8(kMessageChangesLost.data()));
    Open(0, 0, {36});
    Click(box(40));
    Click(button(2));
    EXPECT_TRUE(rhythm->isVisible()) << "No stays";
    Click(button(2));
    EXPECT_FALSE(rhythm->isVisible());
    EXPECT_EQ(rhythm->result(), QDialog::Rejected);
    EXPECT_EQ(script.pending(), 0u);
}

TEST_F(RhythmDialogTest, TestPlaysSixteenthsOnChannelTenWithoutBankSelect) {
    ScriptedDialogs script([](const std::string& m) { ADD_FAILURE() << m; });
    script.answerMessage(Answer::Ok, QString::fromUtf8(kMessageNoDrumChosen.data()));
    Open(24, 1, {});
    // Play with no drum ticked shows the no-drum message and does not start.
    Click(button(InstrumentDialog::kIdPlay));
    EXPECT_FALSE(rhythm->IsPlaying()) << "no drum chosen";
    Click(box(36));
    Click(box(42));
    Click(button(InstrumentDialog::kIdPlay));
    ASSERT_TRUE(rhythm->IsPlaying());
    EXPECT_TRUE(ButtonsDisabled());
    // A kit click during playback still sets program 0, yet the capture below carries program 24
    // throughout, the tone the phrase began with.
    Click(control<QRadioButton>(201));
    EXPECT_EQ(rhythm->Settings().program, 0) << "the kits still work";
    RunToEnd();
    EXPECT_TRUE(ButtonsEnabled());
    std::string want;
    // Eight sixteenths, each one a program change to 24 followed by both drums on mido channel 9,
    // which is MIDI channel 10; no bank select line appears, although the song's variation is 1.
    for (int i = 0; i < 8; ++i) want += "program 9 24\non 9 36\non 9 42\n";
    EXPECT_EQ(Heard(), want);
}

}  // namespace
}  // namespace qor
