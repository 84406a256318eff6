#pragma once

// How much picture one input may make us hold. Headers of picture data can ask
// for a large picture from a few bytes, so every picture decoded from data is
// checked against these limits before (where its header says its size) and
// after decoding, and readers that decode several pictures for one object (a
// strip set, a font with its atlases and colour copies) keep a running total.
//
// Limits: each side 1..16384 pixels, at most 64 megapixels and 256 MiB of
// 32-bit pixels per picture, and 256 MiB of pixels per strip set or font.

#include "platform/bitmap.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace mirelo {

// The bitmap's own limits, which every picture decode meets anyway.
inline constexpr int64_t kMaxPictureSide = TBitmap::kMaxDimension;
inline constexpr int64_t kMaxPicturePixels = TBitmap::kMaxPixels;
inline constexpr int64_t kMaxPictureBytes = int64_t(256) * 1024 * 1024;
// What one strip set or one font (atlases and colour copies) may hold in all.
inline constexpr int64_t kMaxSetPictureBytes = int64_t(256) * 1024 * 1024;

// Bytes of a w x h picture of 32-bit pixels; 0 for a non-positive side.
int64_t PictureBytes(int64_t w, int64_t h);

// True when a w x h picture is within one picture's limits.
bool PictureFits(int64_t w, int64_t h);

// The size an encoded picture's header declares (PNG, JPEG, GIF, BMP, PNM),
// without decoding it; nothing for other formats or a header that is cut short.
std::optional<TSize> PeekPictureSize(std::span<const uint8_t> data);

// The size a device-independent bitmap (no file header) declares, the height
// as a positive number; nothing when its header is cut short.
std::optional<TSize> PeekDibSize(std::span<const uint8_t> data);

// A running total of the pixel bytes one object decodes.
class TPictureBudget {
public:
    explicit TPictureBudget(int64_t maxBytes = kMaxSetPictureBytes)
        : FMax(maxBytes)
    {
    }
    // Counts a w x h picture; false (and nothing counted) when it does not fit
    // one picture's limits or the total would pass the budget.
    bool Take(int64_t w, int64_t h);
    // Gives back what Take counted for a w x h picture.
    void Give(int64_t w, int64_t h);
    int64_t Used() const { return FUsed; }
    int64_t Max() const { return FMax; }
    void Reset() { FUsed = 0; }

private:
    int64_t FMax;
    int64_t FUsed = 0;
};

// Where a refused picture came from, for the log line.
struct TPicturePlace {
    QString File; // empty: data in memory
    int64_t Offset = 0;
};

// Decodes an encoded picture (any format the codecs know) into bm within one
// picture's limits and, when given, budget. False (bm unchanged, one log line
// for a refused size) when it does not decode or is too large.
bool DecodePictureWithin(
    TBitmap& bm, std::span<const uint8_t> data, const TPicturePlace& place, TPictureBudget* budget = nullptr);

// The same for a device-independent bitmap without its file header.
bool DecodeDibWithin(
    TBitmap& bm, std::span<const uint8_t> data, const TPicturePlace& place, TPictureBudget* budget = nullptr);

} // namespace mirelo
