/*
 * Reads a toolbar's actions into a list of entries, lets a dialog reorder them and toggle their
 * visibility, then rebuilds the toolbar from the result. toolbarEntries turns actions into
 * entries, with a separator as an entry without an action. The dialog keeps entries_ in step with
 * its list rows; the check boxes hold visibility until entries() reads them back.
 * applyToolbarEntries empties the toolbar and adds the actions again in entry order.
 * customizeToolbar chains these steps and applies the result only when the dialog is accepted.
 */
#include "platform/ui/toolbar_customize.h"

#include <QAction>
#include <algorithm>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

namespace platform::ui {

// Hidden separators are left out rather than recorded as invisible, so the next apply drops them.
std::vector<ToolbarEntry> toolbarEntries(const QToolBar* toolbar) {
    std::vector<ToolbarEntry> entries;
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator()) {
            if (a->isVisible()) entries.push_back({nullptr, true});
        } else {
            entries.push_back({a, a->isVisible()});
        }
    }
    return entries;
}

// Every action is removed first; buttons are kept in `present`, and separators owned by the
// toolbar are deleted because fresh ones are added below.
void applyToolbarEntries(QToolBar* toolbar, const std::vector<ToolbarEntry>& entries) {
    QList<QAction*> present;  // the buttons; the old separators go
    for (QAction* a : toolbar->actions()) {
        toolbar->removeAction(a);
        if (!a->isSeparator()) {
            present.append(a);
        } else if (a->parent() == toolbar) {
            delete a;
        }
    }
    std::vector<QAction*> placed;
    for (const ToolbarEntry& e : entries) {
        // A separator entry marked invisible adds nothing.
        if (!e.action) {
            if (e.visible) toolbar->addSeparator();
            continue;
        }
        // Actions not on the toolbar are skipped, and so are repeats, so a duplicated action keeps
        // its first position and visibility.
        if (!present.contains(e.action) || std::find(placed.begin(), placed.end(), e.action) != placed.end()) continue;
        toolbar->addAction(e.action);
        e.action->setVisible(e.visible);
        placed.push_back(e.action);
    }
    // For example, entries {c, a} over a toolbar of a, separator, b, c give c, a, and then b
    // hidden at the end.
    for (QAction* a : present) {
        if (std::find(placed.begin(), placed.end(), a) != placed.end()) continue;
        toolbar->addAction(a);
        a->setVisible(false);
    }
}

ToolbarCustomizeDialog::ToolbarCustomizeDialog(std::vector<ToolbarEntry> entries, std::vector<ToolbarEntry> defaults,
                                               QWidget* parent)
    : QDialog(parent),
      defaults_(std::move(defaults)),
      list_(new QListWidget(this)),
      up_(new QPushButton(QStringLiteral("上へ(&U)"), this)),
      down_(new QPushButton(QStringLiteral("下へ(&D)"), this)),
      reset_(new QPushButton(QStringLiteral("リセット(&R)"), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)),
      help_(new QPushButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this)) {
    setObjectName(QStringLiteral("ToolbarCustomize"));
    setWindowTitle(QStringLiteral("ﾂｰﾙﾊﾞｰのｶｽﾀﾏｲｽﾞ"));
    list_->setObjectName(QStringLiteral("buttons"));
    ok_->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0, 5, 1);
    layout->addWidget(up_, 0, 1);
    layout->addWidget(down_, 1, 1);
    layout->addWidget(reset_, 2, 1);
    layout->addWidget(help_, 3, 1);
    // Stays hidden until setHelp is given a function.
    help_->hide();
    layout->setRowStretch(4, 1);
    auto* box = new QDialogButtonBox(this);
    box->addButton(ok_, QDialogButtonBox::AcceptRole);
    box->addButton(cancel_, QDialogButtonBox::RejectRole);
    layout->addWidget(box, 5, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    // Refilling replaces entries_ and the check states, and moves the current row back to the
    // first row.
    connect(reset_, &QPushButton::clicked, this, [this] { fill(defaults_); });
    connect(help_, &QPushButton::clicked, this, [this] {
        if (helpAction_) helpAction_();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    fill(entries);
}

void ToolbarCustomizeDialog::fill(const std::vector<ToolbarEntry>& entries) {
    // List rows are created in entries_ order; move keeps this pairing by swapping both.
    entries_ = entries;
    list_->clear();
    for (const ToolbarEntry& e : entries_) {
        auto* item = e.action ? new QListWidgetItem(e.action->icon(), e.action->toolTip().isEmpty() ? e.action->text()
                                                                                                      : e.action->toolTip())
                              : new QListWidgetItem(QStringLiteral("区切り"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.visible ? Qt::Checked : Qt::Unchecked);
        list_->addItem(item);
    }
    // With no rows there is no current row, so updateButtons disables both the up and down
    // buttons.
    list_->setCurrentRow(entries_.empty() ? -1 : 0);
    updateButtons();
}

void ToolbarCustomizeDialog::move(int step) {
    const int row = list_->currentRow();
    const int to = row + step;
    // Does nothing with no current row or at either end; for example, row 0 with step -1 gives -1.
    if (row < 0 || to < 0 || to >= list_->count()) return;
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(to, item);
    // Taking a row and inserting it one place away swaps two neighbours, so this swap keeps
    // entries_ in list order.
    std::swap(entries_[static_cast<std::size_t>(row)], entries_[static_cast<std::size_t>(to)]);
    // The row change signal runs updateButtons for the new position.
    list_->setCurrentRow(to);
}

void ToolbarCustomizeDialog::updateButtons() {
    const int row = list_->currentRow();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < list_->count());
}

std::vector<ToolbarEntry> ToolbarCustomizeDialog::entries() const {
    std::vector<ToolbarEntry> out = entries_;
    // Visibility comes from the check boxes, which the user toggles without touching entries_; the
    // order comes from entries_.
    for (int i = 0; i < list_->count(); ++i) out[static_cast<std::size_t>(i)].visible = list_->item(i)->checkState() == Qt::Checked;
    return out;
}

void ToolbarCustomizeDialog::setHelp(std::function<void()> help) {
    helpAction_ = std::move(help);
    // An empty function leaves the help button hidden.
    help_->setVisible(static_cast<bool>(helpAction_));
}

bool customizeToolbar(QToolBar* toolbar, const std::vector<ToolbarEntry>& defaults, QWidget* parent,
                      std::function<void()> help) {
    ToolbarCustomizeDialog dialog(toolbarEntries(toolbar), defaults, parent);
    dialog.setHelp(std::move(help));
    // On cancel the toolbar is left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    applyToolbarEntries(toolbar, dialog.entries());
    return true;
}

}  // namespace platform::ui
