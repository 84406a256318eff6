#include "app/course_volumes.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "app/main_data.h"
#include "engine/vx_scene.h"
#include "platform/cached_file_stream.h"
#include "platform/disk_space.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mirelo {

TVolumeFiles GetVolumeFiles(const TMainDataObj& data, int32_t n)
{
    const TPathAlias* alias = data.PathEnglish(n);
    if (!alias)
        return {};
    return { alias->Folder(), data.AppAlias().GetFullPath(QStringLiteral("English%1.zip").arg(n)) };
}

namespace {

// DeleteVolumeFiles in the volume's folder, under the install's lock (held:
// it is held; without it nothing is deleted, as another program may be
// unpacking these files).
void DeleteVolumeFilesIn(const QString& folder, int32_t n, bool held)
{
    if (!held) {
        qCWarning(lcApp) << "volume" << n << ": its files in" << folder << "are not deleted without the install's lock";
        return;
    }
    const QStringList own { TMainDataObj::VolumeSceneName(n).toLower(), QStringLiteral("globals.gmf"),
        QStringLiteral("music.mp3") };
    // Names are matched without regard to case, as the course's own names are.
    for (const QString& name : platform::ListFolder(folder)) {
        const QString lower = name.toLower();
        if (!own.contains(lower) && !lower.endsWith(QStringLiteral(".ver")))
            continue;
        const QString path = QDir(folder).filePath(name);
        if (!QFile::remove(path))
            qCWarning(lcApp) << "volume" << n << ": cannot delete" << path;
    }
}

} // namespace

bool DeleteVolumeFiles(const TMainDataObj& data, int32_t n)
{
    const TVolumeFiles files = GetVolumeFiles(data, n);
    if (!files.Valid())
        return false;
    TInstallHooks hooks;
    hooks.OnWait = [n] {
        qCInfo(lcApp) << "volume" << n << ": the course is being installed or unpacked; its files are not deleted";
    };
    hooks.Stop = [] { return true; }; // never waited for
    bool deleted = false;
    WithInstallLock(QDir::cleanPath(data.CourseFolder()), hooks, [&](bool held) {
        DeleteVolumeFilesIn(files.Folder, n, held);
        deleted = held;
    });
    return deleted;
}

platform::TFolderLock::TTry TryLockVolume(const TMainDataObj& data, int32_t n, platform::TFolderLock& lock)
{
    const TPathAlias* alias = data.PathEnglish(n);
    if (!alias) {
        errno = EINVAL;
        return platform::TFolderLock::TTry::Failed;
    }
    return lock.TryLock(alias->Folder());
}

QString VolumeFaultMessage(int32_t n, const TCourseInstallResult& fault)
{
    return InstallFaultMessage(fault, strings::VolumeNotReady(n), strings::PressVolumeAgain(n));
}

namespace {

// A fault of kind at where.
TCourseInstallResult FaultAt(TInstallFault kind, const QString& where, int err = 0)
{
    TCourseInstallResult fault;
    fault.Ok = false;
    fault.Fault = kind;
    fault.Where = fault.File = where;
    fault.Error = err;
    return fault;
}

// A failed write into the volume's folder (err: the system's error number).
TCourseInstallResult WriteFault(int err, const QString& folder)
{
    return FaultAt(InstallFaultOf(err, folder), folder, err);
}

// The fault of a folder that cannot be written (a read-only disk, another
// user's folder), or none.
std::optional<TCourseInstallResult> NotWritable(const QString& folder)
{
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return std::nullopt;
    return WriteFault(errno, folder);
}

} // namespace

QString VolumeWriteFaultMessage(int32_t n, const QString& folder, int err, int64_t needBytes)
{
    TCourseInstallResult fault = WriteFault(err, folder);
    fault.MissingBytes = needBytes;
    return VolumeFaultMessage(n, fault);
}

TCourseInstallResult PrepareVolumeFolder(const QString& folder)
{
    if (TCourseInstallResult link = FindLinkLeadingNowhere(folder); !link.Ok)
        return link;
    if (TCourseInstallResult made = MakeCourseFolder(folder); !made.Ok)
        return made;
    return NotWritable(folder).value_or(TCourseInstallResult {});
}

TStartSceneCheck CheckStartScene(const TMainDataObj& data, int32_t n)
{
    const TVolumeFiles files = GetVolumeFiles(data, n);
    if (!files.Valid())
        return {};
    const QString path = CourseFile(files.Folder, QStringLiteral("User.gmf"));
    auto damaged = [&](const char* why) {
        qCWarning(lcApp) << "volume" << n << ": its start scene" << path << why;
        return TStartSceneCheck { true, {} };
    };
    auto told = [&](const char* why, const QString& message) {
        qCWarning(lcApp) << "volume" << n << ": its start scene" << path << why << "; nothing is repaired";
        return TStartSceneCheck { false, message };
    };
    auto unreadable = [&](int err) {
        return told("cannot be read",
            strings::VolumeFileUnreadable(
                n, path, platform::SystemErrorText(err), err == EACCES || err == EPERM));
    };
    // A link the learner made to it is followed, as the window does.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? damaged("is missing") : unreadable(errno);
    if (!S_ISREG(st.st_mode))
        return told("is no file",
            VolumeFaultMessage(
                n, FaultAt(S_ISDIR(st.st_mode) ? TInstallFault::FolderInPlace : TInstallFault::OtherInPlace, path)));
    if (st.st_size == 0)
        return damaged("is empty");
    // Read through: a file that cannot be read, or a disk that fails, is
    // told; its first bytes must be a scene's header.
    platform::TFileHandle file;
    if (!file.Open(path, { platform::TOpenAccess::Read }))
        return unreadable(errno);
    // The header and the info record's counts and check value.
    char head[SceneFile::HeaderSize + 20] = {};
    std::vector<char> block(size_t(1) << 16);
    int64_t at = 0;
    for (;;) {
        errno = 0;
        const int64_t got = file.ReadAll(block.data(), int64_t(block.size()));
        if (got < int64_t(block.size()) && errno != 0)
            return unreadable(errno);
        if (at < int64_t(sizeof head))
            std::memcpy(head + at, block.data(), size_t(std::min<int64_t>(got, int64_t(sizeof head) - at)));
        at += got;
        if (got < int64_t(block.size()))
            break;
    }
    file.Close();
    const uint32_t version = qFromLittleEndian<uint32_t>(head + SceneFile::SignatureSize);
    if (at < SceneFile::HeaderSize || std::memcmp(head, SceneFile::Signature, sizeof SceneFile::Signature) != 0
        || (version != SceneFile::Version && version != SceneFile::OldVersion))
        return damaged("is not a scene");
    // The scene reader has the last word: what it refuses again is damaged,
    // but for a scene of more objects than a scene may hold; what it reads
    // now failed for want of memory, or for a read error that passed.
    try {
        TCachedFileStream stream(path, fmOpenRead | fmShareDenyNone);
        TVXScene probe;
        probe.ScenePath = platform::IncludeTrailingPathDelimiter(files.Folder);
        if (probe.LoadFromStream(stream))
            return told("reads whole now", strings::VolumeFileNotOpened(n, path));
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "volume" << n << ": its start scene cannot be read again:" << e.what();
        return told("cannot be read again", strings::VolumeFileNotOpened(n, path));
    }
    // Larger than a scene may be only when its info record is right (its
    // check value) and the file could hold that many objects (a record takes
    // three bytes at least): a count in damaged bytes is damage, which
    // unpacking the volume again mends.
    constexpr int64_t kLeastObjectBytes = 3;
    const int32_t objects = qFromLittleEndian<int32_t>(head + SceneFile::HeaderSize);
    if (at >= int64_t(sizeof head) && objects > SceneFile::MaxObjects
        && qFromLittleEndian<int32_t>(head + SceneFile::HeaderSize + 16) == SceneFile::CheckValue
        && at - SceneFile::HeaderSize >= int64_t(objects) * kLeastObjectBytes)
        return told("holds more objects than a scene may", strings::VolumeFileTooLarge(n, path));
    return damaged("is cut short or damaged");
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
    TVolumeArchiveJob::TKind Kind = TVolumeArchiveJob::TKind::Extract;
    // Downloaded: the SHA-256 the archive must have, or empty.
    QByteArray Sha256;
    // The volume's start scene did not open from what was unpacked.
    bool Repair() const { return Kind == TVolumeArchiveJob::TKind::Repair; }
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

// The archive cannot give its volume as it is: damaged, not a zip archive,
// refused by the extraction's checks (a name leaving the folder, names that
// are one on some disk, too many entries, too large), or holding what the
// disk of the volume's folder cannot hold.
bool Damaged(const platform::TZipResult& result)
{
    switch (result.Error) {
    case platform::TZipError::Open:
    case platform::TZipError::Corrupt:
    case platform::TZipError::UnsafeEntry:
    case platform::TZipError::TooManyEntries:
    case platform::TZipError::TooLarge:
    case platform::TZipError::NotHeld:
        return true;
    default:
        return false;
    }
}

// The archive cannot be read on this machine now: it cannot be opened (its
// mode, too many open files), a read failed, memory ran out, or libzip is
// missing. Nothing is known about what it holds.
bool UnreadableHere(const platform::TZipResult& result)
{
    return result.Error == platform::TZipError::Unreadable || result.Error == platform::TZipError::NoLibrary;
}

// An archive that cannot be read here (err: the system's error number, 0
// for a missing libzip) stays as it is: its cause is told in the words a
// volume press uses, and the next press tries again.
TVolumeArchiveJob::TEnd NotReadHere(
    const TVolumeTask& task, const QString& archive, int err, const platform::TZipResult& result = {})
{
    const bool noLibrary = result.Error == platform::TZipError::NoLibrary;
    qCWarning(lcApp).noquote() << "volume" << task.Volume << ": its archive" << archive << "cannot be read here:"
                               << (noLibrary ? QStringLiteral("libzip is missing") : platform::SystemErrorText(err))
                               << "; it stays";
    QString message;
    if (noLibrary)
        message = strings::VolumeNoZipLibrary(task.Volume);
    else if (err == EMFILE || err == ENFILE || err == ENOMEM)
        message = strings::VolumeFileNotOpened(task.Volume, archive);
    else
        message = strings::VolumeFileUnreadable(
            task.Volume, archive, platform::SystemErrorText(err), err == EACCES || err == EPERM);
    return { TVolumeOutcome::Failed, message, result };
}

// True when the files of an archive give volume n once unpacked: its four
// files at the top (in any letter case, as the data module finds them), its
// start scene not empty.
bool GivesVolume(const platform::TZipContents& contents, int32_t n)
{
    const QStringList names = TMainDataObj::VolumeFiles(n);
    for (const QString& name : names) {
        const auto file = std::find_if(contents.Files.begin(), contents.Files.end(),
            [&](const platform::TZipFile& f) { return f.Path.compare(name, Qt::CaseInsensitive) == 0; });
        if (file == contents.Files.end() || (name == names.first() && file->Size == 0))
            return false;
    }
    return true;
}

// What stands at the archive's name (a link followed).
enum class TArchiveAt {
    Nothing,
    File, // a regular file
    LinkedFile, // a link the learner made to a regular file (never replaced)
    Folder,
    Other, // a named pipe, a socket, a device
};

TArchiveAt ArchiveAt(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return TArchiveAt::Nothing;
    if (S_ISREG(st.st_mode))
        return TArchiveAt::File;
    if (S_ISLNK(st.st_mode)) {
        // One that leads nowhere was told before; one that cannot be followed
        // otherwise is read as it is, and fails as a damaged archive would.
        if (::stat(native.constData(), &st) != 0 || S_ISREG(st.st_mode))
            return TArchiveAt::LinkedFile;
    }
    return S_ISDIR(st.st_mode) ? TArchiveAt::Folder : TArchiveAt::Other;
}

// The shipped archive of the task's volume, when the shipped course holds it
// as a regular file (its name in any letter case).
std::optional<QString> ShippedArchive(const TVolumeTask& task)
{
    if (!task.Source)
        return std::nullopt;
    const QString path
        = CourseFile(*task.Source, QFileInfo(task.Data).fileName() + u'/' + ArchiveName(task.Volume));
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return path;
}

// What the press will write: the shipped archive copied into the application
// folder (copy: its bytes; none when nothing is copied) and the files of
// unpack put into the volume's folder, on the file systems they go to. The
// end of the job when one of them has no room: too few files and folders can
// be made, or bytes are missing (the shortfall of the whole told).
std::optional<TVolumeArchiveJob::TEnd> NoRoom(
    const TVolumeTask& task, std::optional<int64_t> copy, const platform::TZipContents* unpack)
{
    struct TDisk {
        platform::TDiskRoom Room;
        QString Folder;
        int64_t Bytes = 0;
        int64_t Names = 0;
    };
    std::vector<TDisk> disks;
    auto on = [&disks](const QString& folder) -> TDisk& {
        const platform::TDiskRoom room = platform::GetDiskRoom(folder);
        for (TDisk& disk : disks)
            if (room.Device != 0 && disk.Room.Device == room.Device)
                return disk;
        disks.push_back({ room, folder });
        return disks.back();
    };
    if (copy) {
        TDisk& disk = on(task.Data);
        disk.Bytes += platform::WholeBlocks(*copy, disk.Room.BlockSize);
        disk.Names += 1;
    }
    if (unpack) {
        TDisk& disk = on(task.Folder);
        disk.Bytes += unpack->BytesOnDisk(disk.Room.BlockSize) + platform::TZipLimits {}.SpareBytes;
        disk.Names += unpack->NamesOnDisk();
    }
    int64_t missing = 0;
    for (const TDisk& disk : disks) {
        if (disk.Room.FreeNames >= 0 && disk.Room.FreeNames < disk.Names) {
            qCWarning(lcApp) << "volume" << task.Volume << ":" << disk.Names << "files and folders to make,"
                             << disk.Room.FreeNames << "can be made in" << disk.Folder;
            return Fault(task.Volume, FaultAt(TInstallFault::NoFileSlots, disk.Folder));
        }
        // Unknown free space: the writes tell.
        if (disk.Room.FreeBytes >= 0)
            missing += std::max<int64_t>(0, disk.Bytes - disk.Room.FreeBytes);
    }
    if (missing <= 0)
        return std::nullopt;
    qCWarning(lcApp) << "volume" << task.Volume << ":" << missing << "bytes more are needed to"
                     << (copy ? "put its archive back and unpack it" : "unpack it");
    return TVolumeArchiveJob::TEnd { TVolumeOutcome::Failed,
        strings::InstallNoSpace(strings::VolumeNotReady(task.Volume), missing, strings::PressVolumeAgain(task.Volume)),
        {} };
}

// How an extraction into the volume's folder ended, for the window; unpack:
// what it was to put there.
TVolumeArchiveJob::TEnd Unpacked(
    const TVolumeTask& task, const platform::TZipResult& result, const platform::TZipContents& unpack)
{
    if (result.Ok())
        return { TVolumeOutcome::Ready, {}, result };
    if (result.Error == platform::TZipError::Cancelled)
        return { TVolumeOutcome::Cancelled, {}, result };
    qCWarning(lcApp) << "volume" << task.Volume << ": cannot unpack its archive:" << result.Message << result.Entry;
    TVolumeArchiveJob::TEnd end { TVolumeOutcome::Failed, {}, result };
    if (result.Error == platform::TZipError::NoFileSlots) {
        end.Message = VolumeFaultMessage(task.Volume, FaultAt(TInstallFault::NoFileSlots, task.Folder));
        return end;
    }
    const TCourseInstallResult fault = result.Error == platform::TZipError::Write && result.SystemError
        ? WriteFault(result.SystemError, task.Folder)
        : TCourseInstallResult {};
    // A full disk tells what is missing, whether the check before the unpack
    // saw it or the disk filled during it; without a figure (the disk has
    // room again) as the box for too little space does. The other causes as
    // the install tells them; anything else as a data file that does not
    // open.
    if (result.Error == platform::TZipError::NoSpace || fault.Fault == TInstallFault::NoSpace) {
        const std::optional<TVolumeArchiveJob::TEnd> room = NoRoom(task, std::nullopt, &unpack);
        end.Message = room ? room->Message : strings::ResourceString(strings::NoSpace);
    } else if (fault.Fault == TInstallFault::None || fault.Fault == TInstallFault::Failed) {
        end.Message = strings::ResourceString(strings::DataFileError);
    } else {
        end.Message = VolumeFaultMessage(task.Volume, fault);
    }
    return end;
}

// Puts the shipped archive in place (putBack: over one that cannot give the
// volume, kept beside); put tells whether it was copied. Nothing when the
// unpack may go on, else how the job ends.
std::optional<TVolumeArchiveJob::TEnd> PutBack(const TVolumeTask& task, bool putBack, const TInstallHooks& hooks,
    bool held, bool& put, const QString& shipped, const platform::TZipContents* unpack)
{
    const TCoursePreparation copy = PutShippedFile(*task.Source, task.Course,
        QFileInfo(task.Data).fileName() + u'/' + ArchiveName(task.Volume), putBack, hooks, held);
    put = copy.State == TCoursePreparation::TState::Installed;
    if (put)
        qCInfo(lcApp) << "volume" << task.Volume << ": its archive was put back from the shipped course";
    if (copy.State == TCoursePreparation::TState::Stopped)
        return TVolumeArchiveJob::TEnd { TVolumeOutcome::Cancelled, {}, {} };
    if (copy.State != TCoursePreparation::TState::Incomplete)
        return std::nullopt;
    // The disk filled meanwhile: what is missing of the whole.
    if (copy.Install.Fault == TInstallFault::NoSpace)
        if (std::optional<TVolumeArchiveJob::TEnd> room = NoRoom(task, platform::FileSize(shipped), unpack))
            return room;
    return Fault(task.Volume, copy.Install);
}

// An archive that cannot give its volume and cannot be put back: a
// downloaded volume's (no course ships it) is kept beside, so that the volume
// is downloaded again (and one whose start scene did not open counts as not
// there until then); a link the learner made, or an archive as damaged as the
// shipped one, is told as a data file that does not open.
TVolumeArchiveJob::TEnd Unusable(
    const TVolumeTask& task, const QString& archive, TArchiveAt at, bool shipped, bool held)
{
    qCWarning(lcApp) << "volume" << task.Volume << ":" << archive << "cannot give the volume";
    if (shipped || at != TArchiveAt::File)
        return { TVolumeOutcome::Failed, strings::ResourceString(strings::DataFileError), {} };
    if (const int err = KeepFileAside(archive, "cannot give its volume, which no course ships"); err)
        qCWarning(lcApp) << "volume" << task.Volume << ": cannot keep" << archive
                         << "beside:" << platform::SystemErrorText(err);
    if (task.Repair())
        DeleteVolumeFilesIn(task.Folder, task.Volume, held);
    return { TVolumeOutcome::Failed, strings::VolumeDownloadAgain(task.Volume), {} };
}

// Makes the volume ready under the install's lock (held: the lock is held).
TVolumeArchiveJob::TEnd MakeReady(
    const TVolumeTask& task, const TInstallHooks& hooks, bool held, const std::atomic<bool>* cancel)
{
    if (held && QFileInfo(task.Folder).isDir())
        platform::RemoveZipLeftovers(task.Folder);
    // In any letter case; one put back bears the shipped one's name.
    QString archive = CourseFile(task.Data, ArchiveName(task.Volume));
    // A folder or a pipe at the archive's name is the learner's to move:
    // nothing is moved or made over it.
    const TArchiveAt at = ArchiveAt(archive);
    if (at == TArchiveAt::Folder || at == TArchiveAt::Other)
        return Fault(task.Volume,
            FaultAt(at == TArchiveAt::Folder ? TInstallFault::FolderInPlace : TInstallFault::OtherInPlace, archive));
    const std::optional<QString> shipped = ShippedArchive(task);
    // What the archive there holds, and whether it gives its volume.
    platform::TZipContents contents;
    bool gives = false;
    if (at != TArchiveAt::Nothing) {
        const platform::TZipResult listed = platform::ListZip(archive, contents);
        // One that cannot be read here is not known to be damaged: nothing
        // is put back over it or kept beside.
        if (UnreadableHere(listed))
            return NotReadHere(task, archive, listed.SystemError, listed);
        gives = listed.Ok() && GivesVolume(contents, task.Volume);
        if (!listed.Ok())
            qCWarning(lcApp) << "volume" << task.Volume << ": its archive cannot be unpacked:" << listed.Message
                             << listed.Entry;
    }
    // An archive lost is copied again; one that cannot give its volume, or
    // whose volume did not open, is put back when the shipped one differs.
    const bool copy = shipped
        && (at == TArchiveAt::Nothing
            || (at == TArchiveAt::File && (!gives || task.Repair()) && !SameFileBytes(archive, *shipped)));
    if (copy && at == TArchiveAt::File)
        qCWarning(lcApp).noquote() << "volume" << task.Volume << ":" << archive
                                   << (gives ? "differs from the shipped archive, and the volume did not open"
                                             : "cannot give the volume")
                                   << "; the shipped archive is put back";
    if (at != TArchiveAt::Nothing && !gives && !copy)
        return Unusable(task, archive, at, shipped.has_value(), held);
    if (const TCourseInstallResult made = MakeCourseFolder(task.Folder); !made.Ok)
        return Fault(task.Volume, made);
    if (at == TArchiveAt::Nothing && !copy) {
        if (!task.Repair())
            return { TVolumeOutcome::NoArchive, {}, {} };
        // Nothing to unpack it from again: a downloaded volume is downloaded
        // again, and counts as not there until then.
        qCWarning(lcApp) << "volume" << task.Volume << ": its start scene does not open, and it has no archive";
        DeleteVolumeFilesIn(task.Folder, task.Volume, held);
        return { TVolumeOutcome::Failed, strings::VolumeDownloadAgain(task.Volume), {} };
    }
    // A folder that cannot be written (a read-only disk, another user's
    // folder) is told as such, before its free space is counted.
    if (const std::optional<TCourseInstallResult> fault = NotWritable(task.Folder))
        return Fault(task.Volume, *fault);
    // Nothing is written before the room for all of it is counted: the copy
    // put back (over: over the archive there) and the files it holds.
    bool put = false;
    auto putBack = [&](bool over) -> std::optional<TVolumeArchiveJob::TEnd> {
        if (!platform::ListZip(*shipped, contents).Ok())
            contents = {}; // the unpack tells what is wrong with it
        if (std::optional<TVolumeArchiveJob::TEnd> room = NoRoom(task, platform::FileSize(*shipped), &contents))
            return room;
        return PutBack(task, over, hooks, held, put, *shipped, &contents);
    };
    if (copy) {
        if (std::optional<TVolumeArchiveJob::TEnd> failed = putBack(at != TArchiveAt::Nothing))
            return *failed;
        archive = CourseFile(task.Data, ArchiveName(task.Volume));
    } else if (std::optional<TVolumeArchiveJob::TEnd> room = NoRoom(task, std::nullopt, &contents)) {
        return *room;
    }
    platform::TZipResult result = platform::ExtractZip(archive, task.Folder, {}, cancel);
    // Damaged data, and names the volume's disk cannot hold, are found only
    // as the archive is read and its files made.
    if (Damaged(result) && shipped && !put && at == TArchiveAt::File && !SameFileBytes(archive, *shipped)) {
        if (std::optional<TVolumeArchiveJob::TEnd> failed = putBack(true))
            return *failed;
        if (put)
            result = platform::ExtractZip(archive, task.Folder, {}, cancel);
    }
    if (UnreadableHere(result))
        return NotReadHere(task, archive, result.SystemError, result);
    // A downloaded volume's archive (no course ships it) that cannot give
    // it goes aside, as one refused before the unpack does, so that the
    // volume is downloaded again.
    if (Damaged(result) && !shipped && at == TArchiveAt::File)
        return Unusable(task, archive, at, false, held);
    return Unpacked(task, result, contents);
}

// A downloaded archive that cannot give its volume (damaged, refused by the
// unpack's checks, not this volume's, not the file the settings name,
// holding what the volume's disk cannot hold): it goes, and the volume is to
// be downloaded again.
TVolumeArchiveJob::TEnd Refused(
    const TVolumeTask& task, const QString& archive, const QString& why, const platform::TZipResult& result = {})
{
    qCWarning(lcApp).noquote() << "volume" << task.Volume << ": the downloaded" << archive << why
                               << "; it is deleted";
    if (!QFile::remove(archive))
        qCWarning(lcApp) << "volume" << task.Volume << ": cannot delete" << archive;
    return { TVolumeOutcome::Failed,
        result.Error == platform::TZipError::NotHeld ? strings::VolumeDownloadNotHeld(task.Volume, result.Entry)
                                                     : strings::VolumeDownloadRefused(task.Volume),
        result };
}

// Whether the file at path has the SHA-256 sha256; nothing, with errno
// telling why, when it cannot be read here.
std::optional<bool> HasSha256(const QString& path, const QByteArray& sha256)
{
    platform::TFileHandle file;
    if (!file.Open(path, { platform::TOpenAccess::Read }))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> block(size_t(1) << 16);
    for (;;) {
        errno = 0;
        const int64_t got = file.ReadAll(block.data(), int64_t(block.size()));
        if (got < int64_t(block.size()) && errno != 0)
            return std::nullopt;
        hash.addData(QByteArrayView(block.data(), got));
        if (got < int64_t(block.size()))
            break;
    }
    return hash.result() == sha256;
}

// The volume's folder holds its four files (in any letter case) and no mark
// of an unpack cut short, as the data module's test of an installed volume
// asks.
bool VolumeWhole(const TVolumeTask& task)
{
    if (platform::ZipExtractionUnfinished(task.Folder))
        return false;
    const QStringList names = TMainDataObj::VolumeFiles(task.Volume);
    return std::all_of(names.begin(), names.end(),
        [&](const QString& name) { return QFileInfo(CourseFile(task.Folder, name)).isFile(); });
}

// Unpacks the archive a download put in the volume's folder, under the
// install's lock (held: the lock is held). The private folders of an unpack
// cut short go first. Nothing is written before the archive is known to give
// its volume and the room for its files is counted; one shown not to give
// it (or to hold what the volume's disk cannot hold) is deleted. Unpacked,
// it goes; kept when this machine's fault stopped the unpack or the reading
// of it (the next press unpacks it once that is mended).
TVolumeArchiveJob::TEnd UnpackDownloaded(const TVolumeTask& task, bool held, const std::atomic<bool>* cancel)
{
    if (held && QFileInfo(task.Folder).isDir())
        platform::RemoveZipLeftovers(task.Folder);
    const QString archive = task.Folder + u'/' + ArchiveName(task.Volume);
    const TArchiveAt at = ArchiveAt(archive);
    // Unpacked meanwhile (by another program whose download left it, or
    // before the end of a program that left it): the volume is there.
    if (at == TArchiveAt::Nothing)
        return { VolumeWhole(task) ? TVolumeOutcome::Ready : TVolumeOutcome::NoArchive, {}, {} };
    if (at == TArchiveAt::Folder || at == TArchiveAt::Other)
        return Fault(task.Volume,
            FaultAt(at == TArchiveAt::Folder ? TInstallFault::FolderInPlace : TInstallFault::OtherInPlace, archive));
    if (!task.Sha256.isEmpty()) {
        const std::optional<bool> same = HasSha256(archive, task.Sha256);
        const int err = errno;
        if (!same)
            return NotReadHere(task, archive, err);
        if (!*same)
            return Refused(task, archive, QStringLiteral("is not the archive the settings name"));
    }
    platform::TZipContents contents;
    const platform::TZipResult listed = platform::ListZip(archive, contents);
    if (UnreadableHere(listed))
        return NotReadHere(task, archive, listed.SystemError, listed);
    if (!listed.Ok())
        return Refused(
            task, archive, QStringLiteral("cannot be unpacked: ") + listed.Message + u' ' + listed.Entry, listed);
    if (!GivesVolume(contents, task.Volume))
        return Refused(task, archive, QStringLiteral("does not hold the volume's files"));
    if (const std::optional<TCourseInstallResult> fault = NotWritable(task.Folder))
        return Fault(task.Volume, *fault);
    if (std::optional<TVolumeArchiveJob::TEnd> room = NoRoom(task, std::nullopt, &contents))
        return *room;
    const platform::TZipResult result = platform::ExtractZip(archive, task.Folder, {}, cancel);
    if (UnreadableHere(result))
        return NotReadHere(task, archive, result.SystemError, result);
    if (Damaged(result))
        return Refused(task, archive,
            (result.Error == platform::TZipError::NotHeld ? QStringLiteral("holds what this disk cannot hold: ")
                                                          : QStringLiteral("is damaged: "))
                + result.Message + u' ' + result.Entry,
            result);
    if (result.Ok() && !QFile::remove(archive))
        qCWarning(lcApp) << "volume" << task.Volume << ": cannot delete" << archive;
    return Unpacked(task, result, contents);
}

// Whether the volume's folder differs from its archive: a file of it missing
// or changed, or an unpack cut short; result: the comparison's.
bool Differs(const TVolumeTask& task, platform::TZipResult& result)
{
    if (platform::ZipExtractionUnfinished(task.Folder))
        return true;
    const QString archive = CourseFile(task.Data, ArchiveName(task.Volume));
    // Without an archive there is nothing to compare with: complete.
    if (!QFileInfo(archive).isFile())
        return false;
    result = platform::VerifyZip(archive, task.Folder);
    if (result.Error == platform::TZipError::Mismatch)
        return true;
    // An archive that cannot be read cannot say the folder is incomplete.
    if (!result.Ok())
        qCWarning(lcApp) << "volume" << task.Volume << ": cannot check against its archive:" << result.Message;
    return false;
}

// The links on the way to the volume's folder and its archive that lead
// nowhere are told before anything is made or deleted.
std::optional<TVolumeArchiveJob::TEnd> LinkFault(const TVolumeTask& task)
{
    for (const QString& path : { task.Folder, CourseFile(task.Data, ArchiveName(task.Volume)) })
        if (const TCourseInstallResult link = FindLinkLeadingNowhere(path); !link.Ok)
            return Fault(task.Volume, link);
    return std::nullopt;
}

// Checks the volume's folder against its archive under the install's lock
// (held: it is held), so that an unpack another program runs is waited for
// rather than taken for files missing. Files missing or changed, or an unpack
// cut short: the volume's own files are deleted and the archive is unpacked
// again within the same hold of the lock.
TVolumeArchiveJob::TEnd Verify(
    const TVolumeTask& task, const TInstallHooks& hooks, bool held, const std::atomic<bool>* cancel)
{
    platform::TZipResult check;
    if (!Differs(task, check))
        return { TVolumeOutcome::Ready, {}, check };
    qCInfo(lcApp) << "volume" << task.Volume << ": files missing or changed, or an unpack cut short:"
                  << check.Mismatched.mid(0, 8);
    if (std::optional<TVolumeArchiveJob::TEnd> link = LinkFault(task)) {
        link->Reunpacked = true;
        return *link;
    }
    DeleteVolumeFilesIn(task.Folder, task.Volume, held);
    TVolumeArchiveJob::TEnd made = MakeReady(task, hooks, held, cancel);
    made.Reunpacked = true;
    return made;
}

// Does the task under the install's lock, waiting for it (waiting: called
// with true when another program holds it, with false once it is got; a
// cancel ends the wait).
TVolumeArchiveJob::TEnd Run(
    const TVolumeTask& task, const std::atomic<bool>* cancel, const std::function<void(bool)>& waiting)
{
    const TVolumeArchiveJob::TKind kind = task.Kind;
    if (kind != TVolumeArchiveJob::TKind::Verify)
        if (std::optional<TVolumeArchiveJob::TEnd> link = LinkFault(task))
            return *link;
    TInstallHooks hooks(task.Copy);
    hooks.Stop = [cancel] { return cancel->load(); };
    hooks.OnWait = [&task, &waiting] {
        qCInfo(lcApp) << "volume" << task.Volume
                      << ": another program is installing the course or unpacking a volume; waiting for it";
        waiting(true);
    };
    TVolumeArchiveJob::TEnd end { TVolumeOutcome::Cancelled, {}, {} };
    WithInstallLock(task.Course, hooks, [&](bool held) {
        waiting(false);
        switch (kind) {
        case TVolumeArchiveJob::TKind::Downloaded:
            end = UnpackDownloaded(task, held, cancel);
            break;
        case TVolumeArchiveJob::TKind::Verify:
            end = Verify(task, hooks, held, cancel);
            break;
        case TVolumeArchiveJob::TKind::Extract:
        case TVolumeArchiveJob::TKind::Repair:
            end = MakeReady(task, hooks, held, cancel);
            break;
        }
    });
    return end;
}

} // namespace

bool RemoveUnpackedDownload(const TMainDataObj& data, int32_t n)
{
    const TVolumeFiles files = GetVolumeFiles(data, n);
    if (!files.Valid())
        return false;
    // The name the download gives it; a link or a folder there is the
    // learner's.
    const QString archive = files.Folder + u'/' + ArchiveName(n);
    if (ArchiveAt(archive) != TArchiveAt::File)
        return false;
    // The archive is the download's while another program (or this one's
    // download form) gets the volume.
    platform::TFolderLock volume;
    if (volume.TryLock(files.Folder) == platform::TFolderLock::TTry::Busy) {
        qCInfo(lcApp) << "volume" << n << ": another program is getting it; the downloaded archive beside it stays";
        return false;
    }
    TInstallHooks hooks;
    hooks.OnWait = [n] {
        qCInfo(lcApp) << "volume" << n << ": the course is being installed or unpacked; the downloaded archive"
                      << "beside the volume stays for a later press";
    };
    hooks.Stop = [] { return true; }; // never waited for
    bool removed = false;
    WithInstallLock(QDir::cleanPath(data.CourseFolder()), hooks, [&](bool held) {
        if (!held || !data.IsEnglishAvailable(n) || ArchiveAt(archive) != TArchiveAt::File)
            return;
        removed = QFile::remove(archive);
        if (removed)
            qCInfo(lcApp) << "volume" << n << ": deleted" << archive
                          << ", which an unpack left beside the whole volume";
        else
            qCWarning(lcApp) << "volume" << n << ": cannot delete" << archive;
    });
    return removed;
}

TVolumeArchiveJob::TVolumeArchiveJob()
{
    FJob.OnProgress = [this] {
        const bool waiting = FWaiting.load();
        if (waiting == FWaitShown)
            return;
        FWaitShown = waiting;
        if (auto handler = OnWaiting)
            handler(waiting);
    };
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
    TVolumeTask task { n, QDir::cleanPath(data.CourseFolder()), data.AppAlias().Folder(), files.Folder, source, Copy,
        kind, Sha256 };
    FWaiting.store(false);
    FWaitShown = false;
    return FJob.Start([this, task = std::move(task)](platform::TWorkerContext& context) {
        FWorkEnd = Run(task, context.Cancel().Flag(), [this, &context](bool waiting) {
            if (FWaiting.exchange(waiting) != waiting)
                context.ReportProgress();
        });
    });
}

} // namespace mirelo
