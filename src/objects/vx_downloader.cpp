/*
 * Fetches one URL, when the object is switched on, either into a file under the scene's content
 * folders or into memory, where the body becomes a scene data buffer whose handle is Data.
 * SetActive calls StartTransfer, which sets up a fresh THttpTransfer. The transfer's callbacks
 * lead to TransferProgress, which runs the OnProgress script, and to TransferDone, which stores
 * the result and calls FireEnd to run OnEnd. FRun counts starts, so a handler can tell whether a
 * script it ran began another transfer. FProgressRuns and FRetiredMacros keep a replaced
 * OnProgress list alive until its run ends.
 */
#include "objects/vx_downloader.h"

#include "engine/property_codes.h"
#include "engine/scene_monitor.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/objects_log.h"
#include "platform/arith.h"
#include "platform/http.h"
#include "platform/http_transfer.h"
#include "platform/paths.h"
#include "script/formula_functions.h"
#include "script/handle_table.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <QFileInfo>

#include <optional>
#include <utility>

namespace mirelo {

TVXObjDownloader::TVXObjDownloader()
{
    FStyle = kind::Downloader;
    FID = -1;
    FActive = false;
}

TVXObjDownloader::~TVXObjDownloader() = default;

// The property text has URL, ToFile and Filename; a clone starts without them
// (it copies the base object only).
const TVXPropertyTable& TVXObjDownloader::PropertyTable() const
{
    using K = TVXObjDownloader;
    // Built on first use and shared by every downloader; it extends the base object's table.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FURL>(pcURL, u"URL").NoCopy(),
        Prop<&K::FToFile>(pcSaveToFile, u"ToFile").NoCopy(),
        Prop<&K::FFilename>(pcFilename, u"Filename").NoCopy(),
        // 0 frees the buffer of the last memory download; other values do nothing.
        Prop(pcData).Get<&K::DataID>().OnSet<[](K& d, const TVXSetArgs& a) {
            // The number is rounded before the test, so a value that rounds to 0 also frees the
            // buffer.
            if (Round(a.Number) == 0)
                d.ReleaseData();
        }>(),
        Prop(pcSuccess).Get<&K::Succeeded>().ReadOnly(),
        Prop(pcCheckOnline).Get<&K::CheckOnline>().ReadOnly(),
    }, {pcData, pcURL, pcSuccess, pcFilename, pcSaveToFile, pcCheckOnline});
    return table;
}

void TVXObjDownloader::SetActive(bool value)
{
    // Without a scene, or while the scene is being designed, the object stays off and nothing
    // starts.
    if (!FParent || FParent->Designing) {
        FActive = false;
        return;
    }
    // Switching on an object that is already on does not restart the transfer.
    if (value == FActive)
        return;
    // An empty URL leaves the object off. Switching off only clears the flag; a running transfer
    // goes on to its end.
    FActive = value && !FURL.isEmpty();
    if (FActive)
        StartTransfer();
}

TMacroList* TVXObjDownloader::GetCustomMacroIndex(int32_t index) const
{
    return index == OnProgressIndex ? macroOnProgress.get() : nullptr;
}

QString TVXObjDownloader::GetCustomMacroName(int32_t index) const
{
    return index == OnProgressIndex ? QStringLiteral("OnProgress") : QString();
}

QString TVXObjDownloader::GetCustomMacroPrototype(int32_t index) const
{
    return index == OnProgressIndex ? QStringLiteral("OnProgress($Pos, $Max, $Cancel)") : QString();
}

bool TVXObjDownloader::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    if (index != OnProgressIndex)
        return false;
    // A list that is running stays until its run ends.
    if (FProgressRuns > 0 && macroOnProgress)
        FRetiredMacros.push_back(std::move(macroOnProgress));
    // Passing nullptr clears the event. A list retired above is freed by TransferProgress when its
    // outermost run returns.
    macroOnProgress = std::move(list);
    return true;
}

void TVXObjDownloader::ClearMacros()
{
    TVXObjBase::ClearMacros();
    // Goes through SetCustomMacro, so a list that is running at that moment is retired, not
    // destroyed.
    SetCustomMacro(OnProgressIndex, nullptr);
}

void TVXObjDownloader::ReleaseData()
{
    // Data reads 0 afterwards in every case; the handle goes to the object manager only when the
    // object has a scene.
    const int32_t handle = std::exchange(FDataID, 0);
    if (handle != 0 && FParent)
        TSceneScriptState::Of(*FParent).ObjectManager().FreeData(handle);
}

bool TVXObjDownloader::CheckOnline() const
{
    return platform::ProbeConnection(platform::TIpFamily::Any);
}

bool TVXObjDownloader::Transferring() const
{
    return FTransfer && FTransfer->Running();
}

QString TVXObjDownloader::TargetPath() const
{
    // Example: "\\sub\\a.txt" becomes "/sub/a.txt" here and "sub/a.txt" after the loop below.
    QString name = FFilename;
    name.replace(u'\\', u'/');
    // The scene folder and the name were joined as texts: separators in front
    // of the name add nothing.
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    // The data folder stands in for the scene folder when the scene has no path.
    const QString base = !FParent->ScenePath.isEmpty() ? FParent->ScenePath : FParent->DataPath;
    QStringList roots = platform::ContentRoots();
    if (roots.isEmpty() && !FParent->DataPath.isEmpty())
        roots << FParent->DataPath;
    std::optional<QString> path;
    // An empty name, base or root list leaves path unset, so the target is refused below.
    if (!name.isEmpty() && !base.isEmpty() && !roots.isEmpty())
        path = platform::ResolveContentPath(name, base, roots);
    if (!path) {
        qCWarning(lcObjects).noquote() << "download target refused:" << FFilename << "of" << FName
                                       << "is not a file name inside the content folders";
        return {};
    }
    const QFileInfo target(*path);
    const QFileInfo folder(target.absolutePath());
    // A target that is itself a folder, or whose folder is missing or read-only, is refused before
    // any transfer starts.
    if (target.isDir() || !folder.isDir() || !folder.isWritable()) {
        qCWarning(lcObjects).noquote() << "download target refused:" << *path << "of" << FName
                                       << "cannot be written (a folder, or its folder is missing or read-only)";
        return {};
    }
    return *path;
}

void TVXObjDownloader::StartTransfer()
{
    // The previous buffer is dropped first, even when the new download is then refused.
    ReleaseData();
    QString target;
    if (FToFile) {
        // A file download without a name returns without OnEnd, unlike a refused target, which
        // ends at once.
        if (FFilename.isEmpty())
            return;
        target = TargetPath();
        if (target.isEmpty()) {
            FireEnd();
            return;
        }
    }
    FSuccess = false;
    FCancelAsked = false;
    // TransferProgress compares its saved copy of this counter to notice a restart made by its own
    // script.
    ++FRun;
    FMemoryTarget = !FToFile;
    // A transfer still running was superseded: it ends without events, and
    // its temporary file goes with it.
    FTransfer.reset();
    // The callbacks capture this; they belong to the transfer, which this object owns.
    FTransfer = std::make_unique<platform::THttpTransfer>();
    FTransfer->OnProgress = [this](int64_t received, int64_t length) { TransferProgress(received, length); };
    FTransfer->OnDone = [this] { TransferDone(); };
    const bool started = FMemoryTarget ? FTransfer->GetToMemory(FURL) : FTransfer->GetToFile(FURL, target);
    // When the transfer cannot start, OnEnd runs at once, with Success already reset to false.
    if (!started) {
        qCInfo(lcObjects).noquote() << "download of" << platform::UrlForLog(FURL).left(200) << "by" << FName
                                    << "not started:" << platform::HttpErrorName(FTransfer->Result().Error);
        FireEnd();
    }
}

void TVXObjDownloader::TransferProgress(int64_t received, int64_t length)
{
    // Progress is dropped when no script is set, there is no scene, or the scene is being
    // designed.
    if (!macroOnProgress || !FParent || FParent->Designing)
        return;
    TVXScene& scene = *FParent;
    TSceneLock lock(scene.Monitor());
    TVariableList vars;
    vars.SetMemory(&TSceneScriptState::Of(scene).Memory);
    vars.AddVar(QStringLiteral("$Pos"), vk::kNumber, double(received));
    vars.AddVar(QStringLiteral("$Max"), vk::kNumber, double(length));
    // $Cancel starts at 1 once a cancel was asked, so later reports show it.
    TVariableItem* cancel = vars.AddVar(QStringLiteral("$Cancel"), vk::kNumber, FCancelAsked ? 1 : 0);
    const uint64_t run = FRun;
    {
        // Objects the script removes are freed only after it.
        TVXScene::TRunScope scope(scene);
        // Nested runs count up, so a list replaced during any of them survives until the outermost
        // one returns.
        ++FProgressRuns;
        ExecuteCustom(*macroOnProgress, this, vars);
        if (--FProgressRuns == 0)
            FRetiredMacros.clear();
    }
    // The script may have started another transfer meanwhile; that one goes on.
    if (run == FRun && cancel && cancel->Value != 0 && FTransfer) {
        FCancelAsked = true;
        FTransfer->Cancel();
    }
}

void TVXObjDownloader::TransferDone()
{
    // The lock is optional because the object may have no scene; FireEnd returns early in that
    // case anyway.
    std::optional<TSceneLock> lock;
    if (FParent)
        lock.emplace(FParent->Monitor());
    const platform::THttpTransferResult& result = FTransfer->Result();
    FSuccess = result.Ok();
    // A cancelled download counts as a failure but is not logged.
    if (!FSuccess && result.Error != platform::THttpError::Cancelled)
        qCInfo(lcObjects).noquote() << "download of" << platform::UrlForLog(FURL).left(200) << "by" << FName
                                    << "failed:" << platform::HttpErrorName(result.Error) << result.Message;
    if (FSuccess && FMemoryTarget && FParent) {
        // An empty body gives no buffer.
        QByteArray body = FTransfer->TakeBody();
        // Since StartTransfer released the previous buffer, an empty body leaves Data at 0.
        if (!body.isEmpty())
            FDataID = TSceneScriptState::Of(*FParent).AdoptDataBuffer(std::move(body));
    }
    FireEnd();
}

void TVXObjDownloader::FireEnd()
{
    if (!FParent)
        return;
    TSceneLock lock(FParent->Monitor());
    // Both event values are 0 for OnEnd.
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(EventSlotOfCode(ecEnd), ecEnd);
}

TVXKindInfo TVXObjDownloader::KindInfo()
{
    // The downloader has no scene picture.
    return VXKinds::KindOf<TVXObjDownloader>(kind::Downloader, QStringLiteral("TVXObjDownloader"),
                                             {.NoScenePicture = true});
}

} // namespace mirelo
