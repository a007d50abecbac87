#include "jukebox/windows/sel_dir_dlg.h"

#include "jukebox/file_names.h"
#include "jukebox/folder_listing.h"
#include "jukebox/setup_rules.h"
#include "jukebox/windows/window_style.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/qt_bridge.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace jukebox {

namespace fs = std::filesystem;

namespace {

constexpr int kPathRole = Qt::UserRole;        // the folder's path, bytes as the file system has them
constexpr int kFilledRole = Qt::UserRole + 1;  // its folders have been read

std::string pathOf(const QTreeWidgetItem* item) { return item->data(0, kPathRole).toByteArray().toStdString(); }

std::string childPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder tree. Its column is as wide as its widest name stands indented, so that a deep
// folder has a place on screen (squeezed into the view's width, it had none, and the keys lost
// it), and scrolling to a folder brings its name into view across as well as down.
class FolderTree final : public QTreeWidget {
public:
    explicit FolderTree(QWidget* parent) : QTreeWidget(parent) {
        setColumnCount(1);
        header()->hide();
        header()->setStretchLastSection(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Widened as folders come, each measured once: Qt's fit to contents measures a
        // thousand rows again at every step through a folder of thousands.
        connect(model(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& folder, int first, int last) { widen(folder, first, last); });
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // Left closes an open folder however far the tree stands scrolled across, where Qt
        // closes it only when scrolled fully left and else walks to the parent.
        if (action == MoveLeft) {
            const QModelIndex at = currentIndex();
            if (at.isValid() && isExpanded(at)) {
                collapse(at);
                return at;
            }
        }
        return QTreeWidget::moveCursor(action, modifiers);
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        // Qt scrolls across to the column, wider than the view here: across, the folder's name
        // and its branch mark are brought into view instead, as little as it takes.
        QScrollBar* across = horizontalScrollBar();
        const int stood = across->value();
        QTreeWidget::scrollTo(index, hint);
        if (!index.isValid()) return;
        updateGeometries();  // the scroll range, should the column have widened just now
        across->setValue(stood);
        const QRect row = visualRect(index);
        const int from = row.left() - indentation();
        const int to = row.left() + sizeHintForIndex(index).width();
        const int width = viewport()->width();
        int by = 0;
        if (from < 0) by = from;
        else if (to > width) by = std::min(from, to - width);
        across->setValue(stood + by);
    }

private:
    void widen(const QModelIndex& parent, int first, int last) {
        int steps = 1;  // the top folder has its branch mark too
        for (QModelIndex up = parent; up.isValid(); up = up.parent()) ++steps;
        const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        const QFontMetrics metrics = fontMetrics();
        int widest = columnWidth(0);
        for (int row = first; row <= last; ++row) {
            const QString name = model()->index(row, 0, parent).data().toString();
            widest = std::max(widest, steps * indentation() + metrics.horizontalAdvance(name) + margins);
        }
        if (widest > columnWidth(0)) setColumnWidth(0, widest);
    }
};

// The room for text inside a framed label, as QLabel leaves it: half an 'x' in from the frame.
QRect textRoom(const QLabel& label) {
    const int indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return label.contentsRect().adjusted(indent, 0, -indent, 0);
}

// A path as the panel shows it: one too long for it shortened at its start ("…/d14/d15"), so
// that the folder the chooser stands at stays in sight.
QString pathAsShown(const QLabel& panel) {
    return panel.fontMetrics().elidedText(panel.text(), Qt::ElideLeft, textRoom(panel).width());
}

// DirPanel: its text is the whole path; it paints pathAsShown.
class FolderPanel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);  // the frame
        QPainter painter(this);
        style()->drawItemText(&painter, textRoom(*this), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), pathAsShown(*this), foregroundRole());
    }
};

QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const std::string& path, const std::string& name) {
    auto* item = new QTreeWidgetItem(parent, {QString::fromStdString(platform::text::nameForDisplay(name))});
    item->setData(0, kPathRole, QByteArray::fromStdString(path));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

}  // namespace

// The home folder by its bytes: Qt's text of it cannot carry a name in CP932.
SelDirDlg::SelDirDlg(QWidget* parent) : QDialog(parent), current_(platform::files::homeFolder().native()) {
    setObjectName(QStringLiteral("SelDirDlg"));
    setWindowTitle(QStringLiteral("フォルダの選択"));
    setModal(true);
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("SelDriveComboBox"));
    drives_->addItem(QStringLiteral("/"));
    drives_->setGeometry(8, 8, 284, 24);
    tree_ = new FolderTree(this);
    tree_->setObjectName(QStringLiteral("SelDirectoryListBox"));
    tree_->setGeometry(8, 38, 284, 220);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("/")});
    root->setData(0, kPathRole, QByteArray("/"));
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    dirPanel_ = new FolderPanel(this);
    dirPanel_->setObjectName(QStringLiteral("DirPanel"));
    dirPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    dirPanel_->setGeometry(8, 264, 284, 22);
    ok_ = makeKey("OkBitBtn", QStringLiteral("OK"), this, 138, 294, 74, 26);
    QPushButton* cans = makeKey("CansBitBtn", QStringLiteral("CANS"), this, 218, 294, 74, 26);
    setFixedSize(300, 328);

    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { fill(item); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) setCurrent(item);
    });
    connect(ok_, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    connect(cans, &QPushButton::clicked, this, [this] { CansBitBtnClick(); });
    closeByEscape(this, cans);
}

void SelDirDlg::fill(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    item->setData(0, kFilledRole, true);
    const std::string folder = pathOf(item);
    struct Entry {
        std::string name;
        QString shown;
    };
    std::vector<Entry> entries;
    for (std::string& name : subfolderNames(folder)) {
        QString shown = QString::fromStdString(platform::text::nameForDisplay(name));
        entries.push_back({std::move(name), std::move(shown)});
    }
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (const Entry& e : entries) addFolder(item, childPath(folder, e.name), e.name);
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void SelDirDlg::setCurrent(QTreeWidgetItem* item) {
    current_ = pathOf(item);
    dirPanel_->setText(currentFolder());
}

QString SelDirDlg::folderShown() const { return pathAsShown(*dirPanel_); }

QString SelDirDlg::currentFolder() const { return platform::ui::pathText(current_); }

bool SelDirDlg::goToNative(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    if (ec || !fs::is_directory(path, ec)) return false;
    path = path.lexically_normal();
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    for (const fs::path& part : path.relative_path()) {
        const std::string name = part.native();
        if (name.empty()) continue;  // after a final separator
        fill(item);
        const std::string wanted = childPath(pathOf(item), name);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (pathOf(item->child(i)) == wanted) next = item->child(i);
        // A hidden folder on the way is shown, as the way to the folder always is.
        if (!next) next = addFolder(item, wanted, name);
        item->setExpanded(true);
        item = next;
    }
    tree_->setCurrentItem(item);
    setCurrent(item);
    // scrollTo, as scrollToItem passes the tree's own by.
    tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    return true;
}

void SelDirDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The tree has its size only now.
    if (tree_->currentItem()) tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
}

std::string SelDirDlg::choose(std::string_view chosenFolder) {
    // Activation: a start folder that is not there leaves the chooser where it last stood.
    if (chosenFolder.empty() || !goToNative(nativePath(chosenFolder).native())) {
        if (!goToNative(current_)) goToNative("/");
    }
    answer_.clear();
    tree_->setFocus();  // where the arrow keys walk the folders
    exec();  // the close box answers empty, as CANS does
    return answer_;
}

void SelDirDlg::keyPressEvent(QKeyEvent* e) {
    // OK is the default key: Return that no key took (on a folder in the tree, say) presses it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ok_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SelDirDlg::OkBitBtnClick() {
    answer_ = chooserAnswer(programPath(current_));
    accept();
}

void SelDirDlg::CansBitBtnClick() {
    answer_.clear();
    reject();
}

}  // namespace jukebox
