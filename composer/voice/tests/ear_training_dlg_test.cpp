// "ソヨギ-聴音" offscreen with real clicks: no octave ticked says so; "決定" waits for the note's
// end; the answer and the note asked are drawn as the dialog's own names (the sharp raised half
// a line) and stay through repaints; Escape while the note plays stops the player.
#include "composer/voice/ear_training_dlg.h"

#include "composer/voice/tests/trainer_test_support.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/scripted_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

using namespace qor;
using platform::ui::findControl;
using trainer_test::SoundLog;
namespace colors = platform::ui::colors;

namespace {

// Rows holding black pixels in the columns [left, right) of a picture: first and last.
std::optional<std::pair<int, int>> InkRows(const platform::ui::Bitmap& image, int left, int right) {
    // Scans every row top to bottom with the columns clamped to the picture. The first black pixel
    // sets both rows, and each later one moves the last row down. A picture without black gives
    // nullopt.
    std::optional<std::pair<int, int>> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            if (image.pixel(x, y) == colors::black) {
                if (!rows) rows = std::pair{y, y};
                rows->second = y;
            }
    return rows;
}

// The dialog is shown and exposed before any test runs, so clicks and painting reach a real
// window.
class QorEarTrainingDialog : public ::testing::Test, public trainer_test::PlayerOnManualClock {
protected:
    QorEarTrainingDialog() {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Scripted random numbers, used in turn (0 after the script).
    unsigned Next() { return next < script.size() ? script[next++] : 0u; }
    QPushButton* Button(int id) { return findControl<QPushButton>(&dialog, id); }
    QCheckBox* Box(int id) { return findControl<QCheckBox>(&dialog, id); }
    // Clicking a missing or disabled control fails the test instead of being ignored silently. The
    // press lands at the widget's centre.
    void Click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    // Qt events are processed between clock steps, so the player's posted note end reaches the
    // dialog and its buttons can change.
    bool RunPlayerUntil(const std::function<bool()>& done) {
        return RunClockUntil(done, [] { QCoreApplication::processEvents(); });
    }
    // The picture the dialog last drew for a name control, read straight from its canvas.
    const platform::ui::Bitmap& Name(int id) { return findControl<platform::ui::CanvasWidget>(&dialog, id)->image(); }
    QString Static(int id) { return findControl<QLabel>(&dialog, id)->text(); }

    SoundLog sounds;
    std::vector<unsigned> script;
    std::size_t next = 0;
    // The dialog plays through the sound log and draws its random numbers from Next. It is
    // declared after sounds, script and next, so they exist first.
    CEarTrainingDlg dialog{&player, sounds.Sounds(), [this] { return Next(); }};
};

TEST_F(QorEarTrainingDialog, NoOctaveTickedSaysSo) {
    EXPECT_EQ(dialog.objectName(), "116");
    EXPECT_EQ(dialog.windowTitle(), "ソヨギ-聴音");
    EXPECT_TRUE(Box(CEarTrainingDlg::kMiddleOctaveBox)->isChecked());
    EXPECT_FALSE(Button(CEarTrainingDlg::kJudgeButton)->isEnabled());
    EXPECT_FALSE(Button(CEarTrainingDlg::kHintButton)->isEnabled());
    // Middle is the only octave ticked at start, so this click leaves none ticked.
    Click(Box(CEarTrainingDlg::kMiddleOctaveBox));
    // The expected message box is answered with Ok, and any other message fails the test. A
    // pending count of 0 then proves the box was shown.
    platform::ui::ScriptedDialogs answers([](const std::string& m) { ADD_FAILURE() << m; });
    answers.answerMessage(platform::ui::Answer::Ok, QStringLiteral("音域を指定して下さい。"));
    Click(Button(CEarTrainingDlg::kQuestionButton));
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_TRUE(NotesPlayed().empty());
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(QorEarTrainingDialog, JudgeWaitsForTheNoteAndTheNamesAreDrawn) {
    script = {0, 0};  // C in "1ｵｸﾀｰﾌﾞ下" alone: 48
    // Clearing middle and ticking lower leaves the lower octave as the only one asked.
    Click(Box(CEarTrainingDlg::kMiddleOctaveBox));
    Click(Box(CEarTrainingDlg::kLowerOctaveBox));
    Click(Button(CEarTrainingDlg::kQuestionButton));
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"prob.wav"});
    EXPECT_FALSE(Button(CEarTrainingDlg::kJudgeButton)->isEnabled()) << "the note still plays";
    EXPECT_FALSE(Button(CEarTrainingDlg::kQuestionButton)->isEnabled());
    // The button with id 1 is also disabled while the note plays.
    EXPECT_FALSE(Button(1)->isEnabled());
    ASSERT_TRUE(RunPlayerUntil([&] { return Button(CEarTrainingDlg::kJudgeButton)->isEnabled(); }));
    // A single note-on, 0x90, for note 48, recorded by the player.
    EXPECT_EQ(Notes(), (std::vector<Sounded>{{0x90, 48, 1000}}));
    EXPECT_TRUE(Button(CEarTrainingDlg::kHintButton)->isEnabled());

    // "B", then "#": the answer is C, shown as "C".
    Click(Button(468));
    EXPECT_EQ(dialog.ShownName(CEarTrainingDlg::kAnswerStatic), "B");
    Click(Box(CEarTrainingDlg::kSharpBox));
    EXPECT_EQ(dialog.ShownName(CEarTrainingDlg::kAnswerStatic), "C");
    Click(Button(CEarTrainingDlg::kJudgeButton));
    // The three statics show the questions asked, the right answers and the rate: one of one gives
    // 100%.
    EXPECT_EQ(Static(530), "1");
    EXPECT_EQ(Static(531), "1");
    EXPECT_EQ(Static(532), "100%");
    EXPECT_EQ(dialog.ShownName(CEarTrainingDlg::kQuestionStatic), "C");
    EXPECT_EQ(sounds.Names().back(), "pinpon.wav");
    EXPECT_FALSE(Button(CEarTrainingDlg::kJudgeButton)->isEnabled()) << "until the next note has ended";

    // "D" with "#" still ticked: "D#", the sharp one cell right and half a line up.
    Click(Button(464));
    EXPECT_EQ(dialog.ShownName(CEarTrainingDlg::kAnswerStatic), "D#");
    const platform::ui::Bitmap& answer = Name(CEarTrainingDlg::kAnswerStatic);
    // The letter is drawn in the left half and the sharp in the right. The sharp's top ink must
    // lie more than four rows above the letter's top, and its bottom above the letter's bottom.
    const int middle = answer.width() / 2;
    const auto letter = InkRows(answer, 0, middle);
    const auto sharp = InkRows(answer, middle, answer.width());
    ASSERT_TRUE(letter && sharp);
    EXPECT_LT(sharp->first + 4, letter->first) << "the sharp stands raised";
    EXPECT_LT(sharp->second, letter->second);
    // A copy is taken before invalidating, because `answer` refers to the canvas's live picture.
    // The pixels are then compared byte for byte, four bytes to a pixel.
    const platform::ui::Bitmap before = answer;
    findControl<platform::ui::CanvasWidget>(&dialog, CEarTrainingDlg::kAnswerStatic)->invalidate();
    dialog.repaint();
    const platform::ui::Bitmap& after = Name(CEarTrainingDlg::kAnswerStatic);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), sizeof(std::uint32_t) * static_cast<std::size_t>(after.width() * after.height())), 0)
        << "the name stays through a repaint";
    // A screenshot is saved only when the directory is named in the environment.
    if (const char* shots = std::getenv("TRAINER_SCREENSHOT_DIR")) {
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString((std::filesystem::path(shots) / "ear.png").string())));
    }
}

// The trainer's buttons were kept from being the default button; they ignored Return and the
// dialog pressed OK in their place: Return on 出題 or on a letter closed the trainer.
TEST_F(QorEarTrainingDialog, ReturnPressesTheFocusedButtonAndElsewhereOk) {
    // Key presses reach the focused widget only once the dialog is the active window.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    struct Row {
        const char* name;
        int focus;
        bool shown;
        std::function<void()> check;
    };
    // The rows run in order. The hint button is enabled only after the question row has let its
    // note end, and the sharp box comes last because its Return closes the dialog.
    const Row rows[] = {
        {"a letter", 468, true, [&] { EXPECT_EQ(dialog.ShownName(CEarTrainingDlg::kAnswerStatic), "B"); }},
        {"出題", CEarTrainingDlg::kQuestionButton, true, [&] {
             EXPECT_EQ(sounds.Names(), std::vector<std::string>{"prob.wav"});
             EXPECT_TRUE(player.IsDeviceOpen()) << "the note plays";
             ASSERT_TRUE(RunPlayerUntil([&] { return Button(CEarTrainingDlg::kJudgeButton)->isEnabled(); }));
         }},
        {"ヒント", CEarTrainingDlg::kHintButton, true, [&] { EXPECT_TRUE(player.IsDeviceOpen()) << "the note again"; }},
        {"the sharp box", CEarTrainingDlg::kSharpBox, false, [&] { EXPECT_EQ(dialog.result(), QDialog::Accepted); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* target = findControl<QWidget>(&dialog, row.focus);
        ASSERT_NE(target, nullptr);
        // Only a control that Tab reaches is tested, so setting focus here matches what a keyboard
        // user can do.
        ASSERT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(dialog.isVisible(), row.shown);
        row.check();
        // Any note still playing is allowed to finish, so the next row starts with the device
        // closed.
        RunPlayerUntil([&] { return !player.IsDeviceOpen(); });
    }
}

// Escape while the question note plays hides the dialog, closes the device and leaves the trainer
// idle.
TEST_F(QorEarTrainingDialog, EscapeWhileTheNotePlaysStopsThePlayer) {
    Click(Button(CEarTrainingDlg::kQuestionButton));
    ASSERT_TRUE(player.IsDeviceOpen());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(dialog.Trainer().GetState(), kEarIdle);
}

}  // namespace
