#include "platform/cached_file_stream.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <time.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirelo {

namespace {

constexpr int64_t kPageSize = 4 * 1024;
// Pages one file keeps in memory (64 MiB).
constexpr size_t kMaxPages = 16384;

int64_t ClockNow(clockid_t clock)
{
    timespec now {};
    ::clock_gettime(clock, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// What the file's status says of its bytes: their length, when they were
// last written, and when the file last changed in any way (a write, a
// truncation; no program can set that time back).
struct TFileStamp {
    int64_t Size = -1;
    int64_t Modified = 0; // nanoseconds since the epoch
    int64_t Changed = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const struct stat& st)
{
    return { int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
        int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec };
}

// Whether a later write could leave the stamp as it is: the system stamps a
// write with the time of its clock's last tick, cut to the file system's
// grain, so a write in the grain of the last one keeps its time. The grain is
// not told: whole seconds (FAT keeps two) when the time has no fraction, else
// at most 10 ms (exFAT; most file systems keep nanoseconds). now is the
// system's coarse time (the one it stamps with), read before the stamp.
bool StampUnsettled(const TFileStamp& stamp, int64_t now)
{
    constexpr int64_t kSecond = 1'000'000'000;
    const int64_t grain = stamp.Changed % kSecond == 0 ? 2 * kSecond : kSecond / 100;
    return stamp.Changed > now - grain;
}

} // namespace

// The pages of one file, shared by every stream open on it in this process.
// Every page mirrors the file (writes go to the file first); pages are
// replaced one at a time in clock order (a page read since the hand last
// passed gets a second chance).
//
// Other processes may write the file too (a table is opened deny-none). The
// cache keeps the file's stamp (length, modification and change times) as it
// was when it last looked, and looks again before serving a read in a later
// tick of the system's clock than its last look: when the stamp moved (a
// write of another process, or of this one), every page is read anew. A look
// costs a system call, so reads within one tick (1-10 ms; 4 ms on Debian's
// kernels) share it: a read sees every change that reached the file before
// the tick it is made in. A stamp taken in the grain of its own time (see
// StampUnsettled) could stay the same across a later write; the next look
// then reads every page anew whatever it finds.
class TFileCache {
public:
    // st: the file's status, taken after the clocks' tick and now were read.
    TFileCache(dev_t dev, ino_t ino, const struct stat& st, int64_t tick, int64_t now)
        : Dev(dev)
        , Ino(ino)
        , Size(int64_t(st.st_size))
    {
        Took(StampOf(st), tick, now);
    }

    std::mutex Lock;
    // Counts the changes of the cached bytes (writes, a new length, bytes read
    // through from the file, pages read anew after a look), for readers that
    // keep what they read.
    std::atomic<uint64_t> Changes { 0 };
    const dev_t Dev;
    const ino_t Ino;
    int64_t Size; // the file's length as this process knows it

    // The bytes of page index, loaded when not cached. Called with Lock held.
    const uint8_t* GetPage(const platform::TFileHandle& file, int64_t index)
    {
        if (FLast != nullptr && FLast->Index == index) {
            FLast->Referenced = true;
            return FLast->Data.get();
        }
        const int32_t found = Find(index);
        if (found >= 0) {
            TSlot& slot = FSlots[size_t(found)];
            slot.Referenced = true;
            FLast = &slot;
            return slot.Data.get();
        }
        TSlot& slot = FreeSlot();
        slot.Index = index;
        slot.Referenced = false;
        const int64_t start = index * kPageSize;
        const int64_t want = std::clamp<int64_t>(Size - start, 0, kPageSize);
        const int64_t got = want > 0 ? file.PReadAll(slot.Data.get(), want, start) : 0;
        std::memset(slot.Data.get() + got, 0, size_t(kPageSize - got));
        SetSlot(index, int32_t(&slot - FSlots.data()));
        FLast = &slot;
        return slot.Data.get();
    }

    // Copies bytes that reached the file into the cached pages they cover.
    void Update(int64_t offset, const uint8_t* data, int64_t count)
    {
        ++Changes;
        while (count > 0) {
            const int64_t index = offset / kPageSize;
            const int64_t inPage = offset - index * kPageSize;
            const int64_t part = std::min(count, kPageSize - inPage);
            const int32_t found = Find(index);
            if (found >= 0)
                std::memcpy(FSlots[size_t(found)].Data.get() + inPage, data, size_t(part));
            offset += part;
            data += part;
            count -= part;
        }
    }

    // Looks at the file's stamp when the clock has ticked since the last
    // look (see the class comment). Called with Lock held.
    void CheckEveryTick(const platform::TFileHandle& file)
    {
        if (ClockNow(CLOCK_MONOTONIC_COARSE) != FLookedAt)
            Check(file);
    }

    // Looks at the file's stamp now: when it moved since the last look, or
    // the last look could not tell, the pages are read anew and the length
    // is the file's. Called with Lock held, so the stamp covers every write
    // of this process's streams.
    void Check(const platform::TFileHandle& file)
    {
        // Both clocks before the status: the look covers what was written
        // before its tick, and a later write is stamped no earlier than now.
        const int64_t tick = ClockNow(CLOCK_MONOTONIC_COARSE);
        const int64_t now = ClockNow(CLOCK_REALTIME_COARSE);
        struct stat st {};
        if (::fstat(file.Fd(), &st) != 0) {
            // Nothing to tell by: read anew, and look again next time.
            DropFrom(0);
            FUnsettled = true;
            FLookedAt = tick;
            return;
        }
        const TFileStamp stamp = StampOf(st);
        if (FUnsettled || stamp != FStamp)
            DropFrom(0);
        Size = stamp.Size;
        Took(stamp, tick, now);
    }

    // Forgets the pages from byte offset on.
    void DropFrom(int64_t offset)
    {
        ++Changes;
        const int64_t first = offset / kPageSize;
        for (size_t i = 0; i < FSlots.size(); ++i) {
            TSlot& slot = FSlots[i];
            if (slot.Index >= first) {
                SetSlot(slot.Index, -1);
                slot.Index = -1;
                FFree.push_back(i);
            }
        }
        FLast = nullptr;
    }

private:
    void Took(const TFileStamp& stamp, int64_t tick, int64_t now)
    {
        FStamp = stamp;
        FUnsettled = StampUnsettled(stamp, now);
        FLookedAt = tick;
    }

    TFileStamp FStamp;      // the file's stamp at the last look
    bool FUnsettled = false; // a later write could have left it as it was
    int64_t FLookedAt = 0;  // the coarse clock's tick of the last look

    struct TSlot {
        int64_t Index = -1; // -1: unused
        bool Referenced = false;
        std::unique_ptr<uint8_t[]> Data;
    };

    TSlot& FreeSlot()
    {
        FLast = nullptr;
        if (!FFree.empty()) {
            TSlot& slot = FSlots[FFree.back()];
            FFree.pop_back();
            return slot;
        }
        if (FSlots.size() < kMaxPages) {
            // Slots never move once made: the vector keeps its capacity.
            if (FSlots.capacity() < kMaxPages)
                FSlots.reserve(kMaxPages);
            FSlots.emplace_back();
            FSlots.back().Data = std::make_unique_for_overwrite<uint8_t[]>(size_t(kPageSize)); // filled on load
            return FSlots.back();
        }
        for (;;) {
            TSlot& slot = FSlots[FHand];
            FHand = (FHand + 1) % FSlots.size();
            if (slot.Index >= 0 && slot.Referenced) {
                slot.Referenced = false;
                continue;
            }
            if (slot.Index >= 0)
                SetSlot(slot.Index, -1);
            slot.Index = -1;
            return slot;
        }
    }

    // The slot of a page, -1 for none: a table by page index for the first
    // kDirectPages pages (16 GiB), a map beyond.
    static constexpr int64_t kDirectPages = int64_t(1) << 22;
    int32_t Find(int64_t index) const
    {
        if (index < kDirectPages)
            return index < int64_t(FDirect.size()) ? FDirect[size_t(index)] : -1;
        auto it = FFar.find(index);
        return it == FFar.end() ? -1 : it->second;
    }
    void SetSlot(int64_t index, int32_t slot)
    {
        if (index < kDirectPages) {
            if (index >= int64_t(FDirect.size())) {
                if (slot < 0)
                    return;
                FDirect.resize(size_t(std::max<int64_t>(index + 1, int64_t(FDirect.size()) * 2)), -1);
            }
            FDirect[size_t(index)] = slot;
        } else if (slot < 0) {
            FFar.erase(index);
        } else {
            FFar[index] = slot;
        }
    }

    std::vector<TSlot> FSlots;
    std::vector<int32_t> FDirect;                 // page index -> slot
    std::unordered_map<int64_t, int32_t> FFar;    // the same past kDirectPages
    std::vector<size_t> FFree;                  // slots given up by DropFrom
    size_t FHand = 0;
    TSlot* FLast = nullptr; // the page read last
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

TCachedFileStream::TCachedFileStream(const QString& fileName, uint16_t mode, bool noFollow)
    : FFileName(fileName)
{
    platform::TOpenAccess access = platform::TFileHandle::AccessOfMode(mode);
    if (access == platform::TOpenAccess::Write)
        access = platform::TOpenAccess::ReadWrite; // the cache reads what it writes
    FWritable = access != platform::TOpenAccess::Read;
    const bool create = access == platform::TOpenAccess::Create;
    // The clocks before the file's status, as a look of the cache takes them.
    const int64_t tick = ClockNow(CLOCK_MONOTONIC_COARSE);
    const int64_t now = ClockNow(CLOCK_REALTIME_COARSE);
    struct stat st {};
    if (!FHandle.Open(fileName, { access, noFollow }) || ::fstat(FHandle.Fd(), &st) != 0) {
        const QString reason = platform::SystemErrorText(errno);
        if (create)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    }

    std::lock_guard registryLock(RegistryLock());
    auto& slot = Registry()[TFileKey(st.st_dev, st.st_ino)];
    FCache = slot.lock();
    if (!FCache) {
        FCache = std::make_shared<TFileCache>(st.st_dev, st.st_ino, st, tick, now);
        slot = FCache;
    } else {
        // Another process may have changed the file since the cache last
        // looked. The look is made under the cache's lock: a stream of this
        // process may have written past the length read above meanwhile, and
        // taking that one would cut the cache below records in the file (a
        // table counts only the records its length holds).
        std::lock_guard lock(FCache->Lock);
        FCache->Check(FHandle);
        if (create)
            FCache->DropFrom(0);
    }
    if (FWritable)
        WritableStreams().insert(this);
}

TCachedFileStream::~TCachedFileStream()
{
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
    FCache->CheckEveryTick(FHandle);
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
        std::memcpy(out + done, FCache->GetPage(FHandle, index) + offset, size_t(part));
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
    const int64_t written = FHandle.PWriteAll(buffer, count, FPosition);
    if (written > 0) {
        FCache->Update(FPosition, static_cast<const uint8_t*>(buffer), written);
        FPosition += written;
        FCache->Size = std::max(FCache->Size, FPosition);
    }
    return written;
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
    if (!FHandle.Truncate(newSize))
        throw EStreamError(
            QStringLiteral("Cannot set the size of \"%1\". %2").arg(FFileName, platform::SystemErrorText(errno)));
    FCache->DropFrom(std::min(FCache->Size, newSize));
    FCache->Size = newSize;
    if (FPosition > newSize)
        FPosition = newSize;
}

int64_t TCachedFileStream::Size()
{
    std::lock_guard lock(FCache->Lock);
    FCache->CheckEveryTick(FHandle);
    return FCache->Size;
}

void TCachedFileStream::Refresh()
{
    std::lock_guard lock(FCache->Lock);
    FCache->Check(FHandle);
}

bool TCachedFileStream::ReadThrough(void* buffer, int64_t count, int64_t offset)
{
    if (count <= 0)
        return true;
    std::lock_guard lock(FCache->Lock);
    const int64_t got = FHandle.PReadAll(buffer, count, offset);
    if (got > 0) {
        FCache->Update(offset, static_cast<const uint8_t*>(buffer), got);
        FCache->Size = std::max(FCache->Size, offset + got);
    }
    return got == count;
}

uint64_t TCachedFileStream::Changes() const
{
    std::lock_guard lock(FCache->Lock);
    FCache->CheckEveryTick(FHandle);
    return FCache->Changes.load(std::memory_order_acquire);
}

bool TCachedFileStream::Flush() { return !FWritable || FHandle.Sync(); }

bool TCachedFileStream::FlushAll()
{
    std::lock_guard registryLock(RegistryLock());
    bool ok = true;
    for (TCachedFileStream* stream : WritableStreams())
        ok = stream->Flush() && ok;
    return ok;
}

} // namespace mirelo
