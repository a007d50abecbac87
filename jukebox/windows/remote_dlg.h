#pragma once
// The remote-control bar `TRemoteDlg`: a one-row strip of keys that stands in for the main
// window, on top of all windows, modal while shown. Its keys run the main window's keys, the
// volume steps and the play-list window's list key; its title bar can be switched off, and
// then its star panel drags it. Controls carry their names as object names.


#include <QPoint>
#include <QWidget>

#include <optional>

class QEventLoop;
class QLabel;
class QPushButton;

namespace jukebox {

class MainForm;
class ViewDlg;

// The volume keys disabled while one holds the focus leave it on the bar, not on the next key.
class RemoteDlg final : public QWidget {
public:
    RemoteDlg(MainForm& main, ViewDlg& view, QWidget* parent = nullptr);

    // Client size as the main window sets it: BackBitBtn's height; 9 x BackBitBtn's width +
    // 3 x PlayBitBtn's width + ExitBitBtn's width.
    static int barWidth();
    static int barHeight();

    // Shows the bar at `place` with the four volume keys enabled or not, and returns when it
    // closes. The title bar may be switched off and on meanwhile.
    void exec(QPoint place, bool volumeKeys);
    // The power key ended the program.
    bool ended() const { return ended_; }
    bool titleBarShown() const;

    void setHintsShown(bool on);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BarBitBtnClick();
    void ExitBitBtnClick();
    void PowBitBtnClick();

    MainForm& main_;
    ViewDlg& view_;
    QLabel* freePanel_ = nullptr;
    QPushButton* exit_ = nullptr;
    QEventLoop* loop_ = nullptr;
    QPoint savedPlace_{0, 0};  // before the title bar was last switched off
    bool ended_ = false;
};

}  // namespace jukebox
