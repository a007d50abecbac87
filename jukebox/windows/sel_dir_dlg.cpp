#include "jukebox/windows/sel_dir_dlg.h"

#include "jukebox/setup_rules.h"
#include "jukebox/windows/window_style.h"
#include "platform/text/cp932.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

namespace jukebox {

SelDirDlg::SelDirDlg(QWidget* parent) : QDialog(parent), current_(QDir::homePath()) {
    setObjectName(QStringLiteral("SelDirDlg"));
    setWindowTitle(QStringLiteral("フォルダの選択"));
    setModal(true);
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("SelDriveComboBox"));
    drives_->addItem(QStringLiteral("/"));
    drives_->setGeometry(8, 8, 284, 24);
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("SelDirectoryListBox"));
    tree_->setModel(model_);
    tree_->setRootIndex(model_->index(QStringLiteral("/")).parent());
    for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->header()->hide();
    tree_->setGeometry(8, 38, 284, 220);
    dirPanel_ = new QLabel(this);
    dirPanel_->setObjectName(QStringLiteral("DirPanel"));
    dirPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    dirPanel_->setGeometry(8, 264, 284, 22);
    QPushButton* ok = makeKey("OkBitBtn", QStringLiteral("OK"), this, 138, 294, 74, 26);
    QPushButton* cans = makeKey("CansBitBtn", QStringLiteral("CANS"), this, 218, 294, 74, 26);
    setFixedSize(300, 328);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        current_ = model_->filePath(index);
        dirPanel_->setText(current_);
    });
    // The tree is read in the background: rows come in above the start folder after goTo and
    // push it down out of view. Each folder read brings it back, until the user takes over.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { scrollToCurrent(); });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { scrollToCurrent(); });
    connect(tree_->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { followCurrent_ = false; });
    tree_->viewport()->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    connect(cans, &QPushButton::clicked, this, [this] { CansBitBtnClick(); });
}

bool SelDirDlg::goTo(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!QFileInfo(clean).isDir()) return false;
    const QModelIndex index = model_->index(clean);
    if (!index.isValid()) return false;
    tree_->setCurrentIndex(index);
    current_ = model_->filePath(index);
    dirPanel_->setText(current_);
    followCurrent_ = true;
    scrollToCurrent();
    return true;
}

void SelDirDlg::scrollToCurrent() {
    const QModelIndex index = tree_->currentIndex();
    if (followCurrent_ && index.isValid()) tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool SelDirDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == tree_->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel))
        followCurrent_ = false;
    return QDialog::eventFilter(watched, e);
}

void SelDirDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    scrollToCurrent();  // the tree has its size only now
}

std::string SelDirDlg::choose(std::string_view chosenFolder) {
    // Activation: a start folder that is not there leaves the chooser where it last stood.
    if (chosenFolder.empty() || !goTo(QString::fromStdString(platform::text::toUtf8(chosenFolder)))) goTo(current_);
    answer_.clear();
    exec();  // the close box answers empty, as CANS does
    return answer_;
}

void SelDirDlg::OkBitBtnClick() {
    answer_ = platform::text::toCp932(chooserAnswer(current_.toStdString()));
    accept();
}

void SelDirDlg::CansBitBtnClick() {
    answer_.clear();
    reject();
}

}  // namespace jukebox
