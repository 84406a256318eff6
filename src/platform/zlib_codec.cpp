/*
 * Compresses a block into one zlib stream with a single deflate call, and inflates a stream into a
 * buffer that doubles up to a cap. ZInflate caps at the caller's maximum and starts from four
 * times the input size. ZInflateExact caps at the recorded size, starts from it, and demands
 * exactly that length. Both go through Inflate, which leaves out empty whenever it fails.
 */
#include "platform/zlib_codec.h"

#include "platform/log.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace mirelo::platform {

QByteArray ZDeflate(const void* data, size_t size, int level)
{
    // Keeps the input within what one uInt avail_in holds, with room for deflateBound's growth
    // over it.
    if (size > std::numeric_limits<uInt>::max() / 2)
        return {}; // a block far beyond anything the formats hold
    z_stream zs {};
    if (deflateInit(&zs, level) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound sizes the output so one Z_FINISH call can complete, so anything but
    // Z_STREAM_END counts as failure.
    out.resize(qsizetype(deflateBound(&zs, uLong(size))));
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = deflate(&zs, Z_FINISH);
    size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(qsizetype(produced));
    return out;
}

namespace {

bool Inflate(const void* data, size_t size, QByteArray& out, size_t limit, size_t sizeHint)
{
    out.clear();
    if (!data || size == 0 || size > std::numeric_limits<uInt>::max())
        return false;
    // A block is at most what one byte array holds (with the byte of room below).
    limit = std::min<size_t>(limit, size_t(std::numeric_limits<qsizetype>::max()) / 2);
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    zs.avail_in = uInt(size);

    QByteArray buffer;
    // Example: a 1000-byte input to ZInflate (hint 4000) under a 1 MiB limit starts at max(4000,
    // 4096) = 4096 bytes plus the spare byte, 4097.
    size_t capacity = std::min(limit, std::max<size_t>(sizeHint, 4096));
    // one byte of room beyond the limit tells "too long" from "exactly the limit"
    buffer.resize(qsizetype(std::min(capacity + 1, limit + 1)));
    int rc = Z_OK;
    while (true) {
        size_t produced = zs.total_out;
        // Output resumes after what was produced so far, because a resize may move the buffer.
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data()) + produced;
        zs.avail_out = uInt(std::min<size_t>(size_t(buffer.size()) - produced, std::numeric_limits<uInt>::max()));
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
        if (zs.total_out > limit) {
            qCWarning(lcPlatform) << "zlib: output passes its cap of" << limit << "bytes (input" << size << "bytes, refused at input offset"
                                  << zs.total_in << ")";
            rc = Z_DATA_ERROR;
            break;
        }
        if (zs.avail_out == 0) {
            // Doubles but never past limit + 1; a full buffer already at limit + 1 bytes means
            // more output would pass the cap.
            size_t grown = std::min(limit + 1, size_t(buffer.size()) * 2);
            if (grown <= size_t(buffer.size())) {
                qCWarning(lcPlatform) << "zlib: output passes its cap of" << limit << "bytes (input" << size
                                      << "bytes, refused at input offset" << zs.total_in << ")";
                rc = Z_DATA_ERROR;
                break;
            }
            buffer.resize(qsizetype(grown));
            continue;
        }
        // With output room left and no input left, Z_OK or Z_BUF_ERROR means the stream is
        // truncated.
        if (zs.avail_in == 0) {
            rc = Z_DATA_ERROR; // the input ended before the stream did
            break;
        }
        // Z_BUF_ERROR with both input and output room left means no progress is possible; rc is
        // not Z_STREAM_END, so the call fails.
        if (rc == Z_BUF_ERROR)
            break;
    }
    size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced > limit)
        return false;
    buffer.resize(qsizetype(produced));
    out = std::move(buffer);
    return true;
}

} // namespace

bool ZInflate(const void* data, size_t size, QByteArray& out, size_t maxOutput)
{
    return Inflate(data, size, out, maxOutput, size * 4);
}

bool ZInflateExact(const void* data, size_t size, size_t expectedSize, QByteArray& out)
{
    // With expectedSize as the limit, any byte beyond it fails inside Inflate; a shorter stream
    // succeeds there and is refused by the length check here.
    if (!Inflate(data, size, out, expectedSize, expectedSize) || size_t(out.size()) != expectedSize) {
        if (!out.isEmpty())
            qCWarning(lcPlatform) << "zlib: output of" << out.size() << "bytes where" << expectedSize << "are recorded";
        out.clear();
        return false;
    }
    return true;
}

} // namespace mirelo::platform
