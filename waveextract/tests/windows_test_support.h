#pragma once
// Helpers the window tests share: paths as QStrings and scripted dialogs that fail the test
// on a slip instead of aborting.

#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace waveextract::testing {

inline QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Saves a picture of the window when VAKUROT_SHOTS names a folder.
inline void keepPicture(QWidget* w, const char* name) {
    if (const char* folder = std::getenv("VAKUROT_SHOTS")) {
        w->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }
}

// For ScriptedDialogs: an unexpected, wrong or unused answer is a test failure.
inline platform::ui::ScriptedDialogs::FailureHandler failTest() {
    return [](const std::string& m) { ADD_FAILURE() << m; };
}

// Runs `act` on our visible top-level window `name` once the modal loop that follows has shown it.
inline void whenShown(const QString& name, std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [name, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return act(w);
        ADD_FAILURE() << "not shown: " << name.toStdString();
    });
}

// Real message boxes, for keys pressed on them as a user presses them; every other dialog is
// answered by `script`. Installed while it lives (after the script, so it is asked first).
class RealMessageBoxes final : public platform::ui::DialogService {
public:
    explicit RealMessageBoxes(platform::ui::ScriptedDialogs& script)
        : script_(script), previous_(platform::ui::installDialogs(this)) {
        ::unsetenv("SUITE_NO_REAL_DIALOGS");
    }
    ~RealMessageBoxes() override {
        ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1);
        platform::ui::installDialogs(previous_);
    }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

    platform::ui::Answer message(QWidget* owner, const platform::ui::MessageRequest& request) override {
        return real_.message(owner, request);
    }
    std::optional<platform::ui::FileAnswer> file(QWidget* owner, const platform::ui::FileRequest& request) override {
        return script_.file(owner, request);
    }
    std::optional<QString> folder(QWidget* owner, const platform::ui::FolderRequest& request) override {
        return script_.folder(owner, request);
    }
    std::optional<QString> text(QWidget* owner, const platform::ui::TextRequest& request) override {
        return script_.text(owner, request);
    }
    std::optional<platform::ui::ColorAnswer> color(QWidget* owner, const platform::ui::ColorRequest& request) override {
        return script_.color(owner, request);
    }
    std::optional<platform::ui::FontAnswer> font(QWidget* owner, const platform::ui::FontRequest& request) override {
        return script_.font(owner, request);
    }
    std::optional<platform::ui::PrintAnswer> print(QWidget* owner, const platform::ui::PrintRequest& request) override {
        return script_.print(owner, request);
    }
    bool pageSetup(QWidget* owner, const platform::ui::PageSetupRequest& request) override {
        return script_.pageSetup(owner, request);
    }

private:
    platform::ui::ScriptedDialogs& script_;
    platform::ui::DialogService* previous_;
    platform::ui::QtDialogService real_;
};

// Presses `key` on each of the next `count` message boxes once it shows, and keeps the texts
// of the boxes it pressed on.
class KeysOnBoxes {
public:
    KeysOnBoxes(Qt::Key key, int count) : key_(key), left_(count) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || left_ == 0) return;
            texts_ << box->text();
            --left_;
            QTest::keyClick(box, key_);
        });
        timer_.start();
    }
    const QStringList& texts() const { return texts_; }

private:
    Qt::Key key_;
    int left_;
    QStringList texts_;
    QTimer timer_;
};

}  // namespace waveextract::testing
