#pragma once
// Steps taken on real modal dialogs as they come up (GUI tests), in the order they were given:
// each waits until a modal dialog is the active window (and its `ready`, when given, holds), then
// acts on it. A step runs once the one before it has returned, so a later step may act on the
// same dialog again (the replace question answered No leaves the save dialog up).
//
// The object owns its timer: no step runs once it is gone, so a step cannot outlive the test and
// reach into its finished frame. A step that never ran fails the test when the object goes; a
// dialog that stays up without its step running (never active, `ready` never holds) fails it too
// and is hidden, which ends its loop, rather than waiting for ever.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace testsupport {

class ModalSteps {
public:
    using Act = std::function<void(QWidget* dialog)>;

    ModalSteps() {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
    }
    ~ModalSteps() {
        poll_.stop();
        if (!steps_.empty()) ADD_FAILURE() << steps_.size() << " step(s) for a modal dialog never ran: no dialog came up for them";
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    ModalSteps& next(Act act, std::function<bool()> ready = {}) {
        steps_.push_back(Step{std::move(act), std::move(ready)});
        poll_.start();
        return *this;
    }
    std::size_t pending() const { return steps_.size(); }

private:
    struct Step {
        Act act;
        std::function<bool()> ready;
    };

    void look() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) {
            waits_ = 0;
            return;
        }
        const Step& step = steps_.front();
        if (QApplication::activeWindow() != dialog || (step.ready && !step.ready())) {
            if (++waits_ <= kMaxWaits) return;
            waits_ = 0;
            ADD_FAILURE() << "a modal dialog stayed up without its step: "
                          << (QApplication::activeWindow() != dialog ? "it never became active" : "the step never got ready")
                          << " (\"" << dialog->windowTitle().toStdString() << "\")";
            dialog->hide();
            return;
        }
        waits_ = 0;
        Step taken = std::move(steps_.front());
        steps_.pop_front();
        if (steps_.empty()) poll_.stop();
        taken.act(dialog);
    }

    static constexpr int kMaxWaits = 1000;  // looks, 10 ms apart
    std::deque<Step> steps_;
    QTimer poll_;
    int waits_ = 0;
};

}  // namespace testsupport
