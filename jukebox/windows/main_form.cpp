/*
 * Builds the fixed-size borderless main window out of hand-placed child widgets and wires their
 * clicks and presses to Playback, the volume control and the optional hooks that other windows
 * set. It also serves as the PlaybackView that Playback reports to. The constructor's order
 * matters: the volume device, the VolumeControl, the player (whose notifications are posted to
 * this window as events), two timers that call into playback_, and then Playback, which is given
 * all of them. Afterwards event() routes the posted notify events to playback, and the body panels
 * filter mouse events so the window can be dragged. Teardown shuts playback down before the player
 * goes.
 */
#include "jukebox/windows/main_form.h"
#include "jukebox/windows/qt_window_timer.h"
#include "jukebox/windows/window_style.h"

#include "jukebox/document_viewer.h"
#include "jukebox/midi_volume_device.h"
#include "jukebox/play_order.h"
#include "jukebox/text_util.h"
#include "jukebox/sequencer_media_player.h"
#include "platform/events/events.h"
#include "platform/mci/mci_types.h"
#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"
#include "platform/ui/scroll_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace jukebox {

namespace {

// Every hint of the program is shown at the mouse cursor, 20 pixels right and down.
class CursorTips final : public QObject {
public:
    using QObject::QObject;

protected:
    // Only ToolTip events on a widget with a non-empty hint are taken. Every other event returns
    // false and goes on to its target. Returning true stops Qt from placing the tip a second time.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty()) return false;
        // With the cursor at (100, 200), the tip's top-left corner goes to (120, 220).
        const QPoint place = QCursor::pos() + QPoint(20, 20);
        QToolTip::showText(place, widget->toolTip(), widget);
        // The tip's own corner goes there (Qt would put it a little below the point).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) w->move(place);
        return true;
    }
};

// The static pointer keeps a second call from installing a duplicate filter. Parenting to qApp
// ties the filter's lifetime to the application. With no QApplication yet nothing is installed, so
// a later call can still install it.
void installCursorTips() {
    static CursorTips* tips = nullptr;
    if (!tips && qApp) {
        tips = new CursorTips(qApp);
        qApp->installEventFilter(tips);
    }
}

// The families are tried in the order given. Bold is on unless the caller turns it off.
QFont labelFont(int pixels, bool bold = true, bool italic = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("IPAPGothic")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Makes an 8-pixel bold, centred label whose text colour is set through the WindowText role of its
// palette.
QLabel* smallLabel(const QString& name, const QString& text, QWidget* parent, QRect geometry, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(labelFont(8));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// Teal, and any value the switch does not name, falls through to teal.
QColor colourOf(LabelColour c) {
    switch (c) {
    case LabelColour::Lime: return colour::lime;
    case LabelColour::Yellow: return colour::yellow;
    case LabelColour::Teal: break;
    }
    return colour::teal;
}

// The hints of the main window's controls (UTF-8).
constexpr Hint kMainHints[] = {
    {"PowSpeedButton", "終了する"},
    {"IcoSpeedButton", "最小化する（右クリックでリモコン表示）"},
    {"BarSpeedButton", "タイトルバーをON･OFFする"},
    {"BackSpeedButton", "前の曲に戻る"},
    {"NextSpeedButton", "次の曲に移る"},
    {"PlaySpeedButton", "PLAYボタン"},
    {"PauseSpeedButton", "PAUSEボタン"},
    {"StopSpeedButton", "STOPボタン"},
    {"SetUpSpeedButton", "設定（右クリックでシングルプレイ）"},
    {"ModeSpeedButton", "演奏モードを切り替える"},
    {"RndSpeedButton", "演奏順を切り替える"},
    {"DispPanel", "演奏リストを表示する"},
    {"VolLabel", "音量ウィンドウを開く"},
    {"UpLabel", "音量を一時的に上げる"},
    {"DownLabel", "音量を一時的に下げる"},
    {"VolScrollBar", "基準音量を設定する"},
};

}  // namespace

// When the setup brings no volume device, a MidiOutputVolume is made. The shared pointer member
// holds it for the life of the form.
MainForm::MainForm(MainFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      settings_(std::move(setup.settings)),
      positions_(setup.positions),
      positionFileRead_(setup.positionFileRead),
      positionFile_(std::move(setup.positionFile)),
      folders_(setup.folders),
      volumeDevice_(setup.volumeDevice ? std::move(setup.volumeDevice) : std::make_shared<MidiOutputVolume>()) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("TONEK96"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour::buttonShadow);
    setPalette(pal);

    // volumeDevice_ is declared before volume_, so on destruction the VolumeControl goes first and
    // the device after it.
    volume_ = std::make_unique<VolumeControl>(*volumeDevice_, settings_.INITVOL);
    // The player's notifications are posted to this window and arrive in event() as PostedEvent.
    auto target = platform::mci::notifyPoster(platform::events::posterFor(this));
    player_ = setup.makePlayer ? setup.makePlayer(target) : std::make_unique<SequencerMediaPlayer>(target);
    // The timer lambdas reach playback_ only when they fire. playback_ is created two statements
    // later, and the open timer is only enabled at the end of the constructor.
    openTimer_ = std::make_unique<QtWindowTimer>([this] { playback_->OpenTimerTimer(); });
    introTimer_ = std::make_unique<QtWindowTimer>([this] { playback_->IntroTimerTimer(); });
    // The play-list window and the dialogs start as null here and are filled in later through
    // setPlayListWindow and setDialogs.
    playback_ = std::make_unique<Playback>(PlaybackContext{
        settings_, positions_, setup.folders, setup.resetFolder, *player_, *introTimer_, *openTimer_, *this,
        volume_.get(), nullptr, nullptr, setup.currentHour, {}});

    // Through the dialog service, so that a box due while the program is told to end is written
    // to standard error instead of waiting for a click.
    showMessage = [this](const QString& text) {
        platform::ui::messageBox(this, text, QStringLiteral("TONEK96"), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Information);
    };
    showError = [this](const QString& text) {
        platform::ui::messageBox(this, text, QStringLiteral("TONEK96"), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Error);
    };

    // buildBody must run first, because wireKeys assigns callbacks through the widget pointers
    // that buildBody creates.
    buildBody();
    wireKeys();

    // FormCreate.
    installCursorTips();
    // This needs infoLabel_, which buildBody has just made.
    showOrderLabel();
    const Size body = bodyClientSize(settings_.DELUXED);
    // In the Deluxe design the side pieces flank the panel at x = 0 and at kSideWidth +
    // kPanelWidth. Otherwise they are parked at body.width + 100, outside the fixed client size
    // where they cannot be seen, and the panel sits at 0.
    if (settings_.DELUXED != 0) {
        sideL_->move(0, 0);
        panel1_->move(kSideWidth, 0);
        sideR_->move(kSideWidth + kPanelWidth, 0);
    } else {
        sideL_->move(body.width + 100, 0);
        sideR_->move(body.width + 100, 0);
        panel1_->move(0, 0);
    }
    setFixedSize(body.width, body.height);  // Resize keeps the body's size
    // The window has not been shown yet, so setting the flag needs no hide-and-show.
    if (settings_.VIWFRNT == 1) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The volume controls start hidden. Only AUTOVOL == 1 runs the device search that may show
    // them.
    showVolumeControls(false);
    if (settings_.AUTOVOL == 1) volumeControlOn();
    applyHints(settings_.USEHNT1 == 1);
    showModeLabel();
    // Placement comes after setFixedSize, so that frameGeometry() and height() already carry the
    // final size.
    placeAtStart();
    // When settings call for an automatic start, the open timer is armed with the computed
    // interval and the notice goes on the display line.
    if (auto start = autoStartOf(settings_)) {
        openTimer_->setInterval(start->intervalMs);
        openTimer_->setEnabled(true);
        showStatus(start->notice, StatusKind::Notice);
    }
}

// After playback_ and player_ are released here, the remaining members (the timers, the volume
// control, the device) are destroyed in reverse declaration order.
MainForm::~MainForm() {
    // The player goes before the timers and views it reports to.
    playback_->shutdown();
    playback_.reset();
    player_.reset();
}

void MainForm::setPlayListWindow(PlayListWindow* window) { playback_->setPlayListWindow(window); }
void MainForm::setDialogs(PlaybackDialogs* dialogs) { playback_->setDialogs(dialogs); }

// ---- the body ----

void MainForm::buildBody() {
    // The side pieces and Panel1 are direct children of the form. Everything else is placed in
    // coordinates relative to its own panel.
    sideL_ = new SideImage(QStringLiteral("SideLImage"), this);
    sideL_->setGeometry(0, 0, kSideWidth, kBodyHeight);
    panel1_ = new BevelPanel(QStringLiteral("Panel1"), BevelPanel::Bevel::Raised, 2, colour::buttonFace, this);
    panel1_->setGeometry(kSideWidth, 0, kPanelWidth, kBodyHeight);
    sideR_ = new SideImage(QStringLiteral("SideRImage"), this);
    sideR_->setGeometry(kSideWidth + kPanelWidth, 0, kSideWidth, kBodyHeight);

    // Panel5 is the black display strip. The mode and order keys, the display line and the
    // transport labels live in it.
    panel5_ = new BevelPanel(QStringLiteral("Panel5"), BevelPanel::Bevel::Lowered, 1, Qt::black, panel1_);
    panel5_->setGeometry(14, 6, 279, 32);
    modeKey_ = new KeyButton(QStringLiteral("ModeSpeedButton"), KeyGlyph::Small, panel5_);
    modeKey_->setGeometry(8, 6, 19, 9);
    rndKey_ = new KeyButton(QStringLiteral("RndSpeedButton"), KeyGlyph::Small, panel5_);
    rndKey_->setGeometry(8, 18, 19, 9);
    modeLabel_ = smallLabel(QStringLiteral("ModeLabel"), QString(), panel5_, {30, 5, 24, 9}, colour::aqua);
    infoLabel_ = smallLabel(QStringLiteral("InfoLabel"), QString(), panel5_, {30, 17, 24, 9}, colour::aqua);
    dispPanel_ = new ClickLabel(QStringLiteral("DispPanel"), QString(), panel5_);
    dispPanel_->setGeometry(64, 2, 209, 19);
    dispPanel_->setAutoFillBackground(true);
    dispPanel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text keeps status strings, such as file names, from being read as rich text.
    dispPanel_->setTextFormat(Qt::PlainText);
    {
        QPalette p = dispPanel_->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, colour::aqua);
        dispPanel_->setPalette(p);
        dispPanel_->setFont(labelFont(13, true, true));
    }
    backLabel_ = smallLabel(QStringLiteral("BackLabel"), QStringLiteral("BAK"), panel5_, {71, 21, 20, 8}, colour::teal);
    nextLabel_ = smallLabel(QStringLiteral("NextLabel"), QStringLiteral("NXT"), panel5_, {95, 21, 20, 8}, colour::teal);
    playLabel_ = smallLabel(QStringLiteral("PlayLabel"), QStringLiteral("PLAY"), panel5_, {126, 21, 43, 8}, colour::teal);
    pauseLabel_ = smallLabel(QStringLiteral("PauseLabel"), QStringLiteral("I I"), panel5_, {177, 21, 23, 8}, colour::teal);
    stopLabel_ = smallLabel(QStringLiteral("StopLabel"), QStringLiteral("STOP"), panel5_, {203, 21, 32, 8}, colour::teal);
    setUpLabel_ = smallLabel(QStringLiteral("SetUpLabel"), QStringLiteral("SET"), panel5_, {247, 21, 23, 8}, colour::teal);

    panel2_ = new BevelPanel(QStringLiteral("Panel2"), BevelPanel::Bevel::Lowered, 1, colour::buttonFace, panel1_);
    panel2_->setGeometry(14, 40, 279, 17);
    auto* lamp = new BevelPanel(QStringLiteral("Panel3"), BevelPanel::Bevel::Lowered, 1, colour::lime, panel2_);
    lamp->setGeometry(6, 6, 8, 6);
    // Each entry writes the new widget into its member through a pointer to that member pointer,
    // so one loop creates all nine transport keys on Panel2.
    const struct {
        KeyButton** key;
        const char* name;
        KeyGlyph glyph;
        QRect geometry;
    } keys[] = {
        {&powKey_, "PowSpeedButton", KeyGlyph::Power, {18, 3, 19, 11}},
        {&icoKey_, "IcoSpeedButton", KeyGlyph::Minimise, {42, 2, 9, 13}},
        {&barKey_, "BarSpeedButton", KeyGlyph::TitleBar, {54, 2, 9, 13}},
        {&backKey_, "BackSpeedButton", KeyGlyph::Back, {70, 2, 22, 11}},
        {&nextKey_, "NextSpeedButton", KeyGlyph::Next, {93, 2, 22, 11}},
        {&playKey_, "PlaySpeedButton", KeyGlyph::Play, {122, 2, 51, 11}},
        {&pauseKey_, "PauseSpeedButton", KeyGlyph::Pause, {174, 2, 30, 11}},
        {&stopKey_, "StopSpeedButton", KeyGlyph::Stop, {205, 2, 30, 11}},
        {&setUpKey_, "SetUpSpeedButton", KeyGlyph::SetUp, {242, 2, 34, 11}},
    };
    for (const auto& k : keys) {
        *k.key = new KeyButton(QString::fromLatin1(k.name), k.glyph, panel2_);
        (*k.key)->setGeometry(k.geometry);
    }

    volLabel_ = new ClickLabel(QStringLiteral("VolLabel"), QStringLiteral("VOL"), panel1_);
    volLabel_->setGeometry(138, 58, 18, 12);
    downLabel_ = new ClickLabel(QStringLiteral("DownLabel"), QStringLiteral("Lo"), panel1_);
    downLabel_->setGeometry(158, 58, 18, 12);
    // The range runs from 0 to kMaxLevel with a page step of 1, so a click in the trough moves the
    // bar by exactly one level.
    volBar_ = platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, panel1_));
    volBar_->setObjectName(QStringLiteral("VolScrollBar"));
    volBar_->setGeometry(182, 58, 89, 8);
    volBar_->setRange(0, kMaxLevel);
    volBar_->setPageStep(1);
    upLabel_ = new ClickLabel(QStringLiteral("UpLabel"), QStringLiteral("H i"), panel1_);
    upLabel_->setGeometry(276, 58, 18, 12);
    for (QLabel* l : {static_cast<QLabel*>(volLabel_), static_cast<QLabel*>(downLabel_), static_cast<QLabel*>(upLabel_)})
        l->setFont(labelFont(8));
    // Below the visible body: their visibility is what the remote bar follows.
    refDownImage_ = new ClickLabel(QStringLiteral("RefDownImage"), QString(), panel1_);
    refDownImage_->setGeometry(205, 99, 9, 9);
    refUpImage_ = new ClickLabel(QStringLiteral("RefUpImage"), QString(), panel1_);
    refUpImage_->setGeometry(262, 99, 9, 9);
    // The text is read as Latin-1 with an explicit length, so the view needs no terminator.
    nameLabel_ = new QLabel(QString::fromLatin1(kNameLabelText.data(), static_cast<int>(kNameLabelText.size())), panel1_);
    nameLabel_->setObjectName(QStringLiteral("NameLabel"));
    // The name label sits where the volume bar sits. showVolumeControls shows one or the other.
    nameLabel_->setGeometry(190, 58, 103, 10);
    nameLabel_->setFont(labelFont(9, true, true));
    nameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Only these four objects are filtered for dragging. Keys and labels placed on them receive
    // their own mouse events.
    for (QWidget* w : {static_cast<QWidget*>(panel1_), static_cast<QWidget*>(panel2_), static_cast<QWidget*>(sideL_),
                       static_cast<QWidget*>(sideR_)})
        w->installEventFilter(this);
}

void MainForm::wireKeys() {
    // Positions are saved before close(), which leads to closeEvent and the playback shutdown. A
    // failed save does not stop the close.
    powKey_->onClick = [this] {
        savePositionsOnExit();
        close();
    };
    icoKey_->onClick = [this] { showMinimized(); };
    // A left click minimises through onClick. A right press opens the remote bar, but only when
    // that hook is set.
    icoKey_->onPress = [this](Qt::MouseButton b) {
        if (b == Qt::RightButton && onRemote) onRemote();
    };
    barKey_->onClick = [this] { toggleTitleBar(); };
    backKey_->onClick = [this] { playback_->BackSpeedButtonClick(); };
    nextKey_->onClick = [this] { playback_->NextSpeedButtonClick(); };
    playKey_->onClick = [this] { playback_->PlaySpeedButtonClick(); };
    pauseKey_->onClick = [this] { playback_->PauseSpeedButtonClick(); };
    stopKey_->onClick = [this] { playback_->StopSpeedButtonClick(); };
    // While one of these keys is held its label shows lime, and it returns to teal on release.
    const std::pair<KeyButton*, QLabel*> lit[] = {{backKey_, backLabel_}, {nextKey_, nextLabel_}, {stopKey_, stopLabel_}};
    for (auto [key, label] : lit) {
        key->onPress = [label](Qt::MouseButton) { setLabelColour(label, colour::lime); };
        key->onRelease = [label](Qt::MouseButton) { setLabelColour(label, colour::teal); };
    }
    setUpKey_->onClick = [this] {
        if (onSetUp) onSetUp();
    };
    // A right press runs single play. A left press lights the SET label only when a settings
    // dialog exists, and setUpClosed turns it teal again.
    setUpKey_->onPress = [this](Qt::MouseButton b) {
        if (b == Qt::RightButton) {
            if (onSinglePlay) onSinglePlay();
        } else if (onSetUp) {
            setLabelColour(setUpLabel_, colour::lime);  // teal again when the settings dialog closes
        }
    };
    // The mode key acts on press. The left button maps to Left and any other button to Other, and
    // nextPlayMode decides the next mode.
    modeKey_->onPress = [this](Qt::MouseButton b) {
        changePlayMode(b == Qt::LeftButton ? PressButton::Left : PressButton::Other);
    };
    // The left button changes the order on click (release), and the right button changes it on
    // press. Both go through changeOrder.
    rndKey_->onClick = [this] { changeOrder(PressButton::Left); };
    rndKey_->onPress = [this](Qt::MouseButton b) {
        if (b == Qt::RightButton) changeOrder(PressButton::Other);
    };
    dispPanel_->onClick = [this] {
        if (onShowViewWindow) onShowViewWindow();
    };
    volLabel_->onClick = [this] {
        if (onShowVolumeWindow) onShowVolumeWindow();
    };
    upLabel_->onClick = [this] { volume_->volumeUp(); };
    downLabel_->onClick = [this] { volume_->volumeDown(); };
    // VolumeRefUp, VolumeRefDown.
    refUpImage_->onClick = [this] { ClickVolumeLevel(std::min(volume_->referenceLevel() + 1, kMaxLevel)); };
    refDownImage_->onClick = [this] { ClickVolumeLevel(std::max(volume_->referenceLevel() - 1, 0)); };
    // Only user changes reach this connection, because setVolumeBar blocks the signal and so
    // avoids a loop back into ClickVolumeLevel.
    connect(volBar_, &QScrollBar::valueChanged, this, [this](int v) { volumeBarChanged(v); });
}

void MainForm::applyHints(bool on) { jukebox::applyHints(this, kMainHints, on); }

// Uses the primary screen's full geometry rather than its available area. With no screen the
// window stays where it is. placeMainWindow computes the point from the frame size and the client
// height.
void MainForm::PlaceMainWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QRect frame = frameGeometry();
    const Point p = placeMainWindow(settings_, {area.width(), area.height()}, {frame.width(), frame.height()}, height(),
                                    {x(), y()});
    move(p.x, p.y);
}

// Changing the flags of a visible window hides it in Qt, so the position is kept and the window
// shown again. When the flag already matches, nothing is touched and the window does not flicker.
void MainForm::setStayOnTop(bool on) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool shown = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    move(place);
    if (shown) show();
}

void MainForm::volumeControlOn() {
    // When no device is found the controls stay as they are and only the notice appears.
    if (volume_->FindVolumeDevice()) showVolumeControls(true);
    else showStatus(std::string(kNoVolumeDeviceNotice), StatusKind::Notice);
}

void MainForm::volumeControlOff() { showVolumeControls(false); }

void MainForm::showOrderLabel() { infoLabel_->setText(QString::fromUtf8(orderName(settings_.RNDMODE))); }

void MainForm::setUpClosed() { setLabelColour(setUpLabel_, colour::teal); }

void MainForm::enableIntroTimer() { introTimer_->setEnabled(true); }

const WindowTimer& MainForm::introTimer() const { return *introTimer_; }

// The start place also depends on the stored positions and on whether a position file was read.
void MainForm::placeAtStart() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QRect frame = frameGeometry();
    const Point p = initialMainWindowPlace(settings_, positions_, positionFileRead_, {area.width(), area.height()},
                                           {frame.width(), frame.height()}, height(), {x(), y()});
    move(p.x, p.y);
}

// ---- keys with rules of their own ----

void MainForm::changePlayMode(PressButton button) {
    // When playback refuses the change, neither the setting, the label nor the hook is touched.
    if (!playback_->modeChangeAllowed()) return;
    settings_.PLAYMOD = nextPlayMode(settings_.PLAYMOD, button);
    showModeLabel();
    if (onPlayModeChanged) onPlayModeChanged(settings_.PLAYMOD);
}

void MainForm::changeOrder(PressButton button) {
    // The order being played stays; the next Play uses the new one.
    settings_.RNDMODE = nextOrder(settings_.RNDMODE, button);
    showOrderLabel();
    if (onOrderChanged) onOrderChanged(settings_.RNDMODE);
}

// The title bar counts as shown exactly when FramelessWindowHint is clear.
bool MainForm::titleBarShown() const { return !windowFlags().testFlag(Qt::FramelessWindowHint); }

// Passing titleBarShown() flips the hint: while the bar is shown, the window becomes frameless.
// The flag change hides the window, so the place is restored and show() brings it back.
void MainForm::toggleTitleBar() {
    const QPoint place = pos();
    setWindowFlag(Qt::FramelessWindowHint, titleBarShown());
    move(place);
    show();
}

// With POSCTRL non-zero nothing is written and the result is true. Otherwise the current x and y
// go into MANHPOS and MANVPOS before the write, and positions_ keeps them even when the write
// fails.
bool MainForm::savePositionsOnExit() {
    if (settings_.POSCTRL != 0) return true;
    positions_.MANHPOS = x();
    positions_.MANVPOS = y();
    if (auto saved = savePositions(positionFile_, positions_); !saved) {
        // Closing goes on: a place not remembered is no reason to keep the program open.
        std::fprintf(stderr, "TONEK96: window positions not saved: %s\n", saved.error().message.c_str());
        return false;
    }
    return true;
}

// findChild searches all descendants by object name. An unknown name yields null and nothing
// happens. A KeyButton runs its full click, while a ClickLabel runs only its onClick when one is
// set.
void MainForm::click(const QString& controlName) {
    // The body's widgets carry no meta-object of their own, so they are told apart by their C++ type.
    QWidget* control = findChild<QWidget*>(controlName);
    if (auto* key = dynamic_cast<KeyButton*>(control)) key->click();
    else if (auto* label = dynamic_cast<ClickLabel*>(control); label && label->onClick) label->onClick();
}

// The new place is kept in positions_ whether or not the file write succeeds. The error text names
// the file by its display path.
std::expected<void, std::string> MainForm::storePlayListPlace(int left, int top, int widthSetting) {
    positions_.VIWHPOS = left;
    positions_.VIWVPOS = top;
    positions_.VIWSIZE = widthSetting;
    if (!savePositions(positionFile_, positions_))
        return std::unexpected(fileMessage("位置ファイル", platform::text::pathForDisplay(positionFile_.native()), "を保存できません"));
    return {};
}

// ---- volume ----

bool MainForm::volumeControlsShown() const { return !upLabel_->isHidden(); }

// The name label is visible exactly when the six volume widgets are hidden. volumeControlsShown
// reads upLabel_'s hidden flag, which is meaningful even before the window is shown.
void MainForm::showVolumeControls(bool shown) {
    nameLabel_->setVisible(!shown);
    for (QWidget* w : {static_cast<QWidget*>(volBar_), static_cast<QWidget*>(volLabel_), static_cast<QWidget*>(upLabel_),
                       static_cast<QWidget*>(downLabel_), static_cast<QWidget*>(refUpImage_),
                       static_cast<QWidget*>(refDownImage_)})
        w->setVisible(shown);
}

// The blocker suppresses valueChanged for the duration of setValue and lifts itself at scope exit.
void MainForm::setVolumeBar(int position) {
    const QSignalBlocker block(volBar_);
    volBar_->setValue(position);
}

void MainForm::volumeBarChanged(int position) {
    // The level key at the bar's position: the reference moves there and the volume with it.
    ClickVolumeLevel(position);
}

// The volume window's level key takes priority when that hook is set. The bar then follows without
// firing its own change action again.
void MainForm::ClickVolumeLevel(int n) {
    if (onVolumeLevelKey) onVolumeLevelKey(n);
    else volume_->clickLevel(n);
    setVolumeBar(n);
}

// With no primary screen, the current place is returned unchanged.
QPoint MainForm::volWindowPlace(QSize size, QPoint current) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return current;
    const QRect area = screen->geometry();
    const QRect frame = frameGeometry();
    const Point p = placeVolWindow(settings_, {area.width(), area.height()}, {frame.width(), frame.height()}, height(),
                                   {size.width(), size.height()}, {current.x(), current.y()});
    return {p.x, p.y};
}

// When the form becomes active and a device was found, the bar moves to INITVOL's position, but
// only if it differs. That move runs ClickVolumeLevel through valueChanged.
void MainForm::syncVolumeBar() {
    if (!volume_->found()) return;
    const int position = volumeBarPosition(settings_.INITVOL);
    if (position != volBar_->value()) volBar_->setValue(position);  // runs its change action
}

// ---- PlaybackView ----

void MainForm::setLabelColour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

// Errors are shown in yellow and everything else in aqua, and only Notice is italic. statusKind_
// keeps the kind for statusKind().
void MainForm::showStatus(const std::string& text, StatusKind kind) {
    statusKind_ = kind;
    QPalette p = dispPanel_->palette();
    p.setColor(QPalette::WindowText, kind == StatusKind::Error ? colour::yellow : colour::aqua);
    dispPanel_->setPalette(p);
    dispPanel_->setFont(labelFont(13, true, kind == StatusKind::Notice));
    const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    dispPanel_->setText(line);
    if (onStatusCaption) onStatusCaption(line);
}

// A refusal always puts its notice on the display line. An error box follows only when the refusal
// carries a message and showError is set.
void MainForm::viewDocument(const std::filesystem::path& file) {
    if (auto refused = ViewDocument(settings().EDTPATH, file)) {
        showStatus(refused->notice, StatusKind::Notice);
        if (!refused->message.empty() && showError) showError(QString::fromStdString(refused->message));
    }
}

// Only the text and the caption are cleared. statusKind_ and the panel's colour and font stay as
// the last showStatus left them.
void MainForm::clearStatus() {
    dispPanel_->clear();
    if (onStatusCaption) onStatusCaption(QString());
}

QString MainForm::statusLine() const { return dispPanel_->text(); }

void MainForm::setPlayLabel(LabelColour c) { setLabelColour(playLabel_, colourOf(c)); }
void MainForm::setPauseLabel(LabelColour c) { setLabelColour(pauseLabel_, colourOf(c)); }

void MainForm::showModeLabel() { modeLabel_->setText(QString::fromUtf8(playModeLabel(settings_.PLAYMOD))); }

void MainForm::message(const std::string& text) {
    if (showMessage) showMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The box is parented to the form and deletes itself when closed. Being non-modal, show() returns
// at once.
void MainForm::report(const std::string& text) {
    if (platform::ui::programEnding()) {
        // Nothing new shows once the program is told to end.
        std::fprintf(stderr, "TONEK96: %s\n", text.c_str());
        return;
    }
    // A box without its own event loop: the song plays on while it stands.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("TONEK96"),
                                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void MainForm::errorBox(const std::string& text) {
    if (showError) showError(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// repaint() paints synchronously, without running the event loop.
void MainForm::letMessagesRun() {
    // Only the display is painted; no input runs in the middle of playback's work.
    if (isVisible()) dispPanel_->repaint();
}

// ---- events ----

bool MainForm::event(QEvent* e) {
    // Every posted event of this type is consumed, but only MM_MCINOTIFY reaches playback.
    if (e->type() == platform::events::PostedEvent::eventType()) {
        auto* m = static_cast<platform::events::PostedEvent*>(e);
        if (m->number() == platform::mci::MM_MCINOTIFY) playback_->MediaPlayer1Notify();
        return true;
    }
    return QWidget::event(e);
}

void MainForm::changeEvent(QEvent* e) {
    // The bar is resynchronised each time the form gains activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) syncVolumeBar();
    QWidget::changeEvent(e);
}

void MainForm::showEvent(QShowEvent* e) {
    // A key whose window is not there would do nothing.
    setUpKey_->setEnabled(onSetUp || onSinglePlay);
    // The VOL label is greyed whenever no volume-window hook is set at show time.
    volLabel_->setEnabled(static_cast<bool>(onShowVolumeWindow));
    QWidget::showEvent(e);
}

// shutdown runs here on close, and again in the destructor.
void MainForm::closeEvent(QCloseEvent* e) {
    playback_->shutdown();
    QWidget::closeEvent(e);
}

bool MainForm::eventFilter(QObject*, QEvent* e) {
    // A left press on the body drags the window: by the window system where it can move a
    // borderless window itself, else by following the mouse.
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        // The offscreen platform is skipped. If startSystemMove returns false, the manual drag
        // below takes over.
        if (windowHandle() && QGuiApplication::platformName() != QLatin1String("offscreen") &&
            windowHandle()->startSystemMove())
            return true;
        // For a press at global (500, 300) with the window at (400, 250), the offset is (100, 50).
        // A move to (520, 310) then places the window at (420, 260).
        dragOffset_ = m->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove:
        // dragOffset_ is set only by a manual drag. When the window system took the move, moves
        // and releases pass through untouched.
        if (!dragOffset_) return false;
        move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - *dragOffset_);
        return true;
    case QEvent::MouseButtonRelease:
        if (!dragOffset_) return false;
        dragOffset_.reset();
        return true;
    default:
        return false;
    }
}

}  // namespace jukebox
