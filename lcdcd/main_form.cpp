#include "lcdcd/main_form.h"

#include "lcdcd/key_pictures.h"
#include "platform/ui/font.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qxcd {

namespace {

constexpr int kFormWidth = 7890;     // twips
constexpr int kToolbarHeight = 390;
constexpr int kModePanelWidth = 8055;
constexpr int kModePanelHeight = 1155;
constexpr int kVolWidth = 630;

// Points at 96 dots per inch, the rate the 15 twips per pixel stand for.
QFont arial(double points, bool bold = true) {
    QFont f(QString::fromStdString(platform::ui::mapFontFamily("Arial")));
    f.setPixelSize(static_cast<int>(points * 96 / 72 + 0.5));
    f.setBold(bold);
    return f;
}

QLabel* caption(QWidget* parent, const char* name, int x, int y, int w, int h, double points, QColor colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(pixels(x), pixels(y), pixels(w), pixels(h));
    l->setFont(arial(points));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

}  // namespace

MainForm::MainForm(MainFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      deck_({setup.file, setup.aux, this, setup.screen}),
      screen_(setup.screen) {
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(QStringLiteral("QXCD32"));
    setWindowIcon(programIcon());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    buildToolbar();
    buildModePanel();
    deck_.load();
    // The panels' layout decides the height; until a style is applied the mode panel shows.
    setFixedSize(pixels(kFormWidth), pixels(kToolbarHeight) + pixels(kModePanelHeight));
    const WindowPosition at = loadPosition(deck_.settings(), screen_, kFormWidth, height() * kTwipsPerPixel);
    move(pixels(at.left), pixels(at.top));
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
        auto* b = new QToolButton(toolbar_);
        b->setObjectName(QString::fromLatin1(info.key));
        b->setToolTip(QString::fromUtf8(info.toolTip));
        b->setIcon(keyPicture(k));
        b->setCheckable(info.check);
        b->setFixedSize(k == Key::Vol ? pixels(kVolWidth) : 23, 22);
        toolbar_->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
        if (k != Key::Vol) {
            connect(b, &QToolButton::clicked, this, [this, k](bool checked) { deck_.toolbarClick(k, checked); });
        }
        if (std::find(groupEnds.begin(), groupEnds.end(), k) != groupEnds.end()) toolbar_->addSeparator();
    }
    vol_ = new QSlider(Qt::Horizontal, this);
    vol_->setObjectName(QStringLiteral("Vol"));
    vol_->setRange(0, 255);
    vol_->setPageStep(16);
    connect(vol_, &QSlider::valueChanged, this, [this](int v) { deck_.volumeChanged(v); });
}

void MainForm::buildModePanel() {
    modePanel_ = new QWidget(this);
    modePanel_->setObjectName(QStringLiteral("Mode_Panel"));
    modePanel_->setGeometry(0, pixels(kToolbarHeight), pixels(kModePanelWidth), pixels(kModePanelHeight));
    modeItem_[0] = caption(modePanel_, "L_ModeItem", 6480, 60, 1485, 195, 10.5, QColor(0, 255, 255));
    modeItem_[1] = caption(modePanel_, "L_ModeItem2", 6480, 300, 1485, 195, 10.5, QColor(255, 255, 0));
    modeItem_[2] = caption(modePanel_, "L_ModeItem3", 6480, 540, 1485, 195, 10.5, QColor(255, 0, 0));
    auto* mode = caption(modePanel_, "L_Mode", 5970, 60, 500, 195, 7.5, QColor(0, 192, 192));
    mode->setText(QStringLiteral("MODE"));
}

QLabel* MainForm::modeCaption(int row) const { return row >= 1 && row <= 3 ? modeItem_[row - 1] : nullptr; }

void MainForm::placeSlider() {
    const QToolButton* holder = button(Key::Vol);
    vol_->setGeometry(QRect(holder->mapTo(this, QPoint(0, 0)), holder->size()));
    vol_->raise();
    vol_->update();
}

void MainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    placeSlider();
    deck_.start();
}

void MainForm::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        unloaded_ = true;
        std::optional<WindowPosition> position;
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            position = WindowPosition{y() * kTwipsPerPixel, x() * kTwipsPerPixel};
        deck_.unload(position);
    }
    event->accept();
}

void MainForm::showKeys(const Toolbar& keys) {
    for (int i = 0; i < kKeyCount; ++i) {
        QToolButton* b = buttons_[static_cast<std::size_t>(i)];
        const KeyState& s = keys[static_cast<Key>(i)];
        b->setEnabled(s.enabled);
        if (b->isCheckable()) b->setChecked(s.pressed);
    }
}

void MainForm::showModeCaptions(const std::string& state, const std::string& mode) {
    modeItem_[0]->setText(QString::fromStdString(state));
    modeItem_[1]->setText(QString::fromStdString(mode));
    modeItem_[0]->repaint();
    modeItem_[1]->repaint();
}

void MainForm::showProgrammeCaption(const std::string& text) { modeItem_[2]->setText(QString::fromStdString(text)); }

void MainForm::enableVolume(bool on) { vol_->setEnabled(on); }

void MainForm::showVolume(int value) {
    const QSignalBlocker quiet(vol_);
    vol_->setValue(value);
}

void MainForm::quit() {
    // After the click that asked for it has finished.
    QTimer::singleShot(0, this, [this] { close(); });
}

}  // namespace qxcd
