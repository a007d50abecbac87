/*
 * Sets the reference volume with ten checkable level keys, 0 to 9, or with the small key under
 * each, which sets that level and then closes the window; the down and up keys change the volume
 * only for the moment. Every level choice, from these keys or from the main window through
 * onVolumeLevelKey, runs levelKeyClick, which sets the device through MainForm's volume and moves
 * the main window's volume bar. The volume object reports the level in effect through
 * onLevelMarked, which paints that key's caption yellow. The destructor removes both callbacks.
 */
#include "jukebox/windows/vol_dlg.h"

#include "jukebox/windows/main_form.h"
#include "jukebox/windows/window_style.h"

#include <QLabel>
#include <QPushButton>

namespace jukebox {

namespace {

constexpr int kLevelKeySize = 24;
constexpr int kSmallKeyHeight = 14;
// Ten 24-pixel keys plus a 4-pixel margin on each side: 248 pixels.
constexpr int kVolWidth = 10 * kLevelKeySize + 8;
constexpr int kVolHeight = 96;

constexpr const char* kLevelHint = "基準音量を設定する";
constexpr const char* kSmallKeyHint = "基準音量を設定した後でウィンドウを閉じる";
constexpr Hint kVolHints[] = {
    {"VolDownSpeedButton", "音量を一時的に下げる"},
    {"VolUpSpeedButton", "音量を一時的に上げる"},
};

QString keyName(int n) { return QStringLiteral("SpeedButton%1").arg(n); }

}  // namespace

VolDlg::VolDlg(MainForm& main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), main_(main) {
    setObjectName(QStringLiteral("VolDlg"));
    setWindowTitle(QStringLiteral("VOLUME CONTROL"));
    auto* reference = new QLabel(QStringLiteral("REFERENCE"), this);
    reference->setGeometry(4, 2, kVolWidth - 8, 16);
    reference->setAlignment(Qt::AlignCenter);
    for (int n = 0; n < 10; ++n) {
        const int x = 4 + n * kLevelKeySize;
        QPushButton* level = makeSpeedKey(keyName(n), QString::number(n), this, x, 20, kLevelKeySize, kLevelKeySize);
        level->setCheckable(true);
        levelKeys_[static_cast<std::size_t>(n)] = level;
        connect(level, &QPushButton::clicked, this, [this, n] { levelKeyClick(n); });
        // Small key 10 + n sits directly under level key n at the same x; its name carries 10 + n
        // but it sets level n.
        QPushButton* small = makeSpeedKey(keyName(10 + n), QString::number(10 + n), this, x, 20 + kLevelKeySize,
                                          kLevelKeySize, kSmallKeyHeight);
        QFont f = small->font();
        f.setPixelSize(8);
        small->setFont(f);
        connect(small, &QPushButton::clicked, this, [this, n] {
            levelKeyClick(n);
            // The window closes after levelKeyClick whether or not the device took the change.
            CloseBitBtnClick();
        });
    }
    QPushButton* down = makeSpeedKey(QStringLiteral("VolDownSpeedButton"), QStringLiteral("◀"), this, 4, 66, 36, 24);
    QPushButton* up = makeSpeedKey(QStringLiteral("VolUpSpeedButton"), QStringLiteral("▶"), this, 42, 66, 36, 24);
    QPushButton* close = makeKey("CloseBitBtn", QStringLiteral("CLOSE"), this, kVolWidth - 84, 66, 80, 24);
    // These leave the checked key and the stored reference as they are; only the yellow mark
    // follows, through onLevelMarked.
    connect(down, &QPushButton::clicked, this, [this] { main_.volume().volumeDown(); });
    connect(up, &QPushButton::clicked, this, [this] { main_.volume().volumeUp(); });
    connect(close, &QPushButton::clicked, this, [this] { CloseBitBtnClick(); });
    closeByEscape(this, close);
    setFixedSize(kVolWidth, kVolHeight);

    // Whatever sets the level, the yellow mark follows.
    main_.volume().onLevelMarked = [this](int level) { markLevel(level); };
    main_.onVolumeLevelKey = [this](int n) { levelKeyClick(n); };
    setHintsShown(main_.settings().USEHNT2 == 1);
}

VolDlg::~VolDlg() {
    // Both callbacks are removed so the volume object and the main window stop calling into this
    // window once it is destroyed.
    main_.volume().onLevelMarked = nullptr;
    main_.onVolumeLevelKey = nullptr;
}

void VolDlg::setHintsShown(bool on) {
    applyHints(this, kVolHints, on);
    // Keys 0 to 9 get the level hint and 10 to 19 the small-key hint; with hints off every tooltip
    // is emptied.
    for (int n = 0; n < 20; ++n)
        findChild<QWidget*>(keyName(n))->setToolTip(on ? QString::fromUtf8(n < 10 ? kLevelHint : kSmallKeyHint) : QString());
}

void VolDlg::pressOnly(int n) {
    // An n outside 0 to 9, such as -1, releases every key.
    for (int k = 0; k < 10; ++k) levelKeys_[static_cast<std::size_t>(k)]->setChecked(k == n);
}

void VolDlg::markLevel(int n) {
    marked_ = n;
    for (int k = 0; k < 10; ++k) {
        QPushButton* key = levelKeys_[static_cast<std::size_t>(k)];
        QPalette p = key->palette();
        // An n outside 0 to 9 leaves every caption black.
        p.setColor(QPalette::ButtonText, k == n ? QColor(Qt::yellow) : QColor(Qt::black));
        key->setPalette(p);
    }
}

void VolDlg::levelKeyClick(int n) {
    // The device gets the level AdjustedLevel derives from n, and n itself goes along as the
    // chosen key.
    const bool ok = main_.volume().SetMidiVolume(main_.volume().AdjustedLevel(n), n);
    if (ok) pressOnly(n);
    else levelKeys_[static_cast<std::size_t>(n)]->setChecked(false);
    // The main window's volume bar moves to n even when the device refused.
    main_.setVolumeBar(n);
}

void VolDlg::VolLabelClick() {
    // A stored reference that matches no level key leaves every key released.
    const auto pressed = pressedLevelKey(main_.settings().INITVOL);
    pressOnly(pressed ? *pressed : -1);
    // The mark shows the level in effect now, which can differ from the pressed reference while a
    // song offset or a temporary change applies.
    markLevel(main_.volume().CurrentLevel());
    // Placed once shown, when the window system has given it its frame.
    show();
    placeWindow();
    raise();
}

// volWindowPlace gets the frame size, which includes the window system's decoration, together with
// the current position.
void VolDlg::placeWindow() { move(main_.volWindowPlace(frameGeometry().size(), pos())); }

}  // namespace jukebox
