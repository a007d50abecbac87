// Playing finds through the program as a user does (row clicks, F5, the toolbar), on a manual
// clock with the WAVE-file output: what plays is what sox decodes, the states and times follow;
// and the property, chooser, splash and About forms.
#include "waveextract/program.h"

#include "waveextract/finds_list.h"
#include "waveextract/main_form.h"
#include "waveextract/option_form.h"
#include "waveextract/playback.h"
#include "waveextract/settings_store.h"
#include "waveextract/small_forms.h"

#include "platform/testing/argv_recorder.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/timer/manual_timer.h"
#include "waveextract/tests/windows_test_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace waveextract;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;
using waveextract::testing::bytes;
using waveextract::testing::failTest;
using waveextract::testing::q;
using waveextract::testing::whenShown;
using testsupport::runTool;

namespace {

// A WAVE of format `tag` with `channels` channels of `bits` bits at 8000 Hz, `frames` frames of
// zero bytes (sox writes such float and three-channel files with the extensible tag, which the
// finder does not take).
std::string handMadeWave(int tag, int channels, int bits, int frames) {
    const int bytes = bits / 8;
    const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * bytes);
    std::string w = "RIFF";
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    auto put16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    put32(36 + data);
    w += "WAVEfmt ";
    put32(16);
    put16(static_cast<std::uint16_t>(tag));
    put16(static_cast<std::uint16_t>(channels));
    put32(8000);
    put32(static_cast<std::uint32_t>(8000 * channels * bytes));
    put16(static_cast<std::uint16_t>(channels * bytes));
    put16(static_cast<std::uint16_t>(bits));
    w += "data";
    put32(data);
    w.append(data, '\0');
    return w;
}

struct Find {
    const char* name;
    std::vector<std::string> format;
    const char* seconds;
    const char* decoded;  // sox output encoding of the samples as played ("" when refused)
};

const Find kFinds[] = {
    {"short", {"-r", "8000", "-e", "signed", "-b", "16", "-c", "1"}, "0.1", "signed"},
    {"long", {"-r", "8000", "-e", "signed", "-b", "16", "-c", "1"}, "2.5", "signed"},
    {"pcm8", {"-r", "11025", "-e", "unsigned", "-b", "8", "-c", "1"}, "0.3", "unsigned"},
    {"stereo", {"-r", "22050", "-e", "signed", "-b", "16", "-c", "2"}, "0.3", "signed"},
    {"alaw", {"-r", "8000", "-e", "a-law", "-c", "1"}, "0.3", "signed"},
    {"ulaw", {"-r", "8000", "-e", "u-law", "-c", "2"}, "0.3", "signed"},
    {"msadpcm", {"-r", "22050", "-e", "ms-adpcm", "-c", "1"}, "0.3", "signed"},
};
constexpr int kFloatRow = 7;         // after the sox finds
constexpr int kThreeChannelRow = 8;

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"SUITE_RUNTIME_DIR", "SUITE_CONFIG_HOME", "TMP"}) {
            fs::create_directories(dir_ / name);
            fs::permissions(dir_ / name, fs::perms::owner_all, fs::perm_options::replace);  // whatever the umask
            ::setenv(name, (dir_ / name).c_str(), 1);
        }
        std::string container = "MZ header of a program";
        for (const Find& f : kFinds) {
            std::vector<std::string> args{"sox", "-n"};
            args.insert(args.end(), f.format.begin(), f.format.end());
            args.insert(args.end(), {wav(f.name).string(), "synth", f.seconds, "sine", "300-1200"});
            ASSERT_EQ(runTool(args).exitCode, 0) << "sox is needed";
            container += testsupport::readFile(wav(f.name)) + "padding";
        }
        container += handMadeWave(3, 1, 32, 800) + handMadeWave(1, 3, 16, 800);
        testsupport::writeFile(source_, container);
    }
    void TearDown() override {
        program_.reset();
        for (const char* name : {"SUITE_RUNTIME_DIR", "SUITE_CONFIG_HOME", "TMP"}) ::unsetenv(name);
    }

    fs::path wav(const std::string& name) const { return dir_ / (name + ".wav"); }

    enum class CommandLine { SourceFile, None };
    VakurotProgram& start(CommandLine commandLine = CommandLine::SourceFile) {
        program_ = std::make_unique<VakurotProgram>(
            store_, platform::mci::WaveAudioControl::Setup{
                        platform::audio::OutputTarget::waveFile(out_, platform::audio::Pacing::Manual, clock_), status_,
                        std::make_shared<platform::timer::ManualTimer>()});
        EXPECT_EQ(program_->Start(commandLine == CommandLine::SourceFile ? source_.string() : std::string()),
                  CommonUtil::AppStartup::Outcome::Continue);
        QApplication::setActiveWindow(&program_->form());
        return *program_;
    }
    MainForm& form() { return program_->form(); }
    QAction* act(const char* name) { return form().command(QString::fromLatin1(name)); }
    QString panel2() { return form().panel(2)->text(); }
    // Escape on an open menu; the keys then reach the window again.
    void closeMenu(QMenu* menu) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_FALSE(menu->isVisible());
        // Through the window system, behind the menu's own activation.
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
    void clickRow(int row) {
        QAbstractItemView* view = form().list()->shownView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(form().list()->model()->index(row, 0)).center());
    }
    // Plays `frames` frames and lets posted events (Done) arrive.
    void advance(std::size_t frames) {
        clock_->advance(frames);
        QApplication::processEvents();
    }
    std::string soxSamples(const fs::path& file, const char* encoding, int bits) {
        return runTool({"sox", file.string(), "-t", "raw", "-e", encoding, "-b", std::to_string(bits), "-"}).out;
    }

    testsupport::TempDir dir_;
    fs::path source_ = dir_ / "game.exe";
    fs::path out_ = dir_ / "played.wav";
    SettingsStore store_{dir_ / "registry.txt"};
    std::shared_ptr<platform::audio::ManualClock> clock_ = std::make_shared<platform::audio::ManualClock>();
    std::shared_ptr<platform::timer::ManualTimer> status_ = std::make_shared<platform::timer::ManualTimer>();
    std::unique_ptr<VakurotProgram> program_;
};

TEST_F(PlaybackTest, ClickOpensPlayPlaysAndTheEndRewindsAndCloses) {
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    ASSERT_EQ(form().list()->rowCount(), 9);
    clickRow(0);
    EXPECT_EQ(panel2(), QStringLiteral("0.10秒"));
    EXPECT_EQ(p.control().Mode(), 525) << "opened, not playing";
    EXPECT_EQ(form().state(), 1);
    act("play")->trigger();
    EXPECT_EQ(form().state(), 2);
    EXPECT_EQ(p.control().Mode(), 526);
    EXPECT_FALSE(act("M_FS_1")->isEnabled());
    EXPECT_TRUE(act("stop")->isEnabled());
    advance(800 + 4096);
    EXPECT_EQ(form().state(), 1) << "Done: rewound, closed";
    EXPECT_EQ(p.control().Mode(), 524);
    EXPECT_EQ(panel2(), QStringLiteral("0.10/0.10秒"));
    EXPECT_EQ(soxSamples(out_, "signed", 16), soxSamples(wav("short"), "signed", 16));
    // Play again starts from the beginning.
    fs::remove(out_);
    act("M_RS_0")->trigger();
    EXPECT_EQ(p.control().Position(), 0);
    advance(800 + 4096);
    EXPECT_EQ(soxSamples(out_, "signed", 16), soxSamples(wav("short"), "signed", 16));
}

TEST_F(PlaybackTest, TimesPauseStopAndAnotherRow) {
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    clickRow(1);
    EXPECT_EQ(panel2(), QStringLiteral("2.50秒"));
    act("M_RS_0")->trigger();
    advance(8000);
    status_->advanceMs(1000);
    QApplication::processEvents();
    EXPECT_EQ(panel2(), QStringLiteral("1.00/2.50秒"));
    act("pause")->trigger();
    EXPECT_EQ(form().state(), 3);
    EXPECT_EQ(form().panel(1)->text(), QStringLiteral("一時停止"));
    advance(8000);
    EXPECT_EQ(p.control().Position(), 1000) << "paused";
    act("pause")->trigger();
    EXPECT_EQ(form().state(), 2);
    EXPECT_EQ(form().panel(1)->text(), QStringLiteral("再生中"));
    advance(4000);
    EXPECT_EQ(p.control().Position(), 1500) << "resumed";
    act("stop")->trigger();
    EXPECT_EQ(form().state(), 1);
    EXPECT_EQ(p.control().Mode(), 525) << "stopped, still open";
    act("play")->trigger();
    advance(4000);
    // A click on another row while playing stops the sound and opens that find.
    clickRow(0);
    EXPECT_EQ(p.control().Mode(), 525);
    EXPECT_EQ(form().state(), 1);
    EXPECT_EQ(panel2(), QStringLiteral("0.10秒"));
    EXPECT_EQ(p.control().UpdateInterval(), 0);
}

// A status tick queued behind the end of a resumed play used to read the closed device and
// leave "0.00/0.00秒" in panel 2.
TEST_F(PlaybackTest, AStatusTickQueuedBehindTheEndKeepsTheEndsTimes) {
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    clickRow(1);
    act("M_RS_0")->trigger();
    advance(8000);
    act("pause")->trigger();
    act("pause")->trigger();
    ASSERT_EQ(form().state(), 2);
    ASSERT_EQ(p.control().UpdateInterval(), 1000);
    clock_->advance(12000 + 4096);  // the end: Done is posted
    status_->advanceMs(1000);       // and a tick behind it
    QApplication::processEvents();
    EXPECT_EQ(form().state(), 1);
    EXPECT_EQ(p.control().Mode(), 524);
    EXPECT_EQ(panel2(), QStringLiteral("2.50/2.50秒"));
}

// A click on the row of a file of a few kilobytes whose header claims 268 MB used to write the
// 268 MB, zeros and all, into the temporary folder. What the file holds is copied and played.
TEST_F(PlaybackTest, AFindThatClaimsFarMoreThanItsFileHoldsPlaysWhatTheFileHolds) {
    std::string tiny = handMadeWave(1, 1, 8, 8000);  // one second
    const std::uint32_t riff = 0x0FFFFFF0, data = riff - 36;
    std::memcpy(tiny.data() + 4, &riff, 4);
    std::memcpy(tiny.data() + 40, &data, 4);
    testsupport::writeFile(dir_ / "tiny.bin", tiny);
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    ASSERT_TRUE(form().OpenAndScan(bytes(dir_ / "tiny.bin")));
    ASSERT_EQ(p.table().entry(1)->FileSize, 0x0FFFFFF8);
    clickRow(0);
    EXPECT_EQ(fs::file_size(p.playback().playbackFile()), tiny.size());
    EXPECT_EQ(panel2(), QStringLiteral("1.00秒"));
    act("M_RS_0")->trigger();
    ASSERT_EQ(form().state(), 2);
    advance(8000 + 4096);
    EXPECT_EQ(form().state(), 1);
    EXPECT_EQ(soxSamples(out_, "unsigned", 8), tiny.substr(44));
}

// Play used to take the row under the last mouse press, so F5 after arrow keys played another find.
TEST_F(PlaybackTest, F5PlaysTheCurrentRow) {
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().ShowBars(6);
    clickRow(0);
    QTest::keyClick(form().list()->shownView(), Qt::Key_Down);
    QTest::keyClick(&form(), Qt::Key_F5);
    EXPECT_EQ(form().selectedEntry(), 2);
    EXPECT_EQ(p.control().Length(), 2500);
    EXPECT_EQ(form().state(), 2);
}

// A right press left the selection where it was, so 再生 in the popup played the row selected
// before instead of the one the menu was opened on.
TEST_F(PlaybackTest, ThePopupPlaysTheRowItWasOpenedOn) {
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().ShowBars(6);
    clickRow(0);
    QAbstractItemView* view = form().list()->shownView();
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier,
                      view->visualRect(form().list()->model()->index(1, 0)).center());
    QMenu* popup = form().popupMenu();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(form().list()->highlightedEntry(), 2) << "the row under the pointer is selected";
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(act("M_PS2_0")).center());
    EXPECT_EQ(form().selectedEntry(), 2);
    EXPECT_EQ(p.control().Length(), 2500) << "the long find plays";
    EXPECT_EQ(form().state(), 2);
}

// Save (Ctrl+S) and Property (F7) acted on the row clicked last while Play (F5) took the
// highlighted one: after a click on row 1 and a key that highlights row 2, Ctrl+S saved row 1's
// find. A keyboard move selects its row as a click does, the playback file included, so every
// command acts on the row the user sees.
TEST_F(PlaybackTest, AfterAKeyMovesTheHighlightEveryCommandActsOnItsRow) {
    struct View {
        int mode;
        Qt::Key key;
    };
    const View views[] = {{3, Qt::Key_Down}, {2, Qt::Key_Down}, {0, Qt::Key_Right}};
    enum class Command { Save, Property, Play };
    const fs::path saved = dir_ / "saved.wav";
    for (const View& v : views) {
        for (const Command c : {Command::Save, Command::Property, Command::Play}) {
            SCOPED_TRACE(::testing::Message() << "view mode " << v.mode << ", command " << static_cast<int>(c));
            ScriptedDialogs script(failTest());
            VakurotProgram& p = start();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
            form().ShowBars(v.mode + 3);
            clickRow(0);
            ASSERT_EQ(panel2(), QStringLiteral("0.10秒"));
            QTest::keyClick(form().list()->shownView(), v.key);
            EXPECT_EQ(form().list()->highlightedEntry(), 2);
            EXPECT_EQ(form().selectedEntry(), 2);
            EXPECT_EQ(form().state(), 1);
            EXPECT_EQ(panel2(), QStringLiteral("2.50秒")) << "the highlighted find is opened for playback";
            EXPECT_EQ(testsupport::readFile(p.playback().playbackFile()), testsupport::readFile(wav("long")));
            switch (c) {
            case Command::Save:
                fs::remove(saved);
                script.answerFileBytes(bytes(saved), -1, QStringLiteral("保存"));
                QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
                ASSERT_EQ(script.pending(), 0u);
                EXPECT_EQ(runTool({"cmp", saved.string(), wav("long").string()}).exitCode, 0);
                break;
            case Command::Property: {
                QString values;
                whenShown(QStringLiteral("frmpropaty"), [&](QWidget* w) {
                    values = w->findChild<QLabel*>(QStringLiteral("Label2_1"))->text();
                    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
                });
                QTest::keyClick(&form(), Qt::Key_F7);
                EXPECT_EQ(values.section(QLatin1Char('\n'), 1, 1),
                          QStringLiteral("0x") + QString::number(p.table().entry(2)->Address, 16).toUpper());
                EXPECT_EQ(values.section(QLatin1Char('\n'), 0, 0), QStringLiteral("%1Byte").arg(fs::file_size(wav("long"))));
                break;
            }
            case Command::Play:
                QTest::keyClick(&form(), Qt::Key_F5);
                EXPECT_EQ(form().state(), 2);
                EXPECT_EQ(p.control().Length(), 2500);
                advance(20000 + 4096);
                EXPECT_EQ(form().state(), 1);
                EXPECT_EQ(soxSamples(out_, "signed", 16), soxSamples(wav("long"), "signed", 16));
                break;
            }
        }
    }
}

// A right press beside the rows left the highlight where it was, and 再生 in the popup then
// played that row although no row lay under the press. The press takes the highlight away as
// the list control did: the popup's play, save and property are off, and nothing plays or is
// saved; a sound already playing goes on.
TEST_F(PlaybackTest, ARightPressBesideTheRowsLeavesNothingToPlay) {
    ScriptedDialogs script(failTest());  // a save dialog would fail the test
    VakurotProgram& p = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().ShowBars(6);
    QAbstractItemView* view = form().list()->shownView();
    const QPoint beside(view->viewport()->width() / 2, view->viewport()->height() - 4);
    ASSERT_EQ(form().list()->SelectedIndex(beside), 0) << "room below the rows";
    QMenu* popup = form().popupMenu();
    clickRow(1);
    ASSERT_EQ(form().selectedEntry(), 2);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, beside);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(form().list()->highlightedEntry(), 0);
    EXPECT_EQ(form().selectedEntry(), 0);
    for (const char* item : {"M_PS2_0", "M_PS2_1", "M_PS2_3", "M_RS_0", "M_FS_2", "play", "save"})
        EXPECT_FALSE(act(item)->isEnabled()) << item;
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(act("M_PS2_0")).center());
    closeMenu(popup);
    QTest::keyClick(&form(), Qt::Key_F5);
    QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&form(), Qt::Key_R, Qt::ControlModifier);
    advance(20000 + 4096);
    EXPECT_EQ(form().state(), 1);
    EXPECT_FALSE(fs::exists(out_)) << "nothing played";

    clickRow(1);
    QTest::keyClick(&form(), Qt::Key_F5);  // the same keys play once a row is highlighted
    ASSERT_EQ(form().state(), 2);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, beside);
    closeMenu(popup);
    EXPECT_EQ(form().state(), 2);
    EXPECT_EQ(p.control().Mode(), 526) << "still playing";
    advance(20000 + 4096);
    EXPECT_EQ(form().state(), 1);
    EXPECT_EQ(soxSamples(out_, "signed", 16), soxSamples(wav("long"), "signed", 16));
}

TEST_F(PlaybackTest, EncodingsPlayAsSoxDecodesThemOrFailWithTheirText) {
    ScriptedDialogs script(failTest());
    VakurotProgram& p = start();
    for (int row = 2; row < 7; ++row) {
        const Find& f = kFinds[row];
        SCOPED_TRACE(f.name);
        fs::remove(out_);
        clickRow(row);
        act("M_RS_0")->trigger();
        ASSERT_EQ(form().state(), 2);
        advance(22050);
        EXPECT_EQ(form().state(), 1);
        const int bits = std::string(f.decoded) == "unsigned" ? 8 : 16;
        const std::string played = soxSamples(out_, f.decoded, bits);
        EXPECT_FALSE(played.empty());
        EXPECT_EQ(played, soxSamples(wav(f.name), f.decoded, bits));
    }
    // A 32-bit float find and a three-channel one pass the finder but cannot be played.
    for (int row : {kFloatRow, kThreeChannelRow}) {
        fs::remove(out_);
        script.answerMessage(Answer::Ok, QStringLiteral("原因不明のｴﾗｰ (30326)."));
        clickRow(row);
        EXPECT_EQ(script.shown().back().message.caption, QStringLiteral("Vakuro"));
        script.answerMessage(Answer::Ok, QStringLiteral("原因不明のｴﾗｰ (30326)."));
        act("M_RS_0")->trigger();
        EXPECT_EQ(p.control().Mode(), 524);
        EXPECT_NE(form().state(), 2);
        advance(8000);
        EXPECT_FALSE(fs::exists(out_)) << "nothing played";
    }
}

// The playback file used to be made by deleting a fresh temporary file and creating another
// name in the shared folder; after a failed extraction the previous find was played instead.
TEST_F(PlaybackTest, ThePlaybackFileIsOursAndAFailedCopyPlaysNothing) {
    std::string file;
    {
        ScriptedDialogs script(failTest());
        VakurotProgram& p = start();
        file = p.playback().playbackFile();
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(fs::path(file).parent_path(), dir_ / "TMP");
        EXPECT_TRUE(file.ends_with(".WAV"));
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        clickRow(0);
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "still our regular file after a copy";
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(testsupport::readFile(file), testsupport::readFile(wav("short")));

        fs::remove(source_);
        script.answerMessage(Answer::Ok, q(source_)).answerMessage(Answer::Ok, q(source_));
        clickRow(1);
        EXPECT_EQ(script.shown().back().message.icon, platform::ui::MessageIcon::Error);
        EXPECT_EQ(p.control().Mode(), 524) << "the device stays closed";
        act("M_RS_0")->trigger();
        EXPECT_EQ(p.control().Mode(), 524);
        EXPECT_NE(form().state(), 2);
        form().close();
    }
    program_.reset();
    EXPECT_FALSE(fs::exists(file)) << "gone after exit";
}

TEST(PlaybackTexts, ErrorTextsAndSeconds) {
    const std::pair<int, const char*> errors[] = {
        {30257, "ﾃﾞﾊﾞｲｽ ID が無効です。"},
        {30263, "ﾃﾞﾊﾞｲｽを開けないか、または認識できません。"},
        {30266, "ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。"},
        {30274, "このﾃﾞﾊﾞｲｽではｱｸｼｮﾝを実行できません。"},
        {30304, "ﾌｧｲﾙ名が無効です。"},
        {30275, "原因不明のｴﾗｰ (30275)."},
        {0, "原因不明のｴﾗｰ (0)."},
    };
    for (const auto& [number, text] : errors) EXPECT_EQ(MciErrorText(number), text) << number;
    EXPECT_EQ(SecondsText(100), "0.10");
    EXPECT_EQ(SecondsText(2500), "2.50");
    EXPECT_EQ(SecondsText(0), "0.00");
    EXPECT_EQ(SecondsText(1234567), "1234.57");
    EXPECT_EQ(SecondsText(4), "0.00");
    EXPECT_EQ(SecondsText(5), "0.01");
}

TEST_F(PlaybackTest, PropertyFormShowsTheFindsHeader) {
    VakurotProgram& p = start();
    const FoundEntry& e = *p.table().entry(4);  // 22,050 Hz stereo PCM
    PropertyForm property(e, &form());
    EXPECT_EQ(property.windowTitle(), QStringLiteral("RIFF Propaty"));
    EXPECT_EQ(property.Label1()->text(), QStringLiteral("FileName:") + q(source_));
    EXPECT_EQ(property.Label2(0)->text(), QStringLiteral("FileSize:\nAddress:\nChunkID:\nChunkSize:\nForm Type:\nFormat Type\n"
                                                         "Channnels:\nSample Rate:\nAvgBytesPerSec:\nBlockAlign:\n"));
    const QStringList values = property.Label2(1)->text().split(QLatin1Char('\n'));
    ASSERT_EQ(values.size(), 11);
    EXPECT_EQ(values[0], QStringLiteral("%1Byte").arg(fs::file_size(wav("stereo"))));
    EXPECT_EQ(values[1], QStringLiteral("0x%1").arg(e.Address, 0, 16).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x")));
    EXPECT_EQ(values[2], QStringLiteral("RIFF"));
    EXPECT_EQ(values[4], QStringLiteral("WAVE"));
    EXPECT_EQ(values[5], QStringLiteral("1"));
    EXPECT_EQ(values[6], QStringLiteral("STEREO"));
    EXPECT_EQ(values[7], QStringLiteral("22.05kHz"));
    EXPECT_EQ(values[8], QStringLiteral("88200"));
    EXPECT_EQ(values[9], QStringLiteral("4"));
}

TEST_F(PlaybackTest, DirectoryChooserOpensAtTheCallersFolder) {
    fs::create_directories(dir_ / "waves" / "sub");
    testsupport::writeFile(dir_ / "waves" / "a.wav", "x");
    testsupport::writeFile(dir_ / "waves" / "b.txt", "x");
    folderExchange() = (dir_ / "waves").string();
    auto rows = [](const QListView* list) {
        QStringList texts;
        for (int i = 0; i < list->model()->rowCount(); ++i) texts << list->model()->index(i, 0).data().toString();
        return texts;
    };
    {
        DirectoryForm chooser(store_);
        EXPECT_EQ(chooser.Label1()->text(), q(fs::canonical(dir_ / "waves")));
        EXPECT_TRUE(folderExchange().empty());
        EXPECT_EQ(rows(chooser.File1()), (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.txt")}));
        EXPECT_TRUE(rows(chooser.Dir1()).contains(QStringLiteral("sub")));
        EXPECT_GE(chooser.Drive1()->currentIndex(), 0);
        QTest::mouseClick(chooser.Command1(1), Qt::LeftButton);
        EXPECT_TRUE(folderExchange().empty()) << "Cancel answers nothing; the caller keeps its box";
    }
    EXPECT_FALSE(store_.GetSetting("rect", "frmdir").empty()) << "closing saves the rectangle";
    const fs::path old = fs::current_path();
    fs::current_path(dir_ / "waves" / "sub");
    {
        DirectoryForm chooser(store_);
        EXPECT_EQ(chooser.path(), fs::canonical(dir_ / "waves" / "sub").string()) << "an empty box opens at the current folder";
        chooser.Dir1()->setCurrentIndex(chooser.Dir1()->model()->index(0, 0));
        QTest::keyClick(chooser.Dir1(), Qt::Key_Return);  // into ".."
        QTest::mouseClick(chooser.Command1(0), Qt::LeftButton);
        EXPECT_EQ(folderExchange(), fs::canonical(dir_ / "waves").string());
    }
    fs::current_path(old);
    folderExchange().clear();
}

// The home folder among the drives was Qt's text of it: with HOME named in CP932 (歌 89 cc) it
// read as stand-ins and choosing it said the drive could not be read. It reads as 歌 now, and
// choosing it lists that folder, by its bytes.
TEST_F(PlaybackTest, TheHomeFolderAmongTheDrivesIsReachedByItsBytes) {
    const fs::path home = dir_ / "\x89\xcc";
    fs::create_directories(home / "sub");
    testsupport::writeFile(home / "a.wav", "x");
    const fs::path at = fs::canonical(home);
    testsupport::ScopedHome inHome(home);
    ScriptedDialogs script(failTest());
    folderExchange() = dir_.path().native();
    DirectoryForm chooser(store_);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QComboBox* drives = chooser.Drive1();
    const int homeDrive = drives->findText(q(at));
    ASSERT_GE(homeDrive, 0) << q(at).toStdString();
    EXPECT_TRUE(drives->itemText(homeDrive).endsWith(QStringLiteral("/歌")));
    EXPECT_NE(drives->currentIndex(), homeDrive) << "it opened in the folder above";
    // Chosen as a user does: the list opened and the item clicked.
    drives->showPopup();
    QAbstractItemView* view = drives->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(homeDrive, 0)).center());
    EXPECT_EQ(drives->currentIndex(), homeDrive);
    EXPECT_EQ(chooser.path(), at.native());
    EXPECT_EQ(chooser.Label1()->text(), q(at));
    ASSERT_EQ(chooser.File1()->model()->rowCount(), 1);
    EXPECT_EQ(chooser.File1()->model()->index(0, 0).data().toString(), QStringLiteral("a.wav"));
    QTest::mouseClick(chooser.Command1(0), Qt::LeftButton);
    EXPECT_EQ(folderExchange(), at.native());
    folderExchange().clear();
}

TEST_F(PlaybackTest, SplashClosesOnItsThirdTickAndStaysOnTopOnlyWithoutAFile) {
    VakurotProgram& p = start(CommandLine::None);
    ASSERT_NE(p.splash(), nullptr);
    EXPECT_TRUE(p.splash()->windowFlags() & Qt::WindowStaysOnTopHint);
    p.splash()->Timer1_Timer();
    p.splash()->Timer1_Timer();
    EXPECT_TRUE(p.splash()->isVisible());
    p.splash()->Timer1_Timer();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.splash(), nullptr) << "closed and gone";
    program_.reset();
    VakurotProgram& withFile = start();
    ASSERT_NE(withFile.splash(), nullptr);
    EXPECT_FALSE(withFile.splash()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(PlaybackTest, AboutBoxStartsTheConfiguredSystemInformationProgram) {
    const fs::path stub = dir_ / "sys info";
    testsupport::writeFile(stub, "#!/bin/sh\necho started > \"" + (dir_ / "ran").string() + "\"\n");
    ::chmod(stub.c_str(), 0755);
    // Kept in CP932, as registry.txt holds it.
    ASSERT_TRUE(store_.SaveSettingBytes("option", "sysinfo", "\"" + platform::text::cp932PathOf(stub.native()).value_or("?") + "\""));
    AboutForm about(store_);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Vakuroのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label1_0"))->text(), QStringLiteral("Vakuro for Windows95\n\nVer 1.63"));
    EXPECT_EQ(about.cmdok(2)->text(), QStringLiteral("ｼｽﾃﾑ情報..."));
    QTest::mouseClick(about.cmdok(2), Qt::LeftButton);
    // The shell makes the file before its echo writes into it: wait for what it writes.
    auto ran = [&] { return fs::exists(dir_ / "ran") ? testsupport::readFile(dir_ / "ran") : std::string(); };
    for (int i = 0; i < 3000 && ran() != "started\n"; ++i) QTest::qWait(10);
    EXPECT_EQ(ran(), "started\n");

    ScriptedDialogs script(failTest());
    ASSERT_TRUE(store_.SaveSetting("option", "sysinfo", "no-such-sysinfo-program"));
    script.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません。\nno-such-sysinfo-program"));
    QTest::mouseClick(about.cmdok(2), Qt::LeftButton);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].message.caption, QStringLiteral("ｼｽﾃﾑ情報..."));
    EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Warning);
}

// The setting was read as display text before it was split: a program in a folder named in
// CP932 bytes (歌 89 CC) was "not found", an argument in bytes that are no text reached it with
// stand-ins, and where a folder 歌 named in UTF-8 stood beside the CP932 one, its program ran.
TEST_F(PlaybackTest, TheSystemInformationSettingReachesItsProgramAndFilesByTheirBytes) {
    const std::string t = (dir_ / "t").native();
    const fs::path info = testsupport::writeArgvRecorder(t + "/\x89\xcc/sys info");
    const fs::path twin = testsupport::writeArgvRecorder(t + "/歌/sys info");
    testsupport::writeArgvRecorder(t + "/歌/twin only");
    const std::string doc = t + "/\xff\xfe/\x89\xcc.DOC";
    testsupport::writeFile(doc, "words");
    ASSERT_TRUE(store_.SaveSettingBytes("option", "sysinfo", "\"" + t + "/\x89\xcc/sys info\" \"" + doc + "\" --x"));
    AboutForm about(store_);
    QTest::mouseClick(about.cmdok(2), Qt::LeftButton);
    for (int i = 0; i < 3000 && !fs::exists(testsupport::recordOf(info)); ++i) QTest::qWait(10);
    EXPECT_EQ(testsupport::recordedArgv(info), (std::vector<std::string>{info.native(), doc, "--x"}));
    EXPECT_FALSE(fs::exists(testsupport::recordOf(twin))) << "the program of the UTF-8 folder ran";

    // Not there: the message names it as it reads (Ü is kept in its UTF-8 bytes, as CP932 lacks it).
    for (const std::string& setting : {"\"" + t + "/\x89\xcc/twin only\"", t + "/\xc3\x9c/none"}) {
        ScriptedDialogs script(failTest());
        ASSERT_TRUE(store_.SaveSettingBytes("option", "sysinfo", setting));
        script.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません。\n") +
                                             QString::fromStdString(platform::text::pathForDisplay(setting)));
        QTest::mouseClick(about.cmdok(2), Qt::LeftButton);
        EXPECT_EQ(script.shown().size(), 1u) << platform::text::pathForDisplay(setting);
    }
}

// A file that is there and cannot run was "not found" (no x bit), or told in English
// ("cannot start: Exec format error" for a script without "#!"). The box says in Japanese that
// it cannot be run, and why, naming it as it reads; the command that named it no longer follows,
// where it named the path a second time.
TEST_F(PlaybackTest, ASystemInformationProgramThatCannotRunIsToldSo) {
    const std::string t = (dir_ / "t").native();
    const std::string shown = platform::text::pathForDisplay(t);
    testsupport::writeFile(t + "/\x89\xcc/plain", "echo hi\n");
    testsupport::writeFile(t + "/\x89\xcc/no hash bang", "echo hi\n");
    ::chmod((t + "/\x89\xcc/no hash bang").c_str(), 0755);
    struct Case {
        std::string setting;  // as registry.txt keeps it
        std::string told;
    };
    const Case cases[] = {
        {"\"" + t + "/\x89\xcc/plain\" -x", "ファイルを実行できません。実行が許可されていません。\n" + shown + "/歌/plain"},
        {"\"" + t + "/\x89\xcc/no hash bang\"",
         "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown +
             "/歌/no hash bang"},
    };
    AboutForm about(store_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ScriptedDialogs script(failTest());
        ASSERT_TRUE(store_.SaveSettingBytes("option", "sysinfo", c.setting));
        script.answerMessage(Answer::Ok);
        QTest::mouseClick(about.cmdok(2), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].message.text.toStdString(), c.told);
        EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Warning);
    }
}

// The command kept in registry.txt was read as text and its program looked for under that text's
// UTF-8 name: one in a folder named in CP932 bytes (歌) never started.
TEST_F(PlaybackTest, TheSystemInformationProgramInAFolderNamedInCp932BytesStarts) {
    const fs::path stub = dir_ / "\x89\xcc" / "info";
    testsupport::writeFile(stub, "#!/bin/sh\necho \"$1\" > \"" + (dir_ / "ran").string() + "\"\n");
    ::chmod(stub.c_str(), 0755);
    fs::create_directories(dir_ / "\x8b\xc8");  // 曲, an argument that names a folder so
    const std::string folder = platform::text::cp932PathOf(dir_.path().native()).value_or("?");
    ASSERT_TRUE(store_.SaveSettingBytes("option", "sysinfo", folder + "/\x89\xcc/info " + folder + "/\x8b\xc8"));
    ScriptedDialogs script(failTest());
    AboutForm about(store_);
    QTest::mouseClick(about.cmdok(2), Qt::LeftButton);
    EXPECT_EQ(script.shown().size(), 0u) << "no box says the program is missing";
    auto ran = [&] { return fs::exists(dir_ / "ran") ? testsupport::readFile(dir_ / "ran") : std::string(); };
    for (int i = 0; i < 3000 && ran().empty(); ++i) QTest::qWait(10);
    EXPECT_EQ(ran(), (dir_ / "\x8b\xc8").native() + "\n") << "the argument reaches its folder by its bytes";
}

TEST_F(PlaybackTest, TheOptionsMenuEditsTheStartFolderAndTheHistorySize) {
    VakurotProgram& p = start();
    QAction* options = p.form().command(QStringLiteral("M_TS_3"));
    ASSERT_TRUE(options->isEnabled());
    EXPECT_EQ(p.form().recent().max(), 5);
    // The folder is typed as it reads, which needs a folder whose path can be.
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    whenShown(QStringLiteral("frmoption"), [&typable](QWidget* w) {
        auto* form = static_cast<OptionForm*>(w);
        EXPECT_EQ(form->txtrecent()->text(), QStringLiteral("6"));
        form->txtrecent()->setText(QStringLiteral("1"));
        form->txtdir()->setText(q(typable.path()));
        QTest::mouseClick(form->Command1(0), Qt::LeftButton);
    });
    options->trigger();
    EXPECT_EQ(p.form().recent().max(), 0);
    EXPECT_EQ(p.form().startFolder(), typable.path().native());
    EXPECT_EQ(p.form().command(QStringLiteral("M_F_FILEHIST_1")), nullptr);
    EXPECT_EQ(store_.GetSetting("recent", "frmmainmax"), "0");

    whenShown(QStringLiteral("frmoption"), [](QWidget* w) {
        auto* form = static_cast<OptionForm*>(w);
        form->txtrecent()->setText(QStringLiteral("9"));
        QTest::mouseClick(form->Command1(1), Qt::LeftButton);
    });
    options->trigger();
    EXPECT_EQ(p.form().recent().max(), 0) << "Cancel changes nothing";
}

}  // namespace
