#pragma once
// The lyric window (class `ZELDISP`): a captioned, sizable popup that shows one lyric line in
// the song's font and colours. What it shows is decided by its LyricDisplay; key presses go to
// the main window's keyboard control and its close box turns the option off.
//
// Thread rules: UI thread only.

#include "lyriccd/lyric.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace zelcdn {

class LyricWindow final : public QWidget, public LyricSurface {
public:
    // `keys` gets every key press and release (down true), `closed` the close box.
    LyricWindow(std::function<void(QKeyEvent*, bool)> keys, std::function<void()> closed, QWidget* parent = nullptr);

    LyricDisplay& display() { return display_; }
    QLabel* line() const { return line_; }
    // Closes without telling: the option was turned off already.
    void closeQuietly();

    // LyricSurface
    void setCaption(const std::string& text) override;
    void setLine(const std::string& text) override;
    FontMetrics setFont(const FontRecord& font) override;
    void setColors(std::uint32_t text, std::uint32_t background) override;
    void resize(int width, int height) override;
    int captionHeight() const override;
    ScreenSize screen() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    std::function<void(QKeyEvent*, bool)> keys_;
    std::function<void()> closed_;
    QLabel* line_;
    QColor background_ = Qt::white;
    bool quiet_ = false;
    LyricDisplay display_{*this};
};

// The metrics of a font record as the canvas draws it.
FontMetrics fontMetricsOf(const FontRecord& font);

}  // namespace zelcdn
