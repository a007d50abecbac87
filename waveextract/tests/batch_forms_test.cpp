// The batch search and batch save forms offscreen with real clicks: a search over a tree of WAVE
// data inside real programs lists its finds in the main window, "中断(&S)" ends a long walk, both
// forms refuse to close while they run, and a save run writes the numbered files.
#include "waveextract/batch_forms.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/box_keys.h"
#include "platform/testing/real_dialogs.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "waveextract/finds_list.h"
#include "waveextract/main_form.h"
#include "waveextract/settings_store.h"
#include "waveextract/tests/windows_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace waveextract;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;
using testsupport::readFile;
using testsupport::runTool;
using testsupport::writeFile;
using waveextract::testing::failTest;
using waveextract::testing::keepPicture;
using waveextract::testing::q;

namespace {

class BatchFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SUITE_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        ::setenv("SUITE_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        for (const char* rate : {"8000", "22050"}) {
            const fs::path f = dir_ / (std::string("w") + rate + ".wav");
            const auto r = runTool({"sox", "-n", "-r", rate, "-b", "16", "-c", "1", f.string(), "synth", "0.05", "sine", "440"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            waves_.push_back(readFile(f));
        }
        const std::string carrier = readFile("/bin/true");
        writeFile(dir_ / "tree/prog.exe", carrier + waves_[0] + carrier.substr(0, 100) + waves_[1]);
        writeFile(dir_ / "tree/sub/other.exe", waves_[1] + carrier);
        form_ = std::make_unique<MainForm>(table_, store_, MainFormSeams{});
        form_->resize(640, 480);
        form_->Load({});
    }
    void TearDown() override {
        form_.reset();
        ::unsetenv("SUITE_RUNTIME_DIR");
        ::unsetenv("SUITE_CONFIG_HOME");
    }

    // The finds of `file` in the table and a save form over them, shown, saving into dir_/out.
    std::unique_ptr<BatchSaveForm> saveFormOver(const fs::path& file) {
        ScanWaveData(table_, file.string());
        fs::create_directory(dir_ / "out");
        auto save = std::make_unique<BatchSaveForm>(table_, (dir_ / "out").string(), store_, form_.get());
        save->show();
        return save;
    }

    // The search folders are typed into the forms as they read, so they lie where that reaches them.
    testsupport::TempDir dir_{testsupport::typableTempFolder()};
    std::vector<std::string> waves_;
    FoundTable table_;
    SettingsStore store_{dir_ / "registry.txt"};
    std::unique_ptr<MainForm> form_;
};

}  // namespace

TEST_F(BatchFormsTest, SearchListsTheTreesFindsAndRefusesToCloseMeanwhile) {
    ScriptedDialogs script(failTest());
    BatchSearchForm search(*form_, store_, form_.get());
    search.show();
    EXPECT_EQ(search.Combo1()->count(), 7);
    EXPECT_EQ(search.Combo1()->currentText(), QStringLiteral("*.*"));

    // Refused: an empty and a missing folder.
    search.Text1()->setText(QStringLiteral("  "));
    script.answerMessage(Answer::Ok, QStringLiteral("検索を開始するディレクトリを入力してください。"));
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);
    search.Text1()->setText(q(dir_ / "missing"));
    script.answerMessage(Answer::Ok, QStringLiteral("ディレクトリ名が正しくありません。"));
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);

    search.Text1()->setText(q(dir_ / "tree"));
    search.Combo1()->setEditText(QStringLiteral("*.EXE"));
    search.Check1()->setChecked(true);
    bool stillShown = false;
    QString during;
    QTimer::singleShot(0, &search, [&] {
        during = search.Command2(0)->text();
        keepPicture(&search, "frmallsearch_running.png");
        search.close();  // the frame's close while searching
        search.reject();  // the Cancel key
        stillShown = search.isVisible();
    });
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);
    EXPECT_EQ(during, QStringLiteral("中断(&S)"));
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(search.Command2(0)->text(), QStringLiteral("検索開始(&R)"));
    EXPECT_TRUE(search.Command2(1)->isEnabled());
    EXPECT_EQ(table_.count(), 3);
    EXPECT_EQ(form_->list()->rowCount(), 3);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Vakuro 1.63 - (Directory Search)"));
    EXPECT_EQ(search.lblcnt()->text(), QStringLiteral("リソース検出数: 3"));
    search.close();
    EXPECT_FALSE(search.isVisible());
}

TEST_F(BatchFormsTest, StopEndsALongWalkAtOnce) {
    for (int i = 0; i < 200; ++i) writeFile(dir_ / "many" / ("d" + std::to_string(i)) / "x.txt", "nothing");
    writeFile(dir_ / "many/first.exe", waves_[0]);
    BatchSearchForm search(*form_, store_, form_.get());
    search.show();
    search.Text1()->setText(q(dir_ / "many"));
    search.Check1()->setChecked(true);
    QTimer::singleShot(0, &search, [&] { QTest::mouseClick(search.Command2(0), Qt::LeftButton); });
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);
    EXPECT_EQ(search.runState(), BatchSearch::Idle);
    EXPECT_LE(table_.count(), 1);  // the finds so far
    EXPECT_EQ(form_->list()->rowCount(), table_.count());
}

TEST_F(BatchFormsTest, SaveWritesNumberedFilesAndRefusesToCloseMeanwhile) {
    ScriptedDialogs script(failTest());
    const auto form = saveFormOver(dir_ / "tree/prog.exe");
    ASSERT_EQ(table_.count(), 2);
    BatchSaveForm& save = *form;
    EXPECT_EQ(save.lblsample()->text(), q(dir_ / "out/samp0000.WAV"));
    save.Text1(1)->setText(QStringLiteral("snd"));
    save.Text1(2)->setText(QStringLiteral("12345"));
    EXPECT_EQ(save.lblsample()->text(), q(dir_ / "out/snd2345.WAV"));
    save.Text1(2)->setText(QStringLiteral("x"));
    script.answerMessage(Answer::Ok, QStringLiteral("シーケンス開始番号"));
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);

    save.Text1(2)->setText(QStringLiteral(" 7 "));
    bool stillShown = false;
    QString during;
    QTimer::singleShot(0, &save, [&] {
        during = save.Command2(0)->text();
        keepPicture(&save, "frmallsave_running.png");
        save.close();
        save.reject();
        stillShown = save.isVisible();
    });
    script.answerMessage(Answer::Ok, QStringLiteral("一括保存が終了しました"));
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);
    EXPECT_EQ(during, QStringLiteral("中断(&S)"));
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(save.Text1(2)->text(), QStringLiteral("7"));
    EXPECT_EQ(readFile(dir_ / "out/snd0007.WAV"), waves_[0]);
    EXPECT_EQ(readFile(dir_ / "out/snd0008.WAV"), waves_[1]);
    EXPECT_EQ(save.ProgressBar1()->value(), 0);
    EXPECT_EQ(save.Command2(0)->text(), QStringLiteral("一括保存(&R)"));
    save.close();
    EXPECT_FALSE(save.isVisible());
}

// A start folder named in CP932 bytes reached the batch forms as its text, which names no
// folder: the search refused it and the save could not write there. Both forms keep the bytes.
TEST_F(BatchFormsTest, BothFormsReachAStartFolderNamedInCp932Bytes) {
    const fs::path song = dir_ / "\x89\xcc";  // 歌
    fs::create_directories(song);
    fs::copy(dir_ / "tree", song, fs::copy_options::recursive);
    form_->setStartFolder(song.string());
    ScriptedDialogs script(failTest());
    BatchSearchForm search(*form_, store_, form_.get());
    search.show();
    EXPECT_EQ(search.Text1()->text(), q(dir_.path()) + QStringLiteral("/歌"));
    search.Check1()->setChecked(true);
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);
    EXPECT_EQ(table_.count(), 3);
    search.close();

    ScanWaveData(table_, (song / "prog.exe").string());
    BatchSaveForm save(table_, song.string(), store_, form_.get());
    save.show();
    EXPECT_EQ(save.Text1(0)->text(), q(dir_.path()) + QStringLiteral("/歌"));
    script.answerMessage(Answer::Ok, QStringLiteral("一括保存が終了しました"));
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);
    EXPECT_EQ(readFile(song / "samp0000.WAV"), waves_[0]);
}

// The search's progress line, the save's 生成ファイル名例 during and after a run and its
// question about a name already there showed a folder named in CP932 by its bytes ("…/��/…"):
// each reads as the boxes show it.
TEST_F(BatchFormsTest, TheRunsShowPathsNamedInCp932AsTheyRead) {
    const fs::path song = dir_ / "t4" / "\x89\xcc";  // 歌
    const fs::path deep = song / "\xff\xfe" / "\x90\x5b.exe";  // 深.exe in a folder named ff fe
    writeFile(deep, waves_[0] + waves_[1]);
    const QString songShown = q(dir_ / "t4") + QStringLiteral("/歌");
    ScriptedDialogs script(failTest());
    BatchSearchForm search(*form_, store_, form_.get());
    search.show();
    search.Text1()->setText(songShown);
    search.Check1()->setChecked(true);
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);
    ASSERT_EQ(table_.count(), 2);
    EXPECT_EQ(search.lbldir()->text(),
              songShown + QLatin1Char('/') + QString::fromStdString(platform::text::nameForDisplay("\xff\xfe")) + QStringLiteral("/深.exe"));
    search.close();

    writeFile(song / "samp0000.WAV", "there before");
    BatchSaveForm save(table_, song.string(), store_, form_.get());
    save.show();
    EXPECT_EQ(save.lblsample()->text(), songShown + QStringLiteral("/samp0000.WAV"));
    QString during;
    script.answerMessage(Answer::No, QStringLiteral("同一ファイル名がありました。\n") + songShown + QStringLiteral("/samp0000.WAVファイルに"))
        .whileShown([&] { during = save.lblsample()->text(); })
        .answerMessage(Answer::Ok, QStringLiteral("一括保存が終了しました"));
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(during, songShown + QStringLiteral("/samp0000.WAV"));
    EXPECT_EQ(save.lblsample()->text(), songShown + QStringLiteral("/samp0002.WAV"));
    EXPECT_EQ(readFile(song / "samp0002.WAV"), waves_[1]);
}

// The question about a name already there had はい as its default, so a stray Return replaced
// the file. Return answers いいえ: the file stays and the find takes the next number.
TEST_F(BatchFormsTest, ReturnOnTheSameNameQuestionKeepsTheFileThere) {
    ScriptedDialogs script(failTest());
    testsupport::RealDialogs boxes(script, testsupport::RealDialogs::kMessages);
    ScanWaveData(table_, (dir_ / "w8000.wav").string());
    ASSERT_EQ(table_.count(), 1);
    writeFile(dir_ / "out/samp0000.WAV", "there before");
    BatchSaveForm save(table_, (dir_ / "out").string(), store_, form_.get());
    save.show();
    testsupport::BoxKeys returns(Qt::Key_Return, 2);
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);
    ASSERT_EQ(returns.texts().size(), 2);
    EXPECT_TRUE(returns.texts()[0].startsWith(QStringLiteral("同一ファイル名がありました。")));
    EXPECT_EQ(returns.texts()[1], QStringLiteral("一括保存が終了しました"));
    EXPECT_EQ(readFile(dir_ / "out/samp0000.WAV"), "there before");
    EXPECT_EQ(readFile(dir_ / "out/samp0001.WAV"), waves_[0]);
}

// Past 32,767 finds the search listed the first ones and dropped the rest, another file's find
// among them, without a word.
TEST_F(BatchFormsTest, SearchSaysSoWhenFindsPassTheTable) {
    const std::string header("RIFF\x1a\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0", 34);
    std::string many;
    for (int i = 0; i < 33000; ++i) many += header;
    writeFile(dir_ / "full/many.bin", many);
    writeFile(dir_ / "full/other.wav", waves_[0]);
    ScriptedDialogs script(failTest());
    BatchSearchForm search(*form_, store_, form_.get());
    search.show();
    search.Text1()->setText(q(dir_ / "full"));
    script.answerMessage(Answer::Ok, QStringLiteral("32767"));
    QTest::mouseClick(search.Command2(0), Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Information);
    EXPECT_EQ(form_->list()->rowCount(), FoundTable::kMaxEntries);
}

// 中断 during a save ended the run without "一括保存が終了しました" and left the bar half full.
TEST_F(BatchFormsTest, SaveStoppedMidwayEndsWithTheEndMessageAndAnEmptyBar) {
    ScriptedDialogs script(failTest());
    const auto form = saveFormOver(dir_ / "tree/prog.exe");
    ASSERT_EQ(table_.count(), 2);
    BatchSaveForm& save = *form;
    int barAtTheMessage = -1;
    QTimer::singleShot(0, &save, [&] { QTest::mouseClick(save.Command2(0), Qt::LeftButton); });  // 中断(&S)
    script.answerMessage(Answer::Ok, QStringLiteral("一括保存が終了しました")).whileShown([&] {
        barAtTheMessage = save.ProgressBar1()->value();
    });
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0u) << "no end message";
    EXPECT_EQ(barAtTheMessage, 100);
    EXPECT_EQ(save.ProgressBar1()->value(), 0);
    EXPECT_TRUE(fs::exists(dir_ / "out/samp0000.WAV"));
    EXPECT_FALSE(fs::exists(dir_ / "out/samp0001.WAV"));
    EXPECT_EQ(save.Command2(0)->text(), QStringLiteral("一括保存(&R)"));
}

// A find whose header claimed 3 MiB more than its file holds was saved with all of it as
// zeros, without a word: each such find is asked about; No saves what the file holds.
TEST_F(BatchFormsTest, SaveAsksBeforeWritingALargePadding) {
    std::string claims = waves_[0];
    const std::uint32_t riff = static_cast<std::uint32_t>(claims.size()) + (3u << 20) - 8;
    std::memcpy(claims.data() + 4, &riff, 4);
    writeFile(dir_ / "claims.bin", claims + waves_[1] + claims);  // the last find is the cut one
    ScriptedDialogs script(failTest());
    const auto form = saveFormOver(dir_ / "claims.bin");
    ASSERT_EQ(table_.count(), 3);
    BatchSaveForm& save = *form;
    script.answerMessage(Answer::Yes, QStringLiteral("0 で埋めて保存しますか"))
        .answerMessage(Answer::No, QStringLiteral("0 で埋めて保存しますか"))
        .answerMessage(Answer::Ok, QStringLiteral("一括保存が終了しました"));
    QTest::mouseClick(save.Command2(0), Qt::LeftButton);
    ASSERT_EQ(script.pending(), 0u);
    EXPECT_EQ(fs::file_size(dir_ / "out/samp0000.WAV"), claims.size() + (3u << 20)) << "Yes: zeros to the declared size";
    EXPECT_EQ(readFile(dir_ / "out/samp0001.WAV"), waves_[1]);
    EXPECT_EQ(fs::file_size(dir_ / "out/samp0002.WAV"), claims.size()) << "No: what the file holds";
}

// Return on the padding question answered はい, so Return held down over a folder of such finds
// wrote each one at its declared size. Return answers いいえ: each holds what its file holds.
TEST_F(BatchFormsTest, ReturnOnEachPaddingQuestionSavesWhatTheFilesHold) {
    std::string claims = waves_[0];
    const std::uint32_t riff = static_cast<std::uint32_t>(claims.size()) + (3u << 20) - 8;
    std::memcpy(claims.data() + 4, &riff, 4);
    writeFile(dir_ / "claims.bin", claims + claims);  // the first find runs into the second
    ScriptedDialogs script(failTest());
    testsupport::RealDialogs boxes(script, testsupport::RealDialogs::kMessages);
    const auto form = saveFormOver(dir_ / "claims.bin");
    ASSERT_EQ(table_.count(), 2);
    testsupport::BoxKeys returns(Qt::Key_Return, 3);
    QTest::mouseClick(form->Command2(0), Qt::LeftButton);
    ASSERT_EQ(returns.texts().size(), 3);
    EXPECT_TRUE(returns.texts()[0].contains(QStringLiteral("0 で埋めて保存しますか")));
    EXPECT_TRUE(returns.texts()[1].contains(QStringLiteral("0 で埋めて保存しますか")));
    EXPECT_EQ(returns.texts()[2], QStringLiteral("一括保存が終了しました"));
    EXPECT_EQ(fs::file_size(dir_ / "out/samp0000.WAV"), 2 * claims.size());
    EXPECT_EQ(fs::file_size(dir_ / "out/samp0001.WAV"), claims.size());
}

TEST_F(BatchFormsTest, MenuCommandsOpenTheForms) {
    // The program wires F11 and F12; here the seams stand for it.
    MainFormSeams seams;
    int searches = 0;
    seams.batchSearch = [&] { ++searches; };
    seams.batchSave = [] {};
    MainForm main(table_, store_, seams);
    main.Load({});
    EXPECT_TRUE(main.command(QStringLiteral("M_TS_0"))->isEnabled());
    EXPECT_EQ(main.command(QStringLiteral("M_TS_0"))->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(main.command(QStringLiteral("M_TS_1"))->shortcut(), QKeySequence(Qt::Key_F12));
    main.command(QStringLiteral("M_TS_0"))->trigger();
    EXPECT_EQ(searches, 1);
}
