/*
 * Checks the binary building blocks of the table format without touching any file. It covers
 * conversion between doubles and 6-byte reals in both directions, recognition of the table header
 * variants, and the byte layouts written by field descriptors, memo references and the index
 * header. It also checks the memo kind labels and the text forms of numbers. Each test builds its
 * input bytes or values directly and compares them against fixed expectations.
 */
#include "odf/odf_format.h"
#include "odf/odf_procs.h"

#include "odf_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace mirelo {

using test::Bytes;

// Each case is checked in both directions. Reading the bytes must give the value exactly, and
// writing the value must reproduce all six bytes, so a change to only the reader or only the
// writer is caught.
TEST(Real48, KnownBytesReadAndWriteBothWays)
{
    struct Case {
        std::array<uint8_t, 6> bytes;
        double value;
    };
    // The first three cases differ only in the first byte and give 0.5, 1 and 2, so one step in
    // that byte doubles the value.
    static const Case kCases[] = {
        { { 0x81, 0, 0, 0, 0, 0x00 }, 1.0 },
        { { 0x82, 0, 0, 0, 0, 0x00 }, 2.0 },
        { { 0x80, 0, 0, 0, 0, 0x00 }, 0.5 },
        { { 0x81, 0, 0, 0, 0, 0xC0 }, -1.5 }, // fraction bit 38 and the sign
        { { 0x87, 0, 0, 0, 0, 0x76 }, 123.0 }, // 1.921875 * 2^6
        { { 0x00, 0, 0, 0, 0, 0x00 }, 0.0 },
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Real48ToDouble(c.bytes.data()), c.value);
        // Value-initialised so the comparison does not depend on what was on the stack.
        std::array<uint8_t, 6> written {};
        DoubleToReal48(c.value, written.data());
        EXPECT_EQ(written, c.bytes) << c.value;
    }
}

// Covers inputs outside the plain range. A zero first byte reads as zero whatever the other five
// bytes hold. Writing turns NaN, underflow, overflow and infinity into bytes that read back as
// zero or as a saturated value.
TEST(Real48, ZeroExponentReadsZeroAndEdgesStayInRange)
{
    const uint8_t junk[6] = { 0, 0x12, 0x34, 0x56, 0x78, 0xFF };
    EXPECT_EQ(Real48ToDouble(junk), 0.0);

    uint8_t b[6];
    DoubleToReal48(3.14159, b);
    // The allowed error is 3.14159 × 2^-39, about 5.7e-12, so the bound is relative to the value
    // rather than absolute.
    EXPECT_NEAR(Real48ToDouble(b), 3.14159, 3.14159 * std::ldexp(1.0, -39));
    DoubleToReal48(-0.0, b);
    // Negative zero must encode with a zero first byte, so it reads back as plain zero.
    EXPECT_EQ(b[0], 0);
    DoubleToReal48(std::numeric_limits<double>::quiet_NaN(), b);
    // NaN has no 6-byte form; the only requirement is that it reads back as zero.
    EXPECT_EQ(Real48ToDouble(b), 0.0);
    DoubleToReal48(1e-300, b); // below the smallest 6-byte real
    EXPECT_EQ(Real48ToDouble(b), 0.0);
    DoubleToReal48(-1e300, b); // beyond the largest: saturates, keeps the sign
    // 255 is the largest first byte, so the saturated result has the largest magnitude the format
    // holds; here it is only required to lie below -1e38.
    EXPECT_EQ(b[0], 255);
    EXPECT_LT(Real48ToDouble(b), -1e38);
    DoubleToReal48(std::numeric_limits<double>::infinity(), b);
    EXPECT_GT(Real48ToDouble(b), 1e38);
    // 1 + 2^-40 lies halfway between two 6-byte reals: halves go to even.
    DoubleToReal48(1.0 + std::ldexp(1.0, -40), b);
    // The offset 2^-40 is half a step of the 2^-39 fraction assumed above, and 1.0 is the even
    // neighbour.
    EXPECT_EQ(Real48ToDouble(b), 1.0);
    // Rounding up across the fraction carries into the exponent.
    DoubleToReal48(2.0 - std::ldexp(1.0, -45), b);
    // 2 − 2^-45 must round up past the largest fraction, which bumps the exponent and leaves
    // exactly 2.
    EXPECT_EQ(Real48ToDouble(b), 2.0);
}

// Header kinds are told apart by exact byte values. Anything close to a known form but not equal
// to it is Refused rather than read as another version.
TEST(TableHeader, VersionsAndSignaturesAreToldApartExactly)
{
    // A minimal version 3 header: the version marker at offset 0, 126 at offset 8, two more
    // integers at offsets 10 and 16, and the rest zero.
    QByteArray v3(TODFHeader::StoredSize, '\0');
    test::PutU32At(v3, 0, odfVersion3);
    test::PutU16At(v3, 8, 126);
    test::PutU32At(v3, 10, 4);
    test::PutU32At(v3, 16, 9);
    EXPECT_EQ(ReadTableHeader(reinterpret_cast<const uint8_t*>(v3.constData()), size_t(v3.size())).Kind,
        TODFHeaderKind::Version3);
    QByteArray v3Small = v3;
    test::PutU16At(v3Small, 8, 28); // version 3 marker with a 28-byte size: refused, not read as version 2
    EXPECT_EQ(ReadTableHeader(reinterpret_cast<const uint8_t*>(v3Small.constData()), size_t(v3Small.size())).Kind,
        TODFHeaderKind::Refused);
    // The same bytes with a length of 100 instead of the full stored size are refused, so the
    // given length is checked and not only the marker.
    EXPECT_EQ(ReadTableHeader(reinterpret_cast<const uint8_t*>(v3.constData()), 100).Kind, TODFHeaderKind::Refused);

    struct Case {
        const char* signature;
        TODFHeaderKind kind;
    };
    // Signatures must match exactly. A different letter case, a trailing space and an empty
    // signature are each refused.
    static const Case kCases[] = {
        { "Vostrela DBF", TODFHeaderKind::Version2 },
        { "QZ Database File", TODFHeaderKind::VersionQZ },
        { "vostrela DBF", TODFHeaderKind::Refused },
        { "Vostrela DBF ", TODFHeaderKind::Refused },
        { "QZ DATABASE FILE", TODFHeaderKind::Refused },
        { "", TODFHeaderKind::Refused },
    };
    for (const Case& c : kCases) {
        QByteArray v2(TODFHeaderV2::StoredSize, '\0');
        std::memcpy(v2.data(), c.signature, std::strlen(c.signature));
        // Signatures of up to 12 characters leave offset 13 free for the deleted count. The
        // 16-character signature covers those bytes, so no count is written there and it reads as
        // 0.
        if (std::strlen(c.signature) <= 12)
            test::PutU32At(v2, 13, 3); // deleted count (inside the signature for QZ)
        test::PutU16At(v2, 17, 1);
        test::PutU32At(v2, 19, 7);
        test::PutU16At(v2, 23, 46);
        test::PutU16At(v2, 25, 11);
        // Both accepted variants come back in the version 3 header shape, with the struct size,
        // version and database version filled in by the reader.
        const TODFHeaderInfo info = ReadTableHeader(reinterpret_cast<const uint8_t*>(v2.constData()), size_t(v2.size()));
        EXPECT_EQ(info.Kind, c.kind) << c.signature;
        if (info.Kind == TODFHeaderKind::Refused)
            continue;
        EXPECT_EQ(info.Header.hdStructSize, 28);
        EXPECT_EQ(info.Header.hdVersion, odfVersion3);
        EXPECT_EQ(info.Header.hdDatabaseVersion, odfNewDatabaseVersion);
        EXPECT_EQ(info.Header.hdfRecNum, 7u);
        EXPECT_EQ(info.Header.hdfOffset, 46);
        EXPECT_EQ(info.Header.hdfRecSize, 11);
        const bool qz = c.kind == TODFHeaderKind::VersionQZ;
        EXPECT_EQ(info.Header.hdfDeleteds, qz ? 0u : 3u);
        // For the QZ variant the style reads 0 even though offset 17 holds 1 in its bytes too.
        EXPECT_EQ(info.Header.hdfStyle, qz ? 0 : 1);
        uint8_t back[TODFHeaderV2::StoredSize];
        // The header is also kept exactly as read, and writing it back must reproduce the input,
        // signature included.
        info.OldHeader.WriteTo(back);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back), sizeof(back)), v2) << "kept byte for byte";
    }
}

// The descriptor and the memo reference are compared byte for byte. The memo's two 32-bit values
// come out lowest byte first, and the index header is spot-checked at chosen offsets.
TEST(TableHeader, RecordsRoundTripFieldByField)
{
    TODFField f = test::Descriptor("PRICE", odfDouble, 13, 8, 2);
    uint8_t b[TODFField::StoredSize];
    f.WriteTo(b);
    // The name is zero-padded to 11 bytes and followed by seven bytes derived from the type and
    // the three numeric arguments.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b), sizeof(b)),
        QByteArray("PRICE\0\0\0\0\0\0", 11) + Bytes({ 10, 13, 0, 0, 0, 8, 2 }));

    TMemoField m { 7, 1, 0x01020304, 0x0A0B0C0D };
    uint8_t mb[TMemoField::StoredSize];
    m.WriteTo(mb);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mb), sizeof(mb)),
        Bytes({ 7, 1, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A }));
    EXPECT_EQ(TMemoField::ReadFrom(mb), m);
    // HasMemo needs both the third and the fourth member non-zero. The first two cases each lack
    // one of them, while the third has kind 0 yet counts as present.
    EXPECT_FALSE((TMemoField { 1, 0, 58, 0 }).HasMemo());
    EXPECT_FALSE((TMemoField { 1, 0, 0, 12 }).HasMemo());
    EXPECT_TRUE((TMemoField { 0, 0, 58, 12 }).HasMemo()) << "presence is position and size, not kind";

    TODAHeader oda;
    oda.hdaIndexed = 1;
    std::memcpy(oda.hdaIndexFieldname.data(), "KEY", 3);
    oda.hdaAddressTableOfset = 0x1234;
    oda.hdaDataOfset = 0x5678;
    uint8_t ob[TODAHeader::StoredSize];
    oda.WriteTo(ob);
    // Byte 0 holds the indexed flag, and bytes 19 and 23 hold the low bytes of the two offsets;
    // byte 27 is 2 even though no field was set here.
    EXPECT_EQ(ob[0], 1);
    EXPECT_EQ(ob[19], 0x34);
    EXPECT_EQ(ob[23], 0x78);
    EXPECT_EQ(ob[27], 2);
    const TODAHeader back = TODAHeader::ReadFrom(ob);
    EXPECT_EQ(back.hdaDataOfset, 0x5678u);
    EXPECT_EQ(back.hdaIndexFieldname, oda.hdaIndexFieldname);
}

// Codes without a label, such as 14 between 13 and 16, and 255, give "(Unknown)".
TEST(TableHeader, MemoKindTexts)
{
    EXPECT_EQ(MemoKindText(0), "(None)");
    EXPECT_EQ(MemoKindText(1), "(Text)");
    EXPECT_EQ(MemoKindText(10), "(CF Text)");
    EXPECT_EQ(MemoKindText(13), "(MP3)");
    EXPECT_EQ(MemoKindText(14), "(Unknown)");
    EXPECT_EQ(MemoKindText(16), "(Utf8)");
    EXPECT_EQ(MemoKindText(17), "(CUtf8)");
    EXPECT_EQ(MemoKindText(255), "(Unknown)");
}

// Fifteen significant digits, no trailing zeros. Plain notation is used from 1e-4 up to just below
// 1e15 and E notation outside that range; 0.1 + 0.2 shows as 0.3 because fifteen digits hide its
// binary error.
TEST(NumberTexts, GeneralFormWithFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    static const Case kCases[] = {
        { 0.0, "0" },
        { 1.5, "1.5" },
        { -2.5, "-2.5" },
        { 0.1 + 0.2, "0.3" },
        { 1.0 / 3.0, "0.333333333333333" },
        { 123456.789, "123456.789" },
        { 999999999999999.0, "999999999999999" },
        { 1e15, "1E15" },
        { 1.5e20, "1.5E20" },
        { 0.0001, "0.0001" },
        { 0.00001234, "1.234E-5" },
        { -1.5e-7, "-1.5E-7" },
        { 100.0, "100" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ODFFloatToStr(c.value, u'.'), QString::fromLatin1(c.text)) << c.text;
    // The second argument chooses the decimal separator. Without it the separator comes from the
    // locale, and NaN and infinity print as upper-case words.
    EXPECT_EQ(ODFFloatToStr(-2.25, u','), "-2,25");
    EXPECT_EQ(ODFFloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(ODFFloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(ODFFloatToStr(2.5), "2.5") << "the test locale uses a point";
}

TEST(NumberTexts, FixedFormWithDecimals)
{
    EXPECT_EQ(ODFFloatToFixed(3.14159, 2), "3.14");
    EXPECT_EQ(ODFFloatToFixed(3.14159, 0), "3");
    EXPECT_EQ(ODFFloatToFixed(-2.5, 1), "-2.5");
    EXPECT_EQ(ODFFloatToFixed(2.5, 0), "2") << "an exact half goes to even";
    // -0.001 rounds to zero and prints without a minus sign.
    EXPECT_EQ(ODFFloatToFixed(-0.001, 2), "0.00");
    EXPECT_EQ(ODFFloatToFixed(1234567.0, 1), "1234567.0");
}

} // namespace mirelo
