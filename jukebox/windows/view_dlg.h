#pragma once
// The play-list window `TViewDlg`: the play order with the current entry, jumps to a chosen
// entry, steps back and forth, the song's text and document files, a width bar, the memory key
// and an automatic close. Playback drives it through PlayListWindow; controls carry their
// names as object names.

#include "jukebox/playback.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTimer;

namespace jukebox {

class MainForm;

// TXT or DOC disabling itself leaves the focus on the window, not on the next key.
class ViewDlg final : public QWidget, public PlayListWindow {
public:
    explicit ViewDlg(MainForm& main, QWidget* parent = nullptr);

    // PlayListWindow
    void setLines(const std::vector<std::string>& lines) override;
    void setCaption(const std::string& caption) override;
    void setCurrent(int index) override;
    void enableDocumentKeys(bool txt, bool doc) override;
    void place(int left, int top, int widthSetting) override;
    void showWindow() override;  // ShowViewWindow
    void hideAndClear() override;

    // The remote bar's list key: CLOSE when shown by the jukebox, else shown without a close timer.
    void toggleFromRemote();
    bool ViewShownFlag() const { return shown_; }
    // CloseTimerTimer: the automatic close.
    void CloseTimerTimer();
    const QTimer& closeTimer() const { return *closeTimer_; }

    void setHintsShown(bool on);
    void setListFont(const QFont& font);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void SelBitBtnClick();
    void QuikBitBtnClick();
    void viewCompanion(QPushButton* key, std::string_view extension);
    void PosMemBitBtnClick();
    void HSizeScrollBarChange(int position);
    void CloseBitBtnClick();

    MainForm& main_;
    QListWidget* list_;
    QLabel* selMidiPanel_;
    QPushButton* txtKey_;
    QPushButton* docKey_;
    QScrollBar* hSize_;
    QLabel* t96Label_;
    QTimer* closeTimer_;
    bool shown_ = false;
    // The width bar's base values, taken at creation.
    int baseWidth_ = 0;
    int baseListWidth_ = 0;
    int baseLabelLeft_ = 0;
};

}  // namespace jukebox
