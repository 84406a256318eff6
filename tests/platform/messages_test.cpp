#include "platform/messages.h"

#include "platform/component.h"

#include <gtest/gtest.h>

#include <string>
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
        EXPECT_EQ(alive, 1);
        ++heard;
    });
    m.SendMessage(nullptr, std::make_unique<TCounted>(alive));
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
        if (lateId == 0)
            lateId = m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { log.push_back("late"); });
    });
    victimId = m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { log.push_back("victim"); });
    m.SubscribeToMessage<TPing>([&](TObject*, const TMessageBase&) { log.push_back("last"); });

    m.SendMessage(nullptr, std::make_unique<TPing>());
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
    EXPECT_EQ(log, (std::vector<std::string> { "ping", "pong", "pong-new", "ping-end" }));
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
    EXPECT_THROW(m.SendMessage(nullptr, std::make_unique<TPing>()), std::runtime_error);
    EXPECT_EQ(m.ListenerCount(typeid(TPing)), 1u);
    m.SendMessage(nullptr, std::make_unique<TPing>());
    EXPECT_EQ(heard, 1);
}

TEST(MessageManager, TheDefaultManagerIsOneInstance)
{
    EXPECT_EQ(&TMessageManager::DefaultManager(), &TMessageManager::DefaultManager());
}

} // namespace
} // namespace mirelo
