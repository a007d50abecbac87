/*
 * Builds the mode, direct-button and title panels and the tip window from child widgets placed in
 * twips through pixels(), and paints their canvases from the state they are handed. The digit
 * boxes draw one glyph at a time through glyphPlan and segmentRuns. The lamp strip keeps a lit
 * flag for each lamp and repaints either one lamp or all of them. The title lines print CP932 text
 * run by run in the J or E font set. Clicks and pointer moves leave only through the clicked and
 * hovered callbacks, which are called only when set.
 */
#include "lcdcd/panels.h"

#include "platform/text/cp932.h"
#include "platform/ui/font.h"
#include "platform/ui/scroll_bar.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace qxcd {

namespace {

using platform::ui::Canvas;
using platform::ui::Rect;

// Makes a bold label sized to its text and placed at (x, y) twips. The parent owns it, so a caller
// keeps the pointer only when it must change the label later.
QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, double points, QColor colour) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(panelFont(points));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->adjustSize();
    l->move(pixels(x), pixels(y));
    return l;
}

// Digit boxes by name, size and place in twips.
struct DigitPlace {
    const char* name;
    int x, y;
};
// The entries are in DigitBox order, so entry i is box i; x and y are twips of the box's top left
// within the mode panel.
constexpr std::array<DigitPlace, kDigitBoxes> kDigitPlaces{{
    {"S_I_10", 120, 240},      {"S_I_01", 600, 240},      {"S_T_M_10", 1260, 240},   {"S_T_M_01", 1740, 240},
    {"S_T_S_10", 2310, 240},   {"S_T_S_01", 2790, 240},   {"S_T_M_s_10", 3270, 540}, {"S_T_M_s_01", 3480, 540},
    {"S_T_S_s_10", 3750, 540}, {"S_T_S_s_01", 3960, 540}, {"S_I_t_10", 4230, 450},   {"S_I_t_01", 4500, 450},
    {"S_T_M_t_10", 4860, 450}, {"S_T_M_t_01", 5130, 450}, {"S_T_S_t_10", 5490, 450}, {"S_T_S_t_01", 5760, 450},
}};

// The box size in pixels for each digit size, from twip measures; an unlisted size gives an empty
// QSize.
QSize digitPixels(DigitSize size) {
    switch (size) {
    case DigitSize::Large: return {pixels(390), pixels(555)};
    case DigitSize::Medium: return {pixels(225), pixels(360)};
    case DigitSize::Small: return {pixels(165), pixels(255)};
    }
    return {};
}

// Lamp k's box in the strip, in pixels.
Rect lampRect(int k) { return Rect::fromSize(pixels(60 + 120 * k), 0, pixels(105), pixels(225)); }

}  // namespace

// Colour holds red in bits 0–7, green in bits 8–15 and blue in bits 16–23, so 0x0080FF splits into
// red 255, green 128 and blue 0.
platform::ui::Rgb toRgb(Colour c) {
    return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
            static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

QColor toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void fillBackground(QWidget* w, Colour c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, toQColor(c));
    w->setPalette(p);
}

QFont panelFont(double points, bool bold) {
    QFont f(QString::fromStdString(platform::ui::mapFontFamily("Arial")));
    // Points become pixels at 96 dots per inch, rounded to nearest: 7.5 points gives 10 and 12
    // points gives 16.
    f.setPixelSize(static_cast<int>(points * 96 / 72 + 0.5));
    f.setBold(bold);
    return f;
}

DigitBoxWidget::DigitBoxWidget(DigitSize size, QWidget* parent) : CanvasWidget(parent), size_(size) {
    // With no background set, only what draw or clear paints is shown. The segment sizes are
    // worked out once, from the fixed size.
    setBackground(std::nullopt);
    const QSize s = digitPixels(size);
    setFixedSize(s);
    sizes_ = calcSegments(size, s.width(), s.height());
}

void DigitBoxWidget::clear(Colour panel) {
    drawNow([&](Canvas& c) { c.fillRect(Rect::fromSize(0, 0, width(), height()), toRgb(panel)); });
}

void DigitBoxWidget::draw(int code, const Settings& s) {
    // With SEGOFFPR set, every segment is painted, and unlit ones take SEGOFF, or grey when SEGOFF
    // is negative. Otherwise unlit segments are left out, and the plan may first clear the box to
    // PANEL.
    const bool unlitShown = s.SEGOFFPR != 0;
    const auto plan = glyphPlan(code, size_, unlitShown);
    // Codes without a glyph leave the box as it was, and so do the name glyphs in a box that is
    // not large.
    if (!plan) return;
    const Colour unlit = unlitShown ? (s.SEGOFF >= 0 ? s.SEGOFF : rgb(128, 128, 128)) : s.PANEL;
    drawNow([&](Canvas& c) {
        if (plan->clear) c.fillRect(Rect::fromSize(0, 0, width(), height()), toRgb(s.PANEL));
        // Bits 0 to 6 are the seven segments; each bit value is cast to Segment and tested against
        // the plan's lit mask.
        for (int bit = 0; bit < 7; ++bit) {
            const auto seg = static_cast<Segment>(1 << bit);
            const bool on = (plan->lit & seg) != 0;
            if (!on && !plan->drawUnlit) continue;
            const platform::ui::Rgb colour = toRgb(on ? s.SEGON : unlit);
            // Segment runs give inclusive end points, while Rect's right and bottom lie one past
            // the last pixel, hence the +1 on each.
            for (const SegmentRun& r : segmentRuns(size_, sizes_, seg)) c.fillRect(Rect{r.x0, r.y0, r.x1 + 1, r.y1 + 1}, colour);
        }
    });
}

LampStrip::LampStrip(QWidget* parent) : CanvasWidget(parent) {
    setObjectName(QStringLiteral("Indi"));
    setFixedSize(pixels(kPanelWidth), pixels(225));
}

// Stores the colours that drawLamp uses and schedules a full repaint, because every lamp's colour
// may change.
void LampStrip::setColours(Colour panel, Colour on, Colour off) {
    panel_ = panel;
    on_ = on;
    off_ = off;
    setBackground(toRgb(panel));
    invalidate();
}

void LampStrip::drawLamp(Canvas& canvas, int k) const {
    canvas.fillRect(lampRect(k), toRgb(lit_[static_cast<std::size_t>(k)] ? on_ : off_));
}

// Indexes outside 0..kLamps-1 are ignored. With now set, the one lamp is painted at once;
// otherwise the widget is invalidated and paintCanvas redraws every lamp later.
void LampStrip::setLamp(int k, bool lit, bool now) {
    if (k < 0 || k >= kLamps) return;
    lit_[static_cast<std::size_t>(k)] = lit;
    if (now) drawNow([&](Canvas& c) { drawLamp(c, k); });
    else invalidate();
}

void LampStrip::paintCanvas(Canvas& canvas) {
    for (int k = 0; k < kLamps; ++k) drawLamp(canvas, k);
}

// Only x is tested, so a press anywhere in a lamp's column reports that lamp, and a press in the
// gap between two lamps reports nothing.
void LampStrip::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    for (int k = 0; k < kLamps; ++k) {
        const Rect r = lampRect(k);
        if (x >= r.left && x < r.right) {
            if (clicked) clicked(k);
            return;
        }
    }
}

ModePanel::ModePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Mode_Panel"));
    const QColor white(255, 255, 255);
    label(this, "L_Select", "SELECT", 60, 0, 7.5, white);
    // Each box gets the size digitSize gives for its index, so the table order and the DigitBox
    // order must stay the same.
    for (int i = 0; i < kDigitBoxes; ++i) {
        auto* d = new DigitBoxWidget(digitSize(i), this);
        d->setObjectName(QString::fromLatin1(kDigitPlaces[static_cast<std::size_t>(i)].name));
        d->move(pixels(kDigitPlaces[static_cast<std::size_t>(i)].x), pixels(kDigitPlaces[static_cast<std::size_t>(i)].y));
        digits_[static_cast<std::size_t>(i)] = d;
    }
    label(this, "L_Colon", ":", 2130, 240, 24, white);
    label(this, "L_Colon_s", ":", 3690, 540, 8.25, white);
    label(this, "L_Total", "TOTAL", 4230, 180, 7.5, white);
    label(this, "L_Colon_t", ":", 5370, 450, 12, white);
    label(this, "L_Mode", "MODE", 5970, 60, 7.5, QColor(0, 192, 192));
    const struct {
        const char* name;
        int y;
        QColor colour;
    } rows[] = {{"L_ModeItem", 60, QColor(0, 255, 255)}, {"L_ModeItem2", 300, QColor(255, 255, 0)}, {"L_ModeItem3", 540, QColor(255, 0, 0)}};
    // The captions start empty, so the fixed size reserves the room that adjustSize in label would
    // not; caption(row) reads them back counting from row 1.
    for (std::size_t i = 0; i < 3; ++i) {
        QLabel* l = label(this, rows[i].name, "", 6480, rows[i].y, 10.5, rows[i].colour);
        l->setFixedSize(pixels(1485), pixels(195) + 2);
        captions_[i] = l;
    }
    lamps_ = new LampStrip(this);
    lamps_->move(0, pixels(kModePanelCut));
}

DirectButtonLabel::DirectButtonLabel(int index, QWidget* parent) : QLabel(parent), index_(index) {
    setObjectName(QStringLiteral("DirectB%1").arg(index));
    setAlignment(Qt::AlignCenter);
    setFont(panelFont(12));
    setAutoFillBackground(true);
    // The buttons sit 360 twips apart, starting 120 twips in. All of them start hidden until
    // DbPanel::show sets their visibility.
    setGeometry(pixels(120 + 360 * index), pixels(30), pixels(315), pixels(255));
    hide();
}

void DirectButtonLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Fires only for a left-button release inside the label, so pressing and then dragging off the
    // label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked(index_);
}

void DirectButtonLabel::enterEvent(QEnterEvent*) {
    if (hovered) hovered(index_, true);
}

void DirectButtonLabel::leaveEvent(QEvent*) {
    if (hovered) hovered(index_, false);
}

DbPanel::DbPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DB_Panel"));
    for (int k = 0; k < kDirectButtons; ++k) buttons_[static_cast<std::size_t>(k)] = new DirectButtonLabel(k, this);
    selector_ = platform::ui::keyboardBar(new QScrollBar(Qt::Vertical, this));
    selector_->setObjectName(QStringLiteral("V_DSW"));
    selector_->setGeometry(pixels(7380), 0, pixels(195), pixels(330));
    // The higher page at the top end: the bar's value counts down from the last page, so its
    // top arrow, which lowers the value, goes up a page (Qt's inverted look leaves the arrows
    // as they were).
    selector_->hide();
    pageLabel_ = label(this, "L_DSWC", "1", 7620, 30, 9, QColor(255, 255, 0));
    pageLabel_->setAlignment(Qt::AlignCenter);
    pageLabel_->setFixedWidth(pixels(400));
    pageLabel_->hide();
}

// The bar's value runs down from the last page: with last page 2, page 0 is value 2, and 2 − 2
// gives 0 back.
int DbPanel::selectedPage() const { return selector_->maximum() - selector_->value(); }

void DbPanel::show(const DirectButtons& b, const Settings& s) {
    for (int k = 0; k < kDirectButtons; ++k) {
        DirectButtonLabel* l = buttons_[static_cast<std::size_t>(k)];
        l->setText(QString::fromStdString(b[k].caption));
        QPalette p = l->palette();
        // A lit button swaps its colours, showing PANEL-coloured text on DBON; an unlit button
        // shows DBOFF text on PANEL.
        p.setColor(QPalette::Window, toQColor(b[k].lit ? s.DBON : s.PANEL));
        p.setColor(QPalette::WindowText, toQColor(b[k].lit ? s.PANEL : s.DBOFF));
        l->setPalette(p);
        l->setVisible(b[k].visible);
    }
    // Signals stay blocked while the range and value are set, so this move made by the program is
    // not taken as the user turning the page.
    const QSignalBlocker quiet(selector_);
    selector_->setRange(0, b.lastPage());
    selector_->setValue(b.lastPage() - b.page());
    selector_->setVisible(b.selectorShown());
    // Pages count from 0 inside the code and from 1 on the label.
    pageLabel_->setText(QString::number(b.page() + 1));
    pageLabel_->setVisible(b.selectorShown());
}

TitleLine::TitleLine(QWidget* parent) : CanvasWidget(parent) {
    setBackground(std::nullopt);
    setFixedSize(pixels(7695), pixels(495));
}

void TitleLine::print(std::string_view cp932, const FontPair& fonts, const Settings& s) {
    drawNow([&](Canvas& c) {
        c.fillRect(Rect::fromSize(0, 0, width(), height()), toRgb(s.PANEL));
        // An empty text still clears the line to PANEL.
        if (cp932.empty()) return;
        c.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
        c.setTextColor(toRgb(s.TITON));
        platform::ui::Font font;
        font.family = platform::ui::mapFontFamily("Arial");
        // Runs are printed left to right, each one starting where the extent of the run before it
        // ended.
        int x = 0;
        for (const FontRun& run : splitForFonts(cp932)) {
            // Double-byte runs take the J set and the others take the E set. Font fields carry
            // over from run to run, so a size of 0 or less keeps the size used before it.
            const FontSet& set = run.doubleByteSet ? fonts.j : fonts.e;
            // A setting that cannot be made (an empty name) is skipped; the others still apply.
            if (!set.name.empty()) font.family = platform::ui::mapFontFamily(platform::text::toUtf8(set.name));
            // Points become pixels at 96 dots per inch, rounded to nearest: 11 points gives -(1056
            // + 36) / 72 = -15.
            if (set.size > 0) font.height = -(set.size * 96 + 36) / 72;
            font.weight = set.bold ? 700 : 400;
            font.italic = set.italic != 0;
            c.setFont(font);
            const std::string utf8 = platform::text::toUtf8(run.bytes);
            c.textOut(x, pixels(set.base), utf8);
            x += c.textExtent(utf8).width;
        }
    });
}

TitlePanel::TitlePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Title_Index"));
    const QColor white(255, 255, 255);
    label(this, "L_Title", "TITLE", 60, 0, 7.5, white);
    label(this, "L_Index", "INDEX", 60, 720, 7.5, white);
    title_ = new TitleLine(this);
    title_->setObjectName(QStringLiteral("P_Title"));
    title_->move(pixels(120), pixels(180));
    index_ = new TitleLine(this);
    index_->setObjectName(QStringLiteral("P_Index"));
    index_->move(pixels(120), pixels(900));
}

// A tool-tip window with no parent that stays on top, takes no focus when shown and lets mouse
// events pass through.
Chip::Chip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("Chip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f(QString::fromStdString(platform::ui::mapFontFamily("ＭＳ Ｐゴシック")));
    f.setPixelSize(14);  // 10.5 points
    setFont(f);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

void Chip::showTip(const QString& text, int x, int y, int screenWidth) {
    setText(text);
    // The size is taken from the new text before tipLeft uses the width to keep the tip on the
    // screen; raise then brings it to the front.
    adjustSize();
    move(tipLeft(x, width(), screenWidth), y);
    show();
    raise();
}

}  // namespace qxcd
