#include "app/app_folders.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "platform/disk_space.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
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

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The path of relative (names separated by '/') in folder, each name matched
// in any letter case as the data module matches them, else kept as given.
QString FindInFolder(const QString& folder, const QString& relative)
{
    QString path = folder;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts))
        path += u'/' + platform::MatchFolderEntry(path, part).value_or(part);
    return path;
}

} // namespace

bool CourseInstalled(const QString& courseFolder)
{
    return QFileInfo(FindInFolder(courseFolder, QStringLiteral("Data/Main.gmf"))).isFile();
}

QString CourseFile(const QString& folder, const QString& name)
{
    return FindInFolder(QDir::cleanPath(folder), name);
}

QString CourseSubfolder(const QString& courseFolder, const QString& name)
{
    return platform::MatchFolderEntry(courseFolder, name).value_or(name);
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

// Names of the install's own files: the mark (and the lock file of earlier
// starts), their temporary files and the temporary copies. No course ships
// one.
bool IsInstallFile(const QString& name) { return name.startsWith(QStringLiteral(".mirelo-")); }

// The install's temporary copies and the mark's temporary files: names only
// the install makes, so removing them never touches another program's file
// (nor a window's own saves, "<name>.tmp-XXXXXX").
bool IsInstallLeftover(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.mirelo-(copy-|install\\.tmp-)[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// The kind of what stands at path (S_IFREG, S_IFDIR, S_IFLNK …), a link not
// followed; 0 when nothing does.
mode_t KindAt(const QString& path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// The place a chain of links from link leads to that is not there: the
// target of the last link of the chain (the first link's target when the
// links lead round in a loop).
QString MissingPlace(const QString& link)
{
    QString at = link;
    for (int hop = 0; hop < 40; ++hop) {
        const QString to = QDir::cleanPath(QFileInfo(at).symLinkTarget());
        if (KindAt(to) != S_IFLNK)
            return to;
        at = to;
    }
    return QDir::cleanPath(QFileInfo(link).symLinkTarget());
}

// Where the link at path leads (an absolute path: the place that is not
// there, at the end of a chain of links), when nothing stands there: a folder
// moved to a disk that is not connected, or moved away (or links that lead
// round in a loop). Nothing when path is no link or its target is there.
std::optional<QString> LeadsNowhere(const QString& path)
{
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    if (::stat(Native(path).constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR && errno != ELOOP))
        return std::nullopt;
    return MissingPlace(path);
}

// A link that leads nowhere, and where it leads.
struct TLinkNowhere {
    QString Link;
    QString LeadsTo;
};

// The first link on the way to folder (an absolute path; folder itself
// included) that leads nowhere.
std::optional<TLinkNowhere> LinkNowhereOnTheWay(const QString& folder)
{
    QString path;
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const mode_t kind = KindAt(path);
        if (kind == 0)
            return std::nullopt; // nothing further on stands yet
        if (kind == S_IFLNK)
            if (std::optional<QString> to = LeadsNowhere(path))
                return TLinkNowhere { path, *to };
    }
    return std::nullopt;
}

// The files of a course source, relative to it, sorted: regular files only
// (links and special files are not copied), not the install's own files, and
// nothing of target when it lies inside the source, so that a course folder
// kept inside the shipped one is never copied into itself.
QStringList SourceFiles(const QString& from, const QString& target)
{
    struct stat targetStat {};
    const bool targetThere = ::stat(Native(target).constData(), &targetStat) == 0;
    auto isTarget = [&](const QString& folder) {
        struct stat st {};
        return folder == target
            || (targetThere && ::stat(Native(folder).constData(), &st) == 0 && st.st_dev == targetStat.st_dev
                && st.st_ino == targetStat.st_ino);
    };
    QStringList files;
    const std::function<void(const QString&, const QString&)> walk = [&](const QString& folder, const QString& prefix) {
        if (isTarget(folder))
            return;
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (IsInstallFile(name))
                continue;
            const mode_t kind = KindAt(folder + u'/' + name);
            if (kind == S_IFREG)
                files.append(prefix + name);
            else if (kind == S_IFDIR)
                walk(folder + u'/' + name, prefix + name + u'/');
        }
    };
    walk(from, QString());
    std::sort(files.begin(), files.end());
    return files;
}

// The files the program needs to start, in the order they are copied: the
// resource package (the keyboards, before the menu opens) and the menu scene.
const QStringList& StartFileNames()
{
    static const QStringList names { QStringLiteral("Data/GUI.rsf"), QStringLiteral("Data/Main.gmf") };
    return names;
}

bool IsStartFile(const QString& relative)
{
    return StartFileNames().contains(relative, Qt::CaseInsensitive);
}

// Of files, those the program needs to start (in any letter case), in the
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

// files in the order they are copied: the files the program needs to start,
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

// Why a folder could not be made: the system's error number, and the folder
// it concerns: the existing folder that could not take a new one, what stands
// where a folder belongs (ENOTDIR), or a link that leads nowhere (ENOENT, and
// LeadsTo where it leads).
struct TFolderFault {
    TFolderFault() = default;
    TFolderFault(int error, QString where, QString leadsTo = {})
        : Error(error)
        , Where(std::move(where))
        , LeadsTo(std::move(leadsTo))
    {
    }

    int Error = 0;
    QString Where;
    QString LeadsTo;
};

// Makes folder and the folders above it (links on the way are followed: the
// user set them up). Nothing is made where a link that leads nowhere points:
// that may be the bare mount point of a disk that is not connected.
TFolderFault MakeFolders(const QString& folder)
{
    struct stat st {};
    if (::stat(Native(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? TFolderFault {} : TFolderFault { ENOTDIR, folder };
    if (std::optional<QString> to = LeadsNowhere(folder))
        return { ENOENT, folder, *to };
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder)
        if (TFolderFault fault = MakeFolders(parent); fault.Error)
            return fault;
    if (::mkdir(Native(folder).constData(), 0777) == 0)
        return {};
    const int err = errno;
    if (err == EEXIST) {
        if (std::optional<QString> to = LeadsNowhere(folder))
            return { ENOENT, folder, *to };
        return QFileInfo(folder).isDir() ? TFolderFault {} : TFolderFault { ENOTDIR, folder };
    }
    return { err, parent };
}

// What stands at a shipped file's name in the course folder.
struct TPlace {
    enum class TKind {
        Missing, // nothing: Path is where the file goes
        File, // a regular file at Path
        Folder, // a folder at Path, where the file belongs
        FileOnTheWay, // something other than a folder at Path, where a folder on the way belongs
        Learners, // a link at Path, the file's name (LeadsTo: where, when it leads nowhere), or a special file
        Nowhere, // a link at Path, where a folder on the way belongs, that leads nowhere (to LeadsTo)
    };
    TPlace(TKind kind, QString path, QString leadsTo = {})
        : Kind(kind)
        , Path(std::move(path))
        , LeadsTo(std::move(leadsTo))
    {
    }

    TKind Kind = TKind::Missing;
    QString Path;
    QString LeadsTo;
};

// Finds the shipped file relative in the course folder, each name matched in
// any letter case (FindInFolder's rule). A link to a folder on the way is
// that folder; a link at the file's name is never followed.
TPlace Locate(const QString& course, const QString& relative)
{
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    QString path = course;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<QString> name = platform::MatchFolderEntry(path, parts[i]);
        const QString next = path + u'/' + name.value_or(parts[i]);
        const mode_t kind = name ? KindAt(next) : 0;
        if (kind == 0)
            return { TPlace::TKind::Missing, (QStringList { next } + parts.mid(i + 1)).join(u'/') };
        path = next;
        const bool last = i + 1 == parts.size();
        if (kind == S_IFLNK) {
            const std::optional<QString> nowhere = LeadsNowhere(path);
            if (last)
                return { TPlace::TKind::Learners, path, nowhere.value_or(QString()) };
            if (nowhere)
                return { TPlace::TKind::Nowhere, path, *nowhere };
            struct stat st {};
            if (::stat(Native(path).constData(), &st) != 0)
                return { TPlace::TKind::Learners, path }; // no permission: left alone
            if (!S_ISDIR(st.st_mode))
                return { TPlace::TKind::FileOnTheWay, path };
            continue;
        }
        if (!last) {
            if (kind != S_IFDIR)
                return { TPlace::TKind::FileOnTheWay, path };
            continue;
        }
        if (kind == S_IFREG)
            return { TPlace::TKind::File, path };
        return { kind == S_IFDIR ? TPlace::TKind::Folder : TPlace::TKind::Learners, path };
    }
    return { TPlace::TKind::Missing, path };
}

// True when the regular files a and b hold the same bytes.
bool SameBytes(const QString& a, const QString& b)
{
    const int64_t size = platform::FileSize(a);
    if (size < 0 || size != platform::FileSize(b))
        return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kPiece = qint64(1) << 18;
    while (true) {
        const QByteArray pa = fa.read(kPiece);
        if (pa != fb.read(kPiece))
            return false;
        if (pa.isEmpty())
            return fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
    }
}

// True when the course folder holds the shipped file relative as the program
// needs it to start: as shipped, byte for byte, or a link the learner made
// that leads somewhere.
bool AsShipped(const QString& from, const QString& course, const QString& relative)
{
    const TPlace place = Locate(course, relative);
    return (place.Kind == TPlace::TKind::Learners && place.LeadsTo.isEmpty())
        || (place.Kind == TPlace::TKind::File && SameBytes(from + u'/' + relative, place.Path));
}

// The plain copy's pieces, and how many of them may wait for the disk.
constexpr int64_t kCopyPiece = int64_t(1) << 20;
constexpr int64_t kPiecesUnwritten = 8;

// Starts the disk writing the piece of fd at offset, and waits for the piece
// written kPiecesUnwritten before it: a large copy then keeps few pages
// waiting for the disk, so neither its final sync nor a stop waits for the
// whole file to reach a slow disk.
void WriteBehind(int fd, int64_t offset, int64_t length)
{
    if (!platform::DiskSyncEnabled())
        return;
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
    const int64_t before = offset - kPiecesUnwritten * kCopyPiece;
    if (before >= 0)
        ::sync_file_range(fd, before, kCopyPiece,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

// The plain copy: every byte of from into to, checked to the end, with errno
// telling why when it fails (ECANCELED when stop answered true between two
// pieces). unreadable tells that the fault was the source's: it could not be
// opened or read (no permission, a damaged install), which is no fault of the
// course folder.
bool CopyBytes(const QString& from, const QString& to, const std::function<bool()>& stop, bool& unreadable)
{
    platform::TFileHandle in, out;
    if (!in.Open(from, { platform::TOpenAccess::Read })) {
        errno = ErrnoOr(EIO);
        unreadable = true;
        return false;
    }
    if (!out.Open(to, { platform::TOpenAccess::Write, true }))
        return false;
    std::vector<char> piece(static_cast<size_t>(kCopyPiece));
    for (int64_t offset = 0;; offset += kCopyPiece) {
        if (stop && stop()) {
            errno = ECANCELED;
            return false;
        }
        errno = 0;
        const int64_t n = in.ReadAll(piece.data(), kCopyPiece);
        if (n < kCopyPiece && errno != 0) {
            errno = ErrnoOr(EIO);
            unreadable = true;
            return false;
        }
        errno = 0;
        if (n > 0 && out.WriteAll(piece.data(), n) != n) {
            errno = ErrnoOr(EIO);
            return false;
        }
        if (n > 0)
            WriteBehind(out.Fd(), offset, n);
        if (n < kCopyPiece)
            break;
    }
    // A file system that reports a failed write only now (a network one).
    if (!out.Sync())
        return false;
    return ::close(out.Release()) == 0 || errno == EINTR;
}

// A new empty file in folder for a copy, under a name only the install uses,
// with the mode a new file gets under the umask; its path, or empty with errno
// telling why.
QString NewCopyFile(const QString& folder)
{
    const QString path = platform::CreateUniqueFile(folder + QStringLiteral("/.mirelo-copy-"), 0666);
    if (path.isEmpty() && errno == EEXIST)
        errno = EIO; // not EEXIST: that would mean the file is in place
    return path;
}

// Gives temp the name dest unless dest exists (whatever it is); 0 when temp
// is dest now, else the system's error number (EEXIST: dest was there).
int NameWithoutReplacing(const QString& temp, const QString& dest)
{
    const QByteArray t = Native(temp);
    const QByteArray d = Native(dest);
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
    if (KindAt(dest) != 0)
        return EEXIST;
    return ::rename(t.constData(), d.constData()) == 0 ? 0 : errno;
}

// True when path is an empty regular file (not a link).
bool IsEmptyFile(const QString& path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// True when a file kept beside path ("<name>.old", "<name>.old-N") holds the
// same bytes as path: two program versions that share a course folder put
// their own start files back in turn, and each is kept once.
bool KeptAlready(const QString& path)
{
    const QFileInfo info(path);
    const QRegularExpression kept(
        QStringLiteral("^%1\\.old(-[0-9]+)?$").arg(QRegularExpression::escape(info.fileName())));
    for (const QString& name : platform::ListFolder(info.absolutePath()))
        if (kept.match(name).hasMatch() && SameBytes(path, info.absolutePath() + u'/' + name))
            return true;
    return false;
}

// Keeps the file at path beside itself as "<name>.old" (else "<name>.old-2"
// …), never over anything; 0, or the system's error number.
int KeepAside(const QString& path)
{
    for (int n = 1; n <= 10000; ++n) {
        const QString aside = path + (n == 1 ? QStringLiteral(".old") : QStringLiteral(".old-%1").arg(n));
        const int err = NameWithoutReplacing(path, aside);
        if (!err)
            qCWarning(lcApp) << "course:" << path << "differs from the shipped file; kept as" << aside;
        if (err != EEXIST)
            return err;
    }
    return EIO; // not EEXIST: that would mean the copy is in place
}

// How a finished copy takes its place.
enum class TPut {
    New, // a free name, never over anything
    OverEmpty, // over an empty file, only while it is still empty
    OverOwn, // over a file of the program's own that differs from the shipped one, kept beside it
};

// Puts the finished copy temp at dest as put says; 0, or the system's error
// number (EEXIST: dest is something else now, and is left alone).
int Put(const QString& temp, const QString& dest, TPut put)
{
    switch (put) {
    case TPut::OverEmpty:
        if (!IsEmptyFile(dest))
            return EEXIST;
        return ::rename(Native(temp).constData(), Native(dest).constData()) == 0 ? 0 : errno;
    case TPut::OverOwn:
        if (KeptAlready(dest)) {
            qCInfo(lcApp) << "course:" << dest << "differs from the shipped file and is kept beside it already";
            return ::rename(Native(temp).constData(), Native(dest).constData()) == 0 ? 0 : errno;
        }
        if (const int err = KeepAside(dest); err && err != ENOENT)
            return err;
        break;
    case TPut::New:
        break;
    }
    return NameWithoutReplacing(temp, dest);
}

// How a copy of one file ended: 0, or the system's error number (EEXIST:
// its place was taken meanwhile, and is left alone; ECANCELED: asked to
// stop), and whether it was the shipped file that could not be read.
struct TCopyEnd {
    int Error = 0;
    bool Unreadable = false;
};

// Copies from to dest through a temporary copy beside it, put as put says;
// the unfinished copy goes when it fails or is stopped.
TCopyEnd CopyInto(const QString& from, const QString& dest, const TInstallHooks& hooks, TPut put)
{
    const QString temp = NewCopyFile(QFileInfo(dest).absolutePath());
    if (temp.isEmpty())
        return { ErrnoOr(EIO) };
    TCopyEnd end;
    try {
        errno = 0;
        if (!(hooks.Copy ? hooks.Copy(from, temp) : CopyBytes(from, temp, hooks.Stop, end.Unreadable)))
            end.Error = ErrnoOr(EIO);
    } catch (...) {
        end.Error = EIO;
    }
    if (!end.Error && !platform::SyncToDisk(temp))
        end.Error = ErrnoOr(EIO);
    if (!end.Error)
        end.Error = Put(temp, dest, put);
    if (end.Error)
        QFile::remove(temp);
    return end;
}

// Removes from folder the temporary copies of an install that was stopped.
void RemoveLeftovers(const QString& folder)
{
    for (const QString& name : platform::ListFolder(folder)) {
        if (IsInstallLeftover(name) && QFile::remove(folder + u'/' + name))
            qCInfo(lcApp) << "course: removed the unfinished copy" << folder + u'/' + name;
    }
}

// True when the file system holding folder (which exists) has no free inodes
// left.
bool NoFileSlotsLeft(const QString& folder)
{
    struct statvfs st {};
    return ::statvfs(Native(folder).constData(), &st) == 0 && st.f_files > 0 && st.f_favail == 0;
}

// What a failed write into the existing folder where says about the course
// folder.
TInstallFault FaultOf(int err, const QString& where)
{
    switch (err) {
    case ENOSPC:
        return NoFileSlotsLeft(where) ? TInstallFault::NoFileSlots : TInstallFault::NoSpace;
    case EDQUOT:
        return TInstallFault::Quota;
    case EROFS:
    case EACCES:
    case EPERM:
        return TInstallFault::CannotWrite;
    case ENOTDIR:
        return TInstallFault::FileInPlace;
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
// InstallCourse says; the files the program needs to start are copied again
// where they differ from the shipped ones, and so is every file when
// putBackAll is set. Temporary copies left in the
// folders it looks at are removed when removeLeftovers is set (under the
// lock: without it they may be another start's). stopped tells whether
// hooks.Stop ended the install.
TCourseInstallResult InstallFiles(const QString& from, const QString& to, const QStringList& files,
    const TInstallHooks& hooks, bool removeLeftovers, bool& stopped, bool putBackAll = false)
{
    TCourseInstallResult result;
    // A file the program needs to start is told before anything else.
    bool startTold = false;
    auto missing = [&](const QString& relative, const QString& dest, TInstallFault fault, const QString& where,
                       int err, const QString& leadsTo = {}) {
        const QString file = from + u'/' + relative;
        result.Ok = false;
        ++result.Missing;
        result.MissingBytes += std::max<int64_t>(0, platform::FileSize(file));
        const bool start = IsStartFile(relative);
        if (!startTold && (start || fault > result.Fault)) {
            result.Fault = fault;
            result.Where = where;
            result.LeadsTo = leadsTo;
            result.File = dest;
            result.Error = err;
            result.StartFile = startTold = start;
        }
        qCWarning(lcApp).nospace().noquote()
            << "course: cannot copy " << file << " to " << dest << " (" << InstallFaultText(fault) << ": " << where
            << (leadsTo.isEmpty() ? QString() : " leads to " + leadsTo)
            << (err ? ", " + platform::SystemErrorText(err) : QString()) << ")";
    };
    QSet<QString> looked, written;
    stopped = false;
    for (const QString& relative : files) {
        if (hooks.Stop && hooks.Stop()) {
            stopped = true;
            break;
        }
        const QString file = from + u'/' + relative;
        const TPlace place = Locate(to, relative);
        TPut put = TPut::New;
        switch (place.Kind) {
        case TPlace::TKind::Learners:
            // Counts as the file, wherever it leads; but the program cannot
            // start from a file that is not there.
            if (!place.LeadsTo.isEmpty() && IsStartFile(relative))
                missing(relative, place.Path, TInstallFault::LinkLeadsNowhere, place.Path, 0, place.LeadsTo);
            continue;
        case TPlace::TKind::Nowhere:
            missing(relative, FindInFolder(to, relative), TInstallFault::LinkLeadsNowhere, place.Path, 0,
                place.LeadsTo);
            continue;
        case TPlace::TKind::Folder:
            missing(relative, place.Path, TInstallFault::FolderInPlace, place.Path, 0);
            continue;
        case TPlace::TKind::FileOnTheWay:
            missing(relative, FindInFolder(to, relative), TInstallFault::FileInPlace, place.Path, 0);
            continue;
        case TPlace::TKind::File:
            if ((putBackAll || IsStartFile(relative)) ? SameBytes(file, place.Path)
                                                      : !(IsEmptyFile(place.Path) && platform::FileSize(file) > 0))
                continue;
            // An empty file holds nothing of the learner's.
            put = IsEmptyFile(place.Path) ? TPut::OverEmpty : TPut::OverOwn;
            break;
        case TPlace::TKind::Missing:
            break;
        }
        const QString folder = QFileInfo(place.Path).absolutePath();
        if (const TFolderFault fault = MakeFolders(folder); fault.Error) {
            if (!fault.LeadsTo.isEmpty())
                missing(relative, place.Path, TInstallFault::LinkLeadsNowhere, fault.Where, 0, fault.LeadsTo);
            else
                missing(relative, place.Path, FaultOf(fault.Error, fault.Where), fault.Where, fault.Error);
            continue;
        }
        if (removeLeftovers && !looked.contains(folder)) {
            looked.insert(folder);
            RemoveLeftovers(folder);
        }
        const TCopyEnd end = CopyInto(file, place.Path, hooks, put);
        if (end.Error == ECANCELED) {
            stopped = true;
            break;
        }
        if (end.Error == EEXIST)
            continue; // put there meanwhile, by another hand
        if (end.Unreadable) {
            missing(relative, place.Path, TInstallFault::SourceUnreadable, file, end.Error);
            continue;
        }
        if (end.Error) {
            missing(relative, place.Path, FaultOf(end.Error, folder), folder, end.Error);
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

// The install lock: an advisory lock on the course folder's own descriptor,
// held while the object lives. Nothing that stands at a name in the folder is
// opened for it, so nothing there can be truncated or followed. Without it (a
// folder that cannot be made or opened, a file system without such locks) the
// install goes on unlocked and removes no temporary copy, as it may be
// another start's.
class TInstallLock {
public:
    TInstallLock(const QString& course, const TInstallHooks& hooks)
    {
        MakeFolders(course);
        FFd = ::open(Native(course).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd < 0) {
            Unlocked(course);
            return;
        }
        bool waiting = false;
        while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                Unlocked(course);
                return;
            }
            if (!waiting) {
                waiting = true;
                if (hooks.OnWait)
                    hooks.OnWait();
                else
                    qCInfo(lcApp) << "course: another start is installing into" << course << "; waiting for it";
            }
            // No time limit: a slow disk makes a long install, and a start
            // that dies lets its lock go. A quit signal ends the pause at once.
            if (hooks.Stop && hooks.Stop()) {
                FStopped = true;
                Release();
                return;
            }
            const timespec pause { 0, 100'000'000 };
            ::nanosleep(&pause, nullptr);
        }
        FHeld = true;
    }
    ~TInstallLock() { Release(); }
    TInstallLock(const TInstallLock&) = delete;
    TInstallLock& operator=(const TInstallLock&) = delete;

    bool Held() const { return FHeld; }
    bool Stopped() const { return FStopped; }

private:
    void Unlocked(const QString& course)
    {
        const QString why = platform::SystemErrorText(errno);
        qCWarning(lcApp).noquote() << "course: installing without a lock; cannot lock" << course << ":" << why;
        Release();
    }
    void Release()
    {
        if (FFd >= 0)
            ::close(FFd); // lets the lock go
        FFd = -1;
    }

    int FFd = -1;
    bool FHeld = false;
    bool FStopped = false;
};

} // namespace

TCourseInstallResult InstallCourse(const QString& source, const QString& target, const TCourseFileCopy& copy)
{
    const QString from = CleanAbsolute(source);
    const QString to = CleanAbsolute(target);
    bool stopped = false;
    return InstallFiles(
        from, to, InstallOrder(from, SourceFiles(from, to)), TInstallHooks(copy), false, stopped);
}

TCoursePreparation PrepareCourse(
    const QString& courseFolder, const std::optional<QString>& source, const TInstallHooks& hooks)
{
    TCoursePreparation preparation;
    const QString course = CleanAbsolute(courseFolder);
    // The course folder, or the data folder or a start file in it, moved to a
    // disk that is not connected: nothing can be installed or opened until it
    // is, and nothing is made where the link leads.
    auto unreachable = [&](const QString& link, const QString& leadsTo, const QString& file) {
        preparation.State = TCoursePreparation::TState::Incomplete;
        preparation.Install.Ok = false;
        preparation.Install.Fault = TInstallFault::LinkLeadsNowhere;
        preparation.Install.Where = link;
        preparation.Install.LeadsTo = leadsTo;
        preparation.Install.File = file;
        preparation.Install.StartFile = true;
        qCWarning(lcApp).nospace().noquote() << "course: " << link << " leads to " << leadsTo << ", which is not there";
        return preparation;
    };
    if (const std::optional<TLinkNowhere> link = LinkNowhereOnTheWay(course))
        return unreachable(link->Link, link->LeadsTo, FindInFolder(course, StartFileNames().last()));
    // A source that holds no menu has no course to install (a --course
    // folder given wrongly): the course folder is taken as it is.
    if (source && !CourseInstalled(*source))
        qCWarning(lcApp) << "course: no course to install in" << *source;
    if (!source || !CourseInstalled(*source)) {
        for (const QString& file : StartFileNames()) {
            const TPlace place = Locate(course, file);
            if (!place.LeadsTo.isEmpty())
                return unreachable(place.Path, place.LeadsTo, FindInFolder(course, file));
        }
        preparation.State = CourseInstalled(course) ? TCoursePreparation::TState::Ready
                                                    : TCoursePreparation::TState::NoCourse;
        return preparation;
    }
    const QString from = CleanAbsolute(*source);
    const QStringList files = SourceFiles(from, course);
    const QStringList startFiles = StartFiles(files);
    const QByteArray mark = InstallMark(files);
    const QString markPath = course + u'/' + QString::fromUtf16(InstallMarkName);
    auto marked = [&] { return platform::ReadFileBounded(markPath, 4096) == mark; };
    // The mark never stands in for the files the program needs to start.
    auto starts = [&] {
        return CourseInstalled(course)
            && std::all_of(startFiles.begin(), startFiles.end(),
                [&](const QString& file) { return AsShipped(from, course, file); });
    };
    if (marked() && starts())
        return preparation;
    const TInstallLock lock(course, hooks);
    if (lock.Stopped()) {
        preparation.State = TCoursePreparation::TState::Stopped;
        return preparation;
    }
    if (marked() && starts())
        return preparation; // another start completed it meanwhile
    // Complete once: only what the program needs to start is copied again,
    // and what the learner deleted stays deleted.
    const bool complete = marked();
    if (lock.Held())
        RemoveLeftovers(course); // of the mark's writing, too
    bool stopped = false;
    preparation.Install =
        InstallFiles(from, course, complete ? startFiles : InstallOrder(from, files), hooks, lock.Held(), stopped);
    if (stopped) {
        preparation.State = TCoursePreparation::TState::Stopped;
        return preparation;
    }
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

TInstallFault InstallFaultOf(int err, const QString& where) { return FaultOf(err, where); }

TCourseInstallResult FindLinkLeadingNowhere(const QString& path)
{
    TCourseInstallResult result;
    if (const std::optional<TLinkNowhere> link = LinkNowhereOnTheWay(CleanAbsolute(path))) {
        result.Ok = false;
        result.Fault = TInstallFault::LinkLeadsNowhere;
        result.Where = link->Link;
        result.LeadsTo = link->LeadsTo;
        result.File = path;
    }
    return result;
}

TCourseInstallResult MakeCourseFolder(const QString& folder)
{
    TCourseInstallResult result;
    const TFolderFault fault = MakeFolders(CleanAbsolute(folder));
    if (!fault.Error)
        return result;
    result.Ok = false;
    result.File = folder;
    result.Where = fault.Where;
    result.LeadsTo = fault.LeadsTo;
    if (!fault.LeadsTo.isEmpty()) {
        result.Fault = TInstallFault::LinkLeadsNowhere;
    } else {
        result.Fault = FaultOf(fault.Error, fault.Where);
        result.Error = fault.Error;
    }
    return result;
}

bool WithInstallLock(const QString& courseFolder, const TInstallHooks& hooks, const std::function<void(bool held)>& work)
{
    const TInstallLock lock(CleanAbsolute(courseFolder), hooks);
    if (lock.Stopped())
        return false;
    work(lock.Held());
    return true;
}

namespace {

// The path of the shipped file relative (names matched in any letter case)
// in the course source, when it is a regular file there.
std::optional<QString> ShippedFile(const QString& source, const QString& relative)
{
    const QString file = FindInFolder(source, relative);
    if (KindAt(file) != S_IFREG)
        return std::nullopt;
    return file;
}

} // namespace

TCoursePreparation PutShippedFile(const QString& source, const QString& courseFolder, const QString& relative,
    bool putBack, const TInstallHooks& hooks, bool held)
{
    TCoursePreparation preparation;
    const QString from = CleanAbsolute(source);
    const std::optional<QString> shipped = ShippedFile(from, relative);
    if (!shipped)
        return preparation;
    bool stopped = false;
    // The source's own letter case, as the install copies it.
    preparation.Install = InstallFiles(from, CleanAbsolute(courseFolder),
        { shipped->mid(from.size() + 1) }, hooks, held, stopped, putBack);
    if (stopped)
        preparation.State = TCoursePreparation::TState::Stopped;
    else if (!preparation.Install.Ok)
        preparation.State = TCoursePreparation::TState::Incomplete;
    else if (preparation.Install.Copied > 0)
        preparation.State = TCoursePreparation::TState::Installed;
    return preparation;
}

QString InstallFailureMessage(const TCoursePreparation& preparation)
{
    if (preparation.State != TCoursePreparation::TState::Incomplete)
        return {};
    const TCourseInstallResult& install = preparation.Install;
    // A file the program needs to start is named with its folder.
    const QFileInfo file(install.File);
    return InstallFaultMessage(install,
        install.StartFile ? strings::InstallFileNotPlaced(file.fileName(), file.absolutePath())
                          : strings::InstallIncomplete());
}

QString InstallFaultMessage(const TCourseInstallResult& install, const QString& what, const QString& again)
{
    switch (install.Fault) {
    case TInstallFault::LinkLeadsNowhere:
        // At the start: the program's data did not open, whatever was done.
        return strings::InstallLinkLeadsNowhere(
            install.Where, install.LeadsTo, again.isEmpty() ? QString() : what, again);
    case TInstallFault::SourceUnreadable:
        return strings::InstallSourceUnreadable(what, install.Where,
            install.Error ? platform::SystemErrorText(install.Error) : QString(),
            install.Error == EACCES || install.Error == EPERM, again);
    case TInstallFault::NoSpace: {
        // What is missing: the bytes still to write less the free space.
        const int64_t free = std::max<int64_t>(0, platform::GetDiskFreeBytes(install.Where));
        return strings::InstallNoSpace(what, install.MissingBytes - free, again);
    }
    case TInstallFault::NoFileSlots:
        return strings::InstallNoFileSlots(what, again);
    case TInstallFault::Quota:
        return strings::InstallQuotaUsedUp(what, again);
    case TInstallFault::CannotWrite:
        return strings::InstallCannotWrite(what, install.Where, again);
    case TInstallFault::FolderInPlace:
        return strings::InstallFolderInPlace(what, install.Where, again);
    case TInstallFault::FileInPlace:
        return strings::InstallFileInPlace(what, install.Where, again);
    case TInstallFault::None:
    case TInstallFault::Failed:
        break;
    }
    return strings::InstallFailed(what, install.Error ? platform::SystemErrorText(install.Error) : QString(), again);
}

const char* InstallFaultText(TInstallFault fault)
{
    switch (fault) {
    case TInstallFault::None:
        return "nothing missing";
    case TInstallFault::Failed:
        return "a copy failed";
    case TInstallFault::SourceUnreadable:
        return "the shipped course cannot be read";
    case TInstallFault::LinkLeadsNowhere:
        return "a link leads nowhere";
    case TInstallFault::FolderInPlace:
        return "a folder stands in a file's place";
    case TInstallFault::FileInPlace:
        return "a file stands in a folder's place";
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
