// The note and chord palettes in the composer: switched on from the Tools menu, clicked into a
// score, closed by their close box, brought back with the score window, the monitor sounding
// what a chord click wrote, the humming window taking palette input, and their help pages.
#include "composer/app/child_frame.h"
#include "composer/app/effect_palette_wnd.h"
#include "composer/app/keyboard_palette_wnd.h"
#include "composer/app/mixer.h"
#include "composer/app/zoom_edit_palette_wnd.h"
#include "composer/app/note_chord_palettes.h"
#include "composer/app/palette_bar.h"
#include "composer/app/palette_pictures.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_edit_view.h"
#include "composer/frame/private_messages.h"
#include "composer/voice/rukamo.h"
#include "platform/events/events.h"
#include "platform/shell/help_window.h"
#include "platform/ui/canvas_widget.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace qor::testing {
namespace {

struct Written {
    int kindDots;
    std::vector<int> notes;
    friend bool operator==(const Written&, const Written&) = default;
};

void PrintTo(const Written& w, std::ostream* os) {
    *os << "{" << w.kindDots << ":";
    for (int n : w.notes) *os << " " << n;
    *os << "}";
}

// Counts the spare button's messages that reach a window.
class SpareWatcher final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == platform::events::PostedEvent::eventType() &&
            static_cast<platform::events::PostedEvent*>(e)->number() == WM_PALETTE_SPARE)
            ++spares;
        return false;
    }
    int spares = 0;
};

class QorPalettes : public AppTest {
protected:
    QorPalettes() {
        useProgramWindows();
        platform::audio::setOutputOverride(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
    }
    ~QorPalettes() override {
        app.reset();
        platform::audio::setOutputOverride(std::nullopt);
    }

    NoteChordPalettes& palettes() { return frame().NotePalettes(); }
    CMixer* mixerWindow() {
        for (QMdiSubWindow* w : frame().MdiArea().subWindowList())
            if (auto* mixer = dynamic_cast<CMixer*>(w)) return mixer;
        return nullptr;
    }
    CPaletteBar& noteBar() { return *palettes().NoteBar(); }
    CPaletteBar& chordBar() { return *palettes().ChordBar(); }

    // Clicks button `id` of whichever palette holds it, then lets the posted message arrive.
    void click(int id) {
        QToolButton* b = noteBar().button(id) ? noteBar().button(id) : chordBar().button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    void switchOn() {
        ASSERT_TRUE(enabled(cmd::kNotePalette));
        clickMenuItem(cmd::kNotePalette);
        clickMenuItem(cmd::kChordPalette);
        ASSERT_TRUE(noteBar().isVisible());
        ASSERT_TRUE(chordBar().isVisible());
    }
    CQorDoc& document() { return *docs().Documents().front(); }
    std::map<int, bool> fakeVisible;
    std::vector<std::string> shownOrder;
    std::vector<Written> songLines() {
        std::vector<Written> out;
        for (int i = 0; i < document().GetLineCount(); ++i) {
            const LineRecord l = document().GetLine(i);
            Written w{l.kindDots, {}};
            for (int n = NoteSetNext(l.notes, kLowestNote); n >= 0; n = NoteSetNext(l.notes, n + 1)) w.notes.push_back(n);
            out.push_back(w);
        }
        return out;
    }
    std::vector<int> notesOnChannel(int channel) const {
        std::vector<int> out;
        for (const auto& m : capture->messages())
            if (m.bytes.size() == 3 && m.bytes[0] == 0x90 + channel && m.bytes[2] != 0) out.push_back(m.bytes[1]);
        return out;
    }
};

TEST_F(QorPalettes, ABarOfNotesRestsAndChordsIsClickedIntoAScore) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 0)));
    switchOn();
    // Both palettes float without taking the focus from the score.
    EXPECT_TRUE(noteBar().testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(noteBar().columns(), 3);
    EXPECT_EQ(chordBar().columns(), 9);

    click(606);  // quarter: nothing to change at the end of the song
    click(653);  // Enter: C major
    click(635);  // A
    click(646);  // m
    click(660);  // the lowest note an octave up: C E A
    click(609);  // eighth
    click(653);
    click(610);  // eighth rest
    click(614);  // dotted
    click(607);  // dotted quarter rest
    click(614);  // no dots again
    click(612);  // sixteenth
    click(634);  // G
    click(637);  // sharp
    click(647);  // m7
    click(653);
    EXPECT_EQ(songLines(), (std::vector<Written>{{kQuarterNote, {60, 64, 67}},
                                                 {kEighthNote, {72, 76, 81}},
                                                 {kEighthRest, {}},
                                                 {kQuarterRest | kDotted, {}},
                                                 {kSixteenthNote, {68, 71, 75, 78}}}));
    EXPECT_EQ(frame().Commands().query(606).checked(), 0);
    EXPECT_EQ(frame().Commands().query(612).checked(), 1);
    EXPECT_EQ(frame().Commands().query(614).checked(), 0);

    // Overwrite: the value and the dots of the chord at the anchor change in place.
    frame().Commands().execute(cmd::kInsertKey);
    auto* view = dynamic_cast<ScoreEditView*>(frame().ActiveView());
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 5; ++i) view->KeyLeft(false);
    click(603);  // half: the first chord becomes a half note
    click(617);  // double-dotted
    const auto lines = songLines();
    EXPECT_EQ(lines.front(), (Written{kHalfNote | kDoubleDotted, {60, 64, 67}}));
    EXPECT_EQ(lines.size(), 5u);

    // Inversions up until the lowest note reaches 84: the button greys.
    for (int i = 0; i < 20 && chordBar().button(palette::kInversionUp)->isEnabled(); ++i) click(palette::kInversionUp);
    EXPECT_FALSE(chordBar().button(palette::kInversionUp)->isEnabled());
    EXPECT_EQ(palettes().ChordNotes(), (std::array<int, 4>{92, 95, 87, 90}));
}

TEST_F(QorPalettes, TheCloseBoxTurnsTheSwitchOffAndTheScoreWindowBringsPalettesBack) {
    start();
    CQorDoc* a = app->OpenDocumentFile(writeSong("a.qor"));
    CQorDoc* b = app->OpenDocumentFile(writeSong("b.qor"));
    ASSERT_TRUE(a && b);
    switchOn();
    frame().Commands().updateAll();
    EXPECT_EQ(checked(cmd::kNotePalette), 1);

    // Minimised, the score window takes the palettes along; restored, it brings them back.
    CQorChildWnd* child = docs().FrameOf(*b);
    child->showMinimized();
    frame().Commands().updateAll();
    EXPECT_FALSE(noteBar().isVisible());
    EXPECT_FALSE(chordBar().isVisible());
    child->showNormal();
    frame().MdiArea().setActiveSubWindow(child);
    frame().Commands().updateAll();
    EXPECT_TRUE(noteBar().isVisible());
    EXPECT_TRUE(chordBar().isVisible());
    EXPECT_EQ(checked(cmd::kChordPalette), 1);

    // The close box hides the note palette; the next idle update clears its check.
    noteBar().close();
    EXPECT_FALSE(noteBar().isVisible());
    frame().Commands().updateAll();
    EXPECT_EQ(checked(cmd::kNotePalette), 0);
    EXPECT_EQ(checked(cmd::kChordPalette), 1);
    // Another score window does not bring it back.
    frame().MdiArea().setActiveSubWindow(docs().FrameOf(*a));
    frame().Commands().updateAll();
    EXPECT_FALSE(noteBar().isVisible());
    EXPECT_TRUE(chordBar().isVisible());
}

// Records the order in which windows are shown.
class ShowWatcher final : public QObject {
public:
    explicit ShowWatcher(std::vector<std::string>& order) : order_(order) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) order_.push_back(o->objectName().toStdString());
        return false;
    }

private:
    std::vector<std::string>& order_;
};

TEST_F(QorPalettes, PalettesComeBackInTheirOwnOrderWhateverTheOrderOfRegistration) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    switchOn();
    // The three palette windows of later work, registered in another order. What their switches
    // use lives in the fixture, as long as the frame.
    auto& visible = fakeVisible;
    auto& order = shownOrder;
    for (auto [id, name] : {std::pair{cmd::kEffectPalette, "effect"}, std::pair{cmd::kKeyboardPalette, "keyboard"},
                            std::pair{cmd::kZoomPalette, "zoom"}}) {
        PaletteSwitch p;
        p.commandId = id;
        p.on = true;
        p.isVisible = [&visible, id] { return visible[id]; };
        p.show = [&visible, &order, id, name] {
            visible[id] = true;
            order.push_back(name);
        };
        p.hide = [&visible, id] { visible[id] = false; };
        frame().RegisterPalette(std::move(p));
    }
    ShowWatcher watcher(order);
    noteBar().installEventFilter(&watcher);
    chordBar().installEventFilter(&watcher);
    noteBar().hide();
    chordBar().hide();
    frame().ShowPalettes();
    EXPECT_EQ(order, (std::vector<std::string>{"35000", "35001", "zoom", "keyboard", "effect"}));
    noteBar().removeEventFilter(&watcher);
    chordBar().removeEventFilter(&watcher);
}

TEST_F(QorPalettes, AChordClickSoundsItsMeasureOnlyWithTheMonitorOn) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));  // sixteenths 60 61 62
    switchOn();
    frame().Commands().execute(cmd::kInsertKey);  // overwrite
    click(612);  // sixteenth, as the song's lines
    click(653);  // C major over the first note; the anchor moves to the second
    EXPECT_TRUE(frame().IsPlayerIdle());
    EXPECT_TRUE(capture->messages().empty());

    click(618);  // monitor on
    EXPECT_TRUE(frame().IsMonitorOn());
    click(636);  // B
    click(653);  // B major over the second note; the measure sounds
    ASSERT_TRUE(pumpUntil([&] { return frame().IsPlayerIdle(); }));
    EXPECT_EQ(notesOnChannel(0), (std::vector<int>{60, 64, 67, 71, 75, 78, 62}));

    capture->clear();
    click(618);  // monitor off
    click(653);
    EXPECT_TRUE(frame().IsPlayerIdle());
    EXPECT_TRUE(capture->messages().empty());
    EXPECT_EQ(songLines().back(), (Written{kSixteenthNote, {71, 75, 78}}));
}

TEST_F(QorPalettes, InHummingModeTheHummingWindowTakesTheInputButNotTheSpareButton) {
    start();
    CQorDoc* doc = app->OpenDocumentFile(writeSong("a.qor", 3));
    ASSERT_TRUE(doc);
    switchOn();
    ScoreViewBase* view = frame().ActiveView();
    SpareWatcher watcher;
    view->installEventFilter(&watcher);
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    ASSERT_TRUE(frame().IsHummingMode());
    auto* rukamo = dynamic_cast<CRukamo*>(frame().Humming());
    ASSERT_NE(rukamo, nullptr);
    // The score window active again beside the tool.
    frame().MdiArea().setActiveSubWindow(docs().FrameOf(*doc));
    ASSERT_EQ(frame().ActiveView(), view);
    const auto before = songLines();

    click(607);  // a quarter rest into the humming window's result, not the score
    EXPECT_EQ(rukamo->ResultCount(), 1);
    EXPECT_EQ(songLines(), before);
    click(661);  // the spare button still goes to the score view
    EXPECT_EQ(watcher.spares, 1);
    EXPECT_EQ(songLines(), before);
    view->removeEventFilter(&watcher);
}

// The humming window is a child like a song window: the palettes once went away and their
// switches greyed while it was active, so nothing could reach the result from them.
TEST_F(QorPalettes, InHummingModeThePalettesStayWithTheHummingWindow) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    switchOn();
    const int windows[] = {cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kEffectPalette};
    for (int id : windows) clickMenuItem(id);
    const auto before = songLines();
    clickMenuItem(cmd::kHumming);
    ASSERT_TRUE(frame().IsHummingMode());
    auto* rukamo = dynamic_cast<CRukamo*>(frame().Humming());
    ASSERT_NE(rukamo, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return frame().MdiArea().currentSubWindow() == rukamo->FrameWindow(); }));
    frame().Commands().updateAll();
    for (int id : {cmd::kNotePalette, cmd::kChordPalette, cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kEffectPalette}) {
        EXPECT_TRUE(enabled(id)) << id;
        EXPECT_EQ(checked(id), 1) << id;
    }
    EXPECT_TRUE(noteBar().isVisible());
    EXPECT_TRUE(chordBar().isVisible());
    EXPECT_TRUE(frame().ZoomPalette().isVisible());
    EXPECT_TRUE(frame().KeyboardPalette().isVisible());
    EXPECT_TRUE(frame().EffectPalette().isVisible());

    click(607);  // a quarter rest into the result
    EXPECT_EQ(rukamo->ResultCount(), 1);
    EXPECT_EQ(songLines(), before);
}

// Back from the mixer the humming window left the palettes hidden, their switches enabled but
// unchecked: only the song windows brought them back then.
TEST_F(QorPalettes, ThePalettesComeBackWithTheScoreOrHummingWindowFromTheMixerOrAnotherChild) {
    start();
    CQorDoc* a = app->OpenDocumentFile(writeSong("a.qor", 3));
    CQorDoc* b = app->OpenDocumentFile(writeSong("b.qor", 3));
    ASSERT_TRUE(a && b);
    switchOn();
    for (int id : {cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kEffectPalette}) clickMenuItem(id);
    CMixer* mixer = mixerWindow();
    ASSERT_NE(mixer, nullptr);
    QWidget* windows[] = {&noteBar(), &chordBar(), &frame().ZoomPalette(), &frame().KeyboardPalette(), &frame().EffectPalette()};
    const int switches[] = {cmd::kNotePalette, cmd::kChordPalette, cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kEffectPalette};
    auto activate = [&](QMdiSubWindow* w) {
        frame().MdiArea().setActiveSubWindow(w);
        frame().Commands().updateAll();
    };
    auto* songA = docs().FrameOf(*a);
    auto* songB = docs().FrameOf(*b);
    struct Case {
        const char* what;
        bool humming;
        QMdiSubWindow* from;
    };
    const Case cases[] = {
        {"song window from the mixer", false, mixer},
        {"song window from another song window", false, songB},
        {"humming window from the mixer", true, mixer},
        {"humming window from a song window", true, songB},
    };
    for (const Case& c : cases) {
        activate(songA);
        if (c.humming && !frame().IsHummingMode()) {
            ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
        }
        QMdiSubWindow* target = c.humming ? qobject_cast<QMdiSubWindow*>(frame().Humming()->FrameWindow()) : songA;
        ASSERT_NE(target, nullptr);
        activate(c.from);
        if (c.from == mixer) {
            for (QWidget* w : windows) EXPECT_FALSE(w->isVisible()) << c.what << ": the mixer takes the palettes along";
        }
        activate(target);
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(windows[i]->isVisible()) << c.what << " " << switches[i];
            EXPECT_TRUE(enabled(switches[i])) << c.what << " " << switches[i];
            EXPECT_EQ(checked(switches[i]), 1) << c.what << " " << switches[i];
        }
    }
}

// A click in help mode on the mixer showed its page but also brought the mixer to the front and
// put the frame's menus on the bar: the click reached the window system's activation first.
TEST_F(QorPalettes, AHelpModeClickOnTheMixerShowsItsPageAndChangesNothingElse) {
    start();
    CQorDoc* a = app->OpenDocumentFile(writeSong("a.qor", 3));
    ASSERT_TRUE(a);
    CMixer* mixer = mixerWindow();
    ASSERT_NE(mixer, nullptr);
    // The song window over the mixer, as after opening it; the mixer's panel still shows.
    docs().FrameOf(*a)->move(mixer->width() / 2, mixer->height() / 2);
    frame().activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
    ASSERT_EQ(frame().MdiArea().currentSubWindow(), docs().FrameOf(*a));
    QStringList menus;
    for (QAction* m : frame().menuBar()->actions()) menus << m->text();
    const QRect stacked = docs().FrameOf(*a)->geometry();

    frame().ActiveView()->setFocus();
    QTest::keyClick(frame().ActiveView(), Qt::Key_F1, Qt::ShiftModifier);
    // Through the frame's window, as the window system delivers a click.
    QWidget* panel = &mixer->Panel();
    QTest::mouseClick(frame().windowHandle(), Qt::LeftButton, {}, panel->mapTo(&frame(), QPoint(10, 10)));
    QApplication::processEvents();
    ASSERT_NE(app->HelpWindowIfOpen(), nullptr);
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("mixer"));
    EXPECT_EQ(frame().MdiArea().currentSubWindow(), docs().FrameOf(*a)) << "the song window stays active";
    QStringList after;
    for (QAction* m : frame().menuBar()->actions()) after << m->text();
    EXPECT_EQ(after, menus) << "the menus stay";
    const QList<QMdiSubWindow*> order = frame().MdiArea().subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(order.indexOf(docs().FrameOf(*a)), order.indexOf(mixer)) << "the mixer stays behind";
    EXPECT_EQ(docs().FrameOf(*a)->geometry(), stacked);
}

// Shift+F1 once only opened the topics, and a click on a palette after it wrote into the song.
// Now the pointer turns into the help pointer, the next click shows the clicked window's page
// and changes nothing, and Escape leaves the mode.
TEST_F(QorPalettes, HelpModeShowsTheClickedWindowsPageAndLeavesTheSongAlone) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));
    switchOn();
    frame().activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
    const auto before = songLines();
    auto helpPointer = [] { return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WhatsThisCursor; };
    auto page = [this] { return app->HelpWindowIfOpen() ? app->HelpWindowIfOpen()->currentPage() : QString(); };

    frame().ActiveView()->setFocus();
    QTest::keyClick(frame().ActiveView(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(helpPointer());
    click(607);  // the quarter rest button
    EXPECT_EQ(page(), QStringLiteral("note_palette"));
    EXPECT_FALSE(helpPointer());
    EXPECT_EQ(songLines(), before);
    EXPECT_FALSE(document().IsModified());

    // The "?" tool button; a click in the score window shows the topics and moves nothing.
    QToolButton* button = nullptr;
    for (auto* b : frame().MainToolBar()->findChildren<QToolButton*>())
        if (b->defaultAction() == frame().Commands().action(cmd::kContextHelp)) button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(helpPointer());
    app->HelpWindowIfOpen()->close();
    auto* view = dynamic_cast<ScoreEditView*>(frame().ActiveView());
    ASSERT_NE(view, nullptr);
    const score::Position caret = view->Positions().caret;
    const QPoint middle(view->width() / 2, view->height() / 2);
    QWidget* under = view->childAt(middle) ? view->childAt(middle) : view;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(view, middle));
    EXPECT_EQ(page(), QStringLiteral("index")) << "the topics";
    EXPECT_TRUE(view->Positions().caret == caret) << "the click placed no caret";
    EXPECT_FALSE(helpPointer());

    // Escape leaves the mode; the next click acts again.
    app->HelpWindowIfOpen()->close();
    frame().activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
    frame().ActiveView()->setFocus();
    QTest::keyClick(frame().ActiveView(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(helpPointer());
    QTest::keyClick(frame().ActiveView(), Qt::Key_Escape);
    EXPECT_FALSE(helpPointer());
    click(607);
    EXPECT_EQ(songLines().size(), before.size() + 1);
}

// Every button has a picture of its own (the spare button's is blank), drawn in black on the
// strip's grey, inside its cell.
TEST(QorPalettePictures, EachButtonHasItsOwnPicture) {
    struct Strip {
        platform::ui::Bitmap bitmap;
        platform::ui::Size size;
        int count;
    };
    for (const Strip& s : {Strip{NotePaletteStrip(), kNotePictureSize, kNotePictureCount},
                           Strip{ChordPaletteStrip(), kChordPictureSize, kChordPictureCount}}) {
        ASSERT_EQ(s.bitmap.width(), s.size.width * s.count);
        ASSERT_EQ(s.bitmap.height(), s.size.height);
        std::vector<platform::ui::Bitmap> seen;
        int blank = 0;
        for (int i = 0; i < s.count; ++i) {
            const platform::ui::Bitmap picture = s.bitmap.copy(platform::ui::Rect::fromSize(i * s.size.width, 0, s.size.width, s.size.height));
            int ink = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixel(x, y) != platform::ui::colors::lightGrey) ++ink;
            if (ink == 0) {
                ++blank;
                continue;
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), picture), 0) << "picture " << i << " repeats";
            seen.push_back(picture);
        }
        EXPECT_EQ(blank, s.count == kChordPictureCount ? 1 : 0);
    }
}

// The "C?" tool button of the main tool bar opens the chord identification over the selection.
TEST_F(QorPalettes, ChordIdentificationOpensFromTheToolBarOverTheSelection) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 3)));  // C C# D
    EXPECT_FALSE(enabled(cmd::kChordIdentification));          // nothing selected
    auto* view = dynamic_cast<ScoreEditView*>(frame().ActiveView());
    ASSERT_NE(view, nullptr);
    view->KeyRight(true);
    view->KeyRight(true);
    frame().Commands().updateAll();
    ASSERT_TRUE(enabled(cmd::kChordIdentification));
    QToolButton* button = nullptr;
    for (auto* b : frame().MainToolBar()->findChildren<QToolButton*>())
        if (b->defaultAction() == frame().Commands().action(cmd::kChordIdentification)) button = b;
    ASSERT_NE(button, nullptr);
    QString title;
    QStringList first;
    QStringList third;
    withModalDialog([&] { QTest::mouseClick(button, Qt::LeftButton); },
                    [&](QDialog& d) {
                        title = d.windowTitle();
                        auto* list = d.findChild<QListWidget*>(QStringLiteral("426"));
                        for (int i = 0; list && i < list->count(); ++i) first << list->item(i)->text();
                        list = d.findChild<QListWidget*>(QStringLiteral("427"));
                        for (int i = 0; list && i < list->count(); ++i) third << list->item(i)->text();
                        QTest::keyClick(&d, Qt::Key_Escape);
                    });
    EXPECT_EQ(title, QStringLiteral("キルネ-コード判別"));
    // C and C#: no chord of C major holds both, so C is only a third candidate.
    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(third.contains(QStringLiteral("C")));
}

TEST_F(QorPalettes, ContextHelpOpensEachPalettesPage) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    switchOn();
    EXPECT_EQ(noteBar().OnHelpHitTest(), 0x20007);
    EXPECT_EQ(chordBar().OnHelpHitTest(), 0x20009);
    struct Case {
        CPaletteBar* bar;
        const char* page;
    };
    for (const Case& c : {Case{&noteBar(), "note_palette"}, Case{&chordBar(), "chord_palette"}}) {
        QHelpEvent help(QEvent::WhatsThis, QPoint(3, 3), c.bar->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(c.bar, &help);
        ASSERT_NE(app->HelpWindowIfOpen(), nullptr);
        EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QString::fromLatin1(c.page));
    }
}

}  // namespace
}  // namespace qor::testing
