/*
 * Checks how a loaded synthetic font keeps coloured copies of its glyph atlas. Off the GPU canvas
 * each new font colour becomes a tinted item, at most nine are kept, and a colour already present
 * is reused; on the GPU canvas one white atlas stays and colours are applied while drawing. The
 * cache tests save the items' atlases to PNG files under generated names, load them back, and
 * check which files are written, kept or deleted. The last test reads a mask picture into an
 * atlas. Each colour test opens a TGpuCanvasScope first, because the canvas choice decides what a
 * loaded atlas holds.
 */
#include "dib_font_builders.h"

#include "base/general_types.h"
#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace mirelo {

namespace {

// TColor keeps red in the low byte, while atlas pixels read as 0xAARRGGBB, so kRed shows up as ink
// 0xFFFF0000 and kBlue as 0xFF0000FF in the checks below.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

// The ink pixel of glyph 'A' in an atlas of the default synthetic font.
uint32_t InkOf(const TBitmap* atlas)
{
    // Slot 33 of the default layout; the pixel one step in from its top-left corner lies inside
    // the 6 x 10 ink rectangle, so it shows the tint. Fonts passed here must keep the default
    // widths and atlas width for this position to hold; a null atlas reads as 0.
    const auto layout = test::LayoutSynthetic({});
    return atlas ? atlas->ScanLine(layout.Glyphs[33].Y + 1)[layout.Glyphs[33].X + 1] : 0;
}

// Files only, sorted by name, so a subfolder never counts and lists compare in a fixed order.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

} // namespace

TEST(DibFontColor, ColoursBecomeItemsOffTheGpuCanvas)
{
    test::TGpuCanvasScope gpu(false);
    auto font = test::LoadSyntheticFont();
    ASSERT_TRUE(font);
    // Off the GPU canvas the loaded atlas keeps the black ink the builder wrote.
    EXPECT_EQ(InkOf(font->FontBitmap()), 0xFF000000u) << "a loaded atlas is not tinted";

    font->SetFontColor(kRed);
    EXPECT_EQ(font->ColorItems().size(), 1u) << "the first colour tints the loaded atlas in place";
    EXPECT_EQ(font->ColorItems()[0]->Color(), kRed);
    EXPECT_EQ(InkOf(font->FontBitmap()), 0xFFFF0000u);
    // A new colour adds a second item and makes its atlas the current one.
    font->SetFontColor(kBlue);
    EXPECT_EQ(font->ColorItems().size(), 2u);
    EXPECT_EQ(InkOf(font->FontBitmap()), 0xFF0000FFu);
    font->SetFontColor(kRed);
    EXPECT_EQ(font->ColorItems().size(), 2u) << "the red atlas is reused";
    EXPECT_EQ(font->FontBitmap(), font->ColorItems()[0]->Bitmap());

    // Ten different colours keep the last nine.
    auto ten = test::LoadSyntheticFont();
    // Colours 1 to 10 times 0x010101: the first tints the loaded atlas, the other nine add items,
    // and the cap of nine drops the oldest, leaving colours 2 to 10 with the last one current.
    for (TColor c = 1; c <= 10; ++c)
        ten->SetFontColor(c * 0x010101);
    ASSERT_EQ(ten->ColorItems().size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(ten->ColorItems()[i]->Color(), TColor(i + 2) * 0x010101);
    EXPECT_EQ(ten->FontBitmap(), ten->ColorItems().back()->Bitmap());

    // Clean keeps the first item and takes its colour.
    ten->Clean();
    ASSERT_EQ(ten->ColorItems().size(), 1u);
    // Colour 2 is the oldest surviving item, so it becomes the font colour.
    EXPECT_EQ(ten->FontColor(), 2u * 0x010101);
    EXPECT_EQ(ten->FontBitmap(), ten->ColorItems()[0]->Bitmap());
}

TEST(DibFontColor, TheGpuCanvasKeepsOneWhiteAtlas)
{
    test::TGpuCanvasScope gpu(true);
    test::TSyntheticFont shape;
    shape.Outline = true;
    auto font = test::LoadSyntheticFont(shape);
    ASSERT_TRUE(font);
    const TBitmap* atlas = font->FontBitmap();
    // On this canvas these calls only record colours: the item count, the atlas pointer and its
    // white ink stay, and the final ChangeColor sets FontColor.
    for (TColor c : { kRed, kBlue, kGreen, kRed })
        font->SetFontColor(c);
    font->SetOutlineColor(kGreen);
    font->ChangeColor(kBlue);
    EXPECT_EQ(font->ColorItems().size(), 1u);
    EXPECT_EQ(font->FontBitmap(), atlas);
    EXPECT_EQ(InkOf(font->FontBitmap()), 0xFFFFFFFFu) << "colours are applied while drawing";
    EXPECT_EQ(InkOf(font->OutlineBitmap()), 0xFFFFFFFFu);
    EXPECT_EQ(font->FontColor(), kBlue);
}

TEST(DibFontColor, OutlineShadowAndChangeColorTintInPlace)
{
    test::TGpuCanvasScope gpu(false);
    test::TSyntheticFont shape;
    shape.Outline = true;
    shape.Shadow = true;
    auto font = test::LoadSyntheticFont(shape);
    ASSERT_TRUE(font);
    // SetColor tints the glyph and the outline atlas in one call.
    font->SetColor(kRed, kGreen);
    EXPECT_EQ(InkOf(font->FontBitmap()), 0xFFFF0000u);
    EXPECT_EQ(InkOf(font->OutlineBitmap()), 0xFF00FF00u);
    font->SetShadowColor(kBlue);
    EXPECT_EQ(InkOf(font->ShadowBitmap()), 0xFF0000FFu);
    // ChangeColor retints the current item's atlas in place.
    font->ChangeColor(kBlue);
    EXPECT_EQ(font->ColorItems().size(), 1u) << "no item is added";
    EXPECT_EQ(font->ColorItems()[0]->Color(), kRed) << "nor relabelled";
    EXPECT_EQ(InkOf(font->FontBitmap()), 0xFF0000FFu);
}

TEST(DibFontColor, CacheFilesHaveGeneratedNamesAndComeBack)
{
    test::TGpuCanvasScope gpu(false);
    test::TempFolder dir;
    const QString folder = dir.File(QStringLiteral("cache"));
    ASSERT_TRUE(QDir().mkpath(folder));
    test::TSyntheticFont shape;
    // A name with parent-directory parts and a space; the checks below expect cache names made
    // only of letters, digits, '_' and '-', and none taken from this name.
    shape.Name = QStringLiteral("../../escape/ x");
    auto font = test::LoadSyntheticFont(shape);
    ASSERT_TRUE(font);
    font->SetFontColor(kRed);
    font->SetFontColor(kBlue);
    // Ink of the blue atlas, kept to compare with what comes back from its file.
    const uint32_t blue = InkOf(font->FontBitmap());
    // A file whose name a font could ask for is not the font's to delete.
    dir.Write(QStringLiteral("cache/escape-10.png"), QByteArray("keep"));

    const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    for (const auto& item : font->ColorItems()) {
        EXPECT_TRUE(safe.match(item->SpecName).hasMatch()) << item->SpecName.toStdString();
        EXPECT_FALSE(item->SpecName.contains(QLatin1String("escape")));
    }
    EXPECT_NE(font->ColorItems()[0]->SpecName, font->ColorItems()[1]->SpecName);

    font->SaveCaches(folder);
    EXPECT_FALSE(font->FontBitmap()) << "saved atlases leave the font without one";
    // The two items' files plus the planted one; the temp folder itself holds only the cache
    // directory, so its file list is empty.
    EXPECT_EQ(FilesIn(folder).size(), 3u);
    EXPECT_TRUE(FilesIn(dir.Path()).isEmpty()) << "nothing lands outside the folder";
    for (const auto& item : font->ColorItems())
        EXPECT_TRUE(QFileInfo(item->CacheFile()).absolutePath() == QFileInfo(folder).absoluteFilePath());

    // Loading makes the first item current again, although blue was current before saving.
    font->LoadCaches(folder);
    ASSERT_TRUE(font->FontBitmap());
    EXPECT_EQ(font->FontBitmap(), font->ColorItems()[0]->Bitmap());
    EXPECT_EQ(InkOf(font->ColorItems()[1]->Bitmap()), blue);
    EXPECT_EQ(FilesIn(folder), QStringList { QStringLiteral("escape-10.png") }) << "only the font's own files go";

    // Loading from another folder reads nothing.
    font->SaveCaches(folder);
    // After a second save, a folder without the files leaves the first item with no atlas.
    font->LoadCaches(dir.Path());
    EXPECT_FALSE(font->ColorItems()[0]->Bitmap());
    // A font freed with saved caches deletes them.
    font.reset();
    EXPECT_EQ(FilesIn(folder), QStringList { QStringLiteral("escape-10.png") });
}

TEST(DibFontColor, ACacheFileNameTakenAlreadyIsNotWrittenOver)
{
    test::TGpuCanvasScope gpu(false);
    test::TempFolder dir;
    auto font = test::LoadSyntheticFont();
    ASSERT_TRUE(font);
    font->SetFontColor(kRed);
    font->SetFontColor(kBlue);
    ASSERT_EQ(font->ColorItems().size(), 2u);
    // Another process's file under the name the first item would take.
    const QString taken = font->ColorItems()[0]->SpecName + QStringLiteral(".png");
    dir.Write(taken, QByteArray("theirs"));

    // The first item does not replace the file already there; the second writes its own file and
    // drops its atlas.
    font->SaveCaches(dir.Path());
    EXPECT_TRUE(font->ColorItems()[0]->Bitmap()) << "the atlas stays when its file cannot be made";
    EXPECT_TRUE(font->ColorItems()[0]->CacheFile().isEmpty());
    EXPECT_FALSE(font->ColorItems()[1]->Bitmap()) << "the other item's file is its own";
    EXPECT_EQ(dir.Read(taken), QByteArray("theirs"));

    // Loading reads only the item's own file; freeing the font removes only it.
    font->LoadCaches(dir.Path());
    EXPECT_TRUE(font->ColorItems()[1]->Bitmap());
    font->SaveCaches(dir.Path());
    font.reset();
    EXPECT_EQ(FilesIn(dir.Path()), QStringList { taken });
    EXPECT_EQ(dir.Read(taken), QByteArray("theirs"));
}

TEST(DibFontColor, AFailedCacheWriteKeepsTheAtlas)
{
    test::TGpuCanvasScope gpu(false);
    test::TempFolder dir;
    auto font = test::LoadSyntheticFont();
    ASSERT_TRUE(font);
    const TBitmap* atlas = font->FontBitmap();
    // A folder that does not exist: the write fails, the atlas stays and no cache file is
    // recorded.
    font->SaveCaches(dir.File(QStringLiteral("not/there")));
    EXPECT_EQ(font->FontBitmap(), atlas);
    EXPECT_TRUE(font->ColorItems()[0]->CacheFile().isEmpty());
}

TEST(DibFontColor, MaskPicturesTakeTheirAlphaFromRed)
{
    test::TempFolder dir;
    // Red rises by 50 per column (0 to 250), green is full and blue changes by row, so only an
    // alpha taken from red gives the values checked below.
    QImage picture(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, qRgb(x * 50, 255, y * 100));
    ASSERT_TRUE(picture.save(dir.File(QStringLiteral("mask.png"))));

    TDibFont font;
    font.SpecialFontWithAlpha = true;
    // Backslash separators, as in a Windows path, must still find the file.
    QString windowsName = dir.File(QStringLiteral("mask.png"));
    windowsName.replace(QLatin1Char('/'), QLatin1Char('\\'));
    font.LoadFontImage(windowsName);
    ASSERT_TRUE(font.FontBitmap());
    // Loading a mask picture clears SpecialFontWithAlpha and sets dfChannels to 2.
    EXPECT_FALSE(font.SpecialFontWithAlpha);
    EXPECT_EQ(font.Header().dfChannels, 2);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(font.FontBitmap()->ScanLine(1)[x], uint32_t(x * 50) << 24) << "black ink at the red value";
    font.LoadShadowImage(dir.File(QStringLiteral("mask.png")));
    // The shadow picture raises dfChannels from 2 to 10; a missing outline picture then changes
    // neither the outline atlas nor the channels.
    EXPECT_EQ(font.Header().dfChannels, 10);
    font.LoadOutlineImage(dir.File(QStringLiteral("missing.png")));
    EXPECT_FALSE(font.OutlineBitmap());
    EXPECT_EQ(font.Header().dfChannels, 10);
    font.LoadFontImage(dir.File(QStringLiteral("missing.png")));
    EXPECT_FALSE(font.FontBitmap()) << "a picture that does not load gives no atlas";
}

} // namespace mirelo
