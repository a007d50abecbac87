/*
 * Sends each dialog call to one of two answerers. Message and file calls go to a real Qt dialog
 * service when their bit is set in the kinds mask. Every other call, and those whose bit is clear,
 * goes to the test's ScriptedDialogs. The constructor installs this object and keeps what
 * installDialogs returns, which the destructor installs again. It also removes
 * SUITE_NO_REAL_DIALOGS and restores its saved value at the end.
 */
#pragma once
// Real dialogs of the kinds a test names, for keys pressed on them as a user presses them; every
// other dialog is answered by the test's script. Installed while it lives (after the script, so
// it is asked first), with SUITE_NO_REAL_DIALOGS lifted meanwhile.

#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/scripted_dialogs.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class RealDialogs final : public platform::ui::DialogService {
public:
    // Bits of a mask: kMessages | kFiles (3) makes both kinds real, kFiles (2) alone keeps message
    // boxes scripted.
    enum Kind : unsigned { kMessages = 1, kFiles = 2 };

    RealDialogs(platform::ui::ScriptedDialogs& script, unsigned kinds)
        : script_(script), kinds_(kinds), previous_(platform::ui::installDialogs(this)) {
        // Read before the unsetenv below. When the variable was unset, forbidden_ stays empty and
        // the destructor sets nothing back.
        if (const char* v = std::getenv("SUITE_NO_REAL_DIALOGS")) forbidden_ = v;
        ::unsetenv("SUITE_NO_REAL_DIALOGS");
    }
    ~RealDialogs() override {
        platform::ui::installDialogs(previous_);
        if (forbidden_) ::setenv("SUITE_NO_REAL_DIALOGS", forbidden_->c_str(), 1);
    }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

    // With kinds 2, for example, a message box still goes to the script and only file requests
    // open a real dialog.
    platform::ui::Answer message(QWidget* owner, const platform::ui::MessageRequest& r) override {
        return (kinds_ & kMessages) ? real_.message(owner, r) : script_.message(owner, r);
    }
    std::optional<platform::ui::FileAnswer> file(QWidget* owner, const platform::ui::FileRequest& r) override {
        return (kinds_ & kFiles) ? real_.file(owner, r) : script_.file(owner, r);
    }
    std::optional<QString> folder(QWidget* owner, const platform::ui::FolderRequest& r) override {
        return script_.folder(owner, r);
    }
    std::optional<QString> text(QWidget* owner, const platform::ui::TextRequest& r) override {
        return script_.text(owner, r);
    }
    std::optional<platform::ui::ColorAnswer> color(QWidget* owner, const platform::ui::ColorRequest& r) override {
        return script_.color(owner, r);
    }
    std::optional<platform::ui::FontAnswer> font(QWidget* owner, const platform::ui::FontRequest& r) override {
        return script_.font(owner, r);
    }
    std::optional<platform::ui::PrintAnswer> print(QWidget* owner, const platform::ui::PrintRequest& r) override {
        return script_.print(owner, r);
    }
    bool pageSetup(QWidget* owner, const platform::ui::PageSetupRequest& r) override {
        return script_.pageSetup(owner, r);
    }

private:
    platform::ui::ScriptedDialogs& script_;
    const unsigned kinds_;
    platform::ui::DialogService* previous_;
    platform::ui::QtDialogService real_;
    std::optional<std::string> forbidden_;
};

}  // namespace testsupport
