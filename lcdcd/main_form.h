#pragma once
// The main form `MAIN`: the toolbar `Toolbar1` with the volume slider `Vol` over its last
// button, and the panels below. Events go to the Deck; the Deck's requests come back through
// DeckView. Object names are the form's control names and the buttons' keys.

#include "lcdcd/deck.h"

#include <QWidget>

#include <array>

class QLabel;
class QSlider;
class QToolBar;
class QToolButton;

namespace qxcd {

struct MainFormSetup {
    SettingsFile* file = nullptr;
    platform::mci::AuxDeviceList* aux = nullptr;
    ScreenTwips screen;   // for the stored position and LOADPOS
};

class MainForm final : public QWidget, private DeckView {
public:
    explicit MainForm(MainFormSetup setup, QWidget* parent = nullptr);

    Deck& deck() { return deck_; }
    QToolButton* button(Key key) const { return buttons_[static_cast<std::size_t>(key)]; }
    QSlider* volumeSlider() const { return vol_; }
    QLabel* modeCaption(int row) const;  // 1 L_ModeItem, 2 L_ModeItem2, 3 L_ModeItem3

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showKeys(const Toolbar& keys) override;
    void showModeCaptions(const std::string& state, const std::string& mode) override;
    void showProgrammeCaption(const std::string& text) override;
    void enableVolume(bool on) override;
    void showVolume(int value) override;
    void quit() override;

    void buildToolbar();
    void buildModePanel();
    void placeSlider();

    Deck deck_;
    ScreenTwips screen_;
    QToolBar* toolbar_ = nullptr;
    std::array<QToolButton*, kKeyCount> buttons_{};
    QSlider* vol_ = nullptr;
    QWidget* modePanel_ = nullptr;
    QLabel* modeItem_[3] = {};
    bool started_ = false;
    bool unloaded_ = false;
};

}  // namespace qxcd
