#include "platform/events/events.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>

namespace platform::events {
namespace {

constexpr const char* kRelayName = "platform_events_relay";

// Shared between a receiver's relay and every Poster made for it. `relay` is cleared (under
// the mutex) when the relay dies with its receiver, so posting never touches a dead object.
struct RelayState {
    std::mutex mutex;
    QObject* relay = nullptr;
};

// A child of the receiver: it lives and dies with it, on its thread, and hands each event on.
class Relay final : public QObject {
public:
    explicit Relay(QObject* receiver) : QObject(receiver), state_(std::make_shared<RelayState>()) {
        setObjectName(QLatin1String(kRelayName));
        state_->relay = this;
    }
    ~Relay() override {
        std::lock_guard lock(state_->mutex);
        state_->relay = nullptr;
        // Events posted before this point are removed by ~QObject.
    }
    const std::shared_ptr<RelayState>& state() const { return state_; }

    bool event(QEvent* e) override {
        if (e->type() != PostedEvent::eventType()) return QObject::event(e);
        auto* posted = static_cast<PostedEvent*>(e);
        posted->markDelivered();
        if (QObject* receiver = parent()) QCoreApplication::sendEvent(receiver, posted);
        return true;
    }

private:
    std::shared_ptr<RelayState> state_;
};

class QtPoster final : public Poster {
public:
    explicit QtPoster(std::shared_ptr<RelayState> state) : state_(std::move(state)) {}
    void post(const Message& message, const PendingCount& pending) override {
        std::lock_guard lock(state_->mutex);
        if (!state_->relay) return;
        QCoreApplication::postEvent(state_->relay, new PostedEvent(message, pending));
    }

private:
    std::shared_ptr<RelayState> state_;
};

}  // namespace

PostedEvent::PostedEvent(const Message& message, PendingCount pending)
    : QEvent(eventType()), message_(message), pending_(std::move(pending)) {
    if (pending_) pending_->fetch_add(1);
}

PostedEvent::~PostedEvent() { markDelivered(); }

void PostedEvent::markDelivered() {
    if (pending_) {
        pending_->fetch_sub(1);
        pending_.reset();
    }
}

QEvent::Type PostedEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

PosterPtr posterFor(QObject* receiver) {
    if (!receiver) return std::make_shared<QtPoster>(std::make_shared<RelayState>());
    auto* relay = dynamic_cast<Relay*>(
        receiver->findChild<QObject*>(QLatin1String(kRelayName), Qt::FindDirectChildrenOnly));
    if (!relay) relay = new Relay(receiver);
    return std::make_shared<QtPoster>(relay->state());
}

void post(QObject* receiver, int number, std::intptr_t wParam, std::intptr_t lParam) {
    posterFor(receiver)->post(Message{number, wParam, lParam});
}

bool send(QObject* receiver, int number, std::intptr_t wParam, std::intptr_t lParam) {
    if (!receiver) return false;
    PostedEvent event(Message{number, wParam, lParam});
    event.markDelivered();
    return QCoreApplication::sendEvent(receiver, &event);
}

}  // namespace platform::events
