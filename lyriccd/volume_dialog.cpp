/*
 * Builds a fixed-size device dialog that lists the given lines with the `selected` row current. OK
 * and a double-click on a line accept it, Cancel rejects it, and chosen then reports the current
 * row.
 */
#include "lyriccd/volume_dialog.h"

#include "platform/ui/button_keys.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zelcdn {

VolumeDialog::VolumeDialog(const std::vector<std::string>& lines, int selected, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DIA_VOLUME"));
    setWindowTitle(QStringLiteral("ﾎﾞﾘｭｰﾑ選択"));
    setFixedSize(300, 200);
    auto* prompt = new QLabel(QStringLiteral("使用するﾎﾞﾘｭｰﾑを選んで下さい"), this);
    prompt->setGeometry(12, 8, 276, 18);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("201"));
    list_->setGeometry(12, 30, 276, 122);
    for (const auto& line : lines) list_->addItem(QString::fromUtf8(line));
    list_->setCurrentRow(selected);
    // Held, Return presses a key once, as Space does.
    auto* ok = platform::ui::returnButton(new QPushButton(QStringLiteral("OK"), this));
    ok->setObjectName(QStringLiteral("202"));
    ok->setGeometry(60, 162, 80, 26);
    ok->setDefault(true);
    auto* cancel = platform::ui::returnButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this));
    cancel->setObjectName(QStringLiteral("203"));
    cancel->setGeometry(160, 162, 80, 26);
    // Double-clicking a line accepts the dialog as OK does, with that line current.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// The current row counted from 0, or -1 when QListWidget has no current row.
int VolumeDialog::chosen() const { return list_->currentRow(); }

}  // namespace zelcdn
