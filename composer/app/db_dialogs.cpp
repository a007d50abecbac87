#include "composer/app/db_dialogs.h"

#include "composer/app/dialog_buttons.h"
#include "composer/app/field_messages.h"
#include "composer/app/qor_app.h"
#include "composer/document/file_names.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor {

namespace ui = platform::ui;
namespace text = platform::text;

namespace {

void tell(QWidget* owner, const std::string& utf8) { ui::messageBox(owner, ui::toQString(utf8), AppCaption()); }

// CP932 `bytes` (nullopt: the text had no CP932 form) within `maxBytes`; nullopt after the
// message naming `label`.
std::optional<std::string> fieldBytes(QWidget* owner, std::optional<std::string> bytes, const char* label, std::size_t maxBytes) {
    if (!bytes) {
        tell(owner, CannotHoldMessage(label));
        return std::nullopt;
    }
    if (bytes->size() > maxBytes) {
        tell(owner, std::string(label) + "は半角で数えて" + std::to_string(maxBytes) + "文字以内にして下さい。");
        return std::nullopt;
    }
    return bytes;
}

// A file name box's path: refused as too long where no disk could hold it (a name over 255 bytes
// fits the field's 259 and names nothing), else as the other fields are.
std::optional<std::string> pathFieldBytes(QWidget* owner, std::expected<std::string, text::PathRefusal> bytes, const char* label,
                                          std::size_t maxBytes) {
    if (!bytes && bytes.error() == text::PathRefusal::TooLong) {
        tell(owner, std::string(label) + "は半角で数えて" + std::to_string(maxBytes) + "文字以内、その中のフォルダやファイルの名前は" +
                        std::to_string(text::kMostNameBytes) + "文字以内にして下さい。");
        return std::nullopt;
    }
    if (!bytes && bytes.error() == text::PathRefusal::OverCap) {
        tell(owner, std::string(label) + "は半角で数えて" + std::to_string(maxBytes) + "文字以内にして下さい。");
        return std::nullopt;
    }
    return fieldBytes(owner, bytes ? std::optional(std::move(*bytes)) : std::nullopt, label, maxBytes);
}

// A box filled from the record's bytes: what is left as loaded keeps them (bytes no CP932
// reading has show as stand-ins that would not convert back), only typed text is converted.
std::optional<std::string> editedBoxBytes(QWidget* owner, std::string_view loaded, const QString& utf8, const char* label,
                                          std::size_t maxBytes) {
    return fieldBytes(owner, text::editedToCp932(loaded, utf8.toStdString()), label, maxBytes);
}

QRadioButton* radio(QWidget* parent, int id, const char* label) {
    auto* r = new QRadioButton(QString::fromUtf8(label), parent);
    ui::setControlId(r, id);
    return r;
}

QLineEdit* edit(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    ui::setControlId(e, id);
    return e;
}

}  // namespace

std::optional<std::string> DbPathBytes(QWidget* owner, const std::filesystem::path& path) {
    return fieldBytes(owner, StoredPath(path), "ファイル名", kDbFileNameMax);
}

// --- search conditions --------------------------------------------------------------------------

CDbFindDlg::CDbFindDlg(const DbFindSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("検索条件"));
    setObjectName(QStringLiteral("119"));
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumWidth(260);
    ui::setControlId(combo_, dbctl::kFindText);
    for (int i = 0; i < settings.historyCount && i < kDbHistoryMax; ++i) {
        history_.push_back(settings.history[static_cast<std::size_t>(i)]);
        combo_->addItem(ui::toQString(text::toUtf8(history_.back())));
    }
    loaded_ = history_;
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
    // A text chosen from the list fills the box with that text's bytes.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < history_.size()) filledFrom_ = history_[static_cast<std::size_t>(index)];
    });

    auto* wayBox = new QGroupBox(QStringLiteral("検索方法"), this);
    ui::setControlId(wayBox, dbctl::kWayGroup);
    exact_ = radio(wayBox, dbctl::kExact, "完全一致");
    partial_ = radio(wayBox, dbctl::kPartial, "部分一致");
    auto* wayLayout = new QVBoxLayout(wayBox);
    wayLayout->addWidget(exact_);
    wayLayout->addWidget(partial_);
    if (settings.way == kDbExactMatch) exact_->setChecked(true);
    if (settings.way == kDbPartialMatch) partial_->setChecked(true);

    auto* itemBox = new QGroupBox(QStringLiteral("検索項目"), this);
    ui::setControlId(itemBox, dbctl::kItemGroup);
    items_[0] = radio(itemBox, dbctl::kItemCategory, "分類");
    items_[1] = radio(itemBox, dbctl::kItemMemo, "メモ");
    items_[2] = radio(itemBox, dbctl::kItemFileName, "ファイル名");
    auto* itemLayout = new QVBoxLayout(itemBox);
    for (QRadioButton* r : items_) itemLayout->addWidget(r);
    if (settings.item <= kDbFindFileName) items_[settings.item]->setChecked(true);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(itemBox);
    boxes->addWidget(wayBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(combo_);
    layout->addLayout(boxes);
    layout->addLayout(OkCancelRow(this));
}

void CDbFindDlg::SetText(const std::string& cp932) {
    loaded_.insert(loaded_.begin(), cp932);
    filledFrom_ = cp932;
    combo_->setEditText(ui::toQString(text::toUtf8(cp932)));
}

void CDbFindDlg::accept() {
    // The box is matched against what filled it (the preset, or the entry chosen from the list,
    // by that entry: another may read alike in other bytes); an edit goes through the one step
    // against it, whose bytes what the edit left keeps. A text typed to read as one given (preset
    // or in the list) is those bytes.
    const QString shown = combo_->currentText();
    std::string_view loaded = filledFrom_;
    if (shown != ui::toQString(text::toUtf8(filledFrom_)))
        for (const std::string& l : loaded_)
            if (ui::toQString(text::toUtf8(l)) == shown) {
                loaded = l;
                break;
            }
    auto bytes = editedBoxBytes(this, loaded, shown, "検索文字列", kDbFindTextMax);
    if (!bytes) return;
    text_ = std::move(*bytes);
    way_ = exact_->isChecked() && !partial_->isChecked() ? kDbExactMatch : kDbPartialMatch;
    item_ = kDbFindCategory;
    for (std::uint16_t i = 0; i < 3; ++i)
        if (items_[i]->isChecked()) {
            item_ = i;
            break;
        }
    QDialog::accept();
}

// --- record -------------------------------------------------------------------------------------

CDbRecordDlg::CDbRecordDlg(const DbRecord& record, QWidget* parent) : QDialog(parent), record_(record) {
    setWindowTitle(QStringLiteral("レコード入力"));
    setObjectName(QStringLiteral("118"));
    category_ = edit(this, dbctl::kCategory);
    memo_ = edit(this, dbctl::kMemo);
    fileName_ = edit(this, dbctl::kFileName);
    fileName_->setMinimumWidth(320);
    for (QLineEdit* e : {category_, memo_, fileName_})
        connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    auto* browse = new QPushButton(QStringLiteral("参照"), this);
    ui::setControlId(browse, dbctl::kBrowse);
    browse->setAutoDefault(false);
    ui::takeReturn(browse);
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("分類"), this), 0, 0);
    grid->addWidget(category_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("メモ"), this), 1, 0);
    grid->addWidget(memo_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("ファイル"), this), 2, 0);
    grid->addWidget(fileName_, 2, 1);
    grid->addWidget(browse, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(OkCancelRow(this));
    load();
}

void CDbRecordDlg::load() {
    category_->setText(ui::toQString(text::toUtf8(record_.Category())));
    memo_->setText(ui::toQString(text::toUtf8(record_.Memo())));
    fileShown_ = ui::toQString(text::toUtf8(record_.FileName()));
    fileName_->setText(fileShown_);
    picked_.reset();
    changed_ = false;
    category_->setFocus();
}

void CDbRecordDlg::ClearRecord() {
    record_ = DbRecord{};
    load();
}

void CDbRecordDlg::accept() {
    // A file name over its limit is refused like the other two fields, never cut.
    auto category = editedBoxBytes(this, record_.Category(), category_->text(), "分類", kDbCategoryMax);
    if (!category) return;
    auto memo = editedBoxBytes(this, record_.Memo(), memo_->text(), "メモ", kDbMemoMax);
    if (!memo) return;
    std::optional<std::string> file;
    if (fileName_->text() == fileShown_) {
        file = picked_ ? DbPathBytes(this, *picked_) : std::optional(std::string(record_.FileName()));
    } else if (picked_) {
        // Typed over the file picked: the names the edit left keep their bytes on disk, the
        // others reach what they read as; the record keeps the CP932 form that leads back there,
        // and a text past the field is refused before any folder is looked at.
        const auto onDisk = text::editedPathOrRefusal(picked_->native(), fileName_->text().toStdString(), text::PathBytes::OnDisk,
                                                      {kDbFileNameMax, text::PathCap::Of::Cp932Form});
        file = onDisk ? DbPathBytes(this, *onDisk) : pathFieldBytes(this, onDisk, "ファイル名", kDbFileNameMax);
    } else {
        // Typed over the record's path: the names left as loaded keep their bytes, the others
        // reach the songs they read as.
        file = pathFieldBytes(this,
                              text::editedPathOrRefusal(record_.FileName(), fileName_->text().toStdString(), text::PathBytes::Cp932,
                                                        {kDbFileNameMax}),
                              "ファイル名", kDbFileNameMax);
    }
    if (!file) return;
    record_.SetField(DbField::Category, *category);
    record_.SetField(DbField::Memo, *memo);
    record_.SetField(DbField::FileName, *file);
    QDialog::accept();
}

void CDbRecordDlg::reject() {
    if (changed_ && ui::messageBox(this, QStringLiteral("データの編集を破棄しますか？"), AppCaption(),
                                   ui::MessageButtons::YesNo, ui::MessageIcon::Question, 1) != ui::Answer::Yes)
        return;
    QDialog::reject();
}

void CDbRecordDlg::browse() {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.title = QStringLiteral("ファイル名の取得");
    request.filters = {{QStringLiteral("キルネﾌｧｲﾙ (*.QOR)"), {QStringLiteral("*.qor")}},
                       {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), {QStringLiteral("*.*")}}};
    request.defaultExtension = QStringLiteral("*");
    request.mustExist = true;
    // A song named in CP932 on disk can be picked: the box shows its path as it reads, and the
    // record keeps the CP932 form that leads back to the file picked.
    auto answer = ui::dialogs().file(this, request);
    if (!answer) return;
    fileShown_ = answer->path;
    picked_ = std::filesystem::path(answer->native);
    fileName_->setText(fileShown_);
    fileName_->selectAll();
    fileName_->setFocus();
    changed_ = true;  // a chosen file is the user's change as much as a typed one
}

}  // namespace qor
