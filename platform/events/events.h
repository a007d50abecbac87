#pragma once
// Typed events for a QObject receiver: the stand-in for posted and sent window messages.
//
// A receiver handles them in its event() override:
//     if (e->type() == platform::events::PostedEvent::eventType()) {
//         auto* m = static_cast<platform::events::PostedEvent*>(e);
//         switch (m->number()) { ... }
//         return true;
//     }
//
// Thread rules: posterFor() and send() on the receiver's thread (the UI thread); the returned
// Poster may be used from any thread and outlive the receiver (messages are then dropped).

#include "platform/events/poster.h"

#include <QEvent>

class QObject;

namespace platform::events {

class PostedEvent final : public QEvent {
public:
    explicit PostedEvent(const Message& message, PendingCount pending = {});
    ~PostedEvent() override;  // releases the pending count when never delivered

    static QEvent::Type eventType();  // registered once per process

    const Message& message() const { return message_; }
    int number() const { return message_.number; }
    std::intptr_t wParam() const { return message_.wParam; }
    std::intptr_t lParam() const { return message_.lParam; }

    // Called by the delivery path just before the receiver sees the event.
    void markDelivered();

private:
    Message message_;
    PendingCount pending_;
};

// A thread-safe Poster for `receiver`. Messages are delivered on the receiver's thread by
// its event(); after the receiver is destroyed they are dropped silently.
PosterPtr posterFor(QObject* receiver);

// Convenience: posterFor(receiver)->post(...) for a single message from the receiver's thread.
void post(QObject* receiver, int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

// "Send": delivers at once on the calling thread (which must be the receiver's thread) and
// returns whether the receiver accepted the event.
bool send(QObject* receiver, int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace platform::events
