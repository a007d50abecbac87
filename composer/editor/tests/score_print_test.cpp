/*
 * Prints a filled score view to PDF through a high-resolution A4 QPrinter, then checks the result
 * by its page count and by the dark pixels on a rasterised page. The fixture fills the document
 * first, then builds the view over it, sizes it and activates its layout before the initial
 * update. Every print writes the same score.pdf in the fixture's temporary folder, so each call
 * replaces the previous output.
 */
#include "composer/editor/score_view.h"

#include "composer/editor/tests/pdf_check.h"
#include "composer/editor/tests/view_fixture.h"
#include "platform/testing/folder_by_text.h"
#include "platform/testing/temp_dir.h"

#include <QLayout>
#include <QPrinter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using namespace qor::score::test_lines;
using qor::view_test::FillSong;
using qor::view_test::RecordingFrame;

int pageCount(const std::string& pdf) { return pdf_check::PdfPageCount(pdf); }
int darkPixels(const std::string& pdf, const testsupport::TempDir& dir, int page) {
    return pdf_check::PdfDarkPixels(pdf, dir, page);
}

struct PrintTest : ::testing::Test {
    RecordingFrame frame;
    CQorDoc doc;
    std::unique_ptr<CQorView> view;
    testsupport::TempDir dir;

    // The order matters here: the song lines go into the document before the view is built over
    // it, and the layout is activated at 700 x 500 before OnInitialUpdate runs.
    void Open(const std::vector<LineRecord>& lines) {
        FillSong(doc, lines, 2, 3);
        view = std::make_unique<CQorView>(doc, frame);
        view->resize(700, 500);
        view->layout()->activate();
        view->OnInitialUpdate();
    }
    // With first and last both 0, the whole score is printed; the range test relies on this when
    // it matches the default print against PrintPageCount.
    std::string PrintToPdf(int first = 0, int last = 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const testsupport::FolderByText folder(dir.path());
        printer.setOutputFileName(folder / "score.pdf");
        // A false return from Print is recorded as a failure, but the file is still handed on to
        // the checks.
        EXPECT_TRUE(view->Print(printer, first, last));
        return dir.str("score.pdf");
    }
};

TEST_F(PrintTest, AThreeRowSongPrintsOnOneNonBlankPage) {
    Open({Quarter(62), Quarter(66), Quarter(69), Bar(), Chord(kHalfNote, {62, 66, 69}), Rest(), RowEnd(),
          Quarter(74), Quarter(73), Quarter(71), RowEnd(), Note(kHalfNote, 69), Rest(kHalfRest)});
    // Two row ends split the lines into three rows, numbered 0 to 2.
    ASSERT_EQ(view->LastRow(), 2);
    const std::string pdf = PrintToPdf();
    EXPECT_EQ(pageCount(pdf), 1);
    // A4 at 40 dpi is about 330 x 470 pixels; three staves of ten lines each, clefs and notes
    // leave well over a thousand dark pixels, an empty page none.
    EXPECT_GT(darkPixels(pdf, dir, 1), 1000);
}

TEST_F(PrintTest, PageRangesPrintOnlyTheirPages) {
    std::vector<LineRecord> lines;
    // Forty rows of eight quarters each, with pitches from 60 to 71 shifted by one per row, are
    // enough to need more than two A4 pages.
    for (int r = 0; r < 40; ++r) {
        for (int i = 0; i < 8; ++i) lines.push_back(Quarter(60 + (r + i) % 12));
        lines.push_back(RowEnd());
    }
    Open(lines);
    // A second printer with the same settings as PrintToPdf asks the view how many pages it would
    // print; the full print must produce that many.
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setPageSize(QPageSize(QPageSize::A4));
    const int pages = view->PrintPageCount(probe);
    ASSERT_GT(pages, 2);
    EXPECT_EQ(pageCount(PrintToPdf()), pages);
    // The range 2 to 3 produces two pages, and page 2 of that output must still carry ink.
    const std::string two = PrintToPdf(2, 3);
    EXPECT_EQ(pageCount(two), 2);
    EXPECT_GT(darkPixels(two, dir, 2), 1000);
    EXPECT_EQ(pageCount(PrintToPdf(pages + 5, pages + 9)), 1);  // a range past the end: the last page
}

}  // namespace
}  // namespace qor
