#pragma once
// A modal property sheet: tabs of pages, OK and Cancel, no Apply button.
//
// A page's controls are built when its tab is first shown (the framework creates a page's dialog
// when it is first activated): PropertyPage::OnCreatePage builds them and may refuse, then
// OnInitDialog fills them. Every time a built page becomes the current tab it gets OnSetActive,
// so that it can show again what other pages changed meanwhile. Before OK closes the sheet every built page gets OnKillActive, so that
// values still being typed are settled. When the sheet ends (OK, Cancel, closing) every built
// page gets OnDestroyPage once, while its controls still exist.
//
// The OK and Cancel buttons carry the control ids 1 (IDOK) and 2 (IDCANCEL) as object names.
//
// Thread rules: UI thread.

#include <QDialog>

#include <vector>

class QPushButton;
class QTabWidget;

namespace platform::ui {

class PropertyPage : public QWidget {
public:
    explicit PropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}

    bool IsCreated() const { return created_; }

protected:
    friend class PropertySheet;
    // Builds the page's controls; false: the page cannot be shown (it stays empty).
    virtual bool OnCreatePage() { return true; }
    virtual void OnInitDialog() {}
    virtual void OnSetActive() {}
    virtual void OnKillActive() {}
    virtual void OnDestroyPage() {}

private:
    bool created_ = false;
    bool destroyed_ = false;
};

class PropertySheet : public QDialog {
public:
    explicit PropertySheet(const QString& caption, QWidget* parent = nullptr);

    // The sheet shows the pages in the order added; it does not own them until added.
    void AddPage(PropertyPage* page, const QString& title);
    int PageCount() const;
    QTabWidget& Tabs() const { return *tabs_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activate(int index);
    void buttonsLast();

    QTabWidget* tabs_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::vector<PropertyPage*> pages_;
};

}  // namespace platform::ui
