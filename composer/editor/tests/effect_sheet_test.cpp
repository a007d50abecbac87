// The effect sheet as the user drives it from the score view's effect commands: the slider, the
// spin arrows and the box of "同一値", the graph, box and arrows of "個別", the test play into the
// recording MIDI device, and the sheet's OK and Cancel.
#include "composer/document/companion_midi.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/effect_pages.h"
#include "composer/editor/effect_sheet.h"
#include "composer/editor/func_page.h"
#include "composer/editor/line_value_drawing.h"
#include "composer/editor/line_value_graph.h"
#include "composer/editor/score_edit_view.h"
#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/sheet_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

using platform::ui::findControl;
using score::testing::Pattern;

using namespace sheet_test;
using EffectSheetTest = SheetFixture<view_test::EditFrame>;

// Each effect command opens a sheet with a same-value page and a per-line page, starting on the
// first. Only the three kinds with curves add a third page.
TEST_F(EffectSheetTest, VolumeModulationAndPitchBendHaveThreeTabsTheOthersTwo) {
    // Two quarters, a bar line and a quarter. Only the first two lines are selected.
    Open(Pattern("qq|q"));
    SelectFirst(2);
    const int commands[] = {cmd::kTempo, cmd::kGateTime, cmd::kVelocity, cmd::kVolume, cmd::kPan,
                            cmd::kModulation, cmd::kReverb, cmd::kChorus, cmd::kPitchBend};
    for (int id : commands) {
        WithSheet(id, [&](CEffectSheet& sheet) {
            const bool curves = id == cmd::kVolume || id == cmd::kModulation || id == cmd::kPitchBend;
            EXPECT_EQ(sheet.PageCount(), curves ? 3 : 2) << id;
            EXPECT_EQ(sheet.Tabs().tabText(0), QStringLiteral("同一値"));
            EXPECT_EQ(sheet.Tabs().tabText(1), QStringLiteral("個別"));
            EXPECT_EQ(sheet.Tabs().currentIndex(), 0);
        });
    }
    // Opening and closing the sheets leaves the song unmodified and records no undo step.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view->UndoRing().Count(), 0);
}

TEST_F(EffectSheetTest, TheVelocitySliderMovedTo100GoesToEveryNoteAndRestAndTheDefault) {
    // Seven lines. The selection leaves out the final rest, which must keep its velocity.
    Open(Pattern("qr|qq|r"));
    SelectFirst(6);
    const std::vector<LineRecord> before(doc.GetLines(), doc.GetLines() + doc.GetLineCount());
    WithSheet(cmd::kVelocity, [&](CEffectSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("ベロシティー"));
        // The controls are found by id: 472 is the slider, 440 the number box and 504 the spin
        // arrows.
        auto* slider = On<platform::ui::TrackBar>(sheet.SetAllPage(), 472);
        auto* box = On<CNumEdit>(sheet.SetAllPage(), 440);
        // The slider starts at the song default while the box stays empty until the first change.
        EXPECT_EQ(slider->value(), 64) << "the song's default";
        EXPECT_TRUE(box->text().isEmpty());
        slider->setFocus();
        // From 64, three page steps and six single steps must land on 100.
        for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_PageUp);
        for (int i = 0; i < 6; ++i) QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(slider->value(), 100);
        EXPECT_EQ(box->text(), QStringLiteral("100"));
        EXPECT_EQ(On<platform::ui::UpDownControl>(sheet.SetAllPage(), 504)->position(), 100);
        Ok(sheet);
    });
    EXPECT_EQ(doc.GetSettings().velocity, 100);
    // A single OK, however many lines it rewrites, is one undo step.
    EXPECT_EQ(view->UndoRing().Count(), 1);
    for (int i = 0; i < doc.GetLineCount(); ++i) {
        const LineRecord& l = doc.GetLines()[i];
        // Only selected lines that are not bar lines take the new velocity. All other lines keep
        // their old one.
        if (i <= 5 && !IsBarLine(l)) EXPECT_EQ(l.velocity, 100) << i;
        else EXPECT_EQ(l.velocity, before[static_cast<std::size_t>(i)].velocity) << i;
    }
}

// Lines whose every effect field holds a value of its own, none of them the song's default, a
// bar line among them and a volume curve on one line.
std::vector<LineRecord> ValuedLines() {
    // Six lines with a bar line at index 3. Each field is offset by the line's index, so every
    // line differs from its neighbours and from the defaults set in the test.
    std::vector<LineRecord> lines = Pattern("qqr|qq");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRecord& l = lines[i];
        const int n = static_cast<int>(i);
        l.tempo = static_cast<std::uint16_t>(90 + n);
        l.gateTime = static_cast<std::uint8_t>(50 + n);
        l.velocity = static_cast<std::uint8_t>(100 + n);
        l.volume = static_cast<std::uint8_t>(90 + n);
        l.pan = static_cast<std::uint8_t>(20 + n);
        l.modulation = static_cast<std::uint8_t>(5 + n);
        l.reverb = static_cast<std::uint8_t>(70 + n);
        l.chorus = static_cast<std::uint8_t>(30 + n);
        // Bends run from -3000 up to 2000 in steps of 1000.
        l.pitchBend = static_cast<std::int16_t>(1000 * n - 3000);
    }
    // One volume curve, so the volume sheet also has a line whose curve an untouched OK must keep.
    lines[4].volumeCurve[0] = 2;
    return lines;
}

// The whole file as raw bytes, so two saves can be compared exactly.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An untouched OK on the tempo sheet once wrote tempo 1 over every line and the song's tempo:
// the slider's new range 1..250 moved its value 0 to 1 and the track bar passed that on as the
// user's scroll, which the same-value page applies. And an undo gave the lines back but left the
// song's default as the sheet had set it.
TEST_F(EffectSheetTest, AnUntouchedOkKeepsTheFileAndUndoGivesTheDefaultBackForEveryKind) {
    struct Case {
        int command;
        int kind;
    };
    const Case cases[] = {{cmd::kTempo, kEffectTempo},   {cmd::kGateTime, kEffectGateTime},
                          {cmd::kVelocity, kEffectVelocity}, {cmd::kVolume, kEffectVolume},
                          {cmd::kPan, kEffectPan},       {cmd::kModulation, kEffectModulation},
                          {cmd::kReverb, kEffectReverb}, {cmd::kChorus, kEffectChorus},
                          {cmd::kPitchBend, kEffectPitchBend}};
    testsupport::TempDir dir;
    const std::vector<LineRecord> lines = ValuedLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(EffectName(c.kind));
        // Each kind starts from a freshly opened copy of the same lines.
        Open(lines);
        // Defaults that differ from every line's value, so any write of the default into the
        // lines, or of a line into the default, changes the saved file.
        SongSettings settings = doc.GetSettings();
        settings.tempo = 120;
        settings.gateTime = 80;
        settings.velocity = 64;
        settings.volume = 100;
        settings.pan = 64;
        settings.modulation = 0;
        settings.reverb = 40;
        settings.chorus = 0;
        settings.pitchBend = 0;
        doc.SetSettings(settings);
        const auto input = dir.path() / "input.qor";
        // The file as opened is the baseline that every later save must match byte for byte.
        ASSERT_TRUE(doc.OnSaveDocument(input));
        const std::string inputBytes = FileBytes(input);
        SelectFirst(static_cast<int>(lines.size()));

        WithSheet(c.command, [&](CEffectSheet& sheet) {
            CSetAllPg& page = sheet.SetAllPage();
            // The same-value page shows the default on its slider and spin, but its box stays
            // empty.
            EXPECT_TRUE(On<CNumEdit>(page, 440)->text().isEmpty()) << "the box stays empty until the first change";
            EXPECT_EQ(On<platform::ui::TrackBar>(page, 472)->value(), GetEffectDefault(settings, c.kind));
            EXPECT_EQ(On<platform::ui::UpDownControl>(page, 504)->position(), GetEffectDefault(settings, c.kind));
            ShowTab(sheet, 1);
            // The per-line page opens on the first selected line, with its graph value and box
            // showing that line's value.
            EXPECT_EQ(sheet.ConstPage().Graph()->GetValue(), GetLineValue(lines[0], c.kind)) << "the first line's bar";
            EXPECT_EQ(On<CNumEdit>(sheet.ConstPage(), 440)->text(), QString::number(GetLineValue(lines[0], c.kind)));
            Ok(sheet);
        });
        const auto untouched = dir.path() / "untouched.qor";
        ASSERT_TRUE(doc.OnSaveDocument(untouched));
        // OK with nothing touched must write nothing.
        EXPECT_TRUE(FileBytes(untouched) == inputBytes) << "the file changed";

        // A value applied on the same-value page, then undone.
        WithSheet(c.command, [&](CEffectSheet& sheet) {
            auto* slider = On<platform::ui::TrackBar>(sheet.SetAllPage(), 472);
            slider->setFocus();
            // One single step up from the default.
            QTest::keyClick(slider, Qt::Key_Right);
            Ok(sheet);
        });
        EXPECT_EQ(GetEffectDefault(doc.GetSettings(), c.kind), GetEffectDefault(settings, c.kind) + 1);
        // The line checked is the first line, a note, which is expected to take the default + 1
        // that the step also gave the song default.
        EXPECT_EQ(GetLineValue(doc.GetLines()[0], c.kind), GetEffectDefault(settings, c.kind) + 1);
        (*view->Commands()->commandHandler(cmd::kEditUndo))(cmd::kEditUndo);
        // Undo must restore the song default as well as the lines, so the save matches the
        // baseline.
        EXPECT_EQ(GetEffectDefault(doc.GetSettings(), c.kind), GetEffectDefault(settings, c.kind));
        const auto undone = dir.path() / "undone.qor";
        ASSERT_TRUE(doc.OnSaveDocument(undone));
        EXPECT_TRUE(FileBytes(undone) == inputBytes) << "the undo left the file changed";
    }
}

// Each step of the slider once gave the keyboard focus to the page itself, so the next arrow
// key moved nothing.
TEST_F(EffectSheetTest, TheKeyboardStaysWithTheSliderStepAfterStep) {
    Open(Pattern("qq"));
    SelectFirst(2);
    WithSheet(cmd::kVelocity, [&](CEffectSheet& sheet) {
        auto* slider = On<platform::ui::TrackBar>(sheet.SetAllPage(), 472);
        slider->setFocus();
        // Keys go to whatever widget holds the focus. If a step moved the focus off the slider,
        // the value would stop at 65 instead of 67.
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(slider->value(), 67);
        // The spin's up arrow gives 68, and the next Right key must still reach the slider to give
        // 69.
        Click(&On<platform::ui::UpDownControl>(sheet.SetAllPage(), 504)->upButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(slider->value(), 69);
        Ok(sheet);
    });
    EXPECT_EQ(doc.GetLines()[0].velocity, 69);
}

TEST_F(EffectSheetTest, CancelAfterEditsOnEveryPageChangesNothing) {
    Open(Pattern("qr|qq"));
    SelectFirst(5);
    const std::vector<LineRecord> before(doc.GetLines(), doc.GetLines() + doc.GetLineCount());
    const SongSettings settings = doc.GetSettings();
    WithSheet(cmd::kVolume, [&](CEffectSheet& sheet) {
        // One edit on each of the three volume pages before closing.
        Click(&On<platform::ui::UpDownControl>(sheet.SetAllPage(), 504)->upButton());
        ShowTab(sheet, 1);
        Click(&On<platform::ui::UpDownControl>(sheet.ConstPage(), 504)->downButton());
        ShowTab(sheet, 2);
        // The clicked button is control id 2 on the sheet.
        Click(findControl<QPushButton>(&sheet, 2));
    });
    // Cancel leaves the lines and the settings byte for byte as before, the song unmodified and no
    // undo step.
    EXPECT_EQ(std::memcmp(doc.GetLines(), before.data(), before.size() * sizeof(LineRecord)), 0);
    const SongSettings after = doc.GetSettings();
    EXPECT_EQ(std::memcmp(&after, &settings, sizeof after), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view->UndoRing().Count(), 0);
}

TEST_F(EffectSheetTest, TheTempoBoxRepairsWhatIsTypedAndRaisesALowValueWhenLeft) {
    Open(Pattern("qq"));
    SelectFirst(2);
    WithSheet(cmd::kTempo, [&](CEffectSheet& sheet) {
        auto* box = On<CNumEdit>(sheet.SetAllPage(), 440);
        auto* slider = On<platform::ui::TrackBar>(sheet.SetAllPage(), 472);
        box->setFocus();
        // Tempo's range has no negatives, so a lone minus is cleared at once.
        QTest::keyClicks(box, QStringLiteral("-"));
        EXPECT_TRUE(box->text().isEmpty());
        QTest::keyClicks(box, QStringLiteral("60"));
        EXPECT_EQ(box->text(), QStringLiteral("60"));
        EXPECT_EQ(slider->value(), 60);
        // "600" is above 250 and is replaced while typing.
        QTest::keyClicks(box, QStringLiteral("0"));
        EXPECT_EQ(box->text(), QStringLiteral("250")) << "above the maximum: at once";
        box->selectAll();
        // A 0 below the minimum stays in the box and the slider keeps its 250 until the box is
        // left.
        QTest::keyClicks(box, QStringLiteral("0"));
        EXPECT_EQ(box->text(), QStringLiteral("0"));
        EXPECT_EQ(slider->value(), 250) << "below the minimum: not applied while typing";
        // Moving the focus away raises the 0 to the minimum, 1, and the slider follows.
        slider->setFocus();  // the box loses the focus
        EXPECT_EQ(box->text(), QStringLiteral("1"));
        EXPECT_EQ(slider->value(), 1);
        box->setFocus();
        box->selectAll();
        // 3 is below the default range's 10 but inside the sheet's 1..250, and OK writes it to
        // both lines and the song default.
        QTest::keyClicks(box, QStringLiteral("3"));
        Ok(sheet);
    });
    EXPECT_EQ(doc.GetLines()[0].tempo, 3) << "tempo 1..9 can be set in the sheet";
    EXPECT_EQ(doc.GetLines()[1].tempo, 3);
    EXPECT_EQ(doc.GetSettings().tempo, 3);
}

// The per-line page over pan values 10, 20, a rest (30), 40.
struct ConstPageTest : EffectSheetTest {
    // Four lines: two quarters, a rest and a quarter, with pans 10, 20, 30 and 40.
    void OpenPans() {
        std::vector<LineRecord> lines = Pattern("qqrq");
        for (int i = 0; i < 4; ++i) lines[static_cast<std::size_t>(i)].pan = static_cast<std::uint8_t>(10 * (i + 1));
        Open(lines);
        SelectFirst(4);
    }
    // Columns are 28 pixels wide, and the point is 10 pixels into the column at height y.
    static QPoint Column(const CLineValueGraph&, int index, int y) { return {index * 28 + 10, y}; }
};

TEST_F(ConstPageTest, AClickSelectsADragSetsTheValueWithinTheRange) {
    OpenPans();
    WithSheet(cmd::kPan, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 1);
        CConstPage& page = sheet.ConstPage();
        CLineValueGraph& g = *page.Graph();
        QWidget* area = &g.Area();
        auto* box = On<CNumEdit>(page, 440);
        auto* position = On<QLabel>(page, 486);
        // The position label counts lines from 1.
        EXPECT_EQ(position->text(), QStringLiteral("1"));
        EXPECT_EQ(box->text(), QStringLiteral("10"));
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(g.isVisible());

        // A click near the top of another column only moves the selection.
        QTest::mouseClick(area, Qt::LeftButton, {}, Column(g, 1, 5));
        EXPECT_EQ(g.current, 1);
        EXPECT_EQ(position->text(), QStringLiteral("2")) << "one-based";
        EXPECT_EQ(box->text(), QStringLiteral("20"));
        EXPECT_EQ(g.GetValue(), 20) << "a click on another column only selects";

        const int h = area->height();
        // A press starts a drag at once and takes the value at that height. With h = 120 that is
        // 127 * 60 / 120 = 63.
        QTest::mousePress(area, Qt::LeftButton, {}, Column(g, 1, h / 2));
        EXPECT_TRUE(g.IsDragging());
        EXPECT_EQ(g.GetValue(), 127 * (h - h / 2) / h);
        // Moves beyond either edge clamp to the range's ends.
        QTest::mouseMove(area, Column(g, 1, -40));
        EXPECT_EQ(g.GetValue(), 127) << "above the top: the maximum";
        EXPECT_EQ(box->text(), QStringLiteral("127"));
        QTest::mouseMove(area, Column(g, 1, h + 40));
        EXPECT_EQ(g.GetValue(), 0) << "below the bottom: the minimum";
        QTest::mouseRelease(area, Qt::LeftButton, {}, Column(g, 1, h + 40));
        EXPECT_FALSE(g.IsDragging());
        // The spin follows the value that the drag left.
        EXPECT_EQ(On<platform::ui::UpDownControl>(page, 504)->position(), 0);

        // Column 7 lies past the fourth line, so the click changes nothing.
        QTest::mouseClick(area, Qt::LeftButton, {}, Column(g, 7, 5));
        EXPECT_EQ(g.current, 1) << "beyond the last line nothing happens";
        Ok(sheet);
    });
    // Only the dragged line changes.
    EXPECT_EQ(doc.GetLines()[1].pan, 0);
    EXPECT_EQ(doc.GetLines()[0].pan, 10);
}

TEST_F(ConstPageTest, ARestEmptiesTheBoxButTheSpinStillSetsIt) {
    OpenPans();
    WithSheet(cmd::kPan, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 1);
        CConstPage& page = sheet.ConstPage();
        CLineValueGraph& g = *page.Graph();
        auto* box = On<CNumEdit>(page, 440);
        auto* spin = On<platform::ui::UpDownControl>(page, 504);
        // Column 2 is the rest: its box is disabled and empty.
        QTest::mouseClick(&g.Area(), Qt::LeftButton, {}, Column(g, 2, 5));
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->text().isEmpty());
        const int h = g.Area().height();
        // A click on the rest's column at a quarter of the height does not change its value.
        QTest::mouseClick(&g.Area(), Qt::LeftButton, {}, Column(g, 2, h / 4));
        EXPECT_EQ(g.GetValue(), 30) << "a rest cannot be dragged";
        // The spin steps the rest's value from 30 to 31 all the same.
        Click(&spin->upButton());
        EXPECT_EQ(g.GetValue(), 31);
        Ok(sheet);
    });
    EXPECT_EQ(doc.GetLines()[2].pan, 31);
}

// After another line is selected the arrows step from that line's value, not from the value of
// the line shown before.
TEST_F(ConstPageTest, TheSpinStepsFromTheNewlySelectedLine) {
    OpenPans();
    WithSheet(cmd::kPan, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 1);
        CConstPage& page = sheet.ConstPage();
        CLineValueGraph& g = *page.Graph();
        auto* spin = On<platform::ui::UpDownControl>(page, 504);
        QTest::mouseClick(&g.Area(), Qt::LeftButton, {}, Column(g, 3, 5));
        Click(&spin->upButton());
        EXPECT_EQ(g.GetValue(), 41);
        EXPECT_EQ(On<CNumEdit>(page, 440)->text(), QStringLiteral("41"));
        Ok(sheet);
    });
    EXPECT_EQ(doc.GetLines()[3].pan, 41);
    EXPECT_EQ(doc.GetLines()[0].pan, 10);
}

TEST_F(ConstPageTest, APageLeftFromScrollPosition3GivesTheStart) {
    // Forty notes are more than the graph shows at once, so it scrolls.
    std::vector<LineRecord> lines(40, score::test_lines::Quarter(60));
    Open(lines);
    SelectFirst(40);
    WithSheet(cmd::kPan, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 1);
        CLineValueGraph& g = *sheet.ConstPage().Graph();
        QScrollBar& bar = g.ScrollBar();
        for (int i = 0; i < 3; ++i) bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        ASSERT_EQ(g.ScrollPosition(), 3);
        // Builds the style option for the scroll bar, to find where its page-left area is drawn.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        const QRect page = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubPage, &bar);
        ASSERT_FALSE(page.isEmpty());
        // One page left from position 3 stops at 0.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, page.center());
        EXPECT_EQ(g.ScrollPosition(), 0);
    });
}

// --- What OK keeps ----------------------------------------------------------------------------------

// Four quarter notes with volume 64 under a volume sheet: every page edits the same lines, and the
// saved song must hold what the pages showed when OK was pressed.
struct SheetKeepsEditsTest : EffectSheetTest {
    // Matched against each toolbar action's objectName to find the sine button.
    static constexpr int kSineCommand = 754;

    // Four quarter notes at volume 64, all selected.
    void OpenFourNotes() {
        std::vector<LineRecord> lines = Pattern("qqqq");
        for (LineRecord& l : lines) l.volume = 64;
        Open(lines);
        SelectFirst(4);
    }
    static CLineValueGraph& Graph(CEffectSheet& sheet) { return *sheet.ConstPage().Graph(); }
    static QPoint Column(int index, int y) { return {index * graph::kColumnWidth + 10, y}; }
    static void Select(CEffectSheet& sheet, int index) {
        // A click near the top of a column only selects it.
        QTest::mouseClick(&Graph(sheet).Area(), Qt::LeftButton, {}, Column(index, 5));
    }
    // On "個別": selects the column, then drags its bar to `value`.
    static void DragBar(CEffectSheet& sheet, int index, int value) {
        Select(sheet, index);
        QWidget* area = &Graph(sheet).Area();
        const int h = area->height();
        // Scans down to the first row whose value is not above the target. The assert then
        // requires that row to give the value exactly.
        int y = 0;
        while (y < h && graph::ValueAtY(y, h, 0, 127) > value) ++y;
        ASSERT_EQ(graph::ValueAtY(y, h, 0, 127), value);
        // Presses at mid-height and moves to the found row, so the drag itself sets the value.
        QTest::mousePress(area, Qt::LeftButton, {}, Column(index, h / 2));
        QTest::mouseMove(area, Column(index, y));
        QTest::mouseRelease(area, Qt::LeftButton, {}, Column(index, y));
        EXPECT_EQ(Graph(sheet).GetValue(), value);
    }
    // Replaces the same-value box's text with the given text, keystroke by keystroke.
    static void TypeSameValue(CEffectSheet& sheet, const QString& text) {
        ShowTab(sheet, 0);
        auto* box = On<CNumEdit>(sheet.SetAllPage(), 440);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Presses the sine button on the curve page and checks that the shape became a sine.
    static void ChooseSine(CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        QToolBar* bar = sheet.FuncPage()->ToolBar();
        for (QAction* a : bar->actions())
            if (a->objectName() == QString::number(kSineCommand)) QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
        ASSERT_EQ(sheet.FuncPage()->Shape().type, kSineCurve);
    }
    // What the graph shows must be every column drawn afresh from the lines.
    static void ExpectGraphShowsTheLines(CEffectSheet& sheet, const char* after) {
        CLineValueGraph& g = Graph(sheet);
        platform::ui::Bitmap fresh(g.Area().width(), g.Area().height(), platform::ui::colors::white);
        platform::ui::Canvas canvas(fresh);
        graph::DrawAll(canvas, g.State());
        EXPECT_TRUE(g.Area().image() == fresh) << "stale columns on the per-line page after " << after;
    }
    // Saves the song and reads each line's volume and volume curve type back with Python.
    std::string SavedVolumes() {
        testsupport::TempDir dir;
        const auto path = dir.path() / "song.qor";
        EXPECT_TRUE(doc.OnSaveDocument(path));
        const auto read = testsupport::runTool({"/usr/bin/python3", "-c", R"(import struct, sys
d = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<H', d, 6)[0]
print(' '.join('%d/%d' % struct.unpack_from('<BB', d, 30 + 128 * i + 28) for i in range(n)))
)", path.string()});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        return read.out;
    }
};

// At OK every page was settled again: the same-value page applied its box to every line once
// more and the per-line page wrote its box into the current line, so per-line edits were lost.
TEST_F(SheetKeepsEditsTest, OkKeepsWhatEveryPageLeft) {
    struct Case {
        const char* name;
        std::function<void(CEffectSheet&)> drive;
        // One volume/curve-type pair per line, in the same format as SavedVolumes prints.
        const char* saved;  // volume/curve type of each line
    };
    const Case cases[] = {
        {"same value, then one line dragged",
         [](CEffectSheet& sheet) {
             TypeSameValue(sheet, QStringLiteral("30"));
             ShowTab(sheet, 1);
             DragBar(sheet, 2, 104);
             Select(sheet, 0);
             EXPECT_EQ(On<CNumEdit>(sheet.ConstPage(), 440)->text(), QStringLiteral("30"));
         },
         "30/0 30/0 104/0 30/0\n"},
        {"one line typed, then the same value with OK on that page",
         [](CEffectSheet& sheet) {
             ShowTab(sheet, 1);
             Select(sheet, 1);
             auto* box = On<CNumEdit>(sheet.ConstPage(), 440);
             box->setFocus();
             box->selectAll();
             QTest::keyClicks(box, QStringLiteral("90"));
             TypeSameValue(sheet, QStringLiteral("20"));
         },
         "20/0 20/0 20/0 20/0\n"},
        {"a sine, then one line dragged",
         [](CEffectSheet& sheet) {
             ChooseSine(sheet);
             ShowTab(sheet, 1);
             DragBar(sheet, 2, 104);
             Select(sheet, 0);
         },
         "64/4 64/4 104/0 64/4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the four notes, so the cases do not affect one another.
        OpenFourNotes();
        WithSheet(cmd::kVolume, [&](CEffectSheet& sheet) {
            c.drive(sheet);
            Ok(sheet);
        });
        EXPECT_EQ(SavedVolumes(), c.saved);
    }
}

// The per-line page kept the bars and the box it drew last, though the other pages had rewritten
// the lines; OK then wrote that stale box back into the current line.
TEST_F(SheetKeepsEditsTest, ThePerLinePageShowsWhatTheOtherPagesWrote) {
    OpenFourNotes();
    WithSheet(cmd::kVolume, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);  // every page built: no resize redraws the graph later
        ShowTab(sheet, 1);
        auto* box = On<CNumEdit>(sheet.ConstPage(), 440);
        auto* spin = On<platform::ui::UpDownControl>(sheet.ConstPage(), 504);
        EXPECT_EQ(box->text(), QStringLiteral("64"));
        ExpectGraphShowsTheLines(sheet, "opening");  // drawn as the user sees it
        // After the same-value page rewrites the lines, the per-line page's box and spin must show
        // 120, not the 64 it drew before.
        TypeSameValue(sheet, QStringLiteral("120"));
        ShowTab(sheet, 1);
        EXPECT_EQ(box->text(), QStringLiteral("120"));
        EXPECT_EQ(spin->position(), 120);
        ExpectGraphShowsTheLines(sheet, "the same value");
        // The sine keeps the 120 and adds curve type 4 on every line, as the saved result shows.
        ChooseSine(sheet);
        ShowTab(sheet, 1);
        ExpectGraphShowsTheLines(sheet, "a sine");
        Ok(sheet);
    });
    EXPECT_EQ(SavedVolumes(), "120/4 120/4 120/4 120/4\n");
}

// --- The test play -------------------------------------------------------------------------------

TEST_F(EffectSheetTest, PlayOnARhythmSongUsesChannel10WithoutBankSelect) {
    // Three quarter notes in a rhythm song.
    Open(Pattern("qqq"), kRhythmSong);
    SelectFirst(3);
    WithSheet(cmd::kVelocity, [&](CEffectSheet& sheet) {
        CSetAllPg& page = sheet.SetAllPage();
        // 507 is PLAY and 312 is STOP. Only one of the two is enabled at a time.
        auto* play = On<QPushButton>(page, 507);
        auto* stop = On<QPushButton>(page, 312);
        EXPECT_TRUE(play->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        Click(play);
        EXPECT_TRUE(page.IsPlaying());
        EXPECT_FALSE(play->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_TRUE(frame.player.IsPlayerIdle()) << "a dialog's play leaves the player's state idle";
        // The fake timer runs well past the three quarters.
        frame.timer.advanceMs(5000);
        QCoreApplication::sendPostedEvents();  // WM_PLAYEND comes as a posted message
        EXPECT_FALSE(page.IsPlaying());
        EXPECT_TRUE(play->isEnabled()) << "the end of the lines enables PLAY again";
        EXPECT_FALSE(stop->isEnabled());
    });
    int noteOns = 0;
    for (const auto& m : frame.capture->messages()) {
        // A status byte of 0x9n is a note-on on channel n + 1, so 0x99 is channel 10.
        if ((m.bytes[0] & 0xF0) == 0x90) {
            ++noteOns;
            EXPECT_EQ(m.bytes[0], 0x99) << "channel 10";
        }
        // Control change 0 is the bank select that a rhythm song must not send.
        EXPECT_FALSE((m.bytes[0] & 0xF0) == 0xB0 && m.bytes[1] == 0) << "no bank select";
    }
    // One note-on for each of the three lines.
    EXPECT_EQ(noteOns, 3);
}

// PLAY pressed by key had the focus again when the play ended; clicking the tab 個別 and then
// 同一値 handed it back to PLAY, where the next Space played. A clicked tab strip holds it.
TEST_F(EffectSheetTest, AClickedTabHoldsTheFocusSoSpacePlaysNothing) {
    Open(Pattern("qqq"));
    SelectFirst(3);
    WithSheet(cmd::kVelocity, [&](CEffectSheet& sheet) {
        CSetAllPg& page = sheet.SetAllPage();
        auto* play = On<QPushButton>(page, 507);
        play->setFocus();
        // PLAY is started by the keyboard, so the focus sits on it.
        QTest::keyClick(play, Qt::Key_Space);
        ASSERT_TRUE(page.IsPlaying());
        frame.timer.advanceMs(5000);
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(page.IsPlaying());
        ASSERT_TRUE(play->hasFocus()) << "the key that played has the focus back";
        ShowTab(sheet, 1);
        ShowTab(sheet, 0);
        // After the two tab switches the focus must be on the tab strip, not back on PLAY.
        EXPECT_TRUE(sheet.Tabs().tabBar()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(page.IsPlaying()) << "Space played though the user had clicked the tab";
        EXPECT_TRUE(sheet.isVisible());
    });
}

TEST_F(EffectSheetTest, ASliderMoveDuringPlayIsHeardFromTheNextLineAndClosingStops) {
    Open(Pattern("qqqq"));
    SelectFirst(4);
    WithSheet(cmd::kVelocity, [&](CEffectSheet& sheet) {
        CSetAllPg& page = sheet.SetAllPage();
        auto* slider = On<platform::ui::TrackBar>(page, 472);
        Click(On<QPushButton>(page, 507));
        // The first quarter note lasts 500 ms, so at 100 ms its note is still sounding.
        frame.timer.advanceMs(100);  // inside the first quarter (500 ms)
        slider->setFocus();
        // End moves the velocity to its maximum, 127, while the first note plays.
        QTest::keyClick(slider, Qt::Key_End);
        frame.timer.advanceMs(600);  // into the second line
        // STOP closes the MIDI device and PLAY opens it again.
        Click(On<QPushButton>(page, 312));
        EXPECT_FALSE(frame.player.IsDeviceOpen());
        Click(On<QPushButton>(page, 507));
        EXPECT_TRUE(frame.player.IsDeviceOpen());
        // Rejecting the sheet while it plays must also close the device.
        sheet.reject();  // closing while playing
        EXPECT_FALSE(frame.player.IsDeviceOpen());
    });
    std::vector<int> velocities;
    for (const auto& m : frame.capture->messages())
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) velocities.push_back(m.bytes[2]);
    ASSERT_GE(velocities.size(), 3u);
    // The first note keeps the velocity it started with. The change is heard from the second line
    // on, and the restarted play also reads 127.
    EXPECT_EQ(velocities[0], 64);
    EXPECT_EQ(velocities[1], 127) << "the next line";
    EXPECT_EQ(velocities[2], 127) << "the second play reads the buffer as the page left it";
}

// The same on the player's timer thread: the page writes the buffer while the timer reads it.
// (Built with -fsanitize=thread this shows the shared fields have no race.)
using EffectSheetThreadTest = SheetFixture<view_test::ThreadEditFrame>;

// The player runs on its own timer thread while the key presses change the buffer it reads.
TEST_F(EffectSheetThreadTest, SliderMovesWhileTheTimerThreadPlays) {
    OpenShortSelection();
    WithSheet(cmd::kVolume, [&](CEffectSheet& sheet) {
        CSetAllPg& page = sheet.SetAllPage();
        auto* slider = On<platform::ui::TrackBar>(page, 472);
        Click(On<QPushButton>(page, 507));
        slider->setFocus();
        // Until WM_PLAYEND has come back from the timer thread.
        for (int i = 0; page.IsPlaying(); ++i) {
            QTest::keyClick(slider, i % 2 ? Qt::Key_Left : Qt::Key_PageUp);
            QCoreApplication::processEvents();
        }
        // When play ends, PLAY is enabled again.
        EXPECT_TRUE(On<QPushButton>(page, 507)->isEnabled());
    });
    int noteOns = 0;
    for (const auto& m : frame.capture->messages()) noteOns += (m.bytes[0] & 0xF0) == 0x90;
    // Counts every note-on status byte that was captured while the selection played.
    EXPECT_EQ(noteOns, 8);
}

// Pictures of both pages for the record: set QOR_EFFECT_SHEET_SHOTS to a folder.
TEST_F(EffectSheetTest, PicturesOfThePages) {
    const char* folder = std::getenv("QOR_EFFECT_SHEET_SHOTS");
    // Skips unless a folder is given, so normal runs write no files.
    if (!folder) GTEST_SKIP() << "QOR_EFFECT_SHEET_SHOTS not set";
    std::vector<LineRecord> lines = Pattern("qqrq|qqqq|r");
    // Each line's bend rises by 1500 from -6000.
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].pitchBend = static_cast<std::int16_t>(i * 1500 - 6000);
    // One line carries a bend curve, so its mark shows in the picture.
    lines[5].pitchBendCurve[0] = 4;
    Open(lines);
    SelectFirst(static_cast<int>(lines.size()));
    WithSheet(cmd::kPitchBend, [&](CEffectSheet& sheet) {
        sheet.resize(520, 440);
        sheet.grab().save(QString::fromUtf8(folder) + QStringLiteral("/same_value.png"));
        ShowTab(sheet, 1);
        // Selects column 3 before the per-line picture is taken.
        QTest::mouseClick(&sheet.ConstPage().Graph()->Area(), Qt::LeftButton, {}, QPoint(3 * 28 + 10, 5));
        sheet.grab().save(QString::fromUtf8(folder) + QStringLiteral("/per_line.png"));
    });
}

}  // namespace
}  // namespace qor
