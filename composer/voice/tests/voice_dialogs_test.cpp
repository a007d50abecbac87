// The Do detection and voice-recognition settings dialogs offscreen, with real clicks: a sox
// tone (or silence, or a few bytes) as the microphone, test notes through the player on the
// manual clock into the recording MIDI device, the scroll bars' steps, the key-range picker's
// markers, selection and drag, OK and Cancel with the settings file read back by Python, and
// Escape refused while a recording or a test note runs. Pictures of both on request.
#include "composer/voice/range_keyboard_pictures.h"
#include "composer/voice/voice_dialogs.h"

#include "composer/app/tests/python_ini.h"
#include "composer/voice/tests/voice_dialog_test_support.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace qor;
using namespace rukamo_test;
using platform::ui::Answer;

namespace {

// On the picker, red marks the highest marker and blue the lowest; kDot is the colour of the dot
// on the measured or played key.
const QColor kRed(255, 0, 0);
const QColor kDot(kDoDotColour.r, kDoDotColour.g, kDoDotColour.b);
const QColor kBlue(0, 0, 255);

// Only this fixed path is checked; the tests that need a tone skip when it is absent.
bool HaveSox() { return voice_test::ToolExists("/usr/bin/sox"); }

// done is checked before the clock, so a condition that already holds returns at once. Otherwise
// Qt events run in slices of up to 10 ms until done holds or ms, 30 s by default, have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// With VOICE_DIALOG_SHOTS set to a folder, `windows` are saved there as one picture `name`,
// placed as on the screen, for a look.
void SaveShot(const char* name, std::initializer_list<QWidget*> windows) {
    // Without the variable, nothing is grabbed or written.
    const char* folder = std::getenv("VOICE_DIALOG_SHOTS");
    if (!folder) return;
    QRect all;
    // The union of the windows' screen rectangles sets the picture's size. Each window is drawn at
    // its offset from the union's top-left corner, and the fill colour shows wherever no window
    // lies.
    for (QWidget* w : windows) all |= w->geometry();
    QImage picture(all.size(), QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 128));
    QPainter p(&picture);
    for (QWidget* w : windows) p.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
    p.end();
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name)));
}

class VoiceDialogs : public voice_dialog_test::VoiceDialogRig {
protected:
    // The dialogs fetch the player through this getter and read and write the rig's settings file.
    VoiceDialogServices Services() { return {[this] { return &player; }, ini}; }
    // A one-second sine from sox as the microphone.
    void Tone(const std::string& hz, const std::string& volume) {
        const auto wav = dir / "tone.wav";
        // Writes one second of sine at hz as 22050 Hz, 16-bit mono. A failed run fails the test
        // with sox's error output and leaves the input as it was.
        const auto r = testsupport::runTool(
            {"sox", "-n", "-r", "22050", "-b", "16", "-c", "1", wav.string(), "synth", "1", "sine", hz, "vol", volume});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        platform::audio::setInputOverride(platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }
    // Replaces the whole file; binary mode keeps the CRLF line ends exactly as written.
    void WriteIni(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }

    // Moves the player's clock on with Qt's events in between until `done`.
    bool RunPlayerUntil(const std::function<bool()>& done) {
        // Events run before each check, so a play's end posted during the last step reaches the
        // dialog; at most 10000 steps of 1 ms of player time.
        for (int ms = 0; ms < 10000; ++ms) {
            QCoreApplication::processEvents();
            if (done()) return true;
            timer.advanceMs(1);
        }
        return false;
    }
    std::vector<std::vector<std::uint8_t>> NoteOns() const {
        std::vector<std::vector<std::uint8_t>> out;
        // A note-on with velocity 0 is a note-off, so it is left out.
        for (const auto& m : capture->messages())
            if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0) out.push_back(m.bytes);
        return out;
    }

    static QString Text(QWidget& dialog, int id) {
        auto* label = dialog.findChild<QLabel*>(QString::number(id));
        // Controls are found by an object name that is their number. A label that is not found
        // gives a text naming it, so the comparison fails readably instead of dereferencing null.
        return label ? label->text() : QStringLiteral("<no %1>").arg(id);
    }
    static QPushButton* Button(QWidget& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }
    static void Click(QWidget& dialog, int id) {
        QPushButton* b = Button(dialog, id);
        // ASSERT_NE returns only from this helper; the calling test goes on after the recorded
        // failure.
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }
    static void Show(QDialog& dialog) {
        dialog.show();
        // Waits until the window is exposed before any clicks or grabs are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Grabs the whole widget for each pixel read, so the colour reflects the latest paint.
    static QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

    // Any message box the test has not scripted with answerMessage fails the test with the box's
    // text.
    platform::ui::ScriptedDialogs dialogs{[](const std::string& m) { ADD_FAILURE() << m; }};
};

// --- Do detection --------------------------------------------------------------------------------

TEST_F(VoiceDialogs, DoDetectionMeasuresASoxToneAndMarksItsKey) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    // The registered Do, 57, is read from the file into label 433; the frequency and note labels
    // start as dashes.
    WriteIni("[User Data for Transpose]\r\nUser Data=57\r\n");
    CDoDetectDlg dialog(nullptr, Services());
    Show(dialog);
    EXPECT_EQ(dialog.windowTitle(), "キルネ－ ド の検出");
    EXPECT_EQ(Text(dialog, 433), "ドの登録 Note No : 57");
    EXPECT_EQ(Text(dialog, 365), "-");
    EXPECT_EQ(Text(dialog, 422), "-");

    Tone("262", "0.5");
    // Control 539 starts a recording; the bench is idle again once the tone's data has been
    // handled.
    Click(dialog, 539);
    ASSERT_TRUE(WaitFor([&] { return dialog.Bench().IsIdle(); }));
    EXPECT_EQ(Text(dialog, 365), "262Hz");
    EXPECT_EQ(Text(dialog, 422), "60");
    const auto dot = DoDetectDotAt(60);
    ASSERT_TRUE(dot.has_value());
    // The keyboard's left edge is at 8. Note 60 is three octaves, 3 * 56 pixels, above the first
    // key 24, and the dot sits 2 pixels further in.
    EXPECT_EQ(dot->x, 8 + 3 * 56 + 2);
    EXPECT_EQ(Pixel(dialog, dot->x + 2, dot->y + 2), kDot);
    // Just above the dot the white key shows, so the dot covers only its own small spot.
    EXPECT_EQ(Pixel(dialog, dot->x + 2, dot->y - 3), Qt::white) << "above the dot the key shows";
    // The wave: green swings in the frame.
    const QImage wave = dialog.findChild<QWidget*>(QStringLiteral("372"))->grab().toImage();
    // Counts the pure green pixels in wave frame 372; more than 100 means the recorded wave was
    // drawn.
    int green = 0;
    for (int x = 0; x < wave.width(); ++x)
        for (int y = 0; y < wave.height(); ++y) green += wave.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_GT(green, 100);
    SaveShot("do_detect.png", {&dialog});

    // Control 1 is OK: the dialog is accepted and hands back the measured note.
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenNote(), 60);
}

// Silence, a few bytes and nothing: "-" twice and OK refused.
TEST_F(VoiceDialogs, DoDetectionWithoutASoundShowsDashesAndRefusesOk) {
    // Silence, and three samples that are fewer bytes than the 50 ms of data dropped.
    const std::vector<std::vector<std::int16_t>> recordings = {std::vector<std::int16_t>(22050, 0), {8000, -8000, 8000}};
    CDoDetectDlg dialog(nullptr, Services());
    Show(dialog);
    for (const auto& samples : recordings) {
        Microphone(samples);
        Click(dialog, 539);
        ASSERT_TRUE(WaitFor([&] { return dialog.Bench().HasRecording() && dialog.Bench().IsIdle(); }));
        EXPECT_EQ(Text(dialog, 365), "-");
        EXPECT_EQ(Text(dialog, 422), "-");
        // The answer is scripted before the click because the box opens while OK is handled;
        // pending() at 0 afterwards shows the box appeared.
        dialogs.answerMessage(Answer::Ok, "データが不正です。");
        Click(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialogs.pending(), 0u);
    }
}

TEST_F(VoiceDialogs, AClickedKeyPlaysThatNoteAndTheRightEdgeIsRefused) {
    CDoDetectDlg dialog(nullptr, Services());
    Show(dialog);
    // (16, 81) is 8 + 8 and 36 + 45, key point (8, 45) of the keyboard: note 26, as in the logic
    // test's table.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(8 + 8, 36 + 45));
    EXPECT_EQ(Text(dialog, 422), "26");
    ASSERT_EQ(dialog.Bench().State(), VoiceDialogState::Playing);
    // OK, Cancel (2) and record (539) stay disabled while the note plays.
    for (int id : {1, 2, 539}) EXPECT_FALSE(Button(dialog, id)->isEnabled()) << id;
    // Nothing ends the dialog while the note plays: Escape, the close box, another key.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    // A second key clicked while the first note plays changes neither the chosen note nor what
    // sounds; the single note-on below confirms it.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(8 + 16, 36 + 45));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ChosenNote(), 26);
    ASSERT_TRUE(RunPlayerUntil([&] { return dialog.Bench().IsIdle(); }));
    EXPECT_TRUE(Button(dialog, 1)->isEnabled());
    ASSERT_EQ(NoteOns(), (std::vector<std::vector<std::uint8_t>>{{0x90, 26, 64}}));
    const auto dot = DoDetectDotAt(26);
    EXPECT_EQ(Pixel(dialog, dot->x + 2, dot->y + 2), kDot);

    // x' = 336: note 96, heard but not accepted.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(8 + 336, 36 + 45));
    // The right edge gives 96, which is shown and played but lies outside 24 to 95, so OK is
    // refused with a message.
    EXPECT_EQ(Text(dialog, 422), "96");
    ASSERT_TRUE(RunPlayerUntil([&] { return dialog.Bench().IsIdle(); }));
    dialogs.answerMessage(Answer::Ok, "データが不正です。");
    Click(dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    // Idle again, Escape is the close box: Cancel.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // While idle, Escape rejects the dialog the same way the close box does.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(VoiceDialogs, EscapeWhileRecordingDoesNothing) {
    auto clock = std::make_shared<platform::audio::ManualClock>();
    // On the manual clock the recording cannot finish until the clock advances, so the dialog
    // stays in Recording while Escape, close and a key click are tried.
    Microphone(voice_test::Build({{22050, 84}}), clock);
    CDoDetectDlg dialog(nullptr, Services());
    Show(dialog);
    Click(dialog, 539);
    ASSERT_EQ(dialog.Bench().State(), VoiceDialogState::Recording);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(8 + 8, 36 + 45));
    EXPECT_TRUE(dialog.isVisible());
    // The key click during the recording played nothing.
    EXPECT_TRUE(NoteOns().empty());
    // The whole second is let through; period 84 gives note 60 once the data has been handled.
    clock->advance(22050);
    ASSERT_TRUE(WaitFor([&] { return dialog.Bench().IsIdle(); }));
    EXPECT_EQ(Text(dialog, 422), "60");
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

// --- Voice-recognition settings ------------------------------------------------------------------

class VoiceRecogDialog : public VoiceDialogs {
protected:
    void Open(const std::string& iniText = {}) {
        // An empty text leaves the settings file as it is, so a test can reopen with what an
        // earlier write stored.
        if (!iniText.empty()) WriteIni(iniText);
        dialog = std::make_unique<CVoiceRecogDlg>(nullptr, Services());
        Show(*dialog);
        // The picker's own checks need it shown, so this waits until it is visible after the
        // dialog.
        ASSERT_TRUE(WaitFor([&] { return dialog->Picker()->isVisible(); }));
    }
    // The picker's client coordinates in its window, and a pixel there.
    static QPoint InPicker(int x, int y) { return {x + CKeyRangeWnd::kBorder, y + CKeyRangeWnd::kBorder}; }
    QColor PickerPixel(int x, int y) {
        const QPoint at = InPicker(x, y);
        return Pixel(*dialog->Picker(), at.x(), at.y());
    }
    QScrollBar* Bar(int id) { return dialog->findChild<QScrollBar*>(QString::number(id)); }
    // Where a part of a scroll bar is now.
    QRect BarPart(int id, QStyle::SubControl part) {
        // Rebuilds the bar's style option from its current range, steps and position, so the style
        // reports where the part lies now; the rectangle is computed for a horizontal bar.
        QScrollBar* bar = Bar(id);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }
    // Clicks a part of a scroll bar as the user does.
    void ClickBar(int id, QStyle::SubControl part) { QTest::mouseClick(Bar(id), Qt::LeftButton, {}, BarPart(id, part).center()); }
    // A press at the thumb's centre, two moves of half and then all of dx, and a release at the
    // end, so the drag arrives in steps.
    void DragThumb(int id, int dx) {
        QScrollBar* bar = Bar(id);
        const QPoint from = BarPart(id, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(dx / 2, 0));
        QTest::mouseMove(bar, from + QPoint(dx, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    // A click on the picker's key of `note` (white keys low in the key, black keys high).
    void ClickKey(int note) {
        const auto at = PickerDotAt(note);
        ASSERT_TRUE(at.has_value());
        // Two pixels into the dot lands on the dot's key, as the logic test's round trip checks
        // for every note.
        QTest::mouseClick(dialog->Picker(), Qt::LeftButton, {}, InPicker(at->x + 2, at->y + 2));
    }
    void Select(int marker) {
        const score::KeyboardMark s = PickerSelectorAt(marker);
        // Five pixels in: selector 1 at (32, 11) gives (37, 16), inside its button's 33 to 51 by
        // 12 to 22.
        QTest::mouseClick(dialog->Picker(), Qt::LeftButton, {}, InPicker(s.x + 5, s.y + 5));
    }
    // Moves a marker and lets its test note play to the end.
    void MoveMarker(int marker, int note) {
        Select(marker);
        ClickKey(note);
        // Waits up to 5 s for the note to start, then runs the player to idle, so the next click
        // is not made while the note still plays.
        ASSERT_TRUE(WaitFor([&] { return dialog->Bench().State() == VoiceDialogState::Playing; }, 5000));
        ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Bench().IsIdle(); }));
    }

    std::unique_ptr<CVoiceRecogDlg> dialog;
};

// The picker opened a quarter of the dialog in, over the scroll bars and labels of
// ノイズカットレベル, 立上り係数（ﾒﾛﾃﾞｨｰ） and 立下り係数（ﾒﾛﾃﾞｨｰ）, which could not be changed until it
// was dragged away.
TEST_F(VoiceRecogDialog, ThePickerCoversNoControlOfTheDialog) {
    Open();
    // Both sides are compared in screen coordinates: the picker's frame against each counted
    // control mapped to global.
    const QRect picker = dialog->Picker()->frameGeometry();
    int controls = 0;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // The group boxes frame the picker's place; the place itself is empty.
        if (w->isWindow() || !w->isVisible() || qobject_cast<QGroupBox*>(w) || w->objectName() == QStringLiteral("keyRangePlace"))
            continue;
        ++controls;
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_FALSE(picker.intersects(r)) << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
                                            << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text().toStdString() : std::string());
    }
    // 7 * 3 + 4 = 25: seven bars, each with its bar, label and value text, plus four buttons.
    EXPECT_GE(controls, 7 * 3 + 4) << "the bars, their labels and texts, and the buttons";
    const QRect dialogArea(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    EXPECT_TRUE(dialogArea.contains(picker)) << "inside the dialog";
}

TEST_F(VoiceRecogDialog, ScrollBarsStepByTheirCodes) {
    struct Case {
        int bar, text;
        std::string key;
        int start;
        QStyle::SubControl part;
        int want;
    };
    // Noise Cut Level moves 100 per line and 1000 per page within 300 to 8000, so 7950 + 100 stops
    // at 8000 and 1200 - 1000 stops at 300. Aplox stops at 1 from below, and the melody times move
    // 10 per page. Rise Time for Rhythm stops at 80, and the other line steps move 1.
    const Case cases[] = {
        {373, 374, "Noise Cut Level", 7950, QStyle::SC_ScrollBarAddLine, 8000},
        {373, 374, "Noise Cut Level", 350, QStyle::SC_ScrollBarSubLine, 300},
        {373, 374, "Noise Cut Level", 3000, QStyle::SC_ScrollBarAddPage, 4000},
        {373, 374, "Noise Cut Level", 7500, QStyle::SC_ScrollBarAddPage, 8000},
        {373, 374, "Noise Cut Level", 1200, QStyle::SC_ScrollBarSubPage, 300},
        {371, 364, "Aplox", 5, QStyle::SC_ScrollBarAddLine, 6},
        {371, 364, "Aplox", 1, QStyle::SC_ScrollBarSubLine, 1},
        {371, 364, "Aplox", 5, QStyle::SC_ScrollBarAddPage, 9},
        {392, 370, "Rise Time for Melody", 40, QStyle::SC_ScrollBarSubPage, 30},
        {393, 382, "Fall Time for Melody", 20, QStyle::SC_ScrollBarAddPage, 30},
        {394, 384, "Rise Time for Rhythm", 80, QStyle::SC_ScrollBarAddLine, 80},
        {395, 383, "Fall Time for Rhythm", 10, QStyle::SC_ScrollBarSubLine, 9},
        {470, 469, "Next Data Percent", 63, QStyle::SC_ScrollBarAddLine, 64},
    };
    for (const Case& c : cases) {
        // Each case reopens with only its own key written, and the label must show the start value
        // before the click.
        Open("[Voice Detect Parameters]\r\n" + c.key + "=" + std::to_string(c.start) + "\r\n");
        ASSERT_EQ(Text(*dialog, c.text), QString::number(c.start)) << c.key;
        ClickBar(c.bar, c.part);
        EXPECT_EQ(Bar(c.bar)->value(), c.want) << c.key << " from " << c.start;
        EXPECT_EQ(Text(*dialog, c.text), QString::number(c.want)) << c.key << " from " << c.start;
        // The edited parameters and the bench's engine both hold the new value, so a recording
        // made now uses it.
        EXPECT_EQ(voice_recog::BarValue(dialog->Params(), c.bar), c.want);
        EXPECT_EQ(voice_recog::BarValue(dialog->Bench().Engine().GetVoiceParams(), c.bar), c.want) << "the analysis follows";
        dialog->close();
    }
    // The wheel moves nothing; the thumb counts where it is let go.
    Open("[Voice Detect Parameters]\r\nNext Data Percent=63\r\n");
    // One wheel notch down, sent straight to the bar, must leave both the bar and the parameter at
    // 63.
    QWheelEvent wheel(QPointF(20, 5), Bar(470)->mapToGlobal(QPointF(20, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Bar(470), &wheel);
    EXPECT_EQ(Bar(470)->value(), 63);
    EXPECT_EQ(dialog->Params().swingPercent, 63);
    dialog->close();
    Open("[Voice Detect Parameters]\r\nNext Data Percent=63\r\n");
    // A 40-pixel drag to the right raises the value, and the label and parameter follow the
    // released position.
    DragThumb(470, 40);
    const int moved = Bar(470)->value();
    EXPECT_GT(moved, 63);
    EXPECT_EQ(Text(*dialog, 469), QString::number(moved));
    EXPECT_EQ(dialog->Params().swingPercent, moved);
}

TEST_F(VoiceRecogDialog, DefaultsMarkTheDialogChangedSoCancelAsks) {
    // Non-default values come from the file. Control 662 sets the defaults 3000, 24 and 95, which
    // marks the dialog changed.
    Open("[Voice Detect Parameters]\r\nNoise Cut Level=5000\r\nNote Low=40\r\n");
    EXPECT_EQ(Text(*dialog, 374), "5000");
    EXPECT_EQ(Text(*dialog, 550), "40");
    EXPECT_EQ(Text(*dialog, 365), "-");
    Click(*dialog, 662);
    EXPECT_EQ(Text(*dialog, 374), "3000");
    EXPECT_EQ(Text(*dialog, 550), "24");
    EXPECT_EQ(Text(*dialog, 551), "95");
    EXPECT_EQ(dialog->Picker()->Lowest(), 24);
    // Control 555 is Cancel: No keeps the dialog open, Yes closes it rejected, and the file still
    // holds 5000.
    dialogs.answerMessage(Answer::No, "変更したパラメータが失われます。");
    Click(*dialog, 555);
    EXPECT_TRUE(dialog->isVisible());
    dialogs.answerMessage(Answer::Yes, "変更したパラメータが失われます。");
    Click(*dialog, 555);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "Voice Detect Parameters", "Noise Cut Level"), "5000") << "Cancel stores nothing";

    // Unchanged, Cancel does not ask.
    Open();
    // The file is untouched by the Cancel above, so the reopened dialog matches it and Cancel
    // closes with no box; a box here would fail through ScriptedDialogs.
    Click(*dialog, 555);
    EXPECT_FALSE(dialog->isVisible());
}

// The dialogs' buttons were kept from being the default button; they ignored Return and the
// dialog pressed OK in their place: Tab to ｷｬﾝｾﾙ and Return stored the parameters.
TEST_F(VoiceRecogDialog, ReturnPressesTheFocusedButton) {
    struct Row {
        const char* name;
        bool recog;  // else the Do detection
        int focus;
        bool shown;
        // Runs on the dialog after Return, to show which button Return pressed.
        std::function<void(QDialog&)> check;
    };
    const Row rows[] = {
        {"Do: ｷｬﾝｾﾙ", false, 2, false, [](QDialog& d) { EXPECT_EQ(d.result(), QDialog::Rejected); }},
        {"recognition: 初期値をセット", true, 662, true, [](QDialog& d) { EXPECT_EQ(Text(d, 374), "3000"); }},
        {"recognition: ｷｬﾝｾﾙ", true, 555, false, [](QDialog& d) { EXPECT_EQ(d.result(), QDialog::Rejected); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteIni("[Voice Detect Parameters]\r\nNoise Cut Level=5000\r\n");
        std::unique_ptr<QDialog> d;
        if (row.recog) {
            Open();
            d = std::move(dialog);
        } else {
            d = std::make_unique<CDoDetectDlg>(nullptr, Services());
            Show(*d);
        }
        // The dialog must be active so the key event goes through its focus handling.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        QPushButton* target = Button(*d, row.focus);
        ASSERT_NE(target, nullptr);
        // The button must be reachable by Tab; setFocus with the Tab reason then stands in for the
        // user's tabbing.
        ASSERT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(d->isVisible(), row.shown);
        row.check(*d);
        // None of the three buttons stores anything: the file keeps the value written before each
        // row.
        EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "Voice Detect Parameters", "Noise Cut Level"), "5000")
            << "nothing stored";
    }
}

TEST_F(VoiceRecogDialog, TheRangeComesFromThePickerAndOkStoresTheNineKeys) {
    Open();
    // Low is set to 60 and high to 59, each playing its note once. OK (556) is then refused with a
    // message, and no file is created.
    MoveMarker(kPickerLowest, 60);
    EXPECT_EQ(Text(*dialog, 550), "60");
    MoveMarker(kPickerHighest, 59);
    EXPECT_EQ(Text(*dialog, 551), "59");
    EXPECT_EQ(NoteOns(), (std::vector<std::vector<std::uint8_t>>{{0x90, 60, 64}, {0x90, 59, 64}}));
    dialogs.answerMessage(Answer::Ok, "低音が高音より高くセットされています。");
    Click(*dialog, 556);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(std::filesystem::exists(ini));

    // Raising high to 60, equal to low, is accepted. One line step takes Noise Cut Level from the
    // default 3000 to 3100.
    MoveMarker(kPickerHighest, 60);
    ClickBar(373, QStyle::SC_ScrollBarAddLine);
    Click(*dialog, 556);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The nine keys OK writes: the picker's range, the changed level, and the defaults of the
    // rest.
    const std::pair<const char*, const char*> stored[] = {
        {"Aplox", "5"}, {"Note Low", "60"},  {"Note High", "60"},
        {"Noise Cut Level", "3100"},      {"Rise Time for Melody", "40"},  {"Fall Time for Melody", "20"},
        {"Rise Time for Rhythm", "20"},        {"Fall Time for Rhythm", "10"},  {"Next Data Percent", "63"},
    };
    for (const auto& [key, value] : stored) EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "Voice Detect Parameters", key), value) << key;
}

TEST_F(VoiceRecogDialog, AReadOnlySettingsFileIsReportedAndTheDialogStays) {
    WriteIni("[Voice Detect Parameters]\r\nNoise Cut Level=4000\r\n");
    // Read permission only. The bar click below marks a change so OK attempts the write; the
    // failure must be reported, and the file keeps 4000.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    Open();
    ClickBar(373, QStyle::SC_ScrollBarAddLine);
    dialogs.answerMessage(Answer::Ok, "設定ファイルに書き込めません。");
    Click(*dialog, 556);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "Voice Detect Parameters", "Noise Cut Level"), "4000");
}

TEST_F(VoiceRecogDialog, RecordingsUseTheValuesBeingEdited) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    Open();
    // A volume of 0.2 peaks near 0.2 * 32767 ≈ 6550.
    Tone("262", "0.2");  // peaks near 6550
    Click(*dialog, 539);
    ASSERT_TRUE(WaitFor([&] { return dialog->Bench().HasRecording() && dialog->Bench().IsIdle(); }));
    EXPECT_EQ(Text(*dialog, 365), "262Hz");
    EXPECT_EQ(dialog->Picker()->MeasuredNote(), 60);
    const auto dot = PickerDotAt(60);
    EXPECT_EQ(PickerPixel(dot->x + 2, dot->y + 2), kDot);
    SaveShot("voice_recog.png", {dialog.get(), dialog->Picker()});

    // Five page steps from the default 3000 reach the 8000 limit, above the tone's peaks.
    for (int i = 0; i < 5; ++i) ClickBar(373, QStyle::SC_ScrollBarAddPage);
    ASSERT_EQ(Text(*dialog, 374), "8000");
    Click(*dialog, 539);
    ASSERT_TRUE(WaitFor([&] { return dialog->Bench().IsIdle(); }));
    // With the cut level above every sample, the new recording gives no frequency, while the
    // marker from the first recording stays.
    EXPECT_EQ(Text(*dialog, 365), "0Hz");
    EXPECT_EQ(dialog->Picker()->MeasuredNote(), 60) << "the marker stays";
    EXPECT_EQ(PickerPixel(dot->x + 2, dot->y + 2), kDot);
}

// A click on the picker's right edge once set 高音 95 in the dialog while the picker kept 96 and
// lost its marker: both hold the last key now.
TEST_F(VoiceRecogDialog, TheKeyboardsRightEdgeIsItsLastKeyForPickerAndDialog) {
    Open("[Voice Detect Parameters]\r\nNote Low=36\r\nNote High=83\r\n");
    CKeyRangeWnd& picker = *dialog->Picker();
    Select(kPickerHighest);
    // Client x 336 is the picker's right edge, which the hit table maps to 95, so both label 551
    // and the picker hold 95.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, InPicker(336, 59));
    ASSERT_TRUE(WaitFor([&] { return Text(*dialog, 551) == "95"; }, 5000));
    EXPECT_EQ(picker.Highest(), 95);
    ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Bench().IsIdle(); }));
    EXPECT_EQ(NoteOns(), (std::vector<std::vector<std::uint8_t>>{{0x90, 95, 64}}));
    const auto marker = PickerMarkerAt(95);
    ASSERT_TRUE(marker.has_value());
    // The red highest marker is drawn at 95, still on the keyboard.
    EXPECT_EQ(PickerPixel(marker->x + 2, marker->y + 3), kRed) << "the marker stays on the keyboard";
}

TEST_F(VoiceRecogDialog, ThePickersMarkersClicksAndDrag) {
    Open("[Voice Detect Parameters]\r\nNote Low=36\r\nNote High=83\r\n");
    CKeyRangeWnd& picker = *dialog->Picker();
    EXPECT_EQ(picker.size(), QSize(338, 62));
    // Column 0 is the picker's border.
    EXPECT_EQ(picker.grab().toImage().pixelColor(0, 30), QColor(Qt::black)) << "the thin border";
    EXPECT_EQ(picker.Lowest(), 36);
    EXPECT_EQ(picker.Highest(), 83);
    const auto low = PickerMarkerAt(36), high = PickerMarkerAt(83);
    EXPECT_EQ(PickerPixel(low->x + 2, low->y + 3), kBlue);
    EXPECT_EQ(PickerPixel(high->x + 2, high->y + 3), kRed);
    // Row 3 lies inside the drag bar's rows 0 to 8.
    EXPECT_EQ(PickerPixel(100, 3), QColor(0, 0, 128)) << "the drag bar";

    dialog->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dialog.get(); }, 5000));
    // The picker's client point (62, 30) is C sharp of the second octave, for the lowest marker.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, InPicker(62, 30));
    // (62, 30) is key 37 in the hit table; the lowest marker takes it because it is the one
    // selected on opening.
    EXPECT_EQ(picker.Lowest(), 37);
    ASSERT_TRUE(WaitFor([&] { return dialog->Bench().State() == VoiceDialogState::Playing; }, 5000));
    EXPECT_EQ(Text(*dialog, 550), "37");
    // A click on the picker leaves the dialog active, so the Escape below goes to the dialog.
    EXPECT_EQ(QApplication::activeWindow(), dialog.get()) << "the picker takes no activation";
    // While the note plays Escape is refused.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Bench().IsIdle(); }));
    EXPECT_EQ(NoteOns(), (std::vector<std::vector<std::uint8_t>>{{0x90, 37, 64}}));
    const auto moved = PickerMarkerAt(37);
    EXPECT_EQ(PickerPixel(moved->x + 2, moved->y + 3), kBlue);
    // The old place no longer shows blue, so the marker moved rather than being drawn twice.
    EXPECT_NE(PickerPixel(low->x + 2, low->y + 3), kBlue);

    // The selector: the highest button pressed, a key moves that marker.
    Select(kPickerHighest);
    EXPECT_EQ(picker.Selected(), kPickerHighest);
    ClickKey(72);
    EXPECT_EQ(picker.Highest(), 72);
    ASSERT_TRUE(WaitFor([&] { return Text(*dialog, 551) == "72"; }, 5000));
    ASSERT_TRUE(RunPlayerUntil([&] { return dialog->Bench().IsIdle(); }));

    // The bar drags the picker by the pointer's travel.
    const QPoint start = picker.pos();
    // (100, 4) lies in the drag bar. The 30 by 20 move shifts the picker by the same amount and
    // picks no key.
    QTest::mousePress(&picker, Qt::LeftButton, {}, InPicker(100, 4));
    ASSERT_TRUE(picker.isDragging());
    QTest::mouseMove(&picker, InPicker(130, 24));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, InPicker(130, 24));
    EXPECT_EQ(picker.pos(), start + QPoint(30, 20));
    EXPECT_EQ(picker.Lowest(), 37) << "a drag picks no key";
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dialog.get(); }, 5000));

    // Idle, Escape is the close box: Cancel without the question.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Escape while idle closed the dialog with no question box; an unscripted box would have
    // failed the test.
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(VoiceDialogs, TheDialogsOfTheTrainersCheckTheirBufferAndReportTheirEnd) {
    const VoiceToolDialogs tools = MakeVoiceToolDialogs(Services());
    ASSERT_TRUE(tools.adjust && tools.detectDo);
    bool refused = false;
    // detectDo runs its dialog modally, so the script is queued to run inside that dialog's event
    // loop.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<CDoDetectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // 8 + 2 * 56 + 2 lies two octaves above note 24, on the key of note 48.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(8 + 2 * 56 + 2, 36 + 45));  // C3, note 48
        // reject is refused while the note plays; refused records that the dialog stayed visible.
        d->reject();  // refused while the note plays
        refused = d->isVisible();
        ASSERT_TRUE(RunPlayerUntil([&] { return d->Bench().IsIdle(); }));
        // OK once idle, so detectDo returns the chosen 48.
        Click(*d, 1);
    });
    EXPECT_EQ(tools.detectDo(nullptr), std::optional<int>(48));
    EXPECT_TRUE(refused);
    // The settings dialog is rejected at once, so adjust returns false.
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<CVoiceRecogDlg*>(QApplication::activeModalWidget())) d->reject();
    });
    EXPECT_FALSE(tools.adjust(nullptr));
}

}  // namespace
