/*
 * Loopback servers for network tests. TLoopbackHttpServer runs an httplib server, optionally TLS
 * with a self-signed certificate whose PEM file a client can trust, on its own thread; Serve fills
 * a path-to-resource map. Handle then logs each GET and answers with 404, a redirect, an error
 * status, a refused resume, or the body, which can come in pieces, with pauses or with one-shot
 * connection drops. Lock guards the map and the log, shared by handler threads and the test
 * thread. TRawLoopbackServer reads request heads from plain sockets and sends whatever bytes a
 * callback returns; TSilentLoopbackServer uses it to send nothing. ClosedLoopbackPort finds a port
 * where nothing listens.
 */
#include "support/loopback_http_server.h"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirelo::test {

namespace {

// A self-signed certificate for 127.0.0.1 and its key.
struct TCertificate {
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;

    TCertificate()
    {
        // An elliptic-curve P-256 key. Key and Cert are freed together in the destructor.
        Key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        Cert = X509_new();
        if (!Key || !Cert)
            throw std::runtime_error("test certificate: OpenSSL refused");
        // Version value 2 means X.509 v3, the version that carries the extensions added below.
        X509_set_version(Cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(Cert), 1);
        // Valid from one hour before now until 24 hours after.
        X509_gmtime_adj(X509_getm_notBefore(Cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(Cert), 3600 * 24);
        X509_set_pubkey(Cert, Key);
        X509_NAME* name = X509_get_subject_name(Cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the signature below uses the certificate's own
        // key, so it is self-signed.
        X509_set_issuer_name(Cert, name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, Cert, Cert, nullptr, nullptr, 0);
        // The IP alternative name lets clients match 127.0.0.1. CA:TRUE with keyCertSign lets the
        // same certificate serve as its own trust anchor when its PEM file is loaded. An extension
        // that cannot be built is skipped without an error.
        for (auto [nid, value] : { std::pair { NID_subject_alt_name, "IP:127.0.0.1" },
                 std::pair { NID_basic_constraints, "critical,CA:TRUE" },
                 std::pair { NID_key_usage, "critical,digitalSignature,keyCertSign" } }) {
            if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
                X509_add_ext(Cert, ext, -1);
                X509_EXTENSION_free(ext);
            }
        }
        if (!X509_sign(Cert, Key, EVP_sha256()))
            throw std::runtime_error("test certificate: signing failed");
    }
    ~TCertificate()
    {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }

    // The memory BIO's data belongs to the BIO, so it is copied into the QByteArray before
    // BIO_free.
    QByteArray Pem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, Cert);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, qsizetype(size));
        BIO_free(bio);
        return pem;
    }
};

} // namespace

struct TLoopbackHttpServer::TImpl {
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    int32_t Port = 0;
    bool Tls = false;
    // Holds server.pem in TLS mode; the folder goes away with TImpl.
    QTemporaryDir Folder;
    QString CertFile;

    // Guards Resources and Seen, which httplib's handler threads and the test thread both touch.
    mutable std::mutex Lock;
    std::map<std::string, TServedResource> Resources;
    std::vector<TSeenRequest> Seen;

    // True, once, when the resource at path drops its connection at offset.
    bool UseDrop(const std::string& path, int64_t offset)
    {
        std::lock_guard lock(Lock);
        auto it = Resources.find(path);
        if (it == Resources.end())
            return false;
        // Erasing the offset lets a retried or resumed request pass it: with DropAt {100}, the
        // first transfer closes at byte 100, and a resume from 100 gets through.
        auto& drops = it->second.DropAt;
        auto hit = std::find(drops.begin(), drops.end(), offset);
        if (hit == drops.end())
            return false;
        drops.erase(hit);
        return true;
    }

    // True, once per refusal left, when the resource at path refuses a range.
    bool UseRefusal(const std::string& path)
    {
        std::lock_guard lock(Lock);
        auto it = Resources.find(path);
        if (it == Resources.end() || it->second.RefuseResumes <= 0)
            return false;
        --it->second.RefuseResumes;
        return true;
    }

    void Handle(const httplib::Request& request, httplib::Response& response)
    {
        // The resource is copied under the lock, so the rest of the answer works on a snapshot and
        // slow writes do not hold the lock. Drops themselves are still used up in the live map
        // through UseDrop.
        TServedResource resource;
        bool found = false;
        {
            std::lock_guard lock(Lock);
            // Every GET is logged, including ones that end in 404.
            Seen.push_back(TSeenRequest { QString::fromStdString(request.method), QString::fromStdString(request.path),
                QString::fromStdString(request.get_header_value("Range")) });
            auto it = Resources.find(request.path);
            if (it != Resources.end()) {
                found = true;
                resource = it->second;
            }
        }
        if (!found) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        if (!resource.RedirectTo.isEmpty()) {
            const QString target = resource.RedirectTo.startsWith(u'/')
                ? QStringLiteral("%1://127.0.0.1:%2%3").arg(Tls ? "https" : "http").arg(Port).arg(resource.RedirectTo)
                : resource.RedirectTo;
            response.set_redirect(target.toStdString(), 302);
            return;
        }
        // Any Status of 400 or more gives a short error page; lower values fall through to serving
        // the body.
        if (resource.Status >= 400) {
            response.status = resource.Status;
            response.set_content("error page", "text/plain");
            return;
        }
        if (!request.ranges.empty() && request.ranges.front().first > 0 && UseRefusal(request.path)) {
            response.status = 416;
            if (resource.RefusalTellsLength)
                response.set_header("Content-Range", "bytes */" + std::to_string(resource.Body.size()));
            return;
        }
        if (resource.IgnoreRange) {
            // The request object is the server's own, not const underneath:
            // forgetting its ranges makes the server answer 200 with everything.
            const_cast<httplib::Request&>(request).ranges.clear();
        }
        // Shared so that the provider lambdas, which httplib may call after Handle returns, still
        // have the body.
        const auto body = std::make_shared<QByteArray>(resource.Body);
        const std::vector<int64_t> drops = resource.DropAt;
        const int32_t pause = resource.PauseMs;
        // At least one byte per piece, so a PieceBytes of 0 or less still lets the write loop
        // advance.
        const int64_t piece = std::max(1, resource.PieceBytes);
        // Writes from offset for length bytes in pieces; false (the connection
        // is closed) at a drop point, which is then used up.
        auto write = [this, path = request.path, body, drops, pause, piece](
                         size_t offset, size_t length, httplib::DataSink& sink) {
            const int64_t end = int64_t(offset + length);
            int64_t at = int64_t(offset);
            while (at < end) {
                if (UseDrop(path, at))
                    return false;
                // A piece is cut short at any drop point inside it, so the next loop turn checks
                // that exact offset: at 0, with 64-byte pieces and a drop at 50, bytes 0 to 49 go
                // out, then 50 is checked.
                int64_t next = std::min<int64_t>(end, at + piece);
                for (int64_t drop : drops) {
                    if (drop > at && drop < next)
                        next = drop;
                }
                if (!sink.write(body->constData() + at, size_t(next - at)))
                    return false;
                at = next;
                // The pause follows every piece, including the last.
                if (pause > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            }
            return true;
        };
        if (resource.NoLength) {
            // NoLength sends chunked content with no Content-Length; each call writes one piece
            // from offset, and the call made at or past the end finishes the stream.
            response.set_chunked_content_provider("application/octet-stream",
                [body, write, piece](size_t offset, httplib::DataSink& sink) {
                    if (offset >= size_t(body->size())) {
                        sink.done();
                        return true;
                    }
                    return write(offset, std::min<size_t>(size_t(piece), size_t(body->size()) - offset), sink);
                });
        } else if (!drops.empty() || pause > 0) {
            // With drops or pauses the length is still announced, but the body goes out through
            // write.
            response.set_content_provider(size_t(body->size()), "application/octet-stream",
                [write](size_t offset, size_t length, httplib::DataSink& sink) { return write(offset, length, sink); });
        } else {
            // Without drops or pauses the whole body is handed to httplib at once.
            response.set_content(body->constData(), size_t(body->size()), "application/octet-stream");
        }
    }
};

TLoopbackHttpServer::TLoopbackHttpServer(bool tls)
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->Tls = tls;
    if (tls) {
        const TCertificate certificate;
        FImpl->Server = std::make_unique<httplib::SSLServer>(certificate.Cert, certificate.Key);
        FImpl->CertFile = FImpl->Folder.filePath(QStringLiteral("server.pem"));
        QFile file(FImpl->CertFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(certificate.Pem()) <= 0)
            throw std::runtime_error("test server: cannot write the certificate");
    } else {
        FImpl->Server = std::make_unique<httplib::Server>();
    }
    // Idle keep-alive connections are closed after one second.
    FImpl->Server->set_keep_alive_timeout(1);
    // One GET route for every path; the raw impl pointer stays valid because the destructor stops
    // and joins the server thread.
    FImpl->Server->Get(".*", [impl = FImpl.get()](const httplib::Request& request, httplib::Response& response) {
        impl->Handle(request, response);
    });
    // The kernel picks a free loopback port; a failed bind gives a value of 0 or less.
    FImpl->Port = FImpl->Server->bind_to_any_port("127.0.0.1");
    if (FImpl->Port <= 0)
        throw std::runtime_error("test server: no loopback port");
    FImpl->Thread = std::thread([impl = FImpl.get()] { impl->Server->listen_after_bind(); });
    // Waits until the server runs, so a request made right after construction finds it listening.
    while (!FImpl->Server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TLoopbackHttpServer::~TLoopbackHttpServer()
{
    // Stopping comes first, so that listen_after_bind returns and the join can finish.
    FImpl->Server->stop();
    if (FImpl->Thread.joinable())
        FImpl->Thread.join();
}

int32_t TLoopbackHttpServer::Port() const { return FImpl->Port; }

QString TLoopbackHttpServer::Url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(FImpl->Tls ? "https" : "http").arg(FImpl->Port).arg(path);
}

QString TLoopbackHttpServer::CertificateFile() const { return FImpl->CertFile; }

void TLoopbackHttpServer::Serve(const QString& path, TServedResource resource)
{
    std::lock_guard lock(FImpl->Lock);
    // Replaces any resource already served at that path; it may be called while requests are being
    // served.
    FImpl->Resources[path.toStdString()] = std::move(resource);
}

std::vector<TSeenRequest> TLoopbackHttpServer::Requests() const
{
    std::lock_guard lock(FImpl->Lock);
    // Returns a copy, taken under the lock.
    return FImpl->Seen;
}

void TLoopbackHttpServer::ClearRequests()
{
    std::lock_guard lock(FImpl->Lock);
    FImpl->Seen.clear();
}

int32_t ClosedLoopbackPort()
{
    // Bound and closed again: nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int32_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// A raw server whose answers are nothing: each connection waits for the
// client to give up.
struct TSilentLoopbackServer::TImpl {
    // Empty answers send nothing, so each connection stays open until the client closes it or the
    // server stops.
    TRawLoopbackServer Server { [](const TSeenRequest&, int32_t) { return QByteArray(); } };
};

TSilentLoopbackServer::TSilentLoopbackServer()
    : FImpl(std::make_unique<TImpl>())
{
    FPort = FImpl->Server.Port();
}

TSilentLoopbackServer::~TSilentLoopbackServer() = default;

QString TSilentLoopbackServer::Url(const QString& path) const { return FImpl->Server.Url(path); }

int32_t TSilentLoopbackServer::Accepted() const { return FImpl->Server.Accepted(); }

struct TRawLoopbackServer::TImpl {
    TAnswer Answer;
    int Listener = -1;
    std::atomic<bool> Stop { false };
    std::atomic<int32_t> Accepted { 0 };
    std::thread Thread;
    // Only the accept thread touches Connections, and it joins them all before Run returns, so
    // joining Thread also waits for every connection.
    std::vector<std::thread> Connections; // the accept thread's
    mutable std::mutex Lock;
    std::vector<TSeenRequest> Seen;

    void Run()
    {
        while (!Stop.load()) {
            // The 20 ms poll timeout means Stop is checked at least that often.
            pollfd wait { Listener, POLLIN, 0 };
            if (::poll(&wait, 1, 20) <= 0)
                continue;
            const int fd = ::accept(Listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++Accepted;
            Connections.emplace_back([this, fd] { Serve(fd); });
        }
        for (std::thread& connection : Connections)
            connection.join();
    }

    // Requests in turn until the client closes the connection or the server
    // stops.
    void Serve(int fd)
    {
        // Bytes pile up in held until a blank line ends a request head. Only heads are parsed, so
        // any bytes after a head stay in held and start the next request.
        std::string held;
        // index counts requests on this connection from 0 and goes to Answer, so the callback can
        // answer each turn differently.
        for (int32_t index = 0; !Stop.load();) {
            const size_t end = held.find("\r\n\r\n");
            if (end == std::string::npos) {
                pollfd wait { fd, POLLIN, 0 };
                if (::poll(&wait, 1, 20) <= 0)
                    continue;
                char buffer[4096];
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                held.append(buffer, size_t(got));
                continue;
            }
            const QString head = QString::fromLatin1(held.data(), qsizetype(end));
            // Removes the head together with its closing four-byte CRLF CRLF.
            held.erase(0, end + 4);
            const QStringList lines = head.split(QStringLiteral("\r\n"));
            // The request line splits on spaces into method and path.
            const QStringList first = lines.value(0).split(u' ');
            TSeenRequest request { first.value(0), first.value(1), {} };
            // The header name is matched without regard to case; the text after the six characters
            // of "range:" is trimmed, and a later Range line overrides an earlier one.
            for (const QString& line : lines)
                if (line.startsWith(QStringLiteral("range:"), Qt::CaseInsensitive))
                    request.Range = line.mid(6).trimmed();
            {
                std::lock_guard lock(Lock);
                Seen.push_back(request);
            }
            const QByteArray answer = Answer(request, index++);
            // Sends until the whole answer is out or a send fails. MSG_NOSIGNAL turns a write to a
            // closed peer into an error instead of SIGPIPE.
            for (qsizetype sent = 0; sent < answer.size();) {
                const ssize_t n = ::send(fd, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        ::close(fd);
    }
};

TRawLoopbackServer::TRawLoopbackServer(TAnswer answer)
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->Answer = std::move(answer);
    FImpl->Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The kernel picks the port. The backlog of 64 lets many connections wait for the accept loop.
    if (FImpl->Listener < 0 || ::bind(FImpl->Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(FImpl->Listener, 64) != 0
        || ::getsockname(FImpl->Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("raw test server: no loopback port");
    FPort = ntohs(address.sin_port);
    FImpl->Thread = std::thread([impl = FImpl.get()] { impl->Run(); });
}

TRawLoopbackServer::~TRawLoopbackServer()
{
    // The listener is closed only after the join, because Run polls and accepts on it until then.
    FImpl->Stop.store(true);
    FImpl->Thread.join();
    ::close(FImpl->Listener);
}

QString TRawLoopbackServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
}

int32_t TRawLoopbackServer::Accepted() const { return FImpl->Accepted.load(); }

std::vector<TSeenRequest> TRawLoopbackServer::Requests() const
{
    std::lock_guard lock(FImpl->Lock);
    return FImpl->Seen;
}

} // namespace mirelo::test
