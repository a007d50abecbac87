#pragma once
// The main window `TMainForm`: the borderless body with its display line, mode and order keys,
// transport keys, volume controls and, in the Deluxe design, side pieces. Controls carry their
// names as object names. Playback, placement and volume rules live in the library below; this
// is their view.

#include "jukebox/windows/body_widgets.h"
#include "jukebox/main_form_logic.h"
#include "jukebox/playback.h"
#include "jukebox/player.h"
#include "jukebox/positions.h"
#include "jukebox/settings.h"
#include "jukebox/volume.h"
#include "platform/mci/mci_notify.h"

#include <QWidget>

#include <expected>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QScrollBar;
class QTimer;

namespace jukebox {

struct MainFormSetup {
    Settings settings;
    WindowPositions positions;
    bool positionFileRead = false;        // a position file existed
    std::filesystem::path positionFile;   // written by the power key
    Folders folders;
    std::filesystem::path resetFolder;    // the program data folder
    // Makes the player; its notifications go to `target`. Default: the MIDI sequencer.
    std::function<std::unique_ptr<Player>(platform::mci::NotifyTarget target)> makePlayer;
    // The devices whose volume is set; default: platform/midi's outputs.
    std::shared_ptr<MidiVolumeDevice> volumeDevice;
    std::function<int()> currentHour;     // default: the local clock
};

class QtWindowTimer;

class MainForm final : public QWidget, private PlaybackView {
public:
    explicit MainForm(MainFormSetup setup, QWidget* parent = nullptr);
    ~MainForm() override;

    Playback& playback() { return *playback_; }
    Settings& settings() { return settings_; }
    const WindowPositions& positions() const { return positions_; }
    VolumeControl& volume() { return *volume_; }

    // The windows other parts of the program add. Each may be left unset; SET and VOL are greyed
    // while theirs are (checked each time the form shows).
    std::function<void()> onSetUp;            // SET: fill and show the settings dialog
    std::function<void()> onSinglePlay;       // SET, right button: the single-play key
    std::function<void()> onShowVolumeWindow; // VOL
    std::function<void()> onShowViewWindow;   // the display line: the play-list window
    std::function<void()> onRemote;           // iconify key, right button: the remote bar
    std::function<void(int)> onPlayModeChanged;   // the settings dialog's mode radio buttons
    std::function<void(int)> onOrderChanged;      // the settings dialog's order keys
    std::function<void(const QString&)> onStatusCaption;  // the remote bar's caption
    std::function<void(int)> onVolumeLevelKey;    // the volume window's level key n
    void setPlayListWindow(PlayListWindow* window);
    void setDialogs(PlaybackDialogs* dialogs);

    // Message boxes; default: Qt message boxes captioned "TONEK96". Tests replace them.
    std::function<void(const QString&)> showMessage;
    std::function<void(const QString&)> showError;

    // What the display line shows, and in which kind.
    QString statusLine() const;
    StatusKind statusKind() const { return statusKind_; }
    bool titleBarShown() const;
    // The power key's work without closing (positions saved unless fixed placement is on);
    // false when the save failed (which never stops the program from closing).
    bool savePositionsOnExit();

    // A control's click action, as a click by code runs it (keys, the clickable labels).
    void click(const QString& controlName);
    // ShowStatus for the other windows (UTF-8).
    void showStatusLine(const std::string& text, StatusKind kind) { showStatus(text, kind); }
    // A song's text or document file (a path on disk) in the viewer of EDTPATH; why not on the
    // display line, and in a box where the viewer is there and cannot run.
    void viewDocument(const std::filesystem::path& file);
    // The display line painted now, before a long step.
    void repaintStatus() { letMessagesRun(); }
    // The volume controls are shown (a volume device was found).
    bool volumeControlsShown() const;
    // The play-list window's place and width setting, written to the position file at once;
    // the report (UTF-8) when that failed.
    std::expected<void, std::string> storePlayListPlace(int left, int top, int widthSetting);

    // ClickVolumeLevel: level key n's click (the volume window's when it is there), then the
    // volume bar at n.
    void ClickVolumeLevel(int n);
    // The volume bar at `position`, without its change action.
    void setVolumeBar(int position);
    // PlaceVolWindow: where a volume window of `size` goes (`current` when FIXDPOS is 9 or more).
    QPoint volWindowPlace(QSize size, QPoint current) const;

    // What the settings dialog changes at once.
    const Folders& folders() const { return folders_; }
    void PlaceMainWindow();                 // fixed placement by FIXDPOS
    void setStayOnTop(bool on);
    void setHintsShown(bool on) { applyHints(on); }
    // Volume control on: the device search, its controls shown or the notice that none was
    // found; off: the controls hidden and the name shown.
    void volumeControlOn();
    void volumeControlOff();
    void showOrderLabel();                  // InfoLabel from RNDMODE
    void ShowModeLabel() { showModeLabel(); }
    void setUpClosed();                     // SetUpLabel back to teal
    // The intro timer, which only the intro monitor enables.
    void enableIntroTimer();
    const WindowTimer& introTimer() const;

    // The mode and order keys' rules, by button.
    void changePlayMode(PressButton button);
    void changeOrder(PressButton button);
    void toggleTitleBar();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // PlaybackView
    void showStatus(const std::string& text, StatusKind kind) override;
    void clearStatus() override;
    void setPlayLabel(LabelColour colour) override;
    void setPauseLabel(LabelColour colour) override;
    void showModeLabel() override;
    void message(const std::string& text) override;
    void report(const std::string& text) override;
    void errorBox(const std::string& text) override;
    void letMessagesRun() override;

    void buildBody();
    void wireKeys();
    void applyHints(bool on);
    void placeAtStart();
    void showVolumeControls(bool shown);
    void syncVolumeBar();
    void volumeBarChanged(int position);
    static void setLabelColour(QLabel* label, const QColor& colour);

    Settings settings_;
    WindowPositions positions_;
    bool positionFileRead_;
    std::filesystem::path positionFile_;
    Folders folders_;
    std::shared_ptr<MidiVolumeDevice> volumeDevice_;
    std::unique_ptr<VolumeControl> volume_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<QtWindowTimer> openTimer_;
    std::unique_ptr<QtWindowTimer> introTimer_;
    std::unique_ptr<Playback> playback_;
    StatusKind statusKind_ = StatusKind::Notice;

    // Dragging by hand where the window system cannot move the window itself.
    std::optional<QPoint> dragOffset_;

    SideImage* sideL_ = nullptr;
    SideImage* sideR_ = nullptr;
    BevelPanel* panel1_ = nullptr;
    BevelPanel* panel2_ = nullptr;
    BevelPanel* panel5_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    ClickLabel* dispPanel_ = nullptr;
    QLabel* backLabel_ = nullptr;
    QLabel* nextLabel_ = nullptr;
    QLabel* playLabel_ = nullptr;
    QLabel* pauseLabel_ = nullptr;
    QLabel* stopLabel_ = nullptr;
    QLabel* setUpLabel_ = nullptr;
    KeyButton* modeKey_ = nullptr;
    KeyButton* rndKey_ = nullptr;
    KeyButton* powKey_ = nullptr;
    KeyButton* icoKey_ = nullptr;
    KeyButton* barKey_ = nullptr;
    KeyButton* backKey_ = nullptr;
    KeyButton* nextKey_ = nullptr;
    KeyButton* playKey_ = nullptr;
    KeyButton* pauseKey_ = nullptr;
    KeyButton* stopKey_ = nullptr;
    KeyButton* setUpKey_ = nullptr;
    ClickLabel* volLabel_ = nullptr;
    ClickLabel* upLabel_ = nullptr;
    ClickLabel* downLabel_ = nullptr;
    ClickLabel* refUpImage_ = nullptr;
    ClickLabel* refDownImage_ = nullptr;
    QScrollBar* volBar_ = nullptr;
    QLabel* nameLabel_ = nullptr;
};

}  // namespace jukebox
