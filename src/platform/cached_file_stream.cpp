#include "platform/cached_file_stream.h"

#include "platform/exceptions.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirelo {

namespace {

constexpr int64_t kPageSize = 64 * 1024;
// Pages one file keeps in memory (32 MiB) before clean ones are dropped.
constexpr size_t kMaxPages = 512;
// Changed pages (8 MiB) that make a write flush the cache.
constexpr size_t kMaxDirtyPages = 128;

QString SysErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool PWriteAll(int fd, const uint8_t* data, int64_t count, int64_t offset)
{
    while (count > 0) {
        ssize_t n = ::pwrite(fd, data, size_t(count), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= n;
        offset += n;
    }
    return true;
}

// Reads up to count bytes; answers how many (fewer at the end of the file or on an error).
int64_t PReadAll(int fd, uint8_t* data, int64_t count, int64_t offset)
{
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, data + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

// The pages of one file, shared by every stream open on it in this process.
class TFileCache {
public:
    struct Page {
        std::unique_ptr<uint8_t[]> Data;
        int64_t DirtyLo = 0; // changed bytes [DirtyLo, DirtyHi) of the page; empty when clean
        int64_t DirtyHi = 0;
        uint64_t Seq = 0; // order of the last change
        bool Dirty() const { return DirtyHi > DirtyLo; }
    };

    TFileCache(dev_t dev, ino_t ino, int64_t size)
        : Dev(dev)
        , Ino(ino)
        , Size(size)
        , DiskSize(size)
    {
    }

    std::mutex Lock;
    const dev_t Dev;
    const ino_t Ino;
    int64_t Size;     // the file's length as this process sees it
    int64_t DiskSize; // the length the file has on disk, as far as known

    // The page at index, loaded when not cached. Called with Lock held.
    Page& GetPage(int fd, bool writable, int64_t index, bool wholePage)
    {
        auto it = FPages.find(index);
        if (it != FPages.end())
            return it->second;
        if (FPages.size() >= kMaxPages)
            Shrink(fd, writable);
        Page page;
        page.Data = std::make_unique<uint8_t[]>(size_t(kPageSize)); // zeroed
        const int64_t start = index * kPageSize;
        if (!wholePage && start < DiskSize)
            PReadAll(fd, page.Data.get(), std::min(kPageSize, DiskSize - start), start);
        return FPages.emplace(index, std::move(page)).first->second;
    }

    void MarkDirty(Page& page, int64_t lo, int64_t hi)
    {
        if (!page.Dirty()) {
            page.DirtyLo = lo;
            page.DirtyHi = hi;
            ++FDirtyCount;
        } else {
            page.DirtyLo = std::min(page.DirtyLo, lo);
            page.DirtyHi = std::max(page.DirtyHi, hi);
        }
        page.Seq = ++FNextSeq;
    }

    bool TooManyDirty() const { return FDirtyCount > kMaxDirtyPages; }
    bool HasDirty() const { return FDirtyCount > 0; }

    // Writes the changed pages in the order of their last change. Called with
    // Lock held, fd open for writing.
    bool Flush(int fd)
    {
        if (FDirtyCount == 0)
            return true;
        std::vector<std::pair<uint64_t, int64_t>> order; // (seq, page index)
        order.reserve(FDirtyCount);
        for (auto& [index, page] : FPages) {
            if (page.Dirty())
                order.emplace_back(page.Seq, index);
        }
        std::sort(order.begin(), order.end());
        for (const auto& [seq, index] : order) {
            Page& page = FPages[index];
            const int64_t start = index * kPageSize;
            const int64_t hi = std::min(page.DirtyHi, Size - start);
            if (hi > page.DirtyLo) {
                if (!PWriteAll(fd, page.Data.get() + page.DirtyLo, hi - page.DirtyLo, start + page.DirtyLo))
                    return false;
                DiskSize = std::max(DiskSize, start + hi);
            }
            page.DirtyLo = page.DirtyHi = 0;
            --FDirtyCount;
        }
        return true;
    }

    // Forgets every page, changed ones included (the file was truncated or replaced).
    void Reset(int64_t size)
    {
        FPages.clear();
        FDirtyCount = 0;
        Size = DiskSize = size;
    }

private:
    // Makes room: flushes when the stream may write, then drops the clean pages.
    void Shrink(int fd, bool writable)
    {
        if (writable)
            Flush(fd);
        for (auto it = FPages.begin(); it != FPages.end();) {
            if (it->second.Dirty())
                ++it;
            else
                it = FPages.erase(it);
        }
    }

    std::unordered_map<int64_t, Page> FPages;
    size_t FDirtyCount = 0;
    uint64_t FNextSeq = 0;
};

namespace {

using TFileKey = std::pair<dev_t, ino_t>;

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<TFileKey, std::weak_ptr<TFileCache>>& Registry()
{
    static std::map<TFileKey, std::weak_ptr<TFileCache>> registry;
    return registry;
}

// The writable streams alive now, for FlushAll.
std::set<TCachedFileStream*>& WritableStreams()
{
    static std::set<TCachedFileStream*> streams;
    return streams;
}

} // namespace

TCachedFileStream::TCachedFileStream(const QString& fileName, uint16_t mode)
    : FFileName(fileName)
{
    QByteArray path = QFile::encodeName(fileName);
    const bool create = (mode & 0xFF00) == fmCreate;
    if (create) {
        FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (FHandle < 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, SysErrorText(errno)));
        FWritable = true;
    } else {
        FWritable = (mode & 0x0003) != fmOpenRead;
        FHandle = ::open(path.constData(), (FWritable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    }
    struct stat st {};
    if (FHandle >= 0 && (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode))) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(FHandle);
        FHandle = -1;
        errno = err;
    }
    if (FHandle < 0) {
        if (create)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, SysErrorText(errno)));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorText(errno)));
    }

    std::lock_guard registryLock(RegistryLock());
    auto& slot = Registry()[TFileKey(st.st_dev, st.st_ino)];
    FCache = slot.lock();
    if (!FCache) {
        FCache = std::make_shared<TFileCache>(st.st_dev, st.st_ino, int64_t(st.st_size));
        slot = FCache;
    } else if (create) {
        std::lock_guard lock(FCache->Lock);
        FCache->Reset(0);
    }
    if (FWritable)
        WritableStreams().insert(this);
}

TCachedFileStream::~TCachedFileStream()
{
    Flush();
    ::close(FHandle);
    std::lock_guard registryLock(RegistryLock());
    WritableStreams().erase(this);
    const TFileKey key(FCache->Dev, FCache->Ino);
    FCache.reset();
    auto it = Registry().find(key);
    if (it != Registry().end() && it->second.expired())
        Registry().erase(it);
}

int64_t TCachedFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    std::lock_guard lock(FCache->Lock);
    const int64_t n = std::min(count, FCache->Size - FPosition);
    if (n <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < n) {
        const int64_t pos = FPosition + done;
        const int64_t index = pos / kPageSize;
        const int64_t offset = pos - index * kPageSize;
        const int64_t part = std::min(n - done, kPageSize - offset);
        TFileCache::Page& page = FCache->GetPage(FHandle, FWritable, index, false);
        std::memcpy(out + done, page.Data.get() + offset, size_t(part));
        done += part;
    }
    FPosition += n;
    return n;
}

int64_t TCachedFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0 || !FWritable)
        return 0;
    std::lock_guard lock(FCache->Lock);
    auto* in = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t pos = FPosition + done;
        const int64_t index = pos / kPageSize;
        const int64_t offset = pos - index * kPageSize;
        const int64_t part = std::min(count - done, kPageSize - offset);
        TFileCache::Page& page = FCache->GetPage(FHandle, true, index, part == kPageSize);
        std::memcpy(page.Data.get() + offset, in + done, size_t(part));
        FCache->MarkDirty(page, offset, offset + part);
        done += part;
    }
    FPosition += count;
    FCache->Size = std::max(FCache->Size, FPosition);
    if (FCache->TooManyDirty())
        FCache->Flush(FHandle); // a failure leaves the data cached for the next flush
    return count;
}

int64_t TCachedFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::Current)
        base = FPosition;
    else if (origin == TSeekOrigin::End)
        base = Size();
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TCachedFileStream::SetSize(int64_t newSize)
{
    newSize = std::max<int64_t>(0, newSize);
    if (!FWritable)
        throw EStreamError(QStringLiteral("Cannot set the size of \"%1\": opened for reading").arg(FFileName));
    std::lock_guard lock(FCache->Lock);
    if (!FCache->Flush(FHandle))
        throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(FFileName, SysErrorText(errno)));
    if (::ftruncate(FHandle, off_t(newSize)) != 0)
        throw EStreamError(QStringLiteral("Cannot set the size of \"%1\". %2").arg(FFileName, SysErrorText(errno)));
    FCache->Reset(newSize);
    if (FPosition > newSize)
        FPosition = newSize;
}

int64_t TCachedFileStream::Size()
{
    std::lock_guard lock(FCache->Lock);
    return FCache->Size;
}

bool TCachedFileStream::Flush()
{
    if (!FWritable)
        return true;
    std::lock_guard lock(FCache->Lock);
    return FCache->Flush(FHandle);
}

bool TCachedFileStream::FlushAll()
{
    std::lock_guard registryLock(RegistryLock());
    bool ok = true;
    for (TCachedFileStream* stream : WritableStreams())
        ok = stream->Flush() && ok;
    return ok;
}

bool TCachedFileStream::FlushToDisk() { return Flush() && ::fsync(FHandle) == 0; }

} // namespace mirelo
