// The humming tool's window offscreen, driven through its tool bar commands with a WAVE file as
// the microphone, the null wave output and the player on the manual clock playing into the
// recording MIDI device: count-down, accompaniment and recording together, plain recording,
// stop, play back, marks in the wave, octave shifts, transposition to a stored C, keys, clicks
// and palette messages, and the transfer into a score view as one undo step. A melody sung by
// FluidSynth ends as the MIDI file's notes in the song part; the window is saved as a picture.
#include "composer/frame/frame_services.h"
#include "composer/frame/line_clipboard.h"
#include "composer/frame/private_messages.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_edit_view.h"
#include "composer/editor/score_palettes.h"
#include "composer/editor/note_placement.h"
#include "composer/voice/rukamo.h"
#include "composer/voice/strip_indicator_wnd.h"
#include "composer/voice/tests/pixel_count.h"
#include "composer/voice/tests/rukamo_test_support.h"
#include "platform/events/events.h"
#include "platform/profile/profile.h"
#include "platform/testing/folder_by_text.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

using namespace qor;
using namespace rukamo_test;
using platform::audio::ManualClock;
using platform::ui::Rgb;
using voice_test::Build;
using voice_test::CountPixels;
using voice_test::CanSingMelody;
using voice_test::SingMelody;
using voice_test::SungNote;
namespace colors = platform::ui::colors;

namespace {

// Periods, in samples at 22050 Hz, of the square waves that Build writes; for example 22050 / 50
// gives 441 Hz, which the tool writes as note 69.
constexpr std::uint32_t kC4 = 84, kD4 = 75, kE4 = 67, kG4 = 56, kA4 = 50;  // square-wave periods
// Sample counts at the same 22050 Hz rate, so the lengths given to Build and the ManualClock
// advances read as seconds.
constexpr std::uint32_t kHalfSecond = 11025;
constexpr std::uint32_t kSecond = 22050;

// The main frame as the window sees it: flags, clipboard, the player, the palettes.
class FakeFrame final : public FrameServices, public ScorePalettes, public NotePaletteChoice, public PlayerHost {
public:
    // The player's device factory hands each opened MIDI device a RecordingMidiOut that writes
    // into the shared capture, so the tests read note-ons stamped with the manual timer's time.
    explicit FakeFrame(platform::timer::PeriodicTimer& timer, std::shared_ptr<platform::midi::MidiCapture> capture)
        : capture_(std::move(capture)),
          player_(*this, timer, std::make_shared<platform::events::QueuePoster>(),
                  [this](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                      // capture_ is read when a device opens, not when the lambda is built.
                      // Because capture_ is declared before player_, it is already set when the
                      // player is constructed.
                      return std::make_unique<platform::midi::RecordingMidiOut>(capture_);
                  }) {
        player_.Settings().interrupt = 0;
    }

    // FrameServices.
    bool IsScoreWindowActive() const override { return true; }
    bool IsActiveView(const ScoreViewBase*) const override { return true; }
    // The Insert key in the client area flips this flag through ToggleInsertMode; the keys test
    // checks insertMode right after that click.
    bool GetInsertMode() const override { return insertMode; }
    void ToggleInsertMode() override { insertMode = !insertMode; }
    // Caret and anchor reports from the views are dropped, since no test reads them.
    void SetCaretLine(int) override {}
    void SetCaretBar(int) override {}
    void SetAnchorLineText(std::string_view) override {}
    void SetAnchorBarText(std::string_view) override {}
    Player& GetPlayer() override { return player_; }
    bool IsPlayerIdle() const override { return player_.IsPlayerIdle(); }
    void PlayFromEditor() override { player_.PlayFromEditor(); }
    LineClipboard& Clipboard() override { return clipboard; }
    void ShowPalettes() override {}
    // Only while this is true is the singer's stored C mapped onto the song's key; the
    // transposition test switches it on before recording.
    bool IsAutoTranspose() const override { return autoTranspose; }
    // Both conditions must hold, so setting playCopiedRange without copied lines still plays the
    // result alone.
    bool IsPlayCopiedRange() const override { return playCopiedRange && !clipboard.Empty(); }
    bool IsHummingSource(const CQorDoc&) const override { return false; }
    void SetKeySignatureAll(std::uint16_t) override {}
    void SetTimeSignatureAll(std::uint16_t) override {}

    // ScorePalettes: what the palettes were last shown.
    void SyncNotePalette(LineRecord line) override { noteLine = line; }
    // A null line is recorded as an empty LineRecord. atEnd is kept as given; the keys test
    // expects 1 when the caret stands after the last line.
    void ShowLineInEffectPalette(SongSettings, const LineRecord* line, int atEnd) override {
        effectLine = line ? *line : LineRecord{};
        effectAtEnd = atEnd;
    }
    void ShowLineInZoomPalette(SongSettings, const LineRecord*, int column, int) override { zoomColumn = column; }
    void ShowLineInKeyboardPalette(LineRecord line) override { keyboardLine = line; }

    // NotePaletteChoice.
    int GetNoteKind() const override { return paletteKind; }
    int GetDots() const override { return paletteDots; }
    int GetAccidental() const override { return 0; }
    bool IsMonitorOn() const override { return false; }

    // PlayerHost.
    void ShowMessage(std::string_view text) override { playerMessages.emplace_back(text); }

    LineClipboard clipboard;
    bool insertMode = true;
    bool autoTranspose = false;
    bool playCopiedRange = false;
    int paletteKind = kQuarterNote;
    int paletteDots = 0;
    LineRecord noteLine{}, effectLine{}, keyboardLine{};
    // Stays -1 until the effect palette is first shown a line.
    int effectAtEnd = -1;
    int zoomColumn = -1;
    std::vector<std::string> playerMessages;

private:
    std::shared_ptr<platform::midi::MidiCapture> capture_;
    Player player_;
};

// Runs Qt's events until `done` or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
    // Polls in real time, unlike RunPlayerUntil, and handles up to 10 ms of Qt events per pass. It
    // returns false once `ms` wall-clock milliseconds have passed without `done`.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class QorRukamoWindow : public ::testing::Test {
protected:
    QorRukamoWindow() {
        // An unpaced null output lets a preview run to its end as fast as events are handled,
        // without waiting for real audio time.
        platform::audio::setOutputOverride(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
        host.resize(900, 400);
        // The window is a tool window under `host`. With a client width of 800 pixels, the wave's
        // right edge is column 799, which the first test checks.
        EXPECT_TRUE(window.CreateToolWindow(&host));
        window.move(0, 0);
        window.resize(window.SizeForClient(800));
        host.show();
    }
    ~QorRukamoWindow() override {
        // Closes the session first, so no device or player still uses the window's buffers when
        // the members are destroyed; the audio overrides are then cleared so they don't carry into
        // the next test.
        window.CloseSession();
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }

    // With a clock, the WAVE file feeds the input only as the clock is advanced; without one, the
    // whole file arrives as fast as it is read, so a recording ends by itself at the file's end.
    void Microphone(const std::vector<std::int16_t>& samples, std::shared_ptr<ManualClock> clock = {}) {
        const auto wav = WriteWave(dir / "mic.wav", samples);
        platform::audio::setInputOverride(
            clock ? platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Manual, clock)
                  : platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }

    // The frame switching the tool on for a song of `settings`.
    void SwitchOn(SongSettings settings = DefaultSongSettings()) {
        // Opens the session, then gives the window the song's header with an empty note set, and
        // waits until the client area is actually shown before any test draws or clicks.
        window.OpenSession();
        ASSERT_TRUE(window.IsSessionReady());
        NoteSet none{};
        NoteSetClear(none);
        window.SetSongHeader(settings, none);
        window.show();
        ASSERT_TRUE(WaitUntil([&] { return window.ClientArea().isVisible(); }));
    }

    // A tool bar command as the command table runs it: only when its update enables it.
    bool Enabled(int id) {
        // Runs the command's update handler as the command table would; a command with no update
        // handler counts as greyed.
        platform::ui::CommandState s(id);
        const auto* update = window.Commands().updateHandler(id);
        if (!update) return false;
        (*update)(s);
        return s.enabled();
    }
    void Run(int id) {
        // Asserting the enabled state first means a test can never run a command the user could
        // not click.
        ASSERT_TRUE(Enabled(id)) << "command " << id << " is greyed";
        const auto* handler = window.Commands().commandHandler(id);
        ASSERT_NE(handler, nullptr) << id;
        (*handler)(id);
    }

    // Moves the player's clock on 1 ms at a time, with Qt's events in between, until `done`.
    bool RunPlayerUntil(const std::function<bool()>& done, long limitMs = 30000) {
        // Each pass handles events before checking `done`, so messages caused by the previous
        // millisecond are seen. The limit is in player milliseconds, 30000 by default.
        for (long t = 0; t < limitMs; ++t) {
            QCoreApplication::processEvents();
            if (done()) return true;
            timer.advanceMs(1);
        }
        return false;
    }

    const platform::ui::Bitmap& Picture() { return window.ClientArea().image(); }

    // Black pixels in the staff area of result line `line`'s column.
    int BlackInColumn(int line) {
        const int x = window.GetFirstLineX() + line * 30;
        return CountPixels(Picture(), {x, CRukamo::kNotationTop, x + 30, CRukamo::kClientHeight}, colors::black);
    }

    void RecordAlone(const std::vector<std::int16_t>& samples) {
        Microphone(samples);
        // Starts a recording without accompaniment; with the unpaced microphone it ends at the
        // file's end, and the tool then returns to idle once transcription is done.
        Run(706);
        ASSERT_TRUE(WaitUntil([&] { return window.GetState() == kRukamoIdle; }));
    }

    // Any dialog the window opens fails the test with its message.
    platform::ui::ScriptedDialogs dialogs{[](const std::string& m) { ADD_FAILURE() << m; }};
    testsupport::TempDir dir;
    // The stored C is written into this per-test profile, so no test sees another's value.
    std::filesystem::path ini = dir / "qor.ini";
    platform::timer::ManualTimer timer;
    // Note-ons are timed by the manual timer, so their times are in the player's milliseconds.
    std::shared_ptr<platform::midi::MidiCapture> capture =
        std::make_shared<platform::midi::MidiCapture>([this] { return timer.sinceEpoch(); });
    FakeFrame frame{timer, capture};
    QWidget host;
    CRukamo window{frame, ini};
};

}  // namespace

TEST_F(QorRukamoWindow, CountdownAccompanimentAndRecordingShowTheWaveAndTheNotation) {
    EXPECT_EQ(window.windowTitle(), "ルカモ－採譜データ");
    EXPECT_EQ(window.ClientArea().height(), CRukamo::kClientHeight);
    const std::vector<LineRecord> copied = {Line(kQuarterNote, {60}), Line(kBarLine), Line(kQuarterNote, {64}),
                                            Line(kQuarterNote, {67})};
    // Four lines are copied, including a bar line; only the three notes are played as the
    // accompaniment.
    ASSERT_TRUE(frame.clipboard.SetClipboardLines(4, copied.data(), DefaultSongSettings()));
    auto clock = std::make_shared<ManualClock>();
    // Half a second of silence, then 3 s of A, fed only as the clock advances.
    Microphone(Build({{kHalfSecond}, {3 * kSecond, kA4}}), clock);
    SwitchOn();
    EXPECT_FALSE(Enabled(705));
    EXPECT_FALSE(Enabled(711));

    // Starts the count-down; the indicator shows picture 3 at once, and only stopping (705) is
    // enabled.
    Run(704);
    EXPECT_EQ(window.GetState(), kRukamoCountdown);
    ASSERT_NE(window.Indicator(), nullptr);
    EXPECT_TRUE(window.Indicator()->isVisible());
    EXPECT_EQ(window.Indicator()->ShownPicture(), 3);
    EXPECT_TRUE(Enabled(705));
    EXPECT_FALSE(Enabled(706));
    // One picture a second: 2, 1, then the recording lamp as accompaniment and input start.
    ASSERT_TRUE(WaitUntil([&] { return window.Indicator()->ShownPicture() == 2; }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return window.GetState() == kRukamoRecordingWithAccomp; }, 5000));
    EXPECT_EQ(window.Indicator()->ShownPicture(), 0);
    EXPECT_TRUE(window.Indicator()->isVisible());

    // One second reaches the recording: half silence, half A. The accompaniment's 1.5 s then end
    // first, which stops the input.
    clock->advance(kSecond);
    ASSERT_TRUE(RunPlayerUntil([&] { return window.GetState() == kRukamoIdle; }));
    EXPECT_FALSE(window.Indicator()->isVisible());
    // At the default tempo, the half second of silence becomes a quarter rest, and A becomes note
    // 69.
    EXPECT_EQ(WrittenLines(std::span(window.ResultLines(), static_cast<std::size_t>(window.ResultCount()))),
              (std::vector<Written>{{kQuarterRest, 0}, {kQuarterNote, 69}}));

    // The wave: silence for the first half, then A's swings; the notation: a rest and a note.
    const WaveRect wave = window.GetWaveRect();
    EXPECT_EQ(wave.right, 799);
    EXPECT_EQ(wave.bottom, 133);
    const int mid = wave.bottom / 2;
    // One second of samples spread over about 800 columns puts the silence in roughly the first
    // 400. The bands stay 10 columns clear of that edge, and only swings reach rows 8 to 12 above
    // the middle.
    EXPECT_EQ(CountPixels(Picture(), {wave.left, mid - 12, wave.left + 390, mid - 8}, colors::green), 0);
    EXPECT_GT(CountPixels(Picture(), {wave.left + 410, mid - 12, wave.right, mid - 8}, colors::green), 1000);
    EXPECT_GT(BlackInColumn(0), 20);
    EXPECT_GT(BlackInColumn(1), 20);
    // Column 3 stays blank.
    EXPECT_EQ(BlackInColumn(3), 0) << "nothing after the end mark";

    // Played back with the copied range: result on channel 1, accompaniment on channel 2.
    capture->clear();
    frame.playCopiedRange = true;
    // t0 is taken before playing, so the expected times are relative to the start of playback.
    const long t0 = static_cast<long>(timer.sinceEpoch().count() / 1'000'000);
    Run(711);
    EXPECT_EQ(window.GetState(), kRukamoPlayingResult);
    EXPECT_TRUE(Enabled(712));
    ASSERT_TRUE(RunPlayerUntil([&] { return window.GetState() == kRukamoIdle; }));
    std::vector<NoteEvent> ons;
    for (const auto& m : capture->messages())
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
            ons.push_back({static_cast<long>(m.time.count() / 1'000'000) - t0, m.bytes[0], m.bytes[1]});
    // The result is on channel 1 (0x90), starting with its 500 ms rest, and the accompaniment is
    // on channel 2 (0x91), both from t0.
    EXPECT_EQ(ons, (std::vector<NoteEvent>{{0, 0x91, 60}, {500, 0x90, 69}, {500, 0x91, 64}, {1000, 0x91, 67}}));
}

TEST_F(QorRukamoWindow, PlainRecordingStopOctavesAndTranspositionToTheStoredDo) {
    // Stores 62 (D) as the singer's C in the profile the window reads.
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kUserDoSection, kUserDoKey, 62));
    SongSettings inG = DefaultSongSettings();
    inG.keySignature = 1;
    auto clock = std::make_shared<ManualClock>();
    // D and E for 0.4 s each with 0.1 s gaps, then 5 s of silence, so the recording is still
    // running when 705 stops it.
    Microphone(Build({{8820, kD4}, {2205}, {8820, kE4}, {2205}, {5 * kSecond}}), clock);
    frame.autoTranspose = true;
    SwitchOn(inG);
    EXPECT_FALSE(Enabled(704)) << "no copied lines";
    Run(706);
    EXPECT_EQ(window.GetState(), kRukamoRecording);
    clock->advance(kSecond);
    // Stop leaves the state unchanged until the input returns its buffer, hence the wait for idle.
    Run(705);
    ASSERT_TRUE(WaitUntil([&] { return window.GetState() == kRukamoIdle; }));
    // The singer's D is the song's G.
    EXPECT_EQ(WrittenLines(std::span(window.ResultLines(), static_cast<std::size_t>(window.ResultCount()))),
              (std::vector<Written>{{kQuarterNote, 67}, {kQuarterNote, 69}}));
    EXPECT_TRUE(Enabled(713));

    Run(709);
    // Octave down: 67 - 12 = 55.
    EXPECT_EQ(NotesOf(window.ResultLines()[0]), std::vector<int>{55});
    Run(710);
    Run(710);
    // Two octaves up from 57 gives 81.
    EXPECT_EQ(NotesOf(window.ResultLines()[1]), std::vector<int>{81});
    // A third octave up leaves the notes at 91 and 93.
    Run(710);
    EXPECT_FALSE(Enabled(710)) << "93 cannot go up another octave";
    EXPECT_TRUE(Enabled(709));
}

TEST_F(QorRukamoWindow, KeysClicksAndPaletteMessagesEditTheResult) {
    SwitchOn();
    auto& area = window.ClientArea();
    area.setFocus();
    // The caret blinks only while the client area has focus, so the test waits for it before
    // sending keys.
    ASSERT_TRUE(WaitUntil([&] { return window.IsCaretShown(); }));
    // The messages read the note palette when they arrive.
    frame.paletteDots = 1;
    platform::events::post(&window, WM_PALETTE_REST, kEighthRest);
    QCoreApplication::processEvents();
    frame.paletteDots = 0;
    // The list ends at -1, so the 0 after it is never read; the line is written with the lower of
    // the two notes first.
    const int chord[4] = {67, 60, -1, 0};
    frame.paletteKind = kHalfNote;
    // The chord is passed by pointer, so the array must outlive the message; processEvents handles
    // it while the array is still in scope.
    platform::events::post(&window, WM_PALETTE_CHORD, 0, reinterpret_cast<std::intptr_t>(chord));
    QCoreApplication::processEvents();
    QTest::keyClick(&area, Qt::Key_Tab);
    const LineRecord key = Line(kSixteenthNote, {72});
    platform::events::post(&window, WM_PALETTE_KEY, 0, reinterpret_cast<std::intptr_t>(&key));
    QCoreApplication::processEvents();
    EXPECT_EQ(WrittenLines(std::span(window.ResultLines(), static_cast<std::size_t>(window.ResultCount()))),
              (std::vector<Written>{{kEighthRest | kDotted, 0}, {kHalfNote, 60}, {kBarLine, 0}, {kSixteenthNote, 72}}));
    // After Tab and the key line, the caret stands past the fourth line, and the effect palette is
    // told it is at the end.
    EXPECT_EQ(window.Tool().Result().Caret(), 4);
    EXPECT_EQ(frame.effectAtEnd, 1);

    // A click 20 pixels into column 0 takes line 1; 15 pixels into column 1 takes line 1 too.
    const int first = window.GetFirstLineX();
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(first + 20, 200));
    EXPECT_EQ(window.Tool().Result().Caret(), 1);
    EXPECT_EQ(NotesOf(frame.noteLine), (std::vector<int>{60, 67}));
    EXPECT_EQ(frame.keyboardLine.notes.count, 0) << "in insert mode the keyboard palette shows no notes";
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(first + 45, 200));
    EXPECT_EQ(window.Tool().Result().Caret(), 1);
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(first - 3, 200));  // left of the first line
    EXPECT_EQ(window.Tool().Result().Caret(), 1);

    platform::events::post(&window, WM_PALETTE_NOTE, kQuarterNote);
    platform::events::post(&window, WM_PALETTE_DOTS, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ResultLines()[1].kindDots, kQuarterNote | kDoubleDotted);

    QTest::keyClick(&area, Qt::Key_Insert);  // overwrite
    EXPECT_FALSE(frame.insertMode);
    // In overwrite mode the keyboard palette shows the caret line's notes.
    EXPECT_EQ(NotesOf(frame.keyboardLine), (std::vector<int>{60, 67}));
    QTest::keyClick(&area, Qt::Key_Right);
    QTest::keyClick(&area, Qt::Key_Tab);  // over the bar line: stays a bar line, caret on
    EXPECT_EQ(window.Tool().Result().Caret(), 3);
    // Backspace removes the bar line before the caret, moving the caret to 2; Delete then removes
    // the sixteenth at the caret.
    QTest::keyClick(&area, Qt::Key_Backspace);
    QTest::keyClick(&area, Qt::Key_Delete);
    EXPECT_EQ(WrittenLines(std::span(window.ResultLines(), static_cast<std::size_t>(window.ResultCount()))),
              (std::vector<Written>{{kEighthRest | kDotted, 0}, {kQuarterNote | kDoubleDotted, 60}}));
    EXPECT_EQ(window.Tool().Result().Caret(), 2);
    // Three Left presses from 2 stop at 0 rather than going below it.
    QTest::keyClick(&area, Qt::Key_Left);
    QTest::keyClick(&area, Qt::Key_Left);
    QTest::keyClick(&area, Qt::Key_Left);
    EXPECT_EQ(window.Tool().Result().Caret(), 0);

    // The scroll bar moves the notation by whole lines.
    EXPECT_GT(BlackInColumn(1), 20);
    // One scroll step shifts the notation left by one 30-pixel column.
    window.HorizontalScrollBar().setValue(1);
    EXPECT_EQ(window.Tool().Result().Scroll(), 1);
    EXPECT_EQ(window.GetFirstLineX(), first - 30);
}

TEST_F(QorRukamoWindow, ClicksInTheWaveSetMarksThatPlayAndCanBeTakenBack) {
    SwitchOn();
    // C runs straight into G with no gap, so the first transcription gives a single note.
    RecordAlone(Build({{kSecond, kC4}, {kSecond, kG4}}));
    ASSERT_EQ(window.ResultCount(), 1) << "one sound that changes pitch";
    const auto before = Picture();
    // A click in the wave sets a mark at that column and starts a preview of the recording up to
    // it.
    QTest::mouseClick(&window.ClientArea(), Qt::LeftButton, {}, QPoint(400, 30));
    EXPECT_EQ(window.MarkCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return window.GetState() == kRukamoIdle; })) << "the preview ends";
    // The mark inverts its column over the wave's height.
    int changed = 0;
    // The mark is drawn by inverting the column, so each of the 133 wave rows must differ from the
    // earlier picture.
    for (int y = 0; y < 133; ++y) changed += Picture().pixel(400, y) != before.pixel(400, y);
    EXPECT_EQ(changed, 133);
    EXPECT_TRUE(Enabled(703));
    // Transcribes again with the mark in place, which splits the sound at the mark.
    Run(702);  // transcribed again with the mark: two notes
    EXPECT_EQ(WrittenLines(std::span(window.ResultLines(), static_cast<std::size_t>(window.ResultCount()))),
              (std::vector<Written>{{kHalfNote, 60}, {kHalfNote, 67}}));
    Run(703);
    EXPECT_EQ(window.MarkCount(), 0);
    // Taking the mark back inverts the column again, which restores every pixel.
    for (int y = 0; y < 133; ++y) ASSERT_EQ(Picture().pixel(400, y), before.pixel(400, y)) << y;
    EXPECT_FALSE(Enabled(703));
}

// The frame's transfer: the score view inserts the result at its anchor as one undo step.
TEST_F(QorRukamoWindow, TheResultGoesIntoTheScoreAsOneUndoStep) {
    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    const std::vector<LineRecord> song = {Line(kQuarterNote, {72}), Line(kBarLine), Line(kHalfNote, {74})};
    ASSERT_TRUE(doc.InsertLines(0, song.data(), 3));
    ScoreEditView view(doc, frame);
    view.resize(800, 300);
    view.OnInitialUpdate();
    view.SetAnchor({0, 2});

    SwitchOn(doc.GetSettings());
    RecordAlone(Build({{kHalfSecond, kC4}, {2205}, {kHalfSecond, kE4}, {2205}}));
    ASSERT_EQ(window.ResultCount(), 2);
    ASSERT_TRUE(Enabled(713));
    // The score view takes the result lines directly from the window.
    EXPECT_EQ(view.InsertTranscribedLines(window.ResultLines(), window.ResultCount()), score::TranscribedResult::Inserted);
    std::vector<Written> lines;
    for (int i = 0; i < doc.GetLineCount(); ++i) {
        const LineRecord l = doc.GetLine(i);
        lines.push_back({l.kindDots, NotesOf(l).empty() ? 0 : NotesOf(l).front()});
    }
    EXPECT_EQ(lines, (std::vector<Written>{{kQuarterNote, 72}, {kBarLine, 0}, {kQuarterNote, 60}, {kQuarterNote, 64},
                                           {kHalfNote, 74}}));
    // The whole insertion is a single entry in the undo ring, so one Undo restores the original
    // three lines.
    ASSERT_EQ(view.UndoRing().Count(), 1);
    EXPECT_EQ(view.UndoRing().Newest()->kind, 7);
    view.Undo();
    ASSERT_EQ(doc.GetLineCount(), 3);
    EXPECT_EQ(NotesOf(doc.GetLine(2)), std::vector<int>{74});
    window.CloseSession();
}

// A melody written with mido and sung by FluidSynth, recorded through the window and handed to
// the score view: the song part holds the MIDI file's notes. With RUKAMO_SCREENSHOT set to a
// path the window is saved there as a picture for a look.
TEST_F(QorRukamoWindow, AMelodySungByFluidSynthEndsAsTheFilesNotesInTheSongPart) {
    // Skips rather than fails when the tools needed to write and sing the melody are missing.
    if (!CanSingMelody()) GTEST_SKIP() << "needs fluidsynth, timgm6mb-soundfont, sox and python3-mido";
    const auto wav = dir / "microphone.wav";
    const auto melody = SingMelody(dir.path(), wav);
    ASSERT_TRUE(melody.has_value()) << melody.error();
    std::vector<int> truth;
    for (const SungNote& n : *melody) truth.push_back(n.note);
    // The sung melody has 13 notes, each expected back as one single-note line.
    ASSERT_EQ(truth.size(), 13u);
    // Unpaced, so the recording ends by itself when the sung file ends.
    platform::audio::setInputOverride(platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));

    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    SongSettings settings = doc.GetSettings();
    settings.keySignature = 0;
    settings.timeSignature = 5;  // 4/4
    doc.SetSettings(settings);
    ScoreEditView view(doc, frame);
    view.resize(800, 300);
    view.OnInitialUpdate();

    SwitchOn(doc.GetSettings());
    Run(706);
    ASSERT_TRUE(WaitUntil([&] { return window.GetState() == kRukamoIdle; }));
    std::vector<int> sung;
    // Each result line's first note is compared with the MIDI file's note in order.
    for (int i = 0; i < window.ResultCount(); ++i) sung.push_back(NotesOf(window.ResultLines()[i]).front());
    EXPECT_EQ(sung, truth);
    for (int i = 0; i < window.ResultCount(); ++i) EXPECT_GT(BlackInColumn(i), 20) << "line " << i;

    window.ClientArea().setFocus();
    QCoreApplication::processEvents();
    const char* shot = std::getenv("RUKAMO_SCREENSHOT");
    const testsupport::FolderByText folder(dir.path());
    // Without RUKAMO_SCREENSHOT, the picture is saved inside the temporary directory.
    EXPECT_TRUE(window.grab().save(shot ? QString::fromLocal8Bit(shot) : folder / "rukamo.png"));
    if (shot) std::cout << "the window after the transcription: " << shot << "\n";

    ASSERT_EQ(view.InsertTranscribedLines(window.ResultLines(), window.ResultCount()), score::TranscribedResult::Inserted);
    // The empty document ends up with exactly the sung lines, one song line per note.
    ASSERT_EQ(doc.GetLineCount(), static_cast<int>(truth.size()));
    for (int i = 0; i < doc.GetLineCount(); ++i)
        EXPECT_EQ(NotesOf(doc.GetLine(i)), std::vector<int>{truth[static_cast<std::size_t>(i)]}) << "song line " << i;
    window.CloseSession();
}
