#include "app/download_form.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/downloader.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/shell_controls.h"
#include "graphics/dex_button.h"
#include "platform/disk_space.h"
#include "platform/http_transfer.h"
#include "platform/paths.h"
#include "platform/shapes.h"

#include <QFile>
#include <QFileInfo>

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

TDexButton* MakeButton(TControl* parent, const QString& text, float x, float y, float w, float h, TColor face)
{
    auto* button = new TDexButton();
    button->SetParent(parent);
    button->SetBounds(x, y, w, h);
    button->SetText(text);
    button->Font().SetSize(18);
    button->Font().SetStyle(fsBold);
    button->SetFill(true);
    button->SetOutline(false);
    button->SetXRadius(12);
    button->SetYRadius(12);
    button->Colors().SetBackColor(face);
    button->Colors().SetHighlightColor(face);
    button->Colors().SetHighOutlineColor(face);
    button->Colors().SetTextNormal(0xFFFFFF);
    button->Colors().SetTextHot(0xFFFFFF);
    button->Colors().SetTextPressed(0x64F9FB);
    return button;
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

// Button faces ($00BBGGRR): green for going on, red for stopping.
constexpr TColor kGoFace = 0x2E9A3C;
constexpr TColor kStopFace = 0x2A2AC8;

} // namespace

QString TDownloadManFrm::ArchiveName(int32_t n) { return QStringLiteral("English%1.zip").arg(n); }

TDownloadManFrm::TDownloadManFrm(
    TMainDataObj& data, TMainFrm& host, const QString& baseUrl, const platform::THttpSettings& settings)
    : FData(data)
    , FHost(host)
    , FBaseUrl(baseUrl)
    , FCheck(std::make_unique<TConnectionCheck>(settings))
    , FSizeQuery(std::make_unique<platform::THttpTransfer>(settings))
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

    FCheck->OnDone = [this](bool connected) {
        if (!connected) {
            ShowNoInternet();
            return;
        }
        FNoInternet->SetVisible(false);
        if (!FConfirmed) {
            // The offer: ask the archive's size.
            if (!FSizeQuery->QueryLength(ArchiveURL()))
                SizeKnown();
            return;
        }
        FDownload->SetVisible(true);
        FDownloading->SetVisible(true);
        FError->SetVisible(false);
        FStart->SetVisible(false);
        FSize->SetText(QString());
        FDownloader->InfoLabel = FSize;
        FDownloader->DownloadFile(ArchiveURL(), ArchivePath(), FChecksums.value(FGrade));
    };
    FSizeQuery->OnDone = [this] { SizeKnown(); };
    FUnpack->OnDone = [this] { UnpackDone(); };
    Resize();
}

void TDownloadManFrm::SetHttpSettings(const platform::THttpSettings& settings)
{
    FCheck->SetSettings(settings);
    if (!FSizeQuery->Running()) {
        FSizeQuery = std::make_unique<platform::THttpTransfer>(settings);
        FSizeQuery->OnDone = [this] { SizeKnown(); };
    }
    FDownloader->SetHttpSettings(settings);
}

TDownloadManFrm::~TDownloadManFrm() = default;

void TDownloadManFrm::BuildPanels()
{
    FDownload = MakeLayout(FBack, 0, 0, 388, 336, true);
    MakeCard(FDownload);

    FDownloading = MakeLayout(FDownload, 41, 128, 308, 174, false);
    MakeLabel(FDownloading, strings::DownloadingCaption(), 0, 30, 22, 0xFFFFFFFFu);
    FSize = MakeLabel(FDownloading, QString(), 32, 26, 18, kSizeColor);
    FCmdDownloadCancel = MakeButton(FDownloading, strings::CancelCaption(), 92, 113, 125.5f, 55, kStopFace);
    FCmdDownloadCancel->OnClick = [this](TObject*) {
        FDownloader->StopDownload();
        Close();
    };

    FError = MakeLayout(FDownload, 41, 142, 304, 155, true);
    FErrorMsg = MakeLabel(FError, strings::ResourceString(strings::DownloadError), 0, 64, 18, 0xFFFFFFFFu);
    FErrorMsg->SetWordWrap(true);
    FCmdErrorCancel = MakeButton(FError, strings::CancelCaption(), 24, 70, 122, 56, kStopFace);
    FCmdErrorCancel->OnClick = [this](TObject*) {
        FDownload->SetVisible(false);
        Close();
    };
    FCmdErrorRetry = MakeButton(FError, strings::RetryCaption(), 160, 71, 126, 55, kGoFace);
    FCmdErrorRetry->OnClick = [this](TObject*) { PrepareDownload(); };

    FStart = MakeLayout(FDownload, 41, 133, 307, 165, false);
    auto* offer = MakeLabel(FStart, strings::DownloadOfferCaption(), 0, 62, 22, 0xFFFFFFFFu);
    offer->SetWordWrap(true);
    FPreSize = MakeLabel(FStart, QString(), 64, 30, 18, kSizeColor);
    FCmdDownload = MakeButton(FStart, strings::DownloadCaption(), 32, 104, 116.5f, 56.5f, kGoFace);
    FCmdDownload->OnClick = [this](TObject*) {
        FStart->SetVisible(false);
        BeginTransfer();
    };
    FCmdAbort = MakeButton(FStart, strings::CancelCaption(), 164, 105, 125.5f, 55, kStopFace);
    FCmdAbort->OnClick = [this](TObject*) { Close(); };

    FNoInternet = MakeLayout(FBack, 0, 0, 445, 377, false);
    MakeCard(FNoInternet);
    auto* noNet = MakeLabel(FNoInternet, strings::NoInternetCaption(), 120, 80, 24, 0xFFFFFFFFu);
    noNet->SetWordWrap(true);
    FCmdRetry = MakeButton(FNoInternet, strings::RetryCaption(), 104, 245, 122, 56, kGoFace);
    FCmdRetry->OnClick = [this](TObject*) { PrepareDownload(); };
    FCmdCancel = MakeButton(FNoInternet, strings::CancelCaption(), 227, 247, 126, 55, kStopFace);
    FCmdCancel->OnClick = [this](TObject*) {
        FNoInternet->SetVisible(false);
        Close();
    };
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

bool TDownloadManFrm::Busy() const { return FCheck->Running() || FSizeQuery->Running() || FUnpack->Running(); }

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
    FGrade = AGrade;
    FConfirmed = false;
    if (FreeBytes() < MinFreeBytes) {
        FHost.iShowMessage(strings::ResourceString(strings::NoSpace));
        FDownload->SetVisible(false);
        Close();
        return;
    }
    // The name follows from the volume; a scene's text only names it.
    FFileToDownload = ArchiveName(AGrade);
    const QString asked = platform::ChangeFileExt(AFile, QStringLiteral(".zip"));
    if (asked.compare(FFileToDownload, Qt::CaseInsensitive) != 0)
        qCWarning(lcApp) << "download: volume" << AGrade << "is" << FFileToDownload << "; the name" << AFile
                         << "is not used";
    PrepareDownload();
}

void TDownloadManFrm::PrepareDownload()
{
    FConfirmed = false;
    FCheck->Start();
}

void TDownloadManFrm::SizeKnown()
{
    const platform::THttpTransferResult& result = FSizeQuery->Result();
    const int64_t size = result.Ok() ? result.Length : -1;
    if (!result.Ok())
        qCInfo(lcApp) << "download: size of" << ArchiveURL() << "unknown:" << platform::HttpErrorName(result.Error)
                      << result.Message;
    if (size <= 0) {
        ShowError(strings::ResourceString(strings::ServerError));
        return;
    }
    // The archive must fit beside the space kept free (its files are checked
    // against the free space again when it is unpacked).
    if (FreeBytes() < size + MinFreeBytes) {
        FHost.iShowMessage(strings::ResourceString(strings::NoSpace));
        FDownload->SetVisible(false);
        Close();
        return;
    }
    FPreSize->SetText(strings::SizePrefix() + SizeText(size) + QStringLiteral(" MB"));
    FDownload->SetVisible(true);
    FStart->SetVisible(true);
    FError->SetVisible(false);
    FDownloading->SetVisible(false);
}

void TDownloadManFrm::BeginTransfer()
{
    FConfirmed = true;
    FCheck->Start();
}

void TDownloadManFrm::DownloadFinish()
{
    const QString archive = ArchivePath();
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return;
    const TPathAlias* alias = FData.PathEnglish(FGrade);
    if (!FUnpack->Start(TVolumeArchiveJob::TKind::Extract, archive, alias->Folder()))
        qCWarning(lcApp) << "download: an archive is being unpacked already";
}

void TDownloadManFrm::UnpackDone()
{
    const QString archive = ArchivePath();
    const platform::TZipResult& result = FUnpack->Result();
    // The archive goes either way: a damaged one is fetched anew by a retry.
    if (!QFile::remove(archive))
        qCWarning(lcApp) << "download: cannot delete" << archive;
    if (!result.Ok()) {
        qCWarning(lcApp) << "download: cannot unpack" << archive << ":" << result.Message << result.Entry;
        FDownloading->SetVisible(false);
        ShowError(strings::ResourceString(strings::DownloadError));
        // The message of a full disk is too long for the panel's three lines:
        // it goes to the window's message box, as before a download.
        if (result.Error == platform::TZipError::NoSpace)
            FHost.iShowMessage(strings::ResourceString(strings::NoSpace));
        return;
    }
    if (OnFinished)
        OnFinished(this);
}

void TDownloadManFrm::DownloadError(int32_t)
{
    FDownloading->SetVisible(false);
    ShowError(strings::ResourceString(strings::DownloadError));
}

void TDownloadManFrm::ShowNoInternet()
{
    FDownload->SetVisible(false);
    FNoInternet->SetVisible(true);
}

void TDownloadManFrm::ShowError(const QString& message)
{
    FErrorMsg->SetText(message);
    FDownload->SetVisible(true);
    FError->SetVisible(true);
    FDownloading->SetVisible(false);
    FStart->SetVisible(false);
}

void TDownloadManFrm::Close()
{
    if (OnClosed)
        OnClosed(this);
}

} // namespace mirelo
