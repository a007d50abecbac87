#pragma once
// The voice tools' two modal dialogs over the logic of voice_dialog_logic.h:
//
// - CDoDetectDlg (377, "キルネ－ ド の検出"): the singer sings one second (Rec, 539) or clicks a
//   key of the drawn keyboard; the note is shown (365 frequency, 422 note) and played. OK keeps
//   a note of 24..95 for the caller (ChosenNote); the dialog itself stores nothing.
// - CVoiceRecogDlg (124, "キルネ-音声認識の設定"): the seven analysis values on scroll bars, the
//   note range on the floating key-range picker (CKeyRangeWnd), a one-second test recording
//   analysed with the values being edited, the defaults (662); OK (556) stores the nine values
//   in "Voice Detect Parameters" of the settings file.
//
// Both refuse to end (OK, Cancel, the close box, Escape) while they record or play. Control ids
// are the widgets' object names.
//
// MakeVoiceToolDialogs gives the main frame (commands 700 and 701) and the trainers the same
// dialogs: each first checks its sound buffer ("メモリ不足で起動できません。").
//
// UI thread only.

#include "composer/voice/voice_dialog_logic.h"
#include "composer/voice/voice_recog_logic.h"
#include "composer/voice/voice_tool_dialogs.h"
#include "platform/ui/strip_palette.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollBar;

namespace qor {

class VoiceWaveView;

// What the dialogs need from the program.
struct VoiceDialogServices {
    std::function<Player*()> player;  // the main frame's player; null plays nothing
    std::filesystem::path profile;    // qor.ini: "WAV Config", "Voice Detect Parameters", "User Data"
};

VoiceToolDialogs MakeVoiceToolDialogs(VoiceDialogServices services);

// What both dialogs share: their bench, the window messages' poster, the frame's player, the
// message boxes, and OK, Cancel and Rec enabled only while idle.
class CVoiceDialogBase : public QDialog, public VoiceDialogHost {
public:
    bool IsBufferReady() const { return bench_->IsBufferReady(); }
    VoiceTestBench& Bench() { return *bench_; }

    // The close box and Escape: Cancel, only while idle.
    void reject() override;

    // VoiceDialogHost.
    platform::events::PosterPtr WindowPoster() override { return poster_; }
    Player* GetPlayer() override;
    void ShowMessage(std::string_view utf8) override;

protected:
    CVoiceDialogBase(QWidget* parent, VoiceDialogServices services, int id, const QString& title);
    ~CVoiceDialogBase() override;

    // OK, Cancel and Rec: enabled in state 0 only.
    void enableButtons();

    VoiceDialogServices services_;
    platform::events::PosterPtr poster_;
    std::unique_ptr<VoiceTestBench> bench_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* rec_ = nullptr;
};

class CDoDetectDlg final : public CVoiceDialogBase {
public:
    CDoDetectDlg(QWidget* parent, VoiceDialogServices services);

    int ChosenNote() const { return note_; }

    void accept() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void keyClicked(int x, int y);
    void showValues();

    int note_ = 0;
    QLabel* frequency_ = nullptr;
    QLabel* noteText_ = nullptr;
    VoiceWaveView* wave_ = nullptr;
};

// The floating keyboard of the settings dialog: an 8-pixel drag bar over the keyboard, the two
// selector buttons (lowest, highest) in its top rows, the range markers under their keys and
// the measured note's dot. A key click moves the selected marker and posts
// WM_KEYRANGE_CHANGED (which marker, PackKeyRange(lowest, highest)) to the dialog. It never
// takes the activation; the picker itself does not keep lowest <= highest.
class CKeyRangeWnd final : public platform::ui::StripPalette {
public:
    // A thin border around the client area (336 x 60), whose coordinates the picker's geometry
    // (PickerHitAt and the picture places) uses.
    static constexpr int kBorder = 1;

    explicit CKeyRangeWnd(QDialog* parent);

    // Both only store; the caller repaints.
    void SetRange(int lowest, int highest);
    void SetMeasuredNote(int note);
    void RedrawAll() { update(); }

    int Selected() const { return selected_; }
    int Lowest() const { return lowest_; }
    int Highest() const { return highest_; }
    int MeasuredNote() const { return measured_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDialog* parent_;
    int selected_ = kPickerLowest;
    int measured_ = 0;
    int lowest_ = 24;
    int highest_ = 95;
};

class CVoiceRecogDlg final : public CVoiceDialogBase {
public:
    CVoiceRecogDlg(QWidget* parent, VoiceDialogServices services);

    const VoiceParams& Params() const { return session_->Params(); }
    CKeyRangeWnd* Picker() const { return picker_; }

    void accept() override;  // OK (556)

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QScrollBar* makeBar(int id);
    void scrolled(QScrollBar* bar, int code);
    void keyRangeChanged(int which, std::uint32_t packed);
    void recorded();
    void cancel();
    void setDefaults();
    void showParams();
    void setText(int id, const QString& text);

    std::unique_ptr<voice_recog::VoiceRecogSession> session_;
    int measuredNote_ = 0;
    bool pickerPlaced_ = false;
    QWidget* pickerPlace_ = nullptr;  // the empty place the picker opens over
    CKeyRangeWnd* picker_ = nullptr;
    VoiceWaveView* wave_ = nullptr;
};

}  // namespace qor
