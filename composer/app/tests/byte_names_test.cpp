// Song parts and projects whose names on disk are CP932 bytes (written by Windows programs or
// copied from an old disk): the open dialogs pick them by their bytes, and the recent-file list,
// the project file and qor.ini lead back to the same files.
#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/qor_doc.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"
#include "platform/ui/control_ids.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <cstdlib>

namespace qor::testing {
namespace {

QString shown(const fs::path& path) { return QString::fromStdString(platform::text::pathForDisplay(path.native())); }

class QorByteNames : public AppTest {
protected:
    // 歌/テスト.QOR, both names in CP932 bytes, holding three notes.
    QorByteNames() {
        fs::create_directories(folder.path() / kFolder);
        song = writeSong(std::string(kFolder) + "/" + kSongName);
    }

    // The song part open in a window of its own with its three notes.
    void expectSongOpen() {
        CQorDoc* doc = app->FindOpenDocument(song);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetPathName().native(), song.native());
        ASSERT_EQ(doc->GetLineCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const NoteSet notes = doc->GetLine(i).notes;
            const int bit = 60 + i - kLowestNote;
            EXPECT_EQ(notes.count, 1);
            EXPECT_TRUE(notes.bits[bit / 16] & (1u << (bit % 16))) << "line " << i;
        }
        EXPECT_EQ(childTitles(), (std::vector<QString>{shown(song)}));
    }

    static constexpr const char* kFolder = "\x89\xCC";                        // 歌
    static constexpr const char* kSongName = "\x83\x65\x83\x58\x83\x67.QOR";  // テスト.QOR
    fs::path song;
};

TEST_F(QorByteNames, ASongPartNamedInCp932OpensFromFileOpenAndAgainFromTheRecentList) {
    start();
    dialogs.answerFileBytes(song.native());
    clickMenuItem(cmd::kFileOpen);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].file.nameBytes);
    expectSongOpen();
    EXPECT_EQ(shown(song), PathText(folder.path() / "歌" / "テスト.QOR"));
    EXPECT_EQ(frame().windowTitle(), QStringLiteral("キルネ - ") + shown(song));
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{song}));

    // qor.ini holds the path in CP932, which here are the bytes on disk.
    app.reset();
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File1", ""), song.native());
    start();
    EXPECT_EQ(frame().Commands().action(cmd::kFileMru1)->text(), QStringLiteral("&1 ") + shown(song));
    EXPECT_TRUE(frame().Commands().execute(cmd::kFileMru1));
    expectSongOpen();
}

TEST_F(QorByteNames, TheRealOpenDialogListsTheCp932NamesAndItsKeysOpenTheSong) {
    start();
    struct RealDialogs {
        RealDialogs() : scripted(platform::ui::installDialogs(nullptr)) { ::unsetenv("SUITE_NO_REAL_DIALOGS"); }
        ~RealDialogs() {
            ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1);
            platform::ui::installDialogs(scripted);
        }
        platform::ui::DialogService* scripted;
    } real;
    QStringList inFolder;
    // From the current folder (the temp folder): End reaches 歌, the last folder, Return enters
    // it; End reaches the song there and Return opens it.
    clickMenuItem(cmd::kFileOpen, [&](QDialog& dialog) {
        auto* entries = dialog.findChild<QListView*>(QStringLiteral("entryList"));
        if (!entries) {
            dialog.reject();
            FAIL() << "not the dialog that lists names by their bytes";
        }
        QTest::keyClick(entries, Qt::Key_End);
        QTest::keyClick(entries, Qt::Key_Return);
        for (int i = 0; i < entries->model()->rowCount(); ++i) inFolder << entries->model()->index(i, 0).data().toString();
        QTest::keyClick(entries, Qt::Key_End);
        QTest::keyClick(entries, Qt::Key_Return);
        if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_EQ(inFolder, (QStringList{QStringLiteral(".."), QStringLiteral("テスト.QOR")}));
    expectSongOpen();
}

TEST_F(QorByteNames, AProjectNamedInCp932OpensItsMembersAndWindowsAndARestartReopensIt) {
    const fs::path prj = folder.path() / kFolder / "\x89\xCC.PRJ";  // 歌.PRJ
    ProjectData data;
    data.members[0] = song.native();
    data.entries[0] = {song.native(), 0};
    data.title = "ABC";
    auto image = EncodeProject(data);
    ASSERT_TRUE(image);
    ASSERT_TRUE(platform::files::writeFileAtomic(prj, *image));

    start();
    dialogs.answerFileBytes(prj.native(), -1, QStringLiteral("プロジェクトを開く"));
    clickMenuItem(cmd::kProjectOpen);
    EXPECT_TRUE(dialogs.shown().back().file.nameBytes);
    ASSERT_TRUE(app->IsProjectOpen());
    expectSongOpen();
    EXPECT_EQ(app->GetMemberPath(0).native(), song.native());
    EXPECT_TRUE(frame().windowTitle().startsWith(QStringLiteral("キルネ - 歌.PRJ <ABC>"))) << frame().windowTitle().toStdString();

    // Leaving records the open window and names the project in qor.ini, both in CP932.
    frame().close();
    app.reset();
    EXPECT_EQ(platform::profile::readProfileString(iniPath, kProjectSection, kProjectFileKey, ""), prj.native());
    auto written = platform::files::readWholeFile(prj, kProjectFileSize + 1);
    ASSERT_TRUE(written);
    auto reread = DecodeProject(*written);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->entries[0].path, song.native());
    EXPECT_EQ(reread->members[0], song.native());

    start();
    EXPECT_TRUE(app->IsProjectOpen());
    expectSongOpen();
}

TEST_F(QorByteNames, AMemberBrowsedInTheProjectDialogIsTheSongNamedInCp932) {
    start();
    makeProject({});
    dialogs.answerFileBytes(song.native(), -1, QStringLiteral("メンバーファイル"));
    clickMenuItem(cmd::kProjectEdit, [&](QDialog& dialog) {
        clickControl(&dialog, 243);
        EXPECT_EQ(platform::ui::findControl<QLineEdit>(&dialog, 403)->text(), shown(song));
        clickControl(&dialog, 1);
    });
    EXPECT_TRUE(dialogs.shown().back().file.nameBytes);
    EXPECT_EQ(app->GetMemberPath(3).native(), song.native());
    app->Project().OpenMemberFile(3);
    expectSongOpen();
}

}  // namespace
}  // namespace qor::testing
