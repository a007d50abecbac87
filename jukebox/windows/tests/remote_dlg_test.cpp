// The remote-control bar offscreen with real clicks: its keys drive the player and the volume
// (a fake volume device records the values), the volume keys follow volume control, the title
// bar goes off and comes back at its place, the star panel drags only with the left button,
// and the power key ends the program.
#include "jukebox/windows/tests/window_fixture.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class RemoteBar : public JukeboxWindow {
protected:
    RemoteDlg& remote() { return windows->remote(); }
    void remoteKey(const char* name) { clickIn(&remote(), name); }
    // Runs `inside` while the bar is up: it is modal and runs its own loop, which the right
    // press on the iconify key enters and its closing leaves. A bar that never comes up fails
    // the test: `inside` would check nothing.
    void withRemote(const std::function<void()>& inside) {
        bool up = false;
        QObject call;  // the call goes with it when no loop ran it
        QTimer::singleShot(0, &call, [&] {
            up = remote().isVisible();
            if (up) inside();
            if (remote().isVisible()) remote().close();
        });
        QTest::mousePress(find("IcoSpeedButton"), Qt::RightButton);
        // Released, or the tests after this one would click with the right button held.
        QTest::mouseRelease(find("IcoSpeedButton"), Qt::RightButton);
        EXPECT_TRUE(up) << "the remote bar did not come up";
    }
    void moveOnStar(Qt::MouseButtons buttons, QPoint global) {
        QWidget* star = findIn(&remote(), "FreePanel");
        QMouseEvent move(QEvent::MouseMove, QPointF(star->mapFromGlobal(global)), QPointF(global), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(star, &move);
    }
};

}  // namespace

TEST_F(RemoteBar, KeysDriveThePlayerAndTheVolume) {
    settings.AUTOVOL = 1;
    auto device = fakeVolume();
    songs(3, 4000);
    ProgramWindows& w = openAll();
    const QPoint mainPlace = w.main().pos();
    bool entered = false;
    withRemote([&] {
        entered = true;
        EXPECT_FALSE(w.main().isVisible());
        EXPECT_TRUE(remote().isVisible());
        EXPECT_EQ(remote().pos(), mainPlace);
        EXPECT_EQ(remote().size(), QSize(9 * 22 + 3 * 24 + 47, 21));
        for (const char* key : {"DownBitBtn", "LeftBitBtn", "RightBitBtn", "UpBitBtn"})
            EXPECT_TRUE(findIn(&remote(), key)->isEnabled()) << key;
        saveShot(remote(), "remote.png");

        remoteKey("PlayBitBtn");
        ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
        EXPECT_EQ(remote().windowTitle(), "Song1");
        remoteKey("NextBitBtn");
        ASSERT_TRUE(waitUntil([&] { return showing("Song2"); }));
        remoteKey("BackBitBtn");
        ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
        remoteKey("PauseBitBtn");
        EXPECT_TRUE(w.main().playback().PausedFlag());
        remoteKey("PauseBitBtn");
        EXPECT_FALSE(w.main().playback().PausedFlag());

        device->writes.clear();
        remoteKey("UpBitBtn");      // reference 7 -> 8
        EXPECT_EQ(w.main().settings().INITVOL, "DFFFDFFF");
        remoteKey("RightBitBtn");   // for the moment one level up
        remoteKey("LeftBitBtn");    // and down again
        remoteKey("DownBitBtn");    // reference back to 7
        EXPECT_EQ(w.main().settings().INITVOL, "BFFFBFFF");
        EXPECT_EQ(device->writes, (std::vector<std::pair<int, std::uint32_t>>{
                                      {0, 0xDFFFDFFF}, {0, 0xFFFFFFFF}, {0, 0xDFFFDFFF}, {0, 0xBFFFBFFF}}));

        remoteKey("ViewBitBtn");
        EXPECT_TRUE(w.view().isVisible());
        remoteKey("ViewBitBtn");
        EXPECT_FALSE(w.view().isVisible());

        remoteKey("StopBitBtn");
        EXPECT_TRUE(w.main().statusLine().isEmpty());
        EXPECT_TRUE(remote().windowTitle().isEmpty());
        remoteKey("ExitBitBtn");
    });
    EXPECT_TRUE(entered);
    EXPECT_FALSE(remote().isVisible());
    EXPECT_TRUE(w.main().isVisible());
}

TEST_F(RemoteBar, VolumeKeysNeedVolumeControl) {
    settings.AUTOVOL = 0;
    openAll();
    withRemote([&] {
        for (const char* key : {"DownBitBtn", "LeftBitBtn", "RightBitBtn", "UpBitBtn"})
            EXPECT_FALSE(findIn(&remote(), key)->isEnabled()) << key;
        EXPECT_TRUE(findIn(&remote(), "PlayBitBtn")->isEnabled());
        remoteKey("ExitBitBtn");
    });
}

// A volume key disabled while it held the focus handed it on to the next key, the title-bar key
// (and the chain goes on to the power key), where a stray Space pressed it. The bar keeps it and
// a Space presses nothing. The bar opens on EXIT, so the key gets the focus first, from the user;
// one that had it as the bar closed is disabled as the bar comes back without volume control,
// which opens on EXIT all the same.
TEST_F(RemoteBar, AVolumeKeyDisabledWithTheFocusLeavesItOnTheBar) {
    settings.AUTOVOL = 1;
    auto device = fakeVolume();
    ProgramWindows& w = openAll();
    const char* const volumeKeys[] = {"DownBitBtn", "LeftBitBtn", "RightBitBtn", "UpBitBtn"};
    withRemote([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&remote()));
        for (const char* key : volumeKeys) {
            SCOPED_TRACE(key);
            for (const char* k : volumeKeys) findIn(&remote(), k)->setEnabled(true);
            QWidget* held = findIn(&remote(), key);
            held->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), held);
            // As the bar disables them without volume control.
            for (const char* k : volumeKeys) findIn(&remote(), k)->setEnabled(false);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus, &remote()) << (focus ? focus->objectName().toStdString() : "nothing");
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(remote().isVisible());
        EXPECT_TRUE(remote().titleBarShown()) << "the title-bar key was pressed";
        for (const char* k : volumeKeys) findIn(&remote(), k)->setEnabled(true);
        findIn(&remote(), "UpBitBtn")->setFocus(Qt::TabFocusReason);
        // Closed with the focus where it is; a click on EXIT would take it.
    });
    w.main().volumeControlOff();  // as the settings window turns it off
    withRemote([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&remote()));
        EXPECT_FALSE(findIn(&remote(), "UpBitBtn")->isEnabled());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, findIn(&remote(), "ExitBitBtn")) << (focus ? focus->objectName().toStdString() : "nothing");
        remoteKey("ExitBitBtn");
    });
    EXPECT_TRUE(w.main().isVisible());
}

TEST_F(RemoteBar, TitleBarOffDragAndExitBackToItsPlace) {
    ProgramWindows& w = openAll();
    QPoint framedPlace;
    bool frameBackBeforeMain = false;
    withRemote([&] {
        remote().move(100, 120);
        framedPlace = remote().pos();
        EXPECT_TRUE(remote().titleBarShown());
        QCursor::setPos(300, 200);
        remoteKey("BarBitBtn");
        EXPECT_FALSE(remote().titleBarShown());
        EXPECT_TRUE(remote().isVisible());
        EXPECT_EQ(remote().y(), QCursor::pos().y() - 10);
        EXPECT_EQ(remote().width(), 317);

        // The star panel drags with the left button only.
        const QPoint before = remote().pos();
        moveOnStar(Qt::RightButton, QPoint(400, 300));
        EXPECT_EQ(remote().pos(), before);
        moveOnStar(Qt::LeftButton | Qt::RightButton, QPoint(400, 300));
        EXPECT_EQ(remote().pos(), before);
        moveOnStar(Qt::LeftButton, QPoint(400, 300));
        // 0.1 x 317 = 31.7 -> 32; 0.5 x 21 = 10.5 -> 10 (halves to the even one).
        EXPECT_EQ(remote().pos(), QPoint(400 - 32, 300 - 10));

        remoteKey("ExitBitBtn");
        frameBackBeforeMain = remote().titleBarShown() && !w.main().isVisible();
    });
    EXPECT_TRUE(frameBackBeforeMain);
    EXPECT_EQ(remote().pos(), framedPlace);
    EXPECT_TRUE(w.main().isVisible());
}

// The bar opened with the focus on its first key, the power key: one stray Space or Return
// ended the program at once. It opens on EXIT, which only goes back to the main window.
TEST_F(RemoteBar, ItOpensOnExitSoAStraySpaceOrReturnOnlyGoesBack) {
    ProgramWindows& w = openAll();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        withRemote([&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&remote()));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->objectName(), "ExitBitBtn");
            QTest::keyClick(focus, key);
        });
        EXPECT_FALSE(remote().isVisible());
        EXPECT_FALSE(remote().ended());
        EXPECT_TRUE(w.main().isVisible());
    }
}

TEST_F(RemoteBar, PowerKeyEndsTheProgramAndSavesThePlace) {
    ProgramWindows& w = openAll();
    w.main().move(77, 88);
    withRemote([&] { remoteKey("PowBitBtn"); });
    EXPECT_FALSE(remote().isVisible());
    EXPECT_FALSE(w.main().isVisible());
    EXPECT_TRUE(remote().ended());
    auto saved = readPositions(dir / "TONEK96.POS");
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ((*saved)->MANHPOS, 77);
    EXPECT_EQ((*saved)->MANVPOS, 88);
}

// No window opens with the focus on a key that ends the program or changes a file, where a
// stray Return or Space would press it: the main window, the settings, the volume window, the
// list window and the remote bar, each as the user opens it.
TEST_F(RemoteBar, NoWindowOpensOnAKeyThatEndsOrChangesSomething) {
    settings.AUTOVOL = 1;
    settings.INTLOCK = 1;
    fakeVolume();
    songs(2, 4000);
    ProgramWindows& w = openAll();
    const QStringList harmful{"PowSpeedButton", "PowBitBtn", "SaveBitBtn", "Del0Button", "Del1Button", "ScanBitBtn"};
    // A window that never becomes active has no focus to tell of: it fails.
    auto checkFocus = [&](const char* what, QWidget& window) {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            ADD_FAILURE() << what << ": never active";
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        const QString name = focus ? focus->objectName() : QStringLiteral("(none)");
        EXPECT_FALSE(harmful.contains(name)) << what << ": " << name.toStdString();
    };
    struct Case {
        const char* what;
        std::function<QWidget&()> open;
    };
    const Case cases[] = {
        {"main window", [&]() -> QWidget& { return w.main(); }},
        {"settings", [&]() -> QWidget& { click("SetUpSpeedButton"); return w.setUp(); }},
        {"volume", [&]() -> QWidget& { click("VolLabel"); return w.vol(); }},
        {"list", [&]() -> QWidget& {
             click("PlaySpeedButton");
             EXPECT_TRUE(waitUntil([&] { return w.view().isVisible(); }));
             return w.view();
         }},
    };
    for (const Case& c : cases) checkFocus(c.what, c.open());
    click("StopSpeedButton");
    withRemote([&] { checkFocus("remote bar", remote()); });
}
