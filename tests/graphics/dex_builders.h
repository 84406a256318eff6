#pragma once

// Small builders of the binary forms our code reads but never writes: old-layout
// DEX blocks (a device-independent bitmap without file header and an 8-bit
// plane bitmap) and resource packages. Shared by the tests and the fuzz seeds.

#include "platform/byte_reader.h"
#include "platform/zlib_codec.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo::test {

// A BITMAPINFOHEADER (40 bytes).
inline void WriteInfoHeader(
    TByteWriter& w, int32_t width, int32_t height, uint16_t bitCount, uint32_t compression, uint32_t clrUsed)
{
    w.U32(40);
    w.I32(width);
    w.I32(height);
    w.U16(1); // planes
    w.U16(bitCount);
    w.U32(compression);
    w.U32(0); // image size
    w.I32(2835);
    w.I32(2835);
    w.U32(clrUsed);
    w.U32(0); // important colours
}

// A 24-bit DIB without file header, rows bottom first (top first when
// topDown). pixel(x, y) gives 0x00RRGGBB.
inline QByteArray Dib24(
    int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel, bool topDown = false)
{
    QByteArray out;
    TByteWriter w(out);
    WriteInfoHeader(w, width, topDown ? -height : height, 24, 0, 0);
    const int32_t rowBytes = ((width * 24 + 31) / 32) * 4;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = topDown ? row : height - 1 - row;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            w.U8(uint8_t(c));
            w.U8(uint8_t(c >> 8));
            w.U8(uint8_t(c >> 16));
        }
        w.Zeros(size_t(rowBytes - width * 3));
    }
    return out;
}

// An 8-bit palette DIB whose pixel values are alpha(x, y): info header, a grey
// colour table of clrUsed entries (256 when 0), rows bottom first.
inline QByteArray Dib8Plane(
    int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& alpha, uint32_t clrUsed = 0)
{
    QByteArray out;
    TByteWriter w(out);
    WriteInfoHeader(w, width, height, 8, 0, clrUsed);
    const uint32_t colours = clrUsed ? clrUsed : 256;
    for (uint32_t i = 0; i < colours; ++i) {
        w.U8(uint8_t(i));
        w.U8(uint8_t(i));
        w.U8(uint8_t(i));
        w.U8(0);
    }
    const int32_t rowBytes = ((width * 8 + 31) / 32) * 4;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = height - 1 - row;
        for (int32_t x = 0; x < width; ++x)
            w.U8(alpha(x, y));
        w.Zeros(size_t(rowBytes - width));
    }
    return out;
}

// The 24-byte DEX header.
inline QByteArray DexHeader(uint32_t version, uint16_t kind, uint32_t pictureBytes, uint32_t planeBytes,
    uint8_t hasFrames = 0, uint8_t headerSize = 24, uint32_t signature = 0x0000DE0A)
{
    QByteArray out;
    TByteWriter w(out);
    w.U32(signature);
    w.U32(version);
    w.U32(24 + pictureBytes + planeBytes);
    w.U16(kind);
    w.U32(pictureBytes);
    w.U32(planeBytes);
    w.U8(headerSize);
    w.U8(hasFrames);
    return out;
}

// An old-layout DEX block: version 0x00020000 stores both blocks as zlib
// streams, any other version below 0x00030000 raw. An empty plane is left out.
inline QByteArray OldDexBlock(
    uint32_t version, const QByteArray& dib, const QByteArray& plane, const QByteArray& frameList = {})
{
    const bool zlib = version == 0x00020000;
    const QByteArray pic = zlib ? platform::ZDeflate(dib.constData(), size_t(dib.size())) : dib;
    const QByteArray pl
        = plane.isEmpty() ? QByteArray() : (zlib ? platform::ZDeflate(plane.constData(), size_t(plane.size())) : plane);
    return DexHeader(version, 24, uint32_t(pic.size()), uint32_t(pl.size()), frameList.isEmpty() ? 0 : 1) + pic + pl
        + frameList;
}

// Resource packages.

struct TPackageEntry {
    // Style 0 or 1: Content is one DEX block, followed in a current package by
    // the skipped byte and Insets. Other styles: a named data entry.
    uint8_t Style = 0;
    QByteArray Content;
    int32_t Insets[4] = { 0, 0, 0, 0 };
    QByteArray Name; // data entries: stored in the 41-byte name field
};

// A whole package; entries get the IDs 1, 2, … in order.
inline QByteArray BuildResourcePackage(
    const std::vector<TPackageEntry>& entries, bool oldVersion = false, uint16_t structSize = 9012)
{
    QByteArray body;
    struct TInfo {
        uint32_t Position, Size;
        uint8_t Style;
    };
    std::vector<TInfo> infos;
    for (const TPackageEntry& e : entries) {
        const uint32_t position = 9012 + uint32_t(body.size());
        TByteWriter w(body);
        if (e.Style <= 1) {
            w.Bytes(e.Content);
            if (!oldVersion) {
                w.U8(0);
                for (int32_t v : e.Insets)
                    w.I32(v);
            }
        } else {
            QByteArray name = e.Name.left(40);
            name.append(QByteArray(41 - name.size(), '\0'));
            w.Bytes(name);
            w.Bytes(e.Content);
        }
        infos.push_back({ position, uint32_t(9012 + body.size()) - position, e.Style });
    }
    QByteArray out;
    TByteWriter w(out);
    w.U32(oldVersion ? 0xADB5 : 0xADB6);
    w.U16(structSize);
    w.U32(uint32_t(9012 + body.size()));
    w.U16(uint16_t(infos.size()));
    for (size_t i = 0; i < 1000; ++i) {
        const TInfo info = i < infos.size() ? infos[i] : TInfo { 0, 0, 0 };
        w.U32(info.Position);
        w.U32(info.Size);
        w.U8(info.Style);
    }
    out += body;
    return out;
}

} // namespace mirelo::test
