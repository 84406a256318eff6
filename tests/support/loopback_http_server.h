#pragma once

// An HTTP server on the loopback address inside the test process (cpp-httplib
// on its own threads), for tests of downloads: tests never reach another host.
//
// Each path serves a resource the test describes: a body with or without a
// length, honouring byte ranges or ignoring them, an error status, a redirect,
// a connection dropped part way, a slow trickle. HEAD is answered for every
// path as GET would be, without the body. The server notes every request.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo::test {

struct TServedResource {
    QByteArray Body;
    // 200 unless set: an error status answers with a short text body.
    int32_t Status = 200;
    // A 302 to this address (a path of this server, or a full address).
    QString RedirectTo;
    // Sent in chunks without Content-Length.
    bool NoLength = false;
    // Range headers are ignored: always 200 with the whole body.
    bool IgnoreRange = false;
    // The next this many ranges that start past the first byte are answered
    // 416, as by a server that will not resume what it did not send: with
    // "Content-Range: bytes */<length>" when RefusalTellsLength, else without.
    int32_t RefuseResumes = 0;
    bool RefusalTellsLength = true;
    // The connection is closed when the body reaches each of these offsets of
    // the resource, once each, in order.
    std::vector<int64_t> DropAt;
    // A pause after every piece of PieceBytes bytes of the body.
    int32_t PauseMs = 0;
    int32_t PieceBytes = 16384;
};

struct TSeenRequest {
    QString Method;
    QString Path;
    QString Range; // the Range header as sent, or empty
};

class TLoopbackHttpServer {
public:
    // Starts plain HTTP on 127.0.0.1 at a free port; with tls, HTTPS with a
    // self-signed certificate for 127.0.0.1 (see CertificateFile).
    explicit TLoopbackHttpServer(bool tls = false);
    ~TLoopbackHttpServer();
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    int32_t Port() const;
    // "http://127.0.0.1:<port>" + path (path starts with '/').
    QString Url(const QString& path) const;
    // The PEM file of the server's certificate (TLS servers only), to trust.
    QString CertificateFile() const;

    // Serves (or replaces) the resource at path. Any thread.
    void Serve(const QString& path, TServedResource resource);
    std::vector<TSeenRequest> Requests() const;
    void ClearRequests();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A loopback port on which nothing listens (connections are refused).
int32_t ClosedLoopbackPort();

// A server on the loopback address that accepts every connection and never
// answers: a stalled content service (its connections count as a working
// connection check, its requests wait until the client gives up).
class TSilentLoopbackServer {
public:
    TSilentLoopbackServer();
    // Closes every connection it holds.
    ~TSilentLoopbackServer();
    TSilentLoopbackServer(const TSilentLoopbackServer&) = delete;
    TSilentLoopbackServer& operator=(const TSilentLoopbackServer&) = delete;

    int32_t Port() const { return FPort; }
    // "http://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;
    // Connections accepted so far (any thread).
    int32_t Accepted() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int32_t FPort = 0;
};

// A server on the loopback address that answers each request with the bytes
// a test gives, as they are: answers no HTTP library sends (a length past what
// 64 bits hold, bytes past the end of an answer). Each connection takes
// requests in turn (a request line and headers, no body) and sends Answer's
// bytes for each; the connection stays open for the next.
class TRawLoopbackServer {
public:
    // The bytes for a request, the index-th on its connection (0 the first);
    // none leave the request unanswered. Called on the server's threads.
    using TAnswer = std::function<QByteArray(const TSeenRequest& request, int32_t index)>;
    explicit TRawLoopbackServer(TAnswer answer);
    // Closes every connection.
    ~TRawLoopbackServer();
    TRawLoopbackServer(const TRawLoopbackServer&) = delete;
    TRawLoopbackServer& operator=(const TRawLoopbackServer&) = delete;

    int32_t Port() const { return FPort; }
    // "http://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;
    std::vector<TSeenRequest> Requests() const;
    // Connections accepted so far (any thread).
    int32_t Accepted() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int32_t FPort = 0;
};

} // namespace mirelo::test
