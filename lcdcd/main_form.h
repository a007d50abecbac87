#pragma once
// The main form `MAIN`: the toolbar `Toolbar1` with the volume slider `Vol` over its last
// button, and the panels below. Events go to the Deck; the Deck's requests come back through
// DeckView. Object names are the form's control names and the buttons' keys.

#include "lcdcd/deck.h"
#include "lcdcd/options_dialog.h"
#include "lcdcd/panels.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QSlider;
class QToolBar;
class QToolButton;

namespace qxcd {

struct MainFormSetup {
    SettingsFile* file = nullptr;
    platform::mci::AuxDeviceList* aux = nullptr;
    SendString send;                  // the cdaudio device's string face
    ScreenTwips screen;               // for the stored position and LOADPOS
    std::function<double()> random;   // uniform in [0, 1)
    TimerHost* timers = nullptr;      // default: the form's own window timers
};

// The form's timers as QTimers (parented to the form), ticking into `tick`.
class WindowTimers final : public TimerHost {
public:
    WindowTimers(QObject* owner, std::function<void(TimerId)> tick);
    void startTimer(TimerId id, int ms) override;
    void stopTimer(TimerId id) override;
    bool timerRunning(TimerId id) const override;

private:
    std::array<QTimer*, 3> timers_{};
};

// A control that goes away with the focus (the page selector hidden, the slider disabled) leaves
// it on the window, never on the power switch that follows in the Tab chain.
class MainForm final : public QWidget, private DeckView {
public:
    explicit MainForm(MainFormSetup setup, QWidget* parent = nullptr);

    Deck& deck() { return deck_; }
    QToolButton* button(Key key) const { return buttons_[static_cast<std::size_t>(key)]; }
    QSlider* volumeSlider() const { return vol_; }
    QLabel* modeCaption(int row) const { return modePanel_->caption(row); }  // 1 L_ModeItem .. 3 L_ModeItem3
    ModePanel* modePanel() const { return modePanel_; }
    DbPanel* dbPanel() const { return dbPanel_; }
    TitlePanel* titlePanel() const { return titlePanel_; }
    Chip* chip() const { return chip_.get(); }
    // The Options dialog while it is open.
    OptionsDialog* options() const { return options_; }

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
    bool normalState() const override;
    void placePanels(const PanelPlaces& places) override;
    void showDirectButtons(const DirectButtons& buttons) override;
    void applyColors(const Settings& s) override;
    void printText(int n) override;
    void showOptions() override;
    void closeOptions() override;
    void drawDigit(int box, int code) override;
    void setLamp(int k, bool lit, bool now) override;

    void buildToolbar();
    void placeSlider();
    void directButtonHovered(int k, bool entered);

    WindowTimers windowTimers_;
    Deck deck_;
    ScreenTwips screen_;
    QToolBar* toolbar_ = nullptr;
    std::array<QToolButton*, kKeyCount> buttons_{};
    QSlider* vol_ = nullptr;
    ModePanel* modePanel_ = nullptr;
    DbPanel* dbPanel_ = nullptr;
    TitlePanel* titlePanel_ = nullptr;
    std::unique_ptr<Chip> chip_;
    platform::mci::AuxDeviceList* aux_ = nullptr;
    QPointer<OptionsDialog> options_;
    bool started_ = false;
    bool unloaded_ = false;
};

}  // namespace qxcd
