#pragma once

// Bounded reading and writing of little-endian binary data held in memory.
//
// TByteReader never reads outside its window: a read past the end sets a sticky
// error, answers zeros and leaves the position at the end. Read a block of
// fields, then check Err() once. Sub() hands out a window over the next bytes,
// so a record reader cannot reach its neighbour.

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace mirelo {

class TByteReader {
public:
    TByteReader() = default;
    TByteReader(const void* data, size_t size)
        : FData(static_cast<const uint8_t*>(data))
        , FSize(data ? size : 0)
    {
    }
    explicit TByteReader(std::span<const uint8_t> bytes)
        : TByteReader(bytes.data(), bytes.size())
    {
    }
    explicit TByteReader(const QByteArray& bytes)
        : TByteReader(bytes.constData(), size_t(bytes.size()))
    {
    }

    size_t Size() const { return FSize; }
    size_t Position() const { return FPos; }
    size_t Remaining() const { return FSize - FPos; }
    // True once a read, skip or seek went past the end.
    bool Err() const { return FErr; }
    bool AtEnd() const { return FPos >= FSize; }
    const uint8_t* Data() const { return FData; }

    bool Seek(size_t position)
    {
        if (position > FSize) {
            FErr = true;
            FPos = FSize;
            return false;
        }
        FPos = position;
        return true;
    }

    bool Skip(size_t count)
    {
        if (count > Remaining()) {
            FErr = true;
            FPos = FSize;
            return false;
        }
        FPos += count;
        return true;
    }

    // Copies count bytes; on a short read copies nothing, zero-fills dst and sets the error.
    bool Read(void* dst, size_t count)
    {
        if (count > Remaining()) {
            std::memset(dst, 0, count);
            FErr = true;
            FPos = FSize;
            return false;
        }
        if (count)
            std::memcpy(dst, FData + FPos, count);
        FPos += count;
        return true;
    }

    // A view of the next count bytes (empty and the error set when they are not there).
    std::span<const uint8_t> Span(size_t count)
    {
        if (count > Remaining()) {
            FErr = true;
            FPos = FSize;
            return {};
        }
        std::span<const uint8_t> s(FData + FPos, count);
        FPos += count;
        return s;
    }

    QByteArray Bytes(size_t count)
    {
        auto s = Span(count);
        return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size()));
    }

    // A reader over the next count bytes; this reader moves past them.
    TByteReader Sub(size_t count)
    {
        auto s = Span(count);
        TByteReader sub(s.data(), s.size());
        if (s.size() != count)
            sub.FErr = true;
        return sub;
    }

    template<typename T>
    T Value()
    {
        static_assert(std::is_arithmetic_v<T> && std::endian::native == std::endian::little);
        T v;
        Read(&v, sizeof(T));
        return v;
    }

    uint8_t U8() { return Value<uint8_t>(); }
    int8_t I8() { return Value<int8_t>(); }
    uint16_t U16() { return Value<uint16_t>(); }
    int16_t I16() { return Value<int16_t>(); }
    uint32_t U32() { return Value<uint32_t>(); }
    int32_t I32() { return Value<int32_t>(); }
    uint64_t U64() { return Value<uint64_t>(); }
    int64_t I64() { return Value<int64_t>(); }
    float F32() { return Value<float>(); }
    double F64() { return Value<double>(); }

    // Values at an absolute offset, without moving; 0 and the error set when out of range.
    template<typename T>
    T ValueAt(size_t offset)
    {
        T v {};
        if (offset > FSize || sizeof(T) > FSize - offset) {
            FErr = true;
            return v;
        }
        std::memcpy(&v, FData + offset, sizeof(T));
        return v;
    }

private:
    const uint8_t* FData = nullptr;
    size_t FSize = 0;
    size_t FPos = 0;
    bool FErr = false;
};

// Little-endian fields at a position inside a fixed-size record buffer that
// the caller has sized (headers and descriptors written in place). Readers of
// file data use TByteReader, which checks every offset.
template<typename T>
inline T LoadLE(const uint8_t* p)
{
    static_assert(std::is_arithmetic_v<T> && std::endian::native == std::endian::little);
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template<typename T>
inline void StoreLE(uint8_t* p, T v)
{
    static_assert(std::is_arithmetic_v<T> && std::endian::native == std::endian::little);
    std::memcpy(p, &v, sizeof(T));
}

// Appends little-endian fields to a QByteArray.
class TByteWriter {
public:
    explicit TByteWriter(QByteArray& out)
        : FOut(out)
    {
    }

    size_t Position() const { return size_t(FOut.size()); }

    void Bytes(const void* data, size_t count) { FOut.append(static_cast<const char*>(data), qsizetype(count)); }
    void Bytes(const QByteArray& data) { FOut.append(data); }
    void Zeros(size_t count) { FOut.append(qsizetype(count), '\0'); }

    template<typename T>
    void Value(T v)
    {
        static_assert(std::is_arithmetic_v<T> && std::endian::native == std::endian::little);
        Bytes(&v, sizeof(T));
    }

    // Overwrites an already written field.
    template<typename T>
    void ValueAt(size_t offset, T v)
    {
        std::memcpy(FOut.data() + offset, &v, sizeof(T));
    }

    void U8(uint8_t v) { Value(v); }
    void U16(uint16_t v) { Value(v); }
    void I16(int16_t v) { Value(v); }
    void U32(uint32_t v) { Value(v); }
    void I32(int32_t v) { Value(v); }
    void U64(uint64_t v) { Value(v); }
    void F32(float v) { Value(v); }
    void F64(double v) { Value(v); }

private:
    QByteArray& FOut;
};

} // namespace mirelo
