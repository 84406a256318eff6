/*
 * Provides whole-file operations built on POSIX calls and Qt: unique and exclusive creation with
 * O_EXCL and O_NOFOLLOW, atomic replacement, size-capped reads, byte-ordered folder listings and a
 * self-removing temporary folder. An atomic save runs MakeTempBeside, then the caller's writer,
 * then SyncToDisk on the temporary file, then rename, then SyncToDisk on the folder. A failure at
 * any step before the folder sync removes the temporary file. Syncs honour the switch set by
 * SetDiskSyncForTesting.
 */
#include "platform/files.h"

#include "platform/file_handle.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelo::platform {

bool SyncToDisk(const QString& path, bool folder)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    // A read-only descriptor is enough for fsync on a file or, with O_DIRECTORY, on a folder.
    do
        fd = ::open(native.constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // The open still happens with syncs off, so a missing path answers false either way.
    const bool ok = !DiskSyncEnabled() || ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool CreateFileExclusive(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int64_t ProcessId() { return int64_t(::getpid()); }

QString CreateUniqueFile(const QString& stem, uint32_t mode)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int err = EEXIST;
    // Only EEXIST tries another name, up to 100 times; any other error ends the loop at once and
    // is left in errno.
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        QByteArray name = QFile::encodeName(stem);
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters)) - 1)];
        int fd;
        do
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            return QFile::decodeName(name);
        }
        err = errno;
    }
    errno = err;
    return {};
}

namespace {

// A new empty file "<path>.tmp-XXXXXX" beside path (in the same folder, so
// the rename stays on one file system); its path, or empty (with a log line,
// errno telling why).
QString MakeTempBeside(const QString& path, uint32_t mode)
{
    const QString temp = CreateUniqueFile(path + QStringLiteral(".tmp-"), mode);
    if (temp.isEmpty()) {
        const int err = errno;
        qCWarning(lcPlatform) << "cannot make a temporary file beside" << path;
        errno = err;
    }
    return temp;
}

} // namespace

QString CreateTempFileBeside(const QString& path) { return MakeTempBeside(path, 0600); }

bool SaveFileAtomicWith(const QString& path, const std::function<bool(const QString& tempPath)>& write)
{
    // A new file gets the mode any new file gets under the umask; one that
    // replaces a file keeps that file's mode.
    const QString temp = MakeTempBeside(path, 0666);
    if (temp.isEmpty())
        return false;
    struct stat old {};
    // lstat does not follow a link, so only a regular file at path lends its permission bits; a
    // link or nothing leaves the umask mode.
    if (::lstat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(QFile::encodeName(temp).constData(), old.st_mode & 07777);
    bool ok = false;
    // A throwing writer counts as a failure, so the temporary file is still removed.
    try {
        ok = write(temp);
    } catch (...) {
        ok = false;
    }
    // The data reaches the disk before the rename, so after a crash path holds either the old file
    // or the complete new one.
    ok = ok && SyncToDisk(temp);
    if (ok && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        ok = false;
    if (!ok) {
        QFile::remove(temp);
        qCWarning(lcPlatform) << "could not replace" << path;
        return false;
    }
    // Syncs the folder so the rename itself survives a crash; its answer does not change the
    // result.
    SyncToDisk(QFileInfo(path).absolutePath(), true);
    return true;
}

bool SaveFileAtomic(const QString& path, const QByteArray& data)
{
    return SaveFileAtomicWith(path, [&](const QString& temp) {
        QFile f(temp);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
    });
}

int64_t FileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? int64_t(info.size()) : -1;
}

bool FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool RemoveFile(const QString& path)
{
    // A failed remove still counts as success when nothing is at path afterwards.
    return QFile::remove(path) || !QFileInfo::exists(path);
}

std::optional<QByteArray> ReadFileBounded(const QString& path, int64_t maxBytes)
{
    QFile f(path);
    if (maxBytes < 0 || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const int64_t size = f.size();
    if (size > maxBytes) {
        qCWarning(lcPlatform) << "file refused:" << path << "holds" << size << "bytes, more than" << maxBytes;
        return std::nullopt;
    }
    // Read in pieces up to one byte past the cap, so a file that grew meanwhile
    // is caught and nothing is reserved beyond what the file holds.
    QByteArray data;
    data.reserve(qsizetype(size));
    constexpr int64_t kPiece = int64_t(1) << 20;
    while (true) {
        // Each read asks for at most kPiece bytes and one byte more than the cap still allows. For
        // example, with maxBytes 10 and 10 bytes read it asks for 1: an empty piece ends the loop,
        // a non-empty one proves the file grew.
        const QByteArray piece = f.read(std::min<int64_t>(maxBytes - data.size(), kPiece - 1) + 1);
        if (f.error() != QFile::NoError)
            return std::nullopt;
        if (piece.isEmpty())
            break;
        data += piece;
        if (data.size() > maxBytes) {
            qCWarning(lcPlatform) << "file refused:" << path << "grew past" << maxBytes << "bytes while read";
            return std::nullopt;
        }
    }
    return data;
}

QStringList ListFolder(const QString& folder, const QStringList& nameFilters)
{
    QDir dir(folder);
    if (!nameFilters.isEmpty())
        dir.setNameFilters(nameFilters);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The entries are re-sorted by their UTF-8 bytes, which gives one fixed order for the same
    // names.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

TTempFolder::TTempFolder(const QString& prefix)
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + u'/' + prefix + QStringLiteral("-XXXXXX"));
    // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder with mode 0700. On
    // failure FPath stays empty and Valid is false.
    if (::mkdtemp(pattern.data()))
        FPath = QFile::decodeName(pattern);
    else
        qCWarning(lcPlatform) << "cannot make a temporary folder under" << QDir::tempPath();
}

TTempFolder::~TTempFolder()
{
    if (!FPath.isEmpty())
        QDir(FPath).removeRecursively();
}

} // namespace mirelo::platform
