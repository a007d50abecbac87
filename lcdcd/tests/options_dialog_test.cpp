// The Options dialog offscreen with real clicks and keys over a generated 15-track image: the
// titles, fonts, programmes, colours and settings stored by OK (read back by Python's
// configparser), CANCEL and the disc's removal writing nothing, and the volume device's id.

#include "form_test_support.h"
#include "lcdcd/options_dialog.h"
#include "lcdcd/volume.h"
#include "platform/testing/scroll_bar_keys.h"
#include "platform/text/cp932.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include <array>
#include <functional>
#include <map>

namespace {

using namespace lcdtest;
using namespace qxcd;

// Text as an input method commits it (Japanese, or characters beyond the keyboard's).
void typeText(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

struct OptionsDialogTest : ::testing::Test {
    static void SetUpTestSuite() {
        images = new TempDir;
        made = makeImage(images->path(), "fifteen", "2,2,2,2,2,2,2,2,2,2,2,2,2,2,2");
    }
    static void TearDownTestSuite() {
        delete images;
        images = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(made) << "tools/cdimage/make_cd_image.py needs python3 and sox"; }

    // The form over the image; the settings file's disc section is named `section()` within.
    void start(const std::string& ini = "", platform::mci::AuxDeviceList* aux = nullptr) {
        form.emplace(*images / "fifteen.cue", ini, aux);
        ASSERT_EQ(form->form->deck().state().Disc_In, 1);
        ASSERT_EQ(form->form->deck().state().List_Count[0], 15);
    }
    std::string section() const { return form->form->deck().state().DiscKey; }
    fs::path ini() const { return form->dir / "QXCD32.ini"; }
    OptionsDialog* openDialog() {
        form->click(Key::Option);
        OptionsDialog* d = form->form->options();
        EXPECT_NE(d, nullptr);
        if (d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        }
        return d;
    }
    // The dialog as the active window, where the keys go.
    OptionsDialog* openActiveDialog() {
        OptionsDialog* d = openDialog();
        if (d) {
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        }
        return d;
    }
    template <class W = QWidget>
    W* in(const char* name) {
        W* w = form->form->options()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void page(int i) {
        QTabBar* bar = form->form->options()->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        ASSERT_EQ(form->form->options()->tabs()->currentIndex(), i);
    }
    // Near the left edge, where a check box or radio button has its mark.
    void press(const char* name) {
        QAbstractButton* b = in<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    void clickLine(const char* list, int row, Qt::KeyboardModifiers mods = {}) {
        auto* l = in<QListWidget>(list);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, l->visualItemRect(l->item(row)).center());
    }
    // The form started afresh over the settings file `disc` and the dialog opened on track line
    // `line` (0: none); gives the file as it was.
    std::string openOver(const std::string& disc, int line) {
        form.reset();
        start(disc);
        std::string before = readFile(ini());
        openDialog();
        if (line > 0) clickLine("L_List", line - 1);
        return before;
    }
    // OK closed the dialog and the disc's section holds `values` (name to bytes), as python3 reads them.
    void expectStored(const std::map<std::string, std::string>& values) {
        EXPECT_FALSE(form->form->options());
        auto stored = readByPython(ini(), Read::Bytes)[section()];
        for (const auto& [name, bytes] : values) EXPECT_EQ(stored[name], bytes) << name;
    }
    // Over `disc` with track line `line` selected, a click in `box`, `keys`, then OK: the disc's
    // title and first track are stored so, or, where `refused` names the message, OK is refused by
    // it with the file unchanged.
    void expectOkStoresOrRefuses(const std::string& disc, int line, const char* box,
                                 const std::function<void(QLineEdit*)>& keys, const char* refused,
                                 const std::string& title, const std::string& track1) {
        platform::ui::ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        if (refused) boxes.answerMessage(platform::ui::Answer::Ok, QString::fromUtf8(refused));
        const std::string before = openOver(disc, line);
        auto* field = in<QLineEdit>(box);
        QTest::mouseClick(field, Qt::LeftButton);
        keys(field);
        press("Command1");
        EXPECT_EQ(boxes.pending(), 0u);
        if (!refused) {
            expectStored({{"TITLE", title}, {"001TRACK", track1}});
            return;
        }
        ASSERT_TRUE(form->form->options()) << "still open";
        EXPECT_EQ(readFile(ini()), before);
        form->form->options()->reject();
    }
    static std::vector<std::string> lines(QListWidget* l) {
        std::vector<std::string> out;
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
        return out;
    }
    static inline TempDir* images = nullptr;
    static inline bool made = false;
    std::optional<PlayingForm> form;
};

TEST_F(OptionsDialogTest, OneFixedSizeForEveryPageWithNothingCutOff) {
    // The dialog once took each page's own size (726 x 467, 726 x 379 on "QXCD32"); it is
    // 8235 x 4425 twips with a fixed border, and every page fits in it.
    start();
    OptionsDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->tabs()->count(); ++i) {
        page(i);
        QApplication::processEvents();
        EXPECT_EQ(d->size(), QSize(549, 295)) << "page " << i;
        EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "page " << i;
        QWidget* shown = d->tabs()->currentWidget();
        const QSize need = shown->minimumSizeHint();
        EXPECT_LE(need.width(), shown->width()) << "page " << i;
        EXPECT_LE(need.height(), shown->height()) << "page " << i;
        for (QWidget* w : shown->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(shown) || w->isWindow()) continue;
            const QRect at(w->mapTo(shown, QPoint(0, 0)), w->size());
            EXPECT_TRUE(shown->rect().contains(at)) << "page " << i << ": " << w->objectName().toStdString() << " "
                                                    << w->metaObject()->className();
        }
    }
    d->reject();
}

TEST_F(OptionsDialogTest, OkStoresTitlesFontsVolumeProgrammeAndModes) {
    start();
    OptionsDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("QXCD32 OPTIONS"));
    EXPECT_EQ(d->tabs()->count(), 7);

    QTest::mouseClick(in<QLineEdit>("T_Title"), Qt::LeftButton);
    typeText(in<QLineEdit>("T_Title"), QStringLiteral("夏のアルバム"));
    QTest::keyClick(in<QLineEdit>("T_Title"), Qt::Key_Return);
    ASSERT_TRUE(in<QLineEdit>("T_Index")->hasFocus()) << "Enter moves from the title to the index";
    typeText(in<QLineEdit>("T_Index"), QStringLiteral("一曲目"));
    QTest::keyClick(in<QLineEdit>("T_Index"), Qt::Key_Return);
    EXPECT_EQ(in<QScrollBar>("VScroll1")->value(), 2) << "and on to the next line";
    QTest::keyClicks(in<QLineEdit>("T_Index"), QStringLiteral("Second"));
    EXPECT_EQ(lines(in<QListWidget>("L_List"))[1], "(02) Second");
    EXPECT_TRUE(d->isVisible()) << "Enter never presses OK";

    page(3);
    clickLine("L_sel1", 4);
    press("C_Add1");
    clickLine("L_sel1", 1);
    press("C_Add1");
    EXPECT_EQ(lines(in<QListWidget>("L_up1")), (std::vector<std::string>{"(05)", "(02)"})) << "the titles as the dialog opened";
    EXPECT_EQ(in<QLabel>("L_Count1")->text(), QStringLiteral("2"));

    press("Command1");
    EXPECT_FALSE(form->form->options());
    auto f = readByPython(ini());
    auto s = f[section()];
    EXPECT_EQ(s["TRACKS"], "15");
    EXPECT_EQ(s["TRACK1LEN"], std::to_string(form->form->deck().state().Track1_Code));
    EXPECT_EQ(s["TITLE"], "夏のアルバム");
    EXPECT_EQ(s["001TRACK"], "一曲目");
    EXPECT_EQ(s["002TRACK"], "Second");
    EXPECT_EQ(s["015TRACK"], "");
    EXPECT_EQ(s["P1"], "0502");
    EXPECT_EQ(s.count("P2"), 0u);
    EXPECT_EQ(s["PLAYMODE"], "0");
    EXPECT_EQ(s["PROGMODE"], "0");
    EXPECT_EQ(s["PSTYLE32"], "255");
    // No font keys before: the first family of the sorted list and size 20, for both sets.
    QStringList families = QFontDatabase::families();
    families.sort();
    ASSERT_FALSE(families.isEmpty());
    for (const char* set : {"J_", "E_"}) {
        const std::string p = set;
        EXPECT_EQ(s[p + "FONT"], families.first().toStdString()) << set;
        EXPECT_EQ(s[p + "FONTSIZE"], "20") << set;
        EXPECT_EQ(s[p + "FONTBOLD"], "0") << set;
        EXPECT_EQ(s[p + "FONTITALIC"], "0") << set;
        EXPECT_EQ(s[p + "FONTBASE"], "0") << set;
    }
    auto g = f["QXCD32"];
    EXPECT_EQ(g["VOL"], platform::mci::AuxDevices::kProductName);
    const std::map<std::string, std::string> colours{{"PANEL", "0"},      {"SEGON", "49344"},    {"INDON", "65535"},
                                                     {"INDOFF", "12632256"}, {"DBON", "16777215"}, {"DBOFF", "12632256"},
                                                     {"TITON", "16777215"}};
    for (const auto& [k, v] : colours) EXPECT_EQ(g[k], v) << k;
    // The title line now shows text in the title colour.
    const auto& title = form->form->titlePanel()->title()->image();
    bool lit = false;
    for (int y = 0; y < title.height() && !lit; ++y)
        for (int x = 0; x < title.width() && !lit; ++x) lit = title.pixel(x, y) == platform::ui::Rgb{255, 255, 255};
    EXPECT_TRUE(lit);
    EXPECT_TRUE(form->form->button(Key::P1)->isEnabled()) << "programme 1 now has entries";
}

TEST_F(OptionsDialogTest, CancelAndTheDiscsRemovalWriteNothing) {
    start();
    const std::string before = readFile(ini());
    openDialog();
    QTest::keyClicks(in<QLineEdit>("T_Title"), QStringLiteral("Gone"));
    press("Command2");
    EXPECT_FALSE(form->form->options());
    EXPECT_EQ(readFile(ini()), before);
    EXPECT_EQ(form->form->deck().state().Disc_Title, "");

    openDialog();
    QTest::keyClicks(in<QLineEdit>("T_Title"), QStringLiteral("Gone too"));
    ASSERT_TRUE(form->drive->openDoor());
    form->run(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->form->options()) << "closed with the disc";
    EXPECT_EQ(form->form->deck().state().Disc_In, 0);
    EXPECT_FALSE(form->form->button(Key::Option)->isEnabled());
    EXPECT_EQ(readFile(ini()), before);
}

TEST_F(OptionsDialogTest, ProgrammeEditors) {
    std::string ninety;
    for (int i = 0; i < 90; ++i) ninety += "01";
    start();
    const std::string key = section();
    form.reset();
    start("[" + key + "]\r\nP1=0304\r\nPROGMODE=1\r\nP2=" + ninety + "\r\n");
    ASSERT_TRUE(form->form->deck().state().programmeInForce(1));
    openDialog();
    page(3);
    EXPECT_FALSE(in<QListWidget>("L_up1")->isEnabled()) << "programme 1 is in force";
    EXPECT_FALSE(in<QPushButton>("C_AddAll1")->isEnabled());

    page(4);
    press("C_AddAll2");
    auto entries = lines(in<QListWidget>("L_up2"));
    ASSERT_EQ(entries.size(), 99u);
    EXPECT_EQ(entries[90], "(01)");
    EXPECT_EQ(entries[98], "(09)") << "tracks 1 to 9 fill it";
    EXPECT_EQ(in<QLabel>("L_Count2")->text(), QStringLiteral("99"));
    clickLine("L_sel2", 14);
    press("C_Add2");
    EXPECT_EQ(lines(in<QListWidget>("L_up2")).size(), 99u) << "at most 99 lines";

    press("C_DelAll2");
    clickLine("L_sel2", 6);
    press("C_Add2");
    clickLine("L_sel2", 14);
    press("C_Add2");
    clickLine("L_up2", 0);
    clickLine("L_sel2", 10);
    press("C_Add2");
    EXPECT_EQ(lines(in<QListWidget>("L_up2")), (std::vector<std::string>{"(11)", "(07)", "(15)"})) << "before the selected line";
    clickLine("L_up2", 1);
    press("C_Del2");
    press("Command1");
    auto s = readByPython(ini())[key];
    EXPECT_EQ(s["P1"], "0304") << "a programme in force is not rewritten";
    EXPECT_EQ(s["P2"], "1115");

    openDialog();
    page(4);
    press("C_DelAll2");
    press("Command1");
    EXPECT_EQ(readByPython(ini())[key].count("P2"), 0u) << "an emptied programme loses its key";
}

// A pixel of a widget as it is shown.
QColor shown(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

TEST_F(OptionsDialogTest, ColoursWhilePlayingAndStopped) {
    start("[QXCD32]\r\nSTYLE32=57\r\nINDICATOR=1\r\n");
    form->click(Key::Play);
    openDialog();
    page(5);
    EXPECT_FALSE(in<QScrollBar>("H_Red")->isEnabled());
    EXPECT_FALSE(in<QPushButton>("C_Preset3")->isEnabled());
    press("Command1");
    EXPECT_EQ(form->form->deck().settings().PANEL, 0);
    EXPECT_EQ(readByPython(ini())["QXCD32"]["PANEL"], "0") << "the colours in use are written again";

    form->click(Key::Stop);
    openDialog();
    page(5);
    ASSERT_TRUE(in<QScrollBar>("H_Red")->isEnabled());
    press("C_Preset3");  // 青色
    EXPECT_EQ(in<QScrollBar>("H_Red")->value(), 224) << "role 0 of the preset";
    page(6);
    press("Ch_SegOff");
    press("Command1");
    const QColor navy(0, 0, 128);
    EXPECT_EQ(shown(form->form->modePanel(), QPoint(2, 2)), navy) << "the panel";
    const auto& lamps = form->form->modePanel()->lamps()->image();
    EXPECT_EQ(lamps.pixel(pixels(60 + 120 * 64) + 1, 2), (platform::ui::Rgb{0, 0, 128})) << "an unlit lamp";
    EXPECT_EQ(lamps.pixel(pixels(60) + 1, 2), (platform::ui::Rgb{255, 255, 255})) << "lamp 0 lit";
    QWidget* lit = form->form->dbPanel()->button(0);
    QWidget* unlit = form->form->dbPanel()->button(1);
    EXPECT_EQ(shown(lit, QPoint(1, 1)), QColor(255, 255, 255));
    EXPECT_EQ(shown(unlit, QPoint(1, 1)), navy);
    // "15" in the medium digits: the 1's top segment is unlit, grey without a SEGOFF key.
    const auto& one = form->form->modePanel()->digit(S_I_t_10)->image();
    EXPECT_EQ(one.pixel(5, 0), (platform::ui::Rgb{128, 128, 128}));
    EXPECT_EQ(readByPython(ini())["QXCD32"]["PANEL"], std::to_string(rgb(0, 0, 128)));
}

// While a disc played, the colour page greyed its scroll bars and presets but left the
// "SAMPLE" label and the swatch enabled; every control of the page but its note follows the
// player: disabled while it plays, enabled when it is stopped.
TEST_F(OptionsDialogTest, TheColourPageIsDisabledWholeWhilePlaying) {
    start();
    const char* named[] = {"H_Red", "H_Green", "H_Blue", "H_Red_Value", "H_Green_Value", "H_Blue_Value", "L_Sampl",
                           "L_SamplCaption", "C_Preset0", "C_Preset3", "Option1_0", "Option1_6"};
    const QString note = QStringLiteral("色の設定はＳＴＯＰ時のみ設定可能です");
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        form->click(playing ? Key::Play : Key::Stop);
        OptionsDialog* d = openDialog();
        ASSERT_NE(d, nullptr);
        page(5);
        QWidget* colours = d->tabs()->currentWidget();
        for (const char* name : named) {
            if (QWidget* w = in(name)) {
                EXPECT_EQ(w->isEnabled(), !playing) << name;
            }
        }
        for (QWidget* w : colours->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(w);
            if (label && label->text() == note) {
                EXPECT_TRUE(label->isEnabled());
            } else {
                EXPECT_EQ(w->isEnabled(), !playing) << w->metaObject()->className() << " " << w->objectName().toStdString();
            }
        }
        // The "SAMPLE" caption is drawn in the disabled text colour while playing.
        auto* caption = in<QLabel>("L_SamplCaption");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QStringLiteral("SAMPLE"));
        const QImage shot = caption->grab().toImage();
        const QColor text = caption->palette().color(playing ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
        int inked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) inked += shot.pixelColor(x, y) == text;
        EXPECT_GT(inked, 10);
        press("Command2");
    }
}

TEST_F(OptionsDialogTest, SettingsPage) {
    start();
    const std::string key = section();
    form.reset();
    start("[QXCD32]\r\nLOADPOS=7\r\n[" + key + "]\r\nPSTYLE32=57\r\n");
    openDialog();
    page(6);
    EXPECT_TRUE(in<QAbstractButton>("O_LoadPos_0")->isChecked()) << "LOADPOS 7 shows as 0";
    auto* style = in<QComboBox>("C_Style");
    EXPECT_EQ(style->currentText(), QStringLiteral("Ｍ－Ｄ－Ｔ"));
    press("Ch_Indicator");
    press("O_LoadPos_2");
    const auto discBefore = readByPython(ini())[key];
    press("Command3");
    auto f = readByPython(ini());
    EXPECT_EQ(f["QXCD32"]["INDICATOR"], "1");
    EXPECT_EQ(f["QXCD32"]["LOADPOS"], "2");
    EXPECT_EQ(f[key], discBefore) << "the save button writes the general keys only";
    EXPECT_EQ(form->form->deck().settings().INDICATOR, 0) << "and applies nothing";

    style->setCurrentIndex(0);  // 入替前のｽﾀｲﾙ
    press("Command1");
    f = readByPython(ini());
    EXPECT_EQ(f[key]["PSTYLE32"], "255");
    EXPECT_EQ(form->form->deck().settings().LOADPOS, 2);
}

TEST_F(OptionsDialogTest, TheVolumeLineKeepsItsDeviceId) {
    auto devices = twoDevices(0x10001000u, 0x40004000u);
    start("", &devices);
    ASSERT_EQ(form->form->deck().state().Aux_Device, 1);
    openDialog();
    page(2);
    ASSERT_EQ(lines(in<QListWidget>("L_Vol")), (std::vector<std::string>{"Line CD"})) << "device 0 cannot be read";
    devices.devices[1].volume = 0x80008000u;
    press("Command1");
    EXPECT_EQ(form->form->deck().state().Aux_Device, 1);
    EXPECT_EQ(form->form->volumeSlider()->value(), 128) << "device 1's volume shown";

    openDialog();
    page(2);
    clickLine("L_Vol", 0, Qt::ControlModifier);  // nothing selected
    ASSERT_TRUE(in<QListWidget>("L_Vol")->selectedItems().isEmpty());
    press("Command1");
    EXPECT_EQ(form->form->deck().state().Aux_Device, 1) << "the device stays";
    EXPECT_TRUE(form->form->volumeSlider()->isEnabled());
    QTest::keyClick(form->form->volumeSlider(), Qt::Key_PageUp);
    EXPECT_EQ(devices.devices[1].volume, volumeFromSlider(144)) << "the slider sets device 1";
}

// No scroll bar of the dialog took the keyboard: a click left the focus where it was (on the tab
// strip, say), so the arrow keys switched the page instead of moving the colour bars, the track
// selector or a base line bar. A click now gives the bar the keys; the arrows, Page Up/Down and Home/End move it
// (Up and Left toward the minimum, as Windows scroll bars go), and the dialog follows a move by
// key as it follows one by mouse.
TEST_F(OptionsDialogTest, EveryScrollBarTakesTheKeysAndThePageStays) {
    start();
    OptionsDialog* d = openActiveDialog();
    ASSERT_NE(d, nullptr);
    struct Row {
        int page;
        const char* bar;
        int start;
        std::array<int, 8> after;   // after Right, Left, Down, Up, Page Down, Page Up, End, Home
        std::function<int()> held;  // what the dialog made of the value; null: its sample only
    };
    const Row rows[] = {
        {5, "H_Red", 100, {101, 99, 101, 99, 116, 84, 255, 0}, [&] { return in<QLabel>("H_Red_Value")->text().toInt(); }},
        {0, "VScroll1", 5, {6, 4, 6, 4, 15, 1, 15, 1}, [&] { return in<QListWidget>("L_List")->currentRow() + 1; }},
        {1, "VS_Font1Base", 0, {5, -5, 5, -5, 5, -5, 100, -100}, nullptr},
        {1, "Sample_Ch", 5, {6, 4, 6, 4, 15, 0, 15, 0}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bar);
        page(r.page);
        d->tabs()->tabBar()->setFocus();  // where the focus stood when the arrows switched the page
        ASSERT_TRUE(d->tabs()->tabBar()->hasFocus());
        auto* bar = in<QScrollBar>(r.bar);
        QTest::mouseClick(bar, Qt::LeftButton);
        ASSERT_TRUE(bar->hasFocus());
        testsupport::pressEachScrollBarKey(bar, r.start, r.after, [&](Qt::Key key, int expected) {
            if (r.held) {
                EXPECT_EQ(r.held(), expected) << key;
            }
            EXPECT_EQ(d->tabs()->currentIndex(), r.page) << key;
        });
    }
    press("Command2");
}

// Taking the focus, the bars join each page's Tab order where they stand on the page, between
// the same neighbours as before.
TEST_F(OptionsDialogTest, TabOrderKeepsEachBarInItsPlace) {
    start();
    OptionsDialog* d = openActiveDialog();
    ASSERT_NE(d, nullptr);
    const std::pair<int, QStringList> pages[] = {
        {0, {"T_Title", "T_Index", "VScroll1", "L_List", "Command1", "Command2"}},
        {1, {"L_1FontName", "C_1FontSize", "Ch_1FontBold", "Ch_1FontItalic", "VS_Font1Base", "L_2FontName", "C_2FontSize",
             "Ch_2FontBold", "Ch_2FontItalic", "VS_Font2Base", "Sample_Ch", "Command1", "Command2"}},
        {5, {"Option1_0", "H_Red", "H_Green", "H_Blue", "C_Preset0", "C_Preset1", "C_Preset2", "C_Preset3", "Command1",
             "Command2"}},
    };
    QTabBar* strip = d->tabs()->tabBar();
    for (const auto& [p, expected] : pages) {
        page(p);
        strip->setFocus();
        QStringList seen;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            if (!f || f == strip) break;
            if (f->parentWidget() != strip) seen << f->objectName();  // not the strip's own scroll arrows
        }
        EXPECT_EQ(seen, expected) << p;
    }
    press("Command2");
}

// Return on a focused key did nothing (the keys are kept from being the default button, so that
// Return in a text box cannot press OK): CANCEL, the programme and colour keys and the toolbar's
// keys took only a click or Space. Return in a text box still moves between the title lines.
TEST_F(OptionsDialogTest, ReturnPressesTheFocusedKeyAndNeverOkFromATextBox) {
    struct Row {
        const char* name;
        int page;             // of the dialog; -1: the key is the main form's "Option" key
        const char* focus;    // the control Return is pressed on
        bool open;            // the dialog afterwards
        std::function<void(OptionsDialogTest&)> check;
    };
    const Row rows[] = {
        {"CANCEL", 0, "Command2", false,
         [](OptionsDialogTest& t) { EXPECT_EQ(t.form->form->deck().state().Disc_Title, "") << "nothing applied"; }},
        {"OK", 0, "Command1", false,
         [](OptionsDialogTest& t) { EXPECT_EQ(t.form->form->deck().state().Disc_Title, "Typed"); }},
        {"the title box", 0, "T_Title", true,
         [](OptionsDialogTest& t) { EXPECT_TRUE(t.in<QLineEdit>("T_Index")->hasFocus()) << "on to the track's title"; }},
        {"the track title box", 0, "T_Index", true,
         [](OptionsDialogTest& t) { EXPECT_EQ(t.in<QScrollBar>("VScroll1")->value(), 2) << "on to the next line"; }},
        {"全追加", 4, "C_AddAll2", true,
         [](OptionsDialogTest& t) { EXPECT_EQ(lines(t.in<QListWidget>("L_up2")).size(), 15u); }},
        {"モノトーン", 5, "C_Preset1", true,
         [](OptionsDialogTest& t) { EXPECT_EQ(t.in<QScrollBar>("H_Red")->value(), 224); }},
        {"the toolbar's Option key", -1, "Option", true, [](OptionsDialogTest&) {}},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* target = nullptr;
        if (row.page < 0) {
            form->form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form->form.get()));
            target = form->form->button(Key::Option);
        } else {
            ASSERT_NE(openActiveDialog(), nullptr);
            QTest::keyClicks(in<QLineEdit>("T_Title"), QStringLiteral("Typed"));
            page(row.page);
            target = in(row.focus);
        }
        ASSERT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool open = form->form->options() != nullptr;
        EXPECT_EQ(open, row.open);
        if (open == row.open) row.check(*this);
        if (form->form->options()) press("Command2");
        form.reset();
        start();
    }
}

TEST_F(OptionsDialogTest, BoldOnlyWhereTheFontHasIt) {
    start();
    openDialog();
    page(1);
    auto* j = in<QListWidget>("L_2FontName");
    auto* e = in<QListWidget>("L_1FontName");
    const auto row = [](QListWidget* l, const char* family) {
        const auto found = l->findItems(QString::fromLatin1(family), Qt::MatchExactly);
        return found.isEmpty() ? -1 : l->row(found.first());
    };
    if (row(j, "IPAGothic") < 0 || row(e, "DejaVu Sans") < 0) GTEST_SKIP() << "needs fonts-ipafont-gothic and fonts-dejavu";
    j->scrollToItem(j->item(row(j, "IPAGothic")));
    clickLine("L_2FontName", row(j, "IPAGothic"));
    e->scrollToItem(e->item(row(e, "DejaVu Sans")));
    clickLine("L_1FontName", row(e, "DejaVu Sans"));
    press("Ch_2FontBold");
    EXPECT_FALSE(in<QCheckBox>("Ch_2FontBold")->isChecked()) << "IPAGothic has no bold face";
    press("Ch_1FontBold");
    EXPECT_TRUE(in<QCheckBox>("Ch_1FontBold")->isChecked());
    in<QComboBox>("C_2FontSize")->setCurrentText(QStringLiteral("12"));
    press("Command1");
    auto s = readByPython(ini())[section()];
    EXPECT_EQ(s["J_FONT"], "IPAGothic");
    EXPECT_EQ(s["J_FONTBOLD"], "0");
    EXPECT_EQ(s["J_FONTSIZE"], "12");
    EXPECT_EQ(s["E_FONT"], "DejaVu Sans");
    EXPECT_EQ(s["E_FONTBOLD"], "-1");
}

// A typed title CP932 cannot hold kept the dialog open without a word: it is named in a message.
TEST_F(OptionsDialogTest, ATitleCp932CannotHoldIsRefused) {
    start();
    const std::string before = readFile(ini());
    platform::ui::ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
    boxes.answerMessage(platform::ui::Answer::Ok, QStringLiteral("INDEX (03) にシフトJISで表せない文字があるため"));
    openDialog();
    QTest::keyClicks(in<QLineEdit>("T_Title"), QStringLiteral("ok"));
    clickLine("L_List", 2);
    QTest::keyClicks(in<QLineEdit>("T_Index"), QStringLiteral("Smile "));
    typeText(in<QLineEdit>("T_Index"), QStringLiteral("😀"));
    clickLine("L_List", 0);
    press("Command1");
    ASSERT_TRUE(form->form->options()) << "still open";
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(in<QScrollBar>("VScroll1")->value(), 3) << "pointing at track 3";
    EXPECT_TRUE(in<QLineEdit>("T_Index")->hasFocus());
    EXPECT_EQ(readFile(ini()), before);
}

// Titles in bytes that are no CP932 text show with stand-ins that CP932 cannot hold, so OK kept
// the dialog open without a word until each was retyped (losing its bytes), and nothing else
// could be saved. A title left as loaded keeps its bytes, and so does the part of an edited one
// left as loaded; an edit CP932 cannot hold is named in a message, and the file stays as it was.
TEST_F(OptionsDialogTest, TitlesLeftAsLoadedKeepTheirBytes) {
    start();
    const std::string disc = "[" + section() + "]\r\nTITLE=\xFF\xFE" "Disc\r\n001TRACK=\xFF\xFE\x80one\r\n002TRACK=Two\r\n";
    struct Case {
        const char* what;
        const char* box;      // typed into, at the end
        int line;             // the track line selected first, 0 none
        QString typed;
        const char* refused;  // the message, nullptr when OK stores
        std::string title, track1, track2;  // stored
    };
    const std::string title = "\xFF\xFE" "Disc", track1 = "\xFF\xFE\x80one";
    const Case cases[] = {
        {"another title edited", "T_Index", 2, QStringLiteral("x"), nullptr, title, track1, "Twox"},
        {"the disc title edited", "T_Title", 0, QStringLiteral("x"), nullptr, title + "x", track1, "Two"},
        {"track 1 edited", "T_Index", 1, QStringLiteral("x"), nullptr, title, track1 + "x", "Two"},
        {"a stand-in typed into the disc title", "T_Title", 0, QStringLiteral("\uFFFD"), "TITLE にシフトJISで表せない文字があるため"},
        {"an emoji typed into track 1", "T_Index", 1, QStringLiteral("\U0001F600"), "INDEX (01) にシフトJISで表せない文字があるため"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ui::ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        if (c.refused) boxes.answerMessage(platform::ui::Answer::Ok, QString::fromUtf8(c.refused));
        const std::string before = openOver(disc, c.line);
        EXPECT_TRUE(in<QLineEdit>("T_Title")->text().endsWith(QStringLiteral("\uFFFDDisc")));
        in<QLineEdit>(c.box)->end(false);
        if (c.typed == QStringLiteral("x")) QTest::keyClicks(in<QLineEdit>(c.box), c.typed);
        else typeText(in<QLineEdit>(c.box), c.typed);
        press("Command1");
        EXPECT_EQ(boxes.pending(), 0u);
        if (!c.refused) {
            expectStored({{"TITLE", c.title}, {"001TRACK", c.track1}, {"002TRACK", c.track2}});
            continue;
        }
        ASSERT_TRUE(form->form->options()) << "still open";
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].message.caption, QStringLiteral("QXCD32"));
        EXPECT_TRUE(in<QLineEdit>(c.box)->hasFocus());
        if (c.line > 0) {
            EXPECT_EQ(in<QScrollBar>("VScroll1")->value(), c.line);
        }
        EXPECT_EQ(readFile(ini()), before);
        form->form->options()->reject();
    }
}

// Text typed after a title cut in the middle of a character (歌 and a lone lead byte 82) was
// appended to it, and the lead byte paired with the first typed byte: OK stored 89 cc 82 82 cc,
// read 歌ｂﾌ. A track title edited at both ends around bytes that are no text (曲, ff, 曲 to
// 新曲�曲版) was refused as if the stand-in had been typed. Now the first is refused by the
// field's message, the file unchanged, and the second keeps the byte between the two edits.
TEST_F(OptionsDialogTest, AKeptByteNeverPairsWithTypedTextAndEveryRunLeftKeepsItsBytes) {
    start();
    const std::string disc = "[" + section() + "]\r\nTITLE=\x89\xCC\x82\r\n001TRACK=\x8B\xC8\xFF\x8B\xC8\r\n";
    const std::string kyoku = "\x8B\xC8";
    struct Case {
        const char* what;
        const char* box;
        int line;  // the track line selected first, 0 none
        std::function<void(QLineEdit*)> keys;
        const char* refused;  // the message, nullptr when OK stores
        std::string title, track1;
    };
    const Case cases[] = {
        {"の typed after the title's lone lead byte", "T_Title", 0,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             typeText(box, QStringLiteral("の"));
         },
         "TITLE にシフトJISで表せない文字があるため"},
        {"the lone lead byte deleted, then の typed", "T_Title", 0,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_Backspace);
             typeText(box, QStringLiteral("の"));
         },
         nullptr, "\x89\xCC\x82\xCC", kyoku + "\xFF" + kyoku},
        {"a track title edited at both ends", "T_Index", 1,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             typeText(box, QStringLiteral("新"));
             QTest::keyClick(box, Qt::Key_End);
             typeText(box, QStringLiteral("版"));
         },
         nullptr, "\x89\xCC\x82", "\x90\x56" + kyoku + "\xFF" + kyoku + "\x94\xC5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectOkStoresOrRefuses(disc, c.line, c.box, c.keys, c.refused, c.title, c.track1);
    }
}

// A title of "a" and 130 歌 (261 bytes) was read cut at 254 bytes inside a character: it showed as
// "a歌…歌�", and OK with it untouched wrote 254 bytes ending in a lone 89; a title typed longer than
// a read gives back was stored whole. The read stops before the character, and OK refuses a title
// too long to read back whole, naming its box.
TEST_F(OptionsDialogTest, ALongTitleIsReadWholeCharactersAndOneTooLongIsRefused) {
    start();
    std::string uta126, uta130;
    for (int i = 0; i < 126; ++i) uta126 += "\x89\xCC";  // 歌
    uta130 = uta126 + std::string("\x89\xCC\x89\xCC\x89\xCC\x89\xCC");
    const std::string disc = "[" + section() + "]\r\nTITLE=a" + uta130 + "\r\n001TRACK=One\r\n";
    struct Case {
        const char* what;
        const char* box;
        int line;       // the track line selected first, 0 none
        QString typed;  // at the end, as an input method commits it
        const char* refused;  // the message, nullptr when OK stores
        std::string title, track1;
    };
    const Case cases[] = {
        {"the title untouched", "T_Title", 0, {}, nullptr, "a" + uta126, "One"},
        {"a letter added: 254 bytes", "T_Title", 0, QStringLiteral("x"), nullptr, "a" + uta126 + "x", "One"},
        {"歌 added: 255 bytes", "T_Title", 0, QStringLiteral("歌"), "TITLE が長すぎるため"},
        {"a track title of 255 bytes", "T_Index", 1, QString(252, QLatin1Char('x')), "INDEX (01) が長すぎるため"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto keys = [&](QLineEdit* box) {
            EXPECT_EQ(in<QLineEdit>("T_Title")->text().toStdString(), platform::text::toUtf8("a" + uta126));
            QTest::keyClick(box, Qt::Key_End);
            if (!c.typed.isEmpty()) typeText(box, c.typed);
        };
        expectOkStoresOrRefuses(disc, c.line, c.box, keys, c.refused, c.title, c.track1);
    }
}

}  // namespace
