#include "jukebox/windows/window_style.h"

#include <QKeyEvent>
#include <QShortcut>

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

namespace {

// Return presses a bit button as Space does. A push button takes Return only as a dialog's
// (auto) default key, which would also change its frame; these keys are never that.
class BitKey final : public QPushButton {
public:
    BitKey(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        setAutoDefault(false);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!e->isAutoRepeat()) click();
            e->accept();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

QPushButton* placed(QPushButton* key, const QString& name, int x, int y, int width, int height) {
    key->setObjectName(name);
    key->setGeometry(x, y, width, height);
    return key;
}

}  // namespace

QPushButton* makeKey(const QString& name, const QString& caption, QWidget* parent, int x, int y, int width,
                     int height) {
    return placed(new BitKey(caption, parent), name, x, y, width, height);
}

QPushButton* makeSpeedKey(const QString& name, const QString& caption, QWidget* parent, int x, int y, int width,
                          int height) {
    auto* key = placed(new QPushButton(caption, parent), name, x, y, width, height);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

void closeByEscape(QWidget* window, QAbstractButton* key) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, key, [key] {
        if (key->isEnabled()) key->click();
    });
}

}  // namespace jukebox
