#include "app/course_volumes.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "app/main_data.h"
#include "platform/file_handle.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace mirelo {

TVolumeFiles GetVolumeFiles(const TMainDataObj& data, int32_t n)
{
    const TPathAlias* alias = data.PathEnglish(n);
    if (!alias)
        return {};
    return { alias->Folder(), data.AppAlias().GetFullPath(QStringLiteral("English%1.zip").arg(n)) };
}

void DeleteVolumeFiles(const TMainDataObj& data, int32_t n)
{
    const TVolumeFiles files = GetVolumeFiles(data, n);
    if (!files.Valid())
        return;
    const QStringList own { TMainDataObj::VolumeSceneName(n).toLower(), QStringLiteral("globals.gmf"),
        QStringLiteral("music.mp3") };
    // Names are matched without regard to case, as the course's own names are.
    for (const QString& name : platform::ListFolder(files.Folder)) {
        const QString lower = name.toLower();
        if (!own.contains(lower) && !lower.endsWith(QStringLiteral(".ver")))
            continue;
        const QString path = QDir(files.Folder).filePath(name);
        if (!QFile::remove(path))
            qCWarning(lcApp) << "volume" << n << ": cannot delete" << path;
    }
}

QString VolumeFaultMessage(int32_t n, const TCourseInstallResult& fault)
{
    return InstallFaultMessage(fault, strings::VolumeNotReady(n), strings::PressVolumeAgain(n));
}

namespace {

// What a job needs, read on the user-interface thread.
struct TVolumeTask {
    int32_t Volume = 0;
    QString Course; // the course folder
    QString Data; // the application folder
    QString Folder; // the volume's folder
    std::optional<QString> Source;
    TCourseFileCopy Copy;
};

QString ArchiveName(int32_t n) { return QStringLiteral("English%1.zip").arg(n); }

// A fault of the install's kinds that keeps volume n from opening.
TVolumeArchiveJob::TEnd Fault(int32_t n, const TCourseInstallResult& fault)
{
    qCWarning(lcApp).nospace().noquote()
        << "volume " << n << ": " << InstallFaultText(fault.Fault) << ": " << fault.Where
        << (fault.LeadsTo.isEmpty() ? QString() : " leads to " + fault.LeadsTo + ", which is not there")
        << (fault.Error ? ", " + platform::SystemErrorText(fault.Error) : QString());
    return { TVolumeOutcome::Failed, VolumeFaultMessage(n, fault), {} };
}

// The archive cannot be unpacked as it is: damaged, or not a zip archive.
bool Damaged(const platform::TZipResult& result)
{
    switch (result.Error) {
    case platform::TZipError::Open:
    case platform::TZipError::Corrupt:
        return true;
    default:
        return false;
    }
}

// A failed write into the volume's folder (err: the system's error number).
TCourseInstallResult WriteFault(int err, const QString& folder)
{
    TCourseInstallResult fault;
    fault.Ok = false;
    fault.Fault = InstallFaultOf(err, folder);
    fault.Where = fault.File = folder;
    fault.Error = err;
    return fault;
}

// How an extraction into the volume's folder ended, for the window.
TVolumeArchiveJob::TEnd Unpacked(const TVolumeTask& task, const platform::TZipResult& result)
{
    if (result.Ok())
        return { TVolumeOutcome::Ready, {}, result };
    if (result.Error == platform::TZipError::Cancelled)
        return { TVolumeOutcome::Cancelled, {}, result };
    qCWarning(lcApp) << "volume" << task.Volume << ": cannot unpack its archive:" << result.Message << result.Entry;
    const TCourseInstallResult fault = result.Error == platform::TZipError::Write && result.SystemError
        ? WriteFault(result.SystemError, task.Folder)
        : TCourseInstallResult {};
    // A full disk is told as the box for too little space does, whether the
    // check before the unpack saw it or the disk filled during it (small
    // files take whole blocks); the other causes as the install tells them;
    // anything else as a data file that does not open.
    QString message;
    if (result.Error == platform::TZipError::NoSpace || fault.Fault == TInstallFault::NoSpace)
        message = strings::ResourceString(strings::NoSpace);
    else if (fault.Fault == TInstallFault::None || fault.Fault == TInstallFault::Failed)
        message = strings::ResourceString(strings::DataFileError);
    else
        message = VolumeFaultMessage(task.Volume, fault);
    return { TVolumeOutcome::Failed, message, result };
}

// Puts the shipped archive in place (putBack: over a damaged one); put tells
// whether it was copied. Nothing when the unpack may go on, else how the job
// ends.
std::optional<TVolumeArchiveJob::TEnd> PutBack(
    const TVolumeTask& task, bool putBack, const TInstallHooks& hooks, bool held, bool& put)
{
    const TCoursePreparation copy = PutShippedFile(*task.Source, task.Course,
        QFileInfo(task.Data).fileName() + u'/' + ArchiveName(task.Volume), putBack, hooks, held);
    put = copy.State == TCoursePreparation::TState::Installed;
    if (put)
        qCInfo(lcApp) << "volume" << task.Volume << ": its archive was put back from the shipped course";
    if (copy.State == TCoursePreparation::TState::Stopped)
        return TVolumeArchiveJob::TEnd { TVolumeOutcome::Cancelled, {}, {} };
    if (copy.State == TCoursePreparation::TState::Incomplete)
        return Fault(task.Volume, copy.Install);
    return std::nullopt;
}

// Unpacks the volume (see TVolumeArchiveJob).
TVolumeArchiveJob::TEnd Extract(const TVolumeTask& task, const std::atomic<bool>* cancel)
{
    // In any letter case; one put back bears the shipped one's name.
    QString archive = CourseFile(task.Data, ArchiveName(task.Volume));
    for (const QString& path : { task.Folder, archive })
        if (const TCourseInstallResult link = FindLinkLeadingNowhere(path); !link.Ok)
            return Fault(task.Volume, link);
    TInstallHooks hooks(task.Copy);
    hooks.Stop = [cancel] { return cancel->load(); };
    hooks.OnWait = [&task] {
        qCInfo(lcApp) << "volume" << task.Volume << ": another start is installing the course; waiting for it";
    };
    TVolumeArchiveJob::TEnd end { TVolumeOutcome::Cancelled, {}, {} };
    WithInstallLock(task.Course, hooks, [&](bool held) {
        if (held && QFileInfo(task.Folder).isDir())
            platform::RemoveZipLeftovers(task.Folder);
        struct stat st {};
        const bool there = ::lstat(QFile::encodeName(archive).constData(), &st) == 0;
        bool put = false;
        if (!there && task.Source)
            if (std::optional<TVolumeArchiveJob::TEnd> failed = PutBack(task, false, hooks, held, put)) {
                end = *failed;
                return;
            }
        archive = CourseFile(task.Data, ArchiveName(task.Volume));
        if (const TCourseInstallResult made = MakeCourseFolder(task.Folder); !made.Ok) {
            end = Fault(task.Volume, made);
            return;
        }
        if (!QFileInfo(archive).isFile()) {
            end.Outcome = TVolumeOutcome::NoArchive;
            return;
        }
        // A folder that cannot be written (a read-only disk, another user's
        // folder) is told as such, before its free space is counted.
        if (::access(QFile::encodeName(task.Folder).constData(), W_OK) != 0) {
            end = Fault(task.Volume, WriteFault(errno, task.Folder));
            return;
        }
        platform::TZipResult result = platform::ExtractZip(archive, task.Folder, {}, cancel);
        if (Damaged(result) && task.Source) {
            if (std::optional<TVolumeArchiveJob::TEnd> failed = PutBack(task, true, hooks, held, put)) {
                end = *failed;
                return;
            }
            if (put)
                result = platform::ExtractZip(archive, task.Folder, {}, cancel);
        }
        end = Unpacked(task, result);
    });
    return end;
}

// Checks the volume's folder against its archive.
TVolumeArchiveJob::TEnd Verify(const TVolumeTask& task)
{
    if (platform::ZipExtractionUnfinished(task.Folder))
        return { TVolumeOutcome::Mismatch, {}, {} };
    const QString archive = CourseFile(task.Data, ArchiveName(task.Volume));
    // Without an archive there is nothing to compare with: complete.
    if (!QFileInfo(archive).isFile())
        return {};
    const platform::TZipResult result = platform::VerifyZip(archive, task.Folder);
    if (result.Error == platform::TZipError::Mismatch)
        return { TVolumeOutcome::Mismatch, {}, result };
    // An archive that cannot be read cannot say the folder is incomplete.
    if (!result.Ok())
        qCWarning(lcApp) << "volume" << task.Volume << ": cannot check against its archive:" << result.Message;
    return { TVolumeOutcome::Ready, {}, result };
}

} // namespace

TVolumeArchiveJob::TVolumeArchiveJob()
{
    FJob.OnFinished = [this] {
        FEnd = FWorkEnd;
        if (OnDone)
            OnDone();
    };
}

TVolumeArchiveJob::~TVolumeArchiveJob() = default;

bool TVolumeArchiveJob::Start(
    TKind kind, int32_t n, const TMainDataObj& data, const std::optional<QString>& source)
{
    const TVolumeFiles files = GetVolumeFiles(data, n);
    if (FJob.Running() || !files.Valid())
        return false;
    FKind = kind;
    FWorkEnd = {};
    TVolumeTask task { n, QDir::cleanPath(data.CourseFolder()), data.AppAlias().Folder(), files.Folder, source, Copy };
    return FJob.Start([this, kind, task = std::move(task)](platform::TWorkerContext& context) {
        FWorkEnd = kind == TKind::Extract ? Extract(task, context.Cancel().Flag()) : Verify(task);
    });
}

bool TVolumeArchiveJob::Start(TKind kind, const QString& archive, const QString& folder)
{
    if (FJob.Running())
        return false;
    FKind = kind;
    FWorkEnd = {};
    return FJob.Start([this, kind, archive, folder](platform::TWorkerContext& context) {
        FWorkEnd.Result = kind == TKind::Extract ? platform::ExtractZip(archive, folder, {}, context.Cancel().Flag())
                                                 : platform::VerifyZip(archive, folder);
        if (!FWorkEnd.Result.Ok())
            FWorkEnd.Outcome = FWorkEnd.Result.Error == platform::TZipError::Cancelled ? TVolumeOutcome::Cancelled
                                                                                         : TVolumeOutcome::Failed;
    });
}

} // namespace mirelo
