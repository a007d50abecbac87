#pragma once
// The list of finds (ListView1): one model over the found-entry table shown in four views
// (large icons, small icons, list, details with "Address", "Type" and "Size").

#include "waveextract/wave_util.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPoint>
#include <QStackedWidget>

class QAbstractItemView;
class QListView;
class QTreeView;

namespace waveextract {

class FindsModel : public QAbstractTableModel {
public:
    explicit FindsModel(const FoundTable& table, QObject* parent = nullptr);
    // Shows the table's entries (rows), or none.
    void showEntries(bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const FoundTable& table_;
    int rows_ = 0;
    QIcon icon_;  // image 1 of both icon lists: a WAVE find
};

class FindsList : public QStackedWidget {
public:
    explicit FindsList(const FoundTable& table, QWidget* parent = nullptr);

    // SetListColumns: no rows, the three columns each a third of the list's width (the width
    // it has once shown, when it is built before the window is laid out).
    void SetListColumns();
    // FillListItems: SetListColumns, then one row per entry.
    void FillListItems();

    // 0 large icons, 1 small icons, 2 list, 3 details.
    void setViewMode(int mode);
    int viewMode() const { return mode_; }
    // The view shown, and the other views' widgets (for tests and event hooks).
    QAbstractItemView* shownView() const;
    QListView* iconView() const { return icons_; }
    QTreeView* detailsView() const { return details_; }
    FindsModel* model() const { return model_; }

    // SelectedIndex: the entry number of the row at the point (the shown view's viewport
    // coordinates), 0 when none.
    int SelectedIndex(QPoint point) const;
    // The entry number of the highlighted (selected) row, 0 when none. A keyboard move with
    // Ctrl moves only the focus frame, so the current row may be another.
    int highlightedEntry() const;
    // Makes entry `entry`'s row the current and only highlighted one.
    void selectEntry(int entry);
    // No row highlighted.
    void clearHighlight();
    int rowCount() const { return model_->rowCount(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setColumnWidths();

    FindsModel* model_;
    QListView* icons_;
    QTreeView* details_;
    int mode_ = 0;
    bool columnsPending_ = false;  // built while hidden: the widths wait for the laid-out list
};

}  // namespace waveextract
