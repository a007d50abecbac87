// The main form offscreen: the start look, the power switch released by a real click, and an
// unwritable settings file.

#include "lcdcd/main_form.h"
#include "lcdcd/volume.h"
#include "form_test_support.h"
#include "platform/text/cp932.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

#include <map>
#include <set>

namespace {

using namespace lcdtest;
using namespace qxcd;

TEST(MainForm, StartsWithOnlyPowerAndVolumeUsable) {
    TempDir dir;
    FormRig rig(dir / "QXCD32.ini");
    MainForm& f = *rig.form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("QXCD32"));
    EXPECT_EQ(f.width(), 526) << "7890 twips";
    for (int i = 0; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        QToolButton* b = f.findChild<QToolButton*>(QString::fromLatin1(keyInfo(k).key));
        ASSERT_NE(b, nullptr) << keyInfo(k).key;
        EXPECT_EQ(b->isEnabled(), k == Key::PowerSw || k == Key::Vol) << keyInfo(k).key;
        EXPECT_EQ(b->isChecked(), k == Key::PowerSw || k == Key::Norm) << keyInfo(k).key;
    }
    auto* vol = f.findChild<QSlider*>(QStringLiteral("Vol"));
    ASSERT_NE(vol, nullptr);
    EXPECT_TRUE(vol->isEnabled());
    EXPECT_EQ(vol->geometry(), QRect(f.button(Key::Vol)->mapTo(&f, QPoint(0, 0)), f.button(Key::Vol)->size()))
        << "the slider lies over its button";
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("L_ModeItem"))->text(), QStringLiteral("UNSUCCESS")) << "no device";
    EXPECT_EQ(f.button(Key::DB_P)->toolTip(), QStringLiteral("ﾀﾞｲﾚｸﾄ･ﾎﾞﾀﾝ ﾊﾟﾈﾙ"));
}

TEST(MainForm, ReleasingPowerSavesAndQuits) {
    TempDir dir;
    const fs::path ini = dir / "QXCD32.ini";
    writeFile(ini, "[QXCD32]\r\nENDSAVE=2\r\nLOADPOS=1\r\nSTYLE32=57\r\n");
    FormRig rig(ini);
    MainForm& f = *rig.form;
    EXPECT_EQ(f.pos(), QPoint(0, 0)) << "LOADPOS 1: top left";
    // What the session changed goes out at exit.
    f.deck().settings().STYLE32 = 14;
    f.deck().settings().QBPRINT = 2;
    f.move(30, 40);
    QTest::mouseClick(f.button(Key::PowerSw), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
    auto g = readByPython(ini)["QXCD32"];
    const std::map<std::string, std::string> want{{"ENDSAVE", "2"},   {"TOP", "600"},   {"LEFT", "450"},
                                                  {"STYLE32", "14"},  {"INDICATOR", "0"}, {"QBPRINT", "2"},
                                                  {"SEGOFFPR", "0"},  {"AUTOPLAY", "0"}, {"LOADPOS", "1"}};
    for (const auto& [k, v] : want) EXPECT_EQ(g[k], v) << k;
}

TEST(MainForm, ExitWithEndsave1WritesOnlyEndsave) {
    TempDir dir;
    const fs::path ini = dir / "QXCD32.ini";
    writeFile(ini, "[QXCD32]\r\nENDSAVE=1\r\n");
    FormRig rig(ini);
    rig.form->deck().settings().STYLE32 = 14;
    rig.form->move(30, 40);
    QTest::mouseClick(rig.form->button(Key::PowerSw), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.form->isVisible(); }, 5000));
    auto g = readByPython(ini)["QXCD32"];
    EXPECT_EQ(g["ENDSAVE"], "1");
    EXPECT_EQ(g["STYLE32"], "0") << "the default written at start stays";
    EXPECT_EQ(g["TOP"], "0");
}

TEST(MainForm, AnUnwritableSettingsFileShowsTheFailureAndKeepsTheFile) {
    TempDir dir;
    const fs::path ini = dir / "QXCD32.ini";
    writeFile(ini, "[QXCD32]\r\nSTYLE32=57\r\n");
    std::optional<FormRig> rig;
    {
        WritesFail full;
        rig.emplace(ini);
    }
    EXPECT_EQ(rig->form->modeCaption(3)->text(), QString::fromLatin1(kSaveFailedCaption));
    EXPECT_EQ(readFile(ini), "[QXCD32]\r\nSTYLE32=57\r\n");
}

}  // namespace

namespace {

// The message named a settings file in a folder named in CP932 (歌, bytes 89 cc) with stand-ins
// for the name; it reads as the folder does.
TEST(MainForm, AnOverLargeSettingsFileIsNamedOnceAndKeptAsItIs) {
    // An over-large QXCD32.ini once started the player with its defaults and said nothing.
    TempDir dir;
    for (const std::string folder : {"", "\x89\xCC"}) {
        SCOPED_TRACE(folder);
        fs::create_directories(dir / folder);
        const fs::path ini = dir / folder / "QXCD32.ini";
        writeFile(ini, "[QXCD32]\r\nSTYLE32=57\r\n");
        fs::resize_file(ini, platform::profile::kMaxProfileBytes + 1);
        auto digest = [&] { return runTool({"sha256sum", ini.string()}).out; };
        const std::string before = digest();
        platform::ui::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
        const std::string shown = platform::text::pathForDisplay(dir.path()) + (folder.empty() ? "" : "/歌") + "/QXCD32.ini";
        dialogs.answerMessage(platform::ui::Answer::Ok, QString::fromStdString("設定ﾌｧｲﾙが大きすぎて読めません。\n" + shown + "\n"));
        {
            FormRig rig(ini);
            QTest::qWait(50);
            EXPECT_EQ(dialogs.pending(), 0u);
            ASSERT_EQ(dialogs.shown().size(), 1u) << "once";
            EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("QXCD32"));
            // Power off: the exit's writes do not reach the file.
            QTest::mouseClick(rig.form->button(Key::PowerSw), Qt::LeftButton);
            QTest::qWait(20);
        }
        EXPECT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(digest(), before);
    }
}

struct PlayingFormTest : ::testing::Test {
    static void SetUpTestSuite() {
        images = new TempDir;
        made = makeImage(images->path(), "three", "5,7.5,4.2");
    }
    static void TearDownTestSuite() {
        delete images;
        images = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(made) << "tools/cdimage/make_cd_image.py needs python3 and sox"; }
    static fs::path cue() { return *images / "three.cue"; }
    static inline TempDir* images = nullptr;
    static inline bool made = false;
};

TEST_F(PlayingFormTest, ReadsTheDiscAndShowsItsTotals) {
    PlayingForm f(cue(), "");
    EXPECT_EQ(f.state(), QStringLiteral("STOP"));
    EXPECT_EQ(f.form->modeCaption(2)->text(), QStringLiteral("NORMAL"));
    const std::vector<int> totals{f.digit(S_I_t_10), f.digit(S_I_t_01), f.digit(S_T_M_t_10), f.digit(S_T_M_t_01),
                                  f.digit(S_T_S_t_10), f.digit(S_T_S_t_01)};
    EXPECT_EQ(totals, (std::vector<int>{0, 3, 0, 0, 1, 6})) << "03 and 00:16";
    // The 3 in the medium box: segment b lit, f dark.
    const auto& three = f.form->modePanel()->digit(S_I_t_01)->image();
    EXPECT_EQ(three.pixel(14, 4), (platform::ui::Rgb{192, 192, 0}));
    EXPECT_EQ(three.pixel(0, 4), (platform::ui::Rgb{0, 0, 0}));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(f.form->dbPanel()->button(k)->isVisibleTo(f.form->dbPanel())) << k;
    EXPECT_FALSE(f.form->dbPanel()->button(3)->isVisibleTo(f.form->dbPanel()));
    EXPECT_TRUE(f.form->button(Key::Play)->isEnabled());
}

TEST_F(PlayingFormTest, DisabledTransportKeysShowADimFace) {
    // The six transport keys once looked the same disabled (no disc, after eject) as enabled.
    PlayingForm f(cue(), "");
    // The mean grey of the symbol: the pixels of the key's face that differ from its corner.
    auto symbolGrey = [&](Key k) {
        const QImage face = f.form->button(k)->grab().toImage();
        const QRgb background = face.pixel(1, 1);
        long sum = 0, count = 0;
        for (int y = 2; y < face.height() - 2; ++y)
            for (int x = 2; x < face.width() - 2; ++x)
                if (face.pixel(x, y) != background) {
                    sum += qGray(face.pixel(x, y));
                    ++count;
                }
        return count > 0 ? static_cast<int>(sum / count) : -1;
    };
    const Key transport[] = {Key::Prev, Key::Next, Key::Play, Key::Pause, Key::Stop, Key::Eject};
    std::map<Key, int> enabled;
    for (Key k : transport)
        if (f.form->button(k)->isEnabled()) enabled[k] = symbolGrey(k);
    ASSERT_TRUE(enabled.count(Key::Play));
    ASSERT_TRUE(enabled.count(Key::Eject));
    f.click(Key::Eject);
    f.run(100);
    for (Key k : transport) {
        ASSERT_FALSE(f.form->button(k)->isEnabled()) << keyInfo(k).key;
        const int grey = symbolGrey(k);
        EXPECT_GT(grey, 0) << keyInfo(k).key << ": the symbol is still drawn";
        if (enabled.count(k)) {
            EXPECT_LT(grey, enabled[k] - 60) << keyInfo(k).key;
        }
    }
}

TEST_F(PlayingFormTest, DirectButtonPauseAndStopWithRealClicks) {
    PlayingForm f(cue(), "[QXCD32]\r\nSTYLE32=56\r\n");
    QTest::mouseClick(f.form->dbPanel()->button(1), Qt::LeftButton);
    EXPECT_TRUE(f.sentCommand("play cdaudio from 2:00:00:00"));
    EXPECT_EQ(f.state(), QStringLiteral("PLAY"));
    f.run(2000);
    EXPECT_EQ(f.digit(S_I_01), 2);
    EXPECT_GE(f.digit(S_T_S_01), 1) << "the tick shows the time into track 2";

    f.click(Key::Pause);
    EXPECT_EQ(f.state(), QStringLiteral("PAUSE"));
    EXPECT_TRUE(f.form->button(Key::Pause)->isChecked());
    f.sent.clear();
    f.click(Key::Pause);
    EXPECT_EQ(f.state(), QStringLiteral("PLAY"));
    EXPECT_TRUE(f.sentCommand("play cdaudio")) << "resumed where it was";
    EXPECT_FALSE(f.form->button(Key::Pause)->isChecked());

    f.run(1500);
    f.click(Key::Stop);
    EXPECT_EQ(f.state(), QStringLiteral("STOP"));
    EXPECT_EQ(f.digit(S_T_M_10), 0);
    EXPECT_EQ(f.digit(S_T_M_01), 0);
    EXPECT_EQ(f.digit(S_T_S_10), 0);
    EXPECT_EQ(f.digit(S_T_S_01), 0);
    EXPECT_FALSE(f.form->button(Key::Play)->isChecked());
}

TEST_F(PlayingFormTest, AutoplayStartsAfterTheLoad) {
    PlayingForm f(cue(), "[QXCD32]\r\nAUTOPLAY=1\r\n");
    EXPECT_EQ(f.state(), QStringLiteral("PLAY"));
    EXPECT_TRUE(f.form->button(Key::Play)->isChecked());
    f.run(3000);
    EXPECT_EQ(f.form->deck().state().Play_State, 2);
}

// No key holds the focus at start, so that the first Return or Space presses none; Tab and
// Shift+Tab from there still reach every key that can be used, and the volume slider over its key.
TEST_F(PlayingFormTest, TabReachesEveryUsableKeyFromTheStart) {
    for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(direction == Qt::NoModifier ? "Tab" : "Shift+Tab");
        PlayingForm f(cue(), "");
        f.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
        std::set<QWidget*> wanted{f.form->volumeSlider()};
        // The volume key lies under the slider, which stands for it.
        for (int i = 0; i < kKeyCount; ++i)
            if (static_cast<Key>(i) != Key::Vol && f.form->button(static_cast<Key>(i))->isEnabled())
                wanted.insert(f.form->button(static_cast<Key>(i)));
        ASSERT_TRUE(wanted.count(f.form->button(Key::Play))) << "the disc was read";
        EXPECT_EQ(QApplication::focusWidget(), f.form.get()) << "no key";
        std::set<QWidget*> reached;
        for (int i = 0; i < 2 * kKeyCount; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab, direction);
            reached.insert(QApplication::focusWidget());
        }
        for (QWidget* w : wanted) EXPECT_TRUE(reached.count(w)) << w->objectName().toStdString();
        EXPECT_TRUE(f.form->isVisible());
    }
}

// Two discs, the first with 41 tracks so that the direct buttons' page selector shows.
struct FocusTest : ::testing::Test {
    static void SetUpTestSuite() {
        images = new TempDir;
        std::string lengths = "0.5";
        for (int t = 2; t <= 41; ++t) lengths += ",0.5";
        made = makeImage(images->path(), "many", lengths) && makeImage(images->path(), "a", "5,5");
    }
    static void TearDownTestSuite() {
        delete images;
        images = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(made) << "tools/cdimage/make_cd_image.py needs python3 and sox"; }
    static std::vector<fs::path> discs() { return {*images / "many.cue", *images / "a.cue"}; }
    static bool tabTo(QWidget* target) {
        for (int i = 0; i < 3 * kKeyCount && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }
    static std::string focusName() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "nothing";
    }
    static inline TempDir* images = nullptr;
    static inline bool made = false;
};

// The page selector hidden on a disc change, or the volume slider disabled when the next disc
// finds the saved device gone, handed the focus on to the next key in the Tab chain: the power
// switch, which the next Return or Space released, ending the player. The window keeps it now,
// in front or in the background.
TEST_F(FocusTest, AControlThatGoesAwayLeavesTheFocusOnTheWindow) {
    struct Case {
        const char* name;
        bool slider;      // else the page selector
        bool background;  // another window active meanwhile
    };
    const Case cases[] = {
        {"the page selector", false, false},
        {"the page selector, in the background", false, true},
        {"the volume slider", true, false},
        {"the volume slider, in the background", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto devices = twoDevices();
        PlayingForm f(discs(), "[QXCD32]\r\nSTYLE32=56\r\nVOL=Line CD\r\n", &devices);
        f.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
        auto* pages = f.form->findChild<QScrollBar*>(QStringLiteral("V_DSW"));
        auto* label = f.form->findChild<QLabel*>(QStringLiteral("L_DSWC"));
        ASSERT_TRUE(pages && label && pages->isVisible());
        QWidget* control = c.slider ? static_cast<QWidget*>(f.form->volumeSlider()) : pages;
        ASSERT_TRUE(control->isEnabled());
        ASSERT_TRUE(tabTo(control)) << focusName();
        if (!c.slider) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Up);
            EXPECT_EQ(label->text(), QStringLiteral("2"));
        }
        QWidget other;
        if (c.background) {
            other.setGeometry(700, 100, 100, 100);
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        if (c.slider) devices.devices[1].name = "Gone";  // looked for again with the next disc
        f.click(Key::Eject);
        f.run(300);
        ASSERT_TRUE(f.drive->closeDoor());
        f.run(1500);
        ASSERT_EQ(f.form->deck().state().Disc_In, 1) << "the second disc was read";
        EXPECT_FALSE(pages->isVisible()) << "two tracks";
        EXPECT_EQ(f.form->volumeSlider()->isEnabled(), !c.slider);
        if (c.background) {
            f.form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
        }
        EXPECT_EQ(QApplication::focusWidget(), f.form.get()) << focusName();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            if (!QApplication::activeWindow()) break;  // ended by the key before
            QTest::keyClick(static_cast<QWidget*>(nullptr), key);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(f.form->isVisible()) << "the player is on";
        EXPECT_TRUE(f.form->button(Key::PowerSw)->isChecked());
    }
}

// Tab stopped on the toolbar's volume key, which the volume slider covers, and Eject pressed by
// key handed the focus on to it: the focus lay where nobody could see it. Every Tab stop is in
// sight now, and Eject pressed by key leaves the focus on the window.
TEST_F(FocusTest, NoTabStopIsAHiddenKey) {
    PlayingForm f(discs(), "[QXCD32]\r\nSTYLE32=56\r\n");
    f.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
    for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(direction == Qt::NoModifier ? "Tab" : "Shift+Tab");
        f.form->setFocus();
        for (int i = 0; i < 3 * kKeyCount; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab, direction);
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            EXPECT_NE(w, f.form->button(Key::Vol));
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            // Nothing lies over the middle of the control with the focus.
            QWidget* top = f.form->childAt(w->mapTo(f.form.get(), w->rect().center()));
            EXPECT_TRUE(top == w || w->isAncestorOf(top))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " under "
                << (top ? top->metaObject()->className() : "nothing");
        }
    }
    f.form->setFocus();
    ASSERT_TRUE(tabTo(f.form->button(Key::Eject)));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    f.run(300);
    ASSERT_FALSE(f.form->button(Key::Eject)->isEnabled()) << "the disc is out";
    EXPECT_EQ(QApplication::focusWidget(), f.form.get()) << focusName();
}

TEST(DirectButtonPages, TheTopArrowGoesToTheHigherPage) {
    // On a 25-track disc the top arrow once did nothing on page 1 and the bottom arrow went to
    // page 2: the higher page is at the top end.
    TempDir images;
    std::string lengths = "4";
    for (int t = 2; t <= 25; ++t) lengths += ",4";
    ASSERT_TRUE(makeImage(images.path(), "many", lengths)) << "tools/cdimage/make_cd_image.py needs python3 and sox";
    PlayingForm f(images / "many.cue", "[QXCD32]\r\nSTYLE32=56\r\n");
    QScrollBar* pages = f.form->findChild<QScrollBar*>(QStringLiteral("V_DSW"));
    auto* label = f.form->findChild<QLabel*>(QStringLiteral("L_DSWC"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(pages->isVisible());
    auto arrow = [&](bool top) {
        QTest::mouseClick(pages, Qt::LeftButton, {}, QPoint(pages->width() / 2, top ? 2 : pages->height() - 3));
    };
    auto first = [&] { return f.form->dbPanel()->button(0)->text(); };
    EXPECT_EQ(label->text(), QStringLiteral("1"));
    arrow(false);
    EXPECT_EQ(label->text(), QStringLiteral("1")) << "no page below the first";
    arrow(true);
    EXPECT_EQ(label->text(), QStringLiteral("2"));
    EXPECT_EQ(first(), QStringLiteral("21"));
    EXPECT_FALSE(f.form->dbPanel()->button(5)->isVisibleTo(f.form->dbPanel())) << "five entries on page 2";
    arrow(true);
    EXPECT_EQ(label->text(), QStringLiteral("2")) << "no page above the last";
    arrow(false);
    EXPECT_EQ(label->text(), QStringLiteral("1"));
    EXPECT_EQ(first(), QStringLiteral("01"));
}

// The page selector took no focus: a click left the keys where they were and the arrows did
// nothing to it. It takes them now, as the volume slider does: Up goes a page up (to the higher
// page, as its top arrow does), Down a page down, and the buttons follow; the slider's keys set
// the device's volume as a drag does.
TEST(DirectButtonPages, ThePageSelectorAndTheVolumeSliderTakeTheKeys) {
    TempDir images;
    std::string lengths = "4";
    for (int t = 2; t <= 25; ++t) lengths += ",4";
    ASSERT_TRUE(makeImage(images.path(), "many", lengths)) << "tools/cdimage/make_cd_image.py needs python3 and sox";
    auto devices = twoDevices();
    PlayingForm f(images / "many.cue", "[QXCD32]\r\nSTYLE32=56\r\n", &devices);
    f.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
    auto* pages = f.form->findChild<QScrollBar*>(QStringLiteral("V_DSW"));
    auto* label = f.form->findChild<QLabel*>(QStringLiteral("L_DSWC"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(pages->isVisible());
    QTest::mouseClick(pages, Qt::LeftButton);
    ASSERT_TRUE(pages->hasFocus());
    const std::pair<Qt::Key, const char*> pageKeys[] = {
        {Qt::Key_Up, "2"},     {Qt::Key_Down, "1"},   {Qt::Key_Left, "2"}, {Qt::Key_Right, "1"},
        {Qt::Key_PageUp, "2"}, {Qt::Key_PageDown, "1"}, {Qt::Key_Home, "2"}, {Qt::Key_End, "1"},
    };
    for (const auto& [key, shown] : pageKeys) {
        pages->setValue(pages->maximum());  // page 1
        ASSERT_EQ(label->text(), QStringLiteral("1"));
        QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        EXPECT_EQ(label->text(), QString::fromLatin1(shown)) << key;
        EXPECT_EQ(f.form->dbPanel()->button(0)->text(), shown == std::string("2") ? QStringLiteral("21") : QStringLiteral("01"))
            << key;
    }

    QSlider* vol = f.form->volumeSlider();
    ASSERT_TRUE(vol->isEnabled());
    QTest::mouseClick(vol, Qt::LeftButton);
    ASSERT_TRUE(vol->hasFocus());
    const std::pair<Qt::Key, int> volumeKeys[] = {{Qt::Key_Right, 101}, {Qt::Key_Left, 99},      {Qt::Key_PageUp, 116},
                                                  {Qt::Key_PageDown, 84}, {Qt::Key_End, 255}, {Qt::Key_Home, 0}};
    for (const auto& [key, value] : volumeKeys) {
        vol->setValue(100);
        QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        EXPECT_EQ(vol->value(), value) << key;
        EXPECT_EQ(devices.devices[1].volume, volumeFromSlider(value)) << key;
    }
}

}  // namespace
