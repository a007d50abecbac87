#pragma once
// The volume window `TVolDlg` ("VOLUME CONTROL", modeless): ten level keys (the pressed one is
// the reference, the one with the yellow caption the level now playing), a small key under
// each that also closes the window, and the temporary down and up keys. Its rules are
// VolumeControl's; controls carry their names as object names.

#include <QWidget>

#include <array>

class QPushButton;

namespace jukebox {

class MainForm;

class VolDlg final : public QWidget {
public:
    explicit VolDlg(MainForm& main, QWidget* parent = nullptr);
    ~VolDlg() override;

    // The VOL label: the key of INITVOL's first character pressed (no click), the current level
    // marked, the window placed by PlaceVolWindow and shown.
    void VolLabelClick();
    // Level key n's click: the reference becomes n and the volume moves by as many levels; the
    // key stays pressed when the device took the change.
    void levelKeyClick(int n);
    // PlaceVolWindow.
    void placeWindow();
    // CLOSE.
    void CloseBitBtnClick() { hide(); }
    // The level key with the yellow caption (-1: none).
    int markedLevel() const { return marked_; }

    void setHintsShown(bool on);

private:
    // MarkVolumeLevel: level key n's caption yellow, the nine others black.
    void markLevel(int n);
    void pressOnly(int n);

    MainForm& main_;
    std::array<QPushButton*, 10> levelKeys_{};
    int marked_ = -1;
};

}  // namespace jukebox
