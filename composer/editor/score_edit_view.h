#pragma once
// The score view with its keys, mouse, scroll bars, editing and undo: the arrow keys move the
// anchor or (with Shift) the caret, Tab types a bar line, Enter a row end, Backspace and Delete
// delete, a press places anchor and caret and a drag extends the selection (auto-scrolling on
// timer 11 when the pointer leaves the window), the scroll bars move the rows, and the Undo
// command takes back the last ten edits.
//
// The positions and edits themselves are plain code (score_positions.h, score_editing.h); this
// class feeds them the window's events and writes the positions back into the view, which
// draws them. Every edit needs an idle player, as every editing command does.
//
// UI thread only.

#include "composer/editor/effect_kind.h"
#include "composer/editor/score_editing.h"
#include "composer/editor/score_palettes.h"
#include "composer/editor/score_positions.h"
#include "composer/editor/score_view.h"
#include "composer/editor/undo_ring.h"
#include "platform/ui/command_table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QTimer;

namespace qor {

class ScoreEditView final : public CQorView {
public:
    ScoreEditView(CQorDoc& document, FrameServices& frame, QWidget* parent = nullptr);
    ~ScoreEditView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint) override;
    // The Undo command (57643) and its update handler.
    platform::ui::CommandTarget* Commands() override { return &commands_; }

    // --- Keys, as the key-down handler runs them ------------------------------------------------
    void KeyLeft(bool shift);
    void KeyRight(bool shift);
    void KeyUp(bool shift);
    void KeyDown(bool shift);

    // --- Editing --------------------------------------------------------------------------------
    void InsertBarOrRowEnd(int kind);
    void Backspace();
    void DeleteForward();
    // The humming tool's lines, inserted at the anchor as one undo step.
    score::TranscribedResult InsertTranscribedLines(const LineRecord* lines, int n);
    // Records an edit of lines first..last before it is made (the palettes and menu commands);
    // false: the edit must not go ahead.
    bool SaveUndo(score::UndoKind kind, int first, int last, std::optional<int> defaultKind = std::nullopt);
    // Drops the newest undo record and puts the positions back as they were before it.
    void PopUndo();
    void Undo();
    const score::UndoRing& UndoRing() const { return ring_; }

    // --- Effects (score_edit_effects.cpp) -------------------------------------------------------
    // The selected lines' values of `kind` in the effect sheet (with the function page when
    // `functionPage` is 1); OK writes them back as one undo step of kind 8.
    void EditEffect(int kind, int functionPage);
    // The song default of an effect kind, as the one-value dialog edits it.
    int GetEffectDefault(int kind) const;
    std::string_view GetEffectName(int kind) const;
    EffectRange GetEffectRange(int kind) const;
    void SetEffectDefault(int kind, int value);
    // The song default of `kind` in the one-value dialog; a changed value marks the song modified.
    void EditEffectDefault(int kind);
    // Hold (32823): the song default without a selection, else the selected lines and the
    // default as one undo step.
    void EditHold();
    // Instrument (32819): the melody or rhythm dialog on the song's settings; with a selection
    // its lines take the instrument (and, for a rhythm song, the drum notes) as one undo step.
    void EditInstrument();
    // Transpose (32827): the selection's notes by semitones or octaves, as one undo step.
    void Transpose();

    // --- The measure under the anchor -----------------------------------------------------------
    // Where the note palette's monitor button is read; without one the monitor counts as off.
    void SetMonitorSource(std::function<bool()> isMonitorOn) { isMonitorOn_ = std::move(isMonitorOn); }
    // Plays the measure under the anchor when the player is idle, the monitor is on and the
    // anchor stands on a note.
    void PlayCurrentMeasure();

    // --- Chord identification (32874): the dialog over the selection, modal ------------------
    void IdentifyChords();

    // --- Palette input (the palettes' posted messages) ------------------------------------------
    // Where the note value and dots are read; by default the frame's note palette (a quarter
    // note without dots while the frame has none).
    void SetPaletteChoice(const NotePaletteChoice* choice) { choice_ = choice; }
    void OnPaletteRest(int kind);
    void OnPaletteChord(const int* notes);
    void OnPaletteNote();
    void OnPaletteDots();
    void OnPaletteKey(const LineRecord* line);

    // --- For tests ------------------------------------------------------------------------------
    const score::ScorePositions& Positions() const { return state_; }
    // System beeps the view has sounded (row-mark searches that found nothing).
    int Beeps() const { return beeps_; }
    bool IsAutoScrollRunning() const;

private:
    class Window;
    class PlayEndReceiver;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    bool editingAllowed() const;
    void defineEffectCommands();
    // score_edit_structure.cpp
    void defineStructureCommands();
    int tupletCount() const;
    bool canTie() const;
    void restructured();
    using WindowOp = std::function<void(score::PositionModel&, score::ScoreEditing&, score::ScoreEditWindow&)>;
    void runOp(const WindowOp& op);
    // Runs `op` on the positions taken from the view and writes them back afterwards.
    template <typename Op>
    void run(Op&& op);
    // Runs a palette input on the positions, sounding the measure where the input asks.
    template <typename Op>
    void runPalette(Op&& op);
    void playMeasure(score::ScoreEditing& editing);
    void loadPositions();
    void storePositions();
    // Ranges and positions of both bars, without their change signals.
    void setScrollBars(int vPosition);
    void verticalBarAction(int action);
    void horizontalBarAction(int action);

    std::unique_ptr<Window> window_;
    score::ScorePositions state_;
    score::UndoRing ring_;
    score::Position storedAnchor_;  // what the view held after the last write-back
    score::Position storedCaret_;
    bool pendingRepaint_ = false;
    bool pendingCaretInfo_ = false;
    QTimer* autoScroll_ = nullptr;  // timer 11
    score::Point lastPointer_;      // where the pointer was last seen during a drag (client)
    platform::ui::CommandTarget commands_;
    std::function<bool()> isMonitorOn_;
    const NotePaletteChoice* choice_ = nullptr;
    PlayEndReceiver* playEnd_ = nullptr;  // child object
    bool measurePlayed_ = false;
    int beeps_ = 0;
    std::uint32_t measureGeneration_ = 0;
};

// The score editor's view for the application's document template.
ScoreViewBase* MakeScoreEditView(CQorDoc& document, FrameServices& frame, QWidget* parent);

}  // namespace qor
