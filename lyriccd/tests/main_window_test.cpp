// The main window offscreen: a disc read into the captions and the song list, its picture, the
// buttons, keys and menus driving the player, playback into a WAVE file, closing, and the
// work-directory dialog.

#include "focus_keys.h"
#include "lyriccd/button_pictures.h"
#include "lyriccd/disc_dialogs.h"
#include "lyriccd/editor_window.h"
#include "lyriccd/font_qt.h"
#include "lyriccd/lyric_window.h"
#include "lyriccd/main_window.h"
#include "lyriccd/timing_dialog.h"
#include "lyriccd/workdir_dialog.h"
#include "lyric_test_support.h"
#include "platform/testing/box_keys.h"
#include "platform/testing/byte_dialog_keys.h"
#include "platform/testing/real_dialogs.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QInputMethodEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include <map>

namespace {

using namespace zeltest;
using platform::text::toCp932;
using platform::registry::Registry;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;

// The button each question with `buttons` opened on (0 the first), in the order asked.
std::vector<int> questionsOpenedOn(const ScriptedDialogs& dialogs, platform::ui::MessageButtons buttons) {
    std::vector<int> out;
    for (const auto& shown : dialogs.shown())
        if (shown.kind == ScriptedDialogs::Kind::Message && shown.message.buttons == buttons)
            out.push_back(shown.message.defaultButton);
    return out;
}

// A window over its own cdaudio device; the sound goes to the null output or a WAVE file.
struct WindowRig {
    WindowRig(std::shared_ptr<mci::CdSource> source, std::optional<fs::path> workdir,
              platform::audio::OutputTarget output = platform::audio::OutputTarget::null(),
              zelcdn::Options options = {}, mci::AuxDeviceList* aux = nullptr, Settings* settings = nullptr) {
        QApplication::setStyle(QStringLiteral("Windows"));
        mci::CdAudioSetup setup;
        setup.makeSource = [source]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> { return source; };
        setup.output = output;
        cd = mci::installCdAudio(system, setup);
        MainWindowSetup w;
        w.mci = &system;
        if (workdir) {
            fs::create_directories(*workdir);
            w.workdir = workdir->string();
            w.workdirValid = true;
        }
        w.loaded.options = options;
        w.settings = settings;
        w.volume = VolumeDevices(aux ? aux : &cd->aux());
        w.volume.load(std::nullopt);
        window = std::make_unique<MainWindow>(w);
        window->show();
    }
    // Waits until the disc has been read (the device opens on the fourth tick).
    bool waitForDisc() {
        QDeadlineTimer deadline(5000);
        while (window->player().state().disc_present != 1 && !deadline.hasExpired()) QTest::qWait(20);
        return window->player().state().disc_present == 1;
    }
    QString text(int id) const { return window->caption(id)->text(); }

    mci::MciSystem system;
    std::shared_ptr<mci::CdAudio> cd;
    std::unique_ptr<MainWindow> window;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = makeDiscImage(dir.path(), "three", {5.0, 7.5, 4.2});
        ASSERT_TRUE(image) << "sox is needed";
        fs::create_directories(dir / "work");
        writeFile(dir / "work" / "A3351000.INI",
                  toCp932("[ZELCD]\r\ninit=1\r\ntitle=トゥルミの歌\r\nartist=Pelkoran Singers\r\n"
                          "[曲名]\r\n1=朝の光\r\n2=Second Song\r\n3=夜\r\n"
                          "[再生順序]\r\nnumplay=3\r\n1=3\r\n2=1\r\n3=2\r\n"));
    }
    std::shared_ptr<mci::CdImageDrive> drive() {
        mci::CdImageDrive::Options o;
        o.images = {image->cue};
        return std::make_shared<mci::CdImageDrive>(o);
    }
    TempDir dir;
    std::optional<DiscImage> image;
    ScriptedDialogs dialogs{[](const std::string& m) { ADD_FAILURE() << m; }};
};

// Runs `steps` on the dialog named `name` once it is up (from inside its event loop).
void onDialog(const char* name, std::function<void(QDialog*)> steps) {
    QTimer::singleShot(0, [name, steps] {
        QDialog* d = nullptr;
        QDeadlineTimer deadline(5000);
        while (!d && !deadline.hasExpired()) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible()) d = qobject_cast<QDialog*>(w);
            if (!d) QTest::qWait(10);
        }
        ASSERT_NE(d, nullptr) << name;
        steps(d);
    });
}

TEST_F(MainWindowTest, ShowsTheDiscItsTitleAndItsSongsInThePlayOrder) {
    WindowRig rig(drive(), dir / "work");
    EXPECT_EQ(rig.window->windowTitle(), QString::fromUtf8(kProgramCaption));
    ASSERT_TRUE(rig.waitForDisc());
    EXPECT_EQ(rig.text(kIdPositionCaption), "<03> 00:00");
    EXPECT_EQ(rig.text(kIdStateCaption), "STOP");
    EXPECT_EQ(rig.text(kIdTimeCaption), "00:04 [ﾄｰﾀﾙ 0:16]");
    EXPECT_EQ(rig.text(kIdTitleCaption), " トゥルミの歌");
    EXPECT_EQ(rig.window->windowTitle(), "Pelkoran Singers");
    QComboBox* list = rig.window->songList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "<03> 夜");
    EXPECT_EQ(list->itemText(1), "<01> 朝の光");
    EXPECT_EQ(list->itemText(2), "<02> Second Song");
    EXPECT_EQ(list->currentIndex(), 0);

    // The picture: a grey client area in a raised frame, black-framed caption boxes on the
    // caption background, and the button pictures.
    QApplication::processEvents();
    const QImage shot = rig.window->grab().toImage();
    const QImage client = rig.window->client()->grab().toImage();
    EXPECT_EQ(client.size(), QSize(294, 126));
    EXPECT_EQ(QColor(client.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(client.pixel(293, 60)), QColor(132, 130, 132));
    EXPECT_EQ(QColor(client.pixel(0, 125)), QColor(132, 130, 132));
    EXPECT_EQ(QColor(client.pixel(100, 5)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(client.pixel(14, 14)), QColor(Qt::black));  // a caption box's corner
    EXPECT_EQ(QColor(client.pixel(196, 62)), QColor(Qt::black));
    EXPECT_EQ(QColor(client.pixel(204, 5)), QColor(Qt::white));   // PLAY's bevel
    EXPECT_EQ(QColor(client.pixel(259, 23)), QColor(Qt::black));
    if (const char* path = std::getenv("ZELCDN_SCREENSHOT")) shot.save(QString::fromLocal8Bit(path));
}

TEST_F(MainWindowTest, ButtonsPlayPauseAndStop) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
    EXPECT_EQ(rig.window->player().state().playing, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdStateCaption) == QString("PLAY"); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdPositionCaption) != "<03> 00:00"; }, 3000));
    QTest::mouseClick(rig.window->button(kIdPause), Qt::LeftButton);
    EXPECT_EQ(rig.text(kIdStateCaption), "PAUSE");
    QTest::mouseClick(rig.window->button(kIdStop), Qt::LeftButton);
    EXPECT_EQ(rig.text(kIdStateCaption), "STOP");
    EXPECT_EQ(rig.text(kIdPositionCaption), "<03> 00:00");
    QTest::qWait(600);
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

TEST_F(MainWindowTest, PlaysTheOrderIntoTheWaveFile) {
    const fs::path wave = dir / "out.wav";
    {
        WindowRig rig(drive(), dir / "work",
                      platform::audio::OutputTarget::waveFile(wave, platform::audio::Pacing::Unpaced));
        ASSERT_TRUE(rig.waitForDisc());
        QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
        // The unpaced output plays as fast as it can: the order ends at the first song.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->player().state().playing == 0 &&
                                     rig.window->player().state().tick_state == kTickWatchStopped &&
                                     rig.window->player().state().current_entry == 1; }, 10000));
        EXPECT_EQ(rig.window->songList()->currentIndex(), 0);
        rig.window->close();
    }
    const std::string heard = waveData(wave);
    const std::string expected = image->tracks[2] + image->tracks[0] + image->tracks[1];
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

TEST_F(MainWindowTest, KeysActOnlyWithKeyboardControlOn) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    QTest::keyClick(rig.window->client(), Qt::Key_Up);
    EXPECT_EQ(rig.window->player().state().playing, 0);
    rig.window->action(kMenuKeyboard)->trigger();
    EXPECT_EQ(rig.window->player().state().keyboard, 1);
    QTest::keyClick(rig.window->client(), Qt::Key_Up);
    EXPECT_EQ(rig.window->player().state().playing, 1);
    QTest::keyClick(rig.window->client(), Qt::Key_Space);
    EXPECT_EQ(rig.window->player().state().playing, 0);
    QTest::keyClick(rig.window->client(), Qt::Key_PageUp, Qt::ControlModifier);  // next song
    EXPECT_EQ(rig.window->player().state().current_entry, 2);
}

// Return and keypad Enter on a key reached with Tab press it, as Space does, once while held:
// the transport keys and the volume panel's keys are not in a dialog, where Qt's buttons take
// Space only.
TEST_F(MainWindowTest, ReturnOnAFocusedKeyPressesIt) {
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 0, 0, 1, 0, 0});
    ASSERT_TRUE(rig.waitForDisc());
    ASSERT_TRUE(activate(rig.window.get()));
    Player& player = rig.window->player();
    std::map<int, int> presses;
    for (int id : {kIdPlay, kIdStop, kIdSkipBack, kIdSkipForward, kIdPause, kIdRewind, kIdFastForward, kIdEject,
                   kVolumeBothUp, kVolumeBothDown, kVolumeLeftUp, kVolumeRightUp, kVolumeLeftDown, kVolumeRightDown}) {
        ASSERT_NE(rig.window->button(id), nullptr) << id;
        QObject::connect(rig.window->button(id), &QAbstractButton::clicked, [&presses, id] { ++presses[id]; });
    }
    auto playing = [&](int on, int paused) {
        EXPECT_EQ(player.state().playing, on);
        EXPECT_EQ(player.globals().paused, paused);
    };
    auto levels = [&](int left, int right) {
        EXPECT_EQ(player.volumeLeft(), left);
        EXPECT_EQ(player.volumeRight(), right);
    };
    struct Row {
        int id;
        Qt::Key key;
        std::function<void()> did;  // what the press did, beyond the key's click
    };
    const Row rows[] = {
        {kIdPlay, Qt::Key_Return, [&] { playing(1, 0); }},
        {kIdPlay, Qt::Key_Enter, [&] { playing(1, 0); }},
        {kIdPause, Qt::Key_Return, [&] { playing(1, 1); }},
        {kIdPause, Qt::Key_Enter, [&] { playing(1, 0); }},
        {kIdSkipForward, Qt::Key_Return, nullptr},
        {kIdSkipForward, Qt::Key_Enter, nullptr},
        {kIdSkipBack, Qt::Key_Return, nullptr},
        {kIdSkipBack, Qt::Key_Enter, nullptr},
        {kIdFastForward, Qt::Key_Return, nullptr},
        {kIdFastForward, Qt::Key_Enter, nullptr},
        {kIdRewind, Qt::Key_Return, nullptr},
        {kIdRewind, Qt::Key_Enter, nullptr},
        {kIdStop, Qt::Key_Return, [&] { playing(0, 0); }},
        {kIdStop, Qt::Key_Enter, [&] { playing(0, 0); }},
        {kVolumeBothDown, Qt::Key_Return, [&] { levels(61440, 61440); }},
        {kVolumeBothDown, Qt::Key_Enter, [&] { levels(57344, 57344); }},
        {kVolumeBothUp, Qt::Key_Return, [&] { levels(61440, 61440); }},
        {kVolumeBothUp, Qt::Key_Enter, [&] { levels(65535, 65535); }},
        {kVolumeLeftDown, Qt::Key_Return, [&] { levels(61440, 65535); }},
        {kVolumeLeftUp, Qt::Key_Enter, [&] { levels(65535, 65535); }},
        {kVolumeRightDown, Qt::Key_Enter, [&] { levels(65535, 61440); }},
        {kVolumeRightUp, Qt::Key_Return, [&] { levels(65535, 65535); }},
        {kIdEject, Qt::Key_Return, [&] { EXPECT_EQ(player.state().disc_present, 0); }},
        {kIdEject, Qt::Key_Enter, [&] { EXPECT_TRUE(rig.waitForDisc()) << "the door shut again"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + (row.key == Qt::Key_Enter ? " keypad Enter" : " Return"));
        QAbstractButton* key = rig.window->button(row.id);
        ASSERT_TRUE(tabTo(key));
        std::map<int, int> expected = presses;
        ++expected[row.id];
        holdKey(row.key, row.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(presses, expected);
        if (row.did) row.did();
    }
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

TEST_F(MainWindowTest, MenusFollowTheWorkDirectoryAndTheDisc) {
    WindowRig rig(drive(), std::nullopt, platform::audio::OutputTarget::null(), zelcdn::Options{1, 0, 0, 1, 0, 0});
    ASSERT_TRUE(rig.waitForDisc());
    for (QMenu* m : {rig.window->menu(0), rig.window->menu(1)}) Q_EMIT m->aboutToShow();
    for (int id : {kMenuTitle, kMenuSongNames, kMenuPlayOrder, kMenuLyricEdit, kMenuShowLyrics, kMenuSaveOnExit})
        EXPECT_FALSE(rig.window->action(id)->isEnabled()) << id;
    EXPECT_TRUE(rig.window->action(kMenuExit)->isEnabled());
    EXPECT_TRUE(rig.window->action(kMenuVolumeDevice)->isEnabled());  // the CD volume is there
    EXPECT_TRUE(rig.window->action(kMenuRepeat)->isChecked());
    EXPECT_TRUE(rig.window->action(kMenuShowVolume)->isChecked());
    EXPECT_FALSE(rig.window->action(kMenuCaptionFont)->isEnabled());
    EXPECT_EQ(rig.window->songList()->itemText(0), "<01>");
    EXPECT_EQ(rig.text(kIdTitleCaption), "");
    EXPECT_EQ(rig.window->windowTitle(), QString::fromUtf8(kProgramCaption));
    // The About box needs neither a work directory nor a disc.
    bool about = false;
    onDialog("DIA_ABOUT", [&about](QDialog* d) {
        about = true;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    rig.window->action(kMenuAbout)->trigger();
    EXPECT_TRUE(about);
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// Menu items whose dialog or window is not built were enabled and did nothing, and "歌詞を表示"
// and "ﾎﾞﾘｭｰﾑを表示" were ticked with no window shown. Every item now has its window: with every
// condition for it met, each is live.
TEST_F(MainWindowTest, CommandsWithTheirConditionsMetAreLive) {
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(rig.waitForDisc());
    std::vector<QMenu*> menus = {rig.window->menu(0), rig.window->menu(1)};
    for (QAction* a : rig.window->menu(1)->actions())
        if (a->menu()) menus.push_back(a->menu());
    for (QMenu* m : menus) {
        m->popup(rig.window->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->isVisible(); }, 2000));
        m->hide();
    }
    for (int id : {kMenuTitle, kMenuSongNames, kMenuPlayOrder, kMenuAbout, kMenuExit, kMenuRepeat, kMenuKeyboard, kMenuSaveOnExit, kMenuCaptionFont, kMenuVolumeDevice,
                   kMenuShowVolume, kMenuExchange, kMenuShowLyrics, kMenuSaveLyricPlace, kMenuDeleteLyricPlace,
                   kMenuLyricTiming, kMenuLyricFont, kMenuLyricColor, kMenuLyricCopy, kMenuCaptionColor,
                   kMenuLyricEdit}) {
        EXPECT_TRUE(rig.window->action(id)->isEnabled()) << id;
        EXPECT_EQ(rig.window->action(id)->isChecked(), rig.window->action(id)->isCheckable()) << id;
    }
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileABRepeatIsSetUp) {
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 0, 0, 0, 0, 1});
    ASSERT_TRUE(rig.waitForDisc());
    QTest::keyClick(rig.window->client(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(rig.window->windowTitle(), "ﾘﾋﾟｰﾄ開始点を指定して下さい");
    dialogs.answerMessage(Answer::Ok, "A-Bﾘﾋﾟｰﾄの処理中は終了できません");
    EXPECT_FALSE(rig.window->close());
    EXPECT_TRUE(rig.window->isVisible());
    QTest::keyClick(rig.window->client(), Qt::Key_Escape);
    EXPECT_EQ(rig.window->windowTitle(), "Pelkoran Singers");
    EXPECT_TRUE(rig.window->close());
    mci::OpenParms open;
    open.deviceType = "cdaudio";
    EXPECT_EQ(rig.system.sendCommand(0, mci::MCI_OPEN, mci::MCI_OPEN_TYPE, open), mci::MCIERR_NO_ERROR);  // let go
}

TEST_F(MainWindowTest, AnEmptyDriveShowsNoDisk) {
    WindowRig rig(std::make_shared<mci::CdMemoryDisc>(std::nullopt), dir / "work");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdPositionCaption) == QString("no disk"); }, 3000));
    EXPECT_EQ(rig.window->songList()->count(), 0);
    EXPECT_EQ(rig.window->windowTitle(), QString::fromUtf8(kProgramCaption));
}

TEST(WorkdirDialogTest, RefusesWhatIsNotAFullPathAndStoresWhatIs) {
    TempDir dir;
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    Settings settings(dir / "registry.txt");
    WorkdirDialog dialog(settings);
    EXPECT_EQ(dialog.windowTitle(), "ZELCDN用ﾃﾞｨﾚｸﾄﾘ入力");
    EXPECT_FALSE(dialog.edit()->text().isEmpty());  // the current folder is proposed

    dialogs.answerMessage(Answer::Ok, "ﾄﾞﾗｲﾌﾞを含むﾌﾙﾊﾟｽで入力して下さい");
    dialog.edit()->setText("C:");
    dialog.accept();
    dialogs.answerMessage(Answer::Ok, "ﾃﾞｨﾚｸﾄﾘ名が長すぎます。または、入力されていません。");
    dialog.edit()->setText("");
    dialog.accept();
    dialogs.answerMessage(Answer::Cancel, "ｷｬﾝｾﾙを選んだので");  // Cancel, then stay
    dialog.reject();
    EXPECT_FALSE(dialog.valid());
    // Full paths are typed as they read, which needs a folder whose path can be.
    const TempDir typable(testsupport::typableTempFolder());
    // A link loop ended the program with an uncaught filesystem error.
    fs::create_symlink("loop.b", typable / "loop");
    fs::create_symlink("loop", typable / "loop.b");
    dialogs.answerMessage(Answer::Ok, "ﾃﾞｨﾚｸﾄﾘを作成できません");
    dialog.edit()->setText(QString::fromStdString(typable.shown("loop")));
    dialog.accept();
    EXPECT_FALSE(dialog.valid());

    dialog.edit()->setText(QString::fromStdString(typable.shown("zel") + "/"));
    dialog.accept();
    EXPECT_TRUE(dialog.valid());
    const std::string stored = platform::text::cp932PathOf((typable / "zel").native()).value_or("(no CP932 form)");
    EXPECT_EQ(dialog.workdir(), stored);
    EXPECT_TRUE(checkWorkdir(dialog.workdir()));
    EXPECT_EQ(settings.workdir(), stored);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A work folder of 246 bytes typed with its final '/' was refused as too long: the '/' was
// counted against the bytes, though it is dropped before the folder is stored. As in TONEK96's
// folder boxes, it does not count; a folder past the bytes is still refused, with or without it.
TEST(WorkdirDialogTest, AFinalSlashDoesNotCountAgainstTheFoldersBytes) {
    // A folder that leaves room for a name up to the bytes: /tmp where the temporary one does not.
    const fs::path typable = testsupport::typableTempFolder();
    const TempDir dir(testsupport::storedForm(typable).size() + 40 < kMaxWorkdirBytes ? typable : fs::path("/tmp"));
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    const std::size_t room = kMaxWorkdirBytes - dir.stored().size() - 1;
    const struct {
        std::string name;
        const char* end;  // typed after the name
        bool accepted;
    } rows[] = {
        {std::string(room, 'a'), "/", true},
        {std::string(room, 'b'), "", true},
        {std::string(room + 1, 'c'), "/", false},
        {std::string(room + 1, 'd'), "", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name.substr(0, 1) + r.end);
        Settings settings(dir / (r.name.substr(0, 1) + ".txt"));
        WorkdirDialog dialog(settings);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (!r.accepted) dialogs.answerMessage(Answer::Ok, "ﾃﾞｨﾚｸﾄﾘ名が長すぎます");
        QTest::mouseClick(dialog.edit(), Qt::LeftButton);
        QTest::keyClick(dialog.edit(), Qt::Key_A, Qt::ControlModifier);
        // Committed at once, as an input method or a paste gives it: keyClicks types Latin-1 only.
        QTest::sendKeyEvent(QTest::Click, dialog.edit(), Qt::Key_unknown, QString::fromStdString(dir.shown(r.name) + r.end),
                            Qt::NoModifier);
        QTest::keyClick(dialog.edit(), Qt::Key_Return);
        EXPECT_EQ(dialog.valid(), r.accepted);
        EXPECT_EQ(dialogs.pending(), 0u);
        if (r.accepted) {
            EXPECT_EQ(settings.workdir(), dir.stored(r.name));
            EXPECT_EQ(settings.workdir().value_or("").size(), kMaxWorkdirBytes);
            EXPECT_EQ(readFile(dir / r.name / "ZELCD.INI"), "[ZELCD]\r\ninit=1\r\n");
        } else {
            EXPECT_FALSE(settings.keyExists());
            EXPECT_FALSE(fs::exists(dir / r.name));
        }
    }
}

// Started from a folder named in CP932 bytes, the box proposed "…/��", which OK could not make.
// The folder proposed reads as it is named, and OK, by a real click, takes that folder by its bytes.
TEST(WorkdirDialogTest, TheStartFolderIsProposedAsItReadsAndTakenByItsBytes) {
    TempDir dir;
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    const fs::path oldCwd = fs::current_path();
    const auto back = qScopeGuard([&] { fs::current_path(oldCwd); });
    struct Case {
        std::string onDisk;  // the start folder's name
        QString shown;       // in the box; empty: not checked (stand-ins)
        QString typed;       // added after End
        std::string stored;  // the work folder kept, below the test folder
        std::string marker;  // where the marker file lands, below the test folder
    };
    const std::vector<Case> cases{
        {"\x89\xCC", QStringLiteral("歌"), {}, "\x89\xCC", "\x89\xCC"},
        {"\xFF\xFE", {}, {}, "\xFF\xFE", "\xFF\xFE"},
        {"歌詞", QStringLiteral("歌詞"), {}, "\x89\xCC\x8E\x8C", "歌詞"},  // a UTF-8 name is kept in CP932
        {"\x8B\xC8", QStringLiteral("曲"), QStringLiteral("/sub"), "\x8B\xC8/sub", "\x8B\xC8/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk);
        fs::create_directory(dir / c.onDisk);
        fs::current_path(dir / c.onDisk);
        Settings settings(dir / "registry.txt");
        WorkdirDialog dialog(settings);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(dialog.edit()->text(), QString::fromStdString(dir.shown()) + "/" + c.shown);
        }
        if (!c.typed.isEmpty()) {
            QTest::keyClick(dialog.edit(), Qt::Key_End);
            QTest::keyClicks(dialog.edit(), c.typed);
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("102"), Qt::LeftButton);
        ASSERT_TRUE(dialog.valid());
        const std::string stored = platform::text::cp932PathOf(dir.path().native()).value_or("(no CP932 form)") + "/" + c.stored;
        EXPECT_EQ(dialog.workdir(), stored);
        EXPECT_EQ(settings.workdir(), stored);
        EXPECT_EQ(readFile(dir / c.marker / "ZELCD.INI"), "[ZELCD]\r\ninit=1\r\n");
        EXPECT_TRUE(checkWorkdir(stored));
    }
    EXPECT_FALSE(fs::exists(dir / "歌"));
    EXPECT_FALSE(fs::exists(dir / "\x89\xCC\x8E\x8C"));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// OK dropped a final 5C byte as a separator, also the second byte of 表 or ソ: started in a
// folder named 表, OK stored "…/\x95" and made that folder; "/ソ" typed made "…/\x83".
TEST(WorkdirDialogTest, AFolderWhoseNameEndsInByte5cIsStoredAndMadeWhole) {
    TempDir dir;
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    const fs::path oldCwd = fs::current_path();
    const auto back = qScopeGuard([&] { fs::current_path(oldCwd); });
    fs::create_directories(dir / "z5c" / "\x95\x5c");
    fs::create_directory(dir / "z");
    const struct {
        fs::path start;
        QString typed;       // after End, as an input method commits it; empty: the box untouched
        std::string stored;  // CP932, below the test folder
        fs::path made;       // below the test folder
    } rows[] = {
        {"z5c/\x95\x5c", {}, "z5c/\x95\x5c", "z5c/\x95\x5c"},
        {"z", QStringLiteral("/ソ"), "z/\x83\x5c", "z/ソ"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        fs::current_path(dir / r.start);
        Settings settings(dir / "registry.txt");
        WorkdirDialog dialog(settings);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (!r.typed.isEmpty()) {
            QTest::mouseClick(dialog.edit(), Qt::LeftButton);
            QTest::keyClick(dialog.edit(), Qt::Key_End);
            QTest::sendKeyEvent(QTest::Click, dialog.edit(), Qt::Key_unknown, r.typed, Qt::NoModifier);
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("102"), Qt::LeftButton);
        ASSERT_TRUE(dialog.valid());
        EXPECT_EQ(Settings(dir / "registry.txt").workdir(), dir.stored() + "/" + r.stored);
        EXPECT_EQ(readFile(dir / r.made / "ZELCD.INI"), "[ZELCD]\r\ninit=1\r\n");
    }
    EXPECT_FALSE(fs::exists(dir / "z5c" / "\x95"));
    EXPECT_FALSE(fs::exists(dir / "z" / "\x83"));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Started in a folder whose name ends in '\' ("ab\", 表 and '\' in either code), OK as the box
// stood stored "…/ab", made that folder and worked there: only '/' separates here, and the box
// named the start folder. Return takes it as it reads; a '\' typed after a folder that is not
// there is still a separator, and one deleted is gone.
TEST(WorkdirDialogTest, AStartFolderWhoseNameEndsInABackslashIsTakenAsItIsNamed) {
    TempDir dir;
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    const fs::path oldCwd = fs::current_path();
    const auto back = qScopeGuard([&] { fs::current_path(oldCwd); });
    const std::string table = "\x95\x5c";
    const struct {
        std::string start;  // below the row's folder
        std::vector<int> keys;  // pressed after End
        QString typed;      // then typed
        std::string stored;  // CP932 (or a name's own bytes), below the row's folder
        std::set<std::string> after;  // below the row's folder
    } rows[] = {
        {"ab\\", {}, {}, "ab\\", {"ab\\", "ab\\/ZELCD.INI"}},
        {table + "\\", {}, {}, table + "\\", {table + "\\", table + "\\/ZELCD.INI"}},
        {"表\\", {}, {}, table + "\\", {"表\\", "表\\/ZELCD.INI"}},
        {"\xC3\x81\\", {}, {}, "\xC3\x81\\", {"\xC3\x81\\", "\xC3\x81\\/ZELCD.INI"}},  // Á
        {"ab\\", {Qt::Key_Backspace}, {}, "ab", {"ab\\", "ab", "ab/ZELCD.INI"}},
        {"z", {}, QStringLiteral("/back\\"), "z/back", {"z", "z/back", "z/back/ZELCD.INI"}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.start + r.typed.toStdString());
        const fs::path row = dir / ("row" + std::to_string(i));
        fs::create_directories(row / r.start);
        fs::current_path(row / r.start);
        const fs::path store = row.parent_path() / ("registry" + std::to_string(i) + ".txt");
        Settings settings(store);
        WorkdirDialog dialog(settings);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.edit(), Qt::LeftButton);
        QTest::keyClick(dialog.edit(), Qt::Key_End);
        for (int key : r.keys) QTest::keyClick(dialog.edit(), static_cast<Qt::Key>(key));
        if (!r.typed.isEmpty()) QTest::keyClicks(dialog.edit(), r.typed);
        QTest::keyClick(dialog.edit(), Qt::Key_Return);
        ASSERT_TRUE(dialog.valid());
        EXPECT_EQ(storedWorkdirBytes(store), testsupport::storedForm(row) + "/" + r.stored);
        EXPECT_EQ(namesUnder(row), r.after);
    }
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST(WorkdirDialogTest, AStoredDirectoryThatLostItsMarkerIsReportedAndAskedAgain) {
    TempDir dir;
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    Settings settings(dir / "registry.txt");
    ASSERT_TRUE(settings.storeWorkdir(dir.stored("gone")));
    // The dialog that follows is left with Cancel, confirmed.
    dialogs.answerMessage(Answer::Ok, "以前に入力したﾃﾞｨﾚｸﾄﾘが存在しないか");
    dialogs.answerMessage(Answer::Ok, "ｷｬﾝｾﾙを選んだので");
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    const Workdir w = settleWorkdir(settings, VolumeCaps{});
    EXPECT_FALSE(w.valid);
    EXPECT_EQ(dialogs.pending(), 0u);

    ASSERT_TRUE(fs::create_directories(dir / "kept"));
    writeFile(dir / "kept" / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
    ASSERT_TRUE(settings.storeWorkdir(dir.stored("kept")));
    const Workdir kept = settleWorkdir(settings, VolumeCaps{});
    EXPECT_TRUE(kept.valid);
    EXPECT_EQ(kept.path, dir.stored("kept"));
}

// A store with a line that could not be read made every start ask for the work directory again
// and said why in English. Now nothing is asked: the directory the store names is used while
// it holds its marker, and the one message, in Japanese under the player's caption, names the
// file and the line.
TEST(WorkdirDialogTest, AStoreThatCannotBeReadAsksNothingAndSaysWhyOnce) {
    TempDir dir;
    ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    bool asked = false;
    QTimer watch;  // closes a work-directory dialog as soon as one opens
    QObject::connect(&watch, &QTimer::timeout, [&asked] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "DIA_DIR") {
                asked = true;
                d->done(QDialog::Rejected);
            }
    });
    watch.start(0);
    ASSERT_TRUE(fs::create_directories(dir / "kept"));
    writeFile(dir / "kept" / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
    for (const fs::path& workdir : {dir / "kept", dir / "gone"}) {
        const std::string store = "[Software\\Pelkoran\\Zelcdn]\r\n\"workdir\"=sz:\"" + testsupport::registryQuoted(workdir.native()) +
                                  "\"\r\nrepeat=1\r\n";
        writeFile(dir / "registry.txt", store);
        Settings settings(dir / "registry.txt");
        const Workdir w = settleWorkdir(settings, VolumeCaps{});
        EXPECT_FALSE(asked) << workdir;
        EXPECT_EQ(w.valid, workdir == dir / "kept");
        EXPECT_EQ(w.path, w.valid ? workdir.string() : "");
        dialogs.answerMessage(Answer::Ok, QString::fromStdString("設定ﾌｧｲﾙの 3 行目が読めません。\n" + dir.shown("registry.txt")));
        reportSettingsProblem(settings);
        reportSettingsProblem(settings);  // once
        EXPECT_EQ(readFile(dir / "registry.txt"), store);
    }
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].message.caption, QString::fromUtf8(kProgramCaption));
    EXPECT_EQ(dialogs.shown()[0].message.icon, platform::ui::MessageIcon::Warning);
    EXPECT_EQ(dialogs.pending(), 0u);
}


// ---------------------------------------------------------------------------------------------
// Volume panel and caption font

// The peak sox reports for a sound file (0..1), of one channel (1, 2) or of all (0).
double soxPeak(const std::vector<std::string>& input, int channel) {
    std::vector<std::string> argv = {"sox"};
    argv.insert(argv.end(), input.begin(), input.end());
    argv.insert(argv.end(), {"-n"});
    if (channel) argv.insert(argv.end(), {"remix", std::to_string(channel)});
    argv.push_back("stat");
    const ToolResult r = runTool(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto at = r.err.find("Maximum amplitude:");
    if (at == std::string::npos) return -1;
    return std::stod(r.err.substr(at + 18));
}

std::vector<std::string> rawInput(const fs::path& bin) {
    return {"-t", "raw", "-r", "44100", "-e", "signed-integer", "-b", "16", "-c", "2", "-L", bin.string()};
}

// The pixels of `after` that differ from `before`, as their bounding rectangle.
QRect changedPixels(const QImage& before, const QImage& after) {
    QRect r;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

QImage clientShot(WindowRig& rig) {
    QApplication::processEvents();
    return rig.window->client()->grab().toImage();
}

void clickAndWait(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

class VolumeWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        shortImage = makeDiscImage(dir.path(), "short", {2.0});
        ASSERT_TRUE(shortImage);
    }
    std::shared_ptr<mci::CdImageDrive> shortDrive() {
        mci::CdImageDrive::Options o;
        o.images = {shortImage->cue};
        return std::make_shared<mci::CdImageDrive>(o);
    }
    // Plays the short disc to its end into `wave` after `steps` ran on the window.
    void playAfter(const fs::path& wave, const std::function<void(WindowRig&)>& steps) {
        WindowRig rig(shortDrive(), dir / "work", platform::audio::OutputTarget::waveFile(wave, platform::audio::Pacing::Unpaced),
                      zelcdn::Options{0, 0, 0, 1, 0, 0});
        ASSERT_TRUE(rig.waitForDisc());
        steps(rig);
        QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->player().state().playing == 0 &&
                                     rig.window->player().state().tick_state == kTickWatchStopped &&
                                     rig.window->player().state().current_entry == 1; }, 10000));
        rig.window->close();
    }
    std::optional<DiscImage> shortImage;
};

TEST_F(VolumeWindowTest, StepsDownScaleWhatIsPlayedAndTheBarsChangeByTheDifference) {
    const fs::path wave = dir / "down.wav";
    playAfter(wave, [](WindowRig& rig) {
        EXPECT_EQ(rig.window->client()->width(), 322);  // 328 less the frame
        for (int id : {81, 82, 83, 84, 85, 86}) EXPECT_NE(rig.window->button(id), nullptr) << id;
        const QImage full = clientShot(rig);
        // All 16 segments of both bars are lit at full volume.
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(QColor(full.pixel(302, 98 - 3 * k)), QColor(Qt::white)) << k;
            EXPECT_EQ(QColor(full.pixel(310, 99 - 3 * k)), QColor(Qt::white)) << k;
        }
        clickAndWait(rig.window->button(kVolumeBothDown));
        const QImage once = clientShot(rig);
        // Only the top segment of each bar went dark.
        EXPECT_EQ(changedPixels(full, once), QRect(QPoint(299, 53), QPoint(313, 54)));
        EXPECT_EQ(QColor(once.pixel(302, 53)), QColor(Qt::black));
        clickAndWait(rig.window->button(kVolumeBothDown));
        EXPECT_EQ(changedPixels(once, clientShot(rig)), QRect(QPoint(299, 56), QPoint(313, 57)));
        EXPECT_EQ(rig.cd->aux().gain()->volume(), 0xE000E000u);
    });
    const double played = soxPeak({wave.string()}, 0), source = soxPeak(rawInput(shortImage->bin), 0);
    ASSERT_GT(source, 0.1);
    EXPECT_NEAR(played / source, 57344.0 / 65535.0, 0.002);
}

TEST_F(VolumeWindowTest, WithExchangeTheLeftKeyChangesTheRightChannel) {
    const fs::path wave = dir / "exchange.wav";
    playAfter(wave, [](WindowRig& rig) {
        rig.window->action(kMenuExchange)->trigger();
        EXPECT_EQ(rig.window->player().state().exchange, 1);
        clickAndWait(rig.window->button(kVolumeLeftDown));
        clickAndWait(rig.window->button(kVolumeLeftDown));
        EXPECT_EQ(rig.window->player().volumeLeft(), 57344);
        EXPECT_EQ(rig.cd->aux().gain()->volume(), 0xE000FFFFu);
    });
    const auto input = rawInput(shortImage->bin);
    EXPECT_NEAR(soxPeak({wave.string()}, 1) / soxPeak(input, 1), 1.0, 0.002);
    EXPECT_NEAR(soxPeak({wave.string()}, 2) / soxPeak(input, 2), 57344.0 / 65535.0, 0.002);
}

// Clicks line `line` of the device dialog and OK.
void chooseInVolumeDialog(int line) {
    onDialog("DIA_VOLUME", [line](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("201");
        ASSERT_NE(list, nullptr);
        ASSERT_LT(line, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
        QTest::mouseClick(d->findChild<QPushButton*>("202"), Qt::LeftButton);
    });
}

TEST_F(VolumeWindowTest, AMonoDeviceMovesBothBarsAndNoDeviceNarrowsTheWindow) {
    FakeAuxDevices aux;
    aux.devices.resize(1);
    aux.devices[0].technology = mci::AUXCAPS_CDAUDIO;
    aux.devices[0].support = mci::AUXCAPS_VOLUME;
    aux.devices[0].name = "Mono CD";
    aux.devices[0].volume = 0x8000;
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 0, 0, 1, 0, 0}, &aux);
    ASSERT_TRUE(rig.waitForDisc());
    EXPECT_NE(rig.window->button(kVolumeBothUp), nullptr);
    EXPECT_EQ(rig.window->button(kVolumeLeftUp), nullptr);
    const QImage before = clientShot(rig);
    clickAndWait(rig.window->button(kVolumeBothUp));
    EXPECT_EQ(aux.devices[0].volume, 0x9000u);
    // Segment 8 of both bars lit.
    EXPECT_EQ(changedPixels(before, clientShot(rig)), QRect(QPoint(299, 74), QPoint(313, 75)));

    Q_EMIT rig.window->menu(1)->aboutToShow();
    EXPECT_FALSE(rig.window->action(kMenuExchange)->isEnabled());
    chooseInVolumeDialog(1);  // " 2. *** ﾎﾞﾘｭｰﾑを使用しない ***"
    rig.window->action(kMenuVolumeDevice)->trigger();
    EXPECT_EQ(rig.window->client()->width(), 294);
    EXPECT_EQ(rig.window->button(kVolumeBothUp), nullptr);
    EXPECT_EQ(rig.window->player().state().dispvol, 0);
    chooseInVolumeDialog(0);  // " 1. CD : Mono CD"
    rig.window->action(kMenuVolumeDevice)->trigger();
    EXPECT_EQ(rig.window->client()->width(), 322);
    EXPECT_NE(rig.window->button(kVolumeBothUp), nullptr);
    QApplication::processEvents();
    if (const char* path = std::getenv("ZELCDN_VOLUME_SCREENSHOT")) rig.window->grab().save(QString::fromLocal8Bit(path));
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// The extent of the caption's ink (pixels that are not its background).
QRect inkOf(const QImage& image) {
    QRect r;
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(MainWindowTest, TheCaptionFontIsChosenStoredAndTheCaptionsMadeAgain) {
    Settings settings(dir / "registry.txt");
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), {}, nullptr, &settings);
    ASSERT_TRUE(rig.waitForDisc());
    QApplication::processEvents();
    const QRect before = inkOf(rig.window->caption(kIdTitleCaption)->grab().toImage());

    // Cancel changes nothing.
    dialogs.answerFont(std::nullopt);
    rig.window->action(kMenuCaptionFont)->trigger();
    EXPECT_FALSE(settings.readInt("fontNT"));
    EXPECT_FALSE(fs::exists(dir / "registry.txt"));

    // A 30-point choice is taken as 22 points (29 pixels).
    platform::ui::FontAnswer big;
    big.font.family = "IPAGothic";
    big.font.height = -40;
    big.font.weight = 700;
    dialogs.answerFont(big);
    rig.window->action(kMenuCaptionFont)->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    QApplication::processEvents();
    EXPECT_EQ(rig.text(kIdTitleCaption), " トゥルミの歌");
    EXPECT_EQ(rig.text(kIdPositionCaption), "<03> 00:00");
    ASSERT_EQ(rig.window->songList()->count(), 3);
    EXPECT_EQ(rig.window->songList()->itemText(1), "<01> 朝の光");
    EXPECT_EQ(rig.window->songList()->currentIndex(), 0);
    const QRect after = inkOf(rig.window->caption(kIdTitleCaption)->grab().toImage());
    EXPECT_GT(after.height(), before.height() + 4) << before.height() << " " << after.height();

    const auto stored = platform::registry::binaryValue(Registry::load(dir / "registry.txt").value(), kSettingsKey, "fontNT", 60);
    ASSERT_TRUE(stored);
    FontRecord record;
    std::copy(stored->begin(), stored->end(), record.bytes.begin());
    const FontRecord system = systemFont();
    EXPECT_EQ(record.height(), -29);
    EXPECT_EQ(record.weight(), 700);
    EXPECT_EQ(record.faceName(), "IPAGothic");
    EXPECT_EQ(record.width(), system.width());  // fields no chooser speaks are kept
    EXPECT_EQ(record.charSet(), system.charSet());
    EXPECT_EQ(record.bytes[27], system.bytes[27]);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The caption font chooser listed sizes from 6 points up: 4 and 5, allowed, could only be
// typed. The real chooser now lists every size of 4 to 22.
TEST_F(MainWindowTest, TheCaptionFontChooserOffersEverySizeOfFourToTwentyTwo) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    platform::ui::DialogService* scripted = platform::ui::installDialogs(nullptr);
    ::unsetenv("SUITE_NO_REAL_DIALOGS");
    const auto restore = qScopeGuard([scripted] {
        ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1);
        platform::ui::installDialogs(scripted);
    });
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        QWidget* chooser = nullptr;
        QDeadlineTimer deadline(5000);
        while (!(chooser = QApplication::activeModalWidget()) && !deadline.hasExpired()) QTest::qWait(10);
        ASSERT_NE(chooser, nullptr);
        const auto close = qScopeGuard([chooser] { QMetaObject::invokeMethod(chooser, "reject", Qt::QueuedConnection); });
        for (QListView* list : chooser->findChildren<QListView*>())
            if (list->model()->rowCount() > 0 && list->model()->index(0, 0).data().toString().toInt() > 0)
                for (int row = 0; row < list->model()->rowCount(); ++row)
                    if (!list->isRowHidden(row)) offered << list->model()->index(row, 0).data().toString();
    });
    rig.window->action(kMenuCaptionFont)->trigger();
    QStringList everySize;
    for (int points = 4; points <= 22; ++points) everySize << QString::number(points);
    EXPECT_EQ(offered, everySize) << offered.join(u' ').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Lyric window

// Pixels of `image` in colour `c`.
int countColour(const QImage& image, QColor c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == c;
    return n;
}

TEST_F(MainWindowTest, TheLyricWindowFollowsTheSongInItsFontAndColours) {
    const FontRecord song = FontRecord::make(-24, 0, 700, 128, 0, "IPAGothic");
    writeFile(dir / "work" / "A3351000.INI",
              toCp932("[ZELCD]\r\ninit=1\r\ntitle=T\r\nartist=A\r\n[曲名]\r\n1=朝の光\r\n2=B\r\n3=C\r\n"
                      "[再生順序]\r\nnumplay=3\r\n1=1\r\n2=2\r\n3=3\r\n"
                      "[ﾌｫﾝﾄNT]\r\n1=" + encodeFontText(song) + "\r\n[文字色]\r\n1=000000FF\r\n[背景色]\r\n1=0000FF00\r\n"
                      "[時刻_1]\r\n1=0\r\n2=2\r\n3=4\r\n[歌詞_1]\r\n1=一行目\r\n2=二行目の歌詞\r\n3=三行目\r\n"));
    Settings settings(dir / "registry.txt");
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 1, 0, 0, 0, 1},
                  nullptr, &settings);
    auto* lyric = rig.window->lyricWindow();
    ASSERT_NE(lyric, nullptr);  // `dispsong` opens it at start
    EXPECT_EQ(lyric->windowTitle(), "歌詞表示Window");
    ASSERT_TRUE(rig.waitForDisc());
    EXPECT_EQ(lyric->windowTitle(), "<01> 朝の光");
    auto* line = lyric->findChild<QLabel*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "一行目");

    QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdPositionCaption) == "<01> 00:03"; }, 6000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->text() == QString("二行目の歌詞"); }, 1000)) << (line->text()).toStdString();
    QTest::mouseClick(rig.window->button(kIdPause), Qt::LeftButton);
    QApplication::processEvents();
    const QImage shot = lyric->grab().toImage();
    // Red text on green, in the song's 24-pixel bold font.
    EXPECT_GT(countColour(shot, QColor(0, 255, 0)), shot.width() * shot.height() / 2);
    const int red = countColour(shot, QColor(255, 0, 0));
    EXPECT_GT(red, 200);
    EXPECT_EQ(line->font().pixelSize(), 24);
    EXPECT_TRUE(line->font().bold());
    if (const char* path = std::getenv("ZELCDN_LYRIC_SCREENSHOT")) shot.save(QString::fromLocal8Bit(path));

    // Its place is kept and forgotten.
    lyric->move(40, 300);
    rig.window->action(kMenuSaveLyricPlace)->trigger();
    EXPECT_EQ(Settings(dir / "registry.txt").readInt("songleft"), lyric->x());
    EXPECT_EQ(Settings(dir / "registry.txt").readInt("songtop"), lyric->y());
    rig.window->action(kMenuDeleteLyricPlace)->trigger();
    EXPECT_EQ(Settings(dir / "registry.txt").readInt("songleft"), std::nullopt);
    EXPECT_EQ(Settings(dir / "registry.txt").readInt("songtop"), std::nullopt);

    // A key in it reaches the keyboard control: Up resumes.
    QTest::keyClick(lyric, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->player().globals().paused == 0; }, 2000));

    // Its close box turns the option off.
    lyric->close();
    QApplication::processEvents();
    EXPECT_EQ(rig.window->player().state().dispsong, 0);
    EXPECT_EQ(rig.window->lyricWindow(), nullptr);
    Q_EMIT rig.window->menu(1)->aboutToShow();
    EXPECT_FALSE(rig.window->action(kMenuShowLyrics)->isChecked());
    rig.window->action(kMenuShowLyrics)->trigger();  // and menu 45 opens it again
    ASSERT_NE(rig.window->lyricWindow(), nullptr);
    EXPECT_EQ(rig.window->lyricWindow()->windowTitle(), "<01> 朝の光");
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// A lyric font of 80 points or more (a stored height of -107 pixels and beyond) was drawn at
// the 12-pixel default and the lyric window shrank to it; every height the chooser gives is
// drawn at its size, in a window made for it.
TEST_F(MainWindowTest, LyricFontsOfEveryStoredHeightAreDrawnAtTheirSize) {
    const int heights[] = {-96, -107, -200};
    std::string fonts, times, lines;
    for (int t = 1; t <= 3; ++t) {
        fonts += std::to_string(t) + "=" +
                 encodeFontText(FontRecord::make(heights[t - 1], 0, 400, 128, 0, "IPAGothic")) + "\r\n";
        times += "[時刻_" + std::to_string(t) + "]\r\n1=0\r\n";
        lines += "[歌詞_" + std::to_string(t) + "]\r\n1=あ\r\n";
    }
    writeFile(dir / "work" / "A3351000.INI",
              toCp932("[ZELCD]\r\ninit=1\r\ntitle=T\r\nartist=A\r\n[曲名]\r\n1=一\r\n2=二\r\n3=三\r\n"
                      "[再生順序]\r\nnumplay=3\r\n1=1\r\n2=2\r\n3=3\r\n[ﾌｫﾝﾄNT]\r\n" + fonts + "[文字色]\r\n"
                      "1=00000000\r\n2=00000000\r\n3=00000000\r\n[背景色]\r\n1=00FFFFFF\r\n2=00FFFFFF\r\n3=00FFFFFF\r\n" +
                      times + lines));
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 1, 0, 0, 0, 0});
    ASSERT_TRUE(rig.waitForDisc());
    auto* lyric = dynamic_cast<LyricWindow*>(rig.window->lyricWindow());
    ASSERT_NE(lyric, nullptr);
    auto* line = lyric->findChild<QLabel*>();
    QComboBox* list = rig.window->songList();
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(heights[t - 1]);
        list->setFocus();
        if (t > 1) QTest::keyClick(list, Qt::Key_Down);  // the next song of the order
        ASSERT_TRUE(QTest::qWaitFor([&] { return lyric->windowTitle().startsWith(QStringLiteral("<0%1>").arg(t)); }, 3000))
            << lyric->windowTitle().toStdString();
        const int pixels = -heights[t - 1];
        EXPECT_EQ(line->font().pixelSize(), pixels);
        QApplication::processEvents();
        const int room = lyric->screen().height / 2 - lyric->captionHeight();
        EXPECT_GE(lyric->height(), std::min(pixels, room)) << "the window is made for the font";
        const QRect ink = inkOf(line->grab().toImage());
        EXPECT_GT(ink.height(), pixels * 6 / 10) << "the drawn line";
    }
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// How much dark there is in black text on white: the same however the text's lines are
// broken, as long as every character is drawn whole.
qint64 darkness(const QImage& image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

// The line control never wrapped: a long line at 150 points showed its first characters, cut
// at the window's right edge, and the window's second line stayed empty. It wraps at word
// breaks and between Japanese characters, so that every character is drawn inside the window
// as the lyric layout makes it (for a screen of 1920 x 1080, where the window is two lines of
// 150 points high).
TEST(LyricWindowLine, ALongLineAt150PointsWrapsInsideTheWindow) {
    QApplication::setStyle(QStringLiteral("Windows"));
    LyricWindow window([](QKeyEvent*, bool) {}, [] {});
    const FontMetrics metrics = window.setFont(FontRecord::make(-200, 0, 400, 128, 0, "IPAGothic"));
    const ScreenSize size = lyricLayout(metrics, window.captionHeight(), ScreenSize{1920, 1080});
    ASSERT_LT(size.width, 50 * metrics.averageWidth) << "a window two lines high";
    window.resize(size.width, size.height);
    window.setColors(0x00000000, 0x00FFFFFF);
    window.show();
    const QFont font = window.line()->font();
    const int lineHeight = QFontMetrics(font).height();
    ASSERT_GE(window.height(), 2 * lineHeight) << "two lines fit";

    const char* lines[] = {
        "春の夜に花びらが風に舞うのを見た",      // Japanese: breaks between any two characters
        "Sing a song of the rain and the wind",  // Latin: breaks at the blanks
        "ﾊﾅﾋﾞﾗｶﾞｶｾﾞﾆﾏｳﾖﾙﾉｳﾀｦｷｲﾀ",            // half-width kana, no blank among them
    };
    for (const char* text : lines) {
        SCOPED_TRACE(text);
        const QString line = QString::fromUtf8(text);
        window.setLine(text);
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        // The same text on one line of a picture wide enough for it.
        QImage whole(QFontMetrics(font).horizontalAdvance(line) + 400, 2 * lineHeight, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter p(&whole);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPoint(200, QFontMetrics(font).ascent()), line);
        }
        ASSERT_GT(whole.width(), shot.width()) << "a line longer than the window";
        const qint64 shown = darkness(shot), all = darkness(whole);
        EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(all), all * 0.02) << "every character is drawn";
        const QRect ink = inkOf(shot);
        EXPECT_GT(ink.height(), lineHeight) << "on two lines";
        EXPECT_LT(ink.right(), shot.width() - 1) << "none at the right edge";
        EXPECT_LT(ink.bottom(), shot.height() - 1) << "none at the bottom edge";
    }
}

TEST(FontOfRecord, KeepsEveryHeightTheChooserGivesAndBoundsADamagedOne) {
    const std::pair<std::int32_t, int> cases[] = {
        {-16, -16}, {-96, -96}, {-107, -107}, {-200, -200}, {-683, -683}, {40, 40},  // as stored
        {-684, -683}, {-5000, -683}, {INT32_MIN, -683}, {5000, 683}, {INT32_MAX, 683},  // damaged
    };
    for (const auto& [stored, drawn] : cases)
        EXPECT_EQ(uiFontOf(FontRecord::make(stored, 0, 400, 128, 0, "IPAGothic")).height, drawn) << stored;
}

// ---------------------------------------------------------------------------------------------
// Lyric timing dialog

TEST_F(MainWindowTest, TheTimingDialogMarksLinesWithRealClicksAndStoresTheirTimes) {
    writeFile(dir / "work" / "A3351000.INI",
              toCp932("[ZELCD]\r\ninit=1\r\ntitle=T\r\nartist=A\r\n[曲名]\r\n1=朝の光\r\n2=B\r\n3=C\r\n"
                      "[再生順序]\r\nnumplay=3\r\n1=1\r\n2=2\r\n3=3\r\n"
                      "[時刻_1]\r\n1=0\r\n[歌詞_1]\r\n1=一行目\r\n2=二行目\r\n"));
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);  // normal playback stops for the dialog
    dialogs.answerMessage(Answer::Ok, "CD再生中は、終了できません");
    dialogs.answerMessage(Answer::Ok, "歌詞表示ﾀｲﾐﾝｸﾞをﾌｧｲﾙに保存してよろしいですか?");
    bool ran = false;
    onDialog("DIA_TIMING", [&](QDialog* d) {
        ran = true;
        auto* line = d->findChild<QLabel*>("152");
        auto* time = d->findChild<QLabel*>("151");
        EXPECT_EQ(d->findChild<QComboBox*>("150")->itemText(0), "<01> 朝の光");
        EXPECT_EQ(d->findChild<QLabel*>("153")->text(), "ﾀｲﾐﾝｸﾞ設定");
        QTest::mouseClick(d->findChild<QAbstractButton*>("157"), Qt::LeftButton);
        EXPECT_EQ(line->text(), "一行目");
        QTest::mouseClick(d->findChild<QAbstractButton*>("162"), Qt::LeftButton);  // refused while playing
        EXPECT_TRUE(d->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return time->text() == QString("00:01"); }, 4000)) << (time->text()).toStdString();
        QTest::mouseClick(d->findChild<QAbstractButton*>("155"), Qt::LeftButton);
        EXPECT_EQ(line->text(), "二行目");
        if (const char* path = std::getenv("ZELCDN_TIMING_SCREENSHOT")) d->grab().save(QString::fromLocal8Bit(path));
        QTest::mouseClick(d->findChild<QAbstractButton*>("158"), Qt::LeftButton);
        EXPECT_EQ(time->text(), "00:00");
        QTest::mouseClick(d->findChild<QAbstractButton*>("156"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QAbstractButton*>("162"), Qt::LeftButton);
    });
    Q_EMIT rig.window->menu(0)->aboutToShow();
    rig.window->action(kMenuLyricTiming)->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(rig.window->player().state().playing, 0);
    EXPECT_EQ(rig.window->player().state().tick_state, kTickWatchStopped);
    const std::string file = platform::text::toUtf8(readFile(dir / "work" / "A3351000.INI"));
    EXPECT_NE(file.find("[時刻_1]\r\n1=0\r\n2=1\r\n"), std::string::npos) << file;
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(questionsOpenedOn(dialogs, platform::ui::MessageButtons::OkCancel), std::vector<int>{1})
        << "a stray Return on the question writes nothing over the stored times";
    // The owner-drawn keys: a pressed key shows its shadow line and a shifted glyph.
    const auto up = timingButtonPicture(157, 40, 24, false, false), down = timingButtonPicture(157, 40, 24, true, false);
    EXPECT_EQ(up.pixel(1, 1), platform::ui::colors::white);
    EXPECT_EQ(down.pixel(1, 1), platform::ui::Rgb(132, 130, 132));
    EXPECT_EQ(up.pixel(0, 0), platform::ui::colors::black);
}

// Return on a key of the dialog presses that key: on ▶ or ■ it pressed ﾓｰﾄﾞ切替, the dialog's
// first auto-default button, and the mode flipped while nothing played. Held, ◎ marks one line.
TEST_F(MainWindowTest, ReturnOnAKeyOfTheTimingDialogPressesThatKey) {
    writeFile(dir / "work" / "A3351000.INI",
              toCp932("[ZELCD]\r\ninit=1\r\ntitle=T\r\nartist=A\r\n[曲名]\r\n1=朝の光\r\n2=B\r\n3=C\r\n"
                      "[再生順序]\r\nnumplay=3\r\n1=1\r\n2=2\r\n3=3\r\n"
                      "[歌詞_1]\r\n1=一行目\r\n2=二行目\r\n3=三行目\r\n"));
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    dialogs.answerMessage(Answer::Ok, "変更した歌詞表示ﾀｲﾐﾝｸﾞを保存していません");
    bool ran = false;
    onDialog("DIA_TIMING", [&](QDialog* d) {
        ran = true;
        // A failed step leaves the dialog, or the test would wait in it for good.
        auto leave = qScopeGuard([d] { d->done(QDialog::Rejected); });
        ASSERT_TRUE(activate(d));
        auto* dialog = dynamic_cast<TimingDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        const TimingSession& session = dialog->session();
        auto* line = d->findChild<QLabel*>("152");
        auto* mode = d->findChild<QLabel*>("153");
        struct Row {
            const char* key;
            Qt::Key press;
            bool playing, paused;
            int mode;
            const char* line;
        };
        const Row rows[] = {
            {"157", Qt::Key_Return, true, false, 1, "一行目"},  // ▶ marks the first line at once
            {"155", Qt::Key_Return, true, false, 1, "二行目"},  // held, ◎ marks one line only
            {"159", Qt::Key_Return, true, true, 1, "二行目"},
            {"159", Qt::Key_Enter, true, false, 1, "二行目"},
            {"161", Qt::Key_Return, true, false, 1, "二行目"},
            {"160", Qt::Key_Enter, true, false, 1, "二行目"},
            {"158", Qt::Key_Return, false, false, 1, " "},
            {"157", Qt::Key_Enter, true, false, 1, "一行目"},
            {"158", Qt::Key_Enter, false, false, 1, " "},
            {"154", Qt::Key_Return, false, false, 0, " "},
            {"154", Qt::Key_Enter, false, false, 1, " "},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.key) + (row.press == Qt::Key_Enter ? " keypad Enter" : " Return"));
            ASSERT_TRUE(tabTo(d->findChild<QAbstractButton*>(row.key)));
            holdKey(row.press, row.press == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(session.playing(), row.playing);
            EXPECT_EQ(session.paused(), row.paused);
            EXPECT_EQ(session.mode(), row.mode);
            EXPECT_EQ(mode->text().toStdString(), row.mode ? "ﾀｲﾐﾝｸﾞ設定" : "確認");
            EXPECT_EQ(line->text().toStdString(), row.line);
        }
        // Return in the song list is no key's: it flipped the mode through ﾓｰﾄﾞ切替, the first
        // auto-default button of a dialog that has no default one.
        for (const Qt::Key press : {Qt::Key_Return, Qt::Key_Enter}) {
            ASSERT_TRUE(tabTo(d->findChild<QComboBox*>("150")));
            holdKey(press, press == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, 0);
            ASSERT_EQ(session.mode(), 1) << (press == Qt::Key_Enter ? "keypad Enter" : "Return");
            EXPECT_FALSE(session.playing());
            EXPECT_TRUE(d->isVisible());
        }
        // "終了" asks once about the unsaved line and ends the dialog.
        ASSERT_TRUE(tabTo(d->findChild<QAbstractButton*>("162")));
        holdKey(Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    Q_EMIT rig.window->menu(0)->aboutToShow();
    rig.window->action(kMenuLyricTiming)->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Lyric font, colours and copy

// Picks row `row` of list `list` and clicks `button` on the dialog named `name` once it is up.
void pickInDialog(const char* name, const char* list, int row, const char* button) {
    onDialog(name, [list, row, button](QDialog* d) {
        auto* l = d->findChild<QListWidget*>(list);
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
        QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
    });
}

QWidget* shownColorWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ZELCOLOR" && w->isVisible()) return w;
    return nullptr;
}

TEST_F(MainWindowTest, LyricFontsColoursAndCopiesGoToTheDiscsFile) {
    Settings settings(dir / "registry.txt");
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 1, 0, 0, 0, 0},
                  nullptr, &settings);
    ASSERT_TRUE(rig.waitForDisc());
    const fs::path file = dir / "work" / "A3351000.INI";
    auto trigger = [&](int id) {
        Q_EMIT rig.window->menu(0)->aboutToShow();
        Q_EMIT rig.window->menu(1)->aboutToShow();
        rig.window->action(id)->trigger();
        QApplication::processEvents();
    };
    platform::ui::FontAnswer big;
    big.font.family = "IPAGothic";
    big.font.height = -30;
    big.font.weight = 700;
    const FontRecord bigRecord = fontRecordOf(big.font, oemFixedFont());

    // One song: the song shown (track 3, the first of the order) changes its font at once.
    pickInDialog("DIA_FONT", "190", 2, "191");
    dialogs.answerFont(big);
    trigger(kMenuLyricFont);
    EXPECT_NE(sectionAsRead(file, "ﾌｫﾝﾄNT").find("3=" + encodeFontText(bigRecord)), std::string::npos);
    EXPECT_EQ(rig.window->lyricWindow()->findChild<QLabel*>()->font().pixelSize(), 30);

    // All songs: Cancel of the question writes nothing; OK writes every track.
    const std::string before = readFile(file);
    pickInDialog("DIA_FONT", "190", 0, "193");
    dialogs.answerFont(big);
    dialogs.answerMessage(Answer::Cancel, "全部の曲のﾌｫﾝﾄを変更します。");
    trigger(kMenuLyricFont);
    EXPECT_EQ(readFile(file), before);
    pickInDialog("DIA_FONT", "190", 0, "193");
    dialogs.answerFont(big);
    dialogs.answerMessage(Answer::Ok, "全部の曲のﾌｫﾝﾄを変更します。");
    trigger(kMenuLyricFont);
    const std::string fonts = sectionAsRead(file, "ﾌｫﾝﾄNT");
    for (int t = 1; t <= 3; ++t) EXPECT_NE(fonts.find(std::to_string(t) + "=" + encodeFontText(bigRecord)), std::string::npos) << t;

    // The colours of one song through the colour window; the lyric window takes them.
    pickInDialog("DIA_COLOR", "195", 2, "196");
    trigger(kMenuLyricColor);
    QWidget* colors = shownColorWindow();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->windowTitle(), "歌詞の文字色");
    Q_EMIT rig.window->menu(0)->aboutToShow();
    EXPECT_FALSE(rig.window->action(kMenuLyricColor)->isEnabled());
    dialogs.answerColor(platform::ui::Rgb(255, 0, 0));
    QTest::mouseClick(colors->findChild<QPushButton*>("301"), Qt::LeftButton);
    dialogs.answerColor(platform::ui::Rgb(0, 0, 255));
    QTest::mouseClick(colors->findChild<QPushButton*>("302"), Qt::LeftButton);
    QApplication::processEvents();
    const QImage sample = colors->grab().toImage();
    EXPECT_EQ(QColor(sample.pixel(200, 40)), QColor(0, 0, 255));  // the sample's background
    // The icon at 10,10 (once left out), drawn masked: it sat on an opaque grey square, and
    // the window's white now shows around the disc and in its hole.
    const Icon icon = discIcon();
    EXPECT_EQ(QColor(sample.pixel(10, 10)), QColor(Qt::white)) << "the icon's corner";
    EXPECT_EQ(QColor(sample.pixel(10 + 16, 10 + 16)), QColor(Qt::white)) << "the hole";
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool clear = icon.mask.pixel(x, y) == platform::ui::colors::white;
            const platform::ui::Rgb drawn = clear ? platform::ui::colors::white : icon.image.pixel(x, y);
            ASSERT_EQ(QColor(sample.pixel(10 + x, 10 + y)), platform::ui::toQColor(drawn)) << x << "," << y;
        }
    if (const char* path = std::getenv("ZELCDN_COLOR_SCREENSHOT")) sample.save(QString::fromLocal8Bit(path));
    QTest::mouseClick(colors->findChild<QPushButton*>("303"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shownColorWindow(), nullptr);
    EXPECT_NE(sectionAsRead(file, "文字色").find("3=000000FF"), std::string::npos);
    EXPECT_NE(sectionAsRead(file, "背景色").find("3=00FF0000"), std::string::npos);
    const QImage lyric = rig.window->lyricWindow()->grab().toImage();
    EXPECT_EQ(QColor(lyric.pixel(lyric.width() - 3, lyric.height() - 3)), QColor(0, 0, 255));
    EXPECT_EQ(platform::registry::binaryValue(Registry::load(dir / "registry.txt").value(), kSettingsKey, "clrcust", 64)
                  ->size(),
              64u);

    // All songs: Cancel of the question writes nothing and closes the window (it once stayed
    // open); OK writes every track's keys.
    const std::string beforeAll = readFile(file);
    pickInDialog("DIA_COLOR", "195", 0, "198");
    trigger(kMenuLyricColor);
    colors = shownColorWindow();
    ASSERT_NE(colors, nullptr);
    dialogs.answerMessage(Answer::Cancel, "全部の曲の色を変更します。");
    QTest::mouseClick(colors->findChild<QPushButton*>("303"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shownColorWindow(), nullptr);
    EXPECT_EQ(readFile(file), beforeAll);
    pickInDialog("DIA_COLOR", "195", 0, "198");
    trigger(kMenuLyricColor);
    colors = shownColorWindow();
    ASSERT_NE(colors, nullptr);
    dialogs.answerColor(platform::ui::Rgb(0, 128, 0));
    QTest::mouseClick(colors->findChild<QPushButton*>("301"), Qt::LeftButton);
    dialogs.answerMessage(Answer::Ok, "全部の曲の色を変更します。");
    QTest::mouseClick(colors->findChild<QPushButton*>("303"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(sectionAsRead(file, "文字色"), "1=00008000,2=00008000,3=00008000");

    // The captions' colours (311): the captions are made again in them.
    trigger(kMenuCaptionColor);
    colors = shownColorWindow();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->windowTitle(), "ﾌﾟﾚｰﾔ本体の文字色");
    dialogs.answerColor(platform::ui::Rgb(255, 255, 0));
    QTest::mouseClick(colors->findChild<QPushButton*>("302"), Qt::LeftButton);
    QTest::mouseClick(colors->findChild<QPushButton*>("303"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(rig.text(kIdTitleCaption), " トゥルミの歌");
    const QImage caption = rig.window->caption(kIdTitleCaption)->grab().toImage();
    EXPECT_EQ(QColor(caption.pixel(caption.width() - 2, caption.height() - 2)), QColor(255, 255, 0));
    EXPECT_EQ(Settings(dir / "registry.txt").loadOptions(true, VolumeCaps{}).clrbk, 0x0000FFFFu);

    // Copy: the same song twice is refused, then song 1 to song 2 after the question.
    ASSERT_TRUE(rig.window->player().discFile().change([](platform::profile::Profile& p) {
        for (int i = 1; i <= 3; ++i) (void)p.setString(disc_keys::linesSection(2), std::to_string(i), "old");
        (void)p.setString(disc_keys::linesSection(1), "1", "new");
    }));
    onDialog("DIA_COPY", [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("180"), Qt::LeftButton);  // both on song 1
        auto* to = d->findChild<QListWidget*>("183");
        QTest::mouseClick(to->viewport(), Qt::LeftButton, {}, to->visualItemRect(to->item(1)).center());
        QTest::mouseClick(d->findChild<QPushButton*>("180"), Qt::LeftButton);
    });
    dialogs.answerMessage(Answer::Ok, "ｺﾋﾟｰ元とｺﾋﾟｰ先は異なる曲を選んで下さい");
    dialogs.answerMessage(Answer::Ok, "<01> 朝の光\n  から\n<02> Second Song\n  に、");
    trigger(kMenuLyricCopy);
    EXPECT_EQ(sectionAsRead(file, "歌詞_2"), "1=new");
    EXPECT_EQ(dialogs.pending(), 0u);
    // A stray Return on a question writes over no song's font, colours or lyrics.
    EXPECT_EQ(questionsOpenedOn(dialogs, platform::ui::MessageButtons::OkCancel), (std::vector<int>{1, 1, 1, 1, 1}));
}

// ---------------------------------------------------------------------------------------------
// Lyric editor

class EditorTest : public MainWindowTest {
protected:
    // Opens the editor on song `row` + 1 of the first disc.
    EditorWindow* open(WindowRig& rig, int row = 0) {
        pickInDialog("DIA_SONG", "170", row, "171");
        Q_EMIT rig.window->menu(0)->aboutToShow();
        rig.window->action(kMenuLyricEdit)->trigger();
        QApplication::processEvents();
        return dynamic_cast<EditorWindow*>(rig.window->editorWindow());
    }
    fs::path file() const { return dir / "work" / "A3351000.INI"; }
};

TEST_F(EditorTest, TypedLinesAreStoredAndTheMenusFollowTheText) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "<01> 朝の光");
    EXPECT_EQ(editor->edit()->toPlainText(), "");  // no lines stored yet
    Q_EMIT rig.window->menu(0)->aboutToShow();
    EXPECT_FALSE(rig.window->action(kMenuLyricEdit)->isEnabled());

    // An empty text warns and writes nothing.
    QTest::keyClicks(editor->edit(), "x");
    editor->edit()->selectAll();
    QTest::keyClick(editor->edit(), Qt::Key_Delete);
    const std::string before = readFile(file());
    dialogs.answerMessage(Answer::Ok, "歌詞を入力してから保存して下さい");
    editor->action(4)->trigger();
    EXPECT_EQ(readFile(file()), before);

    QApplication::clipboard()->clear();
    Q_EMIT editor->findChild<QMenuBar*>()->actions()[1]->menu()->aboutToShow();
    EXPECT_TRUE(editor->action(772)->isEnabled());  // the deletion can be undone
    EXPECT_FALSE(editor->action(770)->isEnabled());
    QApplication::clipboard()->setText("x");
    Q_EMIT editor->findChild<QMenuBar*>()->actions()[1]->menu()->aboutToShow();
    EXPECT_TRUE(editor->action(770)->isEnabled());
    EXPECT_FALSE(editor->action(769)->isEnabled());  // nothing selected

    QTest::keyClicks(editor->edit(), "first");
    QTest::keyClick(editor->edit(), Qt::Key_Return);
    QTest::keyClicks(editor->edit(), "second");
    QTest::keyClick(editor->edit(), Qt::Key_Return);
    EXPECT_TRUE(editor->modified());
    if (const char* path = std::getenv("ZELCDN_EDITOR_SCREENSHOT")) editor->grab().save(QString::fromLocal8Bit(path));
    editor->action(4)->trigger();
    EXPECT_FALSE(editor->modified());
    EXPECT_EQ(sectionAsRead(file(), "歌詞_1"), "1=first,2=second");

    // Closing with lines not stored asks first.
    QTest::keyClicks(editor->edit(), "third");
    dialogs.answerMessage(Answer::No, "歌詞として保存していませんが");
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    dialogs.answerMessage(Answer::Yes, "歌詞として保存していませんが");
    editor->close();
    QApplication::processEvents();
    EXPECT_EQ(rig.window->editorWindow(), nullptr);
    EXPECT_EQ(rig.window->player().globals().editor_open, 0);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(EditorTest, OwnFilesLoadUpToTheLimitAndAreWrittenWhole) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    writeFile(dir / "fits.txt", toCp932("一\r\n") + std::string(4095 - 4, 'a'));
    writeFile(dir / "big.txt", std::string(4096, 'b'));
    dialogs.answerFileBytes((dir / "fits.txt").native());
    editor->action(2)->trigger();
    EXPECT_TRUE(editor->edit()->toPlainText().startsWith("一\naaa"));
    EXPECT_EQ(editorBytes(editor->edit()->toPlainText()), 4095u);
    // One byte more is refused and the text stays.
    dialogs.answerMessage(Answer::Yes, "編集内容を捨ててもいいですか？");
    dialogs.answerFileBytes((dir / "big.txt").native());
    dialogs.answerMessage(Answer::Ok, "ﾌｧｲﾙが大きすぎます。");
    editor->action(2)->trigger();
    EXPECT_TRUE(editor->edit()->toPlainText().startsWith("一\naaa"));
    // Typing past the room is refused with the message.
    QTest::keyClick(editor->edit(), Qt::Key_End, Qt::ControlModifier);
    dialogs.answerMessage(Answer::Ok, "エディタのスペースがいっぱいです");
    QTest::keyClicks(editor->edit(), "zz");
    EXPECT_LE(editorBytes(editor->edit()->toPlainText()), 4096u);

    // Saving over a longer file leaves only the new text.
    dialogs.answerMessage(Answer::Yes, "編集内容を捨ててもいいですか？");
    editor->action(1)->trigger();
    editor->edit()->insertPlainText(QStringLiteral("短い"));
    dialogs.answerFileBytes((dir / "big.txt").native());
    editor->action(3)->trigger();
    EXPECT_EQ(readFile(dir / "big.txt"), toCp932("短い"));
    // Text CP932 cannot hold is refused with its line.
    QTest::keyClick(editor->edit(), Qt::Key_Return);
    editor->edit()->insertPlainText(QString::fromUtf8("😀"));
    dialogs.answerMessage(Answer::Ok, "2 行目に、保存できない文字があります。");
    editor->action(3)->trigger();
    dialogs.answerMessage(Answer::Ok, "2 行目に、保存できない文字があります。");
    editor->action(4)->trigger();
    EXPECT_EQ(readFile(dir / "big.txt"), toCp932("短い"));
    dialogs.answerMessage(Answer::Yes, "歌詞として保存していませんが");
    editor->close();
    EXPECT_EQ(dialogs.pending(), 0u);
}

// 自分のﾌｧｲﾙに保存 went through the toolkit's dialog, which cannot show a folder named in CP932
// bytes, and wrote to the UTF-8 reading of the path it answered, a folder that is not there. It
// writes to the bytes picked, a name typed new made in UTF-8, and the next save starts in the
// own file's folder by its bytes with its name preset.
TEST_F(EditorTest, OwnFileSavesIntoAFolderNamedInCp932AndTheNextSaveStartsThere) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    const fs::path inFolder = dir / "\x89\xCC";  // 歌
    fs::create_directories(inFolder);
    struct Case {
        QString text;
        fs::path saved;
        std::string presetName;  // in the name box when the dialog shows, by its bytes
    };
    const std::vector<Case> cases{
        {QStringLiteral("一番"), inFolder / "歌詞.txt", {}},
        {QStringLiteral("二番"), inFolder / "\x89\xCC\x8E\x8C.txt", "歌詞.txt"},  // 歌詞.txt in CP932
        {QStringLiteral("三番"), inFolder / "\xFF\xFE.txt", "\x89\xCC\x8E\x8C.txt"},  // bytes that are no text
        {QStringLiteral("四番"), inFolder / "last.txt", "\xFF\xFE.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.filename().string());
        editor->edit()->setPlainText(c.text);
        dialogs.answerFileBytes(c.saved.native());
        editor->action(3)->trigger();
        ASSERT_EQ(dialogs.pending(), 0u);
        const platform::ui::FileRequest& asked = dialogs.shown().back().file;
        EXPECT_EQ(asked.kind, platform::ui::FileRequest::Kind::Save);
        EXPECT_TRUE(asked.confirmOverwrite);
        EXPECT_EQ(asked.nativeFileName, c.presetName);
        if (!c.presetName.empty()) {
            EXPECT_EQ(asked.nativeFolder, inFolder.native());
        }
        EXPECT_EQ(readFile(c.saved), toCp932(c.text.toStdString()));
    }
    EXPECT_FALSE(fs::exists(dir / "歌"));
    dialogs.answerMessage(Answer::Yes, "歌詞として保存していませんが");
    editor->close();
    EXPECT_EQ(dialogs.pending(), 0u);
}

// 自分のﾌｧｲﾙから読む went through the toolkit's dialog, which does not list a folder named in
// CP932 bytes, and read the UTF-8 reading of the path it answered, a file that is not there. It
// lists and reads by bytes, and starts where the last own file was saved or opened, by its bytes.
TEST_F(EditorTest, OwnFileOpensFromAFolderNamedInCp932AndTheNextOpenStartsThere) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    const fs::path inFolder = dir / "\x89\xCC";  // 歌
    fs::create_directories(inFolder);
    const fs::path lyrics = inFolder / "\x89\xCC\x8E\x8C.txt";  // 歌詞.txt
    writeFile(lyrics, toCp932("一番\r\n二番\r\n"));

    // Saved there, stored as lyrics (so nothing asks), then opened with the real dialog by keys.
    editor->edit()->setPlainText(QStringLiteral("保存した"));
    dialogs.answerFileBytes((inFolder / "saved.txt").native());
    editor->action(3)->trigger();
    editor->action(4)->trigger();
    ASSERT_EQ(dialogs.pending(), 0u);
    ASSERT_FALSE(editor->modified());
    {
        testsupport::RealDialogs real(dialogs, testsupport::RealDialogs::kFiles);
        testsupport::ByteDialogKeys keys{Qt::Key_End, Qt::Key_Return};
        editor->action(2)->trigger();
        EXPECT_EQ(keys.folder.toStdString(), dir.shown("歌"));
        EXPECT_EQ(keys.names, (QStringList{"..", "saved.txt", "歌詞.txt"}));
    }
    EXPECT_EQ(editor->edit()->toPlainText(), QStringLiteral("一番\n二番\n"));

    // The next open starts in that folder by its bytes, with no name preset.
    dialogs.answerMessage(Answer::Yes, "編集内容を捨ててもいいですか？");
    dialogs.answerFileBytes((inFolder / "saved.txt").native());
    editor->action(2)->trigger();
    ASSERT_EQ(dialogs.pending(), 0u);
    const platform::ui::FileRequest& asked = dialogs.shown().back().file;
    EXPECT_EQ(asked.kind, platform::ui::FileRequest::Kind::Open);
    EXPECT_EQ(asked.nativeFolder, inFolder.native());
    EXPECT_EQ(asked.fileName, QString());
    EXPECT_EQ(editor->edit()->toPlainText(), QStringLiteral("保存した"));
    // And so does the next save, with the file opened preset.
    dialogs.cancelFile();
    editor->action(3)->trigger();
    EXPECT_EQ(dialogs.shown().back().file.nativeFolder, inFolder.native());
    EXPECT_EQ(dialogs.shown().back().file.nativeFileName, "saved.txt");
    EXPECT_FALSE(fs::exists(dir / "歌"));
    dialogs.answerMessage(Answer::Yes, "歌詞として保存していませんが");
    editor->close();
    EXPECT_EQ(dialogs.pending(), 0u);
}

// After 新規編集, or in an editor opened again, 自分のﾌｧｲﾙから読む started in the program's start
// folder: the last own file's folder went with the text. It is kept, by its bytes, for the run.
TEST_F(EditorTest, TheLastOwnFilesFolderOutlivesANewTextAndTheEditor) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    const fs::path saveFolder = dir / "\x89\xCC";         // 歌
    const fs::path openFolder = dir / "\xFF\xFE" "fe";  // bytes that are no text
    fs::create_directories(saveFolder);
    writeFile(openFolder / "\x8B\xC8.txt", toCp932("一番\r\n"));  // 曲.txt
    enum class Forget { NewText, Reopen };
    struct Case {
        bool bySave;  // the last own file was saved, else opened
        Forget forget;
    };
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    for (const Case& c : {Case{true, Forget::NewText}, Case{false, Forget::NewText}, Case{true, Forget::Reopen},
                          Case{false, Forget::Reopen}}) {
        SCOPED_TRACE(testing::Message() << (c.bySave ? "saved" : "opened") << (c.forget == Forget::Reopen ? ", reopened" : ""));
        const fs::path own = c.bySave ? saveFolder / "own.txt" : openFolder / "\x8B\xC8.txt";
        if (c.bySave) editor->edit()->setPlainText(QStringLiteral("保存した"));
        dialogs.answerFileBytes(own.native());
        editor->action(c.bySave ? 3 : 2)->trigger();
        ASSERT_EQ(dialogs.pending(), 0u);
        if (c.forget == Forget::NewText) {
            dialogs.answerMessage(Answer::Yes, "編集内容を捨ててもいいですか？");
            editor->action(1)->trigger();
        } else {
            dialogs.answerMessage(Answer::Yes, "歌詞として保存していませんが");
            editor->close();
            QApplication::processEvents();
            editor = open(rig);
            ASSERT_NE(editor, nullptr);
        }
        ASSERT_EQ(dialogs.pending(), 0u);
        ASSERT_TRUE(editor->edit()->toPlainText().isEmpty());
        // The real dialog shows the folder; Return on its first entry ("..") goes up, Escape leaves.
        {
            testsupport::RealDialogs real(dialogs, testsupport::RealDialogs::kFiles);
            testsupport::ByteDialogKeys keys{Qt::Key_Escape};
            editor->action(2)->trigger();
            EXPECT_EQ(keys.folder.toStdString(), platform::text::pathForDisplay(own.parent_path().native()));
            EXPECT_TRUE(keys.names.contains(QString::fromStdString(platform::text::nameForDisplay(own.filename().native()))))
                << keys.names.join(QStringLiteral(", ")).toStdString();
        }
        dialogs.cancelFile();
        editor->action(2)->trigger();
        EXPECT_EQ(dialogs.shown().back().file.nativeFolder, own.parent_path().native());
        // With no own file now, a save starts there too, with no name preset.
        dialogs.cancelFile();
        editor->action(3)->trigger();
        EXPECT_EQ(dialogs.shown().back().file.nativeFolder, own.parent_path().native());
        EXPECT_TRUE(dialogs.shown().back().file.nativeFileName.empty());
        EXPECT_TRUE(dialogs.shown().back().file.fileName.isEmpty());
        ASSERT_EQ(dialogs.pending(), 0u);
    }
    editor->close();
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A stored line in bytes that are no CP932 text shows with stand-ins, and 歌詞として保存 refused
// the whole text for it though it was left untouched: a line added below could not be stored.
TEST_F(EditorTest, StoredLinesLeftAsLoadedKeepTheirBytes) {
    writeFile(file(), toCp932("[ZELCD]\r\ninit=1\r\n[曲名]\r\n1=A\r\n2=B\r\n3=C\r\n[歌詞_1]\r\n") +
                          "1=\xFF\xFEone\r\n2=two\r\n");
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->edit()->toPlainText().contains(QChar::ReplacementCharacter));
    editor->edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->edit(), "three");
    editor->action(4)->trigger();
    EXPECT_FALSE(editor->modified());
    const std::string section = toCp932("歌詞_1");
    EXPECT_EQ(valueBytes(file(), section, "1"), "\xFF\xFEone");
    EXPECT_EQ(valueBytes(file(), section, "2"), "two");
    EXPECT_EQ(valueBytes(file(), section, "3"), "three");
    EXPECT_EQ(dialogs.pending(), 0u);
}

// An edited line was converted as a whole unless it read as a loaded line: 版 typed at the end of
// a line with a byte that is no text was refused, and の typed before NEC's 纊 (ed 40) stored
// IBM's code for it, in 歌詞として保存 and in 自分のﾌｧｲﾙに保存 alike, from stored lyrics or from
// the user's own file. Each line goes through the one step against the line it came from, and a
// line put in above moves no other line's bytes.
TEST_F(EditorTest, EditedLinesKeepTheBytesOfTheLinesTheyCameFrom) {
    const std::string song = "\x89\xCC\xFF\x89\xCC", nec = "\xED\x40\x89\xCC";  // 歌 ff 歌 / 纊歌
    const std::string disc = toCp932("[ZELCD]\r\ninit=1\r\n[曲名]\r\n1=A\r\n2=B\r\n3=C\r\n");
    const fs::path own = dir / "own.txt";
    const auto hexOf = [](const fs::path& file) {
        const auto r = testsupport::runTool(
            {"/usr/bin/python3", "-c", "import sys; sys.stdout.write(open(sys.argv[1], 'rb').read().hex(' '))", file.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    const auto type = [](QWidget* w, const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(w, &e);
    };
    for (const bool fromOwnFile : {false, true}) {
        SCOPED_TRACE(fromOwnFile ? "read from the own file" : "stored lyrics");
        writeFile(file(), disc + (fromOwnFile ? std::string() : toCp932("[歌詞_1]\r\n") + "1=" + song + "\r\n2=" + nec + "\r\n"));
        writeFile(dir / "read.txt", song + "\r\n" + nec + "\r\n");
        WindowRig rig(drive(), dir / "work");
        ASSERT_TRUE(rig.waitForDisc());
        EditorWindow* editor = open(rig);
        ASSERT_NE(editor, nullptr);
        if (fromOwnFile) {
            dialogs.answerFileBytes((dir / "read.txt").native());
            editor->action(2)->trigger();
        }
        QPlainTextEdit* edit = editor->edit();
        ASSERT_EQ(edit->toPlainText().toStdString(), platform::text::toUtf8(song) + "\n" + platform::text::toUtf8(nec) + "\n");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Down);
        type(edit, QStringLiteral("の"));
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_End);
        type(edit, QStringLiteral("版"));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClicks(edit, "new");

        editor->action(4)->trigger();
        EXPECT_FALSE(editor->modified());
        const std::string section = toCp932("歌詞_1");
        EXPECT_EQ(valueBytes(file(), section, "1"), "new");
        EXPECT_EQ(valueBytes(file(), section, "2"), song + "\x94\xC5");
        EXPECT_EQ(valueBytes(file(), section, "3"), "\x82\xCC" + nec);
        EXPECT_EQ(valueBytes(file(), section, "4"), "-");

        fs::remove(own);
        dialogs.answerFileBytes(own.native());
        editor->action(3)->trigger();
        EXPECT_EQ(hexOf(own), "6e 65 77 0d 0a 89 cc ff 89 cc 94 c5 0d 0a 82 cc ed 40 89 cc 0d 0a");
        EXPECT_EQ(dialogs.pending(), 0u);
        editor->close();
    }
}

// The questions that throw an edit away or end the program opened on Yes, where a stray Return
// or Space answered them: the text was lost, the program ended. They open on No.
TEST_F(EditorTest, AStrayKeyOnAQuestionThrowsNothingAwayAndEndsNothing) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    editor->edit()->setPlainText(QStringLiteral("書いた"));
    ASSERT_TRUE(editor->modified());
    testsupport::RealDialogs real(dialogs, testsupport::RealDialogs::kMessages);
    struct Case {
        const char* asked;
        std::function<void()> ask;
    };
    const std::vector<Case> cases{
        {"新規編集", [&] { editor->action(1)->trigger(); }},
        {"自分のﾌｧｲﾙから読む", [&] { editor->action(2)->trigger(); }},
        {"the editor closed", [&] { editor->close(); }},
        {"the program closed", [&] { rig.window->close(); }},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.asked << (key == Qt::Key_Return ? ", Return" : ", Space"));
            testsupport::BoxKeys keys(key);
            c.ask();
            QApplication::processEvents();
            EXPECT_TRUE(keys.pressed()) << "no question";
            EXPECT_EQ(editor->edit()->toPlainText(), QStringLiteral("書いた"));
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(rig.window->isVisible());
        }
    }
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Stored lyrics beyond the editor's room loaded cut mid-line and a plain store deleted the rest.
TEST_F(EditorTest, LongStoredLyricsOpenWithANoticeAndAreNotCutByAPlainStore) {
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += std::to_string(i) + "=" + std::string(60, 'x') + "\r\n";
    writeFile(file(), toCp932("[ZELCD]\r\ninit=1\r\n[曲名]\r\n1=A\r\n2=B\r\n3=C\r\n[歌詞_1]\r\n") + lines);
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    dialogs.answerMessage(Answer::Ok, "保存されている歌詞が長すぎるため");
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->edit()->toPlainText().count('\n'), 66);  // whole lines of 62 bytes with CR LF
    dialogs.answerMessage(Answer::No, "エディタに読み込めなかった歌詞の行は削除されます。");
    editor->action(4)->trigger();
    EXPECT_NE(sectionAsRead(file(), "歌詞_1").find("100="), std::string::npos);
    dialogs.answerMessage(Answer::Yes, "エディタに読み込めなかった歌詞の行は削除されます。");
    editor->action(4)->trigger();
    EXPECT_EQ(sectionAsRead(file(), "歌詞_1").find("67="), std::string::npos);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The editor stored into the file of whatever disc was in the drive by then.
// Told to end (log-out, kill), the player ends as "ZELCDN 終了" does without asking anything:
// an A-B repeat being set up and an open editor held the quit with a box; the disc stops, the
// device closes, the options are saved, and text not stored as lyrics stays unstored.
TEST_F(EditorTest, TheEndAsksNothingStopsTheDiscAndSavesWhatTheQuitSaves) {
    struct Case {
        const char* what;
        std::function<void(WindowRig&)> reach;
    };
    const Case cases[] = {
        {"playing",
         [](WindowRig& rig) {
             QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
             ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdPositionCaption) != "<03> 00:00"; }, 5000));
         }},
        {"an A-B repeat being set up",
         [](WindowRig& rig) {
             QTest::keyClick(rig.window->client(), Qt::Key_R, Qt::ControlModifier);
             ASSERT_EQ(rig.window->windowTitle(), "ﾘﾋﾟｰﾄ開始点を指定して下さい");
         }},
        {"the lyric editor holding text not stored",
         [this](WindowRig& rig) {
             EditorWindow* editor = open(rig);
             ASSERT_NE(editor, nullptr);
             QTest::keyClicks(editor->edit(), "unstored");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path store = dir / (std::string(c.what) + ".txt"), wave = dir / "out.wav";
        fs::remove(wave);
        Settings settings(store);
        WindowRig rig(drive(), dir / "work",
                      platform::audio::OutputTarget::waveFile(wave, platform::audio::Pacing::RealTime),
                      zelcdn::Options{0, 0, 1, 0, 0, 1}, nullptr, &settings);
        ASSERT_TRUE(rig.waitForDisc());
        c.reach(rig);
        const std::string discFile = readFile(file());
        rig.window->endProgram();
        QApplication::processEvents();
        EXPECT_FALSE(rig.window->isVisible());
        EXPECT_EQ(rig.window->player().globals().device_open, 0);
        EXPECT_EQ(rig.window->editorWindow(), nullptr);
        EXPECT_TRUE(Settings(store).readInt("left")) << "the options are saved as at the quit";
        EXPECT_EQ(readFile(file()), discFile) << "nothing stored as lyrics";
        // The output was closed with the device; the disc stopped where it was: far less than its
        // 16.7 seconds were played.
        const std::size_t played = waveData(wave).size();
        EXPECT_LT(played, std::size_t{44100 * 4 * 8});
        EXPECT_EQ(played > 0, std::string(c.what) == "playing");
        EXPECT_EQ(dialogs.shown().size(), 0u);
    }
}

TEST_F(EditorTest, StoringAfterADiscSwapWritesTheFirstDiscsFile) {
    auto second = makeDiscImage(dir.path(), "two", {3.0, 3.0});
    ASSERT_TRUE(second);
    auto d = drive();
    WindowRig rig(d, dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    EditorWindow* editor = open(rig);
    ASSERT_NE(editor, nullptr);
    // The user takes the disc out and puts the other one in.
    d->removeDisc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->player().state().disc_present == 0; }, 5000));
    ASSERT_TRUE(d->insert(second->cue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->player().state().track_length[2] != 0 &&
                                  rig.window->player().globals().track_count == 2; }, 5000));
    const fs::path secondFile = rig.window->player().discFile().path();
    ASSERT_NE(secondFile, file());
    const std::string secondBefore = readFile(secondFile);
    editor->edit()->setPlainText("one\ntwo");
    editor->action(4)->trigger();
    EXPECT_EQ(sectionAsRead(file(), "歌詞_1"), "1=one,2=two");
    EXPECT_EQ(readFile(secondFile), secondBefore);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Title, song names, play order and About

namespace {

class DiscDialogTest : public MainWindowTest {
protected:
    fs::path file() const { return dir / "work" / "A3351000.INI"; }
    void trigger(WindowRig& rig, int id) {
        Q_EMIT rig.window->menu(0)->aboutToShow();
        rig.window->action(id)->trigger();
        QApplication::processEvents();
    }
    static void type(QDialog* d, const char* box, const QString& text) {
        auto* edit = d->findChild<QLineEdit*>(box);
        ASSERT_NE(edit, nullptr) << box;
        edit->clear();
        // A key whose text is the whole string, as an input method hands it over (keyClicks
        // knows only ASCII).
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
    }
    static void press(QDialog* d, const char* button) {
        auto* b = d->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void pickRow(QDialog* d, const char* list, int row) {
        auto* l = d->findChild<QListWidget*>(list);
        ASSERT_NE(l, nullptr) << list;
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
    static QStringList rows(QDialog* d, const char* list) {
        QStringList out;
        auto* l = d->findChild<QListWidget*>(list);
        for (int i = 0; l && i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    static void shot(QWidget* w, const char* name) {
        if (const char* folder = std::getenv("ZELCDN_DIALOG_SHOTS")) w->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
    }
};

TEST_F(DiscDialogTest, TitleAndArtistAreWrittenTogetherAndShown) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    const std::string before = readFile(file());
    onDialog("DIA_TITLE", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "ﾀｲﾄﾙ、ｱｰﾃｨｽﾄ");
        EXPECT_EQ(d->findChild<QLineEdit*>("120")->text(), "トゥルミの歌");
        EXPECT_EQ(d->findChild<QLineEdit*>("121")->text(), "Pelkoran Singers");
        type(d, "120", "捨てる題");
        press(d, "123");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(readFile(file()), before) << "Cancel writes nothing";

    // A character CP932 cannot hold is refused, and the box it stands in is pointed at.
    dialogs.answerMessage(Answer::Ok, QString::fromUtf8(zelcdn::kNotCp932Message));
    onDialog("DIA_TITLE", [](QDialog* d) {
        shot(d, "dia_title.png");
        type(d, "120", QString::fromUtf8("夜明けの歌 ﾀｲﾄﾙ"));
        type(d, "121", QString::fromUtf8("Café 😀"));
        press(d, "122");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>("121"));
        type(d, "121", QString::fromUtf8("新しい歌手"));
        press(d, "122");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(sectionAsRead(file(), "ZELCD"), "init=1,title=夜明けの歌 ﾀｲﾄﾙ,artist=新しい歌手");
    EXPECT_EQ(rig.text(kIdTitleCaption), " 夜明けの歌 ﾀｲﾄﾙ");
    EXPECT_EQ(rig.window->windowTitle(), "新しい歌手");
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(DiscDialogTest, RenamedSongsShowInTheListTheLyricWindowAndTheEditor) {
    WindowRig rig(drive(), dir / "work", platform::audio::OutputTarget::null(), zelcdn::Options{0, 1, 0, 0, 0, 0});
    ASSERT_TRUE(rig.waitForDisc());
    pickInDialog("DIA_SONG", "170", 2, "171");
    trigger(rig, kMenuLyricEdit);
    ASSERT_NE(rig.window->editorWindow(), nullptr);
    EXPECT_EQ(rig.window->editorWindow()->windowTitle(), "<03> 夜");
    ASSERT_NE(rig.window->lyricWindow(), nullptr);
    EXPECT_EQ(rig.window->lyricWindow()->windowTitle(), "<03> 夜");

    const std::string before = readFile(file());
    auto rename = [](const char* finish) {
        onDialog("DIA_NAME", [finish](QDialog* d) {
            EXPECT_EQ(rows(d, "130"), (QStringList{"<01> 朝の光", "<02> Second Song", "<03> 夜"}));
            EXPECT_EQ(d->findChild<QLineEdit*>("131")->text(), "朝の光");
            pickRow(d, "130", 2);
            EXPECT_EQ(d->findChild<QLineEdit*>("131")->text(), "夜");
            type(d, "131", QString::fromUtf8("夜明け"));
            press(d, "132");
            EXPECT_EQ(rows(d, "130")[2], "<03> 夜明け");
            EXPECT_EQ(d->findChild<QListWidget*>("130")->currentRow(), 2);
            shot(d, "dia_name.png");
            press(d, finish);
        });
    };
    rename("134");
    trigger(rig, kMenuSongNames);
    EXPECT_EQ(readFile(file()), before) << "a rename cancelled writes nothing";

    rename("133");
    trigger(rig, kMenuSongNames);
    EXPECT_EQ(sectionAsRead(file(), "曲名"), "1=朝の光,2=Second Song,3=夜明け");
    EXPECT_EQ(rig.window->songList()->itemText(0), "<03> 夜明け");
    EXPECT_EQ(rig.window->lyricWindow()->windowTitle(), "<03> 夜明け");
    EXPECT_EQ(rig.window->editorWindow()->windowTitle(), "<03> 夜明け");
}

// A title, artist or song name in bytes that are no CP932 text shows with stand-ins CP932 cannot
// hold: the title dialog's OK refused such a title though it was left untouched, and the song
// names' OK wrote each such name with '?' for its bytes. Left as loaded, each keeps its bytes;
// an edited one is still checked.
TEST_F(DiscDialogTest, TextsLeftAsLoadedKeepTheirBytes) {
    const std::string title = "\xFF\xFE" "Album", one = "\xFF\xFE\x80one";
    writeFile(file(), "[ZELCD]\r\ninit=1\r\ntitle=" + title + "\r\nartist=Pelkoran Singers\r\n" + toCp932("[曲名]\r\n") +
                          "1=" + one + "\r\n2=Second Song\r\n3=" + toCp932("夜") + "\r\n");
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    onDialog("DIA_TITLE", [](QDialog* d) {
        EXPECT_TRUE(d->findChild<QLineEdit*>("120")->text().contains(QChar::ReplacementCharacter));
        type(d, "121", QStringLiteral("新しい歌手"));
        press(d, "122");
        EXPECT_FALSE(d->isVisible()) << "the title left as it was is taken";
        if (d->isVisible()) press(d, "123");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(valueBytes(file(), "ZELCD", "title"), title);
    EXPECT_EQ(valueBytes(file(), "ZELCD", "artist"), toCp932("新しい歌手"));

    const std::string before = readFile(file());
    dialogs.answerMessage(Answer::Ok, QString::fromUtf8(zelcdn::kNotCp932Message));
    onDialog("DIA_TITLE", [](QDialog* d) {
        auto* box = d->findChild<QLineEdit*>("120");
        box->setFocus();
        box->end(false);
        // Typed past the loaded bytes: a stand-in, which CP932 cannot hold.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("\uFFFD"), Qt::NoModifier);
        press(d, "122");
        EXPECT_TRUE(d->isVisible()) << "an edited title CP932 cannot hold is refused";
        EXPECT_EQ(d->focusWidget(), box);
        press(d, "123");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(readFile(file()), before);

    onDialog("DIA_NAME", [](QDialog* d) {
        EXPECT_TRUE(d->findChild<QLineEdit*>("131")->text().contains(QChar::ReplacementCharacter));
        press(d, "132");  // the first name as it stands: nothing to change, nothing to refuse
        pickRow(d, "130", 2);
        type(d, "131", QStringLiteral("夜明け"));
        press(d, "132");
        press(d, "133");
    });
    trigger(rig, kMenuSongNames);
    EXPECT_EQ(valueBytes(file(), toCp932("曲名"), "1"), one);
    EXPECT_EQ(valueBytes(file(), toCp932("曲名"), "3"), toCp932("夜明け"));
    EXPECT_EQ(rig.window->songList()->itemText(0), QString::fromStdString("<01> " + platform::text::toUtf8(one)));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// 変更 converted the whole typed song name to CP932: a name in bytes that are no CP932 text,
// typed on at its end, was refused for the stand-ins it showed. Only what was typed is
// converted now; the rest keeps its loaded bytes, also 纊 under the code it was loaded with
// (ED 40, where CP932 writes it FA 5C), and a typed stand-in or emoji is still refused.
TEST_F(DiscDialogTest, RenamedSongsKeepTheBytesLeftAsLoaded) {
    const std::string odd = "\x8B\xC8\xFF\x8B\xC8", twoCodes = "\xED\x40", typed = "\x94\xC5";  // 曲 FF 曲; 纊; 版
    writeFile(file(), "[ZELCD]\r\ninit=1\r\ntitle=T\r\n" + toCp932("[曲名]\r\n") + "1=" + odd + "\r\n2=" + twoCodes +
                          "\r\n3=" + twoCodes + "\r\n");
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    const std::string section = toCp932("曲名");
    auto typeAtEnd = [](QDialog* d, const QString& text) {
        auto* box = d->findChild<QLineEdit*>("131");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
    };

    for (int i = 0; i < 2; ++i) dialogs.answerMessage(Answer::Ok, QString::fromUtf8(zelcdn::kNotCp932Message));
    onDialog("DIA_NAME", [&](QDialog* d) {
        const QStringList loaded = rows(d, "130");
        EXPECT_EQ(loaded[0], "<01> 曲\uFFFD曲");
        EXPECT_EQ(loaded[1], "<02> 纊");
        typeAtEnd(d, QStringLiteral("\uFFFD"));
        press(d, "132");
        EXPECT_EQ(rows(d, "130"), loaded) << "a typed stand-in is refused";
        EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>("131"));
        pickRow(d, "130", 2);
        typeAtEnd(d, QString::fromUtf8("😀"));
        press(d, "132");
        EXPECT_EQ(rows(d, "130"), loaded) << "a typed emoji is refused";
        press(d, "133");
    });
    trigger(rig, kMenuSongNames);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(valueBytes(file(), section, "1"), odd);
    EXPECT_EQ(valueBytes(file(), section, "2"), twoCodes) << "纊 left untouched";
    EXPECT_EQ(valueBytes(file(), section, "3"), twoCodes);

    onDialog("DIA_NAME", [&](QDialog* d) {
        typeAtEnd(d, QStringLiteral("版"));
        press(d, "132");
        EXPECT_EQ(rows(d, "130")[0], "<01> 曲\uFFFD曲版");
        pickRow(d, "130", 1);
        press(d, "132");  // left as it stands
        pickRow(d, "130", 2);
        typeAtEnd(d, QStringLiteral("版"));
        press(d, "132");
        EXPECT_EQ(rows(d, "130")[2], "<03> 纊版");
        press(d, "133");
    });
    trigger(rig, kMenuSongNames);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(valueBytes(file(), section, "1"), odd + typed);
    EXPECT_EQ(valueBytes(file(), section, "2"), twoCodes);
    EXPECT_EQ(valueBytes(file(), section, "3"), twoCodes + typed);
    EXPECT_EQ(rig.window->songList()->itemText(0), "<01> 曲\uFFFD曲版");
}

// A title, artist or song name longer than its 79 CP932 bytes was cut without a word at OK or
// 変更; it is refused by its box's name, and one that fits is stored whole.
TEST_F(DiscDialogTest, TextsLongerThanTheFileKeepsAreRefusedByTheirBoxesNames) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    QString uta39;  // 78 bytes
    for (int i = 0; i < 39; ++i) uta39 += QStringLiteral("歌");
    const std::string before = readFile(file());
    dialogs.answerMessage(Answer::Ok, QStringLiteral("CDﾀｲﾄﾙが長すぎます"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ｱｰﾃｨｽﾄが長すぎます"));
    onDialog("DIA_TITLE", [&](QDialog* d) {
        type(d, "120", uta39 + "xy");
        press(d, "122");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>("120"));
        type(d, "120", uta39 + "x");
        type(d, "121", QString(80, QLatin1Char('a')));
        press(d, "122");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>("121"));
        press(d, "123");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(readFile(file()), before);

    onDialog("DIA_TITLE", [&](QDialog* d) {
        type(d, "120", uta39 + "x");
        type(d, "121", QString(79, QLatin1Char('a')));
        press(d, "122");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(valueBytes(file(), "ZELCD", "title"), toCp932((uta39 + "x").toStdString()));
    EXPECT_EQ(valueBytes(file(), "ZELCD", "artist"), std::string(79, 'a'));

    dialogs.answerMessage(Answer::Ok, QStringLiteral("曲名が長すぎます"));
    onDialog("DIA_NAME", [&](QDialog* d) {
        type(d, "131", uta39 + "xy");
        press(d, "132");
        EXPECT_EQ(rows(d, "130")[0], "<01> 朝の光") << "refused, not cut";
        type(d, "131", uta39 + "x");
        press(d, "132");
        EXPECT_EQ(rows(d, "130")[0], "<01> " + uta39 + "x");
        press(d, "133");
    });
    trigger(rig, kMenuSongNames);
    EXPECT_EQ(valueBytes(file(), toCp932("曲名"), "1"), toCp932((uta39 + "x").toStdString()));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The title dialog showed a title or artist of 80 bytes (as the caption reads it) and OK,
// untouched, wrote 78 or 79 of them without a word. Each box is filled with at most 79 bytes,
// whole characters (a song name as the list shows it), and OK writes what the box shows:
// untouched, those bytes exactly.
TEST_F(DiscDialogTest, BoxesShowAtMostWhatTheFileKeepsAndOkWritesWhatTheyShow) {
    QString uta39;  // 78 bytes
    for (int i = 0; i < 39; ++i) uta39 += QStringLiteral("歌");
    const std::string kanji39 = toCp932(uta39.toStdString());
    const struct {
        std::string key, section;  // CP932
        std::string inFile;
        QString shown;  // in its box
    } cases[] = {
        {"title", "ZELCD", kanji39 + toCp932("歌"), uta39},                 // 80 bytes, 78 shown
        {"artist", "ZELCD", std::string(80, 'a'), QString(79, QLatin1Char('a'))},
        {"1", toCp932("曲名"), kanji39 + "AB", uta39 + "A"},                // 80 bytes, 79 shown
        {"2", toCp932("曲名"), "AB" + kanji39, "AB" + uta39.chopped(1)},   // 80 bytes, 78 shown
        {"3", toCp932("曲名"), "x" + kanji39, "x" + uta39},                 // 79 bytes, all shown
    };
    std::string contents = "[ZELCD]\r\ninit=1\r\n";
    for (const auto& r : cases)
        if (r.section == "ZELCD") contents += r.key + "=" + r.inFile + "\r\n";
    contents += toCp932("[曲名]\r\n");
    for (const auto& r : cases)
        if (r.section != "ZELCD") contents += r.key + "=" + r.inFile + "\r\n";
    writeFile(file(), contents);
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());

    std::map<std::string, QString> shown;
    onDialog("DIA_TITLE", [&](QDialog* d) {
        shown["title"] = d->findChild<QLineEdit*>("120")->text();
        shown["artist"] = d->findChild<QLineEdit*>("121")->text();
        QTest::keyClick(d->findChild<QLineEdit*>("120"), Qt::Key_Return);
    });
    trigger(rig, kMenuTitle);
    onDialog("DIA_NAME", [&](QDialog* d) {
        for (int row = 0; row < 3; ++row) {
            pickRow(d, "130", row);
            shown[std::to_string(row + 1)] = d->findChild<QLineEdit*>("131")->text();
            EXPECT_EQ(rows(d, "130")[row], QString::fromStdString(songEntry(row + 1, shown[std::to_string(row + 1)].toStdString())));
            press(d, "132");  // each as it stands
        }
        press(d, "133");
    });
    trigger(rig, kMenuSongNames);
    for (const auto& r : cases) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(shown[r.key].toStdString(), r.shown.toStdString());
        EXPECT_EQ(valueBytes(file(), r.section, r.key), toCp932(shown[r.key].toStdString())) << "as shown";
        EXPECT_EQ(valueBytes(file(), r.section, r.key), toCp932(r.shown.toStdString()));
    }

    // A character typed after the title as shown fits: the box held 80 bytes, and 81 were refused.
    writeFile(file(), contents);
    onDialog("DIA_TITLE", [&](QDialog* d) {
        auto* box = d->findChild<QLineEdit*>("120");
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("x"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        if (d->isVisible()) press(d, "123");
    });
    trigger(rig, kMenuTitle);
    EXPECT_EQ(valueBytes(file(), "ZELCD", "title"), kanji39 + "x");
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(DiscDialogTest, PlayOrderEditingRules) {
    WindowRig rig(drive(), dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    const std::string before = readFile(file());
    QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdStateCaption) == QString("PLAY"); }, 2000)) << rig.text(kIdStateCaption).toStdString();

    // OK without a change: nothing written, playback goes on.
    onDialog("DIA_ORDER", [](QDialog* d) {
        EXPECT_EQ(rows(d, "146"), (QStringList{"<01> 朝の光", "<02> Second Song", "<03> 夜"}));
        EXPECT_EQ(rows(d, "147"), (QStringList{"<03> 夜", "<01> 朝の光", "<02> Second Song"}));
        press(d, "144");
    });
    trigger(rig, kMenuPlayOrder);
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(rig.window->player().state().playing, 1);
    QTest::mouseClick(rig.window->button(kIdStop), Qt::LeftButton);

    dialogs.answerMessage(Answer::Ok, "追加する曲を選んでからﾎﾞﾀﾝをｸﾘｯｸして下さい。")
        .answerMessage(Answer::Ok, "削除する曲を選んでからﾎﾞﾀﾝをｸﾘｯｸして下さい。")
        .answerMessage(Answer::Ok, "これ以上、削除できません")
        .answerMessage(Answer::Ok, "１曲以上選んで下さい")
        .answerMessage(Answer::Ok, "40曲以上選択できません");
    onDialog("DIA_ORDER", [](QDialog* d) {
        press(d, "140");  // nothing chosen to add
        press(d, "141");  // nothing chosen to delete
        press(d, "142");
        EXPECT_TRUE(rows(d, "147").isEmpty());
        press(d, "141");  // nothing left
        press(d, "144");  // an empty order
        EXPECT_TRUE(d->isVisible());
        press(d, "143");
        EXPECT_EQ(rows(d, "147"), (QStringList{"<01> 朝の光", "<02> Second Song", "<03> 夜"}));
        pickRow(d, "146", 1);
        for (int i = 0; i < 37; ++i) press(d, "140");
        EXPECT_EQ(rows(d, "147").size(), 40);
        EXPECT_EQ(rows(d, "147")[3], "<02> Second Song");
        press(d, "140");  // a 41st
        EXPECT_EQ(rows(d, "147").size(), 40);
        shot(d, "dia_order.png");
        // Back to four entries: the same track twice.
        press(d, "143");
        pickRow(d, "146", 0);
        press(d, "140");
        pickRow(d, "147", 1);
        press(d, "141");
        EXPECT_EQ(rows(d, "147"), (QStringList{"<01> 朝の光", "<03> 夜", "<01> 朝の光"}));
        press(d, "144");
    });
    trigger(rig, kMenuPlayOrder);
    EXPECT_EQ(sectionAsRead(file(), "再生順序"), "numplay=3,1=1,2=3,3=1");
    EXPECT_EQ(rig.window->songList()->count(), 3);
    EXPECT_EQ(rig.window->songList()->itemText(2), "<01> 朝の光");
    EXPECT_EQ(rig.text(kIdPositionCaption), "<01> 00:00");
    // Stopped, it stays stopped.
    EXPECT_EQ(rig.window->player().state().playing, 0);
    EXPECT_EQ(rig.window->player().state().autoplay_pending, 0);
    EXPECT_EQ(dialogs.pending(), 0u);

    // While playing: stop, the first entry, and play again a second later.
    QTest::mouseClick(rig.window->button(kIdPlay), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.text(kIdStateCaption) == QString("PLAY"); }, 2000)) << rig.text(kIdStateCaption).toStdString();
    onDialog("DIA_ORDER", [](QDialog* d) {
        press(d, "143");
        press(d, "144");
    });
    trigger(rig, kMenuPlayOrder);
    EXPECT_EQ(rig.window->player().state().playing, 0);
    EXPECT_EQ(rig.window->player().state().autoplay_pending, 1);
    EXPECT_EQ(rig.text(kIdPositionCaption), "<01> 00:00");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->player().state().playing == 1; }, 5000));
    EXPECT_EQ(sectionAsRead(file(), "再生順序"), "numplay=3,1=1,2=2,3=3");
}

// The tick runs on under the dialogs: a disc swapped meanwhile gets nothing of them.
TEST_F(DiscDialogTest, ADiscSwappedUnderAnOpenDialogIsLeftAlone) {
    auto second = makeDiscImage(dir.path(), "two", {3.0, 3.0});
    ASSERT_TRUE(second);
    auto d = drive();
    WindowRig rig(d, dir / "work");
    ASSERT_TRUE(rig.waitForDisc());
    Player& player = rig.window->player();
    auto swapped = [&] {
        return player.state().disc_present == 1 && player.globals().track_count == 2;
    };
    // The drive's own eject button, another disc, the door shut again.
    auto swapTo = [&](const fs::path& cue) {
        const int tracks = cue == second->cue ? 2 : 3;
        auto waitFor = [&](const std::function<bool()>& done) {
            QDeadlineTimer deadline(10000);
            while (!done() && !deadline.hasExpired()) QTest::qWait(20);
            return done();
        };
        EXPECT_TRUE(d->openDoor());
        EXPECT_TRUE(waitFor([&] { return player.state().disc_present == 0; }));
        EXPECT_TRUE(d->insert(cue));
        EXPECT_TRUE(d->closeDoor());
        EXPECT_TRUE(waitFor([&] { return player.state().disc_present == 1 && player.globals().track_count == tracks; }));
    };
    std::string secondBefore;
    onDialog("DIA_ORDER", [&](QDialog* dlg) {
        swapTo(second->cue);
        secondBefore = readFile(player.discFile().path());
        press(dlg, "143");
        pickRow(dlg, "146", 1);
        press(dlg, "140");
        press(dlg, "144");
    });
    trigger(rig, kMenuPlayOrder);
    ASSERT_TRUE(swapped());
    const fs::path secondFile = player.discFile().path();
    ASSERT_NE(secondFile, file());
    EXPECT_EQ(readFile(secondFile), secondBefore) << "byte-identical";
    EXPECT_EQ(sectionAsRead(file(), "再生順序"), "numplay=4,1=1,2=2,3=3,4=2") << "the first disc's own file";
    EXPECT_EQ(player.globals().order_count, 2);
    EXPECT_EQ(player.state().playing, 0);
    EXPECT_EQ(player.state().autoplay_pending, 0);

    onDialog("DIA_TITLE", [&](QDialog* dlg) {
        swapTo(image->cue);
        type(dlg, "120", QString::fromUtf8("二枚目ではない"));
        press(dlg, "122");
    });
    trigger(rig, kMenuTitle);  // opened for the second disc, OK with the first one back in
    EXPECT_NE(sectionAsRead(secondFile, "ZELCD").find("title=二枚目ではない"), std::string::npos);
    EXPECT_EQ(sectionAsRead(file(), "ZELCD").find("二枚目ではない"), std::string::npos);
    EXPECT_EQ(rig.text(kIdTitleCaption), " トゥルミの歌");
}

TEST_F(DiscDialogTest, TheAboutBoxShowsTheIconTheProductAndItsVersion) {
    WindowRig rig(drive(), dir / "work");
    for (bool escape : {false, true}) {
        bool shown = false;
        onDialog("DIA_ABOUT", [&shown, escape](QDialog* d) {
            shown = true;
            EXPECT_EQ(d->windowTitle(), "About");
            QStringList texts;
            for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
            for (const char* t : {"トゥルミCDﾌﾟﾚｰﾔ", "ZELCD for Win32", "Ver1.6"}) EXPECT_TRUE(texts.contains(t)) << t;
            auto* icon = d->findChild<QLabel*>("ICOCD1");
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
            const QImage picture = icon->grab().toImage();
            const QColor face = d->palette().color(QPalette::Window);
            EXPECT_EQ(QColor(picture.pixel(16, 16)), face) << "the hole shows the face";
            EXPECT_EQ(QColor(picture.pixel(16, 4)), QColor(224, 224, 232)) << "the silver disc";
            EXPECT_EQ(QColor(picture.pixel(0, 0)), face);
            shot(d, "dia_about.png");
            if (escape) QTest::keyClick(d, Qt::Key_Escape);
            else press(d, "110");
            EXPECT_FALSE(d->isVisible());
        });
        rig.window->action(kMenuAbout)->trigger();
        EXPECT_TRUE(shown);
    }
}

}  // namespace
