/*
 * Implements the stream family. TStream builds checked transfers, chunked copies and bounded reads
 * on the virtual Read, Write, Seek and SetSize, which TMemoryStream and TFileStream supply.
 * TMemoryStream tracks its own size and position over a QByteArray whose length is its capacity,
 * and keeps the bytes past the size zero. TFileStream hands transfers to a platform file handle
 * and seeks with lseek on its descriptor. Memory streams load and save files through a TFileStream
 * in a single transfer.
 */
#include "platform/stream.h"

#include "platform/exceptions.h"
#include "platform/file_handle.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelo {

int64_t TStream::Size()
{
    // Seeks to the end and back, so at position 10 in 100 bytes it answers 100 and leaves the
    // position at 10.
    int64_t pos = Seek(0, TSeekOrigin::Current);
    int64_t size = Seek(0, TSeekOrigin::End);
    Seek(pos, TSeekOrigin::Beginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A count of 0 succeeds without calling Read; a negative count or a short read raises.
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // Copies through a 64 KiB stack buffer, so 150 KiB moves as 64, 64 and 22 KiB; a short
    // transfer raises midway.
    constexpr int64_t kChunk = 64 * 1024;
    char chunk[kChunk];
    int64_t left = count;
    while (left > 0) {
        int64_t n = std::min(left, kChunk);
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= n;
    }
    return count;
}

QByteArray TStream::ReadBytes(int64_t count)
{
    // The check runs before allocating, so a count taken from content cannot size the array beyond
    // what is left: at position 90 of 100 bytes, a count of 20 raises.
    if (count < 0 || count > Size() - Position())
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

void TStream::WriteZeros(int64_t count)
{
    // 10000 zeros go out as 4096, 4096 and 1808; counts of 0 or less write nothing.
    static const char kZeros[4096] = {};
    while (count > 0) {
        int64_t n = std::min<int64_t>(count, sizeof(kZeros));
        WriteBuffer(kZeros, n);
        count -= n;
    }
}

// TMemoryStream

TMemoryStream::TMemoryStream(QByteArray bytes)
    : FBuffer(std::move(bytes))
    , FSize(FBuffer.size())
{
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // At or past the end, including after a seek beyond FSize, reads yield 0.
    if (count <= 0 || FPosition >= FSize)
        return 0;
    int64_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FBuffer.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // A write past the end grows the size first, and the gap reads as zeros: size 10, position 20
    // and 5 bytes written give size 25 with bytes 10..19 zero.
    int64_t end = FPosition + count;
    if (end > FSize)
        SetSize(end);
    std::memcpy(FBuffer.data() + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? FPosition : FSize;
    // Targets below 0 stop at 0; targets beyond FSize are kept.
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TMemoryStream::Reserve(int64_t capacity)
{
    if (capacity <= FBuffer.size())
        return;
    // Grows by at least half and to at least 256 bytes, so capacity 1000 asked for 1001 becomes
    // 1500; the new bytes are zeroed.
    int64_t grown = std::max<int64_t>(capacity, FBuffer.size() + FBuffer.size() / 2);
    grown = std::max<int64_t>(grown, 256);
    qsizetype old = FBuffer.size();
    FBuffer.resize(qsizetype(grown));
    std::memset(FBuffer.data() + old, 0, size_t(grown - old));
}

void TMemoryStream::SetSize(int64_t newSize)
{
    newSize = std::max<int64_t>(0, newSize);
    if (newSize > FSize) {
        Reserve(newSize);
    } else if (newSize < FSize) {
        // keep the spare capacity zeroed so a later growth reads as zeros
        std::memset(FBuffer.data() + newSize, 0, size_t(FSize - newSize));
    }
    FSize = newSize;
    if (FPosition > FSize)
        FPosition = FSize;
}

void TMemoryStream::Clear()
{
    FBuffer.clear();
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    // Rewinds the source, sizes this stream to the source's size, then fills it with one checked
    // read.
    source.SetPosition(0);
    int64_t size = source.Size();
    Clear();
    SetSize(size);
    source.ReadBuffer(Memory(), size);
}

void TMemoryStream::SaveToStream(TStream& dest) { dest.WriteBuffer(Memory(), FSize); }

void TMemoryStream::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const QString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// TFileStream

TFileStream::TFileStream(const QString& fileName, uint16_t mode, bool noFollow)
    : FFileName(fileName)
{
    // errno is read straight after the failed Open, so the reason shown belongs to that failure.
    const platform::TOpenAccess access = platform::TFileHandle::AccessOfMode(mode);
    if (!FHandle.Open(fileName, { access, noFollow })) {
        const QString reason = platform::SystemErrorText(errno);
        if (access == platform::TOpenAccess::Create)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    }
}

TFileStream::~TFileStream() = default;

int64_t TFileStream::Read(void* buffer, int64_t count) { return count > 0 ? FHandle.ReadAll(buffer, count) : 0; }

int64_t TFileStream::Write(const void* buffer, int64_t count) { return count > 0 ? FHandle.WriteAll(buffer, count) : 0; }

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // When lseek fails, as for a target before 0, the position stays where it was and is returned.
    off_t pos = ::lseek(FHandle.Fd(), off_t(offset), whence);
    if (pos < 0)
        return ::lseek(FHandle.Fd(), 0, SEEK_CUR);
    return pos;
}

void TFileStream::SetSize(int64_t newSize)
{
    // The position is taken before truncating so it can be pulled back when the file shrinks below
    // it.
    int64_t pos = Position();
    if (!FHandle.Truncate(std::max<int64_t>(0, newSize)))
        throw EStreamError(
            QStringLiteral("Cannot set the size of \"%1\". %2").arg(FFileName, platform::SystemErrorText(errno)));
    if (pos > newSize)
        SetPosition(newSize);
}

int64_t TFileStream::Size() { return std::max<int64_t>(0, FHandle.Size()); }

bool TFileStream::Flush() { return FHandle.Sync(); }

} // namespace mirelo
