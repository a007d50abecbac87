/*
 * Lays out the ear-training dialog and forwards its clicks and posted WM_PLAYEND events to
 * trainer_, which calls back through the EarTrainerHost overrides to enable buttons and fill the
 * name and score statics. The check boxes are read only when a click arrives, so the trainer keeps
 * no copy of them. TrainerNameStatic keeps its last name and draws it on every paint. Both done
 * and the destructor call Close, so a note still playing stops however the dialog ends.
 */
#include "composer/voice/ear_training_dlg.h"

#include "composer/document/companion_midi.h"
#include "platform/events/events.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/font.h"

#include <QCheckBox>
#include <QPushButton>

namespace qor {

// A static that shows a note name drawn by hand: the letter in a cell of the font's average
// width + 3 pixels, centred, and a sharp one cell to the right raised half a line.
class TrainerNameStatic final : public platform::ui::CanvasWidget {
public:
    explicit TrainerNameStatic(QWidget* parent) : CanvasWidget(parent) {
        setBackground(platform::ui::colors::classic::buttonFace);
    }
    void SetName(const std::string& name) {
        // An empty name is ignored, so the static keeps showing the name it had.
        if (name.empty()) return;  // an empty text draws nothing
        name_ = name;
        invalidate();
        repaintNow();
    }
    const std::string& Name() const { return name_; }

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override {
        if (name_.empty()) return;
        platform::ui::Font font;
        font.height = 20;
        font.weight = 700;
        canvas.setFont(font);
        canvas.setTextColor(platform::ui::colors::black);
        canvas.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
        const platform::ui::TextMetrics m = canvas.textMetrics();
        // Example: an average width of 8 gives cells of 11, so "C#" in an 80-pixel static starts
        // at x (80 - 22) / 2 = 29 and its sharp at 40; with a line height of 20, lineAndHalf is
        // 30, top is (48 - 30) / 2 = 9, the letter goes at 19 and the sharp at 9, half a line
        // higher.
        const int cell = m.averageCharWidth + 3;
        const int lineAndHalf = m.height * 3 / 2;
        const int x = (width() - static_cast<int>(name_.size()) * cell) / 2;
        const int top = (height() - lineAndHalf) / 2;
        canvas.textOut(x, top + lineAndHalf / 3, name_.substr(0, 1));
        if (name_.size() > 1) canvas.textOut(x + cell, top, name_.substr(1, 1));
        canvas.setBackgroundMode(platform::ui::BackgroundMode::Opaque);
    }

private:
    std::string name_;
};

CEarTrainingDlg::CEarTrainingDlg(Player* player, TrainerSounds sounds, TrainerRandom random, QWidget* parent)
    : QDialog(parent),
      player_(player),
      poster_(platform::events::posterFor(this)),
      trainer_(*this, std::move(sounds), std::move(random)) {
    setObjectName(QStringLiteral("116"));
    setWindowTitle(QStringLiteral("ソヨギ-聴音"));
    setFixedSize(372, 236);

    const struct {
        int id;
        char letter;
    } letters[] = {{463, 'C'}, {464, 'D'}, {465, 'E'}, {519, 'F'}, {466, 'G'}, {467, 'A'}, {468, 'B'}};
    for (int i = 0; i < 7; ++i) {
        const char letter = letters[i].letter;
        auto* b = AddTrainerButton(this, letters[i].id, QString(QChar(letter)), QRect(12 + i * 36, 12, 32, 32));
        // The letter is captured by value for each button; sharp_ is read at click time, which
        // comes after the constructor has set it below.
        connect(b, &QPushButton::clicked, this, [this, letter] { trainer_.OnLetter(letter, sharp_->isChecked()); });
    }
    sharp_ = AddTrainerCheck(this, kSharpBox, QStringLiteral("#"), QRect(268, 18, 40, 20));
    // clicked fires only on user clicks, so setChecked calls do not reach OnSharp.
    connect(sharp_, &QCheckBox::clicked, this, [this](bool ticked) { trainer_.OnSharp(ticked); });

    answerName_ = new TrainerNameStatic(this);
    platform::ui::setControlId(answerName_, kAnswerStatic);
    answerName_->setGeometry(12, 56, 80, 48);
    judge_ = AddTrainerButton(this, kJudgeButton, QStringLiteral("決定"), QRect(100, 66, 70, 28));
    questionName_ = new TrainerNameStatic(this);
    platform::ui::setControlId(questionName_, kQuestionStatic);
    questionName_->setGeometry(180, 56, 80, 48);

    upper_ = AddTrainerCheck(this, kUpperOctaveBox, QStringLiteral("1ｵｸﾀｰﾌﾞ上"), QRect(12, 116, 110, 20));
    middle_ = AddTrainerCheck(this, kMiddleOctaveBox, QStringLiteral("Middle C"), QRect(12, 138, 110, 20));
    lower_ = AddTrainerCheck(this, kLowerOctaveBox, QStringLiteral("1ｵｸﾀｰﾌﾞ下"), QRect(12, 160, 110, 20));
    blackKeys_ = AddTrainerCheck(this, kBlackKeysBox, QStringLiteral("派生音"), QRect(12, 186, 110, 20));
    question_ = AddTrainerButton(this, kQuestionButton, QStringLiteral("出題"), QRect(130, 124, 70, 28));
    hint_ = AddTrainerButton(this, kHintButton, QStringLiteral("ヒント"), QRect(130, 160, 70, 28));
    score_.Create(this, 204, 116);
    ok_ = AddTrainerButton(this, 1, QStringLiteral("OK"), QRect(290, 196, 70, 28));
    ok_->setDefault(true);

    connect(judge_, &QPushButton::clicked, this, [this] { trainer_.OnJudge(); });
    // The octave and black-key boxes are read at the moment of the click.
    connect(question_, &QPushButton::clicked, this, [this] { trainer_.OnQuestion(CheckedOctaves(), blackKeys_->isChecked()); });
    connect(hint_, &QPushButton::clicked, this, [this] { trainer_.OnHint(); });
    connect(ok_, &QPushButton::clicked, this, &CEarTrainingDlg::accept);

    // The dialog's initialisation: empty statics, "Middle C" ticked.
    score_.Clear();
    middle_->setChecked(true);
    // With the trainer idle this leaves OK and 出題 enabled and ヒント and 決定 disabled.
    EnableButtons();
}

// Stops the note while the dialog's widgets and player are still there; trainer_ then closes again
// in its own destructor.
CEarTrainingDlg::~CEarTrainingDlg() { trainer_.Close(); }

EarOctaves CEarTrainingDlg::CheckedOctaves() const {
    return {.upper = upper_->isChecked(), .middle = middle_->isChecked(), .lower = lower_->isChecked()};
}

std::string CEarTrainingDlg::ShownName(int staticId) const {
    if (staticId == kAnswerStatic) return answerName_->Name();
    if (staticId == kQuestionStatic) return questionName_->Name();
    // Any other id gives an empty name.
    return {};
}

void CEarTrainingDlg::done(int result) {
    // OK, Escape and the close box: the note stops before the line it plays from goes.
    trainer_.Close();
    QDialog::done(result);
}

bool CEarTrainingDlg::event(QEvent* e) {
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    // The play's generation travels in wParam; OnPlayEnd drops ends of plays it no longer owns.
    if (m->number() == WM_PLAYEND) trainer_.OnPlayEnd(static_cast<std::uint32_t>(m->wParam()));
    // Every posted event is consumed here, including numbers other than WM_PLAYEND.
    return true;
}

// --- EarTrainerHost ----------------------------------------------------------------------------

void CEarTrainingDlg::ShowMessage(std::string_view utf8) { ShowTrainerMessage(this, utf8); }

void CEarTrainingDlg::EnableButtons() {
    // OK follows CanAsk too, so the dialog cannot be closed with OK while a note plays.
    ok_->setEnabled(trainer_.CanAsk());
    question_->setEnabled(trainer_.CanAsk());
    hint_->setEnabled(trainer_.CanJudge());
    judge_->setEnabled(trainer_.CanJudge());
}

void CEarTrainingDlg::ShowAnswerName(const std::string& name) { answerName_->SetName(name); }

void CEarTrainingDlg::ShowQuestionName(const std::string& name) { questionName_->SetName(name); }

void CEarTrainingDlg::ShowScore(int questions, int correct, std::string_view rate) {
    score_.Show(questions, correct, rate);
}

}  // namespace qor
