#pragma once

// The paragraph formats of a formatted document: TEditorParagraphs holds one
// TParagraphItem per format, each carrying the stored 722-byte TParaFormat
// (indents, alignment, border, shading, bullet, 51 tab stops, spacing). A
// paragraph's format number is the format byte of its closing CR (or of the
// terminator for the last paragraph); the byte after it is its layout byte,
// whose bits 0-1 are the alignment in effect.
//
// Units: indents, tab positions and the bullet indent are inches, spacing and
// line heights points (96 pixels per inch, points x 96 / 72). Colours in the
// record are TColor values, made opaque framework colours when drawn.
//
// Positions are full-width integers (texts of any length work). The table is
// never empty while a document exists.

#include "document/fe_types.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TCanvas;
class TEditorInfo;
class TStream;
class TSymbolObject;

class TParagraphItem {
public:
    // The given indent, alignment, border and shading; bullet, tabs and
    // spacing of the default format.
    TParagraphItem(const TIndent& Indent, uint8_t Align, const TBorder& Border, TColor Shading);
    // A copy of the format (also kept as the origin format).
    explicit TParagraphItem(const TParaFormat& Para);
    ~TParagraphItem();
    TParagraphItem(const TParagraphItem&) = delete;
    TParagraphItem& operator=(const TParagraphItem&) = delete;

    // Indents 0, every edge style 0 with space 2.0, no shading ($FFFFFF), bullet
    // absent ("Symbol", 183, hanging, 0.3 inch), stop i at i x 0.5 inch.
    static TParaFormat DefaultFormat();
    static std::unique_ptr<TParagraphItem> InitFrom(const TParaFormat& Para);
    // 722 bytes from the reader (check its error).
    static std::unique_ptr<TParagraphItem> Read(TByteReader& In);
    void Write(TByteWriter& Out) const;

    const TParaFormat& Format() const { return FAttributes; }
    // Replaces the format, recomputes HasBorder and drops the bullet shape.
    void SetFormat(const TParaFormat& Value);
    const TParaFormat& OriginFormat() const { return FOriginAttributes; }
    bool HasBorder() const { return FHasBorder; }
    TColor EmShading() const { return FEmShading; }
    TColor EmBulletColor() const { return FEmBulletColor; }
    const TBorder& EmBorder() const { return FEmBorder; }
    uint32_t EmLineSpacing() const { return FEmLineSpacing; }
    TColor Shading() const { return FAttributes.ptShading; }
    void SetShading(TColor Value) { FAttributes.ptShading = Value; }
    const TBorder& Border() const { return FAttributes.ptBorder; }
    void SetBorder(const TBorder& Value);
    const TIndent& Indent() const { return FAttributes.ptIndent; }
    void SetIndent(const TIndent& Value) { FAttributes.ptIndent = Value; }
    uint8_t Alignment() const { return FAttributes.ptAlign; }
    void SetAlignment(uint8_t Value) { FAttributes.ptAlign = Value; }

    // Equal for merging duplicates (edges and bullet always compared).
    bool CompareWith(const TParagraphItem& Para) const;
    // Equal for finding a format (edges only by style when unstyled, the
    // bullet only when present).
    bool SameAs(const TParaFormat& Para) const;

    // The bullet centred in the blIndent band that ends at x (document units).
    void DrawBullet(TCanvas& Canvas, float x, float y, int32_t LineHeight);
    // The bullet of the first line of a paragraph whose line record is ALine.
    void DrawBullet(TCanvas& Canvas, float y, const TLineInfo& ALine);
    // The border of the line in the document's current-line record.
    void DrawParaBorder(TCanvas& Canvas);
    // What DrawParaBorder draws: the rectangle and the border with the edges
    // this line leaves out set to style 0.
    void GetLineBorder(TRect& Rect, TBorder& Edges) const;

    void EnlargeReduceSize(int32_t AInc);
    void Monochrome();
    void GrayScale();
    // Multiplies the first-line and left indents and the author's stops.
    void Scale(double Value);
    void ScaleTabs(double Value);
    void PreviewPara(TCanvas& ACanvas, const TRect& Rt, int32_t Width);
    QString Description() const;
    QString EnglishDescription() const;

    TEditorInfo* EditorInfo = nullptr;

private:
    void UpdateHasBorder();
    // Every colour of the format (shading, bullet, edges) through Map.
    void MapColours(TColor (*Map)(TColor));
    // The bullet shape, made on first use; null when the symbol table has none.
    TSymbolObject* CreateBullet();

    TParaFormat FAttributes;
    TParaFormat FOriginAttributes;
    bool FHasBorder = false;
    std::unique_ptr<TSymbolObject> FBullet;
    TColor FEmShading = 0;
    TColor FEmBulletColor = 0;
    TBorder FEmBorder;
    uint32_t FEmLineSpacing = 0;
};

class TEditorParagraphs {
public:
    // New formats are not added beyond this many.
    static constexpr int32_t kMaxParagraphFormats = 128;

    explicit TEditorParagraphs(TEditorInfo* AInfo);
    ~TEditorParagraphs();
    TEditorParagraphs(const TEditorParagraphs&) = delete;
    TEditorParagraphs& operator=(const TEditorParagraphs&) = delete;

    TEditorInfo* EditorInfo() const { return FEditorInfo; }
    int32_t Count() const { return int32_t(FList.size()); }
    // Count x 722.
    uint32_t Size() const { return uint32_t(FList.size()) * TParaFormat::kSize; }
    void Clear() { FList.clear(); }
    // Appends the document's default paragraph format.
    void CreateDefaultPara();
    void Add(std::unique_ptr<TParagraphItem> Para);
    // Index below 0 or past the end reads as 0; raises EListError for an
    // empty table.
    TParagraphItem* GetFormatItem(int32_t Index) const;
    TParagraphItem* GetParaOfIndex(int32_t Position);

    // Text positions (a paragraph mark is a CR or the terminator).

    // The format number of the paragraph holding idx, clamped to the table
    // (and the clamped number written back).
    uint8_t GetParaAttr(int32_t idx);
    void SetParaAttr(int32_t idx, uint8_t ParaIndex);
    uint8_t GetParaAlign(int32_t idx) const;
    void SetParaAlign(int32_t idx, uint8_t Align);
    uint16_t GetParaWord(int32_t idx) const;
    void SetParaWord(int32_t idx, uint16_t WordAttr);
    // The first position of the paragraph holding idx.
    int32_t StartParaIndex(int32_t idx) const;
    // The position of the paragraph's mark, plus 1.
    int32_t EndOfParaIndex(int32_t idx) const;
    // The format numbers of the paragraphs before and after the one holding
    // idx; -1 when there is none or it is beyond the table.
    int32_t GetPrevParaIndex(int32_t idx) const;
    int32_t GetNextParaIndex(int32_t idx) const;
    // Fills the document's current-line record for the line starting at idx
    // (regions, alignment, border sharing) and answers the paragraph's item.
    TParagraphItem* GetParaInfo(int32_t idx, bool FirstLine);

    // An existing equal format's number, else StoreFormat.
    int32_t AddParaFormat(const TParaFormat& Para);
    // The number to give the current paragraph (of format ID) that is to take
    // Format: an equal format, a new one when other paragraphs use ID, else
    // ID changed in place.
    uint8_t GetFormat(int32_t ID, const TParaFormat& Format);
    // Shading of item Index; $FFFFFF past the table.
    TColor GetParaColor(int32_t Index) const;
    void SetParaColor(int32_t Index, TColor AColor);
    void EnlargeReduceSize(int32_t AInc);
    void Monochrome();
    void GrayScale();
    void Scale(double Value);
    void ScaleTabs(double Value);
    // Removes format ID, renumbering the paragraphs after it (paragraphs of ID,
    // the last one included, get 0).
    void DeleteFormat(int32_t ID);
    // Merges equal formats and removes formats no paragraph uses (the last
    // paragraph included); the last format always stays.
    void RemoveSames();

    void SaveTo(TByteWriter& Out) const;
    void SaveToStream(TStream& AStream) const;
    // Replaces the items by the records.
    void Assign(const std::vector<TParaFormat>& Records);
    // Replaces the items by ACount records read from the stream; false (the
    // table unchanged) when the stream does not hold them.
    bool Read(TStream& f, uint16_t ACount);

private:
    // The paragraph mark at or after idx (the terminator at the latest).
    int32_t MarkAt(int32_t idx) const;
    uint8_t StoreFormat(const TParaFormat& Format);
    int32_t FirstUnusedFormat() const;
    bool IsFormatUsed(int32_t ID) const;
    bool IsFormatUsedOutside(int32_t ID);
    void ReplaceFormatIndex(int32_t From, int32_t To);

    TEditorInfo* FEditorInfo;
    std::vector<std::unique_ptr<TParagraphItem>> FList;
};

// Both items exist, have the same left extent (to 2 decimals), right indent
// and edges, and are boxed: consecutive paragraphs drawn as one box.
bool SameBorderBox(const TParagraphItem* A, const TParagraphItem* B);
// Some edge's style has a bit among 0xF0.
bool HasBoxBorder(const TBorder& Border);

} // namespace mirelo
