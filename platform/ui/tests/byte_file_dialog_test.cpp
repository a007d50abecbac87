// The open dialog that keeps names as bytes, driven with keys over a folder of names in CP932
// bytes: what it lists, walking into a folder and picking a file, two names that read alike,
// typed names, and the service showing it for requests that keep bytes.
#include "platform/ui/byte_file_dialog.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/scripted_dialogs.h"

#include "platform/testing/modal_steps.h"
#include "platform/testing/ordinary_user.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

const std::string kTesCp932 = "\x83\x65\x83\x58";                    // テス
const std::string kTesutoMidCp932 = "\x83\x65\x83\x58\x83\x67.MID";  // テスト.MID
const std::string kTesutoMidUtf8 = "テスト.MID";

class ByteFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp / "b-folder");
        fs::create_directories(temp / kTesCp932);
        fs::create_directories(temp / ".hidden");
        for (const fs::path& file : {fs::path("readme.txt"), fs::path("top.MID"), fs::path(kTesCp932) / kTesutoMidCp932,
                                     fs::path(kTesCp932) / "notes.txt", fs::path(kTesCp932) / "second.mid",
                                     fs::path(kTesCp932) / ".secret.mid"})
            temp.write(file, "MThd");
    }
    FileRequest request(const std::string& folder, bool mustExist = true) const {
        FileRequest r{FileRequest::Kind::Open, QStringLiteral("ＭＩＤＩファイルを選択してください"),
                      parseFileFilter(QStringLiteral("MIDI File(*.MID)|*.MID|ALL File(*.*)|*.*"))};
        r.nativeFolder = folder;
        r.mustExist = mustExist;
        return r;
    }
    std::string in(const fs::path& name) const { return (temp / name).native(); }

    testsupport::TempDir temp;
};

QStringList byteDialogEntries(ByteFileDialog& d) {
    QStringList out;
    auto* list = d.findChild<QListView*>(QStringLiteral("entryList"));
    for (int i = 0; list && i < list->model()->rowCount(); ++i) out << list->model()->index(i, 0).data().toString();
    return out;
}

// The keys go where the focus is, as a user's do.
void pressInByteDialog(std::initializer_list<QKeySequence> keys) {
    for (const QKeySequence& k : keys) {
        QTest::keySequence(QApplication::focusWidget(), k);
    }
}

// Typed into the focused box: ASCII by keys, anything else as an input method gives it.
void typeInByteDialog(const QString& text) {
    bool latin1 = true;
    for (QChar c : text) latin1 = latin1 && c.unicode() < 0x80;
    if (latin1) QTest::keyClicks(QApplication::focusWidget(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit->insert(text);
    else ADD_FAILURE() << "no box has the focus";
}

QString focusName() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

void showByteDialog(ByteFileDialog& d) {
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
}

TEST_F(ByteFileDialogTest, WalksIntoACp932FolderWithKeysAndAnswersTheFilesBytes) {
    ByteFileDialog d(request(temp.path().native()));
    showByteDialog(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ＭＩＤＩファイルを選択してください"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("folderLabel"))->text().toStdString(), temp.shown());
    // Hidden entries and files the filter does not take are left out; folders come first.
    EXPECT_EQ(byteDialogEntries(d), (QStringList{"..", "b-folder", "テス", "top.MID"}));

    QStringList order;
    for (int i = 0; i < 5; ++i) {
        order << focusName();
        pressInByteDialog({Qt::Key_Tab});
    }
    order << focusName();
    EXPECT_EQ(order.join(' ').toStdString(), "entryList fileNameEdit filterCombo openButton cancelButton entryList");

    pressInByteDialog({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(d.folder(), in(kTesCp932));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("folderLabel"))->text().toStdString(), temp.shown("テス"));
    EXPECT_EQ(byteDialogEntries(d), (QStringList{"..", "second.mid", "テスト.MID"})) << "*.MID takes any letter case";

    // Backspace goes up, to the folder it came from; Return enters it again.
    pressInByteDialog({Qt::Key_Backspace});
    EXPECT_EQ(d.folder(), temp.path().native());
    EXPECT_EQ(d.findChild<QListView*>(QStringLiteral("entryList"))->currentIndex().data().toString(), "テス");
    pressInByteDialog({Qt::Key_Return});
    EXPECT_EQ(d.folder(), in(kTesCp932));

    // The other filter, chosen with keys, shows the rest.
    pressInByteDialog({Qt::Key_Tab, Qt::Key_Tab});
    ASSERT_EQ(focusName(), "filterCombo");
    pressInByteDialog({Qt::Key_Down});
    EXPECT_EQ(byteDialogEntries(d), (QStringList{"..", "notes.txt", "second.mid", "テスト.MID"}));
    pressInByteDialog({Qt::Key_Up, QKeySequence(Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::SHIFT | Qt::Key_Backtab)});
    ASSERT_EQ(focusName(), "entryList");

    pressInByteDialog({Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "テスト.MID");
    pressInByteDialog({Qt::Key_Return});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->native, in(fs::path(kTesCp932) / kTesutoMidCp932));
    EXPECT_EQ(d.answer()->path.toStdString(), temp.shown("テス/テスト.MID"));
    EXPECT_EQ(d.answer()->filterIndex, 0);
}

// A preset name left the focus on "..": Return went up a folder where it should open the file
// named, as the system's dialog does.
TEST_F(ByteFileDialogTest, ReturnAtOnceOpensThePresetName) {
    struct Row {
        const char* what;
        QString preset;
        std::string answer;  // empty: a box says the file is not there
    };
    const Row rows[] = {
        {"a listed name", QStringLiteral("テスト.MID"), in(fs::path(kTesCp932) / kTesutoMidCp932)},
        {"a listed name in its folder", QString::fromStdString(temp.shown("テス/テスト.MID")),
         in(fs::path(kTesCp932) / kTesutoMidCp932)},
        {"a name of another folder", QStringLiteral("../readme.txt"), in("readme.txt")},
        {"a name not there", QStringLiteral("gone.MID"), {}},
    };
    {
        // A pattern names no file: the list keeps the keys, and Return opens its entry.
        FileRequest req = request(in(kTesCp932));
        req.fileName = QStringLiteral("*.MID");
        ByteFileDialog d(req);
        showByteDialog(d);
        EXPECT_EQ(focusName(), "entryList");
        pressInByteDialog({Qt::Key_Return});
        EXPECT_EQ(d.folder(), temp.path().native()) << "\"..\" was entered";
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        if (r.answer.empty()) boxes.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません"));
        FileRequest req = request(in(kTesCp932));
        req.fileName = r.preset;
        ByteFileDialog d(req);
        showByteDialog(d);
        EXPECT_EQ(focusName(), "fileNameEdit");
        pressInByteDialog({Qt::Key_Return});
        EXPECT_EQ(d.folder(), in(kTesCp932)) << "no folder was entered";
        if (r.answer.empty()) {
            EXPECT_FALSE(d.answer());
            EXPECT_EQ(boxes.pending(), 0u);
            continue;
        }
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->native, r.answer);
    }
}

// kvxwin presets the whole path of the song it has, which may lie outside the folder it shows:
// the box's text was then taken as a typed UTF-8 path, which names nothing when the song's names
// are CP932 bytes. A preset stands for its file until the box is edited, across filter changes;
// a filter that did not list the file dropped it, and its CP932 name was then not found.
TEST_F(ByteFileDialogTest, APresetNameStandsForItsFileAfterAFilterChange) {
    // A UTF-8 folder whose name has no CP932 form, holding a file named in CP932 bytes.
    temp.write(fs::path("café") / kTesutoMidCp932, "MThd");
    const QString whole = QString::fromStdString(temp.shown("テス/テスト.MID"));
    // A path outside the folder shown is found as typed, which needs a folder whose path can be.
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    typable.write(fs::path(kTesCp932) / kTesutoMidCp932, "MThd");
    const std::string song = in(fs::path(kTesCp932) / kTesutoMidCp932);
    const QStringList inTes{"..", "notes.txt", "second.mid", "テスト.MID"};
    const QStringList inTemp{"..", "b-folder", "café", "テス", "readme.txt", "top.MID"};
    struct Row {
        const char* what;
        std::string folder;
        QString preset;
        QStringList listed;  // after the filter change
        std::string answer;
        QString filters = {};  // empty: MIDI files, then all files
    };
    const QString midiThenText = QStringLiteral("MIDI File(*.MID)|*.MID|Text(*.txt)|*.txt");
    const Row rows[] = {
        {"the whole path of a listed file", in(kTesCp932), whole, inTes, song},
        {"the name of a listed file", in(kTesCp932), QStringLiteral("テスト.MID"), inTes, song},
        {"the whole path under a filter that does not list it", in(kTesCp932), whole, {"..", "notes.txt"}, song, midiThenText},
        {"the name under a filter that does not list it", in(kTesCp932), QStringLiteral("テスト.MID"), {"..", "notes.txt"},
         song, midiThenText},
        {"the whole path of a file in another folder", temp.path().native(), QString::fromStdString(typable.shown("テス/テスト.MID")),
         inTemp, (typable / kTesCp932 / kTesutoMidCp932).native()},
        {"a path from the folder shown", temp.path().native(), QStringLiteral("テス/テスト.MID"), inTemp, song},
        {"a path of UTF-8 and CP932 parts", temp.path().native(), QStringLiteral("café/テスト.MID"), inTemp,
         in(fs::path("café") / kTesutoMidCp932)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        FileRequest req = request(r.folder);
        req.fileName = r.preset;
        if (!r.filters.isEmpty()) req.filters = parseFileFilter(r.filters);
        ByteFileDialog d(req);
        showByteDialog(d);
        ASSERT_EQ(focusName(), "fileNameEdit");
        pressInByteDialog({QKeySequence(Qt::ALT | Qt::Key_T)});
        ASSERT_EQ(focusName(), "filterCombo");
        pressInByteDialog({Qt::Key_Down});
        ASSERT_EQ(byteDialogEntries(d), r.listed);
        pressInByteDialog({Qt::Key_Return});
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->native, r.answer);
        EXPECT_EQ(d.answer()->filterIndex, 1);
    }
    {
        // Edited, the box is a typed path again.
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        boxes.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません"));
        FileRequest req = request(temp.path().native());
        req.fileName = QString::fromStdString(typable.shown("テス/テスト.MID"));
        ByteFileDialog d(req);
        showByteDialog(d);
        pressInByteDialog({Qt::Key_End, Qt::Key_Backspace});
        typeInByteDialog(QStringLiteral("X"));
        pressInByteDialog({Qt::Key_Return});
        EXPECT_FALSE(d.answer());
        EXPECT_EQ(boxes.pending(), 0u);
    }
}

// Vakurot handed its last answer back as the preset and kvxwin the song chosen, both as they
// read: a name in bytes that are no text reads as stand-ins, and Return then said the file or its
// folder was not found, though the dialog showed that very folder. Preset by its bytes, the box
// stands for them.
TEST_F(ByteFileDialogTest, ANamePresetByItsBytesIsAnsweredWhateverItReadsAs) {
    const std::string odd = "\xff\xfe";
    temp.write(fs::path(odd + "ff") / (odd + ".fm"), "x");
    temp.write(fs::path(odd + "ff") / "plain.fm", "x");
    const std::string song = in(fs::path(odd + "ff") / (odd + ".fm"));
    struct Row {
        const char* what;
        FileRequest::Kind kind;
        std::string folder;  // empty: none given
        std::string preset;
        std::string shownFolder;
        std::string answer;
    };
    const Row rows[] = {
        {"a whole path, no folder given", FileRequest::Kind::Open, {}, song, in(odd + "ff"), song},
        {"a name in the folder shown", FileRequest::Kind::Open, in(odd + "ff"), odd + ".fm", in(odd + "ff"), song},
        {"a whole path elsewhere", FileRequest::Kind::Open, in(kTesCp932), song, in(kTesCp932), song},
        {"a new name to save in a folder that is no text", FileRequest::Kind::Save, {}, in(fs::path(odd + "ff") / (odd + "new.wav")),
         in(odd + "ff"), in(fs::path(odd + "ff") / (odd + "new.wav"))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        FileRequest req = request(r.folder);
        req.kind = r.kind;
        req.filters = parseFileFilter(QStringLiteral("Song(*.fm)|*.fm|Wave(*.wav)|*.wav"));
        req.nativeFileName = r.preset;
        ByteFileDialog d(req);
        showByteDialog(d);
        EXPECT_EQ(d.folder(), r.shownFolder);
        ASSERT_EQ(focusName(), "fileNameEdit");
        pressInByteDialog({Qt::Key_Return});
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->native, r.answer);
    }
}

TEST_F(ByteFileDialogTest, OfTwoNamesThatReadAlikeTheOneChosenIsAnswered) {
    temp.write(fs::path("twins") / kTesutoMidCp932, "MThd");
    temp.write(fs::path("twins") / kTesutoMidUtf8, "MThd");
    const std::string cp932 = in(fs::path("twins") / kTesutoMidCp932), utf8 = in(fs::path("twins") / kTesutoMidUtf8);
    struct Row {
        const char* what;
        std::vector<QKeySequence> keys;
        QString typed;  // typed into the name box after the keys, when not empty
        std::string answer;
    };
    const Row rows[] = {
        {"Return on the first", {Qt::Key_Down, Qt::Key_Return}, {}, cp932},
        {"Return on the second", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {}, utf8},
        {"Return in the name box the second filled", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}, {}, utf8},
        {"the name box after the list moved on to a folder",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Home, Qt::Key_Tab, Qt::Key_Return}, {}, utf8},
        {"the name typed while the first is chosen", {Qt::Key_Down, Qt::Key_Tab}, QStringLiteral("テスト.MID"), cp932},
        {"the name typed while the second is chosen", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab}, QStringLiteral("テスト.MID"), utf8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ByteFileDialog d(request(in("twins")));
        showByteDialog(d);
        ASSERT_EQ(byteDialogEntries(d), (QStringList{"..", "テスト.MID", "テスト.MID"}));
        for (const QKeySequence& k : r.keys) pressInByteDialog({k});
        if (!r.typed.isEmpty()) {
            ASSERT_EQ(focusName(), "fileNameEdit");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            typeInByteDialog(r.typed);
            pressInByteDialog({Qt::Key_Return});
        }
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->native, r.answer);
    }
}

TEST_F(ByteFileDialogTest, ATypedNameIsAListedEntryOrAPathFromTheFolderShown) {
    struct Row {
        const char* what;
        QString typed;
        bool mustExist;
        std::string answer;  // empty: none
        std::string folder;  // where the dialog stands afterwards
        bool notFound;       // the missing file is reported
    };
    const std::string tes = in(kTesCp932);
    // An absolute path is found as typed, which needs a folder whose path can be.
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    typable.write("readme.txt", "MThd");
    fs::create_directories(typable / "b-folder");
    const Row rows[] = {
        {"a name that reads as a listed file", QStringLiteral("テスト.MID"), true, in(fs::path(kTesCp932) / kTesutoMidCp932), tes, false},
        {"a relative path", QStringLiteral("../top.MID"), true, in("top.MID"), tes, false},
        // A path typed as it reads named nothing where its folder's name is CP932 bytes.
        {"a path through a folder named in CP932 bytes", QStringLiteral("../テス/テスト.MID"), true,
         in(fs::path(kTesCp932) / kTesutoMidCp932), tes, false},
        {"an absolute path", QString::fromStdString(typable.shown("readme.txt")), true, typable.str("readme.txt"), tes, false},
        {"a folder", QString::fromStdString(typable.shown("b-folder")), true, "", typable.str("b-folder"), false},
        {"a listed folder", QStringLiteral(".."), true, "", temp.path().native(), false},
        {"a missing file", QStringLiteral("missing.mid"), true, "", tes, true},
        {"a new file where it need not exist", QStringLiteral("new.mid"), false, in(fs::path(kTesCp932) / "new.mid"), tes, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs script([](const std::string& m) { ADD_FAILURE() << m; });
        if (r.notFound) script.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません"));
        ByteFileDialog d(request(tes, r.mustExist));
        showByteDialog(d);
        pressInByteDialog({Qt::Key_Tab});
        typeInByteDialog(r.typed);
        pressInByteDialog({Qt::Key_Return});
        EXPECT_EQ(d.answer() ? d.answer()->native : std::string(), r.answer);
        EXPECT_EQ(d.isVisible(), r.answer.empty());
        EXPECT_EQ(d.folder(), r.folder);
    }
}

// An icon made per entry cost seconds and hundreds of megabytes in a folder of 20,000 files.
TEST_F(ByteFileDialogTest, AFolderOf20000EntriesIsListedWithOneIconPerKind) {
    const fs::path big = temp / "big";
    fs::create_directories(big);
    for (int i = 0; i < 10; ++i) fs::create_directories(big / ("folder" + std::to_string(i)));
    for (int i = 0; i < 19990; ++i) {
        const fs::path f = big / (std::to_string(i) + (i % 2 ? ".qor" : ".txt"));
        const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << f;
        ::close(fd);
    }
    FileRequest req = request(big.native());
    req.filters = parseFileFilter(QStringLiteral("キルネﾌｧｲﾙ (*.QOR)|*.qor|すべてのﾌｧｲﾙ (*.*)|*.*"));
    ByteFileDialog d(req);
    showByteDialog(d);
    auto* list = d.findChild<QListView*>(QStringLiteral("entryList"));
    ASSERT_TRUE(list);
    // An icon per kind: every folder's is one QIcon, every file's another.
    auto iconKeys = [&](int& rows) {
        std::set<qint64> folders, files;
        const QAbstractItemModel* m = list->model();
        rows = m->rowCount();
        for (int i = 0; i < rows; ++i) {
            const QModelIndex index = m->index(i, 0);
            const bool folder = i < 11;  // "..", then the folders
            (folder ? folders : files).insert(index.data(Qt::DecorationRole).value<QIcon>().cacheKey());
        }
        return std::pair(folders, files);
    };
    int rows = 0;
    auto [folders, files] = iconKeys(rows);
    EXPECT_EQ(rows, 1 + 10 + 9995);
    ASSERT_EQ(folders.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(*folders.begin(), *files.begin());
    EXPECT_EQ(list->model()->index(11, 0).data().toString(), "1.qor");

    pressInByteDialog({QKeySequence(Qt::ALT | Qt::Key_T), Qt::Key_Down});
    std::tie(folders, files) = iconKeys(rows);
    EXPECT_EQ(rows, 1 + 10 + 19990) << "the other filter lists every file";
    EXPECT_EQ(folders.size(), 1u);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(list->model()->index(1 + 10 + 19989, 0).data().toString(), "9999.qor") << "sorted as text";
    EXPECT_TRUE(list->uniformItemSizes());
}

// Entering a folder that may not be read showed only "..", as if it were empty.
TEST_F(ByteFileDialogTest, AFolderThatCannotBeReadIsSaidAndTheFolderShownStays) {
    // Others may read this folder; "locked" may not be read, "outer" only passed.
    std::string whyNot;
    const auto dir = testsupport::folderForOrdinaryUser(whyNot);
    if (!dir) GTEST_SKIP() << whyNot;
    const auto in = [&dir](const fs::path& name) { return (*dir / name).native(); };
    dir->write("readme.txt", "MThd");
    fs::create_directories(*dir / "b-folder");
    fs::create_directories(*dir / "locked");
    fs::create_directories(*dir / "outer" / "inner");
    fs::permissions(*dir / "locked", fs::perms::none);
    fs::permissions(*dir / "outer", fs::perms::others_exec | fs::perms::owner_exec);
    struct Row {
        const char* what;
        std::string start;
        std::vector<QKeySequence> keys;
        QString typed;  // then Return
        std::string refused;
    };
    const Row rows[] = {
        {"Return on it in the list", dir->path().native(), {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {}, in("locked")},
        {"its path typed", dir->path().native(), {Qt::Key_Tab}, QStringLiteral("locked"), in("locked")},
        {"going up into it", in("outer/inner"), {Qt::Key_Backspace}, {}, in("outer")},
        {"\"..\" into it", in("outer/inner"), {Qt::Key_Home, Qt::Key_Return}, {}, in("outer")},
    };
    // Run as an ordinary user, also when the tests run as root (who may read any folder).
    testsupport::OrdinaryUser user;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        boxes.answerMessage(Answer::Ok, QStringLiteral("フォルダを読み取れません。\nPermission denied"));
        ByteFileDialog d(request(r.start));
        showByteDialog(d);
        ASSERT_EQ(d.folder(), r.start);
        const QStringList before = byteDialogEntries(d);
        for (const QKeySequence& k : r.keys) pressInByteDialog({k});
        if (!r.typed.isEmpty()) {
            typeInByteDialog(r.typed);
            pressInByteDialog({Qt::Key_Return});
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].message.text.startsWith(pathText(r.refused) + QLatin1Char('\n')))
            << boxes.shown()[0].message.text.toStdString();
        EXPECT_EQ(boxes.shown()[0].message.icon, MessageIcon::Warning);
        EXPECT_EQ(d.folder(), r.start);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("folderLabel"))->text(), pathText(r.start));
        EXPECT_EQ(byteDialogEntries(d), before);
        EXPECT_TRUE(d.isVisible());
    }
}

// Saves go through this dialog too: into a folder named in CP932 bytes, with the program's
// default extension on a typed name and its question before a file is replaced.
TEST_F(ByteFileDialogTest, SavesIntoACp932FolderWithTheDefaultExtensionAndAsksBeforeReplacing) {
    const std::string folder = in(platform::text::toCp932("歌"));
    fs::create_directories(folder);
    testsupport::writeFile(folder + "/" + platform::text::toCp932("曲.qor"), "old");
    fs::create_directories(folder + "/" + platform::text::toCp932("下"));
    auto saveRequest = [&] {
        FileRequest r{FileRequest::Kind::Save, {}, parseFileFilter(QStringLiteral("キルネﾌｧｲﾙ (*.QOR)|*.qor|すべてのﾌｧｲﾙ (*.*)|*.*"))};
        r.nativeFolder = folder;
        r.defaultExtension = QStringLiteral("qor");
        return r;
    };
    struct Row {
        const char* what;
        QString typed;                  // into the name box, which has the focus; then Return
        std::vector<Answer> questions;  // to the overwrite question, in turn
        std::string answer;             // bytes; empty: still open
    };
    const std::string existing = folder + "/" + platform::text::toCp932("曲.qor");
    const Row rows[] = {
        {"a new name gets the extension, in UTF-8", QStringLiteral("新曲"), {}, folder + "/新曲.qor"},
        {"a name with a dot keeps it", QStringLiteral("a.b"), {}, folder + "/a.b"},
        {"a new name in a folder named in CP932 bytes", QStringLiteral("下/新曲"), {},
         folder + "/" + platform::text::toCp932("下") + "/新曲.qor"},
        {"an existing file, replaced", QStringLiteral("曲"), {Answer::Yes}, existing},
        {"an existing file, kept", QStringLiteral("曲.qor"), {Answer::No}, {}},
        {"a folder typed is entered", QStringLiteral("下"), {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        for (Answer a : r.questions) boxes.answerMessage(a, QStringLiteral("曲.qor は既に存在します。\n上書きしますか?"));
        ByteFileDialog d(saveRequest());
        showByteDialog(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("名前を付けて保存"));
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("openButton"))->text(), QStringLiteral("保存(&S)"));
        EXPECT_EQ(byteDialogEntries(d), (QStringList{"..", "下", "曲.qor"}));
        ASSERT_EQ(focusName(), "fileNameEdit");
        typeInByteDialog(r.typed);
        pressInByteDialog({Qt::Key_Return});
        EXPECT_EQ(boxes.pending(), 0u);
        for (const auto& shown : boxes.shown()) {
            EXPECT_EQ(shown.message.buttons, MessageButtons::YesNo);
            EXPECT_EQ(shown.message.defaultButton, 1) << "No is the default";
        }
        EXPECT_EQ(d.answer() ? d.answer()->native : std::string(), r.answer);
        if (!r.answer.empty()) {
            EXPECT_EQ(d.answer()->path.toStdString(), platform::text::pathForDisplay(r.answer));
            continue;
        }
        EXPECT_TRUE(d.isVisible());
        if (r.questions.empty()) EXPECT_EQ(d.folder(), folder + "/" + platform::text::toCp932("下"));
        else EXPECT_EQ(d.folder(), folder);
    }

    // Picked in the list, the file keeps its bytes; the other filter is answered.
    ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
    boxes.answerMessage(Answer::Yes, QStringLiteral("上書きしますか"));
    ByteFileDialog d(saveRequest());
    showByteDialog(d);
    pressInByteDialog({QKeySequence(Qt::ALT | Qt::Key_T), Qt::Key_Down, QKeySequence(Qt::SHIFT | Qt::Key_Backtab),
                       QKeySequence(Qt::SHIFT | Qt::Key_Backtab), Qt::Key_End, Qt::Key_Return});
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->native, existing);
    EXPECT_EQ(d.answer()->filterIndex, 1);
}

// A save into a folder that is not there closed the dialog, and the program's save failed after
// it; the dialog says the folder is missing and stays open for another name.
TEST_F(ByteFileDialogTest, AFileInAFolderThatIsNotThereIsSaidAndTheDialogStaysOpen) {
    const std::string start = in(kTesCp932);
    struct Row {
        const char* what;
        FileRequest::Kind kind;
        bool mustExist;
        QString typed;        // into the name box; then Return
        std::string missing;  // the folder said to be missing
    };
    const Row rows[] = {
        {"a save by its whole path", FileRequest::Kind::Save, true, QString::fromStdString(temp.shown("nosuch/x")), in("nosuch")},
        {"a save two folders down", FileRequest::Kind::Save, true, QStringLiteral("nosuch/deeper/x"),
         start + "/nosuch/deeper"},
        {"an open of a file that need not exist", FileRequest::Kind::Open, false, QStringLiteral("nosuch/x.MID"),
         start + "/nosuch"},
        {"an open of an existing file", FileRequest::Kind::Open, true, QStringLiteral("nosuch/x.MID"), start + "/nosuch"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        boxes.answerMessage(Answer::Ok, QStringLiteral("フォルダが見つかりません"));
        FileRequest req = request(start, r.mustExist);
        req.kind = r.kind;
        req.defaultExtension = QStringLiteral("MID");
        ByteFileDialog d(req);
        showByteDialog(d);
        if (focusName() != "fileNameEdit") pressInByteDialog({Qt::Key_Tab});
        typeInByteDialog(r.typed);
        pressInByteDialog({Qt::Key_Return});
        ASSERT_EQ(boxes.shown().size(), 1u);
        const MessageRequest& said = boxes.shown()[0].message;
        EXPECT_EQ(said.text.toStdString(), platform::text::pathForDisplay(r.missing) + "\nフォルダが見つかりません。");
        EXPECT_EQ(said.caption, d.windowTitle());
        EXPECT_EQ(said.icon, MessageIcon::Warning);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.answer());
        EXPECT_EQ(d.folder(), start);
        EXPECT_EQ(focusName(), "fileNameEdit");
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->selectedText(), r.typed);
        EXPECT_FALSE(fs::exists(in("nosuch")));
        EXPECT_FALSE(fs::exists(start + "/nosuch"));
    }
}

// Makes the folders of `path` (absolute), each in the one before: a path of 4,096 bytes or more
// is one the system takes in no call.
void makeFoldersOneByOne(const std::string& path) {
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t from = 1; at >= 0 && from < path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        ::mkdirat(at, name.c_str(), 0700);
        const int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
        from = slash + 1;
    }
    ASSERT_GE(at, 0) << "cannot make " << path.size() << " bytes of folders";
    ::close(at);
}

// A path the system cannot take was told as a file that is not there: a folder of 4,096 bytes
// typed, a file of 4,104 bytes that the dialog's own list showed; the folder of 4,096 bytes
// entered from the list was told in the system's English. Nothing by such a path can be opened,
// entered or saved; the dialog says the path is too long and stays open.
TEST_F(ByteFileDialogTest, APathTooLongForTheSystemIsSaidToBeTooLongAndTheDialogStaysOpen) {
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    std::string listed = typable.path().native();  // 4,090 bytes: listed, and its entries too
    ASSERT_LE(listed.size(), 4088u);
    while (listed.size() < 4090) listed += "/" + std::string(std::min<std::size_t>(200, 4090 - listed.size() - 1), 'd');
    const std::string folder = listed + "/abcde", file = listed + "/long_name.MID";
    ASSERT_EQ(folder.size(), 4096u);
    ASSERT_EQ(file.size(), 4104u);
    makeFoldersOneByOne(folder);
    {
        const int at = ::open(listed.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        const int made = ::openat(at, "long_name.MID", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ::close(at);
        ASSERT_GE(made, 0);
        ::close(made);
    }
    const std::string name300(300, 'n');
    struct Row {
        const char* what;
        FileRequest::Kind kind;
        std::function<void()> act;  // on the dialog, as shown
        std::string said;           // the path said to be too long
        const char* focus;          // where the focus is then
    };
    const Row rows[] = {
        {"a folder of 4,096 bytes typed", FileRequest::Kind::Open,
         [&] {
             pressInByteDialog({Qt::Key_Tab});
             // Pasted, as no one types it.
             qobject_cast<QLineEdit*>(QApplication::focusWidget())->insert(QString::fromStdString(platform::text::pathForDisplay(folder)));
             pressInByteDialog({Qt::Key_Return});
         },
         folder, "fileNameEdit"},
        {"a listed folder of 4,096 bytes entered", FileRequest::Kind::Open,
         [] { pressInByteDialog({Qt::Key_Home, Qt::Key_Down, Qt::Key_Return}); }, folder, "entryList"},
        {"a listed file of 4,104 bytes", FileRequest::Kind::Open, [] { pressInByteDialog({Qt::Key_End, Qt::Key_Return}); }, file,
         "fileNameEdit"},
        {"a name of 300 bytes to save", FileRequest::Kind::Save,
         [&] {
             typeInByteDialog(QString::fromStdString(name300));
             pressInByteDialog({Qt::Key_Return});
         },
         typable.path().native() + "/" + name300 + ".MID", "fileNameEdit"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        boxes.answerMessage(Answer::Ok, QStringLiteral("パスが長すぎます"));
        FileRequest req = request(r.kind == FileRequest::Kind::Save ? typable.path().native() : listed);
        req.kind = r.kind;
        req.defaultExtension = QStringLiteral("MID");
        ByteFileDialog d(req);
        showByteDialog(d);
        const std::string shownFolder = d.folder();
        r.act();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].message.text.toStdString(),
                  platform::text::pathForDisplay(r.said) + "\nパスが長すぎます。\nファイル名を確認してから再実行してください。");
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.answer());
        EXPECT_EQ(d.folder(), shownFolder);
        EXPECT_EQ(focusName(), r.focus);
    }
}

// A folder removed while it was shown kept its stale list through a filter change, and going up
// or entering a folder that had gone did nothing or called it a missing file.
TEST_F(ByteFileDialogTest, AFolderRemovedWhileShownIsSaidAndTheNearestFolderThereIsShown) {
    const std::string tes = in(kTesCp932), gone = tes + "/gone", deeper = gone + "/deeper";
    const QStringList midiInTes{"..", "second.mid", "テスト.MID"};
    struct Row {
        const char* what;
        std::string start;
        std::string removed;
        std::vector<QKeySequence> keys;
        std::string said;   // the folder said to be missing
        std::string shown;  // the folder shown afterwards
        QStringList listed;
    };
    const Row rows[] = {
        {"a filter change", deeper, gone, {QKeySequence(Qt::ALT | Qt::Key_T), Qt::Key_Down}, deeper, tes,
         {"..", "notes.txt", "second.mid", "テスト.MID"}},
        {"going up", deeper, gone, {Qt::Key_Backspace}, gone, tes, midiInTes},
        {"\"..\" in the list", deeper, gone, {Qt::Key_Home, Qt::Key_Return}, gone, tes, midiInTes},
        {"entering a folder removed", gone, deeper, {Qt::Key_Down, Qt::Key_Return}, deeper, gone, {".."}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::create_directories(deeper);
        ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
        boxes.answerMessage(Answer::Ok, QStringLiteral("フォルダが見つかりません"));
        ByteFileDialog d(request(r.start));
        showByteDialog(d);
        ASSERT_EQ(d.folder(), r.start);
        fs::remove_all(r.removed);
        for (const QKeySequence& k : r.keys) pressInByteDialog({k});
        ASSERT_EQ(boxes.shown().size(), 1u);
        const MessageRequest& said = boxes.shown()[0].message;
        EXPECT_EQ(said.text.toStdString(), platform::text::pathForDisplay(r.said) + "\nフォルダが見つかりません。");
        EXPECT_EQ(said.caption, d.windowTitle());
        EXPECT_EQ(said.icon, MessageIcon::Warning);
        EXPECT_EQ(d.folder(), r.shown);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("folderLabel"))->text().toStdString(),
                  platform::text::pathForDisplay(r.shown));
        EXPECT_EQ(byteDialogEntries(d), r.listed);
        EXPECT_TRUE(d.isVisible());
        // Said once: the folder now shown lists again without a word.
        pressInByteDialog({QKeySequence(Qt::ALT | Qt::Key_T), Qt::Key_Down, Qt::Key_Up});
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(d.folder(), r.shown);
    }
}

// The service's own dialogs are forbidden in tests by default.
struct RealByteDialogAllowed {
    RealByteDialogAllowed() { ::unsetenv("SUITE_NO_REAL_DIALOGS"); }
    ~RealByteDialogAllowed() { ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1); }
};

TEST_F(ByteFileDialogTest, TheServiceShowsItForEveryFileRequest) {
    RealByteDialogAllowed allowed;
    testsupport::ModalSteps modal;
    QtDialogService qt;
    modal.next([&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "byteFileDialog");
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("folderLabel"))->text().toStdString(),
                  platform::text::pathForDisplay(temp.path().native()) + "/テス");
        pressInByteDialog({Qt::Key_End, Qt::Key_Return});
    });
    const auto picked = qt.file(nullptr, request(in(kTesCp932)));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->native, in(fs::path(kTesCp932) / kTesutoMidCp932));

    modal.next([](QWidget*) { pressInByteDialog({Qt::Key_Escape}); });
    EXPECT_FALSE(qt.file(nullptr, request(in(kTesCp932))));

    // A save, its question answered by the script.
    ScriptedDialogs boxes([](const std::string& m) { ADD_FAILURE() << m; });
    boxes.answerMessage(Answer::Yes, QStringLiteral("テスト.MID は既に存在します。"));
    FileRequest save = request(in(kTesCp932));
    save.kind = FileRequest::Kind::Save;
    save.title.clear();
    save.defaultExtension = QStringLiteral("MID");
    modal.next([&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "byteFileDialog");
        EXPECT_EQ(d->windowTitle(), QStringLiteral("名前を付けて保存"));
        typeInByteDialog(QStringLiteral("テスト"));
        pressInByteDialog({Qt::Key_Return});
    });
    const auto saved = qt.file(nullptr, save);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->native, in(fs::path(kTesCp932) / kTesutoMidCp932)) << "the name with its extension reads as the listed file";
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST(ScriptedFileAnswers, GiveThePathAndItsBytes) {
    const std::string cp932 = "/music/" + kTesCp932 + "/" + kTesutoMidCp932;
    ScriptedDialogs script([](const std::string& m) { ADD_FAILURE() << m; });
    script.answerFileBytes(cp932, 1).answerFile(QStringLiteral("/music/テスト.MID")).answerFileBytes("song.mid");
    FileRequest open{FileRequest::Kind::Open, {}, parseFileFilter(QStringLiteral("A|*.MID|B|*.*"))};
    open.nativeFolder = "/music/" + kTesCp932;
    const auto bytes = dialogs().file(nullptr, open);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->native, cp932);
    EXPECT_EQ(bytes->path, QStringLiteral("/music/テス/テスト.MID"));
    EXPECT_EQ(bytes->filterIndex, 1);
    EXPECT_EQ(script.shown()[0].file.nativeFolder, "/music/" + kTesCp932);

    const auto text = dialogs().file(nullptr, open);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->native, "/music/" + kTesutoMidUtf8);
    EXPECT_EQ(text->filterIndex, 0);

    const auto relative = dialogs().file(nullptr, open);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->native, (fs::current_path() / "song.mid").native());
    EXPECT_EQ(relative->path, QFile::decodeName(QByteArray::fromStdString(relative->native)));
}

}  // namespace
