#pragma once
// What the windows of the score editor and the voice tools ask of the main frame. They reach
// it through the application (CQorApp::MainFrameServices) while the main frame is the main
// window. Qt-free: the editor's logic may call it without knowing the frame's widgets.
//
// UI thread only.

#include <cstdint>
#include <string_view>

class QPrinter;

namespace qor {

class CQorDoc;
class LineClipboard;
class Player;
class ScoreViewBase;

class FrameServices {
public:
    virtual ~FrameServices() = default;

    // An MDI child is active, it is not the mixer and it is not minimised.
    virtual bool IsScoreWindowActive() const = 0;
    // `view` is the active view of the active child, and that child is not minimised.
    virtual bool IsActiveView(const ScoreViewBase* view) const = 0;

    // Insert (true) or overwrite (false); the Insert key flips it.
    virtual bool GetInsertMode() const = 0;
    virtual void ToggleInsertMode() = 0;

    // Status panes of the caret (numbers from 1) and of the selection's other end ("" clears).
    virtual void SetCaretLine(int line) = 0;
    virtual void SetCaretBar(int bar) = 0;
    virtual void SetAnchorLineText(std::string_view utf8) = 0;
    virtual void SetAnchorBarText(std::string_view utf8) = 0;

    // The player that every window plays through, and the editors' play.
    virtual Player& GetPlayer() = 0;
    virtual bool IsPlayerIdle() const = 0;
    virtual void PlayFromEditor() = 0;

    // The line clipboard shared by all score windows.
    virtual LineClipboard& Clipboard() = 0;

    // Palettes come back when a score window is sized or activated.
    virtual void ShowPalettes() = 0;

    // Humming tool flags.
    virtual bool IsAutoTranspose() const = 0;
    virtual bool IsPlayCopiedRange() const = 0;
    virtual bool IsHummingSource(const CQorDoc& doc) const = 0;

    // Key or time signature for every project member (the document's dialogs with "全トラック
    // 変更する" on).
    virtual void SetKeySignatureAll(std::uint16_t code) = 0;
    virtual void SetTimeSignatureAll(std::uint16_t code) = 0;

    // The printer set-up of the program's run (printer, paper, orientation) that print and
    // preview start from; nullptr: the system's default printer.
    virtual QPrinter* PrinterSetup() { return nullptr; }
};

}  // namespace qor
