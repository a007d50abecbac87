#pragma once
// The main frame's note and chord palettes: the two CPaletteBar windows, the palette state,
// the button commands 600..618 and 630..661 with their check and greyed states, the messages
// the buttons post, and the two switches of the Tools menu (32875, 32876).
//
// UI thread only.

#include "composer/editor/palette_state.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace platform::ui {
class CommandTable;
class CommandTarget;
}  // namespace platform::ui

namespace qor {

class CPaletteBar;
struct PaletteSwitch;

class NoteChordPalettes {
public:
    struct Host {
        QWidget* frame = nullptr;
        platform::ui::CommandTable* commands = nullptr;
        platform::ui::CommandTarget* target = nullptr;
        // Posts a palette message to where palette input goes now.
        std::function<void(int number, std::intptr_t wParam, std::intptr_t lParam)> post;
        std::function<void(PaletteSwitch)> registerSwitch;
        std::function<void(int context)> help;
    };

    explicit NoteChordPalettes(Host host);
    ~NoteChordPalettes();

    // Defines the buttons' commands and makes both palettes (hidden until switched on) with
    // their switches. False when a palette cannot be made.
    bool Create();

    const palette::PaletteState& State() const { return state_; }
    // The chord notes the chord message points at; they live as long as the frame.
    const std::array<int, 4>& ChordNotes() const { return state_.chordNotes; }
    void SyncNotePalette(const LineRecord& line) { palette::SetNotePaletteFromLine(state_, line); }

    CPaletteBar* NoteBar() const { return note_; }
    CPaletteBar* ChordBar() const { return chord_; }

private:
    void defineButtons();
    CPaletteBar* createBar(const QString& title, std::span<const int> ids, bool note);
    void press(int id);

    Host host_;
    palette::PaletteState state_;
    CPaletteBar* note_ = nullptr;   // children of the frame
    CPaletteBar* chord_ = nullptr;
};

}  // namespace qor
