// The main window offscreen: both designs, the transport keys clicked with the real sequencer
// playing into the recording MIDI device, the title bar, dragging, the mode and order keys,
// hints at the cursor, volume controls and the power key.
#include "jukebox/windows/tests/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <cstdlib>

using namespace jukebox;
using namespace jukebox::windowtest;

TEST_F(JukeboxWindow, BothDesignsShowTheBody) {
    songs(1, 4000);
    settings.AUTOVOL = 1;
    for (int deluxe : {0, 1}) {
        settings.DELUXED = deluxe;
        MainForm& f = open();
        const QSize expected = deluxe ? QSize(339, 75) : QSize(309, 75);
        EXPECT_EQ(f.size(), expected) << deluxe;
        EXPECT_FALSE(f.titleBarShown());
        EXPECT_EQ(find("Panel1")->geometry(), QRect(deluxe ? 15 : 0, 0, 309, 75));
        // Compact: the side pieces stand outside the client area.
        EXPECT_EQ(f.rect().intersects(find("SideLImage")->geometry()), deluxe == 1);
        EXPECT_EQ(f.rect().intersects(find("SideRImage")->geometry()), deluxe == 1);
        EXPECT_EQ(find<QLabel>("ModeLabel")->text(), "LS0");
        EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "NOR");
        EXPECT_FALSE(find("NameLabel")->isVisible());   // volume control found the capture's volume
        EXPECT_TRUE(find("VolScrollBar")->isVisible());

        click("PlaySpeedButton");
        ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
        const QImage image = f.grab().toImage();
        const int x0 = deluxe ? 15 : 0;
        // Pixels of a colour, allowing for the smoothing of small text.
        auto countIn = [&](QRect r, QColor c) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    n += std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 &&
                         std::abs(p.blue() - c.blue()) < 60;
                }
            return n;
        };
        // The black display area with the title in aqua, and the PLAY caption lit lime.
        EXPECT_EQ(image.pixelColor(x0 + 14 + 40, 6 + 28), QColor(Qt::black));
        EXPECT_GT(countIn(QRect(x0 + 14 + 64, 6 + 2, 209, 19), QColor(0, 255, 255)), 10);
        EXPECT_GT(countIn(QRect(x0 + 14 + 126, 6 + 21, 43, 8), QColor(0, 255, 0)), 5);
        if (deluxe) {
            const QColor cheek = image.pixelColor(7, 40);
            EXPECT_GT(cheek.red(), cheek.blue() + 30) << "side piece not drawn";
        }
        if (const char* shot = std::getenv("TONEK96_SCREENSHOT"); shot && deluxe) image.save(QString::fromLocal8Bit(shot));
        click("StopSpeedButton");
        form.reset();
    }
}

TEST_F(JukeboxWindow, TransportKeysPlayThroughTheRecordingDevice) {
    settings.SENDRST = 1;
    songs(3, 4000);
    MainForm& f = open();
    click("PlaySpeedButton");
    EXPECT_TRUE(showing(".. No.1"));   // the GM reset file plays first
    EXPECT_EQ(f.statusKind(), StatusKind::Notice);
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); })) << f.statusLine().toStdString();
    EXPECT_EQ(f.statusKind(), StatusKind::Title);
    EXPECT_EQ(textColour("PlayLabel"), QColor(0, 255, 0));

    click("NextSpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song2"); })) << f.statusLine().toStdString();
    EXPECT_EQ(f.playback().PlayIndex(), 1);
    click("BackSpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); })) << f.statusLine().toStdString();
    EXPECT_EQ(f.playback().PlayIndex(), 0);
    EXPECT_EQ(textColour("BackLabel"), QColor(0, 128, 128));   // lit only while held

    click("StopSpeedButton");
    EXPECT_TRUE(f.statusLine().isEmpty());
    EXPECT_EQ(textColour("PlayLabel"), QColor(0, 128, 128));
    QTest::qWait(100);   // no late notice starts anything
    EXPECT_TRUE(f.statusLine().isEmpty());
    EXPECT_EQ(resetsAndPrograms(), (std::vector<Bytes>{kGmReset, program(1), kGmReset, program(2), kGmReset, program(1)}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JukeboxWindow, AFileTheSequencerCannotReadIsReportedInJapanese) {
    // The sequencer's own English error text once reached the user.
    songs(1, 150);
    const fs::path bad = dir / "songs" / "song1.mid";
    std::ofstream(bad, std::ios::binary) << "MThd but nothing more";
    open();
    click("PlaySpeedButton");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), "ＭＩＤＩファイル（ " + shown(bad) + "）は再生できない形式です");
    EXPECT_EQ(textColour("PlayLabel"), QColor(0, 128, 128));
}

TEST_F(JukeboxWindow, SongsFollowEachOtherToTheEndOfTheOrder) {
    songs(3, 150);
    MainForm& f = open();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song3"); }));
    ASSERT_TRUE(waitUntil([&] { return f.statusLine().isEmpty(); }));
    EXPECT_EQ(resetsAndPrograms(), (std::vector<Bytes>{program(1), program(2), program(3)}));
    // Every note was switched off.
    int on = 0, off = 0;
    for (const auto& m : capture->messages()) {
        on += (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0;
        off += (m.bytes[0] & 0xF0) == 0x80;
    }
    EXPECT_EQ(on, 3);
    EXPECT_EQ(off, 3);
}

TEST_F(JukeboxWindow, PauseAndPlayResume) {
    songs(1, 4000);
    MainForm& f = open();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    click("PauseSpeedButton");
    EXPECT_TRUE(f.playback().PausedFlag());
    EXPECT_EQ(textColour("PauseLabel"), QColor(255, 255, 0));
    QTest::qWait(50);
    EXPECT_TRUE(showing("Song1"));
    click("PlaySpeedButton");
    EXPECT_FALSE(f.playback().PausedFlag());
    EXPECT_EQ(textColour("PauseLabel"), QColor(0, 128, 128));
    click("StopSpeedButton");
}

TEST_F(JukeboxWindow, ModeAndOrderKeys) {
    // The keys act on the press; every press is released, as a button held past the end of a
    // test once made the next test's scroll bars ignore their clicks.
    songs(1, 4000);
    MainForm& f = open();
    QTest::mouseClick(find("ModeSpeedButton"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("ModeLabel")->text(), "LS1");
    QTest::mouseClick(find("ModeSpeedButton"), Qt::RightButton);
    QTest::mouseClick(find("ModeSpeedButton"), Qt::RightButton);
    EXPECT_EQ(find<QLabel>("ModeLabel")->text(), "ESY");
    EXPECT_EQ(f.settings().PLAYMOD, 5);
    QTest::mouseClick(find("ModeSpeedButton"), Qt::LeftButton);
    EXPECT_EQ(f.settings().PLAYMOD, 0);

    click("RndSpeedButton");
    EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "NEW");
    QTest::mouseClick(find("RndSpeedButton"), Qt::RightButton);
    QTest::mouseClick(find("RndSpeedButton"), Qt::RightButton);
    EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "RND");
    EXPECT_EQ(f.settings().RNDMODE, 2);

    // While a song plays the mode stays.
    f.settings().RNDMODE = 0;
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    QTest::mouseClick(find("ModeSpeedButton"), Qt::LeftButton);
    EXPECT_EQ(f.settings().PLAYMOD, 0);
    click("StopSpeedButton");
}

TEST_F(JukeboxWindow, TitleBarDraggingAndHintsAtTheCursor) {
    MainForm& f = open();
    click("BarSpeedButton");
    EXPECT_TRUE(f.titleBarShown());
    click("BarSpeedButton");
    EXPECT_FALSE(f.titleBarShown());

    // A left press on the body and a move drag the window.
    QWidget* panel = find("Panel1");
    const QPoint start = f.pos();
    const QPoint grip = panel->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(grip), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), QPointF(grip + QPoint(40, 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(45, 25), QPointF(grip + QPoint(40, 20)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &release);
    EXPECT_EQ(f.pos(), start + QPoint(40, 20));

    // A hint appears at the cursor, 20 pixels right and down.
    QWidget* play = find("PlaySpeedButton");
    EXPECT_EQ(play->toolTip(), "PLAYボタン");
    QCursor::setPos(play->mapToGlobal(QPoint(3, 3)));
    QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), play->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(play, &help);
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), "PLAYボタン");
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    const QPoint expectedTip = QCursor::pos() + QPoint(20, 20);
    EXPECT_LE((tip->pos() - expectedTip).manhattanLength(), 4) << tip->pos().x() << "," << tip->pos().y();
    QToolTip::hideText();
}

TEST_F(JukeboxWindow, HintsOffLeaveTheKeysWithoutTips) {
    settings.USEHNT1 = 0;
    open();
    EXPECT_TRUE(find("PlaySpeedButton")->toolTip().isEmpty());
}

TEST_F(JukeboxWindow, VolumeControlsWorkTheDeviceVolume) {
    settings.AUTOVOL = 1;
    songs(1, 4000);
    MainForm& f = open();
    EXPECT_FALSE(find("NameLabel")->isVisible());
    EXPECT_TRUE(find("VolScrollBar")->isVisible());
    EXPECT_FALSE(find("RefUpImage")->isHidden());
    // The bar sets the reference; a song plays at the reference plus its offset (+0).
    find<QScrollBar>("VolScrollBar")->setValue(4);
    EXPECT_EQ(f.settings().INITVOL, "5FFF5FFF");
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    EXPECT_EQ(platform::midi::outputVolume(0).value(), 0x5FFF5FFFu);
    click("UpLabel");    // a temporary step up: the reference stays
    EXPECT_EQ(platform::midi::outputVolume(0).value(), 0x7FFF7FFFu);
    EXPECT_EQ(f.settings().INITVOL, "5FFF5FFF");
    click("RefDownImage");   // the reference down one level, the volume with it
    EXPECT_EQ(f.settings().INITVOL, "3FFF3FFF");
    EXPECT_EQ(platform::midi::outputVolume(0).value(), 0x5FFF5FFFu);
    EXPECT_EQ(find<QScrollBar>("VolScrollBar")->value(), 3);
    click("StopSpeedButton");   // back to the reference
    EXPECT_EQ(platform::midi::outputVolume(0).value(), 0x3FFF3FFFu);
}

// SET and VOL open windows that other work adds; without them the keys were live and did nothing.
TEST_F(JukeboxWindow, KeysWhoseWindowsAreNotThereAreGreyed) {
    settings.AUTOVOL = 1;
    open();
    for (const char* name : {"SetUpSpeedButton", "VolLabel"}) EXPECT_FALSE(find(name)->isEnabled()) << name;
    for (const char* name : {"PowSpeedButton", "IcoSpeedButton", "BarSpeedButton", "BackSpeedButton", "NextSpeedButton",
                             "PlaySpeedButton", "PauseSpeedButton", "StopSpeedButton", "ModeSpeedButton",
                             "RndSpeedButton", "UpLabel", "DownLabel"})
        EXPECT_TRUE(find(name)->isEnabled()) << name;

    int setUps = 0, volumeWindows = 0;
    form->onSetUp = [&] { ++setUps; };
    form->onShowVolumeWindow = [&] { ++volumeWindows; };
    form->hide();
    form->show();
    click("SetUpSpeedButton");
    click("VolLabel");
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(volumeWindows, 1);
}

TEST_F(JukeboxWindow, BadListLinesAreReportedOnceInABoxThatDoesNotStopPlay) {
    // A list with a bad line once stopped every Play at a modal box about it.
    songs(2, 4000);
    std::string list = testsupport::readFile(dir / "TONEK.DT0");
    list += "bad line\r\n";
    std::ofstream(dir / "TONEK.DT0", std::ios::binary) << list;
    MainForm& f = open();
    auto reports = [&] {
        QList<QMessageBox*> shown;
        for (QMessageBox* box : f.findChildren<QMessageBox*>())
            if (box->isVisible()) shown.push_back(box);
        return shown;
    };
    for (int play = 1; play <= 2; ++play) {
        click("PlaySpeedButton");
        ASSERT_TRUE(waitUntil([&] { return showing("Song1"); })) << f.statusLine().toStdString();
        ASSERT_EQ(reports().size(), 1u) << play;
        click("StopSpeedButton");
    }
    QMessageBox* box = reports().front();
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->text().toStdString(), badLinesRecordedMessage(0));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(testsupport::readFile(dir / badLineFileName(0)), "bad line\r\n");
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(JukeboxWindow, NoVolumeDeviceLeavesTheNameAndANotice) {
    settings.AUTOVOL = 0;
    open();
    EXPECT_TRUE(find("NameLabel")->isVisible());
    EXPECT_EQ(find<QLabel>("NameLabel")->text(), "TONEK96 model100 ");
}

TEST_F(JukeboxWindow, AutoStartAnnouncesItself) {
    settings.ATSTART = 1;
    MainForm& f = open();
    EXPECT_TRUE(showing(".. Auto Start(3sec)"));
    EXPECT_EQ(f.statusKind(), StatusKind::Notice);
}

TEST_F(JukeboxWindow, PowerKeySavesThePlaceAndClosesEvenWhenTheSaveFails) {
    // A folder that cannot be written once kept the program from closing.
    for (bool writable : {true, false}) {
        positionFile = writable ? dir / "TONEK96.POS" : dir / "no" / "such" / "folder" / "TONEK96.POS";
        MainForm& f = open();
        f.move(123, 45);
        click("PowSpeedButton");
        EXPECT_FALSE(f.isVisible()) << writable;
        if (writable) {
            auto saved = readPositions(positionFile);
            ASSERT_TRUE(saved && *saved);
            EXPECT_EQ((*saved)->MANHPOS, f.x());
            EXPECT_EQ((*saved)->MANVPOS, f.y());
        } else {
            EXPECT_FALSE(fs::exists(positionFile));
        }
        form.reset();
    }
}

TEST_F(JukeboxWindow, StartsAtTheSavedPlaceWhenItFits) {
    positions.MANHPOS = 20;
    positions.MANVPOS = 30;
    positionFileRead = true;
    MainForm& f = open();
    EXPECT_EQ(f.pos(), QPoint(20, 30));
}
