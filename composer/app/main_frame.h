#pragma once
// CMainFrame: the composer's multiple-document main window and its hub. It owns the tool bars,
// the status panes, the line clipboard and the player (with its window timers and WM_PLAYEND),
// keeps the Play menu's flags and the "MIDI Config" settings of qor.ini, and answers the
// commands of the Play and Tools menus. The windows of later work plug in through FrameTools,
// MixerLink and RegisterPalette; until then their commands are greyed.
//
// UI thread only, except the player's timer procedure, which touches only the track table.

#include "composer/app/frame_rules.h"
#include "composer/frame/frame_services.h"
#include "composer/frame/line_clipboard.h"
#include "composer/app/qor_ini.h"
#include "composer/frame/score_view_base.h"
#include "composer/document/player.h"
#include "composer/editor/score_palettes.h"
#include "platform/timer/thread_timer.h"
#include "platform/ui/command_table.h"
#include "platform/ui/status_panes.h"

#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace qor {

class CQorApp;
class CProgressWnd;
class CQorChildWnd;
class CMainFrame;
class CEffectPaletteWnd;
class CKeyboardPaletteWnd;
class CZoomEditPaletteWnd;
class DocumentManager;
class HummingWindow;
class NoteChordPalettes;

// The mixer window, once it exists.
struct MixerLink {
    QMdiSubWindow* window = nullptr;
    std::function<MixerTrack(int track)> track;
    std::function<void(TrackTable&)> applyMuteSolo;
    std::function<void(int track, int segments)> showLamp;
};

// Commands whose dialogs and windows come with later work. An empty function greys its command.
struct FrameTools {
    // The humming tool's window (32881 and its tool bar), made once with the frame; the frame
    // owns it. The transfer (713) inserts its lines into the source view as one undo step; false
    // when nothing went in.
    std::function<HummingWindow*(FrameServices& frame, const std::filesystem::path& ini)> makeHummingWindow;
    std::function<bool(ScoreViewBase& view, const LineRecord* lines, int n)> insertTranscribedLines;
    std::function<std::optional<int>(int device)> chooseMidiDevice;      // 32880: the MIDI device dialog
    std::function<std::optional<int>(int interrupt)> chooseTimerPeriod;  // 32848: the timer period dialog
    std::function<std::optional<int>()> chooseResetKind;                // 32879: 0 GM System On, 1 GS Reset
    std::function<void()> earTraining;     // 32856
    std::function<void()> vocalBasics;     // 32858
    std::function<void()> vocalPractice;   // 32859
    std::function<void()> waveDevice;      // 32882
    std::function<void()> exportMidiFile;  // 32790
    // The humming tool bar's dialogs; each checks its own sound buffer and says so when it
    // cannot open. 700: true when the settings ended with OK (they stored themselves). 701: the
    // singer's own Do when the dialog ended with OK; the frame stores it.
    std::function<bool()> voiceRecognitionSettings;
    std::function<std::optional<int>()> detectOwnDo;
    // The mixer, made once after the humming window; nullopt fails the frame's creation.
    std::function<std::optional<MixerLink>(CMainFrame& frame)> makeMixer;
};

// One palette switch (32875, 32876, 32877, 32878, 32873). ShowPalettes brings them back in
// that order whatever the order of registration; a second switch of one command replaces the
// first.
struct PaletteSwitch {
    int commandId = 0;
    bool on = false;
    std::function<bool()> isVisible;
    std::function<void()> show;  // without taking activation
    std::function<void()> hide;
};

struct FrameOptions {
    std::filesystem::path iniPath;                // qor.ini
    DeviceOpener openDevice;                      // the MIDI output devices
    std::function<bool(int id)> deviceExists;     // for clamping "Device" on load
    FrameTools tools;
};

class CMainFrame final : public QMainWindow,
                         public FrameServices,
                         public PlayerHost,
                         public ScorePalettes,
                         public NotePaletteChoice {
public:
    CMainFrame(CQorApp& app, FrameOptions options);
    ~CMainFrame() override;

    void SetDocuments(DocumentManager* documents) { documents_ = documents; }
    FrameTools& Tools() { return options_.tools; }
    void SetMixer(MixerLink mixer) { mixer_ = std::move(mixer); }
    // False when a window the frame makes at its creation could not be made.
    bool IsCreated() const { return created_; }
    void RegisterPalette(PaletteSwitch palette);

    QMdiArea& MdiArea() const { return *mdi_; }
    platform::ui::CommandTable& Commands() const { return *commands_; }
    platform::ui::StatusPanes& Panes() { return *panes_; }
    platform::ui::CommandTarget& Target() { return target_; }
    QToolBar* MainToolBar() const { return mainBar_; }
    QToolBar* HummingToolBar() const { return hummingBar_; }
    Player& GetPlayerObject() { return *player_; }
    CProgressWnd& Progress() { return *progress_; }

    // What the update rules read now.
    FrameStatus Status() const;
    ActiveChild ActiveChildKind() const;
    CQorChildWnd* ActiveScoreChild() const;
    ScoreViewBase* ActiveView() const;
    bool IsHummingMode() const { return hummingMode_; }
    // Whether `widget` is the mixer window or inside it.
    bool IsInMixer(const QWidget* widget) const;
    // The humming tool's window (null without FrameTools::makeHummingWindow).
    HummingWindow* Humming() const { return humming_; }
    // 32881: on takes the active view as the source; off asks first when a result would be
    // lost (`ask`), and is refused by No.
    void SetHummingMode(bool on, bool ask = true);
    // 713: the result into the source view, then off without asking.
    void TransferTranscription();

    // The title: the application's part ("キルネ", or with the project) and the active song.
    void SetBaseTitle(const QString& title);
    void UpdateFrameTitle();
    // The menu bar of the main frame or of the score windows, whichever fits the active child.
    void SyncMenus();
    // The File menus' recent files.
    void RefreshRecentFiles(const std::vector<std::filesystem::path>& entries);

    // "MIDI Config" back to qor.ini; a failure is shown and gives false.
    bool SaveSettings();
    // Sound-module reset (32879) with the chosen message: 0 GM System On, 1 GS Reset.
    void SendSoundModuleReset(int kind);
    // Stops a play and its repeat (the program is ending).
    void StopEverything();
    // The frame's close went through (the song parts were left and the settings saved).
    bool IsClosed() const { return closed_; }

    // FrameServices.
    bool IsScoreWindowActive() const override;
    bool IsActiveView(const ScoreViewBase* view) const override;
    bool GetInsertMode() const override { return insertMode_; }
    void ToggleInsertMode() override;
    void SetCaretLine(int line) override;
    void SetCaretBar(int bar) override;
    void SetAnchorLineText(std::string_view utf8) override;
    void SetAnchorBarText(std::string_view utf8) override;
    Player& GetPlayer() override { return *player_; }
    bool IsPlayerIdle() const override { return player_->IsPlayerIdle(); }
    void PlayFromEditor() override { player_->PlayFromEditor(); }
    LineClipboard& Clipboard() override { return clipboard_; }
    void ShowPalettes() override;
    bool IsAutoTranspose() const override { return autoTranspose_; }
    bool IsPlayCopiedRange() const override { return playCopiedRange_ && !clipboard_.Empty(); }
    bool IsHummingSource(const CQorDoc& doc) const override;
    void SetKeySignatureAll(std::uint16_t code) override;
    void SetTimeSignatureAll(std::uint16_t code) override;
    QPrinter* PrinterSetup() override;

    // PlayerHost.
    void ShowMessage(std::string_view utf8) override;
    void StartWindowTimer(int id, int ms) override;
    void KillWindowTimer(int id) override;
    int RepeatIntervalMs() override;
    MixerTrack GetMixerTrack(int track) override;
    void ApplyMixerMuteSolo(TrackTable& tracks) override;
    void ShowLevelLamp(int track, int segments) override;
    ActiveWindow GetActiveWindow() override;
    bool IsActiveSongMember() override;
    std::filesystem::path GetMemberPath(int member) override;
    std::optional<SongRef> FindMemberDocument(const std::filesystem::path& path) override;
    void FilePlayEnded() override;

    // The note and chord palettes (the other three palettes' lines go nowhere until they exist).
    NoteChordPalettes& NotePalettes() { return *notePalettes_; }
    void SyncNotePalette(LineRecord line) override;
    void ShowLineInEffectPalette(SongSettings settings, const LineRecord* line, int atEnd) override;
    CEffectPaletteWnd& EffectPalette() const { return *effectPalette_; }
    void ShowLineInZoomPalette(SongSettings settings, const LineRecord* rowLines, int column, int atEnd) override;
    // Copies the enlarged-edit palette's line into `line`; gives `line`.
    LineRecord* GetZoomPaletteLine(LineRecord* line) const;
    CZoomEditPaletteWnd& ZoomPalette() const { return *zoomPalette_; }
    void ShowLineInKeyboardPalette(LineRecord line) override;
    CKeyboardPaletteWnd& KeyboardPalette() const { return *keyboardPalette_; }
    int GetNoteKind() const override;
    int GetAccidental() const override;
    int GetDots() const override;
    bool IsMonitorOn() const override;
    // Posts a palette message to the humming window while the tool is on (the spare button's
    // to the active view all the same), else to the active view; to nobody without one.
    void PostPaletteMessage(int number, std::intptr_t wParam, std::intptr_t lParam);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void defineCommands();
    void defineFrameHandlers();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void createPalettes();
    void registerWindowPalette(int commandId, QWidget* window);
    void applySignatureToMembers(bool key, std::uint16_t code);
    void onSubWindowActivated(QMdiSubWindow* window);
    // After the active child went away: the most recently active child left becomes active.
    void activateNextChild();
    // Title, menus and command states after any change of the active child, none included.
    void followActiveChild();
    void placeHummingWindow();
    void fillWindowMenu(QMenu* menu);

    CQorApp& app_;
    FrameOptions options_;
    DocumentManager* documents_ = nullptr;
    MixerLink mixer_;
    std::vector<PaletteSwitch> palettes_;
    std::unique_ptr<NoteChordPalettes> notePalettes_;
    CEffectPaletteWnd* effectPalette_ = nullptr;  // a child of the frame
    CKeyboardPaletteWnd* keyboardPalette_ = nullptr;  // a child of the frame
    CZoomEditPaletteWnd* zoomPalette_ = nullptr;  // a child of the frame

    QMdiArea* mdi_ = nullptr;
    CProgressWnd* progress_ = nullptr;
    platform::ui::CommandTable* commands_ = nullptr;
    platform::ui::CommandTarget target_;
    std::unique_ptr<platform::ui::StatusPanes> panes_;
    QToolBar* mainBar_ = nullptr;
    QToolBar* hummingBar_ = nullptr;
    std::vector<QMenu*> frameMenus_;  // resource 2: no score window active
    std::vector<QMenu*> scoreMenus_;  // resource 3: a score window active
    bool showingScoreMenus_ = false;
    QString baseTitle_;
    QPointer<QMdiSubWindow> lastActive_;

    LineClipboard clipboard_;
    bool insertMode_ = true;
    bool hummingMode_ = false;
    HummingWindow* humming_ = nullptr;      // a child of the MDI area
    QPointer<ScoreViewBase> hummingSource_;  // the view the tool works for
    bool playCopiedRange_ = false;
    bool autoTranspose_ = false;

    platform::timer::ThreadTimer timer_;  // before the player, which stops it
    std::unique_ptr<Player> player_;
    std::map<int, QTimer*> windowTimers_;
    bool settingsSaved_ = false;
    bool closed_ = false;
    bool created_ = true;
};

}  // namespace qor
