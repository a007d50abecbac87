#include "jukebox/windows/window_style.h"

namespace jukebox {

void applyHints(QWidget* root, std::span<const Hint> hints, bool on) {
    for (const Hint& h : hints) {
        const QString name = QString::fromLatin1(h.control);
        QWidget* w = root->objectName() == name ? root : root->findChild<QWidget*>(name);
        if (w) w->setToolTip(on ? QString::fromUtf8(h.text) : QString());
    }
}

QFont listFont(int usefont, int fontsiz) {
    QFont f(usefont == 1 ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic"));
    f.setPointSize(fontsiz);
    return f;
}

QPushButton* makeKey(const char* name, const QString& caption, QWidget* parent, int x, int y, int width, int height) {
    auto* key = new QPushButton(caption, parent);
    key->setObjectName(QString::fromLatin1(name));
    key->setGeometry(x, y, width, height);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

}  // namespace jukebox
