// The main window's answers to the scenes: user and string events, value and
// string queries, the checks around scene loading, opening the parts of the
// course, the volume archives and the start of a volume download.

#include "app/app_folders.h"
#include "app/app_log.h"
#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/download_form.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/shell_artwork.h"
#include "app/shell_controls.h"
#include "engine/vx_viewer.h"
#include "graphics/dex_button.h"
#include "platform/control_host.h"
#include "platform/paths.h"
#include "platform/shapes.h"
#include "platform/ui_timer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace mirelo {

// ---- events and queries -------------------------------------------------------

void TMainFrm::PlayerUserEvent(TObject*, TVXObjBase*, int32_t APara1, int32_t APara2)
{
    // While a volume's archive job runs or waits, presses that open a part
    // or ask for a volume start nothing: the waiting panel shows.
    if (VolumeJobsPending() && (APara1 == 101 || APara1 == 800 || APara1 == 2000)) {
        qCInfo(lcApp) << "user event" << APara1 << APara2 << "ignored: a volume is being unpacked";
        return;
    }
    switch (APara1) {
    case 100:
        if (FCaption->Visible())
            FCaption->BringToFront();
        PlayerKeyboardHide();
        break;
    case 101:
        FShowStatistic = false;
        RequestPart(APara2);
        break;
    case 102:
        FShowManager = false;
        RequestPart(0);
        break;
    case 103:
        FShowManager = true;
        RequestPart(0);
        break;
    case 104:
        FShowStatistic = true;
        RequestPart(FCurrentGrade);
        break;
    case 700:
        UpdateLayout();
        break;
    case 800:
        VerifyVolume(APara2);
        break;
    case 2000:
        ExtractVolume(APara2);
        break;
    default: // 600 and every other number: nothing
        break;
    }
}

void TMainFrm::PlayerStringEvent(TObject*, TVXObjBase*, int32_t APara1, const QString& AText)
{
    if (APara1 < 10001 || APara1 > 10005)
        return;
    if (VolumeJobsPending()) {
        qCInfo(lcApp) << "string event" << APara1 << "ignored: a volume is being unpacked";
        return;
    }
    DownloadVolume(APara1 - 10000, AText);
}

void TMainFrm::PlayerQueryValue(TObject*, const QString& ID, double& AValue)
{
    // Names compared exactly, letter case included.
    if (ID == QLatin1String("CurrentGrade")) {
        AValue = FLastGrade;
        return;
    }
    static const QRegularExpression available(QStringLiteral("^Available_([1-5])$"));
    const QRegularExpressionMatch m = available.match(ID);
    if (m.hasMatch())
        AValue = FData.IsEnglishAvailable(m.captured(1).toInt()) ? 1 : 0;
}

void TMainFrm::PlayerQueryString(TObject*, const QString& ID, QString& AValue)
{
    // Names compared without regard to letter case.
    if (ID.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0) {
        AValue = FVersion;
        return;
    }
    static const QRegularExpression grade(
        QStringLiteral("^Grade:([1-5])$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = grade.match(ID);
    if (m.hasMatch())
        AValue = platform::IncludeTrailingPathDelimiter(FData.PathEnglish(m.captured(1).toInt())->Folder());
}

void TMainFrm::PlayerPrepareLoad(TObject*, const QString& ASceneFile, bool& canLoad)
{
    if (QFileInfo(ASceneFile).isFile())
        return;
    // A scene that is not there: the load is refused and the learner told; the
    // scene that plays goes on.
    qCWarning(lcApp) << "scene not found:" << ASceneFile;
    canLoad = false;
    iMessageDialog(strings::ResourceString(strings::DataFileError), TMsgDlgType::mtError, mbOK);
}

void TMainFrm::PlayerLoaded(TObject*, const QString& ASceneFile)
{
    FTitle->SetVisible(QFileInfo(ASceneFile).completeBaseName().compare(QLatin1String("User"), Qt::CaseInsensitive) != 0);
}

// ---- opening a part -----------------------------------------------------------

void TMainFrm::ShowWaitingPanel()
{
    if (!FWaitPictureDrawn) {
        FWaitPicture->SetFillBitmap(artwork::WaitingPicture());
        FWaitPictureDrawn = true;
    }
    FWaiting->SetBounds(0, TopPos(), FForm->Width(), WorkHeight());
    FWaiting->SetVisible(true);
    FWaiting->BringToFront();
    if (FCaption->Visible())
        FCaption->BringToFront();
}

void TMainFrm::RequestPart(int32_t part)
{
    ShowWaitingPanel();
    timeNewPart->Tag = part;
    timeNewPart->SetEnabled(true);
}

void TMainFrm::timeNewPartTimer()
{
    timeNewPart->SetEnabled(false);
    StartPart(int32_t(timeNewPart->Tag));
}

void TMainFrm::SetPart(int32_t grade, const QString& folder, const QString& scene)
{
    FCurrentGrade = grade;
    if (grade != 0)
        FLastGrade = grade;
    FPlayer->AliasFolder = folder;
    // The course was made on Windows: the scene's name in any letter case. The
    // window opens it itself, so a link the learner made to it is followed.
    FPlayer->StartSceneName = QFileInfo(CourseFile(folder, scene)).fileName();
}

void TMainFrm::StartPart(int32_t part)
{
    const int32_t repaired = std::exchange(FRepairedVolume, 0);
    FPlayer->Close();
    if (part == 0)
        SetPart(0, FData.AppAlias().Folder(), QStringLiteral("Main.gmf"));
    else if (const TPathAlias* alias = FData.PathEnglish(part))
        SetPart(part, alias->Folder(), QStringLiteral("User.gmf"));
    FPlayer->OnLoading = nullptr;
    if (!FPlayer->OpenFile()) {
        if (FCurrentGrade == 0)
            MenuDidNotOpen();
        else if (FCurrentGrade == repaired)
            ShowOpenFailure(strings::ResourceString(strings::DataFileError));
        else if (const TStartSceneCheck check = CheckStartScene(FData, FCurrentGrade); check.Damaged)
            // What it was unpacked from may not give it (a start scene cut
            // short): repaired under the waiting panel, then opened again.
            QueueVolumeJob(FCurrentGrade, TVolumeArchiveJob::TKind::Repair);
        else
            // Not damaged (a file that cannot be read, a scene larger than
            // the program opens): nothing is deleted or unpacked; the cause is
            // told, and the next press tries again.
            ShowOpenFailure(check.Message);
        UpdateDisplaySleep();
        return;
    }
    FPlayer->SetDataPath(FData.AppAlias().Folder());
    FPlayer->SetCharacterPath(FData.AppAlias().Folder());
    FPlayer->Play();
    FPlayer->SetVisible(true);
    FPlayerStarted = true;
    UpdateLayout();
    UpdateDisplaySleep();
    // A volume that opens needs no downloaded archive beside it any more
    // (one an unpack cut short after its last file left there); but for one
    // a download of it has just put there, to be unpacked.
    const bool downloading = FDownloader && FDownloader->Visible() && FDownloader->Grade() == FCurrentGrade;
    if (FCurrentGrade != 0 && !downloading)
        RemoveUnpackedDownload(FData, FCurrentGrade);
    if (part == 0 && FShowManager)
        FPlayer->SetAppData(AppDataManager, 1);
    else if (part >= 1 && part <= TMainDataObj::VolumeCount && FShowStatistic)
        FPlayer->SetAppData(AppDataStatistic, 1);
}

void TMainFrm::ShowOpenFailure(const QString& message)
{
    FOpenFailed = true;
    iMessageDialog(message, TMsgDlgType::mtError, mbOK, [this](int32_t) {
        FOpenFailed = false;
        // No screen without a way on: the menu, where another volume can be
        // pressed. A menu that still plays (the volume failed before it was
        // closed) plays on, uncovered.
        if (FCurrentGrade == 0 && FPlayer->Playing()) {
            if (FWaiting->Visible())
                UncoverStage();
        } else {
            RequestPart(0);
        }
    });
}

// ---- volume archives ----------------------------------------------------------

void TMainFrm::ExtractVolume(int32_t n)
{
    QueueVolumeJob(n, TVolumeArchiveJob::TKind::Extract);
}

void TMainFrm::VerifyVolume(int32_t n)
{
    QueueVolumeJob(n, TVolumeArchiveJob::TKind::Verify);
}

bool TMainFrm::DeleteVolumeFiles(int32_t n) { return mirelo::DeleteVolumeFiles(FData, n); }

void TMainFrm::QueueVolumeJob(int32_t n, TVolumeArchiveJob::TKind kind)
{
    FVolumeQueue.push_back({ n, kind });
    NextVolumeJob();
}

void TMainFrm::NextVolumeJob()
{
    while (!FVolumeJob->Running() && !FVolumeQueue.empty()) {
        const auto [n, kind] = FVolumeQueue.front();
        FVolumeQueue.pop_front();
        if (FVolumeJob->Start(kind, n, FData, FOptions.CourseSource)) {
            FVolumeJobVolume = n;
            // The work may take a while (a large volume, a slow disk): the
            // waiting panel covers the menu meanwhile.
            ShowWaitingPanel();
            continue;
        }
        // Not a volume: the scene hears of the request all the same.
        if (kind == TVolumeArchiveJob::TKind::Extract)
            FPlayer->SetAppData(AppDataVolumeReady, n);
    }
}

void TMainFrm::ShowOtherCopyWait(bool waiting)
{
    FWaitText->SetVisible(waiting);
    FWaitCancel->SetVisible(waiting);
}

void TMainFrm::LeaveVolumeJob()
{
    if (!FVolumeJob->Running() || FVolumeJobLeft)
        return;
    qCInfo(lcApp) << "volume" << FVolumeJobVolume << ": given up while another program held the course";
    // The job winds down on its own (it only waits): its end reports nothing,
    // and what was asked after it goes with it.
    FVolumeJobLeft = true;
    FVolumeQueue.clear();
    FVolumeJob->Cancel();
    ShowOtherCopyWait(false);
    if (FVolumeJob->Kind() == TVolumeArchiveJob::TKind::Repair) {
        // The volume's scene is closed: the menu.
        RequestPart(0);
    } else if (!timeNewPart->Enabled()) {
        FWaiting->SetVisible(false);
    }
}

void TMainFrm::VolumeJobDone()
{
    const int32_t n = FVolumeJobVolume;
    ShowOtherCopyWait(false);
    if (std::exchange(FVolumeJobLeft, false)) {
        NextVolumeJob();
        return;
    }
    // A repair runs with the volume's scene closed, under the waiting panel.
    const TVolumeArchiveJob::TKind kind = FVolumeJob->Kind();
    const bool repair = kind == TVolumeArchiveJob::TKind::Repair;
    // A check that found the volume whole sends nothing; one that unpacked
    // it again answers as an unpack does.
    const bool unpacked = kind == TVolumeArchiveJob::TKind::Extract
        || (kind == TVolumeArchiveJob::TKind::Verify && FVolumeJob->Reunpacked());
    switch (FVolumeJob->Outcome()) {
    case TVolumeOutcome::Ready:
    case TVolumeOutcome::NoArchive:
        // Without an archive the scene hears of the request all the same.
        if (unpacked)
            FPlayer->SetAppData(AppDataVolumeReady, n);
        if (repair) {
            FRepairedVolume = n;
            RequestPart(n);
        }
        break;
    case TVolumeOutcome::Failed:
        // Nothing of a damaged archive is put in place; the learner is told
        // why instead of the scene being sent on to a volume that is not
        // there. Over the menu, the waiting panel goes.
        if (!repair)
            FWaiting->SetVisible(false);
        ShowOpenFailure(FVolumeJob->Message());
        break;
    case TVolumeOutcome::Cancelled:
        break;
    }
    NextVolumeJob();
    // The panel stays only for a part the scene asked to open, or over a
    // stage without a scene (a volume that did not open, its box showing).
    if (!VolumeJobsPending() && !timeNewPart->Enabled() && !repair)
        FWaiting->SetVisible(false);
}

// ---- downloads ------------------------------------------------------------------

void TMainFrm::DownloadVolume(int32_t n, const QString& AText)
{
    PausePlayer();
    if (!FDownloader) {
        FDownloader = new TDownloadManFrm(FData, *this, FOptions.ContentBaseUrl, FOptions.Http);
        FDownloader->SetArchiveChecksums(FOptions.ArchiveSha256);
        FDownloader->SetParent(FForm);
        FDownloader->SetBounds(0, 0, FForm->Width(), FForm->Height());
        FDownloader->OnClosed = [this](TObject*) { DownloaderClosed(); };
        FDownloader->OnFinished = [this](TObject*) { DownloaderFinished(); };
    }
    FDownloader->SetVisible(true);
    FDownloader->BringToFront();
    // The caption strip (minimise, close) stays above the form.
    if (FCaption->Visible())
        FCaption->BringToFront();
    FDownloader->StartDownload(n, AText);
}

void TMainFrm::DownloaderClosed()
{
    FDownloader->SetVisible(false);
    ResumePlayer();
}

void TMainFrm::DownloaderFinished()
{
    FDownloader->SetVisible(false);
    ResumePlayer();
    FPlayer->SetAppString(AppStringDownloaded, QFileInfo(FDownloader->FileToDownload()).completeBaseName());
}

} // namespace mirelo
