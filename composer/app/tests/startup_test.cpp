// Start-up: the command line opens song parts in windows titled with their full path, -t opens
// nothing, dropped files open, the recent-file list, the questions before the program ends,
// and a second start that hands its song part to the running instance.
#include "composer/app/child_frame.h"
#include "composer/app/recent_file_list.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/qor_doc.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/shell/help_window.h"
#include "platform/testing/build_paths.h"

#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace qor::testing {
namespace {

using platform::ui::Answer;

class QorStartup : public AppTest {
protected:
    // A file as a file manager hands it over: its path's bytes percent-encoded, whatever they are.
    static QUrl droppedUrl(const fs::path& file) {
        return QUrl::fromEncoded("file://" + QByteArray::fromStdString(file.native()).toPercentEncoding("/"));
    }
    // Starts the program itself from the temp folder, as a second start would.
    void startSecond(QProcess& second, const QStringList& arguments) {
        // Only the hand-over is checked here, not the leaks of a program that ends at once.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        second.setProcessEnvironment(env);
        // Entered by its bytes: a working folder given as text cannot name a folder in other bytes.
        second.setChildProcessModifier([where = folder.path().native()] {
            if (::chdir(where.c_str()) != 0) ::_exit(127);
        });
        second.start(QString::fromStdString(testsupport::builtProgram("qor")), arguments);
        ASSERT_TRUE(second.waitForStarted(10000));
    }
    static void endSecond(QProcess& second) {
        if (second.state() == QProcess::NotRunning) return;
        second.kill();
        second.waitForFinished();
    }
};

TEST_F(QorStartup, ACommandLineSongOpensInOneWindowTitledWithItsFullPath) {
    const fs::path song = writeSong("song.QOR");
    start({"song.QOR"});
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(song)}));
    EXPECT_EQ(frame().windowTitle(), QStringLiteral("キルネ - ") + PathText(song));
    EXPECT_EQ(app->GetStartMode(), 0);
    // Opened after start-up's project step: it enters the recent-file list.
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{song}));
    EXPECT_TRUE(frame().isMaximized());
}

TEST_F(QorStartup, SwitchesOpenNothing) {
    writeSong("song.qor");
    for (const char* sw : {"-t", "/T", "-e", "/E"}) {
        SCOPED_TRACE(sw);
        start({sw, "song.qor"});
        EXPECT_TRUE(childTitles().empty());
        EXPECT_EQ(app->GetStartMode(), (sw[1] == 't' || sw[1] == 'T') ? 1 : 0);
        app.reset();
    }
}

TEST_F(QorStartup, ASongUnderAnAbsolutePathIsNotTakenForTheSwitch) {
    const fs::path t = folder.path() / "t";
    fs::create_directories(t);
    const fs::path song = writeSong("t/tune.qor");
    start({song.string()});
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(song)}));
    EXPECT_EQ(app->GetStartMode(), 0);
}

TEST_F(QorStartup, AFileThatCannotBeReadIsReportedAndStartUpGoesOn) {
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイルがありません。"));
    start({"missing.qor"});
    EXPECT_TRUE(childTitles().empty());
    EXPECT_TRUE(app->RecentFiles().Entries().empty());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("キルネ"));
}

TEST_F(QorStartup, DroppedFilesOpenAndTheSameFileOnlyOnce) {
    const fs::path a = writeSong("a.qor");
    const fs::path b = writeSong("b.qor");
    start();
    QMimeData data;
    // Named by their bytes: a test folder named in bytes that are no UTF-8 read as other names
    // in text, and nothing opened.
    data.setUrls({droppedUrl(a), droppedUrl(b), droppedUrl(folder.path() / "." / "a.qor")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &drop);
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(a), PathText(b)}));
    // The same file under another spelling is the window already open, now active.
    ASSERT_NE(frame().ActiveScoreChild(), nullptr);
    EXPECT_EQ(frame().ActiveScoreChild()->windowTitle(), PathText(a));
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{b, a}));
}

// A song named in CP932 bytes dropped from a file manager was looked up by the text its URL
// decodes to as UTF-8, and not found. The URL's bytes name it.
TEST_F(QorStartup, ADroppedSongNamedInCp932BytesOpens) {
    fs::create_directories(folder.path() / "\x89\xcc");
    const fs::path song = writeSong("\x89\xcc/\x89\xb9\x90\xba.qor");  // 歌/音声.qor
    start();
    QMimeData data;
    data.setUrls({droppedUrl(song)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &drop);
    EXPECT_EQ(childTitles(), (std::vector<QString>{QString::fromStdString(folder.shown("歌/音声.qor"))}));
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{song}));
}

TEST_F(QorStartup, NamesOfAnotherLetterCaseAreOtherFiles) {
    const fs::path lower = writeSong("x.qor");
    const fs::path upper = writeSong("X.qor");
    start({"x.qor", "X.qor"});
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(lower), PathText(upper)}));
    EXPECT_EQ(app->FindOpenDocument(upper), &docs().FrameOf(*app->FindOpenDocument(upper))->GetDocument());
    EXPECT_NE(app->FindOpenDocument(lower), app->FindOpenDocument(upper));
    // A new song part has no path and is never found.
    ASSERT_TRUE(newSong());
    EXPECT_EQ(app->FindOpenDocument(""), nullptr);
    EXPECT_EQ(app->FindOpenDocument(folder.path() / "NONAME1"), nullptr);
}

TEST_F(QorStartup, RecentFilesPersistAndAMissingOneLeavesTheList) {
    const fs::path a = writeSong("a.qor");
    const fs::path b = writeSong("b.qor");
    start({"a.qor", "b.qor"});
    app.reset();
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File1", ""), folder.stored("b.qor"));
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File2", ""), folder.stored("a.qor"));

    fs::remove(b);
    start();
    EXPECT_EQ(frame().Commands().action(cmd::kFileMru1)->text(),
              QStringLiteral("&1 ") + QString::fromStdString(AbbreviatedPath(PathText(b).toStdString())));
    EXPECT_TRUE(enabled(cmd::kFileMru1 + 1));
    EXPECT_FALSE(enabled(cmd::kFileMru1 + 2));
    EXPECT_TRUE(frame().Commands().execute(cmd::kFileMru1 + 1));
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(a)}));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイルがありません。"));
    frame().Commands().execute(cmd::kFileMru1 + 1);  // b, now second
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{a}));
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File2", "gone"), "gone");
}

TEST_F(QorStartup, EndingAsksAboutModifiedSongParts) {
    const fs::path a = writeSong("a.qor");
    start({"a.qor"});
    CQorDoc* doc = app->FindOpenDocument(a);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(true);
    CQorDoc* fresh = newSong();
    ASSERT_TRUE(fresh);
    fresh->SetModifiedFlag(true);

    // Cancel keeps everything.
    dialogs.answerMessage(Answer::Cancel, QStringLiteral("は変更されています。\n内容を保存しますか？"));
    EXPECT_FALSE(frame().close());
    EXPECT_EQ(docs().Documents().size(), 2u);

    // Yes to the new one, then no name: the program goes on and the song stays.
    dialogs.answerMessage(Answer::Yes, QStringLiteral("は変更されています。"));
    dialogs.answerMessage(Answer::Yes, QStringLiteral("NONAME1は新規作成です。内容を保存しますか？"));
    dialogs.cancelFile(QStringLiteral("名前を付けて保存"));
    EXPECT_FALSE(frame().close());
    ASSERT_EQ(docs().Documents().size(), 1u);
    EXPECT_EQ(docs().Documents()[0], fresh);

    // A name: saved, entered in the recent list, and the program ends.
    dialogs.answerMessage(Answer::Yes, QStringLiteral("新規作成です"));
    dialogs.answerFileBytes((folder.path() / "NONAME1.QOR").native());
    EXPECT_TRUE(frame().close());
    EXPECT_TRUE(fs::exists(folder.path() / "NONAME1.QOR"));
    EXPECT_TRUE(ReadSongFile(a));
    EXPECT_EQ(app->RecentFiles().Entries().front(), folder.path() / "NONAME1.QOR");
}

TEST_F(QorStartup, StartUpRegistersTheSongFileTypeWithTheDesktop) {
    options.registerFileType = true;
    start();
    const fs::path data = folder.path() / "data";
    const fs::path entry = data / "applications" / "qor.desktop";
    auto text = platform::files::readWholeFile(entry);
    ASSERT_TRUE(text) << entry;
    const std::string desktop(text->begin(), text->end());
    EXPECT_NE(desktop.find("MimeType=application/x-qor-song;"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find(" %f"), std::string::npos) << desktop;  // the file as its own argument
    auto mime = platform::files::readWholeFile(data / "mime" / "packages" / "qor.xml");
    ASSERT_TRUE(mime);
    EXPECT_NE(std::string(mime->begin(), mime->end()).find("*.qor"), std::string::npos);

    // A later start leaves an entry that is still right alone.
    const auto written = fs::last_write_time(entry);
    app.reset();
    start();
    EXPECT_EQ(fs::last_write_time(entry), written);
}

TEST_F(QorStartup, HelpShowsOurOwnPages) {
    start();
    frame().Commands().execute(cmd::kHelp);
    ASSERT_TRUE(app->HelpWindowIfOpen());
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("index"));
    frame().Commands().execute(cmd::kChordHelp);
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("chord"));
    // Context help waits for a click; the empty client area has no page of its own: the topics.
    frame().Commands().execute(cmd::kContextHelp);
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("chord"));
    QTest::mouseClick(frame().MdiArea().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("index"));
}

TEST_F(QorStartup, ASecondStartHandsItsSongToTheRunningInstance) {
    const fs::path song = writeSong("handed.QOR");
    start();
    ASSERT_TRUE(app->ListenForHandOver());
    QProcess second;
    startSecond(second, {QStringLiteral("handed.QOR")});
    EXPECT_TRUE(pumpUntil([&] { return second.state() == QProcess::NotRunning && !childTitles().empty(); }, 20000));
    endSecond(second);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(song)}));
}

// The first start listened only once its start-up was over: a second start while the first still
// showed a message box about a missing song found nobody and became a second composer.
TEST_F(QorStartup, ASecondStartWhileTheFirstStartsUpHandsItsSongOver) {
    const fs::path song = writeSong("handed.QOR");
    QProcess second;
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイルがありません。")).whileShown([&] {
        startSecond(second, {QStringLiteral("handed.QOR")});
        pumpUntil([&] { return second.state() == QProcess::NotRunning; }, 20000);
    });
    app = std::make_unique<CQorApp>(options);
    EXPECT_EQ(app->Start(ParseCommandLine(std::vector<std::string>{"missing.QOR"}, folder.path())),
              CQorApp::StartResult::Running);
    endSecond(second);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << "the second start ended after handing its song over";
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(song)})) << "opened once start-up was over";

    // A later start without a song only brings this one to the front.
    QProcess third;
    startSecond(third, {});
    EXPECT_TRUE(pumpUntil([&] { return third.state() == QProcess::NotRunning; }, 20000));
    endSecond(third);
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(childTitles().size(), 1u);
}

// An instance that could not listen ran on alone, so two could edit the same files.
TEST_F(QorStartup, AStartThatCannotListenSaysWhyAndDoesNotStart) {
    fs::permissions(folder.path() / "runtime", fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
    dialogs.answerMessage(Answer::Ok, QStringLiteral("起動できません。"));
    app = std::make_unique<CQorApp>(options);
    EXPECT_EQ(app->Start(ParseCommandLine(std::vector<std::string>{}, folder.path())), CQorApp::StartResult::Refused);
    EXPECT_EQ(app->MainFrame(), nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].message.text.contains(QStringLiteral("other users"))) << dialogs.shown()[0].message.text.toStdString();
    EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("キルネ"));
}

}  // namespace
}  // namespace qor::testing
