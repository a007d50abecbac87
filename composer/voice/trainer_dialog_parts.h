#pragma once
// What the singing trainers' dialogs share: their controls placed in dialog pixels with the
// control ids as object names, the score statics 530, 531, 532 with their labels, and their
// messages.
//
// UI thread only.

#include <QRect>
#include <QString>

#include <string_view>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace qor {

// The composer's message caption.
QString TrainerCaption();
void ShowTrainerMessage(QWidget* dialog, std::string_view utf8);

QPushButton* AddTrainerButton(QWidget* dialog, int id, const QString& text, QRect geometry);
QCheckBox* AddTrainerCheck(QWidget* dialog, int id, const QString& text, QRect geometry);
QLabel* AddTrainerStatic(QWidget* dialog, int id, const QString& text, QRect geometry);

// "問題数", "正解数", "正解率" over the statics 530, 531, 532, side by side from (x, y).
class TrainerScoreStatics {
public:
    void Create(QWidget* dialog, int x, int y);
    void Show(int questions, int correct, std::string_view rate);
    void Clear();

private:
    QLabel* questions_ = nullptr;
    QLabel* correct_ = nullptr;
    QLabel* rate_ = nullptr;
};

}  // namespace qor
