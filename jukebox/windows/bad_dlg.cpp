/*
 * Shows a caption and a list of text lines in its own top-level window, which can be shown again
 * with new lines; the list is placed by hand on every resize.
 */
#include "jukebox/windows/bad_dlg.h"

#include <QListWidget>

namespace jukebox {

namespace {
constexpr int kBadMargin = 10;
}

BadDlg::BadDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("BadDlg"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("BadListBox"));
    resize(420, 240);
}

void BadDlg::showLines(const QString& caption, const std::vector<std::string>& lines) {
    setWindowTitle(caption);
    list_->clear();
    for (const std::string& line : lines) list_->addItem(QString::fromStdString(line));
    show();
    raise();
}

void BadDlg::setListFont(const QFont& font) { list_->setFont(font); }

void BadDlg::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The list is placed again on each resize, so a 420 x 240 window gives it a 400 x 220
    // rectangle at (10, 10).
    list_->setGeometry(rect().adjusted(kBadMargin, kBadMargin, -kBadMargin, -kBadMargin));
}

}  // namespace jukebox
