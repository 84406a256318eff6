#include "platform/messages.h"

#include <algorithm>

namespace mirelo {

TMessageManager::TMessageManager() = default;

TMessageManager::~TMessageManager() = default;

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

size_t TMessageManager::ListenerCount(std::type_index messageClass) const
{
    return size_t(std::count_if(FSubscriptions.begin(), FSubscriptions.end(),
        [&](const TSubscription& s) { return s.Class == messageClass && s.Listener; }));
}

} // namespace mirelo
