// The main window offscreen: opening files (dialog, command line, drop), the list in its four
// views, saving a find, the menus, toolbar and status bar in step with the state, and the
// layout, checked against grep, soxi and the WAVEs sox made.
#include "waveextract/main_form.h"

#include "platform/ui/qt_bridge.h"
#include "waveextract/finds_list.h"
#include "waveextract/form_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/small_forms.h"
#include "waveextract/texts.h"

#include "platform/testing/box_keys.h"
#include "platform/testing/byte_dialog_keys.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/real_dialogs.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "waveextract/tests/windows_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace waveextract;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;
using waveextract::testing::bytes;
using waveextract::testing::failTest;
using waveextract::testing::kept;
using waveextract::testing::q;
using testsupport::runTool;

namespace {

struct Source {
    const char* name;
    std::vector<std::string> format;
    const char* rateText;  // as the Type column shows it
};

const Source kSources[] = {
    {"tone_8000_mono", {"-r", "8000", "-b", "16", "-c", "1"}, "WAVE MONO   8.kHz"},
    {"tone_22050_stereo", {"-r", "22050", "-b", "16", "-c", "2"}, "WAVE STEREO 22.05kHz"},
    {"tone_11025_mono8", {"-r", "11025", "-b", "8", "-c", "1"}, "WAVE MONO   11.03kHz"},
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SUITE_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        ::setenv("SUITE_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        std::ostringstream rc;
        int id = 1;
        for (const Source& s : kSources) {
            std::vector<std::string> args{"sox", "-n"};
            args.insert(args.end(), s.format.begin(), s.format.end());
            args.insert(args.end(), {source(s.name).string(), "synth", "0.1", "sine", std::to_string(300 * id)});
            const auto r = runTool(args);
            ASSERT_EQ(r.exitCode, 0) << "sox is needed: " << r.err;
            rc << "SND" << id++ << " WAVE \"" << source(s.name).string() << "\"\n";
        }
        testsupport::writeFile(dir_ / "sounds.rc", rc.str());
        const auto r = runTool({"x86_64-w64-mingw32-windres", "--preprocessor=cat", "-i", (dir_ / "sounds.rc").string(), "-O",
                                "res", "-o", resources().string()});
        ASSERT_EQ(r.exitCode, 0) << "windres is needed: " << r.err;
        testsupport::writeFile(dir_ / "plain.txt", "no sounds in here");
    }
    void TearDown() override {
        form_.reset();
        ::unsetenv("SUITE_RUNTIME_DIR");
        ::unsetenv("SUITE_CONFIG_HOME");
    }

    fs::path source(const std::string& name) const { return dir_ / (name + ".wav"); }
    fs::path resources() const { return dir_ / "sounds.res"; }

    MainForm& start(const std::string& commandLine = {}) {
        seams_.play = [this] { ++plays_; };
        seams_.property = [this] { ++properties_; };
        form_ = std::make_unique<MainForm>(table_, store_, seams_);
        form_->resize(640, 480);
        EXPECT_EQ(form_->Load(commandLine), CommonUtil::AppStartup::Outcome::Continue);
        QApplication::setActiveWindow(form_.get());
        return *form_;
    }

    QAction* act(const char* name) const { return form_->command(QString::fromLatin1(name)); }
    QAbstractItemView* view() const { return form_->list()->shownView(); }
    QString cell(int row, int column) const {
        return form_->list()->model()->index(row, column).data().toString();
    }
    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton) {
        const QRect r = view()->visualRect(form_->list()->model()->index(row, 0));
        QTest::mouseClick(view()->viewport(), button, Qt::NoModifier, r.center());
    }

    testsupport::TempDir dir_;
    FoundTable table_;
    SettingsStore store_{dir_ / "registry.txt"};
    MainFormSeams seams_;
    int plays_ = 0, properties_ = 0;
    std::unique_ptr<MainForm> form_;
};

std::vector<std::uint64_t> grepOffsets(const fs::path& file) {
    const auto r = runTool({"grep", "-obUaP", "RIFF", file.string()});
    std::vector<std::uint64_t> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) out.push_back(std::stoull(line.substr(0, line.find(':'))));
    return out;
}

std::string soxi(const fs::path& wav, const char* option) {
    const auto r = runTool({"soxi", option, wav.string()});
    return r.out.substr(0, r.out.find('\n'));
}

TEST_F(MainFormTest, OpenShowsTheFindsOfAResourceFile) {
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63"));
    script.answerFileBytes(bytes(resources()), -1, QStringLiteral("開く"));
    act("M_FS_1")->trigger();
    ASSERT_EQ(form.list()->rowCount(), 3);
    EXPECT_EQ(script.shown()[0].file.filters.size(), 5u);
    const auto offsets = grepOffsets(resources());
    ASSERT_EQ(offsets.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QString address = QStringLiteral("%1").arg(offsets[row] + 1, 7, 16, QLatin1Char(' ')).toUpper();
        EXPECT_EQ(cell(row, 0), QStringLiteral("sounds.res:") + address);
        const fs::path original = source(kSources[row].name);
        EXPECT_EQ(cell(row, 1).toStdString(), kSources[row].rateText);
        const std::string rate = soxi(original, "-r");
        EXPECT_TRUE(cell(row, 1).endsWith(QString::fromStdString(RateKhzText(std::stoi(rate)) + "kHz"))) << rate;
        EXPECT_EQ(cell(row, 1).contains(QStringLiteral("STEREO")), soxi(original, "-c") == "2");
        EXPECT_EQ(cell(row, 2).toULongLong(), fs::file_size(original));
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - sounds.res"));
    const QTreeView* details = form.list()->detailsView();
    EXPECT_EQ(form.list()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole), QStringLiteral("Address"));
    EXPECT_EQ(form.list()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole), QStringLiteral("Size"));
    EXPECT_EQ(details->columnWidth(0), form.list()->width() / 3);
}

TEST_F(MainFormTest, CommandsFollowTheStateAndTheClickedRow) {
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    EXPECT_FALSE(act("M_FS_0")->isEnabled());
    EXPECT_FALSE(act("M_FS_2")->isEnabled());
    EXPECT_FALSE(act("new")->isEnabled());
    EXPECT_TRUE(act("open")->isEnabled());
    EXPECT_FALSE(act("M_TS_0")->isEnabled()) << "the batch forms are not there yet";
    for (int i = 0; i < 2; ++i) {
        script.answerFileBytes(bytes(resources()));
        act("M_FS_1")->trigger();
        EXPECT_FALSE(act("M_FS_2")->isEnabled());
        EXPECT_FALSE(act("M_RS_0")->isEnabled());
        EXPECT_FALSE(act("M_RS_4")->isEnabled());
        EXPECT_FALSE(act("save")->isEnabled());
        EXPECT_TRUE(act("M_FS_0")->isEnabled());
        EXPECT_TRUE(act("new")->isEnabled());
        clickRow(1);
        EXPECT_EQ(form.selectedEntry(), 2);
        EXPECT_TRUE(act("M_FS_2")->isEnabled());
        EXPECT_TRUE(act("M_RS_0")->isEnabled());
        EXPECT_TRUE(act("M_RS_4")->isEnabled());
        EXPECT_TRUE(act("play")->isEnabled());
        EXPECT_TRUE(act("property")->isEnabled());
        EXPECT_FALSE(act("pause")->isEnabled());
    }
    EXPECT_EQ(form.panel(1)->text(), QStringLiteral("ﾚﾃﾞｨ"));
    // A double click as the desktop delivers it: a click, then the second press as a double click.
    clickRow(0);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view()->visualRect(form.list()->model()->index(0, 0)).center());
    EXPECT_EQ(plays_, 1) << "a double click plays";
    act("new")->trigger();
    EXPECT_EQ(form.list()->rowCount(), 0);
    EXPECT_EQ(form.selectedEntry(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63"));
    EXPECT_FALSE(act("M_FS_0")->isEnabled());
}

TEST_F(MainFormTest, RightClickPopsTheMenuWithItsItemsInStep) {
    MainForm& form = start();
    form.ShowBars(6);  // details
    const QPoint empty(40, 40);
    QTest::mouseClick(view()->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    ASSERT_TRUE(form.popupMenu()->isVisible());
    for (const char* item : {"M_PS2_0", "M_PS2_1", "M_PS2_3"}) EXPECT_FALSE(act(item)->isEnabled()) << item;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(act(QStringLiteral("M_PS1_%1").arg(i).toLatin1())->isChecked(), i == 3) << i;
    form.popupMenu()->hide();

    ScriptedDialogs script(failTest());
    script.answerFileBytes(bytes(resources()));
    act("M_FS_1")->trigger();
    clickRow(0);
    clickRow(2, Qt::RightButton);
    ASSERT_TRUE(form.popupMenu()->isVisible());
    for (const char* item : {"M_PS2_0", "M_PS2_1", "M_PS2_3"}) EXPECT_TRUE(act(item)->isEnabled()) << item;
    act("M_PS2_3")->trigger();
    EXPECT_EQ(properties_, 1);
    form.popupMenu()->hide();
}

// Ctrl+R (ﾌｧｲﾙに保存) lived only in the hidden popup, so it did nothing in the window.
TEST_F(MainFormTest, CtrlRSavesTheSelectedFindFromTheWindow) {
    ScriptedDialogs script(failTest());  // a dialog before a row is selected fails
    MainForm& form = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    script.answerFileBytes(bytes(resources()));
    act("M_FS_1")->trigger();
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    clickRow(2);
    const fs::path saved = dir_ / "third.wav";
    script.answerFileBytes(bytes(saved), -1, QStringLiteral("保存"));
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u) << "Ctrl+R showed the save dialog";
    EXPECT_EQ(runTool({"cmp", saved.string(), source(kSources[2].name).string()}).exitCode, 0);
    act("new")->trigger();
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);  // cleared: nothing to save
    EXPECT_EQ(script.shown().size(), 2u);
}

TEST_F(MainFormTest, SavingAFindWritesTheWaveSoxMade) {
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    script.answerFileBytes(bytes(resources()));
    act("M_FS_1")->trigger();
    clickRow(1);
    const fs::path saved = dir_ / "out" / "second.wav";
    fs::create_directories(saved.parent_path());
    script.answerFileBytes(bytes(saved), -1, QStringLiteral("保存"));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u) << "Ctrl+S showed the save dialog";
    EXPECT_EQ(runTool({"cmp", saved.string(), source(kSources[1].name).string()}).exitCode, 0);
    EXPECT_EQ(runTool({"soxi", saved.string()}).exitCode, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - second.wav"));
    EXPECT_EQ(script.shown().back().file.filters.size(), 1u);
}

// The save dialog was the toolkit's, which cannot show a folder named in CP932 bytes, and the
// find was written to the UTF-8 reading of the path it answered, a folder that is not there. It
// saves into the bytes picked, a name typed new made in UTF-8 there, and the next save starts in
// that folder by its bytes.
TEST_F(MainFormTest, AFindIsSavedIntoAFolderNamedInCp932AndTheNextSaveStartsThere) {
    const fs::path inFolder = dir_ / "\x83\x65\x83\x58";  // テス
    fs::create_directories(inFolder);
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    script.answerFileBytes(bytes(resources()));
    act("M_FS_1")->trigger();
    struct Case {
        int row;
        fs::path saved;
    };
    const std::vector<Case> cases{{1, inFolder / "抽出.wav"}, {2, inFolder / "\x83\x65\x83\x58\x83\x67.wav"}};  // テスト.wav
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.filename().string());
        clickRow(c.row);
        script.answerFileBytes(c.saved.native(), -1, QStringLiteral("保存"));
        act("M_FS_2")->trigger();
        ASSERT_EQ(script.pending(), 0u);
        const platform::ui::FileRequest& asked = script.shown().back().file;
        EXPECT_EQ(asked.kind, platform::ui::FileRequest::Kind::Save);
        EXPECT_TRUE(asked.confirmOverwrite);
        if (&c != &cases.front()) {
            EXPECT_EQ(asked.nativeFolder, inFolder.native());
        }
        EXPECT_EQ(runTool({"cmp", c.saved.string(), source(kSources[static_cast<std::size_t>(c.row)].name).string()}).exitCode, 0);
        EXPECT_EQ(runTool({"soxi", c.saved.string()}).exitCode, 0);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - ") +
                                          platform::ui::pathText(c.saved.filename().native()));
    }
    EXPECT_FALSE(fs::exists(dir_ / "テス"));
}

// The save dialog was handed the last answer as it reads: after a save into a folder named in
// bytes that are no text, the next one's name box read "…/��wav/保" (a name the *.WAV list does
// not show), and Return said the folder was not found though the dialog showed it. The preset
// goes by its bytes: Return reaches that file again.
TEST_F(MainFormTest, ReturnInTheNextSaveDialogReachesTheFileSavedInAFolderNamedInBytesThatAreNoText) {
    const fs::path folder = dir_ / "pel" / "\xff\xfewav";
    fs::create_directories(folder);
    const fs::path saved = folder / "保";
    // A box the dialog was not meant to show fails the test and ends the dialog, which would
    // otherwise wait for keys that never come.
    ScriptedDialogs script([](const std::string& m) {
        ADD_FAILURE() << m;
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
    });
    MainForm& form = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(form.OpenAndScan(bytes(resources())));
    clickRow(0);
    script.answerFileBytes(saved.native(), -1, QStringLiteral("保存"));
    act("M_FS_2")->trigger();
    ASSERT_EQ(script.pending(), 0u);
    ASSERT_EQ(runTool({"cmp", saved.string(), source(kSources[0].name).string()}).exitCode, 0);

    clickRow(1);
    {
        testsupport::RealDialogs real(script, testsupport::RealDialogs::kFiles);
        script.answerMessage(Answer::Yes, QStringLiteral("保 は既に存在します。"));
        testsupport::ByteDialogKeys keys{Qt::Key_Return};
        act("M_FS_2")->trigger();
        EXPECT_EQ(keys.folder, platform::ui::pathText(folder.native()));
    }
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(runTool({"cmp", saved.string(), source(kSources[1].name).string()}).exitCode, 0) << "the second find, over the first";
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - 保"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "pel"), fs::directory_iterator()), 1) << "nothing made beside it";
}

// A find 256 MiB into a file showed "      1" (the address masked to 28 bits); the row keeps
// the last seven digits, and the saved find is the WAVE that lies there.
TEST_F(MainFormTest, AFindPast256MiBShowsItsLastSevenDigitsAndSavesWhatLiesThere) {
    const fs::path big = dir_ / "big.bin";
    ASSERT_EQ(runTool({"truncate", "-s", "268435456", big.string()}).exitCode, 0);
    {
        std::ofstream append(big, std::ios::binary | std::ios::app);
        append << testsupport::readFile(source(kSources[1].name));
    }
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    form.ShowBars(6);
    ASSERT_TRUE(form.OpenAndScan(bytes(big)));
    ASSERT_EQ(form.list()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("big.bin:0000001"));
    clickRow(0);
    const fs::path saved = dir_ / "found.wav";
    script.answerFileBytes(bytes(saved), -1, QStringLiteral("保存"));
    act("M_FS_2")->trigger();
    ASSERT_EQ(script.pending(), 0u);
    EXPECT_EQ(runTool({"cmp", saved.string(), source(kSources[1].name).string()}).exitCode, 0);
}

// 8-bit mono PCM at 8000 Hz whose header claims `declared` bytes while the file holds
// `samples` samples of it.
std::string claimingWave(std::uint32_t declared, std::uint32_t samples) {
    std::string w = "RIFF";
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    put32(declared - 8);
    w += "WAVEfmt ";
    put32(16);
    w += std::string("\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 16);
    w += "data";
    put32(declared - 44);
    for (std::uint32_t i = 0; i < samples; ++i) w.push_back(static_cast<char>(128 + (i % 32) - 16));
    return w;
}

// A find whose header claims far more than its file holds used to be saved with all the
// missing bytes as zeros, without a word: the save now asks first.
TEST_F(MainFormTest, ASaveOfALargelyPaddedFindAsksFirst) {
    constexpr std::uint32_t kDeclared = 3u << 20, kSamples = 8000;
    testsupport::writeFile(dir_ / "claims.bin", "MZ" + claimingWave(kDeclared, kSamples));
    testsupport::writeFile(dir_ / "short.bin", "MZ" + claimingWave(kSamples + 44 + 1000, kSamples));
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(form.OpenAndScan(bytes(dir_ / "claims.bin")));
    clickRow(0);
    const fs::path held = dir_ / "held.wav", filled = dir_ / "filled.wav";
    script.answerFileBytes(bytes(held)).answerMessage(Answer::No, QStringLiteral("足りない %1 ﾊﾞｲﾄを 0 で埋めて").arg(kDeclared - 44 - kSamples));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u);
    EXPECT_EQ(script.shown().back().message.icon, platform::ui::MessageIcon::Question);
    EXPECT_EQ(fs::file_size(held), 44u + kSamples) << "No: what the file holds";
    EXPECT_EQ(soxi(held, "-s"), std::to_string(kSamples));
    script.answerFileBytes(bytes(filled)).answerMessage(Answer::Yes, QStringLiteral("0 で埋めて"));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u);
    EXPECT_EQ(fs::file_size(filled), kDeclared) << "Yes: zeros to the declared size";
    EXPECT_EQ(soxi(filled, "-s"), std::to_string(kDeclared - 44));

    // A little padding is written without a question.
    ASSERT_TRUE(form.OpenAndScan(bytes(dir_ / "short.bin")));
    clickRow(0);
    script.answerFileBytes(bytes(dir_ / "short.wav"));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u);
    EXPECT_EQ(fs::file_size(dir_ / "short.wav"), kSamples + 44u + 1000u);
}

// The padding question had はい as its default button, so Return on it wrote the declared size
// with zeros (2 GiB from a 64-byte file, the window frozen meanwhile). Return answers いいえ:
// the saved WAVE holds what the file holds.
TEST_F(MainFormTest, ReturnOnThePaddingQuestionSavesWhatTheFileHolds) {
    constexpr std::uint32_t kDeclared = 3u << 20, kSamples = 20;
    testsupport::writeFile(dir_ / "claims.bin", claimingWave(kDeclared, kSamples));
    ScriptedDialogs script(failTest());
    testsupport::RealDialogs boxes(script, testsupport::RealDialogs::kMessages);
    MainForm& form = start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(form.OpenAndScan(bytes(dir_ / "claims.bin")));
    clickRow(0);
    const fs::path held = dir_ / "held.wav";
    script.answerFileBytes(bytes(held), -1, QStringLiteral("保存"));
    testsupport::BoxKeys returns(Qt::Key_Return, 1);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u);
    ASSERT_EQ(returns.texts().size(), 1);
    EXPECT_TRUE(returns.texts()[0].contains(QStringLiteral("足りない %1 ﾊﾞｲﾄを 0 で埋めて").arg(kDeclared - 44 - kSamples)));
    EXPECT_EQ(fs::file_size(held), 44u + kSamples);
    EXPECT_EQ(soxi(held, "-s"), std::to_string(kSamples));
}

// The question about a find that runs past its file's end, the message of a failed save and
// the RIFF property window named a file in a folder named in CP932 by its bytes ("…/��/…"): each
// reads as the list shows it.
TEST_F(MainFormTest, ASaveAndThePropertiesShowAPathNamedInCp932AsItReads) {
    const fs::path song = dir_ / "\x89\xcc";  // 歌
    fs::create_directories(song / "\x90\x5b");  // 深, a folder where the save is aimed
    testsupport::writeFile(song / "claims.bin", claimingWave(3u << 20, 20));
    const QString shown = q(dir_.path()) + QStringLiteral("/歌/claims.bin");
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    ASSERT_TRUE(form.OpenAndScan((song / "claims.bin").native()));
    clickRow(0);
    script.answerFileBytes((song / "\x90\x5b").native(), -1, QStringLiteral("保存"))
        .answerMessage(Answer::No, QStringLiteral("越えています。\n") + shown + QStringLiteral("\n足りない"))
        .answerMessage(Answer::Ok, shown + QStringLiteral(" -> ") + q(dir_.path()) + QStringLiteral("/歌/深"));
    act("M_FS_2")->trigger();
    EXPECT_EQ(script.pending(), 0u);

    PropertyForm properties(*table_.entry(1), &form);
    EXPECT_EQ(properties.Label1()->text(), QStringLiteral("FileName:") + shown);
}

TEST_F(MainFormTest, MissingFilesAndFilesWithoutFinds) {
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    script.answerMessage(Answer::Ok, QStringLiteral("ﾌｧｲﾙ中にﾘｿｰｽが見つかりせん\n") + q(dir_ / "plain.txt"))
        .answerMessage(Answer::Ok, QStringLiteral("ﾌｧｲﾙが見つかりせん\n") + q(dir_ / "gone.exe"));
    EXPECT_FALSE(form.OpenAndScan(bytes(dir_ / "plain.txt")));
    EXPECT_EQ(form.list()->rowCount(), 0);
    EXPECT_FALSE(form.OpenAndScan(bytes(dir_ / "gone.exe")));
    EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Information);
    EXPECT_EQ(script.shown()[1].message.icon, platform::ui::MessageIcon::Question);
    EXPECT_EQ(script.shown()[1].message.caption, QStringLiteral("Vakuro 1.63"));
    EXPECT_EQ(form.state(), 0);
}

// Started with no file, the details view's columns used to take a third of the list's width
// before the layout (about 33 px), which cut "Address" and "Type".
TEST_F(MainFormTest, DetailColumnsTakeAThirdOfTheLaidOutList) {
    MainForm& form = start();
    form.ShowBars(6);
    QTreeView* details = form.list()->detailsView();
    ASSERT_TRUE(details->isVisible());
    const int third = form.list()->width() / 3;
    ASSERT_GT(third, 100);
    const QStringList headers{QStringLiteral("Address"), QStringLiteral("Type"), QStringLiteral("Size")};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(details->columnWidth(c), third);
        EXPECT_GT(details->columnWidth(c), details->header()->fontMetrics().horizontalAdvance(headers[c]) + 8);
    }
}

TEST_F(MainFormTest, AFullTableSaysOnceThatLaterFindsWereLeftOut) {
    // 32,768 minimal WAVE headers one behind the other: one more than the table holds.
    std::string header("RIFF\x1a\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0", 34);
    std::string many;
    for (int i = 0; i <= FoundTable::kMaxEntries; ++i) many += header;
    const fs::path file = dir_ / "many.bin";
    testsupport::writeFile(file, many);
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    form.ShowBars(6);
    script.answerMessage(Answer::Ok, QStringLiteral("32767"));
    EXPECT_TRUE(form.OpenAndScan(bytes(file)));
    EXPECT_EQ(form.list()->rowCount(), FoundTable::kMaxEntries);
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(cell(FoundTable::kMaxEntries - 1, 0), QStringLiteral("many.bin:") + QStringLiteral("%1").arg(34 * 32766 + 1, 7, 16, QLatin1Char(' ')).toUpper());
}

// A read error used to be followed by "no resources found", which was false.
TEST_F(MainFormTest, AReadErrorShowsOnlyTheError) {
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    script.answerMessage(Answer::Ok, QStringLiteral("デバイス I/O エラーです。"));
    EXPECT_FALSE(form.OpenAndScan(QStringLiteral("/proc/self/mem")));
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(MainFormTest, CommandLineAndDroppedFiles) {
    {
        ScriptedDialogs script(failTest());
        MainForm& form = start(bytes(resources()));
        EXPECT_EQ(form.list()->rowCount(), 3);
        EXPECT_EQ(form.currentFile(), q(resources()));
    }
    form_.reset();
    {
        ScriptedDialogs script(failTest());
        script.answerMessage(Answer::Ok, QStringLiteral("ﾌｧｲﾙが見つかりせん\n") + q(dir_ / "gone with blanks.exe"));
        MainForm& form = start(bytes(dir_ / "gone with blanks.exe"));
        EXPECT_EQ(script.pending(), 0u) << "a name that cannot be opened is named";
        EXPECT_EQ(form.list()->rowCount(), 0);
        QMimeData data;
        // As a file manager sends them: the paths' bytes percent-encoded.
        const auto url = [](const fs::path& p) { return QUrl::fromEncoded("file://" + QByteArray::fromStdString(p.native()).toPercentEncoding("/")); };
        data.setUrls({url(resources()), url(dir_ / "plain.txt")});
        QDragEnterEvent enter(QPoint(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent drop(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        EXPECT_EQ(form.list()->rowCount(), 3) << "the first dropped file is opened";
        EXPECT_EQ(form.currentFile(), q(resources()));
    }
}

// A resource file copied from an old Windows disk keeps its name in CP932 bytes. 開く read names
// as UTF-8, so such a file could not be picked, or the name taken reached nothing. It picks by
// bytes: the file is scanned and its finds listed, its name reads right in the list and the
// caption, and the recent-file item opens the same file again.
TEST_F(MainFormTest, OpenPicksAFileNamedInCp932BytesAndScansIt) {
    const std::string tes = "\x83\x65\x83\x58", tesuto = "\x83\x65\x83\x58\x83\x67";  // テス, テスト
    fs::create_directories(dir_ / tes);
    const fs::path file = dir_ / tes / (tesuto + ".res");
    fs::copy_file(resources(), file);
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    script.answerFileBytes(file.native(), -1, QStringLiteral("開く"));
    act("M_FS_1")->trigger();
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_EQ(script.shown().size(), 1u);
    ASSERT_EQ(form.list()->rowCount(), 3);
    const auto offsets = grepOffsets(resources());
    ASSERT_EQ(offsets.size(), 3u);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cell(row, 0), QStringLiteral("テスト.res:") +
                                    QStringLiteral("%1").arg(offsets[row] + 1, 7, 16, QLatin1Char(' ')).toUpper());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - テスト.res"));
    EXPECT_EQ(form.currentFile(), q(dir_ / "テス" / "テスト.res"));

    // A find saved from it is the WAVE sox made.
    clickRow(1);
    const fs::path saved = dir_ / "second.wav";
    script.answerFileBytes(bytes(saved), -1, QStringLiteral("保存"));
    act("M_FS_2")->trigger();
    EXPECT_EQ(runTool({"cmp", saved.string(), source(kSources[1].name).string()}).exitCode, 0);

    // The recent-file item names it as it reads and scans the file picked.
    act("new")->trigger();
    ASSERT_EQ(form.list()->rowCount(), 0);
    QAction* recent = nullptr;
    for (int i = 0; i < 5 && !recent; ++i)
        if (QAction* a = act(QStringLiteral("M_F_FILEHIST_%1").arg(i).toLatin1()); a && a->text().contains(QStringLiteral("テスト.res")))
            recent = a;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(form.list()->rowCount(), 3);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - テスト.res"));

    // A file without sounds is named in the box as it reads.
    const fs::path plain = dir_ / tes / (tesuto + ".txt");
    fs::copy_file(dir_ / "plain.txt", plain);
    script.answerFileBytes(plain.native(), -1, QStringLiteral("開く"));
    script.answerMessage(Answer::Ok, QStringLiteral("ﾌｧｲﾙ中にﾘｿｰｽが見つかりせん\n") + q(dir_ / "テス" / "テスト.txt"));
    act("M_FS_1")->trigger();
    EXPECT_EQ(script.pending(), 0u);
}

// A file named in CP932 bytes dropped from a file manager was looked up by the text its URL
// decodes to as UTF-8, and not found. The URL's bytes name it: the drop opens it, and the next
// 開く starts in its folder, named by its bytes.
TEST_F(MainFormTest, ADroppedFileNamedInCp932BytesOpensAndTheNextOpenStartsInItsFolder) {
    const std::string uta = "\x89\xcc", onsei = "\x89\xb9\x90\xba";  // 歌, 音声
    fs::create_directories(dir_ / uta);
    const fs::path file = dir_ / uta / (onsei + ".res");
    fs::copy_file(resources(), file);
    ScriptedDialogs script(failTest());
    MainForm& form = start();
    QMimeData data;
    const QByteArray bytes = QByteArray::fromStdString(file.native());
    data.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(form.list()->rowCount(), 3);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vakuro 1.63 - 音声.res"));

    script.cancelFile(QStringLiteral("開く"));
    act("M_FS_1")->trigger();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].file.nativeFolder, (dir_ / uta).native());
}

TEST_F(MainFormTest, LayoutViewsAndToolbarDescriptions) {
    MainForm& form = start();
    QWidget* client = form.centralWidget();
    const int listTop = form.list()->y();
    EXPECT_GT(listTop, 0);
    EXPECT_TRUE(form.etchedLine()->isVisible());
    act("M_VS_0")->trigger();  // hide the toolbar
    EXPECT_EQ(form.list()->y(), 0);
    EXPECT_FALSE(form.etchedLine()->isVisible());
    EXPECT_FALSE(act("M_VS_0")->isChecked());
    EXPECT_LT(form.list()->geometry().bottom() + 1, client->height());
    act("M_VS_1")->trigger();  // hide the status bar
    EXPECT_EQ(form.list()->geometry().bottom() + 1, client->height());
    act("M_VS_0")->trigger();
    act("M_VS_1")->trigger();
    EXPECT_EQ(form.list()->y(), listTop);

    const char* keys[] = {"largeicon", "smallicon", "list", "report"};
    for (int mode : {3, 1, 2, 0}) {
        SCOPED_TRACE(mode);
        QTest::mouseClick(form.toolbar()->widgetForAction(act(keys[mode])), Qt::LeftButton);
        EXPECT_EQ(form.viewMode(), mode);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(act(QStringLiteral("M_VS_%1").arg(i + 3).toLatin1())->isChecked(), i == mode);
            EXPECT_EQ(act(keys[i])->isChecked(), i == mode);
        }
        EXPECT_EQ(view() == form.list()->detailsView(), mode == 3);
        QTest::mouseClick(view()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(act(QStringLiteral("M_PS1_%1").arg(i).toLatin1())->isChecked(), i == mode);
        form.popupMenu()->hide();
    }
    act("M_PS1_1")->trigger();
    EXPECT_EQ(form.viewMode(), 1);
    EXPECT_TRUE(act("smallicon")->isChecked());

    QWidget* save = form.toolbar()->widgetForAction(act("save"));
    QTest::mouseMove(save, save->rect().center());
    EXPECT_EQ(form.panel(1)->text(), QStringLiteral("取り出したリソースを保存します"));
    QTest::mouseMove(form.list(), QPoint(50, 50));
    form.ToolTipToStatus(QPoint(form.toolbar()->width() - 1, 1));
    EXPECT_EQ(form.panel(1)->text(), QStringLiteral("ﾚﾃﾞｨ"));
}

// The quit's boxes for a store it cannot write were alike for a read-only file and a link into a
// missing folder; each now carries the file's path and why.
TEST_F(MainFormTest, TheQuitsBoxesForAFailedSaveSayWhy) {
    const fs::path registry = dir_ / "registry.txt";
    SettingsStore(registry).SaveSettingBytes("option", "dir", kept(dir_.path()));
    fs::permissions(registry, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ScriptedDialogs script(failTest());
    start();
    const QString why = QStringLiteral("\n") + q(registry) + QStringLiteral("\nread-only file ") + q(registry) +
                        QStringLiteral(": Permission denied");
    script.answerMessage(Answer::Ok, QStringLiteral("設定を保存できません。") + why)
        .answerMessage(Answer::Ok, QStringLiteral("ﾌｧｲﾙ履歴を保存できません。") + why);
    act("M_FS_4")->trigger();
    EXPECT_EQ(script.shown().size(), 2u);
}

}  // namespace
