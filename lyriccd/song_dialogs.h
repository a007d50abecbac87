#pragma once
// The song choosers of the lyric commands, their ids kept as object names: `DIA_FONT`
// ("歌詞ﾌｫﾝﾄの変更": list 190, OK 191, Cancel 192, "全曲一括変更" 193), `DIA_COLOR` ("歌詞の文字色の
// 変更": 195-198) and `DIA_COPY` ("歌詞情報コピー": "コピー元" 182, "コピー先" 183, OK 180, Cancel 181).
//
// Thread rules: UI thread only.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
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

}  // namespace zelcdn
