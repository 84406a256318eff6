/*
 * Reads a picture's pixel size from its header bytes without decoding it, checks sizes against
 * fixed per-picture limits and a running per-set byte budget, and decodes a picture only when both
 * checks pass. PeekPictureSize recognises PNG, JPEG, GIF, BMP and PNM by their leading bytes and
 * hands off to a per-format reader, while PeekDibSize reads a bare DIB header. DecodePictureWithin
 * and DecodeDibWithin pass the peeked size to DecodeChecked, which refuses early, decodes into a
 * temporary bitmap, then admits the decoded size and takes its bytes from the budget. Each refusal
 * is logged with the picture's place.
 */
#include "graphics/picture_budget.h"

#include "graphics/graphics_log.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"

#include <cctype>

namespace mirelo {

namespace {

// PNG and JPEG store their sizes big-endian (not a field of our formats).
uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Negative values clamp to 0, which PictureFits refuses.
std::optional<TSize> Sized(int64_t w, int64_t h)
{
    // Sizes beyond the 32-bit range are reported as the largest value, which no
    // limit lets through.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    return TSize { clamp(w), clamp(h) };
}

std::optional<TSize> PngSize(std::span<const uint8_t> d)
{
    // Signature, then the IHDR chunk: length, "IHDR", width and height big-endian.
    if (d.size() < 24 || std::memcmp(d.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // Width is at offset 16 and height at 20, past the 8-byte signature, the 4-byte chunk length
    // and the 4-byte chunk type.
    return Sized(BigEndian32(d.data() + 16), BigEndian32(d.data() + 20));
}

std::optional<TSize> JpegSize(std::span<const uint8_t> d)
{
    // The scan starts past the two-byte start marker and needs four bytes for a marker and its
    // length.
    size_t i = 2;
    while (i + 4 <= d.size()) {
        if (d[i] != 0xFF) {
            ++i; // not at a marker: step on until one
            continue;
        }
        const uint8_t marker = d[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2; // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // the frame header comes before the scan
        const uint16_t length = BigEndian16(d.data() + i + 2);
        // C4, C8 and CC fall in the start-of-frame range but are other segment kinds.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > d.size())
                return std::nullopt;
            // After marker and length come precision (1 byte), height, then width, hence height at
            // i+5 and width at i+7.
            return Sized(BigEndian16(d.data() + i + 7), BigEndian16(d.data() + i + 5));
        }
        // A segment length counts its own two bytes, so less than 2 is malformed.
        if (length < 2)
            return std::nullopt;
        i += 2 + size_t(length);
    }
    return std::nullopt;
}

// The next whitespace-separated decimal of a PNM header ("#" starts a comment).
std::optional<int64_t> PnmNumber(std::span<const uint8_t> d, size_t& i)
{
    while (i < d.size()) {
        if (d[i] == '#') {
            while (i < d.size() && d[i] != '\n' && d[i] != '\r')
                ++i;
        } else if (std::isspace(d[i])) {
            ++i;
        } else {
            break;
        }
    }
    if (i >= d.size() || !std::isdigit(d[i]))
        return std::nullopt;
    int64_t v = 0;
    while (i < d.size() && std::isdigit(d[i])) {
        // Values are capped at 2^40 so a long digit run cannot overflow; Sized then reports such a
        // value as INT32_MAX.
        v = std::min<int64_t>(v * 10 + (d[i] - '0'), INT64_C(1) << 40);
        ++i;
    }
    return v;
}

} // namespace

int64_t PictureBytes(int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0)
        return 0;
    // Sides are capped long before this could overflow; saturate anyway.
    if (w > (int64_t(1) << 30) || h > (int64_t(1) << 30))
        return INT64_MAX;
    // Four bytes per pixel; for example, 100 x 50 gives 20000.
    return w * h * 4;
}

bool PictureFits(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels
        && PictureBytes(w, h) <= kMaxPictureBytes;
}

std::optional<TSize> PeekDibSize(std::span<const uint8_t> d)
{
    TByteReader r(d);
    const uint32_t headerSize = r.U32();
    if (r.Err())
        return std::nullopt;
    // A 12-byte header is the core form, whose sizes are unsigned 16-bit.
    if (headerSize == 12) {
        const int64_t w = r.U16();
        const int64_t h = r.U16();
        return r.Err() ? std::nullopt : Sized(w, h);
    }
    const int64_t w = r.I32();
    const int64_t h = r.I32();
    if (r.Err())
        return std::nullopt;
    // A negative height in this header form marks a top-down picture, so sizes are taken by
    // magnitude.
    return Sized(w < 0 ? -w : w, h < 0 ? -h : h);
}

std::optional<TSize> PeekPictureSize(std::span<const uint8_t> d)
{
    static const uint8_t kPng[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (d.size() >= 8 && std::memcmp(d.data(), kPng, 8) == 0)
        return PngSize(d);
    if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return JpegSize(d);
    if (d.size() >= 10 && (std::memcmp(d.data(), "GIF87a", 6) == 0 || std::memcmp(d.data(), "GIF89a", 6) == 0)) {
        TByteReader r(d.subspan(6));
        const uint16_t w = r.U16();
        const uint16_t h = r.U16();
        return Sized(w, h);
    }
    // The 14-byte file header comes before the DIB header.
    if (d.size() >= 14 && d[0] == 'B' && d[1] == 'M')
        return PeekDibSize(d.subspan(14));
    if (d.size() >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '7' && std::isspace(d[2])) {
        size_t i = 2;
        const auto w = PnmNumber(d, i);
        const auto h = PnmNumber(d, i);
        if (w && h)
            return Sized(*w, *h);
    }
    return std::nullopt;
}

bool TPictureBudget::Take(int64_t w, int64_t h)
{
    if (!PictureFits(w, h))
        return false;
    const int64_t bytes = PictureBytes(w, h);
    // Example: with max 1000 and used 800, a 10 x 10 picture needs 400 bytes and is refused with
    // the count unchanged.
    if (bytes > FMax - FUsed)
        return false;
    FUsed += bytes;
    return true;
}

// Floored at 0, so giving back more than was taken cannot make the count negative.
void TPictureBudget::Give(int64_t w, int64_t h) { FUsed = std::max<int64_t>(0, FUsed - PictureBytes(w, h)); }

namespace {

bool Refuse(const TPicturePlace& place, int64_t w, int64_t h, const TPictureBudget* budget)
{
    // Always false, so callers return it directly; the message tells a too-large picture apart
    // from one the budget refuses.
    const QString what = PictureFits(w, h)
        ? QStringLiteral("picture of %1 x %2 passes the budget of its set (%3 of %4 bytes used)")
              .arg(w)
              .arg(h)
              .arg(budget ? budget->Used() : 0)
              .arg(budget ? budget->Max() : 0)
        : QStringLiteral("picture of %1 x %2 is larger than a picture may be").arg(w).arg(h);
    LogGraphicsRefusal(what, place.File, place.Offset);
    return false;
}

// Checks a declared or decoded size; counts it in the budget when it fits.
bool Admit(const TSize& size, const TPicturePlace& place, TPictureBudget* budget)
{
    if (!PictureFits(size.cx, size.cy))
        return Refuse(place, size.cx, size.cy, budget);
    if (budget && !budget->Take(size.cx, size.cy))
        return Refuse(place, size.cx, size.cy, budget);
    return true;
}

template<typename Decode>
bool DecodeChecked(TBitmap& bm, std::optional<TSize> declared, const TPicturePlace& place, TPictureBudget* budget,
    Decode decode)
{
    // A declared size is checked before anything is allocated; every decoded
    // picture once more, since not every format declares its size up front.
    if (declared && !PictureFits(declared->cx, declared->cy))
        return Refuse(place, declared->cx, declared->cy, budget);
    // Only the room left is checked here; the budget is charged by Admit on the decoded size.
    if (declared && budget && PictureBytes(declared->cx, declared->cy) > budget->Max() - budget->Used())
        return Refuse(place, declared->cx, declared->cy, budget);
    TBitmap decoded;
    // Decoding goes to a temporary, so bm is left as it was on every refusal.
    if (!decode(decoded) || decoded.IsEmpty()) {
        LogGraphicsRefusal(QStringLiteral("picture does not decode"), place.File, place.Offset);
        return false;
    }
    if (!Admit(TSize { decoded.Width(), decoded.Height() }, place, budget))
        return false;
    bm = std::move(decoded);
    return true;
}

} // namespace

bool DecodePictureWithin(
    TBitmap& bm, std::span<const uint8_t> data, const TPicturePlace& place, TPictureBudget* budget)
{
    return DecodeChecked(bm, PeekPictureSize(data), place, budget,
        [&](TBitmap& out) { return out.Decode(data.data(), data.size()); });
}

bool DecodeDibWithin(TBitmap& bm, std::span<const uint8_t> data, const TPicturePlace& place, TPictureBudget* budget)
{
    return DecodeChecked(
        bm, PeekDibSize(data), place, budget, [&](TBitmap& out) { return out.DecodeDib(data.data(), data.size()); });
}

} // namespace mirelo
