// The stored records: their sizes and the offset of every field, pinned with
// golden bytes, and a round trip that keeps every byte.

#include "document/fe_types.h"
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mirelo {
namespace {

// The little-endian value of `size` bytes at offset.
uint64_t At(const QByteArray& bytes, int offset, int size)
{
    // Builds the value from the last byte down: each step shifts what it has left by 8 and ORs in
    // the next lower byte, so the bytes 00 50 A0 00 at offsets 54..57 give 0x00A05000. The caller
    // keeps offset + size within the array and size at most 8.
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes[offset + i]);
    return v;
}

double DoubleAt(const QByteArray& bytes, int offset)
{
    // Copies the 8 bytes with memcpy instead of casting the pointer, because many Doubles sit at
    // odd offsets (the first border space at 26, the margins at 155); the bytes are taken in the
    // machine's own order.
    double d;
    std::memcpy(&d, bytes.constData() + offset, 8);
    return d;
}

template<typename T>
QByteArray BytesOf(const T& record)
{
    // Serializes through the record's own Write into an empty array, so the array's size is
    // exactly the record's stored size; any T with a const Write(TByteWriter&) fits.
    QByteArray out;
    TByteWriter w(out);
    record.Write(w);
    return out;
}

template<typename T>
T ReadBack(const QByteArray& bytes)
{
    // Reads a record back from exactly its bytes: a Read that takes fewer bytes than were written
    // fails AtEnd, and one that wants more sets Err.
    TByteReader r(bytes);
    T record;
    record.Read(r);
    EXPECT_FALSE(r.Err());
    EXPECT_TRUE(r.AtEnd());
    return record;
}

TEST(Records, CharFormatFieldsSitAtTheirOffsets)
{
    // Every field gets a distinct non-zero value, several negative, so a field written at the
    // wrong offset or width shows up as a wrong number. The face name fills bytes 0..50, height
    // 51, attribute 53, then the colours and short fields follow with no padding, and the 4-byte
    // reserved field ends at 83: 84 bytes.
    TCharFormat f;
    f.SetFaceName(QStringLiteral("Arial"));
    f.ftFaceName[20] = 'z'; // a byte after the name's NUL is kept
    f.ftHeight = -12;
    f.ftAttr = 0x0B;
    f.ftColor = 0x00A05000;
    f.ftShadow = 3;
    f.ftShadColor = 0x00C0C0C0;
    f.ftScale = 150;
    f.ftScript = -1;
    f.ftUnderline = 13;
    f.ftUnderlineColor = 0x112233;
    f.ftStrikethrough = 2;
    f.ftStrikeColor = 0x445566;
    f.ftReserved = -7;
    const QByteArray b = BytesOf(f);
    ASSERT_EQ(b.size(), 84);
    EXPECT_EQ(b.left(6), QByteArray("Arial\0", 6));
    EXPECT_EQ(b[20], 'z');
    // At answers the raw 16 bits, 0xFFF4 for -12; the cast to int16_t gives the sign back.
    EXPECT_EQ(int16_t(At(b, 51, 2)), -12);
    EXPECT_EQ(At(b, 53, 1), 0x0Bu);
    EXPECT_EQ(At(b, 54, 4), 0x00A05000u);
    EXPECT_EQ(At(b, 58, 2), 3u);
    EXPECT_EQ(At(b, 60, 4), 0xC0C0C0u);
    EXPECT_EQ(At(b, 64, 2), 150u);
    EXPECT_EQ(int16_t(At(b, 66, 2)), -1);
    EXPECT_EQ(At(b, 68, 2), 13u);
    EXPECT_EQ(At(b, 70, 4), 0x112233u);
    EXPECT_EQ(At(b, 74, 2), 2u);
    EXPECT_EQ(At(b, 76, 4), 0x445566u);
    EXPECT_EQ(int32_t(At(b, 80, 4)), -7);
    // Equality covers the whole face array, so the 'z' after the NUL has to come back as well.
    EXPECT_EQ(ReadBack<TCharFormat>(b), f);
}

TEST(Records, ParagraphFormatFieldsSitAtTheirOffsets)
{
    // Layout traced by the checks: three indents 0..23, alignment 24, border 25..76, shading
    // 77..80, bullet 81..148, tab stops 149..709, then spacing before at 710, after at 712, line
    // spacing at 714 and reserved at 718, 722 bytes in all.
    TParaFormat p;
    p.ptIndent = { -0.25, 0.5, 1.5 };
    p.ptAlign = 3;
    p.ptBorder.btLeft = { 0x11, 2.0, 0x010203 };
    p.ptBorder.btTop = { 0x06, 2.5, 0x040506 };
    p.ptBorder.btRight = { 0x21, 3.0, 0x070809 };
    p.ptBorder.btBottom = { 0x0A, 3.5, 0x0A0B0C };
    p.ptShading = 0xFFFFFF;
    p.ptBullet.blPresent = 1;
    StrToAnsiField(QStringLiteral("Symbol"), p.ptBullet.blFaceName);
    p.ptBullet.blChar = 183;
    p.ptBullet.blSize = -5;
    p.ptBullet.blColor = 0x123456;
    p.ptBullet.blHanging = 1;
    p.ptBullet.blIndent = 0.3;
    // Each stop gets its own position and small byte values (i % 5, i % 4, i % 2), so a stop read
    // from a neighbour's place would differ.
    for (int i = 0; i < kTabCount; ++i)
        p.ptTabs[size_t(i)] = { i * 0.5, uint8_t(i % 5), uint8_t(i % 4), uint8_t(i % 2) };
    p.ptBefore = 6;
    p.ptAfter = 12;
    // Two 16-bit halves in one 4-byte field, 0x000F0005; the check at 714 reads it back whole.
    p.ptLineSpacing = (15u << 16) | 5u;
    p.ptReserved = -1;
    const QByteArray b = BytesOf(p);
    ASSERT_EQ(b.size(), 722);
    EXPECT_EQ(DoubleAt(b, 0), -0.25);
    EXPECT_EQ(DoubleAt(b, 8), 0.5);
    EXPECT_EQ(DoubleAt(b, 16), 1.5);
    EXPECT_EQ(At(b, 24, 1), 3u);
    // Border: four 13-byte edges from 25; each a style, a Double space at +1
    // (odd offsets) and a colour at +9.
    for (int e = 0; e < 4; ++e) {
        // Edges at 25, 38, 51 and 64; the last ends at 76, just before the shading at 77.
        const int at = 25 + 13 * e;
        // Picks the edge in stored order: left, top, right, bottom.
        const TBorderEdge& edge = e == 0 ? p.ptBorder.btLeft : e == 1 ? p.ptBorder.btTop : e == 2 ? p.ptBorder.btRight : p.ptBorder.btBottom;
        EXPECT_EQ(At(b, at, 1), edge.beStyle);
        EXPECT_EQ(DoubleAt(b, at + 1), edge.beSpace);
        EXPECT_EQ(At(b, at + 9, 4), edge.beColor);
    }
    EXPECT_EQ(At(b, 77, 4), 0xFFFFFFu);
    // Bullet at 81: present, face (51), char, size, colour, hanging, indent.
    EXPECT_EQ(At(b, 81, 1), 1u);
    EXPECT_EQ(b.mid(82, 7), QByteArray("Symbol\0", 7));
    // The character follows the present byte and the 51-byte face: 81 + 1 + 51 = 133.
    EXPECT_EQ(At(b, 81 + 52, 1), 183u);
    EXPECT_EQ(int16_t(At(b, 81 + 53, 2)), -5);
    EXPECT_EQ(At(b, 81 + 55, 4), 0x123456u);
    EXPECT_EQ(At(b, 81 + 59, 1), 1u);
    // Size at 134, colour 136, hanging 140 and indent 141..148, which is why the tabs start at
    // 149.
    EXPECT_EQ(DoubleAt(b, 81 + 60), 0.3);
    // Tabs: 51 stops of 11 bytes from 149.
    for (int i : { 0, 1, 25, 50 }) {
        const int at = 149 + 11 * i;
        EXPECT_EQ(DoubleAt(b, at), i * 0.5);
        EXPECT_EQ(At(b, at + 8, 1), uint64_t(i % 5));
        EXPECT_EQ(At(b, at + 9, 1), uint64_t(i % 4));
        EXPECT_EQ(At(b, at + 10, 1), uint64_t(i % 2));
    }
    EXPECT_EQ(At(b, 710, 2), 6u);
    EXPECT_EQ(At(b, 712, 2), 12u);
    EXPECT_EQ(At(b, 714, 4), (15u << 16) | 5u);
    EXPECT_EQ(int32_t(At(b, 718, 4)), -1);
    EXPECT_EQ(ReadBack<TParaFormat>(b), p);
}

TEST(Records, PartsOfTheParagraphRecordHaveTheirSizes)
{
    // The parts add up to the whole record: 24 + 1 + 52 + 4 + 68 + 51 × 11 + 2 + 2 + 4 + 4 = 722.
    EXPECT_EQ(BytesOf(TIndent {}).size(), 24);
    EXPECT_EQ(BytesOf(TTab {}).size(), 11);
    EXPECT_EQ(BytesOf(TBorderEdge {}).size(), 13);
    EXPECT_EQ(BytesOf(TBorder {}).size(), 52);
    EXPECT_EQ(BytesOf(TBullet {}).size(), 68);
}

TEST(Records, ObjectHeaderFieldsSitAtTheirOffsets)
{
    // The identifier text fills bytes 3..131 after style (2 bytes) and id (1 byte); the fields
    // after it sit at odd offsets, the four margin Doubles at 155, 163, 171 and 179.
    TObjectInfo o;
    o.oiStyle = 257;
    o.oiID = 9;
    // Each character is stored as one byte, so 'à', the eighth character, lands at 3 + 7.
    StrToAnsiField(QStringLiteral("sound:bài1"), o.oiIDText);
    o.oiWidth = 400;
    o.oiHeight = 300;
    o.oiSize = 123456;
    o.oiLink = 1;
    o.oiAction = -2;
    o.oiBelowHeight = 6;
    o.oiFloated = 1;
    o.oiPosition = -40;
    o.oiLayout = 1;
    o.oiData = 77;
    o.oiMargins = { 1.5, 2.5, 3.5, 4.5 };
    o.oiWrapText = 1;
    // 70000 needs more than 16 bits, so it shows that the anchor at 188 is kept in all 4 bytes.
    o.oiAnchorAt = 70000;
    o.oiScale = 2;
    o.oiAutoDark = 1;
    o.oiReservedWord = 0xBEEF;
    o.oiReserved2 = -9;
    const QByteArray b = BytesOf(o);
    ASSERT_EQ(b.size(), 200);
    EXPECT_EQ(At(b, 0, 2), 257u);
    EXPECT_EQ(At(b, 2, 1), 9u);
    EXPECT_EQ(uint8_t(b[3 + 7]), 0xE0); // 'à' kept as its Windows-1252 byte
    EXPECT_EQ(At(b, 132, 2), 400u);
    EXPECT_EQ(At(b, 134, 2), 300u);
    EXPECT_EQ(At(b, 136, 4), 123456u);
    EXPECT_EQ(At(b, 140, 1), 1u);
    EXPECT_EQ(int16_t(At(b, 141, 2)), -2);
    EXPECT_EQ(At(b, 143, 2), 6u);
    EXPECT_EQ(At(b, 145, 1), 1u);
    EXPECT_EQ(int32_t(At(b, 146, 4)), -40);
    EXPECT_EQ(At(b, 150, 1), 1u);
    EXPECT_EQ(At(b, 151, 4), 77u);
    EXPECT_EQ(DoubleAt(b, 155), 1.5);
    EXPECT_EQ(DoubleAt(b, 163), 2.5);
    EXPECT_EQ(DoubleAt(b, 171), 3.5);
    EXPECT_EQ(DoubleAt(b, 179), 4.5);
    EXPECT_EQ(At(b, 187, 1), 1u);
    EXPECT_EQ(At(b, 188, 4), 70000u);
    EXPECT_EQ(At(b, 192, 1), 2u);
    EXPECT_EQ(At(b, 193, 1), 1u);
    EXPECT_EQ(At(b, 194, 2), 0xBEEFu);
    EXPECT_EQ(int32_t(At(b, 196, 4)), -9);
    EXPECT_EQ(ReadBack<TObjectInfo>(b), o);
    // IDText turns the 8-bit field back into the same text, 'à' included.
    EXPECT_EQ(o.IDText(), QStringLiteral("sound:bài1"));
}

TEST(Records, LinkRecordFieldsSitAtTheirOffsets)
{
    THyperTextInfo h;
    h.ikStart = 3;
    h.ikEnd = 9;
    h.ikData = -7;
    // The stored length is set by the test itself, to the 5 letters plus the NUL.
    h.ikTextSize = 6;
    StrToAnsiField(QStringLiteral("page2"), h.ikText);
    const QByteArray b = BytesOf(h);
    // Start 0, end 4, data 8, text size 10, and the text from 12 to 267: 256 bytes.
    ASSERT_EQ(b.size(), 268);
    EXPECT_EQ(At(b, 0, 4), 3u);
    EXPECT_EQ(At(b, 4, 4), 9u);
    EXPECT_EQ(int16_t(At(b, 8, 2)), -7);
    EXPECT_EQ(At(b, 10, 2), 6u);
    EXPECT_EQ(b.mid(12, 6), QByteArray("page2\0", 6));
    EXPECT_EQ(ReadBack<THyperTextInfo>(b), h);
}

TEST(Records, ObjectDataRecordsSitAtTheirOffsets)
{
    TCaptionInfo c;
    // U+0110 is stored as its 2-byte UTF-16 unit, low byte first.
    c.ciText = u'Đ';
    c.ciFormat.ftHeight = 36;
    c.ciBackground = 0xABCDEF;
    c.ciTransparent = 1;
    QByteArray b = BytesOf(c);
    ASSERT_EQ(b.size(), 91);
    EXPECT_EQ(At(b, 0, 2), 0x0110u);
    // A whole 84-byte character format follows the 2-byte text, so its height lies at 2 + 51;
    // background at 86, transparent at 90, 91 bytes.
    EXPECT_EQ(At(b, 2 + 51, 2), 36u);
    EXPECT_EQ(At(b, 86, 4), 0xABCDEFu);
    EXPECT_EQ(At(b, 90, 1), 1u);
    EXPECT_EQ(ReadBack<TCaptionInfo>(b), c);

    TTextInfo t;
    t.tiBackground = 0x102030;
    t.tiFill = 1;
    t.tiFrame = -3;
    t.tiFrameColor = 0x405060;
    t.tiAlignment = 2;
    b = BytesOf(t);
    // Background at 84, fill 88, frame 89..90, frame colour 91..94, alignment 95: 96 bytes; the
    // first 84 bytes are not checked here.
    ASSERT_EQ(b.size(), 96);
    EXPECT_EQ(At(b, 84, 4), 0x102030u);
    EXPECT_EQ(At(b, 88, 1), 1u);
    EXPECT_EQ(int16_t(At(b, 89, 2)), -3);
    EXPECT_EQ(At(b, 91, 4), 0x405060u);
    EXPECT_EQ(At(b, 95, 1), 2u);
    EXPECT_EQ(ReadBack<TTextInfo>(b), t);

    TDrawingInfo d;
    d.diStyle = 2;
    d.diDirection = { -200, 150 };
    d.diWidth = 3;
    d.diLineColor = 0x0000FF;
    d.diFillColor = 0x00FF00;
    d.diOutline = 1;
    d.diFill = 1;
    b = BytesOf(d);
    // Style at 0, the two 4-byte direction values at 1 and 5, width 9, line colour 11, fill colour
    // 15, then the two flags: 21 bytes.
    ASSERT_EQ(b.size(), 21);
    EXPECT_EQ(int32_t(At(b, 1, 4)), -200);
    EXPECT_EQ(int32_t(At(b, 5, 4)), 150);
    EXPECT_EQ(At(b, 9, 2), 3u);
    EXPECT_EQ(At(b, 11, 4), 0x0000FFu);
    EXPECT_EQ(At(b, 15, 4), 0x00FF00u);
    EXPECT_EQ(At(b, 19, 1), 1u);
    EXPECT_EQ(At(b, 20, 1), 1u);
    EXPECT_EQ(ReadBack<TDrawingInfo>(b), d);
}

TEST(Records, ARecordCutShortSetsTheReadersError)
{
    // 722 bytes cut to 721: the last byte of ptReserved is missing, and the reader has to set its
    // error.
    const QByteArray b = BytesOf(TParaFormat {}).left(721);
    TByteReader r(b);
    TParaFormat p;
    p.Read(r);
    EXPECT_TRUE(r.Err());
}

TEST(Records, EightBitFieldsKeepTheirCharactersAndCutAtTheirLength)
{
    TAnsiField<51> face {};
    // The 51-byte field holds at most 50 characters and a NUL: 60 x's come back as 50 and byte 50
    // stays 0.
    StrToAnsiField(QString(60, u'x'), face);
    EXPECT_EQ(AnsiFieldToStr(face).size(), 50);
    EXPECT_EQ(face[50], 0);
    // 'é' fits one 8-bit code and comes back as the same character.
    StrToAnsiField(QStringLiteral("a\u00E9b"), face);
    EXPECT_EQ(AnsiFieldToStr(face), QStringLiteral("a\u00E9b"));
    // A text cut at its first NUL.
    StrToAnsiField(QString::fromUtf16(u"ab\0cd", 5), face);
    EXPECT_EQ(AnsiFieldToStr(face), QStringLiteral("ab"));
}

} // namespace
} // namespace mirelo
