#pragma once
// PDF files our printing wrote, read back by poppler's pdfinfo and pdftoppm.

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::pdf_check {

// Runs a poppler tool; its standard output, or a failed test when it cannot run.
inline std::string RunPoppler(const std::vector<std::string>& argv) {
    const testsupport::ToolResult r = testsupport::runTool(argv);
    if (r.exitCode != 0) {
        ADD_FAILURE() << argv[0] << " failed: " << r.err;
        return {};
    }
    return r.out;
}

// The value of pdfinfo's line `key` ("Pages:", "Page size:"), trimmed; empty when missing.
inline QByteArray PdfInfo(const std::string& pdf, const QByteArray& key) {
    const QByteArray info = QByteArray::fromStdString(RunPoppler({"pdfinfo", pdf}));
    for (const QByteArray& line : info.split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed();
    return {};
}

inline int PdfPageCount(const std::string& pdf) {
    const QByteArray pages = PdfInfo(pdf, "Pages:");
    return pages.isEmpty() ? -1 : pages.toInt();
}

// The first page's size in points ("595.276 x 841.89 pts (A4)").
inline QSizeF PdfPageSize(const std::string& pdf) {
    const QList<QByteArray> parts = PdfInfo(pdf, "Page size:").split(' ');
    if (parts.size() < 3) return {};
    return {parts[0].toDouble(), parts[2].toDouble()};
}

// Dark pixels of page `page` rendered by pdftoppm at 40 dots per inch.
inline int PdfDarkPixels(const std::string& pdf, const testsupport::TempDir& dir, int page) {
    const std::string stem = dir.str("page");
    RunPoppler({"pdftoppm", "-r", "40", "-png", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile",
                pdf, stem});
    const QImage image = QImage::fromData(QByteArray::fromStdString(testsupport::readFile(stem + ".png")), "PNG");
    if (image.isNull()) {
        ADD_FAILURE() << "pdftoppm gave no picture";
        return 0;
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

}  // namespace qor::pdf_check
