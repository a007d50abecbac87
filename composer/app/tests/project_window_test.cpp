// Projects in the running composer: the project dialog with real clicks, the project menu's
// commands, song windows closed with the project and reopened with it, the main window's title,
// and a restart that reopens the project.
#include "composer/app/child_frame.h"
#include "composer/app/project_dialog.h"
#include "composer/app/tests/app_fixture.h"
#include "platform/testing/file_opens.h"
#include "platform/text/cp932.h"
#include "platform/ui/control_ids.h"

#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace qor::testing {
namespace {

using platform::ui::Answer;
using platform::ui::findControl;

class QorProjectDialog : public AppTest {
protected:
    std::array<std::string, kProjectMemberCount> members{};
};

TEST_F(QorProjectDialog, ABrowseFillsItsRowAndShowsTheEndOfThePath) {
    members[0] = "/songs/melody.qor";
    CProjectDlg dialog(nullptr, members, "ABC");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* first = findControl<QLineEdit>(&dialog, 400);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->selectedText(), first->text());  // selected, its end in view

    const fs::path file = folder.path() / "a rather long folder name" / "and another one" / "bass line.qor";
    const QString chosen = PathText(file);
    dialogs.answerFileBytes(file.native(), -1, QStringLiteral("メンバーファイル"));
    clickControl(&dialog, 243);
    auto* row = findControl<QLineEdit>(&dialog, 403);
    EXPECT_EQ(row->text(), chosen);
    EXPECT_EQ(row->selectedText(), chosen);
    EXPECT_EQ(row->cursorPosition(), chosen.size());
    EXPECT_TRUE(row->hasFocus());
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_EQ(dialogs.shown().back().file.filters[0].patterns, QStringList{QStringLiteral("*.qor")});

    // Cancel after a browse asks; No keeps the dialog, Yes lets it go.
    dialogs.answerMessage(Answer::No, QStringLiteral("変更したデータが失われます。\nよろしいですか？"));
    clickControl(&dialog, 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialogs.shown().back().message.defaultButton, 1) << "a stray Return threw the changes away";
    dialogs.answerMessage(Answer::Yes, QStringLiteral("変更したデータが失われます。"));
    clickControl(&dialog, 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(QorProjectDialog, CancelWithoutABrowseClosesAtOnceAndOkRefusesALongTitle) {
    {
        CProjectDlg dialog(nullptr, members, "");
        dialog.show();
        clickControl(&dialog, 2);
        EXPECT_FALSE(dialog.isVisible());
    }
    CProjectDlg dialog(nullptr, members, "");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* title = findControl<QLineEdit>(&dialog, 471);
    // Kana are typed through an input method; the test inserts them as it would.
    title->insert(QStringLiteral("夏の歌"));
    QTest::keyClicks(title, QString(35, QLatin1Char('x')));  // 6 + 35 = 41 CP932 bytes
    dialogs.answerMessage(Answer::Ok, QStringLiteral("プロジェクトタイトル"));
    clickControl(&dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Backspace);
    title->insert(QStringLiteral("夏の歌"));
    QTest::keyClicks(title, QString(34, QLatin1Char('x')));  // 40 bytes
    clickControl(&dialog, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Title(), platform::text::toCp932("夏の歌") + std::string(34, 'x'));
}

// Every refusal of the title said it was past 40 half-width characters, also one of a character
// CP932 cannot hold, which no shortening would mend. Each refusal says its own reason.
TEST_F(QorProjectDialog, OkRefusesATitleSayingWhy) {
    const QString cannotHold = QStringLiteral("プロジェクトタイトルには使えない文字が含まれています。");
    const QString tooLong = QStringLiteral("プロジェクトタイトルは半角40文字(全角20文字)以内にして下さい。");
    const struct {
        const char* what;
        QString typed;
        QString said;
    } rows[] = {
        {"a character CP932 cannot hold", QStringLiteral("夏の歌\U0001F600"), cannotHold},
        {"a kanji CP932 cannot hold", QStringLiteral("\u4FF1の歌"), cannotHold},
        {"41 bytes", QStringLiteral("夏の歌") + QString(35, QLatin1Char('x')), tooLong},
        {"41 bytes with a character CP932 cannot hold", QStringLiteral("\U0001F600") + QString(41, QLatin1Char('x')), cannotHold},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CProjectDlg dialog(nullptr, members, "");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* title = findControl<QLineEdit>(&dialog, 471);
        // Typed through an input method; the test inserts the text as it would.
        title->insert(r.typed);
        dialogs.answerMessage(Answer::Ok);
        clickControl(&dialog, 1);
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().message.text.toStdString(), r.said.toStdString());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(title->hasFocus());
    }
}

// A member's 259 bytes were counted on the path the step had found: a path typed within them by
// its characters but not by its bytes (each kanji takes two however it is stored) was looked for
// on disk first, a folder listed for the twins of ≒. It is refused before any folder is read.
TEST_F(QorProjectDialog, AMemberPastTheFieldByItsBytesIsRefusedBeforeAnyFolderIsRead) {
    testsupport::TempDir typable(testsupport::typableTempFolder());
    const auto [listed, typed] = testsupport::pathPastItsBytes(typable.path(), kProjectPathMax);
    testsupport::FileOpens opens(listed);
    ASSERT_TRUE(opens.active());
    CProjectDlg dialog(nullptr, members, "");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* first = findControl<QLineEdit>(&dialog, 400);
    first->selectAll();
    first->insert(QString::fromStdString(typed));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("Track1のファイル名が長すぎるか、使えない文字を含んでいます。"));
    clickControl(&dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(opens.take(), 0);
}

TEST_F(QorProjectDialog, WindowsClosedWithTheProjectComeBackAndARestartReopensIt) {
    start();
    const fs::path prj = folder.path() / "ABC.PRJ";
    const fs::path a = writeSong("a.qor"), b = writeSong("b.qor"), c = writeSong("c.qor");
    EXPECT_FALSE(enabled(cmd::kProjectEdit));
    EXPECT_FALSE(enabled(cmd::kProjectClose));

    dialogs.answerFileBytes(prj.native(), -1, QStringLiteral("新規プロジェクトの作成"));
    clickMenuItem(cmd::kProjectNew);
    EXPECT_EQ(frame().windowTitle(), QStringLiteral("キルネ - ABC.PRJ"));
    EXPECT_TRUE(enabled(cmd::kProjectClose));
    EXPECT_FALSE(dialogs.shown().back().file.mustExist);

    // Members and title through the dialog, with no song part open.
    dialogs.answerFileBytes(a.native(), -1, QStringLiteral("メンバーファイル"));
    clickMenuItem(cmd::kProjectEdit, [&](QDialog& dialog) {
        clickControl(&dialog, 240);
        QTest::keyClicks(findControl<QLineEdit>(&dialog, 471), QStringLiteral("ABC"));
        if (const char* shot = std::getenv("QOR_PROJECT_SCREENSHOT")) dialog.grab().save(QString::fromLocal8Bit(shot));
        clickControl(&dialog, 1);
    });
    EXPECT_EQ(frame().windowTitle(), QStringLiteral("キルネ - ABC.PRJ <ABC>"));
    EXPECT_EQ(app->GetMemberPath(0), a);

    for (const fs::path& p : {a, b, c}) ASSERT_TRUE(app->OpenDocumentFile(p));
    docs().FrameOf(*app->FindOpenDocument(b))->showMinimized();
    clickMenuItem(cmd::kProjectClose);
    EXPECT_TRUE(childTitles().empty());
    EXPECT_EQ(frame().windowTitle(), QStringLiteral("キルネ"));
    EXPECT_FALSE(app->IsProjectOpen());

    dialogs.answerFileBytes(prj.native(), -1, QStringLiteral("プロジェクトを開く"));
    clickMenuItem(cmd::kProjectOpen);
    ASSERT_EQ(childTitles(), (std::vector<QString>{PathText(b), PathText(a), PathText(c)}));
    auto windows = frame().MdiArea().subWindowList();
    EXPECT_TRUE(windows[0]->isMinimized());
    EXPECT_FALSE(windows[1]->isMinimized());
    EXPECT_FALSE(windows[2]->isMinimized());
    EXPECT_EQ(app->GetProjectTitle(), "ABC");

    // The program ends with the project open and starts again with it.
    frame().close();
    app.reset();
    start();
    EXPECT_TRUE(app->IsProjectOpen());
    EXPECT_EQ(childTitles(), (std::vector<QString>{PathText(b), PathText(a), PathText(c)}));
    EXPECT_TRUE(frame().MdiArea().subWindowList()[0]->isMinimized());
    EXPECT_TRUE(frame().windowTitle().startsWith(QStringLiteral("キルネ - ABC.PRJ <ABC> - "))) << frame().windowTitle().toStdString();
}

TEST_F(QorProjectDialog, APlayingSongRefusesTheProjectCommand) {
    start();
    const fs::path prj = folder.path() / "P.PRJ";
    dialogs.answerFileBytes(prj.native());
    clickMenuItem(cmd::kProjectNew);
    CQorDoc* doc = app->OpenDocumentFile(writeSong("a.qor", 40));
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag();
    ASSERT_TRUE(frame().Commands().execute(cmd::kPlay));
    ASSERT_FALSE(frame().IsPlayerIdle());
    dialogs.answerMessage(Answer::Ok, QStringLiteral("演奏を止めてから、閉じて下さい。"));
    app->CloseProject();
    EXPECT_EQ(childTitles().size(), 1u);
    EXPECT_TRUE(app->IsProjectOpen());
    EXPECT_FALSE(frame().IsPlayerIdle());
    frame().StopEverything();
    doc->SetModifiedFlag(false);
}

}  // namespace
}  // namespace qor::testing
