// TDibFont: reading font files of versions 1 to 4 and writing version 4.

#include "graphics/dib_font.h"

#include "base/general_types.h"
#include "graphics/graphics_log.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "platform/files.h"
#include "platform/zlib_codec.h"

#include <cmath>
#include <cstring>

namespace mirelo {

namespace {

// These are the byte sizes of the version 1–3 headers. Version 4 takes its size from
// TDibFontFileHeader.
enum : int32_t { kHeaderV1 = 1496, kHeaderV2 = 1501, kHeaderV3 = 2461 };

// zlib cannot expand data by more than about 1032 times; a block that claims
// more is refused before anything is inflated.
constexpr uint64_t kMaxInflateRatio = 1032;

int32_t HeaderSize(int32_t version)
{
    // Unknown versions give 0. Callers check the version first.
    switch (version) {
    case 1:
        return kHeaderV1;
    case 2:
        return kHeaderV2;
    case 3:
        return kHeaderV3;
    case 4:
        return int32_t(TDibFontFileHeader::kSize);
    default:
        return 0;
    }
}

// The version named by the identifier field (its text up to the first zero), 0
// for anything else.
int32_t IdentifierVersion(const char (&id)[9])
{
    // strnlen stops at the 9 bytes when no zero is present. The comparison is exact, so extra
    // characters after a known name give version 0.
    const size_t n = strnlen(id, sizeof id);
    const QByteArray text(id, qsizetype(n));
    if (text == "DFONTFMX")
        return 4;
    if (text == "DFONTU")
        return 3;
    if (text == "DFONTEX")
        return 2;
    if (text == "DibFont")
        return 1;
    return 0;
}

// The identifier and the version it names; the stream is back where it was.
// 0 for a short or unknown identifier.
int32_t PeekVersion(TStream& f)
{
    // The position is restored so that ParseHeader reads the identifier again as part of the
    // header.
    const int64_t start = f.Position();
    char id[9] = {};
    const int64_t got = f.Read(id, sizeof id);
    f.SetPosition(start);
    return got == int64_t(sizeof id) ? IdentifierVersion(id) : 0;
}

// Overhangs that are not finite become 0, so they cannot spread into every advance and rectangle.
float FiniteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

void SetIdentifier(TDibFontFileHeader& h)
{
    // The zero fill leaves the ninth identifier byte 0 after the eight copied characters.
    h.dfIdentifier.fill(0);
    std::memcpy(h.dfIdentifier.data(), "DFONTFMX", 8);
    h.dfVersion = TDibFontFileHeader::kVersion;
}

// An 8-bit name: each byte its character, up to the first zero, at most 128.
QString OldName(TByteReader& r)
{
    // The name field is 129 bytes, but at most its first 128 are used. Each byte becomes the code
    // point of the same value.
    char name[129];
    r.Read(name, sizeof name);
    QString s;
    for (size_t i = 0; i < 128 && name[i] != 0; ++i)
        s.append(QChar(char16_t(uint8_t(name[i]))));
    return s;
}

void ReadMetrics(TByteReader& r, TDibFontFileHeader& h)
{
    // Versions 1 to 4 all store these metrics in this order.
    h.dfSize = r.U32();
    h.dfHeight = r.I16();
    h.dfBaseline = r.I16();
    h.dfExternalLeading = r.I16();
    h.dfMaxWidth = r.U32();
}

// A header of the given version, converted to version 4.
TDibFontFileHeader ParseHeader(const QByteArray& bytes, int32_t version)
{
    TByteReader r(bytes);
    TDibFontFileHeader h;
    // The identifier is skipped here. Version 4 copies it back verbatim at the end, and older
    // versions get the version 4 identifier.
    r.Skip(9);
    if (version == 4) {
        h.dfVersion = r.U32();
        for (char16_t& c : h.dfName)
            c = r.U16();
        ReadMetrics(r, h);
        for (TDibFontGlyph& g : h.dfTable) {
            g.X = r.U16();
            g.Y = r.U16();
            g.Width = r.U16();
            g.LeftOverhang = FiniteOr0(r.F32());
            g.RightOverhang = FiniteOr0(r.F32());
        }
        for (TDibFontAccent& a : h.dfAccents) {
            a.DX = r.I8();
            a.DY = r.I8();
        }
        h.dfChannels = r.U8();
        h.dfIdentifier.fill(0);
        std::memcpy(h.dfIdentifier.data(), bytes.constData(), 9);
        return h;
    }
    if (version > 1)
        r.U32(); // the stored version
    h.SetName(OldName(r));
    ReadMetrics(r, h);
    // Versions 1 and 2 hold 224 glyphs and version 3 holds 256. Each stored Y is skipped, and only
    // version 3 has overhangs and accent offsets.
    const size_t glyphs = version == 3 ? 256 : 224;
    for (size_t i = 0; i < glyphs; ++i) {
        TDibFontGlyph& g = h.dfTable[i];
        g.X = r.U16();
        r.U16();
        g.Width = r.U16();
        if (version == 3) {
            g.LeftOverhang = float(r.I8());
            g.RightOverhang = float(r.I8());
        }
    }
    if (version == 3) {
        for (TDibFontAccent& a : h.dfAccents) {
            a.DX = r.I8();
            a.DY = r.I8();
        }
    }
    // Version 1 has no channel byte, so its channels are 0.
    h.dfChannels = version > 1 ? r.U8() : 0;
    SetIdentifier(h);
    return h;
}

// This is never negative, so comparing it against a size is enough to detect a short stream.
int64_t Remaining(TStream& f) { return std::max<int64_t>(0, f.Size() - f.Position()); }

bool ValidAtlasSize(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && w <= TDibFont::kMaxAtlasDimension && h <= TDibFont::kMaxAtlasDimension;
}

// An atlas from alpha bytes: opaque black (or white) at each byte's alpha.
std::unique_ptr<TBitmap> AlphaAtlas(int32_t w, int32_t h, const uint8_t* rows, int64_t stride, bool bottomUp, bool white)
{
    // An allocation that gives an empty bitmap yields no atlas.
    auto bm = std::make_unique<TBitmap>(w, h);
    if (bm->IsEmpty())
        return nullptr;
    for (int32_t y = 0; y < h; ++y) {
        // Bottom-up data is read from its last row first, so row 0 of the bitmap is the top.
        const uint8_t* src = rows + (bottomUp ? int64_t(h - 1 - y) : int64_t(y)) * stride;
        uint32_t* d = bm->ScanLine(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = src[x];
            // The alpha byte goes in the top byte. White repeats it in every byte, so alpha 0x80
            // gives 0x80808080, while black gives 0x80000000.
            d[x] = white ? a * 0x01010101u : a << 24;
        }
    }
    return bm;
}

// Outcome of one atlas block: the stream was cut short or the atlas is larger
// than the font's budget (the font is refused), or the block was read and may
// have given an atlas.
enum class TBlock { Truncated, Refused, Read };

// Where atlas blocks are read, for refusal lines, and what the font may still hold.
struct TAtlasPlace {
    // The file named in refusal log lines.
    QString File;
    // This is a reference, so every atlas of one font draws on the same budget.
    TPictureBudget& Budget;
};

bool TakeAtlas(TAtlasPlace& place, TStream& f, int64_t w, int64_t h)
{
    // A refusal is logged with how much of the budget is already held.
    if (place.Budget.Take(w, h))
        return true;
    LogGraphicsRefusal(QStringLiteral("font: atlas of %1 x %2 is larger than a picture or passes the font's budget "
                                      "(%3 of %4 bytes held)")
                           .arg(w)
                           .arg(h)
                           .arg(place.Budget.Used())
                           .arg(place.Budget.Max()),
        place.File, f.Position());
    return false;
}

// u32 packed size (0: none), i32 width, i32 height, zlib of width x height
// bytes. A block that does not unpack to exactly that many bytes, or whose
// sizes are out of range, gives no atlas; the stream stands after it.
TBlock ReadAlphaAtlas(TStream& f, bool white, std::unique_ptr<TBitmap>& atlas, TAtlasPlace& place)
{
    atlas.reset();
    if (Remaining(f) < 4)
        return TBlock::Truncated;
    // A packed size of 0 means the channel is absent, and nothing more of the block is read.
    const uint32_t packed = f.ReadU32();
    if (packed == 0)
        return TBlock::Read;
    if (Remaining(f) < 8)
        return TBlock::Truncated;
    const int32_t w = f.ReadI32();
    const int32_t h = f.ReadI32();
    if (int64_t(packed) > Remaining(f))
        return TBlock::Truncated;
    // The packed bytes are read before validation, so a block refused for its sizes still leaves
    // the stream at the next block.
    const QByteArray bytes = f.ReadBytes(packed);
    // The ratio test bounds the unpacked size by the packed size. For example, a 1000 × 1000 atlas
    // needs at least 969 packed bytes, because 968 × 1032 is under a million.
    if (!ValidAtlasSize(w, h) || uint64_t(w) * uint64_t(h) > uint64_t(packed) * kMaxInflateRatio) {
        LogGraphicsRefusal(
            QStringLiteral("font: alpha atlas of %1 x %2 from %3 packed bytes").arg(w).arg(h).arg(packed), place.File,
            f.Position() - packed);
        return TBlock::Read;
    }
    // The budget is taken before inflating, so an atlas over budget is never unpacked.
    if (!TakeAtlas(place, f, w, h))
        return TBlock::Refused;
    QByteArray alpha;
    if (!platform::ZInflateExact(bytes.constData(), size_t(bytes.size()), size_t(w) * size_t(h), alpha)) {
        LogGraphicsRefusal(QStringLiteral("font: alpha atlas does not unpack to %1 x %2 bytes").arg(w).arg(h),
            place.File, f.Position() - packed, packed);
        return TBlock::Read;
    }
    // The unpacked rows are top-down with no padding, so the stride is the width.
    atlas = AlphaAtlas(w, h, reinterpret_cast<const uint8_t*>(alpha.constData()), w, false, white);
    return TBlock::Read;
}

// u32 size (0: none) and a DEX block of that many bytes. A block that does not
// decode gives no atlas.
TBlock ReadDexAtlas(TStream& f, std::unique_ptr<TBitmap>& atlas, TAtlasPlace& place)
{
    atlas.reset();
    if (Remaining(f) < 4)
        return TBlock::Truncated;
    const uint32_t size = f.ReadU32();
    if (size == 0)
        return TBlock::Read;
    if (int64_t(size) > Remaining(f))
        return TBlock::Truncated;
    const int64_t at = f.Position();
    // The whole block is read first, so the stream stands after it whatever the outcome.
    const QByteArray bytes = f.ReadBytes(size);
    // The size the picture block declares is checked before it is decoded.
    TByteReader head(bytes);
    // The u32 after the first 14 bytes limits how much of the picture after
    // TDibObject::kHeaderSize is given to PeekPictureSize.
    head.Skip(14);
    const uint32_t pictureBytes = head.U32();
    if (!head.Err() && bytes.size() > TDibObject::kHeaderSize) {
        const auto picture = std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))
                                 .subspan(size_t(TDibObject::kHeaderSize));
        const auto declared = PeekPictureSize(picture.first(std::min<size_t>(picture.size(), pictureBytes)));
        // Take and then Give checks that the declared size fits without holding it, because
        // LoadFromBuffer counts it against the same budget.
        if (declared && !TakeAtlas(place, f, declared->cx, declared->cy))
            return TBlock::Refused;
        if (declared)
            place.Budget.Give(declared->cx, declared->cy); // counted again when decoded
    }
    TDibObject dib;
    TByteReader r(bytes);
    try {
        // A block that loads no image, or throws while decoding, is logged and gives no atlas, but
        // the font still reads on.
        if (!dib.LoadFromBuffer(r, &place.Budget) || !dib.Image() || dib.Image()->IsEmpty()) {
            LogGraphicsRefusal(QStringLiteral("font: colour atlas does not read"), place.File, at, size);
            return TBlock::Read;
        }
    } catch (const Exception&) {
        LogGraphicsRefusal(QStringLiteral("font: colour atlas does not decode"), place.File, at, size);
        return TBlock::Read;
    }
    atlas = dib.TakeImage();
    return TBlock::Read;
}

// A raw plane of versions 1-3: w x h bytes, bottom row first, rows padded to
// 4 bytes. No atlas (and nothing read) for an empty size.
TBlock ReadMaskAtlas(TStream& f, uint32_t w, int16_t h, std::unique_ptr<TBitmap>& atlas, TAtlasPlace& place)
{
    atlas.reset();
    // The width and height come from the header's dfMaxWidth and dfHeight, so all three planes of
    // an old font share one size.
    if (w == 0 || h <= 0)
        return TBlock::Read;
    if (!ValidAtlasSize(w, h)) {
        LogGraphicsRefusal(QStringLiteral("font: raw atlas of %1 x %2").arg(w).arg(h), place.File, f.Position());
        // An out-of-range size is logged and returned as Truncated, so the font is refused.
        return TBlock::Truncated;
    }
    if (!TakeAtlas(place, f, w, h))
        return TBlock::Refused;
    // Rows are padded to 4 bytes. For example, a width of 13 gives a stride of 16.
    const int64_t stride = (int64_t(w) + 3) & ~int64_t(3);
    const int64_t size = stride * h;
    if (size > Remaining(f))
        return TBlock::Truncated;
    const QByteArray bytes = f.ReadBytes(size);
    atlas = AlphaAtlas(int32_t(w), h, reinterpret_cast<const uint8_t*>(bytes.constData()), stride, true, false);
    return TBlock::Read;
}

void WriteAlphaAtlas(TByteWriter& w, const TBitmap& bm)
{
    // Only the top (alpha) byte of each pixel is kept, top row first. This matches what
    // ReadAlphaAtlas unpacks.
    QByteArray alpha(qsizetype(bm.Width()) * bm.Height(), Qt::Uninitialized);
    char* p = alpha.data();
    for (int32_t y = 0; y < bm.Height(); ++y) {
        const uint32_t* row = bm.ScanLine(y);
        for (int32_t x = 0; x < bm.Width(); ++x)
            *p++ = char(row[x] >> 24);
    }
    QByteArray packed;
    ZCompressBuffer(alpha.constData(), uint32_t(alpha.size()), packed);
    // The fields go in the order ReadAlphaAtlas reads them: packed size, width, height, data.
    w.U32(uint32_t(packed.size()));
    w.I32(bm.Width());
    w.I32(bm.Height());
    w.Bytes(packed);
}

void WriteHeader(TByteWriter& w, const TDibFontFileHeader& h)
{
    // The fields are written in the order ParseHeader reads version 4.
    w.Bytes(h.dfIdentifier.data(), h.dfIdentifier.size());
    w.U32(h.dfVersion);
    for (char16_t c : h.dfName)
        w.U16(c);
    w.U32(h.dfSize);
    w.I16(h.dfHeight);
    w.I16(h.dfBaseline);
    w.I16(h.dfExternalLeading);
    w.U32(h.dfMaxWidth);
    for (const TDibFontGlyph& g : h.dfTable) {
        w.U16(g.X);
        w.U16(g.Y);
        w.U16(g.Width);
        w.F32(g.LeftOverhang);
        w.F32(g.RightOverhang);
    }
    for (const TDibFontAccent& a : h.dfAccents) {
        // DX and DY are written as bytes and read back with I8, so negative offsets keep their
        // sign.
        w.U8(uint8_t(a.DX));
        w.U8(uint8_t(a.DY));
    }
    w.U8(h.dfChannels);
}

bool Present(const TBitmap* bm) { return bm && !bm->IsEmpty(); }

} // namespace

bool TDibFont::LoadFromFile(const QString& AFile)
{
    QString name = AFile;
    // Backslashes become the platform's path delimiter. A file that fails to open gives false.
    name.replace(QLatin1Char('\\'), platform::kPathDelim);
    std::unique_ptr<TFileStream> f;
    try {
        f = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
    } catch (const EStreamError&) {
        return false;
    }
    return LoadFromStream(*f);
}

// Loading clears the current images first. A reload keeps them until the new ones replace them.
bool TDibFont::LoadFromStream(TStream& f) { return ReadFont(f, false); }

bool TDibFont::ReloadFromStream(TStream& f) { return ReadFont(f, true); }

bool TDibFont::ReadFont(TStream& f, bool reload)
{
    // On a GPU canvas the atlases are built white and tinted at draw time through the modulate
    // colour. Otherwise they are black, and the outline and shadow are tinted once below.
    const bool white = GpuCanvas(); // determined on the first use
    if (!reload)
        ClearImages();
    const int32_t version = PeekVersion(f);
    if (version == 0) {
        LogGraphicsRefusal(QStringLiteral("font: unknown identifier"), StreamFileName(f), f.Position());
        return false;
    }
    const int32_t headerSize = HeaderSize(version);
    if (Remaining(f) < headerSize) {
        LogGraphicsRefusal(QStringLiteral("font: header of version %1 cut short").arg(version), StreamFileName(f),
            f.Position(), Remaining(f));
        ClearImages();
        return false;
    }
    const int64_t headerAt = f.Position();
    const TDibFontFileHeader header = ParseHeader(f.ReadBytes(headerSize), version);
    // Fonts whose channels lack the glyph atlas flag throw instead of returning false.
    if (header.dfChannels < dfcGlyphAtlas) {
        LogGraphicsRefusal(QStringLiteral("font: channels %1 (old version)").arg(header.dfChannels),
            StreamFileName(f), headerAt);
        throw EDibFontError(QString::fromLatin1(kOldDibFontMessage));
    }

    const bool colourFont = header.dfChannels & dfcColorAtlas;
    std::unique_ptr<TBitmap> glyphs, outline, shadow;
    // Atlases, and the colour copies made of them later, keep within one
    // font's budget.
    TPictureBudget budget;
    TAtlasPlace place { StreamFileName(f), budget };
    TBlock block = TBlock::Read;
    // Reading stops at the first block that is not Read, in the fixed order glyphs, outline,
    // shadow.
    if (version == 4) {
        block = colourFont ? ReadDexAtlas(f, glyphs, place) : ReadAlphaAtlas(f, white, glyphs, place);
        if (block == TBlock::Read && (header.dfChannels & dfcOutlineAtlas))
            block = ReadAlphaAtlas(f, white, outline, place);
        if (block == TBlock::Read && (header.dfChannels & dfcShadowAtlas))
            block = ReadAlphaAtlas(f, white, shadow, place);
    } else {
        block = ReadMaskAtlas(f, header.dfMaxWidth, header.dfHeight, glyphs, place);
        if (block == TBlock::Read && (header.dfChannels & dfcOutlineAtlas))
            block = ReadMaskAtlas(f, header.dfMaxWidth, header.dfHeight, outline, place);
        if (block == TBlock::Read && (header.dfChannels & dfcShadowAtlas))
            block = ReadMaskAtlas(f, header.dfMaxWidth, header.dfHeight, shadow, place);
    }
    // On failure the images and the header are cleared, on a reload as well.
    if (block != TBlock::Read) {
        if (block == TBlock::Truncated)
            LogGraphicsRefusal(QStringLiteral("font: atlas block cut short"), place.File, f.Position());
        ClearImages();
        FHeader = TDibFontFileHeader {};
        return false;
    }

    ForgetDrawnTexts(); // a reload keeps the images it does not replace
    FHeader = header;
    FOldVersion = version < 4;
    SpecialFontWithAlpha = colourFont;
    FFontImg = AddColorItem(0, std::move(glyphs));
    FOImg = std::move(outline);
    FSImg = std::move(shadow);
    if (reload) {
        // A reload resets the three colours to 0.
        FColor = 0;
        FOutlineColor = 0;
        FShadowColor = 0;
    }
    if (!GpuCanvas()) {
        if (FOImg)
            TintAlphaImage(*FOImg, *FOImg, ColorToAlphaColor(FOutlineColor));
        if (FSImg)
            TintAlphaImage(*FSImg, *FSImg, ColorToAlphaColor(FShadowColor));
    }
    // While Designing, zero-width glyphs are left as they are.
    if (!Designing)
        FillMissingGlyphs();
    CalcAccentAscent();
    // FFirstTime is set only on a first load, not on a reload.
    if (!reload)
        FFirstTime = true;
    return true;
}

void TDibFont::FillMissingGlyphs()
{
    // The fallback is the missing-glyph slot if it has a width, else '?', else slot 0. Every
    // zero-width glyph becomes a copy, so DrawGlyph's zero-width skip then applies only when the
    // fallback itself is zero width.
    TDibFontGlyph fallback = FHeader.dfTable[0];
    if (FHeader.dfTable[kGlyphMissing].Width != 0)
        fallback = FHeader.dfTable[kGlyphMissing];
    else if (FHeader.dfTable[kGlyphQuestion].Width != 0)
        fallback = FHeader.dfTable[kGlyphQuestion];
    for (TDibFontGlyph& g : FHeader.dfTable)
        if (g.Width == 0)
            g = fallback;
}

void TDibFont::CalcAccentAscent()
{
    int32_t ascent = 0;
    // This keeps the most negative accent DY, or 0 when none is negative. For example, DYs of -3,
    // -5 and 2 give -5.
    for (const TDibFontAccent& a : FHeader.dfAccents)
        ascent = std::min<int32_t>(ascent, a.DY);
    tmAscent = ascent;
}

QString TDibFont::GetFontname(TStream& f)
{
    const int32_t version = PeekVersion(f);
    // Unlike PeekVersion, this leaves the stream after the header.
    if (version == 0 || Remaining(f) < HeaderSize(version))
        return {};
    const QByteArray bytes = f.ReadBytes(HeaderSize(version));
    if (version == 4)
        return ParseHeader(bytes, 4).Name();
    TByteReader r(bytes);
    // Old names follow the 9-byte identifier, plus the 4-byte stored version for versions 2 and 3.
    r.Skip(version == 1 ? 9 : 13);
    return OldName(r);
}

bool TDibFont::SaveToStream(TStream& f)
{
    if (!Present(FFontImg))
        return false;
    SetIdentifier(FHeader);
    // The channels come from the images present now, not from the stored header. FHeader is
    // updated even if saving then fails.
    uint8_t channels = dfcGlyphAtlas;
    if (SpecialFontWithAlpha)
        channels |= dfcColorAtlas;
    if (Present(FOImg.get()))
        channels |= dfcOutlineAtlas;
    if (Present(FSImg.get()))
        channels |= dfcShadowAtlas;
    FHeader.dfChannels = channels;

    // The whole font is built in memory, so the stream gets it in one write and nothing is written
    // when the DEX encoding fails.
    QByteArray out;
    TByteWriter w(out);
    WriteHeader(w, FHeader);
    if (SpecialFontWithAlpha) {
        // The colour atlas as a DEX block in its lossless form.
        TDibObject dib;
        dib.BorrowBitmap(*FFontImg);
        QByteArray dex;
        if (dib.SaveDexToBuffer(dex, 100) == 0)
            return false;
        w.U32(uint32_t(dex.size()));
        w.Bytes(dex);
    } else {
        WriteAlphaAtlas(w, *FFontImg);
    }
    if (channels & dfcOutlineAtlas)
        WriteAlphaAtlas(w, *FOImg);
    if (channels & dfcShadowAtlas)
        WriteAlphaAtlas(w, *FSImg);
    try {
        f.WriteBytes(out);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TDibFont::SaveToFile(const QString& AName)
{
    if (!Present(FFontImg))
        return false;
    QString name = AName;
    name.replace(QLatin1Char('\\'), platform::kPathDelim);
    // A name without an extension gets ".dfu".
    if (platform::ExtractFileExt(name).isEmpty())
        name += QStringLiteral(".dfu");
    TMemoryStream bytes;
    if (!SaveToStream(bytes))
        return false;
    // The bytes are written through SaveFileAtomic.
    return platform::SaveFileAtomic(name, bytes.Bytes());
}

} // namespace mirelo
