#pragma once
// The project dialog (103, "キルネ-プロジェクトファイル"): the 16 member paths (edit boxes
// 400..415, each with a browse button 240..255 "参照") and the project title (471). A browse
// chooses the member of its row with the member file dialog; Cancel after a browse asks first.
// OK refuses a path or a title that does not fit the project file (CP932, 259 and 40 bytes) and
// stays open. Control ids are the widgets' object names.
//
// Thread rules: UI thread only.

#include "composer/app/project.h"

#include <QDialog>

#include <array>
#include <string>

class QLineEdit;

namespace qor {

class CProjectDlg : public QDialog {
public:
    // Members and title as UTF-8.
    CProjectDlg(QWidget* parent, const std::array<std::string, kProjectMemberCount>& members, const std::string& title);

    std::array<std::string, kProjectMemberCount> Members() const;
    std::string Title() const;
    bool IsChanged() const { return changed_; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void browse(int row);

    std::array<QLineEdit*, kProjectMemberCount> members_{};
    QLineEdit* title_ = nullptr;
    bool changed_ = false;
};

}  // namespace qor
