// The transpose, hold, one-value and go-to-row dialogs with real keys and clicks; their message
// boxes answered by the scripted dialog service.
#include "composer/editor/editing_dialogs.h"
#include "composer/editor/effect_pages.h"
#include "composer/editor/tests/sheet_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/scripted_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <cstdlib>
#include <utility>

namespace qor {
namespace {

using platform::ui::Answer;
using platform::ui::findControl;
using platform::ui::ScriptedDialogs;

// Runs `drive` on the modal dialog once it is up.
template <class Dialog>
int Drive(Dialog& dialog, std::function<void()> drive) {
    // Queued with the dialog as context, the call runs once exec()'s event loop is going and is
    // dropped if the dialog goes first. If `drive` leaves the dialog open, through a failed
    // expectation or a refused OK, reject() ends exec() so the test cannot hang.
    QTimer::singleShot(0, &dialog, [&] {
        drive();
        if (dialog.isVisible()) dialog.reject();
    });
    // Gives QDialog::Accepted or Rejected, as set by the drive or by the fallback reject().
    return dialog.exec();
}

// Selecting everything first makes the typed text replace the box's contents instead of joining
// them: typing "2" over "0" gives "2", not "02".
void Type(QWidget* dialog, const QString& text) {
    auto* box = findControl<QLineEdit>(dialog, 440);
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A mouse click rather than a call, so whatever checks the dialog runs on OK are exercised,
// message boxes included.
void ClickOk(QWidget* dialog) { QTest::mouseClick(findControl<QPushButton>(dialog, 1), Qt::LeftButton); }

// Writes a picture only when QOR_EFFECT_SHEET_SHOTS names a folder; the name comes back either
// way, so the test runs the same when it is unset.
std::string Screenshot(QWidget& w, const char* name) {
    if (const char* folder = std::getenv("QOR_EFFECT_SHEET_SHOTS"))
        w.grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name));
    return name;
}

TEST(EditingDialogs, TransposeLimitsRadiosAndTheRangeCheck) {
    // The pure checks first: for notes 50..80, "2" with the flag true is out of range and an empty
    // text is not a number; for notes 24..95 both semitone limits are 0.
    EXPECT_EQ(CheckTranspose("2", true, TransposeLimitsOf(50, 80)).message, kMessageOutOfRange);
    EXPECT_EQ(CheckTranspose("", false, TransposeLimitsOf(50, 80)).message, kMessageNotANumber);
    EXPECT_EQ(TransposeLimitsOf(24, 95).semitoneMaximum, 0);
    EXPECT_EQ(TransposeLimitsOf(24, 95).semitoneMinimum, 0);

    // Each answerMessage queues one expected message box and its answer; pending() at the end
    // proves that every queued box came up.
    ScriptedDialogs script;
    script.answerMessage(Answer::Ok, QString::fromUtf8(kMessageOutOfRange.data()));
    CTransposeDlg dialog(50, 80);
    const int r = Drive(dialog, [&] {
        auto* guide = findControl<QLabel>(&dialog, 453);
        // For notes 50..80, -26 and 15 are 50 less 24 and 95 less 80, which fits the 24..95 case
        // having both limits 0; under radio 460 the limits become -2 and 1.
        EXPECT_EQ(guide->text(), QStringLiteral("min = -26  max = 15"));
        QTest::mouseClick(findControl<QRadioButton>(&dialog, 460), Qt::LeftButton);
        EXPECT_EQ(guide->text(), QStringLiteral("min = -2  max = 1"));
        auto* spin = findControl<platform::ui::UpDownControl>(&dialog, 504);
        // One step up from "0" gives "1" in box 440.
        QTest::mouseClick(&spin->upButton(), Qt::LeftButton);
        EXPECT_EQ(findControl<QLineEdit>(&dialog, 440)->text(), QStringLiteral("1"));
        QTest::mouseClick(findControl<QRadioButton>(&dialog, 461), Qt::LeftButton);
        // Switching radios must bring both the box and the spin position back to 0.
        EXPECT_EQ(findControl<QLineEdit>(&dialog, 440)->text(), QStringLiteral("0")) << "the radios reset the box";
        EXPECT_EQ(spin->position(), 0);
        QTest::mouseClick(findControl<QRadioButton>(&dialog, 460), Qt::LeftButton);
        Type(&dialog, QStringLiteral("2"));
        ClickOk(&dialog);
        // "2" is above the maximum of 1, so OK raises kMessageOutOfRange, which the script answers
        // with Ok, and the dialog stays open.
        EXPECT_TRUE(dialog.isVisible()) << "2 octaves is out of range";
        Type(&dialog, QStringLiteral("-2"));
        Screenshot(dialog, "transpose.png");
        ClickOk(&dialog);
    });
    EXPECT_EQ(r, QDialog::Accepted);
    // "-2" under radio 460 comes back as -24, twelve per unit typed.
    EXPECT_EQ(dialog.result, -24);
    EXPECT_EQ(script.pending(), 0u);
}

// The guide was cut ("min = -36  max = 3…" for notes 60..65): every text the radios can bring up
// must fit the label, and the label must stay inside the dialog's frame.
TEST(EditingDialogs, TheTransposeGuideShowsWhole) {
    // Each pair is the lowest and highest note given to the dialog; every pair is checked under
    // both radios, since each radio brings up its own text.
    const std::pair<int, int> notes[] = {{60, 65}, {60, 60}, {34, 85}, {24, 24}, {95, 95}, {24, 95}, {47, 71}};
    for (const auto& [lowest, highest] : notes) {
        CTransposeDlg dialog(lowest, highest);
        dialog.show();
        auto* guide = findControl<QLabel>(&dialog, 453);
        QGroupBox* frame = dialog.findChild<QGroupBox*>();
        ASSERT_NE(frame, nullptr);
        for (const int radio : {460, 461}) {
            QTest::mouseClick(findControl<QRadioButton>(&dialog, radio), Qt::LeftButton);
            // horizontalAdvance measures the text in the label's own font; it must fit
            // contentsRect, which leaves out the label's margins, or the end of the text is cut.
            const int drawn = guide->fontMetrics().horizontalAdvance(guide->text());
            EXPECT_LE(drawn, guide->contentsRect().width()) << guide->text().toStdString();
            EXPECT_TRUE(frame->geometry().contains(guide->geometry())) << guide->text().toStdString();
        }
    }
}

TEST(EditingDialogs, HoldCancelAfterAChangeAsks) {
    ScriptedDialogs script;
    // Two answers for the same message: No the first time it comes up, Yes the second.
    script.answerMessage(Answer::No, QString::fromUtf8(kMessageDataLost.data()))
        .answerMessage(Answer::Yes, QString::fromUtf8(kMessageDataLost.data()));
    CHoldDlg dialog;
    // 127 opens the dialog with radio 202 checked; picking 201 is the change that makes button 2
    // ask kMessageDataLost before closing.
    dialog.value = 127;
    const int r = Drive(dialog, [&] {
        EXPECT_TRUE(findControl<QRadioButton>(&dialog, 202)->isChecked());
        QTest::mouseClick(findControl<QRadioButton>(&dialog, 201), Qt::LeftButton);
        Screenshot(dialog, "hold.png");
        QTest::mouseClick(findControl<QPushButton>(&dialog, 2), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "No keeps it open";
        QTest::mouseClick(findControl<QPushButton>(&dialog, 2), Qt::LeftButton);
        // After Yes the dialog closes rejected, and `value` keeps 127 because nothing was taken.
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(dialog.value, 127);
    EXPECT_EQ(script.pending(), 0u);
}

TEST(EditingDialogs, OneValueTicksSpinsAndTakes60ForTheTempoDefault) {
    CValueDlg bend(QStringLiteral("ピッチベンド"));
    bend.minimum = -8192;
    bend.maximum = 8191;
    bend.value = 100;
    EXPECT_EQ(Drive(bend, [&] {
        EXPECT_EQ(bend.windowTitle(), QStringLiteral("ピッチベンド"));
        // The tick interval follows the range: 1000 for -8192..8191 here and 10 for 10..250 below;
        // each click of the up arrow adds one, so 100 becomes 102.
        EXPECT_EQ(bend.Slider()->tickInterval(), 1000);
        auto* spin = findControl<platform::ui::UpDownControl>(&bend, 504);
        QTest::mouseClick(&spin->upButton(), Qt::LeftButton);
        QTest::mouseClick(&spin->upButton(), Qt::LeftButton);
        EXPECT_EQ(bend.Slider()->value(), 102);
        Screenshot(bend, "value.png");
        ClickOk(&bend);
    }), QDialog::Accepted);
    EXPECT_EQ(bend.value, 102);

    CValueDlg tempo(QStringLiteral("テンポ"));
    tempo.minimum = 10;
    tempo.maximum = 250;
    tempo.value = 120;
    EXPECT_EQ(Drive(tempo, [&] {
        EXPECT_EQ(tempo.Slider()->tickInterval(), 10);
        // Typing in box 440 moves the slider at once, before OK.
        Type(&tempo, QStringLiteral("60"));
        EXPECT_EQ(tempo.Slider()->value(), 60);
        ClickOk(&tempo);
    }), QDialog::Accepted);
    EXPECT_EQ(tempo.value, 60);
}

// The control that has the keyboard focus when `dialog` opens, and then the controls Tab visits.
std::vector<std::string> FocusOrder(QDialog& dialog, int tabs) {
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<std::string> order;
    for (int i = 0; i <= tabs; ++i) {
        QWidget* focus = QApplication::focusWidget();
        order.push_back(focus ? focus->objectName().toStdString() : "(none)");
        if (i < tabs) QTest::keyClick(focus ? focus : &dialog, Qt::Key_Tab);
    }
    return order;
}

// The four dialogs made their OK and Cancel before the inputs, so the focus opened on OK and Tab
// went OK, Cancel, inputs: typing a row number and Enter answered "数値で入力して下さい。".
TEST(EditingDialogs, TheFocusOpensOnTheTemplatesFirstControlAndTabFollowsTheTemplate) {
    CLineNumberDlg row;
    row.lastRowNumber = 12;
    CValueDlg value(QStringLiteral("テンポ"));
    value.minimum = 10;
    value.maximum = 250;
    value.value = 120;
    CTransposeDlg transpose(50, 80);
    CHoldDlg hold;
    struct Case {
        QDialog* dialog;
        std::vector<std::string> order;
    };
    // The names are the ids that findControl is given elsewhere; each list ends on its first
    // entry, which proves that Tab comes round again to the control the dialog opened on.
    const Case cases[] = {
        {&row, {"440", "1", "2", "440"}},
        {&value, {"440", "472", "1", "2", "440"}},
        {&transpose, {"460", "440", "1", "2", "460"}},  // Tab enters the radios' group once
        {&hold, {"201", "1", "2", "201"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> order;
        // One fewer Tab than expected names, so the recorded list has the length of `c.order`.
        Drive(*c.dialog, [&] { order = FocusOrder(*c.dialog, static_cast<int>(c.order.size()) - 1); });
        EXPECT_EQ(order, c.order) << c.dialog->objectName().toStdString();
    }
}

// Each step of the slider or the arrows once gave the keyboard focus to the dialog itself, so
// the next arrow key moved nothing: the focus stays with the control that has it.
TEST(EditingDialogs, TheKeyboardStaysWithTheSliderStepAfterStep) {
    CValueDlg value(QStringLiteral("テンポ"));
    value.minimum = 10;
    value.maximum = 250;
    value.value = 120;
    EXPECT_EQ(Drive(value, [&] {
        value.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&value));
        value.Slider()->setFocus();
        // Three Right keys from 120 give 123.
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(value.Slider()->value(), 123);
        QTest::mouseClick(&findControl<platform::ui::UpDownControl>(&value, 504)->upButton(), Qt::LeftButton);
        // The arrow's step reaches `value` at once, before OK: 123 becomes 124.
        EXPECT_EQ(value.value, 124);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // A further Right moves the slider to 125 only if the arrow's click left the keyboard
        // focus on the slider.
        EXPECT_EQ(value.Slider()->value(), 125) << "the arrows left the focus where it was";
        ClickOk(&value);
    }), QDialog::Accepted);
    EXPECT_EQ(value.value, 125);
}

using GoToRowTest = sheet_test::SheetFixture<view_test::EditFrame>;

// Twelve rows of one quarter note each.
std::vector<LineRecord> TwelveRows() {
    // Eleven RowEnd lines sit between the twelve notes and none follows the last, which makes 12
    // the last row number the dialog reports.
    std::vector<LineRecord> lines;
    for (int r = 0; r < 12; ++r) {
        lines.push_back(score::test_lines::Quarter(60));
        if (r < 11) lines.push_back(score::test_lines::RowEnd());
    }
    return lines;
}

TEST_F(GoToRowTest, ANumberTypedAtOnceAndEnterGoThere) {
    Open(TwelveRows());
    // No answers are queued, so any message box has nothing to match.
    ScriptedDialogs script;  // any message box fails the test
    bool ran = false;
    // Dropped with this scope when no dialog came to take it, so that it cannot run later.
    QObject scope;
    // The handler call below runs the dialog modally; this call fires inside its event loop and
    // finds the dialog as the active modal widget.
    QTimer::singleShot(0, &scope, [&] {
        auto* dialog = dynamic_cast<CLineNumberDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Nothing is selected or cleared first, so the box that has the focus on opening must take
        // "5" and Return directly.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    (*view->Commands()->commandHandler(cmd::kGoToRow))(cmd::kGoToRow);
    EXPECT_TRUE(ran);
    // Row number 5 lands on the anchor's row 4, so the rows are counted from 0 here.
    EXPECT_EQ(view->Anchor().row, 4);
    EXPECT_EQ(script.pending(), 0u);
}

TEST_F(GoToRowTest, RefusesNumbersOutsideTheRowsAndLettersThenGoes) {
    Open(TwelveRows());
    ScriptedDialogs script;
    // The range message is queued twice, for "0" and for "13"; kMessageNotANumber follows for
    // "ab".
    const QString range = QStringLiteral("1 から 12 の範囲で入力して下さい。");
    script.answerMessage(Answer::Ok, range).answerMessage(Answer::Ok, range).answerMessage(
        Answer::Ok, QString::fromUtf8(kMessageNotANumber.data()));
    bool ran = false;
    // Dropped with this scope when no dialog came to take it, so that it cannot run later.
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        auto* dialog = dynamic_cast<CLineNumberDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(findControl<QLabel>(dialog, 424)->text(), QStringLiteral("最終行番号:12"));
        for (const char* typed : {"0", "13", "ab"}) {
            Type(dialog, QString::fromUtf8(typed));
            ClickOk(dialog);
            EXPECT_TRUE(dialog->isVisible()) << typed;
        }
        Type(dialog, QStringLiteral("12"));
        Screenshot(*dialog, "go_to_row.png");
        ClickOk(dialog);
    });
    (*view->Commands()->commandHandler(cmd::kGoToRow))(cmd::kGoToRow);
    EXPECT_TRUE(ran);
    // "12", the last row number, gives row 11.
    EXPECT_EQ(view->Anchor().row, 11);
    EXPECT_EQ(script.pending(), 0u);
}

}  // namespace
}  // namespace qor
