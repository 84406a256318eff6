/*
 * Holds the downloader's helpers (foreground flag, size text, content address, SHA-256 text) and
 * runs each download as a cycle of attempts. DownloadFile resets the retry count and calls
 * StartAttempt, which starts the connection check. The check's answer calls BeginTransfer, which
 * starts the worker transfer into the ".download" file. Progress arrives in TransferProgress and
 * the transfer's end in ThreadDone. ThreadDone either arms the wait timer that reports
 * OnDownloadFinish, fails at once, or arms the retry timer that calls StartAttempt again.
 * StopDownload cancels whatever stage runs; FTransferStopped and FBeginWhenDone make a new
 * transfer wait for a cancelled one's end.
 */
#include "app/downloader.h"

#include "app/app_log.h"
#include "app/shell_controls.h"
#include "platform/http_transfer.h"
#include "platform/paths.h"
#include "platform/ui_timer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

namespace mirelo {

// The manager's limit must not promise files larger than the transfer itself accepts.
static_assert(TDownloadManager::MaxFileBytes <= platform::kMaxHttpFile);

namespace {
bool gAppInForeground = true;
}

bool AppInForeground() { return gAppInForeground; }
void SetAppInForeground(bool value) { gAppInForeground = value; }

QString SizeText(int64_t bytes)
{
    // Hundredths of a megabyte, rounded half away from zero as a currency
    // amount is.
    const double mb = double(bytes) / 1048576.0;
    // Example: 3670016 bytes are 3.5 MB, 350 hundredths, so whole is 3 and cents 50, giving
    // "3,50".
    const int64_t hundredths = int64_t(std::llround(mb * 100));
    const bool negative = hundredths < 0;
    const int64_t whole = std::llabs(hundredths) / 100;
    const int64_t cents = std::llabs(hundredths) % 100;
    QString digits = QString::number(whole);
    // Dots go in from the right every three digits, so "1234567" becomes "1.234.567"; three digits
    // or fewer get none.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return (negative ? QStringLiteral("-") : QString()) + digits + u',' + QStringLiteral("%1").arg(cents, 2, 10, QChar(u'0'));
}

QString MakeContentURL(const QString& baseUrl, const QString& relative)
{
    if (baseUrl.isEmpty())
        return {};
    QString base = baseUrl;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + relative;
}

TSha256Text ParseSha256Text(const QString& text)
{
    TSha256Text out;
    const QString trimmed = text.trimmed();
    QByteArray hex;
    // Only the ends are trimmed, so inner blanks are recorded in Others like any other non-hex
    // character.
    for (const QChar c : trimmed) {
        if (c >= u'0' && c <= u'9') {
            hex += char(c.unicode());
        } else if ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) {
            hex += char(c.toLower().unicode());
        } else if (!out.Others.contains(c)) {
            out.Others += c;
        }
    }
    out.Digits = int32_t(hex.size());
    // The digest is set only for exactly 64 digits and no other character, so 63 digits or one
    // stray blank leave Ok() false.
    if (out.Digits == 64 && out.Others.isEmpty())
        out.Digest = QByteArray::fromHex(hex);
    return out;
}

QString TSha256Text::Contents() const
{
    QString has = QStringLiteral("%1 hex digits").arg(Digits);
    if (!Others.isEmpty())
        has += QStringLiteral(" and the characters \"%1\"").arg(Others);
    return has;
}

// ---- TConnectionCheck ---------------------------------------------------------

TConnectionCheck::TConnectionCheck(const platform::THttpSettings& settings) { MakeProbe(settings); }

void TConnectionCheck::MakeProbe(const platform::THttpSettings& settings)
{
    FProbe = std::make_unique<platform::THttpTransfer>(settings);
    FProbe->OnDone = [this] { Done(); };
}

void TConnectionCheck::SetSettings(const platform::THttpSettings& settings)
{
    // While a probe runs, the new settings are dropped rather than kept, so later checks still use
    // the old probe's settings.
    if (!FProbe->Running())
        MakeProbe(settings);
}

TConnectionCheck::~TConnectionCheck() = default;

bool TConnectionCheck::Running() const { return FProbe->Running(); }

bool TConnectionCheck::Start()
{
    if (FProbe->Running())
        return false;
    FTriedV6 = false;
    FCancelled = false;
    return FProbe->Probe(platform::TIpFamily::V4);
}

void TConnectionCheck::Cancel()
{
    if (!FProbe->Running())
        return;
    // Set before cancelling so that Done, when the cancelled probe ends, returns without calling
    // OnDone.
    FCancelled = true;
    FProbe->Cancel();
}

void TConnectionCheck::Done()
{
    if (FCancelled)
        return;
    const bool ok = FProbe->Result().Ok();
    // If IPv4 succeeds, FIPv6Only becomes false; if it fails, an IPv6 probe ends back here. If
    // IPv6 succeeds, FIPv6Only becomes true. If IPv6 fails or cannot start, OnDone(false) follows
    // and FIPv6Only is unchanged.
    if (!FTriedV6) {
        if (ok) {
            FIPv6Only = false;
        } else {
            FTriedV6 = true;
            if (FProbe->Probe(platform::TIpFamily::V6))
                return;
        }
    } else if (ok) {
        FIPv6Only = true;
    }
    // A copy: the handler may destroy the check.
    if (auto handler = OnDone)
        handler(ok);
}

// ---- TDownloadManager ---------------------------------------------------------

TDownloadManager::TDownloadManager(const platform::THttpSettings& settings, TComponent* owner)
    : TControl(owner)
    , FSettings(settings)
    , FWaitTimer(std::make_unique<TTimer>())
    , FRetryTimer(std::make_unique<TTimer>())
    , FCheck(std::make_unique<TConnectionCheck>(settings))
{
    SetHitTest(false);
    FProgress = new TShellProgressBar(this);
    FProgress->SetParent(this);
    SetSize(232, 20);
    FWaitTimer->SetEnabled(false);
    FWaitTimer->SetInterval(FinishDelay);
    // The timer stops itself first, so a complete file is reported once, FinishDelay ms after the
    // transfer's end.
    FWaitTimer->OnTimer = [this](TObject*) {
        FWaitTimer->SetEnabled(false);
        if (OnDownloadFinish)
            OnDownloadFinish(this);
    };
    FRetryTimer->SetEnabled(false);
    FRetryTimer->SetInterval(RetryTick);
    FRetryTimer->OnTimer = [this](TObject*) { RetryTimer(); };
    FCheck->OnDone = [this](bool connected) {
        if (FStopByUser) {
            // Stopped while the connection was checked: nothing to report.
            FDownloading = false;
            return;
        }
        if (!connected) {
            FDownloading = false;
            if (OnDownloadError)
                OnDownloadError(this, ErrorNoConnection);
            return;
        }
        BeginTransfer();
    };
    // FTransfer is still null here, so this builds the first transfer instead of being skipped as
    // running.
    SetHttpSettings(settings);
    Resize();
}

TDownloadManager::~TDownloadManager()
{
    FStopByUser = true;
    FRetryTimer->SetEnabled(false);
    FWaitTimer->SetEnabled(false);
    // The transfer's end removes its partial file; one left by an attempt that
    // waits for its retry goes here.
    FTransfer->OnDone = nullptr;
    FTransfer.reset();
    // FDownloading is still true for a download under way, including one whose retry timer is
    // waiting.
    if (FDownloading && !FTempFile.isEmpty() && QFile::exists(FTempFile))
        QFile::remove(FTempFile);
}

bool TDownloadManager::Transferring() const { return FTransfer->Running(); }
bool TDownloadManager::RetryPending() const { return FRetryTimer->Enabled(); }
bool TDownloadManager::Active() const { return FDownloading || FTransfer->Running() || FWaitTimer->Enabled(); }

void TDownloadManager::Resize()
{
    TControl::Resize();
    if (!FProgress)
        return; // still being built
    // A 4-pixel bar, centred vertically with 4-pixel margins: at 232 by 20 it sits at (4, 8) and
    // is 224 wide.
    FProgress->SetBounds(4, (Height() - 4) / 2, std::max(0.0f, Width() - 8), 4);
}

void TDownloadManager::SetHttpSettings(const platform::THttpSettings& settings)
{
    if (FTransfer && FTransfer->Running())
        return;
    FSettings = settings;
    FCheck->SetSettings(settings);
    FTransfer = std::make_unique<platform::THttpTransfer>(settings);
    FTransfer->OnProgress = [this](int64_t received, int64_t length) { TransferProgress(received, length); };
    FTransfer->OnDone = [this] { ThreadDone(); };
}

void TDownloadManager::DownloadFile(const QString& url, const QString& target, const QByteArray& sha256)
{
    FUrlFile = url;
    FFilename = target;
    FSha256 = sha256;
    FRetryCount = 0;
    FRetryTimer->SetEnabled(false);
    StartAttempt();
}

void TDownloadManager::StopDownload()
{
    FStopByUser = true;
    FBeginWhenDone = false;
    FRetryTimer->SetEnabled(false);
    if (FWaitTimer->Enabled()) {
        // Complete, but stopped before it was reported: nobody takes the file.
        FWaitTimer->SetEnabled(false);
        if (!QFile::remove(FFilename))
            qCWarning(lcApp) << "download: cannot delete" << FFilename;
    }
    // The guard keeps a second stop, after a new DownloadFile changed FTempFile, from replacing
    // the stopped transfer's file name.
    if (FTransfer->Running() && !FTransferStopped) {
        // Its end comes later, from its worker; it reports nothing.
        FTransferStopped = true;
        FStoppedTemp = FTempFile;
        FTransfer->Cancel();
    }
    // This also covers a stop during a connection check or a pending retry, where no transfer end
    // clears the flag.
    FDownloading = false;
}

void TDownloadManager::StartAttempt()
{
    FStopByUser = false;
    FDownloading = true;
    // The extension is changed to ".download", so the same target always resumes from the same
    // partial file.
    FTempFile = platform::ChangeFileExt(FFilename, QStringLiteral(".download"));
    if (!FCheck->Start()) {
        // A check is under way already: its answer starts the transfer.
        return;
    }
}

void TDownloadManager::BeginTransfer()
{
    if (FStopByUser) {
        FDownloading = false;
        return;
    }
    if (FTransfer->Running()) {
        // A stopped transfer has not ended yet: this one follows its end (its
        // worker may still remove the partial file both use).
        FBeginWhenDone = true;
        return;
    }
    FSizeShown = false;
    FProgress->SetValue(0);
    // The target's folder (a volume's, not made yet) holds the partial file.
    const QString folder = QFileInfo(FFilename).absolutePath();
    if (!QDir().mkpath(folder))
        qCWarning(lcApp) << "download: cannot create" << folder;
    platform::THttpFileOptions options;
    options.PartialPath = FTempFile;
    options.AskLengthFirst = true;
    options.RequireLength = true;
    options.ChunkBytes = ChunkBytes;
    options.OverlapBytes = OverlapBytes;
    options.Retries = RequestRetries;
    options.MaxBytes = MaxFileBytes;
    options.Sha256 = FSha256;
    if (!FTransfer->GetToFile(FUrlFile, FFilename, options)) {
        qCWarning(lcApp) << "download: cannot start" << platform::UrlForLog(FUrlFile) << ":"
                         << FTransfer->Result().Message;
        // An address that is no http or https one never works.
        if (FTransfer->Result().Error == platform::THttpError::BadUrl)
            Fail(ErrorFailed);
        else
            RetryOrFail();
    }
}

void TDownloadManager::ShowSize(int64_t length)
{
    FProgress->SetMax(double(length));
    FProgress->SetValue(0);
    if (InfoLabel)
        InfoLabel->SetText(u'(' + SizeText(length) + QStringLiteral(" MB)"));
    FSizeShown = true;
}

void TDownloadManager::TransferProgress(int64_t received, int64_t length)
{
    // Nothing is drawn for a stopped transfer, in the background, or while the length is unknown;
    // this also keeps the division below off zero.
    if (FStopByUser || FTransferStopped || !AppInForeground() || length <= 0)
        return;
    if (!FSizeShown)
        ShowSize(length);
    // The bar moves in steps of at least a tenth of the file.
    if (double(received - FProgress->Value()) / double(length) * 100 >= 10) {
        FProgress->SetMax(double(length));
        FProgress->SetValue(double(received));
    }
}

void TDownloadManager::ThreadDone()
{
    const platform::THttpTransferResult& result = FTransfer->Result();
    // For a cancelled transfer's end, its partial file is removed. Then either the transfer
    // BeginTransfer queued starts, or OnStopped reports that the stop has finished.
    if (FTransferStopped) {
        // The transfer removed its partial file when it was cancelled.
        FTransferStopped = false;
        QFile::remove(FStoppedTemp);
        if (FBeginWhenDone) {
            FBeginWhenDone = false;
            BeginTransfer();
        } else if (auto handler = OnStopped) {
            handler(this);
        }
        return;
    }
    if (FStopByUser) {
        FDownloading = false;
        return;
    }
    if (result.Ok()) {
        // A length of 0 still gives a maximum of 1, so the bar shows full.
        FProgress->SetMax(double(std::max<int64_t>(result.Length, 1)));
        FProgress->SetValue(FProgress->Max());
        FDownloading = false;
        FWaitTimer->SetEnabled(true);
        return;
    }
    qCInfo(lcApp) << "download of" << platform::UrlForLog(FUrlFile)
                  << "failed:" << platform::HttpErrorName(result.Error) << result.Status
                  << result.Message;
    // A file this machine cannot keep (a full disk, a folder that cannot be
    // written) is told at once: waiting does not mend it.
    if (result.Error == platform::THttpError::File) {
        Fail(ErrorLocal);
        return;
    }
    // A file the server does not have, one larger than allowed or one that is
    // not the file the course expects does not come by trying again.
    if ((result.Error == platform::THttpError::Status && result.Status >= 400 && result.Status < 500)
        || result.Error == platform::THttpError::TooLarge || result.Error == platform::THttpError::BadUrl
        || result.Error == platform::THttpError::Checksum) {
        Fail(ErrorFailed);
        return;
    }
    // Anything else, such as a dropped connection, a 5xx status or any other error, gets another
    // attempt.
    RetryOrFail();
}

void TDownloadManager::RetryOrFail()
{
    ++FRetryCount;
    // With MaxRetries 20, the 21st failed attempt of a cycle reports ErrorFailed instead of
    // waiting.
    if (FRetryCount > MaxRetries) {
        Fail(ErrorFailed);
        return;
    }
    FRetryTimer->Tag = 0;
    FRetryTimer->SetEnabled(true);
}

void TDownloadManager::RetryTimer()
{
    // The attempt starts on the RetryTicks-th tick: 10 ticks of 1000 ms, about ten seconds after
    // the failure.
    if (++FRetryTimer->Tag < RetryTicks)
        return;
    FRetryTimer->SetEnabled(false);
    StartAttempt();
}

void TDownloadManager::Fail(int32_t code)
{
    // A failure ends the cycle and drops any pending retry; the partial file is left in place.
    FRetryTimer->SetEnabled(false);
    FDownloading = false;
    if (OnDownloadError)
        OnDownloadError(this, code);
}

} // namespace mirelo
