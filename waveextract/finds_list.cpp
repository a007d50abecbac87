/*
 * Shows the found-entry table in a stack of a list view, for the three icon and list modes, and a
 * tree view for details, both fed by one FindsModel and one shared selection model. The model
 * exposes rows only after showEntries(true), so FillListItems must follow the filling of the
 * table. Rows are 0-based while the entry numbers given out and taken in are 1-based, 0 meaning
 * none. Column widths set while hidden are redone on the first show or resize.
 */
#include "waveextract/finds_list.h"

#include "platform/text/cp932.h"
#include "waveextract/main_form_logic.h"
#include "waveextract/toolbar_pictures.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTreeView>

namespace waveextract {

FindsModel::FindsModel(const FoundTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), icon_(findIcon()) {}

void FindsModel::showEntries(bool on) {
    // The reset makes both views drop and re-query every row; rows_ is fixed here, so entries
    // added to the table later stay hidden until the next call.
    beginResetModel();
    rows_ = on ? table_.count() : 0;
    endResetModel();
}

int FindsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int FindsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant FindsModel::data(const QModelIndex& index, int role) const {
    // Row r shows table entry r + 1; a row at or past rows_ gives no entry and so no data.
    const FoundEntry* entry = index.isValid() && index.row() < rows_ ? table_.entry(index.row() + 1) : nullptr;
    if (!entry) return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0: return QString::fromStdString(platform::text::nameForDisplay(ListRowText(*entry)));
            case 1: return QString::fromStdString(ListTypeText(*entry));
            case 2: return QString::fromStdString(ListSizeText(*entry));
            default: return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == 0) return icon_;
    return {};
}

QVariant FindsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Address", "Type", "Size"};
    return section >= 0 && section < 3 ? QString::fromLatin1(names[section]) : QVariant();
}

FindsList::FindsList(const FoundTable& table, QWidget* parent)
    : QStackedWidget(parent), model_(new FindsModel(table, this)), icons_(new QListView(this)), details_(new QTreeView(this)) {
    setObjectName(QStringLiteral("ListView1"));
    setFrameShape(QFrame::Box);  // a single border
    icons_->setObjectName(QStringLiteral("ListView1_icons"));
    details_->setObjectName(QStringLiteral("ListView1_details"));
    icons_->setModel(model_);
    details_->setModel(model_);
    // Sharing the list view's selection model keeps the highlighted row across view switches,
    // which is why the selection methods below only use icons_.
    details_->setSelectionModel(icons_->selectionModel());  // one selection, whichever view shows
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(details_)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setFrameShape(QFrame::NoFrame);
    }
    icons_->setUniformItemSizes(true);
    icons_->setLayoutMode(QListView::Batched);
    // Batched layout places items 2000 at a time between event processing, so a long table does
    // not block the window while it is laid out.
    icons_->setBatchSize(2000);
    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setItemsExpandable(false);
    details_->setAllColumnsShowFocus(true);
    details_->setIconSize(QSize(16, 16));
    addWidget(icons_);
    addWidget(details_);
    setViewMode(0);
}

void FindsList::SetListColumns() {
    model_->showEntries(false);
    setColumnWidths();
}

void FindsList::setColumnWidths() {
    // A hidden list still has its default width, which would leave the columns too narrow for
    // their headers.
    columnsPending_ = !isVisible();
    // Example: a width of 600 gives three columns of 200; the remainder of an uneven width is left
    // unused.
    const int third = width() / 3;
    for (int c = 0; c < 3; ++c) details_->setColumnWidth(c, third);
}

void FindsList::showEvent(QShowEvent* event) {
    QStackedWidget::showEvent(event);
    if (columnsPending_) setColumnWidths();
}

void FindsList::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    if (columnsPending_ && isVisible()) setColumnWidths();
}

void FindsList::FillListItems() {
    SetListColumns();
    model_->showEntries(true);
}

void FindsList::setViewMode(int mode) {
    // mode_ takes any value, but only 0 to 3 change the views; other values keep the current
    // widget and settings.
    mode_ = mode;
    switch (mode) {
        case 0:
            icons_->setViewMode(QListView::IconMode);
            icons_->setIconSize(QSize(32, 32));
            icons_->setGridSize(QSize(120, 64));
            icons_->setFlow(QListView::LeftToRight);
            break;
        case 1:
            icons_->setViewMode(QListView::ListMode);
            icons_->setIconSize(QSize(16, 16));
            icons_->setGridSize(QSize(120, 20));
            icons_->setFlow(QListView::LeftToRight);
            icons_->setWrapping(true);
            break;
        case 2:
            icons_->setViewMode(QListView::ListMode);
            icons_->setIconSize(QSize(16, 16));
            // An empty grid size turns the fixed grid off, so list items take their own widths.
            icons_->setGridSize(QSize());
            icons_->setFlow(QListView::TopToBottom);
            icons_->setWrapping(true);
            break;
        default: break;
    }
    if (mode >= 0 && mode <= 2) {
        icons_->setResizeMode(QListView::Adjust);
        icons_->setMovement(QListView::Static);
        setCurrentWidget(icons_);
    } else if (mode == 3) {
        setCurrentWidget(details_);
    }
}

QAbstractItemView* FindsList::shownView() const {
    return currentWidget() == details_ ? static_cast<QAbstractItemView*>(details_) : icons_;
}

int FindsList::SelectedIndex(QPoint point) const {
    const QModelIndex index = shownView()->indexAt(point);
    // The second row gives 2; empty space gives 0.
    return index.isValid() ? index.row() + 1 : 0;
}

void FindsList::selectEntry(int entry) {
    // An entry of 0 or past the last shown row gives an invalid index, and the selection is left
    // unchanged.
    const QModelIndex index = model_->index(entry - 1, 0);
    if (index.isValid())
        icons_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FindsList::clearHighlight() { icons_->selectionModel()->clearSelection(); }

int FindsList::highlightedEntry() const {
    // The icon views select a row's first cell only, the details view the whole row.
    const QModelIndexList cells = icons_->selectionModel()->selectedIndexes();
    return cells.isEmpty() ? 0 : cells.front().row() + 1;
}

}  // namespace waveextract
