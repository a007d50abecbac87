/*
 * A dialog in which the user finds their do note. It shows the note number stored in the profile,
 * measures the voice's frequency after Rec, or takes a note from a click on the keyboard picture
 * and plays it. The bench does the recording and the playback, and its completions arrive as
 * posted events that update the note, the labels and the buttons. OK closes the dialog only when
 * the bench is idle and the note is acceptable.
 */
#include "composer/voice/voice_dialogs.h"

#include "composer/frame/private_messages.h"
#include "composer/voice/rukamo_tool.h"
#include "composer/voice/voice_dialog_pictures.h"
#include "platform/events/events.h"
#include "platform/ui/button_keys.h"
#include "platform/profile/profile.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace qor {

namespace {

QLabel* DoLabel(QWidget* parent, const QString& text, QRect where, const char* id = nullptr) {
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::fromLatin1(id));
    label->setGeometry(where);
    return label;
}

QPushButton* DoButton(QWidget* parent, const QString& text, const char* id, QRect where) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    button->setGeometry(where);
    button->setAutoDefault(false);
    platform::ui::takeReturn(button);
    return button;
}

}  // namespace

CDoDetectDlg::CDoDetectDlg(QWidget* parent, VoiceDialogServices services)
    : CVoiceDialogBase(parent, std::move(services), 377, QStringLiteral("キルネ－ ド の検出")) {

    // Read once here, with 0 as the default; the label is not refreshed while the dialog is open.
    const int stored = platform::profile::readProfileInt(services_.profile, kUserDoSection, kUserDoKey, 0);
    DoLabel(this, QStringLiteral("ドの登録 Note No : %1").arg(stored), QRect(8, 10, 336, 20), "433");

    auto* group = new QGroupBox(QStringLiteral("音声周波数の計測"), this);
    group->setObjectName(QStringLiteral("368"));
    group->setGeometry(8, 96, 336, 112);
    rec_ = DoButton(this, QStringLiteral("Rec"), "539", QRect(16, 116, 56, 24));
    DoLabel(this, QStringLiteral("周波数"), QRect(82, 118, 44, 20));
    frequency_ = DoLabel(this, QString(), QRect(128, 118, 64, 20), "365");
    DoLabel(this, QStringLiteral("Note No"), QRect(206, 118, 56, 20));
    noteText_ = DoLabel(this, QString(), QRect(264, 118, 40, 20), "422");
    wave_ = new VoiceWaveView(bench_->Engine(), this);
    wave_->setObjectName(QStringLiteral("372"));
    wave_->setGeometry(16, 146, 320, 54);

    ok_ = DoButton(this, QStringLiteral("OK"), "1", QRect(196, 216, 72, 24));
    ok_->setDefault(true);
    cancel_ = DoButton(this, QStringLiteral("ｷｬﾝｾﾙ"), "2", QRect(272, 216, 72, 24));
    setFixedSize(352, 248);

    // The buttons are updated only when the recording actually started.
    connect(rec_, &QPushButton::clicked, this, [this] {
        if (bench_->Record()) enableButtons();
    });
    connect(ok_, &QPushButton::clicked, this, &CDoDetectDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDoDetectDlg::reject);
    showValues();
}

// While the bench is not idle OK does nothing, and an unacceptable note keeps the dialog open
// after the message.
void CDoDetectDlg::accept() {
    if (!bench_->IsIdle()) return;
    if (!IsDoNoteAcceptable(note_)) {
        ShowMessage(kMessageBadDoNote);
        return;
    }
    QDialog::accept();
}

bool CDoDetectDlg::event(QEvent* e) {
    // Only posted events are handled here, and every posted event is consumed, including numbers
    // not handled below.
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    if (m->number() == kMmWimData && bench_->OnWimData()) {
        const std::uint32_t hz = bench_->Frequency();
        // A frequency of 0 gives note 0 instead of a conversion.
        note_ = hz == 0 ? 0 : bench_->Engine().FrequencyToNote(hz);
        wave_->invalidate();
        update();
        showValues();
        enableButtons();
    } else if (m->number() == WM_PLAYEND && bench_->OnPlayEnd(static_cast<std::uint32_t>(m->wParam()))) {
        enableButtons();
    }
    return true;
}

// The keyboard is drawn over the base painting, and the dot is drawn only when the note has a
// position on it.
void CDoDetectDlg::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    p.drawImage(kDoKeyboardLeft, kDoKeyboardTop, VoiceKeyboardPicture(false));
    if (const auto dot = DoDetectDotAt(note_)) DrawMasked(p, DotImage(), 0, 5, QPoint(dot->x, dot->y));
}

void CDoDetectDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) keyClicked(e->position().toPoint().x(), e->position().toPoint().y());
    QDialog::mousePressEvent(e);
}

// Clicks are ignored while the bench is busy, and a point off the keys (note 0) leaves note_
// unchanged.
void CDoDetectDlg::keyClicked(int x, int y) {
    if (!bench_->IsIdle()) return;
    const int note = DoDetectNoteAt(x, y);
    if (note == 0) return;
    note_ = note;
    update();
    showValues();
    if (bench_->PlayTestNote(note_)) enableButtons();
}

// Both labels are rebuilt from the bench's current frequency and note_, so callers refresh them
// after changing either.
void CDoDetectDlg::showValues() {
    frequency_->setText(QString::fromStdString(FrequencyText(bench_->Frequency())));
    noteText_->setText(QString::fromStdString(NoteText(note_)));
}

}  // namespace qor
