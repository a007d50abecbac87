#pragma once
// A score view over a song part, with a frame that records what the view tells it, and a quiet
// frame for tests to build their own on.

#include "composer/frame/frame_services.h"
#include "composer/document/player.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_palettes.h"
#include "composer/editor/score_view.h"
#include "composer/editor/tests/score_test_lines.h"
#include "platform/events/poster.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/timer/manual_timer.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace qor::view_test {

// A main frame that answers every question the way a quiet one would: the view is the active
// one, the player is idle and never asked to play, no palettes or clipboard. Tests override what
// they watch.
class StubFrame : public FrameServices {
public:
    bool insertMode = false;

    bool IsScoreWindowActive() const override { return true; }
    bool IsActiveView(const ScoreViewBase*) const override { return true; }
    bool GetInsertMode() const override { return insertMode; }
    void ToggleInsertMode() override { insertMode = !insertMode; }
    void SetCaretLine(int) override {}
    void SetCaretBar(int) override {}
    void SetAnchorLineText(std::string_view) override {}
    void SetAnchorBarText(std::string_view) override {}
    Player& GetPlayer() override { std::abort(); }
    bool IsPlayerIdle() const override { return true; }
    void PlayFromEditor() override {}
    LineClipboard& Clipboard() override { std::abort(); }
    void ShowPalettes() override {}
    bool IsAutoTranspose() const override { return false; }
    bool IsPlayCopiedRange() const override { return false; }
    bool IsHummingSource(const CQorDoc&) const override { return false; }
    void SetKeySignatureAll(std::uint16_t) override {}
    void SetTimeSignatureAll(std::uint16_t) override {}
};

// Records what the view tells the status panes and the palettes; the view never plays here.
class RecordingFrame final : public StubFrame, public ScorePalettes {
public:
    bool active = true;
    int caretLine = 0;
    int caretBar = 0;
    std::string anchorLine = "unset";
    std::string anchorBar = "unset";
    int caretInfoCalls = 0;  // SetCaretLine calls
    LineRecord noteLine{};
    LineRecord keyboardLine{};
    const LineRecord* effectLine = nullptr;
    const LineRecord* zoomRow = nullptr;
    int zoomColumn = -1;
    int atEnd = -1;

    bool IsScoreWindowActive() const override { return active; }
    bool IsActiveView(const ScoreViewBase*) const override { return active; }
    void SetCaretLine(int line) override {
        caretLine = line;
        ++caretInfoCalls;
    }
    void SetCaretBar(int bar) override { caretBar = bar; }
    void SetAnchorLineText(std::string_view t) override { anchorLine = t; }
    void SetAnchorBarText(std::string_view t) override { anchorBar = t; }

    void SyncNotePalette(LineRecord line) override { noteLine = line; }
    void ShowLineInEffectPalette(SongSettings, const LineRecord* line, int end) override {
        effectLine = line;
        atEnd = end;
    }
    void ShowLineInZoomPalette(SongSettings, const LineRecord* rowLines, int column, int) override {
        zoomRow = rowLines;
        zoomColumn = column;
    }
    void ShowLineInKeyboardPalette(LineRecord line) override { keyboardLine = line; }
};

// A song part holding `lines`, with the given key and time signature.
inline void FillSong(CQorDoc& doc, const std::vector<LineRecord>& lines, int key = 0, int time = 5) {
    doc.AllocLines();
    SongSettings s = doc.GetSettings();
    s.keySignature = static_cast<std::uint16_t>(key);
    s.timeSignature = static_cast<std::uint16_t>(time);
    doc.SetSettings(s);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) doc.InsertLine(i, lines[static_cast<std::size_t>(i)]);
}

}  // namespace qor::view_test
