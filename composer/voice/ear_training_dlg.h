#pragma once
// CEarTrainingDlg: "ソヨギ-聴音", the ear trainer (dialog 116). "出題" (470) plays a note from the
// octaves ticked (505 "1ｵｸﾀｰﾌﾞ上", 506 "Middle C", 507 "1ｵｸﾀｰﾌﾞ下"), with the black keys when
// "派生音" (515) is ticked, and repeats it while it waits for its answer; "ヒント" (471) plays the
// C of its octave. The letter buttons (463 C, 464 D, 465 E, 519 F, 466 G, 467 A, 468 B) and the
// "#" box (516) choose the answer, shown in 514; "決定" (469) judges it, names the note asked in
// 520 and counts in 530, 531, 532. The names are drawn with the sharp raised half a line and
// stay through repaints. OK (1), Escape and the close box stop a note that still plays.
//
// The logic is EarTrainer; this dialog hands it the clicks and WM_PLAYEND. Modal; UI thread only.

#include "composer/voice/ear_trainer.h"
#include "composer/voice/trainer_dialog_parts.h"
#include "platform/events/poster.h"

#include <QDialog>

#include <map>
#include <string>

class QCheckBox;
class QPushButton;

namespace qor {

class TrainerNameStatic;

class CEarTrainingDlg final : public QDialog, public EarTrainerHost {
public:
    static constexpr int kSharpBox = 516;
    static constexpr int kAnswerStatic = 514;
    static constexpr int kJudgeButton = 469;
    static constexpr int kBlackKeysBox = 515;
    static constexpr int kQuestionButton = 470;
    static constexpr int kHintButton = 471;
    static constexpr int kUpperOctaveBox = 505;
    static constexpr int kMiddleOctaveBox = 506;
    static constexpr int kLowerOctaveBox = 507;
    static constexpr int kQuestionStatic = 520;

    // `player`: the main frame's (null: nothing plays).
    CEarTrainingDlg(Player* player, TrainerSounds sounds, TrainerRandom random, QWidget* parent = nullptr);
    ~CEarTrainingDlg() override;

    EarTrainer& Trainer() { return trainer_; }
    // The name a static shows now ("" before any).
    std::string ShownName(int staticId) const;

    // EarTrainerHost.
    platform::events::PosterPtr WindowPoster() override { return poster_; }
    Player* GetPlayer() override { return player_; }
    void ShowMessage(std::string_view utf8) override;
    void EnableButtons() override;
    void ShowAnswerName(const std::string& name) override;
    void ShowQuestionName(const std::string& name) override;
    void ShowScore(int questions, int correct, std::string_view rate) override;

protected:
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    EarOctaves CheckedOctaves() const;

    Player* player_;
    platform::events::PosterPtr poster_;
    EarTrainer trainer_;
    QPushButton* ok_ = nullptr;
    QPushButton* question_ = nullptr;
    QPushButton* hint_ = nullptr;
    QPushButton* judge_ = nullptr;
    QCheckBox* sharp_ = nullptr;
    QCheckBox* blackKeys_ = nullptr;
    QCheckBox* upper_ = nullptr;
    QCheckBox* middle_ = nullptr;
    QCheckBox* lower_ = nullptr;
    TrainerNameStatic* answerName_ = nullptr;
    TrainerNameStatic* questionName_ = nullptr;
    TrainerScoreStatics score_;
};

}  // namespace qor
