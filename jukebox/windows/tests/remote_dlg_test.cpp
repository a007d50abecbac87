// The remote-control bar offscreen with real clicks: its keys drive the player and the volume
// (a fake volume device records the values), the volume keys follow volume control, the title
// bar goes off and comes back at its place, the star panel drags only with the left button,
// and the power key ends the program.
#include "jukebox/windows/tests/window_fixture.h"

#include <QCursor>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <set>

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
// stray Return or Space would press it: the main window, the settings, the two list pages, the
// volume window, the play-list window and the remote bar, each as the user opens it and in a state
// where those keys would act (a song chosen on a list page, volume control on). The stray keys are
// pressed too: they open no window, end nothing and change no file. The main window's case
// checked only the power key, which takes no focus, and could not fail: its one key that takes
// the focus is the volume bar, which the stray keys must leave (and the volume) as it was.
TEST_F(RemoteBar, NoWindowOpensOnAKeyThatEndsOrChangesSomething) {
    settings.AUTOVOL = 1;
    settings.INTLOCK = 1;
    auto device = fakeVolume();
    songs(2, 4000);
    ASSERT_TRUE(writeListFile(dir / "TONEK.DT1", {"Other\t" + (dir / "songs" / "song1.mid").string() + "\t+0\t1"}));
    ProgramWindows& w = openAll();
    const QStringList harmful{"PowSpeedButton", "PowBitBtn",  "SaveBitBtn",  "ScanBitBtn",  "PosMemBitBtn",
                              "Del0Button",     "Del1Button", "Move0BitBtn", "Move1BitBtn", "Copy0BitBtn",
                              "Copy1BitBtn",    "Edit0Button", "Edit1Button", "Man0Button",  "Man1Button",
                              "Auto0Button",    "Auto1Button", "Ctrl0Button", "Ctrl1Button"};
    auto files = [&] {
        std::vector<std::string> bytes;
        for (const char* name : {"TONEK.DT0", "TONEK.DT1", "TONEK96.POS"}) bytes.push_back(testsupport::readFile(dir / name));
        return bytes;
    };
    // A window that never becomes active has no focus to tell of: it fails.
    auto checkFocus = [&](const char* what, QWidget& window) -> bool {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            ADD_FAILURE() << what << ": never active";
            return false;
        }
        QWidget* focus = QApplication::focusWidget();
        const QString name = focus ? focus->objectName() : QStringLiteral("(none)");
        EXPECT_FALSE(harmful.contains(name)) << what << ": " << name.toStdString();
        return true;
    };
    auto shownWindows = [] {
        std::set<QString> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) shown.insert(top->objectName());
        return shown;
    };
    // Space and Return on whatever has the focus (a key that closes its window may). A window they
    // open is closed and fails the test.
    enum class Volume { MayChange, Kept };
    auto pressStrayKeys = [&](const char* what, Volume volume) {
        const auto before = files();
        const auto writes = device->writes;
        const std::size_t said = messages.size();
        const auto shown = shownWindows();
        QStringList opened;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                opened << modal->objectName();
                modal->hide();
            }
        });
        watch.start(5);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        QTest::qWait(20);
        EXPECT_TRUE(opened.isEmpty()) << what << ": " << opened.join(u' ').toStdString();
        for (const QString& name : shownWindows()) EXPECT_TRUE(shown.count(name)) << what << ": " << name.toStdString() << " opened";
        EXPECT_EQ(messages.size(), said) << what;
        EXPECT_EQ(files(), before) << what;
        if (volume == Volume::Kept) {
            EXPECT_EQ(device->writes, writes) << what;
        }
        EXPECT_TRUE(w.main().isVisible()) << what << ": the program ended";
    };
    // A list page as the user opens it: its tab, then a song of its list.
    auto openListPage = [&](int n) -> QWidget& {
        auto* tabs = findIn<QTabWidget>(&w.setUp(), "TonekSet");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1 + n).center());
        const std::string page = std::to_string(n);
        auto* list = findIn<QListWidget>(&w.setUp(), ("List" + page + "ListBox").c_str());
        EXPECT_GT(list->count(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        for (const char* key : {"Man", "Auto", "Edit", "Del", "Ctrl", "Move", "Copy"}) {
            const std::string name = key + page + (std::string(key) == "Move" || std::string(key) == "Copy" ? "BitBtn" : "Button");
            EXPECT_TRUE(findIn(&w.setUp(), name.c_str())->isEnabled()) << name << " would act";
        }
        return w.setUp();
    };
    struct Case {
        const char* what;
        std::function<QWidget&()> open;
        Volume volume;  // the play-list window's keys choose a song, whose volume is then set
    };
    const Case cases[] = {
        {"main window", [&]() -> QWidget& {
             EXPECT_TRUE(find("VolScrollBar")->isVisible());
             return w.main();
         }, Volume::Kept},
        {"settings", [&]() -> QWidget& { click("SetUpSpeedButton"); return w.setUp(); }, Volume::Kept},
        {"list 0", [&]() -> QWidget& { return openListPage(0); }, Volume::Kept},
        {"list 1", [&]() -> QWidget& { return openListPage(1); }, Volume::Kept},
        {"volume", [&]() -> QWidget& { click("VolLabel"); return w.vol(); }, Volume::Kept},
        {"play list", [&]() -> QWidget& {
             click("PlaySpeedButton");
             EXPECT_TRUE(waitUntil([&] { return w.view().isVisible(); }));
             EXPECT_TRUE(findIn(&w.view(), "PosMemBitBtn")->isEnabled());
             return w.view();
         }, Volume::MayChange},
    };
    for (const Case& c : cases)
        if (checkFocus(c.what, c.open())) pressStrayKeys(c.what, c.volume);
    click("StopSpeedButton");
    withRemote([&] { checkFocus("remote bar", remote()); });
}
