/*
 * Tests the Qt event layer and the Qt-free QueuePoster. Posts from a worker thread wait for the
 * event loop, then arrive in order on the receiver's thread. Pending counts rise on post and fall
 * just before delivery or when a message is dropped. A receiver may die while posts are queued or
 * still coming. Receiver records each message with the thread it arrived on, and processUntil
 * pumps the loop until a condition holds.
 */
#include "platform/events/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using platform::events::Message;
using platform::events::PostedEvent;

constexpr int kDone = 0x3BD;
constexpr int kOther = 0x84F;

class Receiver : public QObject {
public:
    struct Seen {
        Message message;
        QThread* thread;
    };
    std::vector<Seen> seen;
    bool accept = true;

protected:
    // What this returns is what send() reports, so setting accept to false makes send() return
    // false.
    bool event(QEvent* e) override {
        if (e->type() != PostedEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedEvent*>(e);
        seen.push_back({m->message(), QThread::currentThread()});
        return accept;
    }
};

// Runs the event loop until `done` or a generous timeout.
template <typename Pred>
bool processUntil(Pred done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(Events, PostsFromWorkerThreadsArriveOnTheReceiverThreadInOrder) {
    Receiver receiver;
    auto poster = platform::events::posterFor(&receiver);
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) poster->post(Message{kDone, i, -i});
    });
    worker.join();
    // Posting only queues events on the relay, so nothing arrives until processEvents runs on this
    // thread.
    EXPECT_TRUE(receiver.seen.empty()) << "nothing is delivered before the event loop runs";
    ASSERT_TRUE(processUntil([&] { return receiver.seen.size() == 100; }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(receiver.seen[i].message, (Message{kDone, i, -i}));
        EXPECT_EQ(receiver.seen[i].thread, receiver.thread());
    }
}

TEST(Events, PendingCountFallsWhenDeliveredAndExcludesTheMessageBeingHandled) {
    Receiver receiver;
    auto poster = platform::events::posterFor(&receiver);
    auto pending = std::make_shared<std::atomic<int>>(0);
    std::vector<int> seenPending;
    struct Peeker : Receiver {
        std::shared_ptr<std::atomic<int>> count;
        std::vector<int>* out = nullptr;
        // The count is read on entry here, but the relay has already called markDelivered, so the
        // message being handled is excluded: three posts read 2, 1, 0.
        bool event(QEvent* e) override {
            if (e->type() == PostedEvent::eventType()) out->push_back(count->load());
            return Receiver::event(e);
        }
    } peeker;
    peeker.count = pending;
    peeker.out = &seenPending;
    auto peekPoster = platform::events::posterFor(&peeker);
    peekPoster->post(Message{kDone}, pending);
    peekPoster->post(Message{kDone}, pending);
    peekPoster->post(Message{kDone}, pending);
    EXPECT_EQ(pending->load(), 3);
    ASSERT_TRUE(processUntil([&] { return seenPending.size() == 3; }));
    EXPECT_EQ(seenPending, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(pending->load(), 0);
}

TEST(Events, MessagesToADestroyedReceiverAreDroppedAndReleaseTheirCount) {
    auto pending = std::make_shared<std::atomic<int>>(0);
    platform::events::PosterPtr poster;
    {
        Receiver receiver;
        poster = platform::events::posterFor(&receiver);
        // The relay is the receiver's child and dies with it; ~QObject deletes its queued events,
        // and ~PostedEvent releases the count.
        poster->post(Message{kDone, 1}, pending);  // queued, then the receiver dies
        EXPECT_EQ(pending->load(), 1);
    }
    EXPECT_EQ(pending->load(), 0) << "a queued message of a dead receiver is dropped";
    // The shared state's relay pointer is now null, so post() returns before making a PostedEvent,
    // whose constructor is where the count would rise.
    std::thread worker([&] { poster->post(Message{kDone, 2}, pending); });
    worker.join();
    EXPECT_EQ(pending->load(), 0);
    QCoreApplication::processEvents();  // nothing to deliver, nothing to crash on
}

TEST(Events, ReceiverDestroyedWhileAWorkerKeepsPostingIsSafe) {
    // Posting races with the receiver's destruction on the UI thread; the relay's lock keeps
    // every post either before the destruction (then removed) or after it (then dropped).
    auto* receiver = new Receiver;
    auto poster = platform::events::posterFor(receiver);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load()) poster->post(Message{kOther});
    });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // Each post locks the relay state, so it lands either before the relay clears its pointer and
    // is removed with it, or after and is dropped.
    delete receiver;
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
}

TEST(Events, SendDeliversAtOnceAndReportsAcceptance) {
    Receiver receiver;
    EXPECT_TRUE(platform::events::send(&receiver, kOther, 7, 8));
    ASSERT_EQ(receiver.seen.size(), 1u);
    EXPECT_EQ(receiver.seen[0].message, (Message{kOther, 7, 8}));
    receiver.accept = false;
    EXPECT_FALSE(platform::events::send(&receiver, kOther));
    // A null receiver is rejected before any event is built.
    EXPECT_FALSE(platform::events::send(nullptr, kOther));
}

TEST(Events, PostersForOneReceiverShareOneRelay) {
    Receiver receiver;
    auto a = platform::events::posterFor(&receiver);
    auto b = platform::events::posterFor(&receiver);
    a->post(Message{1});
    b->post(Message{2});
    platform::events::post(&receiver, 3);
    ASSERT_TRUE(processUntil([&] { return receiver.seen.size() == 3; }));
    EXPECT_EQ(receiver.seen[0].message.number, 1);
    EXPECT_EQ(receiver.seen[1].message.number, 2);
    EXPECT_EQ(receiver.seen[2].message.number, 3);
    // posterFor finds the existing relay child by its object name, so all three posts go through
    // one relay and keep their order.
    EXPECT_EQ(receiver.children().size(), 1);
}

TEST(QueuePoster, KeepsOrderAndCounts) {
    platform::events::QueuePoster queue;
    auto pending = std::make_shared<std::atomic<int>>(0);
    queue.post(Message{1}, pending);
    queue.post(Message{2}, pending);
    EXPECT_EQ(pending->load(), 2);
    EXPECT_EQ(queue.take()->number, 1);
    EXPECT_EQ(pending->load(), 1);
    queue.clear();
    EXPECT_EQ(pending->load(), 0);
    EXPECT_FALSE(queue.take());
}

}  // namespace
