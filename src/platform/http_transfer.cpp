#include "platform/http_transfer.h"

#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace mirelo::platform {

namespace {

std::atomic<int64_t> gMemoryHeld { 0 };

// Takes bytes from the process-wide total of memory bodies; false when they
// do not fit.
bool ReserveMemory(int64_t bytes)
{
    if (gMemoryHeld.fetch_add(bytes) + bytes <= kMaxHttpMemoryTotal)
        return true;
    gMemoryHeld.fetch_sub(bytes);
    return false;
}

void Fail(THttpTransferResult& result, THttpError error, const QString& message)
{
    result.Error = error;
    result.Message = message;
}

// A body into memory, within its cap and the process-wide total.
class TMemorySink final : public THttpSink {
public:
    TMemorySink(QByteArray& body, int64_t cap, int64_t& reserved, std::atomic<int64_t>& received,
        std::atomic<int64_t>& length, TWorkerContext& context)
        : FBody(body)
        , FCap(cap)
        , FReserved(reserved)
        , FReceived(received)
        , FLength(length)
        , FContext(context)
    {
    }

    THttpError Begin(const THttpResponseHead& head) override
    {
        // No range was asked, so a partial answer is of no use.
        if (head.Status == 206)
            return THttpError::Protocol;
        if (head.ContentLength > FCap)
            return THttpError::TooLarge;
        FLength.store(head.ContentLength);
        // The announced length is taken from the total at once (and the
        // buffer made that large), so that it is counted before it is used.
        if (head.ContentLength > 0) {
            if (!Reserve(head.ContentLength))
                return THttpError::TooLarge;
            FBody.reserve(qsizetype(head.ContentLength));
        }
        FContext.ReportProgress();
        return THttpError::None;
    }

    THttpError Write(const char* data, int64_t size) override
    {
        if (FBody.size() + size > FCap || !Reserve(FBody.size() + size))
            return THttpError::TooLarge;
        FBody.append(data, qsizetype(size));
        FReceived.store(FBody.size());
        FContext.ReportProgress();
        return THttpError::None;
    }

private:
    // Makes the bytes held from the total at least bytes.
    bool Reserve(int64_t bytes)
    {
        if (bytes <= FReserved)
            return true;
        if (!ReserveMemory(bytes - FReserved))
            return false;
        FReserved = bytes;
        return true;
    }

    QByteArray& FBody;
    int64_t FCap;
    int64_t& FReserved;
    std::atomic<int64_t>& FReceived;
    std::atomic<int64_t>& FLength;
    TWorkerContext& FContext;
};

// One download into a file, on the worker thread (see the header for the
// rules it keeps).
class TFileDownload {
public:
    TFileDownload(THttpTransport& transport, TWorkerContext& context, const QString& url, const QString& target,
        const THttpFileOptions& options, THttpTransferResult& result, std::atomic<int64_t>& received,
        std::atomic<int64_t>& length)
        : FTransport(transport)
        , FContext(context)
        , FUrl(url)
        , FTarget(target)
        , FOptions(options)
        , FResult(result)
        , FReceived(received)
        , FLengthOut(length)
    {
        FOptions.MaxBytes = std::clamp<int64_t>(FOptions.MaxBytes, 0, kMaxHttpFile);
        FOptions.ChunkBytes = std::max<int64_t>(0, FOptions.ChunkBytes);
        FOptions.OverlapBytes = std::max<int64_t>(0, FOptions.OverlapBytes);
    }

    void Run()
    {
        if (!OpenPartial())
            return Finish(THttpError::File, QStringLiteral("cannot open the partial file"));
        if (FOptions.AskLengthFirst || FOptions.ChunkBytes > 0) {
            THttpRequest head;
            head.Url = FUrl;
            head.Method = THttpMethod::Head;
            const THttpOutcome outcome = FTransport.Perform(head, nullptr, FContext.Token());
            FResult.Status = outcome.Head.Status;
            if (outcome.Ok()) {
                SetLength(outcome.Head.ContentLength);
            } else if (outcome.Error == THttpError::Status
                && (outcome.Head.Status == 405 || outcome.Head.Status == 501)) {
                SetLength(-1); // a server without HEAD: the GET tells
            } else {
                return Finish(outcome.Error, outcome.Message);
            }
            if (FOptions.RequireLength && FLength <= 0)
                return Finish(THttpError::Protocol, QStringLiteral("the server gives no length"));
            if (FLength > FOptions.MaxBytes)
                return Finish(THttpError::TooLarge, QStringLiteral("the file is larger than allowed"));
        }
        if ((FLength >= 0 && FHeld > FLength) || FHeld > FOptions.MaxBytes) {
            qCInfo(lcPlatform) << "HTTP: partial file" << FPartial << "is longer than the remote file; starting over";
            if (!Discard())
                return Finish(THttpError::File, QStringLiteral("cannot empty the partial file"));
        }

        int32_t failures = 0;
        int32_t restarts = 0;
        for (;;) {
            if (FContext.IsCancelled())
                return Finish(THttpError::Cancelled, {});
            const int64_t start = FHeld > 0 ? std::max<int64_t>(0, FHeld - FOptions.OverlapBytes) : 0;
            int64_t last = -1;
            if (FOptions.ChunkBytes > 0 && FLength >= 0 && FHeld + FOptions.ChunkBytes < FLength)
                last = FHeld + FOptions.ChunkBytes;
            THttpRequest request;
            request.Url = FUrl;
            if (start > 0 || FOptions.ChunkBytes > 0) {
                request.RangeFirst = start;
                request.RangeLast = last;
            }
            TSink sink(*this, request.RangeFirst, last);
            const int64_t heldBefore = FHeld;
            ++FResult.Requests;
            const THttpOutcome outcome = FTransport.Perform(request, &sink, FContext.Token());
            FResult.Status = outcome.Head.Status;
            if (outcome.Ok()) {
                if (last < 0 || sink.WholeFile())
                    break; // the rest of the file has come
                if (FHeld <= heldBefore)
                    return Finish(THttpError::Protocol, QStringLiteral("a range brought nothing new"));
                continue;
            }
            switch (outcome.Error) {
            case THttpError::Status:
                if (outcome.Head.Status == 416 && FHeld > 0) {
                    // Nothing left past what is held: complete if the sizes
                    // agree.
                    if (outcome.Head.CompleteLength == FHeld && (FLength < 0 || FLength == FHeld)) {
                        SetLength(FHeld);
                        return Complete();
                    }
                    // Else the range held cannot be served (a partial file
                    // longer than the remote one, or a server that resumes
                    // nothing): it starts over from the first byte, once.
                    if (++restarts <= 1) {
                        qCInfo(lcPlatform) << "HTTP: the server cannot serve the rest of" << FPartial
                                           << "; starting over";
                        if (!Discard())
                            return Finish(THttpError::File, QStringLiteral("cannot empty the partial file"));
                        continue;
                    }
                }
                return Finish(outcome.Error, outcome.Message);
            case THttpError::Protocol:
                // A range that does not fit, or bytes that changed: the partial
                // file is of no use. Once it is started over, no more chances.
                if (sink.Stale() && ++restarts <= 1) {
                    qCInfo(lcPlatform) << "HTTP: partial file" << FPartial << "does not match" << UrlForLog(FUrl)
                                       << "; starting over";
                    if (!Discard())
                        return Finish(THttpError::File, QStringLiteral("cannot empty the partial file"));
                    continue;
                }
                return Finish(outcome.Error, outcome.Message.isEmpty() ? sink.Why() : outcome.Message);
            default:
                if (IsTransientHttpError(outcome.Error) && ++failures <= FOptions.Retries)
                    continue;
                return Finish(outcome.Error, outcome.Message);
            }
        }
        Complete();
    }

private:
    class TSink final : public THttpSink {
    public:
        TSink(TFileDownload& download, int64_t first, int64_t last)
            : FDownload(download)
            , FFirst(first)
            , FLast(last)
        {
        }

        bool Stale() const { return FStale; }
        // The answer was the whole file, not a range.
        bool WholeFile() const { return FWhole; }
        const QString& Why() const { return FWhy; }

        THttpError Begin(const THttpResponseHead& head) override
        {
            TFileDownload& d = FDownload;
            if (head.Status == 206) {
                // Bytes from where asked, within what was asked and within the
                // file; a complete length of "*" leaves the length unknown.
                if (FFirst < 0 || head.RangeFirst != FFirst || (FLast >= 0 && head.RangeLast > FLast)
                    || (head.CompleteLength >= 0 && head.RangeLast >= head.CompleteLength))
                    return Refuse(QStringLiteral("the answer's range does not match the request"));
                if (d.FLength >= 0 && head.CompleteLength >= 0 && head.CompleteLength != d.FLength)
                    return Refuse(QStringLiteral("the remote file changed its length"));
                FOffset = FFirst;
                if (head.CompleteLength >= 0)
                    d.SetLength(head.CompleteLength);
            } else {
                // The whole file from its first byte: what is held goes.
                if (d.FHeld > 0) {
                    if (FFirst > 0)
                        qCInfo(lcPlatform) << "HTTP: the server ignored the range; downloading" << UrlForLog(d.FUrl)
                                           << "from the start";
                    if (!d.Discard())
                        return d.FileFault();
                }
                FOffset = 0;
                FWhole = true;
                d.SetLength(head.ContentLength);
            }
            if (d.FLength > d.FOptions.MaxBytes)
                return THttpError::TooLarge;
            d.FContext.ReportProgress();
            return THttpError::None;
        }

        THttpError Write(const char* data, int64_t size) override
        {
            TFileDownload& d = FDownload;
            if (FOffset + size > d.FOptions.MaxBytes)
                return THttpError::TooLarge;
            if (d.FLength >= 0 && FOffset + size > d.FLength)
                return Refuse(QStringLiteral("more bytes than announced"));
            if (FOffset < d.FHeld) {
                // Bytes held already come again: they must not have changed.
                const int64_t overlap = std::min(size, d.FHeld - FOffset);
                FCompare.resize(size_t(overlap));
                if (d.FFile.PReadAll(FCompare.data(), overlap, FOffset) != overlap)
                    return d.FileFault();
                if (std::memcmp(FCompare.data(), data, size_t(overlap)) != 0)
                    return Refuse(QStringLiteral("the remote file changed"));
                data += overlap;
                size -= overlap;
                FOffset += overlap;
            }
            if (size > 0) {
                if (d.FFile.PWriteAll(data, size, FOffset) != size)
                    return d.FileFault();
                FOffset += size;
                d.FHeld = FOffset;
                d.FReceived.store(d.FHeld);
            }
            d.FContext.ReportProgress();
            return THttpError::None;
        }

    private:
        THttpError Refuse(const QString& why)
        {
            FStale = true;
            FWhy = why;
            return THttpError::Protocol;
        }

        TFileDownload& FDownload;
        int64_t FFirst;
        int64_t FLast;
        int64_t FOffset = 0;
        bool FStale = false;
        bool FWhole = false;
        QString FWhy;
        std::vector<char> FCompare;
    };

    bool OpenPartial()
    {
        FTemporary = FOptions.PartialPath.isEmpty();
        if (FTemporary) {
            FPartial = CreateTempFileBeside(FTarget);
            if (FPartial.isEmpty()) {
                FileFault();
                return false;
            }
        } else {
            FPartial = FOptions.PartialPath;
            // The rename at the end must stay inside one folder.
            if (QFileInfo(FPartial).absolutePath() != QFileInfo(FTarget).absolutePath()) {
                qCWarning(lcPlatform) << "HTTP: partial file" << FPartial << "is not beside" << FTarget;
                FPartial.clear();
                errno = EINVAL;
                FileFault();
                return false;
            }
        }
        // An existing partial file is kept; a missing one is made.
        const bool opened = FFile.Open(FPartial, { TOpenAccess::ReadWrite, true })
            || (errno == ENOENT && FFile.Open(FPartial, { TOpenAccess::Create, true }));
        struct stat st {};
        const bool stated = opened && ::fstat(FFile.Fd(), &st) == 0;
        if (!stated || !S_ISREG(st.st_mode)) {
            if (stated)
                errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            FileFault();
            FFile.Close();
            if (FTemporary)
                QFile::remove(FPartial);
            FPartial.clear();
            return false;
        }
        FHeld = int64_t(st.st_size);
        FReceived.store(FHeld);
        FDevice = st.st_dev;
        FInode = st.st_ino;
        return true;
    }

    // The partial file's name still names the file this download opened:
    // not removed, nor replaced by another hand (another program that took
    // the same name on a file system without locks).
    bool PartialStillOurs() const
    {
        struct stat st {};
        return !FPartial.isEmpty() && ::lstat(QFile::encodeName(FPartial).constData(), &st) == 0
            && S_ISREG(st.st_mode) && st.st_dev == FDevice && st.st_ino == FInode;
    }

    bool Discard()
    {
        FHeld = 0;
        FReceived.store(0);
        if (FFile.Truncate(0))
            return true;
        FileFault();
        return false;
    }

    // Keeps the system's error of a failed step on the files (the cause a
    // File error tells); answers File.
    THttpError FileFault()
    {
        FSystemError = errno ? errno : EIO;
        return THttpError::File;
    }

    void SetLength(int64_t length)
    {
        FLength = length;
        FLengthOut.store(length);
    }

    void Complete()
    {
        if (FLength >= 0 && FHeld != FLength)
            return Finish(THttpError::Protocol, QStringLiteral("%1 of %2 bytes came").arg(FHeld).arg(FLength));
        if (FOptions.RequireLength && FLength <= 0)
            return Finish(THttpError::Protocol, QStringLiteral("the server gives no length"));
        SetLength(FHeld);
        if (!FFile.Sync())
            return Finish(FileFault(), QStringLiteral("cannot push the file to the disk"));
        if (!FOptions.Sha256.isEmpty() && !ChecksumMatches()) {
            FKeep = false;
            return Finish(THttpError::Checksum, QStringLiteral("the file's checksum does not match"));
        }
        // Only the file whose bytes came and were checked is put in place;
        // one that took its name meanwhile is not this download's (nor
        // deleted by it), and the download is to be made again.
        if (!PartialStillOurs())
            return Finish(THttpError::Protocol, QStringLiteral("the partial file was removed or replaced meanwhile"));
        FFile.Close();
        if (::rename(QFile::encodeName(FPartial).constData(), QFile::encodeName(FTarget).constData()) != 0)
            return Finish(FileFault(), QStringLiteral("cannot put the file in place"));
        SyncToDisk(QFileInfo(FTarget).absolutePath(), true);
        FResult.Received = FHeld;
        FResult.Length = FLength;
        FResult.Error = THttpError::None;
    }

    // The SHA-256 of the bytes this download holds (read through its own
    // open of the file, whatever its name names now).
    bool ChecksumMatches()
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        std::vector<char> block(size_t(1) << 16);
        for (int64_t at = 0; at < FHeld;) {
            const int64_t want = std::min<int64_t>(int64_t(block.size()), FHeld - at);
            if (FFile.PReadAll(block.data(), want, at) != want)
                return false;
            hash.addData(QByteArrayView(block.data(), want));
            at += want;
        }
        return hash.result() == FOptions.Sha256;
    }

    // Ends without a complete file: the partial file stays only for a
    // resumable download that failed on the way. One whose name another
    // hand took meanwhile is left to it.
    void Finish(THttpError error, const QString& message)
    {
        FFile.Close();
        if ((FTemporary || !FKeep || error == THttpError::Cancelled) && PartialStillOurs())
            QFile::remove(FPartial);
        FResult.Received = FHeld;
        FResult.Length = FLength;
        FResult.SystemError = error == THttpError::File ? FSystemError : 0;
        Fail(FResult, error, message);
        if (error != THttpError::Cancelled)
            qCInfo(lcPlatform).noquote() << "HTTP: download of" << UrlForLog(FUrl) << "failed:" << HttpErrorName(error)
                                         << message
                                         << (FResult.SystemError ? SystemErrorText(FResult.SystemError) : QString());
    }

    THttpTransport& FTransport;
    TWorkerContext& FContext;
    QString FUrl;
    QString FTarget;
    THttpFileOptions FOptions;
    THttpTransferResult& FResult;
    std::atomic<int64_t>& FReceived;
    std::atomic<int64_t>& FLengthOut;
    QString FPartial;
    bool FTemporary = true;
    bool FKeep = true;
    TFileHandle FFile;
    int64_t FHeld = 0;
    int64_t FLength = -1;
    int FSystemError = 0;
    // The partial file this download opened.
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

} // namespace

THttpTransfer::THttpTransfer(THttpSettings settings)
    : FSettings(std::move(settings))
{
    FJob.OnProgress = [this] {
        if (auto handler = OnProgress)
            handler(FReceived.load(), FLength.load());
    };
    FJob.OnFinished = [this] {
        ReleaseBody();
        FResult = std::move(FWorkResult);
        FWorkResult = {};
        FBody = std::move(FWorkBody);
        FWorkBody = {};
        FBodyReserved = FWorkReserved;
        FWorkReserved = 0;
        if (!FResult.Ok())
            ReleaseBody();
        // A copy: the handler may destroy the transfer.
        if (auto handler = OnDone)
            handler();
    };
}

THttpTransfer::~THttpTransfer()
{
    // The worker ends before anything it touches: FJob is the last member.
    FJob.Cancel();
    ReleaseBody();
}

bool THttpTransfer::Begin(const QString* url)
{
    if (FJob.Running()) {
        Fail(FResult, THttpError::Busy, QStringLiteral("a transfer runs already"));
        return false;
    }
    ReleaseBody();
    FResult = {};
    FWorkResult = {};
    FWorkBody = {};
    FWorkReserved = 0;
    FReceived.store(0);
    FLength.store(-1);
    if (url && !IsAllowedHttpUrl(*url)) {
        Fail(FResult, THttpError::BadUrl, QStringLiteral("not an http or https address"));
        return false;
    }
    return true;
}

bool THttpTransfer::Launch(std::function<void(TWorkerContext&, THttpTransport&)> work)
{
    const bool started = FJob.Start([this, work = std::move(work)](TWorkerContext& context) {
        const std::unique_ptr<THttpTransport> transport = MakeHttpTransport(FSettings);
        work(context, *transport);
        if (context.IsCancelled() && FWorkResult.Error == THttpError::None)
            Fail(FWorkResult, THttpError::Cancelled, {});
        if (!FWorkResult.Ok() && FWorkReserved > 0) {
            gMemoryHeld.fetch_sub(FWorkReserved);
            FWorkReserved = 0;
            FWorkBody = {};
        }
    });
    if (!started)
        Fail(FResult, THttpError::Busy, QStringLiteral("too many transfers run"));
    return started;
}

bool THttpTransfer::GetToMemory(const QString& url, int64_t maxBytes)
{
    if (!Begin(&url))
        return false;
    const int64_t cap = std::clamp<int64_t>(maxBytes, 0, kMaxHttpMemoryBody);
    return Launch([this, url, cap](TWorkerContext& context, THttpTransport& transport) {
        TMemorySink sink(FWorkBody, cap, FWorkReserved, FReceived, FLength, context);
        THttpRequest request;
        request.Url = url;
        FWorkResult.Requests = 1;
        const THttpOutcome outcome = transport.Perform(request, &sink, context.Token());
        FWorkResult.Status = outcome.Head.Status;
        FWorkResult.Length = outcome.Head.ContentLength;
        FWorkResult.Received = FWorkBody.size();
        if (!outcome.Ok())
            Fail(FWorkResult, outcome.Error, outcome.Message);
    });
}

bool THttpTransfer::GetToFile(const QString& url, const QString& targetPath, const THttpFileOptions& options)
{
    if (!Begin(&url))
        return false;
    return Launch([this, url, targetPath, options](TWorkerContext& context, THttpTransport& transport) {
        TFileDownload(transport, context, url, targetPath, options, FWorkResult, FReceived, FLength).Run();
    });
}

bool THttpTransfer::QueryLength(const QString& url)
{
    if (!Begin(&url))
        return false;
    return Launch([this, url](TWorkerContext& context, THttpTransport& transport) {
        THttpRequest request;
        request.Url = url;
        request.Method = THttpMethod::Head;
        const THttpOutcome outcome = transport.Perform(request, nullptr, context.Token());
        FWorkResult.Status = outcome.Head.Status;
        FWorkResult.Length = outcome.Head.ContentLength;
        if (!outcome.Ok())
            Fail(FWorkResult, outcome.Error, outcome.Message);
    });
}

bool THttpTransfer::Probe(TIpFamily family)
{
    if (!Begin(nullptr))
        return false;
    return Launch([this, family](TWorkerContext& context, THttpTransport& transport) {
        if (!transport.Probe(
                FSettings.ProbeHost, FSettings.ProbePort, family, FSettings.ProbeTimeoutMs, context.Token()))
            Fail(FWorkResult, THttpError::Connect, QStringLiteral("no connection to %1").arg(FSettings.ProbeHost));
    });
}

void THttpTransfer::Cancel() { FJob.Cancel(); }

QByteArray THttpTransfer::TakeBody()
{
    QByteArray body = std::move(FBody);
    FBody = {};
    if (FBodyReserved > 0) {
        gMemoryHeld.fetch_sub(FBodyReserved);
        FBodyReserved = 0;
    }
    return body;
}

void THttpTransfer::ReleaseBody() { TakeBody(); }

int64_t HttpMemoryHeld() { return gMemoryHeld.load(); }

} // namespace mirelo::platform
