/*
 * Wraps either a plain function or an event poster as a NotifySink, so devices send every
 * notification through the same interface whatever receives it.
 */
#include "platform/mci/mci_notify.h"

namespace platform::mci {

namespace {

class FunctionSink final : public NotifySink {
public:
    explicit FunctionSink(std::function<void(const Notification&)> f) : f_(std::move(f)) {}
    // An empty function makes this sink drop every notification instead of throwing
    // std::bad_function_call.
    void notify(const Notification& n) override {
        if (f_) f_(n);
    }

private:
    std::function<void(const Notification&)> f_;
};

class PosterSink final : public NotifySink {
public:
    explicit PosterSink(platform::events::PosterPtr p) : poster_(std::move(p)) {}
    void notify(const Notification& n) override {
        // A null poster drops the notification, so a sink built from an empty PosterPtr is
        // silently inert.
        if (poster_)
            poster_->post({MM_MCINOTIFY, static_cast<std::intptr_t>(n.result), static_cast<std::intptr_t>(n.device)});
    }

private:
    platform::events::PosterPtr poster_;
};

}  // namespace

NotifyTarget notifyFunction(std::function<void(const Notification&)> function) {
    return std::make_shared<FunctionSink>(std::move(function));
}

NotifyTarget notifyPoster(platform::events::PosterPtr poster) { return std::make_shared<PosterSink>(std::move(poster)); }

}  // namespace platform::mci
