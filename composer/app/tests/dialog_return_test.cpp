// Return in the composer's OK/ｷｬﾝｾﾙ dialogs with real keys: on a focused button it presses that
// button, in a box or on a choice it presses the default button OK.
#include "composer/app/db_dialogs.h"
#include "composer/app/midi_file_dialog.h"
#include "composer/app/project_dialog.h"
#include "composer/app/settings_dialogs.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/file_names.h"
#include "platform/ui/control_ids.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace qor::testing {
namespace {

using platform::ui::findControl;

enum class After { Shown, Accepted, Rejected };

// ｷｬﾝｾﾙ and 参照 were kept from being the default button, so that Return in a box still gives
// OK; they then ignored Return and the dialog pressed OK in their place: Tab to ｷｬﾝｾﾙ and Return
// gave OK, Return on 参照 closed the dialog with OK.
TEST_F(AppTest, DialogReturnPressesTheFocusedButtonAndElsewhereOk) {
    const fs::path chosenFile = folder.path() / "song.qor";
    const QString chosen = PathText(chosenFile);
    std::function<std::string()> fileBox;  // the box 参照 fills, read after the key
    std::string fileBoxHolds;              // what it holds then
    const std::function<std::unique_ptr<QDialog>()> key = [] { return std::make_unique<CKeySignatureDlg>(nullptr, 0); };
    const std::function<std::unique_ptr<QDialog>()> midiFile = [] { return std::make_unique<CMidiFileDlg>(nullptr); };
    const std::function<std::unique_ptr<QDialog>()> project = [&] {
        auto d = std::make_unique<CProjectDlg>(nullptr, std::array<std::string, kProjectMemberCount>{}, "");
        fileBox = [p = d.get()] { return p->Members()[2]; };
        fileBoxHolds = StoredPath(chosenFile).value_or("(no CP932 form)");
        return d;
    };
    const std::function<std::unique_ptr<QDialog>()> find = [] { return std::make_unique<CDbFindDlg>(DbFindSettings{}); };
    const std::function<std::unique_ptr<QDialog>()> record = [&] {
        auto d = std::make_unique<CDbRecordDlg>(DbRecord{});
        fileBox = [p = d.get()] { return findControl<QLineEdit>(p, dbctl::kFileName)->text().toStdString(); };
        fileBoxHolds = chosen.toStdString();
        return d;
    };
    struct Row {
        const char* name;
        const std::function<std::unique_ptr<QDialog>()>& make;
        int focus;  // control id
        After after;
        bool browses;
    };
    const Row rows[] = {
        {"key: ｷｬﾝｾﾙ", key, 2, After::Rejected, false},
        {"key: the chosen radio button", key, 235, After::Accepted, false},
        {"key: OK", key, 1, After::Accepted, false},
        {"MIDI file: ｷｬﾝｾﾙ", midiFile, 2, After::Rejected, false},
        {"project: ｷｬﾝｾﾙ", project, 2, After::Rejected, false},
        {"project: a member's 参照", project, 242, After::Shown, true},
        {"project: a member's box", project, 401, After::Accepted, false},
        {"search: ｷｬﾝｾﾙ", find, 2, After::Rejected, false},
        {"search: the text", find, dbctl::kFindText, After::Accepted, false},
        {"record: ｷｬﾝｾﾙ", record, 2, After::Rejected, false},
        {"record: 参照", record, dbctl::kBrowse, After::Shown, true},
        {"record: the memo", record, dbctl::kMemo, After::Accepted, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fileBox = nullptr;
        std::unique_ptr<QDialog> dialog = row.make();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QWidget* target = findControl<QWidget>(dialog.get(), row.focus);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
        target->setFocus(Qt::TabFocusReason);
        if (row.browses) dialogs.answerFileBytes(chosenFile.native());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(dialog->isVisible(), row.after == After::Shown);
        if (row.after != After::Shown) {
            EXPECT_EQ(dialog->result(), row.after == After::Accepted ? QDialog::Accepted : QDialog::Rejected);
        }
        if (row.browses && dialog->isVisible()) {
            ASSERT_TRUE(fileBox);
            EXPECT_EQ(fileBox(), fileBoxHolds);
            // The box has the focus now: Return there is OK.
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        }
    }
}

}  // namespace
}  // namespace qor::testing
