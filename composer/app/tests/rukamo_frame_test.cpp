// The humming tool in the composer's main frame: switched on for the active score window,
// recording from a WAVE file, its result handed to the score view as one undo step, the
// question before a result is lost, and switching off while it records.
#include "composer/frame/humming_window.h"
#include "composer/app/effect_palette_wnd.h"
#include "composer/app/keyboard_keys.h"
#include "composer/app/keyboard_palette_wnd.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/app/zoom_edit_palette_wnd.h"
#include "composer/app/tests/python_ini.h"
#include "composer/voice/voice_params.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/effect_palette_display.h"
#include "composer/editor/score_edit_view.h"
#include "composer/voice/rukamo.h"
#include "composer/voice/voice_dialogs.h"
#include "composer/voice/tests/rukamo_test_support.h"
#include "platform/ui/bitmap_tool_button.h"
#include "platform/ui/canvas_widget.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testing;
using rukamo_test::Written;
using rukamo_test::WriteWave;
using voice_test::Build;

namespace {

// Each Build entry pairs a length in samples with one of these values, and an entry with a length
// alone adds no note: four entries with kC4 then kE4 give two results, which the first test finds
// in the song as notes 60 and 64.
constexpr std::uint32_t kC4 = 84, kE4 = 67, kA4 = 50;

// The constructor only fills options, so each test must call start() itself, and the frame it
// builds gets a score edit view and this CRukamo humming window.
class QorRukamoInFrame : public AppTest {
protected:
    QorRukamoInFrame() {
        options.viewFactory = MakeScoreEditView;
        // The frame builds the humming window through this factory and passes the ini path it
        // uses, so the tool reads and stores its values in that file.
        options.tools.makeHummingWindow = [](FrameServices& frame, const std::filesystem::path& ini) -> HummingWindow* {
            return new CRukamo(frame, ini);
        };
        // Handing a result over counts as done only when the view is a ScoreEditView and it
        // reports Inserted; any other view or outcome returns false.
        options.tools.insertTranscribedLines = [](ScoreViewBase& view, const LineRecord* lines, int n) {
            auto* edit = dynamic_cast<ScoreEditView*>(&view);
            return edit && edit->InsertTranscribedLines(lines, n) == score::TranscribedResult::Inserted;
        };
        // Playback goes to a null target without pacing, so sounds the tests start make no noise
        // and do not wait in real time.
        platform::audio::setOutputOverride(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
    }
    // The app goes first, so nothing of the program still holds a device when the overrides are
    // cleared and the next test starts from the defaults.
    ~QorRukamoInFrame() override {
        app.reset();
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }

    // Writes the samples as mic.wav in the test's folder and makes that file the input device.
    // With a clock, the file is read only as far as the clock is advanced; without one, it is read
    // at once and a recording ends as soon as the file does.
    void Microphone(const std::vector<std::int16_t>& samples, std::shared_ptr<platform::audio::ManualClock> clock = {}) {
        const auto wav = WriteWave(folder.path() / "mic.wav", samples);
        platform::audio::setInputOverride(
            clock ? platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Manual, clock)
                  : platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }

    // The dereference holds only after start(), while Humming() returns the window the factory
    // above made.
    CRukamo& Rukamo() { return *dynamic_cast<CRukamo*>(frame().Humming()); }
    // The song each test opened first; every test here opens exactly one.
    CQorDoc& Document() { return *docs().Documents().front(); }

    // Each song line as its kind and dots with its first note, or 0 for a line without notes, so
    // one comparison checks order, length and pitch together.
    std::vector<Written> SongLines() {
        std::vector<Written> out;
        for (int i = 0; i < Document().GetLineCount(); ++i) {
            const LineRecord l = Document().GetLine(i);
            const auto notes = rukamo_test::NotesOf(l);
            out.push_back({l.kindDots, notes.empty() ? 0 : notes.front()});
        }
        return out;
    }

    // A result of two notes with palette window `command` switched on.
    void ResultWithPaletteOn(int command) {
        // The palette is switched on before humming mode, so it is already showing when the result
        // arrives.
        start();
        ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
        ASSERT_TRUE(frame().Commands().execute(command));
        ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
        ASSERT_TRUE(frame().IsHummingMode());
        Microphone(Build({{11025, kC4}, {2205}, {11025, kE4}, {2205}}));
        Record();
        ASSERT_EQ(Rukamo().ResultCount(), 2);
    }
    // The palette's OK adds its line to the result; the song part is left alone.
    void OkIntoTheResult(CLinePaletteWnd& palette) {
        // Taken before the click, so an OK that went into the song would show up as a changed
        // count.
        const int songLines = Document().GetLineCount();
        QTest::mouseClick(palette.OkButton(), Qt::LeftButton, {}, QPoint(20, 7));
        // The click is handled through events, so the test pumps until the result grows from two
        // lines to three.
        ASSERT_TRUE(pumpUntil([this] { return Rukamo().ResultCount() == 3; }));
        EXPECT_EQ(Document().GetLineCount(), songLines);
    }

    // Records the microphone alone through the tool bar.
    void Record() {
        // 706 must be enabled before it runs; the wait of up to 30000 ms ends when the tool is
        // idle again, which an unpaced file reaches once it runs out.
        ASSERT_TRUE(enabled(706));
        ASSERT_TRUE(frame().Commands().execute(706));
        ASSERT_TRUE(pumpUntil([&] { return Rukamo().GetState() == kRukamoIdle; }, 30000));
    }
};

}  // namespace

TEST_F(QorRukamoInFrame, TheResultGoesIntoTheScoreAsOneUndoStep) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));  // three sixteenths, C C# D
    ASSERT_NE(frame().Humming(), nullptr);
    EXPECT_FALSE(frame().HummingToolBar()->isVisible());
    ASSERT_TRUE(enabled(cmd::kHumming));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    ASSERT_TRUE(frame().IsHummingMode());
    EXPECT_EQ(checked(cmd::kHumming), 1);
    EXPECT_TRUE(frame().HummingToolBar()->isVisible());
    EXPECT_TRUE(Rukamo().isVisible());
    EXPECT_EQ(Rukamo().FrameWindow()->windowTitle(), "ルカモ－採譜データ");
    EXPECT_EQ(Rukamo().ClientArea().height(), CRukamo::kClientHeight);
    // The humming window sits at the top left of the MDI area.
    EXPECT_EQ(Rukamo().FrameWindow()->pos(), QPoint(0, 0));
    EXPECT_FALSE(enabled(cmd::kPlay)) << "no song play in humming mode";
    EXPECT_FALSE(enabled(713)) << "nothing to hand over yet";
    EXPECT_FALSE(enabled(704)) << "the clipboard is empty";

    // Two tones with short gaps between them, so two notes are expected below.
    Microphone(Build({{11025, kC4}, {2205}, {11025, kE4}, {2205}}));
    Record();
    ASSERT_EQ(Rukamo().ResultCount(), 2);
    ASSERT_TRUE(enabled(713));
    ASSERT_TRUE(frame().Commands().execute(713));  // never asks
    EXPECT_FALSE(frame().IsHummingMode());
    EXPECT_FALSE(Rukamo().isVisible());
    EXPECT_FALSE(frame().HummingToolBar()->isVisible());
    // In at the anchor (the start of the part), before the song's own lines.
    EXPECT_EQ(SongLines(), (std::vector<Written>{{kQuarterNote, 60}, {kQuarterNote, 64}, {kSixteenthNote, 60},
                                                 {kSixteenthNote, 61}, {kSixteenthNote, 62}}));
    // Both inserted lines go with one undo, leaving only the song's three sixteenths.
    ASSERT_TRUE(enabled(cmd::kEditUndo));
    ASSERT_TRUE(frame().Commands().execute(cmd::kEditUndo));
    EXPECT_EQ(SongLines(), (std::vector<Written>{{kSixteenthNote, 60}, {kSixteenthNote, 61}, {kSixteenthNote, 62}}));
}

// With the tool on, the humming window is the active child; the menu bar once fell back to the
// frame's menus, which have no "ルカモ", and the tool could only be left from the tool bar.
TEST_F(QorRukamoInFrame, TheToolsMenuSwitchesTheToolOnAndOff) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    clickMenuItem(cmd::kHumming);
    ASSERT_TRUE(frame().IsHummingMode());
    // The menu bar follows the active child, so the menu can be clicked again only once the
    // humming window has become the current subwindow.
    ASSERT_TRUE(pumpUntil([&] { return frame().MdiArea().currentSubWindow() == Rukamo().FrameWindow(); }));
    EXPECT_EQ(checked(cmd::kHumming), 1);
    // A second click on the same item switches the tool off; with no result, no question is asked.
    clickMenuItem(cmd::kHumming);
    EXPECT_FALSE(frame().IsHummingMode());
    EXPECT_FALSE(Rukamo().isVisible());
    EXPECT_EQ(frame().ActiveScoreChild(), docs().FrameOf(Document())) << "the song window is active again";
}

TEST_F(QorRukamoInFrame, SwitchingOffAsksBeforeAResultIsLostAndTheFrameWaits) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    // One tone gives exactly one result.
    Microphone(Build({{11025, kA4}}));
    Record();
    ASSERT_EQ(Rukamo().ResultCount(), 1);
    // While a result exists the song is marked as the humming source; it is unmarked below once
    // the result is thrown away.
    EXPECT_TRUE(docs().IsHummingSource(Document()));

    // The answer is queued for the message the close attempt shows; close() must still refuse.
    dialogs.answerMessage(platform::ui::Answer::Ok, "ルカモを終わりにしてから");
    EXPECT_FALSE(frame().close()) << "the program does not end while the tool is on";

    // No keeps the tool on with its result, so the second execute below is what asks again.
    dialogs.answerMessage(platform::ui::Answer::No, "採譜データが失われまが、よろしいですか？");
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    EXPECT_TRUE(frame().IsHummingMode());
    EXPECT_EQ(dialogs.shown().back().message.defaultButton, 1) << "a stray Return threw the transcription away";
    // Yes throws the result away, and the tool switches off with the song's three lines untouched.
    dialogs.answerMessage(platform::ui::Answer::Yes, "採譜データが失われまが、よろしいですか？");
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    EXPECT_FALSE(frame().IsHummingMode());
    EXPECT_FALSE(docs().IsHummingSource(Document()));
    EXPECT_EQ(Document().GetLineCount(), 3) << "nothing handed over";
}

// The tool switched off while it records stops the recording before its buffer goes.
TEST_F(QorRukamoInFrame, SwitchingOffWhileRecordingStopsTheRecordingFirst) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    // With a manual clock the file is read only as far as it is advanced: 11025 of the 3 * 22050 =
    // 66150 samples, so the recording is still running when the state is checked.
    auto clock = std::make_shared<platform::audio::ManualClock>();
    Microphone(Build({{3 * 22050, kA4}}), clock);
    ASSERT_TRUE(frame().Commands().execute(706));
    clock->advance(11025);
    ASSERT_EQ(Rukamo().GetState(), kRukamoRecording);
    EXPECT_FALSE(enabled(cmd::kWaveDevice)) << "not while the humming window records";
    ASSERT_TRUE(enabled(cmd::kHumming));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));  // no result: no question
    EXPECT_FALSE(frame().IsHummingMode());
    EXPECT_EQ(Rukamo().GetState(), kRukamoIdle);
    // Switching off also released the recording session.
    EXPECT_FALSE(Rukamo().IsSessionReady());
    clock->advance(22050);  // a device still running would write into the freed buffer
    // The predicate is never true, so this only lets pending events run for 200 ms; the state must
    // still be idle afterwards.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(Rukamo().GetState(), kRukamoIdle);

    // On again, the tool records as before.
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    // A new microphone without pacing, so this recording ends by itself.
    Microphone(Build({{11025, kA4}}));
    Record();
    EXPECT_EQ(Rukamo().ResultCount(), 1);
}

TEST_F(QorRukamoInFrame, TheEffectPaletteFollowsTheHummingCaret) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    ASSERT_TRUE(frame().Commands().execute(cmd::kEffectPalette));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    ASSERT_TRUE(frame().IsHummingMode());
    Microphone(Build({{11025, kC4}, {2205}, {11025, kE4}, {2205}}));
    Record();
    ASSERT_EQ(Rukamo().ResultCount(), 2);
    // Reads the palette's note list, found by the object name that is kEffectNoteList's number; it
    // is empty if no such list exists.
    auto notes = [this] {
        QStringList out;
        auto* list = frame().EffectPalette().findChild<QListWidget*>(QString::number(kEffectNoteList));
        for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
        return out;
    };
    auto instrument = [this] { return frame().EffectPalette().findChild<QLabel*>(QString::number(kEffectLabelFirst))->text(); };
    // Three presses from the first result go past both results to the end entry, whose label is
    // checked next.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&Rukamo().ClientArea(), Qt::Key_Right);
    EXPECT_EQ(instrument(), QStringLiteral("データ終端"));
    // Going back, the palette shows the second result and then the first, with the first result's
    // instrument.
    QTest::keyClick(&Rukamo().ClientArea(), Qt::Key_Left);
    EXPECT_EQ(notes(), QStringList{QStringLiteral(" 64-E")});
    QTest::keyClick(&Rukamo().ClientArea(), Qt::Key_Left);
    EXPECT_EQ(notes(), QStringList{QStringLiteral(" 60-C")});
    EXPECT_EQ(instrument(), QStringLiteral("Acoustic Grand Piano"));
}

// Switched off with its result discarded, the tool left the effect palette showing its line
// over the song until the score's caret moved.
TEST_F(QorRukamoInFrame, TheEffectPaletteShowsTheSongAgainAfterADiscardedResult) {
    ResultWithPaletteOn(cmd::kEffectPalette);
    auto notes = [this] {
        QStringList out;
        auto* list = frame().EffectPalette().findChild<QListWidget*>(QString::number(kEffectNoteList));
        for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
        return out;
    };
    // One press moves to the second result, so the palette shows 64-E and not the song's first
    // line.
    QTest::keyClick(&Rukamo().ClientArea(), Qt::Key_Right);
    ASSERT_EQ(notes(), QStringList{QStringLiteral(" 64-E")});
    dialogs.answerMessage(platform::ui::Answer::Yes, "採譜データが失われまが、よろしいですか？");
    clickMenuItem(cmd::kHumming);
    ASSERT_FALSE(frame().IsHummingMode());
    // 60-C is the song's first sixteenth, where the score's caret stands.
    EXPECT_EQ(notes(), QStringList{QStringLiteral(" 60-C")}) << "the score's caret line";
}

TEST_F(QorRukamoInFrame, TheKeyboardPalettesOkGoesIntoTheHummingResult) {
    ResultWithPaletteOn(cmd::kKeyboardPalette);
    CKeyboardPaletteWnd& keys = frame().KeyboardPalette();
    // Clicked two pixels inside the mark of key 67, so the click lands on that key.
    const KeyMark g = KeyboardMarkAt(67);
    QTest::mouseClick(&keys, Qt::LeftButton, {}, QPoint(g.x + 2, g.y + 2));
    OkIntoTheResult(keys);
}

TEST_F(QorRukamoInFrame, TheEnlargedEditPalettesOkGoesIntoTheHummingResult) {
    ResultWithPaletteOn(cmd::kZoomPalette);
    CZoomEditPaletteWnd& zoom = frame().ZoomPalette();
    QTest::mouseClick(&zoom, Qt::LeftButton, {}, QPoint(40, 262 - 5 * 25));  // G4
    OkIntoTheResult(zoom);
}

// 700 and 701 stay greyed until their dialogs are given, run only while the humming window is
// idle, and what ends with OK is stored (701) or reloaded by the tool (700).
TEST_F(QorRukamoInFrame, TheVoiceDialogsRunOnlyWhileTheToolIsIdle) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    EXPECT_FALSE(enabled(700));
    EXPECT_FALSE(enabled(701));

    // The frame calls detectOwnDo for 701 and stores what it returns; nullopt is taken as Cancel
    // and stores nothing.
    std::optional<int> measured = 62;
    int detections = 0;
    frame().Tools().detectOwnDo = [&] {
        ++detections;
        return measured;
    };
    bool settingsOk = true;
    // Writes noise level 5000 into iniPath itself and then returns settingsOk; the tool reloads
    // the values only when this returns true.
    frame().Tools().voiceRecognitionSettings = [&] {
        auto profile = platform::profile::Profile::load(iniPath);
        EXPECT_TRUE(profile.has_value());
        VoiceParams params = DefaultVoiceParams();
        params.noiseLevel = 5000;
        EXPECT_TRUE(SaveVoiceParams(*profile, params).has_value());
        EXPECT_TRUE(profile->save(iniPath).has_value());
        return settingsOk;
    };
    ASSERT_TRUE(enabled(701));
    ASSERT_TRUE(frame().Commands().execute(701));
    // Read back by Python's configparser in CP932, so the value is checked as another reader sees
    // the file.
    EXPECT_EQ(ReadIniWithPython(iniPath, "User Data for Transpose", "User Data"), "62");
    measured = std::nullopt;  // Cancel stores nothing
    ASSERT_TRUE(frame().Commands().execute(701));
    EXPECT_EQ(ReadIniWithPython(iniPath, "User Data for Transpose", "User Data"), "62");
    // The cancelled run called the hook too.
    EXPECT_EQ(detections, 2);

    settingsOk = false;  // Cancel: the tool keeps what it had
    ASSERT_TRUE(enabled(700));
    ASSERT_TRUE(frame().Commands().execute(700));
    // The ini already holds 5000 here, yet the engine keeps the default, because the hook returned
    // false.
    EXPECT_EQ(Rukamo().Tool().Engine().GetVoiceParams().noiseLevel, DefaultVoiceParams().noiseLevel);
    settingsOk = true;
    ASSERT_TRUE(frame().Commands().execute(700));
    EXPECT_EQ(Rukamo().Tool().Engine().GetVoiceParams().noiseLevel, 5000);

    auto clock = std::make_shared<platform::audio::ManualClock>();
    // The same manual clock keeps a recording running, so both dialogs can be checked while they
    // are greyed.
    Microphone(Build({{3 * 22050, kA4}}), clock);
    ASSERT_TRUE(frame().Commands().execute(706));
    clock->advance(11025);
    ASSERT_EQ(Rukamo().GetState(), kRukamoRecording);
    EXPECT_FALSE(enabled(700)) << "not while the humming window records";
    EXPECT_FALSE(enabled(701));
    // 705 stops the recording; once the tool is idle again, 701 is enabled again.
    ASSERT_TRUE(frame().Commands().execute(705));
    ASSERT_TRUE(pumpUntil([&] { return Rukamo().GetState() == kRukamoIdle; }, 30000));
    EXPECT_TRUE(enabled(701));
}

// The program's own dialogs behind 701 and 700: a key clicked on the Do detection's keyboard is
// heard and stored by the frame; the settings' OK stores the values and the tool reloads them.
TEST_F(QorRukamoInFrame, TheProgramsVoiceDialogsStoreTheDoAndTheValues) {
    // The program's own dialogs show, in place of the hooks the other tests set.
    useProgramWindows();
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    ASSERT_TRUE(enabled(701));
    // The first function runs the command; the second acts on the modal dialog it opens.
    withModalDialog([&] { frame().Commands().execute(701); }, [&](QDialog& d) {
        auto* dialog = dynamic_cast<CDoDetectDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(8 + 3 * 56 + 4, 36 + 45));  // C4
        // Waits until the clicked note has finished before the dialog is closed with control 1.
        ASSERT_TRUE(pumpUntil([&] { return dialog->Bench().IsIdle(); }, 10000));
        clickControl(dialog, 1);
    });
    // 60 is the key clicked above.
    EXPECT_EQ(ReadIniWithPython(iniPath, "User Data for Transpose", "User Data"), "60");
    bool heard = false;
    // A note-on (0x90) for key 60 at velocity 64 must be among the MIDI messages the capture took.
    for (const auto& m : capture->messages()) heard = heard || m.bytes == std::vector<std::uint8_t>{0x90, 60, 64};
    EXPECT_TRUE(heard) << "the clicked key plays through the frame's player";

    ASSERT_TRUE(enabled(700));
    withModalDialog([&] { frame().Commands().execute(700); }, [&](QDialog& d) {
        auto* bar = d.findChild<QScrollBar*>(QStringLiteral("373"));
        ASSERT_NE(bar, nullptr);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);  // one line: 100 more
        clickControl(&d, 556);
    });
    // One line step of 100 raises the bar's starting value of 3000 to 3100, which both the file
    // and the reloaded engine hold.
    EXPECT_EQ(ReadIniWithPython(iniPath, "Voice Detect Parameters", "Noise Cut Level"), "3100");
    EXPECT_EQ(Rukamo().Tool().Engine().GetVoiceParams().noiseLevel, 3100);
}
