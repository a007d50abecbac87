// Return on a focused push button, driven by real keys in a dialog whose default button is OK.
#include "platform/ui/button_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ui::returnButton;

// Built anew for each row, so every key press starts from a shown, active dialog with no earlier
// result.
struct Dialog {
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // Only ｷｬﾝｾﾙ and Play go through returnButton; OK is the default and the check box stays as Qt
    // makes it.
    QPushButton* cancel = returnButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), &dialog));
    QPushButton* play = returnButton(new QPushButton(QStringLiteral("Play"), &dialog));
    QCheckBox* check = new QCheckBox(QStringLiteral("check"), &dialog);
    int plays = 0;

    Dialog() {
        field->setGeometry(10, 10, 100, 22);
        ok->setGeometry(10, 40, 80, 24);
        cancel->setGeometry(100, 40, 80, 24);
        play->setGeometry(190, 40, 80, 24);
        check->setGeometry(10, 70, 80, 24);
        ok->setDefault(true);
        // Kept out of the default's place, so that Return in the field still gives OK.
        for (QPushButton* b : {cancel, play}) b->setAutoDefault(false);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        QObject::connect(play, &QPushButton::clicked, [this] { ++plays; });
        dialog.show();
        dialog.activateWindow();
        // The keys are sent to the focus widget, which needs the dialog active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

// Tab to ｷｬﾝｾﾙ and Return gave OK: the dialog took the key its button ignored.
TEST(ButtonKeys, ReturnPressesTheFocusedButtonAndElsewhereTheDefaultOne) {
    struct Row {
        const char* name;
        // Tab moves in the order the widgets were made: field, OK, ｷｬﾝｾﾙ, Play, check box.
        int tabs;  // from the field
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool shown;
        QDialog::DialogCode result;
        int plays;
    };
    // Play does not close the dialog, so its rows expect it still shown, with the Rejected result
    // a new QDialog starts with. Ctrl+Return on Play gives no play, and Return on the check box
    // falls to the default OK.
    const Row rows[] = {
        {"Return in the field", 0, Qt::Key_Return, Qt::NoModifier, false, QDialog::Accepted, 0},
        {"Return on OK", 1, Qt::Key_Return, Qt::NoModifier, false, QDialog::Accepted, 0},
        {"Return on ｷｬﾝｾﾙ", 2, Qt::Key_Return, Qt::NoModifier, false, QDialog::Rejected, 0},
        {"keypad Enter on ｷｬﾝｾﾙ", 2, Qt::Key_Enter, Qt::KeypadModifier, false, QDialog::Rejected, 0},
        {"Return on Play", 3, Qt::Key_Return, Qt::NoModifier, true, QDialog::Rejected, 1},
        {"Ctrl+Return on Play", 3, Qt::Key_Return, Qt::ControlModifier, true, QDialog::Rejected, 0},
        {"Return on the check box", 4, Qt::Key_Return, Qt::NoModifier, false, QDialog::Accepted, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dialog d;
        d.field->setFocus();
        // Each Tab goes to whatever has the focus by then, as a user's keys would.
        for (int i = 0; i < row.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        EXPECT_EQ(d.dialog.isVisible(), row.shown);
        EXPECT_EQ(d.dialog.result(), row.result);
        EXPECT_EQ(d.plays, row.plays);
        // Pressing a focused returnButton must not move the default to it.
        EXPECT_TRUE(d.ok->isDefault()) << "the default button stays where it is";
    }
}

}  // namespace
