#include "platform/messages.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace mirelo {

TMessageManager::TMessageManager()
    : FPosted(std::make_shared<TPostQueue>())
{
    FPosted->Manager = this;
}

TMessageManager::~TMessageManager()
{
    std::vector<std::unique_ptr<TMessageBase>> dropped;
    std::lock_guard lock(FPosted->Lock);
    FPosted->Manager = nullptr;
    dropped.swap(FPosted->Messages);
}

TMessageManager& TMessageManager::DefaultManager()
{
    static TMessageManager manager;
    return manager;
}

int32_t TMessageManager::SubscribeToMessage(std::type_index messageClass, TListener listener)
{
    const int32_t id = ++FLastId;
    FSubscriptions.push_back(TSubscription { id, messageClass, std::make_shared<TListener>(std::move(listener)) });
    return id;
}

void TMessageManager::Unsubscribe(int32_t id)
{
    auto it = std::find_if(
        FSubscriptions.begin(), FSubscriptions.end(), [id](const TSubscription& s) { return s.Id == id; });
    if (it == FSubscriptions.end())
        return;
    if (FSending > 0)
        it->Listener.reset(); // the send in progress skips it; swept when the outermost send ends
    else
        FSubscriptions.erase(it);
}

void TMessageManager::SendMessage(TObject* Sender, std::unique_ptr<TMessageBase> Message)
{
    if (!Message)
        return;
    const std::type_index messageClass(typeid(*Message));

    // Entries are only appended or cleared while a send runs, never moved out
    // of place, so the positions below this count stay the listeners that were
    // subscribed when the send began.
    struct TSendScope {
        TMessageManager& Manager;
        explicit TSendScope(TMessageManager& m)
            : Manager(m)
        {
            ++Manager.FSending;
        }
        ~TSendScope()
        {
            if (--Manager.FSending == 0)
                std::erase_if(Manager.FSubscriptions, [](const TSubscription& s) { return !s.Listener; });
        }
    } scope(*this);

    const size_t count = FSubscriptions.size();
    for (size_t i = 0; i < count && i < FSubscriptions.size(); ++i) {
        if (FSubscriptions[i].Class != messageClass)
            continue;
        // Held here so that a listener that unsubscribes itself runs to its end.
        std::shared_ptr<TListener> listener = FSubscriptions[i].Listener;
        if (listener && *listener)
            (*listener)(Sender, *Message);
    }
}

namespace {

// Takes what waits in the queue and sends it on the manager's thread.
template<typename TQueue>
int SendPosted(const std::shared_ptr<TQueue>& queue)
{
    std::vector<std::unique_ptr<TMessageBase>> messages;
    TMessageManager* manager;
    {
        std::lock_guard lock(queue->Lock);
        queue->Scheduled = false;
        messages.swap(queue->Messages);
        manager = queue->Manager;
    }
    if (!manager)
        return 0;
    for (auto& message : messages)
        manager->SendMessage(nullptr, std::move(message));
    return int(messages.size());
}

} // namespace

void TMessageManager::PostMessage(std::unique_ptr<TMessageBase> Message)
{
    if (!Message)
        return;
    std::shared_ptr<TPostQueue> queue = FPosted;
    bool schedule = false;
    {
        std::lock_guard lock(queue->Lock);
        if (!queue->Manager)
            return;
        queue->Messages.push_back(std::move(Message));
        if (!queue->Scheduled && QCoreApplication::instance())
            schedule = queue->Scheduled = true;
    }
    // One call on its way sends everything posted until it runs.
    if (schedule)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [queue] { SendPosted(queue); }, Qt::QueuedConnection);
}

int TMessageManager::DeliverPostedMessages() { return SendPosted(FPosted); }

size_t TMessageManager::ListenerCount(std::type_index messageClass) const
{
    return size_t(std::count_if(FSubscriptions.begin(), FSubscriptions.end(),
        [&](const TSubscription& s) { return s.Class == messageClass && s.Listener; }));
}

} // namespace mirelo
