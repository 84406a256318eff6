/*
 * Converts the table-file records between little-endian bytes and their structs, and the 6-byte
 * real to and from double. Each ReadFrom and WriteTo pair uses the same fixed offsets and covers
 * every byte of its stored size, so reading and writing back gives the same bytes. Neither checks
 * lengths: callers must pass at least StoredSize bytes. ReadTableHeader picks the layout from a
 * file's first bytes and converts a version-2 header into the working header. FixedFieldLength
 * gives the record bytes that each field type takes.
 */
#include "odf/odf_format.h"

#include "platform/arith.h"
#include "platform/byte_reader.h"

#include <cmath>
#include <cstring>

namespace mirelo {

namespace {

// Bytes 1-4 give 32 fraction bits and the low 7 bits of byte 5 give 7 more. The mask drops bit 39,
// which is the sign.
constexpr uint64_t kReal48FractionBits = 39;
constexpr uint64_t kReal48FractionMask = (uint64_t(1) << kReal48FractionBits) - 1;

} // namespace

// 6-byte real

double Real48ToDouble(const uint8_t* p)
{
    // An exponent byte of 0 means zero, whatever the other bytes hold.
    if (p[0] == 0)
        return 0.0;
    // Bytes 1-5, least significant first, without the sign bit.
    const uint64_t fraction = (uint64_t(TByteReader(p + 1, 4).U32()) | (uint64_t(p[5]) << 32)) & kReal48FractionMask;
    // The value is (1 + fraction / 2^39) × 2^(p[0] − 129). Example: p[0] = 130 with fraction 2^38
    // gives 1.5 × 2 = 3.0.
    double value = std::ldexp(1.0 + std::ldexp(double(fraction), -int(kReal48FractionBits)), int(p[0]) - 129);
    return (p[5] & 0x80) ? -value : value;
}

void DoubleToReal48(double value, uint8_t* p)
{
    // Zeroing first means each early return leaves the stored 0.
    std::memset(p, 0, 6);
    if (std::isnan(value) || value == 0.0)
        return;
    const bool negative = std::signbit(value);
    int exponent = 0;
    uint64_t fraction = 0;
    // An infinity becomes the largest magnitude: exponent 255 with every fraction bit set.
    if (std::isinf(value)) {
        exponent = 255;
        fraction = kReal48FractionMask;
    } else {
        int e = 0;
        double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e, m in [0.5, 1)
        // Example: 3.0 gives m = 0.75 and e = 2, so the exponent is 130 and the fraction is (1.5 −
        // 1) × 2^39 = 2^38, matching the read example.
        exponent = e - 1 + 129;                      // |value| = (2m) * 2^(e - 1)
        fraction = uint64_t(RoundTo<int64_t>(std::ldexp(2.0 * m - 1.0, int(kReal48FractionBits))));
        // When m is just below 1, 2m − 1 can round to 2^39. The mantissa is then 2.0, so it
        // becomes 1.0 with the exponent one higher.
        if (fraction > kReal48FractionMask) { // rounded up to the next power of two
            fraction = 0;
            ++exponent;
        }
        // The exponent is e + 128, so e ≤ −128 falls below the smallest 6-byte real, 2^−128. p is
        // already zero.
        if (exponent < 1)
            return; // too small: 0
        if (exponent > 255) {
            exponent = 255;
            fraction = kReal48FractionMask;
        }
    }
    p[0] = uint8_t(exponent);
    // Writes 40 bits, low byte first. The fraction never exceeds the mask, so byte 5's top bit is
    // still clear here.
    for (int i = 0; i < 5; ++i)
        p[1 + i] = uint8_t(fraction >> (8 * i));
    // The mask keeps byte 5's seven fraction bits, and the sign goes into the top bit.
    p[5] = uint8_t((p[5] & 0x7F) | (negative ? 0x80 : 0));
}

// TODFHeader

TODFHeader TODFHeader::ReadFrom(const uint8_t* p)
{
    TODFHeader h;
    h.hdVersion = TByteReader(p + 0, 4).U32();
    h.hdDatabaseVersion = TByteReader(p + 4, 4).U32();
    h.hdStructSize = TByteReader(p + 8, 2).U16();
    h.hdfDeleteds = TByteReader(p + 10, 4).U32();
    h.hdfStyle = TByteReader(p + 14, 2).U16();
    h.hdfRecNum = TByteReader(p + 16, 4).U32();
    h.hdfOffset = TByteReader(p + 20, 2).U16();
    h.hdfRecSize = TByteReader(p + 22, 2).U16();
    h.hdfHasMemo = p[24];
    // The description is copied raw, with no terminator check. It fills bytes 25-125, ending
    // exactly at 126.
    std::memcpy(h.hdfDescription.data(), p + 25, DescriptionSize);
    return h;
}

void TODFHeader::WriteTo(uint8_t* p) const
{
    StoreLE<uint32_t>(p + 0, hdVersion);
    StoreLE<uint32_t>(p + 4, hdDatabaseVersion);
    StoreLE<uint16_t>(p + 8, hdStructSize);
    StoreLE<uint32_t>(p + 10, hdfDeleteds);
    StoreLE<uint16_t>(p + 14, hdfStyle);
    StoreLE<uint32_t>(p + 16, hdfRecNum);
    StoreLE<uint16_t>(p + 20, hdfOffset);
    StoreLE<uint16_t>(p + 22, hdfRecSize);
    p[24] = hdfHasMemo;
    std::memcpy(p + 25, hdfDescription.data(), DescriptionSize);
}

// TODFHeaderV2

TODFHeaderV2 TODFHeaderV2::ReadFrom(const uint8_t* p)
{
    TODFHeaderV2 h;
    std::memcpy(h.hdfCode.data(), p, CodeSize);
    // In the "QZ Database File" variant the signature runs past byte 12, so these bytes hold
    // signature text, not a count.
    h.hdfDeleteds = TByteReader(p + 13, 4).U32();
    h.hdfReserved = TByteReader(p + 17, 2).U16();
    h.hdfRecNum = TByteReader(p + 19, 4).U32();
    h.hdfOffset = TByteReader(p + 23, 2).U16();
    h.hdfRecSize = TByteReader(p + 25, 2).U16();
    h.hdfHasMemo = p[27];
    return h;
}

void TODFHeaderV2::WriteTo(uint8_t* p) const
{
    std::memcpy(p, hdfCode.data(), CodeSize);
    StoreLE<uint32_t>(p + 13, hdfDeleteds);
    StoreLE<uint16_t>(p + 17, hdfReserved);
    StoreLE<uint32_t>(p + 19, hdfRecNum);
    StoreLE<uint16_t>(p + 23, hdfOffset);
    StoreLE<uint16_t>(p + 25, hdfRecSize);
    p[27] = hdfHasMemo;
}

TODFHeaderInfo ReadTableHeader(const uint8_t* data, size_t size)
{
    TODFHeaderInfo info;
    if (!data || size < 4)
        return info;
    // A first u32 equal to odfVersion3 marks version 3, and anything else is tried as version 2.
    if (TByteReader(data, 4).U32() == odfVersion3) {
        if (size < size_t(TODFHeader::StoredSize))
            return info;
        info.Header = TODFHeader::ReadFrom(data);
        // A wrong structure size leaves Kind as Refused, although Header has already been filled
        // from the bytes.
        if (info.Header.hdStructSize != TODFHeader::StoredSize)
            return info;
        info.Kind = TODFHeaderKind::Version3;
        return info;
    }
    if (size < size_t(TODFHeaderV2::StoredSize))
        return info;
    // strnlen is bounded by the 28 checked bytes, and the comparison uses the text up to the first
    // zero byte. So "Vostrela DBF" needs a zero at byte 12, and the QZ signature needs one at byte
    // 16.
    const size_t signatureLength = strnlen(reinterpret_cast<const char*>(data), TODFHeaderV2::StoredSize);
    const QByteArray signature(reinterpret_cast<const char*>(data), qsizetype(signatureLength));
    if (signature == odfSignatureQZ)
        info.Kind = TODFHeaderKind::VersionQZ;
    else if (signature == odfSignatureV2)
        info.Kind = TODFHeaderKind::Version2;
    else
        return info;

    info.OldHeader = TODFHeaderV2::ReadFrom(data);
    const TODFHeaderV2& old = info.OldHeader;
    TODFHeader& h = info.Header;
    h.hdVersion = odfVersion3;
    h.hdDatabaseVersion = odfNewDatabaseVersion;
    // A structure size of 28 marks the working header as converted from version 2.
    h.hdStructSize = TODFHeaderV2::StoredSize;
    const bool qz = info.Kind == TODFHeaderKind::VersionQZ; // its signature covers the deleted count
    // For QZ, the deleted count and the reserved word come from signature bytes, so both are set
    // to 0.
    h.hdfDeleteds = qz ? 0 : old.hdfDeleteds;
    h.hdfStyle = qz ? 0 : old.hdfReserved;
    h.hdfRecNum = old.hdfRecNum;
    h.hdfOffset = old.hdfOffset;
    h.hdfRecSize = old.hdfRecSize;
    h.hdfHasMemo = old.hdfHasMemo;
    return info;
}

// TODFField

TODFField TODFField::ReadFrom(const uint8_t* p)
{
    TODFField f;
    std::memcpy(f.ofName.data(), p, NameSize);
    f.ofType = p[11];
    f.ofPosition = TByteReader(p + 12, 4).U32();
    f.ofLength = p[16];
    f.ofDecimal = p[17];
    return f;
}

void TODFField::WriteTo(uint8_t* p) const
{
    std::memcpy(p, ofName.data(), NameSize);
    p[11] = ofType;
    StoreLE<uint32_t>(p + 12, ofPosition);
    p[16] = ofLength;
    p[17] = ofDecimal;
}

// TMemoField

TMemoField TMemoField::ReadFrom(const uint8_t* p)
{
    TMemoField m;
    m.mfStyle = p[0];
    m.mfReserved = p[1];
    m.mfPosition = TByteReader(p + 2, 4).U32();
    m.mfSize = TByteReader(p + 6, 4).U32();
    return m;
}

void TMemoField::WriteTo(uint8_t* p) const
{
    p[0] = mfStyle;
    p[1] = mfReserved;
    StoreLE<uint32_t>(p + 2, mfPosition);
    StoreLE<uint32_t>(p + 6, mfSize);
}

QString MemoKindText(uint8_t kind)
{
    // Kinds 0-13 index this table. Kinds 14 and 15 fall through to "(Unknown)".
    static const char* const kTexts[] = {
        "(None)", "(Text)", "(FMT Text)", "(Bitmap)", "(Data)", "(JPEG)", "(User data)", "(Unicode)", "(Wave)",
        "(DEX)", "(CF Text)", "(CU Text)", "(PNG)", "(MP3)",
    };
    if (kind < std::size(kTexts))
        return QString::fromLatin1(kTexts[kind]);
    if (kind == 16)
        return QStringLiteral("(Utf8)");
    if (kind == 17)
        return QStringLiteral("(CUtf8)");
    return QStringLiteral("(Unknown)");
}

// TODAHeader

TODAHeader TODAHeader::ReadFrom(const uint8_t* p)
{
    TODAHeader h;
    h.hdaIndexed = p[0];
    std::memcpy(h.hdaIndexFieldname.data(), p + 1, IndexFieldnameSize);
    h.hdaIndexCaseSensitive = p[17];
    h.hdaIndexAdvanced = p[18];
    h.hdaAddressTableOfset = TByteReader(p + 19, 4).U32();
    h.hdaDataOfset = TByteReader(p + 23, 4).U32();
    h.hdaVersion = TByteReader(p + 27, 4).U32();
    h.hdaReserved1 = TByteReader(p + 31, 4).U32();
    h.hdaReserved2 = TByteReader(p + 35, 4).U32();
    h.hdaReserved3 = TByteReader(p + 39, 4).U32();
    return h;
}

void TODAHeader::WriteTo(uint8_t* p) const
{
    p[0] = hdaIndexed;
    std::memcpy(p + 1, hdaIndexFieldname.data(), IndexFieldnameSize);
    p[17] = hdaIndexCaseSensitive;
    p[18] = hdaIndexAdvanced;
    StoreLE<uint32_t>(p + 19, hdaAddressTableOfset);
    StoreLE<uint32_t>(p + 23, hdaDataOfset);
    StoreLE<uint32_t>(p + 27, hdaVersion);
    StoreLE<uint32_t>(p + 31, hdaReserved1);
    StoreLE<uint32_t>(p + 35, hdaReserved2);
    StoreLE<uint32_t>(p + 39, hdaReserved3);
}

// Example: odfMemo gives 10, the size of the in-record reference. odfString and odfWideString
// reach the default and give 0, because their length is set per field.
int32_t FixedFieldLength(uint8_t type)
{
    switch (type) {
    case odfChar:
    case odfByte:
    case odfLogical:
        return 1;
    case odfWord:
    case odfSmallInt:
        return 2;
    case odfLongInt:
    case odfDate:
        return 4;
    case odfReal:
        return 6;
    case odfMemo:
        return TMemoField::StoredSize;
    case odfDouble:
        return 8;
    default:
        return 0;
    }
}

} // namespace mirelo
