#include "platform/messages.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace mirelo {

TMessageManager::TMessageManager()
    : FWakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    EnsureNotifier();
}

TMessageManager::~TMessageManager()
{
    delete FNotifier;
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

TMessageManager& TMessageManager::DefaultManager()
{
    static TMessageManager manager;
    return manager;
}

void TMessageManager::EnsureNotifier()
{
    if (FNotifier || FWakeFd < 0 || !QCoreApplication::instance())
        return;
    FNotifier = new QSocketNotifier(FWakeFd, QSocketNotifier::Read);
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier, [this] { DeliverPostedMessages(); });
}

int32_t TMessageManager::SubscribeToMessage(std::type_index messageClass, TListener listener)
{
    EnsureNotifier();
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

void TMessageManager::PostMessage(std::unique_ptr<TMessageBase> Message)
{
    if (!Message)
        return;
    std::lock_guard lock(FPostLock);
    FPostedMessages.push_back(std::move(Message));
    // One wake-up sends everything posted until it is handled.
    if (!FWakePending && FWakeFd >= 0) {
        FWakePending = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(FWakeFd, &one, sizeof one);
    }
}

int TMessageManager::DeliverPostedMessages()
{
    EnsureNotifier();
    size_t waiting;
    {
        std::lock_guard lock(FPostLock);
        if (FWakePending && FWakeFd >= 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(FWakeFd, &count, sizeof count);
        }
        FWakePending = false;
        waiting = FPostedMessages.size();
    }
    // One at a time from the front: a listener that runs a nested event loop
    // sends the next ones from there, still in posting order.
    int sent = 0;
    for (size_t i = 0; i < waiting; ++i) {
        std::unique_ptr<TMessageBase> message;
        {
            std::lock_guard lock(FPostLock);
            if (FPostedMessages.empty())
                break;
            message = std::move(FPostedMessages.front());
            FPostedMessages.pop_front();
        }
        SendMessage(nullptr, std::move(message));
        ++sent;
    }
    return sent;
}

size_t TMessageManager::ListenerCount(std::type_index messageClass) const
{
    return size_t(std::count_if(FSubscriptions.begin(), FSubscriptions.end(),
        [&](const TSubscription& s) { return s.Class == messageClass && s.Listener; }));
}

} // namespace mirelo
