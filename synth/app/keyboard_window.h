#pragma once
// "KVX95 Visual Player": the keyboard display's window, 642 x 418 pixels on white, at its saved
// place. Closing only hides it.
// FIXME: the keys and their animation come with the keyboard display; this is its window only.

#include "synth/player_settings.h"

#include <QWidget>

namespace synth::app {

class KeyboardWindow : public QWidget {
public:
    explicit KeyboardWindow(PlayerSettings& settings, QWidget* parent = nullptr);
    void storePlace();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlayerSettings& settings_;
};

}  // namespace synth::app
