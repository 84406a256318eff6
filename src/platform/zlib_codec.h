#pragma once

// zlib streams (RFC 1950) in memory. Inflation is always bounded: by the size a
// container records, or by kDefaultInflateCap where nothing is recorded.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace mirelo::platform {

inline constexpr size_t kDefaultInflateCap = size_t(256) * 1024 * 1024;

// A complete zlib stream of the data at the given level (Z_DEFAULT_COMPRESSION = -1).
QByteArray ZDeflate(const void* data, size_t size, int level = -1);

// Inflates one complete zlib stream. False for an empty input, data that is not a
// zlib stream, a checksum mismatch, input that ends before the stream does, or
// output beyond maxOutput bytes; out is then empty.
bool ZInflate(const void* data, size_t size, QByteArray& out, size_t maxOutput = kDefaultInflateCap);

// Inflates into exactly expectedSize bytes; false when the stream is bad or its
// output is not exactly that long.
bool ZInflateExact(const void* data, size_t size, size_t expectedSize, QByteArray& out);

} // namespace mirelo::platform
