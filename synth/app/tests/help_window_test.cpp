// The help commands offscreen with real clicks: the button and menu 300, the menu 301, the
// button 601 in the two list modes, links between the three pages, and a missing help folder.

#include "synth/app/tests/window_rig.h"

#include "platform/shell/help_window.h"
#include "platform/testing/build_paths.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using platform::shell::HelpWindow;

namespace {

// The one help window (not a Q_OBJECT class: found by its object name).
HelpWindow* helpWindow() {
    HelpWindow* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("help_window")) {
            EXPECT_EQ(found, nullptr) << "more than one help window";
            found = static_cast<HelpWindow*>(w);
        }
    return found;
}

void click(MainWindow& w, const char* id) {
    auto* b = w.findChild<QPushButton*>(QString::fromLatin1(id));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

const std::filesystem::path kPages = testsupport::sourceDir() / "synth/app/res/help";

}  // namespace

TEST(KvxHelp, ButtonsAndMenusShowTheirPages) {
    WindowRig rig;
    std::filesystem::copy(kPages, rig.dir.path() / "data" / "help", std::filesystem::copy_options::recursive);
    MainWindow& w = *rig.window;

    click(w, "300");
    HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), QStringLiteral("index"));

    w.menuAction(301)->trigger();
    EXPECT_EQ(help->currentPage(), QStringLiteral("mml"));
    if (const char* shot = std::getenv("KVXWIN_SCREENSHOT_DIR")) {
        help->resize(800, 600);
        help->grab().save(QString::fromLocal8Bit(shot) + "/help_mml.png");
    }
    w.menuAction(300)->trigger();
    EXPECT_EQ(help->currentPage(), QStringLiteral("index"));
    EXPECT_EQ(helpWindow(), help) << "one help window";

    // 601: the latest information in the album list, back to the albums in the file list.
    click(w, "601");
    EXPECT_EQ(help->currentPage(), QStringLiteral("mididata"));
    click(w, "1");
    ASSERT_EQ(w.listMode(), ListMode::Files);
    click(w, "601");
    EXPECT_EQ(w.listMode(), ListMode::Albums);
    EXPECT_EQ(help->currentPage(), QStringLiteral("mididata"));

    // Every link of every page leads to a page of the folder (and its anchor).
    const QRegularExpression link(QStringLiteral(R"(href="([a-z]+)\.html(#[a-z]+)?")"));
    int followed = 0;
    for (const char* page : {"index", "mml", "mididata"}) {
        ASSERT_TRUE(help->showPage(page));
        const QString html = QString::fromStdString(testsupport::readFile(kPages / (std::string(page) + ".html")));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            help->showPage(page);
            Q_EMIT help->browser()->anchorClicked(QUrl(m.captured(0).mid(6).chopped(1)));
            EXPECT_EQ(help->currentPage(), m.captured(1)) << page << " -> " << m.captured(0).toStdString();
            ++followed;
        }
    }
    EXPECT_GE(followed, 6);
    // The contents reach the two other pages, and both lead back.
    for (const char* page : {"mml", "mididata"}) {
        help->showPage(page);
        Q_EMIT help->browser()->anchorClicked(QUrl(QStringLiteral("index.html")));
        EXPECT_EQ(help->currentPage(), QStringLiteral("index"));
    }
    help->close();
}

TEST(KvxHelp, MissingHelpFolderShowsTheNotice) {
    WindowRig rig;
    click(*rig.window, "300");
    HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->currentPage().isEmpty());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("見つかりません")));
    // The player goes on as before.
    click(*rig.window, "1");
    EXPECT_EQ(rig.window->listMode(), ListMode::Files);
    help->close();
}
