// A test's hands inside one of our real programs: a Qt input plugin that the program loads when
// the test names it (RealProgram::drivenBy sets QT_QPA_GENERIC_PLUGINS to "suitedrive", found in
// <build>/testplugins/generic through QT_PLUGIN_PATH). It works through the steps in SUITE_DRIVE
// with Qt Test's keys and clicks, as a user would press them, and reports on standard output, so
// that a test can bring the built program into a state (a box open, a batch running) and signal
// it there.
//
// Steps, separated by ';':
//   wait:NAME    until a shown window whose object or class name is NAME is on top: the modal
//                one while one is open, else the active one (a main window is activated)
//   key:KEYS     a key as QKeySequence reads it ("F12", "Ctrl+S", "Down") on that window's focus
//   click:NAME   a left click on that window's child NAME
//   menu:NAME    chooses that window's menu entry NAME (an action's object name)
//   say:WORDS    WORDS and a line break on standard output
//   items:NAME   each item of that window's combo box NAME as it reads, a line "NAME: ITEM" each,
//                on standard output
//   pick:NAME=TEXT  the item of that window's combo box NAME that reads TEXT, chosen by the keys
//                a user presses: F4 opens the box's list, Down until TEXT, Return
//   rows:NAME    each row of that window's list NAME (an item view) as it reads, a line
//                "NAME: ROW" each, on standard output
// Keys, clicks and menu entries are sent from the event loop, not from the step timer, so that a
// step that opens a box or starts a batch leaves the following steps running in the loops it starts.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class Drive : public QObject {
public:
    explicit Drive(QStringList steps) : steps_(std::move(steps)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start();
    }

private:
    static bool named(const QWidget* w, const QString& name) {
        return w->objectName() == name || QString::fromLatin1(w->metaObject()->className()) == name;
    }

    // The window named NAME when it is on top.
    static QWidget* onTop(const QString& name) {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal->isVisible() && named(modal, name) ? modal : nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !named(w, name)) continue;
            if (QApplication::activeWindow() == w) return w;
            w->activateWindow();  // the splash may hold the activation: the keys need the window
        }
        return nullptr;
    }

    void step() {
        while (next_ < steps_.size()) {
            const QString& s = steps_[next_];
            const QString what = s.section(QLatin1Char(':'), 0, 0);
            const QString arg = s.section(QLatin1Char(':'), 1);
            if (what == QLatin1String("wait")) {
                QWidget* w = onTop(arg);
                if (!w) return;
                window_ = w;
                ++next_;
            } else if (what == QLatin1String("say")) {
                std::printf("%s\n", arg.toUtf8().constData());
                std::fflush(stdout);
                ++next_;
            } else if (what == QLatin1String("items")) {
                if (auto* box = window_ ? window_->findChild<QComboBox*>(arg) : nullptr) {
                    for (int i = 0; i < box->count(); ++i)
                        std::printf("%s: %s\n", arg.toUtf8().constData(), box->itemText(i).toUtf8().constData());
                } else {
                    std::fprintf(stderr, "drive: no combo box %s\n", arg.toUtf8().constData());
                }
                std::fflush(stdout);
                ++next_;
            } else if (what == QLatin1String("rows")) {
                if (auto* list = window_ ? window_->findChild<QAbstractItemView*>(arg) : nullptr; list && list->model()) {
                    const QAbstractItemModel& model = *list->model();
                    for (int row = 0; row < model.rowCount(list->rootIndex()); ++row)
                        std::printf("%s: %s\n", arg.toUtf8().constData(),
                                    model.index(row, 0, list->rootIndex()).data().toString().toUtf8().constData());
                } else {
                    std::fprintf(stderr, "drive: no list %s\n", arg.toUtf8().constData());
                }
                std::fflush(stdout);
                ++next_;
            } else if (what == QLatin1String("pick")) {
                const QString name = arg.section(QLatin1Char('='), 0, 0), text = arg.section(QLatin1Char('='), 1);
                auto* box = window_ ? window_->findChild<QComboBox*>(name) : nullptr;
                if (!box) {
                    std::fprintf(stderr, "drive: no combo box %s\n", name.toUtf8().constData());
                    ++next_;
                    continue;
                }
                // F4 opens the list, Down walks it and Return takes the item: only that one is chosen.
                QWidget* target = box;
                int key = Qt::Key_F4;
                if (picking_) {
                    const QModelIndex at = box->view()->currentIndex();
                    target = box->view();
                    if (at.data().toString() == text) {
                        key = Qt::Key_Return;
                    } else if (at.row() + 1 < box->count()) {
                        key = Qt::Key_Down;
                    } else {
                        std::fprintf(stderr, "drive: no item %s in %s\n", text.toUtf8().constData(), name.toUtf8().constData());
                        key = Qt::Key_Escape;
                    }
                }
                picking_ = key == Qt::Key_F4 || key == Qt::Key_Down;
                if (!picking_) ++next_;
                QPointer<QWidget> to = target;
                QMetaObject::invokeMethod(
                    this,
                    [to, key] {
                        if (to) QTest::keyClick(to.data(), static_cast<Qt::Key>(key));
                    },
                    Qt::QueuedConnection);
                return;  // one key a tick: the box answers each before the next
            } else if (what == QLatin1String("key") || what == QLatin1String("click") || what == QLatin1String("menu")) {
                ++next_;
                QPointer<QWidget> window = window_;
                QMetaObject::invokeMethod(
                    this,
                    [window, what, arg] {
                        if (!window) return;
                        if (what == QLatin1String("key")) {
                            const QKeyCombination key = QKeySequence::fromString(arg)[0];
                            QWidget* focus = window->focusWidget() ? window->focusWidget() : window.data();
                            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
                        } else if (what == QLatin1String("menu")) {
                            if (auto* action = window->findChild<QAction*>(arg)) action->trigger();
                            else std::fprintf(stderr, "drive: no menu entry %s\n", arg.toUtf8().constData());
                        } else if (auto* target = window->findChild<QWidget*>(arg)) {
                            QTest::mouseClick(target, Qt::LeftButton);
                        } else {
                            std::fprintf(stderr, "drive: no %s\n", arg.toUtf8().constData());
                        }
                    },
                    Qt::QueuedConnection);
                return;  // one action a tick: the next step sees what it did
            } else {
                std::fprintf(stderr, "drive: unknown step %s\n", s.toUtf8().constData());
                ++next_;
            }
        }
        timer_.stop();
    }

    QStringList steps_;
    qsizetype next_ = 0;
    bool picking_ = false;  // a pick step has pressed its first key
    QPointer<QWidget> window_;
    QTimer timer_;
};

}  // namespace

class DrivePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drive_plugin.json")

public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("suitedrive"), Qt::CaseInsensitive) != 0) return nullptr;
        const char* steps = std::getenv("SUITE_DRIVE");
        return new Drive(QString::fromUtf8(steps ? steps : "").split(QLatin1Char(';'), Qt::SkipEmptyParts));
    }
};

#include "drive_plugin.moc"
