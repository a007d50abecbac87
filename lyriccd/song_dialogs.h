#pragma once
// The song choosers of the lyric commands, their ids kept as object names: `DIA_FONT`
// ("歌詞ﾌｫﾝﾄの変更": list 190, OK 191, Cancel 192, "全曲一括変更" 193), `DIA_COLOR` ("歌詞の文字色の
// 変更": 195-198) and `DIA_COPY` ("歌詞情報コピー": "コピー元" 182, "コピー先" 183, OK 180, Cancel 181);
// and the disc dialogs `DIA_TITLE` (120-123), `DIA_NAME` (130-134), `DIA_ORDER` (140-147) and
// `DIA_ABOUT` (OK 110). Their rules are in disc_dialogs.h; these are their windows.
//
// Thread rules: UI thread only.

#include "lyriccd/disc_dialogs.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace zelcdn {

class SongChoiceDialog final : public QDialog {
public:
    struct Ids {
        int list, ok, cancel, all;
    };
    static constexpr Ids kSong{170, 171, 172, 0};  // `DIA_SONG` ("歌詞編集曲の選択"), no "全曲一括変更"
    static constexpr Ids kFont{190, 191, 192, 193};
    static constexpr Ids kColor{195, 196, 197, 198};

    SongChoiceDialog(const char* name, const QString& title, const std::vector<std::string>& songs, Ids ids,
                     QWidget* parent = nullptr);
    bool all() const { return all_; }
    int song() const;  // from 1

private:
    QListWidget* list_;
    bool all_ = false;
};

class CopyDialog final : public QDialog {
public:
    // `confirm` is asked with the source and destination (from 1) before OK ends the dialog.
    CopyDialog(const std::vector<std::string>& songs, std::function<bool(int, int)> confirm, QWidget* parent = nullptr);
    int from() const;
    int to() const;
    void accept() override;

private:
    QListWidget* from_;
    QListWidget* to_;
    std::function<bool(int, int)> confirm_;
};

// "ﾀｲﾄﾙ、ｱｰﾃｨｽﾄ": OK keeps the dialog up while a box holds text CP932 cannot hold. Each box is
// filled with the whole characters of its text that fit kUserTextLimit bytes, and one left as
// filled keeps those bytes, CP932 text or not.
class TitleDialog final : public QDialog {
public:
    TitleDialog(std::string titleCp932, std::string artistCp932, QWidget* parent = nullptr);
    // What to store, in CP932, once accepted.
    std::string title() const;
    std::string artist() const;
    void accept() override;

private:
    QLineEdit* title_;
    QLineEdit* artist_;
    std::string loadedTitle_;
    std::string loadedArtist_;
};

// "曲名入力": "変更" renames the chosen entry in the list, refusing what CP932 cannot hold; OK
// gives every name. Names are taken as the title's boxes are filled; what is left of a name as
// loaded keeps its loaded bytes, CP932 text or not.
class NameDialog final : public QDialog {
public:
    // The song names in CP932, track 1 first.
    NameDialog(std::vector<std::string> namesCp932, QWidget* parent = nullptr);
    // What to store, in CP932, track 1 first.
    const std::vector<std::string>& names() const { return names_; }

private:
    void rename();  // 132
    QListWidget* list_;
    QLineEdit* edit_;
    std::vector<std::string> names_;
};

// "再生順序": the order editor's window. `apply` takes the new order at OK and says whether
// the dialog may end.
class OrderDialog final : public QDialog {
public:
    OrderDialog(const std::vector<std::string>& discEntries, const std::vector<std::string>& orderEntries,
                std::function<bool(const PlayOrder&)> apply, QWidget* parent = nullptr);
    const OrderEditor& editor() const { return editor_; }
    void accept() override;

private:
    void say(const std::string& text);
    void showOrder();
    OrderEditor editor_;
    QListWidget* disc_;
    QListWidget* order_;
    std::function<bool(const PlayOrder&)> apply_;
};

// "About": `ICOCD1`, the product and its version.
class AboutDialog final : public QDialog {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace zelcdn
