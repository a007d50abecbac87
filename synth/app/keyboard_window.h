#pragma once
// "KVX95 Visual Player": the keyboard display's window, 642 x 418 pixels on white, at its saved
// place. Its 640 x 400 panel is drawn into a picture of its own: the header (current file, the
// song's title line, the playback settings), the channel labels of the loaded song and seventeen
// keyboards. While a song plays through the wave output a 51 ms timer lights keys at random; the
// marks go onto the window only, so a repaint shows the bare keyboard until the next tick.
// Closing only hides it.

#include "platform/ui/bitmap.h"
#include "platform/ui/canvas_widget.h"
#include "synth/app/keyboard_panel.h"
#include "synth/player_settings.h"

#include <QTimer>

namespace synth::app {

class KeyboardWindow : public platform::ui::CanvasWidget {
public:
    // `random` is the animation's rand(); by default a generator seeded from the clock.
    explicit KeyboardWindow(PlayerSettings& settings, keys::KeyAnimator::Random random = {}, QWidget* parent = nullptr);
    void storePlace();

    // CMD_SONG_LOADED: the panel redrawn for the song just read (the current path and the title
    // line are the player's, UTF-8).
    void songLoaded(const SongImage& song, const std::string& path, const std::string& titleLine);
    // key_timer_start / key_timer_stop.
    void keyTimerStart();
    void keyTimerStop();
    bool keyTimerActive() const { return timer_.isActive(); }
    // One animation step (what the timer runs); nothing while the settings say it is hidden.
    void tick();

    // The panel as last drawn, without marks.
    const platform::ui::Bitmap& panel() const { return panel_; }
    const keys::KeyAnimator& animator() const { return animator_; }

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void drawKeyboard();

    PlayerSettings& settings_;
    platform::ui::Bitmap panel_;
    keys::KeyAnimator animator_;
    QTimer timer_;
};

}  // namespace synth::app
