/*
 * Builds the pieces the jukebox's small windows share: tooltips set by control name, the list
 * font, keys placed at a fixed geometry, and an Escape shortcut that clicks a window's close key.
 * makeKey and makeSpeedKey both go through placed and differ only in focus and default-key
 * handling.
 */
#include "jukebox/windows/window_style.h"

#include "platform/ui/button_keys.h"

#include <QShortcut>

namespace jukebox {

// Each hint's control is found as root itself or else among root's descendants by object name. A
// name with no match is skipped, and turning hints off sets an empty tooltip, so an old tip does
// not linger.
void applyHints(QWidget* root, std::span<const Hint> hints, bool on) {
    for (const Hint& h : hints) {
        const QString name = QString::fromLatin1(h.control);
        QWidget* w = root->objectName() == name ? root : root->findChild<QWidget*>(name);
        if (w) w->setToolTip(on ? QString::fromUtf8(h.text) : QString());
    }
}

QFont listFont(int usefont, int fontsiz) {
    // Any USEFONT other than 1, such as 0 or 2, gives the Gothic face.
    QFont f(usefont == 1 ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic"));
    f.setPointSize(fontsiz);
    return f;
}

namespace {

QPushButton* placed(QPushButton* key, const QString& name, int x, int y, int width, int height) {
    key->setObjectName(name);
    key->setGeometry(x, y, width, height);
    return key;
}

}  // namespace

// A bit button: a Tab stop that Space or Return presses, never a dialog's default key (which
// would also change its frame).
QPushButton* makeKey(const QString& name, const QString& caption, QWidget* parent, int x, int y, int width,
                     int height) {
    auto* key = platform::ui::returnButton(placed(new QPushButton(caption, parent), name, x, y, width, height));
    key->setAutoDefault(false);
    key->setFocusPolicy(Qt::StrongFocus);
    return key;
}

QPushButton* makeSpeedKey(const QString& name, const QString& caption, QWidget* parent, int x, int y, int width,
                          int height) {
    auto* key = placed(new QPushButton(caption, parent), name, x, y, width, height);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

void closeByEscape(QWidget* window, QAbstractButton* key) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // WindowShortcut makes Escape act only while this window is the active one, and the isEnabled
    // check keeps a disabled key from being clicked.
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, key, [key] {
        if (key->isEnabled()) key->click();
    });
}

}  // namespace jukebox
