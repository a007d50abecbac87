#include "composer/app/zoom_edit_palette_wnd.h"

#include "composer/editor/score_palettes.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qor {

namespace {

// The pictures are black on white and laid on the staff field with a logical AND, so that the
// staff lines show through their white parts.
QImage ZoomCanvas(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void ZoomInk(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
}

// A note head 9 x 9 (the whole note 11 x 9): an oval tilted upwards to the right; hollow for
// the half and whole note. The stem-up pictures carry the stem from the head's middle row up
// their right edge, the stem-down ones down their left edge, where the stem line goes on.
enum class HeadKind { Whole, Half, Filled };
QImage ZoomHeadPicture(HeadKind kind, bool stemDown) {
    const int w = kind == HeadKind::Whole ? 11 : 9;
    QImage image = ZoomCanvas(w, 9);
    QPainter p(&image);
    ZoomInk(p);
    p.translate(w / 2.0, 4.5);
    p.rotate(kind == HeadKind::Whole ? -15 : -25);
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), w / 2.0 + 0.3, 3.4);
    if (kind != HeadKind::Filled) head.addEllipse(QPointF(0, 0), kind == HeadKind::Whole ? 2.6 : 3.0, 1.5);
    p.drawPath(head);
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (kind != HeadKind::Whole) {
        if (stemDown) p.fillRect(0, 4, 1, 5, Qt::black);
        else p.fillRect(8, 0, 1, 5, Qt::black);
    }
    return image;
}

// Flags of an upward stem hang from their top-left corner; those of a downward stem rise from
// their bottom-left corner. One to three flags, 7 pixels apart.
QImage ZoomFlagPicture(int flags, bool stemDown) {
    const int h = 18 + 7 * (flags - 1);
    QImage image = ZoomCanvas(9, h);
    QPainter p(&image);
    ZoomInk(p);
    if (stemDown) {
        p.translate(0, h);
        p.scale(1, -1);
    }
    for (int i = 0; i < flags; ++i) {
        const double y = 7.0 * i;
        const bool last = i == flags - 1;
        QPainterPath flag;
        flag.moveTo(0, y);
        flag.lineTo(1.2, y);
        flag.cubicTo(2, y + 4, 9.5, y + 6, last ? 7 : 8, y + (last ? 17.5 : 10));
        flag.cubicTo(last ? 7.6 : 7.4, y + (last ? 11 : 7.5), 3, y + 7.5, 0, y + 5.5);
        flag.closeSubpath();
        p.drawPath(flag);
    }
    return image;
}

// The sharp 9 x 17, the flat 8 x 17 and the natural 7 x 19, their middle on the head's.
QImage ZoomAccidentalPicture(int accidental) {
    if (accidental == score::kSharp) {
        QImage image = ZoomCanvas(9, 17);
        QPainter p(&image);
        p.fillRect(2, 1, 1, 16, Qt::black);
        p.fillRect(6, 0, 1, 16, Qt::black);
        for (int y : {5, 10}) {
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(0, y + 1, 8, y - 1);
        }
        return image;
    }
    if (accidental == score::kFlat) {
        QImage image = ZoomCanvas(8, 17);
        QPainter p(&image);
        p.fillRect(1, 0, 1, 17, Qt::black);
        ZoomInk(p);
        QPainterPath bowl;
        bowl.moveTo(1.5, 10.5);
        bowl.cubicTo(4.5, 7.5, 8.8, 7.8, 7.8, 11.2);
        bowl.cubicTo(7.2, 13.5, 4.5, 15.5, 1.5, 17);
        bowl.lineTo(1.5, 15.2);
        bowl.cubicTo(3.8, 13.8, 5.6, 12.6, 5.6, 11.2);
        bowl.cubicTo(5.6, 9.6, 3.4, 10, 1.5, 12.2);
        bowl.closeSubpath();
        p.drawPath(bowl);
        return image;
    }
    QImage image = ZoomCanvas(7, 19);
    QPainter p(&image);
    p.fillRect(1, 0, 1, 14, Qt::black);
    p.fillRect(5, 5, 1, 14, Qt::black);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(1, 7, 5, 5);
    p.drawLine(1, 13, 5, 11);
    return image;
}

// Two round dots side by side, 12 x 5; the left half is one dot.
QImage ZoomDotsPicture() {
    QImage image = ZoomCanvas(12, 5);
    QPainter p(&image);
    for (int x : {1, 7}) {
        p.fillRect(x, 2, 4, 2, Qt::black);
        p.fillRect(x + 1, 1, 2, 4, Qt::black);
    }
    return image;
}

// A rest of value 7..12 on a piece of five-line staff, 30 x 41, its lines on rows 0, 10 ... 40
// as the treble staff's.
QImage ZoomRestPicture(int value) {
    QImage image = ZoomCanvas(30, 41);
    QPainter p(&image);
    for (int y = 0; y <= 40; y += 10) p.fillRect(0, y, 30, 1, Qt::black);
    ZoomInk(p);
    switch (value) {
    case kWholeRest: p.fillRect(9, 10, 12, 6, Qt::black); break;  // hangs from the fourth line
    case kHalfRest: p.fillRect(9, 15, 12, 6, Qt::black); break;   // sits on the middle line
    case kQuarterRest: {
        QPainterPath z;
        z.moveTo(12, 4);
        z.lineTo(18.5, 12);
        z.cubicTo(15, 15, 14.5, 18, 18.5, 23);
        z.lineTo(17, 24);
        z.cubicTo(14, 22, 11, 24, 15, 30);
        z.cubicTo(9, 27, 10, 21, 14.5, 21.5);
        z.lineTo(11, 17);
        z.cubicTo(15, 14, 15, 11, 11, 7);
        z.closeSubpath();
        p.drawPath(z);
        break;
    }
    default: {
        // The eighth, 16th and 32nd rests: a slanting stem with one to three hooks.
        const int hooks = value == kEighthRest ? 1 : value == kSixteenthRest ? 2 : 3;
        const int top = value == kThirtySecondRest ? 2 : 11;
        const int bottom = top + 10 * hooks + 10;
        p.setPen(QPen(Qt::black, 1.6));
        p.drawLine(QPointF(19 + hooks, top), QPointF(14, bottom));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < hooks; ++i) {
            const double x = 19 + hooks - 0.5 * i * 2, y = top + 10 * i;
            p.drawEllipse(QPointF(x - 7, y + 1.8), 2.3, 2.3);
            QPainterPath hook;
            hook.moveTo(x - 7, y + 3.5);
            hook.cubicTo(x - 4, y + 4.5, x - 1, y + 3, x + 0.4, y);
            hook.lineTo(x + 0.4, y + 1.5);
            hook.cubicTo(x - 2, y + 5.5, x - 5, y + 5.5, x - 7, y + 3.5);
            p.drawPath(hook);
        }
        break;
    }
    }
    return image;
}

// Cursor 385: a pencil, its hot spot at the tip (bottom left).
QCursor ZoomPencilCursor() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(2, 29);
    p.rotate(-45);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(250, 220, 120));
    p.drawPolygon(QPolygonF({{6, -3}, {26, -3}, {26, 3}, {6, 3}}));
    p.setBrush(QColor(240, 200, 170));
    p.drawPolygon(QPolygonF({{0, 0}, {6, -3}, {6, 3}}));
    p.setBrush(QColor(230, 120, 140));
    p.drawRect(QRectF(26, -3, 4, 6));
    p.end();
    return QCursor(picture, 2, 29);
}

void ZoomAnd(QPainter& p, int x, int y, const QImage& picture, int width = -1) {
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(QPoint(x, y), picture, QRect(0, 0, width < 0 ? picture.width() : width, picture.height()));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ZoomDots(QPainter& p, ZoomPoint at, int dots) {
    const QImage picture = ZoomDotsPicture();
    if (dots == 1 || dots == 2) ZoomAnd(p, at.x, at.y, picture, dots == 1 ? picture.width() / 2 : picture.width());
}

struct ZoomStaffLine {
    int y, left, right;
};

void DrawZoomContent(QPainter& p, const ZoomEditLine& z, int height) {
    p.fillRect(0, kZoomFieldTop, kZoomWidth, height - kZoomFieldTop, Qt::white);
    p.setPen(Qt::black);
    for (int y = 57; y <= 267; y += 10) {
        // The treble and bass staves full width, the ledger lines short.
        const bool staff = (y >= 107 && y <= 147) || (y >= 167 && y <= 207);
        const ZoomStaffLine l{y, staff ? 10 : 30, staff ? 70 : 50};
        p.drawLine(l.left, l.y, l.right - 1, l.y);
    }
    const LineRecord& line = z.Line();
    const int value = LineKindOf(line);
    const int dots = score::GetDotCount(line.kindDots);
    if (IsNoteKind(value)) {
        const ZoomNotes notes = ZoomNoteHeads(z);
        const HeadKind kind = value == kWholeNote ? HeadKind::Whole : value == kHalfNote ? HeadKind::Half : HeadKind::Filled;
        const QImage head = ZoomHeadPicture(kind, notes.stemDown);
        for (const ZoomHead& h : notes.heads) {
            if (h.accidental != score::kNoAccidental) {
                const ZoomPoint a = ZoomAccidentalAt(h.accidental, h.top);
                ZoomAnd(p, a.x, a.y, ZoomAccidentalPicture(h.accidental));
            }
            ZoomAnd(p, 35, h.top, head);
            ZoomDots(p, {52, h.top - 1}, dots);
        }
        if (const auto stem = ZoomStem(notes, value, z.Key())) {
            p.drawLine(stem->x, stem->top, stem->x, stem->bottom);
            if (value >= kEighthNote) {
                const QImage flag = ZoomFlagPicture(value - kQuarterNote, notes.stemDown);
                const ZoomPoint f = ZoomFlagAt(notes, z.Key(), flag.height());
                ZoomAnd(p, f.x, f.y, flag);
            }
        }
    } else if (IsRestKind(value)) {
        const QImage rest = ZoomRestPicture(value);
        ZoomAnd(p, (kZoomWidth - rest.width()) / 2, kZoomTrebleTop, rest);
        ZoomDots(p, ZoomRestDotsAt(value, ZoomDotsPicture().width()), dots);
    } else if (value == kBarLine) {
        p.drawLine(40, 107, 40, 208);
    }
}

}  // namespace

CZoomEditPaletteWnd::CZoomEditPaletteWnd(QWidget* frame, const NotePaletteChoice* choice, std::function<bool()> insertMode,
                                         Post post)
    : CLinePaletteWnd(frame, std::move(post), 77), choice_(choice), insertMode_(std::move(insertMode)) {
    setObjectName(QStringLiteral("zoomEditPalette"));
    setWindowTitle(QStringLiteral("拡大編集パレット"));
    setFixedSize(kZoomWidth, kZoomHeight);
    setMouseTracking(true);  // the pencil over the staff
    pencil_ = ZoomPencilCursor();
}

void CZoomEditPaletteWnd::ShowLine(const SongSettings& settings, const LineRecord* rowLines, int index, int atEnd) {
    zoom_.ShowLine(settings, rowLines, index, atEnd != 0, insertMode_ && insertMode_());
    EnableOk(zoom_.Copied());
    update();
}

void CZoomEditPaletteWnd::OnStaffClick(int, int y, bool keep) {
    if (!overStaff_ || !choice_) return;
    const score::NotePaletteState palette{choice_->GetNoteKind(), choice_->GetDots(), choice_->GetAccidental()};
    if (!zoom_.StaffClick(y, keep, palette)) return;
    EnableOk(true);
    update();
}

void CZoomEditPaletteWnd::paintEvent(QPaintEvent* event) {
    CLinePaletteWnd::paintEvent(event);
    QPainter p(this);
    PaintPaletteButtonBand(p, width());
    DrawZoomContent(p, zoom_, height());
}

void CZoomEditPaletteWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Where the pointer is pressed counts as where it last moved.
    overStaff_ = at.y() >= kZoomFieldTop;
    if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && at.y() > kStripRows)) {
        OnStaffClick(at.x(), at.y(), event->button() == Qt::RightButton);
        return;
    }
    CLinePaletteWnd::mousePressEvent(event);
}

void CZoomEditPaletteWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!isDragging()) {
        overStaff_ = event->position().y() >= kZoomFieldTop;
        if (overStaff_) setCursor(pencil_);
        else unsetCursor();
    }
    CLinePaletteWnd::mouseMoveEvent(event);
}

}  // namespace qor
