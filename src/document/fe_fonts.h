#pragma once

// The character formats of a formatted document: TEditorFonts holds one
// TFontItem per distinct format, which couples the stored 84-byte TCharFormat
// with a ready font for measuring and drawing: a text-layout font of the
// system (the default) or, when the document uses bitmap fonts
// (eiUseDibFont), a bitmap font of the font manager.
//
// Face names are Windows names ("Times New Roman", "Arial-Narrow"): the part
// before a hyphen is the family, which the platform maps to a metric-compatible
// installed face; the part after it a stretch.
//
// Units: measuring and drawing take and give unscaled document units; the
// document's scale (eiScale) is applied to font sizes and drawn coordinates.
//
// The justification of a line is process-wide state (one set per process, as
// the layout sets it for one line at a time): SetJustification switches it on
// and SetJustification(0, 0, 1) off again before other text is measured.
//
// Fixed metrics: a document may be given glyph metrics of its own
// (TEditorInfo::SetFontMetrics, IFontMetrics below); its text-layout fonts then
// measure through them instead of the system's fonts, so that its line breaks
// are the same on every machine. Drawing still goes through the text layout.
//
// Text form of a format: "Font(Fontname:<face>;Height:<n>;Attr:<n>;Color:
// <rrggbb>;Shadow:<n>;ShadColor:<rrggbb>;Scale:<n>;Script:<n>;Underline:<n>;
// UnderlineColor:<rrggbb>;Strikethrough:<n>;StrikeColor:<rrggbb>)".

#include "document/fe_types.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TCanvas;
class TDibFont;
class TEditorInfo;
class TFontItem;
class TObject;
class TStream;
class TTextLayout;
struct TTextJustificationInfo;
enum class TFontStretch : uint8_t;

// Called before a font is built: the host may change the format (face, size,
// style) it is built from. Sender is the document control (or the object whose
// font it is); AFontItem is null when no font item is being built.
using TFEFontCreateFontEvent = std::function<void(TObject* Sender, TCharFormat& AFormat, TFontItem* AFontItem)>;

// A format in the shape of a platform font description.
struct TFontTypeEx {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    QString lfFaceName; // at most 32 characters
    TColor lfColor = 0;
    int32_t lfShadow = 0;
    TColor lfShadColor = 0;
    int32_t lfScale = 0;
    int32_t lfScript = 0;
    uint8_t lfHotLink = 0;
    TColor lfUnderlineColor = 0;
    TColor lfStrikeColor = 0;
};

// The argument of a face change (ChangeFontName): fields below 0 change nothing.
struct TChangeFont {
    QString OldName;
    QString NewName;
    int32_t OldSize = 0; // above 0: only formats of this height
    int32_t Bold = -1;
    int32_t Italic = -1;
    int32_t Underline = -1;
    bool Redraw = false;
    TColor UnderlineColor = 0;
    int32_t Strikethrough = -1;
    TColor StrikeColor = 0;
    int32_t Size = 0; // above 0: the new height
};

// Glyph metrics that stand in for the system's text layout (tests and
// benchmarks that need exact, machine-independent measures). Units are
// unscaled document pixels; Format is the font's format as built (after
// OnCreateFont).
class IFontMetrics {
public:
    virtual ~IFontMetrics() = default;
    virtual float CharWidth(const TCharFormat& Format, char16_t Ch) const = 0;
    // The height of a line of the font (without its shadow offset).
    virtual float FontHeight(const TCharFormat& Format) const = 0;
    // The distance from the top of a line to its baseline.
    virtual float Baseline(const TCharFormat& Format) const = 0;
};

// The family and the stretch of a face name: the part before a hyphen and the
// stretch the part after it names ("Narrow" semi-condensed; other names
// regular); a name without a hyphen is the family at regular width.
void SplitFaceName(const QString& Face, QString& Family, TFontStretch& Stretch);

class TFontItem {
public:
    // From a platform description; the font is not built yet.
    explicit TFontItem(const TFontTypeEx& Lf);
    // A copy of the record; the font is not built yet.
    explicit TFontItem(const TCharFormat& AF);
    // From the text form; a text that does not start with "Font(" or does not
    // end with ")" gives an all-zero format.
    static std::unique_ptr<TFontItem> InitFromText(const QString& AText);
    ~TFontItem();
    TFontItem(const TFontItem&) = delete;
    TFontItem& operator=(const TFontItem&) = delete;

    const TCharFormat& Format() const { return FAttributes; }
    // Replaces the format and builds the font (ResetFont).
    void SetFormat(const TCharFormat& Value) { ResetFont(Value); }
    int32_t EmSize() const { return FEmSize; }
    const QString& EmFontname() const { return FEmFontname; }
    TColor EmColor() const { return FEmColor; }
    // Vertical offset of the baseline for sub- and superscript (unscaled).
    float Position() const { return ftPosition; }
    TDibFont* DibFontHandle() const { return FDibFontHandle; }
    // Line height (unscaled) plus the shadow offset.
    float FontHeight() const { return GetFontHeight(); }
    float GetFontHeight() const { return FFontHeight + FAttributes.ftShadow; }
    float Baseline() const { return FBaseline; }
    TColor TextColor() const { return FTextColor; }
    TColor Color() const { return FAttributes.ftColor; }
    void SetColor(TColor Value);
    // The drawing colour, the format keeping its own.
    void SetTextColor(TColor Value);

    void Write(TByteWriter& Out) const;
    void Write(TStream& Out) const;
    void GetAttr(TCharFormat* AF) const { *AF = FAttributes; }
    QString ToText() const;
    void GetAttrToStdType(TFontTypeEx* f) const;
    QString Description() const;
    QString EnglishDescription() const;

    // Equal formats: face names ignoring case, height, attributes, colour,
    // scale, script, underline and strikethrough styles, shadow; the underline,
    // strikethrough and shadow colours only when their style is not 0.
    bool CompareWith(const TFontItem& Font) const { return CompareWithAttr(Font.FAttributes); }
    bool CompareWithAttr(const TCharFormat& Font) const;

    // The format := NewFormat (shadow colour $C0C0C0 without a shadow), built.
    void ResetFont(const TCharFormat& NewFormat);
    void ReCreateFont() { BuildFont(); }
    void ChangeFontSize(int32_t OldSize, int32_t NewSize);
    void EnlargeReduceSize(int32_t AInc);
    void ChangeFontName(const TChangeFont& Rec);
    // Each colour to white (lightness 128 and more) or black; not rebuilt.
    void Monochrome();

    // Measuring and drawing (unscaled units; y of TextOut is the baseline).

    float CharWidth(char16_t ch);
    float TextWidth(const char16_t* p, int32_t Count);
    float TextOut(TCanvas& Canvas, float x, float y, const char16_t* p, int32_t Count);
    // Wrapped text in a rectangle; Alignment 1 centred, 2 right, 3 justified,
    // else left. Answers the height used.
    float DrawText(TCanvas& ACanvas, const TRectF& Rt, const char16_t* st, int32_t Len, uint8_t Alignment);
    // The end of the line of wrapped text that starts at text (n characters):
    // after the last blank that fits, at a line break, or at the end.
    const char16_t* FindLineBreak(const TRect& Rt, const char16_t* text, int32_t n);
    // Leader characters ("." style 1, "-" 2, "_" 3) from x1 up to before x2.
    void DrawLeader(TCanvas& Canvas, int32_t x1, int32_t x2, int32_t y, uint8_t Style);
    void PreviewFont(TCanvas& ACanvas, int32_t x, int32_t y, const QString& st);

    // The process-wide justification: ExtraWidth pixels shared by SpaceCount
    // blanks. SetJustification(0, 0, 1) switches it off.
    static void SetJustification(int32_t ExtraWidth, int32_t SpaceCount, float Scale);
    // The extra width per blank of the text-layout path (0 when off).
    static float JustificationExtra();
    // The record handed to every bitmap font.
    static TTextJustificationInfo& JustificationRecord();

    TFEFontCreateFontEvent FOnCreateFont;
    TEditorInfo* EditorInfo = nullptr;
    // Underline of the next TextOut, set by the line drawer.
    uint8_t CurrentUnderline = 0;
    TColor CurrentUnderlineColor = 0;
    uint16_t FOpacity = 100; // percent
    bool FBackgroundOpaque = false;
    TColor FBackgroundColor = 0xFFFFFF;

private:
    void CommonSetUp();
    void BuildFont();
    void CreateLayoutFont();
    void CreateDibFont();
    void ReleaseDibFont();
    float Scale() const;
    // The width of a run through the text layout (or the document's fixed
    // metrics), scaled.
    float LayoutWidth(const QString& text);
    const IFontMetrics* FixedMetrics() const;
    float LayoutTextWidthJustified(const char16_t* p, int32_t Count);
    float LayoutTextOut(TCanvas& Canvas, float x, float top, const char16_t* p, int32_t Count);
    float LayoutTextOutJustified(TCanvas& Canvas, float x, float top, const char16_t* p, int32_t Count);
    void PrepareDibFont();

    TCharFormat FAttributes;
    int32_t FEmSize = 0;
    QString FEmFontname;
    TColor FEmColor = 0;
    float ftPosition = 0;
    TDibFont* FDibFontHandle = nullptr;
    std::unique_ptr<TTextLayout> FLayout;
    float FFontHeight = 0;
    float FBaseline = 0;
    float FOffsetY = 0;
    float FSpaceWidth = 0;
    float FAWidth = 0;
    TColor FTextColor = 0;
    // Widths of single characters through the text layout (unscaled).
    std::unordered_map<char16_t, float> FCharWidths;
};

class TEditorFonts {
public:
    // Formats a format byte can address.
    static constexpr int32_t kMaxFonts = 128;

    explicit TEditorFonts(TEditorInfo* AInfo);
    ~TEditorFonts();
    TEditorFonts(const TEditorFonts&) = delete;
    TEditorFonts& operator=(const TEditorFonts&) = delete;

    TEditorInfo* EditorInfo() const { return FEditorInfo; }
    int32_t Count() const { return int32_t(FList.size()); }
    // Count x 84.
    uint32_t Size() const { return uint32_t(FList.size()) * TCharFormat::kSize; }
    void Clear() { FList.clear(); }
    void Add(std::unique_ptr<TFontItem> Item);
    TFontItem* Items(int32_t Index) const;

    // The document's default format, built and appended (without OnCreateFont).
    void CreateDefaultFont();
    // Item 0 takes the format and is rebuilt.
    void SetDefaultFormat(const TCharFormat& fc);
    // The item; an index outside the table gives item 0 (null for an empty table).
    TFontItem* GetFormatItem(int32_t Index) const;
    // The first equal item's index, else -1.
    int32_t GetCompatibleFont(const TCharFormat& f) const;
    // The first equal item's index; else a new item (the last index for a
    // document on a template, and for a full table of 128 items).
    uint8_t SearchFont(const TCharFormat& f);
    int32_t AddFontFormat(const TCharFormat& f);
    // The index for characters of item ItemIndex that are to take Format: an
    // equal item, a new one when other characters use ItemIndex, else
    // ItemIndex changed in place.
    int32_t GetFormat(int32_t ItemIndex, const TCharFormat& Format);
    // Whether characters outside the selection (or anywhere without one) use
    // font fnt (the mark bit aside); always for a document on a template.
    bool OtherUseFont(int32_t fnt) const;
    // Gives the characters FromChar..ToChar (not CR, LF, NUL or object marks)
    // the format byte Format.
    void SetFormatChars(int32_t FromChar, int32_t ToChar, uint8_t Format);

    void EnlargeReduceSize(int32_t AInc);
    void ChangeFontSize(int32_t OldSize, int32_t NewSize);
    void ChangeFontName(const TChangeFont& Rec);
    void Monochrome();
    void SetFontColor(int32_t Index, TColor AColor);
    TColor GetFontColor(int32_t Index) const;
    // Every item takes OnCreateFont and is rebuilt.
    void RecreateFonts();

    void SaveTo(TByteWriter& Out) const;
    void SaveToStream(TStream& AStream) const;
    // Replaces the items by the records (ftReserved := the index), built.
    void Assign(const std::vector<TCharFormat>& Records);
    // Replaces the items by ACount records read from the stream; false (the
    // table unchanged) when the stream does not hold them.
    bool Read(TStream& f, uint16_t ACount);

    // Removes item ID, renumbering the characters' font indices after it
    // (characters of ID get 0); the mark bit stays. Nothing outside the table.
    void DeleteFormat(int32_t ID);
    // Merges equal items and removes items no character uses; the last item
    // always stays. The mark bit of every character stays.
    void RemoveSames();
    // The first item whose stored face name is AName ignoring case, else -1.
    int32_t FontIDOfName(const QString& AName) const;

    TFEFontCreateFontEvent OnCreateFont;

private:
    std::unique_ptr<TFontItem> NewItem(const TCharFormat& f);
    // Whether a plain character uses font ID (bits 0-6 of its byte).
    bool FontUsed(int32_t ID) const;

    TEditorInfo* FEditorInfo;
    std::vector<std::unique_ptr<TFontItem>> FList;
};

} // namespace mirelo
