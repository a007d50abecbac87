// Print, print preview and printer set-up in the running composer: the dialogs answered by
// script, the pages printed into PDF files that poppler reads back.
#include "composer/app/tests/app_fixture.h"
#include "composer/document/song_file.h"
#include "composer/editor/score_view.h"
#include "composer/editor/tests/pdf_check.h"
#include "composer/editor/tests/score_test_lines.h"
#include "platform/testing/folder_by_text.h"
#include "platform/ui/canvas_widget.h"

#include <QApplication>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QToolBar>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace qor::testing {
namespace {

using namespace qor::score::test_lines;
using namespace qor::pdf_check;
using platform::ui::ScriptedDialogs;

class QorPrint : public AppTest {
protected:
    QorPrint() { useProgramWindows(); }

    // Opens a song of `rows` rows of eight quarter notes, its window active and focused.
    CQorView* openSong(int rows) {
        std::vector<LineRecord> lines;
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < 8; ++i) lines.push_back(Quarter(60 + (r + i) % 12));
            if (r + 1 < rows) lines.push_back(RowEnd());
        }
        const fs::path path = folder.path() / ("song" + std::to_string(rows) + ".qor");
        EXPECT_TRUE(WriteSongFile(path, DefaultSongSettings(), lines));
        if (!app->OpenDocumentFile(path)) return nullptr;
        return dynamic_cast<CQorView*>(frame().ActiveView());
    }
    // The key as the user presses it in the score window (a menu just closed may still hold
    // the activation).
    void pressCtrlP(CQorView& view) {
        frame().activateWindow();
        EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
        view.ClientArea().setFocus();
        QTest::keyClick(&view.ClientArea(), Qt::Key_P, Qt::ControlModifier);
    }
    std::string pdf(const std::string& name) { return folder.str(name); }
    // The name the printer dialog gives for `name` in the test's folder: text, which reaches the
    // folder whatever bytes it is named in.
    QString printTo(const std::string& name) const { return byText / name; }
    const testsupport::FolderByText byText{folder.path()};
    // Pages the view prints with the program's printer set-up.
    int pagesOf(CQorView& view) {
        QPrinter probe(QPrinter::HighResolution);
        probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setPageLayout(app->PrinterSetup().pageLayout());
        return view.PrintPageCount(probe);
    }
    QMenu* fileMenu() {
        for (QAction* a : frame().menuBar()->actions())
            if (a->menu() && a->menu()->actions().contains(frame().Commands().action(cmd::kFileOpen))) return a->menu();
        return nullptr;
    }
};

TEST_F(QorPrint, WithoutAScoreWindowOnlyThePrinterSetUpIsInTheFileMenu) {
    start();
    QMenu* menu = fileMenu();
    ASSERT_TRUE(menu);
    std::vector<int> ids;
    for (QAction* a : menu->actions()) ids.push_back(platform::ui::CommandTable::idOf(a));
    EXPECT_NE(std::find(ids.begin(), ids.end(), cmd::kFilePrintSetup), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), cmd::kFilePrint), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), cmd::kFilePrintPreview), ids.end());
    EXPECT_TRUE(enabled(cmd::kFilePrintSetup));
}

TEST_F(QorPrint, CtrlPPrintsTheSongAndARangeOnlyItsPagesCancelNothing) {
    start();
    CQorView* three = openSong(3);
    ASSERT_TRUE(three);
    EXPECT_TRUE(enabled(cmd::kFilePrint));
    EXPECT_TRUE(enabled(cmd::kFilePrintPreview));
    dialogs.answerPrintTo(printTo("three.pdf"));
    pressCtrlP(*three);
    ASSERT_EQ(dialogs.pending(), 0u) << "Ctrl+P showed no printer dialog";
    EXPECT_EQ(dialogs.shown().back().print.minPage, 1);
    EXPECT_EQ(dialogs.shown().back().print.maxPage, 1);
    EXPECT_EQ(PdfPageCount(pdf("three.pdf")), 1);
    EXPECT_GT(PdfDarkPixels(pdf("three.pdf"), folder, 1), 1000);

    CQorView* longSong = openSong(40);
    ASSERT_TRUE(longSong);
    const int pages = pagesOf(*longSong);
    ASSERT_GT(pages, 2);
    dialogs.answerPrintTo(printTo("page2.pdf"), 2, 2);
    pressCtrlP(*longSong);
    EXPECT_EQ(dialogs.shown().back().print.maxPage, pages);
    EXPECT_EQ(PdfPageCount(pdf("page2.pdf")), 1);
    EXPECT_GT(PdfDarkPixels(pdf("page2.pdf"), folder, 1), 1000);

    dialogs.answerPrintTo(std::nullopt);
    pressCtrlP(*longSong);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(dialogs.shown().size(), 2u + 1u);
}

TEST_F(QorPrint, ThePrinterSetUpTurnsTheNextPrintsPageAndIsKept) {
    start();
    dialogs.answerPageSetup(QPageLayout::Landscape, QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
    clickMenuItem(cmd::kFilePrintSetup);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].orientation, QPageLayout::Portrait);

    CQorView* view = openSong(3);
    ASSERT_TRUE(view);
    dialogs.answerPrintTo(printTo("wide.pdf"));
    pressCtrlP(*view);
    EXPECT_EQ(dialogs.shown().back().orientation, QPageLayout::Landscape);
    const QSizeF size = PdfPageSize(pdf("wide.pdf"));
    EXPECT_GT(size.width(), size.height()) << size.width() << " x " << size.height();

    // Opened again (now from the score window's File menu): it starts from that choice, and a
    // cancel keeps it.
    dialogs.answerPageSetup(std::nullopt);
    clickMenuItem(cmd::kFilePrintSetup);
    EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::PageSetup);
    EXPECT_EQ(dialogs.shown().back().orientation, QPageLayout::Landscape);
    EXPECT_EQ(app->PrinterSetup().pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(QorPrint, ThePreviewShowsThePagesPrintingGivesAndPrintsNothing) {
    start();
    for (int rows : {3, 40}) {
        SCOPED_TRACE(rows);
        CQorView* view = openSong(rows);
        ASSERT_TRUE(view);
        QPointer<QPrintPreviewDialog> preview;
        clickMenuItem(cmd::kFilePrintPreview);
        preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(preview);
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(pages);
        ASSERT_TRUE(pumpUntil([&] { return pages->pageCount() > 0; }));
        EXPECT_EQ(pages->pageCount(), pagesOf(*view));
        pages->setCurrentPage(1);
        const QImage shot = pages->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
        EXPECT_GT(dark, 200) << "the preview shows a blank page";
        // QOR_PREVIEW_SHOT names a PNG file that keeps the three-row song's preview to look at.
        if (const char* keep = std::getenv("QOR_PREVIEW_SHOT"); keep && rows == 3) preview->grab().save(keep);
        preview->close();
        ASSERT_TRUE(pumpUntil([&] { return preview.isNull(); }));
    }
    EXPECT_TRUE(dialogs.shown().empty());  // no printer dialog, nothing printed
}

// The preview's own print button asks through the program's printer dialog and prints.
TEST_F(QorPrint, ThePreviewsPrintButtonPrintsThroughThePrintCommand) {
    start();
    ASSERT_TRUE(openSong(3));
    clickMenuItem(cmd::kFilePrintPreview);
    QPointer<QPrintPreviewDialog> preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(preview);
    preview->resize(1200, 700);
    QAction* print = nullptr;
    for (QAction* a : preview->findChildren<QAction*>())
        if (a->text() == QPrintPreviewDialog::tr("Print")) print = a;
    ASSERT_TRUE(print);
    auto* bar = preview->findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    QWidget* button = bar->widgetForAction(print);
    ASSERT_TRUE(button && button->isVisible());
    dialogs.answerPrintTo(printTo("from_preview.pdf"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return preview.isNull(); }));
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(PdfPageCount(pdf("from_preview.pdf")), 1);
}

// A read-only folder; run as root, where every folder takes files, a "folder" that is a file.
// A FIFO as the file held the print in its open until a reader came; it is refused and kept, as
// a link loop is.
TEST_F(QorPrint, APrintThatCannotWriteItsFileSaysSoAndLeavesNoFile) {
    start();
    CQorView* view = openSong(3);
    ASSERT_TRUE(view);
    const fs::path locked = folder.path() / "locked";
    if (::geteuid() == 0) {
        std::ofstream(locked) << "a file";
    } else {
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const fs::path fifo = folder.path() / "fifo.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path loop = folder.path() / "loop.pdf";
    fs::create_symlink(loop.filename(), loop);
    for (const fs::path& target : {locked / "score.pdf", fifo, loop}) {
        SCOPED_TRACE(target.string());
        const auto before = fs::symlink_status(target).type();
        dialogs.answerPrintTo(printTo(target.lexically_relative(folder.path()).string()));
        dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("印刷できませんでした"));
        pressCtrlP(*view);
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(dialogs.shown().back().message.caption, QStringLiteral("キルネ"));
        EXPECT_EQ(fs::symlink_status(target).type(), before);
    }
    if (fs::is_directory(locked)) fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace qor::testing
