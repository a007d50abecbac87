#pragma once
// CEffectPaletteWnd: the effect palette, a floating window that shows for the line at the caret
// (or the humming tool's line) its instrument or drum set, its notes and its values. It only
// displays, never takes the activation, moves by its caption strip and hides by its close
// button. It keeps its own copy of the line, so the song part may go away meanwhile.
//
// UI thread only.

#include "composer/document/line_record.h"
#include "platform/ui/strip_palette.h"

#include <functional>
#include <optional>

class QListWidget;
class QLabel;

namespace platform::ui {
class Bitmap;
class CBitmapToolButton;
}  // namespace platform::ui

namespace qor {

inline constexpr int kEffectPaletteHelpId = 13;  // help context 0x20000 + 13
inline constexpr int kEffectValueBarId = 432;
inline constexpr int kEffectCloseCommand = 2;

// Bitmap 429: a black cross on light grey, 10 x 8.
platform::ui::Bitmap EffectCloseCross();

class CEffectPaletteWnd final : public platform::ui::StripPalette {
public:
    explicit CEffectPaletteWnd(QWidget* frame);

    // `line` null or `atEnd` set: the end of the song.
    void ShowLine(const SongSettings& settings, const LineRecord* line, int atEnd);
    // WM_TOOLBTN_CLICKED: command 2 hides the window.
    void OnToolButtonClicked(int command);

    void SetHelpContextId(int id) { helpId_ = id; }
    void SetHelpCall(std::function<void(int context)> call) { helpCall_ = std::move(call); }
    bool OnCommandHelp(int context);
    int OnHelpHitTest() const;

    platform::ui::CBitmapToolButton* CloseButton() const { return close_; }
    QWidget* ValueBar() const { return bar_; }

private:
    void buildValueBar();
    void showValues();

    SongSettings settings_{};
    std::optional<LineRecord> line_;  // nullopt: the end of the song
    platform::ui::CBitmapToolButton* close_ = nullptr;
    QWidget* bar_ = nullptr;
    QListWidget* notes_ = nullptr;
    QLabel* labels_[11] = {};
    int helpId_ = 0;
    std::function<void(int)> helpCall_;
};

}  // namespace qor
