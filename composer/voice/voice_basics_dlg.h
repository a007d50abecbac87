#pragma once
// CVoiceBasicsDlg: "ソヨギ-発声基礎", the vocal basics trainer (dialog 121). "出題" (470) asks a
// note of the singer's range, plays it, records 2.5 s of singing and judges it; the staff strip
// (316) shows the question and the sung note, the statics 530, 531, 532 the score. The range
// keyboard (515) sets the low or high end with its two selector buttons and the keys, and marks
// both ends and the singer's own C (static 514 shows it as a number); "Adjust" (362) and
// "ドの検出" (513) open the voice dialogs through their hooks (greyed without one). OK (1)
// stores the Do and the range; Escape and the close box store nothing and first stop the note
// and the recording.
//
// The logic is VoiceBasicsTrainer; this dialog hands it the messages and draws what it asks.
// Modal; UI thread only.

#include "composer/voice/trainer_dialog_parts.h"
#include "composer/voice/voice_basics_trainer.h"
#include "composer/voice/voice_tool_dialogs.h"
#include "platform/events/poster.h"

#include <QDialog>

#include <filesystem>

class QLabel;
class QPushButton;

namespace platform::ui {
class Canvas;
class CanvasWidget;
}  // namespace platform::ui

namespace qor {

class CStripIndicatorWnd;

class CVoiceBasicsDlg final : public QDialog, public VoiceBasicsHost {
public:
    static constexpr int kQuestionButton = 470;
    static constexpr int kStaffFrame = 316;
    static constexpr int kAdjustButton = 362;
    static constexpr int kRangeFrame = 515;
    static constexpr int kDetectDoButton = 513;
    static constexpr int kDoStatic = 514;
    static constexpr int kStripHeight = 139;

    // `player`: the main frame's (null: nothing plays); `profile`: qor.ini.
    CVoiceBasicsDlg(Player* player, std::filesystem::path profile, TrainerSounds sounds, VoiceToolDialogs dialogs,
                    TrainerRandom random, QWidget* parent = nullptr);
    ~CVoiceBasicsDlg() override;

    // The engine's 3-second buffer and the count-down popup; the frame shows "メモリ不足で起動で
    // きません。" instead of the dialog without them.
    bool IsReady() const;

    VoiceBasicsTrainer& Trainer() { return trainer_; }
    CStripIndicatorWnd* Indicator() const { return indicator_; }
    platform::ui::CanvasWidget& StaffStrip() const;
    platform::ui::CanvasWidget& RangeKeyboard() const;

    void DrawScoreStrip(platform::ui::Canvas& canvas);
    void DrawRangeKeyboard(platform::ui::Canvas& canvas);
    void DrawRangeSelector(platform::ui::Canvas& canvas);
    void DrawRangeMarks(platform::ui::Canvas& canvas);

    // VoiceBasicsHost.
    platform::events::PosterPtr WindowPoster() override { return poster_; }
    Player* GetPlayer() override { return player_; }
    void ShowMessage(std::string_view utf8) override;
    void EnableControls() override;
    void DrawScoreStrip() override;
    void DrawRange() override;
    void ShowScore(int questions, int correct, std::string_view rate) override;
    void ShowIndicator() override;
    void HideIndicator() override;
    void UpdateNow() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    void accept() override;

protected:
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    friend class BasicsRangeKeyboard;
    void OnAdjust();
    void OnDetectDo();
    void ShowDo();

    Player* player_;
    std::filesystem::path profile_;
    VoiceToolDialogs dialogs_;
    platform::events::PosterPtr poster_;
    VoiceBasicsTrainer trainer_;
    platform::ui::CanvasWidget* strip_ = nullptr;
    platform::ui::CanvasWidget* range_ = nullptr;
    CStripIndicatorWnd* indicator_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* question_ = nullptr;
    QPushButton* adjust_ = nullptr;
    QPushButton* detectDo_ = nullptr;
    QLabel* doStatic_ = nullptr;
    TrainerScoreStatics score_;
    bool waitCursor_ = false;
};

}  // namespace qor
