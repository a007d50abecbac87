// The main form offscreen: the start look, the power switch released by a real click, and an
// unwritable settings file.

#include "lcdcd/main_form.h"
#include "lcd_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

using namespace lcdtest;
using namespace qxcd;

struct FormRig {
    explicit FormRig(const fs::path& ini) : file(ini) {
        QApplication::setStyle(QStringLiteral("Windows"));
        MainFormSetup setup;
        setup.file = &file;
        setup.screen = {9600, 7200};
        form = std::make_unique<MainForm>(setup);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    SettingsFile file;
    std::unique_ptr<MainForm> form;
};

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
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("L_ModeItem"))->text(), QStringLiteral("STOP"));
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
    QTRY_VERIFY(!f.isVisible());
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
    QTRY_VERIFY(!rig.form->isVisible());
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
