#pragma once

// Equations: a tree that alternates rows and elements. A row (TEquation) is an
// ordered list of elements laid out left to right along one baseline; an
// element (TEquationItem, one descendant per kind of notation) may own child
// rows (numerator and denominator, the raised row of a superscript), which hold
// elements again. The top of every equation is a row.
//
// Positions and sizes are canvas units of the TDibCanvas the equation is laid
// out on; font sizes are points. Layout and drawing must see the same canvas
// font, scale and bitmap-font setting.
//
// Calling protocol: fill the row from a stored form (equation_forms.h), select
// the equation's font on the canvas, ApplyFontSize with its size, UpdateSpacing
// with the canvas's SpaceWidth, Invalidate, then read the sizes. To draw, place
// BasePoint, Invalidate again, then Draw.

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TFont;
struct TFontID;
class TDibCanvas;
class TEquation;
class TEquationItem;
class TStream;
class TEqStreamIn;
class TEqBufferIn;
class TEqTextIn;
class TEqTextOut;

// Row layouts made since the thread started (a row served from its kept
// layout, moved or not, does not count): tests read it to check that layout
// work grows with the size of an equation.
uint64_t EqRowLayoutCount();

// Raised by text runs without text: the element and its box.
using TEQDrawRegionEvent = std::function<void(TEquationItem* Sender, const TRectF& Rt)>;

// Element type codes of the stored forms. Codes marked legacy are read as the
// class of their current code and written back under it.
enum TEqCode : int32_t {
    eqSimpleExpression = 1,
    eqFraction = 2,
    eqSquareRoot = 3,
    eqIntegral = 4,
    eqSimpleSuperscript = 8,
    eqSimpleSubscript = 9,
    eqSymbolChar = 10,
    eqFence = 11,
    eqAbsolute = 12,
    eqSimpleVectorLegacy = 13,
    eqFractionEx = 17,
    eqTripleExpression = 18,
    eqSimpleAngle = 19,
    eqSimpleArcLegacy = 20,
    eqSimpleValue = 21,
    eqArrow = 24,
    eqSpecialArrow = 25,
    eqRightIntegral = 27,
    eqMultiIntegral = 32,
    eqMinMax = 35,
    eqHorzBracket = 36,
    eqSign = 37,
    eqSimpleValueEx = 38,
    eqSimpleVectorEx = 39,
    eqSymbolCharLegacy = 42,
    eqSimpleAngleEx = 43,
    eqSimpleRect = 44,
    eqArrowEx = 45,
    eqSimpleArcEx = 47,
};

// Version values of stored elements.
constexpr uint32_t kEqVersionCurrent = 0x20000;
constexpr uint32_t kEqVersionOld = 0x10000;
// The buffer form's marker of current data after the colours.
constexpr uint32_t kEqBufferMarker = 0x22710;

class TEquationItem {
public:
    using TRowList = std::vector<std::unique_ptr<TEquation>>;

    // Colours 0, version 0, font size 12, spacing 8; each family's constructor
    // then runs its Reset.
    TEquationItem();
    virtual ~TEquationItem();
    TEquationItem(const TEquationItem&) = delete;
    TEquationItem& operator=(const TEquationItem&) = delete;

    // Virtual operations every family may override.

    // Type code 0, no parent, no rows, base point (0,0), box zero, no gap in front.
    virtual void Reset();
    virtual QString ExpressionText() const { return {}; }
    virtual void AssignExpression(const QString&) { }
    // Stores the point when it differs and moves every child row to it.
    virtual void PlaceBasePoint(TPointF Value);
    // Families that place their rows about the base point do it here.
    virtual void ArrangeRows(TDibCanvas*) { }
    // Stores the size when it differs and passes it to every child row.
    virtual void ApplyFontSize(float Value);
    // Measures the element, lays out its rows and sets FRect (nothing without a canvas).
    virtual void CalcRect(TDibCanvas* ACanvas) = 0;
    virtual void DrawContent(TDibCanvas* ACanvas) = 0;

    // Buffer sizes in bytes.
    int64_t GetHeaderSize() const { return 12; }
    int64_t GetRowsSize() const;
    virtual int64_t GetObjectSize() const;

    // Stored forms (equation_forms.cpp). A reader resets the element, reads the
    // header and, with a row list, the row section; a family reads its own
    // fields after calling the base. Readers stop at the first damage, which
    // the reader object records; writers write the element's own code's data.
    virtual void Read(TEqStreamIn& In);
    virtual void Write(TStream& Stream) const;
    virtual void LoadObj(TEqBufferIn& In);
    // Also sets FVersion to the current format.
    virtual void SaveObj(TByteWriter& Out);
    virtual void ExportObj(TEqTextOut& Out) const;
    virtual void ImportObj(TEqTextIn& In);

    // Layout: sets the canvas font size, lays out the rows, then CalcRect.
    void Invalidate(TDibCanvas* ACanvas);
    // Moves the result of the last layout by (dx, dy) without laying out
    // again: base point, box, the rows the layout placed, and the positions
    // the family keeps (TranslateOwn).
    void TranslateLayout(float dx, float dy);
    // Text colour and font size on the canvas, then DrawContent.
    void Draw(TDibCanvas* ACanvas);

    // Rows.
    int32_t Count() const { return FEQList ? int32_t(FEQList->size()) : 0; }
    bool HasRows() const { return FEQList != nullptr; }
    TEquation* GetItem(int32_t index) const;
    TEquation* Items(int32_t index) const { return GetItem(index); }
    // Takes the row when the element has a row list (otherwise the row is freed).
    void AddItem(std::unique_ptr<TEquation> aEquation);
    void InsertItem(int32_t index, std::unique_ptr<TEquation> aEquation);
    void Delete(int32_t index);
    int32_t IndexOf(const TEquation* aEquation) const;

    int32_t ItemStyle() const { return FEQStyle; }
    TEquation* ParentObj() const { return FParentObj; }
    void SetParentObj(TEquation* Value);
    float Width() const;
    float Height() const;
    float AboveHeight() const;
    float BelowHeight() const;
    const TRectF& Rect() const { return FRect; }
    QString Expression() const { return ExpressionText(); }
    void SetExpression(const QString& Value) { AssignExpression(Value); }
    TPointF BasePoint() const { return FBasePoint; }
    void SetBasePoint(TPointF Value) { PlaceBasePoint(Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);
    float FontSize() const { return FFontSize; }
    void SetFontSize(float Value) { ApplyFontSize(Value); }
    float Spacing() const { return FSpace; }
    uint32_t Version() const { return FVersion; }
    int32_t SpacingFirst() const { return FSpacingFirst; }

    void UpdateSpacing(float Value);
    void SetDrawRegionEvent(const TEQDrawRegionEvent& AEvent);

    // Font size in points as pixels at 96 per inch, per 12 points.
    float DefaultCharSpace() const { return FFontSize / 12 * 96 / 72; }
    // Stroke width: FFontSize / 20, at least 1.
    float DefaultLineWidth() const;

    bool PtInRegion(TPointF Pt) const;
    // The plain text run under the point, or null.
    TEquationItem* PtInExpression(TPointF Pt);

protected:
    // A new empty row list with count empty rows whose parent is the element,
    // each at base point at.
    void MakeRows(int32_t count, TPointF at = {});
    // What the reading constructors do not take over from Create.
    void ClearCreateDefaults();
    // The row sections of the three read forms: nothing without a row list;
    // otherwise the stored count n (refused above what the data can hold),
    // new empty rows appended until there are n, then rows 0 to n-1 read.
    void ReadRows(TEqStreamIn& In);
    void LoadRows(TEqBufferIn& In);
    void ImportRows(TEqTextIn& In);
    // The shared part of the three: n stored rows (nothing after a failure, or
    // for a count of 0 or below or above what the data holds), each read with
    // readRow.
    template<typename TIn>
    void ReadRowList(TIn& In, int32_t n, void (TEquation::*readRow)(TIn&));
    // A new empty row at (0,0) whose parent is the element (with a row list only).
    void AppendEmptyRow();

    // Kept layouts. A row keeps the result of its last layout until something
    // it depends on changes; every operation that changes what an element
    // lays out to (its content, fields, font size, spacing, colours, a move
    // from outside a layout) calls Changed, which reaches every row above.
    void Changed();
    // For PlaceBasePoint: a move made outside a layout is a change for the
    // rows above; moves made by a layout are its own work.
    void NoteMoved();
    // The positions a family keeps from its last layout besides its box and
    // its rows, moved with it.
    virtual void TranslateOwn(float, float) { }
    // A family whose layout rounds positions to whole units cannot be moved
    // by a fraction of a unit: the rows holding it are laid out again instead.
    virtual bool SnapsToPixels() const { return false; }
    // Whether CalcRect (given a canvas) lays child row index out before it
    // reads anything of it: Invalidate then leaves that row to CalcRect, as a
    // layout of it where it stands would be replaced anyway (and, at another
    // font size, could not be kept: rows nested in such families would be
    // laid out twice per level).
    virtual bool RelaysRow(int32_t) const { return false; }

    float FSpace = 8;
    int32_t FEQStyle = 0;
    TEquation* FParentObj = nullptr;
    std::unique_ptr<TRowList> FEQList;
    float FFontSize = 12;
    TColor FColor = 0;
    TColor FTextColor = 0;
    TRectF FRect;
    TPointF FBasePoint;
    int32_t FSpacingFirst = 0;
    uint32_t FVersion = 0;
    TEQDrawRegionEvent FOnDrawRegion;

private:
    friend class TEquation;
    // Whether the last layout can be moved as a whole (see SnapsToPixels).
    bool LayoutTranslatable() const;
    // Whether row took part in the last layout: placed by it (or by the row
    // above just before it).
    bool PlacedRow(const TEquation& row) const;

    // The row that holds the element (kept by the containers, whatever
    // ParentObj says).
    TEquation* FOwnerRow = nullptr;
    // Placement tick at the start of the last layout.
    uint64_t FLayoutBegin = 0;
};

class TEquation {
public:
    TEquation();
    virtual ~TEquation();
    TEquation(const TEquation&) = delete;
    TEquation& operator=(const TEquation&) = delete;

    // No parent, colours 0, a new empty element list, base point and boxes zero.
    virtual void Reset();
    // Buffer size of the row without the font.
    virtual int64_t GetObjectSize() const;
    // GetObjectSize + the 136-byte font record.
    int64_t DataSize() const { return GetObjectSize() + 136; }

    void Clear();
    // Gives the item a provisional base point after the last element and appends it.
    void Add(std::unique_ptr<TEquationItem> item);
    void Insert(int32_t index, std::unique_ptr<TEquationItem> item);
    void Delete(int32_t index);
    int32_t IndexOf(const TEquationItem* item) const;
    TEquationItem* GetItem(int32_t index) const;
    TEquationItem* operator[](int32_t index) const { return GetItem(index); }
    int32_t Count() const { return int32_t(FList.size()); }

    TEquationItem* ParentObj() const { return FParentObj; }
    void SetParentObj(TEquationItem* Value);
    void UpdateParents();

    TPointF BasePoint() const { return FBasePoint; }
    // Stored only; the elements move at the next Invalidate.
    void PlaceBasePoint(TPointF Value);
    void SetBasePoint(TPointF Value) { PlaceBasePoint(Value); }
    float Baseline() const { return FBaseline; }
    float Width() const;
    float Height() const;
    float AboveHeight() const;
    float BelowHeight() const;
    const TRectF& Region() const { return FRegion; }
    // The assigned bounds when not degenerate, else the region.
    TRectF BoundsRect() const;
    void SetBoundsRect(const TRectF& Value) { FBoundsRect = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);
    float FontSize() const { return FFontSize; }
    // Stores the size and passes it to every element, changed or not.
    void ApplyFontSize(float Value);
    void SetFontSize(float Value) { ApplyFontSize(Value); }
    void UpdateSpacing(float Value);
    void SetDrawRegionEvent(const TEQDrawRegionEvent& AEvent);

    void Invalidate(TDibCanvas* ACanvas);
    void Draw(TDibCanvas* ACanvas);

    TEquationItem* PtInExpression(TPointF Pt);

    // Stored forms (equation_forms.cpp): see equation_forms.h for the framing.
    // Readers replace the elements; on damaged data they stop, keep the
    // elements completed before, log one line and answer false.
    void Write(TStream& Stream) const;
    bool Read(TStream& Stream);
    // The buffer form of the row without the font.
    void SaveObj(TByteWriter& Out);
    bool LoadObj(TByteReader& Buf);
    // A block of exactly DataSize bytes: the font record of AFont (an empty
    // record for null), then the row; the spare bytes at the end are zero.
    QByteArray SaveToBuffer(const TFont* AFont);
    // The same into the caller's block of Size bytes, zero-filled first; false
    // when the block is smaller than the data.
    bool SaveToBuffer(uint8_t* Buf, size_t Size, const TFont* AFont);
    // Reads the font record, then the row, from a block of Size bytes (the
    // DataSize its owner recorded); applies the font record to AFont when not null.
    bool LoadFromBuffer(const uint8_t* Buf, size_t Size, TFont* AFont);
    // The text form at the 0-based position index, which both advance.
    void ExportTo(QString& St, int32_t& index) const;
    bool ImportFrom(const QString& St, int32_t& index);
    // The file form. Saving replaces the file atomically; both answer false on
    // any failure. A refused file leaves row and font untouched; damage in the
    // row keeps what was read before it and leaves the font untouched.
    bool SaveToFile(const QString& AFilename, const TFont* AFont);
    bool LoadFromFile(const QString& Filename, TFont* AFont);
    // The same checks and reading for the bytes of a whole file (Filename only
    // names it in log lines).
    bool LoadFromFileData(const QByteArray& Data, const QString& Filename, TFont* AFont);

    static void FontToFontID(const TFont& AFont, TFontID& AFontID);
    static void SetFontIDToFont(const TFontID& AFontID, TFont& AFont);

    // Used by the readers: the row section and element list of a form.
    void ReadRow(TEqStreamIn& In);
    void LoadRow(TEqBufferIn& In);
    void ImportRow(TEqTextIn& In);
    void ExportRow(TEqTextOut& Out) const;
    // Appends an element read from data (no base point is given).
    void AppendRead(std::unique_ptr<TEquationItem> item);

private:
    friend class TEquationItem;

    // What a row's layout depends on besides its content and base point: the
    // canvas and its font as the layout finds them.
    struct TLayoutKey {
        const TDibCanvas* Canvas = nullptr;
        float Scale = 0;
        float FontSize = 0;
        QString Family;
        uint32_t Style = 0;
        bool UseDibFont = false;
        const void* DibFont = nullptr;
        int32_t ScriptMode = 0;
        int32_t Baseline = 0;
        bool operator==(const TLayoutKey&) const = default;
    };
    static TLayoutKey KeyOf(TDibCanvas* ACanvas);
    // The row and every row above it no longer hold their layouts.
    void MarkChanged();
    // Moves the last layout (base point included) by (dx, dy).
    void Translate(float dx, float dy);
    // The layout itself, made when the kept one cannot serve.
    void LayOut(TDibCanvas* ACanvas);

    TEquationItem* FOwnerItem = nullptr;
    // Change and layout stamps of one process-wide sequence: the kept layout
    // holds while the last change came before it.
    uint64_t FChangeStamp = 1;
    uint64_t FLayoutStamp = 0;
    // Placement tick of the last PlaceBasePoint.
    uint64_t FPlacedTick = 0;
    TLayoutKey FKey;
    TPointF FLaidAt;
    bool FTranslatable = false;
    // The canvas font size the layout left, given back when it is kept.
    float FEndFontSize = 0;

    TEquationItem* FParentObj = nullptr;
    std::vector<std::unique_ptr<TEquationItem>> FList;
    TRectF FRegion;
    TRectF FBoundsRect;
    TPointF FBasePoint;
    float FBaseline = 0;
    TColor FColor = 0;
    TColor FTextColor = 0;
    float FFontSize = 12;
};

// Point in box: Left <= x < Right and Top <= y < Bottom.
inline bool EqPtInRect(const TRectF& r, TPointF p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

} // namespace mirelo
