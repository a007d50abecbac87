// The keys the GUI tests press on message boxes reach each box in turn, as a user's would, and a
// box they leave open fails the test instead of hanging it.
#include "platform/testing/box_keys.h"

#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(BoxKeys, ReturnAnswersEachBoxInTurnByItsFocusAndKeepsTheirTexts) {
    QWidget owner;
    owner.show();
    testsupport::BoxKeys keys(Qt::Key_Return, 2);
    QMessageBox question(QMessageBox::Question, QStringLiteral("q"), QStringLiteral("消しますか"),
                         QMessageBox::Yes | QMessageBox::No, &owner);
    question.setDefaultButton(QMessageBox::No);
    EXPECT_EQ(question.exec(), QMessageBox::No);
    EXPECT_FALSE(keys.pressed());
    QMessageBox notice(QMessageBox::Information, QStringLiteral("n"), QStringLiteral("終わりました"), QMessageBox::Ok, &owner);
    EXPECT_EQ(notice.exec(), QMessageBox::Ok);
    EXPECT_TRUE(keys.pressed());
    EXPECT_EQ(keys.texts(), (QStringList{QStringLiteral("消しますか"), QStringLiteral("終わりました")}));
}

void tabOnAQuestion() {
    testsupport::BoxKeys keys(Qt::Key_Tab);  // moves the focus, answers nothing
    QMessageBox box(QMessageBox::Question, QStringLiteral("q"), QStringLiteral("残す"), QMessageBox::Yes | QMessageBox::No);
    box.exec();
}

TEST(BoxKeys, ABoxTheKeyLeavesOpenFailsTheTestAndIsClosed) {
    EXPECT_NONFATAL_FAILURE(tabOnAQuestion(), "the key left the box open: 残す");
}

}  // namespace
