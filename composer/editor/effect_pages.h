#pragma once
// The effect sheet's same-value page "同一値" (CSetAllPg: one value for every line, with a slider,
// a spin control, a numeric box and a test play) and per-line page "個別" (CConstPage: the value
// graph with a box and a spin control for the current line), and the numeric box CNumEdit that
// every editor uses.
//
// The pages edit the sheet's buffer in place. While the same-value page plays, the player reads
// that buffer on its timer thread; every write goes through SetLineValue / ApplyValue, single
// relaxed atomic stores (effect_kind.h).
//
// UI thread only.

#include "composer/document/line_record.h"
#include "composer/editor/effect_kind.h"
#include "platform/ui/property_sheet.h"

#include <QLineEdit>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

namespace platform::ui {
class TrackBar;
class UpDownControl;
}  // namespace platform::ui

namespace qor {

class CLineValueGraph;
class EffectSheetData;
class FrameServices;

// Takes whole numbers within a range: repairs what is typed after every key release and sends
// WM_NUMEDIT_CHANGE (wParam = its control id) to its parent when the text holds a number to
// apply (num_edit_text.h). A value below the minimum is raised when the box loses the focus or
// on Commit (the sheet's OK). Leaving reports only text typed since the last report: what the
// page wrote with SetNumber, or a number already reported, is not applied a second time.
class CNumEdit final : public QLineEdit {
public:
    explicit CNumEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    void SetRange(int controlId, int minimum, int maximum);
    // The number in the box, as the parents read it; nullopt when it holds none.
    std::optional<int> Number() const;
    void SetNumber(int value) { setText(QString::number(value)); }
    void Commit();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void check(int moment);

    int maximum_ = 0;
    int minimum_ = 0;
    int id_ = 0;
};

class CSetAllPg final : public platform::ui::PropertyPage {
public:
    CSetAllPg(EffectSheetData& data, FrameServices& frame);
    ~CSetAllPg() override;

    // Writes the box's value into every note and rest line and into the settings copy.
    void ApplyValue();
    int GetDefaultValue() const;
    const SongSettings& Settings() const { return settings_; }
    bool IsPlaying() const { return playState_ == 3; }

protected:
    bool OnCreatePage() override;
    void OnInitDialog() override;
    void OnKillActive() override;
    void OnDestroyPage() override;
    bool event(QEvent* e) override;

private:
    void sliderMoved();
    void spinMoved();
    void boxChanged();
    void play();
    void stop();
    void played();
    void stopIfPlaying();

    EffectSheetData& data_;
    FrameServices& frame_;
    SongSettings settings_;
    int minimum_ = 0;
    int maximum_ = 127;
    int playState_ = 0;  // 0 idle, 3 playing
    std::uint32_t generation_ = 0;
    CNumEdit* box_ = nullptr;
    platform::ui::UpDownControl* spin_ = nullptr;
    platform::ui::TrackBar* slider_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
};

class CConstPage final : public platform::ui::PropertyPage {
public:
    explicit CConstPage(EffectSheetData& data);
    ~CConstPage() override;

    CLineValueGraph* Graph() const { return graph_; }

protected:
    bool OnCreatePage() override;
    void OnInitDialog() override;
    void OnKillActive() override;
    void OnSetActive() override;
    bool event(QEvent* e) override;

private:
    void selected();
    void dragged();
    void boxChanged();
    void spinMoved();
    void showBox(int value, bool valueLine);

    EffectSheetData& data_;
    CLineValueGraph* graph_ = nullptr;
    QLabel* position_ = nullptr;
    QWidget* frame_ = nullptr;
    CNumEdit* box_ = nullptr;
    platform::ui::UpDownControl* spin_ = nullptr;
};

}  // namespace qor
