#include "platform/disk_space.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace mirelo::platform {

namespace {

// A block size beyond this is no real one (the largest file systems use a
// few megabytes); the usual 4096 stands in for it.
constexpr uint64_t kLargestBlock = uint64_t(1) << 26;
constexpr uint64_t kInt64Max = uint64_t(std::numeric_limits<int64_t>::max());

std::mutex gProviderLock;
std::function<int64_t(const QString&)>& Provider()
{
    static std::function<int64_t(const QString&)> provider;
    return provider;
}
std::function<std::optional<TFileSystemCounts>(const QString&)>& CountsProvider()
{
    static std::function<std::optional<TFileSystemCounts>(const QString&)> provider;
    return provider;
}

std::optional<int64_t> ProvidedFreeBytes(const QString& folder)
{
    std::lock_guard lock(gProviderLock);
    if (Provider())
        return Provider()(folder);
    return std::nullopt;
}

// The file system of the nearest folder of path that exists: its counts and
// that folder's path; false when nothing of it can be asked.
bool AskFileSystem(const QString& folder, TFileSystemCounts& counts, QString& asked)
{
    if (folder.isEmpty())
        return false;
    QString path = QFileInfo(folder).absoluteFilePath();
    for (int depth = 0; depth < 256 && !path.isEmpty(); ++depth) {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(path).constData(), &st) == 0) {
            asked = path;
            counts = { uint64_t(st.f_blocks), uint64_t(st.f_bavail), uint64_t(st.f_frsize), uint64_t(st.f_files),
                uint64_t(st.f_favail) };
            std::lock_guard lock(gProviderLock);
            if (CountsProvider())
                if (const std::optional<TFileSystemCounts> given = CountsProvider()(path))
                    counts = *given;
            return true;
        }
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return false;
}

// The free bytes the counts tell; -1 when they cannot be a real figure.
int64_t FreeBytesOf(const TFileSystemCounts& c)
{
    if (c.Blocks == 0 || c.BlocksAvailable > c.Blocks || c.BlockSize == 0 || c.BlockSize > kLargestBlock
        || c.BlocksAvailable > kInt64Max / c.BlockSize)
        return -1;
    return int64_t(c.BlocksAvailable * c.BlockSize);
}

// The free files and folders the counts tell; -1 when the file system keeps
// no such count (it says it has none) or gives no real one.
int64_t FreeNamesOf(const TFileSystemCounts& c)
{
    if (c.Files == 0 || c.FilesAvailable > c.Files || c.FilesAvailable > kInt64Max)
        return -1;
    return int64_t(c.FilesAvailable);
}

} // namespace

int64_t GetDiskFreeBytes(const QString& folder)
{
    if (const std::optional<int64_t> provided = ProvidedFreeBytes(folder))
        return *provided;
    TFileSystemCounts counts;
    QString asked;
    if (!AskFileSystem(folder, counts, asked))
        return -1;
    return FreeBytesOf(counts);
}

TDiskRoom GetDiskRoom(const QString& folder)
{
    TDiskRoom room;
    TFileSystemCounts counts;
    QString asked;
    if (AskFileSystem(folder, counts, asked)) {
        room.FreeBytes = FreeBytesOf(counts);
        room.FreeNames = FreeNamesOf(counts);
        if (counts.BlockSize > 0 && counts.BlockSize <= kLargestBlock)
            room.BlockSize = int64_t(counts.BlockSize);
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

void SetFileSystemCountsForTesting(std::function<std::optional<TFileSystemCounts>(const QString& path)> counts)
{
    std::lock_guard lock(gProviderLock);
    CountsProvider() = std::move(counts);
}

} // namespace mirelo::platform
