#pragma once

// TDownloadManFrm: the screen through which a learner downloads a course
// volume that is not on the device yet. It checks the free space, the
// connection and the archive's size, offers the download, runs it
// (downloader.h) straight into the volume's folder, unpacks the archive there,
// deletes it and reports. Its visible state is one of: the waiting panel
// (a clock, while the connection is checked or the size asked; cancel), the
// no-connection picture (cancel, retry), the start panel (the size offered;
// download, abort), the downloading panel (progress and size, also while the
// archive is unpacked; cancel) and the error panel (message; cancel, retry).
// Every state shows a button that leaves the form, and it leaves at once: the
// step that runs (a check, a query that a server leaves unanswered, the
// transfer, the unpacking) is given up, and nothing of it reaches the form
// afterwards. On both error panels cancel stands left of retry.
//
// What keeps the volume from coming that no retry mends is told in the
// window's message box, in the words a volume press uses, and the form
// closes: a fault of this machine (a file where the volume's folder belongs, a
// folder that cannot be written, a disk that fills, too many files), met
// before anything is asked, while the archive comes or while it is unpacked;
// an archive that does not give its volume (deleted, to be downloaded
// again). What the form can tell before anything is downloaded stays on its
// error panel, whose retry tells it again: a checksum setting of the volume
// that is no SHA-256 (what is wrong with it), an archive the server says is
// larger than a download takes. A complete archive left in the volume's
// folder (its unpack stopped by the end of the program, or by this machine's
// fault) is unpacked by the next press without a download.
//
// Another copy of the program on the same course folder may be getting the
// same volume: the form holds the volume's lock (TryLockVolume) from the
// start of its transfer (or of the unpack of an archive left) to the end of
// its unpack, and lets it go once nothing of it touches the volume's files
// (a stopped transfer's end, a given-up unpack's end). A press while another
// copy holds it shows the waiting panel's clock with what it waits for and a
// cancel, and looks again every OtherCopyPoll ms: once the other copy is
// done, the volume it got opens, or what it left (a partial file, an archive)
// is taken over, the transfer resuming at once when this learner had asked
// for it. The offer, the errors and the no-connection picture hold no lock.
//
// The archive's name follows from the volume number ("English3.zip" for
// volume 3) and its address on the content service from the base address
// ("<base>English03/English3.zip"); the name a scene passes is only checked
// against it, so no text of a scene reaches a path or an address.
//
// User-interface thread only.

#include "platform/control.h"
#include "platform/file_handle.h"
#include "platform/http.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TConnectionCheck;
class TControl;
class TDexButton;
class TDownloadManager;
class TMainDataObj;
class TMainFrm;
class TRectangle;
class TShellLabel;
class TTimer;
class TVolumeArchiveJob;
namespace platform {
class THttpTransfer;
}

class TDownloadManFrm : public TControl {
public:
    // Free space needed before anything else is asked, in bytes; beyond it
    // the archive's own size must fit too.
    static constexpr int64_t MinFreeBytes = int64_t(20) << 20;
    static constexpr TAlphaColor BackColor = 0xFF253B26u;
    // The card the panels stand on, centred in the form.
    static constexpr float CardWidth = 388, CardHeight = 336;
    // Where the waiting panel's clock stands on the card (its picture
    // artwork::WaitingPicture at its own size).
    static constexpr float ClockLeft = 100, ClockTop = 14;
    // Faces of the buttons ($00BBGGRR): green goes on, red stops.
    static constexpr TColor GoFace = 0x2E9A3C;
    static constexpr TColor StopFace = 0x2A2AC8;
    // The error text's type, and the smallest a long text is set in.
    static constexpr float ErrorFontSize = 18, MinErrorFontSize = 14;
    // How often a form that waits for another copy of the program looks at
    // the volume's lock again, in ms.
    static constexpr uint32_t OtherCopyPoll = 500;
    // The colour of what the waiting panel says it waits for when that is
    // another copy of the program (the size's colour; the connection check
    // says it in white).
    static constexpr TAlphaColor OtherCopyColor = 0xFFFBF964u;

    // What the form shows. OtherCopy: the waiting panel while another copy of
    // the program gets the volume.
    enum class TState { Waiting, NoInternet, Offer, Downloading, Error, OtherCopy };

    // host: the window whose message box reports a full disk.
    TDownloadManFrm(TMainDataObj& data, TMainFrm& host, const QString& baseUrl,
        const platform::THttpSettings& settings = platform::DefaultHttpSettings());
    ~TDownloadManFrm() override;

    // Starts over for volume grade (1 to 5) with the archive name a scene
    // gave: free space, connection, size, then the offer.
    void StartDownload(int32_t AGrade, const QString& AFile);
    // The SHA-256 each volume's archive must have, by volume, as the
    // settings write it (64 hexadecimal digits, ParseSha256Text); an archive
    // that does not have it is refused before it is unpacked. Volumes
    // without an entry are not checked; one whose entry is no SHA-256 does
    // not download, and the form says what is wrong with the setting before
    // anything is asked of the server.
    void SetArchiveChecksums(const QHash<int32_t, QByteArray>& checksums) { FChecksums = checksums; }
    // The setting that gives volume n's SHA-256: "content/sha256/<n>".
    static QString ChecksumSettingKey(int32_t n);

    // Settings of the next checks, queries and transfers (ignored by those
    // that run).
    void SetHttpSettings(const platform::THttpSettings& settings);

    std::function<void(TObject* Sender)> OnClosed;
    std::function<void(TObject* Sender)> OnFinished;

    // The archive's name ("English3.zip") and the volume being downloaded.
    const QString& FileToDownload() const { return FFileToDownload; }
    int32_t Grade() const { return FGrade; }
    // The archive's address on the content service.
    QString ArchiveURL() const;
    // The archive's full path in the volume's folder (empty for an unknown
    // volume).
    QString ArchivePath() const;

    // The archive name for a volume: "English<n>.zip".
    static QString ArchiveName(int32_t n);

    TState State() const { return FState; }

    // Panels and buttons (for the tests).
    TControl& ltDownload() const { return *FDownload; }
    TControl& ltWaiting() const { return *FWaiting; }
    TControl& ltDownloading() const { return *FDownloading; }
    TControl& ltError() const { return *FError; }
    TControl& ltStart() const { return *FStart; }
    TControl& imgNoInternet() const { return *FNoInternet; }
    TShellLabel& lbSize() const { return *FSize; }
    TShellLabel& lbPreSize() const { return *FPreSize; }
    TShellLabel& lbErrorMsg() const { return *FErrorMsg; }
    TShellLabel& lbWaiting() const { return *FWaitText; }
    TShellLabel& lbDownloading() const { return *FDownloadingText; }
    TDownloadManager& Downloader() const { return *FDownloader; }
    TDexButton& cmdWaitCancel() const { return *FCmdWaitCancel; }
    TDexButton& cmdDownload() const { return *FCmdDownload; }
    TDexButton& cmdAbort() const { return *FCmdAbort; }
    TDexButton& cmdDowloadCancel() const { return *FCmdDownloadCancel; }
    TDexButton& cmdErrorCancel() const { return *FCmdErrorCancel; }
    TDexButton& cmdErrorRetry() const { return *FCmdErrorRetry; }
    TDexButton& cmdRetry() const { return *FCmdRetry; }
    TDexButton& cmdCancel() const { return *FCmdCancel; }
    // A step of the download asked last runs on a worker (connection check,
    // size query, unpacking).
    bool Busy() const;
    // The form holds the volume's lock.
    bool HoldsVolume() const { return FVolumeLock.Held(); }

protected:
    void Resize() override;

private:
    void BuildPanels();
    void PrepareDownload();
    // Checks the connection (for the offer, or for the transfer once
    // confirmed), showing the waiting panel meanwhile.
    void CheckConnection(bool confirmed);
    void Connected(bool connected);
    void SizeKnown();
    void BeginTransfer();
    // Takes the volume's lock for work on its files (transfer: the learner
    // asked for the transfer). False while another copy of the program holds
    // it: the form then waits for it (OtherCopy). Without such locks on the
    // volume's file system the form goes on (as the only copy).
    bool TakeVolume(bool transfer);
    // Takes the volume's lock without waiting: false while another copy
    // holds it (true, logged once, on a file system without such locks).
    bool TryVolume();
    void LookForOtherCopy();
    // With the volume's lock (or none to be had): the volume another copy got
    // meanwhile opens, an archive left is unpacked, the transfer asked for
    // begins, or the offer is prepared.
    void GoOn();
    void StartTransfer();
    // Lets the volume's lock go once nothing of the form touches its files.
    void LetVolumeGo();
    // The downloading panel's words while the unpack waits for another copy
    // of the program that installs or unpacks (waiting), or as they are.
    void ShowUnpackWaiting(bool waiting);
    void DownloadFinish();
    // Unpacks the archive in the volume's folder (which must have the
    // SHA-256 sha256, when given).
    void StartUnpack(const QByteArray& sha256);
    // The SHA-256 the volume's archive must have (empty: not checked).
    QByteArray ArchiveSha256() const;
    // A checksum setting of the volume that is no SHA-256 is told on the
    // error panel (no download could pass it): true then.
    bool TellChecksumSetting();
    // Lays the error text out above its buttons: a long one takes the card's
    // room above them, in a smaller type when it needs to.
    void FitErrorText();
    void UnpackDone();
    void DownloadError(int32_t code);
    // Tells in the window's box what keeps the volume from coming (a fault of
    // this machine, or an archive that cannot give it), and closes.
    void TellFault(const QString& message);
    void ShowState(TState state);
    void ShowError(const QString& message);
    // Gives up whatever step runs, then raises OnClosed: every cancel button.
    void Leave();
    // Gives up the steps that run: checks and queries are cancelled and kept
    // until their workers end, without a word to the form; the transfer is
    // stopped; a running unpack is cancelled and its end only cleans up.
    void LeaveSteps();
    void MakeCheck();
    void MakeSizeQuery();
    void Close();
    // Free bytes on the volume folder's file system, -1 when unknown.
    int64_t FreeBytes() const;

    TMainDataObj& FData;
    TMainFrm& FHost;
    QString FBaseUrl;
    platform::THttpSettings FSettings;
    QHash<int32_t, QByteArray> FChecksums;
    int32_t FGrade = 0;
    QString FFileToDownload;
    bool FConfirmed = false; // the connection check is for the transfer, not the offer
    bool FTransferAsked = false; // the learner asked for the transfer (go on to it after a wait)
    bool FOtherWaited = false; // the form waited for another copy of the program
    bool FAvailableAtPress = false; // the volume was there when the download was asked for
    bool FNoLockTold = false; // the volume's file system has no locks: logged once
    TState FState = TState::Waiting;
    // Transfers begun; the count when the running unpack's transfer began.
    uint64_t FTransfers = 0;
    uint64_t FUnpackTransfer = 0;
    QString FUnpackArchive;
    // The running unpack was given up; a complete archive waits for its end.
    bool FUnpackLeft = false;
    bool FFinishWaiting = false;

    TRectangle* FBack = nullptr;
    TControl* FDownload = nullptr;
    TControl* FWaiting = nullptr;
    TControl* FDownloading = nullptr;
    TControl* FError = nullptr;
    TControl* FStart = nullptr;
    TControl* FNoInternet = nullptr;
    TShellLabel* FSize = nullptr;
    TShellLabel* FPreSize = nullptr;
    TShellLabel* FErrorMsg = nullptr;
    TShellLabel* FWaitText = nullptr;
    TShellLabel* FDownloadingText = nullptr;
    TDownloadManager* FDownloader = nullptr;
    TDexButton* FCmdWaitCancel = nullptr;
    TDexButton* FCmdDownload = nullptr;
    TDexButton* FCmdAbort = nullptr;
    TDexButton* FCmdDownloadCancel = nullptr;
    TDexButton* FCmdErrorCancel = nullptr;
    TDexButton* FCmdErrorRetry = nullptr;
    TDexButton* FCmdRetry = nullptr;
    TDexButton* FCmdCancel = nullptr;

    std::unique_ptr<TTimer> FOtherPoll;
    std::unique_ptr<TConnectionCheck> FCheck;
    std::unique_ptr<platform::THttpTransfer> FSizeQuery;
    // Before the unpack, so that it goes after it (and after the downloader,
    // which the destructor frees first).
    platform::TFolderLock FVolumeLock;
    std::unique_ptr<TVolumeArchiveJob> FUnpack;
    // Checks and queries given up while they ran, until their workers end.
    std::vector<std::unique_ptr<TConnectionCheck>> FLeftChecks;
    std::vector<std::unique_ptr<platform::THttpTransfer>> FLeftQueries;
};

} // namespace mirelo
