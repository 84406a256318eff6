#include "platform/http_transfer.h"

#include "support/loopback_http_server.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

// The cases below name only the fields that matter to them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mirelo::platform {
namespace {

using test::TServedResource;

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Waits for the transfer's end (started before the call).
bool RunToEnd(THttpTransfer& transfer, int timeoutMs = 30000)
{
    bool done = false;
    transfer.OnDone = [&] { done = true; };
    return test::PumpEventsUntil([&] { return done; }, timeoutMs);
}

QStringList RangesSeen(const test::TLoopbackHttpServer& server)
{
    QStringList ranges;
    for (const test::TSeenRequest& r : server.Requests())
        ranges.push_back(r.Method + u' ' + (r.Range.isEmpty() ? QStringLiteral("-") : r.Range));
    return ranges;
}

class HttpTransfer : public ::testing::Test {
protected:
    test::TLoopbackHttpServer Server;
    test::TempFolder Folder;
    const QByteArray Body = test::PatternBytes(120000, 7);

    QString Target() const { return Folder.File(QStringLiteral("file.bin")); }
    QString Partial() const { return Folder.File(QStringLiteral("file.download")); }
};

TEST_F(HttpTransfer, BodiesWithAndWithoutLengthAndEmptyOnesArriveWhole)
{
    struct TCase {
        const char* Name;
        TServedResource Resource;
        int64_t Length;
    };
    const std::vector<TCase> cases {
        { "sized", { .Body = Body }, Body.size() },
        { "no length", { .Body = Body, .NoLength = true }, -1 },
        { "empty", { .Body = {} }, 0 },
        { "redirected", { .RedirectTo = QStringLiteral("/sized") }, Body.size() },
    };
    for (const TCase& c : cases)
        Server.Serve(u'/' + QString::fromLatin1(c.Name).replace(u' ', u'-'), c.Resource);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THttpTransfer transfer;
        ASSERT_TRUE(transfer.GetToMemory(Server.Url(u'/' + QString::fromLatin1(c.Name).replace(u' ', u'-'))));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_TRUE(transfer.Result().Ok()) << transfer.Result().Message.toStdString();
        EXPECT_EQ(transfer.Result().Status, 200);
        EXPECT_EQ(transfer.Result().Length, c.Length);
        const QByteArray body = transfer.TakeBody();
        EXPECT_EQ(body, c.Resource.RedirectTo.isEmpty() ? c.Resource.Body : Body);
        EXPECT_TRUE(transfer.TakeBody().isEmpty());
    }
    EXPECT_EQ(HttpMemoryHeld(), 0);
}

TEST_F(HttpTransfer, ProgressComesInOrderOnTheOwnThreadBeforeTheEnd)
{
    Server.Serve(QStringLiteral("/slow"), { .Body = Body, .PauseMs = 5, .PieceBytes = 8192 });
    THttpTransfer transfer;
    const std::thread::id own = std::this_thread::get_id();
    std::vector<std::pair<int64_t, int64_t>> seen;
    bool done = false;
    bool wrongThread = false;
    transfer.OnProgress = [&](int64_t received, int64_t length) {
        EXPECT_FALSE(done);
        wrongThread |= std::this_thread::get_id() != own;
        seen.emplace_back(received, length);
    };
    ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target()));
    transfer.OnDone = [&] { done = true; };
    ASSERT_TRUE(test::PumpEventsUntil([&] { return done; }));
    ASSERT_TRUE(transfer.Result().Ok());
    EXPECT_FALSE(wrongThread);
    ASSERT_GE(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].first, seen[i - 1].first);
    EXPECT_EQ(seen.back(), std::make_pair(int64_t(Body.size()), int64_t(Body.size())));
    EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), Body);
    EXPECT_EQ(Entries(Folder.Path()), QStringList { QStringLiteral("file.bin") });
}

TEST_F(HttpTransfer, FailuresAreReportedWithTheirCauseAndLeaveNoFile)
{
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(test::ClosedLoopbackPort());
    struct TCase {
        QString Url;
        THttpError Error;
        int32_t Status;
        int64_t MaxBytes = kMaxHttpFile;
    };
    const std::vector<TCase> cases {
        { Server.Url(QStringLiteral("/missing")), THttpError::Status, 404 },
        { Server.Url(QStringLiteral("/loop")), THttpError::Redirects, 302 },
        { Server.Url(QStringLiteral("/to-file")), THttpError::Redirects, 302 },
        { Server.Url(QStringLiteral("/drop")), THttpError::Interrupted, 200 },
        { Server.Url(QStringLiteral("/big")), THttpError::TooLarge, 200, 1000 },
        { refused, THttpError::Connect, 0 },
    };
    Folder.Write(QStringLiteral("file.bin"), "old contents");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        for (bool toFile : { false, true }) {
            Server.Serve(QStringLiteral("/missing"), { .Status = 404 });
            Server.Serve(QStringLiteral("/loop"), { .RedirectTo = QStringLiteral("/loop") });
            Server.Serve(QStringLiteral("/to-file"), { .RedirectTo = QStringLiteral("file:///etc/passwd") });
            Server.Serve(QStringLiteral("/drop"), { .Body = Body, .DropAt = { 50000 } });
            Server.Serve(QStringLiteral("/big"), { .Body = Body });
            THttpTransfer transfer;
            THttpFileOptions options;
            options.MaxBytes = c.MaxBytes;
            ASSERT_TRUE(toFile ? transfer.GetToFile(c.Url, Target(), options) : transfer.GetToMemory(c.Url, c.MaxBytes));
            ASSERT_TRUE(RunToEnd(transfer));
            EXPECT_EQ(transfer.Result().Error, c.Error) << HttpErrorName(transfer.Result().Error);
            EXPECT_EQ(transfer.Result().Status, c.Status);
            EXPECT_TRUE(transfer.TakeBody().isEmpty());
        }
        // A failed download leaves the old file as it was, and nothing else.
        EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), QByteArray("old contents"));
        EXPECT_EQ(Entries(Folder.Path()), QStringList { QStringLiteral("file.bin") });
    }
    EXPECT_EQ(HttpMemoryHeld(), 0);
}

TEST_F(HttpTransfer, OnlyHttpAndHttpsAddressesStart)
{
    for (const char* url : { "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "http://", "", "/x" }) {
        SCOPED_TRACE(url);
        THttpTransfer transfer;
        bool done = false;
        transfer.OnDone = [&] { done = true; };
        EXPECT_FALSE(transfer.GetToMemory(QString::fromLatin1(url)));
        EXPECT_EQ(transfer.Result().Error, THttpError::BadUrl);
        EXPECT_FALSE(transfer.Running());
        QCoreApplication::processEvents();
        EXPECT_FALSE(done);
    }
}

TEST_F(HttpTransfer, CancelStopsPromptlyAndRemovesThePartialFile)
{
    // About ten seconds of trickle: a cancel that waited for the end would
    // take twice the time allowed below, which is many times what a cancel
    // takes on a machine busy with other tests.
    Server.Serve(QStringLiteral("/slow"), { .Body = Body, .PauseMs = 100, .PieceBytes = 1024 });
    Folder.Write(QStringLiteral("file.download"), Body.left(2048));
    for (bool resumable : { true, false }) {
        SCOPED_TRACE(resumable);
        THttpTransfer transfer;
        THttpFileOptions options;
        if (resumable)
            options.PartialPath = Partial();
        bool progressed = false;
        transfer.OnProgress = [&](int64_t received, int64_t) { progressed |= received > 4096; };
        ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target(), options));
        ASSERT_TRUE(test::PumpEventsUntil([&] { return progressed; }));
        QElapsedTimer clock;
        clock.start();
        transfer.Cancel();
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(transfer.Result().Error, THttpError::Cancelled);
        EXPECT_EQ(Entries(Folder.Path()), QStringList {});
    }
}

TEST_F(HttpTransfer, DestroyingARunningTransferWaitsForItAndRemovesItsFile)
{
    Server.Serve(QStringLiteral("/slow"), { .Body = Body, .PauseMs = 50, .PieceBytes = 1024 });
    bool called = false;
    {
        THttpTransfer transfer;
        THttpFileOptions options;
        options.PartialPath = Partial();
        transfer.OnProgress = [&](int64_t received, int64_t) { called |= received > 4096; };
        ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target(), options));
        ASSERT_TRUE(test::PumpEventsUntil([&] { return called; }));
        called = false;
        transfer.OnDone = [&] { called = true; };
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(Entries(Folder.Path()), QStringList {});
}

// The partial file taken by another hand while the download runs (removed
// and made again by another program on a file system without locks): the
// download neither puts that file in place nor deletes it, whether it ends,
// ends with a checksum or is cancelled; it fails, to be made again.
TEST_F(HttpTransfer, APartialFileAnotherHandTookIsNeitherPutInPlaceNorDeleted)
{
    // A trickle of some seconds, so that the file is taken while it comes.
    Server.Serve(QStringLiteral("/slow"), { .Body = Body, .PauseMs = 30, .PieceBytes = 4096 });
    const QByteArray theirs = test::PatternBytes(5000, 3);
    struct TCase {
        const char* What;
        bool Checksum;
        bool Cancel;
    };
    for (const TCase& c : { TCase { "it ends", false, false }, TCase { "it ends with a checksum", true, false },
             TCase { "it is cancelled", false, true } }) {
        SCOPED_TRACE(c.What);
        THttpTransfer transfer;
        THttpFileOptions options { .PartialPath = Partial() };
        if (c.Checksum)
            options.Sha256 = QCryptographicHash::hash(Body, QCryptographicHash::Sha256);
        bool progressed = false;
        transfer.OnProgress = [&](int64_t received, int64_t) { progressed |= received > 8192; };
        ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target(), options));
        ASSERT_TRUE(test::PumpEventsUntil([&] { return progressed; }));
        ASSERT_TRUE(QFile::remove(Partial()));
        Folder.Write(QStringLiteral("file.download"), theirs);
        if (c.Cancel)
            transfer.Cancel();
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_EQ(transfer.Result().Error, c.Cancel ? THttpError::Cancelled : THttpError::Protocol)
            << transfer.Result().Message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Target()));
        EXPECT_EQ(Folder.Read(QStringLiteral("file.download")), theirs);
        ASSERT_TRUE(QFile::remove(Partial()));
    }
}

TEST_F(HttpTransfer, TheTargetChangesOnlyWhenTheDownloadIsCompleteAndChecked)
{
    Server.Serve(QStringLiteral("/slow"), { .Body = Body, .PauseMs = 2, .PieceBytes = 4096 });
    Folder.Write(QStringLiteral("file.bin"), "old contents");
    THttpTransfer transfer;
    bool sawOld = true;
    int checks = 0;
    transfer.OnProgress = [&](int64_t received, int64_t) {
        // Until every byte is in, the target is the old file.
        if (received < Body.size()) {
            sawOld &= Folder.Read(QStringLiteral("file.bin")) == "old contents";
            ++checks;
        }
    };
    ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target()));
    ASSERT_TRUE(RunToEnd(transfer));
    ASSERT_TRUE(transfer.Result().Ok());
    EXPECT_TRUE(sawOld);
    EXPECT_GT(checks, 0);
    EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), Body);
    EXPECT_EQ(Entries(Folder.Path()), QStringList { QStringLiteral("file.bin") });

    // A checksum that does not match keeps the old file and drops the download.
    Folder.Write(QStringLiteral("file.bin"), "old contents");
    THttpFileOptions options;
    options.PartialPath = Partial();
    options.Sha256 = QCryptographicHash::hash("something else", QCryptographicHash::Sha256);
    ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target(), options));
    ASSERT_TRUE(RunToEnd(transfer));
    EXPECT_EQ(transfer.Result().Error, THttpError::Checksum);
    EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), QByteArray("old contents"));
    EXPECT_EQ(Entries(Folder.Path()), QStringList { QStringLiteral("file.bin") });

    options.Sha256 = QCryptographicHash::hash(Body, QCryptographicHash::Sha256);
    ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/slow")), Target(), options));
    ASSERT_TRUE(RunToEnd(transfer));
    EXPECT_TRUE(transfer.Result().Ok());
    EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), Body);
}

// Resuming from a partial file: what is asked, and what the file ends as.
TEST_F(HttpTransfer, ResumingKeepsOnlyBytesThatProvablyBelongToTheFile)
{
    QByteArray changed = Body.left(40000);
    changed[39000] = char(changed[39000] ^ 0x55);
    struct TCase {
        const char* Name;
        QByteArray Held; // the partial file before
        TServedResource Resource;
        THttpFileOptions Options;
        QStringList Requests;
    };
    const std::vector<TCase> cases {
        { "appends from where it stopped", Body.left(40000), { .Body = Body }, {}, { "GET bytes=40000-" } },
        { "re-fetched overlap matches", Body.left(40000), { .Body = Body }, { .OverlapBytes = 4096 },
            { "GET bytes=35904-" } },
        { "re-fetched overlap differs: start over", changed, { .Body = Body }, { .OverlapBytes = 4096 },
            { "GET bytes=35904-", "GET -" } },
        { "server ignores Range: start over", Body.left(40000), { .Body = Body, .IgnoreRange = true }, {},
            { "GET bytes=40000-" } },
        // A server that cannot resume says so (416): the partial file is
        // dropped and the file comes from its first byte, whether or not the
        // answer names the length.
        { "server refuses the resume: start over", Body.left(40000), { .Body = Body, .RefuseResumes = 1 },
            { .OverlapBytes = 4096 }, { "GET bytes=35904-", "GET -" } },
        { "server refuses the resume without a length: start over", Body.left(40000),
            { .Body = Body, .RefuseResumes = 1, .RefusalTellsLength = false }, {},
            { "GET bytes=40000-", "GET -" } },
        { "complete partial file", Body, { .Body = Body }, {}, { "GET bytes=120000-" } },
        { "remote file shrank", Body + Body.left(5000), { .Body = Body }, {}, { "GET bytes=125000-", "GET -" } },
        { "remote file shrank, length asked first", Body + Body.left(5000), { .Body = Body },
            { .AskLengthFirst = true }, { "HEAD -", "GET -" } },
        { "partial over the cap", Body.left(90000), { .Body = Body.left(60000) }, { .MaxBytes = 80000 },
            { "GET -" } },
        // This server answers a range of a body without length with 206 but
        // no Content-Range: of no use, so the download starts over.
        { "range answer without Content-Range", Body.left(40000), { .Body = Body, .NoLength = true }, {},
            { "GET bytes=40000-", "GET -" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.Serve(QStringLiteral("/f"), c.Resource);
        Server.ClearRequests();
        Folder.Write(QStringLiteral("file.download"), c.Held);
        THttpTransfer transfer;
        THttpFileOptions options = c.Options;
        options.PartialPath = Partial();
        ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/f")), Target(), options));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_TRUE(transfer.Result().Ok()) << HttpErrorName(transfer.Result().Error) << " "
                                            << transfer.Result().Message.toStdString();
        EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), c.Resource.Body);
        EXPECT_EQ(Entries(Folder.Path()), QStringList { QStringLiteral("file.bin") });
        EXPECT_EQ(RangesSeen(Server), c.Requests);
        QFile::remove(Target());
    }
}

TEST_F(HttpTransfer, ChunkedDownloadsAskTheOverlappingRangesInTurn)
{
    const QByteArray large = test::PatternBytes(200000, 3);
    struct TCase {
        const char* Name;
        QByteArray Body;
        int64_t Held;
        std::vector<int64_t> DropAt;
        QStringList Requests;
    };
    const std::vector<TCase> cases {
        { "fresh", Body, 0, {}, { "HEAD -", "GET bytes=0-50000", "GET bytes=45905-100001", "GET bytes=95906-" } },
        { "resumed", large, 70000, {},
            { "HEAD -", "GET bytes=65904-120000", "GET bytes=115905-170001", "GET bytes=165906-" } },
        // The connection drops after 60000 bytes: the next request starts 4096
        // bytes before the end of what arrived.
        { "dropped", Body, 0, { 60000 },
            { "HEAD -", "GET bytes=0-50000", "GET bytes=45905-100001", "GET bytes=55904-110000",
                "GET bytes=105905-" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.Serve(QStringLiteral("/f"), { .Body = c.Body, .DropAt = c.DropAt });
        Server.ClearRequests();
        Folder.Write(QStringLiteral("file.download"), c.Body.left(c.Held));
        THttpTransfer transfer;
        THttpFileOptions options { .PartialPath = Partial(), .ChunkBytes = 50000, .OverlapBytes = 4096, .Retries = 5 };
        ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/f")), Target(), options));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_TRUE(transfer.Result().Ok()) << transfer.Result().Message.toStdString();
        EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), c.Body);
        EXPECT_EQ(RangesSeen(Server), c.Requests);
        EXPECT_EQ(transfer.Result().Requests, int32_t(c.Requests.size() - 1));
    }
}

TEST_F(HttpTransfer, DroppedConnectionsAreResumedWithinTheRetriesAndTheRestIsKept)
{
    Server.Serve(QStringLiteral("/f"), { .Body = Body, .DropAt = { 30000, 70000, 100000 } });
    THttpTransfer transfer;
    THttpFileOptions options { .PartialPath = Partial(), .Retries = 2 };
    ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/f")), Target(), options));
    ASSERT_TRUE(RunToEnd(transfer));
    // Three drops, two retries: the partial file keeps what came.
    EXPECT_EQ(transfer.Result().Error, THttpError::Interrupted);
    EXPECT_EQ(Folder.Read(QStringLiteral("file.download")), Body.left(100000));
    EXPECT_FALSE(QFile::exists(Target()));
    // The next download resumes from it.
    Server.ClearRequests();
    ASSERT_TRUE(transfer.GetToFile(Server.Url(QStringLiteral("/f")), Target(), options));
    ASSERT_TRUE(RunToEnd(transfer));
    EXPECT_TRUE(transfer.Result().Ok());
    EXPECT_EQ(RangesSeen(Server), QStringList { QStringLiteral("GET bytes=100000-") });
    EXPECT_EQ(Folder.Read(QStringLiteral("file.bin")), Body);
    EXPECT_EQ(Entries(Folder.Path()), QStringList { QStringLiteral("file.bin") });
}

TEST_F(HttpTransfer, LengthQueriesAndProbes)
{
    Server.Serve(QStringLiteral("/sized"), { .Body = Body });
    Server.Serve(QStringLiteral("/unsized"), { .Body = Body, .NoLength = true });
    THttpTransfer transfer;
    for (auto [path, length] : { std::pair { "/sized", int64_t(Body.size()) }, std::pair { "/unsized", int64_t(-1) } }) {
        ASSERT_TRUE(transfer.QueryLength(Server.Url(QString::fromLatin1(path))));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_TRUE(transfer.Result().Ok());
        EXPECT_EQ(transfer.Result().Length, length);
    }
    ASSERT_TRUE(transfer.QueryLength(Server.Url(QStringLiteral("/none"))));
    ASSERT_TRUE(RunToEnd(transfer));
    EXPECT_EQ(transfer.Result().Error, THttpError::Status);
    EXPECT_EQ(transfer.Result().Status, 404);
    EXPECT_EQ(QueryRemoteLength(Server.Url(QStringLiteral("/sized"))).Head.ContentLength, Body.size());

    THttpSettings settings;
    settings.ProbeHost = QStringLiteral("127.0.0.1");
    settings.ProbePort = Server.Port();
    EXPECT_TRUE(ProbeConnection(TIpFamily::V4, settings));
    THttpTransfer probe(settings);
    ASSERT_TRUE(probe.Probe());
    ASSERT_TRUE(RunToEnd(probe));
    EXPECT_TRUE(probe.Result().Ok());
    settings.ProbePort = test::ClosedLoopbackPort();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ProbeConnection(TIpFamily::V4, settings));
    EXPECT_LE(clock.elapsed(), settings.ProbeTimeoutMs + 500);
    for (const char* host : { "127.0.0.1/x", "a b", "" }) {
        settings.ProbeHost = QString::fromLatin1(host);
        settings.ProbePort = Server.Port();
        EXPECT_FALSE(ProbeConnection(TIpFamily::Any, settings)) << host;
    }
}

TEST_F(HttpTransfer, RequiredLengthRefusesAnswersWithoutOne)
{
    Server.Serve(QStringLiteral("/unsized"), { .Body = Body, .NoLength = true });
    Server.Serve(QStringLiteral("/empty"), { .Body = {} });
    for (const char* path : { "/unsized", "/empty" }) {
        THttpTransfer transfer;
        THttpFileOptions options { .PartialPath = Partial(), .AskLengthFirst = true, .RequireLength = true };
        ASSERT_TRUE(transfer.GetToFile(Server.Url(QString::fromLatin1(path)), Target(), options));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_EQ(transfer.Result().Error, THttpError::Protocol) << path;
        EXPECT_FALSE(QFile::exists(Target()));
    }
}

// The answer a plain server gives to request for body: 200 with all of it,
// or 206 with the range asked; a HEAD its head alone.
QByteArray PlainAnswer(const QByteArray& body, const test::TSeenRequest& request, const QByteArray& length = {})
{
    int64_t first = 0, last = body.size() - 1;
    QByteArray status = "200 OK", range;
    if (request.Range.startsWith(QStringLiteral("bytes="))) {
        const QStringList ends = request.Range.mid(6).split(u'-');
        first = int64_t(ends.value(0).toLongLong());
        if (!ends.value(1).isEmpty())
            last = std::min<int64_t>(last, ends.value(1).toLongLong());
        status = "206 Partial Content";
        range = "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
            + QByteArray::number(body.size()) + "\r\n";
    }
    const QByteArray part = body.mid(first, last - first + 1);
    const QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Length: "
        + (length.isEmpty() ? QByteArray::number(part.size()) : length) + "\r\n" + range + "\r\n";
    return request.Method == QLatin1String("HEAD") ? head : head + part;
}

// A length a server claims past what a download takes, or past what 64 bits
// hold, is a length too large, never an unknown one (which a download would
// go on with, and a size query would tell as a server without an answer).
TEST(HttpRawServer, ClaimedLengthsPastSixtyFourBitsAreTooLargeNotUnknown)
{
    struct TCase {
        const char* Length;
        int64_t Queried;
    };
    const TCase cases[] = {
        { "5368709120", int64_t(5) << 30 },
        { "999999999999999999", 999999999999999999 },
        { "1000000000000000000", 1000000000000000000 },
        { "100000000000000000000", std::numeric_limits<int64_t>::max() },
        { "123456789012345678901234567890", std::numeric_limits<int64_t>::max() },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Length);
        const QByteArray body = test::PatternBytes(1000, 3);
        test::TRawLoopbackServer server(
            [&](const test::TSeenRequest& r, int32_t) { return PlainAnswer(body, r, c.Length); });
        THttpTransfer transfer;
        ASSERT_TRUE(transfer.QueryLength(server.Url(QStringLiteral("/a.zip"))));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_TRUE(transfer.Result().Ok()) << transfer.Result().Message.toStdString();
        EXPECT_EQ(transfer.Result().Length, c.Queried);

        test::TempFolder folder;
        const QString target = folder.File(QStringLiteral("a.zip"));
        for (const bool askFirst : { true, false }) {
            THttpFileOptions options { .PartialPath = folder.File(QStringLiteral("a.download")),
                .AskLengthFirst = askFirst };
            ASSERT_TRUE(transfer.GetToFile(server.Url(QStringLiteral("/a.zip")), target, options));
            ASSERT_TRUE(RunToEnd(transfer));
            EXPECT_EQ(transfer.Result().Error, THttpError::TooLarge) << HttpErrorName(transfer.Result().Error);
            EXPECT_FALSE(QFile::exists(target));
        }
        ASSERT_TRUE(transfer.GetToMemory(server.Url(QStringLiteral("/a.zip"))));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_EQ(transfer.Result().Error, THttpError::TooLarge) << HttpErrorName(transfer.Result().Error);
    }
}

// A server whose answers run past their Content-Length: the bytes past an
// answer's end wait on the kept connection and come before the next answer,
// which so does not read as HTTP. That is said in the log (not taken for an
// address that is no http one), the request is made again on a new
// connection, none is kept from then on, and the file comes whole.
TEST(HttpRawServer, BytesPastAnAnswersEndAreToldAndTheRequestIsMadeAgainOnANewConnection)
{
    const QByteArray body = test::PatternBytes(120000, 5);
    test::TRawLoopbackServer server([&](const test::TSeenRequest& r, int32_t index) {
        return (index > 0 ? QByteArray(100, 'X') : QByteArray()) + PlainAnswer(body, r);
    });
    test::TempFolder folder;
    THttpTransfer transfer;
    THttpFileOptions options { .PartialPath = folder.File(QStringLiteral("a.download")), .AskLengthFirst = true,
        .ChunkBytes = 50000, .OverlapBytes = 4096 };
    const QStringList log = test::LinesOf([&] {
        ASSERT_TRUE(transfer.GetToFile(server.Url(QStringLiteral("/a.zip")), folder.File(QStringLiteral("a.zip")),
            options));
        ASSERT_TRUE(RunToEnd(transfer));
    });
    EXPECT_TRUE(transfer.Result().Ok()) << HttpErrorName(transfer.Result().Error) << " "
                                        << transfer.Result().Message.toStdString();
    EXPECT_EQ(folder.Read(QStringLiteral("a.zip")), body);
    QStringList seen;
    for (const test::TSeenRequest& r : server.Requests())
        seen << (r.Method + u' ' + r.Range).trimmed();
    EXPECT_EQ(seen,
        (QStringList { QStringLiteral("HEAD"), QStringLiteral("GET bytes=0-50000"), QStringLiteral("GET bytes=0-50000"),
            QStringLiteral("GET bytes=45905-100001"), QStringLiteral("GET bytes=95906-") }));
    EXPECT_EQ(log.filter(QStringLiteral("not HTTP")).size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("not an http")).isEmpty()) << log.join(u'\n').toStdString();
}

// A server that answers no HTTP at all, on a new connection: an unusable
// answer, said so.
TEST(HttpRawServer, AnAnswerThatIsNotHttpIsAnUnusableAnswer)
{
    test::TRawLoopbackServer server([](const test::TSeenRequest&, int32_t) { return QByteArray("SSH-2.0-x\r\n"); });
    THttpTransfer transfer;
    ASSERT_TRUE(transfer.GetToMemory(server.Url(QStringLiteral("/a.zip"))));
    ASSERT_TRUE(RunToEnd(transfer));
    EXPECT_EQ(transfer.Result().Error, THttpError::Protocol) << HttpErrorName(transfer.Result().Error);
    EXPECT_TRUE(transfer.Result().Message.contains(QStringLiteral("not HTTP")))
        << transfer.Result().Message.toStdString();
}

// An address's user name and password reach no log line: not where a
// request fails, nor where an address is refused; the rest of it does.
TEST_F(HttpTransfer, NoLogLineShowsTheAddresssUserNameOrPassword)
{
    Server.Serve(QStringLiteral("/missing"), { .Status = 404 });
    const QString port = QString::number(Server.Port());
    const QStringList urls {
        QStringLiteral("http://pupil:S3cretPW@127.0.0.1:%1/missing").arg(port),
        QStringLiteral("http://pupil:S3cretPW@127.0.0.1:%1/missing").arg(test::ClosedLoopbackPort()),
        QStringLiteral("ftp://pupil:S3cretPW@127.0.0.1/missing"),
        QStringLiteral("http://pupil:S3c/retPW@127.0.0.1:%1/missing").arg(port),
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        const QStringList log = test::LinesOf([&] {
            THttpTransfer transfer;
            THttpFileOptions options { .PartialPath = Partial(), .AskLengthFirst = true };
            if (transfer.GetToFile(url, Target(), options))
                ASSERT_TRUE(RunToEnd(transfer));
            if (transfer.QueryLength(url))
                ASSERT_TRUE(RunToEnd(transfer));
        });
        ASSERT_FALSE(log.isEmpty()) << "the failure is logged";
        EXPECT_TRUE(log.filter(QStringLiteral("127.0.0.1")).size() == log.size()) << log.join(u'\n').toStdString();
        for (const char* secret : { "S3c", "retPW", "pupil" })
            EXPECT_TRUE(log.filter(QLatin1String(secret)).isEmpty()) << log.join(u'\n').toStdString();
    }
}

TEST(HttpLogAddress, UserInfoIsHiddenAndTheRestKept)
{
    struct TCase {
        const char* Url;
        const char* Logged;
    };
    const TCase cases[] = {
        { "http://user:pass@host/a/b.zip", "http://***@host/a/b.zip" },
        { "https://user@host:8080/x?y=1#z", "https://***@host:8080/x?y=1#z" },
        { "http://host/path@with/at.zip", "http://host/path@with/at.zip" },
        { "http://u:p@ss@host/x", "http://***@host/x" },
        // A password with a slash or a hash does not parse: up to the last
        // "@" goes.
        { "http://user:pa/ss@host/x", "http://***@host/x" },
        { "http://user:pa#ss@host/x", "http://***@host/x" },
        { "ftp://user:pass@host", "ftp://***@host" },
        { "//user:pass@host/x", "//***@host/x" },
        { "user:pass@host/x", "***@host/x" },
        { "http://host", "http://host" },
        { "", "" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(UrlForLog(QString::fromLatin1(c.Url)), QString::fromLatin1(c.Logged)) << c.Url;
}

TEST(HttpTls, PeersAreVerifiedAgainstTheTrustedCertificates)
{
    test::TLoopbackHttpServer server(true);
    const QByteArray body = test::PatternBytes(5000, 2);
    server.Serve(QStringLiteral("/f"), { .Body = body });
    {
        // The system's certificates do not know the server's own.
        THttpTransfer transfer;
        ASSERT_TRUE(transfer.GetToMemory(server.Url(QStringLiteral("/f"))));
        ASSERT_TRUE(RunToEnd(transfer));
        EXPECT_EQ(transfer.Result().Error, THttpError::Tls);
    }
    THttpSettings settings;
    settings.CaFile = server.CertificateFile();
    THttpTransfer transfer(settings);
    ASSERT_TRUE(transfer.GetToMemory(server.Url(QStringLiteral("/f"))));
    ASSERT_TRUE(RunToEnd(transfer));
    EXPECT_TRUE(transfer.Result().Ok()) << transfer.Result().Message.toStdString();
    EXPECT_EQ(transfer.TakeBody(), body);
}

} // namespace
} // namespace mirelo::platform
