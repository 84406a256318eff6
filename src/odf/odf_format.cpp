#include "odf/odf_format.h"

#include "platform/arith.h"

#include <cmath>
#include <cstring>

namespace mirelo {

namespace {

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

constexpr uint64_t kReal48FractionBits = 39;
constexpr uint64_t kReal48FractionMask = (uint64_t(1) << kReal48FractionBits) - 1;

} // namespace

// 6-byte real

double Real48ToDouble(const uint8_t* p)
{
    if (p[0] == 0)
        return 0.0;
    uint64_t fraction = uint64_t(p[1]) | (uint64_t(p[2]) << 8) | (uint64_t(p[3]) << 16) | (uint64_t(p[4]) << 24)
        | (uint64_t(p[5] & 0x7F) << 32);
    double value = std::ldexp(1.0 + std::ldexp(double(fraction), -int(kReal48FractionBits)), int(p[0]) - 129);
    return (p[5] & 0x80) ? -value : value;
}

void DoubleToReal48(double value, uint8_t* p)
{
    std::memset(p, 0, 6);
    if (std::isnan(value) || value == 0.0)
        return;
    const bool negative = std::signbit(value);
    int exponent = 0;
    uint64_t fraction = 0;
    if (std::isinf(value)) {
        exponent = 255;
        fraction = kReal48FractionMask;
    } else {
        int e = 0;
        double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e, m in [0.5, 1)
        exponent = e - 1 + 129;                      // |value| = (2m) * 2^(e - 1)
        fraction = uint64_t(RoundTo<int64_t>(std::ldexp(2.0 * m - 1.0, int(kReal48FractionBits))));
        if (fraction > kReal48FractionMask) { // rounded up to the next power of two
            fraction = 0;
            ++exponent;
        }
        if (exponent < 1)
            return; // too small: 0
        if (exponent > 255) {
            exponent = 255;
            fraction = kReal48FractionMask;
        }
    }
    p[0] = uint8_t(exponent);
    for (int i = 0; i < 5; ++i)
        p[1 + i] = uint8_t(fraction >> (8 * i));
    p[5] = uint8_t((p[5] & 0x7F) | (negative ? 0x80 : 0));
}

// TODFHeader

TODFHeader TODFHeader::ReadFrom(const uint8_t* p)
{
    TODFHeader h;
    h.hdVersion = GetU32(p + 0);
    h.hdDatabaseVersion = GetU32(p + 4);
    h.hdStructSize = GetU16(p + 8);
    h.hdfDeleteds = GetU32(p + 10);
    h.hdfStyle = GetU16(p + 14);
    h.hdfRecNum = GetU32(p + 16);
    h.hdfOffset = GetU16(p + 20);
    h.hdfRecSize = GetU16(p + 22);
    h.hdfHasMemo = p[24];
    std::memcpy(h.hdfDescription.data(), p + 25, DescriptionSize);
    return h;
}

void TODFHeader::WriteTo(uint8_t* p) const
{
    PutU32(p + 0, hdVersion);
    PutU32(p + 4, hdDatabaseVersion);
    PutU16(p + 8, hdStructSize);
    PutU32(p + 10, hdfDeleteds);
    PutU16(p + 14, hdfStyle);
    PutU32(p + 16, hdfRecNum);
    PutU16(p + 20, hdfOffset);
    PutU16(p + 22, hdfRecSize);
    p[24] = hdfHasMemo;
    std::memcpy(p + 25, hdfDescription.data(), DescriptionSize);
}

// TODFHeaderV2

TODFHeaderV2 TODFHeaderV2::ReadFrom(const uint8_t* p)
{
    TODFHeaderV2 h;
    std::memcpy(h.hdfCode.data(), p, CodeSize);
    h.hdfDeleteds = GetU32(p + 13);
    h.hdfReserved = GetU16(p + 17);
    h.hdfRecNum = GetU32(p + 19);
    h.hdfOffset = GetU16(p + 23);
    h.hdfRecSize = GetU16(p + 25);
    h.hdfHasMemo = p[27];
    return h;
}

void TODFHeaderV2::WriteTo(uint8_t* p) const
{
    std::memcpy(p, hdfCode.data(), CodeSize);
    PutU32(p + 13, hdfDeleteds);
    PutU16(p + 17, hdfReserved);
    PutU32(p + 19, hdfRecNum);
    PutU16(p + 23, hdfOffset);
    PutU16(p + 25, hdfRecSize);
    p[27] = hdfHasMemo;
}

TODFHeaderInfo ReadTableHeader(const uint8_t* data, size_t size)
{
    TODFHeaderInfo info;
    if (!data || size < 4)
        return info;
    if (GetU32(data) == odfVersion3) {
        if (size < size_t(TODFHeader::StoredSize))
            return info;
        info.Header = TODFHeader::ReadFrom(data);
        if (info.Header.hdStructSize != TODFHeader::StoredSize)
            return info;
        info.Kind = TODFHeaderKind::Version3;
        return info;
    }
    if (size < size_t(TODFHeaderV2::StoredSize))
        return info;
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
    h.hdStructSize = TODFHeaderV2::StoredSize;
    const bool qz = info.Kind == TODFHeaderKind::VersionQZ; // its signature covers the deleted count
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
    f.ofPosition = GetU32(p + 12);
    f.ofLength = p[16];
    f.ofDecimal = p[17];
    return f;
}

void TODFField::WriteTo(uint8_t* p) const
{
    std::memcpy(p, ofName.data(), NameSize);
    p[11] = ofType;
    PutU32(p + 12, ofPosition);
    p[16] = ofLength;
    p[17] = ofDecimal;
}

// TMemoField

TMemoField TMemoField::ReadFrom(const uint8_t* p)
{
    TMemoField m;
    m.mfStyle = p[0];
    m.mfReserved = p[1];
    m.mfPosition = GetU32(p + 2);
    m.mfSize = GetU32(p + 6);
    return m;
}

void TMemoField::WriteTo(uint8_t* p) const
{
    p[0] = mfStyle;
    p[1] = mfReserved;
    PutU32(p + 2, mfPosition);
    PutU32(p + 6, mfSize);
}

QString MemoKindText(uint8_t kind)
{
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
    h.hdaAddressTableOfset = GetU32(p + 19);
    h.hdaDataOfset = GetU32(p + 23);
    h.hdaVersion = GetU32(p + 27);
    h.hdaReserved1 = GetU32(p + 31);
    h.hdaReserved2 = GetU32(p + 35);
    h.hdaReserved3 = GetU32(p + 39);
    return h;
}

void TODAHeader::WriteTo(uint8_t* p) const
{
    p[0] = hdaIndexed;
    std::memcpy(p + 1, hdaIndexFieldname.data(), IndexFieldnameSize);
    p[17] = hdaIndexCaseSensitive;
    p[18] = hdaIndexAdvanced;
    PutU32(p + 19, hdaAddressTableOfset);
    PutU32(p + 23, hdaDataOfset);
    PutU32(p + 27, hdaVersion);
    PutU32(p + 31, hdaReserved1);
    PutU32(p + 35, hdaReserved2);
    PutU32(p + 39, hdaReserved3);
}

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
