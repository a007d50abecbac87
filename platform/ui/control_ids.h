#pragma once
// Dialog controls keep their numeric control ids as object names, so that window code and
// tests find a control by the id the programs give it.
//
// Thread rules: UI thread only.

#include <QString>
#include <QWidget>

namespace platform::ui {

inline QString controlName(int id) { return QString::number(id); }

inline void setControlId(QWidget* control, int id) { control->setObjectName(controlName(id)); }

// The child of `dialog` with control id `id` (of type T), or nullptr.
template <typename T = QWidget>
T* findControl(const QWidget* dialog, int id) {
    return dialog->findChild<T*>(controlName(id));
}

}  // namespace platform::ui
