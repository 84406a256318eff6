#include "platform/disk_space.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace mirelo::platform {

namespace {

std::mutex gProviderLock;
std::function<int64_t(const QString&)>& Provider()
{
    static std::function<int64_t(const QString&)> provider;
    return provider;
}

std::optional<int64_t> ProvidedFreeBytes(const QString& folder)
{
    std::lock_guard lock(gProviderLock);
    if (Provider())
        return Provider()(folder);
    return std::nullopt;
}

// The file system of the nearest folder of path that exists: its figures and
// that folder's path; false when nothing of it can be asked.
bool AskFileSystem(const QString& folder, struct statvfs& st, QString& asked)
{
    if (folder.isEmpty())
        return false;
    QString path = QFileInfo(folder).absoluteFilePath();
    for (int depth = 0; depth < 256 && !path.isEmpty(); ++depth) {
        if (::statvfs(QFile::encodeName(path).constData(), &st) == 0) {
            asked = path;
            return true;
        }
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return false;
}

} // namespace

int64_t GetDiskFreeBytes(const QString& folder)
{
    if (const std::optional<int64_t> provided = ProvidedFreeBytes(folder))
        return *provided;
    struct statvfs st {};
    QString asked;
    if (!AskFileSystem(folder, st, asked))
        return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

TDiskRoom GetDiskRoom(const QString& folder)
{
    TDiskRoom room;
    struct statvfs st {};
    QString asked;
    if (AskFileSystem(folder, st, asked)) {
        room.FreeBytes = int64_t(st.f_bavail) * int64_t(st.f_frsize);
        // A file system that does not count its inodes says it has none.
        if (st.f_files > 0)
            room.FreeNames = int64_t(st.f_favail);
        if (st.f_frsize > 0)
            room.BlockSize = int64_t(st.f_frsize);
        struct stat info {};
        if (::stat(QFile::encodeName(asked).constData(), &info) == 0)
            room.Device = uint64_t(info.st_dev);
    }
    if (const std::optional<int64_t> provided = ProvidedFreeBytes(folder))
        room.FreeBytes = *provided;
    return room;
}

void SetDiskFreeBytesForTesting(std::function<int64_t(const QString& folder)> provider)
{
    std::lock_guard lock(gProviderLock);
    Provider() = std::move(provider);
}

} // namespace mirelo::platform
