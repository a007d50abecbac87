#pragma once
// The song database's two dialogs: the search conditions with the history of search texts
// (CDbFindDlg, "検索条件") and the entry or correction of one record (CDbRecordDlg,
// "レコード入力"). Control ids are the object names. Texts are checked in CP932 bytes; text that
// CP932 cannot hold is refused with a message and the dialog stays open.
//
// UI thread only.

#include "composer/document/db_search.h"
#include "composer/document/song_database.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qor {

namespace dbctl {
inline constexpr int kFindText = 339;
inline constexpr int kExact = 480;
inline constexpr int kPartial = 340;
inline constexpr int kItemCategory = 487;
inline constexpr int kItemMemo = 321;
inline constexpr int kItemFileName = 322;
inline constexpr int kItemGroup = 490;
inline constexpr int kWayGroup = 488;
inline constexpr int kCategory = 486;
inline constexpr int kMemo = 483;
inline constexpr int kFileName = 484;
inline constexpr int kBrowse = 485;
}  // namespace dbctl

class CDbFindDlg final : public QDialog {
public:
    CDbFindDlg(const DbFindSettings& settings, QWidget* parent = nullptr);

    // The text shown in the combo box (CP932); set before exec(), read after OK.
    void SetText(const std::string& cp932);
    const std::string& Text() const { return text_; }
    std::uint16_t Way() const { return way_; }
    std::uint16_t Item() const { return item_; }

    void accept() override;

private:
    QComboBox* combo_ = nullptr;
    QRadioButton* partial_ = nullptr;
    QRadioButton* exact_ = nullptr;
    QRadioButton* items_[3] = {};
    std::vector<std::string> loaded_;  // the preset text and the history, as kept (CP932)
    std::vector<std::string> history_;  // the list's texts (CP932), in its order
    std::string filledFrom_;            // what the box was last filled with: the preset or a text of the list
    std::string text_;
    std::uint16_t way_ = kDbPartialMatch;
    std::uint16_t item_ = kDbFindCategory;
};

class CDbRecordDlg final : public QDialog {
public:
    CDbRecordDlg(const DbRecord& record, QWidget* parent = nullptr);

    DbRecord GetRecord() const { return record_; }
    // 322 zero bytes, shown in empty boxes, for the next new record.
    void ClearRecord();

    void accept() override;
    void reject() override;

private:
    void load();
    void browse();

    DbRecord record_;
    QLineEdit* category_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    // The file name box as last set: while it shows that, the record's own bytes or the file
    // picked stand for it, whose names may not be typed (or may read alike).
    QString fileShown_;
    std::optional<std::filesystem::path> picked_;
    bool changed_ = false;
};

// The file a file dialog gave (as the file system names it) as CP932 within 259 bytes (see
// StoredPath); nullopt (with the message shown over `owner`) when CP932 cannot hold it or it is
// too long.
std::optional<std::string> DbPathBytes(QWidget* owner, const std::filesystem::path& path);

}  // namespace qor
