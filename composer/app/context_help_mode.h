#pragma once
// The help mode of Shift+F1 and the "?" tool button: the pointer becomes the help pointer until
// the next click, which shows the help page of the window under it instead of acting on it.
// A window with a page of its own answers QEvent::WhatsThis (the palettes, with their help
// context ids); for any other the caller's fallback decides. Escape leaves the mode with no page.
//
// UI thread only.

#include <QObject>

#include <functional>

class QWidget;

namespace qor {

class ContextHelpMode final : public QObject {
public:
    // `fallback` shows the page for a click on a window without a page of its own.
    explicit ContextHelpMode(std::function<void(QWidget* clicked)> fallback, QObject* parent = nullptr);
    ~ContextHelpMode() override;

    void Enter();
    void Leave();
    bool IsActive() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void helpFor(QWidget* clicked, QPoint at, QPoint globalAt);

    std::function<void(QWidget*)> fallback_;
    bool active_ = false;
    bool swallowRelease_ = false;  // the release of the click that left the mode
};

}  // namespace qor
