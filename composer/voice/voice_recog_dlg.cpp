/*
 * Implements the voice-recognition settings dialog and its floating key-range picker. The dialog
 * keeps its edits in a VoiceRecogSession, whose callback hands changed values to the bench's
 * engine so test recordings use them. Scroll bars, the defaults button and picker clicks all go
 * through the session and then refresh the labels. The picker reaches the dialog only by posting
 * WM_KEYRANGE_CHANGED. Ends of recording and playback also arrive as posted events and re-enable
 * the buttons. OK reloads the settings file, writes the nine values and saves it; Cancel may ask
 * first.
 */
#include "composer/voice/voice_dialogs.h"

#include "composer/frame/private_messages.h"
#include "composer/voice/voice_dialog_pictures.h"
#include "platform/text/cp932.h"
#include "platform/events/events.h"
#include "platform/ui/button_keys.h"
#include "platform/profile/profile.h"
#include "platform/ui/dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

namespace qor {

namespace {

using namespace voice_recog;

struct BarRow {
    int bar;
    int text;
    const char* label;
};
// Each bar is paired with the label that shows its value, and rows are laid out in this order.
constexpr std::array<BarRow, 7> kBarRows{{
    {kApproximationBar, 364, "近似係数"},
    {kNoiseBar, 374, "ノイズカットレベル"},
    {kMelodyRiseBar, 370, "立上り係数（ﾒﾛﾃﾞｨｰ）"},
    {kMelodyFallBar, 382, "立下り係数（ﾒﾛﾃﾞｨｰ）"},
    {kRhythmRiseBar, 384, "立上り係数（ﾘｽﾞﾑ）"},
    {kRhythmFallBar, 383, "立下り係数（ﾘｽﾞﾑ）"},
    {kSwingBar, 469, "比較係数"},
}};
constexpr int kLowestText = 550;
constexpr int kHighestText = 551;
constexpr int kMeasuredText = 365;

QString IdName(int id) { return QString::number(id); }

// Qt's slider actions as the scroll codes a horizontal bar reports.
int ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kLineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return kLineRight;
    case QAbstractSlider::SliderPageStepSub: return kPageLeft;
    case QAbstractSlider::SliderPageStepAdd: return kPageRight;
    case QAbstractSlider::SliderToMinimum: return kLeftEnd;
    case QAbstractSlider::SliderToMaximum: return kRightEnd;
    // A plain move, and any other action, counts as thumb tracking.
    default: return kThumbTrack;
    }
}

QPushButton* RecogButton(QWidget* parent, const QString& text, int id) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(IdName(id));
    // With auto-default off, focusing a button does not make it the Return target. Only OK is made
    // default below.
    button->setAutoDefault(false);
    platform::ui::takeReturn(button);
    return button;
}

}  // namespace

// --- CKeyRangeWnd --------------------------------------------------------------------------------

CKeyRangeWnd::CKeyRangeWnd(QDialog* parent) : StripPalette(parent, kPickerBarRows + kBorder), parent_(parent) {
    setObjectName(QStringLiteral("keyRangePicker"));
    // The size is the keyboard plus one border pixel on each side, the same as pickerPlace_ in the
    // dialog.
    setFixedSize(kPickerWidth + 2 * kBorder, kPickerHeight + 2 * kBorder);
    setCursor(Qt::ArrowCursor);
}

void CKeyRangeWnd::SetRange(int lowest, int highest) {
    lowest_ = lowest;
    highest_ = highest;
}

void CKeyRangeWnd::SetMeasuredNote(int note) { measured_ = note; }

void CKeyRangeWnd::paintEvent(QPaintEvent* e) {
    // The palette base paints first. The frame goes on top, then everything else is translated
    // inside the border where picker coordinates start.
    StripPalette::paintEvent(e);
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(0, 0, width() - 1, height() - 1);
    p.translate(kBorder, kBorder);
    const platform::ui::Rgb c = platform::ui::colors::classic::activeCaption;
    p.fillRect(0, kPickerBarRows, kPickerWidth, kPickerHeight - kPickerBarRows, QColor(c.r, c.g, c.b));
    p.drawImage(0, kPickerBarRows, VoiceKeyboardPicture(true));
    const score::KeyboardMark selector = PickerSelectorAt(selected_);
    // The selector picture holds one 20 × 12 cell per selector, chosen by selected_.
    p.drawImage(QPoint(selector.x, selector.y), SelectorImage(), QRect(selected_ * 20, 0, 20, 12));
    // A measured note of 0 means nothing has been measured yet, so no dot is drawn.
    if (measured_ != 0)
        if (const auto dot = PickerDotAt(measured_)) DrawMasked(p, DotImage(), 0, 5, QPoint(dot->x, dot->y));
    // A note the picker has no place for draws no marker.
    if (const auto low = PickerMarkerAt(lowest_)) DrawMasked(p, RangeMarkerImage(), 0, 5, QPoint(low->x, low->y));
    if (const auto high = PickerMarkerAt(highest_)) DrawMasked(p, RangeMarkerImage(), 2, 5, QPoint(high->x, high->y));
}

void CKeyRangeWnd::mousePressEvent(QMouseEvent* e) {
    // The point is shifted into the inner area that PickerHitAt measures.
    const QPoint at = e->position().toPoint() - QPoint(kBorder, kBorder);
    // Buttons other than the left one count as Nothing and are only accepted.
    const PickerHit hit = e->button() == Qt::LeftButton ? PickerHitAt(at.x(), at.y()) : PickerHit{};
    switch (hit.kind) {
    // Only a drag-bar press goes to the palette base. The early return leaves the event to it.
    case PickerHit::Kind::DragBar: StripPalette::mousePressEvent(e); return;
    case PickerHit::Kind::Selector:
        selected_ = hit.value;
        RedrawAll();
        break;
    case PickerHit::Kind::Key:
        (selected_ == kPickerHighest ? highest_ : lowest_) = hit.value;
        RedrawAll();
        // The change is posted, so the dialog handles it from its event queue. wParam carries the
        // selected marker and lParam carries both notes packed.
        platform::events::post(parent_, WM_KEYRANGE_CHANGED, selected_,
                               static_cast<std::intptr_t>(PackKeyRange(lowest_, highest_)));
        break;
    case PickerHit::Kind::Nothing: break;
    }
    e->accept();
}

// --- CVoiceRecogDlg ------------------------------------------------------------------------------

CVoiceRecogDlg::CVoiceRecogDlg(QWidget* parent, VoiceDialogServices services)
    : CVoiceDialogBase(parent, std::move(services), 124, QStringLiteral("キルネ-音声認識の設定")) {
    // The session starts from the engine's current values, and its callback writes each change
    // back into the engine.
    session_ = std::make_unique<VoiceRecogSession>(bench_->Engine().GetVoiceParams(), [this](const VoiceParams& p) {
        bench_->Engine().SetVoiceParams(p);
    });

    auto* params = new QGroupBox(QStringLiteral("音声認識パラメーター"), this);
    params->setObjectName(IdName(367));
    auto* grid = new QGridLayout(params);
    auto text = [this](int id, const QString& initial) {
        auto* label = new QLabel(initial, this);
        label->setObjectName(IdName(id));
        label->setMinimumWidth(36);
        return label;
    };
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("低音"), this));
    range->addWidget(text(kLowestText, QStringLiteral("36")));
    range->addWidget(new QLabel(QStringLiteral("高音"), this));
    range->addWidget(text(kHighestText, QStringLiteral("83")));
    range->addStretch();
    grid->addLayout(range, 0, 0, 1, 3);
    // The key-range picker floats over this empty place under the range it sets, so that it
    // hides none of the dialog's controls.
    pickerPlace_ = new QWidget(this);
    pickerPlace_->setObjectName(QStringLiteral("keyRangePlace"));
    pickerPlace_->setFixedSize(kPickerWidth + 2 * CKeyRangeWnd::kBorder, kPickerHeight + 2 * CKeyRangeWnd::kBorder);
    grid->addWidget(pickerPlace_, 1, 0, 1, 3, Qt::AlignLeft);
    for (std::size_t i = 0; i < kBarRows.size(); ++i) {
        const int row = static_cast<int>(i) + 2;
        grid->addWidget(new QLabel(QString::fromUtf8(kBarRows[i].label), this), row, 0);
        grid->addWidget(makeBar(kBarRows[i].bar), row, 1);
        // showParams at the end of the constructor replaces these initial texts.
        grid->addWidget(text(kBarRows[i].text, kBarRows[i].bar == kApproximationBar ? QStringLiteral("5") : QString()), row, 2);
    }

    auto* measure = new QGroupBox(QStringLiteral("音声周波数の計測"), this);
    measure->setObjectName(IdName(368));
    auto* measureRow = new QHBoxLayout(measure);
    // Rec is kept in rec_ so enableButtons disables it along with OK and Cancel while the bench is
    // busy.
    rec_ = RecogButton(this, QStringLiteral("Rec"), 539);
    measureRow->addWidget(rec_);
    measureRow->addWidget(new QLabel(QStringLiteral("計測周波数"), this));
    measureRow->addWidget(text(kMeasuredText, QString()));
    wave_ = new VoiceWaveView(bench_->Engine(), this);
    wave_->setObjectName(IdName(372));
    wave_->setFixedSize(200, 48);
    measureRow->addWidget(wave_);

    auto* defaults = RecogButton(this, QStringLiteral("初期値をセット"), 662);
    ok_ = RecogButton(this, QStringLiteral("OK"), 556);
    ok_->setDefault(true);
    cancel_ = RecogButton(this, QStringLiteral("ｷｬﾝｾﾙ"), 555);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(params);
    layout->addWidget(measure);
    layout->addLayout(buttons);

    connect(rec_, &QPushButton::clicked, this, [this] {
        // Buttons are disabled only if recording actually started.
        if (bench_->Record()) enableButtons();
    });
    connect(defaults, &QPushButton::clicked, this, [this] { setDefaults(); });
    connect(ok_, &QPushButton::clicked, this, &CVoiceRecogDlg::accept);
    // Cancel goes through cancel(), which checks idleness and may ask before closing.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });

    // The picker floats separately and is placed and shown only at the first showEvent, once
    // pickerPlace_ has a screen position.
    picker_ = new CKeyRangeWnd(this);
    showParams();
    // The picker starts from the loaded range, not from its own 24 and 95.
    picker_->SetRange(Params().lowestNote, Params().highestNote);
}

QScrollBar* CVoiceRecogDlg::makeBar(int id) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    bar->setObjectName(IdName(id));
    // Dereferencing is only done for ids from kBarRows, which is the only source makeBar is called
    // with.
    const auto range = BarRange(id);
    bar->setRange(range->low, range->high);
    // The noise level steps by 100 per arrow and 1000 per page; the other bars step by 1 and 10.
    bar->setSingleStep(id == kNoiseBar ? 100 : 1);
    bar->setPageStep(id == kNoiseBar ? 1000 : 10);
    bar->setTracking(false);  // the thumb's place counts when it is let go
    bar->setInvertedControls(false);  // the arrow keys step the way they point
    bar->setMinimumWidth(160);
    // Every action except a plain move becomes a scroll code for the session. Moves made while the
    // thumb is held wait for sliderReleased.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
        if (action != QAbstractSlider::SliderMove)
            scrolled(bar, ScrollCodeOf(action));
        else if (!bar->isSliderDown())
            bar->setSliderPosition(bar->value());  // the wheel: a bar of these dialogs does not follow it
    });
    // Releasing the thumb reports the place where it was let go.
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar] { scrolled(bar, kThumbPosition); });
    return bar;
}

void CVoiceRecogDlg::scrolled(QScrollBar* bar, int code) {
    const int id = bar->objectName().toInt();
    // The session works out the position to show from the code, the bar's value and the thumb's
    // place.
    const int position = session_->Scroll(id, code, bar->value(), bar->sliderPosition());
    bar->setSliderPosition(position);
    // Setting both keeps the thumb and the value in step, even where the session's position
    // differs from Qt's.
    bar->setValue(position);
    for (const BarRow& row : kBarRows)
        if (row.bar == id) setText(row.text, QString::number(BarValue(Params(), id)));
}

void CVoiceRecogDlg::setText(int id, const QString& text) {
    // A label that cannot be found is skipped.
    if (auto* label = findChild<QLabel*>(IdName(id))) label->setText(text);
}

void CVoiceRecogDlg::showParams() {
    for (const BarRow& row : kBarRows) {
        const int value = BarValue(Params(), row.bar);
        if (auto* bar = findChild<QScrollBar*>(IdName(row.bar))) {
            bar->setSliderPosition(value);
            bar->setValue(value);
        }
        setText(row.text, QString::number(value));
    }
    setText(kLowestText, QString::number(Params().lowestNote));
    setText(kHighestText, QString::number(Params().highestNote));
    // Because setDefaults also calls this, resetting the values clears the shown measurement to a
    // dash; the picker's dot stays.
    setText(kMeasuredText, QStringLiteral("-"));
}

void CVoiceRecogDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first show places the picker, so one the user has dragged stays where it is.
    if (pickerPlaced_) return;
    pickerPlaced_ = true;
    // Screen coordinates are used because the picker is positioned over the empty place, not
    // inside the dialog's layout.
    picker_->placeAt(pickerPlace_->mapToGlobal(QPoint(0, 0)));
    picker_->show();
}

bool CVoiceRecogDlg::event(QEvent* e) {
    // Every other event goes to QDialog. All posted events are consumed here, including unknown
    // numbers.
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    switch (m->number()) {
    case kMmWimData: recorded(); break;
    case WM_PLAYEND:
        // Buttons are re-enabled only when the bench reports that this playback end left it idle.
        if (bench_->OnPlayEnd(static_cast<std::uint32_t>(m->wParam()))) enableButtons();
        break;
    case WM_KEYRANGE_CHANGED:
        keyRangeChanged(static_cast<int>(m->wParam()), static_cast<std::uint32_t>(m->lParam()));
        break;
    default: break;
    }
    return true;
}

void CVoiceRecogDlg::keyRangeChanged(int which, std::uint32_t packed) {
    const int moved = session_->KeyRangeChanged(which, packed);
    setText(which == kPickerHighest ? kHighestText : kLowestText, QString::number(moved));
    // The moved note is played as a test, and buttons are disabled only if playback started.
    if (bench_->PlayTestNote(moved)) enableButtons();
}

void CVoiceRecogDlg::recorded() {
    // A data event the bench does not take changes nothing.
    if (!bench_->OnWimData()) return;
    const std::uint32_t hz = bench_->Frequency();
    if (hz != 0) {
        // A recording without a sound leaves the marker where it was.
        measuredNote_ = bench_->Engine().FrequencyToNote(hz);
        picker_->SetMeasuredNote(measuredNote_);
        picker_->RedrawAll();
    }
    // A silent recording still shows its 0 Hz.
    setText(kMeasuredText, QStringLiteral("%1Hz").arg(hz));
    wave_->invalidate();
    enableButtons();
}

void CVoiceRecogDlg::setDefaults() {
    // The defaults go through the session, and so into the engine. Bars, labels and picker markers
    // are then refreshed from Params().
    session_->SetDefaults();
    showParams();
    picker_->SetRange(Params().lowestNote, Params().highestNote);
    picker_->RedrawAll();
}

void CVoiceRecogDlg::accept() {
    // Like Cancel and the close box, OK does nothing while recording or playing.
    if (!bench_->IsIdle()) return;
    // With a reversed range the dialog stays open after the message.
    if (!IsRangeAcceptable(Params())) {
        ShowMessage(kMessageRangeReversed);
        return;
    }
    // Read again at OK, so that what others wrote meanwhile stays; a file that cannot be read is
    // not overwritten.
    auto profile = platform::profile::Profile::load(services_.profile);
    // A load failure becomes the result, so the error message below is shown and nothing is
    // written.
    platform::profile::Result<> saved = profile ? SaveVoiceParams(*profile, Params())
                                                : platform::profile::Result<>(std::unexpected(profile.error()));
    // The file is saved only after every key was set.
    if (saved && profile) saved = profile->save(services_.profile);
    if (!saved) {
        ShowMessage(std::string(kMessageCannotWriteSettings) + "\n" + platform::text::pathForDisplay(services_.profile.native()));
        return;
    }
    QDialog::accept();
}

void CVoiceRecogDlg::cancel() {
    if (!bench_->IsIdle()) return;
    // The question is asked only when the session says edits would be lost. Any answer but Yes
    // keeps the dialog open.
    if (session_->CancelNeedsQuestion()) {
        const QString question = QString::fromUtf8(kMessageDiscardParams.data(), static_cast<qsizetype>(kMessageDiscardParams.size()));
        if (platform::ui::messageBox(this, question, QStringLiteral("キルネ"), platform::ui::MessageButtons::YesNo,
                                     platform::ui::MessageIcon::Question, 1) != platform::ui::Answer::Yes)
            return;
    }
    // The idle check is already done above, so QDialog::reject closes directly.
    QDialog::reject();
}

}  // namespace qor
