#pragma once
// CMixer: the composer's 16-track mixer, "ミキサー", a fixed-size MDI child of the main frame
// drawn from pictures (composer/app/mixer_pictures.h) over the plain MixerDesk. The main frame
// makes it once at start-up and keeps it for the whole run; its close box only minimises it.
// Clicks and drags write straight into the player's track table, also while a song plays, and
// repaint only the element that changed.
//
// UI thread only.

#include "composer/app/main_frame.h"
#include "composer/app/mixer_desk.h"
#include "composer/app/mixer_pictures.h"

#include <QMdiSubWindow>

#include <functional>

class QMdiArea;

namespace platform::ui {
class CanvasWidget;
}

namespace qor {

inline constexpr int kMixerHelpContext = 6;

class CMixer final : public QMdiSubWindow {
public:
    struct Hooks {
        MixerDesk::SlotAccess slot;           // the player's track slot i
        std::function<void(int member)> openMember;  // a number button
    };
    explicit CMixer(Hooks hooks);

    // Adds the mixer to `area`, visible at (0, 0) with a 572 x 281 client area; false when it
    // cannot be made (its pictures are missing), and the mixer is then not in the area.
    bool Create(QMdiArea& area);
    // What the main frame calls: values and switches for the track reset, mute and solo for a
    // project play, the level lamps.
    MixerLink Link();

    MixerDesk& Desk() { return desk_; }
    const MixerPictures& Pictures() const { return pictures_; }
    platform::ui::CanvasWidget& Panel() const;

    // Lamp frame `level` (limited to 0..12) at track `track`, drawn at once.
    void SetLevelMeter(int track, int level);
    // The slot mutes of every track (before a project play starts).
    void UpdateMutes() { desk_.ApplyMutes(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class MixerPanel;
    void press(int x, int y);
    void move(int x, int y);
    void release();

    Hooks hooks_;
    MixerDesk desk_;
    MixerPictures pictures_;
    platform::ui::CanvasWidget* panel_ = nullptr;
};

}  // namespace qor
