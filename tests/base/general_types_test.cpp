/*
 * Pins the behaviour of the general helpers: packing of words and colour channels, conversion
 * between colours, HLS and hex text, conversion of 8-bit and 16-bit character buffers to and from
 * QString, zlib block compression, and the PNG and JPEG bitmap encoders. Each test stands alone.
 * The colour tests build their expected values with RGBToColor, so they rely on the channel layout
 * that the first test pins.
 */
#include "base/general_types.h"

#include "platform/bitmap.h"
#include "platform/stream.h"

#include "support/test_support.h"
#include "platform/qt/qt_access.h"

#include <QImage>

#include <gtest/gtest.h>

namespace mirelo {

TEST(GeneralTypes, WordsAndChannels)
{
    // Only the low 16 bits of each argument are kept: 0x12345 gives 0x2345 as the low word and
    // 0xABCDE gives 0xBCDE as the high word.
    EXPECT_EQ(MakeLong(0x12345, 0xABCDE), 0xBCDE2345u) << "each half taken as 16 bits";
    EXPECT_EQ(HiWord(0xBCDE2345u), 0xBCDE);
    EXPECT_EQ(LoWord(0xBCDE2345u), 0x2345);
    // A TColor holds red in the low byte, then green, then blue, so 0x101 is cut to 1 and the
    // colour is 0x030201; ColorToAlphaColor reorders this to 0xAARRGGBB with an opaque alpha.
    const TColor c = RGBToColor(0x101, 2, 3);
    EXPECT_EQ(c, 0x030201u);
    EXPECT_EQ(GetRValue(c), 1);
    EXPECT_EQ(GetGValue(c), 2);
    EXPECT_EQ(GetBValue(c), 3);
    EXPECT_EQ(ColorToAlphaColor(c), 0xFF010203u);
}

TEST(GeneralTypes, ColorToHLS)
{
    struct Case {
        TColor Color;
        int32_t H, L, S;
    };
    // Hue, lightness and saturation all run from 0 to 255, with red at hue 0, green at 85 and blue
    // at 170, and greys report hue 170. Lightness is the midpoint of the largest and smallest
    // channel, so (200 + 100) / 2 gives 150 and (255 + 0) / 2 rounds to 128.
    const Case cases[] = {
        { RGBToColor(0, 0, 0), 170, 0, 0 },
        { RGBToColor(255, 255, 255), 170, 255, 0 },
        { RGBToColor(255, 0, 0), 0, 128, 255 },
        { RGBToColor(0, 255, 0), 85, 128, 255 },
        { RGBToColor(0, 0, 255), 170, 128, 255 },
        { RGBToColor(128, 128, 128), 170, 128, 0 },
        { RGBToColor(255, 128, 0), 21, 128, 255 },
        { RGBToColor(200, 150, 100), 21, 150, 122 },
    };
    for (const Case& c : cases) {
        int32_t h, l, s;
        ColorToHLS(c.Color, h, l, s);
        EXPECT_EQ(h, c.H) << std::hex << c.Color;
        EXPECT_EQ(l, c.L) << std::hex << c.Color;
        EXPECT_EQ(s, c.S) << std::hex << c.Color;
        // ColorLightness must agree with the L that ColorToHLS gives.
        EXPECT_EQ(ColorLightness(c.Color), c.L);
    }
}

TEST(GeneralTypes, HLSToColor)
{
    EXPECT_EQ(HLSToColor(170, 77, 0), RGBToColor(77, 77, 77)) << "a grey";
    // With saturation 0, only hue 170 yields the grey of the given lightness; any other hue gives
    // black.
    EXPECT_EQ(HLSToColor(10, 77, 0), 0u) << "no saturation and a hue other than 170 is black";
    EXPECT_EQ(HLSToColor(0, 128, 255), RGBToColor(255, 0, 0));
    EXPECT_EQ(HLSToColor(170, 0, 255), 0u);
    // Saturated primaries and greys come back from their HLS values.
    for (TColor c : { RGBToColor(255, 0, 0), RGBToColor(0, 0, 255), RGBToColor(0, 0, 0), RGBToColor(255, 255, 255), RGBToColor(100, 100, 100) }) {
        int32_t h, l, s;
        ColorToHLS(c, h, l, s);
        EXPECT_EQ(HLSToColor(h, l, s), c) << std::hex << c;
    }
}

TEST(GeneralTypes, ChangeLightnessKeepsAlphaAndClamps)
{
    // Alpha colours are laid out as 0xAARRGGBB, so the top byte is alpha and bits 8 to 15 are
    // green.
    const TAlphaColor halfRed = 0x80FF0000u;
    const TAlphaColor lighter = ChangeLightness(halfRed, 40);
    EXPECT_EQ(lighter >> 24, 0x80u);
    EXPECT_GT((lighter >> 8) & 0xFF, 0u) << "lighter red gains green and blue";
    // Large steps clamp every channel at 255 or 0, while the alpha byte 0x40 is kept.
    EXPECT_EQ(ChangeLightness(0x40112233u, 1000), 0x40FFFFFFu);
    EXPECT_EQ(ChangeLightness(0x40112233u, -1000), 0x40000000u);
}

TEST(GeneralTypes, HexColours)
{
    struct Case {
        const char* Text;
        TColor Color;
    };
    // The text is read as a hex number 0xRRGGBB after an optional # or $, so short texts fill from
    // blue upward: FF is pure blue and F00 is green 15. Past six digits only the first six count,
    // and a single digit, empty text or non-hex characters give 0.
    const Case cases[] = {
        { "#FF8000", RGBToColor(255, 128, 0) },
        { "$ff8000", RGBToColor(255, 128, 0) },
        { "FF", RGBToColor(0, 0, 255) },
        { "#F00", RGBToColor(0, 15, 0) },
        { "7", 0 },
        { "", 0 },
        { "#11223344", RGBToColor(0x11, 0x22, 0x33) },
        { "GG00ZZ", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
    EXPECT_EQ(ColorToHex(RGBToColor(1, 2, 3)), QStringLiteral("010203"));
    // ColorToHex writes six upper-case digits and drops the top byte.
    EXPECT_EQ(ColorToHex(RGBToColor(0xAB, 0xCD, 0xEF) | 0x7F000000u), QStringLiteral("ABCDEF"));
}

TEST(GeneralTypes, IntToStrZero)
{
    EXPECT_EQ(IntToStrZero(7, 3), QStringLiteral("007"));
    EXPECT_EQ(IntToStrZero(1234, 2), QStringLiteral("1234"));
    // Padding goes in front of the minus sign, and a number longer than the width is never cut.
    EXPECT_EQ(IntToStrZero(-5, 3), QStringLiteral("0-5"));
    EXPECT_EQ(IntToStrZero(0, 0), QStringLiteral("0"));
}

TEST(GeneralTypes, ScaleRectF)
{
    EXPECT_EQ(ScaleRectF(TRectF { 1, 2, 3.5f, -4 }, 2.0f), (TRectF { 2, 4, 7, -8 }));
}

TEST(GeneralTypes, AnsiTextsReadBytesAsCodePoints)
{
    // The array overload takes its length from the array type, so when there is no zero byte every
    // element is read.
    const char eleven[11] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k' };
    EXPECT_EQ(AnsiArrayToStr(eleven), QStringLiteral("abcdefghijk")) << "no zero byte: the whole array";
    const char withZero[6] = { 'a', 'b', 0, 'c', 'd', 0 };
    EXPECT_EQ(AnsiArrayToStr(withZero), QStringLiteral("ab"));
    const QByteArray big(300, 'x');
    // At most 256 characters come back, however long the bounded input is.
    EXPECT_EQ(AnsiArrayToStr(big.constData(), 300).size(), 256);

    EXPECT_EQ(AnsiPCharToStr(nullptr), QString());
    // Each byte becomes the code point of the same value, so 0xE9 is é and 0x93 stays U+0093.
    EXPECT_EQ(AnsiPCharToStr("caf\xE9"), QString::fromUtf8("café"));
    EXPECT_EQ(AnsiPCharToStr("\x93" "x"), QString(QChar(0x93)) + u'x') << "no code page on reading";
    EXPECT_EQ(AnsiPCharToStr("abcdef", 3), QStringLiteral("abc")) << "bounded form";

    // Bytes 145 to 153 become typographic quotes, a bullet, dashes, a tilde and a trademark sign,
    // while 154 is kept as its own code point.
    const char typographic[] = { char(145), char(146), char(147), char(148), char(149), char(150), char(151), char(152), char(153), char(154), 0 };
    EXPECT_EQ(AnsiPCharToStrTypographic(typographic),
        QString::fromUtf8("\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122") + QChar(154));

    const char16_t wide[] = { u'h', u'i', 0, u'x' };
    // The count bounds the read, and a zero unit ends it earlier: a count of 4 gives only hi.
    EXPECT_EQ(WideCharsToStr(wide, 0), QString());
    EXPECT_EQ(WideCharsToStr(wide, 1), QStringLiteral("h"));
    EXPECT_EQ(WideCharsToStr(wide, 4), QStringLiteral("hi"));
}

TEST(GeneralTypes, AnsiTextsWriting)
{
    // Filling with 0x55 shows exactly which bytes each call writes.
    char dest[8];
    std::memset(dest, 0x55, sizeof dest);
    // With a maximum of 2, two characters and a terminating zero are written, three bytes in all.
    StrToAnsiArray(QStringLiteral("abc"), dest, 2);
    EXPECT_EQ(QByteArray(dest, 3), QByteArray("ab\0", 3));
    EXPECT_EQ(dest[3], 0x55) << "nothing past maximum + 1";
    StrToAnsiArray(QString(QStringLiteral("ab")) + QChar(0) + QStringLiteral("cd"), dest, 7);
    EXPECT_EQ(QByteArray(dest), QByteArray("ab"));
    StrToAnsiArray(QString::fromUtf8("\u20AC\u00E9"), dest, 7);
    EXPECT_EQ(QByteArray(dest), QByteArray("\x80\xE9")) << "Windows-1252";
    StrToAnsiArray(QString(), dest, 7);
    EXPECT_EQ(dest[0], 0);

    // Each unit is cut to its low byte, so U+0110 gives 0x10, and a zero follows.
    StrToAnsiLowBytes(QString::fromUtf8("A\u0110"), dest);
    EXPECT_EQ(QByteArray(dest, 3), QByteArray("A\x10\0", 3)) << "low bytes, no code page";
}

TEST(GeneralTypes, AnsiBufferHelpers)
{
    char buf[8];
    AnsiBufCopy(buf, "abc");
    EXPECT_EQ(AnsiBufLen(buf), 3u);
    EXPECT_TRUE(AnsiBufEqual(buf, "abc"));
    EXPECT_FALSE(AnsiBufEqual(buf, "abC"));
    EXPECT_TRUE(AnsiBufEqualsStr(buf, QStringLiteral("abc")));
    // Only ASCII a to z fold to upper case, and the result is the difference of the first unequal
    // folded bytes, with the terminator counting as 0: abd against ABC gives 'D' - 'C', and ab
    // against abc gives 0 - 'C'.
    EXPECT_EQ(AnsiBufCompareText("abc", "ABC"), 0);
    EXPECT_EQ(AnsiBufCompareText("abd", "ABC"), 'D' - 'C');
    EXPECT_EQ(AnsiBufCompareText("ab", "abc"), -'C');
    EXPECT_NE(AnsiBufCompareText("\xE9", "\xC9"), 0) << "only a-z fold";
    EXPECT_EQ(AnsiBufCompareTextN("abcX", "ABCY", 3), 0);
    EXPECT_NE(AnsiBufCompareTextN("abcX", "ABCY", 4), 0);
}

TEST(GeneralTypes, CompressedBlocksRoundTrip)
{
    // Sizes run from empty input to 300000 bytes, and the pattern seed is derived from each size.
    for (int size : { 0, 1, 5000, 300000 }) {
        const QByteArray plain = test::PatternBytes(size, uint32_t(size) + 3);
        QByteArray block;
        const uint32_t packed = ZCompressBuffer(plain.constData(), uint32_t(plain.size()), block);
        EXPECT_EQ(packed, uint32_t(block.size()));
        EXPECT_EQ(uint8_t(block[0]), 0x78) << "a zlib header, no length prefix";
        // ZDecompressBuffer replaces the block with its decompressed bytes in place.
        ZDecompressBuffer(block);
        EXPECT_EQ(block, plain) << size;
    }
}

TEST(GeneralTypes, CompressedBlocksRefuseBadData)
{
    QByteArray good;
    ZCompressBuffer("hello hello hello", 17, good);
    QByteArray truncated = good.left(good.size() - 2);
    QByteArray random = test::PatternBytes(200, 9);
    QByteArray empty;
    // Truncated, random and empty blocks all leave the buffer empty rather than holding partial
    // data.
    for (QByteArray* block : { &truncated, &random, &empty }) {
        ZDecompressBuffer(*block);
        EXPECT_TRUE(block->isEmpty());
    }
    QByteArray big;
    const QByteArray zeros(10000, '\0');
    ZCompressBuffer(zeros.constData(), uint32_t(zeros.size()), big);
    // The second argument caps the decompressed size: 10000 zero bytes exceed a cap of 9999, so
    // the result is discarded.
    ZDecompressBuffer(big, 9999);
    EXPECT_TRUE(big.isEmpty()) << "larger than the cap";
}

TEST(GeneralTypes, BitmapEncoders)
{
    // A null or empty bitmap yields size 0 and no stream.
    EXPECT_EQ(BitmapPNGSize(nullptr), 0u);
    EXPECT_EQ(BitmapJPEGSize(nullptr, 80), 0u);
    EXPECT_EQ(BitmapToPNGStream(nullptr), nullptr);
    TBitmap empty;
    EXPECT_EQ(BitmapToJPEGStream(&empty, 80), nullptr);

    TBitmap bm(4, 3);
    qt::Image(bm).setPixel(1, 1, qRgba(255, 0, 0, 255));
    // This pixel is half transparent and stored premultiplied, so the PNG round trip also checks
    // alpha.
    qt::Image(bm).setPixel(2, 2, qPremultiply(qRgba(0, 0, 255, 128)));

    auto png = BitmapToPNGStream(&bm);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Position(), png->Size()) << "the stream stands after its last byte";
    // The size function must report the same byte count as the stream the encoder builds.
    EXPECT_EQ(uint32_t(png->Size()), BitmapPNGSize(&bm));
    TBitmap back;
    ASSERT_TRUE(back.Decode(png->Bytes()));
    EXPECT_TRUE(back.SamePixels(bm)) << "PNG keeps every pixel and its alpha";

    auto jpg = BitmapToJPEGStream(&bm, 90);
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(uint32_t(jpg->Size()), BitmapJPEGSize(&bm, 90));
    // JPEG data opens with the marker bytes FF D8; since JPEG is lossy, only the dimensions are
    // checked after decoding.
    EXPECT_EQ(uint8_t(jpg->Memory()[0]), 0xFF);
    EXPECT_EQ(uint8_t(jpg->Memory()[1]), 0xD8);
    ASSERT_TRUE(back.Decode(jpg->Bytes()));
    EXPECT_EQ(back.Width(), 4);
    EXPECT_EQ(back.Height(), 3);
}

TEST(GeneralTypes, VersionAndScreenValues)
{
    EXPECT_TRUE(GetAppVersion().contains(u'.'));
    EXPECT_EQ(DefaultCanvasScale, 2.0f);
    EXPECT_GT(ScreenScale(), 0.0f);
    EXPECT_FALSE(HasTouchTracking()) << "the offscreen platform has no touch screen";
}

} // namespace mirelo
