// "ソヨギ-発声基礎" offscreen with real clicks and keys: the microphone is a WAVE file made by
// sox, the player plays into the recording MIDI device on the manual clock, and the sounds
// are played from the program data folder into numbered WAVE files. A question sung back is
// right, an octave off or silence is wrong, three wrong answers earn "ganba.wav"; Escape while
// the note plays or while recording stops both; OK writes the range and the Do (read back by
// Python's configparser); Escape leaves the settings file as it was.
#include "composer/voice/voice_basics_dlg.h"

#include "composer/voice/range_keyboard_pictures.h"
#include "composer/voice/strip_indicator_wnd.h"
#include "composer/voice/tests/trainer_test_support.h"
#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace qor;
using platform::ui::findControl;
using testsupport::runTool;
using trainer_test::SoundLog;
namespace colors = platform::ui::colors;

namespace {

constexpr int kQuestion = CVoiceBasicsDlg::kQuestionButton;

std::string Read(const std::filesystem::path& path) {
    auto bytes = platform::files::readWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class QorVoiceBasicsDialog : public ::testing::Test, public trainer_test::PlayerOnManualClock {
protected:
    QorVoiceBasicsDialog() {
        platform::audio::setOutputOverride(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
        sounds.into = dir.path();
    }
    ~QorVoiceBasicsDialog() override {
        dialog.reset();
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }

    bool HaveSox() const { return ::access("/usr/bin/sox", X_OK) == 0; }

    void Open(VoiceToolDialogs hooks = {}, unsigned random = 0) {
        dialog = std::make_unique<CVoiceBasicsDlg>(&player, ini, sounds.Sounds(), std::move(hooks),
                                                   [random] { return random; });
        ASSERT_TRUE(dialog->IsReady());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // The microphone: a 2.5 s sox tone of `hz` (0: silence), fed at once or on a manual clock.
    void Microphone(double hz, std::shared_ptr<platform::audio::ManualClock> clock = {}) {
        const auto wav = dir / ("mic-" + std::to_string(static_cast<int>(hz)) + ".wav");
        std::vector<std::string> args{"sox", "-n", "-r", "22050", "-b", "16", "-c", "1", wav.string()};
        if (hz > 0) {
            for (const char* a : {"synth", "2.5", "sine"}) args.emplace_back(a);
            args.push_back(std::to_string(hz));
            for (const char* a : {"vol", "0.5"}) args.emplace_back(a);
        } else {
            for (const char* a : {"trim", "0", "2.5"}) args.emplace_back(a);
        }
        ASSERT_EQ(runTool(args).exitCode, 0);
        platform::audio::setInputOverride(
            clock ? platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Manual, clock)
                  : platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }
    QPushButton* Button(int id) { return findControl<QPushButton>(dialog.get(), id); }
    QString Static(int id) { return findControl<QLabel>(dialog.get(), id)->text(); }
    void Click(int id) {
        QPushButton* b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool RunPlayerUntil(const std::function<bool()>& done) {
        return RunClockUntil(done, [] { QCoreApplication::processEvents(); });
    }
    // "出題", the note to its end, the recording, the judgement.
    void Ask() {
        Click(kQuestion);
        ASSERT_EQ(dialog->Trainer().GetState(), kBasicsPlaying);
        EXPECT_FALSE(Button(1)->isEnabled());
        EXPECT_FALSE(Button(kQuestion)->isEnabled());
        ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Trainer().GetState() != kBasicsPlaying; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Trainer().GetState() == kBasicsIdle; }, 30000));
        EXPECT_TRUE(Button(kQuestion)->isEnabled());
    }
    void ClickKey(int x, int y) {
        QTest::mouseClick(&dialog->RangeKeyboard(), Qt::LeftButton, {}, QPoint(x, y));
    }
    void SaveShot(const char* name) {
        if (const char* shots = std::getenv("TRAINER_SCREENSHOT_DIR")) {
            EXPECT_TRUE(dialog->grab().save(QString::fromStdString((std::filesystem::path(shots) / name).string())));
        }
    }
    int BlackPixels(const platform::ui::Bitmap& image, int left, int right) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < right && x < image.width(); ++x)
                if (image.pixel(x, y) == colors::black) ++n;
        return n;
    }

    testsupport::TempDir dir;
    std::filesystem::path ini = dir / "qor.ini";
    SoundLog sounds;
    std::unique_ptr<CVoiceBasicsDlg> dialog;
};

TEST_F(QorVoiceBasicsDialog, ANoteSungBackIsRightAndSoundsAsGenerated) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kSoyogiSection, kRangeLowKey, 60));
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kSoyogiSection, kRangeHighKey, 60));
    Open();
    EXPECT_EQ(dialog->objectName(), "121");
    EXPECT_EQ(dialog->windowTitle(), "ソヨギ-発声基礎");
    EXPECT_EQ(Static(530), "");
    EXPECT_FALSE(Button(CVoiceBasicsDlg::kAdjustButton)->isEnabled()) << "no settings dialog to open";
    EXPECT_FALSE(Button(CVoiceBasicsDlg::kDetectDoButton)->isEnabled());
    const int emptyStaff = BlackPixels(dialog->StaffStrip().image(), 40, 176);

    Microphone(261.63);  // C4, note 60
    Ask();
    // "prob.wav" before the question, which goes out as a half note on channel 0.
    EXPECT_EQ(Notes(), (std::vector<Sounded>{{0x90, 60, 1000}}));
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"prob.wav", "pinpon.wav"}));
    EXPECT_EQ(Static(530), "1");
    EXPECT_EQ(Static(531), "1");
    EXPECT_EQ(Static(532), "100%");
    EXPECT_FALSE(dialog->Indicator()->isVisible());
    EXPECT_EQ(dialog->Trainer().LineCount(), 3);
    // The question and the sung note stand as note heads on the staff.
    EXPECT_GT(BlackPixels(dialog->StaffStrip().image(), 40, 176), emptyStaff + 40);
    SaveShot("basics.png");

    // Each sound reached the output as the build wrote it.
    ASSERT_EQ(sounds.files.size(), 2u);
    const auto names = sounds.Names();
    for (std::size_t i = 0; i < sounds.files.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Read(sounds.files[i]), Read(platform::files::programDataDir("qor") / names[i]));
    }
}

TEST_F(QorVoiceBasicsDialog, AnOctaveOffOrSilenceIsWrongAndThreeWrongEncourage) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kSoyogiSection, kRangeLowKey, 60));
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kSoyogiSection, kRangeHighKey, 60));
    Open();
    const int emptyStaff = BlackPixels(dialog->StaffStrip().image(), 40, 176);
    Microphone(0);
    Ask();
    EXPECT_EQ(dialog->Trainer().LineCount(), 2) << "the question stands alone";
    const int questionOnly = BlackPixels(dialog->StaffStrip().image(), 40, 176);
    EXPECT_GT(questionOnly, emptyStaff);
    Microphone(523.25);  // C5: an octave too high
    Ask();
    EXPECT_EQ(dialog->Trainer().LineCount(), 3);
    EXPECT_GT(BlackPixels(dialog->StaffStrip().image(), 40, 176), questionOnly);
    Ask();
    EXPECT_EQ(Static(530), "3");
    EXPECT_EQ(Static(531), "0");
    EXPECT_EQ(Static(532), "0%");
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"prob.wav", "buu.wav", "prob.wav", "buu.wav", "prob.wav",
                                                        "buu.wav", "ganba.wav"}));
    const auto names = sounds.Names();
    ASSERT_EQ(sounds.files.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Read(sounds.files[i]), Read(platform::files::programDataDir("qor") / names[i])) << names[i];
}

TEST_F(QorVoiceBasicsDialog, EscapeWhileTheNotePlaysOrWhileRecordingStopsBoth) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    Open();
    Click(kQuestion);
    ASSERT_TRUE(player.IsDeviceOpen());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(player.IsDeviceOpen()) << "the player no longer reads the dialog's lines";
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    // While recording: the microphone runs on a clock nobody moves, so the recording waits.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Microphone(261.63, std::make_shared<platform::audio::ManualClock>());
    Click(kQuestion);
    ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Trainer().GetState() == kBasicsRecording; }));
    EXPECT_TRUE(dialog->Indicator()->isVisible());
    EXPECT_EQ(dialog->Indicator()->ShownPicture(), 0);
    dialog->close();  // the close box
    EXPECT_EQ(dialog->Trainer().GetState(), kBasicsIdle);
    EXPECT_FALSE(dialog->Indicator()->isVisible());
    dialog.reset();  // the buffer goes; the input no longer writes into it
    QCoreApplication::processEvents();
}

// The recording lamp was made before the dialog was placed and stood at the screen's top left;
// it is centred over the dialog wherever the dialog stands when the lamp is shown.
TEST_F(QorVoiceBasicsDialog, TheRecordingLampStandsInTheMiddleOfTheDialog) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    Open();
    for (const QPoint place : {QPoint(300, 200), QPoint(40, 90)}) {
        dialog->move(place);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->frameGeometry().topLeft() == place; }));
        Microphone(261.63, std::make_shared<platform::audio::ManualClock>());
        Click(kQuestion);
        ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Trainer().GetState() == kBasicsRecording; }));
        ASSERT_TRUE(dialog->Indicator()->isVisible());
        const QRect lamp = dialog->Indicator()->frameGeometry();
        const QRect over = dialog->frameGeometry();
        EXPECT_LE(std::abs(lamp.center().x() - over.center().x()), 1) << place.x();
        EXPECT_LE(std::abs(lamp.center().y() - over.center().y()), 1) << place.y();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);  // stops the recording and closes
        EXPECT_FALSE(dialog->Indicator()->isVisible());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
}

// 出題 greyed itself while it held the focus, and Qt handed the focus on to another key; once
// the question ended, Return pressed OK through the dialog, which closed and lost the score.
TEST_F(QorVoiceBasicsDialog, ReturnAfterAQuestionAskedByKeyAsksTheNext) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (int i = 0; i < 6 && QApplication::focusWidget() != Button(kQuestion); ++i)
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Button(kQuestion));
    Microphone(0);
    // Space asks, Return asks the next; Return and Space while a question runs press nothing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        ASSERT_EQ(dialog->Trainer().GetState(), kBasicsPlaying);
        for (const Qt::Key during : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(static_cast<QWidget*>(nullptr), during);
        EXPECT_TRUE(dialog->isVisible());
        // The offscreen platform makes every window it shows active, the recording lamp too,
        // which takes no focus where a window manager runs: the dialog stays active there.
        const auto keepActive = [&] {
            if (!dialog->isActiveWindow()) dialog->activateWindow();
            QCoreApplication::processEvents();
        };
        ASSERT_TRUE(RunClockUntil([&] { return dialog->Trainer().GetState() != kBasicsPlaying; }, keepActive));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                keepActive();
                return dialog->Trainer().GetState() == kBasicsIdle && dialog->isActiveWindow();
            },
            30000));
        EXPECT_EQ(QApplication::focusWidget(), Button(kQuestion));
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Static(530), "2");
    EXPECT_EQ(Static(531), "0");
}

TEST_F(QorVoiceBasicsDialog, OkWritesTheRangeAndTheDo) {
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kUserDoSection, kUserDoKey, 120));
    int adjusted = 0;
    VoiceToolDialogs hooks;
    hooks.detectDo = [](QWidget*) -> std::optional<int> { return 62; };
    hooks.adjust = [&](QWidget*) {
        // The settings dialog stores its own section on its OK.
        ++adjusted;
        return static_cast<bool>(platform::profile::writeProfileInt(ini, kVoiceParamsSection, "Noise Cut Level", 4000));
    };
    Open(hooks);
    EXPECT_EQ(Static(CVoiceBasicsDlg::kDoStatic), "60") << "120 is outside 24..95";
    Click(CVoiceBasicsDlg::kAdjustButton);
    EXPECT_EQ(adjusted, 1);
    EXPECT_EQ(dialog->Trainer().Engine().GetVoiceParams().noiseLevel, 4000) << "the engine reloaded its settings";
    Click(CVoiceBasicsDlg::kDetectDoButton);
    EXPECT_EQ(Static(CVoiceBasicsDlg::kDoStatic), "62");
    // The Do dot moved onto D4's key (x 177..).
    EXPECT_EQ(dialog->RangeKeyboard().image().pixel(56 * 3 + 9 + 2, 42), kDoDotColour);
    // High end: the right-arrow button, then D5; low end: the left-arrow button, then A3.
    const platform::ui::Bitmap before = dialog->RangeKeyboard().image();
    ClickKey(40, 8);
    ClickKey(56 * 4 + 10, 46);
    ClickKey(12, 8);
    ClickKey(56 * 2 + 42, 46);
    // D5's key (x 233..) carries the high marker now; it was white before.
    EXPECT_EQ(before.pixel(56 * 4 + 11, 41), colors::white);
    EXPECT_EQ(dialog->RangeKeyboard().image().pixel(56 * 4 + 11, 41), kHighMarkColour);
    EXPECT_EQ(dialog->RangeKeyboard().image().pixel(56 * 2 + 41 + 2, 41), kLowMarkColour);
    Click(1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto read = trainer_test::TrainerKeysByConfigParser(ini);
    if (!read) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(*read, "62 74 57\n");
}

TEST_F(QorVoiceBasicsDialog, EscapeKeepsTheSettingsFileAndAFailedWriteKeepsTheDialog) {
    const std::string original = "; mine\r\n[Soyogi]\r\nlow=62\r\nhigh=70\r\n[User Data for Transpose]\r\nUser Data=61\r\n";
    ASSERT_TRUE(platform::files::writeFileAtomic(ini, original));
    VoiceToolDialogs hooks;
    hooks.adjust = [](QWidget*) { return false; };  // cancelled: it wrote nothing
    hooks.detectDo = [](QWidget*) -> std::optional<int> { return 66; };
    Open(hooks);
    EXPECT_EQ(Static(CVoiceBasicsDlg::kDoStatic), "61");
    Click(CVoiceBasicsDlg::kAdjustButton);
    Click(CVoiceBasicsDlg::kDetectDoButton);
    ClickKey(30, 46);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(Read(ini), original);

    // The settings file cannot be replaced: OK says so and the dialog stays.
    std::filesystem::remove(ini);
    std::filesystem::create_directories(ini);
    Open(hooks);
    platform::ui::ScriptedDialogs answers([](const std::string& m) { ADD_FAILURE() << m; });
    answers.answerMessage(platform::ui::Answer::Ok, QStringLiteral("設定ファイルに書き込めません"));
    Click(1);
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
