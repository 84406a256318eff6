#include "platform/http.h"

#include "platform/curl/curl_transport.h"
#include "platform/log.h"

#include <QUrl>

#include <mutex>

namespace mirelo::platform {

namespace {

std::mutex gSettingsLock;
THttpSettings& Settings()
{
    static THttpSettings settings;
    return settings;
}

std::mutex gMakerLock;
THttpTransportMaker& Maker()
{
    static THttpTransportMaker maker;
    return maker;
}

} // namespace

THttpSettings DefaultHttpSettings()
{
    std::lock_guard lock(gSettingsLock);
    return Settings();
}

void SetDefaultHttpSettings(const THttpSettings& settings)
{
    std::lock_guard lock(gSettingsLock);
    Settings() = settings;
}

const char* HttpErrorName(THttpError error)
{
    switch (error) {
    case THttpError::None: return "no error";
    case THttpError::BadUrl: return "not an http or https address";
    case THttpError::Connect: return "no connection";
    case THttpError::Timeout: return "timed out";
    case THttpError::Tls: return "TLS refused";
    case THttpError::Redirects: return "redirects refused";
    case THttpError::Status: return "HTTP error status";
    case THttpError::Interrupted: return "connection interrupted";
    case THttpError::Protocol: return "unusable answer";
    case THttpError::TooLarge: return "too large";
    case THttpError::File: return "file error";
    case THttpError::Checksum: return "checksum mismatch";
    case THttpError::Cancelled: return "cancelled";
    case THttpError::Busy: return "too many transfers";
    case THttpError::Other: break;
    }
    return "transfer failed";
}

bool IsTransientHttpError(THttpError error)
{
    return error == THttpError::Interrupted || error == THttpError::Timeout || error == THttpError::Connect;
}

THttpOutcome TNullHttpTransport::Perform(const THttpRequest&, THttpSink*, TCancelToken& cancel)
{
    THttpOutcome outcome;
    outcome.Error = cancel.IsCancelled() ? THttpError::Cancelled : THttpError::Connect;
    outcome.Message = QStringLiteral("no network");
    return outcome;
}

std::unique_ptr<THttpTransport> MakeHttpTransport(const THttpSettings& settings)
{
    {
        std::lock_guard lock(gMakerLock);
        if (Maker())
            return Maker()(settings);
    }
    if (auto transport = MakeCurlTransport(settings))
        return transport;
    return std::make_unique<TNullHttpTransport>();
}

void SetHttpTransportMakerForTesting(THttpTransportMaker maker)
{
    std::lock_guard lock(gMakerLock);
    Maker() = std::move(maker);
}

bool IsAllowedHttpUrl(const QString& url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty())
        return true;
    qCWarning(lcPlatform).noquote() << "HTTP: address refused (only http and https with a host):"
                                    << UrlForLog(url).left(200);
    return false;
}

QString UrlForLog(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype start = scheme >= 0 ? scheme + 3 : url.startsWith(QLatin1String("//")) ? 2 : 0;
    qsizetype end = start;
    while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#')
        ++end;
    // The user info ends at the authority's last "@". In an address that does
    // not parse, a password may hold a "/", "?" or "#" that would end the
    // authority early: there it ends at the last "@" of all.
    qsizetype at = end > start ? url.lastIndexOf(u'@', end - 1) : -1;
    if (at < start && !QUrl(url, QUrl::StrictMode).isValid())
        at = url.lastIndexOf(u'@');
    if (at < start)
        return url;
    return url.left(start) + QStringLiteral("***") + url.mid(at);
}

bool ProbeConnection(TIpFamily family, const THttpSettings& settings)
{
    TCancelToken cancel;
    return MakeHttpTransport(settings)->Probe(
        settings.ProbeHost, settings.ProbePort, family, settings.ProbeTimeoutMs, cancel);
}

THttpOutcome QueryRemoteLength(const QString& url, const THttpSettings& settings)
{
    TCancelToken cancel;
    THttpRequest request;
    request.Url = url;
    request.Method = THttpMethod::Head;
    return MakeHttpTransport(settings)->Perform(request, nullptr, cancel);
}

} // namespace mirelo::platform
