/*
 * Builds the score editor's small modal dialogs in dialog units and checks the numbers typed into
 * them. Constructors make the controls in tab order, and exec overrides copy the public members
 * into the controls at each showing. The accept overrides run the plain check functions: on
 * failure the dialog shows a message and stays open, and only on success is the result stored in a
 * public member. The hold dialog's reject asks before dropping a changed choice, and the value
 * dialog keeps its box, slider and arrows in step through showValue.
 */
#include "composer/editor/editing_dialogs.h"

#include "composer/editor/effect_page_controls.h"
#include "composer/editor/num_edit_text.h"
#include "composer/frame/private_messages.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace qor {

namespace {

using namespace page_controls;
using platform::ui::placeControl;

// Shows text in a message box with the dialogs' common caption; the check functions' messages
// reach the user this way.
void say(QWidget* owner, std::string_view text) {
    platform::ui::messageBox(owner, platform::ui::toQString(text), QStringLiteral("キルネ"));
}

// The dialog's size and its frame around the inputs.
void frameDialog(QDialog* d, const QString& caption, int w, int h, QRect frame) {
    d->setWindowTitle(caption);
    const platform::ui::DialogUnits& u = platform::ui::dialogUnits();
    // w and h are dialog units converted to pixels, and the size is fixed, so the dialog cannot be
    // resized.
    d->setFixedSize(u.x(w), u.y(h));
    auto* box = new QGroupBox(d);
    placeControl(box, frame.x(), frame.y(), frame.width(), frame.height());
}

// OK and Cancel on the right, made after the inputs: the keyboard focus starts on the first
// control of the template, and Tab goes through the controls in the template's order, which is
// the order of their making.
void okCancel(QDialog* d, QRect ok, QRect cancel) {
    auto* okButton = withId(1, new QPushButton(QStringLiteral("OK"), d));
    auto* cancelButton = withId(2, new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), d));
    placeControl(okButton, ok.x(), ok.y(), ok.width(), ok.height());
    placeControl(cancelButton, cancel.x(), cancel.y(), cancel.width(), cancel.height());
    // OK is the default button, so Enter goes to accept, which the dialogs override to check their
    // input before closing.
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, d, &QDialog::reject);
}

QLineEdit* lineEdit(QWidget* d, int x, int y, int w, int h) {
    auto* e = withId(kIdValueBox, new QLineEdit(d));
    placeControl(e, x, y, w, h);
    return e;
}

QString transposeGuide(int minimum, int maximum) { return QStringLiteral("min = %1  max = %2").arg(minimum).arg(maximum); }

// Units beyond the template's 65 that the transpose guide needs to show its widest text for any
// notes (limits -71..0 and 0..71) whole in `font`.
int transposeGuideGrowth(const QFontMetrics& font, const platform::ui::DialogUnits& u) {
    // For each range, picks the number whose text is widest in this font, so the guide measured
    // below is the widest it can show.
    auto widest = [&](int from, int to) {
        int best = from;
        for (int v = from; v <= to; ++v)
            if (font.horizontalAdvance(QString::number(v)) > font.horizontalAdvance(QString::number(best))) best = v;
        return best;
    };
    const int pixels = font.horizontalAdvance(transposeGuide(widest(24 - 95, 0), widest(0, 95 - 24))) + 1;
    // Pixels become dialog units, rounded up at four units per baseX pixels. Example: 150 pixels
    // with baseX 8 give 607/8 = 75 units, which is 10 beyond the 65, so the guide grows by 10.
    return std::max(0, (pixels * 4 + u.baseX - 1) / u.baseX - 65);
}

}  // namespace

TransposeLimits TransposeLimitsOf(int lowest, int highest) {
    TransposeLimits l;
    // The limits keep every selected note within 24..95. Example: lowest 50 and highest 60 allow
    // -26..35 semitones and -2..2 octaves, since division truncates toward zero; lowest 30 and
    // highest 90 allow -6..5 semitones but only 0..0 octaves.
    l.semitoneMaximum = 95 - highest;
    l.semitoneMinimum = 24 - lowest;
    l.octaveMaximum = l.semitoneMaximum / 12;
    l.octaveMinimum = l.semitoneMinimum / 12;
    return l;
}

CheckedNumber CheckTranspose(std::string_view typed, bool octaves, const TransposeLimits& l) {
    const std::optional<int> n = ReadNumEditNumber(typed);
    if (!n) return {std::nullopt, std::string(kMessageNotANumber)};
    const int lo = octaves ? l.octaveMinimum : l.semitoneMinimum;
    const int hi = octaves ? l.octaveMaximum : l.semitoneMaximum;
    // Both bounds are inclusive and are checked in the unit the user chose; only a passing octave
    // count is turned into semitones.
    if (*n < lo || *n > hi) return {std::nullopt, std::string(kMessageOutOfRange)};
    return {octaves ? *n * 12 : *n, {}};
}

CheckedNumber CheckRowNumber(std::string_view typed, int last) {
    const std::optional<int> n = ReadNumEditNumber(typed);
    if (!n) return {std::nullopt, std::string(kMessageNotANumber)};
    // When last is below 1, every number fails this check.
    if (*n < 1 || *n > last) return {std::nullopt, "1 から " + std::to_string(last) + " の範囲で入力して下さい。"};
    return {*n, {}};
}

// --- CTransposeDlg -------------------------------------------------------------------------------

CTransposeDlg::CTransposeDlg(int lowest, int highest, QWidget* parent)
    : QDialog(parent), limits_(TransposeLimitsOf(lowest, highest)) {
    setObjectName(QStringLiteral("113"));
    // The guide, the frame around it and the dialog widen when the font needs more room.
    const int grow = transposeGuideGrowth(fontMetrics(), platform::ui::dialogUnits());
    frameDialog(this, QStringLiteral("編集－トランスポーズ"), 179 + grow, 75, {7, 4, 115 + grow, 64});
    octaves_ = withId(460, new QRadioButton(QStringLiteral("オクターブで指定する"), this));
    placeControl(octaves_, 15, 15, 99, 10);
    semitones_ = withId(461, new QRadioButton(QStringLiteral("半音で指定する"), this));
    placeControl(semitones_, 15, 27, 91, 10);
    box_ = lineEdit(this, 15, 51, 26, 13);
    spin_ = withId(kIdSpin, new platform::ui::UpDownControl(this));
    placeControl(spin_, 40, 52, 8, 11);
    spin_->setBuddy(box_);
    guide_ = label(this, QStringLiteral("Guid"), 51, 53, 65 + grow, 8, 453);
    // The buttons move right by the same growth, so they stay beyond the widened frame.
    okCancel(this, {129 + grow, 8, 44, 14}, {129 + grow, 24, 44, 14});
    semitones_->setChecked(true);
    QObject::connect(octaves_, &QRadioButton::clicked, this, [this] { setUp(true); });
    QObject::connect(semitones_, &QRadioButton::clicked, this, [this] { setUp(false); });
    // Scrolling the arrows rewrites the box; accept reads the box's text, not the arrows'
    // position.
    spin_->setOnScroll([this] { box_->setText(QString::number(spin_->position())); });
    setUp(false);
}

void CTransposeDlg::setUp(bool octaves) {
    const int lo = octaves ? limits_.octaveMinimum : limits_.semitoneMinimum;
    const int hi = octaves ? limits_.octaveMaximum : limits_.semitoneMaximum;
    guide_->setText(transposeGuide(lo, hi));
    spin_->setRange(lo, hi);
    // Switching units resets the arrows and the box to 0, so a shift typed in the other unit is
    // never read in the new one.
    spin_->setPosition(0);
    box_->setText(QStringLiteral("0"));
    // The dialog takes the focus back, as a dialog does: to the control that had it (the radio
    // clicked), or at the opening to the template's first control.
}

void CTransposeDlg::accept() {
    const CheckedNumber c = CheckTranspose(box_->text().toStdString(), octaves_->isChecked(), limits_);
    // On a bad entry the message is shown and the dialog stays open, and result keeps its earlier
    // value.
    if (!c.value) {
        say(this, c.message);
        return;
    }
    result = *c.value;
    QDialog::accept();
}

// --- CHoldDlg ------------------------------------------------------------------------------------

CHoldDlg::CHoldDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("111"));
    frameDialog(this, QStringLiteral("キルネ-ホールド"), 143, 45, {4, 2, 78, 36});
    off_ = withId(201, new QRadioButton(QStringLiteral("ホールド OFF"), this));
    placeControl(off_, 8, 11, 60, 10);
    on_ = withId(202, new QRadioButton(QStringLiteral("ホールド ON"), this));
    placeControl(on_, 8, 23, 60, 10);
    okCancel(this, {89, 5, 48, 13}, {89, 21, 48, 13});
}

int CHoldDlg::exec() {
    // A value other than 0 or 127 leaves both radios unchecked.
    off_->setChecked(value == 0);
    on_->setChecked(value == 127);
    return QDialog::exec();
}

std::optional<std::uint8_t> CHoldDlg::checked() const {
    if (off_->isChecked()) return 0;
    if (on_->isChecked()) return 127;
    return std::nullopt;
}

void CHoldDlg::accept() {
    // With neither radio checked, value stays as it was.
    if (const auto v = checked()) value = *v;
    QDialog::accept();
}

void CHoldDlg::reject() {
    const auto v = checked();
    // Asks only when a radio is checked and differs from value; any answer but Yes keeps the
    // dialog open. With nothing checked, the dialog closes without asking.
    if (v && *v != value &&
        platform::ui::messageBox(this, platform::ui::toQString(kMessageDataLost), QStringLiteral("キルネ"),
                                 platform::ui::MessageButtons::YesNo, platform::ui::MessageIcon::None, 1) != platform::ui::Answer::Yes)
        return;
    QDialog::reject();
}

// --- CValueDlg -----------------------------------------------------------------------------------

CValueDlg::CValueDlg(const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("442"));
    frameDialog(this, caption, 229, 61, {7, 6, 158, 48});
    label(this, QStringLiteral("値"), 16, 29, 8, 8);
    box_ = valueBox(this, kIdValueBox, 27, 25, 33, 14);
    spin_ = spinBeside(this, kIdSpin, box_, 27, 25, 33, 14);
    slider_ = withId(472, new platform::ui::TrackBar(this));
    placeControl(slider_, 59, 17, 100, 26);
    okCancel(this, {171, 6, 50, 14}, {171, 23, 50, 14});
    slider_->setOnScroll([this] {
        // Each source updates the other controls but not itself, so no control has its own
        // position written back while it moves. value follows every change, not only OK.
        showValue(slider_->value(), true, false, true);
        takeFocus(this);
    });
    spin_->setOnScroll([this] {
        showValue(spin_->position(), true, true, false);
        takeFocus(this);
    });
}

int CValueDlg::exec() {
    // Ranges are reapplied at each showing, so callers set minimum and maximum before exec.
    box_->SetRange(kIdValueBox, minimum, maximum);
    slider_->setRange(minimum, maximum);
    // A maximum of 8191, for example, gives ticks every 1000.
    slider_->setTickFrequency(maximum < 1000 ? 10 : 1000);
    spin_->setRange(minimum, maximum);
    showValue(value, true, true, true);
    return QDialog::exec();
}

void CValueDlg::showValue(int v, bool box, bool slider, bool spin) {
    value = v;
    if (box) box_->SetNumber(v);
    if (slider) slider_->setPosition(v);
    if (spin) spin_->setPosition(v);
}

bool CValueDlg::event(QEvent* e) {
    // On the box's change message, a text that is not a number updates nothing, but the event
    // still counts as handled.
    if (messageOf(e) == WM_NUMEDIT_CHANGE) {
        if (const std::optional<int> v = box_->Number()) showValue(*v, false, true, true);
        return true;
    }
    return QDialog::event(e);
}

// --- CLineNumberDlg ------------------------------------------------------------------------------

CLineNumberDlg::CLineNumberDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("379"));
    frameDialog(this, QStringLiteral("行番号の指定"), 166, 41, {4, 2, 116, 34});
    box_ = lineEdit(this, 10, 13, 22, 12);
    last_ = label(this, QStringLiteral("最終行番号:"), 34, 16, 79, 8, 424);
    okCancel(this, {127, 4, 32, 14}, {127, 20, 32, 14});
}

int CLineNumberDlg::exec() {
    // The label shows the current lastRowNumber at each showing, and the same number bounds the
    // check in accept.
    last_->setText(QStringLiteral("最終行番号:%1").arg(lastRowNumber));
    return QDialog::exec();
}

void CLineNumberDlg::accept() {
    const CheckedNumber c = CheckRowNumber(box_->text().toStdString(), lastRowNumber);
    // A bad entry shows its message and keeps the dialog open; number is set only on success.
    if (!c.value) {
        say(this, c.message);
        return;
    }
    number = *c.value;
    QDialog::accept();
}

}  // namespace qor
