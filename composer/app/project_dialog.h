#pragma once
// The project dialog (103, "キルネ-プロジェクトファイル"): the 16 member paths (edit boxes
// 400..415, each with a browse button 240..255 "参照") and the project title (471). A browse
// chooses the member of its row with the member file dialog; Cancel after a browse asks first.
// OK refuses a path or a title that does not fit the project file (CP932, 259 and 40 bytes),
// saying why, and stays open. Control ids are the widgets' object names.
//
// Thread rules: UI thread only.

#include "composer/app/project.h"

#include <QDialog>

#include <array>
#include <expected>
#include <optional>
#include <string>

class QLineEdit;

namespace qor {

class CProjectDlg : public QDialog {
public:
    // Members and title as the project file holds them (CP932).
    CProjectDlg(QWidget* parent, const std::array<std::string, kProjectMemberCount>& members,
                const std::string& titleBytes);

    // The members and the title as the project file is to hold them (CP932), once OK took them.
    std::array<std::string, kProjectMemberCount> Members() const;
    std::string Title() const;
    bool IsChanged() const { return changed_; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void browse(int row);
    // The bytes a row stands for: while its box shows what was last put there, the member's own
    // bytes or the CP932 form that leads back to the file browsed (names that may not be typed,
    // or may read alike); typed text converted. nullopt when it has no such form that fits.
    std::optional<std::string> rowBytes(std::size_t row) const;
    enum class TitleRefusal {
        CannotHold,  // a character CP932 cannot hold, or that would read back as another
        TooLong,     // past the field's 40 bytes
    };
    // The title's bytes: what is left as loaded keeps them; refused as the reason says.
    std::expected<std::string, TitleRefusal> titleBytes() const;

    std::array<QLineEdit*, kProjectMemberCount> members_{};
    std::array<QString, kProjectMemberCount> shown_{};
    std::array<std::optional<std::string>, kProjectMemberCount> bytes_{};
    QLineEdit* title_ = nullptr;
    std::string loadedTitle_;
    bool changed_ = false;
};

}  // namespace qor
