/*
 * Builds the vocal basics trainer dialog's controls at fixed positions and passes its buttons,
 * posted recording and playback messages and painting to VoiceBasicsTrainer, which calls back
 * through the host methods here to redraw and report its state. Two canvas widgets forward their
 * painting to the dialog: the staff strip draws the trainer's lines as one staff row, and the
 * range keyboard lays the selector and range marks over a keyboard picture and passes left clicks
 * to the trainer. Commands act only while the trainer is idle, and OK closes the dialog only after
 * the trainer has saved. The trainer is closed in done() and again in the destructor, so the note
 * and the recording stop before the lines and the buffer go.
 */
#include "composer/voice/voice_basics_dlg.h"

#include "composer/document/companion_midi.h"
#include "composer/editor/drawn_keyboard.h"
#include "composer/editor/note_placement.h"
#include "composer/editor/staff_geometry.h"
#include "composer/editor/staff_renderer.h"
#include "composer/voice/countdown_strip.h"
#include "composer/voice/range_keyboard_pictures.h"
#include "composer/voice/strip_indicator_wnd.h"
#include "composer/voice/wav_device_dialog.h"
#include "platform/events/events.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/control_ids.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace qor {

namespace {

using platform::ui::Canvas;
using platform::ui::Rop3;

constexpr int kStaffKey = 0;
constexpr int kStaffTimeCode = 1;
constexpr int kNoColumn = 0xFFFF;

// The white frame the staff strip is drawn in.
class BasicsStaffStrip final : public platform::ui::CanvasWidget {
public:
    BasicsStaffStrip(CVoiceBasicsDlg& dialog, QWidget* parent) : CanvasWidget(parent), dialog_(dialog) {}

protected:
    void paintCanvas(Canvas& canvas) override { dialog_.DrawScoreStrip(canvas); }

private:
    CVoiceBasicsDlg& dialog_;
};

}  // namespace

// The white frame the range keyboard is drawn in; its top left is the pictures' origin.
class BasicsRangeKeyboard final : public platform::ui::CanvasWidget {
public:
    // This class sits outside the anonymous namespace so that it is the friend the dialog
    // declares, which lets the click handler reach trainer_.
    BasicsRangeKeyboard(CVoiceBasicsDlg& dialog, QWidget* parent) : CanvasWidget(parent), dialog_(dialog) {}

protected:
    // The keyboard goes down first, because the marks are masked blits that need it underneath
    // them.
    void paintCanvas(Canvas& canvas) override {
        dialog_.DrawRangeKeyboard(canvas);
        dialog_.DrawRangeSelector(canvas);
        dialog_.DrawRangeMarks(canvas);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        // RangeClick returning true means the range changed, so the keyboard is redrawn at once;
        // the base handler still gets the press.
        if (e->button() == Qt::LeftButton && dialog_.trainer_.RangeClick(at.x(), at.y())) dialog_.DrawRange();
        CanvasWidget::mousePressEvent(e);
    }

private:
    CVoiceBasicsDlg& dialog_;
};

// profile is copied into profile_ before it is moved into the trainer, because members are
// initialised in declaration order and profile_ is declared before trainer_. The trainer receives
// *this as its host while the dialog is still being built.
CVoiceBasicsDlg::CVoiceBasicsDlg(Player* player, std::filesystem::path profile, TrainerSounds sounds,
                                 VoiceToolDialogs dialogs, TrainerRandom random, QWidget* parent)
    : QDialog(parent),
      player_(player),
      profile_(profile),
      dialogs_(std::move(dialogs)),
      poster_(platform::events::posterFor(this)),
      trainer_(*this, std::move(profile), std::move(sounds), std::move(random)) {
    setObjectName(QStringLiteral("121"));
    setWindowTitle(QStringLiteral("ソヨギ-発声基礎"));
    setFixedSize(360, 262);

    // The strip is kStripHeight tall, and DrawScoreStrip uses kStripHeight - 1 as the bottom of
    // its drawing rectangle.
    strip_ = new BasicsStaffStrip(*this, this);
    platform::ui::setControlId(strip_, kStaffFrame);
    strip_->setGeometry(10, 10, 176, kStripHeight);

    score_.Create(this, 194, 14);
    question_ = AddTrainerButton(this, kQuestionButton, QStringLiteral("出題"), QRect(200, 110, 70, 26));
    ok_ = AddTrainerButton(this, 1, QStringLiteral("OK"), QRect(280, 110, 70, 26));
    ok_->setDefault(true);

    range_ = new BasicsRangeKeyboard(*this, this);
    platform::ui::setControlId(range_, kRangeFrame);
    range_->setGeometry(12, 160, score::kKeyboardWidth, score::kKeyboardHeight);
    adjust_ = AddTrainerButton(this, kAdjustButton, QStringLiteral("Adjust"), QRect(12, 224, 80, 26));
    detectDo_ = AddTrainerButton(this, kDetectDoButton, QStringLiteral("ドの検出"), QRect(100, 224, 80, 26));
    AddTrainerStatic(this, 0, QStringLiteral("ド"), QRect(192, 229, 16, 16));
    doStatic_ = AddTrainerStatic(this, kDoStatic, QString(), QRect(210, 227, 40, 20));

    connect(question_, &QPushButton::clicked, this, [this] { trainer_.OnQuestion(); });
    // OK goes to the accept override, which ignores the click unless the trainer is idle.
    connect(ok_, &QPushButton::clicked, this, &CVoiceBasicsDlg::accept);
    connect(adjust_, &QPushButton::clicked, this, [this] { OnAdjust(); });
    connect(detectDo_, &QPushButton::clicked, this, [this] { OnDetectDo(); });

    // The count-down popup, centred over the dialog; only its recording picture is shown.
    indicator_ = new CStripIndicatorWnd();
    indicator_->LoadStrip(kCountdownStripResource, kCountdownPictures);
    // If the popup cannot be created, indicator_ stays null, IsReady() reports false, and
    // ShowIndicator and HideIndicator do nothing.
    if (!indicator_->CreatePopup(this, -1, -1)) {
        delete indicator_;
        indicator_ = nullptr;
    } else {
        indicator_->hide();
    }

    // The dialog's initialisation.
    score_.Clear();
    ShowDo();
    EnableControls();
}

CVoiceBasicsDlg::~CVoiceBasicsDlg() {
    // Nothing may play from the lines or record into the buffer once they are gone.
    trainer_.Close();
    // This restores the application cursor if the trainer left the wait cursor on.
    EndWaitCursor();
    delete indicator_;
    indicator_ = nullptr;
}

bool CVoiceBasicsDlg::IsReady() const { return trainer_.IsBufferReady() && indicator_ != nullptr; }

platform::ui::CanvasWidget& CVoiceBasicsDlg::StaffStrip() const { return *strip_; }

platform::ui::CanvasWidget& CVoiceBasicsDlg::RangeKeyboard() const { return *range_; }

// --- Commands ----------------------------------------------------------------------------------

void CVoiceBasicsDlg::OnAdjust() {
    // The command needs both a hook and an idle trainer. After a successful adjustment the trainer
    // reloads the voice settings.
    if (!dialogs_.adjust || trainer_.GetState() != kBasicsIdle) return;
    if (dialogs_.adjust(this)) trainer_.ReloadVoiceParams();
}

void CVoiceBasicsDlg::OnDetectDo() {
    if (!dialogs_.detectDo || trainer_.GetState() != kBasicsIdle) return;
    const auto note = dialogs_.detectDo(this);
    // An empty result means the detection dialog gave no note, and in that case the Do is left as
    // it was.
    if (!note) return;
    trainer_.SetUserDo(*note);  // stored only by OK
    // Both the number label and the Do dot on the range keyboard show the new Do.
    ShowDo();
    DrawRange();
}

void CVoiceBasicsDlg::ShowDo() { doStatic_->setText(QString::number(trainer_.UserDo())); }

void CVoiceBasicsDlg::accept() {
    if (trainer_.GetState() != kBasicsIdle) return;
    // When the profile cannot be written, the dialog reports the error and stays open so that the
    // settings are not lost.
    if (!trainer_.Save()) {
        ShowProfileWriteError(this, profile_);
        return;
    }
    QDialog::accept();
}

void CVoiceBasicsDlg::done(int result) {
    // Escape and the close box too: the note and the recording stop before the dialog goes.
    trainer_.Close();
    QDialog::done(result);
}

bool CVoiceBasicsDlg::event(QEvent* e) {
    // Only posted events are dispatched by number. Every posted event is consumed, including
    // numbers this dialog does not handle.
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    switch (m->number()) {
    case kMmWimData: trainer_.OnWimData(); break;
    case kMmWomDone: trainer_.OnWomDone(); break;
    // The play-end message carries its value in wParam, and it is narrowed to 32 bits for the
    // trainer.
    case WM_PLAYEND: trainer_.OnPlayEnd(static_cast<std::uint32_t>(m->wParam())); break;
    default: break;
    }
    return true;
}

// --- Drawing -----------------------------------------------------------------------------------

void CVoiceBasicsDlg::DrawScoreStrip(Canvas& canvas) {
    const platform::ui::Rect rect{0, 0, strip_->width(), kStripHeight - 1};
    score::RowInfo row;
    row.firstLine = 0;
    // The row covers all of the trainer's lines from the first one. It starts to the right of the
    // key picture plus the first column gap.
    row.lineCount = static_cast<std::uint16_t>(trainer_.LineCount());
    row.x = static_cast<std::int16_t>(score::KeyPictureWidth(kStaffKey) + score::kFirstColumnGap);
    row.rowMark = 0;
    score::DrawStaff(canvas, kStaffKey, kStaffTimeCode, rect, trainer_.Lines().data(), row, kNoColumn, false, 0);
}

void CVoiceBasicsDlg::DrawRangeKeyboard(Canvas& canvas) {
    // The picture is built on the first paint and then shared by every later paint and every
    // instance of the dialog.
    static const platform::ui::Bitmap keyboard = RangeKeyboardPicture();
    canvas.bitBlt(0, 0, keyboard, Rop3::SrcCopy);
}

void CVoiceBasicsDlg::DrawRangeSelector(Canvas& canvas) {
    static const platform::ui::Bitmap selector = RangeSelectorPicture();
    // The selector picture holds two 20x12 halves: the left one is drawn at (6, 3) while the low
    // end is being set, and the right one at (32, 3) for the high end.
    if (!trainer_.IsSettingHigh())
        canvas.bitBlt(6, 3, {20, 12}, selector, {0, 0}, Rop3::SrcCopy);
    else
        canvas.bitBlt(32, 3, {20, 12}, selector, {20, 0}, Rop3::SrcCopy);
}

void CVoiceBasicsDlg::DrawRangeMarks(Canvas& canvas) {
    static const platform::ui::Bitmap markers = RangeMarkerPicture();
    static const platform::ui::Bitmap dot = DoDotPicture();
    // The picture holds its mask at maskX and its image at imageX. AND-ing the mask clears the
    // mark's shape and OR-ing the image paints it in, so the keyboard shows around the mark.
    auto lay = [&canvas](int note, const platform::ui::Bitmap& picture, platform::ui::Size size, int maskX, int imageX) {
        const auto at = score::KeyboardMarkPosition(note);
        if (!at) return;  // outside 24..95
        canvas.bitBlt(at->x, at->y, size, picture, {maskX, 0}, Rop3::SrcAnd);
        canvas.bitBlt(at->x, at->y, size, picture, {imageX, 0}, Rop3::SrcPaint);
    };
    // The Do dot is drawn before the range marks, so a range mark on the same key covers the dot.
    lay(trainer_.UserDo(), dot, {5, 5}, 0, 5);
    lay(trainer_.Range().low, markers, {5, 7}, 0, 5);
    lay(trainer_.Range().high, markers, {5, 7}, 10, 15);
}

// --- VoiceBasicsHost ---------------------------------------------------------------------------

void CVoiceBasicsDlg::ShowMessage(std::string_view utf8) { ShowTrainerMessage(this, utf8); }

void CVoiceBasicsDlg::EnableControls() {
    const bool idle = trainer_.GetState() == kBasicsIdle;
    ok_->setEnabled(idle);
    question_->setEnabled(idle);
    // Adjust and Do detection are also greyed out when the dialog was given no hook for them.
    adjust_->setEnabled(idle && static_cast<bool>(dialogs_.adjust));
    detectDo_->setEnabled(idle && static_cast<bool>(dialogs_.detectDo));
}

void CVoiceBasicsDlg::DrawScoreStrip() {
    // Redraws immediately, since the trainer calls this in the middle of its own work.
    strip_->invalidate();
    strip_->repaintNow();
}

void CVoiceBasicsDlg::DrawRange() {
    range_->invalidate();
    range_->repaintNow();
}

void CVoiceBasicsDlg::ShowScore(int questions, int correct, std::string_view rate) {
    score_.Show(questions, correct, rate);
}

void CVoiceBasicsDlg::ShowIndicator() {
    if (!indicator_) return;
    // Centred over the dialog where it stands now: the popup was made before the dialog was
    // placed, and the user may have moved it since.
    const QRect r = frameGeometry();
    // frameGeometry includes the window frame, so the popup is centred on the whole dialog window.
    indicator_->move(r.x() + (r.width() - indicator_->width()) / 2, r.y() + (r.height() - indicator_->height()) / 2);
    indicator_->ShowFrame(0);
    indicator_->show();
}

void CVoiceBasicsDlg::HideIndicator() {
    if (indicator_) indicator_->hide();
}

void CVoiceBasicsDlg::UpdateNow() { repaint(); }

void CVoiceBasicsDlg::BeginWaitCursor() {
    // The override cursor is set once and restored once, and waitCursor_ keeps the two calls
    // paired.
    if (waitCursor_) return;
    waitCursor_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CVoiceBasicsDlg::EndWaitCursor() {
    if (!waitCursor_) return;
    waitCursor_ = false;
    QApplication::restoreOverrideCursor();
}

}  // namespace qor
