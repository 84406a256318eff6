#include "app/download_form.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/downloader.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/shell_artwork.h"
#include "app/shell_controls.h"
#include "graphics/dex_button.h"
#include "platform/disk_space.h"
#include "platform/http_transfer.h"
#include "platform/paths.h"
#include "platform/shapes.h"
#include "platform/ui_timer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mirelo {

namespace {

constexpr TAlphaColor kCardColor = 0xFF1E5466u;
constexpr TAlphaColor kCardFrame = 0xFFFBF964u;
constexpr TAlphaColor kSizeColor = 0xFFFBF964u;

TControl* MakeLayout(TControl* parent, float x, float y, float w, float h, bool visible)
{
    auto* layout = new TControl();
    layout->SetParent(parent);
    layout->SetBounds(x, y, w, h);
    layout->SetHitTest(false);
    layout->SetVisible(visible);
    return layout;
}

TShellLabel* MakeLabel(TControl* parent, const QString& text, float y, float h, float size, TAlphaColor color)
{
    auto* label = new TShellLabel();
    label->SetParent(parent);
    label->SetBounds(0, y, parent->Width(), h);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlign(TTextAlign::Center);
    label->SetText(text);
    return label;
}

TRectangle* MakeCard(TControl* parent)
{
    auto* card = new TRectangle();
    card->SetParent(parent);
    card->SetBounds(0, 0, parent->Width(), parent->Height());
    card->SetFillColor(kCardColor);
    TStrokeBrush frame;
    frame.Color = kCardFrame;
    frame.Thickness = 3;
    card->SetStroke(frame);
    card->SetXRadius(24);
    card->SetYRadius(24);
    card->SetHitTest(false);
    return card;
}

} // namespace

QString TDownloadManFrm::ArchiveName(int32_t n) { return QStringLiteral("English%1.zip").arg(n); }

QString TDownloadManFrm::ChecksumSettingKey(int32_t n) { return QStringLiteral("content/sha256/%1").arg(n); }

TDownloadManFrm::TDownloadManFrm(
    TMainDataObj& data, TMainFrm& host, const QString& baseUrl, const platform::THttpSettings& settings)
    : FData(data)
    , FHost(host)
    , FBaseUrl(baseUrl)
    , FSettings(settings)
    , FOtherPoll(std::make_unique<TTimer>())
    , FUnpack(std::make_unique<TVolumeArchiveJob>())
{
    SetSize(800, 360);
    FBack = new TRectangle();
    FBack->SetParent(this);
    FBack->SetFillColor(BackColor);
    FBack->SetStroke(NoStroke());
    BuildPanels();
    FDownloader = new TDownloadManager(settings);
    FDownloader->SetParent(MakeLayout(FDownloading, 9, 62, 292, 44, true));
    FDownloader->SetBounds(0, 0, 292, 44);
    FDownloader->OnDownloadFinish = [this](TObject*) { DownloadFinish(); };
    FDownloader->OnDownloadError = [this](TObject*, int32_t code) { DownloadError(code); };
    FDownloader->OnStopped = [this](TObject*) { LetVolumeGo(); };
    FOtherPoll->SetEnabled(false);
    FOtherPoll->SetInterval(OtherCopyPoll);
    FOtherPoll->OnTimer = [this](TObject*) { LookForOtherCopy(); };
    MakeCheck();
    MakeSizeQuery();
    FUnpack->OnDone = [this] { UnpackDone(); };
    FUnpack->OnWaiting = [this](bool waiting) { ShowUnpackWaiting(waiting); };
    ShowState(TState::Waiting);
    Resize();
}

void TDownloadManFrm::MakeCheck()
{
    FCheck = std::make_unique<TConnectionCheck>(FSettings);
    FCheck->OnDone = [this](bool connected) { Connected(connected); };
}

void TDownloadManFrm::MakeSizeQuery()
{
    FSizeQuery = std::make_unique<platform::THttpTransfer>(FSettings);
    FSizeQuery->OnDone = [this] { SizeKnown(); };
}

void TDownloadManFrm::SetHttpSettings(const platform::THttpSettings& settings)
{
    FSettings = settings;
    if (!FCheck->Running())
        MakeCheck();
    if (!FSizeQuery->Running())
        MakeSizeQuery();
    FDownloader->SetHttpSettings(settings);
}

TDownloadManFrm::~TDownloadManFrm()
{
    FOtherPoll->SetEnabled(false);
    // The downloader goes first, while the volume's lock is held: its
    // transfer is stopped and its worker joined, and the partial file of a
    // download under way goes with it. One a download that ended left goes
    // too, unless another copy of the program holds the lock now (and may be
    // resuming it).
    const QString archive = ArchivePath();
    delete FDownloader;
    FDownloader = nullptr;
    if (archive.isEmpty())
        return;
    const QString partial = platform::ChangeFileExt(archive, QStringLiteral(".download"));
    if (QFileInfo::exists(partial)
        && TryLockVolume(FData, FGrade, FVolumeLock) != platform::TFolderLock::TTry::Busy
        && !QFile::remove(partial))
        qCWarning(lcApp) << "download: cannot delete" << partial;
}

void TDownloadManFrm::BuildPanels()
{
    FDownload = MakeLayout(FBack, 0, 0, CardWidth, CardHeight, true);
    MakeCard(FDownload);

    // Waiting for the connection check or the server: a clock, and a way out
    // at the place of the downloading panel's.
    FWaiting = MakeLayout(FDownload, 0, 0, CardWidth, CardHeight, true);
    auto* clock = new TRectangle();
    clock->SetParent(FWaiting);
    clock->SetFillBitmap(artwork::WaitingPicture());
    clock->SetStroke(NoStroke());
    clock->SetHitTest(false);
    clock->SetBounds(ClockLeft, ClockTop, float(artwork::WaitingWidth), float(artwork::WaitingHeight));
    FWaitText = MakeLabel(FWaiting, strings::ConnectingCaption(), 162, 72, 22, 0xFFFFFFFFu);
    FWaitText->SetBounds(20, 162, CardWidth - 40, 72);
    FWaitText->SetWordWrap(true);
    FCmdWaitCancel = MakeShellButton(FWaiting, strings::CancelCaption(), 133, 241, 125.5f, 55, StopFace);
    FCmdWaitCancel->OnClick = [this](TObject*) { Leave(); };

    FDownloading = MakeLayout(FDownload, 41, 128, 308, 174, false);
    FDownloadingText = MakeLabel(FDownloading, strings::DownloadingCaption(), 0, 30, 22, 0xFFFFFFFFu);
    FDownloadingText->SetWordWrap(true);
    FSize = MakeLabel(FDownloading, QString(), 32, 26, 18, kSizeColor);
    FCmdDownloadCancel = MakeShellButton(FDownloading, strings::CancelCaption(), 92, 113, 125.5f, 55, StopFace);
    FCmdDownloadCancel->OnClick = [this](TObject*) { Leave(); };

    // Cancel left of retry, 14 apart, on both error panels.
    FError = MakeLayout(FDownload, 41, 142, 304, 155, false);
    FErrorMsg = MakeLabel(FError, strings::ResourceString(strings::DownloadError), 0, 64, ErrorFontSize, 0xFFFFFFFFu);
    FErrorMsg->SetWordWrap(true);
    FCmdErrorCancel = MakeShellButton(FError, strings::CancelCaption(), 24, 70, 122, 56, StopFace);
    FCmdErrorCancel->OnClick = [this](TObject*) { Leave(); };
    FCmdErrorRetry = MakeShellButton(FError, strings::RetryCaption(), 160, 71, 126, 55, GoFace);
    FCmdErrorRetry->OnClick = [this](TObject*) { PrepareDownload(); };

    FStart = MakeLayout(FDownload, 41, 133, 307, 165, false);
    auto* offer = MakeLabel(FStart, strings::DownloadOfferCaption(), 0, 62, 22, 0xFFFFFFFFu);
    offer->SetWordWrap(true);
    FPreSize = MakeLabel(FStart, QString(), 64, 30, 18, kSizeColor);
    FCmdDownload = MakeShellButton(FStart, strings::DownloadCaption(), 32, 104, 116.5f, 56.5f, GoFace);
    FCmdDownload->OnClick = [this](TObject*) { BeginTransfer(); };
    FCmdAbort = MakeShellButton(FStart, strings::CancelCaption(), 164, 105, 125.5f, 55, StopFace);
    FCmdAbort->OnClick = [this](TObject*) { Leave(); };

    FNoInternet = MakeLayout(FBack, 0, 0, 445, 377, false);
    MakeCard(FNoInternet);
    auto* noNet = MakeLabel(FNoInternet, strings::NoInternetCaption(), 120, 80, 24, 0xFFFFFFFFu);
    noNet->SetWordWrap(true);
    FCmdCancel = MakeShellButton(FNoInternet, strings::CancelCaption(), 90, 247, 126, 55, StopFace);
    FCmdCancel->OnClick = [this](TObject*) { Leave(); };
    FCmdRetry = MakeShellButton(FNoInternet, strings::RetryCaption(), 230, 245, 122, 56, GoFace);
    FCmdRetry->OnClick = [this](TObject*) { PrepareDownload(); };
}

void TDownloadManFrm::Resize()
{
    TControl::Resize();
    if (!FBack)
        return;
    FBack->SetBounds(0, 0, Width(), Height());
    FDownload->SetPosition({ (Width() - FDownload->Width()) / 2, (Height() - FDownload->Height()) / 2 });
    FNoInternet->SetPosition({ (Width() - FNoInternet->Width()) / 2, (Height() - FNoInternet->Height()) / 2 });
}

void TDownloadManFrm::ShowState(TState state)
{
    FState = state;
    FDownload->SetVisible(state != TState::NoInternet);
    FNoInternet->SetVisible(state == TState::NoInternet);
    FWaiting->SetVisible(state == TState::Waiting || state == TState::OtherCopy);
    if (state == TState::OtherCopy) {
        FWaitText->SetText(strings::OtherCopyCaption(FGrade));
        FWaitText->SetFontSize(18);
        FWaitText->SetColor(OtherCopyColor);
    } else {
        FWaitText->SetText(strings::ConnectingCaption());
        FWaitText->SetFontSize(22);
        FWaitText->SetColor(0xFFFFFFFFu);
    }
    FStart->SetVisible(state == TState::Offer);
    FDownloading->SetVisible(state == TState::Downloading);
    ShowUnpackWaiting(false);
    FError->SetVisible(state == TState::Error);
    // Only a transfer or an unpack holds the volume.
    if (state != TState::Downloading)
        LetVolumeGo();
}

void TDownloadManFrm::ShowUnpackWaiting(bool waiting)
{
    // Two lines of the smaller type, reaching up into the card's empty top.
    if (waiting) {
        FDownloadingText->SetText(strings::OtherCopyUnpackingCaption());
        FDownloadingText->SetFontSize(18);
        FDownloadingText->SetBounds(0, -40, FDownloading->Width(), 70);
    } else {
        FDownloadingText->SetText(strings::DownloadingCaption());
        FDownloadingText->SetFontSize(22);
        FDownloadingText->SetBounds(0, 0, FDownloading->Width(), 30);
    }
}

bool TDownloadManFrm::Busy() const
{
    return FCheck->Running() || FSizeQuery->Running() || (FUnpack->Running() && !FUnpackLeft);
}

QString TDownloadManFrm::ArchiveURL() const
{
    return MakeContentURL(FBaseUrl, QStringLiteral("English0%1/").arg(FGrade) + FFileToDownload);
}

QString TDownloadManFrm::ArchivePath() const
{
    const TPathAlias* alias = FData.PathEnglish(FGrade);
    return alias ? alias->GetFullPath(FFileToDownload) : QString();
}

int64_t TDownloadManFrm::FreeBytes() const
{
    const TPathAlias* alias = FData.PathEnglish(FGrade);
    return platform::GetDiskFreeBytes(alias ? alias->Folder() : FData.DataAlias().Folder());
}

void TDownloadManFrm::StartDownload(int32_t AGrade, const QString& AFile)
{
    // Whatever an earlier download left running is given up.
    LeaveSteps();
    FGrade = AGrade;
    FConfirmed = false;
    FTransferAsked = false;
    FOtherWaited = false;
    FAvailableAtPress = FData.IsEnglishAvailable(AGrade);
    // The name follows from the volume; a scene's text only names it.
    FFileToDownload = ArchiveName(AGrade);
    const QString asked = platform::ChangeFileExt(AFile, QStringLiteral(".zip"));
    if (asked.compare(FFileToDownload, Qt::CaseInsensitive) != 0)
        qCWarning(lcApp) << "download: volume" << AGrade << "is" << FFileToDownload << "; the name" << AFile
                         << "is not used";
    const TPathAlias* alias = FData.PathEnglish(FGrade);
    if (!alias) {
        Close();
        return;
    }
    // A checksum setting that no archive can have is told before anything
    // is touched (an archive left here is kept for the mended setting).
    if (TellChecksumSetting())
        return;
    // A volume folder that cannot take the download (a file in its place, a
    // folder that cannot be written, a link to a disk not connected) is told
    // at once: no download can mend it.
    if (const TCourseInstallResult place = PrepareVolumeFolder(alias->Folder()); !place.Ok) {
        qCWarning(lcApp).noquote() << "download: volume" << FGrade << ":" << InstallFaultText(place.Fault) << ":"
                                   << place.Where;
        TellFault(VolumeFaultMessage(FGrade, place));
        return;
    }
    // Another copy of the program getting this volume is waited for.
    if (!TakeVolume(false))
        return;
    GoOn();
}

bool TDownloadManFrm::TakeVolume(bool transfer)
{
    FTransferAsked = transfer;
    if (TryVolume())
        return true;
    qCInfo(lcApp) << "download: another copy of the program is getting volume" << FGrade << "; waiting for it";
    ShowState(TState::OtherCopy);
    FOtherPoll->SetEnabled(true);
    return false;
}

bool TDownloadManFrm::TryVolume()
{
    switch (TryLockVolume(FData, FGrade, FVolumeLock)) {
    case platform::TFolderLock::TTry::Held:
        return true;
    case platform::TFolderLock::TTry::Failed:
        if (!FNoLockTold) {
            FNoLockTold = true;
            qCWarning(lcApp).noquote() << "download: volume" << FGrade << "cannot be locked ("
                                       << platform::SystemErrorText(errno)
                                       << "): going on as if no other copy of the program used the course";
        }
        return true;
    case platform::TFolderLock::TTry::Busy:
        break;
    }
    return false;
}

void TDownloadManFrm::LookForOtherCopy()
{
    if (!TryVolume())
        return;
    FOtherPoll->SetEnabled(false);
    FOtherWaited = true;
    qCInfo(lcApp) << "download: the other copy of the program is done with volume" << FGrade;
    GoOn();
}

void TDownloadManFrm::GoOn()
{
    // Another copy got the volume (while this one waited for it, or since
    // it offered the download): it opens, as a download of this one's would.
    if ((FOtherWaited || (FTransferAsked && !FAvailableAtPress)) && FData.IsEnglishAvailable(FGrade)) {
        qCInfo(lcApp) << "download: volume" << FGrade << "came through another copy of the program";
        LetVolumeGo();
        if (OnFinished)
            OnFinished(this);
        return;
    }
    // A complete archive an earlier download left (the program was ended as
    // it unpacked) is unpacked now, checked as a fresh one, with nothing
    // asked of the server; one still being given up goes when it ends.
    if (!FUnpack->Running() && QFileInfo(ArchivePath()).isFile()) {
        qCInfo(lcApp) << "download: volume" << FGrade << "unpacks the archive an earlier download left";
        ShowState(TState::Downloading);
        FSize->SetText(QString());
        StartUnpack(ArchiveSha256());
        return;
    }
    // Asked for: the partial file (another copy's that gave up or was
    // killed, or an earlier attempt's) is resumed.
    if (FTransferAsked) {
        StartTransfer();
        return;
    }
    // Free space that cannot be told is left to the writes, which tell.
    const int64_t free = FreeBytes();
    if (free >= 0 && free < MinFreeBytes) {
        FHost.iShowMessage(strings::ResourceString(strings::NoSpace));
        FDownload->SetVisible(false);
        Close();
        return;
    }
    PrepareDownload();
}

void TDownloadManFrm::PrepareDownload()
{
    if (TellChecksumSetting())
        return;
    CheckConnection(false);
}

QByteArray TDownloadManFrm::ArchiveSha256() const
{
    const auto it = FChecksums.constFind(FGrade);
    return it == FChecksums.constEnd() ? QByteArray() : ParseSha256Text(QString::fromUtf8(*it)).Digest;
}

bool TDownloadManFrm::TellChecksumSetting()
{
    const auto it = FChecksums.constFind(FGrade);
    if (it == FChecksums.constEnd())
        return false;
    const TSha256Text sha = ParseSha256Text(QString::fromUtf8(*it));
    if (sha.Ok())
        return false;
    LeaveSteps();
    qCWarning(lcApp).noquote() << "download: volume" << FGrade << "does not download:" << ChecksumSettingKey(FGrade)
                               << "is no SHA-256 (64 hex digits), it has" << sha.Contents();
    ShowError(strings::ChecksumSettingWrong(FGrade, ChecksumSettingKey(FGrade), sha.Digits, sha.Others));
    return true;
}

void TDownloadManFrm::BeginTransfer() { CheckConnection(true); }

void TDownloadManFrm::CheckConnection(bool confirmed)
{
    LeaveSteps();
    FConfirmed = confirmed;
    // Until the check and the server have answered, the form waits, visibly.
    ShowState(TState::Waiting);
    if (!FCheck->Start()) {
        qCWarning(lcApp) << "download: the connection check cannot start";
        ShowError(strings::ResourceString(strings::DownloadError));
    }
}

void TDownloadManFrm::Connected(bool connected)
{
    if (!connected) {
        ShowState(TState::NoInternet);
        return;
    }
    if (!FConfirmed) {
        // The offer: ask the archive's size (the form still waits).
        if (!FSizeQuery->QueryLength(ArchiveURL()))
            SizeKnown();
        return;
    }
    if (!TakeVolume(true))
        return;
    GoOn();
}

void TDownloadManFrm::StartTransfer()
{
    ShowState(TState::Downloading);
    FSize->SetText(QString());
    FDownloader->InfoLabel = FSize;
    ++FTransfers;
    FDownloader->DownloadFile(ArchiveURL(), ArchivePath(), ArchiveSha256());
}

void TDownloadManFrm::SizeKnown()
{
    const platform::THttpTransferResult& result = FSizeQuery->Result();
    const int64_t size = result.Ok() ? result.Length : -1;
    if (!result.Ok())
        qCInfo(lcApp) << "download: size of" << platform::UrlForLog(ArchiveURL())
                      << "unknown:" << platform::HttpErrorName(result.Error)
                      << result.Message;
    if (size <= 0) {
        ShowError(strings::ResourceString(strings::ServerError));
        return;
    }
    // Larger than a download takes: no disk space mends it, nor a retry of
    // the transfer.
    if (size > TDownloadManager::MaxFileBytes) {
        qCWarning(lcApp) << "download: the server gives volume" << FGrade << "an archive of" << size
                         << "bytes, more than the" << TDownloadManager::MaxFileBytes << "a download takes";
        ShowError(strings::ArchiveTooLarge(FGrade, TDownloadManager::MaxFileBytes));
        return;
    }
    // The archive must fit beside the space kept free (its files are checked
    // against the free space again when it is unpacked).
    const int64_t free = FreeBytes();
    if (free >= 0 && free < size + MinFreeBytes) {
        FHost.iShowMessage(strings::ResourceString(strings::NoSpace));
        FDownload->SetVisible(false);
        Close();
        return;
    }
    FPreSize->SetText(strings::SizePrefix() + SizeText(size) + QStringLiteral(" MB"));
    ShowState(TState::Offer);
}

void TDownloadManFrm::DownloadFinish()
{
    const QString archive = ArchivePath();
    if (archive.isEmpty() || !QFileInfo(archive).isFile()) {
        // Gone before it could be unpacked: not a download to report.
        qCWarning(lcApp) << "download: the downloaded archive" << archive << "is not there";
        ShowError(strings::ResourceString(strings::DownloadError));
        return;
    }
    if (FUnpack->Running()) {
        // An unpack given up earlier still winds down: this one follows it.
        FFinishWaiting = true;
        return;
    }
    // The downloader checked it against the settings' checksum already.
    StartUnpack({});
}

void TDownloadManFrm::StartUnpack(const QByteArray& sha256)
{
    FUnpackArchive = ArchivePath();
    FUnpackTransfer = FTransfers;
    FUnpack->Sha256 = sha256;
    if (!FUnpack->Start(TVolumeArchiveJob::TKind::Downloaded, FGrade, FData, std::nullopt)) {
        qCWarning(lcApp) << "download: cannot start unpacking" << FUnpackArchive;
        ShowError(strings::ResourceString(strings::DownloadError));
    }
}

void TDownloadManFrm::UnpackDone()
{
    const QString archive = FUnpackArchive;
    if (FUnpackLeft) {
        // Given up: nothing is reported. Its archive goes, unless a later
        // download has put another in its place since.
        FUnpackLeft = false;
        if (FTransfers == FUnpackTransfer && QFileInfo(archive).isFile() && !QFile::remove(archive))
            qCWarning(lcApp) << "download: cannot delete" << archive;
        if (FFinishWaiting) {
            FFinishWaiting = false;
            DownloadFinish();
        }
        LetVolumeGo();
        return;
    }
    switch (FUnpack->Outcome()) {
    case TVolumeOutcome::Ready:
        LetVolumeGo();
        if (OnFinished)
            OnFinished(this);
        break;
    case TVolumeOutcome::Failed:
        // An archive that cannot give the volume is gone, to be downloaded
        // again; one this machine could not unpack waits for the next press.
        TellFault(FUnpack->Message());
        break;
    case TVolumeOutcome::NoArchive:
        qCWarning(lcApp) << "download: the downloaded archive" << archive << "is not there";
        ShowError(strings::ResourceString(strings::DownloadError));
        break;
    case TVolumeOutcome::Cancelled:
        LetVolumeGo();
        break;
    }
}

void TDownloadManFrm::DownloadError(int32_t code)
{
    const platform::THttpTransferResult& result = FDownloader->Transfer().Result();
    if (code == TDownloadManager::ErrorFailed && result.Error == platform::THttpError::TooLarge) {
        // The server offered a size that fits, then sent a larger file.
        ShowError(strings::ArchiveTooLarge(FGrade, TDownloadManager::MaxFileBytes));
        return;
    }
    if (code != TDownloadManager::ErrorLocal) {
        ShowError(strings::ResourceString(strings::DownloadError));
        return;
    }
    // The partial file could not be kept on this machine: its cause, in the
    // words a volume press uses; a full disk tells what the rest of the
    // archive and the files it unpacks to (at least as large) still need.
    const int64_t length = std::clamp<int64_t>(result.Length, 0, TDownloadManager::MaxFileBytes);
    const int64_t need = std::max<int64_t>(0, length - result.Received) + length;
    const TPathAlias* alias = FData.PathEnglish(FGrade);
    TellFault(VolumeWriteFaultMessage(FGrade, alias ? alias->Folder() : QString(), result.SystemError, need));
}

void TDownloadManFrm::TellFault(const QString& message)
{
    FHost.iMessageDialog(message, TMsgDlgType::mtError, mbOK);
    FDownload->SetVisible(false);
    Close();
}

void TDownloadManFrm::ShowError(const QString& message)
{
    FErrorMsg->SetText(message);
    FitErrorText();
    ShowState(TState::Error);
}

void TDownloadManFrm::FitErrorText()
{
    // As designed: the panel 142 below the card's top, the text 64 high at
    // 18 points, the buttons 70 below the panel's top.
    constexpr float panelTop = 142, panelHeight = 155, textHeight = 64, margin = 20;
    constexpr float room = textHeight + panelTop - margin;
    float size = ErrorFontSize;
    FErrorMsg->SetFontSize(size);
    FErrorMsg->SetBounds(0, 0, FError->Width(), textHeight);
    while (FErrorMsg->TextHeight() > room && size > MinErrorFontSize) {
        size -= 1;
        FErrorMsg->SetFontSize(size);
    }
    const float extra = std::clamp(FErrorMsg->TextHeight() - textHeight, 0.0f, room - textHeight);
    FError->SetBounds(FError->Position().X, panelTop - extra, FError->Width(), panelHeight + extra);
    FErrorMsg->SetBounds(0, 0, FError->Width(), textHeight + extra);
    FCmdErrorCancel->SetPosition({ FCmdErrorCancel->Position().X, 70 + extra });
    FCmdErrorRetry->SetPosition({ FCmdErrorRetry->Position().X, 71 + extra });
}

void TDownloadManFrm::LeaveSteps()
{
    // Those given up earlier whose workers have ended go now.
    std::erase_if(FLeftChecks, [](const auto& check) { return !check->Running(); });
    std::erase_if(FLeftQueries, [](const auto& query) { return !query->Running(); });
    if (FCheck->Running()) {
        FCheck->OnDone = nullptr;
        FCheck->Cancel();
        FLeftChecks.push_back(std::move(FCheck));
        MakeCheck();
    }
    if (FSizeQuery->Running()) {
        FSizeQuery->OnDone = nullptr;
        FSizeQuery->Cancel();
        FLeftQueries.push_back(std::move(FSizeQuery));
        MakeSizeQuery();
    }
    FDownloader->StopDownload();
    if (FUnpack->Running() && !FUnpackLeft) {
        FUnpackLeft = true;
        FUnpack->Cancel();
    }
    if (FFinishWaiting) {
        // A complete archive that waited for a given-up unpack: nobody takes
        // it now (an unpack still reading the file it replaced keeps that).
        FFinishWaiting = false;
        const QString archive = ArchivePath();
        if (!archive.isEmpty() && !QFile::remove(archive))
            qCWarning(lcApp) << "download: cannot delete" << archive;
    }
    FOtherPoll->SetEnabled(false);
    LetVolumeGo();
}

void TDownloadManFrm::LetVolumeGo()
{
    if (!FVolumeLock.Held() || FDownloader->Active() || FUnpack->Running() || FFinishWaiting)
        return;
    FVolumeLock.Release();
}

void TDownloadManFrm::Leave()
{
    LeaveSteps();
    Close();
}

void TDownloadManFrm::Close()
{
    LetVolumeGo();
    if (OnClosed)
        OnClosed(this);
}

} // namespace mirelo
