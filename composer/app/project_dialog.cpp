/*
 * Builds the project dialog: sixteen member rows, each with a label, an edit and a browse button,
 * then a title edit and OK/Cancel. Each row keeps the bytes it was loaded or browsed with (bytes_)
 * and the text shown for them (shown_). rowBytes returns those bytes while the edit still shows
 * that text; otherwise it derives CP932 bytes from the edited text. accept refuses while any row
 * or the title cannot become field bytes, and reject asks before discarding once a browse has
 * changed a row.
 */
#include "composer/app/project_dialog.h"

#include "composer/app/dialog_buttons.h"
#include "composer/app/field_messages.h"
#include "composer/app/qor_app.h"
#include "composer/document/file_names.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {

namespace ui = platform::ui;

namespace {

// Row i's edit takes id 400 + i (400..415) and its browse button 240 + i (240..255).
constexpr int kMemberEditId = 400;
constexpr int kBrowseId = 240;
constexpr int kTitleEditId = 471;

// The text selected with its end in view, as a long path is read from its file name.
void showEnd(QLineEdit* edit) {
    edit->selectAll();  // the cursor goes to the end, which scrolls it into view
}

}  // namespace

CProjectDlg::CProjectDlg(QWidget* parent, const std::array<std::string, kProjectMemberCount>& members,
                         const std::string& titleBytes)
    : QDialog(parent), loadedTitle_(titleBytes) {
    setObjectName(QStringLiteral("103"));
    setWindowTitle(QStringLiteral("キルネ-プロジェクトファイル"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < kProjectMemberCount; ++i) {
        // The field width of 2 pads the number: "Track 1" to "Track16".
        grid->addWidget(new QLabel(QStringLiteral("Track%1").arg(i + 1, 2), this), i, 0);
        const auto row = static_cast<std::size_t>(i);
        bytes_[row] = members[row];
        // shown_ is what rowBytes compares the edit against to decide whether the stored bytes
        // still apply.
        shown_[row] = ui::toQString(PathShown(NativePath(members[row])));
        QLineEdit*& edit = members_[row];
        edit = new QLineEdit(shown_[row], this);
        ui::setControlId(edit, kMemberEditId + i);
        edit->setMinimumWidth(360);
        grid->addWidget(edit, i, 1);
        auto* browse = new QPushButton(QStringLiteral("参照"), this);
        ui::setControlId(browse, kBrowseId + i);
        // A focused browse button never becomes the default button.
        browse->setAutoDefault(false);
        ui::takeReturn(browse);
        connect(browse, &QPushButton::clicked, this, [this, i] { this->browse(i); });
        grid->addWidget(browse, i, 2);
    }
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("プロジェクトタイトル"), this));
    // The title edit shows the UTF-8 form. loadedTitle_ keeps the original bytes for titleBytes.
    title_ = new QLineEdit(ui::toQString(platform::text::toUtf8(titleBytes)), this);
    ui::setControlId(title_, kTitleEditId);
    titleRow->addWidget(title_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const OkCancelButtons okCancel = MakeOkCancel(this);
    buttons->addWidget(okCancel.ok);
    buttons->addWidget(okCancel.cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(titleRow);
    layout->addLayout(buttons);
}

std::optional<std::string> CProjectDlg::rowBytes(std::size_t row) const {
    const QString text = members_[row]->text();
    // An unedited row returns its stored bytes as they are. After a browse to a path with no CP932
    // form, bytes_ is nullopt, so the row is refused.
    if (text == shown_[row]) return bytes_[row];
    // Typed over the member's own bytes: the names left as loaded keep them, the others reach
    // the files they read as; a text past the field is refused before any folder is looked at.
    auto bytes = platform::text::editedPath(bytes_[row].value_or(std::string()), text.toStdString(),
                                            platform::text::PathBytes::Cp932, {kProjectPathMax});
    if (!bytes || !ProjectFieldFits(*bytes, kProjectPathMax)) return std::nullopt;
    return bytes;
}

std::expected<std::string, CProjectDlg::TitleRefusal> CProjectDlg::titleBytes() const {
    auto bytes = platform::text::editedToCp932(loadedTitle_, title_->text().toStdString());
    // A NUL would end the field where it stands.
    if (!bytes || bytes->find('\0') != std::string::npos) return std::unexpected(TitleRefusal::CannotHold);
    if (!ProjectFieldFits(*bytes, kProjectTitleMax)) return std::unexpected(TitleRefusal::TooLong);
    return *bytes;
}

std::array<std::string, kProjectMemberCount> CProjectDlg::Members() const {
    std::array<std::string, kProjectMemberCount> members;
    // A row that cannot be converted becomes an empty member.
    for (std::size_t i = 0; i < members.size(); ++i) members[i] = rowBytes(i).value_or(std::string());
    return members;
}

// An empty string when the title is refused.
std::string CProjectDlg::Title() const { return titleBytes().value_or(std::string()); }

void CProjectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, after QDialog's own handling.
    for (QLineEdit* edit : members_) showEnd(edit);
}

void CProjectDlg::browse(int row) {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.title = QStringLiteral("メンバーファイル");
    request.filters = {{QStringLiteral("キルネﾌｧｲﾙ (*.QOR)"), {QStringLiteral("*.qor")}},
                       {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), {QStringLiteral("*.*")}}};
    // A song part named in CP932 on disk can be picked: the box shows its path as it reads, and
    // the project keeps the CP932 form that leads back to the file picked.
    auto answer = ui::dialogs().file(this, request);
    if (!answer) return;
    const auto at = static_cast<std::size_t>(row);
    shown_[at] = answer->path;
    // shown_ and bytes_ change together, so an unedited browsed row returns exactly these bytes.
    bytes_[at] = ProjectPathBytes(std::filesystem::path(answer->native));
    QLineEdit* edit = members_[at];
    edit->setText(answer->path);
    showEnd(edit);
    edit->setFocus();
    // Only a browse sets changed_; typed edits alone do not make Cancel ask.
    changed_ = true;
}

void CProjectDlg::accept() {
    for (int i = 0; i < kProjectMemberCount; ++i) {
        QLineEdit* edit = members_[static_cast<std::size_t>(i)];
        // The first row that fails gets the message and the focus, and the dialog stays open.
        if (rowBytes(static_cast<std::size_t>(i))) continue;
        ui::messageBox(this, QStringLiteral("Track%1のファイル名が長すぎるか、使えない文字を含んでいます。").arg(i + 1),
                       AppCaption(), ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        edit->setFocus();
        return;
    }
    // The two refusals differ: text with no CP932 form, or text over 40 bytes, such as 21
    // full-width characters (42 bytes).
    if (const auto title = titleBytes(); !title) {
        const QString why = title.error() == TitleRefusal::CannotHold
                                ? ui::toQString(CannotHoldMessage("プロジェクトタイトル"))
                                : QStringLiteral("プロジェクトタイトルは半角40文字(全角20文字)以内にして下さい。");
        ui::messageBox(this, why, AppCaption(), ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        title_->setFocus();
        return;
    }
    QDialog::accept();
}

void CProjectDlg::reject() {
    // Without a browsed change the dialog closes at once; otherwise only a Yes closes it.
    if (changed_ && ui::messageBox(this, QStringLiteral("変更したデータが失われます。\nよろしいですか？"), AppCaption(),
                                   ui::MessageButtons::YesNo, ui::MessageIcon::Question, 1) != ui::Answer::Yes)
        return;
    QDialog::reject();
}

}  // namespace qor
