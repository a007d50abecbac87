// The mixer in the composer's main frame: drawn values at their pixels, real clicks and drags
// writing the player's track table, the close box, the number buttons, and project plays into
// the recording MIDI device that follow the mixer.
#include "composer/app/mixer.h"
#include "composer/app/qor_program.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/song_file.h"
#include "composer/frame/command_ids.h"
#include "platform/shell/help_window.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/qt_bridge.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdlib>
#include <set>

using namespace qor;
using namespace qor::testing;
using platform::ui::Rect;

namespace {

class QorMixer : public AppTest {
protected:
    QorMixer() { options.tools.makeMixer = ProgramOptions().tools.makeMixer; }
    ~QorMixer() override {
        if (app) frame().StopEverything();
    }

    CMixer& Mixer() { return *frame().findChild<CMixer*>(); }
    QWidget* Panel() { return &Mixer().Panel(); }
    const platform::ui::Bitmap& Image() { return Mixer().Panel().image(); }
    const TrackSlot& Slot(int i) { return frame().GetPlayerObject().Tracks()[static_cast<std::size_t>(i)]; }

    void Click(int x, int y) { QTest::mouseClick(Panel(), Qt::LeftButton, {}, QPoint(x, y)); }
    void ClickCentre(const Rect& r) { Click(r.left + r.width() / 2, r.top + r.height() / 2); }
    // Presses at `from` and moves to `to`; `release` ends the drag.
    void Drag(QPoint from, QPoint to, bool release = true) {
        QTest::mousePress(Panel(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Panel(), to);
        if (release) QTest::mouseRelease(Panel(), Qt::LeftButton, {}, to);
    }
    // The middle of a knob or fader knob, as drawn now.
    QPoint KnobMiddle(int track, MixerRow row) {
        const int v = Mixer().Desk().Value(track, row);
        const Rect r = row == kRowVolume ? MixerFaderKnobRect(track, v) : MixerKnobRect(track, row, v);
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }

    // `n` eighth notes at tempo 120 (a quarter of a second each) with the lines' own pan and
    // volume; a rhythm part plays note 36.
    fs::path Song(const std::string& name, int n, int pan, int volume, std::uint16_t kind = kMelodySong) {
        SongSettings settings = DefaultSongSettings();
        settings.kind = kind;
        std::vector<LineRecord> lines(static_cast<std::size_t>(n));
        for (LineRecord& l : lines) {
            InitLine(l, settings);
            l.kindDots = kEighthNote;
            l.tempo = 120;
            l.pan = static_cast<std::uint8_t>(pan);
            l.volume = static_cast<std::uint8_t>(volume);
            l.velocity = 120;
            NoteSetClear(l.notes);
            NoteSetAdd(kind == kRhythmSong ? 36 : 60, l.notes);
        }
        const fs::path path = folder.path() / name;
        EXPECT_TRUE(WriteSongFile(path, settings, lines));
        return path;
    }
    // Play with the mixer active, as the user does from the menu.
    void PlayThroughTheMixer() {
        frame().MdiArea().setActiveSubWindow(&Mixer());
        clickMenuItem(cmd::kPlay);
        ASSERT_EQ(frame().GetPlayerObject().GetPlayerState(), kPlayingProject);
    }

    int Count(std::uint8_t status, std::uint8_t data1 = 0xFF, int data2 = -1) {
        int n = 0;
        for (const auto& m : capture->messages())
            if (m.bytes.size() == 3 && m.bytes[0] == status && (data1 == 0xFF || m.bytes[1] == data1) &&
                (data2 < 0 ? !(status >= 0x90 && status <= 0x9F) || m.bytes[2] > 0 : m.bytes[2] == data2))
                ++n;
        return n;
    }
    int NoteOns(int channel) { return Count(static_cast<std::uint8_t>(0x90 | channel)); }
    int Controller(int channel, int number, int value) {
        return Count(static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number), value);
    }
    // Lit segments of track i's lamp as the window shows it; -1 when the picture is no frame.
    int LitSegments(int track) {
        const Rect r = MixerLampRect(track);
        int lit = 0;
        for (int j = 0; j < kMixerLampSegments; ++j) {
            const auto c = Image().pixel(r.left + 4, r.top + MixerLampSegmentRow(j));
            if (c == MixerLampColour(j, true))
                ++lit;
            else if (c != MixerLampColour(j, false))
                return -1;
        }
        return lit;
    }
};

// Every pixel outside `keep` is unchanged.
bool SameOutside(const platform::ui::Bitmap& a, const platform::ui::Bitmap& b, const Rect& keep) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!keep.contains({x, y}) && a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

}  // namespace

TEST_F(QorMixer, OpensAtStartUpAsAFixedChildAndDrawsItsValuesAtTheirPixels) {
    start();
    ASSERT_EQ(childTitles(), std::vector<QString>{QStringLiteral("ミキサー")});
    EXPECT_EQ(frame().ActiveChildKind(), ActiveChild::Mixer);
    EXPECT_EQ(Panel()->size(), QSize(kMixerWidth, kMixerHeight));
    EXPECT_FALSE(Mixer().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Mixer().minimumSize(), Mixer().maximumSize());

    // Values spread over the range: the knobs and faders dragged, then a full repaint.
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb, kRowVolume}) ClickCentre(MixerRowSwitchRect(row));
    for (int i = 0; i < kTrackCount; ++i) {
        const QPoint pan = KnobMiddle(i, kRowPan), reverb = KnobMiddle(i, kRowReverb), fader = KnobMiddle(i, kRowVolume);
        Drag(pan, pan + QPoint(i - 8, 0));
        Drag(reverb, reverb + QPoint(i, 0));
        Drag(fader, fader + QPoint(0, 4 * i - 30));
    }
    Mixer().Panel().invalidate();
    Mixer().Panel().repaintNow();
    std::set<int> values;
    for (int i = 0; i < kTrackCount; ++i) {
        const int sx = MixerStripX(i);
        for (MixerRow row : {kRowPan, kRowChorus, kRowReverb}) {
            const int v = Mixer().Desk().Value(i, row);
            values.insert(v);
            int left = -1;  // the knob's black outline is the first black pixel of the strip's row
            for (int x = sx; x < sx + kMixerStripWidth && left < 0; ++x)
                if (Image().pixel(x, MixerKnobTop(row) + 7) == platform::ui::colors::black) left = x;
            EXPECT_EQ(left, sx + 2 + v * 18 / 127) << "track " << i << " row " << row << " value " << v;
        }
        const int v = Mixer().Desk().Value(i, kRowVolume);
        values.insert(v);
        int line = -1;  // the fader knob's white centre line
        for (int y = kMixerFaderAreaTop; y < kMixerHeight && line < 0; ++y)
            if (Image().pixel(sx + 16, y) == platform::ui::colors::white) line = y;
        EXPECT_EQ(line, 267 - v * 61 / 127) << "track " << i << " volume " << v;
    }
    EXPECT_GT(values.size(), 20u);
    // The window shows exactly that picture.
    const QImage shown = Panel()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(kMixerWidth, kMixerHeight));
    int differing = 0;
    for (int y = 0; y < kMixerHeight; ++y)
        for (int x = 0; x < kMixerWidth; ++x)
            if ((shown.pixel(x, y) & 0xFFFFFFu) != (Image().pixel(x, y).pixel() & 0xFFFFFFu)) ++differing;
    EXPECT_EQ(differing, 0);

    // Lamp frame k shows k lit segments; a level past the strip shows the last frame.
    for (int k = 0; k < kMixerLampLevels; ++k) {
        Mixer().SetLevelMeter(k, k);
        EXPECT_EQ(LitSegments(k), k);
    }
    Mixer().SetLevelMeter(15, 99);
    EXPECT_EQ(LitSegments(15), 12);
    Mixer().SetLevelMeter(15, -4);
    EXPECT_EQ(LitSegments(15), 0);
}

TEST_F(QorMixer, APanDragWritesItsSlotAndRepaintsOnlyTheKnobsStripRows) {
    start();
    const QPoint knob = KnobMiddle(3, kRowPan);
    const platform::ui::Bitmap before = Image();
    const int untouched = Slot(3).override[kRowPan];
    // With the row off nothing moves.
    Drag(knob, knob - QPoint(6, 0));
    EXPECT_EQ(Mixer().Desk().Value(3, kRowPan), 64);
    EXPECT_EQ(Slot(3).override[kRowPan], untouched);
    EXPECT_TRUE(Image() == before);

    ClickCentre(MixerRowSwitchRect(kRowPan));
    for (int i = 0; i < kTrackCount; ++i) EXPECT_EQ(Slot(i).rowSwitch[kRowPan], 1);
    const Rect sw = MixerRowSwitchRect(kRowPan);
    EXPECT_TRUE(SameOutside(before, Image(), sw));
    EXPECT_NE(Image().pixel(sw.left + 11, sw.top + 5), before.pixel(sw.left + 11, sw.top + 5));

    const platform::ui::Bitmap on = Image();
    Drag(knob, knob - QPoint(6, 0), false);  // held: the drag still runs
    const Rect rows = Rect::fromSize(MixerStripX(3), MixerKnobTop(kRowPan), kMixerStripWidth, kMixerKnobSize.height);
    EXPECT_TRUE(SameOutside(on, Image(), rows));
    EXPECT_FALSE(Image() == on);
    QTest::mouseMove(Panel(), knob - QPoint(8, 0));
    QTest::mouseRelease(Panel(), Qt::LeftButton, {}, knob - QPoint(8, 0));
    EXPECT_TRUE(SameOutside(on, Image(), rows));
    const int want = *MixerKnobValue(7 + 64 * 18 / 127 - 8);  // the knob's centre 8 pixels left
    EXPECT_EQ(want, 7);
    EXPECT_EQ(Mixer().Desk().Value(3, kRowPan), want);
    EXPECT_EQ(Slot(3).override[kRowPan], want);
    EXPECT_EQ(Slot(2).override[kRowPan], untouched);
}

TEST_F(QorMixer, SoloAndMuteClicksBecomeSlotMutes) {
    start();
    auto mutes = [&] {
        std::vector<int> m;
        for (int i = 0; i < kTrackCount; ++i) m.push_back(Slot(i).mute);
        return m;
    };
    auto all = [](int v, std::initializer_list<std::pair<int, int>> except) {
        std::vector<int> m(kTrackCount, v);
        for (auto [i, w] : except) m[static_cast<std::size_t>(i)] = w;
        return m;
    };
    for (int i = 0; i < kTrackCount; ++i) frame().GetPlayerObject().Track(i).mute = 0;
    ClickCentre(MixerMuteRect(5));
    EXPECT_EQ(mutes(), all(0, {{5, 1}}));
    ClickCentre(MixerSoloRect(3));
    EXPECT_EQ(mutes(), all(1, {{3, 0}}));
    const Rect solo = MixerSoloRect(3), mute = MixerMuteRect(5);
    EXPECT_EQ(Image().pixel(solo.left + 11, solo.top + 5), platform::ui::Rgb(255, 220, 0));
    EXPECT_EQ(Image().pixel(mute.left + 11, mute.top + 5), platform::ui::Rgb(50, 210, 50));
    ClickCentre(MixerSoloRect(3));
    EXPECT_EQ(mutes(), all(0, {{5, 1}}));
    EXPECT_NE(Image().pixel(solo.left + 11, solo.top + 5), platform::ui::Rgb(255, 220, 0));
}

TEST_F(QorMixer, NumberButtonsOpenTheirMember) {
    start();
    dialogs.answerMessage(platform::ui::Answer::Ok, QString::fromUtf8(kMessageNoProject));
    ClickCentre(MixerNumberButtonRect(0));
    const fs::path a = Song("a.qor", 4, 64, 100);
    makeProject({a});
    ClickCentre(MixerNumberButtonRect(0));
    EXPECT_TRUE(app->FindOpenDocument(a));
    EXPECT_EQ(frame().ActiveChildKind(), ActiveChild::Score);
    dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("メンバーファイルが設定されていません。"));
    ClickCentre(MixerNumberButtonRect(1));
}

TEST_F(QorMixer, TheCloseBoxMinimisesAndTheNextProjectPlayStillGoesThroughTheMixer) {
    start();
    makeProject({Song("a.qor", 2, 64, 100)});
    Mixer().close();
    EXPECT_TRUE(Mixer().isMinimized());
    EXPECT_TRUE(childTitles() == std::vector<QString>{QStringLiteral("ミキサー")});
    frame().MdiArea().setActiveSubWindow(&Mixer());
    frame().Commands().updateAll();
    EXPECT_FALSE(enabled(cmd::kPlay));  // a minimised mixer does not play
    Mixer().showNormal();
    ClickCentre(MixerMuteRect(0));
    PlayThroughTheMixer();
    EXPECT_EQ(Slot(0).mute, 1);
    ASSERT_TRUE(pumpUntil([&] { return frame().GetPlayerObject().IsPlayerIdle(); }));
    EXPECT_EQ(NoteOns(0), 0);
}

TEST_F(QorMixer, AProjectPlayFollowsTheMixerAsItChanges) {
    start();
    // Track 1 plays the lines' own pan 20 and volume 50; track 2 is muted; track 3 is a rhythm part.
    makeProject({Song("a.qor", 80, 20, 50), Song("b.qor", 80, 90, 90), Song("r.qor", 80, 64, 100, kRhythmSong)});
    ClickCentre(MixerMuteRect(1));
    PlayThroughTheMixer();

    // Rows off: the lines' own values; the muted track sends no note-on; the rhythm part plays on
    // channel 10 and lights its own lamp, not the lamp of track 10.
    ASSERT_TRUE(pumpUntil([&] { return NoteOns(0) >= 3 && NoteOns(9) >= 3; }));
    EXPECT_EQ(NoteOns(1), 0);
    EXPECT_EQ(NoteOns(2), 0);
    EXPECT_GE(Controller(0, 10, 20), 1);
    EXPECT_GE(Controller(0, 7, 50), 1);
    EXPECT_EQ(Controller(0, 7, 100), 0);
    ASSERT_TRUE(pumpUntil([&] { return LitSegments(2) > 0; }));
    EXPECT_EQ(LitSegments(9), 0);

    // Muting track 1 during the play changes its slot alone.
    std::vector<int> before;
    for (int i = 0; i < kTrackCount; ++i) before.push_back(Slot(i).mute);
    ClickCentre(MixerMuteRect(0));
    for (int i = 0; i < kTrackCount; ++i) EXPECT_EQ(Slot(i).mute, i == 0 ? 1 : before[static_cast<std::size_t>(i)]) << i;
    ClickCentre(MixerMuteRect(0));

    // The volume row on, then the fader of track 1 to the top: controller 7 follows at the next tick.
    ClickCentre(MixerRowSwitchRect(kRowVolume));
    ASSERT_TRUE(pumpUntil([&] { return Controller(0, 7, 100) >= 1; }));
    const QPoint fader = KnobMiddle(0, kRowVolume);
    Drag(fader, QPoint(fader.x(), MixerFaderCentre(127)));  // grabbed on its centre line
    EXPECT_EQ(Slot(0).override[kRowVolume], 127);
    ASSERT_TRUE(pumpUntil([&] { return Controller(0, 7, 127) >= 1; }));
    EXPECT_EQ(Controller(1, 7, 127), 0);

    if (const char* shot = std::getenv("QOR_MIXER_SCREENSHOT")) Mixer().grab().save(QString::fromLocal8Bit(shot));
    clickMenuItem(cmd::kStop);
    EXPECT_TRUE(frame().GetPlayerObject().IsPlayerIdle());
}

TEST_F(QorMixer, ContextHelpWhileTheMixerIsActiveShowsTheMixerPage) {
    start();
    ASSERT_TRUE(frame().Commands().execute(cmd::kHelp));
    ASSERT_TRUE(app->HelpWindowIfOpen());
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("mixer"));
    EXPECT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    // Context help: the page of the window clicked next, the song window's topics or the mixer's.
    frame().Commands().execute(cmd::kContextHelp);
    QTest::mouseClick(frame().ActiveView(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("index"));
    frame().Commands().execute(cmd::kContextHelp);
    QTest::mouseClick(Panel(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("mixer"));
}

TEST_F(QorMixer, AMixerThatCannotBeMadeFailsTheFramesCreation) {
    options.tools.makeMixer = [](CMainFrame&) -> std::optional<MixerLink> { return std::nullopt; };
    app = std::make_unique<CQorApp>(options);
    EXPECT_FALSE(app->InitInstance(ParseCommandLine({}, fs::current_path())));
}
