/*
 * Builds the trainer dialogs' controls at fixed pixel rectangles, tags them with control ids
 * through the platform UI layer, and shows every message under one caption. TrainerScoreStatics
 * keeps the three value labels that Create makes, so that Show and Clear can rewrite them later.
 * Create must run before either of them, because both dereference those pointers.
 */
#include "composer/voice/trainer_dialog_parts.h"

#include "platform/ui/button_keys.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace qor {

namespace {

// Passes the size explicitly, so the view need not end in a null character.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The one caption that ShowTrainerMessage puts on every trainer message box.
QString TrainerCaption() { return QStringLiteral("キルネ"); }

void ShowTrainerMessage(QWidget* dialog, std::string_view utf8) {
    platform::ui::messageBox(dialog, FromUtf8(utf8), TrainerCaption());
}

QPushButton* AddTrainerButton(QWidget* dialog, int id, const QString& text, QRect geometry) {
    auto* b = new QPushButton(text, dialog);
    platform::ui::setControlId(b, id);
    b->setGeometry(geometry);
    // With auto-default off, the button does not become the dialog's default when it takes focus,
    // and Return does not press it.
    b->setAutoDefault(false);
    platform::ui::takeReturn(b);
    return b;
}

QCheckBox* AddTrainerCheck(QWidget* dialog, int id, const QString& text, QRect geometry) {
    auto* c = new QCheckBox(text, dialog);
    platform::ui::setControlId(c, id);
    c->setGeometry(geometry);
    return c;
}

QLabel* AddTrainerStatic(QWidget* dialog, int id, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, dialog);
    // Id 0 leaves the label without a control id. Create uses this for the caption labels above
    // the values.
    if (id != 0) platform::ui::setControlId(l, id);
    l->setGeometry(geometry);
    return l;
}

void TrainerScoreStatics::Create(QWidget* dialog, int x, int y) {
    const struct {
        int id;
        const char* label;
        QLabel** value;
    } statics[] = {
        {530, "問題数", &questions_},
        {531, "正解数", &correct_},
        {532, "正解率", &rate_},
    };
    // Columns step 56 pixels with 52-pixel labels, which leaves a 4-pixel gap: from x = 10 they
    // start at 10, 66 and 122. Each value label sits 18 pixels below its caption.
    for (int i = 0; i < 3; ++i) {
        const int left = x + i * 56;
        AddTrainerStatic(dialog, 0, QString::fromUtf8(statics[i].label), QRect(left, y, 52, 16))
            ->setAlignment(Qt::AlignCenter);
        QLabel* value = AddTrainerStatic(dialog, statics[i].id, QString(), QRect(left, y + 18, 52, 20));
        value->setAlignment(Qt::AlignCenter);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        *statics[i].value = value;
    }
}

void TrainerScoreStatics::Show(int questions, int correct, std::string_view rate) {
    questions_->setText(QString::number(questions));
    correct_->setText(QString::number(correct));
    rate_->setText(FromUtf8(rate));
}

void TrainerScoreStatics::Clear() {
    questions_->clear();
    correct_->clear();
    rate_->clear();
}

}  // namespace qor
