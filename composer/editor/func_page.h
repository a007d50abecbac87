#pragma once
// CFuncPage: the effect sheet's "関数" tab for volume, modulation and pitch bend. The user picks a
// curve family on the tool bar (751 "直線", 752 "放物線", 753 "exp", 754 "sin"), sets the start and
// end values with the left and right handles or the boxes and arrows, shapes exp and sin with the
// bottom and top handles, and picks the update interval. Every change rewrites the curve blocks
// of the sheet's buffer at once (a handle drag when it ends); the preview follows the handles.
//
// UI thread only. The buffer may be read by the same-value page's test play meanwhile: blocks are
// written through WriteCurveBlock (curve_block.h).

#include "composer/editor/curve_builders.h"
#include "composer/editor/drag_surface.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/property_sheet.h"

class QActionGroup;
class QComboBox;
class QFrame;
class QToolBar;

namespace platform::ui {
class Canvas;
class UpDownControl;
}  // namespace platform::ui

namespace qor {

class CCurveGraphWnd;
class CNumEdit;
class EffectSheetData;

class CFuncPage final : public platform::ui::PropertyPage {
public:
    explicit CFuncPage(EffectSheetData& data);
    ~CFuncPage() override;

    // For the sheet and tests.
    CurveArea GetCurveRect() const;
    const CurveShape& Shape() const { return shape_; }
    int DragMode() const { return dragMode_; }
    CCurveGraphWnd* Preview() const { return preview_; }
    QToolBar* ToolBar() const { return toolBar_; }
    // Where each handle's picture lies now, in page coordinates (tests press there).
    QRect HandleRect(int handle) const;  // 1 left, 2 right, 3 bottom, 4 top
    void ChooseCurve(int type);

protected:
    bool OnCreatePage() override;
    void OnInitDialog() override;
    void OnKillActive() override;
    bool event(QEvent* e) override;

private:
    friend class DragSurface<CFuncPage>;

    void paintSurface(platform::ui::Canvas& c);
    void drawHandles(platform::ui::Canvas& c) const;
    void redrawHandles();
    void syncPreview();
    void enableValueBoxes();
    void buildCurve();
    void pressed(QPoint p);
    void moved(QPoint p);
    void released();
    void boxChanged();
    void spinMoved(bool left);

    EffectSheetData& data_;
    int minimum_ = 0;
    int maximum_ = 127;
    CurveShape shape_;
    int dragMode_ = 0;
    platform::ui::Bitmap leftHandle_, rightHandle_, bottomHandle_, topHandle_;
    DragSurface<CFuncPage>* layer_ = nullptr;
    CCurveGraphWnd* preview_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QActionGroup* curves_ = nullptr;
    QFrame* area_ = nullptr;
    QComboBox* resolution_ = nullptr;
    CNumEdit* leftBox_ = nullptr;
    CNumEdit* rightBox_ = nullptr;
    platform::ui::UpDownControl* leftSpin_ = nullptr;
    platform::ui::UpDownControl* rightSpin_ = nullptr;
};

}  // namespace qor
