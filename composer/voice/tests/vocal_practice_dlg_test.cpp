// The vocal practice dialog offscreen, clicked like a user: a judged take with the wave, both
// strips and the faces; Stop and Escape while the melody and the recording run; the buttons
// whose dialogs are not there; OK offering to save a changed Do (read back by Python's
// configparser). A WAVE file is the microphone, the player runs on the manual clock.
#include "composer/app/tests/python_ini.h"
#include "composer/editor/tests/view_fixture.h"
#include "composer/frame/line_clipboard.h"
#include "composer/voice/strip_indicator_wnd.h"
#include "composer/voice/tests/pixel_count.h"
#include "composer/voice/tests/vocal_practice_test_support.h"
#include "composer/voice/vocal_practice_dlg.h"
#include "composer/editor/note_placement.h"
#include "platform/profile/profile.h"
#include "platform/testing/folder_by_text.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

using namespace qor;
using namespace practice_test;
using platform::ui::findControl;
using platform::ui::Rgb;
using voice_test::Build;
using voice_test::CountPixels;
namespace colors = platform::ui::colors;

namespace {

constexpr std::uint32_t kC4 = 84, kD4 = 75, kE4 = 67;  // square-wave periods
constexpr std::uint32_t kHalfSecond = 11025;

// The main frame as the dialog sees it: the clipboard and the player.
class FakeFrame final : public view_test::StubFrame {
public:
    explicit FakeFrame(Player& player) : player_(player) {}
    Player& GetPlayer() override { return player_; }
    bool IsPlayerIdle() const override { return player_.IsPlayerIdle(); }
    LineClipboard& Clipboard() override { return clipboard; }

    LineClipboard clipboard;

private:
    Player& player_;
};

class QorVocalPracticeDlg : public PracticeFixture {
public:
    QorVocalPracticeDlg() : dialogs([](const std::string& m) { ADD_FAILURE() << m; }) {}

    // C D | E F in quarters, copied from a song in C major.
    void Copy(std::vector<LineRecord> lines = {Line(kQuarterNote, {60}), Line(kQuarterNote, {62}), Line(kBarLine),
                                               Line(kQuarterNote, {64}), Line(kQuarterNote, {65})}) {
        frame.clipboard.SetClipboardLines(static_cast<int>(lines.size()), lines.data(), DefaultSongSettings());
    }
    std::unique_ptr<CVoicePracticeDlg> MakeDialog(VoiceToolDialogs hooks = {}) {
        auto d = std::make_unique<CVoicePracticeDlg>(frame, ini, std::move(hooks), sounds);
        EXPECT_TRUE(d->IsPracticeReady());
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    void Click(CVoicePracticeDlg& d, int id) {
        auto* b = findControl<QPushButton>(&d, id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool Enabled(CVoicePracticeDlg& d, int id) { return findControl<QWidget>(&d, id)->isEnabled(); }
    QString Text(CVoicePracticeDlg& d, int id) { return findControl<QLabel>(&d, id)->text(); }
    // Rec, then the count-down on the dialog's own one-second timer.
    void RecThroughCountdown(CVoicePracticeDlg& d) {
        Click(d, 363);
        EXPECT_TRUE(d.Indicator()->isVisible());
        EXPECT_EQ(d.Indicator()->ShownPicture(), 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.Practice().GetState() != kPracticeCountdown; }, 10000));
        ASSERT_EQ(d.Practice().GetState(), kPracticeRecording);
        EXPECT_EQ(d.Indicator()->ShownPicture(), 0);
    }
    // Moves the player and the microphone on until the dialog is idle again.
    bool RunUntilIdle(CVoicePracticeDlg& d) {
        for (int t = 0; t < 40000 && d.Practice().GetState() != kPracticeIdle; ++t) {
            timer.advanceMs(1);
            if (t % 20 == 0) microphone->advance(441);
            QCoreApplication::processEvents();
        }
        return QTest::qWaitFor([&] { return d.Practice().GetState() == kPracticeIdle; }, 5000);
    }

    FakeFrame frame{player};
    platform::ui::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(QorVocalPracticeDlg, OpensWithTheMelodysRangesAndTheStoredDo) {
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kUserDoSection, kUserDoKey, 60));
    Copy({Line(kQuarterNote, {48}), Line(kBarLineEndsRow), Line(kHalfNote, {72})});
    auto d = MakeDialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ソヨギ-発声実践"));
    EXPECT_EQ(d->Practice().Melody().lines[1].kindDots, kBarLine);
    auto* octaves = findControl<QScrollBar>(d.get(), 544);
    EXPECT_EQ(octaves->minimum(), -2);
    EXPECT_EQ(octaves->maximum(), 1);
    auto* speed = findControl<QScrollBar>(d.get(), 540);
    EXPECT_EQ(speed->minimum(), 50);
    EXPECT_EQ(speed->maximum(), 200);
    EXPECT_EQ(speed->value(), 100);
    EXPECT_TRUE(findControl<QRadioButton>(d.get(), 420)->isChecked());
    EXPECT_EQ(findControl<QLineEdit>(d.get(), 419)->text(), QStringLiteral("60"));
    for (int id : {530, 531, 532}) EXPECT_TRUE(Text(*d, id).isEmpty());
    // Idle: Rec, Play and OK; Stop waits; the two voice dialogs are not there yet.
    for (int id : {1, 363, 311}) EXPECT_TRUE(Enabled(*d, id)) << id;
    for (int id : {533, 362, 421}) EXPECT_FALSE(Enabled(*d, id)) << id;

    // The scroll bars' texts follow them (a click on the left arrow).
    speed->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Text(*d, 541), QStringLiteral("99%"));
    octaves->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Text(*d, 545), QStringLiteral("-1"));
}

TEST_F(QorVocalPracticeDlg, AJudgedTakeShowsTheWaveBothStripsAndAFaceUnderEveryRightLine) {
    Copy();
    // C D E E, each a little louder or softer: the last line is sung wrong.
    Microphone(Build({{kHalfSecond, kC4, 9000}, {kHalfSecond, kD4, 14000}, {kHalfSecond, kE4, 6000}, {kHalfSecond, kE4, 11000},
                      {kHalfSecond}}));
    auto d = MakeDialog();
    RecThroughCountdown(*d);
    for (int id : {1, 363, 311}) EXPECT_FALSE(Enabled(*d, id)) << id;
    EXPECT_TRUE(Enabled(*d, 533));
    ASSERT_TRUE(RunUntilIdle(*d));
    QCoreApplication::processEvents();

    EXPECT_EQ(Text(*d, 530), QStringLiteral("1"));
    EXPECT_EQ(Text(*d, 531), QStringLiteral("0"));
    EXPECT_EQ(Text(*d, 532), QStringLiteral("0%"));
    EXPECT_EQ(std::count(played.begin(), played.end(), "buu.wav"), 1);
    EXPECT_FALSE(d->Indicator()->isVisible());
    EXPECT_EQ(std::vector<std::uint8_t>(d->Practice().Marks().begin(), d->Practice().Marks().end()),
              (std::vector<std::uint8_t>{1, 1, 0, 1, 0}));

    auto& area = static_cast<platform::ui::CanvasWidget&>(d->Area());
    area.repaintNow();
    const platform::ui::Bitmap& image = area.image();
    // The wave: a black field with the recording drawn over it.
    const auto wave = d->WaveRect();
    EXPECT_GT(CountPixels(image, wave, colors::black), wave.width() * wave.height() / 4);
    EXPECT_LT(CountPixels(image, wave, colors::black), wave.width() * wave.height());
    // A face (yellow) under lines 0, 1 and 3 only, in the band above the result strip's bottom.
    const auto strip = d->ResultStrip();
    const int x0 = strip.left + score::KeyPictureWidth(0) + 32;
    for (int i = 0; i < 5; ++i) {
        const platform::ui::Rect band{x0 + 30 * i, strip.bottom - 27, x0 + 30 * i + 30, strip.bottom - 2};
        EXPECT_EQ(CountPixels(image, band, colors::yellow) > 100, i == 0 || i == 1 || i == 3) << "line " << i;
    }
    // Both strips hold staff notation (black symbols on white).
    EXPECT_GT(CountPixels(image, d->SongStrip(), colors::black), 200);
    EXPECT_GT(CountPixels(image, strip, colors::black), 200);

    const char* shot = std::getenv("PRACTICE_SCREENSHOT");
    const testsupport::FolderByText folder(dir.path());
    EXPECT_TRUE(d->grab().save(shot ? QString::fromLocal8Bit(shot) : folder / "practice.png"));
    if (shot) std::cout << "the dialog after a judged take: " << shot << "\n";

    // Scrolled by two lines, both strips move: line 3's face is now in column 1.
    findControl<QScrollBar>(d.get(), 535)->setValue(2);
    const platform::ui::Bitmap& moved = area.image();
    EXPECT_GT(CountPixels(moved, {x0 + 30, strip.bottom - 27, x0 + 60, strip.bottom - 2}, colors::yellow), 100);
    EXPECT_EQ(CountPixels(moved, {x0 + 90, strip.bottom - 27, x0 + 120, strip.bottom - 2}, colors::yellow), 0);
}

TEST_F(QorVocalPracticeDlg, StopAndPlayThroughTheButtons) {
    Copy();
    Microphone(Build({{6 * kHalfSecond, kC4}}));
    auto d = MakeDialog();
    RecThroughCountdown(*d);
    Click(*d, 533);  // Stop while recording: no judgement
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Practice().GetState() == kPracticeIdle; }, 5000));
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_TRUE(Text(*d, 530).isEmpty());
    Click(*d, 311);  // the melody alone
    EXPECT_EQ(d->Practice().GetState(), kPracticePlayingMelody);
    Click(*d, 533);
    EXPECT_EQ(d->Practice().GetState(), kPracticeIdle);
    EXPECT_TRUE(played.empty() || std::count(played.begin(), played.end(), "pinpon.wav") == 0);
}

TEST_F(QorVocalPracticeDlg, EscapeWhileRecordingStopsEverythingBeforeTheDialogGoes) {
    Copy();
    Microphone(Build({{6 * kHalfSecond, kC4}}));
    auto d = MakeDialog();
    RecThroughCountdown(*d);
    timer.advanceMs(100);
    microphone->advance(2205);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(d->Practice().GetState(), kPracticeIdle);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_FALSE(d->Indicator()->isVisible());
    d.reset();
    // The clocks move on with the buffers gone: nothing may touch them (the sanitizer would say).
    timer.advanceMs(2000);
    microphone->advance(44100);
    QCoreApplication::processEvents();
}

TEST_F(QorVocalPracticeDlg, OkOffersToSaveAChangedDo) {
    const std::string before = "[User Data for Transpose]\r\nUser Data=60\r\n[Soyogi]\r\nlow=59\r\n";
    std::ofstream(ini, std::ios::binary) << before;
    Copy();
    int detections = 0, adjustments = 0;
    VoiceToolDialogs hooks{.adjust = [&](QWidget* parent) {
                               EXPECT_NE(parent, nullptr);
                               ++adjustments;
                               return true;
                           },
                           .detectDo = [&](QWidget*) -> std::optional<int> {
                               ++detections;
                               return 57;
                           }};
    auto readAll = [&] {
        std::ifstream in(ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // No: the file stays as it was.
    {
        auto d = MakeDialog(hooks);
        ASSERT_TRUE(Enabled(*d, 362));
        Click(*d, 362);
        EXPECT_EQ(adjustments, 1);
        Click(*d, 421);
        EXPECT_EQ(findControl<QLineEdit>(d.get(), 419)->text(), QStringLiteral("57"));
        dialogs.answerMessage(platform::ui::Answer::No, QStringLiteral("現在使用中のユーザーデータを保存しますか？"));
        Click(*d, 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(readAll(), before);
    }
    // Yes: written, and read back by configparser with the other section kept.
    {
        auto d = MakeDialog(hooks);
        Click(*d, 421);
        dialogs.answerMessage(platform::ui::Answer::Yes, QStringLiteral("現在使用中のユーザーデータを保存しますか？"));
        Click(*d, 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "User Data for Transpose", "User Data"), "57");
        EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "Soyogi", "low"), "59");
    }
    // The same Do as at the start: nothing is asked.
    {
        auto d = MakeDialog(hooks);
        Click(*d, 421);
        Click(*d, 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(detections, 3);
}

// The dialog's buttons were kept from being a default button and it has none: Return on a
// focused button did nothing at all.
TEST_F(QorVocalPracticeDlg, ReturnPressesTheFocusedButton) {
    Copy();
    int detections = 0, adjustments = 0;
    VoiceToolDialogs hooks{.adjust = [&](QWidget*) { return ++adjustments, true; },
                           .detectDo = [&](QWidget*) -> std::optional<int> { return ++detections, 57; }};
    auto d = MakeDialog(hooks);
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    struct Row {
        const char* name;
        int focus;
        bool shown;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"Adjust", 362, true, [&] { EXPECT_EQ(adjustments, 1); }},
        {"ドの検出", 421, true, [&] {
             EXPECT_EQ(detections, 1);
             EXPECT_EQ(findControl<QLineEdit>(d.get(), 419)->text(), QStringLiteral("57"));
         }},
        {"OK", 1, false, [&] { EXPECT_EQ(d->result(), QDialog::Accepted); }},
    };
    dialogs.answerMessage(platform::ui::Answer::No, QStringLiteral("現在使用中のユーザーデータを保存しますか？"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* target = findControl<QPushButton>(d.get(), row.focus);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(d->isVisible(), row.shown);
        row.check();
    }
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(QorVocalPracticeDlg, AFailedSaveSaysSoAndKeepsTheDialogOpen) {
    // The settings file's folder is a file: nothing can be written there.
    std::ofstream(dir / "blocked") << "x";
    ini = dir / "blocked" / "qor.ini";
    Copy();
    auto d = MakeDialog({.adjust = {}, .detectDo = [](QWidget*) -> std::optional<int> { return 64; }});
    Click(*d, 421);
    dialogs.answerMessage(platform::ui::Answer::Yes, QStringLiteral("保存しますか"));
    dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("設定ファイルに書き込めません。"));
    Click(*d, 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
}
