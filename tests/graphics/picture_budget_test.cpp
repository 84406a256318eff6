/*
 * Checks the limits on picture sizes and memory. PictureFits judges one picture, TPictureBudget
 * keeps a running total through Take and Give, and the peek functions read a picture's declared
 * size from its header without decoding it. The decode-within functions refuse a picture whose
 * declared or decoded size is over a limit, and may charge its bytes to a budget. A table of small
 * crafted inputs is passed to the DIB, strip-set, font and file loaders; each must refuse it, and
 * the bytes can also be written out as a fuzz corpus.
 */
#include "graphics/picture_budget.h"

#include "budget_builders.h"
#include "graphics/dib_font.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace mirelo {
namespace {

std::span<const uint8_t> Span(const QByteArray& b)
{
    // A view over the array's bytes with no copy, valid only while the array lives.
    return std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
}

TEST(PictureBudget, SizeLimits)
{
    const struct {
        int64_t W, H;
        bool Fits;
    } cases[] = {
        { 1, 1, true },
        { 16384, 4096, true }, // exactly 64 megapixels, 256 MiB
        { 16384, 4097, false },
        { 8192, 8192, true },
        { 8193, 8192, false },
        { 16385, 1, false },
        { 1, 16385, false },
        { 0, 5, false },
        { 5, -1, false },
        { INT32_MAX, INT32_MAX, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureFits(c.W, c.H), c.Fits) << c.W << " x " << c.H;
}

TEST(PictureBudget, RunningTotalRefusesWhatPassesIt)
{
    TPictureBudget budget(1000);
    EXPECT_TRUE(budget.Take(10, 10)); // 400 bytes
    // Pictures are charged 4 bytes per pixel, so 10 x 15 takes 600 and the total reaches exactly
    // 1000.
    EXPECT_TRUE(budget.Take(10, 15)); // 600: exactly the budget
    EXPECT_FALSE(budget.Take(1, 1));
    // The refused 1 x 1 is not charged.
    EXPECT_EQ(budget.Used(), 1000);
    budget.Give(10, 10);
    // Give frees 400 bytes, leaving 600, so 5 x 20 (400 bytes) fits again.
    EXPECT_TRUE(budget.Take(5, 20));
    EXPECT_FALSE(budget.Take(16385, 1)) << "one picture's limits apply as well";
    TPictureBudget set;
    // A default budget holds one 8192 x 8192 picture and nothing more.
    EXPECT_TRUE(set.Take(8192, 8192));
    EXPECT_FALSE(set.Take(1, 1));
}

TEST(PictureBudget, DeclaredSizesOfEncodedPictures)
{
    QByteArray png, jpeg, bmp;
    test::MakeBitmap(7, 5, test::Gradient)->Encode(png, "PNG");
    test::MakeBitmap(9, 3, test::Gradient)->Encode(jpeg, "JPG", 80);
    test::MakeBitmap(6, 4, test::Gradient)->Encode(bmp, "BMP");
    const struct {
        const char* Name;
        QByteArray Bytes;
        std::optional<TSize> Size;
    } cases[] = {
        { "png", png, TSize { 7, 5 } },
        { "jpeg", jpeg, TSize { 9, 3 } },
        { "bmp", bmp, TSize { 6, 4 } },
        { "png declaring more", test::PngDeclaring(40000, 3), TSize { 40000, 3 } },
        { "png declaring beyond 32 bits signed", test::PngDeclaring(0xFFFFFFFFu, 1), TSize { INT32_MAX, 1 } },
        { "jpeg declaring more", test::JpegDeclaring(65535, 2), TSize { 65535, 2 } },
        { "bmp with run-length data", test::RleBmpDeclaring(14000, -14000), TSize { 14000, 14000 } },
        { "gif", QByteArray("GIF89a\x10\x00\x20\x00", 10), TSize { 16, 32 } },
        { "pnm with a comment", QByteArray("P6\n# made here\n300 200\n255\n"), TSize { 300, 200 } },
        { "png cut inside its header", png.left(20), std::nullopt },
        { "jpeg without a frame header", jpeg.left(4), std::nullopt },
        { "unknown", QByteArray("hello world, no picture"), std::nullopt },
        { "empty", QByteArray(), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto size = PeekPictureSize(Span(c.Bytes));
        // Presence is asserted first, so the value of an empty result is never read.
        ASSERT_EQ(size.has_value(), c.Size.has_value());
        if (size) {
            EXPECT_EQ(*size, *c.Size);
        }
    }
    // PeekDibSize reads a bare DIB with no file header; six zero bytes give no size.
    EXPECT_EQ(PeekDibSize(Span(test::RleDibDeclaring(14000, 14000))), (TSize { 14000, 14000 }));
    EXPECT_FALSE(PeekDibSize(Span(QByteArray(6, '\0'))));
}

TEST(PictureBudget, DecodingChecksTheDeclaredAndTheDecodedSize)
{
    QByteArray png;
    test::MakeBitmap(7, 5, test::Gradient)->Encode(png, "PNG");
    TBitmap bm;
    EXPECT_TRUE(DecodePictureWithin(bm, Span(png), {}));
    EXPECT_EQ(bm.Width(), 7);
    // 7 x 5 x 4 = 140 bytes, one more than this budget allows.
    TPictureBudget tight(7 * 5 * 4 - 1);
    TBitmap other;
    EXPECT_FALSE(DecodePictureWithin(other, Span(png), {}, &tight));
    EXPECT_TRUE(other.IsEmpty());
    // A refused decode leaves both the bitmap and the budget untouched.
    EXPECT_EQ(tight.Used(), 0);
    TPictureBudget room(7 * 5 * 4);
    EXPECT_TRUE(DecodePictureWithin(other, Span(png), {}, &room));
    EXPECT_EQ(room.Used(), 140);
    // 9000 x 9000 is over the per-picture area even when no budget is passed.
    EXPECT_FALSE(DecodePictureWithin(other, Span(test::PngDeclaring(9000, 9000)), {}));
    EXPECT_FALSE(DecodeDibWithin(other, Span(test::RleDibDeclaring(14000, 14000)), {}));
}

// The regression inputs, each with what its loader must answer. Each asks for
// hundreds of megabytes from a few hundred bytes.
struct TRegression {
    const char* Target; // fuzz target, and folder of fuzz/corpus
    const char* File;
    QByteArray Bytes;
    // Runs the matching loader on the bytes and states what its refusal must look like.
    std::function<void(const QByteArray&)> Check;
};

std::vector<TRegression> Regressions()
{
    // The DEX block forms must throw, leave the picture empty and leave the reader where it
    // started.
    auto dexRefused = [](const QByteArray& bytes) {
        TDibObject dib;
        TByteReader r(bytes);
        EXPECT_THROW(dib.LoadFromBuffer(r), EInvalidGraphic);
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(r.Position(), 0u);
        TMemoryStream s(bytes);
        EXPECT_THROW(dib.LoadFromStream(s), EInvalidGraphic);
        EXPECT_TRUE(dib.IsEmpty());
    };
    // This checker expects success with no picture.
    auto pngFormRefused = [](const QByteArray& bytes) {
        // The PNG form's failure path: empty, true, past the block.
        TDibObject dib;
        TByteReader r(bytes);
        EXPECT_TRUE(dib.LoadFromBuffer(r));
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(r.Position(), size_t(bytes.size()));
    };
    // A strip set that is refused reads 0 bytes and stays empty, from both a buffer and a stream.
    auto stripSetRefused = [](const QByteArray& bytes) {
        TLargeImage set(1024);
        TByteReader r(bytes);
        EXPECT_EQ(set.LoadFromBuffer(r), 0u);
        EXPECT_TRUE(set.IsEmpty());
        TMemoryStream s(bytes);
        EXPECT_EQ(set.LoadFromStream(s), 0u);
        EXPECT_TRUE(set.IsEmpty());
    };
    // A refused font neither loads nor keeps an atlas bitmap.
    auto fontRefused = [](const QByteArray& bytes) {
        TMemoryStream s(bytes);
        TDibFont font;
        EXPECT_FALSE(font.LoadFromStream(s));
        EXPECT_FALSE(font.FontBitmap());
    };
    return {
        { "dex_block", "rle-bitmap-14000x14000.dex",
            test::OldDexBlock(0x00010000, test::RleDibDeclaring(14000, 14000), {}), dexRefused },
        { "dex_block", "jpeg-65535x65535.dex", test::DexAround(test::JpegDeclaring(65535, 65535), 24), dexRefused },
        { "dex_block", "png-9000x9000.dex", test::DexAround(test::PngDeclaring(9000, 9000), 32), pngFormRefused },
        { "strip_set", "whole-16000x12000.bin", test::StripSetWithHugeWholeSize(), stripSetRefused },
        { "strip_set", "strips-past-the-set-budget.bin", test::StripSetPassingItsBudget(), stripSetRefused },
        { "dib_font", "colour-atlas-9140x9140.dfu", test::ColourFontDeclaring(9140, 9140), fontRefused },
        { "picture_file", "rle-bitmap-14000x14000.bmp", test::RleBmpDeclaring(14000, 14000),
            [](const QByteArray& bytes) {
                test::TempFolder dir;
                dir.Write(QStringLiteral("big.bmp"), bytes);
                TDibObject dib;
                EXPECT_THROW(dib.LoadFromFile(dir.File(QStringLiteral("big.bmp"))), EInvalidGraphic);
                EXPECT_TRUE(dib.IsEmpty());
                TLargeImage set(1024);
                EXPECT_FALSE(set.AddBitmapFromFile(dir.File(QStringLiteral("big.bmp")), true));
                EXPECT_TRUE(set.IsEmpty());
            } },
    };
}

TEST(PictureBudget, RegressionInputsAreRefused)
{
    // When this variable is set, each input is also written to <value>/<Target>/<File>, after its
    // check has run.
    const QString out = qEnvironmentVariable("MIRELO_WRITE_CORPUS");
    for (const TRegression& c : Regressions()) {
        SCOPED_TRACE(c.File);
        // Every input must stay under 5000 bytes.
        EXPECT_LT(c.Bytes.size(), 5000);
        c.Check(c.Bytes);
        if (!out.isEmpty()) {
            const QString folder = out + u'/' + QLatin1String(c.Target);
            QDir().mkpath(folder);
            QFile f(folder + u'/' + QLatin1String(c.File));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Bytes);
        }
    }
}

TEST(PictureBudget, AStripSetWithinItsBudgetStillReads)
{
    QByteArray small;
    test::MakeBitmap(8, 6, test::Gradient)->Encode(small, "PNG");
    // Two 8 x 6 PNG strips make up a 16 x 6 whole.
    const QByteArray bytes = test::StripSetOf(16, 6, { test::DexAround(small, 32), test::DexAround(small, 32) });
    TLargeImage set(1024);
    TByteReader r(bytes);
    // A successful load returns the number of bytes read, which here is the whole input.
    EXPECT_EQ(set.LoadFromBuffer(r), uint32_t(bytes.size()));
    EXPECT_EQ(set.SubImageCount(), 2);
}

TEST(PictureBudget, ColourCopiesOfAFontKeepWithinItsBudget)
{
    test::TGpuCanvasScope gpu(false);
    // An atlas of 4096 x 4096 (64 MiB): the loaded one and three copies fit.
    auto font = std::make_unique<TDibFont>();
    font->SetFontImage(std::make_unique<TBitmap>(4096, 4096));
    // Five different colours are asked for, one more than the number of colour items the test lets
    // the font hold.
    for (TColor c : { 0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu }) {
        font->SetFontColor(c);
        ASSERT_TRUE(font->FontBitmap());
    }
    EXPECT_LE(font->ColorItems().size(), 4u);
    int64_t held = 0;
    for (const auto& item : font->ColorItems())
        held += item->Bitmap() ? PictureBytes(item->Bitmap()->Width(), item->Bitmap()->Height()) : 0;
    EXPECT_LE(held, kMaxSetPictureBytes);
}

} // namespace
} // namespace mirelo
