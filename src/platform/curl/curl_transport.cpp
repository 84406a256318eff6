/*
 * Runs HTTP and HTTPS requests and connection probes through libcurl, with one easy handle driven
 * by a multi handle of its own. MakeCurlTransport loads the library, starts it once per process
 * and makes both handles. Perform checks the address and calls PerformOnce, then asks once more on
 * a new connection when a kept connection answered with bytes that are not HTTP. PerformOnce
 * resets the handle, sets the options and hands a TRequestState to the header and body callbacks,
 * which parse the status, length and range and pass the body to the sink. Run waits in multi_poll
 * so that a cancel can wake it, and the outcome is chosen from the cancel, the sink's error, the
 * status and curl's code, in that order.
 */
#include "platform/curl/curl_transport.h"

#include "platform/curl/curl_api.h"
#include "platform/log.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>

namespace mirelo::platform {

namespace {

// The library's functions; loaded before any transport is made.
const TCurlApi& Curl() { return *CurlApi(); }

// curl_global_init runs at most once in the process, however many transports are made or threads
// race to make them. Its result is kept, so after a failed start every later call answers false.
bool GlobalInit()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ok)
            qCWarning(lcPlatform) << "HTTP: libcurl did not start; downloads are off";
    });
    return ok;
}

// Loopback addresses never go through a proxy; the hosts the environment names
// keep going around it too.
QByteArray NoProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

// Accepts digits only, at most 18 of them, so the value stays below 10^18 and cannot overflow
// int64. An empty text, a sign, a space or a 19th digit is refused.
bool ParseCount(std::string_view text, int64_t& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A length: digits only; one past what 64 bits hold counts as the most they
// hold, so that it is refused as too large rather than taken as no length.
bool ParseLength(std::string_view text, int64_t& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        constexpr int64_t most = std::numeric_limits<int64_t>::max();
        const int64_t digit = c - '0';
        // The test keeps value*10+digit inside int64. For digit 8, (most-8)/10 is
        // 922337203685477579; any larger value saturates at most, and every later digit leaves it
        // there.
        value = value > (most - digit) / 10 ? most : value * 10 + digit;
    }
    return true;
}

// Only spaces and tabs are dropped at the front, while CR and LF are also dropped at the end,
// because curl hands each header line with its line ending.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The prefix must already be lower case, since only s is folded, and only ASCII A to Z.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// "bytes 0-99/1000", "bytes */1000", "bytes 0-99/*".
void ParseContentRange(std::string_view value, THttpResponseHead& head)
{
    // All three fields start at -1, meaning unknown. A malformed part leaves every field it has
    // not yet reached at -1.
    head.RangeFirst = head.RangeLast = head.CompleteLength = -1;
    if (!StartsWithNoCase(value, "bytes "))
        return;
    value = Trim(value.substr(6));
    const size_t slash = value.find('/');
    if (slash == std::string_view::npos)
        return;
    const std::string_view range = value.substr(0, slash);
    const std::string_view complete = value.substr(slash + 1);
    int64_t total = -1;
    // A "*" total keeps -1. A total containing a non-digit makes the whole header unknown, the
    // range included.
    if (complete != "*" && !ParseLength(complete, total))
        return;
    head.CompleteLength = total;
    const size_t dash = range.find('-');
    int64_t first, last;
    if (dash != std::string_view::npos && ParseCount(range.substr(0, dash), first)
        && ParseCount(range.substr(dash + 1), last) && first <= last) {
        head.RangeFirst = first;
        head.RangeLast = last;
    }
}

// One request's state, reached from curl's callbacks on the worker thread.
struct TRequestState {
    // May be null: the body is then counted but stored nowhere.
    THttpSink* Sink = nullptr;
    // PerformOnce points this at the caller's token before curl runs.
    TCancelToken* Cancel = nullptr;
    THttpResponseHead Head;
    // Ensures Begin is offered at most once per request: either before the first Write, or at the
    // end of PerformOnce for a successful answer with no body.
    bool HeadDelivered = false;
    // Holds the first error that Begin or Write returned. PerformOnce ranks it above curl's code,
    // because a failed write callback makes curl report its own write error.
    THttpError SinkError = THttpError::None;
    // Counts only bytes of a 2xx answer that the sink accepted, or all of them when there is no
    // sink.
    int64_t BodyBytes = 0;
    int32_t Redirects = 0; // answers of 300 to 399 seen

    // The head counts as delivered even when Begin fails, so it is never offered twice. With no
    // sink the call answers true.
    bool DeliverHead()
    {
        HeadDelivered = true;
        if (Sink)
            SinkError = Sink->Begin(Head);
        return SinkError == THttpError::None;
    }
};

// curl calls this once per header line of every answer, including the answers of redirects it
// follows. Each status line resets Head, so the fields describe only the last answer. Every line
// is accepted by returning its full size.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TRequestState*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (StartsWithNoCase(line, "http/")) {
        // A new answer (the first, or one after a redirect) starts afresh.
        state.Head = THttpResponseHead {};
        const size_t space = line.find(' ');
        int64_t status = 0;
        // The three characters after the first space are taken as the code: "HTTP/1.1 206 Partial
        // Content" gives 206, and "HTTP/2 200" gives 200. A code that does not parse leaves Status
        // as it was reset.
        if (space != std::string_view::npos && ParseCount(Trim(line.substr(space + 1, 3)), status))
            state.Head.Status = int32_t(status);
        // Every 3xx status line counts here. ErrorOfCode uses the count to blame a later address
        // failure on a redirect.
        if (status >= 300 && status < 400)
            ++state.Redirects;
    } else if (StartsWithNoCase(line, "content-length:")) {
        int64_t length;
        // A length that cannot be parsed is stored as -1, meaning unknown.
        state.Head.ContentLength = ParseLength(Trim(line.substr(15)), length) ? length : -1;
    } else if (StartsWithNoCase(line, "content-range:")) {
        ParseContentRange(Trim(line.substr(14)), state.Head);
    }
    return bytes;
}

// curl calls this with the body bytes of every answer. OnHeader has already set the status of the
// current answer, and that status decides where the bytes go. Returning CURL_WRITEFUNC_ERROR stops
// the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TRequestState*>(user);
    const size_t bytes = size * count;
    // Checked on every chunk, so a cancel stops the body at the next chunk even before Run's loop
    // notices it.
    if (state.Cancel->IsCancelled())
        return CURL_WRITEFUNC_ERROR;
    const int32_t status = state.Head.Status;
    if (status >= 300 && status < 400)
        return bytes; // the body of a redirect being followed
    // Error statuses, 1xx answers and an unparsed status of 0 never reach the sink. PerformOnce
    // turns a 4xx or 5xx into a Status error using Head.
    if (status >= 400 || status < 200)
        return CURL_WRITEFUNC_ERROR;
    // The head goes to the sink just before the first body bytes, so Begin sees the final answer's
    // headers and not a redirect's.
    if (!state.HeadDelivered && !state.DeliverHead())
        return CURL_WRITEFUNC_ERROR;
    if (state.Sink) {
        state.SinkError = state.Sink->Write(data, int64_t(bytes));
        if (state.SinkError != THttpError::None)
            return CURL_WRITEFUNC_ERROR;
    }
    state.BodyBytes += int64_t(bytes);
    return bytes;
}

// Maps curl's result to the transport's error kinds. The redirects count tells whether an unusable
// address came from a redirect rather than from the request itself.
THttpError ErrorOfCode(CURLcode code, int32_t redirects)
{
    switch (code) {
    case CURLE_OK:
        return THttpError::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The address was an http or https one (checked before): without a
        // redirect, the answer was not HTTP ("HTTP/0.9").
        return redirects > 0 ? THttpError::Redirects : THttpError::Protocol;
    // After a redirect, a malformed address belongs to the redirect target, not to the caller.
    case CURLE_URL_MALFORMAT:
        return redirects > 0 ? THttpError::Redirects : THttpError::BadUrl;
    case CURLE_TOO_MANY_REDIRECTS:
        return THttpError::Redirects;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return THttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return THttpError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return THttpError::Tls;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return THttpError::Interrupted;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return THttpError::Protocol;
    case CURLE_FILESIZE_EXCEEDED:
        return THttpError::TooLarge;
    // Run also answers this code when the cancel ends its loop before curl reports the transfer
    // done.
    case CURLE_ABORTED_BY_CALLBACK:
        return THttpError::Cancelled;
    default:
        return THttpError::Other;
    }
}

// Owns one multi handle and one easy handle and reuses both, and the error buffer, for every
// request and probe, so calls on one transport share them.
class TCurlTransport final : public THttpTransport {
public:
    // NoProxyList reads the environment only here, so later changes to no_proxy do not reach this
    // transport.
    TCurlTransport(const THttpSettings& settings, CURLM* multi, CURL* easy)
        : FSettings(settings)
        , FMulti(multi)
        , FEasy(easy)
        , FNoProxy(NoProxyList())
        , FUserAgent(settings.UserAgent.toUtf8())
        , FCaFile(settings.CaFile.toLocal8Bit())
    {
    }

    // The easy handle is never left inside the multi handle here, because Run removes it before
    // every return.
    ~TCurlTransport() override
    {
        Curl().easy_cleanup(FEasy);
        Curl().multi_cleanup(FMulti);
    }

    THttpOutcome Perform(const THttpRequest& request, THttpSink* sink, TCancelToken& cancel) override
    {
        if (!IsAllowedHttpUrl(request.Url)) {
            THttpOutcome outcome;
            outcome.Error = THttpError::BadUrl;
            outcome.Message = QStringLiteral("not an http or https address");
            return outcome;
        }
        bool reused = false;
        THttpOutcome outcome = PerformOnce(request, sink, cancel, reused);
        // An answer that is not HTTP on a connection kept from an earlier
        // request is, as a rule, what that request's answer sent past its
        // Content-Length: the request is made again on a new connection, and
        // this server's connections are not kept any more.
        if (outcome.Error == THttpError::Protocol && outcome.Head.Status == 0 && outcome.BodyBytes == 0 && reused
            && !cancel.IsCancelled()) {
            qCInfo(lcPlatform).noquote() << "HTTP:" << outcome.Message
                                         << "on a kept connection: bytes the server sent past the end of its "
                                            "previous answer; asking again on a new connection, and keeping none "
                                            "from now on";
            // Set before the retry, so PerformOnce forbids connection reuse for the retry and for
            // every later request on this transport. The flag is never cleared.
            FFreshConnections = true;
            outcome = PerformOnce(request, sink, cancel, reused);
        }
        return outcome;
    }

    // Answers whether a connection to host:port can be made within timeoutMs. curl only connects
    // and sends no request, and the family limits which resolved addresses are tried.
    bool Probe(const QString& host, int32_t port, TIpFamily family, int32_t timeoutMs, TCancelToken& cancel) override
    {
        // A host name or an address, nothing that could change the address's shape.
        if (host.isEmpty() || port <= 0 || port > 65535)
            return false;
        for (QChar c : host) {
            // Only ASCII letters, digits, dots, dashes and colons pass, so the host cannot add a
            // path, a user part or a port to the address built below.
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u':')
                return false;
        }
        const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
        const QByteArray url = QStringLiteral("http://%1:%2/").arg(hostPart).arg(port).toUtf8();
        Curl().easy_reset(FEasy);
        SetCommonOptions(FEasy, url);
        Curl().easy_setopt(FEasy, CURLOPT_CONNECT_ONLY, 1L);
        // Both timeouts bound the whole probe, and a zero or negative timeoutMs becomes 1 ms.
        Curl().easy_setopt(FEasy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, timeoutMs)));
        Curl().easy_setopt(FEasy, CURLOPT_TIMEOUT_MS, long(std::max(1, timeoutMs)));
        // The probe always opens a new connection and does not keep it, so a kept connection never
        // answers it and its own is not kept.
        Curl().easy_setopt(FEasy, CURLOPT_FRESH_CONNECT, 1L);
        Curl().easy_setopt(FEasy, CURLOPT_FORBID_REUSE, 1L);
        Curl().easy_setopt(FEasy, CURLOPT_IPRESOLVE,
            family == TIpFamily::V4       ? CURL_IPRESOLVE_V4
                : family == TIpFamily::V6 ? CURL_IPRESOLVE_V6
                                          : CURL_IPRESOLVE_WHATEVER);
        // A connection that completed just as the cancel arrived still answers false.
        return Run(cancel) == CURLE_OK && !cancel.IsCancelled();
    }

private:
    // One request; reused tells whether it went over a connection kept from
    // an earlier one.
    THttpOutcome PerformOnce(const THttpRequest& request, THttpSink* sink, TCancelToken& cancel, bool& reused)
    {
        THttpOutcome outcome;
        const QByteArray url = QUrl(request.Url).toEncoded();
        QByteArray range;
        // Without a valid last bound the range is open-ended. For example, RangeFirst 100 with
        // RangeLast -1 gives "100-", and with RangeLast 199 gives "100-199". A last bound below
        // the first is dropped, which also leaves the range open.
        if (request.RangeFirst >= 0) {
            range = QByteArray::number(qint64(request.RangeFirst)) + '-';
            if (request.RangeLast >= request.RangeFirst)
                range += QByteArray::number(qint64(request.RangeLast));
        }

        // curl reaches state through HEADERDATA and WRITEDATA. It lives in this frame until after
        // Run has taken the handle out of the multi handle.
        TRequestState state;
        state.Sink = sink;
        state.Cancel = &cancel;
        // The reset drops every option of the previous request or probe, such as CONNECT_ONLY,
        // NOBODY or RANGE, so each request sets everything it needs again.
        Curl().easy_reset(FEasy);
        SetCommonOptions(FEasy, url);
        if (FFreshConnections) {
            Curl().easy_setopt(FEasy, CURLOPT_FRESH_CONNECT, 1L);
            Curl().easy_setopt(FEasy, CURLOPT_FORBID_REUSE, 1L);
        }
        Curl().easy_setopt(FEasy, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(FEasy, CURLOPT_MAXREDIRS, long(std::max(0, FSettings.MaxRedirects)));
        // A transfer slower than LowSpeedBytes per second for LowSpeedSeconds ends with a timeout.
        // Neither setting goes below 1, and the redirect limit does not go below 0.
        Curl().easy_setopt(FEasy, CURLOPT_LOW_SPEED_LIMIT, long(std::max(1, FSettings.LowSpeedBytes)));
        Curl().easy_setopt(FEasy, CURLOPT_LOW_SPEED_TIME, long(std::max(1, FSettings.LowSpeedSeconds)));
        Curl().easy_setopt(FEasy, CURLOPT_HEADERFUNCTION, OnHeader);
        Curl().easy_setopt(FEasy, CURLOPT_HEADERDATA, &state);
        Curl().easy_setopt(FEasy, CURLOPT_WRITEFUNCTION, OnBody);
        Curl().easy_setopt(FEasy, CURLOPT_WRITEDATA, &state);
        if (request.Method == THttpMethod::Head)
            Curl().easy_setopt(FEasy, CURLOPT_NOBODY, 1L);
        if (!range.isEmpty())
            Curl().easy_setopt(FEasy, CURLOPT_RANGE, range.constData());

        const CURLcode code = Run(cancel);
        long connects = 1;
        // NUM_CONNECTS counts the new connections made for this transfer, so 0 means a kept
        // connection served it. If the query fails, connects stays 1 and the request counts as not
        // reused, so no retry follows.
        reused = Curl().easy_getinfo(FEasy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0;

        outcome.Head = state.Head;
        outcome.BodyBytes = state.BodyBytes;
        const int32_t status = state.Head.Status;
        // The first matching case wins: the cancel, then the sink's error, then a 4xx or 5xx
        // status, then curl's code, then any other non-2xx answer. A 4xx or 5xx comes before
        // curl's code because OnBody refuses such a body, and curl's write error would otherwise
        // mask the status.
        if (cancel.IsCancelled()) {
            outcome.Error = THttpError::Cancelled;
        } else if (state.SinkError != THttpError::None) {
            outcome.Error = state.SinkError;
        } else if (status >= 400) {
            outcome.Error = THttpError::Status;
            outcome.Message = QStringLiteral("HTTP status %1").arg(status);
        } else if (code != CURLE_OK) {
            outcome.Error = ErrorOfCode(code, state.Redirects);
            // curl's own words for this request, else those for the code.
            outcome.Message = QString::fromUtf8(FErrorText[0] ? FErrorText : Curl().easy_strerror(code));
            if (code == CURLE_UNSUPPORTED_PROTOCOL && outcome.Error == THttpError::Protocol)
                outcome.Message = QStringLiteral("the answer is not HTTP (%1)").arg(outcome.Message);
            // Log lines show the message: never the address's user name or
            // password, should curl's words hold them (one of fewer than
            // three characters would hide the words instead).
            const QUrl parsed(request.Url);
            for (const QString& secret : { parsed.password(), parsed.userName() })
                if (secret.size() >= 3)
                    outcome.Message.replace(secret, QStringLiteral("***"));
        } else if (status < 200 || status >= 300) {
            outcome.Error = THttpError::Protocol;
            outcome.Message = QStringLiteral("unexpected answer %1").arg(status);
        } else if (!state.HeadDelivered && !state.DeliverHead()) {
            outcome.Error = state.SinkError;
        }
        return outcome;
    }

    // Called after every reset. It limits curl to http and https, redirects included, and turns on
    // verification of the peer's certificate and host name.
    void SetCommonOptions(CURL* easy, const QByteArray& url)
    {
        // Emptied first so that the previous request's text is not taken for this one's.
        // PerformOnce falls back to easy_strerror while the buffer stays empty.
        FErrorText[0] = 0;
        Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, FErrorText);
        Curl().easy_setopt(easy, CURLOPT_URL, url.constData());
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Stops curl from raising signals, which are shared by every thread of the process.
        Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, FSettings.ConnectTimeoutMs)));
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!FCaFile.isEmpty())
            Curl().easy_setopt(easy, CURLOPT_CAINFO, FCaFile.constData());
        Curl().easy_setopt(easy, CURLOPT_NOPROXY, FNoProxy.constData());
        Curl().easy_setopt(easy, CURLOPT_USERAGENT, FUserAgent.constData());
    }

    // Runs the easy handle through the multi handle, so that a cancel can wake
    // the wait at once.
    CURLcode Run(TCancelToken& cancel)
    {
        // If adding fails, nothing was added and no waker is set.
        if (Curl().multi_add_handle(FMulti, FEasy) != CURLM_OK)
            return CURLE_FAILED_INIT;
        // The waker lets the cancelling thread interrupt multi_poll at once instead of waiting out
        // its one-second timeout.
        cancel.SetWaker([multi = FMulti] { Curl().multi_wakeup(multi); });
        // Stays ABORTED_BY_CALLBACK when the cancel ends the loop before curl reports the transfer
        // done, and ErrorOfCode maps that to Cancelled.
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        bool done = false;
        while (!done && !cancel.IsCancelled()) {
            int running = 0;
            if (Curl().multi_perform(FMulti, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int queued = 0;
            // Drains every queued message, but only this handle's DONE message ends the loop.
            while (CURLMsg* message = Curl().multi_info_read(FMulti, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == FEasy) {
                    result = message->data.result;
                    done = true;
                }
            }
            // Nothing is running and no DONE message came, so this is reported as a failure
            // instead of waiting forever.
            if (!done && running == 0) {
                result = CURLE_FAILED_INIT;
                break;
            }
            // Waits up to 1000 ms for socket activity or a wakeup, after which the loop checks the
            // cancel again.
            if (!done && Curl().multi_poll(FMulti, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
        }
        // The waker must not outlive this call's use of the handle.
        cancel.SetWaker({});
        Curl().multi_remove_handle(FMulti, FEasy);
        return result;
    }

    THttpSettings FSettings;
    CURLM* FMulti;
    CURL* FEasy;
    QByteArray FNoProxy;
    QByteArray FUserAgent;
    QByteArray FCaFile;
    // What curl says went wrong in the last request.
    char FErrorText[CURL_ERROR_SIZE] = {};
    // The server left bytes past an answer on a kept connection: each
    // request gets a connection of its own.
    bool FFreshConnections = false;
};

} // namespace

// Answers null when libcurl is missing or fails to start, or when either handle cannot be made. In
// that last case, whichever handle was made is freed first.
std::unique_ptr<THttpTransport> MakeCurlTransport(const THttpSettings& settings)
{
    if (!CurlApi() || !GlobalInit())
        return nullptr;
    CURLM* multi = Curl().multi_init();
    CURL* easy = Curl().easy_init();
    if (!multi || !easy) {
        if (easy)
            Curl().easy_cleanup(easy);
        if (multi)
            Curl().multi_cleanup(multi);
        qCWarning(lcPlatform) << "HTTP: libcurl handles could not be made";
        return nullptr;
    }
    return std::make_unique<TCurlTransport>(settings, multi, easy);
}

} // namespace mirelo::platform
