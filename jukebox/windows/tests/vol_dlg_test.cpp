// The volume window offscreen with real clicks and a fake volume device that records the
// values: opening from VOL, level keys and the small keys under them, the temporary keys, a
// refused change, the yellow mark following changes made elsewhere, hints and CLOSE.
#include "jukebox/windows/tests/window_fixture.h"

#include <QApplication>

#include <QPushButton>
#include <QScrollBar>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class VolumeWindow : public JukeboxWindow {
protected:
    void SetUp() override {
        JukeboxWindow::SetUp();
        settings.AUTOVOL = 1;
        settings.INITVOL = "BFFFBFFF";
        device = fakeVolume();
    }
    VolDlg& vol() { return windows->vol(); }
    QPushButton* key(int n) { return findIn<QPushButton>(&vol(), ("SpeedButton" + std::to_string(n)).c_str()); }
    void press(int n) { QTest::mouseClick(key(n), Qt::LeftButton); }
    QColor caption(int n) { return key(n)->palette().color(QPalette::ButtonText); }
    std::vector<int> pressed() {
        std::vector<int> out;
        for (int n = 0; n < 10; ++n)
            if (key(n)->isChecked()) out.push_back(n);
        return out;
    }
    // A song at offset +2.
    void loudSong() {
        const fs::path p = dir / "songs" / "loud.mid";
        testsupport::writeBytes(p, song(1, 4000));
        ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", {"Loud\t" + p.string() + "\t+2\t1"}));
    }
    std::shared_ptr<FakeVolumeDevice> device;
};

const QColor kYellow(Qt::yellow);
const QColor kBlack(Qt::black);

}  // namespace

TEST_F(VolumeWindow, LevelKeysMoveTheReferenceAndTheVolume) {
    loudSong();
    ProgramWindows& w = openAll();
    device->writes.clear();
    click("VolLabel");
    ASSERT_TRUE(vol().isVisible());
    EXPECT_EQ(vol().windowTitle(), "VOLUME CONTROL");
    EXPECT_EQ(vol().pos(), w.main().volWindowPlace(vol().frameGeometry().size(), vol().pos()));
    EXPECT_EQ(pressed(), std::vector<int>{7});
    EXPECT_TRUE(device->writes.empty()) << "opening only shows the reference";

    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Loud"); }));
    EXPECT_EQ(device->withVolume[0], 0xFFFFFFFFu);   // level 9
    EXPECT_EQ(caption(9), kYellow);

    press(5);
    EXPECT_EQ(w.main().settings().INITVOL, "7FFF7FFF");
    EXPECT_EQ(device->withVolume[0], 0xBFFFBFFFu);   // level 7: still two above the reference
    EXPECT_EQ(pressed(), std::vector<int>{5});
    EXPECT_EQ(caption(7), kYellow);
    EXPECT_EQ(caption(9), kBlack);
    EXPECT_EQ(find<QScrollBar>("VolScrollBar")->value(), 5);
    saveShot(vol(), "volume.png");

    // The small key under 3: reference 3, and the window closes.
    press(13);
    EXPECT_EQ(w.main().settings().INITVOL, "3FFF3FFF");
    EXPECT_EQ(device->withVolume[0], 0x7FFF7FFFu);
    EXPECT_FALSE(vol().isVisible());
    click("StopSpeedButton");
}

TEST_F(VolumeWindow, TemporaryKeysStopAtTheEnds) {
    settings.INITVOL = "0FFF0FFF";
    openAll();
    click("VolLabel");
    press(0);
    device->writes.clear();
    clickIn(&vol(), "VolDownSpeedButton");   // at level 0
    EXPECT_TRUE(device->writes.empty());
    for (int i = 0; i < 9; ++i) clickIn(&vol(), "VolUpSpeedButton");
    EXPECT_EQ(device->withVolume[0], 0xFFFFFFFFu);
    EXPECT_EQ(caption(9), kYellow);
    device->writes.clear();
    clickIn(&vol(), "VolUpSpeedButton");     // at level 9
    EXPECT_TRUE(device->writes.empty());
    EXPECT_EQ(settings.INITVOL, "0FFF0FFF");
}

TEST_F(VolumeWindow, ARefusedChangeLeavesTheKeyReleased) {
    ProgramWindows& w = openAll();
    click("VolLabel");
    device->refuse = true;
    press(3);
    EXPECT_FALSE(key(3)->isChecked());
    EXPECT_EQ(w.main().settings().INITVOL, "BFFFBFFF");
}

TEST_F(VolumeWindow, TheYellowMarkFollowsChangesMadeElsewhere) {
    loudSong();
    openAll();
    click("VolLabel");
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Loud"); }));
    EXPECT_EQ(vol().markedLevel(), 9);
    click("StopSpeedButton");     // back to the reference
    EXPECT_EQ(vol().markedLevel(), 7);
    EXPECT_EQ(caption(7), kYellow);
    click("UpLabel");             // "H i": one level up for the moment
    EXPECT_EQ(vol().markedLevel(), 8);
    EXPECT_EQ(caption(8), kYellow);
    EXPECT_EQ(caption(7), kBlack);
    EXPECT_EQ(pressed(), std::vector<int>{7});
}

TEST_F(VolumeWindow, HintsFollowTheSettingAndCloseHides) {
    for (int hints : {0, 1}) {
        settings.USEHNT2 = hints;
        openAll();
        EXPECT_EQ(key(4)->toolTip().isEmpty(), hints == 0);
        EXPECT_EQ(key(14)->toolTip().isEmpty(), hints == 0);
        EXPECT_EQ(findIn(&vol(), "VolUpSpeedButton")->toolTip().isEmpty(), hints == 0);
        click("VolLabel");
        clickIn(&vol(), "CloseBitBtn");
        EXPECT_FALSE(vol().isVisible());
        windows.reset();
    }
}

// Escape left the volume window open and its CLOSE key took no focus. Escape closes it as CLOSE
// does; CLOSE is reached by Tab and pressed by Space; the level keys (speed keys) never take the
// focus.
TEST_F(VolumeWindow, EscapeAndTheKeyboardCloseIt) {
    openAll();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
        click("VolLabel");
        vol().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&vol()));
        QWidget* target = &vol();
        if (key == Qt::Key_Space) {
            QTest::keyClick(&vol(), Qt::Key_Tab);
            target = vol().focusWidget();
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->objectName().toStdString(), "CloseBitBtn");
        }
        QTest::keyClick(target, key);
        EXPECT_FALSE(vol().isVisible()) << key;
    }
}

