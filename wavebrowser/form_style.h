#pragma once
// The forms' look: grey faces, 3-D panels and command buttons.

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace pelnix {

inline constexpr QRgb kGreyFace = 0xC0C0C0;

inline void setGreyFace(QWidget* form) {
    QPalette p = form->palette();
    p.setColor(QPalette::Window, QColor(kGreyFace));
    p.setColor(QPalette::Button, QColor(kGreyFace));
    form->setPalette(p);
    form->setAutoFillBackground(true);
}

// A 3-D panel: a label with a bevelled frame, text centred.
inline QLabel* makePanel(QWidget* parent, const char* objectName, const QString& text, QFrame::Shadow bevel) {
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(QString::fromLatin1(objectName));
    panel->setFrameStyle(QFrame::Panel | bevel);
    panel->setLineWidth(2);
    panel->setAlignment(Qt::AlignCenter);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

// Button captions show '&' as itself; only the forms' own captions carry access keys.
inline QString literalCaption(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

}  // namespace pelnix
