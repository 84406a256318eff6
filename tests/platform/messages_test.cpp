/*
 * Tests TMessageManager. Listeners subscribe per exact message class and get an id. SendMessage
 * delivers at once, in subscription order, and then frees the message. PostMessage queues messages
 * from any thread for later delivery on the manager's own thread. The tests also pin how
 * subscribing, unsubscribing, nested sends and throwing listeners behave while a send is running.
 */
#include "platform/messages.h"

#include "platform/component.h"
#include "support/test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace mirelo {
namespace {

class TPing : public TMessageBase {};
class TPong : public TMessageBase {};
// A subclass is a class of its own: listeners of TPing do not hear it.
class TLoudPing : public TPing {};

// Counts how many messages of its kind are alive, to show the manager frees them.
class TCounted : public TMessageBase {
public:
    // Holds a reference to an outside counter, so the counter must outlive every TCounted made
    // with it.
    explicit TCounted(int& alive)
        : FAlive(alive)
    {
        ++FAlive;
    }
    ~TCounted() override { --FAlive; }

private:
    int& FAlive;
};

TEST(MessageManager, DeliversToListenersOfTheExactClassInSubscriptionOrder)
{
    TMessageManager m;
    TObject sender;
    std::vector<std::string> log;
    m.SubscribeToMessage<TPing>([&](TObject* s, const TMessageBase&) {
        EXPECT_EQ(s, &sender);
        log.push_back("ping1");
    });
    m.SubscribeToMessage<TPong>([&](TObject*, const TMessageBase&) { log.push_back("pong"); });
    m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase& msg) {
        EXPECT_NE(dynamic_cast<const TPing*>(&msg), nullptr);
        log.push_back("ping2");
    });
    m.SendMessage(&sender, std::make_unique<TPing>());
    // Adds nothing to the log: matching is by typeid, which ListenerCount for TLoudPing below
    // confirms with 0.
    m.SendMessage(&sender, std::make_unique<TLoudPing>());
    m.SendMessage(&sender, std::make_unique<TPong>());
    EXPECT_EQ(log, (std::vector<std::string> { "ping1", "ping2", "pong" }));
    EXPECT_EQ(m.ListenerCount(typeid(TPing)), 2u);
    EXPECT_EQ(m.ListenerCount(typeid(TLoudPing)), 0u);
}

TEST(MessageManager, IdsAreNeverZeroNorReusedAndUnknownIdsAreIgnored)
{
    TMessageManager m;
    const int32_t a = m.SubscribeToMessage<TPing>([](TObject*, const TMessageBase&) {});
    m.Unsubscribe(a);
    const int32_t b = m.SubscribeToMessage<TPing>([](TObject*, const TMessageBase&) {});
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    // A stale id, zero and an id never handed out are each ignored, leaving only listener b.
    m.Unsubscribe(a); // already gone
    m.Unsubscribe(0);
    m.Unsubscribe(12345);
    EXPECT_EQ(m.ListenerCount(typeid(TPing)), 1u);
}

TEST(MessageManager, SentMessagesAreFreedAfterDelivery)
{
    TMessageManager m;
    int alive = 0;
    int heard = 0;
    m.SubscribeToMessage<TCounted>([&](TObject*, const TMessageBase&) {
        // Inside delivery the message is still alive (count 1). After SendMessage returns it has
        // been destroyed, so the count is 0.
        EXPECT_EQ(alive, 1);
        ++heard;
    });
    m.SendMessage(nullptr, std::make_unique<TCounted>(alive));
    // A null message reaches no listener, so heard stays at 1.
    m.SendMessage(nullptr, nullptr); // nothing to send
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(alive, 0);
}

// Listeners that change the subscriptions while a message is being sent: the
// send goes on over the listeners that were there when it began, skipping the
// ones removed on the way; listeners added on the way hear only later messages.
TEST(MessageManager, ListenersMayUnsubscribeAndSubscribeWhileASendRuns)
{
    TMessageManager m;
    std::vector<std::string> log;
    int32_t selfId = 0, victimId = 0, lateId = 0;
    selfId = m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) {
        log.push_back("self");
        m.Unsubscribe(selfId); // itself: runs to its end
        log.push_back("self-end");
    });
    m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) {
        log.push_back("killer");
        m.Unsubscribe(victimId);
        // The killer runs on every send; this guard makes sure it adds only one late listener.
        if (lateId == 0)
            lateId = m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { log.push_back("late"); });
    });
    victimId = m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { log.push_back("victim"); });
    m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { log.push_back("last"); });

    m.SendMessage(nullptr, std::make_unique<TPing>());
    // Traced: self finishes although it removed itself, killer removes victim before its turn so
    // victim is skipped, late is not among the listeners this send began with, and last runs.
    // Afterwards self and victim are gone and late is added, which leaves 3.
    EXPECT_EQ(log, (std::vector<std::string> { "self", "self-end", "killer", "last" }));
    EXPECT_EQ(m.ListenerCount(typeid(TPing)), 3u); // killer, last, late

    log.clear();
    m.SendMessage(nullptr, std::make_unique<TPing>());
    EXPECT_EQ(log, (std::vector<std::string> { "killer", "last", "late" }));
}

TEST(MessageManager, ListenersMaySendFromInsideASend)
{
    TMessageManager m;
    std::vector<std::string> log;
    int32_t pongId = 0;
    m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) {
        log.push_back("ping");
        // Subscribed during the send: hears the nested message, which is a later one.
        m.SubscribeToMessage<TPong>([&](TObject*, const TMessageBase&) { log.push_back("pong-new"); });
        m.SendMessage(nullptr, std::make_unique<TPong>());
        log.push_back("ping-end");
    });
    pongId = m.SubscribeToMessage<TPong>([&](TObject*, const TMessageBase&) {
        log.push_back("pong");
        m.Unsubscribe(pongId);
    });
    m.SendMessage(nullptr, std::make_unique<TPing>());
    // The nested TPong is fully delivered before the ping listener goes on. The old pong listener
    // hears it and then removes itself; the new one hears it because it subscribed before that
    // nested send began.
    EXPECT_EQ(log, (std::vector<std::string> { "ping", "pong", "pong-new", "ping-end" }));
    // Only the pong listener added during the single ping send remains.
    EXPECT_EQ(m.ListenerCount(typeid(TPong)), 1u);
}

TEST(MessageManager, AListenerThatThrowsLeavesTheManagerUsable)
{
    TMessageManager m;
    int32_t id = 0;
    int heard = 0;
    id = m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) {
        m.Unsubscribe(id);
        throw std::runtime_error("listener failed");
    });
    m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { ++heard; });
    // The exception leaves SendMessage, and the second listener does not run on that send; heard
    // reaching only 1 after the next send shows this. The thrower's own Unsubscribe still took
    // effect.
    EXPECT_THROW(m.SendMessage(nullptr, std::make_unique<TPing>()), std::runtime_error);
    EXPECT_EQ(m.ListenerCount(typeid(TPing)), 1u);
    m.SendMessage(nullptr, std::make_unique<TPing>());
    EXPECT_EQ(heard, 1);
}

class TNumbered : public TMessageBase {
public:
    TNumbered(int poster, int number)
        : Poster(poster)
        , Number(number)
    {
    }
    int Poster;
    int Number;
};

TEST(MessageManager, PostedMessagesArriveLaterOnTheManagersThreadInPostingOrder)
{
    TMessageManager m;
    const std::thread::id own = std::this_thread::get_id();
    std::vector<std::vector<int>> heard(2);
    bool otherThread = false;
    bool sender = false;
    m.SubscribeToMessage<TNumbered>([&](TObject* s, const TMessageBase& message) {
        const auto& n = static_cast<const TNumbered&>(message);
        // Poster picks the row, so each thread's numbers are checked for order on their own.
        // Interleaving between the two threads is free.
        heard[size_t(n.Poster)].push_back(n.Number);
        otherThread |= std::this_thread::get_id() != own;
        sender |= s != nullptr;
    });
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int p = 0; p < 2; ++p) {
        posters.emplace_back([&m, p] {
            for (int i = 0; i < kEach; ++i)
                m.PostMessage(std::make_unique<TNumbered>(p, i));
        });
    }
    for (auto& t : posters)
        t.join();
    // Nothing is sent from the posting threads.
    EXPECT_TRUE(heard[0].empty() && heard[1].empty());
    // Runs the event loop until all 1000 messages have been heard. The checks below only mean
    // something if this succeeds.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return heard[0].size() + heard[1].size() == 2 * kEach; }));
    for (const auto& numbers : heard) {
        ASSERT_EQ(numbers.size(), size_t(kEach));
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(numbers[size_t(i)], i);
    }
    EXPECT_FALSE(otherThread);
    // Posted messages carry no sender, so the listener receives null.
    EXPECT_FALSE(sender);
}

TEST(MessageManager, DeliverPostedMessagesSendsWhatWaitsAndAGoneManagerDropsTheRest)
{
    int alive = 0;
    int heard = 0;
    {
        TMessageManager m;
        m.SubscribeToMessage<TCounted>([&](TObject*, const TMessageBase&) { ++heard; });
        m.PostMessage(std::make_unique<TCounted>(alive));
        m.PostMessage(std::make_unique<TCounted>(alive));
        // DeliverPostedMessages sends what is queued right away and returns how many it sent; a
        // second call finds the queue empty.
        EXPECT_EQ(m.DeliverPostedMessages(), 2);
        EXPECT_EQ(heard, 2);
        EXPECT_EQ(m.DeliverPostedMessages(), 0);
        m.PostMessage(std::make_unique<TCounted>(alive));
        // The third posted message is still queued and alive, since nothing has delivered it.
        EXPECT_EQ(alive, 1);
    }
    // The manager went with a message waiting: it is freed, and the event-loop
    // call already on its way finds nothing to send.
    EXPECT_EQ(alive, 0);
    // heard staying at 2 shows that the pending delivery of a destroyed manager sends nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 2);
}

TEST(MessageManager, TheDefaultManagerIsOneInstance)
{
    // DefaultManager answers a reference to the same object on every call.
    EXPECT_EQ(&TMessageManager::DefaultManager(), &TMessageManager::DefaultManager());
}

} // namespace
} // namespace mirelo
