// Song parts and projects whose names on disk are CP932 bytes (written by Windows programs or
// copied from an old disk): the open dialogs pick them by their bytes, and the recent-file list,
// the project file and qor.ini lead back to the same files.
#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "composer/app/recent_file_list.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/file_names.h"
#include "composer/document/qor_doc.h"
#include "composer/document/song_file.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/byte_dialog_keys.h"
#include "platform/testing/real_dialogs.h"
#include "platform/testing/real_program.h"
#include "platform/text/cp932.h"
#include "platform/ui/control_ids.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <csignal>
#include <set>
#include <cstdlib>

namespace qor::testing {
namespace {

// A recent-file menu item: its number and the path as the menu abbreviates it.
QString recentItem(int number, const fs::path& path) {
    return QStringLiteral("&%1 ").arg(number) + QString::fromStdString(AbbreviatedPath(platform::text::pathForDisplay(path.native())));
}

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
        EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(song)}));
    }

    // Writes the project file, starts the program and opens the project as a user does.
    void startWithProject(const fs::path& prj, const ProjectData& data) {
        auto image = EncodeProject(data);
        ASSERT_TRUE(image);
        ASSERT_TRUE(platform::files::writeFileAtomic(prj, *image));
        start();
        dialogs.answerFileBytes(prj.native(), -1, QStringLiteral("プロジェクトを開く"));
        clickMenuItem(cmd::kProjectOpen);
        ASSERT_TRUE(app->IsProjectOpen());
    }

    // The song as qor's files keep it: its names are CP932 bytes already, the temp folder's not.
    std::string storedSong() const { return folder.stored(std::string(kFolder) + "/" + kSongName); }

    static constexpr const char* kFolder = "\x89\xCC";                        // 歌
    static constexpr const char* kSongName = "\x83\x65\x83\x58\x83\x67.QOR";  // テスト.QOR
    fs::path song;
};

TEST_F(QorByteNames, ASongPartNamedInCp932OpensFromFileOpenAndAgainFromTheRecentList) {
    start();
    dialogs.answerFileBytes(song.native());
    clickMenuItem(cmd::kFileOpen);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    expectSongOpen();
    EXPECT_EQ(PathText(song), PathText(folder.path() / "歌" / "テスト.QOR"));
    EXPECT_EQ(frame().windowTitle(), QStringLiteral("キルネ - ") + PathText(song));
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{song}));

    // qor.ini holds the path in CP932: the song's own names as their bytes on disk stand.
    app.reset();
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File1", ""), storedSong());
    start();
    EXPECT_EQ(frame().Commands().action(cmd::kFileMru1)->text(), recentItem(1, song));
    EXPECT_TRUE(frame().Commands().execute(cmd::kFileMru1));
    expectSongOpen();
}

// The recent list wrote a name whose bytes are neither UTF-8 nor CP932 (ff fe) into qor.ini but
// skipped it when reading: after a restart the menu lacked it, and the next save dropped it.
TEST_F(QorByteNames, ASongNamedInBytesNoCodeReadsStaysInTheRecentListAfterARestart) {
    const fs::path oddBytes = writeSong("\xFF\xFE.QOR");
    const fs::path utf8 = writeSong("曲.QOR");
    start();
    for (const fs::path& path : {oddBytes, utf8}) {
        dialogs.answerFileBytes(path.native());
        clickMenuItem(cmd::kFileOpen);
    }
    EXPECT_EQ(app->RecentFiles().Entries(), (std::vector<fs::path>{utf8, oddBytes}));
    frame().close();
    app.reset();

    start();
    EXPECT_EQ(frame().Commands().action(cmd::kFileMru1)->text(), recentItem(1, utf8));
    EXPECT_EQ(frame().Commands().action(cmd::kFileMru1 + 1)->text(), recentItem(2, oddBytes));
    EXPECT_TRUE(frame().Commands().execute(cmd::kFileMru1 + 1));
    song = oddBytes;
    expectSongOpen();
    app.reset();
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File1", ""), folder.stored("\xFF\xFE.QOR"));
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File2", ""), *StoredPath(utf8));
}

// The steps with the program itself: a song named ff fe opened, then another; after the
// second start the first was gone from qor.ini.
TEST(QorRecentFiles, TheProgramStartedAgainKeepsASongNamedInBytesNoCodeReads) {
    testsupport::TempDir dir;
    const fs::path songs = dir / "songs", ini = dir / "config" / "qor" / "qor.ini";
    for (const fs::path& folder : {songs, dir / "data", ini.parent_path()}) fs::create_directories(folder);
    SongSettings settings = DefaultSongSettings();
    std::vector<LineRecord> lines(2);
    for (LineRecord& l : lines) InitLine(l, settings);
    const fs::path oddBytes = songs / "\xFF\xFE.QOR", utf8 = songs / "曲.QOR";
    for (const fs::path& song : {oddBytes, utf8}) ASSERT_TRUE(WriteSongFile(song, settings, lines));
    const auto recent = [&](const char* key) { return platform::profile::readProfileString(ini, "Recent File List", key, ""); };
    const testsupport::RealProgram::Environment environment = {
        {QStringLiteral("XDG_DATA_HOME"), dir / "data"},
        {QStringLiteral("SUITE_MIDI_CAPTURE"), dir / "capture.mid"},
        {QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")},
        {QStringLiteral("SUITE_AUDIO_IN"), QStringLiteral("null")},
    };
    for (const fs::path& song : {oddBytes, utf8}) {
        SCOPED_TRACE(platform::text::pathForDisplay(song.native()));
        const std::string before = recent("File1");
        testsupport::RealProgram program("qor", dir.path(), testsupport::RealProgram::ByteArguments({song.native()}), environment);
        ASSERT_EQ(program.waitForChange([&] { return recent("File1"); }, before), StoredPath(song)) << program.errors();
        program.signal(SIGTERM);
        ASSERT_TRUE(program.endedWell()) << program.errors();
    }
    EXPECT_EQ(recent("File1"), StoredPath(utf8).value_or("?"));
    EXPECT_EQ(recent("File2"), dir.stored("songs/\xFF\xFE.QOR"));
}

// qor kept in a folder named in CP932 (歌 89 cc) took its own path from Qt as text, which names
// no file there, and left the desktop without a word. It takes its path by its bytes, which a
// desktop entry cannot carry: none is written, and it says why.
TEST(QorDesktopEntry, AProgramInAFolderNamedInCp932RegistersNoOtherPathAndSaysWhy) {
    testsupport::TempDir dir;
    const fs::path program = dir / "\x89\xcc" / "qor";
    const fs::path entry = dir / "data" / "applications" / "qor.desktop";
    fs::create_directories(program.parent_path());
    fs::create_directories(dir / "data");
    // A link of the built program where the test folder is on its disk, else a copy.
    std::error_code linked;
    fs::create_hard_link(testsupport::builtProgram("qor"), program, linked);
    if (linked) fs::copy_file(testsupport::builtProgram("qor"), program);
    const testsupport::RealProgram::Environment environment = {
        {QStringLiteral("XDG_DATA_HOME"), dir / "data"},
        {QStringLiteral("SUITE_DATA_DIR"), testsupport::buildDir() / "share"},
        {QStringLiteral("SUITE_MIDI_CAPTURE"), dir / "capture.mid"},
        {QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")},
        {QStringLiteral("SUITE_AUDIO_IN"), QStringLiteral("null")},
    };
    testsupport::RealProgram qor(program.native(), dir.path(), QStringList{}, environment);
    ASSERT_TRUE(qor.waitUntil([&] { return fs::exists(entry) || qor.errors().find("qor: ") != std::string::npos; }))
        << qor.errors();
    EXPECT_FALSE(fs::exists(entry)) << testsupport::readFile(entry);
    EXPECT_NE(qor.errors().find("qor: not registered with the desktop: a value is not UTF-8"), std::string::npos)
        << qor.errors();
    qor.signal(SIGTERM);
    EXPECT_TRUE(qor.endedWell()) << qor.errors();
}

// Save As went through the toolkit's dialog, which cannot show a folder named in CP932 bytes,
// and wrote to the UTF-8 reading of the path it answered, a folder that is not there. It starts
// in the song's own folder with its name preset, and writes to the bytes picked: the song's own
// file kept, or a name typed new made in UTF-8 beside it, with the default extension.
TEST_F(QorByteNames, SaveAsStartsInTheSongsCp932FolderAndWritesThere) {
    const fs::path inFolder = folder.path() / kFolder;
    struct Case {
        const char* what;
        std::string answered;  // the dialog's answer, as bytes
        fs::path written;
    };
    const std::vector<Case> cases{
        {"the preset name kept", song.native(), song},
        {"a name typed new", (inFolder / "新曲").native(), inFolder / "新曲.qor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        dialogs.answerFileBytes(song.native());
        clickMenuItem(cmd::kFileOpen);
        CQorDoc* doc = app->FindOpenDocument(song);
        ASSERT_TRUE(doc);
        if (c.written != song) {
            ASSERT_FALSE(fs::exists(c.written));
        }
        const auto before = dialogs.shown().size();
        dialogs.answerFileBytes(c.answered);
        clickMenuItem(cmd::kFileSaveAs);
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        const platform::ui::FileRequest& asked = dialogs.shown().back().file;
        EXPECT_EQ(asked.kind, platform::ui::FileRequest::Kind::Save);
        EXPECT_EQ(asked.nativeFolder, inFolder.native());
        EXPECT_EQ(asked.fileName, QStringLiteral("テスト.QOR"));
        EXPECT_EQ(asked.defaultExtension, QStringLiteral("qor"));
        EXPECT_TRUE(asked.confirmOverwrite);
        EXPECT_EQ(doc->GetPathName().native(), c.written.native());
        EXPECT_EQ(app->RecentFiles().Entries().front(), c.written);
        // Nothing went to the UTF-8 reading of the folder.
        EXPECT_FALSE(fs::exists(folder.path() / "歌"));

        // The file written reads back as the song, and qor.ini leads back to it.
        app.reset();
        if (c.written != song) {
            const auto stored = StoredPath(c.written);
            ASSERT_TRUE(stored);
            EXPECT_EQ(platform::profile::readProfileString(iniPath, "Recent File List", "File1", ""), *stored);
            EXPECT_EQ(NativePath(*stored), c.written);
        }
        start();
        song = c.written;
        EXPECT_TRUE(frame().Commands().execute(cmd::kFileMru1));
        expectSongOpen();
        app.reset();
        song = inFolder / kSongName;
    }
}

// Save As preset the name box with the name as it reads: a name in bytes no code reads (ff fe)
// showed as stand-ins, which the dialog matched to the first file listed that reads alike (fe ff),
// so Return and yes to replacing it wrote the song over that other file. The name is preset by
// its bytes, so Return saves to the song's own file.
TEST_F(QorByteNames, SaveAsOfASongNamedInBytesNoCodeReadsTakesReturnToItsOwnFile) {
    const fs::path twin = writeSong(std::string(kFolder) + "/\xFE\xFF.QOR", 5);  // listed first, reads alike
    const auto twinBytes = testsupport::readBytes(twin);
    song = writeSong(std::string(kFolder) + "/\xFF\xFE.QOR");
    start();
    CQorDoc* doc = app->OpenDocumentFile(song);
    ASSERT_TRUE(doc);
    dialogs.answerMessage(platform::ui::Answer::Yes, QStringLiteral("上書きしますか?"));
    {
        testsupport::RealDialogs real(dialogs, testsupport::RealDialogs::kFiles);
        testsupport::ByteDialogKeys keys({Qt::Key_Return});
        clickMenuItem(cmd::kFileSaveAs);
        EXPECT_EQ(keys.folder, PathText(song.parent_path()));
    }
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(doc->GetPathName().native(), song.native());
    EXPECT_EQ(testsupport::readBytes(twin), twinBytes) << "the other file that reads alike was written over";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(song.parent_path())) names.insert(e.path().filename().native());
    EXPECT_EQ(names, (std::set<std::string>{"\xFE\xFF.QOR", "\xFF\xFE.QOR", kSongName}));
}

// A new project and the untitled song saved as it closes go into a folder named in CP932: both
// dialogs ask by bytes, both files land there, and the project file and qor.ini hold their paths
// in CP932.
TEST_F(QorByteNames, ANewProjectAndItsNewSongAreSavedIntoTheCp932Folder) {
    const fs::path inFolder = folder.path() / kFolder;
    const fs::path prj = inFolder / "新.PRJ";
    const fs::path saved = inFolder / "新曲.QOR";  // a name typed new, with the default extension
    start();
    dialogs.answerFileBytes(prj.native(), -1, QStringLiteral("新規プロジェクトの作成"));
    clickMenuItem(cmd::kProjectNew);
    ASSERT_TRUE(app->IsProjectOpen());
    CQorDoc* doc = newSong();
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag();
    dialogs.answerMessage(platform::ui::Answer::Yes, QStringLiteral("新規作成です。内容を保存しますか？"));
    dialogs.answerFileBytes((inFolder / "新曲").native(), -1, QStringLiteral("名前を付けて保存"));
    clickMenuItem(cmd::kProjectClose);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(fs::exists(folder.path() / "歌"));

    auto written = platform::files::readWholeFile(prj, kProjectFileSize + 1);
    ASSERT_TRUE(written);
    auto reread = DecodeProject(*written);
    ASSERT_TRUE(reread);
    const auto stored = StoredPath(saved);
    ASSERT_TRUE(stored);
    EXPECT_EQ(reread->entries[0].path, *stored);
    EXPECT_EQ(NativePath(reread->entries[0].path), saved);
    EXPECT_NE(app->OpenDocumentFile(saved), nullptr);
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
    data.members[0] = storedSong();
    data.entries[0] = {storedSong(), 0};
    data.title = "ABC";
    ASSERT_NO_FATAL_FAILURE(startWithProject(prj, data));
    expectSongOpen();
    EXPECT_EQ(app->GetMemberPath(0).native(), song.native());
    EXPECT_TRUE(frame().windowTitle().startsWith(QStringLiteral("キルネ - 歌.PRJ <ABC>"))) << frame().windowTitle().toStdString();

    // Leaving records the open window and names the project in qor.ini, both in CP932.
    frame().close();
    app.reset();
    EXPECT_EQ(platform::profile::readProfileString(iniPath, kProjectSection, kProjectFileKey, ""),
              folder.stored(std::string(kFolder) + "/\x89\xCC.PRJ"));
    auto written = platform::files::readWholeFile(prj, kProjectFileSize + 1);
    ASSERT_TRUE(written);
    auto reread = DecodeProject(*written);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->entries[0].path, storedSong());
    EXPECT_EQ(reread->members[0], storedSong());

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
        EXPECT_EQ(platform::ui::findControl<QLineEdit>(&dialog, 403)->text(), PathText(song));
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(app->GetMemberPath(3).native(), song.native());
    app->Project().OpenMemberFile(3);
    expectSongOpen();
}

// The project dialog showed each member as it reads and kept the CP932 of that text: a member
// whose name is neither UTF-8 nor CP932 (ff fe) made OK refuse the dialog, and a UTF-8 name that
// reads like a CP932-named twin beside it was kept as the twin's path.
TEST_F(QorByteNames, TheProjectDialogKeepsTheMembersThatLeadBackToTheirFiles) {
    const fs::path oddBytes = writeSong("\xFF\xFE.QOR");
    writeSong("\x89\xCC.QOR");  // 歌.QOR in CP932 bytes
    const fs::path utf8Twin = writeSong("歌.QOR");
    const fs::path prj = folder.path() / "P.PRJ";
    ProjectData data;
    data.members[0] = folder.stored("\xFF\xFE.QOR");
    ASSERT_NO_FATAL_FAILURE(startWithProject(prj, data));
    ASSERT_EQ(app->GetMemberPath(0), oddBytes);

    dialogs.answerFileBytes(song.native(), -1, QStringLiteral("メンバーファイル"));
    dialogs.answerFileBytes(utf8Twin.native(), -1, QStringLiteral("メンバーファイル"));
    dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("Track5のファイル名が長すぎるか、使えない文字を含んでいます。"));
    dialogs.answerFileBytes(oddBytes.native(), -1, QStringLiteral("メンバーファイル"));
    clickMenuItem(cmd::kProjectEdit, [&](QDialog& dialog) {
        clickControl(&dialog, 243);
        clickControl(&dialog, 244);
        clickControl(&dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        clickControl(&dialog, 244);
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(app->GetMemberPath(0), oddBytes);
    EXPECT_EQ(app->GetMemberPath(3), song);
    EXPECT_EQ(app->GetMemberPath(4), oddBytes);
}

// The title box showed the title as it reads and OK kept the CP932 of that text: a character
// with two codes (褜, 0xED 0x41 and 0xFA 0x5D) came back under the other one. Left as loaded it
// keeps its bytes; typed after, so does the part left as loaded.
TEST_F(QorByteNames, TheProjectTitleLeftAsLoadedKeepsItsBytes) {
    const fs::path prj = folder.path() / "T.PRJ";
    ProjectData data;
    data.title = "x\xED\x41";
    ASSERT_NO_FATAL_FAILURE(startWithProject(prj, data));
    clickMenuItem(cmd::kProjectEdit, [&](QDialog& dialog) {
        EXPECT_EQ(platform::ui::findControl<QLineEdit>(&dialog, 471)->text(), QStringLiteral("x褜"));
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(app->Project().Data().title, "x\xED\x41");
    clickMenuItem(cmd::kProjectEdit, [&](QDialog& dialog) {
        auto* title = platform::ui::findControl<QLineEdit>(&dialog, 471);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_End);
        QTest::keyClicks(title, QStringLiteral("y"));
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(app->Project().Data().title, "x\xED\x41y");
    EXPECT_TRUE(frame().windowTitle().startsWith(QStringLiteral("キルネ - T.PRJ <x褜y>"))) << frame().windowTitle().toStdString();
}

// A member's name typed as it reads was kept as the converter's CP932 of that text: typed 纊.QOR
// named fa 5c, and a song named in NEC's code (ed 40) beside it was not the member. A name typed
// reaches the file of its folder that reads as typed, in whatever code; the folders left as
// loaded keep their bytes.
TEST_F(QorByteNames, AMemberTypedAsItReadsIsTheSongNamedInAnotherCode) {
    const fs::path nec = writeSong(std::string(kFolder) + "/\xED\x40.QOR");  // 纊.QOR in NEC's code
    const fs::path prj = folder.path() / "M.PRJ";
    ProjectData data;
    data.members[0] = storedSong();
    ASSERT_NO_FATAL_FAILURE(startWithProject(prj, data));
    clickMenuItem(cmd::kProjectEdit, [&](QDialog& dialog) {
        auto* member = platform::ui::findControl<QLineEdit>(&dialog, 400);
        member->setFocus();
        QTest::keyClick(member, Qt::Key_End);
        for (int i = 0; i < 7; ++i) QTest::keyClick(member, Qt::Key_Backspace);  // テスト.QOR
        QTest::sendKeyEvent(QTest::Click, member, Qt::Key_unknown, QStringLiteral("纊"), Qt::NoModifier);
        QTest::keyClicks(member, QStringLiteral(".QOR"));
        ASSERT_EQ(member->text(), PathText(nec));
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(app->GetMemberPath(0).native(), nec.native());
}

}  // namespace
}  // namespace qor::testing
