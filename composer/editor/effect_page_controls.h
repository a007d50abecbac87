#pragma once
// Controls of the effect sheet's pages, placed in dialog units: labels, a numeric box with its
// spin arrows beside it, and the pages' own size. Shared by the pages of effect_pages.cpp and
// func_page.cpp.
//
// UI thread only.

#include "composer/editor/effect_pages.h"
#include "platform/events/events.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog_units.h"

#include <QApplication>
#include <QLabel>

namespace qor::page_controls {

// The numeric box and its spin arrows keep these ids in every dialog of the editors.
inline constexpr int kIdValueBox = 440;
inline constexpr int kIdSpin = 504;

template <typename W>
W* withId(int id, W* w) {
    if (id >= 0) platform::ui::setControlId(w, id);
    return w;
}

inline QLabel* label(QWidget* page, const QString& text, int x, int y, int w, int h, int id = -1) {
    auto* l = withId(id, new QLabel(text, page));
    platform::ui::placeControl(l, x, y, w, h);
    return l;
}

// A box at x, y, w, h units whose right 9 units hold its arrows.
inline CNumEdit* valueBox(QWidget* page, int id, int x, int y, int w, int h) {
    auto* box = withId(id, new CNumEdit(page));
    platform::ui::placeControl(box, x, y, w - 9, h);
    return box;
}

inline platform::ui::UpDownControl* spinBeside(QWidget* page, int id, CNumEdit* box, int x, int y, int w, int h) {
    auto* spin = withId(id, new platform::ui::UpDownControl(page));
    platform::ui::placeControl(spin, x + w - 9, y, 9, h);
    spin->setBuddy(box);
    return spin;
}

// A dialog or page taking the keyboard focus, as a dialog does: the control inside it that has
// the focus keeps it (the slider just stepped); from outside, the focus goes back to the control
// inside that had it last, or to the dialog.
inline void takeFocus(QWidget* dialog) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && dialog->isAncestorOf(focus)) return;
    QWidget* last = dialog->focusWidget();
    (last && dialog->isAncestorOf(last) ? last : dialog)->setFocus();
}

// The number of a private message, or 0 for other events.
inline int messageOf(QEvent* e) {
    if (e->type() != platform::events::PostedEvent::eventType()) return 0;
    return static_cast<platform::events::PostedEvent*>(e)->number();
}

// The pages are dialogs of 234 x 167 units.
inline void pageSize(QWidget* page) {
    const platform::ui::DialogUnits& u = platform::ui::dialogUnits();
    page->setMinimumSize(u.x(234), u.y(167));
}

}  // namespace qor::page_controls
