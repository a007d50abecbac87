// The end test's hands inside the real kvxwin: a Qt input plugin the program loads when the test
// names it in QT_QPA_GENERIC_PLUGINS ("kvxdrive", from <build>/testplugins/generic through
// QT_PLUGIN_PATH). It takes the steps in SUITE_DRIVE one at a time, as a user would, so that a
// test can signal the program in a state that only menus and dialogs reach.
//
// Steps, separated by ';':
//   wait:NAME   until the modal window, or with none a shown window, is named NAME (object or
//               class name); the following steps act on it
//   menu:NAME   chooses that window's menu entry NAME (an action's object name)
//   key:KEYS    a key as QKeySequence reads it ("Return", "Alt+F4") on that window's focus
//   say:WORDS   WORDS and a line break on standard output
// Menu entries and keys run from the event loop, not from the step timer, so that the dialogs and
// the work they start leave the following steps running in the loops they run.
#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

bool named(const QObject* o, const QString& name) {
    return o->objectName() == name || QLatin1String(o->metaObject()->className()) == name;
}

QWidget* shownWindow(const QString& name) {
    if (QWidget* modal = QApplication::activeModalWidget()) return named(modal, name) ? modal : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && named(w, name)) return w;
    return nullptr;
}

class Steps : public QObject {
public:
    explicit Steps(QStringList steps) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] { next(); });
        timer_.start(20);
    }

private:
    void next() {
        for (; !steps_.isEmpty(); steps_.removeFirst()) {
            const QString kind = steps_.first().section(QLatin1Char(':'), 0, 0);
            const QString arg = steps_.first().section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("wait")) {
                target_ = shownWindow(arg);
                if (!target_) return;
            } else if (kind == QLatin1String("say")) {
                std::printf("%s\n", qPrintable(arg));
                std::fflush(stdout);
            } else if (kind == QLatin1String("menu") || kind == QLatin1String("key")) {
                steps_.removeFirst();
                QMetaObject::invokeMethod(this, [window = target_, kind, arg] { act(window, kind, arg); },
                                          Qt::QueuedConnection);
                return;  // one act a tick: the next step sees what it did
            } else {
                std::fprintf(stderr, "kvxdrive: unknown step %s\n", qPrintable(steps_.first()));
            }
        }
        timer_.stop();
    }

    static void act(const QPointer<QWidget>& window, const QString& kind, const QString& arg) {
        if (!window) return;
        if (kind == QLatin1String("key")) {
            const QKeyCombination key = QKeySequence::fromString(arg)[0];
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), key.key(),
                            key.keyboardModifiers());
        } else if (auto* action = window->findChild<QAction*>(arg)) {
            action->trigger();
        } else {
            std::fprintf(stderr, "kvxdrive: no menu entry %s\n", qPrintable(arg));
        }
    }

    QStringList steps_;
    QPointer<QWidget> target_;
    QTimer timer_;
};

}  // namespace

class DrivePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drive_plugin.json")

public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("kvxdrive"), Qt::CaseInsensitive) != 0) return nullptr;
        const char* steps = std::getenv("SUITE_DRIVE");
        return new Steps(QString::fromUtf8(steps ? steps : "").split(QLatin1Char(';'), Qt::SkipEmptyParts));
    }
};

#include "drive_plugin.moc"
