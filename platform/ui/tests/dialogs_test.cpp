// The dialog service: scripted answers for tests, and the real Qt dialogs it stands for.
#include <cstdlib>
#include "platform/testing/modal_steps.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/byte_file_dialog.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/translations.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace platform::ui;

// Collects the script's failure messages instead of failing at once, so a test can check which
// failures happened.
struct Failures {
    std::vector<std::string> list;
    ScriptedDialogs::FailureHandler handler() {
        // Captures this, so the Failures object must outlive every script using its handler, as
        // each test arranges by declaring it first.
        return [this](const std::string& m) { list.push_back(m); };
    }
};

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasShown) {
    Failures failures;
    {
        // Installed for the block; each dialog request takes the next scripted answer in order.
        ScriptedDialogs script(failures.handler());
        // The text after a message answer must appear in the message the box shows.
        script.answerMessage(Answer::No, QStringLiteral("保存しますか"))
            .answerFile(QStringLiteral("/tmp/song"))
            .answerText(QStringLiteral("ﾀｲﾄﾙ"))
            .answerColor(colors::red)
            .answerFolder(std::nullopt);
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("song.qorは変更されています。\n内容を保存しますか？"),
                             QStringLiteral("キルネ"), MessageButtons::YesNoCancel, MessageIcon::Warning),
                  Answer::No);
        FileRequest save{FileRequest::Kind::Save, QStringLiteral("名前を付けて保存"),
                         parseFileFilter(QStringLiteral("キルネﾌｧｲﾙ (*.QOR)|*.qor|すべてのﾌｧｲﾙ (*.*)|*.*")), 1};
        save.defaultExtension = QStringLiteral("qor");
        const auto file = dialogs().file(nullptr, save);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->path, QStringLiteral("/tmp/song.qor")) << "default extension added as the real dialog does";
        EXPECT_EQ(file->filterIndex, 1);
        EXPECT_EQ(dialogs().text(nullptr, {QStringLiteral("題"), QStringLiteral("タイトル")}), QStringLiteral("ﾀｲﾄﾙ"));
        EXPECT_EQ(dialogs().color(nullptr, {QStringLiteral("色"), colors::white, {}})->color, colors::red);
        EXPECT_EQ(dialogs().folder(nullptr, {QStringLiteral("フォルダ"), {}}), std::nullopt);
        // Zero pending means every scripted answer was used.
        EXPECT_EQ(script.pending(), 0u);
        ASSERT_EQ(script.shown().size(), 5u);
        EXPECT_EQ(script.shown()[0].message.caption, QStringLiteral("キルネ"));
        EXPECT_EQ(script.shown()[0].message.buttons, MessageButtons::YesNoCancel);
        // The record holds the request as shown, here with its filter string already parsed into
        // two filters.
        EXPECT_EQ(script.shown()[1].file.filters.size(), 2u);
    }
    // Read after the block because the script reports unused answers when it is destroyed.
    EXPECT_TRUE(failures.list.empty()) << failures.list.front();
}

TEST(ScriptedDialogs, PrinterDialogGivesTheFlagsItLeavesOrNothingOnCancel) {
    Failures failures;
    {
        ScriptedDialogs script(failures.handler());
        // A flags answer replaces the request's flags; nullopt answers like Cancel.
        script.answerPrint(0x10000Du, QStringLiteral("印刷")).answerPrint(std::nullopt);
        const auto chosen = dialogs().print(nullptr, {QStringLiteral("印刷"), 0x10000Cu});
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->flags, 0x10000Du);
        EXPECT_FALSE(dialogs().print(nullptr, {{}, 0x10000Cu}));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].kind, ScriptedDialogs::Kind::Print);
        // The record keeps the flags the request sent, not the ones answered.
        EXPECT_EQ(script.shown()[0].print.flags, 0x10000Cu);
    }
    EXPECT_TRUE(failures.list.empty()) << failures.list.front();
}

TEST(ScriptedDialogs, PrintToAFileAndPageSetUpLeaveTheirChoicesInThePrinter) {
    Failures failures;
    {
        ScriptedDialogs script(failures.handler());
        QPrinter printer;
        // A print-to-file answer with a range that ends before it starts, then one page setup
        // answered and one cancelled.
        script.answerPrintTo(QStringLiteral("/tmp/out.pdf"), 3, 2).answerPageSetup(QPageLayout::Landscape)
              .answerPageSetup(std::nullopt);
        // The printer pointer is where the answers leave the file name, range and orientation.
        PrintRequest request{{}, 0x4u, &printer, 1, 9};
        const auto chosen = dialogs().print(nullptr, request);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->flags, 0x26u);  // PD_NOSELECTION kept, PD_PRINTTOFILE and PD_PAGENUMS chosen
        EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/out.pdf"));
        EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
        EXPECT_EQ(printer.fromPage(), 3);
        EXPECT_EQ(printer.toPage(), 3);  // a range never ends before it starts
        EXPECT_TRUE(dialogs().pageSetup(nullptr, {{}, &printer}));
        EXPECT_FALSE(dialogs().pageSetup(nullptr, {{}, &printer}));
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);  // the cancel kept it
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[0].print.maxPage, 9);
        // Each record keeps the orientation in force when the dialog was asked for, before its
        // answer applied it.
        EXPECT_EQ(script.shown()[1].orientation, QPageLayout::Portrait);
        EXPECT_EQ(script.shown()[2].orientation, QPageLayout::Landscape);
    }
    EXPECT_TRUE(failures.list.empty()) << failures.list.front();
}

TEST(ScriptedDialogs, UnexpectedWrongAndUnusedAnswersFailLoudly) {
    Failures failures;
    {
        ScriptedDialogs script(failures.handler());
        // No answer is scripted, so the script fails and answers with the box's last button, No.
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("予定外"), {}, MessageButtons::YesNo), Answer::No)
            << "a failed script answers with the last button";
        // A file answer waiting when a message box comes is a wrong kind.
        script.answerFile(QStringLiteral("/tmp/a"));
        messageBox(nullptr, QStringLiteral("違う種類"), {});
        // The box's text lacks the expected words.
        script.answerMessage(Answer::Ok, QStringLiteral("別の文"));
        messageBox(nullptr, QStringLiteral("この文"), {});
        // Yes is no button of an OK-only box; the script fails and answers with that box's last
        // button, OK.
        script.answerMessage(Answer::Yes);
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("OK だけ"), {}), Answer::Ok);
        // Never used, so the script's destruction at the end of the block adds the fifth failure.
        script.answerMessage(Answer::Cancel, QStringLiteral("残り"));
    }
    ASSERT_EQ(failures.list.size(), 5u);
    EXPECT_NE(failures.list[0].find("unexpected message box"), std::string::npos) << failures.list[0];
    EXPECT_NE(failures.list[1].find("file dialog was scripted"), std::string::npos) << failures.list[1];
    EXPECT_NE(failures.list[2].find("expected it to contain"), std::string::npos) << failures.list[2];
    EXPECT_NE(failures.list[3].find("no button for answer 6"), std::string::npos) << failures.list[3];
    EXPECT_NE(failures.list[4].find("never used"), std::string::npos) << failures.list[4];
}

// A dialog that shows a box on its key and stays up, driven by a test that presses the key while
// it is up, met a box the script did not expect: answered, it was pressed again, a million times
// until CTest ended the run. The box fails the test once and the modal dialogs up are closed, so
// the code that showed them goes on to its end.
TEST(ScriptedDialogs, AnUnexpectedBoxFailsOnceAndClosesTheModalDialogsUp) {
    Failures failures;
    int presses = 0;
    {
        ScriptedDialogs script(failures.handler());
        QDialog asking;
        auto* ok = new QPushButton(QStringLiteral("OK"), &asking);
        // The OK button shows a box the script does not expect.
        QObject::connect(ok, &QPushButton::clicked, &asking, [&] { messageBox(&asking, QStringLiteral("作成できません"), {}); });
        QTimer presser;
        // Presses OK on each timer tick while the dialog is up; the cap of 20 only bounds this
        // test if the box failed to close it.
        QObject::connect(&presser, &QTimer::timeout, &asking, [&] {
            if (!asking.isVisible()) return;
            if (++presses > 20) {
                asking.hide();  // this test's own end, where the dialog was left up
                return;
            }
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // An interval of 0 ticks on each pass of the event loop, including inside exec.
        presser.start(0);
        // The unexpected box closes the modal dialog that is up, so exec returns Rejected instead
        // of looping.
        EXPECT_EQ(asking.exec(), QDialog::Rejected);
        EXPECT_FALSE(asking.isVisible());
    }
    // One press: after the dialog was closed, each later tick returns early.
    EXPECT_EQ(presses, 1);
    ASSERT_EQ(failures.list.size(), 1u);
    EXPECT_NE(failures.list[0].find("unexpected message box: \"作成できません\""), std::string::npos) << failures.list[0];
}

TEST(ScriptedDialogs, WorkRunsWhileADialogIsUpAndMayShowDialogsOfItsOwn) {
    Failures failures;
    {
        ScriptedDialogs script(failures.handler());
        std::vector<std::string> order;
        // whileShown runs while the outer box is up, before its answer returns, and its own box
        // takes the next answer in the queue.
        script.answerMessage(Answer::Yes, QStringLiteral("外")).whileShown([&] {
            order.push_back("while up");
            messageBox(nullptr, QStringLiteral("内"), {});
        });
        // Queued after the outer answer, so the nested box finds it next.
        script.answerMessage(Answer::Ok, QStringLiteral("内"));
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("外"), {}, MessageButtons::YesNo), Answer::Yes);
        order.push_back("answered");
        EXPECT_EQ(order, (std::vector<std::string>{"while up", "answered"}));
        // Both the outer and the nested box are recorded.
        EXPECT_EQ(script.shown().size(), 2u);
    }
    EXPECT_TRUE(failures.list.empty()) << failures.list.front();
}

// Each script replaces the installed service while it lives and puts back the one before it when
// destroyed.
TEST(ScriptedDialogs, InstallingNestsAndRestores) {
    Failures failures;
    DialogService& real = dialogs();
    {
        ScriptedDialogs outer(failures.handler());
        {
            ScriptedDialogs inner(failures.handler());
            EXPECT_EQ(&dialogs(), &inner);
        }
        EXPECT_EQ(&dialogs(), &outer);
    }
    EXPECT_EQ(&dialogs(), &real);
    EXPECT_TRUE(failures.list.empty());
}

TEST(FileFilters, ParsedFromTheBarSeparatedForm) {
    // Fields alternate description and patterns, a semicolon separates patterns, and the empty
    // fields at the end add nothing.
    const auto f = parseFileFilter(QStringLiteral("MID File(*.MID)|*.MID|Songs|*.RCP;*.r36|ALL File(*.*)|*.*||"));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], (FileFilter{QStringLiteral("MID File(*.MID)"), {QStringLiteral("*.MID")}}));
    EXPECT_EQ(f[1].patterns, (QStringList{QStringLiteral("*.RCP"), QStringLiteral("*.r36")}));
    EXPECT_EQ(f[2].description, QStringLiteral("ALL File(*.*)"));
    // A description with no pattern field yields no filter.
    EXPECT_TRUE(parseFileFilter(QStringLiteral("only a description")).empty());

    struct Case {
        const char *name, *ext, *expected;
    };
    // An extension is added only when the file name has none, a dot in a folder name does not
    // count, "*" or an empty extension adds nothing, and a leading dot is not doubled.
    const Case cases[] = {
        {"/a/song", "qor", "/a/song.qor"},   {"/a/song.QOR", "qor", "/a/song.QOR"}, {"/a.b/song", "qor", "/a.b/song.qor"},
        {"/a/song", "*", "/a/song"},         {"/a/song", "", "/a/song"},            {"/a/song", ".wav", "/a/song.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withDefaultExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)), QString::fromUtf8(c.expected));
}

TEST(ControlIds, ControlsAreFoundByTheirIds) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* ok = new QPushButton(&dialog);
    setControlId(edit, 460);
    setControlId(ok, 1);
    EXPECT_EQ(findControl<QLineEdit>(&dialog, 460), edit);
    // The typed lookup needs both the id and the widget type to match.
    EXPECT_EQ(findControl<QPushButton>(&dialog, 460), nullptr) << "the type must match too";
    EXPECT_EQ(findControl(&dialog, 1), ok);
    EXPECT_EQ(findControl(&dialog, 2), nullptr);
}

// Finds a message box button by its object name, which carries the Answer's int value, e.g.
// "answer_6" for Yes.
QPushButton* buttonFor(QWidget* box, Answer a) {
    return box->findChild<QPushButton*>(QStringLiteral("answer_%1").arg(static_cast<int>(a)));
}

// These tests drive the real dialogs, which the test main forbids by default.
class RealDialogsAllowed {
public:
    // The destructor sets the variable to "1" whatever it held before, so each test leaves the
    // default of forbidding real dialogs.
    RealDialogsAllowed() { ::unsetenv("SUITE_NO_REAL_DIALOGS"); }
    ~RealDialogsAllowed() { ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1); }
};

TEST(QtDialogs, MessageBoxShowsJapaneseButtonsAndAnswersWithWindowsValues) {
    RealDialogsAllowed allowed;
    // Runs each queued step on the next modal widget that opens.
    testsupport::ModalSteps modal;
    QtDialogService qt;
    QStringList texts;
    QString title;
    modal.next([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        // The request's last field, 1, picks the second button as the default.
        EXPECT_EQ(box->defaultButton(), buttonFor(box, Answer::No)) << "second button is the default";
        QTest::keyClick(box, Qt::Key_Escape);  // does nothing in a Yes/No box
        // Clicked on a later loop pass, so the Escape is handled first and the box must still be
        // up to take the click.
        QTimer::singleShot(0, [box] { buttonFor(box, Answer::Yes)->click(); });
    });
    const Answer a = qt.message(nullptr, {QStringLiteral("採譜データが失われまが、よろしいですか？"), QStringLiteral("キルネ"),
                                          MessageButtons::YesNo, MessageIcon::Question, 1});
    EXPECT_EQ(a, Answer::Yes);
    EXPECT_EQ(static_cast<int>(a), 6) << "IDYES";
    EXPECT_EQ(title, QStringLiteral("キルネ"));
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));

    struct EscapeCase {
        MessageButtons buttons;
        Answer expected;
    };
    // Escape answers OK in an OK-only box and Cancel wherever there is a Cancel button.
    for (const auto& c : {EscapeCase{MessageButtons::Ok, Answer::Ok}, EscapeCase{MessageButtons::YesNoCancel, Answer::Cancel},
                          EscapeCase{MessageButtons::OkCancel, Answer::Cancel}}) {
        modal.next([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_EQ(qt.message(nullptr, {QStringLiteral("Esc"), {}, c.buttons}), c.expected);
    }
}

TEST(QtDialogs, SaveDialogAddsTheExtensionAndAsksBeforeReplacing) {
    RealDialogsAllowed allowed;
    testsupport::ModalSteps modal;
    const testsupport::TempDir dir;
    std::ofstream(dir / "old.qor") << "x";
    QtDialogService qt;
    FileRequest save{FileRequest::Kind::Save, {}, parseFileFilter(QStringLiteral("キルネﾌｧｲﾙ (*.QOR)|*.qor|すべてのﾌｧｲﾙ (*.*)|*.*"))};
    // By its bytes: a folder named in bytes that are no UTF-8 reads as another one in text.
    save.nativeFolder = dir.path().native();
    save.defaultExtension = QStringLiteral("qor");

    // The click is queued so the step returns before the dialog acts on it, and the dialog closes
    // through its own loop.
    auto typeAndSave = [](QWidget* d, const QString& name) {
        EXPECT_EQ(d->objectName(), "byteFileDialog") << "every file request lists names by their bytes";
        EXPECT_EQ(d->windowTitle(), QStringLiteral("名前を付けて保存"));
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* button = d->findChild<QPushButton*>(QStringLiteral("openButton"));
        ASSERT_TRUE(edit && button);
        edit->setText(name);
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    };
    modal.next([&](QWidget* w) { typeAndSave(w, QStringLiteral("new")); });
    auto answer = qt.file(nullptr, save);
    ASSERT_TRUE(answer);
    // Canonical, since the temporary folder's path may pass through links the dialog resolves; the
    // default extension made "new" into "new.qor".
    const std::string saved = (std::filesystem::canonical(dir.path()) / "new.qor").native();
    EXPECT_EQ(answer->native, saved);
    // The text path is the native bytes turned into text.
    EXPECT_EQ(answer->path, pathText(saved));
    EXPECT_EQ(answer->filterIndex, 0);

    // An existing file: the replace question comes through the service; No keeps the dialog,
    // where Cancel ends it.
    Failures failures;
    // Installed only now, so the question about the existing file goes through this script.
    ScriptedDialogs script(failures.handler());
    script.answerMessage(Answer::No, QStringLiteral("old.qor は既に存在します。"));
    modal.next([&](QWidget* w) { typeAndSave(w, QStringLiteral("old")); })
        .next([](QWidget* again) { QMetaObject::invokeMethod(again, "reject", Qt::QueuedConnection); },
              [&] { return script.pending() == 0; });
    // A cancelled dialog gives no answer.
    EXPECT_FALSE(qt.file(nullptr, save));
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(failures.list.empty());
}

TEST(QtDialogs, FileDialogStartsInTheFolderGivenInBytesOverTheOneGivenAsText) {
    RealDialogsAllowed allowed;
    testsupport::ModalSteps modal;
    const testsupport::TempDir dir;
    QtDialogService qt;
    FileRequest open{FileRequest::Kind::Open, {}, parseFileFilter(QStringLiteral("すべてのﾌｧｲﾙ (*.*)|*.*"))};
    // Both folders are set; the byte form must win.
    open.folder = QDir::rootPath();
    open.nativeFolder = dir.path().native();
    std::string shown;
    modal.next([&](QWidget* w) {
        // If the widget is no ByteFileDialog, shown stays empty and the check below fails.
        if (auto* d = dynamic_cast<ByteFileDialog*>(w)) shown = d->folder();
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    EXPECT_FALSE(qt.file(nullptr, open));
    EXPECT_EQ(shown, std::filesystem::canonical(dir.path()).native());
}

// The folder dialog is Qt's own.
TEST(QtDialogs, FolderDialogSpeaksJapaneseOnceTheProgramsLoadQtsTexts) {
    RealDialogsAllowed allowed;
    testsupport::ModalSteps modal;
    // Loads Qt's Japanese texts into the application, returning false if they cannot be loaded.
    ASSERT_TRUE(installJapaneseQtTexts(*QCoreApplication::instance())) << "qt6-translations-l10n is missing";
    QtDialogService qt;
    QStringList texts;
    modal.next([&](QWidget* w) {
        for (const char* name : {"lookInLabel", "fileNameLabel"})
            if (auto* label = w->findChild<QLabel*>(QString::fromLatin1(name))) texts << label->text();
        if (auto* box = w->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) texts << b->text();
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    EXPECT_FALSE(qt.folder(nullptr, {QStringLiteral("フォルダ"), QDir::tempPath()}));
    // Deleting the translators removes them, so later tests see Qt's untranslated texts again.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) delete t;

    // Two labels and two buttons.
    ASSERT_EQ(texts.size(), 4) << texts.join(u'|').toStdString();
    for (const char16_t* english : {u"Look in:", u"Directory:", u"Choose", u"&Choose", u"Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromUtf16(english))) << texts.join(u'|').toStdString();
    // Matches hiragana, katakana or CJK ideographs, so each label and button must contain at least
    // one.
    const QRegularExpression kana(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
    for (const QString& text : texts) EXPECT_TRUE(text.contains(kana)) << text.toStdString();
}

TEST(QtDialogs, FontDialogOffersAndTakesOnlyTheRequestedSizes) {
    // The dialog once offered 6 to 72 points for a 4 to 22 request and quietly made a chosen 26
    // into 22.
    RealDialogsAllowed allowed;
    testsupport::ModalSteps modal;
    QtDialogService qt;
    FontRequest request;
    request.title = QStringLiteral("フォント");
    request.initial.family = QFontDatabase::families().value(0).toStdString();
    request.initial.height = -16;
    request.minPoints = 4;
    request.maxPoints = 22;
    std::vector<QStringList> offered;
    QString typed;
    modal.next([&](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        QListView* sizes = nullptr;
        QLineEdit* sizeEdit = nullptr;
        // The size list is taken to be the direct-child list whose every row is a positive number.
        for (QListView* list : dialog->findChildren<QListView*>(Qt::FindDirectChildrenOnly)) {
            bool numbers = list->model()->rowCount() > 0;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                numbers = numbers && list->model()->index(row, 0).data().toString().toInt() > 0;
            if (numbers) sizes = list;
        }
        // The editable direct-child line edit is taken as the size field.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (!edit->isReadOnly()) sizeEdit = edit;
        ASSERT_NE(sizes, nullptr);
        ASSERT_NE(sizeEdit, nullptr);
        auto shown = [&] {
            QStringList out;
            for (int row = 0; row < sizes->model()->rowCount(); ++row)
                if (!sizes->isRowHidden(row)) out << sizes->model()->index(row, 0).data().toString();
            return out;
        };
        offered.push_back(shown());
        // Another family fills the size list again.
        for (const QString& family : QFontDatabase::families()) {
            if (family.toStdString() == request.initial.family) continue;
            dialog->setCurrentFont(QFont(family, 10));
            offered.push_back(shown());
            break;
        }
        sizeEdit->clear();
        // Typing 26 stops at "2": the field refuses a 6 that would go past 22.
        QTest::keyClicks(sizeEdit, QStringLiteral("26"));
        typed = sizeEdit->text();
        sizeEdit->clear();
        QTest::keyClicks(sizeEdit, QStringLiteral("18"));
        // Tab leaves the field so the typed 18 takes effect before the queued accept.
        QTest::keyClick(sizeEdit, Qt::Key_Tab);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    const auto answer = qt.font(nullptr, request);
    ASSERT_TRUE(answer);
    // Sizes come back as negative pixel heights at 4/3 of the points, so 18 points gives -24.
    EXPECT_EQ(answer->font.height, -24) << "18 points";
    EXPECT_EQ(typed, QStringLiteral("2"));
    ASSERT_FALSE(offered.empty());
    // Every list seen, before and after the family change, must be non-empty and stay within 4 to
    // 22.
    for (const QStringList& sizes : offered) {
        EXPECT_FALSE(sizes.isEmpty());
        for (const QString& size : sizes) {
            EXPECT_GE(size.toInt(), 4) << size.toStdString();
            EXPECT_LE(size.toInt(), 22) << size.toStdString();
        }
    }
}

}  // namespace

// The size list of a scalable font kept Qt's own sizes inside the range, so a 4 to 22 request
// offered 6, 7, ... 12, 14, ... 22 and never 4, 5 or the odd sizes above 11, which could only
// be typed. Every whole size of the range is offered, the dialog's size stays selected as the
// list is filled again, and a clicked size is the one answered.
TEST(QtDialogs, FontDialogOffersEverySizeOfTheRequestedRange) {
    RealDialogsAllowed allowed;
    testsupport::ModalSteps modal;
    QStringList scalable;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family)) scalable << family;
    // Two families are needed: one to start with and one to switch to.
    ASSERT_GE(scalable.size(), 2) << "two scalable font families are needed";
    QtDialogService qt;
    FontRequest request;
    request.title = QStringLiteral("フォント");
    request.initial.family = scalable[0].toStdString();
    // 12 points at 4/3 gives 16 pixels.
    request.initial.height = -16;  // 12 points
    request.minPoints = 4;
    request.maxPoints = 22;
    QStringList everySize;
    for (int points = 4; points <= 22; ++points) everySize << QString::number(points);
    struct Seen {
        QStringList offered;
        QString selected, field;
    };
    std::vector<Seen> seen;
    modal.next([&](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        bool chosen = false;  // a failed step cancels the dialog rather than leave it open
        // Runs on each exit from the step, including an ASSERT's early return, and then cancels
        // unless the click was reached.
        const auto close = qScopeGuard([&] {
            QMetaObject::invokeMethod(dialog, chosen ? "accept" : "reject", Qt::QueuedConnection);
        });
        QListView* sizes = nullptr;
        QLineEdit* sizeEdit = nullptr;
        // Only the first row is checked here to recognise the size list.
        for (QListView* list : dialog->findChildren<QListView*>(Qt::FindDirectChildrenOnly))
            if (list->model()->rowCount() > 0 && list->model()->index(0, 0).data().toString().toInt() > 0) sizes = list;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (!edit->isReadOnly()) sizeEdit = edit;
        ASSERT_NE(sizes, nullptr);
        ASSERT_NE(sizeEdit, nullptr);
        auto look = [&] {
            // Lets the dialog finish refilling the list before reading it.
            QApplication::processEvents();
            Seen s;
            for (int row = 0; row < sizes->model()->rowCount(); ++row)
                if (!sizes->isRowHidden(row)) s.offered << sizes->model()->index(row, 0).data().toString();
            s.selected = sizes->currentIndex().data().toString();
            s.field = sizeEdit->text();
            seen.push_back(s);
        };
        look();
        dialog->setCurrentFont(QFont(scalable[1], 10));  // another family fills the list again
        look();
        // The list starts at 4, so row 1 holds 5.
        const QModelIndex five = sizes->model()->index(1, 0);
        ASSERT_EQ(five.data().toString(), QStringLiteral("5"));
        sizes->scrollTo(five);
        // Scrolled first so the row is on screen where the click lands.
        QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {}, sizes->visualRect(five).center());
        look();
        chosen = true;
    });
    const auto answer = qt.font(nullptr, request);
    ASSERT_EQ(seen.size(), 3u);
    // The initial 12 points, the 10 set with the family change, then the clicked 5, each both
    // selected and in the field.
    const std::pair<QString, QString> expected[] = {{"12", "12"}, {"10", "10"}, {"5", "5"}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].offered, everySize) << seen[i].offered.join(u' ').toStdString();
        EXPECT_EQ(seen[i].selected, expected[i].first);
        EXPECT_EQ(seen[i].field, expected[i].second);
    }
    ASSERT_TRUE(answer);
    // 5 points is 6.67 pixels, rounded to 7.
    EXPECT_EQ(answer->font.height, -7) << "5 points";
    EXPECT_EQ(answer->font.family, scalable[1].toStdString());
}
