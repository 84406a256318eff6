/*
 * Unpacks and packs exercise records. ReadExerciseRecord inflates the stream under the size cap,
 * reads the header fields from byte 21 on, and slices the data and request blocks that follow the
 * 36-byte header. PackExerciseRecord writes the same header layout in front of both blocks and
 * deflates the result. The two text helpers convert between the data block of a style 1..6 record
 * and a QString, one UTF-16LE code unit at a time.
 */
#include "objects/exercise/exercise_record.h"

#include "objects/objects_log.h"
#include "platform/byte_reader.h"
#include "platform/zlib_codec.h"

#include <QtEndian>

namespace mirelo {

namespace {

// Offset of the style byte. Reading skips the 21 bytes before it, and packing leaves them zero.
constexpr size_t kStyleAt = 21;

// Writes v little-endian at offset at. The caller must have sized out so that at + 4 bytes fit.
void PutU32(QByteArray& out, size_t at, uint32_t v)
{
    qToLittleEndian<uint32_t>(v, out.data() + at);
}

} // namespace

std::optional<TExerciseRecord> ReadExerciseRecord(const void* data, size_t size)
{
    QByteArray record;
    if (!data || size == 0 || !platform::ZInflate(data, size, record, kMaxInflatedRecord)) {
        qCWarning(lcObjects).noquote() << "exercise record refused: it does not inflate or inflates beyond"
                                       << kMaxInflatedRecord << "bytes (" << size << "bytes packed)";
        return std::nullopt;
    }
    TByteReader in(record);
    // The fields below are read back to back in header order, so this sequence must match the
    // offsets PackExerciseRecord writes.
    in.Seek(kStyleAt);
    TExerciseRecord out;
    out.Style = in.U8();
    out.Option = in.U32();
    const uint32_t dataSize = in.U32();
    const uint32_t requestSize = in.U32();
    out.RequestType = in.U8();
    out.UseTemplate = in.U8() != 0;
    // The sum is taken in 64 bits so that two sizes near 4 GiB cannot wrap. For example, D = R =
    // 0xFFFFFFFF gives about 8.6e9, which is more than any record under the cap, so the record is
    // refused.
    const uint64_t needed = uint64_t(kExerciseRecordHeader) + dataSize + requestSize;
    if (in.Err() || needed > uint64_t(record.size())) {
        qCWarning(lcObjects).noquote() << "exercise record refused: it holds" << record.size()
                                       << "bytes where its header needs" << needed;
        return std::nullopt;
    }
    out.Data = record.mid(qsizetype(kExerciseRecordHeader), qsizetype(dataSize));
    out.Request = record.mid(qsizetype(kExerciseRecordHeader + dataSize), qsizetype(requestSize));
    return out;
}

QString ExerciseRecordText(const QByteArray& data)
{
    // Halving drops an odd last byte: 7 bytes give 3 units.
    const qsizetype units = data.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t c = qFromLittleEndian<char16_t>(data.constData() + 2 * i);
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

QByteArray ExerciseRecordTextData(const QString& text)
{
    // Two bytes per UTF-16 unit, with surrogate pairs kept as their two units and no NUL added.
    QByteArray out(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<char16_t>(text[i].unicode(), out.data() + 2 * i);
    return out;
}

QByteArray PackExerciseRecord(const TExerciseRecord& record)
{
    // The header starts zeroed, so bytes 0..20 stay zero. The two sizes come from the blocks
    // themselves, so the header always matches what follows it.
    QByteArray plain(qsizetype(kExerciseRecordHeader), '\0');
    plain[qsizetype(kStyleAt)] = char(record.Style);
    PutU32(plain, 22, record.Option);
    PutU32(plain, 26, uint32_t(record.Data.size()));
    PutU32(plain, 30, uint32_t(record.Request.size()));
    plain[34] = char(record.RequestType);
    plain[35] = char(record.UseTemplate ? 1 : 0);
    plain += record.Data;
    plain += record.Request;
    return platform::ZDeflate(plain.constData(), size_t(plain.size()));
}

} // namespace mirelo
