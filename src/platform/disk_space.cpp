#include "platform/disk_space.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <sys/statvfs.h>

namespace mirelo::platform {

namespace {

std::mutex gProviderLock;
std::function<int64_t(const QString&)>& Provider()
{
    static std::function<int64_t(const QString&)> provider;
    return provider;
}

} // namespace

int64_t GetDiskFreeBytes(const QString& folder)
{
    {
        std::lock_guard lock(gProviderLock);
        if (Provider())
            return Provider()(folder);
    }
    if (folder.isEmpty())
        return -1;
    QString path = QFileInfo(folder).absoluteFilePath();
    for (int depth = 0; depth < 256 && !path.isEmpty(); ++depth) {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(path).constData(), &st) == 0)
            return int64_t(st.f_bavail) * int64_t(st.f_frsize);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return -1;
}

void SetDiskFreeBytesForTesting(std::function<int64_t(const QString& folder)> provider)
{
    std::lock_guard lock(gProviderLock);
    Provider() = std::move(provider);
}

} // namespace mirelo::platform
