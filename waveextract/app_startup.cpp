/*
 * Sets up the main form at start and lets it take dropped files. AppStartup::Phase1 takes the
 * single-instance guard, or hands over to an instance that already runs, and then restores the
 * window and calls the phase-one hooks. It ends by installing a DropFilter through DragAccept, and
 * Phase2 calls the remaining hooks. DropFilter is a child of the form and passes the first local
 * dropped file, as GetDroppedFiles returns it, to the onDrop callback.
 */
#include "waveextract/app_startup.h"

#include "platform/shell/single_instance.h"
#include "platform/ui/dropped_files.h"
#include "waveextract/form_util.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <cstdio>

namespace waveextract {
namespace ShellUtil {
namespace {

// Takes drops of local files for the form it filters, always as a copy: the program only reads
// the file, and a source that honours a move would delete it. A drag that offers no copy is refused.
bool acceptAsCopy(QDropEvent* event) {
    // The file list is checked on enter and move as well as on drop, so a drag of data with no
    // local file shows as refused while it is still over the form.
    if (!(event->possibleActions() & Qt::CopyAction) || GetDroppedFiles(event->mimeData()).empty()) return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// Its object name is how DragAccept finds an earlier filter again, and as a Qt child it is
// destroyed with the form.
class DropFilter : public QObject {
public:
    DropFilter(QObject* parent, std::function<void(const std::string&)> onDrop) : QObject(parent), onDrop_(std::move(onDrop)) {
        setObjectName(QStringLiteral("WinMsg1"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Returning true marks an accepted enter or move as handled, so the form never sees
            // it.
            if (acceptAsCopy(static_cast<QDropEvent*>(event))) return true;
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (acceptAsCopy(drop)) {
                if (onDrop_) onDrop_(GetDroppedFiles(drop->mimeData()));
                return true;
            }
        }
        // Refused drags and every other event type go on to the default handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const std::string&)> onDrop_;
};

}  // namespace

std::string GetDroppedFiles(const QMimeData* data) {
    const std::vector<std::string> files = platform::ui::droppedFiles(data);
    return files.empty() ? std::string() : files.front();
}

void DragAccept(QWidget* form, bool accept, std::function<void(const std::string&)> onDrop) {
    // An earlier filter is deleted first, so repeated calls never stack filters or call an old
    // callback; with accept false no new filter is installed.
    delete form->findChild<DropFilter*>(QStringLiteral("WinMsg1"), Qt::FindDirectChildrenOnly);
    form->setAcceptDrops(accept);
    if (accept) form->installEventFilter(new DropFilter(form, std::move(onDrop)));
}

}  // namespace ShellUtil

namespace CommonUtil {

AppStartup::AppStartup(std::string program) : program_(std::move(program)) {}
AppStartup::~AppStartup() = default;

AppStartup::Outcome AppStartup::Phase1(QWidget* form, SettingsStore& store, const StartupHooks& hooks,
                                       std::function<void(const std::string&)> onDrop) {
    instance_ = std::make_unique<platform::shell::SingleInstance>(program_);
    // The QPointer becomes null once the form is destroyed, so a late "raise" request then does
    // nothing.
    QPointer<QWidget> window(form);
    instance_->handle("raise", [window](std::string_view) {
        if (window) {
            if (window->isMinimized()) window->showNormal();
            window->raise();
            window->activateWindow();
        }
        return std::string();
    });
    const auto role = instance_->start();
    // A second start asks the running instance to come forward, ignores its reply and drops its
    // own guard before it returns.
    if (role == platform::shell::SingleInstance::Role::Secondary) {
        (void)platform::shell::SingleInstance::request(program_, "raise", "");
        instance_.reset();
        return Outcome::AnotherInstanceRaised;
    }
    // It runs on alone (its settings saves are atomic), saying why there is no guard.
    if (role == platform::shell::SingleInstance::Role::Failed)
        std::fprintf(stderr, "%s: cannot make sure that no other %s runs: %s\n", program_.c_str(), program_.c_str(),
                     instance_->error().c_str());
    WindowRect(form, 0, store);
    if (hooks.showSplash) hooks.showSplash();
    if (hooks.readRecent) hooks.readRecent();
    ShellUtil::DragAccept(form, true, std::move(onDrop));
    return Outcome::Continue;
}

void AppStartup::Phase2(const StartupHooks& hooks) {
    if (hooks.restoreToolbar) hooks.restoreToolbar();
    if (hooks.applyViewMode) hooks.applyViewMode();
}

}  // namespace CommonUtil
}  // namespace waveextract
