// Finding what stands where for the install: names in any letter case,
// kinds, links that lead nowhere, folders made, shipped files located.

#include "app/app_folders_places.h"

#include "app/app_folders.h"
#include "app/app_folders_faults.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace mirelo {

namespace install {

// Every system call here gets its path through this function, so names with non-ASCII letters
// reach lstat, stat and mkdir in the encoding QFile uses.
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString FindInFolder(const QString& folder, const QString& relative)
{
    QString path = folder;
    // The path grows one name at a time, so each MatchFolderEntry looks inside the path matched so
    // far. A name with no match is kept as given, and later names are then looked for under a path
    // that may not exist.
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts))
        path += u'/' + platform::MatchFolderEntry(path, part).value_or(part);
    return path;
}

QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Only the file-type bits of st_mode are returned, permission bits masked off, so callers compare
// against S_IFDIR or S_IFLNK directly.
mode_t KindAt(const QString& path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

namespace {

// The place a chain of links from link leads to that is not there: the
// target of the last link of the chain (the first link's target when the
// links lead round in a loop).
QString MissingPlace(const QString& link)
{
    QString at = link;
    // Follows at most 40 links; past that the chain is taken as a loop and the first link's own
    // target is returned.
    for (int hop = 0; hop < 40; ++hop) {
        // Each hop reads one link's target and stops at the first target that is not itself a
        // link.
        const QString to = QDir::cleanPath(QFileInfo(at).symLinkTarget());
        if (KindAt(to) != S_IFLNK)
            return to;
        at = to;
    }
    return QDir::cleanPath(QFileInfo(link).symLinkTarget());
}


} // namespace

std::optional<QString> LeadsNowhere(const QString& path)
{
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    // Reached only for a link. stat follows it, and only a missing target, a non-folder on the way
    // or a loop counts as leading nowhere; any other failure, such as a permission error, gives
    // nothing.
    if (::stat(Native(path).constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR && errno != ELOOP))
        return std::nullopt;
    return MissingPlace(path);
}

std::optional<TLinkNowhere> LinkNowhereOnTheWay(const QString& folder)
{
    QString path;
    // Starts from the root and adds one name per pass, so a link that leads nowhere is found
    // before any deeper one.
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

TFolderFault MakeFolders(const QString& folder)
{
    struct stat st {};
    // stat follows links, so a link to an existing folder counts as a folder and nothing is made.
    if (::stat(Native(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? TFolderFault {} : TFolderFault { ENOTDIR, folder };
    if (std::optional<QString> to = LeadsNowhere(folder))
        return { ENOENT, folder, *to };
    const QString parent = QFileInfo(folder).absolutePath();
    // Recurses toward the root, where absolutePath of "/" is "/" and the recursion ends, so every
    // folder above is made or found before this one.
    if (parent != folder)
        if (TFolderFault fault = MakeFolders(parent); fault.Error)
            return fault;
    if (::mkdir(Native(folder).constData(), 0777) == 0)
        return {};
    const int err = errno;
    // EEXIST means something stands here that the stat above did not see as a folder, or that
    // appeared after it; it is checked again the same way as at the start.
    if (err == EEXIST) {
        if (std::optional<QString> to = LeadsNowhere(folder))
            return { ENOENT, folder, *to };
        return QFileInfo(folder).isDir() ? TFolderFault {} : TFolderFault { ENOTDIR, folder };
    }
    // Any other mkdir failure is blamed on the parent, the existing folder that would not take the
    // new one.
    return { err, parent };
}

TPlace Locate(const QString& course, const QString& relative)
{
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    QString path = course;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<QString> name = platform::MatchFolderEntry(path, parts[i]);
        const QString next = path + u'/' + name.value_or(parts[i]);
        // A name with no match in any case gives kind 0 without a look.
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
            // The link leads somewhere, since LeadsNowhere gave nothing, so stat follows it to
            // learn whether a folder stands behind it.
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
    // Reached only when relative holds no names; Path is then the course folder itself.
    return { TPlace::TKind::Missing, path };
}

bool SameBytes(const QString& a, const QString& b)
{
    const int64_t size = platform::FileSize(a);
    // Sizes are compared first; a negative size from FileSize makes the answer false.
    if (size < 0 || size != platform::FileSize(b))
        return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    // Reads both files in 256 KiB pieces. Two empty reads mean both files ended together, and the
    // answer is then true only if neither reported a read error.
    constexpr qint64 kPiece = qint64(1) << 18;
    while (true) {
        const QByteArray pa = fa.read(kPiece);
        if (pa != fb.read(kPiece))
            return false;
        if (pa.isEmpty())
            return fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
    }
}

bool AsShipped(const QString& from, const QString& course, const QString& relative)
{
    const TPlace place = Locate(course, relative);
    // A link at the name that leads somewhere counts as the learner's choice; a link leading
    // nowhere sets LeadsTo and does not count.
    return (place.Kind == TPlace::TKind::Learners && place.LeadsTo.isEmpty())
        || (place.Kind == TPlace::TKind::File && SameBytes(from + u'/' + relative, place.Path));
}

bool IsEmptyFile(const QString& path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

} // namespace install

bool CourseInstalled(const QString& courseFolder)
{
    // The course counts as installed when Data/Main.gmf, matched in any case, is a regular file;
    // QFileInfo follows links here.
    return QFileInfo(install::FindInFolder(courseFolder, QStringLiteral("Data/Main.gmf"))).isFile();
}

QString CourseFile(const QString& folder, const QString& name)
{
    return install::FindInFolder(QDir::cleanPath(folder), name);
}

QString CourseSubfolder(const QString& courseFolder, const QString& name)
{
    // Returns only the matched name, not a path joined to courseFolder.
    return platform::MatchFolderEntry(courseFolder, name).value_or(name);
}

bool SameFileBytes(const QString& a, const QString& b) { return install::SameBytes(a, b); }

TCourseInstallResult FindLinkLeadingNowhere(const QString& path)
{
    TCourseInstallResult result;
    // The path is made absolute and cleaned first, since LinkNowhereOnTheWay builds its way from
    // the root.
    if (const std::optional<install::TLinkNowhere> link = install::LinkNowhereOnTheWay(install::CleanAbsolute(path))) {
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
    const install::TFolderFault fault = install::MakeFolders(install::CleanAbsolute(folder));
    if (!fault.Error)
        return result;
    result.Ok = false;
    result.File = folder;
    result.Where = fault.Where;
    result.LeadsTo = fault.LeadsTo;
    // A fault with LeadsTo set is reported as a link leading nowhere with no error number; every
    // other fault is classified by FaultOf.
    if (!fault.LeadsTo.isEmpty()) {
        result.Fault = TInstallFault::LinkLeadsNowhere;
    } else {
        result.Fault = install::FaultOf(fault.Error, fault.Where);
        result.Error = fault.Error;
    }
    return result;
}

} // namespace mirelo
