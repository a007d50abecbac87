// The artist pick-up dialog offscreen with real clicks: the artists of both lists, picking two
// and playing their songs list by list, and Scan followed by CANS, which plays nothing.
#include "jukebox/windows/tests/window_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class ArtistDialog : public JukeboxWindow {
protected:
    void SetUp() override {
        JukeboxWindow::SetUp();
        settings.PLAYMOD = 4;
        // Song i chooses program i.
        auto line = [&](int i, const std::string& name) {
            const fs::path p = dir / "songs" / ("a" + std::to_string(i) + ".mid");
            testsupport::writeBytes(p, song(i, 4000));
            return name + "\t" + p.string() + "\t+0\t1";
        };
        ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", {line(1, "Rain by Bob"), line(2, "Sun by Alice"),
                                                      line(3, "Moon by alice"), line(4, "Star by Bob")}));
        ASSERT_TRUE(writeListFile(dir / "TONEK.DT1", {line(5, "Sea by Alice"), line(6, "Sky by Bob")}));
    }
    ArtsDlg& arts() { return windows->arts(); }
    QListWidget* listOf(const char* name) { return findIn<QListWidget>(&arts(), name); }
    static QStringList rows(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Play in the artist mode; `inside` runs while the modal dialog is up.
    void playWith(const std::function<void()>& inside) {
        QTimer::singleShot(0, [&] {
            inside();
            if (arts().isVisible()) arts().reject();
        });
        click("PlaySpeedButton");
    }
    void pick(const char* artist) {
        const auto found = listOf("ArtistListBox")->findItems(QString::fromLatin1(artist), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << artist;
        listOf("ArtistListBox")->setCurrentItem(found[0]);
        clickIn(&arts(), "GetBitBtn");
    }
};

}  // namespace

TEST_F(ArtistDialog, TwoPickedArtistsPlayListByList) {
    ProgramWindows& w = openAll();
    playWith([&] {
        EXPECT_EQ(arts().windowTitle(), "アーチストの選択");
        // "Bob" of both lists is one entry; "Alice" and "alice" are two.
        EXPECT_EQ(rows(listOf("ArtistListBox")), (QStringList{"Alice", "alice", "Bob"}));
        pick("Bob");
        pick("Alice");
        EXPECT_EQ(rows(listOf("PickUpListBox")), (QStringList{"Bob", "Alice"}));
        EXPECT_EQ(rows(listOf("ArtistListBox")), (QStringList{"alice"}));
        saveShot(arts(), "artists.png");
        clickIn(&arts(), "OkBitBtn");
    });
    ASSERT_TRUE(waitUntil([&] { return showing("Rain by Bob"); }));
    std::vector<std::string> names;
    for (const std::string& line : w.main().playback().order()) names.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(names, (std::vector<std::string>{"Rain by Bob", "Star by Bob", "Sun by Alice", "Sky by Bob", "Sea by Alice"}));
    EXPECT_EQ(w.view().windowTitle(), "ARTIST (NOR/END) 5曲");
    click("StopSpeedButton");
}

TEST_F(ArtistDialog, PutGoesBackInOrderAndScanThenCansPlaysNothing) {
    ProgramWindows& w = openAll();
    playWith([&] {
        pick("alice");
        listOf("PickUpListBox")->setCurrentRow(0);
        clickIn(&arts(), "PutBitBtn");
        EXPECT_EQ(rows(listOf("ArtistListBox")), (QStringList{"Alice", "alice", "Bob"}));
        listOf("ArtistListBox")->setCurrentRow(2);
        clickIn(&arts(), "ScanBitBtn");
        EXPECT_EQ(rows(listOf("DataListBox")), (QStringList{"Rain by Bob", "Sky by Bob", "Star by Bob"}));
        clickIn(&arts(), "CansBitBtn");
    });
    EXPECT_FALSE(arts().isVisible());
    EXPECT_TRUE(w.main().statusLine().isEmpty());
    EXPECT_TRUE(w.main().playback().order().empty());
    EXPECT_EQ(textColour("PlayLabel"), QColor(0, 128, 128));
    QTest::qWait(50);
    EXPECT_TRUE(resetsAndPrograms().empty());
}

TEST_F(ArtistDialog, AnUnreadableListIsReportedAndSkipped) {
    fs::remove(dir / "TONEK.DT1");
    fs::create_directory(dir / "TONEK.DT1");   // there, but no file
    openAll();
    playWith([&] {
        EXPECT_EQ(rows(listOf("ArtistListBox")), (QStringList{"Alice", "alice", "Bob"}));
        clickIn(&arts(), "CansBitBtn");
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("TONEK.DT1")) << messages[0].toStdString();
}

// Escape in the artist dialog closed it without CANS's own work. It now runs CANS: the display
// line is cleared and nothing plays; Return on a key reached by Tab presses it.
TEST_F(ArtistDialog, EscapeIsCansAndReturnPressesTheKeyReached) {
    ProgramWindows& w = openAll();
    playWith([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&arts()));
        listOf("ArtistListBox")->setCurrentRow(0);
        listOf("DataListBox")->setFocus();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);  // the keys follow the three lists
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "GetBitBtn");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        EXPECT_EQ(rows(listOf("PickUpListBox")), (QStringList{"Alice"}));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
        EXPECT_FALSE(arts().isVisible());
    });
    EXPECT_TRUE(w.main().statusLine().isEmpty());
    EXPECT_TRUE(w.main().playback().order().empty());
}

