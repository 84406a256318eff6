#pragma once

// TDibFont: one face at one size, pre-rendered into an atlas picture. Every
// glyph is a rectangle of the atlas, and text is drawn by copying glyph
// rectangles onto a canvas. Beside the glyph atlas a font may carry an outline
// atlas and a shadow atlas, drawn under the glyphs in their own colours.
// Vietnamese letters are drawn as a base glyph plus a tone-mark glyph at a
// per-letter offset (VietGlyphTable).
//
// Glyph slots (256):
//   0-223    the Windows-1252 characters of bytes 32-255 (slot = byte - 32)
//   224-226  capital Ă Ơ Ư (base glyphs)     227-229  small ă ơ ư
//   230      small dotless i                 231      small đ
//   232-236  tone marks: acute, grave, hook above, tilde, dot below
//   237      the glyph of characters the font cannot show
//   238-255  unused
//
// Font file (".dfu"), little-endian, packed. A 9-byte identifier field whose
// text (up to the first zero) names the version: "DFONTFMX" 4, "DFONTU" 3,
// "DFONTEX" 2, "DibFont" 1. Version 4 has a 4126-byte header:
//      0  identifier (9)          9  u32 version (0x00040000)
//     13  name, 129 UTF-16 units 271  u32 point size
//    275  i16 cell height       277  i16 baseline       279  i16 external leading
//    281  u32 max width         285  256 glyph records of 14 bytes
//   3869  128 accent offsets {i8 DX, i8 DY}           4125  u8 channels
// Glyph record: u16 X, u16 Y, u16 Width (0 = no glyph), f32 left overhang,
// f32 right overhang; the rectangle's height is the cell height.
// Channels: 1 colour atlas, 2 glyph atlas present, 4 outline atlas follows,
// 8 shadow atlas follows; below 2 is refused.
// After the header: the glyph atlas, then the outline atlas (bit 4), then the
// shadow atlas (bit 8). An alpha atlas block is u32 packed size (0 = none and
// nothing more), i32 width, i32 height, then the zlib stream of width x height
// alpha bytes, rows top first. A colour atlas block (the glyph atlas of a colour
// font) is u32 size (0 = none) and a DEX block of that many bytes.
// Versions 1-3 (read only) have shorter headers with 8-bit names and 6- or
// 8-byte glyph records, and raw atlases: max width x cell height bytes, bottom
// row first, rows padded to 4 bytes.

#include "platform/exceptions.h"
#include "platform/types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mirelo {

class TBitmap;
class TCanvas;
class TKeptTexts;
class TPictureBudget;
class TStream;

// Raised for a font file whose version is no longer read.
class EDibFontError : public EFormatError {
public:
    using EFormatError::EFormatError;
};

// The message of EDibFontError.
inline constexpr const char* kOldDibFontMessage = "Old version of DibFont not supported";

struct TDibFontGlyph {
    uint16_t X = 0;
    uint16_t Y = 0;
    uint16_t Width = 0;
    float LeftOverhang = 0;
    float RightOverhang = 0;
    friend bool operator==(const TDibFontGlyph&, const TDibFontGlyph&) = default;
};

struct TDibFontAccent {
    int8_t DX = 0;
    int8_t DY = 0;
    friend bool operator==(const TDibFontAccent&, const TDibFontAccent&) = default;
};

// The version-4 header; older versions are converted into it on reading.
struct TDibFontFileHeader {
    static constexpr size_t kSize = 4126;
    static constexpr uint32_t kVersion = 0x00040000;

    std::array<char, 9> dfIdentifier {};
    uint32_t dfVersion = 0;
    std::array<char16_t, 129> dfName {};
    uint32_t dfSize = 0;
    int16_t dfHeight = 0;
    int16_t dfBaseline = 0;
    int16_t dfExternalLeading = 0;
    uint32_t dfMaxWidth = 0;
    std::array<TDibFontGlyph, 256> dfTable {};
    std::array<TDibFontAccent, 128> dfAccents {};
    uint8_t dfChannels = 0;

    // The face name up to its zero (at most 129 characters).
    QString Name() const;
    // Stores at most 128 characters and a zero.
    void SetName(const QString& name);
};

// Bits of dfChannels.
enum : uint8_t { dfcColorAtlas = 1, dfcGlyphAtlas = 2, dfcOutlineAtlas = 4, dfcShadowAtlas = 8 };

// Justification state shared by the fonts that point at it. The font reads
// dfJustifyAdd (pixels added to every space) and counts down dfJustifyRunning
// (drawing) and dfJustifyRunningGetWidth (measuring): while a count is above 0
// a space gets one more pixel. The other members belong to whoever fills it.
struct TTextJustificationInfo {
    int32_t dfJustifyAdd = 0;
    int32_t dfJustifyError = 0;
    int32_t dfJustifyRunning = 0;
    int32_t dfJustifyRunningGetWidth = 0;
    int32_t JustifyAdd = 0;
    int32_t JustifyError = 0;
    int32_t JustifyRunning = 0;
    int32_t JustifyRunningGetWidth = 0;
    friend bool operator==(const TTextJustificationInfo&, const TTextJustificationInfo&) = default;
};

// The record every new font points at (all zero).
extern TTextJustificationInfo DefaultJustification;

// Options of DrawText (bit i = 1 << i). Left and top are the defaults;
// dtoBaseline is handled by the text canvas.
enum TDibFontDrawTextOption : uint16_t {
    dtoLeft = 1 << 0,
    dtoCenter = 1 << 1,
    dtoRight = 1 << 2,
    dtoTop = 1 << 3,
    dtoVCenter = 1 << 4,
    dtoBottom = 1 << 5,
    dtoWordBreak = 1 << 6,
    dtoCalculate = 1 << 7,
    dtoBaseline = 1 << 8,
};
using TDibFontDrawTextOptions = uint16_t;

// Glyph mapping.

// Glyph slots with a fixed meaning.
enum : uint8_t { kGlyphSpace = 0, kGlyphQuestion = 31, kGlyphBullet = 117, kGlyphMissing = 237 };

// One composite character: a base glyph plus a tone-mark glyph (0 = none).
struct TVietGlyphEntry {
    char16_t Code = 0;
    uint8_t Base = 0;
    uint8_t Accent = 0;
};

inline constexpr size_t kVietGlyphCount = 128;
inline constexpr char16_t kGlyphMapLast = 8500;

std::span<const TVietGlyphEntry, kVietGlyphCount> VietGlyphTable();
// One byte per code point 0..8500: for code points up to 255 the glyph slot,
// above 255 a VietGlyphTable index, or 237 for characters not in the table.
std::span<const uint8_t, kGlyphMapLast + 1> GlyphMap();

// What a character draws.
struct TGlyphLookup {
    bool Found = false; // false: a control character (below 32), nothing drawn
    uint8_t Base = 0; // the glyph slot, or the base glyph of a composite
    uint8_t Accent = 0; // the tone-mark glyph, 0 for none
    int32_t Entry = -1; // the VietGlyphTable entry, -1 for a plain glyph
};
TGlyphLookup LookupGlyph(char16_t ch);

// One glyph atlas in one colour; owns its bitmap and its cache file.
class TDibFontColorItem {
public:
    // Takes ownership of ABitmap (may be null).
    TDibFontColorItem(TColor AColor, std::unique_ptr<TBitmap> ABitmap);
    // Frees the bitmap and deletes the cache file this item wrote.
    ~TDibFontColorItem();
    TDibFontColorItem(const TDibFontColorItem&) = delete;
    TDibFontColorItem& operator=(const TDibFontColorItem&) = delete;

    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    bool IsColor(TColor AColor) const { return AColor == FColor; }
    // The atlas; null while saved to its cache file.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    const QString& CacheFile() const { return FCacheFile; }

    void Clear();
    // A new bitmap of AFontImg's size: AFontImg's alpha in this item's colour.
    void RebuildFrom(const TBitmap* AFontImg);
    // Writes the bitmap as PNG to APath/SpecName.png and frees it once the file
    // is written; keeps the bitmap when the write fails.
    void SaveCache(const QString& APath);
    // Loads and deletes the cache file this item wrote to APath, when the item
    // has no bitmap; a file that does not decode leaves no bitmap.
    void LoadCache(const QString& APath);

    // Base name of the cache file: made by the font, letters, digits and '-' only.
    QString SpecName;

private:
    TColor FColor = 0;
    std::unique_ptr<TBitmap> FBitmap;
    QString FCacheFile;
};

// (source alpha a != 0) -> colour at alpha a, premultiplied; pixels of alpha 0
// are left as they are. target must be at least source's size.
void TintAlphaImage(const TBitmap& source, TBitmap& target, TAlphaColor color);

class TDibFont {
public:
    // The request that produced a shared font (font manager).
    struct TDibFontInfo {
        QString dfiName; // at most 255 characters
        int32_t dfiSize = 0;
        bool dfiBold = false;
        bool dfiItalic = false;
        bool dfiUnderline = false;
        bool dfiInfoIsValid = false;
    };

    TDibFont();
    ~TDibFont();
    TDibFont(const TDibFont&) = delete;
    TDibFont& operator=(const TDibFont&) = delete;

    // The canvas kind: true on the GPU canvas (GlobalUseGPUCanvas), where
    // alpha atlases are white and colours are applied while drawing. Loads
    // determine it once; the font manager's registrations again.
    static void DetectGpuCanvas();
    static bool GpuCanvas();

    // Loading and saving.

    // Backslashes become '/'. False when the file cannot be opened; otherwise
    // LoadFromStream's answer (its exception included).
    bool LoadFromFile(const QString& AFile);
    // Reads one font at the stream's position. False for an unknown identifier
    // (the stream back at it), a header or atlas block cut short, a raw atlas
    // beyond the side limit, or atlases larger than a picture may be or
    // together beyond one font's budget (picture_budget.h); the font is then
    // empty. An alpha or colour atlas that does not unpack or decode leaves the
    // font without that atlas. Raises EDibFontError "Old
    // version of DibFont not supported" for a channel value below 2 (every
    // version-1 file).
    bool LoadFromStream(TStream& f);
    // The same without clearing first; the three colours become 0.
    bool ReloadFromStream(TStream& f);
    // Writes the font as version 4; backslashes become '/', ".dfu" is added to
    // a name without extension, and the file is replaced only when everything
    // was written. False without a glyph atlas or when the file cannot be written.
    bool SaveToFile(const QString& AName);
    // The same bytes onto a stream; false without a glyph atlas.
    bool SaveToStream(TStream& f);
    // The face name of the font at the stream's position (the stream after its
    // header), empty for an unknown identifier or a short header.
    static QString GetFontname(TStream& f);

    // Atlases from picture files (font editing): alpha from the red channel. A
    // file that does not decode, or whose picture with the font's other atlases
    // passes one font's budget (picture_budget.h), leaves no such atlas.
    void LoadFontImage(const QString& AName);
    void LoadOutlineImage(const QString& AName);
    void LoadShadowImage(const QString& AName);
    // Drops every colour item and makes bm the only one (colour 0).
    void SetFontImage(std::unique_ptr<TBitmap> bm);

    // The glyph atlas in use (owned by a colour item), the outline and shadow atlases.
    TBitmap* FontBitmap() const { return FFontImg; }
    TBitmap* OutlineBitmap() const { return FOImg.get(); }
    TBitmap* ShadowBitmap() const { return FSImg.get(); }
    // Replace the atlas, untinted.
    void SetOutlineBitmap(std::unique_ptr<TBitmap> bm);
    void SetShadowBitmap(std::unique_ptr<TBitmap> bm);

    // Colours.

    TColor FontColor() const { return FColor; }
    // Colour copies of the atlas keep the font within one font's budget
    // (picture_budget.h): the oldest copies make room, and without room the
    // first atlas stays in use.
    void SetFontColor(TColor Value);
    TColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor Value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    void SetColor(TColor AColor, TColor AOutColor);
    // Re-tints the current glyph atlas in place (no colour item is added).
    void ChangeColor(TColor AColor);
    // Keeps only the first colour item, whose colour and bitmap become current.
    void Clean();
    // Frees every colour item and the outline and shadow atlases.
    void ClearCaches();
    // Every colour item saves (and frees) or loads its bitmap in folder APath.
    void SaveCaches(const QString& APath);
    void LoadCaches(const QString& APath);
    const std::vector<std::unique_ptr<TDibFontColorItem>>& ColorItems() const { return FColorItems; }

    bool Outline() const { return FOutline; }
    void SetOutline(bool value) { FOutline = value; }
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value) { FShadow = value; }

    // Header and metrics (pixels).

    const TDibFontFileHeader& Header() const { return FHeader; }
    // For font editing and builders: the header as it will be written.
    TDibFontFileHeader& Header()
    {
        ForgetDrawnTexts();
        return FHeader;
    }
    bool OldVersion() const { return FOldVersion; }
    int32_t TextHeight() const { return FHeader.dfHeight + FHeader.dfExternalLeading; }
    int32_t Baseline() const { return FHeader.dfBaseline + FHeader.dfExternalLeading; }
    int32_t ExternalLeading() const { return FHeader.dfExternalLeading; }
    // The face name and "-" and the cell height, blanks removed (for display).
    QString GetFontSpec() const;

    // Measuring and drawing (pixels, float).

    float Scale() const { return FScale; }
    int32_t ScripMode() const { return FScripMode; }
    // Below 0 subscript (-1), above 0 superscript (1), else 0; script text is
    // drawn at 2/3 of its size.
    void SetScripMode(int32_t Value);

    float CharWidth(char16_t ch);
    // At most 65535 characters; consumes no justification count.
    float TextWidth(const char16_t* wst, int32_t Count);
    float TextWidth(const QString& st);
    // Draws Count characters with the pen at X and the line top at Y; answers
    // the advance. Nothing without a canvas.
    float WriteText(float X, float Y, const char16_t* wst, int32_t Count, TCanvas* ACanvas);
    float WriteText(float X, float Y, const QString& st, TCanvas* ACanvas);
    // Draws Len characters inside a rectangle; answers the height used. A
    // text drawn again with the same arguments and settings onto a picture
    // canvas (under a whole-pixel translation, without underline or
    // strikeout) is kept as a picture of what its glyphs drew, and from its
    // third draw on that picture is copied instead (a few recent texts per
    // font, within a budget of bytes per font and in all).
    float DrawText(TCanvas* ACanvas, const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag);
    // Forgets the kept texts. Changes of the atlases and the header through
    // the font do that themselves; a caller that changes an atlas's pixels
    // through FontBitmap(), OutlineBitmap() or ShadowBitmap() calls it.
    void ForgetDrawnTexts();
    // The height word-wrapped text needs in Rt (lines with characters only).
    int32_t CalcText(const TRectF& Rt, const char16_t* st, int32_t Len);
    // The word DrawText with the same arguments draws under AtPos, or empty.
    QString GetWordInText(const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag, TPoint AtPos);

    // One line of word-wrapped text: Length characters from its start, the next
    // line starting Next characters after it.
    struct TLineBreak {
        int32_t Length = 0;
        int32_t Next = 0;
    };
    TLineBreak FindLineBreak(const TRectF& Rt, const char16_t* st, int32_t n);

    // Public settings.

    TDibFontInfo FontInfo;
    bool SpecialFontWithAlpha = false;
    bool Designing = false;
    TTextJustificationInfo* JustificationInfo = &DefaultJustification;
    int32_t Kerning = 0;
    int32_t Leading = 0;
    int32_t Extra = 0;
    uint16_t ShadowOpacity = 100;
    bool Underline = false;
    uint16_t UnderlineStyle = 1;
    TColor UnderlineColor = 0;
    int32_t StrokeStyle = 0;
    TColor StrokeColor = 0;
    int32_t FShadX = 0;
    int32_t FShadY = 0;
    TColor BackColor = 0xFFFFFF;
    uint32_t BkMode = 0;
    uint16_t Opacity = 100;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;

    static constexpr int32_t kMaxCount = 65535;
    static constexpr int32_t kMaxColorItems = 9;
    static constexpr int32_t kMaxAtlasDimension = 16384;

private:
    enum class TPass { Shadow, Outline, Glyph };

    bool ReadFont(TStream& f, bool reload);
    void ClearImages();
    void FillMissingGlyphs();
    void CalcAccentAscent();
    TBitmap* AddColorItem(TColor AColor, std::unique_ptr<TBitmap> ABitmap);
    TBitmap* FindColorImage(TColor AColor) const;
    TBitmap* CreateColorImage(TColor AColor);
    void UpdateChannels();
    // What the atlases and colour copies held now take of the font's budget.
    TPictureBudget HeldPictures() const;

    float GlyphAdvance(uint8_t g, bool drawing);
    float DrawGlyph(TCanvas& canvas, float X, float Y, uint8_t g, const TBitmap& atlas, uint16_t opacity, bool accent);
    float DrawChar(TCanvas& canvas, float X, float Y, char16_t ch, const TBitmap& atlas, uint16_t opacity);
    float LinePlacement(const TRectF& Rt, const char16_t* st, int32_t len, TDibFontDrawTextOptions Flag);
    // DrawText's glyph by glyph drawing (measuring only without a canvas).
    float DrawGlyphRuns(TCanvas* ACanvas, const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag);
    // DrawText from a kept text (dib_font_kept.cpp); nothing when the text is
    // not kept (yet) or cannot be.
    std::optional<float> DrawKeptText(
        TCanvas& canvas, const TRectF& Rt, const char16_t* st, int32_t Len, TDibFontDrawTextOptions Flag);
    QString WordAtX(int32_t X, const char16_t* st, int32_t len, float x0);

    bool FFirstTime = true;
    std::vector<std::unique_ptr<TDibFontColorItem>> FColorItems;
    TBitmap* FFontImg = nullptr;
    std::unique_ptr<TBitmap> FOImg;
    std::unique_ptr<TBitmap> FSImg;
    TColor FColor = 0;
    TColor FOutlineColor = 0;
    TColor FShadowColor = 0;
    bool FOutline = false;
    bool FShadow = false;
    bool FOldVersion = false;
    float FFontScale = 1.0f;
    float FScale = 1.0f;
    int32_t FScripMode = 0;
    float FScriptScale = 1.0f;
    TDibFontFileHeader FHeader;
    std::unique_ptr<TKeptTexts> FKeptTexts;
};

} // namespace mirelo
