#pragma once
// The lyric timing dialog `DIA_TIMING` ("歌詞表示タイミング") over a TimingSession: song list 150,
// time 151, line 152, mode 153, "ﾓｰﾄﾞ切替" 154, "◎" 155, "ﾀｲﾐﾝｸﾞを保存" 156, "終了" 162 and the
// owner-drawn transport keys 157 to 161 (the ids are the controls' object names).
//
// Thread rules: UI thread only.

#include "lyriccd/player.h"
#include "lyriccd/timing.h"
#include "platform/ui/bitmap.h"

#include <QDialog>

class QComboBox;
class QLabel;

namespace zelcdn {

// The picture of transport key 157 (play) to 161 (fast-forward), up or pressed, with the
// focus rectangle when `focus`.
platform::ui::Bitmap timingButtonPicture(int id, int width, int height, bool pressed, bool focus);

class TimingDialog final : public QDialog, public TimingView {
public:
    explicit TimingDialog(Player& player, QWidget* parent = nullptr);

    TimingSession& session() { return session_; }

    // TimingView
    void setTime(const std::string& text) override;
    void setLine(const std::string& text) override;
    void setMode(const std::string& text) override;
    void selectSong(int index) override;
    bool confirm(const std::string& text, MessageIcon icon) override;
    void inform(const std::string& text, MessageIcon icon) override;
    void end() override;

    // "終了" (162), Escape and the close box.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Player& player_;
    TimingSession session_;
    QComboBox* songs_;
    QLabel* time_;
    QLabel* line_;
    QLabel* mode_;
};

}  // namespace zelcdn
