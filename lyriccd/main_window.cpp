/*
 * Builds the player's main window with Qt and connects it to a Player that it creates and owns.
 * The window has a fixed-size client area painted with a raised frame and caption boxes,
 * owner-drawn transport keys, caption labels, a song drop-down and the menus, and it passes user
 * actions on to the Player. The Player calls back through the view methods (captions, song list,
 * volume panel, lyric window, messages, timers). The window opens the dialogs and side windows
 * that edit the disc's files itself. Posted events carry MCI notifications and queued commands to
 * the player, and the destroyed_ flag, set by finish() or the destructor, stops most later
 * handlers from reaching it.
 */
#include "lyriccd/main_window.h"

#include "lyriccd/button_pictures.h"
#include "lyriccd/font_qt.h"
#include "lyriccd/lyric_window.h"
#include "lyriccd/color_window.h"
#include "lyriccd/editor_window.h"
#include "lyriccd/lyric_store.h"
#include "lyriccd/song_dialogs.h"
#include "lyriccd/timing_dialog.h"
#include "lyriccd/volume_dialog.h"
#include "platform/events/events.h"
#include "platform/mci/mci_notify.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "platform/text/cp932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace zelcdn {

namespace {

// postCommand posts this number and event() dispatches on it, so both ends must use this same
// constant.
constexpr int WM_COMMAND = 0x0111;
constexpr int kClientWidth = 294;   // 300 less the fixed frame
// The wide client is the narrow one plus the difference between the two window widths; the extra
// strip on the right holds the volume panel.
constexpr int kWideClientWidth = kClientWidth + kWideWindow - kNarrowWindow;
// Top-left of the volume plate in client coordinates; drawPanelSegments subtracts it to turn a
// segment's client coordinates into plate coordinates.
constexpr platform::ui::Point kVolumePicturePlace{296, 50};
constexpr int kClientHeight = 126;  // 132 less the fixed frame
constexpr platform::ui::Rgb kLightGrey{192, 192, 192};
constexpr platform::ui::Rgb kFrameGrey{132, 130, 132};


// One caption box in client coordinates: ClientArea outlines it and buildCaptions sets its label
// one pixel inside that outline.
struct CaptionPlace {
    int id, x, y, w, h;
    Qt::Alignment align;
};
// Read twice, by paintCanvas for the boxes and by buildCaptions for the labels, so a box and its
// label always share one geometry.
constexpr CaptionPlace kCaptions[] = {
    {kIdPositionCaption, 14, 14, 109, 23, Qt::AlignHCenter},
    {kIdStateCaption, 126, 14, 71, 23, Qt::AlignHCenter},
    {kIdTimeCaption, 14, 40, 183, 23, Qt::AlignHCenter},
    {kIdTitleCaption, 12, 70, 276, 23, Qt::AlignLeft},
};

// Only the top-left corner is given; each key's size comes from buttonSize(id).
struct ButtonPlace {
    int id, x, y;
};
// In the order they are made: PLAY, STOP, SKIPR, SKIPF, PAUSE, REW, FF, EJECT.
constexpr ButtonPlace kButtons[] = {
    {kIdPlay, 204, 5},       {kIdStop, 260, 5},   {kIdSkipBack, 204, 26}, {kIdSkipForward, 232, 26},
    {kIdPause, 260, 26},     {kIdRewind, 204, 47}, {kIdFastForward, 232, 47}, {kIdEject, 260, 47},
};

// The volume panel's keys in the order they are made: both up and down, then one channel.
constexpr struct {
    // setVolumeButtons makes only the first `count` entries, so the order here decides which keys
    // a smaller count gets.
    int id, x, y, w, h;
} kVolumeKeys[] = {
    {kVolumeBothUp, 298, 32, 17, 6},  {kVolumeBothDown, 298, 115, 17, 6}, {kVolumeLeftUp, 298, 41, 8, 6},
    {kVolumeRightUp, 307, 41, 8, 6},  {kVolumeLeftDown, 298, 106, 8, 6}, {kVolumeRightDown, 307, 106, 8, 6},
};

// The captions' texts are kept when they are made again, at most this many CP932 bytes.
std::size_t captionLimit(int id) {
    // Example: a 30-byte position text is cut to 19 bytes on rebuild, while a 30-byte time text is
    // kept whole because its limit is 41.
    switch (id) {
    case kIdPositionCaption:
    case kIdStateCaption: return 19;
    case kIdTimeCaption: return 41;
    default: return 81;
    }
}

}  // namespace

// The client area: the raised frame and the caption boxes are painted through the canvas.
class ClientArea final : public platform::ui::CanvasWidget {
public:
    // The widget starts at the narrow fixed size until setPanelShown widens it. Strong focus lets
    // it hold the keyboard focus, and key events it does not use pass up to MainWindow's key
    // handlers.
    ClientArea(QWidget* parent, platform::ui::Rgb captionBackground)
        : CanvasWidget(parent), background_(captionBackground) {
        setBackground(kLightGrey);
        setFixedSize(kClientWidth, kClientHeight);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The rectangles passed to fillRect are given as left, top, right and bottom. White top and
    // left edges with grey bottom and right edges make a raised frame. The single pixel at the
    // bottom-left corner turns the end of the white left edge grey. Each caption box gets a black
    // one-pixel outline filled with the caption background. The panel plate is drawn only while
    // the panel is shown.
    void paintCanvas(platform::ui::Canvas& c) override {
        const int w = width(), h = height();
        c.fillRect({0, 0, w, 1}, platform::ui::colors::white);
        c.fillRect({0, 0, 1, h}, platform::ui::colors::white);
        c.fillRect({0, h - 1, w, h}, kFrameGrey);
        c.fillRect({w - 1, 0, w, h}, kFrameGrey);
        c.setPixel(0, h - 1, kFrameGrey);
        c.setPen(platform::ui::Pen{platform::ui::PenStyle::Solid, 1, platform::ui::colors::black});
        c.setBrush(platform::ui::Brush::solid(background_));
        for (const auto& p : kCaptions) c.rectangle(platform::ui::Rect::fromSize(p.x, p.y, p.w, p.h));
        if (panelShown_) c.bitBlt(kVolumePicturePlace.x, kVolumePicturePlace.y, panel_);
    }

public:
    // Changing the fixed size is not enough on its own; MainWindow::resizeMain follows it with
    // adjustSize so the frame shrinks or grows with the client.
    void setPanelShown(bool shown) {
        panelShown_ = shown;
        setFixedSize(shown ? kWideClientWidth : kClientWidth, kClientHeight);
        invalidate();
    }
    // `draw_volume_bitmap`, at once; the plate is also kept for the next full repaint.
    void drawPanelPicture() {
        panel_ = volumePicture();
        drawNow([this](platform::ui::Canvas& c) { c.bitBlt(kVolumePicturePlace.x, kVolumePicturePlace.y, panel_); });
    }
    // Only the segments that changed are drawn over what is there.
    void drawPanelSegments(const std::vector<VolumeSegment>& segments) {
        // Example: a segment with x0 = 300 lands at column 4 of the plate, because the plate
        // starts at x = 296.
        platform::ui::Canvas plate(panel_);
        for (const auto& s : segments) {
            const auto colour = s.lit ? platform::ui::colors::white : platform::ui::colors::black;
            plate.fillRect({s.x0 - kVolumePicturePlace.x, s.y0 - kVolumePicturePlace.y, s.x1 - kVolumePicturePlace.x,
                            s.y1 - kVolumePicturePlace.y},
                           colour);
        }
        // The plate is always updated, so a hidden panel shows the current levels when it is shown
        // again. The screen itself is drawn only while the panel is visible.
        if (!panelShown_) return;
        drawNow([&segments](platform::ui::Canvas& c) {
            for (const auto& s : segments)
                c.fillRect({s.x0, s.y0, s.x1, s.y1}, s.lit ? platform::ui::colors::white : platform::ui::colors::black);
        });
    }
    void setCaptionBackground(platform::ui::Rgb c) {
        background_ = c;
        invalidate();
    }

private:
    platform::ui::Rgb background_;
    bool panelShown_ = false;
    // The plate starts as the blank picture, so a repaint before drawPanelPicture still has
    // something to draw.
    platform::ui::Bitmap panel_ = volumePicture();
};

// An owner-drawn transport button: its up or pressed picture, and a focus rectangle.
class TransportButton final : public QAbstractButton {
public:
    // Both pictures are converted once here. The numeric object name lets a key be found by its
    // id.
    TransportButton(QWidget* parent, int id, Player& player) : QAbstractButton(parent), id_(id), player_(player) {
        up_ = platform::ui::toQImage(buttonPicture(id, false));
        down_ = platform::ui::toQImage(buttonPicture(id, true));
        const auto size = buttonSize(id);
        resize(size.width, size.height);
        setObjectName(QString::number(id));
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The pressed picture needs both Qt's down state and the player's consent, so a key the
        // player treats as dead stays up while it is held.
        const bool pressed = isDown() && player_.buttonLive(id_);
        p.drawImage(rect(), pressed ? down_ : up_);
        // The dotted focus rectangle, inset 5 and 3 pixels at the top-left and 6 and 4 at the
        // bottom-right, is drawn only while keyboard mode is off.
        if (hasFocus() && !player_.state().keyboard) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(rect().adjusted(5, 3, -6, -4));
        }
    }

private:
    int id_;
    Player& player_;
    QImage up_, down_;
};

// The song list: its drop-down closing gives the focus back to the main window.
class SongList final : public QComboBox {
public:
    // `closed` runs after every popup close, whether or not an item was chosen.
    SongList(QWidget* parent, std::function<void()> closed) : QComboBox(parent), closed_(std::move(closed)) {}
    void hidePopup() override {
        QComboBox::hidePopup();
        closed_();
    }

private:
    std::function<void()> closed_;
};

// The player is built first: buildMenus asks it for menu states and the transport keys keep a
// reference to it.
MainWindow::MainWindow(MainWindowSetup setup, QWidget* parent) : QMainWindow(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("ZELCD"));
    setWindowTitle(QString::fromUtf8(kProgramCaption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    PlayerSetup ps;
    ps.mci = setup_.mci;
    // MCI notifications come back as events posted to this window and are handled in event().
    ps.notify = platform::mci::notifyPoster(platform::events::posterFor(this));
    ps.view = this;
    // The Timers object creates QTimers parented to this window; the player starts and stops them
    // by id.
    ps.timers = &timers_;
    ps.settings = setup_.settings;
    ps.workdir = setup_.workdir;
    ps.workdirValid = setup_.workdirValid;
    ps.options = setup_.loaded.options;
    ps.volume = setup_.volume;
    ps.keyboardFamily = setup_.keyboardFamily;
    player_ = std::make_unique<Player>(ps);

    buildMenus();
    buildControls();
    // With a fixed size constraint the window follows the client's fixed size, which is what lets
    // resizeMain widen it for the volume panel.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The lyric window is opened only when create() succeeds and the lyric display flag is on.
    if (player_->create() && player_->state().dispsong) showLyricWindow(true);
}

// The destroyed_ test keeps destroy from running a second time after finish().
MainWindow::~MainWindow() {
    // Destroyed without a close: the device and the options are let go all the same.
    if (!destroyed_) {
        destroyed_ = true;
        player_->destroy(x(), y());
    }
    // The controls go before the player they call into.
    delete lyric_;
    lyric_ = nullptr;
    delete color_;
    color_ = nullptr;
    delete editor_;
    editor_ = nullptr;
    delete client_;
    client_ = nullptr;
}

void MainWindow::buildControls() {
    // The boxes take their fill from the loaded caption background colour.
    client_ = new ClientArea(this, rgbOf(setup_.loaded.clrbk));
    setCentralWidget(client_);
    // Without a valid working folder the loaded font is not used and the system font takes its
    // place.
    captionFont_ = setup_.workdirValid ? setup_.loaded.captionFont : systemFont();
    buildCaptions();
    // Return and keypad Enter press a key with the focus, as Space does: outside a dialog Qt's
    // buttons take Space only.
    for (const auto& b : kButtons) {
        auto* button = platform::ui::returnButton(new TransportButton(client_, b.id, *player_));
        button->move(b.x, b.y);
        buttons_[b.id] = button;
        const int id = b.id;
        // Qt emits pressed, then released, then clicked, so the player sees a press, then a
        // release, then a command, with the command only when the release falls on the key.
        connect(button, &QAbstractButton::pressed, this, [this, id] { player_->buttonPressed(id); });
        connect(button, &QAbstractButton::released, this, [this, id] {
            player_->buttonReleased(id);
            // Repainted so the key returns to its up picture even if the player's buttonLive state
            // has changed meanwhile.
            buttons_[id]->update();
        });
        connect(button, &QAbstractButton::clicked, this, [this, id] { player_->command(id); });
    }
    // The focus starts on the client area so that keys reach the window's key handlers.
    client_->setFocus();
}

void MainWindow::buildCaptions() {
    const QFont font = qtFontOf(captionFont_);
    // Centre the font in the 21 pixels inside a caption box.
    const int h = QFontMetrics(font).height();
    // Example: a font 15 pixels high gives v = 3, and 16 gives ceil(2.5) = 3; any height above 20
    // gives 0 and the text starts at the top.
    const int v = h <= 20 ? static_cast<int>(std::ceil((21 - h) / 2.0)) : 0;
    // One palette serves both the labels and the drop-down: text in the caption colour and the
    // background in the box colour.
    QPalette palette;
    palette.setColor(QPalette::WindowText, platform::ui::toQColor(rgbOf(setup_.loaded.clrch)));
    palette.setColor(QPalette::Text, platform::ui::toQColor(rgbOf(setup_.loaded.clrch)));
    palette.setColor(QPalette::Window, platform::ui::toQColor(rgbOf(setup_.loaded.clrbk)));
    palette.setColor(QPalette::Base, platform::ui::toQColor(rgbOf(setup_.loaded.clrbk)));
    palette.setColor(QPalette::Button, platform::ui::toQColor(rgbOf(setup_.loaded.clrbk)));
    palette.setColor(QPalette::ButtonText, platform::ui::toQColor(rgbOf(setup_.loaded.clrch)));
    for (const auto& p : kCaptions) {
        auto* label = new QLabel(client_);
        label->setObjectName(QString::number(p.id));
        // Example: the time box at y 40 with height 23 and v = 3 gives a label at y 44 that is 18
        // pixels high, inside the outline and below the padding.
        label->setGeometry(p.x + 1, p.y + v + 1, p.w - 2, p.h - v - 2);
        label->setAlignment(p.align | Qt::AlignTop);
        label->setWordWrap(false);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->show();
        captions_[p.id] = label;
    }
    // The popup can close while the window is being torn down, so the callback checks destroyed_
    // first.
    songList_ = new SongList(client_, [this] {
        if (!destroyed_) player_->songListClosed();
    });
    songList_->setObjectName(QString::number(kIdSongList));
    songList_->setFont(font);
    songList_->setPalette(palette);
    // The height is taken from sizeHint so that it follows the chosen font.
    songList_->setGeometry(12, 96, 276, songList_->sizeHint().height());
    songList_->setMaxVisibleItems(6);
    songList_->show();
    // activated fires only on a user's choice, not on setCurrentIndex, so selectSong does not send
    // a command back to the player.
    connect(songList_, &QComboBox::activated, this, [this](int) { player_->command(kIdSongList); });
}

// Rebuilds the labels and the drop-down so that a new font or palette takes effect. Each text is
// first converted to CP932, cut to its caption's byte limit and converted back. After the rebuild
// the texts are restored, and the player refills the new, empty song list.
void MainWindow::recreateMainControls() {
    std::map<int, QString> texts;
    for (const auto& [id, label] : captions_) {
        const std::string cp932 = platform::text::toCp932(label->text().toStdString());
        texts[id] = QString::fromStdString(platform::text::toUtf8(platform::text::truncate(cp932, captionLimit(id))));
        delete label;
    }
    captions_.clear();
    delete songList_;
    songList_ = nullptr;
    buildCaptions();
    for (const auto& [id, text] : texts) captions_[id]->setText(text);
    player_->fill_song_combo();
}

// Cancelling the dialog changes nothing. A chosen font is written to the settings under "fontNT"
// before the controls are rebuilt with it.
void MainWindow::chooseCaptionFont() {
    platform::ui::FontRequest request;
    request.title = QStringLiteral("フォント");
    request.initial = uiFontOf(captionFont_);
    request.color = rgbOf(setup_.loaded.clrch);
    request.minPoints = kMinFontPoints;
    request.maxPoints = kMaxFontPoints;
    const auto answer = platform::ui::dialogs().font(this, request);
    if (!answer) return;
    const FontRecord chosen = fontRecordOf(answer->font, captionFont_);
    if (setup_.settings) setup_.settings->writeBinary("fontNT", {chosen.bytes.begin(), chosen.bytes.end()});
    captionFont_ = chosen;
    recreateMainControls();
}

// OK writes over other songs' fonts, colours or lyrics: the question opens on ｷｬﾝｾﾙ.
bool MainWindow::askOkCancel(const std::string& text) {
    // Any answer other than OK returns false.
    return platform::ui::messageBox(this, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption),
                                    platform::ui::MessageButtons::OkCancel, platform::ui::MessageIcon::Question,
                                    1) == platform::ui::Answer::Ok;
}

// Example: all with trackCount 3 gives {1, 2, 3}; all with trackCount 0 gives an empty list; a
// single song gives just {song}.
std::vector<int> MainWindow::tracksFor(bool all, int song, int trackCount) {
    std::vector<int> tracks;
    if (!all) return {song};
    for (int t = 1; t <= trackCount; ++t) tracks.push_back(t);
    return tracks;
}

void MainWindow::chooseLyricFont() {
    // Bound to this disc: a disc changed while the dialogs are up is not written.
    const DiscFile file = player_->discFile();
    // The track count is taken together with the file, so the range written matches the disc the
    // dialog opened on.
    const int tracks = player_->globals().track_count;
    SongChoiceDialog d("DIA_FONT", QStringLiteral("歌詞ﾌｫﾝﾄの変更"), trackEntries(file, tracks), SongChoiceDialog::kFont, this);
    if (d.exec() != QDialog::Accepted) return;
    // The dialog starts from the song's stored font when its text decodes, and from the fixed OEM
    // font otherwise.
    FontRecord record = oemFixedFont();
    if (auto text = file.readText(disc_keys::fontSection(), std::to_string(d.song())))
        if (auto f = decodeFontText(*text)) record = *f;
    platform::ui::FontRequest request;
    request.title = QStringLiteral("歌詞ﾌｫﾝﾄ");
    request.initial = uiFontOf(record);
    const auto answer = platform::ui::dialogs().font(this, request);
    if (!answer) return;
    // The question comes after the font is chosen, and cancelling it writes nothing.
    if (d.all() && !askOkCancel("全部の曲のﾌｫﾝﾄを変更します。\nよろしいですか?")) return;
    // The song number is clamped to the track count before it is used as the single target.
    const auto which = tracksFor(d.all(), std::min(d.song(), tracks), tracks);
    if (auto saved = storeLyricFont(file, which, fontRecordOf(answer->font, record)); !saved)
        player_->reportFileError(saved.error());
    // The lyric display is refreshed even after a failed write.
    lyricSelectTrack();
}

void MainWindow::chooseLyricColors() {
    const DiscFile file = player_->discFile();
    const int tracks = player_->globals().track_count;
    SongChoiceDialog d("DIA_COLOR", QStringLiteral("歌詞の文字色の変更"), trackEntries(file, tracks), SongChoiceDialog::kColor,
                       this);
    if (d.exec() != QDialog::Accepted) return;
    // The colour window is not modal; the writes happen later, in its ok hook.
    openColorWindow(d.all() ? kColorAllSongs : kColorOneSong, d.song(), file, tracks);
}

// Only one colour window at a time. Caption mode starts from the loaded caption colours. The song
// modes start from the window defaults, then from the song's stored hex values; a value that does
// not parse keeps the default.
void MainWindow::openColorWindow(int mode, int song, const DiscFile& file, int trackCount) {
    if (color_) return;
    std::uint32_t text = setup_.loaded.clrch, background = setup_.loaded.clrbk;
    if (mode != kColorCaption) {
        text = kWindowTextColor;
        background = kWindowColor;
        if (auto t = file.readText(disc_keys::textColorSection(), std::to_string(song)))
            text = hex8_to_int(*t).value_or(text);
        if (auto t = file.readText(disc_keys::backgroundColorSection(), std::to_string(song)))
            background = hex8_to_int(*t).value_or(background);
    }
    ColorWindow::Hooks hooks;
    hooks.choose = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
        platform::ui::ColorRequest request;
        request.initial = rgbOf(initial);
        for (auto c : setup_.loaded.clrcust) request.customColors.push_back(rgbOf(c));
        // The chooser is parented to the colour window, which exists whenever this hook can run.
        const auto answer = platform::ui::dialogs().color(color_, request);
        if (!answer) return std::nullopt;
        // The custom colours the chooser gives back are kept.
        for (std::size_t i = 0; i < setup_.loaded.clrcust.size() && i < answer->customColors.size(); ++i)
            setup_.loaded.clrcust[i] = colorRefOf(answer->customColors[i]);
        if (setup_.settings) setup_.settings->writeCustomColors(setup_.loaded.clrcust);
        return colorRefOf(answer->color);
    };
    // The file is captured by value, so the writes go to the disc the window was opened for even
    // if the disc changes meanwhile.
    hooks.ok = [this, mode, song, file, trackCount](std::uint32_t fg, std::uint32_t bg) {
        if (mode == kColorCaption) {
            setup_.loaded.clrch = fg;
            setup_.loaded.clrbk = bg;
            if (setup_.settings) {
                setup_.settings->writeColor("clrch", fg);
                setup_.settings->writeColor("clrbk", bg);
            }
            // The boxes are repainted in the new background, and the labels are rebuilt with a
            // palette made from the new colours.
            client_->setCaptionBackground(rgbOf(bg));
            recreateMainControls();
            return;
        }
        // Cancel of the question writes nothing; the window closes all the same.
        if (mode == kColorAllSongs && !askOkCancel("全部の曲の色を変更します。\nよろしいですか?")) return;
        if (auto saved = storeLyricColors(file, tracksFor(mode == kColorAllSongs, song, trackCount), fg, bg); !saved)
            player_->reportFileError(saved.error());
        lyricSelectTrack();
    };
    // deleteLater, because this hook runs from inside the colour window.
    hooks.closed = [this] {
        player_->setColorWindowOpen(false);
        if (color_) color_->deleteLater();
        color_ = nullptr;
    };
    // Keys pressed in the colour window drive the player as they do in the main window.
    hooks.keys = [this](QKeyEvent* e, bool down) { handleKey(e, down); };
    color_ = new ColorWindow(mode, mode == kColorCaption ? QStringLiteral("ﾌﾟﾚｰﾔ本体の文字色") : QStringLiteral("歌詞の文字色"),
                             text, background, std::move(hooks), this);
    // Placed one third of the way across and down the screen.
    if (const QScreen* s = screen()) color_->move(s->geometry().width() / 3, s->geometry().height() / 3);
    player_->setColorWindowOpen(true);
    color_->show();
}

void MainWindow::copyLyrics() {
    const DiscFile file = player_->discFile();
    const auto songs = trackEntries(file, player_->globals().track_count);
    // `songs` is captured by reference; this is only valid because the dialog ends before the
    // function returns.
    CopyDialog d(songs,
                 [this, &songs](int from, int to) {
                     // from and to are 1-based track numbers, hence the minus one when indexing
                     // the names.
                     return askOkCancel(songs[static_cast<std::size_t>(from - 1)] + "\n  から\n" +
                                        songs[static_cast<std::size_t>(to - 1)] +
                                        "\n  に、歌詞、歌詞表示ﾀｲﾐﾝｸﾞ、ﾌｫﾝﾄ、文字色をｺﾋﾟｰします。\n  よろしいですか？");
                 },
                 this);
    if (d.exec() != QDialog::Accepted) return;
    if (auto copied = copyLyricInfo(file, d.from(), d.to()); !copied) player_->reportFileError(copied.error());
    // Only a copy onto the track at the current position needs the lyric display refreshed.
    if (d.to() == positionTrack(player_->state().position)) lyricSelectTrack();
}

QWidget* MainWindow::colorWindow() const { return color_; }
QWidget* MainWindow::editorWindow() const { return editor_; }

// Only one editor at a time. A choice below 1 opens nothing.
void MainWindow::openEditor() {
    if (editor_) return;
    const DiscFile file = player_->discFile();
    const auto songs = trackEntries(file, player_->globals().track_count);
    SongChoiceDialog d("DIA_SONG", QStringLiteral("歌詞編集曲の選択"), songs, SongChoiceDialog::kSong, this);
    if (d.exec() != QDialog::Accepted || d.song() < 1) return;
    const int track = d.song();
    EditorWindow::Hooks hooks;
    // A store refreshes the lyric display only when the edited track is the one at the current
    // position.
    hooks.stored = [this, track] {
        if (track == positionTrack(player_->state().position)) lyricSelectTrack();
    };
    // deleteLater, because this hook runs from inside the editor.
    hooks.closed = [this] {
        player_->setEditorOpen(false);
        if (editor_) editor_->deleteLater();
        editor_ = nullptr;
    };
    auto* editor = new EditorWindow(file, track, songs[static_cast<std::size_t>(track - 1)], std::move(hooks),
                                   ownFolder_, this);
    editor_ = editor;
    // Beside the main window: below it (and below the lyric window) when there is room.
    const FontMetrics m = fontMetricsOf(systemFont());
    // Sixty average characters of the system font wide.
    const int width = 60 * m.averageWidth;
    const QRect frame = frameGeometry();
    // The fallback of 640×480 is used when the window has no screen.
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 640, 480);
    int x = frame.x();
    // Pushed left so that the right edge stays 2 pixels inside the screen.
    if (x + width >= screenRect.width() - 2) x = screenRect.width() - width - 2;
    const int lyricHeight = lyric_ ? lyric_->frameGeometry().height() : 0;
    const int bottom = frame.y() + frame.height();
    // Example: with the frame bottom at 200, a 100-pixel lyric window and a 768-pixel screen, 453
    // < 766, so y = 303; if it would not fit, the editor goes above the main window and the lyric
    // height.
    int y = bottom + lyricHeight + 153 < screenRect.height() - 2 ? bottom + lyricHeight + 3 : frame.y() - lyricHeight - 153;
    editor->move(std::max(x, 2), std::max(y, 2));
    editor->resize(width, 150);
    player_->setEditorOpen(true);
    editor->show();
    // The lyrics are loaded after the editor is shown.
    editor->loadLyrics();
}

// The disc dialogs are bound to the disc they were opened for: the tick runs on under them, so
// a disc swapped meanwhile gets nothing of theirs.
void MainWindow::editTitle() {
    const DiscFile file = player_->discFile();
    const int tracks = player_->globals().track_count;
    TitleDialog d(file.title(), file.artist(), this);
    if (d.exec() != QDialog::Accepted) return;
    // A copy is made because writeUserTexts needs a non-const file; the snapshot stays as the
    // player's reference.
    DiscFile own = file;
    const std::string section = disc_keys::mainSection();
    if (auto saved = own.writeUserTexts({{section, "title", d.title()}, {section, "artist", d.artist()}},
                                        kUserTextLimit);
        !saved)
        player_->reportFileError(saved.error());
    // The player is told even after a failed write, with the snapshot's file and track count.
    player_->discTextsChanged(file, tracks);
}

void MainWindow::editSongNames() {
    const DiscFile file = player_->discFile();
    const int tracks = player_->globals().track_count;
    std::vector<std::string> loaded;
    for (int t = 1; t <= tracks; ++t) loaded.push_back(file.songName(t));
    NameDialog d(std::move(loaded), this);
    if (d.exec() != QDialog::Accepted) return;
    std::vector<DiscFile::UserText> names;
    for (std::size_t i = 0; i < d.names().size(); ++i)
        names.push_back({disc_keys::namesSection(), std::to_string(i + 1), d.names()[i]});
    DiscFile own = file;
    if (auto saved = own.writeUserTexts(names, kUserTextLimit); !saved) player_->reportFileError(saved.error());
    player_->discTextsChanged(file, tracks);
    // An open editor takes the new name as its title only when it edits the same disc file and its
    // track is within range.
    if (auto* editor = dynamic_cast<EditorWindow*>(editor_); editor && editor->discFile().path() == file.path()) {
        const auto entries = trackEntries(file, tracks);
        if (editor->track() >= 1 && editor->track() <= static_cast<int>(entries.size()))
            editor->setWindowTitle(QString::fromUtf8(entries[static_cast<std::size_t>(editor->track() - 1)]));
    }
}

void MainWindow::editPlayOrder() {
    const DiscFile file = player_->discFile();
    const int tracks = player_->globals().track_count;
    std::vector<std::string> order;
    // The current order's entries are CP932 and are converted to UTF-8 for the dialog.
    for (const auto& e : songListEntries(file, player_->order())) order.push_back(platform::text::toUtf8(e));
    OrderDialog d(trackEntries(file, tracks), order,
                  [this, &file, tracks](const PlayOrder& o) { return player_->applyPlayOrder(file, tracks, o); }, this);
    d.exec();
}

void MainWindow::showAbout() {
    AboutDialog d(this);
    d.exec();
}

void MainWindow::chooseVolumeDevice() {
    VolumeDialog dialog(player_->volumeDevices().entries(), player_->volumeDevices().index(), this);
    // The player is told only on OK.
    if (dialog.exec() == QDialog::Accepted) player_->volumeDeviceChosen(dialog.chosen());
}

void MainWindow::buildMenus() {
    // The id is stored both as the object name and as the action's data; updateMenu reads the data
    // to find the entry's state.
    auto add = [this](QMenu* m, int id, const char* text, bool checkable = false) {
        QAction* a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::number(id));  // as the menu ids name the entries
        a->setData(id);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, id] {
            // The window's own dialogs; the rest is the player's.
            if (destroyed_) return;
            if (id == kMenuCaptionFont) chooseCaptionFont();
            else if (id == kMenuVolumeDevice) chooseVolumeDevice();
            else if (id == kMenuLyricFont) chooseLyricFont();
            else if (id == kMenuLyricColor) chooseLyricColors();
            else if (id == kMenuCaptionColor) openColorWindow(kColorCaption, 0, {}, 0);
            else if (id == kMenuLyricCopy) copyLyrics();
            else if (id == kMenuLyricEdit) openEditor();
            else if (id == kMenuTitle) editTitle();
            else if (id == kMenuSongNames) editSongNames();
            else if (id == kMenuPlayOrder) editPlayOrder();
            else player_->command(id);
        });
        actions_[id] = a;
    };
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    add(edit, kMenuTitle, "ﾀｲﾄﾙ、ｱｰﾃｨｽﾄ(&T)...");
    add(edit, kMenuSongNames, "曲名(&N)...");
    add(edit, kMenuPlayOrder, "再生順序(&P)...");
    add(edit, kMenuLyricEdit, "歌詞編集(&S)...");
    add(edit, kMenuLyricFont, "歌詞ﾌｫﾝﾄ(&F)...");
    add(edit, kMenuLyricColor, "歌詞の色(&L)...");
    add(edit, kMenuLyricCopy, "歌詞情報ｺﾋﾟｰ(&C)...");
    edit->addSeparator();
    add(edit, kMenuLyricTiming, "歌詞表示ﾀｲﾐﾝｸﾞ(&D)...");
    edit->addSeparator();
    add(edit, kMenuExit, "ZELCDN 終了(&X)");

    QMenu* options = menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    QMenu* place = options->addMenu(QStringLiteral("歌詞表示位置(&P)"));
    add(place, kMenuSaveLyricPlace, "現在の歌詞表示位置保存(&A)");
    place->addSeparator();
    add(place, kMenuDeleteLyricPlace, "保存した表示位置の削除(&L)");
    QMenu* letters = options->addMenu(QStringLiteral("ﾌﾟﾚｰﾔ本体の文字(&C)"));
    add(letters, kMenuCaptionFont, "ﾌｫﾝﾄ変更(&F)...");
    letters->addSeparator();
    add(letters, kMenuCaptionColor, "色変更(&L)...");
    options->addSeparator();
    add(options, kMenuVolumeDevice, "ﾎﾞﾘｭｰﾑの選択(&O)...");
    options->addSeparator();
    add(options, kMenuRepeat, "ﾘﾋﾟｰﾄ再生(&R)", true);
    add(options, kMenuShowLyrics, "歌詞を表示(&D)", true);
    add(options, kMenuShowVolume, "ﾎﾞﾘｭｰﾑを表示(&V)", true);
    add(options, kMenuExchange, "左右ﾎﾞﾘｭｰﾑの交換(&E)", true);
    add(options, kMenuKeyboard, "キー操作(&K)", true);
    options->addSeparator();
    add(options, kMenuSaveOnExit, "終了時に設定を保存(&S)", true);

    // About sits on the menu bar itself and has data but no object name, so action() finds it but
    // a search by name does not.
    QAction* about = menuBar()->addAction(QStringLiteral("&About..."));
    about->setData(kMenuAbout);
    connect(about, &QAction::triggered, this, [this] {
        if (!destroyed_) showAbout();
    });
    actions_[kMenuAbout] = about;

    // Only the two top menus are indexed; the two submenus are reached through them.
    menus_[0] = edit;
    menus_[1] = options;
    // Each menu's states are refreshed each time it opens, and once now so they are right before
    // the first opening.
    for (QMenu* m : {edit, options, place, letters}) {
        connect(m, &QMenu::aboutToShow, this, [this, m] { updateMenu(m); });
        updateMenu(m);
    }
}

void MainWindow::updateMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        // Separators, submenu entries and actions without an id have no player state.
        if (a->isSeparator() || a->menu() || !a->data().isValid()) continue;
        const int id = a->data().toInt();
        const auto s = player_->menuState(id);
        a->setEnabled(s.enabled);
        if (a->isCheckable()) a->setChecked(s.checked);
    }
}

QLabel* MainWindow::caption(int id) const {
    auto it = captions_.find(id);
    return it == captions_.end() ? nullptr : it->second;
}

QAbstractButton* MainWindow::button(int id) const {
    // Volume keys are searched first; an id in neither map gives nullptr.
    if (auto v = volumeButtons_.find(id); v != volumeButtons_.end()) return v->second;
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Index 0 is the edit menu and 1 the options menu; any other index gives nullptr.
QMenu* MainWindow::menu(int index) const { return index >= 0 && index < 2 ? menus_[index] : nullptr; }

QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QWidget* MainWindow::client() const { return client_; }

// ---------------------------------------------------------------------------------------------
// Events

bool MainWindow::event(QEvent* e) {
    // Every posted event is consumed, even one with a number that is not handled, and after
    // destroy they are all dropped.
    if (e->type() == platform::events::PostedEvent::eventType()) {
        auto* m = static_cast<platform::events::PostedEvent*>(e);
        if (destroyed_) return true;
        // The notify code comes through in wParam.
        if (m->number() == platform::mci::MM_MCINOTIFY) player_->notify(static_cast<std::uint32_t>(m->wParam()));
        else if (m->number() == WM_COMMAND) player_->command(static_cast<int>(m->wParam()));
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A close that comes after finish() is accepted without asking the player again.
    if (destroyed_) {
        e->accept();
        return;
    }
    // The player may refuse the close, and the window then stays open.
    if (!player_->queryClose()) {
        e->ignore();
        return;
    }
    // The user agreed to leave the editor with the main window.
    finish();
    e->accept();
}

void MainWindow::endProgram() {
    // finish runs first, so the closeEvent that close() causes sees destroyed_ and just accepts.
    if (!destroyed_) finish();
    close();
}

void MainWindow::finish() {
    // Set before destroy so that timers, posted events and menu actions that fire during teardown
    // do nothing.
    destroyed_ = true;
    player_->destroy(x(), y());
    // The window is going: a save that failed can only be told on standard error.
    if (setup_.settings)
        if (const std::string problem = setup_.settings->takeProblemLine(); !problem.empty())
            std::fprintf(stderr, "zelcdn: %s\n", problem.c_str());
    // The lyric window is closed quietly and the editor deleted at once.
    if (lyric_) lyric_->closeQuietly();
    delete editor_;
    editor_ = nullptr;
}

// Only the keys the player uses get a code; 0 means ignore. Example: Key_8 with the keypad
// modifier gives kNumpad8, while the top-row 8 gives 0.
int virtualKey(int qtKey, bool keypad) {
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_2: return vk::kNumpad2;
        case Qt::Key_4: return vk::kNumpad4;
        case Qt::Key_6: return vk::kNumpad6;
        case Qt::Key_8: return vk::kNumpad8;
        default: break;
        }
    }
    switch (qtKey) {
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Space: return vk::kSpace;
    case Qt::Key_PageUp: return vk::kPageUp;
    case Qt::Key_PageDown: return vk::kPageDown;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_E: return vk::kE;
    case Qt::Key_R: return vk::kR;
    default: return 0;
    }
}

void MainWindow::handleKey(QKeyEvent* e, bool down) {
    const int key = virtualKey(e->key(), e->modifiers() & Qt::KeypadModifier);
    // A held key repeats its presses only, as the keyboard did.
    if (key == 0 || destroyed_ || (!down && e->isAutoRepeat())) {
        e->ignore();
        return;
    }
    // Control is passed along with both the press and the release.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (down) player_->keyDown(key, ctrl);
    else player_->keyUp(key, ctrl);
    e->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* e) { handleKey(e, true); }
void MainWindow::keyReleaseEvent(QKeyEvent* e) { handleKey(e, false); }

// ---------------------------------------------------------------------------------------------
// What the player asks of the window

void MainWindow::setCaption(int id, const std::string& text) {
    // An unknown caption id is ignored.
    if (QLabel* l = caption(id)) l->setText(QString::fromUtf8(text));
}

void MainWindow::setWindowCaption(const std::string& text) { setWindowTitle(QString::fromUtf8(text)); }

void MainWindow::clearSongList() { songList_->clear(); }

void MainWindow::addSong(const std::string& text) { songList_->addItem(QString::fromUtf8(text)); }

void MainWindow::selectSong(int index) { songList_->setCurrentIndex(index); }

// Returns -1 when the list is empty or nothing is chosen, as QComboBox does.
int MainWindow::selectedSong() const { return songList_->currentIndex(); }

MessageAnswer MainWindow::message(const std::string& text, MessageIcon icon, MessageButtons buttons) {
    using platform::ui::Answer;
    // Any icon other than Warning and Question falls back to Information.
    const auto qtIcon = icon == MessageIcon::Warning    ? platform::ui::MessageIcon::Warning
                        : icon == MessageIcon::Question ? platform::ui::MessageIcon::Question
                                                        : platform::ui::MessageIcon::Information;
    // The player's one question ends the program on Yes: it opens on No.
    const bool question = buttons == MessageButtons::YesNo;
    const Answer a = platform::ui::messageBox(
        this, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption),
        question ? platform::ui::MessageButtons::YesNo : platform::ui::MessageButtons::Ok, qtIcon, question ? 1 : 0);
    // Any answer other than Yes or No is reported as Ok.
    return a == Answer::Yes ? MessageAnswer::Yes : a == Answer::No ? MessageAnswer::No : MessageAnswer::Ok;
}

void MainWindow::resizeMain(bool wide) {
    client_->setPanelShown(wide);
    // adjustSize lets the window take the client's new fixed width.
    adjustSize();
}

void MainWindow::setVolumeButtons(int count) {
    // Earlier keys are all deleted before the new set is made.
    for (auto& [id, button] : volumeButtons_) delete button;
    volumeButtons_.clear();
    // Example: count 2 makes only the both-up and both-down keys; a count over 6 is capped at 6.
    for (int i = 0; i < count && i < static_cast<int>(std::size(kVolumeKeys)); ++i) {
        const auto& k = kVolumeKeys[i];
        auto* button = platform::ui::returnButton(new QPushButton(client_));  // as the transport keys
        button->setObjectName(QString::number(k.id));
        button->setGeometry(k.x, k.y, k.w, k.h);
        button->setFocusPolicy(Qt::TabFocus);
        button->show();
        const int id = k.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (!destroyed_) player_->command(id);
        });
        volumeButtons_[id] = button;
    }
}

void MainWindow::drawVolumeBitmap() { client_->drawPanelPicture(); }

void MainWindow::drawVolume(const std::vector<VolumeSegment>& segments) { client_->drawPanelSegments(segments); }

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The volume is painted once the window is visible, so the panel drawing lands on screen.
    if (!destroyed_) player_->paintVolume();
}

void MainWindow::showLyricWindow(bool show) {
    // Hiding closes the window quietly and deletes it later; a call with no window does nothing.
    if (!show) {
        if (lyric_) {
            lyric_->closeQuietly();
            lyric_->deleteLater();
            lyric_ = nullptr;
        }
        return;
    }
    if (lyric_) return;
    // The close hook clears lyric_ so that a later showLyricWindow(true) builds a new window.
    lyric_ = new LyricWindow([this](QKeyEvent* e, bool down) { handleKey(e, down); },
                             [this] {
                                 player_->lyricWindowClosed();
                                 if (lyric_) lyric_->deleteLater();
                                 lyric_ = nullptr;
                             });
    // The first place: 60 characters of the main window's text, one line high.
    const FontMetrics m = fontMetricsOf(systemFont());
    const int width = 60 * m.averageWidth;
    // One line of the system font plus the window's caption height and 10 pixels.
    const int height = lyric_->captionHeight() + m.externalLeading + m.height + 10;
    std::optional<int> left, top;
    // A saved position is read only when the working folder is valid; a missing value is left
    // empty for lyricPlacement to decide.
    if (setup_.workdirValid && setup_.settings) {
        if (auto v = setup_.settings->readInt("songleft")) left = *v;
        if (auto v = setup_.settings->readInt("songtop")) top = *v;
    }
    const QRect frame = frameGeometry();
    const WindowPlace place =
        lyricPlacement(left, top, lyric_->screen(), {frame.x(), frame.y(), frame.width(), frame.height()}, width, height);
    lyric_->move(place.x, place.y);
    lyric_->resize(place.width, place.height);
    lyric_->show();
    lyric_->display().open();
    // A new window shows the current track's lyrics when a disc is in, and is cleared otherwise.
    if (player_->state().disc_present) lyricSelectTrack();
    else clearLyric();
}

// Returns false, leaving left and top unchanged, when there is no lyric window.
bool MainWindow::lyricWindowPlace(int& left, int& top) const {
    if (!lyric_) return false;
    left = lyric_->x();
    top = lyric_->y();
    return true;
}

void MainWindow::lyricUpdate(int position) {
    // These three calls do nothing without a lyric window or while lyric display is off.
    if (lyric_ && player_->state().dispsong) lyric_->display().update(player_->discFile(), position);
}

void MainWindow::lyricSelectTrack() {
    if (lyric_ && player_->state().dispsong) lyric_->display().selectTrack(player_->discFile(), player_->state().position);
}

void MainWindow::clearLyric() {
    if (lyric_ && player_->state().dispsong) lyric_->display().clear();
}

QWidget* MainWindow::lyricWindow() const { return lyric_; }

void MainWindow::runTimingDialog() {
    TimingDialog dialog(*player_, this);
    // The session is given to the player only while the dialog runs, and the dialog opens only if
    // the session starts.
    player_->setTiming(&dialog.session());
    if (dialog.session().start()) dialog.exec();
    player_->setTiming(nullptr);
}

// Queued rather than called, so the command runs later from event().
void MainWindow::postCommand(int id) { platform::events::post(this, WM_COMMAND, id); }

void MainWindow::beep() { QApplication::beep(); }

// Queued, so the close happens after the caller returns rather than inside the player's own call.
void MainWindow::closeWindow() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

void MainWindow::focusMainWindow() {
    activateWindow();
    // The client area takes the focus so that keys reach the window's handlers.
    client_->setFocus();
}

bool MainWindow::Timers::startTimer(int id, int periodMs) {
    // One QTimer per id, made on first use and parented to the window, so it is deleted with the
    // window.
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(&window_);
        t->setTimerType(Qt::PreciseTimer);
        // Ticks after destroy are dropped.
        QObject::connect(t, &QTimer::timeout, &window_, [w = &window_, id] {
            if (!w->destroyed_) w->player_->timer(id);
        });
    }
    // Starting a running timer again restarts it with the new period; the result is always true.
    t->start(periodMs);
    return true;
}

void MainWindow::Timers::killTimer(int id) {
    auto it = timers_.find(id);
    // The timer is stopped but kept for reuse; an unknown id is ignored.
    if (it != timers_.end() && it->second) it->second->stop();
}

}  // namespace zelcdn
