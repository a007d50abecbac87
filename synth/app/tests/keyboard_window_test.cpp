// The keyboard display offscreen: the panel's pixels, the wandering keys with ticks driven by the
// test, the timer following the wave output, and the window's place and shown state.

#include "synth/app/tests/window_rig.h"

#include "platform/ui/qt_bridge.h"
#include "synth/song_loader.h"

#include <QTest>

#include <random>
#include <set>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using platform::ui::Answer;
using synth::testing::Bytes;
using synth::testing::SongSpec;

namespace {

const QColor kBackdrop(63, 63, 63), kBlue(0, 0, 127), kRed(255, 0, 0);

Bytes labelled(std::uint8_t row, std::string_view text) {
    Bytes b = {0xFE, row, 0xFD, static_cast<std::uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0xFF);
    return b;
}

SongImage songWith(const std::map<int, Bytes>& channels) {
    SongSpec spec;
    spec.channels = channels;
    auto song = parseSong(synth::testing::buildSong(spec));
    EXPECT_TRUE(song);
    return *song;
}

int whiteIn(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == Qt::white) ++n;
    return n;
}

int rightmostWhite(const QImage& image, QRect area) {
    int right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == Qt::white) right = std::max(right, x);
    return right;
}

QRect labelArea(int row) { return QRect(4, keys::labelTop(row), 113, 16); }

QRect markArea(int cell) {
    const keys::Box b = keys::markBox(cell);
    return QRect(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

bool filledWith(const QImage& image, QRect area, const QColor& c) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != c) return false;
    return true;
}

std::set<int> litCells(const KeyboardWindow& w) {
    std::set<int> out;
    for (int c = 0; c < keys::kCells; ++c)
        if (w.animator().lit(c)) out.insert(c);
    return out;
}

}  // namespace

TEST(KvxKeyboardWindow, PanelKeysHeaderAndLabels) {
    PlayerSettings settings = PlayerSettings::defaults("");
    settings.playRate = 2;
    KeyboardWindow w(settings);
    const std::string fifteen = "ABCDEFGHIJKLMNO", fourteen = "ABCDEFGHIJKLMN";
    w.songLoaded(songWith({{0, labelled(0, fourteen)}, {1, labelled(5, fifteen)}, {2, labelled(17, "\x81\xA1\x81\xA1")}}),
                 "/music/song.fm", "Title : Test");
    const QImage image = w.grab().toImage();
    EXPECT_EQ(image.size(), QSize(642, 418));

    // Backdrop, outline and the four panels.
    EXPECT_EQ(image.pixelColor(2, 2), kBackdrop);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(118, 200), kBackdrop);
    for (QPoint p : {QPoint(10, 45), QPoint(60, 390), QPoint(600, 200)}) EXPECT_EQ(image.pixelColor(p), kBlue) << p.x();
    EXPECT_EQ(image.pixelColor(636, 20), QColor(Qt::black));  // panels are outlined
    // One white and one black key of row 0, and of row 16.
    for (int row : {0, 16}) {
        EXPECT_EQ(image.pixelColor(122, 72 + 20 * row), QColor(Qt::white)) << row;
        EXPECT_EQ(image.pixelColor(128, 60 + 20 * row), QColor(Qt::black)) << row;
        EXPECT_EQ(image.pixelColor(120, 60 + 20 * row), QColor(Qt::black)) << row;  // the white key's outline
    }
    // The header texts each in their place.
    for (QRect r : {QRect(4, 4, 280, 16), QRect(4, 20, 280, 16), QRect(300, 36, 75, 16), QRect(380, 36, 75, 16),
                    QRect(460, 36, 100, 16)})
        EXPECT_GT(whiteIn(image, r), 0) << r.x() << "," << r.y();
    EXPECT_EQ(whiteIn(image, QRect(4, 36, 290, 16)), 0);

    // Labels at y = 57 + 20r; row 17 just below the last keyboard; nothing in other rows.
    EXPECT_GT(whiteIn(image, labelArea(0)), 0);
    EXPECT_GT(whiteIn(image, labelArea(5)), 0);
    EXPECT_GT(whiteIn(image, QRect(4, 397, 113, 3)), 0);
    EXPECT_EQ(whiteIn(image, labelArea(3)), 0);
    // A label over 14 characters is drawn 7 pixels a character, one of 14 at 8.
    const int narrowRight = rightmostWhite(image, labelArea(5));
    EXPECT_LE(narrowRight, 4 + 15 * 7);
    EXPECT_GT(narrowRight, 4 + 14 * 7 - 6);
    EXPECT_GT(rightmostWhite(image, labelArea(0)), 4 + 13 * 8);

    // Channel offsets counted in 16-byte units when the header says so.
    Bytes scaled = synth::testing::buildSong(SongSpec{});
    scaled.resize((scaled.size() + 15) & ~std::size_t{15}, 0xFF);
    const std::size_t at = scaled.size();
    const Bytes events = labelled(9, "Scaled");
    scaled.insert(scaled.end(), events.begin(), events.end());
    scaled[10] = 0x80;
    scaled[16] = static_cast<std::uint8_t>(at / 16);
    scaled[17] = static_cast<std::uint8_t>(at / 16 >> 8);
    w.songLoaded(*parseSong(scaled), "/music/scaled.fm", "Title : None");
    EXPECT_GT(whiteIn(w.grab().toImage(), labelArea(9)), 0);

    // A song without labels leaves the label column empty.
    w.songLoaded(songWith({{0, {0x24, 10, 0xFF}}}), "/music/plain.fm", "Title : None");
    const QImage plain = w.grab().toImage();
    EXPECT_EQ(whiteIn(plain, QRect(4, 56, 113, 344)), 0);
    EXPECT_GT(whiteIn(plain, QRect(4, 4, 280, 16)), 0);
}

TEST(KvxKeyboardWindow, KeysWanderOnlyWhileShown) {
    PlayerSettings settings = PlayerSettings::defaults("");
    settings.keyboardShown = 1;
    std::mt19937 engine(3);
    KeyboardWindow w(settings, [&engine] { return static_cast<std::uint32_t>(engine()); });
    w.show();
    w.keyTimerStart();
    w.keyTimerStop();  // the test drives the ticks
    const int lit = w.animator().litCount();
    // A new panel shows the bare keyboard: no red until the first tick.
    auto redPixels = [&w] {
        const QImage image = platform::ui::toQImage(w.image());
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == kRed) ++n;
        return n;
    };
    EXPECT_EQ(redPixels(), 0);
    for (int t = 0; t < 30; ++t) {
        const std::set<int> before = litCells(w);
        w.tick();
        const std::set<int> after = litCells(w);
        ASSERT_EQ(static_cast<int>(after.size()), lit);
        const QImage image = platform::ui::toQImage(w.image());
        for (int cell : after) {
            if (before.contains(cell)) continue;
            EXPECT_TRUE(filledWith(image, markArea(cell), kRed)) << "tick " << t << " cell " << cell;
        }
        for (int cell : before) {
            const QColor key = keys::isBlackKey(cell % 96) ? QColor(Qt::black) : QColor(Qt::white);
            if (after.contains(cell)) continue;
            EXPECT_TRUE(filledWith(image, markArea(cell), key)) << "tick " << t << " cell " << cell;
        }
    }
    // Hidden, a tick draws and changes nothing.
    settings.keyboardShown = 0;
    const QImage before = platform::ui::toQImage(w.image());
    const std::set<int> cells = litCells(w);
    w.tick();
    EXPECT_EQ(platform::ui::toQImage(w.image()), before);
    EXPECT_EQ(litCells(w), cells);
    // A repaint shows the bare keyboard again.
    EXPECT_GT(redPixels(), 0);
    w.invalidate();
    w.repaintNow();
    EXPECT_EQ(redPixels(), 0);
}

// The timer runs from the start of a playback through the wave output until its shut-down; the
// song-loaded notice redraws the panel on both loading paths; writing a WAVE file runs no timer.
TEST(KvxKeyboardWindow, TimerFollowsTheWaveOutput) {
    WindowRig rig;
    KeyboardWindow& k = *rig.keyboard;
    EXPECT_FALSE(k.keyTimerActive());
    EXPECT_EQ(whiteIn(platform::ui::toQImage(k.panel()), QRect(4, 20, 280, 16)), 0);
    rig.window->command(1);
    rig.window->dropFiles({rig.song.song.string()});
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong);
    EXPECT_TRUE(k.keyTimerActive());
    EXPECT_GT(whiteIn(platform::ui::toQImage(k.panel()), QRect(4, 20, 280, 16)), 0);  // "Title : One note"

    if (const char* shot = std::getenv("KVXWIN_SCREENSHOT_DIR")) {
        rig.player->settings.keyboardShown = 1;
        k.show();
        for (int t = 0; t < 5; ++t) k.tick();
        k.grab().save(QString::fromLocal8Bit(shot) + "/keyboard.png");
    }

    rig.window->command(110);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.player->streamer()->active(); }, 5000));
    EXPECT_FALSE(k.keyTimerActive());

    // The WAVE writer loads the song too (the panel is redrawn) but starts no timer.
    bool ranWhileWriting = false;
    rig.player->settings.playRate = 0;
    rig.dialogs.answerFileBytes(rig.song.song.native());
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("WAV出力終了しました")).whileShown([&] {
        ranWhileWriting = k.keyTimerActive();
    });
    k.songLoaded(songWith({}), "", "");  // blank the header first
    EXPECT_EQ(whiteIn(platform::ui::toQImage(k.panel()), QRect(4, 20, 280, 16)), 0);
    rig.window->command(122);
    EXPECT_FALSE(ranWhileWriting);
    EXPECT_FALSE(k.keyTimerActive());
    EXPECT_GT(whiteIn(platform::ui::toQImage(k.panel()), QRect(4, 20, 280, 16)), 0);
}

TEST(KvxKeyboardWindow, CloseHidesAndThePlaceIsKept) {
    WindowRig rig;
    rig.window->command(104);
    EXPECT_TRUE(rig.keyboard->isVisible());
    EXPECT_EQ(rig.player->settings.keyboardShown, 1);
    rig.keyboard->close();
    EXPECT_FALSE(rig.keyboard->isVisible());
    EXPECT_EQ(rig.player->settings.keyboardShown, 0);

    rig.keyboard->move(123, 87);
    rig.restart();
    EXPECT_EQ(rig.player->settings.keyboardLeft, 123);
    EXPECT_EQ(rig.player->settings.keyboardTop, 87);
    EXPECT_EQ(rig.keyboard->pos(), QPoint(123, 87));
    EXPECT_FALSE(rig.keyboard->isVisible());
}
