/*
 * Serializes a character into one byte buffer laid out as header, then a gesture index, then the
 * gesture records. The records are built first in a separate buffer, and each index address is the
 * records' start offset plus that buffer's size at that moment. Any count that overflows, or any
 * picture that fails to write, yields an empty result. SaveCharacterFile writes only a non-empty
 * result, replacing the file atomically.
 */
#include "graphics/dib_char_writer.h"

#include "graphics/dib_char.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "platform/files.h"

#include <limits>

namespace mirelo {

namespace {

// A 16-byte name field: up to 15 characters, one byte each, then zeros.
void WriteName(TByteWriter& w, const QString& name)
{
    // Truncating to kNameSize - 1 characters leaves at least one zero byte, so the field is always
    // terminated.
    QByteArray bytes = name.left(TDibCharacter::kNameSize - 1).toLatin1();
    bytes.append(QByteArray(TDibCharacter::kNameSize - bytes.size(), '\0'));
    w.Bytes(bytes);
}

// One gesture record; false when a picture cannot be written.
bool WriteRecord(QByteArray& out, const TCharGestureData& g, bool strip, uint16_t quality)
{
    TByteWriter w(out);
    w.U8(g.Style);
    WriteName(w, g.PrevGes);
    WriteName(w, g.NextGes);
    // Version 3 writes one strip before the frame count; older versions write a picture after each
    // frame's Dx and Dy. A save that writes 0 bytes counts as failure.
    if (strip && (!g.Strip || g.Strip->SaveDexToBuffer(out, quality) == 0))
        return false;
    w.U16(uint16_t(g.Frames.size()));
    for (const TCharFrameData& f : g.Frames) {
        w.U32(f.During);
        w.I32(f.Dx);
        w.I32(f.Dy);
        if (!strip && (!f.Picture || f.Picture->SaveDexToBuffer(out, quality) == 0))
            return false;
    }
    w.U32(uint32_t(g.Trailing.size()));
    w.Bytes(g.Trailing);
    return true;
}

} // namespace

QByteArray WriteCharacterFile(const TCharFileData& AData, uint16_t Quality)
{
    constexpr size_t kMaxCount = std::numeric_limits<uint16_t>::max();
    if (AData.Gestures.size() > kMaxCount)
        return {};
    const bool strips = AData.Version >= TDibCharacter::kVersion3;
    QByteArray records;
    std::vector<uint32_t> addresses;
    const int64_t recordsStart
        = TDibCharacter::kHeaderSize + int64_t(TDibCharacter::kIndexEntrySize) * int64_t(AData.Gestures.size());
    for (const TCharGestureData& g : AData.Gestures) {
        if (g.Frames.size() > kMaxCount)
            return {};
        // The address is taken before the record is appended, so it points at the record's first
        // byte in the final file.
        addresses.push_back(uint32_t(recordsStart + records.size()));
        if (!WriteRecord(records, g, strips, Quality))
            return {};
    }
    const int64_t total = recordsStart + records.size();
    // The total and every address are stored as u32 fields, so larger files are refused.
    if (total > int64_t(std::numeric_limits<uint32_t>::max()))
        return {};

    QByteArray out;
    out.reserve(qsizetype(total));
    TByteWriter w(out);
    WriteName(w, QLatin1String(TDibCharacter::kIdentifier));
    w.U32(AData.Version);
    WriteName(w, AData.Name);
    w.U32(uint32_t(total));
    w.I32(AData.Width);
    w.I32(AData.Height);
    w.U32(0); // offset, not used
    w.U16(uint16_t(AData.Gestures.size()));
    for (size_t i = 0; i < AData.Gestures.size(); ++i) {
        WriteName(w, AData.Gestures[i].Name);
        w.U32(addresses[i]);
        w.U8(AData.Gestures[i].EnableReturn ? 1 : 0);
    }
    // The records follow the index directly, which matches the addresses computed from
    // recordsStart.
    out += records;
    return out;
}

bool SaveCharacterFile(const QString& AFileName, const TCharFileData& AData, uint16_t Quality)
{
    const QByteArray bytes = WriteCharacterFile(AData, Quality);
    return !bytes.isEmpty() && platform::SaveFileAtomic(AFileName, bytes);
}

} // namespace mirelo
