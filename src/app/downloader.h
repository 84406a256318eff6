#pragma once

// The resumable volume downloader: the connectivity check, the content
// service's addresses, the size text, and TDownloadManager, the small frame
// that owns one download: a progress bar, a ".download" file beside the target
// that a later attempt resumes from, up to MaxRetries further attempts
// RetryTicks seconds apart when the network or the server fails, and the
// target file put in place once complete. A fault of this machine (the
// partial file cannot be made or written: a full disk, no inodes left, a
// folder that cannot be written or made) ends the download at once, since
// waiting does not mend it.
//
// Each attempt is one transfer of platform/http_transfer.h on a worker thread:
// ranges of ChunkBytes + 1 bytes, each after the first starting OverlapBytes
// before the end of what is held (those bytes must come back unchanged), up to
// RequestRetries dropped requests resumed within the attempt; a server that
// ignores ranges, or a partial file longer than the remote one, starts the
// file over instead of corrupting it. Progress reaches the frame through
// user-interface messages; it shows on the screen only while the application
// is in the foreground.
//
// User-interface thread only.

#include "platform/control.h"
#include "platform/http.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TShellLabel;
class TShellProgressBar;
class TTimer;
namespace platform {
class THttpTransfer;
}

// True while the application is active (the main window keeps it); download
// progress reaches the screen only while it is set, the transfer goes on
// either way.
bool AppInForeground();
void SetAppInForeground(bool value);

// The size text of a byte count: bytes / 1048576 with two decimals, ","
// before the decimals and "." between thousands ("3,50" for 3670016 bytes).
QString SizeText(int64_t bytes);

// The content service's base address (settings) followed by a relative
// address; empty when no base address is set.
QString MakeContentURL(const QString& baseUrl, const QString& relative);

// A SHA-256 as a setting writes it: 64 hexadecimal digits, in either case,
// blanks around them ignored.
struct TSha256Text {
    // The 32 bytes, when the text is one.
    QByteArray Digest;
    // Hexadecimal digits in the text.
    int32_t Digits = 0;
    // The text's other characters, each once, in the order they first come.
    QString Others;
    bool Ok() const { return Digest.size() == 32; }
    // What the text holds, for a log line: "63 hex digits and the
    // characters " "".
    QString Contents() const;
};
TSha256Text ParseSha256Text(const QString& text);

// Checks the connection: a TCP connection to the settings' probe host over
// IPv4, else over IPv6; OnDone(connected) follows on the user-interface
// thread. IPv6Only tells whether the last check got through over IPv6 alone.
class TConnectionCheck {
public:
    explicit TConnectionCheck(const platform::THttpSettings& settings);
    ~TConnectionCheck();

    // False (and no OnDone) while a check runs, or when no worker can be had.
    bool Start();
    // Gives the running check up: its worker is told to stop, and no OnDone
    // follows. Running stays true until the worker has ended.
    void Cancel();
    // Settings for the next checks (ignored while one runs).
    void SetSettings(const platform::THttpSettings& settings);
    bool Running() const;
    bool IPv6Only() const { return FIPv6Only; }
    std::function<void(bool connected)> OnDone;

private:
    void Done();
    void MakeProbe(const platform::THttpSettings& settings);

    std::unique_ptr<platform::THttpTransfer> FProbe;
    bool FTriedV6 = false;
    bool FCancelled = false;
    bool FIPv6Only = false;
};

class TDownloadManager : public TControl {
public:
    static constexpr int32_t MaxRetries = 20;
    static constexpr uint32_t RetryTick = 1000; // ms
    static constexpr int32_t RetryTicks = 10;
    static constexpr uint32_t FinishDelay = 100; // ms from a complete file to OnDownloadFinish
    static constexpr int64_t ChunkBytes = 50000;
    static constexpr int64_t OverlapBytes = 4096;
    static constexpr int32_t RequestRetries = 5;
    // The largest file taken: the transfer's own cap (platform::kMaxHttpFile).
    // A file the server says is larger fails at once (TooLarge).
    static constexpr int64_t MaxFileBytes = int64_t(4) << 30;
    // Error codes of OnDownloadError.
    static constexpr int32_t ErrorNoConnection = 0;
    static constexpr int32_t ErrorFailed = 1;
    // The file could not be kept on this machine: not retried;
    // Transfer().Result().SystemError says why.
    static constexpr int32_t ErrorLocal = 2;

    explicit TDownloadManager(const platform::THttpSettings& settings, TComponent* owner = nullptr);
    // Stops the transfer and waits for it; the partial file of a download
    // under way (transferring, or waiting for its next attempt) goes with
    // it. One that a download that ended left (it failed for good, or was
    // stopped while it waited) stays: its owner decides, as another copy of
    // the program may be resuming it by then.
    ~TDownloadManager() override;

    // Starts a new cycle for the address and the target's full path (its
    // folder is made when missing). With a SHA-256 (32 bytes) the complete
    // file must have it before it is put in place; one that does not fails
    // at once, without further attempts.
    void DownloadFile(const QString& url, const QString& target, const QByteArray& sha256 = {});
    // Stops the running transfer (its partial file is deleted) or a pending
    // retry (the partial file stays for a later download to resume); a file
    // complete but not yet reported is deleted. Nothing is reported after it
    // but OnStopped, and a DownloadFile at once afterwards starts its
    // transfer once the stopped one's worker has ended.
    void StopDownload();
    // Settings for the next attempts (ignored while a transfer runs).
    void SetHttpSettings(const platform::THttpSettings& settings);

    // Receives "(<size> MB)" once the length is known; not owned.
    TShellLabel* InfoLabel = nullptr;
    std::function<void(TObject* Sender)> OnDownloadFinish;
    std::function<void(TObject* Sender, int32_t ErrorCode)> OnDownloadError;
    // A stopped transfer's worker has ended and its partial file is gone.
    std::function<void(TObject* Sender)> OnStopped;

    // State, for the form and the tests.
    bool Downloading() const { return FDownloading; }
    bool Transferring() const;
    // Something of the downloader may still write or delete the partial
    // file or the target: a download under way, a stopped transfer not yet
    // ended, a complete file not yet reported.
    bool Active() const;
    int32_t RetryCount() const { return FRetryCount; }
    bool RetryPending() const;
    const QString& TempFile() const { return FTempFile; }
    const QString& Filename() const { return FFilename; }
    TShellProgressBar& ProgressBar() const { return *FProgress; }
    // The last attempt's transfer result.
    const platform::THttpTransfer& Transfer() const { return *FTransfer; }

protected:
    void Resize() override;

private:
    void StartAttempt();
    void BeginTransfer();
    void TransferProgress(int64_t received, int64_t length);
    void ThreadDone();
    void RetryOrFail();
    void RetryTimer();
    void Fail(int32_t code);
    void ShowSize(int64_t length);

    platform::THttpSettings FSettings;
    TShellProgressBar* FProgress = nullptr;
    std::unique_ptr<TTimer> FWaitTimer;
    std::unique_ptr<TTimer> FRetryTimer;
    std::unique_ptr<TConnectionCheck> FCheck;
    QString FUrlFile;
    QString FFilename;
    QByteArray FSha256;
    QString FTempFile;
    int32_t FRetryCount = 0;
    bool FDownloading = false;
    bool FStopByUser = false;
    bool FSizeShown = false;
    // The running transfer was stopped (its end reports nothing); its
    // partial file, removed when it has ended.
    bool FTransferStopped = false;
    QString FStoppedTemp;
    // A transfer waits for the stopped one's end.
    bool FBeginWhenDone = false;
    // Last, so that it goes first: it cancels and joins its worker.
    std::unique_ptr<platform::THttpTransfer> FTransfer;
};

} // namespace mirelo
