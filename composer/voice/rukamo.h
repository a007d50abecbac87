#pragma once
// CRukamo: the humming tool's window, "ルカモ－採譜データ". The main frame builds one, hidden,
// and shows it above the score while the tool is on. Its client area (278 pixels high) shows
// the recording as a wave with the detected boundaries (red) and the user's marks (inverted) at
// the top and the transcription as one row of staff notation below; a horizontal scroll bar
// (lines, 0 to 100) moves the notation.
//
// The logic lives in RukamoTool; this window hands it the device messages, the playback-ended
// message, the count-down timer, keys, clicks and palette messages, and draws what it asks.
//
// The main frame drives it (see Commands() for the humming tool bar):
//   on:   OpenSession(); if !IsSessionReady() CloseSession() and stay off; SetSongHeader(the
//         document's settings and default notes); show it.
//   off:  ask first when ResultCount() > 0; CloseSession() (it stops whatever runs); hide it.
//   713:  the source view inserts ResultLines(), ResultCount(); then off without asking.
//   palette messages (WM_PALETTE_REST, _NOTE, _DOTS, _CHORD, _KEY) are posted to this window
//   while the tool is on; the Insert key's ToggleInsertMode is followed by UpdatePalettes().
//
// UI thread only.

#include "composer/frame/humming_window.h"
#include "composer/document/line_record.h"
#include "composer/voice/rukamo_tool.h"
#include "composer/voice/wave_painter.h"
#include "platform/ui/command_table.h"

#include <QSize>
#include <QWidget>

#include <filesystem>
#include <memory>

class QMdiSubWindow;
class QScrollBar;

namespace platform::ui {
class Canvas;
class CanvasWidget;
}  // namespace platform::ui

namespace qor {

class CStripIndicatorWnd;
class FrameServices;
class RukamoClientArea;
class VoiceToolChrome;

class CRukamo final : public QWidget, public RukamoHost, public HummingWindow {
public:
    static constexpr int kClientHeight = 278;   // the frame gives the client area this height
    static constexpr int kNotationTop = 139;    // the staff row starts here
    static constexpr int kFrameWidth = 4;       // the system's sizing frame, pixels
    static constexpr int kCaretY = 150;

    // `profile`: qor.ini. The window is hidden until the frame shows it.
    CRukamo(FrameServices& frame, std::filesystem::path profile);
    ~CRukamo() override;

    // Makes the window an MDI child of `parent` when it is a QMdiArea (caption, no close
    // button: the frame switches the tool off), else a plain child; then the count-down popup.
    // False when the popup cannot be made. Hidden afterwards.
    bool CreateToolWindow(QWidget* parent) override;
    QWidget* Widget() override { return this; }
    // The window the frame shows and places: the MDI child around this one, or this one.
    QWidget* FrameWindow() override;
    // The window size whose client area is `width` x 278.
    QSize SizeForClient(int width) const;

    // --- Lifecycle and commands (the frame's side) ---------------------------------------
    void OpenSession() override;
    void CloseSession() override;
    bool IsSessionReady() const override { return tool_.IsSessionReady(); }
    void SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes) override;
    int GetState() const override { return tool_.GetState(); }
    bool OnPlayResult() { return tool_.OnPlayResult(); }
    void OnStopResult() { tool_.OnStopResult(); }
    void OnUndoBoundary() { tool_.OnUndoBoundary(); }
    void OnReconvert() { tool_.OnReconvert(); }
    void OnOctaveDown() { tool_.OnOctaveDown(); }
    void OnOctaveUp() { tool_.OnOctaveUp(); }
    bool OnRecStart() { return tool_.OnRecStart(); }
    void OnRecStop() { tool_.OnRecStop(); }
    void OnPlayAndRec() { tool_.OnPlayAndRec(); }
    bool CanOctaveUp() const { return tool_.CanOctaveUp(); }
    bool CanOctaveDown() const { return tool_.CanOctaveDown(); }
    void AutoTranspose() { tool_.AutoTranspose(); }
    void ReloadVoiceParams() override { tool_.ReloadVoiceParams(); }
    void UpdatePalettes() override;
    const LineRecord* ResultLines() const override { return tool_.ResultLines(); }
    int ResultCount() const override { return tool_.ResultCount(); }
    int MarkCount() const { return static_cast<int>(tool_.Marks().size()); }

    // Handlers of 702..706 and 709..712 with update handlers for 702..713 by the tool's state.
    // The frame handles 700 and 701 (dialogs), 707 and 708 (its flags) and 713 (the transfer).
    platform::ui::CommandTarget& Commands() override { return commands_; }

    // --- Geometry (client coordinates) ---------------------------------------------------
    WaveRect GetWaveRect() const;
    int GetFirstLineX() const;
    bool IsRightOfFirstLine(int x, int y) const;
    int GetEndX() const;
    bool IsLeftOfEnd(int x, int y) const;
    int LineAtX(int x, int y) const;

    // --- Drawing -------------------------------------------------------------------------
    void DrawNotation(platform::ui::Canvas& canvas);
    void DrawSeparator(platform::ui::Canvas& canvas);
    void DrawUserBoundaries(platform::ui::Canvas& canvas);

    // --- For tests -----------------------------------------------------------------------
    RukamoTool& Tool() { return tool_; }
    platform::ui::CanvasWidget& ClientArea() const;
    QScrollBar& HorizontalScrollBar() const { return *hBar_; }
    CStripIndicatorWnd* Indicator() const;
    bool IsCaretShown() const { return caretShown_; }

    // RukamoHost.
    platform::events::PosterPtr WindowPoster() override { return poster_; }
    Player* GetPlayer() override;
    void ShowMessage(std::string_view utf8) override;
    void StartTimer(int id, int ms) override;
    void KillTimer(int id) override;
    void ShowIndicator(int picture) override;
    void SetIndicatorPicture(int picture) override;
    void HideIndicator() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool IsAutoTranspose() const override;
    bool IsPlayCopiedRange() const override;
    bool GetInsertMode() const override;
    void DrawWaveNow() override;
    void InvertMark(std::uint32_t samplePosition) override;
    void RedrawResult() override;
    void DrawNotation() override;

protected:
    bool event(QEvent* event) override;

private:
    friend class RukamoClientArea;
    void paintClient(platform::ui::Canvas& canvas);
    void drawWave(platform::ui::Canvas& canvas);
    void keyPressed(int key);
    void mousePressed(int x, int y);
    void focusChanged(bool in);
    void scrollTo(int position);
    int caretX() const;
    void defineCommands();
    int markX(std::uint32_t samplePosition) const;

    FrameServices& frame_;
    // Before the tool: the tool's destructor still hides the popup through it.
    std::unique_ptr<VoiceToolChrome> chrome_;  // the count-down timer and popup, the wait cursor
    RukamoTool tool_;
    platform::events::PosterPtr poster_;
    RukamoClientArea* area_ = nullptr;
    QMdiSubWindow* frameWindow_ = nullptr;  // the MDI child around this window, when there is one
    QScrollBar* hBar_ = nullptr;
    platform::ui::CommandTarget commands_;
    int firstX_ = 0;          // x of line 0's column before scrolling
    bool caretShown_ = false;  // while the client has the focus
    bool settingBar_ = false;  // scroll bar changes made by the window itself
    LineRecord blankAtEnd_{};  // what the effect palette shows past the last line
};

}  // namespace qor
