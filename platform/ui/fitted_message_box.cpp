#include "platform/ui/fitted_message_box.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform::ui {
namespace {

const QString kCut = QStringLiteral("…");

// Where the characters of `text` begin, and its end: the only places it is cut.
std::vector<qsizetype> characterStarts(const QString& text) {
    std::vector<qsizetype> starts{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) starts.push_back(at);
    if (starts.back() != text.size()) starts.push_back(text.size());
    return starts;
}

// The width the end of `line` is given of `room` pixels: half, or up to three quarters where
// its last name (after the last '/', a final '/' aside) needs more.
int endRoom(const QString& line, const QFontMetrics& metrics, int room) {
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == QLatin1Char('/')) --end;
    const qsizetype slash = end > 0 ? line.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
    if (slash < 0) return room / 2;
    return std::clamp(metrics.horizontalAdvance(line.mid(slash)), room / 2, room * 3 / 4);
}

// The width of a row of `label`'s text: its contents less its margins and its indent, as QLabel
// lays its text out.
int textRowWidth(const QLabel& label) {
    int width = label.contentsRect().width() - 2 * label.margin();
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0) indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
    if (indent > 0 && (label.alignment() & (Qt::AlignLeft | Qt::AlignRight))) width -= indent;
    return std::max(1, width);
}

// Whether `line` wraps at its words, as the label wraps it, into at most `mostRows` rows of
// `rowWidth` pixels, none wider.
bool wrapsWithin(const QString& line, const QFont& font, int rowWidth, int mostRows) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int rows = 0;
    bool fits = true;
    for (QTextLine row = layout.createLine(); row.isValid() && fits; row = layout.createLine()) {
        row.setLineWidth(rowWidth);
        fits = ++rows <= mostRows && row.naturalTextWidth() <= rowWidth;
    }
    layout.endLayout();
    return fits;
}

}  // namespace

QString shortenedInMiddle(const QString& line, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(line) <= width) return line;
    const int room = width - metrics.horizontalAdvance(kCut);
    if (room < 0) return {};
    const std::vector<qsizetype> starts = characterStarts(line);
    const std::size_t count = starts.size() - 1;  // characters
    // Every character shown takes a pixel at least, so neither part is looked for further in
    // than `room` characters: the measuring stays short whatever the line's length.
    const std::size_t reach = std::min(count, static_cast<std::size_t>(room));
    auto widthOfTail = [&](std::size_t from) { return metrics.horizontalAdvance(line.mid(starts[from])); };
    auto widthOfHead = [&](std::size_t to) { return metrics.horizontalAdvance(line.left(starts[to])); };

    // The longest tail within its room: the first character from which the rest fits.
    const int tailRoom = endRoom(line, metrics, room);
    std::size_t low = count - reach, high = count;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (widthOfTail(mid) <= tailRoom) high = mid;
        else low = mid + 1;
    }
    std::size_t tail = low;
    // The longest head in what the tail left.
    const int headRoom = room - widthOfTail(tail);
    low = 0;
    high = std::min(tail, reach);
    while (low < high) {
        const std::size_t mid = low + (high - low + 1) / 2;
        if (widthOfHead(mid) <= headRoom) low = mid;
        else high = mid - 1;
    }
    std::size_t head = low;
    // Joined, the parts may shape a pixel wider than apart.
    auto joined = [&] { return line.left(starts[head]) + kCut + line.mid(starts[tail]); };
    QString shown = joined();
    while (metrics.horizontalAdvance(shown) > width && (head > 0 || tail < count)) {
        if (head > 0) --head;
        else ++tail;
        shown = joined();
    }
    return shown;
}

void FittedMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);  // sizes the box to the whole text and places it
    const QString whole = text();
    fitIntoScreen();
    // Placed for its first size, a box that shrank is placed again.
    if (text() != whole && !event->spontaneous()) adjustPosition(parentWidget());
}

bool FittedMessageBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest) narrow();
    return handled;
}

void FittedMessageBox::narrow() {
    if (widest_ <= 0 || width() <= widest_ || !layout()) return;
    setFixedSize(widest_, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(widest_) : height());
}

void FittedMessageBox::fitIntoScreen() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* shownOn = screen();
    if (!label || !shownOn) return;
    const QRect room = shownOn->availableGeometry();
    // The window manager's frame may not be known before the box is mapped: a title bar's and a
    // border's room are kept.
    const int border =
        std::max(frameGeometry().width() - width(), 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int tallest = room.height() - std::max(frameGeometry().height() - height(), titleBar + border);
    widest_ = room.width() - border;
    narrow();
    const QFontMetrics metrics = label->fontMetrics();
    const QStringList lines = text().split(QLatin1Char('\n'));
    const auto count = lines.size();

    // Whether `line` takes more than `mostRows` rows of `rowWidth` pixels, or has a row that does
    // not fit (a word longer than a row, which the label cuts at its edge).
    auto overlong = [&](const QString& line, int mostRows, int rowWidth) {
        return metrics.horizontalAdvance(line) > mostRows * rowWidth || !wrapsWithin(line, label->font(), rowWidth, mostRows);
    };
    // `line` shortened to one row. The label lays a row out by its glyphs as drawn, where a last
    // glyph may stand out past its advance: a line as wide as the row by its advance may wrap its
    // file name onto a second row, and is shortened a little more.
    auto oneRow = [&](const QString& line, int rowWidth) {
        QString shown;
        for (int less = 0; less < rowWidth; less = 2 * less + 1) {
            shown = shortenedInMiddle(line, metrics, rowWidth - less);
            if (wrapsWithin(shown, label->font(), rowWidth, 1)) break;
        }
        return shown;
    };
    // Shows `kept` lines of the text, those of its start and its end, each overlong one shortened
    // to one row. The box takes its width from the text it shows, narrower for shorter lines (a
    // small screen's box of 320 pixels where the whole text made it 640): the lines are shortened
    // again to the row the box then has.
    auto show = [&](int mostRows, qsizetype kept) {
        const qsizetype head = (kept + 1) / 2, tail = kept / 2;
        int rowWidth = textRowWidth(*label);
        for (int tries = 0; tries < 8; ++tries) {
            QStringList shown;
            for (qsizetype i = 0; i < count; ++i) {
                if (i >= head && i < count - tail) {
                    if (i == head) shown << kCut;
                    continue;
                }
                shown << (overlong(lines[i], mostRows, rowWidth) ? oneRow(lines[i], rowWidth) : lines[i]);
            }
            setText(shown.join(QLatin1Char('\n')));
            narrow();
            const int now = textRowWidth(*label);
            if (now >= rowWidth) return;
            rowWidth = now;
        }
    };

    // A sentence wraps over a few rows; what would fill a quarter of the screen is a path.
    int mostRows = std::max(1, room.height() / 4 / std::max(1, metrics.lineSpacing()));
    qsizetype kept = count;
    const int rowWidth = textRowWidth(*label);
    if (std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return overlong(line, mostRows, rowWidth); }))
        show(mostRows, kept);
    // Still too tall: more lines shortened first, then fewer lines.
    while (height() > tallest) {
        if (mostRows > 1) mostRows /= 2;
        else if (kept > 2) kept /= 2;
        else return;
        show(mostRows, kept);
    }
}

}  // namespace platform::ui
