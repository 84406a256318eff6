#pragma once

// HTTP for downloads: the settings every request keeps, one request at a time
// through a transport (libcurl in the program, fakes in tests), and a TCP
// connectivity probe. http_transfer.h runs these on a worker thread.
//
// What every request keeps, whatever asks for it:
// - only "http" and "https" addresses, also after a redirect;
// - at most MaxRedirects redirects;
// - a connect time-out and a low-speed time-out (a transfer that stalls is
//   abandoned);
// - TLS peers and host names verified against the system's certificates;
// - a status of 400 or above is a failure (Status) and its body is not
//   delivered;
// - bodies arrive as sent (no content coding is asked for), so byte ranges
//   count bytes of the resource itself;
// - loopback addresses are never sent through a proxy;
// - a length past what 64 bits hold counts as the largest they hold (too
//   large for any cap, never an unknown length);
// - an answer that is not HTTP on a connection kept from an earlier request
//   (bytes the server sent past that answer's end) is asked again on a new
//   connection, and that transport keeps no connection from then on; an
//   answer that is not HTTP is a Protocol error, never BadUrl.
//
// Threads: a transport is used by one thread at a time (the worker that made
// it); its cancel token may be set from any thread and interrupts a request
// that waits on the network at once.

#include "platform/worker_job.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo::platform {

struct THttpSettings {
    int32_t MaxRedirects = 5;
    int32_t ConnectTimeoutMs = 10000;
    // A transfer moving fewer than LowSpeedBytes a second for LowSpeedSeconds
    // is abandoned (Timeout).
    int32_t LowSpeedBytes = 16;
    int32_t LowSpeedSeconds = 30;
    // Certificates to trust in place of the system's (a test server's own);
    // empty: the system's.
    QString CaFile;
    QString UserAgent = QStringLiteral("Mirelo/1.0");
    // The host the connectivity probe opens a TCP connection to, and how long
    // it may take.
    QString ProbeHost = QStringLiteral("example.com");
    int32_t ProbePort = 80;
    int32_t ProbeTimeoutMs = 2000;
};

// The settings requests start with unless given others. The application sets
// them from its configuration at start-up; any thread may read them.
THttpSettings DefaultHttpSettings();
void SetDefaultHttpSettings(const THttpSettings& settings);

enum class THttpMethod { Get, Head };

struct THttpRequest {
    QString Url;
    THttpMethod Method = THttpMethod::Get;
    // A "Range: bytes=First-Last" header when First >= 0; Last is inclusive,
    // -1 for the rest of the resource.
    int64_t RangeFirst = -1;
    int64_t RangeLast = -1;
};

// What a response head says, as far as downloads care.
struct THttpResponseHead {
    int32_t Status = 0;
    // The body's length (-1 when the server gives none).
    int64_t ContentLength = -1;
    // From "Content-Range: bytes First-Last/Complete" (206 and 416 answers);
    // -1 each where it is missing or "*".
    int64_t RangeFirst = -1;
    int64_t RangeLast = -1;
    int64_t CompleteLength = -1;
};

enum class THttpError : int32_t {
    None = 0,
    BadUrl, // not an http or https address (refused before anything is sent)
    Connect, // host not found, connection refused or unreachable
    Timeout, // no connection in time, or the transfer stalled
    Tls, // certificate or handshake refused
    Redirects, // too many redirects, or one to a refused address
    Status, // an answer of 400 or above
    Interrupted, // the connection ended before the answer did
    Protocol, // an answer that cannot be used (a range that does not match, a changed file)
    TooLarge, // more than the size cap
    File, // the local file could not be written, checked or put in place
    Checksum, // the complete file does not have the SHA-256 it was asked to have
    Cancelled,
    Busy, // too many transfers run already
    Other,
};

// A short English name of the error, for log lines.
const char* HttpErrorName(THttpError error);
// Errors after which the same request may succeed if made again at once.
bool IsTransientHttpError(THttpError error);

struct THttpOutcome {
    THttpError Error = THttpError::None;
    // The head of the last answer (after redirects); Status 0 when none came.
    THttpResponseHead Head;
    // Body bytes handed to the sink.
    int64_t BodyBytes = 0;
    // What went wrong, for the log.
    QString Message;
    bool Ok() const { return Error == THttpError::None; }
};

// Receives an answer on the worker thread. Neither call is made for an answer
// of 400 or above, nor for the bodies of redirects that are followed.
class THttpSink {
public:
    virtual ~THttpSink() = default;
    // The head of the final answer, before its body (also when it has none).
    // Any other answer than None stops the request with that error.
    virtual THttpError Begin(const THttpResponseHead& head) = 0;
    // A piece of the body; any other answer than None stops the request.
    virtual THttpError Write(const char* data, int64_t size) = 0;
};

enum class TIpFamily { Any, V4, V6 };

class THttpTransport {
public:
    virtual ~THttpTransport() = default;

    // Makes one request (a connection to the same host is kept for the next).
    // sink may be null for a HEAD. Cancelling the token ends the request
    // promptly with Cancelled.
    virtual THttpOutcome Perform(const THttpRequest& request, THttpSink* sink, TCancelToken& cancel) = 0;
    // Opens a TCP connection to host:port over the family and closes it
    // again; nothing is sent. True when it opened within timeoutMs.
    virtual bool Probe(const QString& host, int32_t port, TIpFamily family, int32_t timeoutMs, TCancelToken& cancel) = 0;
};

// Answers a failure to everything: no network.
class TNullHttpTransport final : public THttpTransport {
public:
    THttpOutcome Perform(const THttpRequest& request, THttpSink* sink, TCancelToken& cancel) override;
    bool Probe(const QString&, int32_t, TIpFamily, int32_t, TCancelToken&) override { return false; }
};

// A transport with the settings: libcurl's when it starts, else the null one
// (with one log line).
std::unique_ptr<THttpTransport> MakeHttpTransport(const THttpSettings& settings);
// Tests put their own maker in place; an empty function restores libcurl's.
using THttpTransportMaker = std::function<std::unique_ptr<THttpTransport>(const THttpSettings&)>;
void SetHttpTransportMakerForTesting(THttpTransportMaker maker);

// True for an http or https address with a host; logs a refusal once per call
// otherwise.
bool IsAllowedHttpUrl(const QString& url);

// The address as a log line may show it: a user name and password in it
// ("http://user:password@host/...") are replaced by "***", also in an
// address that does not parse; everything else is kept. Every log line that
// names an address goes through it.
QString UrlForLog(const QString& url);

// Blocking helpers for the calling thread, each with its own transport.
// ProbeConnection opens a TCP connection to the settings' probe host.
bool ProbeConnection(TIpFamily family, const THttpSettings& settings = DefaultHttpSettings());
// A HEAD request: the outcome's Head.ContentLength is the length (-1 when
// the server gives none).
THttpOutcome QueryRemoteLength(const QString& url, const THttpSettings& settings = DefaultHttpSettings());

} // namespace mirelo::platform
