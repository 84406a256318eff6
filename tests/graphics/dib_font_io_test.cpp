/*
 * Tests reading and writing the font file format through TDibFont. Fonts come from the synthetic
 * builders, pass through TMemoryStream or temporary files, and are checked against the header
 * fields and the alpha of each atlas. A version 4 file is a fixed-size header followed by blocks
 * for the channels named in the byte at offset 4125. Each alpha block is a packed size, a width, a
 * height and zlib data. Versions 2 and 3 are converted to the current header on load; version 1,
 * and channel values below 2, throw EDibFontError.
 */
#include "dib_font_builders.h"
#include "dib_test_support.h"

#include "base/general_types.h"
#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "platform/zlib_codec.h"
#include "support/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace mirelo {

namespace {

using test::TSyntheticFont;

// Compares only the top byte (alpha) of each 32-bit pixel, so two atlases match even when their
// ink colour differs.
bool SameAlpha(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if ((a.ScanLine(y)[x] >> 24) != (b.ScanLine(y)[x] >> 24))
                return false;
    return true;
}

// Every pixel is black or white ink at its alpha (premultiplied).
bool InkIs(const TBitmap& bm, bool white)
{
    for (int32_t y = 0; y < bm.Height(); ++y)
        for (int32_t x = 0; x < bm.Width(); ++x) {
            const uint32_t p = bm.ScanLine(y)[x];
            const uint32_t a = p >> 24;
            // A premultiplied white pixel repeats its alpha in every byte, while a black one keeps
            // only the alpha. At alpha 0x80 that gives 0x80808080 and 0x80000000 respectively.
            if (p != (white ? a * 0x01010101u : a << 24))
                return false;
        }
    return true;
}

// Returns null rather than a half-loaded font when LoadFromStream reports failure.
std::unique_ptr<TDibFont> Load(const QByteArray& bytes)
{
    TMemoryStream s(bytes);
    auto font = std::make_unique<TDibFont>();
    if (!font->LoadFromStream(s))
        return nullptr;
    return font;
}

// A version-4 header of the synthetic font with the given channels, then blocks.
QByteArray V4WithBlocks(uint8_t channels, const QByteArray& blocks)
{
    // Keeps only the header of a valid file, so the caller's blocks are the only atlas data that
    // follows.
    QByteArray bytes = test::SyntheticFontBytes().left(int(TDibFontFileHeader::kSize));
    // Offset 4125 is the channels byte, which decides which blocks the loader expects.
    bytes[4125] = char(channels);
    return bytes + blocks;
}

// Builds one block in the layout the round-trip test reads back: packed byte count, width, height,
// then the deflated alpha bytes.
QByteArray AlphaBlock(int32_t w, int32_t h, const QByteArray& alpha)
{
    const QByteArray packed = platform::ZDeflate(alpha.constData(), size_t(alpha.size()));
    QByteArray out;
    TByteWriter wr(out);
    wr.U32(uint32_t(packed.size()));
    wr.I32(w);
    wr.I32(h);
    wr.Bytes(packed);
    return out;
}

} // namespace

TEST(DibFontIo, WriterRoundTripKeepsHeaderAndAtlases)
{
    // Runs once with the GPU canvas setting on and once with it off, because the ink colour of the
    // loaded atlases depends on it.
    for (bool gpu : { true, false }) {
        SCOPED_TRACE(gpu ? "GPU canvas" : "other canvas");
        test::TGpuCanvasScope scope(gpu);
        TSyntheticFont shape;
        shape.Outline = true;
        shape.Shadow = true;
        shape.Leading = 2;
        auto original = test::BuildSyntheticFont(shape);
        TMemoryStream out;
        ASSERT_TRUE(original->SaveToStream(out));
        const QByteArray bytes = out.Bytes();
        EXPECT_EQ(bytes.left(9), QByteArray("DFONTFMX\0", 9));
        // 14 is 2 | 4 | 8; likewise 3 is the colour and glyph bits and 6 the glyph and outline
        // bits.
        EXPECT_EQ(uint8_t(bytes[4125]), 14) << "glyph, outline and shadow atlases";
        // Three alpha blocks follow the header and end the file.
        TByteReader r(bytes);
        r.Seek(TDibFontFileHeader::kSize);
        // Each block's width and height must equal the glyph atlas, and skipping its packed bytes
        // must land exactly on the next block.
        for (int block = 0; block < 3; ++block) {
            const uint32_t packed = r.U32();
            EXPECT_EQ(r.I32(), original->FontBitmap()->Width());
            EXPECT_EQ(r.I32(), original->FontBitmap()->Height());
            r.Skip(packed);
        }
        EXPECT_FALSE(r.Err());
        // A fourth block, or trailing bytes, would leave the reader short of the end.
        EXPECT_TRUE(r.AtEnd());

        auto font = Load(bytes);
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->OldVersion());
        EXPECT_EQ(font->Header().Name(), QStringLiteral("Synthetic"));
        EXPECT_EQ(font->Header().dfVersion, TDibFontFileHeader::kVersion);
        EXPECT_EQ(font->TextHeight(), 12);
        EXPECT_EQ(font->Baseline(), 10);
        for (int slot = 0; slot <= 237; ++slot)
            EXPECT_EQ(font->Header().dfTable[size_t(slot)], original->Header().dfTable[size_t(slot)]) << slot;
        EXPECT_EQ(font->Header().dfAccents, original->Header().dfAccents);
        ASSERT_TRUE(font->FontBitmap() && font->OutlineBitmap() && font->ShadowBitmap());
        EXPECT_TRUE(SameAlpha(*font->FontBitmap(), *original->FontBitmap()));
        EXPECT_TRUE(SameAlpha(*font->OutlineBitmap(), *original->OutlineBitmap()));
        EXPECT_TRUE(SameAlpha(*font->ShadowBitmap(), *original->ShadowBitmap()));
        // Alpha is the same on both canvases, but the ink is premultiplied white only on the GPU
        // canvas and black otherwise.
        EXPECT_TRUE(InkIs(*font->FontBitmap(), gpu)) << "alpha atlases are white only on the GPU canvas";
        // A freshly loaded font holds exactly one colour item.
        EXPECT_EQ(font->ColorItems().size(), 1u);
    }
}

TEST(DibFontIo, EmptySlotsTakeTheMissingGlyphOrTheQuestionMark)
{
    // Version 4 with slot 237: every empty slot (238-255) holds 237's record.
    auto v4 = test::LoadSyntheticFont();
    ASSERT_TRUE(v4);
    // Slot 237 is kGlyphMissing; slots 238-255 have no glyph of their own in the synthetic font.
    for (int slot = 238; slot < 256; ++slot)
        EXPECT_EQ(v4->Header().dfTable[size_t(slot)], v4->Header().dfTable[kGlyphMissing]) << slot;

    // Without 237 the question mark stands in; without either, the space.
    TSyntheticFont no237;
    // Slot 0 is 4 wide and slots 1-199 are 6 wide, so 237 and 224 are empty. The question mark
    // (slot 31) exists and fills them.
    no237.Width = [](int slot) -> uint16_t { return slot == 0 ? 4 : (slot < 200 ? 6 : 0); };
    auto f = Load(test::SyntheticFontBytes(no237));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Header().dfTable[kGlyphMissing], f->Header().dfTable[kGlyphQuestion]);
    EXPECT_EQ(f->Header().dfTable[224], f->Header().dfTable[kGlyphQuestion]);

    TSyntheticFont onlySpace;
    // Only slots 0 and 5 have width, so the question mark is empty too and slot 40 falls back to
    // the space.
    onlySpace.Width = [](int slot) -> uint16_t { return slot == 0 ? 4 : (slot == 5 ? 6 : 0); };
    f = Load(test::SyntheticFontBytes(onlySpace));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Header().dfTable[40], f->Header().dfTable[0]);

    // A font editor sees the gaps.
    TMemoryStream s(test::SyntheticFontBytes(no237));
    TDibFont editing;
    // With Designing set, empty slots keep their zero width instead of being filled.
    editing.Designing = true;
    ASSERT_TRUE(editing.LoadFromStream(s));
    EXPECT_EQ(editing.Header().dfTable[kGlyphMissing].Width, 0);
}

TEST(DibFontIo, OldVersionsConvertToTheCurrentHeader)
{
    TSyntheticFont shape;
    shape.Name = QStringLiteral("Vieux \xC9t\xE9");
    shape.Leading = 1;
    shape.LeftOverhang = [](int slot) { return slot == 33 ? 1.0f : 0.0f; };
    shape.RightOverhang = [](int slot) { return slot == 33 ? -2.0f : 0.0f; };
    // Entry 7 gives { 7 % 3, -(7 % 5) } = { 1, -2 }, which the version 3 check below expects.
    shape.Accent = [](int entry) { return TDibFontAccent { int8_t(entry % 3), int8_t(-(entry % 5)) }; };
    for (int version : { 2, 3 }) {
        SCOPED_TRACE(version);
        test::TGpuCanvasScope gpu(true);
        // The mask 2 | 4 asks for glyph and outline planes, which becomes dfChannels 6.
        auto font = Load(test::OldFontBytes(version, shape, 2 | 4));
        ASSERT_TRUE(font);
        const TDibFontFileHeader& h = font->Header();
        EXPECT_TRUE(font->OldVersion());
        EXPECT_EQ(QByteArray(h.dfIdentifier.data()), QByteArray("DFONTFMX"));
        EXPECT_EQ(h.dfVersion, TDibFontFileHeader::kVersion);
        EXPECT_EQ(h.Name(), shape.Name);
        EXPECT_EQ(h.dfSize, 12u);
        EXPECT_EQ(h.dfHeight, 10);
        EXPECT_EQ(h.dfBaseline, 8);
        EXPECT_EQ(h.dfExternalLeading, 1);
        EXPECT_EQ(h.dfChannels, 6);
        // Old files put every glyph in one row, so the expected X positions come from a layout
        // 4096 pixels wide.
        const auto layout = test::LayoutSynthetic([&] {
            TSyntheticFont one = shape;
            one.AtlasWidth = 4096;
            return one;
        }());
        // The converted atlas is a single row, so every glyph keeps Y at 0.
        EXPECT_EQ(h.dfTable[33].X, layout.Glyphs[33].X);
        EXPECT_EQ(h.dfTable[33].Y, 0);
        EXPECT_EQ(h.dfTable[33].Width, 6);
        if (version == 3) {
            EXPECT_EQ(h.dfTable[33].LeftOverhang, 1.0f);
            EXPECT_EQ(h.dfTable[33].RightOverhang, -2.0f);
            EXPECT_EQ(h.dfAccents[7], (TDibFontAccent { 1, -2 }));
            EXPECT_EQ(h.dfTable[230].Width, 5) << "version 3 has all 256 slots";
            EXPECT_EQ(font->tmAscent, -4);
        } else {
            // Version 2 carries no overhangs or accent offsets, so they arrive as zero.
            EXPECT_EQ(h.dfTable[33].LeftOverhang, 0.0f);
            EXPECT_EQ(h.dfAccents[7], (TDibFontAccent {}));
            // Slots 224-255 come empty and take the question mark (237 is empty too).
            EXPECT_EQ(h.dfTable[224], h.dfTable[kGlyphQuestion]);
            EXPECT_EQ(h.dfTable[kGlyphMissing], h.dfTable[kGlyphQuestion]);
            EXPECT_EQ(font->tmAscent, 0);
        }
        // Raw planes: bottom row first, black ink even on the GPU canvas.
        ASSERT_TRUE(font->FontBitmap() && font->OutlineBitmap());
        EXPECT_EQ(font->FontBitmap()->Width(), 4096);
        EXPECT_EQ(font->FontBitmap()->Height(), 10);
        EXPECT_TRUE(InkIs(*font->FontBitmap(), false));
        // Pixel x is the left column of 'A'; the glyph is 6 wide, so x + 6 is the first column
        // after it.
        const uint32_t x = layout.Glyphs[33].X;
        EXPECT_EQ(font->FontBitmap()->ScanLine(0)[x] >> 24, 255u);
        EXPECT_EQ(font->FontBitmap()->ScanLine(9)[x] >> 24, 127u) << "the bottom row was stored first";
        EXPECT_EQ(font->FontBitmap()->ScanLine(0)[x + 6] >> 24, 0u) << "the gap after the glyph";
        EXPECT_EQ(font->OutlineBitmap()->ScanLine(5)[x] >> 24, 200u);
        EXPECT_FALSE(font->ShadowBitmap());
    }
}

// Version 1, and channel values below 2 in versions 2-4, are rejected with an exception rather
// than a false return.
TEST(DibFontIo, VersionOneAndChannelsBelowTwoAreRefusedWithTheMessage)
{
    const QByteArray refused[] = {
        test::OldFontBytes(1, {}),
        test::OldFontBytes(2, {}, 1),
        test::OldFontBytes(3, {}, 0),
        [] {
            QByteArray v4 = test::SyntheticFontBytes();
            // The channels byte is set to 1 in an otherwise valid version 4 file.
            v4[4125] = 1;
            return v4;
        }(),
    };
    for (const QByteArray& bytes : refused) {
        TMemoryStream s(bytes);
        TDibFont font;
        try {
            font.LoadFromStream(s);
            ADD_FAILURE() << "no exception";
        } catch (const EDibFontError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Old version of DibFont not supported"));
        }
    }
    test::TempFolder dir;
    dir.Write(QStringLiteral("old.dfu"), test::OldFontBytes(1, {}));
    TDibFont font;
    // Loading from a file does not catch the exception either.
    EXPECT_THROW(font.LoadFromFile(dir.File(QStringLiteral("old.dfu"))), EDibFontError) << "LoadFromFile lets it through";
}

TEST(DibFontIo, UnknownIdentifierLeavesTheStreamAtIt)
{
    auto font = test::LoadSyntheticFont();
    ASSERT_TRUE(font && font->FontBitmap());
    for (const char* id : { "DFONTFMY", "DFONTFMX2", "", "dibfont" }) {
        QByteArray bytes = test::SyntheticFontBytes();
        QByteArray field(9, '\0');
        // Each identifier is written into the 9-byte field and padded with zero bytes; "DFONTFMX2"
        // fills all nine with no terminator.
        field.replace(0, int(strlen(id)), id);
        bytes.replace(0, 9, field);
        // The "xyz" prefix means a restored position of 3 proves the stream returns to where
        // reading began, not to 0.
        TMemoryStream s(QByteArray("xyz") + bytes);
        s.SetPosition(3);
        EXPECT_FALSE(font->LoadFromStream(s)) << id;
        EXPECT_EQ(s.Position(), 3) << id;
        // A failed load still discards the atlas the font held before.
        EXPECT_FALSE(font->FontBitmap()) << "the font was cleared first";
        // GetFontname gives an empty name for the same input and also leaves the position
        // unchanged.
        EXPECT_TRUE(TDibFont::GetFontname(s).isEmpty());
        EXPECT_EQ(s.Position(), 3);
    }
    // Five bytes cannot hold the 9-byte identifier.
    TMemoryStream shortStream(QByteArray("DFONT"));
    EXPECT_FALSE(font->LoadFromStream(shortStream));
}

TEST(DibFontIo, MalformedAtlasBlocks)
{
    const QByteArray good = test::SyntheticFontBytes();
    QByteArray widthOutOfRange = good;
    { // width 16385
        // The first block's packed size sits at offset 4126, and its width four bytes later at
        // 4130.
        const int32_t w = 16385;
        std::memcpy(widthOutOfRange.data() + 4130, &w, 4);
    }
    QByteArray sizeBeyondEnd = good;
    {
        // 2^30 packed bytes run far past the end of the data.
        const uint32_t packed = 1u << 30;
        std::memcpy(sizeBeyondEnd.data() + 4126, &packed, 4);
    }
    struct TCase {
        const char* What;
        QByteArray Bytes;
        bool Loads;
        bool HasAtlas;
    };
    // Loads says whether LoadFromStream returns true, and HasAtlas whether a glyph atlas survived.
    // A bad alpha block still loads the header; a cut-off stream fails outright.
    const TCase cases[] = {
        { "header cut short", good.left(4000), false, false },
        { "block size cut short", good.left(4128), false, false },
        { "packed bytes cut short", good.left(good.size() - 5), false, false },
        { "packed size beyond the end", sizeBeyondEnd, false, false },
        { "no glyph atlas (size 0)", V4WithBlocks(2, QByteArray(4, '\0')), true, false },
        { "width out of range", widthOutOfRange, true, false },
        { "unpacks short", V4WithBlocks(2, AlphaBlock(8, 8, QByteArray(60, '\x7F'))), true, false },
        { "unpacks long", V4WithBlocks(2, AlphaBlock(8, 8, QByteArray(65, '\x7F'))), true, false },
        { "not zlib", V4WithBlocks(2, [] {
             QByteArray b = AlphaBlock(8, 8, QByteArray(64, 'x'));
             // Byte 12 is the first packed byte after the 12-byte block header, so the zlib stream
             // is corrupted at its start.
             b[12] = char(0xFF);
             return b;
         }()),
            true, false },
        { "negative height", V4WithBlocks(2, AlphaBlock(8, -8, QByteArray(64, 'x'))), true, false },
        { "exact block", V4WithBlocks(2, AlphaBlock(8, 8, QByteArray(64, '\x7F'))), true, true },
        { "outline block missing", V4WithBlocks(6, AlphaBlock(8, 8, QByteArray(64, '\x7F'))), false, false },
        { "colour block that is no picture", V4WithBlocks(3, QByteArray("\x04\0\0\0abcd", 8)), true, false },
        { "old raw plane cut short", test::OldFontBytes(2, {}).left(1501 + 100), false, false },
        { "old max width out of range", [] {
             QByteArray b = test::OldFontBytes(3, {});
             const uint32_t w = 20000;
             // Offset 152 holds the old header's maximum width, pushed here to 20000.
             std::memcpy(b.data() + 152, &w, 4);
             return b;
         }(),
            false, false },
    };
    // The "unpacks short" and "unpacks long" cases carry 60 and 65 bytes where an 8 by 8 block
    // needs exactly 64.
    for (const TCase& c : cases) {
        TMemoryStream s(c.Bytes);
        TDibFont font;
        EXPECT_EQ(font.LoadFromStream(s), c.Loads) << c.What;
        EXPECT_EQ(font.FontBitmap() != nullptr, c.HasAtlas) << c.What;
        if (c.Loads) {
            // Measuring uses only the header table, so "AB" still measures two advances of 6.
            EXPECT_EQ(font.TextWidth(QStringLiteral("AB")), 12.0f) << c.What << ": a font without atlas still measures";
            TRecordingCanvas canvas(100, 100);
            font.WriteText(0, 0, QStringLiteral("AB"), &canvas);
            // Without an atlas, WriteText must record no drawing calls at all.
            if (!c.HasAtlas) {
                EXPECT_TRUE(canvas.Records().empty()) << c.What << ": and draws nothing";
            }
        }
    }
}

TEST(DibFontIo, ColourFontsRoundTripTheirAtlas)
{
    TSyntheticFont shape;
    shape.Colour = true;
    auto original = test::BuildSyntheticFont(shape);
    TMemoryStream out;
    ASSERT_TRUE(original->SaveToStream(out));
    const QByteArray bytes = out.Bytes();
    // 3 is the colour bit plus the glyph bit.
    EXPECT_EQ(uint8_t(bytes[4125]), 3) << "colour atlas and glyph atlas";
    auto font = Load(bytes);
    ASSERT_TRUE(font && font->FontBitmap());
    EXPECT_TRUE(font->SpecialFontWithAlpha);
    EXPECT_TRUE(test::SamePixels(*font->FontBitmap(), *original->FontBitmap())) << "the lossless form keeps every pixel";
    // The pixel at the left column of 'A' in the first row keeps its stored colour 0xFF3366CC.
    const uint32_t ink = font->FontBitmap()->ScanLine(0)[test::LayoutSynthetic(shape).Glyphs[33].X];
    EXPECT_EQ(ink, 0xFF3366CCu);
    // On a plain font this call would change the ink; here the pixel must stay as it was.
    font->SetFontColor(0x0000FF);
    EXPECT_EQ(font->FontBitmap()->ScanLine(0)[test::LayoutSynthetic(shape).Glyphs[33].X], ink)
        << "font colours do not apply to a colour font";
}

TEST(DibFontIo, FilesAndNames)
{
    test::TempFolder dir;
    auto font = test::BuildSyntheticFont();
    font->Header().SetName(QStringLiteral("Sans \x1EA0 Demo"));
    ASSERT_TRUE(font->SaveToFile(dir.File(QStringLiteral("demo"))));
    // A name without an extension gets ".dfu", while "other.fnt" is saved under its own name.
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("demo.dfu")))) << "the extension is added";
    ASSERT_TRUE(font->SaveToFile(dir.File(QStringLiteral("other.fnt"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("other.fnt"))));

    QString windowsName = dir.File(QStringLiteral("demo.dfu"));
    // The path is written with Windows separators to check that loading accepts them.
    windowsName.replace(QLatin1Char('/'), QLatin1Char('\\'));
    TDibFont loaded;
    ASSERT_TRUE(loaded.LoadFromFile(windowsName)) << "backslashes become separators";
    EXPECT_EQ(loaded.Header().Name(), QStringLiteral("Sans \x1EA0 Demo"));
    EXPECT_FALSE(loaded.LoadFromFile(dir.File(QStringLiteral("missing.dfu"))));
    // A file that cannot be opened leaves the previously loaded atlas in place.
    EXPECT_TRUE(loaded.FontBitmap()) << "a file that cannot be opened changes nothing";

    TDibFont empty;
    // A font with nothing loaded has no glyph atlas, so it refuses to save.
    EXPECT_FALSE(empty.SaveToFile(dir.File(QStringLiteral("empty.dfu")))) << "no glyph atlas";
    EXPECT_FALSE(font->SaveToFile(dir.File(QStringLiteral("no/such/folder/x.dfu"))));

    // The face name of every version, the stream left after the header.
    TMemoryStream v4(dir.Read(QStringLiteral("demo.dfu")));
    EXPECT_EQ(TDibFont::GetFontname(v4), QStringLiteral("Sans \x1EA0 Demo"));
    // After reading the name, the stream is left at the end of the version 4 header.
    EXPECT_EQ(v4.Position(), int64_t(TDibFontFileHeader::kSize));
    TSyntheticFont shape;
    shape.Name = QStringLiteral("Caf\xE9");
    // The sizes are indexed by version, with index 0 unused. Each old header ends at its own
    // offset, where GetFontname must leave the stream.
    const int sizes[] = { 0, 1496, 1501, 2461 };
    for (int version : { 1, 2, 3 }) {
        TMemoryStream s(test::OldFontBytes(version, shape));
        EXPECT_EQ(TDibFont::GetFontname(s), QStringLiteral("Caf\xE9")) << version;
        EXPECT_EQ(s.Position(), sizes[version]) << version;
    }
}

TEST(DibFontIo, ReloadKeepsItemsAndResetsColours)
{
    // The CPU canvas is used here, where font colours are applied through colour items.
    test::TGpuCanvasScope gpu(false);
    const QByteArray bytes = test::SyntheticFontBytes();
    TMemoryStream s(bytes);
    TDibFont font;
    ASSERT_TRUE(font.LoadFromStream(s));
    font.SetFontColor(0x0000FF);
    font.SetFontColor(0x00FF00);
    EXPECT_EQ(font.ColorItems().size(), 2u);
    // The same bytes are read again from the start of the stream.
    s.SetPosition(0);
    ASSERT_TRUE(font.ReloadFromStream(s));
    // Reloading resets the font colour to 0.
    EXPECT_EQ(font.FontColor(), 0u);
    // The earlier items are kept, so the count grows from 2 to 3 instead of starting over.
    EXPECT_EQ(font.ColorItems().size(), 3u) << "the reloaded atlas joins the items";
    // The newest item owns the bitmap the font now draws from.
    EXPECT_EQ(font.FontBitmap(), font.ColorItems().back()->Bitmap());
}

} // namespace mirelo
