#pragma once
// Real message boxes for the browser's logic, with the program's name as caption.

#include "wavebrowser/message_boxes.h"

class QWidget;

namespace pelnix {

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void show(MessageIcon icon, const std::string& text) override;
    bool askYesNo(MessageIcon icon, const std::string& text) override;

private:
    QWidget* parent_;
};

}  // namespace pelnix
