// Application events from Qt's application state and its end.

#include "platform/app_events.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace mirelo::platform {

namespace {

// One subscription: the id that SubscribeApplicationEvents returned and the handler, held through
// a shared_ptr so that the copy of the list taken during delivery shares the same callable.
struct THandler {
    int32_t Id = 0;
    std::shared_ptr<TApplicationEventHandler> Call;
};

// The process-wide subscriptions. LastId is incremented before use, so the first subscription gets
// id 1. Connected records that the Qt signals are hooked up.
struct TRegistry {
    std::vector<THandler> Handlers;
    int32_t LastId = 0;
    bool Connected = false;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Hooks the Qt signals at most once per application object. Before a QGuiApplication exists (a
// plain QCoreApplication is not enough) it does nothing, so a later subscription tries again.
void ConnectToQt()
{
    TRegistry& r = Registry();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (r.Connected || !app)
        return;
    r.Connected = true;
    // Hidden and Suspended both report EnteredBackground.
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            DeliverApplicationEvent(TApplicationEvent::BecameActive);
            break;
        case Qt::ApplicationInactive:
            DeliverApplicationEvent(TApplicationEvent::WillBecomeInactive);
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            DeliverApplicationEvent(TApplicationEvent::EnteredBackground);
            break;
        }
    });
    QObject::connect(app, &QCoreApplication::aboutToQuit, app,
        [] { DeliverApplicationEvent(TApplicationEvent::WillTerminate); });
    // When the application object is destroyed, Connected is cleared so that subscribing under a
    // new application connects again.
    QObject::connect(app, &QObject::destroyed, [] { Registry().Connected = false; });
}

} // namespace

bool ApplicationEventServiceAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

int32_t SubscribeApplicationEvents(TApplicationEventHandler handler)
{
    ConnectToQt();
    TRegistry& r = Registry();
    r.Handlers.push_back({ ++r.LastId, std::make_shared<TApplicationEventHandler>(std::move(handler)) });
    return r.LastId;
}

void UnsubscribeApplicationEvents(int32_t id)
{
    auto& handlers = Registry().Handlers;
    // An id that is unknown or already removed erases nothing.
    std::erase_if(handlers, [id](const THandler& h) { return h.Id == id; });
}

void DeliverApplicationEvent(TApplicationEvent event)
{
    // A handler may unsubscribe (itself or others) while it runs.
    const std::vector<THandler> handlers = Registry().Handlers;
    for (const THandler& h : handlers) {
        const auto& live = Registry().Handlers;
        // A handler removed by an earlier handler in this same delivery is skipped. One added
        // during delivery is absent from the copy, so it first runs on the next event.
        const bool still = std::any_of(live.begin(), live.end(), [&](const THandler& x) { return x.Id == h.Id; });
        // An empty function object is skipped.
        if (still && *h.Call)
            (*h.Call)(event);
    }
}

} // namespace mirelo::platform
