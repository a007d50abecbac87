#include "platform/ui/property_sheet.h"

#include "platform/ui/control_ids.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace platform::ui {

PropertySheet::PropertySheet(const QString& caption, QWidget* parent) : QDialog(parent), tabs_(new QTabWidget(this)) {
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    top->addWidget(tabs_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    setControlId(ok_, 1);
    setControlId(cancel_, 2);
    ok_->setDefault(true);
    row->addWidget(ok_);
    row->addWidget(cancel_);
    top->addLayout(row);
    QObject::connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { activate(index); });
}

void PropertySheet::AddPage(PropertyPage* page, const QString& title) {
    pages_.push_back(page);
    tabs_->addTab(page, title);
    buttonsLast();
}

int PropertySheet::PageCount() const { return tabs_->count(); }

void PropertySheet::showEvent(QShowEvent* event) {
    activate(tabs_->currentIndex());
    QDialog::showEvent(event);
}

void PropertySheet::activate(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    PropertyPage* page = pages_[static_cast<std::size_t>(index)];
    if (!page->created_) {
        page->created_ = true;
        if (!page->OnCreatePage()) {
            page->destroyed_ = true;  // nothing to tear down
            return;
        }
        // Controls made while the page is already on screen are shown as a dialog's are, unless
        // the page hid them on purpose.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
        page->OnInitDialog();
        buttonsLast();
    }
    // Pages added before the sheet is shown are told when it shows.
    if (!page->destroyed_ && isVisible()) page->OnSetActive();
}

// Qt chains keys in the order made, and pages and their controls are made after OK and Cancel:
// Tab from the tab strip went to OK. The keys of the pages follow the strip, as on Windows.
void PropertySheet::buttonsLast() {
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (tabs_->isAncestorOf(w)) last = w;
    if (!last) return;
    QWidget::setTabOrder(last, ok_);
    QWidget::setTabOrder(ok_, cancel_);
}

void PropertySheet::done(int result) {
    if (result == QDialog::Accepted)
        for (PropertyPage* page : pages_)
            if (page->created_ && !page->destroyed_) page->OnKillActive();
    for (PropertyPage* page : pages_)
        if (page->created_ && !page->destroyed_) {
            page->destroyed_ = true;
            page->OnDestroyPage();
        }
    QDialog::done(result);
}

}  // namespace platform::ui
