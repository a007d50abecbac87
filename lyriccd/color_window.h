#pragma once
// The colour window (class `ZELCOLOR`): "文字色" 301 and "背景色" 302 choose the working text and
// background colours, shown on a sample beside the program's icon; "OK" 303 hands them on and
// closes, whatever the owner then does with them; "ｷｬﾝｾﾙ" 304 closes. Key presses go to the main
// window's keyboard control.
//
// Thread rules: UI thread only.

#include "lyriccd/button_pictures.h"
#include "platform/ui/canvas_widget.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelcdn {

inline constexpr int kColorCaption = 311;    // the main window's caption colours
inline constexpr int kColorOneSong = 312;    // the lyric colours of one song
inline constexpr int kColorAllSongs = 313;   // ... of every song

class ColorWindow final : public platform::ui::CanvasWidget {
public:
    struct Hooks {
        // The colour chooser from `initial`; nullopt when cancelled.
        std::function<std::optional<std::uint32_t>(std::uint32_t initial)> choose;
        // OK, before the window closes (also when the owner's question is cancelled).
        std::function<void(std::uint32_t text, std::uint32_t background)> ok;
        std::function<void()> closed;
        std::function<void(QKeyEvent*, bool)> keys;
    };
    ColorWindow(int mode, const QString& caption, std::uint32_t text, std::uint32_t background, Hooks hooks,
                QWidget* parent = nullptr);

    int mode() const { return mode_; }
    std::uint32_t text() const { return text_; }
    std::uint32_t background() const { return background_; }

protected:
    void paintCanvas(platform::ui::Canvas& c) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    int mode_;
    std::uint32_t text_, background_;
    Hooks hooks_;
    Icon icon_;   // ICOCD1
};

}  // namespace zelcdn
