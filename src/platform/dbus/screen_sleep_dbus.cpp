// The screen-saver inhibition over the session D-Bus
// (org.freedesktop.ScreenSaver). Calls are asynchronous: a desktop that is slow
// to answer never holds up the user-interface thread. A release asked before
// the cookie arrived releases it when it does.

#include "platform/log.h"
#include "platform/screen_sleep.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace mirelo::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

class TDBusScreenSleep final : public IScreenSleepBackend {
public:
    ~TDBusScreenSleep() override
    {
        // The watcher's handler holds only the shared state.
        if (FState->Cookie)
            UnInhibit(*FState->Cookie);
        FState->Wanted = false;
    }

    void Inhibit() override
    {
        FState->Wanted = true;
        if (FState->Cookie || FState->Pending)
            return;
        if (!SessionBusKnown()) {
            NoService(*FState, QStringLiteral("no session bus"));
            return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            NoService(*FState, QStringLiteral("the session bus does not answer"));
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("Mirelo") << QStringLiteral("A lesson is playing");
        FState->Pending = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        std::shared_ptr<TShared> state = FState;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [state](QDBusPendingCallWatcher* w) {
            state->Pending = false;
            QDBusPendingReply<uint32_t> reply = *w;
            w->deleteLater();
            if (reply.isError()) {
                NoService(*state, reply.error().message());
                return;
            }
            if (state->Wanted)
                state->Cookie = reply.value();
            else
                UnInhibit(reply.value());
        });
    }

    void Release() override
    {
        FState->Wanted = false;
        if (!FState->Cookie)
            return;
        UnInhibit(*FState->Cookie);
        FState->Cookie.reset();
    }

private:
    struct TShared {
        bool Wanted = false;
        bool Pending = false;
        bool Logged = false;
        std::optional<uint32_t> Cookie;
    };

    // Only a bus the environment names is used: asking for the session bus
    // without one may start a bus daemon of its own.
    static bool SessionBusKnown()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return true;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
    }

    static void NoService(TShared& state, const QString& why)
    {
        if (!state.Logged)
            qCInfo(lcPlatform) << "screen saver: the display cannot be held awake:" << why;
        state.Logged = true;
    }

    static void UnInhibit(uint32_t cookie)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().asyncCall(call);
    }

    std::shared_ptr<TShared> FState = std::make_shared<TShared>();
};

} // namespace

std::unique_ptr<IScreenSleepBackend> MakeDBusScreenSleepBackend() { return std::make_unique<TDBusScreenSleep>(); }

} // namespace mirelo::platform
