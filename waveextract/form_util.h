#pragma once
// The form routines applied to real windows: placing, keeping rectangles in the settings store,
// the confirmation box, etched lines and scroll views. Form values are twips, 15 to a pixel.

#include "waveextract/form_placement.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollBar;

namespace waveextract {

class SettingsStore;

inline constexpr int kTwipsPerPixel = 15;

namespace CommonUtil {

// The border style a form declares in its "BorderStyle" property (2, sizable, when none).
int borderStyleOf(const QWidget* form);
void setBorderStyle(QWidget* form, int style);

// The form's rectangle and its screen's size in twips.
FormRect formRectOf(const QWidget* form);
QSize screenTwipsOf(const QWidget* form);

void CenterForm(QWidget* form);
// A fixed tool window of the size its layout asks, not in the taskbar.
void FixedToolWindow(QWidget* form);
void PlaceSplash(const QWidget* main, QWidget* splash);
// Fits the rectangle to the screen, moves the form there and hands the values back.
void KeepOnScreen(QWidget* form, FormRect& rect, std::optional<QSize> screenTwips = std::nullopt);

// Mode 0 restores the form's rectangle (key: its object name) from section "rect", mode -1
// saves it unless the form is minimised or maximised; other modes do nothing.
void WindowRect(QWidget* form, int mode, SettingsStore& store, std::optional<QSize> screenTwips = std::nullopt);

// Saves the form's rectangle, has the recent-file list save itself and closes the help window.
void CloseMainForm(QWidget* form, SettingsStore& store, const std::function<void()>& saveRecent);

// Asks "ファイル内容の更新を無効にしますか?" when `changed`; true when the user answers No.
bool ConfirmDiscard(bool changed, QWidget* owner = nullptr);

// A top-level window of ours has exactly this object name.
bool IsFormLoaded(const QString& name);

// Lays out `view` (showing the larger `content`) with its two bars in the rectangle, in the
// parent's pixels, and fits the bars to what the view cannot show.
void LayoutScrollView(const QWidget* content, QWidget* view, QScrollBar* vertical, QScrollBar* horizontal,
                      int left, int top, int right, int bottom);

}  // namespace CommonUtil

// Two line controls drawn as an etched separator, across the widget's width; the widget is
// two pixels high.
class EtchedLine : public QWidget {
public:
    explicit EtchedLine(QWidget* parent = nullptr);
    CommonUtil::LineShape Line1;  // dark, twips
    CommonUtil::LineShape Line2;  // light, twips
    // Spans `width` pixels at the widget's top, as the forms' loads draw it.
    void draw(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace waveextract
