// Help pages of our own in a help window: contents, topics by name, links, refusals.
#include "platform/shell/help_window.h"
#include "platform/testing/temp_dir.h"

#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::shell::HelpWindow;
namespace fs = std::filesystem;

// Fixture with a help folder holding index.html and Chord.html, plus secret.html one level up in
// the temporary folder, so a link that climbs out of the help folder names a file that really
// exists.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = dir_.path() / "help";
        fs::create_directories(folder_);
        // The contents page links to a topic with an anchor, to the web, and out of the help
        // folder: one link for each case the link test checks.
        write("index.html",
              "<html><head><meta charset=\"utf-8\"></head><body><h1>キルネ ヘルプ</h1>"
              "<a href=\"Chord.html#steps\">コード進行</a> <a href=\"http://example.com/\">web</a>"
              " <a href=\"../secret.html\">out</a></body></html>");
        write("Chord.html", "<html><body><p>コード進行の説明</p><a name=\"steps\"></a><p>手順</p></body></html>");
        std::ofstream(dir_.path() / "secret.html") << "<p>secret</p>";
    }
    void write(const std::string& name, const std::string& html) { std::ofstream(folder_ / name) << html; }

    testsupport::TempDir dir_;
    fs::path folder_;
};

// Asking for "CHORD" finds Chord.html, and currentPage reports the name as it stands on disk,
// "Chord".
TEST_F(HelpWindowTest, ShowsContentsAndTopicsFoundWithoutRegardToCase) {
    HelpWindow help(folder_, QStringLiteral("キルネ ヘルプ"));
    ASSERT_TRUE(help.showContents());
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPage(), QStringLiteral("index"));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("キルネ ヘルプ")));
    ASSERT_TRUE(help.showPage("CHORD"));
    EXPECT_EQ(help.currentPage(), QStringLiteral("Chord"));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("コード進行の説明")));
}

// Emitting anchorClicked directly acts as a click: web and outside links leave the page at index,
// and the in-folder link with a fragment opens Chord.
TEST_F(HelpWindowTest, LinksStayInsideTheHelpFolder) {
    HelpWindow help(folder_);
    help.showContents();
    Q_EMIT help.browser()->anchorClicked(QUrl(QStringLiteral("http://example.com/")));
    EXPECT_EQ(help.currentPage(), QStringLiteral("index"));
    Q_EMIT help.browser()->anchorClicked(QUrl(QStringLiteral("../secret.html")));
    EXPECT_EQ(help.currentPage(), QStringLiteral("index"));
    Q_EMIT help.browser()->anchorClicked(QUrl(QStringLiteral("Chord.html#steps")));
    EXPECT_EQ(help.currentPage(), QStringLiteral("Chord"));
}

// Each malformed name fails, leaves currentPage empty and shows the 正しくありません notice; a well-formed
// name with no file shows 見つかりません.
TEST_F(HelpWindowTest, BadOrMissingPagesShowANotice) {
    HelpWindow help(folder_);
    for (const char* bad : {"../secret", "a/b", "", "..", "index.html/x"}) {
        EXPECT_FALSE(help.showPage(bad)) << bad;
        EXPECT_TRUE(help.currentPage().isEmpty());
        EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("正しくありません"))) << bad;
    }
    EXPECT_FALSE(help.showPage("missing"));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("見つかりません")));
}

// The expected folder is SUITE_DATA_DIR/qor/help; the variable is unset afterwards so later tests
// do not see it.
TEST_F(HelpWindowTest, HelpFolderIsInTheProgramDataFolder) {
    ::setenv("SUITE_DATA_DIR", dir_.path().c_str(), 1);
    EXPECT_EQ(HelpWindow::helpFolder("qor"), dir_.path() / "qor" / "help");
    ::unsetenv("SUITE_DATA_DIR");
}

}  // namespace
