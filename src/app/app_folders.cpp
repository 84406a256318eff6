#include "app/app_folders.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mirelo {

QString ChooseCourseFolder(const QString& option)
{
    if (!option.isEmpty())
        return QDir::cleanPath(QFileInfo(option).absoluteFilePath());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/mirelo"));
}

bool CourseInstalled(const QString& courseFolder)
{
    const std::optional<QString> menu = platform::ResolveInFolder(
        QStringLiteral("Data/Main.gmf"), platform::IncludeTrailingPathDelimiter(courseFolder));
    return menu && QFileInfo(*menu).isFile();
}

QString CourseSubfolder(const QString& courseFolder, const QString& name)
{
    const std::optional<QString> found =
        platform::ResolveInFolder(name, platform::IncludeTrailingPathDelimiter(courseFolder));
    return found ? QFileInfo(*found).fileName() : name;
}

std::optional<QString> FindCourseSource(const QString& option)
{
    if (!option.isEmpty())
        return QDir::cleanPath(QFileInfo(option).absoluteFilePath());
    const QString install = platform::ExecutableFolder();
    for (const QString& candidate :
        { install + QStringLiteral("../share/mirelo/course"), install + QStringLiteral("course") }) {
        const QString folder = QDir::cleanPath(candidate);
        if (CourseInstalled(folder))
            return folder;
    }
    return std::nullopt;
}

namespace {

QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A name of the install's own files in the course folder: the mark, the lock
// and the mark's temporary files.
bool IsInstallFile(const QString& name) { return name.startsWith(QString::fromUtf16(InstallMarkName)); }

// The files of a course source, relative to it, sorted; links and special
// files left out (they are not copied), and so are the install's own files.
QStringList SourceFiles(const QString& from)
{
    QStringList files;
    const QDir root(from);
    QDirIterator it(from, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.startsWith(QStringLiteral("..")) || IsInstallFile(relative))
            continue;
        files.append(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The files the program needs to open, in the order they are copied: the
// resource package (the keyboards, before the menu opens) and the menu scene.
const QStringList& StartFileNames()
{
    static const QStringList names { QStringLiteral("Data/GUI.rsf"), QStringLiteral("Data/Main.gmf") };
    return names;
}

// Of files, those the program needs to open (in any letter case), in the
// order above.
QStringList StartFiles(const QStringList& files)
{
    QStringList start;
    for (const QString& name : StartFileNames())
        for (const QString& file : files)
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                start.append(file);
    return start;
}

// files in the order they are copied: the files the program needs to open,
// then the rest from the smallest up (the volume archives last), so that a
// disk that fills keeps what opens the course.
QStringList InstallOrder(const QString& from, const QStringList& files)
{
    const QStringList start = StartFiles(files);
    std::vector<std::pair<int64_t, QString>> rest;
    for (const QString& file : files)
        if (!start.contains(file))
            rest.emplace_back(platform::FileSize(from + u'/' + file), file);
    std::sort(rest.begin(), rest.end());
    QStringList order = start;
    for (const auto& [size, file] : rest)
        order.append(file);
    return order;
}

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// Makes folder and the folders above it; 0, or the system's error number.
int MakeFolders(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return 0;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder)
        if (const int err = MakeFolders(parent))
            return err;
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return 0;
    if (errno == EEXIST)
        return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
    return errno;
}

// The plain copy: every byte of from into to, checked to the end, with errno
// telling why when it fails. A source that cannot be read answers EIO (a
// damaged install, not a full disk).
bool CopyBytes(const QString& from, const QString& to)
{
    platform::TFileHandle in, out;
    if (!in.Open(from, { platform::TOpenAccess::Read })) {
        errno = EIO;
        return false;
    }
    if (!out.Open(to, { platform::TOpenAccess::Write, true }))
        return false;
    constexpr int64_t kPiece = int64_t(1) << 20;
    std::vector<char> piece(static_cast<size_t>(kPiece));
    while (true) {
        errno = 0;
        const int64_t n = in.ReadAll(piece.data(), kPiece);
        if (n < kPiece && errno != 0) {
            errno = EIO;
            return false;
        }
        errno = 0;
        if (n > 0 && out.WriteAll(piece.data(), n) != n) {
            errno = ErrnoOr(EIO);
            return false;
        }
        if (n < kPiece)
            break;
    }
    // A file system that reports a failed write only now (a network one).
    if (!out.Sync())
        return false;
    return ::close(out.Release()) == 0 || errno == EINTR;
}

// Gives temp the name dest unless dest exists (whatever it is); 0 when temp
// is dest now, else the system's error number (EEXIST: dest was there).
int NameWithoutReplacing(const QString& temp, const QString& dest)
{
    const QByteArray t = QFile::encodeName(temp);
    const QByteArray d = QFile::encodeName(dest);
    if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, d.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that rename: a second link, then the temporary
    // name goes.
    if (::link(t.constData(), d.constData()) == 0) {
        ::unlink(t.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor links (FAT): checked, then renamed.
    if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink())
        return EEXIST;
    return ::rename(t.constData(), d.constData()) == 0 ? 0 : errno;
}

// True when path is an empty regular file (not a link).
bool IsEmptyFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Puts temp in the place of dest, an empty file, unless dest has become
// something else meanwhile (EEXIST then).
int ReplaceEmpty(const QString& temp, const QString& dest)
{
    if (!IsEmptyFile(dest))
        return EEXIST;
    return ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dest).constData()) == 0 ? 0 : errno;
}

// Removes from folder the temporary files of copies that an earlier install
// did not finish: "<name>.tmp-XXXXXX" (and "<name>.part" of older installs)
// where shipped(name) holds.
void RemoveStaleCopies(const QString& folder, const std::function<bool(const QString& name)>& shipped)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)(\\.tmp-[A-Za-z0-9]{6}|\\.part)$"));
    for (const QString& name : platform::ListFolder(folder)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch() || !shipped(m.captured(1)))
            continue;
        if (QFile::remove(folder + u'/' + name))
            qCInfo(lcApp) << "course: removed the unfinished copy" << folder + u'/' + name;
    }
}

// Copies from to dest through a temporary file beside it: to the free name
// dest, or over dest when replace is set (an empty file). 0, or the system's
// error number (EEXIST: dest was taken meanwhile, and is left alone).
int CopyInto(const QString& from, const QString& dest, const TCourseFileCopy& copy, bool replace)
{
    const QString temp = platform::CreateTempFileBeside(dest);
    if (temp.isEmpty())
        return ErrnoOr(EIO);
    int err = 0;
    try {
        errno = 0;
        if (!(copy ? copy(from, temp) : CopyBytes(from, temp)))
            err = ErrnoOr(EIO);
    } catch (...) {
        err = EIO;
    }
    if (!err && !platform::SyncToDisk(temp))
        err = ErrnoOr(EIO);
    if (!err)
        err = replace ? ReplaceEmpty(temp, dest) : NameWithoutReplacing(temp, dest);
    if (err)
        QFile::remove(temp);
    return err;
}

// True when the file system holding folder has no free inodes left.
bool NoFileSlotsLeft(const QString& folder)
{
    struct statvfs st {};
    return ::statvfs(QFile::encodeName(folder).constData(), &st) == 0 && st.f_files > 0 && st.f_favail == 0;
}

// What a failed write into folder says about the course folder.
TInstallFault FaultOf(int err, const QString& folder)
{
    switch (err) {
    case ENOSPC:
        return NoFileSlotsLeft(folder) ? TInstallFault::NoFileSlots : TInstallFault::NoSpace;
    case EDQUOT:
        return TInstallFault::Quota;
    case EROFS:
    case EACCES:
    case EPERM:
        return TInstallFault::CannotWrite;
    default:
        return TInstallFault::Failed;
    }
}

QByteArray InstallMark(const QStringList& files)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& file : files) {
        hash.addData(file.toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return QByteArrayLiteral("mirelo course install 1\n") + hash.result().toHex() + '\n';
}

// Copies files (relative to from, in the order given) into to as
// InstallCourse says.
TCourseInstallResult InstallFiles(const QString& from, const QString& to, const QStringList& files,
    const TCourseFileCopy& copy)
{
    TCourseInstallResult result;
    auto missing = [&](const QString& file, const QString& where, TInstallFault fault, int err) {
        result.Ok = false;
        ++result.Missing;
        result.MissingBytes += std::max<int64_t>(0, platform::FileSize(file));
        if (fault > result.Fault) {
            result.Fault = fault;
            result.Where = where;
        }
        qCWarning(lcApp).nospace().noquote()
            << "course: cannot copy " << file << " to " << where << " (" << InstallFaultText(fault)
            << (err ? ": " + platform::SystemErrorText(err) : QString()) << ")";
    };
    if (const int err = MakeFolders(to)) {
        for (const QString& relative : files)
            missing(from + u'/' + relative, to, FaultOf(err, QFileInfo(to).absolutePath()), err);
        return result;
    }
    const QString base = platform::IncludeTrailingPathDelimiter(to);
    QSet<QString> looked, written;
    for (const QString& relative : files) {
        const QString file = from + u'/' + relative;
        // In any letter case, as content names its files: a file the learner's
        // course has under another case is the same file.
        const std::optional<QString> resolved = platform::ResolveInFolder(relative, base);
        if (!resolved) {
            missing(file, to + u'/' + relative, TInstallFault::Failed, 0);
            continue;
        }
        const QString dest = *resolved;
        const QString folder = QFileInfo(dest).absolutePath();
        if (!looked.contains(folder)) {
            looked.insert(folder);
            const QString sourceFolder = QFileInfo(file).absolutePath();
            RemoveStaleCopies(
                folder, [&](const QString& name) { return QFileInfo(sourceFolder + u'/' + name).isFile(); });
        }
        const QFileInfo there(dest);
        if (there.isSymLink())
            continue; // the learner's, wherever it leads
        if (there.isDir()) {
            missing(file, dest, TInstallFault::FolderInPlace, 0);
            continue;
        }
        // An empty file where the shipped one is not empty holds nothing of
        // the learner's: it is copied again.
        const bool replace = there.exists() && IsEmptyFile(dest) && platform::FileSize(file) > 0;
        if (there.exists() && !replace)
            continue;
        if (const int err = MakeFolders(folder)) {
            missing(file, folder, FaultOf(err, QFileInfo(folder).absolutePath()), err);
            continue;
        }
        const int err = CopyInto(file, dest, copy, replace);
        if (err == EEXIST && QFileInfo::exists(dest))
            continue; // put there meanwhile, by another hand
        if (err) {
            missing(file, folder, FaultOf(err, folder), err);
            continue;
        }
        ++result.Copied;
        written.insert(folder);
    }
    // The new names on the disk too.
    for (const QString& folder : written)
        platform::SyncToDisk(folder, true);
    return result;
}

// True when the course folder holds the file relative of the source from as
// the program can open it: a regular file, not empty unless the shipped one
// is.
bool InPlace(const QString& from, const QString& course, const QString& relative)
{
    const std::optional<QString> resolved =
        platform::ResolveInFolder(relative, platform::IncludeTrailingPathDelimiter(course));
    if (!resolved)
        return false;
    const QFileInfo there(*resolved);
    return there.isFile() && (there.size() > 0 || platform::FileSize(from + u'/' + relative) == 0);
}

// The install lock of a course folder (a file of its own in it, so that it
// works on every file system that has advisory locks), held while the object
// lives. Without it (a folder that cannot be written, a file system without
// locks) the install goes on unlocked: it can write nothing then, or nothing
// would lock.
class TInstallLock {
public:
    TInstallLock(const QString& course, const std::function<void()>& onWait)
    {
        const QString path = course + u'/' + QString::fromUtf16(InstallLockName);
        if (MakeFolders(course) != 0 || !FFile.Open(path, { platform::TOpenAccess::Create, true })) {
            qCWarning(lcApp).noquote() << "course: installing without a lock; cannot open" << path << ":"
                                       << platform::SystemErrorText(errno);
            return;
        }
        if (FFile.TryLock())
            return;
        if (errno == EAGAIN || errno == EACCES) {
            if (onWait)
                onWait();
            else
                qCInfo(lcApp) << "course: another start is installing into" << course << "; waiting for it";
            // No time limit: a slow disk makes a long install, and a start that
            // dies lets its lock go.
            if (FFile.Lock())
                return;
        }
        qCWarning(lcApp).noquote() << "course: installing without a lock; cannot lock" << path << ":"
                                   << platform::SystemErrorText(errno);
        FFile.Close();
    }

private:
    platform::TFileHandle FFile; // closing it lets the lock go
};

} // namespace

TCourseInstallResult InstallCourse(const QString& source, const QString& target, const TCourseFileCopy& copy)
{
    const QString from = CleanAbsolute(source);
    return InstallFiles(from, CleanAbsolute(target), InstallOrder(from, SourceFiles(from)), copy);
}

TCoursePreparation PrepareCourse(const QString& courseFolder, const std::optional<QString>& source,
    const TCourseFileCopy& copy, const std::function<void()>& onWait)
{
    TCoursePreparation preparation;
    if (!source) {
        preparation.State = CourseInstalled(courseFolder) ? TCoursePreparation::TState::Ready
                                                          : TCoursePreparation::TState::NoCourse;
        return preparation;
    }
    const QString from = CleanAbsolute(*source);
    const QString course = CleanAbsolute(courseFolder);
    const QStringList files = SourceFiles(from);
    const QStringList startFiles = StartFiles(files);
    const QByteArray mark = InstallMark(files);
    const QString markPath = course + u'/' + QString::fromUtf16(InstallMarkName);
    auto marked = [&] { return platform::ReadFileBounded(markPath, 4096) == mark; };
    // The mark never stands in for the files the program needs to open.
    auto opens = [&] {
        return CourseInstalled(course)
            && std::all_of(startFiles.begin(), startFiles.end(),
                [&](const QString& file) { return InPlace(from, course, file); });
    };
    if (marked() && opens())
        return preparation;
    const TInstallLock lock(course, onWait);
    if (marked() && opens())
        return preparation; // another start completed it meanwhile
    // Complete once: only what the program needs to open is copied again, and
    // what the learner deleted stays deleted.
    const bool complete = marked();
    // A mark whose writing was cut short.
    RemoveStaleCopies(course, [](const QString& name) { return name == QString::fromUtf16(InstallMarkName); });
    preparation.Install = InstallFiles(from, course, complete ? startFiles : InstallOrder(from, files), copy);
    if (!preparation.Install.Ok) {
        preparation.State = TCoursePreparation::TState::Incomplete;
        return preparation;
    }
    // Without the mark the next start looks again and finds nothing to copy.
    if (!complete && !platform::SaveFileAtomic(markPath, mark))
        qCWarning(lcApp) << "course: cannot write" << markPath;
    preparation.State = TCoursePreparation::TState::Installed;
    return preparation;
}

QString InstallFailureMessage(const TCoursePreparation& preparation)
{
    if (preparation.State != TCoursePreparation::TState::Incomplete)
        return {};
    const TCourseInstallResult& install = preparation.Install;
    switch (install.Fault) {
    case TInstallFault::NoSpace:
        return strings::InstallNoSpace(install.MissingBytes);
    case TInstallFault::NoFileSlots:
        return strings::InstallNoFileSlots();
    case TInstallFault::Quota:
        return strings::InstallQuotaUsedUp();
    case TInstallFault::CannotWrite:
        return strings::InstallCannotWrite(install.Where);
    case TInstallFault::FolderInPlace:
        return strings::InstallFolderInPlace(install.Where);
    case TInstallFault::None:
    case TInstallFault::Failed:
        break;
    }
    return strings::InstallFailed();
}

const char* InstallFaultText(TInstallFault fault)
{
    switch (fault) {
    case TInstallFault::None:
        return "nothing missing";
    case TInstallFault::Failed:
        return "a copy failed";
    case TInstallFault::FolderInPlace:
        return "a folder stands in a file's place";
    case TInstallFault::NoSpace:
        return "no free space";
    case TInstallFault::NoFileSlots:
        return "no free inodes";
    case TInstallFault::Quota:
        return "the disk quota is used up";
    case TInstallFault::CannotWrite:
        return "the folder cannot be written";
    }
    return "";
}

} // namespace mirelo
