/*
 * Keeps a 640 x 400 bitmap of the panel and blits it on every paint, while the timer's ticks paint
 * lit marks straight onto the window. drawKeyboard paints the bare keyboards. songLoaded repaints
 * them, then writes the header and labels over them. keyTimerStart relights the animator before
 * starting the timer. Place and shown state live in the shared PlayerSettings.
 */
#include "synth/app/keyboard_window.h"

#include "platform/text/cp932.h"
#include "platform/ui/canvas.h"

#include <QCloseEvent>

#include <chrono>
#include <random>

namespace synth::app {

namespace ui = platform::ui;

namespace {

constexpr ui::Rgb kBackdrop{63, 63, 63};
constexpr ui::Rgb kPanelBlue{0, 0, 127};
constexpr ui::Rgb kLitRed{255, 0, 0};

ui::Rect rectOf(const keys::Box& b) { return {b.left, b.top, b.right, b.bottom}; }

// "MSMINCHO" 16 high, and its 7-pixel-wide variant for long labels.
ui::Font panelFont(int width = 0) {
    ui::Font f;
    f.family = "IPAMincho";
    f.height = -16;
    f.width = width;
    return f;
}

// Held in a shared_ptr so every copy of the returned function advances one engine. minstd_rand
// yields only positive values, which the animator takes modulo the cell count.
keys::KeyAnimator::Random clockSeeded() {
    auto engine = std::make_shared<std::minstd_rand>(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine] { return static_cast<std::uint32_t>((*engine)()); };
}

}  // namespace

KeyboardWindow::KeyboardWindow(PlayerSettings& settings, keys::KeyAnimator::Random random, QWidget* parent)
    : CanvasWidget(parent),
      settings_(settings),
      panel_(keys::kPanelWidth, keys::kPanelHeight),
      animator_(random ? std::move(random) : clockSeeded()) {
    setObjectName(QStringLiteral("KVX95#2"));
    setWindowTitle(QStringLiteral("KVX95 Visual Player"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setBackground(ui::colors::white);
    setFixedSize(642, 418);
    move(settings.keyboardLeft, settings.keyboardTop);
    // The panel is complete before the first show. The timer is wired here but runs only from
    // keyTimerStart.
    drawKeyboard();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(keys::kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void KeyboardWindow::drawKeyboard() {
    ui::Canvas c(panel_);
    c.setPen(ui::Pen{});
    c.setBrush(ui::Brush::solid(kBackdrop));
    c.rectangle(rectOf(keys::kBackground));
    c.setBrush(ui::Brush::solid(kPanelBlue));
    for (const keys::Box& b : keys::kPanels) c.rectangle(rectOf(b));
    c.setBrush(ui::Brush::solid(ui::colors::white));
    // Eight octaves per row, 56 white and 40 black keys; the black keys are drawn last so they sit
    // over the whites.
    for (int row = 0; row < keys::kRows; ++row)
        for (int j = 0; j < 56; ++j) c.rectangle(rectOf(keys::whiteKeyBox(row, j)));
    c.setBrush(ui::Brush::solid(ui::colors::black));
    for (int row = 0; row < keys::kRows; ++row)
        for (int b = 0; b < 40; ++b) c.rectangle(rectOf(keys::blackKeyBox(row, b)));
}

void KeyboardWindow::songLoaded(const SongImage& song, const std::string& path, const std::string& titleLine) {
    // Repainting the bare keyboard first wipes the previous song's header and labels.
    drawKeyboard();
    ui::Canvas c(panel_);
    c.setTextColor(ui::colors::white);
    c.setBackgroundColor(kPanelBlue);
    c.setBackgroundMode(ui::BackgroundMode::Opaque);
    c.setFont(panelFont());
    // Drawn without clipping: a long text runs on past its box.
    c.textOut(4, 4, "File  : " + platform::text::pathForDisplay(path));
    c.textOut(4, 20, titleLine);
    c.textOut(300, 36, keys::rateText(settings_.playRate));
    c.textOut(380, 36, keys::panText(settings_.playPan));
    c.textOut(460, 36, keys::effectText(settings_.playEffect));
    for (const keys::ChannelLabel& label : keys::channelLabels(song)) {
        // A label over 14 bytes, say 15, is set in the 7-pixel-wide variant; shorter labels use
        // the font's default width.
        c.setFont(panelFont(label.text.size() > keys::kNarrowAbove ? 7 : 0));
        c.textOut(keys::kLabelLeft, keys::labelTop(label.row), platform::text::toUtf8(label.text));
    }
    // Only the panel reaches the window, so marks lit so far vanish until their cells next change.
    invalidate();
}

void KeyboardWindow::paintCanvas(ui::Canvas& canvas) { canvas.bitBlt(0, 0, panel_); }

void KeyboardWindow::keyTimerStart() {
    animator_.start();
    timer_.start();
}

void KeyboardWindow::keyTimerStop() { timer_.stop(); }

void KeyboardWindow::tick() {
    // The animator does not advance while the window is hidden, though the timer keeps firing.
    if (!settings_.keyboardShown) return;
    drawNow([this](ui::Canvas& c) {
        animator_.tick([&c](int cell, bool lit) {
            const ui::Rgb colour =
                lit ? kLitRed : keys::isBlackKey(cell % keys::kKeysPerRow) ? ui::colors::black : ui::colors::white;
            c.fillRect(rectOf(keys::markBox(cell)), colour);
        });
    });
}

void KeyboardWindow::storePlace() {
    settings_.keyboardLeft = x();
    settings_.keyboardTop = y();
}

void KeyboardWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window alive as a hidden one. The cleared flag also stops tick
    // from drawing.
    event->ignore();
    hide();
    settings_.keyboardShown = 0;
}

}  // namespace synth::app
