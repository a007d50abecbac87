#pragma once
// The instrument dialogs of the score view's instrument command: CMelodyInstDlg ("メロディー楽器
// の選択", dialog 102) picks a General MIDI program or a GS tone by family; CRhythmInstDlg ("リズム
// 楽器の選択", 117) picks a drum kit and the drum notes that new lines carry. Both edit a copy of
// the song's settings, which the caller takes after OK, and play a test phrase through the main
// frame's player; while it plays, OK, Cancel and the test button are disabled and the dialog does
// not close.
//
// Controls keep their ids as object names; layouts are in dialog units. UI thread only.

#include "composer/document/line_record.h"
#include "composer/editor/instrument_choice.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qor {

class FrameServices;

inline constexpr std::string_view kMessageNoDrumChosen = "楽器が選択されていません。";
inline constexpr std::string_view kMessageChangesLost = "変更結果が失われます。\nよろしいですか？";

// What both dialogs share: the settings copy, the test buffer and its play.
class InstrumentDialog : public QDialog {
public:
    static constexpr int kIdPlay = 441;
    static constexpr int kPlaying = 3;

    ~InstrumentDialog() override;
    const SongSettings& Settings() const { return settings_; }
    bool IsPlaying() const { return state_ == kPlaying; }
    // False when the test buffer could not be made: the test phrase does not play.
    bool IsReady() const { return buffer_ != nullptr; }

protected:
    InstrumentDialog(FrameServices& frame, const SongSettings& settings, QWidget* parent);
    // OK, Cancel and the test button, at their places in dialog units.
    void addButtons(QRect ok, QRect cancel, QRect play, const QString& playText);
    // Plays the buffer's 8 lines (slot 9 without bank select for a rhythm song, else slot 0).
    void playBuffer();
    bool event(QEvent* e) override;
    void done(int result) override;

    FrameServices& frame_;
    SongSettings settings_;
    std::unique_ptr<TestPhrase> buffer_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* play_ = nullptr;

private:
    void stopPlay();
    void enableButtons();

    int state_ = 0;
    std::uint32_t generation_ = 0;
};

class CMelodyInstDlg final : public InstrumentDialog {
public:
    static constexpr int kIdFirstFamily = 201;
    static constexpr int kIdList = 319;
    static constexpr int kIdName = 320;

    CMelodyInstDlg(FrameServices& frame, const SongSettings& settings, QWidget* parent = nullptr);
    int Family() const { return family_; }

private:
    void fillList(int family);
    void choose(int entry);
    void play();

    int family_ = 0;
    bool filling_ = false;
    QListWidget* list_ = nullptr;
    QLabel* name_ = nullptr;
};

class CRhythmInstDlg final : public InstrumentDialog {
public:
    static constexpr int kIdKitOnly = 452;

    CRhythmInstDlg(FrameServices& frame, const NoteSet& notes, const SongSettings& settings, QWidget* parent = nullptr);
    const NoteSet& Notes() const { return notes_; }
    bool KitOnly() const { return kitOnly_; }
    int Kit() const { return kit_; }

    void accept() override;
    void reject() override;

private:
    void kitChanged();
    NoteSet checkedNotes() const;
    void test();

    NoteSet notes_;
    bool kitOnly_ = false;
    int kit_ = 0;
    std::array<QCheckBox*, 62> boxes_{};  // notes 27..88
    std::array<QRadioButton*, 10> kits_{};
    QCheckBox* kitOnlyBox_ = nullptr;
};

}  // namespace qor
