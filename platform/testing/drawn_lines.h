#pragma once
// How a message box draws the lines of its text (GUI tests), read from the picture of its label:
// a line with no place to wrap that is wider than the label is cut at the label's edge, and a
// line a little wider than the label wraps onto a second row.

#include "platform/testing/on_screen.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

// A run of pixel rows with ink (anything that differs from the picture's top-left pixel): a row
// of text, with how many pixels of ink it has.
struct InkRow {
    int top = 0, bottom = 0;  // pixel rows, inclusive
    long long pixels = 0;
};

inline std::vector<InkRow> inkRows(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.isNull() ? 0 : image.pixel(0, 0);
    // Faint edges of smoothed glyphs are left out: they may differ by a shade between drawings.
    auto inked = [&](QRgb c) {
        return std::max({std::abs(qRed(c) - qRed(background)), std::abs(qGreen(c) - qGreen(background)),
                         std::abs(qBlue(c) - qBlue(background)), std::abs(qAlpha(c) - qAlpha(background))}) > 96;
    };
    std::vector<InkRow> rows;
    bool inRow = false;
    for (int y = 0; y < image.height(); ++y) {
        long long pixels = 0;
        for (int x = 0; x < image.width(); ++x) pixels += inked(image.pixel(x, y)) ? 1 : 0;
        if (pixels == 0) {
            inRow = false;
            continue;
        }
        if (!inRow) rows.push_back({y, y, 0});
        rows.back().bottom = y;
        rows.back().pixels += pixels;
        inRow = true;
    }
    return rows;
}

// The ink of `line` drawn alone in `font` and `ink` on `paper`, on one row, uncut.
inline long long inkOf(const QString& line, const QFont& font, const QColor& ink, const QColor& paper) {
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    QImage alone(metrics.horizontalAdvance(line) + 2 * margin, 3 * metrics.height(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(paper);
    {
        QPainter painter(&alone);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(margin, metrics.height() + metrics.ascent(), line);
    }
    long long pixels = 0;
    for (const InkRow& row : inkRows(alone)) pixels += row.pixels;
    return pixels;
}

struct DrawnLine {
    QString text;
    int rows = 0;        // rows of the label it was drawn on (0 for a line without ink)
    bool whole = false;  // with all its ink: not cut at the label's edge
};

// Each line of `box`'s text as its label draws it: the label's rows of ink, top to bottom, are
// taken for each line in turn until they hold as much ink as the line drawn alone (a row broken
// off keeps its glyphs). A line cut at the edge never gets there: it takes the rows it had, and
// is not whole; the lines after it then count as not drawn.
inline std::vector<DrawnLine> drawnLines(QMessageBox& box) {
    std::vector<DrawnLine> lines;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return lines;
    const QImage grabbed = label->grab().toImage();
    const std::vector<InkRow> drawn = inkRows(grabbed);
    std::size_t next = 0;
    bool inStep = true;
    for (const QString& text : box.text().split(QLatin1Char('\n'))) {
        DrawnLine line{text};
        const long long ink = inkOf(text, label->font(), label->palette().color(label->foregroundRole()), grabbed.pixelColor(0, 0));
        if (ink == 0 || !inStep) {
            line.whole = ink == 0;
            lines.push_back(line);
            continue;
        }
        // Within a pixel or so a glyph: the same glyph drawn where a row starts, not after its
        // neighbour, may be smoothed a shade apart.
        const long long near = std::max<long long>(4, ink / 50);
        long long taken = 0;
        while (next < drawn.size() && taken + near < ink) {
            taken += drawn[next++].pixels;
            ++line.rows;
        }
        line.whole = std::llabs(taken - ink) <= near;
        inStep = line.whole;
        lines.push_back(line);
    }
    return lines;
}

enum class LinesDrawn { Unchecked, EachWhole };

// The message box a test answers (a ModalSteps step): the box and its OK key lie whole on the
// screen, with EachWhole each line drawn whole and a shortened one ("…") on one row; then OK is
// clicked. Its text, for the test to read.
inline QString clickOkOnABoxThatFits(QWidget* window, LinesDrawn lines) {
    auto* box = qobject_cast<QMessageBox*>(window);
    EXPECT_NE(box, nullptr);
    if (!box) return {};
    EXPECT_TRUE(wholeOnScreen(box)) << "box " << box->width() << " x " << box->height();
    if (lines == LinesDrawn::EachWhole)
        for (const DrawnLine& line : drawnLines(*box)) {
            EXPECT_TRUE(line.whole) << "cut at the box's edge: " << line.text.left(300).toStdString();
            if (line.text.contains(QStringLiteral("…"))) {
                EXPECT_EQ(line.rows, 1) << line.text.toStdString();
            }
        }
    auto* ok = box->findChild<QPushButton*>(QStringLiteral("answer_1"));
    EXPECT_NE(ok, nullptr);
    if (!ok) return box->text();
    EXPECT_TRUE(wholeOnScreen(ok)) << "the OK key is off the screen";
    QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    return box->text();
}

}  // namespace testsupport
