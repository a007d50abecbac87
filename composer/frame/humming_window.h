#pragma once
// The humming tool's window as the main frame drives it: switched on and off with 32881, its
// tool bar commands routed to it while it is on, and its result handed to the source view by
// 713. The voice tools provide the window (FrameTools::makeHummingWindow); header only, so the
// frame needs no link to them.
//
// UI thread only.

#include "composer/document/line_record.h"

class QWidget;

namespace platform::ui { class CommandTarget; }

namespace qor {

class HummingWindow {
public:
    virtual ~HummingWindow() = default;

    // The tool's own window: palette messages are posted to it.
    virtual QWidget* Widget() = 0;
    // What the frame shows, hides and places: the MDI child around the tool's window, or that
    // window itself.
    virtual QWidget* FrameWindow() = 0;
    // Puts the window into `parent` (a QMdiArea makes it an MDI child with its caption); false
    // when it cannot be made. Hidden afterwards.
    virtual bool CreateToolWindow(QWidget* parent) = 0;

    // Switching on: OpenSession, then IsSessionReady (CloseSession and stay off when false),
    // then SetSongHeader with the source document's settings and default notes. Switching off:
    // CloseSession, which stops whatever still runs.
    virtual void OpenSession() = 0;
    virtual void CloseSession() = 0;
    virtual bool IsSessionReady() const = 0;
    virtual void SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes) = 0;

    // 0 idle; anything else records or plays.
    virtual int GetState() const = 0;
    virtual const LineRecord* ResultLines() const = 0;
    virtual int ResultCount() const = 0;
    // The palettes follow the window's caret (after the Insert key in humming mode).
    virtual void UpdatePalettes() = 0;
    // After the voice-recognition settings dialog ends with OK.
    virtual void ReloadVoiceParams() = 0;
    // Handlers and update rules of the humming tool bar (the frame's own: 700, 701, 707, 708, 713).
    virtual platform::ui::CommandTarget& Commands() = 0;
};

}  // namespace qor
