#pragma once
// When the main frame's commands are enabled and checked, from a snapshot of what the frame
// knows: player state, humming mode, the active child window, the project and the line
// clipboard. Qt-free so the rules are tested as a table; the frame's update handlers call them.

namespace qor {

enum class ActiveChild { None, Score, Mixer };

struct FrameStatus {
    bool playerIdle = true;
    bool hummingMode = false;
    ActiveChild child = ActiveChild::None;
    bool childMinimised = false;
    bool hasActiveView = false;    // the active child has an active view with a document
    int activeDocumentLines = 0;   // lines of that document
    bool projectOpen = false;
    int clipboardLines = 0;
    bool hummingWindowIdle = true; // the humming window's state is 0
};

// An MDI child is active, it is not the mixer and it is not minimised.
bool IsScoreWindowActive(const FrameStatus& s);

// 32772: idle, humming off, and either the mixer (not minimised) with a project open, or a
// child that is not minimised whose active view's document holds at least one line.
bool CanPlay(const FrameStatus& s);
// 32773.
bool CanStop(const FrameStatus& s);
// 32850, 32848, 32880, 32879, 32856, 32858.
bool CanUsePlayerSettings(const FrameStatus& s);
// 32859: idle and lines in the clipboard.
bool CanPracticeVocals(const FrameStatus& s);
// 32881: humming mode on, or idle with an active view that has a document.
bool CanToggleHumming(const FrameStatus& s);
// 32790: idle and a project open.
bool CanExportMidiFile(const FrameStatus& s);
// 32882: idle and the humming window idle.
bool CanChooseWaveDevice(const FrameStatus& s);

}  // namespace qor
