/*
 * Builds the player's main window and serves as the Deck's view. The constructor creates the
 * toolbar keys, the volume slider and the three panels, and wires every click, hover and slider
 * move to the Deck. It then has the Deck load its settings and places the window. The Deck drives
 * the screen back through the private DeckView overrides here: keys, captions, digits, lamps,
 * panels, colours and the Options dialog. Timers come from WindowTimers unless the setup supplies
 * a host, and their ticks go to Deck::timerTick. The first show places the slider and starts the
 * Deck; the first close hands the window position to Deck::unload.
 */
#include "lcdcd/main_form.h"

#include "lcdcd/key_pictures.h"
#include "platform/text/cp932.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scroll_bar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qxcd {

namespace {

// Both widths are in twips and become pixels through pixels(). The volume key is wider than the
// other keys, which are 23 pixels, so the slider laid over it has room.
constexpr int kFormWidth = 7890;  // twips
constexpr int kVolWidth = 630;

}  // namespace

MainForm::MainForm(MainFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      windowTimers_(this, [this](TimerId id) { deck_.timerTick(id); }),
      deck_({setup.file, setup.aux, this, setup.screen, {}, std::move(setup.send), setup.timers ? setup.timers : &windowTimers_,
             std::move(setup.random)}),
      screen_(setup.screen),
      aux_(setup.aux) {
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(QStringLiteral("QXCD32"));
    setWindowIcon(programIcon());
    fillBackground(this, 0);

    buildToolbar();
    modePanel_ = new ModePanel(this);
    dbPanel_ = new DbPanel(this);
    titlePanel_ = new TitlePanel(this);
    chip_ = std::make_unique<Chip>();
    // Each direct button reports its own index, so one forwarding lambda per button passes it
    // unchanged to the Deck.
    for (int k = 0; k < kDirectButtons; ++k) {
        dbPanel_->button(k)->hovered = [this](int i, bool entered) { directButtonHovered(i, entered); };
        dbPanel_->button(k)->clicked = [this](int i) { deck_.directButtonClicked(i); };
    }
    modePanel_->lamps()->clicked = [this](int k) { deck_.lampClicked(k); };
    connect(dbPanel_->pageSelector(), &QScrollBar::valueChanged, this, [this] { deck_.pageSelected(dbPanel_->selectedPage()); });
    setFixedWidth(pixels(kFormWidth));
    // The window itself holds the focus at start: the first key in the Tab order is the power
    // switch, which a stray Return or Space would release. Tab goes on to the keys from here.
    setFocus();
    // load() must come before the position is read, because loadPosition takes its values from the
    // Deck's settings. The window height is passed in twips, like the form width.
    deck_.load();
    const WindowPosition at = loadPosition(deck_.settings(), screen_, kFormWidth, height() * kTwipsPerPixel);
    move(pixels(at.left), pixels(at.top));
    // A settings file that could not be read is named once, over the window, as the other
    // programs do; the player runs on with the defaults and leaves the file as it is.
    if (setup.file) {
        // The zero-delay timer defers the box to the event loop, so it opens after the constructor
        // has returned and the window exists.
        if (std::string problem = setup.file->takeProblem(); !problem.empty()) {
            QTimer::singleShot(0, this, [this, problem = QString::fromStdString(problem)] {
                platform::ui::messageBox(this, problem, QStringLiteral("QXCD32"), platform::ui::MessageButtons::Ok,
                                         platform::ui::MessageIcon::Warning);
            });
        }
    }
}

void MainForm::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setGeometry(0, 0, pixels(kFormWidth), pixels(kToolbarHeight));
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setMovable(false);
    toolbar_->setStyleSheet(QStringLiteral("QToolBar { background: rgb(48,48,48); border: 0; spacing: 0; }"));
    // Separators stand between the groups: power, transport, modes, programmes, panels, option.
    constexpr std::array<Key, 6> groupEnds{Key::PowerSw, Key::Eject, Key::Ran, Key::P2, Key::TI_P, Key::Option};
    for (int i = 0; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        const KeyInfo& info = keyInfo(k);
        // Tab reaches the keys: Return presses the one with the focus, as Space does.
        auto* b = platform::ui::returnButton(new QToolButton(toolbar_));
        b->setObjectName(QString::fromLatin1(info.key));
        b->setToolTip(QString::fromUtf8(info.toolTip));
        b->setIcon(keyPicture(k));
        b->setCheckable(info.check);
        // Only the volume key takes the wider size; every other key is 23 by 22 pixels.
        b->setFixedSize(k == Key::Vol ? pixels(kVolWidth) : 23, 22);
        // The volume slider covers its key: a focus there would be out of sight.
        if (k == Key::Vol) b->setFocusPolicy(Qt::NoFocus);
        toolbar_->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
        // The volume key gets no click handler: volume input reaches the Deck through the slider's
        // valueChanged instead.
        if (k != Key::Vol) {
            connect(b, &QToolButton::clicked, this, [this, k](bool checked) { deck_.toolbarClick(k, checked); });
        }
        // A separator follows each key listed in groupEnds, so the groups are split after their
        // last key.
        if (std::find(groupEnds.begin(), groupEnds.end(), k) != groupEnds.end()) toolbar_->addSeparator();
    }
    // The slider is a child of the form, not of the toolbar. placeSlider must therefore map the
    // key's position into form coordinates and raise the slider above the toolbar.
    vol_ = platform::ui::keyboardBar(new QSlider(Qt::Horizontal, this));
    vol_->setObjectName(QStringLiteral("Vol"));
    // Volume runs from 0 to 255 and moves 16 steps on page up or page down.
    vol_->setRange(0, 255);
    vol_->setPageStep(16);
    connect(vol_, &QSlider::valueChanged, this, [this](int v) { deck_.volumeChanged(v); });
}

void MainForm::placeSlider() {
    // Called from the first show, when the toolbar has laid out its keys and the volume key's
    // position is final.
    const QToolButton* holder = button(Key::Vol);
    vol_->setGeometry(QRect(holder->mapTo(this, QPoint(0, 0)), holder->size()));
    vol_->raise();
    vol_->update();
}

void MainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // started_ limits this to the first show, so a later show, such as after a minimize, does not
    // start the Deck again.
    if (started_) return;
    started_ = true;
    placeSlider();
    deck_.start();
    chip_->hide();
}

void MainForm::closeEvent(QCloseEvent* event) {
    // unloaded_ makes the unload run once even if a close is requested again.
    if (!unloaded_) {
        unloaded_ = true;
        std::optional<WindowPosition> position;
        // A minimized or maximized window passes no position. Otherwise the pixel position becomes
        // twips, top first.
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            position = WindowPosition{y() * kTwipsPerPixel, x() * kTwipsPerPixel};
        deck_.unload(position);
        chip_->hide();
    }
    event->accept();
}

void MainForm::showKeys(const Toolbar& keys) {
    for (int i = 0; i < kKeyCount; ++i) {
        QToolButton* b = buttons_[static_cast<std::size_t>(i)];
        const KeyState& s = keys[static_cast<Key>(i)];
        b->setEnabled(s.enabled);
        // Only checkable keys carry a pressed state; the others take just the enabled flag.
        if (b->isCheckable()) b->setChecked(s.pressed);
    }
}

void MainForm::showModeCaptions(const std::string& state, const std::string& mode) {
    modeCaption(1)->setText(QString::fromStdString(state));
    modeCaption(2)->setText(QString::fromStdString(mode));
    // repaint draws at once instead of waiting for the event loop, so both captions show even
    // while the Deck is still busy in the same call.
    modeCaption(1)->repaint();
    modeCaption(2)->repaint();
}

void MainForm::showProgrammeCaption(const std::string& text) { modeCaption(3)->setText(QString::fromStdString(text)); }

void MainForm::enableVolume(bool on) { vol_->setEnabled(on); }

void MainForm::showVolume(int value) {
    // The blocker stops a value set by the Deck from coming back to it as a volumeChanged.
    const QSignalBlocker quiet(vol_);
    vol_->setValue(value);
}

bool MainForm::normalState() const { return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)); }

void MainForm::placePanels(const PanelPlaces& places) {
    // Slot 0 is left empty so that panel ids 1 to 3 index both arrays directly, matching the ids
    // used in places.top.
    QWidget* panels[4] = {nullptr, modePanel_, dbPanel_, titlePanel_};
    const int heights[4] = {0, places.modeHeight, kDbPanelHeight, kTitlePanelHeight};
    for (int id = 1; id <= 3; ++id) {
        const auto& top = places.top[static_cast<std::size_t>(id)];
        // The direct button panel spans the toolbar's width; the other two panels take the panel
        // width.
        const int width = id == kDbPanel ? toolbar_->width() : pixels(kPanelWidth);
        // A panel with no top is hidden and keeps its old geometry.
        if (top) panels[id]->setGeometry(0, pixels(*top), width, pixels(heights[id]));
        panels[id]->setVisible(top.has_value());
    }
    // The window height follows the panel layout; the width stays as fixed in the constructor.
    setFixedHeight(pixels(places.insideHeight));
}

void MainForm::showDirectButtons(const DirectButtons& buttons) { dbPanel_->show(buttons, deck_.settings()); }

void MainForm::applyColors(const Settings& s) {
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(modePanel_), static_cast<QWidget*>(dbPanel_),
                       static_cast<QWidget*>(titlePanel_)})
        fillBackground(w, s.PANEL);
    // Each digit box is cleared to the new panel colour.
    for (int box = 0; box < kDigitBoxes; ++box) modePanel_->digit(box)->clear(s.PANEL);
    modePanel_->lamps()->setColours(s.PANEL, s.INDON, s.INDOFF);
    // Printing an empty text repaints both title lines in the new colours.
    titlePanel_->title()->print({}, s.fonts, s);
    titlePanel_->index()->print({}, s.fonts, s);
    dbPanel_->show(deck_.directButtons(), s);
    dbPanel_->pageSelector()->update();
    update();
}

void MainForm::printText(int n) {
    const CdPlayerState& st = deck_.state();
    // n picks the line. 0 prints the disc title on the title line, and 1 to kMaxTracks print that
    // track's title on the index line. Any other n prints nothing.
    if (n == 0) titlePanel_->title()->print(st.Disc_Title, deck_.settings().fonts, deck_.settings());
    else if (n >= 1 && n <= kMaxTracks)
        titlePanel_->index()->print(st.Track_Title[static_cast<std::size_t>(n)], deck_.settings().fonts, deck_.settings());
}

void MainForm::showOptions() {
    // Only one dialog can be open at a time. options_ is a QPointer and is also cleared on
    // finished, so a closed dialog still awaiting its deferred delete does not count.
    if (options_) return;
    // The dialog asks for the window position when its save button is pressed. Like closeEvent,
    // the lambda gives none while the window is minimized or maximized.
    options_ = new OptionsDialog(deck_, aux_, [this]() -> std::optional<WindowPosition> {
        if (!normalState()) return std::nullopt;
        return WindowPosition{y() * kTwipsPerPixel, x() * kTwipsPerPixel};
    }, this);
    options_->setAttribute(Qt::WA_DeleteOnClose);
    // Closed is gone, even before the deferred delete.
    connect(options_, &QDialog::finished, this, [this] { options_ = nullptr; });
    options_->setWindowModality(Qt::ApplicationModal);
    options_->show();
    // Centred on the screen.
    const QSize size = options_->frameGeometry().size();
    options_->move((pixels(screen_.width) - size.width()) / 2, (pixels(screen_.height) - size.height()) / 2);
}

void MainForm::closeOptions() {
    // Rejecting closes the dialog as Cancel does; because of WA_DeleteOnClose, it is then deleted.
    if (options_) options_->reject();
}

void MainForm::drawDigit(int box, int code) {
    // Box numbers outside 0 to kDigitBoxes-1 are ignored.
    if (box >= 0 && box < kDigitBoxes) modePanel_->digit(box)->draw(code, deck_.settings());
}

void MainForm::setLamp(int k, bool lit, bool now) { modePanel_->lamps()->setLamp(k, lit, now); }

void MainForm::directButtonHovered(int k, bool entered) {
    if (!entered) {
        // Tip_Button -1 records that no direct button holds the tip.
        deck_.state().Tip_Button = -1;
        chip_->hide();
        return;
    }
    const auto title = deck_.tipTitle(k);
    // No tip is shown for a button without a tip title, nor while the window is inactive.
    if (!title || !isActiveWindow()) return;
    const QWidget* button = dbPanel_->button(k);
    // The chip's top-left corner is the button's left edge at the panel's bottom edge, in screen
    // coordinates.
    const QPoint at = dbPanel_->mapToGlobal(QPoint(button->x(), dbPanel_->height()));
    // Titles are held in CP932 and converted to UTF-8 for Qt; the screen width limit is passed in
    // pixels.
    chip_->showTip(QString::fromStdString(platform::text::toUtf8(*title)), at.x(), at.y(), screen_.width / kTwipsPerPixel);
}

WindowTimers::WindowTimers(QObject* owner, std::function<void(TimerId)> tick) {
    // The names follow TimerId order: the timer at index i answers to id i.
    const char* names[3] = {"StatusUP", "SeekTimer", "PowerSw"};
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        auto* t = new QTimer(owner);
        t->setObjectName(QString::fromLatin1(names[i]));
        // Precise timers keep the millisecond intervals the Deck asks for.
        t->setTimerType(Qt::PreciseTimer);
        const auto id = static_cast<TimerId>(i);
        // Each lambda holds its own copy of tick and its own id, so one slot serves all three
        // timers.
        QObject::connect(t, &QTimer::timeout, owner, [tick, id] { tick(id); });
        timers_[i] = t;
    }
}

void WindowTimers::startTimer(TimerId id, int ms) {
    QTimer* t = timers_[static_cast<std::size_t>(id)];
    // QTimer::start restarts a running timer, so every call begins a full new interval.
    t->setInterval(ms);
    t->start();
}

void WindowTimers::stopTimer(TimerId id) { timers_[static_cast<std::size_t>(id)]->stop(); }

bool WindowTimers::timerRunning(TimerId id) const { return timers_[static_cast<std::size_t>(id)]->isActive(); }

void MainForm::quit() {
    // After the click that asked for it has finished.
    QTimer::singleShot(0, this, [this] { close(); });
}

}  // namespace qxcd
