/*
 * Implements the function page, which shapes one of four curves over the selected lines and writes
 * it into the sheet's buffer. The user picks a curve from the tool bar, then sets the left and
 * right values with the boxes, the spins or by dragging handles beside the curve area. Exponential
 * and sine curves add a bottom handle, and sine adds a top one. Each change updates shape_,
 * redraws the handles on a layer behind the controls and refreshes the CCurveGraphWnd preview;
 * box, spin and resolution changes rebuild the curve at once, drags only on release. Until a curve
 * is chosen, the boxes stay disabled and no handle is drawn or hit.
 */
#include "composer/editor/func_page.h"

#include "composer/editor/curve_graph_wnd.h"
#include "composer/editor/effect_page_controls.h"
#include "composer/editor/effect_sheet_data.h"
#include "composer/frame/private_messages.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/picture.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/toolbar_customize.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qor {

namespace {

using namespace page_controls;
namespace ui = platform::ui;

// Control ids for the page's boxes, spins, resolution list, curve frame and tool bar. Curve action
// i is named kFirstCurveCommand + i.
constexpr int kIdLeftBox = 493;
constexpr int kIdLeftSpin = 510;
constexpr int kIdRightBox = 491;
constexpr int kIdRightSpin = 512;
constexpr int kIdResolution = 490;
constexpr int kIdCurveArea = 487;
constexpr int kIdToolBar = 434;
constexpr int kFirstCurveCommand = 751;
// Button texts in tool bar order; index i is curve type i + 1.
const char* const kCurveNames[] = {"直線", "放物線", "exp", "sin"};

// The handle pictures (1294, 1295, 438, 439): black arrows on the light grey that is recoloured
// to the menu colour before they are drawn.
ui::Bitmap handlePicture(std::initializer_list<std::string_view> rows) {
    ui::Bitmap b = ui::pictureFromRows(rows);
    // Only the black pixels are copied onto a light grey ground, so every other colour ends up as
    // the menu colour.
    ui::Bitmap out(b.width(), b.height(), ui::colors::lightGrey);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == ui::colors::black) out.setPixel(x, y, ui::colors::black);
    // RecolorGrey: the grey becomes the menu colour.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == ui::colors::lightGrey) out.setPixel(x, y, ui::colors::classic::menu);
    return out;
}

// The left handle; the right handle is its mirror image.
const ui::Bitmap kLeft = handlePicture({
    "................", "......#.........", "......##........", "......###.......", "#########.......",
    "##########......", "###########.....", "##########......", "#########.......", "......###.......",
    "......##........", "......#.........", "................"});

ui::Bitmap mirrored(const ui::Bitmap& b) {
    ui::Bitmap m(b.width(), b.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) m.setPixel(b.width() - 1 - x, y, b.pixel(x, y));
    return m;
}

// The bottom handle; the top handle is this picture flipped upside down.
const ui::Bitmap kBottom = handlePicture({
    ".....##.....", "....####....", "...######...", "..########..", ".##########.", "############",
    "....####....", "....####....", "....####....", "....####....", "....####....", "....####....",
    "....####....", "....####....", "....####....", "............"});

ui::Bitmap flipped(const ui::Bitmap& b) {
    ui::Bitmap m(b.width(), b.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) m.setPixel(x, b.height() - 1 - y, b.pixel(x, y));
    return m;
}

// Tool bar strip 434: a line, a parabola, a curve that rises and flattens, a sine (16 x 15 each).
QIcon curveIcon(int type) {
    ui::Bitmap b(16, 15, ui::colors::lightGrey);
    ui::Canvas c(b);
    c.setPen({ui::PenStyle::Solid, 1, ui::colors::black});
    for (int x = 1; x < 15; ++x) {
        // u runs from 0 to 1 as x goes from 1 to 14; x = 8 gives u of about 0.54.
        const double u = (x - 1) / 13.0;
        double v = u;
        if (type == 2) v = u * u;
        if (type == 3) v = 1 - std::exp(-4 * u);
        // The sine stays within 0.05..0.95. Type 1 keeps v = u, a straight line.
        if (type == 4) v = 0.5 + 0.45 * std::sin(u * 6.2831853);
        // Maps v from 0..1 to y from 13 up to 1, so higher values are drawn higher; v = 0.5 gives
        // y = 7.
        const int y = 13 - static_cast<int>(v * 12);
        if (x == 1) c.moveTo(x, y);
        else c.lineTo(x, y);
    }
    return ui::stripIcon(b, 0, {16, 15});
}

}  // namespace

CFuncPage::CFuncPage(EffectSheetData& data)
    : data_(data), leftHandle_(kLeft), rightHandle_(mirrored(kLeft)), bottomHandle_(kBottom), topHandle_(flipped(kBottom)) {
    const EffectRange r = data.GetRange();
    minimum_ = r.minimum;
    maximum_ = r.maximum;
}

CFuncPage::~CFuncPage() = default;

bool CFuncPage::OnCreatePage() {
    pageSize(this);
    // The page's own surface: it shows the handles around the curve area and takes the mouse.
    layer_ = new DragSurface<CFuncPage>(*this, this);
    layer_->setBackground(ui::colors::classic::menu);
    layer_->setObjectName(QStringLiteral("HandleLayer"));
    preview_ = new CCurveGraphWnd;
    // If the preview's Create fails, the page fails too.
    if (!preview_->Create(this)) return false;
    label(this, QStringLiteral("左の値"), 13, 33, 22, 8);
    leftBox_ = valueBox(this, kIdLeftBox, 36, 29, 33, 14);
    leftSpin_ = spinBeside(this, kIdLeftSpin, leftBox_, 36, 29, 33, 14);
    label(this, QStringLiteral("右の値"), 73, 33, 22, 8);
    rightBox_ = valueBox(this, kIdRightBox, 96, 29, 33, 14);
    rightSpin_ = spinBeside(this, kIdRightSpin, rightBox_, 96, 29, 33, 14);
    label(this, QStringLiteral("分解能"), 151, 33, 21, 8);
    resolution_ = withId(kIdResolution, new QComboBox(this));
    ui::placeControl(resolution_, 176, 30, 38, 12);
    area_ = withId(kIdCurveArea, new QFrame(this));
    area_->setFrameStyle(QFrame::Box | QFrame::Plain);
    ui::placeControl(area_, 16, 57, 200, 94);

    toolBar_ = withId(kIdToolBar, new QToolBar(this));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    curves_ = new QActionGroup(toolBar_);
    curves_->setExclusive(true);
    // Four checkable actions in one exclusive group, so checking one unchecks the rest. Each
    // action calls ChooseCurve with type i + 1.
    for (int i = 0; i < 4; ++i) {
        QAction* a = toolBar_->addAction(curveIcon(i + 1), QString::fromUtf8(kCurveNames[i]));
        a->setObjectName(QString::number(kFirstCurveCommand + i));
        a->setCheckable(true);
        a->setToolTip(QString::fromUtf8(kCurveNames[i]));
        curves_->addAction(a);
        QObject::connect(a, &QAction::triggered, this, [this, i] { ChooseCurve(i + 1); });
    }
    // The user rearranges the buttons from the tool bar's context menu.
    toolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(toolBar_, &QWidget::customContextMenuRequested, this, [this] {
        std::vector<ui::ToolbarEntry> defaults;
        for (QAction* a : curves_->actions()) defaults.push_back({a, true});
        ui::customizeToolbar(toolBar_, defaults, this, [this] {
            ui::messageBox(this, QStringLiteral("Help not implemented!"), QString());
        });
    });
    // The tool bar spans the top of the page at its preferred height.
    toolBar_->setGeometry(0, 0, width(), toolBar_->sizeHint().height());

    leftSpin_->setOnScroll([this] { spinMoved(true); });
    rightSpin_->setOnScroll([this] { spinMoved(false); });
    QObject::connect(resolution_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A new resolution rebuilds the curve at once; -1 (no selection) counts as index 0.
        shape_.resolutionIndex = std::max(index, 0);
        buildCurve();
    });
    // Sent to the back so the controls above it stay clickable while it paints the handles.
    layer_->lower();
    return true;
}

void CFuncPage::OnInitDialog() {
    layer_->setGeometry(rect());
    {
        // Blocked so that filling the list does not fire currentIndexChanged and build a curve
        // before the shape is set.
        const QSignalBlocker quiet(resolution_);
        // Five entries from 10ms to 50ms; index 0 is 10ms.
        for (int ms = 10; ms <= 50; ms += 10) resolution_->addItem(QStringLiteral("%1ms").arg(ms));
        resolution_->setCurrentIndex(0);
    }
    leftBox_->SetRange(kIdLeftBox, minimum_, maximum_);
    rightBox_->SetRange(kIdRightBox, minimum_, maximum_);
    // The boxes stay disabled until a curve is chosen, when enableValueBoxes turns them on.
    leftBox_->setEnabled(false);
    rightBox_->setEnabled(false);
    const QRect r = area_->geometry();
    // The preview sits inside the frame's border. For example, a frame at x 16 and width 200 spans
    // 17 to 214.
    preview_->PlaceAndShow(r.left() + 1, r.top() + 1, r.left() + r.width() - 2, r.top() + r.height() - 2);
    const CurveArea a = GetCurveRect();
    preview_->state.lines = data_.Lines();
    preview_->state.count = data_.Count();
    preview_->state.kind = data_.kind;
    preview_->state.maximum = maximum_;
    preview_->state.minimum = minimum_;
    // The default shape runs from the minimum at the left to the maximum at the right, with the
    // bottom handle at the right edge and the top handle at the left.
    shape_.left = minimum_;
    shape_.right = maximum_;
    shape_.bottomX = a.right;
    shape_.topX = a.left;
    syncPreview();
    leftSpin_->setRange(minimum_, maximum_);
    rightSpin_->setRange(minimum_, maximum_);
}

void CFuncPage::OnKillActive() {
    // Settles the typed numbers in both boxes before the page is left.
    leftBox_->Commit();
    rightBox_->Commit();
}

CurveArea CFuncPage::GetCurveRect() const {
    // Returns the inside of the frame's one-pixel border, with right and bottom one past the edge:
    // x 16 and width 200 give left 17 and right 215.
    const QRect r = area_->geometry();
    return {r.left() + 1, r.top() + 1, r.left() + r.width() - 1, r.top() + r.height() - 1};
}

QRect CFuncPage::HandleRect(int handle) const {
    const CurveArea a = GetCurveRect();
    // Handles 1 and 2 sit outside the left and right edges, centred on the height of their value.
    // Handles 3 and 4 sit below and above the area, centred on bottomX and topX. Any other number
    // gives an empty rect.
    switch (handle) {
    case 1: {
        const int y = HandleY(shape_.left, a, minimum_, maximum_) - leftHandle_.height() / 2;
        return {a.left - leftHandle_.width() - 1, y, leftHandle_.width(), leftHandle_.height()};
    }
    case 2: {
        const int y = HandleY(shape_.right, a, minimum_, maximum_) - rightHandle_.height() / 2;
        return {a.right + 1, y, rightHandle_.width(), rightHandle_.height()};
    }
    case 3: return {shape_.bottomX - bottomHandle_.width() / 2, a.bottom + 1, bottomHandle_.width(), bottomHandle_.height()};
    case 4: return {shape_.topX - topHandle_.width() / 2, a.top - topHandle_.height() - 1, topHandle_.width(), topHandle_.height()};
    default: return {};
    }
}

void CFuncPage::drawHandles(ui::Canvas& c) const {
    if (shape_.type == kNoCurve) return;
    const CurveArea a = GetCurveRect();
    const int lw = leftHandle_.width(), lh = leftHandle_.height();
    const int bw = bottomHandle_.width(), bh = bottomHandle_.height();
    // The strips the handles move along, cleared first.
    c.fillRect({a.left - 1 - lw, a.top - lh / 2, a.left - 1, a.bottom + lh / 2 + 1}, ui::colors::classic::menu);
    c.fillRect({a.right + 1, a.top - lh / 2, a.right + lw + 2, a.bottom + lh / 2 + 1}, ui::colors::classic::menu);
    c.fillRect({a.left - bw - 1, a.bottom + 1, a.right + bw + 1, a.bottom + 1 + bh}, ui::colors::classic::menu);
    c.fillRect({a.left - bw - 1, a.top - 1 - bh, a.right + bw + 1, a.top - 1}, ui::colors::classic::menu);
    auto blit = [&](int handle, const ui::Bitmap& b) {
        const QRect r = HandleRect(handle);
        c.bitBlt(r.x(), r.y(), b);
    };
    blit(1, leftHandle_);
    blit(2, rightHandle_);
    // The strips were cleared above, so a handle left over from an earlier curve type disappears
    // when its type stops drawing it.
    if (shape_.type == kExponentialCurve || shape_.type == kSineCurve) blit(3, bottomHandle_);
    if (shape_.type == kSineCurve) blit(4, topHandle_);
}

// The layer calls this to paint. redrawHandles reaches the same drawHandles through drawNow.
void CFuncPage::paintSurface(ui::Canvas& c) { drawHandles(c); }

void CFuncPage::redrawHandles() {
    layer_->drawNow([this](ui::Canvas& c) { drawHandles(c); });
}

void CFuncPage::syncPreview() {
    const CurveArea a = GetCurveRect();
    preview::PreviewState& s = preview_->state;
    s.type = shape_.type;
    s.left = shape_.left;
    s.right = shape_.right;
    // The preview takes handle positions as offsets from the area's left edge; bottomX 115 with
    // left 17 gives 98.
    s.bottomOffset = shape_.bottomX - a.left;
    s.topOffset = shape_.topX - a.left;
    preview_->Redraw();
}

void CFuncPage::enableValueBoxes() {
    leftBox_->setEnabled(true);
    rightBox_->setEnabled(true);
    leftBox_->SetNumber(shape_.left);
    rightBox_->SetNumber(shape_.right);
    leftSpin_->setPosition(shape_.left);
    rightSpin_->setPosition(shape_.right);
}

// Writes the shaped values into the sheet's buffer, so each call changes the lines the other pages
// show.
void CFuncPage::buildCurve() { BuildCurve(data_.Lines(), data_.Count(), data_.kind, shape_, GetCurveRect()); }

void CFuncPage::ChooseCurve(int type) {
    // Out-of-range types are clamped; 7 becomes 4.
    shape_.type = std::clamp(type, 1, 4);
    // Keeps the tool bar's check in step when the choice comes from code. QList::value gives null
    // past the end.
    if (QAction* a = curves_->actions().value(shape_.type - 1)) a->setChecked(true);
    // Moves the bottom handle into the range LimitBottomHandle allows for the new type before
    // anything is drawn.
    shape_.bottomX = LimitBottomHandle(shape_.bottomX, shape_.type, GetCurveRect());
    redrawHandles();
    syncPreview();
    enableValueBoxes();
    buildCurve();
}

// Open bounds, in the order left, right, bottom, top.
void CFuncPage::pressed(QPoint p) {
    // Nothing can be dragged until a curve is chosen.
    if (shape_.type == kNoCurve) return;
    const CurveArea a = GetCurveRect();
    const int x = p.x();
    const int y = p.y();
    const int w = leftHandle_.width(), h = leftHandle_.height();
    const int leftTop = HandleY(shape_.left, a, minimum_, maximum_) - h / 2;
    const int rightTop = HandleY(shape_.right, a, minimum_, maximum_) - h / 2;
    const int bw = bottomHandle_.width(), bh = bottomHandle_.height();
    // The bottom handle exists only for exponential and sine curves, and the top one only for
    // sine, as drawHandles shows them.
    const bool shaped = shape_.type == kExponentialCurve || shape_.type == kSineCurve;
    int mode = 0;
    // All tests use strict bounds, so a press on a handle's outermost row or column misses it.
    if (a.left - w < x && x < a.left && leftTop < y && y < leftTop + h) mode = 1;
    else if (a.right < x && x < a.right + w && rightTop < y && y < rightTop + h) mode = 2;
    else if (shaped && a.bottom + 1 < y && y < a.bottom + 1 + bh && shape_.bottomX - bw / 2 < x && x < shape_.bottomX + bw / 2)
        mode = 3;
    else if (shape_.type == kSineCurve && a.top - bh < y && y < a.top && shape_.topX - bw / 2 < x && x < shape_.topX + bw / 2)
        mode = 4;
    if (mode == 0) return;
    // The layer keeps the mouse until the release (Qt's implicit grab of a pressed button).
    dragMode_ = mode;
}

void CFuncPage::moved(QPoint p) {
    const CurveArea a = GetCurveRect();
    switch (dragMode_) {
    case 1:
    case 2: {
        // Positions outside the area's height are ignored rather than clamped, so the handle stays
        // at the last point inside.
        if (p.y() < a.top || p.y() > a.bottom) return;
        // The value read from y is clamped to the page's range, then copied into the box and the
        // spin of that side.
        const int v = std::clamp(YToValue(p.y(), a, minimum_, maximum_), minimum_, maximum_);
        (dragMode_ == 1 ? shape_.left : shape_.right) = v;
        (dragMode_ == 1 ? leftBox_ : rightBox_)->SetNumber(v);
        (dragMode_ == 1 ? leftSpin_ : rightSpin_)->setPosition(v);
        break;
    }
    case 3:
    case 4: {
        if (p.x() < a.left || p.x() > a.right) return;
        // The bottom handle's position is limited by curve type. The top handle follows x anywhere
        // within the area.
        if (dragMode_ == 3) shape_.bottomX = LimitBottomHandle(p.x(), shape_.type, a);
        else shape_.topX = p.x();
        break;
    }
    default: return;
    }
    // The buffer is not rebuilt while dragging; released() does that once.
    redrawHandles();
    syncPreview();
}

void CFuncPage::released() {
    // A release without a drag does nothing. Otherwise the drag ends and the curve is written
    // once.
    if (dragMode_ == 0) return;
    dragMode_ = 0;
    buildCurve();
}

bool CFuncPage::event(QEvent* e) {
    // WM_NUMEDIT_CHANGE from either box lands here, and both boxes are read whichever one sent it.
    if (messageOf(e) == WM_NUMEDIT_CHANGE) {
        boxChanged();
        return true;
    }
    return PropertyPage::event(e);
}

void CFuncPage::boxChanged() {
    const std::optional<int> left = leftBox_->Number();
    // If the left box holds no number, nothing changes. If only the right one does, the left value
    // is already stored in shape_ but nothing is redrawn or built.
    if (!left) return;
    shape_.left = *left;
    const std::optional<int> right = rightBox_->Number();
    if (!right) return;
    shape_.right = *right;
    redrawHandles();
    syncPreview();
    buildCurve();
    leftSpin_->setPosition(shape_.left);
    rightSpin_->setPosition(shape_.right);
}

void CFuncPage::spinMoved(bool left) {
    // Unlike handle drags, spin moves rebuild the curve at once.
    const int v = (left ? leftSpin_ : rightSpin_)->position();
    (left ? shape_.left : shape_.right) = v;
    (left ? leftBox_ : rightBox_)->SetNumber(v);
    redrawHandles();
    syncPreview();
    buildCurve();
}

}  // namespace qor
