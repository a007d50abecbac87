// The browser's windows driven with clicks: pages of name buttons, playback into a WAVE file,
// and the folder dialog's Ok and Cancel.
#include "wavebrowser/main_form.h"

#include "platform/audio/sound_player.h"
#include "platform/testing/regex.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "wavebrowser/audio_sound_player.h"
#include "wavebrowser/tests/fakes.h"
#include "wavebrowser/tests/test_support.h"
#include "wavebrowser/wavdir_form.h"
#include "wavebrowser/wavdir_logic.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace pelnix;
using namespace pelnix::testing;
namespace audio = platform::audio;

namespace {

class PelnixMainFormTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(out()); }

    fs::path out() const { return home.path() / "out"; }
    // A folder in the test folder as pelnix.dat keeps it (CP932).
    std::string listed(const fs::path& folder) const { return home.stored(folder.lexically_relative(home.path())); }
    void writeList(const std::vector<fs::path>& folders) {
        std::string bytes;
        for (const fs::path& f : folders) bytes += listed(f) + "\r\n";
        writeFile(home.path() / "pelnix.dat", bytes);
    }
    MainForm& open() {
        form = std::make_unique<MainForm>(home.path(), player, boxes);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    template <class W> W* find(const QString& name, QWidget* in = nullptr) {
        W* w = (in ? in : form.get())->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QPushButton* sp(int slot) { return find<QPushButton>(MainForm::slotObjectName(slot)); }
    QString text(const char* label) { return find<QLabel>(QString::fromLatin1(label))->text(); }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton); }
    std::vector<QString> captions() {
        std::vector<QString> c;
        for (int i = 0; i < kSlotsPerPage; ++i) c.push_back(sp(i)->text());
        return c;
    }
    // Chooses an item of `dlist` the way a user does: open the list and click the item.
    void choose(int index) {
        auto* dlist = find<QComboBox>("dlist");
        dlist->showPopup();
        QAbstractItemView* view = dlist->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    }

    TempDir home;
    std::shared_ptr<audio::ManualClock> clock = std::make_shared<audio::ManualClock>();
    audio::SoundPlayer audioPlayer{audio::OutputTarget::waveFile(out() / "play%n.wav", audio::Pacing::Manual, clock)};
    AudioSoundPlayer player{audioPlayer};
    ScriptedBoxes boxes;
    std::unique_ptr<MainForm> form;
};

std::vector<QString> toneCaptions(int first, int count) {
    std::vector<QString> c(kSlotsPerPage);
    for (int i = 0; i < count; ++i) c[static_cast<std::size_t>(i)] = QStringLiteral("tone%1").arg(first + i, 2, 10, QLatin1Char('0'));
    return c;
}

// The WAVE files the output wrote, in the order of the plays.
std::vector<fs::path> playedFiles(const fs::path& folder) {
    std::vector<std::pair<int, fs::path>> numbered;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto m = testsupport::regexMatch(e.path().filename().string(), "play([0-9]+)\\.wav");
        if (m) numbered.emplace_back(std::stoi((*m)[1]), e.path());
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> files;
    for (auto& [n, p] : numbered) files.push_back(p);
    return files;
}

TEST_F(PelnixMainFormTest, PagesOfTwelveWithCaptionsForwardAndBack) {
    const fs::path folder = home.path() / "snd";
    makeToneFolder(folder, 25);
    writeList({folder});
    open();
    EXPECT_EQ(form->windowTitle(), "PELNIXA 1.0");
    EXPECT_EQ(find<QPushButton>("Command3D1")->text(), "e&Xit");
    auto* dlist = find<QComboBox>("dlist");
    ASSERT_EQ(dlist->count(), 2);
    EXPECT_EQ(dlist->currentIndex(), -1);  // nothing chosen until the user picks an item
    EXPECT_EQ(dlist->itemText(0), "New Directory ...");
    EXPECT_EQ(dlist->itemText(1), QString::fromStdString(platform::text::pathForDisplay(folder)));
    EXPECT_FALSE(find<QPushButton>("pre")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("nxt")->isEnabled());

    choose(1);
    EXPECT_EQ(dlist->currentIndex(), 1);
    EXPECT_EQ(captions(), toneCaptions(0, 12));
    EXPECT_EQ(text("numcnt"), "1 /  25");
    EXPECT_FALSE(find<QPushButton>("pre")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("nxt")->isEnabled());
    if (const char* shot = std::getenv("PELNIX_SCREENSHOT")) form->grab().save(QString::fromLocal8Bit(shot));

    struct Step { const char* button; std::vector<QString> captions; const char* counter; bool pre, nxt; };
    const Step steps[] = {
        {"nxt", toneCaptions(12, 12), " 13 / 25", true, true},
        {"nxt", toneCaptions(24, 1), " 25 / 25", true, false},
        {"pre", toneCaptions(12, 12), " 13 / 25", true, true},
        {"pre", toneCaptions(0, 12), " 1 / 25", false, true},
    };
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(captions(), s.captions) << s.counter;
        EXPECT_EQ(text("numcnt"), s.counter);
        EXPECT_EQ(find<QPushButton>("pre")->isEnabled(), s.pre) << s.counter;
        EXPECT_EQ(find<QPushButton>("nxt")->isEnabled(), s.nxt) << s.counter;
    }
}

TEST_F(PelnixMainFormTest, NamePanelShowsTheFocusedNameAndTheRightPressedCaption) {
    const fs::path folder = home.path() / "snd";
    makeToneFolder(folder, 3);
    writeList({folder});
    open();
    QApplication::setActiveWindow(form.get());
    choose(1);
    sp(1)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(text("dp"), "tone01.wav");
    QTest::mouseClick(sp(2), Qt::RightButton);
    EXPECT_EQ(text("dp"), "tone02");
    EXPECT_TRUE(sp(2)->hasFocus());
}

// Behind the question about a folder that cannot be read (and the report of one without WAVE
// files, or of a page that cannot be read) the buttons still showed the page before, and the name
// panel kept its file name after the page was cleared.
TEST_F(PelnixMainFormTest, NothingOfThePageBeforeStaysBehindAMessageOrAfterIt) {
    const fs::path snd = home.path() / "snd", empty = home.path() / "empty";
    makeToneFolder(snd, 14);
    fs::create_directories(empty);
    writeList({snd, home.path() / "gone", empty});
    open();
    QApplication::setActiveWindow(form.get());
    std::vector<QString> behind;
    boxes.whileShown = [&] { behind = captions(); };
    auto showSnd = [&] {
        choose(1);
        QTest::mouseClick(sp(1), Qt::RightButton);
        ASSERT_EQ(text("dp"), "tone01");
    };
    const std::vector<QString> none(kSlotsPerPage);
    for (int index : {2, 3}) {  // "gone", asked about and kept; "empty", reported and removed
        showSnd();
        choose(index);
        EXPECT_EQ(behind, none) << index;
        EXPECT_EQ(captions(), none) << index;
        EXPECT_EQ(text("dp"), "") << index;
        EXPECT_EQ(text("numcnt"), "") << index;
        EXPECT_FALSE(find<QPushButton>("nxt")->isEnabled()) << index;
    }
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[0].question);
    EXPECT_EQ(readFile(home.path() / "pelnix.dat"), listed(snd) + "\r\n" + listed(home.path() / "gone") + "\r\n");

    // The folder goes away while its first page shows: the next page cannot be read.
    showSnd();
    fs::remove_all(snd);
    click("nxt");
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(behind, none);
    EXPECT_EQ(captions(), none);
}

// File names written in CP932 bytes (copied from a Windows disc) played, but their buttons and
// the name panel showed replacement characters.
TEST_F(PelnixMainFormTest, NamesInCp932BytesShowDecoded) {
    const fs::path folder = home.path() / "snd";
    fs::create_directories(folder);
    makeTone(home.path() / "tone.wav", 440);
    struct Name { const char* bytes; QString caption; };
    const Name names[] = {  // in the order of their bytes, as the page lists them
        {"\x83\x5c.wav", QStringLiteral("ソ")},            // CP932, its trail byte a backslash
        {"\x89\xb9\x8a\x79.wav", QStringLiteral("音楽")},   // CP932
        {"\xb1\xb2.wav", QStringLiteral("ｱｲ")},            // CP932 half-width kana, one byte each
        {"\xe9\x9f\xb3.wav", QStringLiteral("音")},        // UTF-8 stays as it is
    };
    for (const Name& n : names) fs::copy_file(home.path() / "tone.wav", folder / n.bytes);
    writeList({folder});
    open();
    QApplication::setActiveWindow(form.get());
    choose(1);
    for (int slot = 0; slot < 4; ++slot) {
        const Name& n = names[slot];
        EXPECT_EQ(sp(slot)->text(), n.caption) << slot;
        sp(slot)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(text("dp"), n.caption + ".wav") << slot;
        QTest::mouseClick(sp(slot), Qt::RightButton);
        EXPECT_EQ(text("dp"), n.caption) << slot;
    }
    QTest::mouseClick(sp(1), Qt::LeftButton);
    clock->advance(100000);
    click("pstop");
    const auto played = playedFiles(out());
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(samplesBySox(played[0]), samplesBySox(home.path() / "tone.wav"));
    EXPECT_TRUE(boxes.shown.empty());
}

// A file in a folder named in CP932 bytes that the player refused: the box named it as it reads
// on its first line, but the player's reason named it by its bytes, "…/��/x.wav: no RIFF
// header at byte 0". The whole box reads as the user reads the folder.
TEST_F(PelnixMainFormTest, AFileThatCannotPlayIsNamedAsItReadsInTheWholeBox) {
    struct Case {
        const char* folderOnDisk;
        const char* folderShown;
    };
    const Case cases[] = {{"snd", "snd"}, {"\x89\xcc", "歌"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderShown);
        writeFile(home.path() / c.folderOnDisk / "x.wav", "not a RIFF file");
        writeList({home.path() / c.folderOnDisk});
        boxes.shown.clear();
        open();
        choose(1);
        ASSERT_EQ(sp(0)->text(), "x");
        QTest::mouseClick(sp(0), Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string shown = home.shown(std::string(c.folderShown) + "/x.wav");
        EXPECT_EQ(boxes.shown[0].text, "このファイル(" + shown + ")は再生できません。\n(" + shown + ": no RIFF header at byte 0)");
        std::string rest = boxes.shown[0].text;  // stand-ins of the test folder's own name aside
        for (auto at = rest.find(home.shown()); at != std::string::npos; at = rest.find(home.shown())) rest.erase(at, home.shown().size());
        EXPECT_FALSE(QString::fromStdString(rest).contains(QChar::ReplacementCharacter)) << boxes.shown[0].text;
        EXPECT_TRUE(playedFiles(out()).empty());
        fs::remove_all(home.path() / c.folderOnDisk);
    }
}

TEST_F(PelnixMainFormTest, PressingAButtonPlaysItsFileAndAnotherStopsIt) {
    const fs::path folder = home.path() / "snd";
    makeTone(folder.parent_path() / "a.wav", 440, "0.1", "8000");          // 800 frames, mono
    fs::create_directories(folder);
    fs::rename(folder.parent_path() / "a.wav", folder / "a.wav");
    makeTone(folder / "b.wav", 660, "0.1", "11025", "2");                   // stereo, another rate
    writeList({folder});
    open();
    choose(1);
    ASSERT_EQ(captions()[0], "a");
    ASSERT_EQ(captions()[1], "b");

    QTest::mouseClick(sp(0), Qt::LeftButton);
    clock->advance(300);                       // a is stopped 300 frames in
    QTest::mouseClick(sp(1), Qt::LeftButton);
    clock->advance(100000);                    // b plays to its end
    click("pstop");
    QTest::mouseClick(sp(5), Qt::LeftButton);  // an empty button plays nothing

    const auto played = playedFiles(out());
    ASSERT_EQ(played.size(), 2u);
    const std::string a = samplesBySox(folder / "a.wav"), b = samplesBySox(folder / "b.wav");
    ASSERT_EQ(a.size(), 800u * 2);
    EXPECT_EQ(samplesBySox(played[0]), a.substr(0, 300 * 2));
    EXPECT_EQ(samplesBySox(played[1]), b);
    struct Format { fs::path file; const char* rate; const char* channels; };
    for (const Format& f : {Format{played[0], "8000\n", "1\n"}, Format{played[1], "11025\n", "2\n"}}) {
        EXPECT_EQ(testsupport::runTool({"soxi", "-r", f.file.string()}).out, f.rate);
        EXPECT_EQ(testsupport::runTool({"soxi", "-c", f.file.string()}).out, f.channels);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Runs `act` on the folder dialog once it is open (it runs modally inside the choice of item 0).
void onFolderDialog(std::function<void(WavDirForm&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        auto* dialog = dynamic_cast<WavDirForm*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the folder dialog is still open";
            dialog->reject();
        }
    });
    poll->start();
}

void goToFolder(WavDirForm& dialog, const fs::path& folder) {
    auto* dir1 = dialog.findChild<DirListBox*>("Dir1");
    ASSERT_NE(dir1, nullptr);
    const int row = dir1->rowOf(folder.string());
    ASSERT_GE(row, 0) << folder;
    const QRect r = dir1->visualItemRect(dir1->item(row));
    // Click the entry, then Enter goes there (as a double-click does).
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::keyClick(dir1, Qt::Key_Return);
}

TEST_F(PelnixMainFormTest, FolderDialogOkAddsTheFolderAndListsIt) {
    const fs::path folder = home.path() / "snd";
    makeToneFolder(folder, 2);
    open().setFolderDialogStart(home.path().string());
    QString pokAtStart, pokInFolder, caption;
    onFolderDialog([&](WavDirForm& dialog) {
        caption = dialog.windowTitle();
        pokAtStart = dialog.findChild<QLabel*>("pok")->text();
        goToFolder(dialog, folder);
        pokInFolder = dialog.findChild<QLabel*>("pok")->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>("Command3D1"), Qt::LeftButton);
    });
    choose(0);

    EXPECT_EQ(caption, "Wave Directory");
    EXPECT_EQ(pokAtStart, "");
    EXPECT_EQ(pokInFolder, "OK");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(readFile(home.path() / "pelnix.dat"), listed(folder) + "\r\n");
    auto* dlist = find<QComboBox>("dlist");
    ASSERT_EQ(dlist->count(), 2);
    EXPECT_EQ(dlist->currentIndex(), 1);
    EXPECT_EQ(captions(), toneCaptions(0, 2));
    EXPECT_EQ(text("numcnt"), "1 /  2");
}

TEST_F(PelnixMainFormTest, FolderDialogRefusesAFolderWithoutWaveFilesThenCancelGoesBack) {
    const fs::path folder = home.path() / "snd";
    makeToneFolder(folder, 14);
    writeList({folder});
    open().setFolderDialogStart(home.path().string());
    choose(1);
    click("nxt");
    ASSERT_EQ(text("numcnt"), " 13 / 14");

    bool stayedOpen = false;
    onFolderDialog([&](WavDirForm& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>("Command3D1"), Qt::LeftButton);  // home has no WAVE file
        stayedOpen = dialog.isVisible();
        QTest::mouseClick(dialog.findChild<QPushButton*>("Command3D2"), Qt::LeftButton);
    });
    choose(0);

    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "このディレクトリの下にはwaveファイルはありません");
    EXPECT_EQ(readFile(home.path() / "pelnix.dat"), listed(folder) + "\r\n");
    // Cancel chose the folder again: it is listed from its first page.
    EXPECT_EQ(find<QComboBox>("dlist")->currentIndex(), 1);
    EXPECT_EQ(captions(), toneCaptions(0, 12));
    EXPECT_EQ(text("numcnt"), "1 /  14");
}

// Started in a folder below one named in CP932 (歌 89 cc), the program opened "New Directory ..."
// on Qt's text of that folder, which names none: the list showed "��" and no folder below it, and
// Ok found no WAVE file. It opens where the program was started, by its bytes, and Ok adds it.
TEST_F(PelnixMainFormTest, TheFolderDialogOpensInTheStartFolderByItsBytes) {
    const fs::path folder = home.path() / "\x89\xcc" / "waves";
    makeToneFolder(folder, 2);
    const std::string at = fs::canonical(folder).native();
    const std::string df = testsupport::runTool({"df", "--output=target", at}).out;
    testsupport::ScopedCurrentFolder started(folder);
    open();
    std::string listed, drive;
    QString song, waves, pok;
    std::vector<std::string> drives;
    onFolderDialog([&](WavDirForm& dialog) {
        auto* dir1 = dialog.findChild<DirListBox*>("Dir1");
        ASSERT_NE(dir1, nullptr);
        listed = dir1->path();
        const int songRow = dir1->rowOf(fs::path(at).parent_path().native());
        ASSERT_GE(songRow, 0);
        song = dir1->item(songRow)->text().trimmed();
        ASSERT_NE(dir1->currentItem(), nullptr);
        waves = dir1->currentItem()->text().trimmed();
        auto* drive1 = dialog.findChild<QComboBox*>("Drive1");
        drive = drive1->currentData().toByteArray().toStdString();
        for (int i = 0; i < drive1->count(); ++i) drives.push_back(drive1->itemData(i).toByteArray().toStdString());
        pok = dialog.findChild<QLabel*>("pok")->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>("Command3D1"), Qt::LeftButton);
    });
    choose(0);

    EXPECT_EQ(listed, at);
    EXPECT_EQ(song, QStringLiteral("歌"));
    EXPECT_EQ(waves, QStringLiteral("waves"));
    EXPECT_EQ(pok, "OK");
    // The drive it lies on: the volume df finds it on, listed (or the root, where that volume is
    // one of the system's own, which are no drives).
    const std::string mount = df.substr(df.find('\n') + 1, df.rfind('\n') - df.find('\n') - 1);
    const std::string expected = driveRoots({mount}).back();
    EXPECT_NE(std::ranges::find(drives, expected), drives.end()) << expected;
    EXPECT_EQ(drive, expected);
    EXPECT_TRUE(boxes.shown.empty());
    // The list keeps the folder where the program was started as a CP932 file does, 歌 by its bytes.
    const std::string startedIn = testsupport::storedForm(fs::canonical(home.path()));
    EXPECT_EQ(readFile(home.path() / "pelnix.dat"), startedIn + "/\x89\xcc/waves\r\n");
    EXPECT_EQ(find<QComboBox>("dlist")->currentIndex(), 1);
    EXPECT_EQ(find<QComboBox>("dlist")->itemText(1), QString::fromStdString(platform::text::pathForDisplay(at)));
    EXPECT_EQ(captions(), toneCaptions(0, 2));
}

// Folders named in CP932 bytes showed as replacement characters in the folder list, while the name
// buttons already decoded such names; and they were refused for the list file.
TEST_F(PelnixMainFormTest, FolderNamesInCp932BytesShowDecodedInTheFolderDialog) {
    struct Folder { const char* bytes; QString shown; };
    const Folder folders[] = {
        {"\x83\x5c", QStringLiteral("ソ")},           // CP932, its trail byte a backslash
        {"\x83\x65\x83\x58", QStringLiteral("テス")},  // CP932
        {"\xe9\x9f\xb3", QStringLiteral("音")},          // UTF-8 stays as it is
    };
    for (const Folder& f : folders) makeToneFolder(home.path() / f.bytes, 1);
    open().setFolderDialogStart(home.path().string());
    QApplication::setActiveWindow(form.get());
    for (const Folder& f : folders) {
        const fs::path folder = home.path() / f.bytes;
        QString listed, listedInside, pok;
        bool stayedOpen = false;
        onFolderDialog([&](WavDirForm& dialog) {
            auto* dir1 = dialog.findChild<DirListBox*>("Dir1");
            ASSERT_NE(dir1, nullptr);
            const int row = dir1->rowOf(folder.string());
            ASSERT_GE(row, 0) << folder;
            listed = dir1->item(row)->text().trimmed();
            goToFolder(dialog, folder);
            listedInside = dir1->item(dir1->rowOf(folder.string()))->text().trimmed();
            pok = dialog.findChild<QLabel*>("pok")->text();
            QTest::mouseClick(dialog.findChild<QPushButton*>("Command3D1"), Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) QTest::mouseClick(dialog.findChild<QPushButton*>("Command3D2"), Qt::LeftButton);
        });
        boxes.shown.clear();
        choose(0);
        EXPECT_EQ(listed, f.shown);
        EXPECT_EQ(listedInside, f.shown);
        EXPECT_EQ(pok, "OK");
        EXPECT_FALSE(stayedOpen) << listed.toStdString();
        EXPECT_TRUE(boxes.shown.empty()) << listed.toStdString();
    }
    // The list file holds CP932 text: a folder named in CP932 bytes as its bytes, a UTF-8 one in
    // its CP932 form (they were refused, their bytes converted to CP932 once more).
    const std::string at = home.stored();
    EXPECT_EQ(readFile(home.path() / "pelnix.dat"),
              at + "/\x83\x5c\r\n" + at + "/\x83\x65\x83\x58\r\n" + at + "/\x89\xb9\r\n");
}

// Return on a focused button did nothing: the main form is no dialog, and the folder dialog's
// buttons are kept from being its default button (so that Return in the folder list only opens
// a folder). Return on &Cancel now cancels, on &Ok adds, on a name button plays.
// "→" pressed by Return on the page before the last is disabled there, and Qt handed the focus
// on to "■", which the next Return pressed; "←" back on the first page did the same past the
// disabled "→". The form keeps the focus now, and a Return presses nothing.
TEST_F(PelnixMainFormTest, APageKeyDisabledWithTheFocusLeavesItOnTheForm) {
    const fs::path folder = home.path() / "snd";
    makeToneFolder(folder, 14);
    writeList({folder});
    for (const char* key : {"nxt", "pre"}) {
        SCOPED_TRACE(key);
        open();
        QApplication::setActiveWindow(form.get());
        choose(1);  // the folder; the first item asks for one
        if (std::string(key) == "pre") click("nxt");
        QPushButton* pressed = find<QPushButton>(QString::fromLatin1(key));
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Return);
        ASSERT_FALSE(pressed->isEnabled());
        QWidget* focus = form->focusWidget();
        EXPECT_EQ(focus, form.get()) << (focus ? focus->objectName().toStdString() : "nothing");
        const QString counter = text("numcnt");
        QTest::keyClick(focus ? focus : form.get(), Qt::Key_Return);
        EXPECT_EQ(text("numcnt"), counter);
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(PelnixMainFormTest, ReturnPressesTheFocusedButton) {
    const fs::path folder = home.path() / "snd";
    const fs::path other = home.path() / "more";
    makeToneFolder(folder, 14);
    makeToneFolder(other, 1);
    writeList({folder});
    const std::string listedFirst = listed(folder) + "\r\n";
    open().setFolderDialogStart(home.path().string());
    QApplication::setActiveWindow(form.get());
    const auto returnOn = [](QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
    };

    struct FormRow {
        const char* button;
        std::function<void()> check;
    };
    const FormRow formRows[] = {
        {"sp(1)", [&] {
             clock->advance(100000);
             click("pstop");
             EXPECT_EQ(playedFiles(out()).size(), 1u);
         }},
        {"nxt", [&] { EXPECT_EQ(text("numcnt"), " 13 / 14"); }},
        {"pre", [&] { EXPECT_EQ(text("numcnt"), " 1 / 14"); }},
        {"Command3D1", [&] { EXPECT_FALSE(form->isVisible()) << "e&Xit ends the program"; }},
    };
    choose(1);
    for (const FormRow& row : formRows) {
        SCOPED_TRACE(row.button);
        returnOn(find<QPushButton>(QString::fromLatin1(row.button)));
        row.check();
    }

    struct DialogRow {
        const char* name;
        std::function<void(WavDirForm&)> act;
        bool stays;
        std::string list;  // pelnix.dat afterwards
        int chosen;        // dlist's item afterwards
    };
    const auto button = [](WavDirForm& d, const char* name) { return d.findChild<QPushButton*>(QString::fromLatin1(name)); };
    const DialogRow dialogRows[] = {
        {"Return in the folder list opens the folder", [](WavDirForm& d) { goToFolder(d, d.findChild<DirListBox*>("Dir1")->path()); },
         true, listedFirst, 0},
        {"&Cancel", [&](WavDirForm& d) {
             goToFolder(d, other);
             returnOn(button(d, "Command3D2"));
         }, false, listedFirst, 1},
        {"&Ok", [&](WavDirForm& d) {
             goToFolder(d, other);
             returnOn(button(d, "Command3D1"));
         }, false, listedFirst + listed(other) + "\r\n", 2},
    };
    for (const DialogRow& row : dialogRows) {
        SCOPED_TRACE(row.name);
        open().setFolderDialogStart(home.path().string());
        QApplication::setActiveWindow(form.get());
        choose(1);
        bool stayed = false;
        onFolderDialog([&](WavDirForm& dialog) {
            row.act(dialog);
            stayed = dialog.isVisible();
            if (stayed) QTest::mouseClick(button(dialog, "Command3D2"), Qt::LeftButton);
        });
        choose(0);
        EXPECT_EQ(stayed, row.stays);
        EXPECT_EQ(readFile(home.path() / "pelnix.dat"), row.list);
        if (!row.stays) {
            EXPECT_EQ(find<QComboBox>("dlist")->currentIndex(), row.chosen);
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PelnixMainFormTest, EscapeInTheFolderDialogIsCancel) {
    const fs::path folder = home.path() / "snd";
    makeToneFolder(folder, 1);
    writeList({folder});
    open().setFolderDialogStart(folder.string());
    choose(1);
    onFolderDialog([](WavDirForm& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    choose(0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(find<QComboBox>("dlist")->currentIndex(), 1);
    EXPECT_EQ(readFile(home.path() / "pelnix.dat"), listed(folder) + "\r\n");
}

}  // namespace
