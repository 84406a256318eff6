#pragma once

// TMessageManager: a typed message bus. Subscribers name the message class they
// listen to; SendMessage hands a message with its sender to every subscriber of
// exactly that class, in the order they subscribed. One default manager serves
// the user-interface thread.
//
// Threads: a manager belongs to the thread that made it (the default one to the
// user-interface thread); only that thread subscribes, unsubscribes and sends.
// PostMessage is the one call any thread may make: the message waits in a queue
// of the manager and is sent from its thread's event loop (or by
// DeliverPostedMessages), never from the posting thread.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

class QSocketNotifier;

namespace mirelo {

class TObject;

// The base of every message class.
class TMessageBase {
public:
    virtual ~TMessageBase() = default;
};

class TMessageManager {
public:
    using TListener = std::function<void(TObject* Sender, const TMessageBase& Message)>;

    TMessageManager();
    ~TMessageManager();
    TMessageManager(const TMessageManager&) = delete;
    TMessageManager& operator=(const TMessageManager&) = delete;

    // The process-wide manager of the user-interface thread.
    static TMessageManager& DefaultManager();

    // Adds a listener for messages of class T; the answer identifies it for
    // Unsubscribe (ids are never reused and are never 0).
    template<typename T>
    int32_t SubscribeToMessage(TListener listener)
    {
        return SubscribeToMessage(std::type_index(typeid(T)), std::move(listener));
    }
    int32_t SubscribeToMessage(std::type_index messageClass, TListener listener);
    // Removes a listener; an unknown id does nothing. A listener removed while a
    // message is being sent is not called for the rest of that send.
    void Unsubscribe(int32_t id);

    // Calls every listener of the message's own class with (Sender, Message),
    // then frees the message. Listeners may subscribe, unsubscribe and send
    // further messages while they run; a listener added during a send hears only
    // later messages.
    void SendMessage(TObject* Sender, std::unique_ptr<TMessageBase> Message);

    // Queues the message for sending on the manager's thread, without a sender
    // (a posting thread holds no object the listeners could safely touch).
    // Safe from any thread while the manager exists. Posted messages are sent
    // in the order they were posted, each once, from the Qt event loop of the
    // manager's thread once the application object exists (and the manager has
    // been used on its thread since), else by DeliverPostedMessages.
    void PostMessage(std::unique_ptr<TMessageBase> Message);
    // Sends the posted messages that are waiting now (manager's thread only);
    // answers how many were sent. Messages posted meanwhile wait for the next
    // call or event-loop turn.
    int DeliverPostedMessages();

    // Listeners now subscribed to a class (for tests and diagnostics).
    size_t ListenerCount(std::type_index messageClass) const;

private:
    struct TSubscription {
        int32_t Id = 0;
        std::type_index Class;
        std::shared_ptr<TListener> Listener; // null once unsubscribed
    };
    std::vector<TSubscription> FSubscriptions;
    int32_t FLastId = 0;
    int FSending = 0;

    // The posting side. Posters push under FPostLock and, when no wake-up is
    // pending, write to an eventfd; a socket notifier of the manager's thread
    // (made once the application object exists) wakes its event loop. Nothing
    // but the messages themselves crosses threads, and those only under the
    // lock.
    void EnsureNotifier();
    std::mutex FPostLock;
    std::deque<std::unique_ptr<TMessageBase>> FPostedMessages;
    bool FWakePending = false;
    int FWakeFd = -1;
    QSocketNotifier* FNotifier = nullptr;
};

} // namespace mirelo
