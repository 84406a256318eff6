#pragma once

// The stream family the file formats are read and written through. Positions
// and sizes are 64-bit. ReadBuffer and WriteBuffer raise on a short transfer;
// Read and Write report how much they moved. Multi-byte values are little-endian.

#include "platform/file_handle.h"

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace mirelo {

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; answers how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; answers how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position and answers the new one. Seeking past the end is allowed.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    // Truncates or extends; the position stays unless it is past the new end.
    virtual void SetSize(int64_t newSize) = 0;
    virtual int64_t Size();

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }

    // Raise EReadError or EWriteError when fewer than count bytes move.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

    // Copies count bytes from source at its position; count 0 copies the whole
    // source from its start. Answers the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Reads count bytes or raises EReadError; refuses counts beyond what is left
    // before allocating anything.
    QByteArray ReadBytes(int64_t count);
    void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    void WriteZeros(int64_t count);

    template<typename T>
    T ReadValue()
    {
        static_assert(std::is_arithmetic_v<T>);
        T value;
        ReadBuffer(&value, sizeof(T));
        return value; // the host is little-endian, as the formats are
    }

    template<typename T>
    void WriteValue(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        WriteBuffer(&value, sizeof(T));
    }

    uint8_t ReadU8() { return ReadValue<uint8_t>(); }
    uint16_t ReadU16() { return ReadValue<uint16_t>(); }
    uint32_t ReadU32() { return ReadValue<uint32_t>(); }
    int32_t ReadI32() { return ReadValue<int32_t>(); }
    void WriteU8(uint8_t v) { WriteValue(v); }
    void WriteU16(uint16_t v) { WriteValue(v); }
    void WriteU32(uint32_t v) { WriteValue(v); }
    void WriteI32(int32_t v) { WriteValue(v); }
};

static_assert(std::endian::native == std::endian::little, "the formats are read as little-endian memory");

// A stream over a growable block of memory. New bytes from SetSize or from a
// write past the end are zero.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t Size() override { return FSize; }

    uint8_t* Memory() { return reinterpret_cast<uint8_t*>(FBuffer.data()); }
    const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(FBuffer.constData()); }
    // A copy of the content (shares storage until either side writes).
    QByteArray Bytes() const { return FBuffer.left(FSize); }

    void Clear();
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest);
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

private:
    void Reserve(int64_t capacity);

    QByteArray FBuffer; // capacity; bytes past FSize are kept zero
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// Open modes; share flags may be or-ed in and are accepted for compatibility,
// but Linux has no mandatory sharing, so they do not restrict other openers.
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A stream over an operating-system file. Raises EFOpenError or EFCreateError
// with the file name when it cannot be opened. With noFollow a final symbolic
// link is refused (names that come from content).
class TFileStream : public TStream {
public:
    TFileStream(const QString& fileName, uint16_t mode, bool noFollow = false);
    ~TFileStream() override;

    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t Size() override;

    const QString& FileName() const { return FFileName; }
    // Pushes written data to the disk (fsync).
    bool Flush();

private:
    QString FFileName;
    platform::TFileHandle FHandle;
};

} // namespace mirelo
