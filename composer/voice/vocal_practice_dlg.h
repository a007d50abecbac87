#pragma once
// CVoicePracticeDlg: the vocal practice trainer, "ソヨギ-発声実践" (dialog 122). The recorded
// wave at the top, the melody and the transcription as two staff strips that scroll together
// (scroll bar 535), a smiling face under every line sung right; Rec (363), Stop (533), Play
// (311), Adjust (362), the transposition (radios 420 by octaves with scroll bar 544, 537 to
// the Do in edit 419, measured by 421 "ドの検出"), the speed (scroll bar 540), and the score
// (statics 530 takes, 531 right, 532 rate). Control ids are the widgets' object names.
//
// The logic lives in VocalPractice; this dialog hands it the device messages, WM_PLAYEND and
// the count-down timer and draws what it asks. Cancel (Escape, the close box) first stops
// whatever runs. A button whose VoiceToolDialogs hook is empty stays disabled.
//
// Run it only when IsPracticeReady(). UI thread only.

#include "composer/voice/trainer_score.h"
#include "composer/voice/vocal_practice.h"
#include "composer/voice/voice_tool_dialogs.h"
#include "platform/ui/bitmap.h"

#include <QDialog>

#include <filesystem>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace platform::ui {
class Canvas;
}  // namespace platform::ui

namespace qor {

class CStripIndicatorWnd;
class FrameServices;
class PracticeArea;
class VoiceToolChrome;

// The smiling face under a line sung right (picture 1360): the face in the left half, its mask
// in the right half, 60 x 25.
platform::ui::Bitmap PracticeFacePicture();

class CVoicePracticeDlg final : public QDialog, public PracticeHost {
public:
    static constexpr int kStripHeight = 139;

    // Takes the melody from the frame's line clipboard and plays through its player.
    CVoicePracticeDlg(FrameServices& frame, std::filesystem::path profile, VoiceToolDialogs dialogs, TrainerSounds sounds,
                      QWidget* parent = nullptr);
    ~CVoicePracticeDlg() override;

    bool IsPracticeReady() const;

    // OK: offers to save a changed Do first.
    void accept() override;
    // Cancel: stops everything first.
    void reject() override;

    // Where the wave, the melody and the transcription are drawn, in the area's coordinates.
    platform::ui::Rect WaveRect() const;
    platform::ui::Rect SongStrip() const;
    platform::ui::Rect ResultStrip() const;
    QWidget& Area() const;
    VocalPractice& Practice() { return *practice_; }
    CStripIndicatorWnd* Indicator() const;

    // PracticeHost.
    platform::events::PosterPtr WindowPoster() override { return poster_; }
    Player* GetPlayer() override;
    void ShowMessage(std::string_view utf8) override;
    void StartTimer(int id, int ms) override;
    void KillTimer(int id) override;
    void ShowIndicator(int picture) override;
    void SetIndicatorPicture(int picture) override;
    void HideIndicator() override;
    PracticeChoice Choice() const override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void EnableControls() override;
    void DrawWaveNow() override;
    void DrawStripsNow() override;
    void ShowScore() override;

protected:
    bool event(QEvent* event) override;

private:
    friend class PracticeArea;
    void paintArea(platform::ui::Canvas& canvas);
    void drawWave(platform::ui::Canvas& canvas);
    void drawStrips(platform::ui::Canvas& canvas);
    void drawMarks(platform::ui::Canvas& canvas);
    int rowX(const platform::ui::Rect& strip) const;
    void detectDo();
    void adjust();

    FrameServices& frame_;
    std::filesystem::path profile_;
    VoiceToolDialogs dialogs_;
    std::unique_ptr<VocalPractice> practice_;
    platform::events::PosterPtr poster_;
    PracticeArea* area_ = nullptr;
    std::unique_ptr<VoiceToolChrome> chrome_;  // the count-down timer and popup, the wait cursor
    QPushButton* ok_ = nullptr;
    QPushButton* rec_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* adjust_ = nullptr;
    QPushButton* detect_ = nullptr;
    QLabel* takes_ = nullptr;
    QLabel* correct_ = nullptr;
    QLabel* rate_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QRadioButton* byOctaves_ = nullptr;
    QRadioButton* toDo_ = nullptr;
    QScrollBar* speed_ = nullptr;
    QLabel* speedText_ = nullptr;
    QScrollBar* octaves_ = nullptr;
    QLabel* octaveText_ = nullptr;
    QLineEdit* userDo_ = nullptr;
};

}  // namespace qor
