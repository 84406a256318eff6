#pragma once

// TDocumentView: the read-only viewer of a stored formatted document, a
// control of the window's tree (a TAbstractFormatEditor). It owns one editor
// engine (the document with its tables, fe_main.h), lays the text out at its
// width, draws the laid-out lines into cached bitmaps and shows them in one of
// three modes:
//
//   scrolling   (the default) the text at the control's width, scrolled
//               vertically by an origin and drawn through bands one control
//               height tall, each drawn the first time it shows;
//   page        (ViewByPage) cut into pages of Columns columns, one page at a
//               time; turning past either end asks the host (OnQueryNextPage);
//   fixed       (SetFixColumnWidth of 200 or more) columns of that width side
//               by side, scrolled horizontally, each with its own bitmap.
//
// It maps points to text positions, keeps a selection, a highlight and marked
// ranges as translucent overlays, turns pointer, wheel and key input into
// scrolling (with kinetic swipes and a bounce at the ends), page turns,
// selection, taps, link and object clicks, and offers the text and format
// operations hosts build documents with.
//
// Hosts usually keep the control hidden: they paint it into their own bitmap
// through PaintNormal, PaintScroll or PaintColumns (then PaintSelection and
// PaintHighlighting) whenever OnDocRepaint fires, and pass the pointer in
// through the External* entry points. Shown in a window, the control paints
// itself and takes the framework's input directly.
//
// Units: the view's coordinates are the control's; document geometry is
// document pixels, drawn at the engine's scale (eiScale, pixels per document
// pixel; hosts set 1). The origin (Viewport) is (minus the horizontal offset
// of fixed-column mode, the vertical offset).
//
// Memory: bitmaps have at most 16384 pixels a side, and the band and column
// bitmaps kept at once hold at most kCacheBytes together (the ones on view
// always stay; the farthest others are dropped and drawn again when needed).
// Band bitmaps and column bitmaps carry no selection and no highlight: the
// overlays show them.
//
// Timers (the platform's UI timers, driven by hand in tests): kinetic
// scrolling and the bounce (2 ms), the tap delay (100 ms), the double-click
// guard (500 ms). User-interface thread only.

#include "document/fe_main.h"
#include "platform/messages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace mirelo {

class TBitmap;
class TCanvas;
class TDEXImage;
class TDocumentMarks;
class TDocumentSelection;
class TDocumentView;
class TKRVResourceFile;
class TLineItem;
class TLinkItem;
class TObjectItem;
class TSelectionControl;
class TSmallScrollBar;
class TStream;
class TTimer;
struct TCommentInfo;

// An embedded object was clicked: the object and its record.
using TEditorObjectClick = std::function<void(TObject* Sender, TObjectItem* AData, const TObjectInfo* Attr)>;
// An object names its data (AText its ID text, AStyle its style); the handler
// answers the bytes, or nothing.
using TEditorQueryObjectData
    = std::function<std::optional<QByteArray>(TObject* Sender, const QString& AText, uint16_t AStyle)>;
using TEditorHyperLinkEvent = std::function<void(TObject* Sender, const THyperTextInfo& Info)>;
using TEditorCommentEvent = std::function<void(TObject* Sender, int32_t X, int32_t Y, const TCommentInfo& Info)>;
using TEditorSelectEvent = std::function<void(TObject* Sender, int32_t X, int32_t Y)>;
// delta -1: before the first page; +1: past the last (the wheel in page mode: its sign).
using TDocumentQueryNextPage = std::function<void(TObject* Sender, int32_t delta)>;
using TDocumentUpdateScrollbar = std::function<void(TObject* Sender, int32_t aMax, int32_t aPos, bool aVisible)>;
using TTapEvent = std::function<void(TObject* Sender, const TPointF& Point)>;
// AStyle 0: a horizontal swipe over a vertically scrolling view; 1: a vertical
// swipe over fixed columns. AVelocity: along the view's scrolling axis, units
// per second.
using TSwipeGestureEvent = std::function<void(TObject* Sender, int32_t AStyle, float AVelocity)>;

// A message the viewer has for the learner, shown as an error with an OK
// button: "Not enough memory to do this operation!" when a document file is
// too large to be read. The viewer sends it on the default message manager
// (platform/messages.h); the window that shows messages (the shell's message
// box) subscribes to it there.
class TDocumentErrorMessage final : public TMessageBase {
public:
    explicit TDocumentErrorMessage(QString AText)
        : Text(std::move(AText))
    {
    }
    QString Text;
};

// Where the selection handles take their picture (two frames: the start and
// the end handle). The exercise layer's shared pictures hold the program's;
// without a source the handles draw a plain knob of their own.
void SetDocumentSelectorSource(std::function<TDEXImage*()> Source);

// One band of the scrolling view: the drawing of the document from FY - 1 to
// FY + height + 1 (one pixel above and below), made the first time it shows.
class TDocContentCachedItem {
public:
    TDocContentCachedItem(TDocumentView* AParent, int32_t AY);
    ~TDocContentCachedItem();

    // Draws the band into Rt (the band's place, one band high) with the
    // opacity, making its bitmap first. True when the bitmap had to be made.
    // A band that is being made draws nothing.
    bool Draw(TCanvas& ACanvas, const TRectF& Rt, float AOpacity);
    void BuildContent();
    void Clear();

    TBitmap* Bitmap() const { return FBitmap.get(); }
    int32_t Y() const { return FY; }
    const TRectF& Region() const { return FRegion; }
    bool Building() const { return FBuilding; }

private:
    TDocumentView* FParent;
    std::unique_ptr<TBitmap> FBitmap;
    TRectF FRegion;
    int32_t FY = 0;
    bool FBuilding = false;
};

class TDocumentView : public TAbstractFormatEditor {
public:
    // Bands exist only for control heights in kMinBandHeight..kMaxBandHeight.
    static constexpr int32_t kMinBandHeight = 16;
    static constexpr int32_t kMaxBandHeight = 3000;
    // The height RenderToBitmap cuts at, in pixels.
    static constexpr int32_t kMaxRenderHeight = 2048;
    // The band and column bitmaps kept at once, in bytes (those on view aside).
    static constexpr int64_t kCacheBytes = int64_t(128) * 1024 * 1024;
    // Fixed-column mode needs a column of at least this width.
    static constexpr int32_t kMinFixColumnWidth = 200;
    static constexpr uint32_t kSwipeInterval = 2; // ms
    static constexpr uint32_t kTapDelay = 100; // ms
    static constexpr uint32_t kDblClickGuard = 500; // ms
    // A drag scrolls once it moved more than this along the scrolling axis.
    static constexpr int32_t kPanThreshold = 9;
    // The overscroll shift: a fifth of the excess, at most this many pixels.
    static constexpr int32_t kMaxBounce = 80;
    // Scrolling steps of the wheel and the arrow keys.
    static constexpr int32_t kWheelStep = 16;
    static constexpr int32_t kFixedKeyStep = 8;
    // A selection handle dragged this close to an edge scrolls the view by as much.
    static constexpr int32_t kSelectorEdge = 44;

    // Built as the Part of construction says: 300 x 450, one column, scrolling.
    explicit TDocumentView(TComponent* AOwner = nullptr);
    ~TDocumentView() override;

    TEditorProcessor& Engine() const { return *FInfo; }

    // --- loading (doc_view.cpp) ---------------------------------------------------

    // Loads a stored document of size bytes (the whole stored form). A block
    // the document refuses changes nothing (one log line).
    void SetData(const uint8_t* Buf, size_t Size) override;
    void SetData(const QByteArray& Block) { LoadBlock(Block); }
    // SetData answering whether the block was loaded (false: nothing changed).
    bool LoadBlock(const uint8_t* Buf, size_t Size);
    bool LoadBlock(const QByteArray& Block)
    {
        return LoadBlock(reinterpret_cast<const uint8_t*>(Block.constData()), size_t(Block.size()));
    }
    // A stored document file (at most 256 MiB); false, and the current
    // document kept, for a file of 23 bytes or fewer, a header that fails the
    // version check, a file that cannot be read whole or a block the document
    // refuses. A file past the cap, or one whose memory cannot be had, also
    // sends "Not enough memory to do this operation!" (TDocumentErrorMessage).
    bool LoadDocument(const QString& FileName);
    // The font and paragraph tables of a template; the buffer's result (1 loaded).
    int32_t LoadTemplate(const QString& FileName);
    int32_t LoadTemplateFromResource(TKRVResourceFile* ResFile, int32_t ID);
    int32_t LoadTemplateFromBuffer(const uint8_t* ABuf, int32_t ASize);
    // The bytes written (0 when the stream fails).
    uint32_t SaveDataToStream(TStream& AStream) override;
    QString FormatText() const;
    void SetFormatText(const QString& Value);

    // --- layout and drawing (doc_view.cpp) ------------------------------------------

    void Refresh() override;
    void RefreshContent() override;
    void Recolors();
    void RecreateFonts();
    // The engine's drawing scale, then Refresh.
    void SetScaleFactor(float Value);
    // Every paragraph format scaled (spacing, indents, stops), then Refresh.
    void ScaleParagraphs(float Value);
    void SetDefaultFontFormat(const TCharFormat* fc) override;
    void StopRepaginatePages() override;
    // The whole document drawn into a new bitmap of the bounds' width at the
    // engine's scale, cut at kMaxRenderHeight pixels.
    std::unique_ptr<TBitmap> RenderToBitmap();
    // The larger of the lines' height and the objects' extent.
    int32_t DocumentHeight() const;

    // Paint entry points for hosts: each draws at the canvas's current matrix
    // with the control's absolute opacity, in control coordinates.
    void PaintNormal(TCanvas& ACanvas); // scrolling mode: the bands on view
    void PaintScroll(TCanvas& ACanvas); // page mode: the current page
    void PaintColumns(TCanvas& ACanvas); // fixed-column mode: the columns on view
    void PaintSelection(TCanvas& ACanvas);
    void PaintHighlighting(TCanvas& ACanvas);
    void PaintMarks(TCanvas& ACanvas);

    // --- scrolling (doc_view.cpp) ---------------------------------------------------

    // A vertical position, kept within 0..MaxScroll (0 in page mode or when
    // the document fits).
    void SetOriginY(int32_t Value);
    void UpdateScrollRange() override;
    void ScrollToLine(int32_t Index) override;
    void ScrollInView(int32_t AStart, int32_t AEnd) override;
    void SetCaretIndex(int32_t idxAt) override;
    // The top line; writing scrolls to the line of a text index (not in page mode).
    int32_t TopIndex() const;
    void SetTopIndex(int32_t Value) override;
    // The first text index of the top line (fixed columns: the first line of
    // the leftmost column on view); writing turns or scrolls to it.
    int32_t TopPosIndex() const;
    void SetTopPosIndex(int32_t Value);
    void ScrollToIndex(int32_t idx);
    // The scroll maximum of the current mode (horizontal in fixed-column mode).
    int32_t MaxScroll() const { return FMaxVScroll; }
    // The band y lies in; null outside the bands.
    TDocContentCachedItem* BandAt(int32_t y);
    int32_t BandCount() const { return FBandCount; }
    // Band k when its object exists (made when first drawn), else null.
    TDocContentCachedItem* Band(int32_t k) const;
    // Redraws what lies under (x, y): the fixed column, the page, or the band.
    void RedrawAt(int32_t x, int32_t y);

    // --- columns, pages and positions (doc_view_pages.cpp) ---------------------------

    bool ViewByPage() const { return FPageMode; }
    void SetViewByPage(bool Value);
    int32_t PageCount() const;
    // From 1; 0 when none is chosen.
    int32_t PageIndex() const { return FCurrentPage; }
    void SetPageIndex(int32_t Value);
    void BuildPages() override;
    // The page (from 1) holding text index a, 0 when none.
    int32_t PageOfIndex(int32_t a) const;
    int32_t PageOfRange(int32_t a, int32_t b) const;
    // First line of column n (from 1) of the current view; -1 when it is empty.
    int32_t ColumnStartLine(int32_t n);
    int32_t GetColumnStartLine(int32_t n);
    // The top line's y on view (0 in page mode).
    int32_t GetTopLineOffset() const;
    TPoint GetLinePosInView(int32_t idx);
    int32_t LineAtPoint(int32_t col, int32_t y) override;
    TPointF CharOffsetInLine(int32_t Index, int32_t idx) override;
    int32_t CharOffsetAtX(int32_t Index, int32_t x);
    // x in document coordinates (the horizontal offset included), y in the control's.
    int32_t CharIndexAtPoint(int32_t x, int32_t y);
    int32_t TextIndexAtPoint(int32_t x, int32_t y);
    int32_t TextIndexAndLineAt(int32_t x, int32_t y, int32_t& line);
    TObjectItem* ObjectAtPoint(int32_t x, int32_t y) const;
    // Points in control coordinates.
    int32_t CharIndexAt(TPointF Pt);
    QString WordAtPos(TPointF Pt, int32_t* Index = nullptr);
    QString SentenceAtPos(TPointF Pt, TPoint* ARange = nullptr);
    int32_t ParaIDAtPos(TPointF Pt);

    // --- fixed-column mode (doc_view_columns.cpp) --------------------------------------

    // 200 or more: fixed columns of that width; less: back to one column.
    void SetFixColumnWidth(int32_t awidth);
    bool UsingFixColumnWidth() const { return FUseFixColumnWidth; }
    // A horizontal offset within the columns' extent.
    void FixColumnWidthScrollTo(int32_t fx);
    int32_t GetMaxHScroll() const;
    int32_t FixedColumnAt(int32_t x) const;
    int32_t FixedColumnStartLine(int32_t n) const;
    const TDocViewColumnList& ColumnList() const { return FColumnList; }
    void RenderFixedColumn(int32_t Index);

    // --- input (doc_view_input.cpp) ----------------------------------------------------

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override;
    void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;
    // A double click at (X, Y) (the framework's second press of a pair).
    virtual void DblClick(float X, float Y);
    // A long press: selection mode, or OnLongPressed.
    void DoLongPress();

    // Entry points for hosts that keep the control hidden (control coordinates).
    void ExternalMouseDown(float X, float Y);
    void ExternalMouseMove(float X, float Y);
    void ExternalMouseUp(float X, float Y);
    void ExternalMouseWheel(int32_t WheelDelta);
    void ExternalDblClick(float X, float Y);

    void ObjectClicked(TObject* Obj, int32_t x, int32_t y) override;
    std::optional<QByteArray> QueryObjectData(const TObjectInfo& Info) override;
    // The sound object clicked last is reset and redrawn.
    void ResetCurrentObject();
    void CopySelection();

    // --- selection, highlight and marks (doc_view_overlays.cpp) ---------------------------

    void UpdateSelection() override;
    void UpdateHighlighting() override;
    // ALen of 0 or less ends the selection.
    void SetSelect(int32_t AStart, int32_t ALen);
    void Deselect();
    void SetSelText(int32_t AStart, int32_t AEnd) { FInfo->SetSelText(AStart, AEnd); }
    QString GetSelText() const { return FInfo->GetSelText(); }
    int32_t SelStart() const;
    int32_t SelLength() const;
    QString SelText() const { return GetSelText(); }
    uint8_t SelFormatID() const;
    // HighEnd inclusive; equal ends remove the highlight. Turns to its page in page mode.
    void SetHighlight(int32_t HighStart, int32_t HighEnd, bool AScrollInView);
    // The mark bit of the characters AStart..AEnd (paragraph ends, NUL and
    // object marks skipped), then RefreshContent.
    void MarkRange(int32_t AStart, int32_t AEnd);
    void UnMarkRange(int32_t AStart, int32_t AEnd);
    void ClearMarks();
    // Every mark of MarkList as opaque rectangles straight onto the canvas.
    void DrawMarks(TCanvas& ACanvas, const TDocumentMarks& MarkList, TAlphaColor AColor);
    TDocumentMarks& Marks() const { return *FMarks; }
    const TDocumentSelection& Selection() const { return *FSelection; }
    const TDocumentSelection& Highlighting() const { return *FHighlighting; }
    const TDocumentSelection& MarkViewer() const { return *FMarkViewer; }
    TSelectionControl& StartSelector() const { return *FStartSelector; }
    TSelectionControl& EndSelector() const { return *FEndSelector; }

    // --- text and format operations (doc_view_text.cpp) -----------------------------------

    char16_t* GetTextBuffer() override;
    uint8_t* GetFormatBuffer() override;
    uint32_t GetTextLength() override;
    // ALen characters from AStart as they stand (object marks included), within the text.
    QString GetText(int32_t AStart, int32_t ALen) const;
    QString GetWordAt(int32_t APosition) const;
    // Without a word both ends are Idx.
    void WordRangeAtPos(int32_t Idx, int32_t& AStart, int32_t& AEnd) const;
    int32_t Find(int32_t AStart, const QString& FindStr, int32_t FormatID, TEditorFindOptions AOptions,
        bool IsShow) override;
    int32_t FindFormat(int32_t StartFind, uint8_t FormatID, bool IsShow, QString& FindBuf) override;
    bool FindPara(int32_t APos, uint8_t Format) override;
    // Replaces the selection by AText (in Format when given, else the format
    // there); with an empty AText, gives the selection Format, or deletes it
    // without one. Nothing without a selection.
    void ReplaceWith(const QString& AText, const TCharFormat* Format) override;
    // Every occurrence (or run of FFormat when AText is empty) replaced; the count.
    int32_t ReplaceAll(const QString& AText, int32_t FFormat, const QString& ARepText, const TCharFormat* FRepFormat,
        TEditorFindOptions FOptions) override;
    // At the caret, in the format before it; laid out and refreshed. False
    // (nothing changed) when the text refuses it.
    bool InsertText(const QString& st);
    bool InsertFormatText(const QString& st, uint8_t FormatID);
    // At the caret with format byte 0, without layout.
    bool InsertPureText(const QString& st) override;
    // At the end of the text, without layout.
    bool AppendText(const QString& st, int32_t FormatID);
    bool AppendFormatText(const QString& st, uint8_t FormatID) override;
    bool AppendParaBreakFormat(uint8_t Alignment, uint8_t ID) override;
    bool AppendImageFromBitmap(const TBitmap& bm) override;
    int32_t AddFontFormat(const TCharFormat* AFormat) override;
    int32_t AddParaFormat(const TParaFormat* Para) override;
    void CompactFormats() override;
    // Removes AStart..AEnd - 1; laid out and refreshed.
    void Delete(int32_t AStart, int32_t AEnd);
    void Clear() override;
    void DeleteParagraphs(uint8_t FormatID);
    void DeleteDoubleSpaceParagraphs();
    void AddHyperLink(int32_t AStart, int32_t AEnd, const QString& AText, int32_t AData);
    void InsertComment(int32_t AStart, int32_t AEnd, int16_t AData, const QString& AText);
    void RemoveComment(int32_t AStart, int32_t AEnd);
    // The first text index of the object whose ID text is AText; -1 when none.
    int32_t SearchObjectOfText(const QString& AText) const;
    // A copy of doc's object objID; its new ID, 0 when none.
    uint8_t AddObjectFrom(const TDocumentView& doc, uint8_t objID);
    TObjectItem* GetObjectOfID(uint8_t AID) const;
    void ScaleTabs(float AScale);
    void SetDarkMode(bool Value);
    int32_t FontIDOfName(const QString& AName) const;

    // Tables: an index outside them gives null, 0 or (fonts) the default format.
    int32_t FontCount() const;
    TFontItem* GetFontItem(int32_t Index) const;
    TColor GetFontColor(int32_t Index) const;
    void SetFontColor(int32_t Index, TColor Value);
    TCharFormat GetFontFormat(int32_t Index) const;
    void SetFontFormat(int32_t Index, const TCharFormat& fp);
    int32_t ParagraphCount() const;
    TParagraphItem* GetParaFormat(int32_t Index) const;
    TColor GetParaColor(int32_t Index) const;
    void SetParaColor(int32_t Index, TColor Value);
    int32_t ObjectCount() const;
    TObjectItem* GetObjectHandle(int32_t Index) const;
    const TObjectInfo* GetObjectInfo(int32_t Index) const;
    uint8_t GetFormatID(int32_t Index) const;
    uint8_t GetParaFormatID(int32_t Index) const;

    // --- properties (doc_view.cpp) ------------------------------------------------------

    TEditorDocumentType DocumentType() const { return FDocumentType; }
    void SetDocumentType(TEditorDocumentType Value);
    TEditorOptions Options() const { return FOptions; }
    void SetOptions(TEditorOptions Value);
    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value);
    bool LineBetween() const { return FLineBetween; }
    void SetLineBetween(bool Value);
    TAlphaColor LineBetweenColor() const { return FLineColor; }
    void SetLineBetweenColor(TAlphaColor Value);
    int32_t LineBetweenWidth() const { return FLineBetweenWidth; }
    void SetLineBetweenWidth(int32_t Value);
    uint16_t Spacing() const { return FSpacing; }
    void SetSpacing(uint16_t Value);
    TEditorHighlightType HighlightStyle() const { return FHighlightStyle; }
    void SetHighlightStyle(TEditorHighlightType Value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TEditorMarkType MarkType() const { return FMarkType; }
    void SetMarkType(TEditorMarkType Value);
    TColor MarkColor() const { return FMarkColor; }
    void SetMarkColor(TColor Value);
    bool UseDibFont() const { return FUseDibFont; }
    void SetUseDibFont(bool Value);
    TColor ScrollbarColor() const { return FScrollColor; }
    void SetScrollbarColor(TColor Value) { FScrollColor = Value; }
    int32_t ScrollbarSize() const { return FScrollbarSize; }
    // 6..25 once the scroll bar exists.
    void SetScrollbarSize(int32_t Value);
    TAlphaColor SelectionColor() const { return FSelectColor; }
    void SetSelectionColor(TAlphaColor Value) { FSelectColor = Value; }
    bool EnableSelecting() const { return FEnableSelecting; }
    void SetEnableSelecting(bool Value) { FEnableSelecting = Value; }
    bool AutoShowSelectors() const { return FAutoShowSelectors; }
    void SetAutoShowSelectors(bool Value) { FAutoShowSelectors = Value; }
    bool EnableMouseFocus() const { return FEnableMouseFocus; }
    void SetEnableMouseFocus(bool Value) { FEnableMouseFocus = Value; }
    // Writing true after false calls Refresh; an unchanged value does nothing.
    bool EnableUpdate() const { return FEnabledUpdate; }
    void SetEnableUpdate(bool Value);
    float ObjectOpacity() const;
    void SetObjectOpacity(float Value);
    // The engine's handler too.
    void SetOnGetDescent(TEditorGetFontGlyphDescent Value);

    // --- state -------------------------------------------------------------------------

    // (minus the horizontal offset, the vertical offset).
    TPoint Viewport() const { return FViewPortOrg; }
    TPointF LastPressedPos() const { return FOldMousePos; }
    // The page drawing of page mode; null until drawn.
    TBitmap* PageImage() const { return FBkBitmap.get(); }
    int32_t ColumnWidth() const { return FColumnWidth; }
    TSmallScrollBar& Scrollbar() const { return *FVScrollbar; }
    TPoint BouncingPos() const { return FBouncingPos; }
    bool Bouncing() const { return FBouncing; }
    bool Swiping() const { return FSwiping; }
    double SwipeDistance() const { return FSwipeDistance; }
    bool Panning() const { return FPanning; }
    bool DoingSelecting() const { return FDoingSelecting; }
    bool LeftDown() const { return IsLeftDown; }
    TLinkItem* CurrentHotspot() const { return FCurrentHotspot; }
    uint8_t CurrentObject() const { return FCurrentObject; }
    const TTimer& SwipeTimer() const { return *FSwipeTimer; }
    const TTimer& TapTimer() const { return *FTapTimer; }
    const TTimer& DblClickTimer() const { return *FDblClickTimer; }

    // --- events ------------------------------------------------------------------------

    TNotifyEvent OnTextClick;
    TEditorHyperLinkEvent OnHyperLink;
    TEditorCommentEvent OnCommentClick;
    TNotifyEvent OnHideComment;
    TEditorObjectClick OnObjClick;
    TEditorQueryObjectData OnQueryObjData;
    TNotifyEvent OnPageChanged;
    TNotifyEvent OnPageCountChanged;
    TDocumentQueryNextPage OnQueryNextPage;
    TNotifyEvent OnLongPressed;
    TEditorSelectEvent OnDocSelect;
    TNotifyEvent OnDocRepaint;
    TDocumentUpdateScrollbar OnUpdateScrollbar;
    TTapEvent OnDocTap;
    TSwipeGestureEvent OnSwipe;
    TNotifyEvent OnRecolor;

protected:
    void DoPaint(TCanvas& canvas) override;
    void Resize() override;
    // Hiding the viewer or a parent of it frees its cached bitmaps.
    void VisibleChanged() override;
    void AncestorVisibleChanged(bool visible) override;

private:
    friend class TDocContentCachedItem;

    // doc_view.cpp
    void UpdateBounds();
    void CalcColumnWidth();
    int32_t GetMaxScroll() const;
    void SyncScrollbar(int32_t aMax, int32_t aPos, bool aVisible);
    void ScrollbarChanged();
    void PlaceScrollbar();
    bool ScrollbarVisible() const;
    void BuildBands();
    void FreeBands();
    // Draws the document from document y AbsY (its top at the canvas's top)
    // down to AHeight document pixels below it.
    void DrawContentFrom(TCanvas& ACanvas, int32_t AbsY, int32_t AHeight);
    void ResizeContent();
    // Frees every band, column and page bitmap (the lists stay).
    void ClearCaches();
    // Empties the band list, clears the column list, frees the page bitmap.
    void FreeCaches();
    // Keeps the cached band and column bitmaps within kCacheBytes before one
    // of Bytes more is made, dropping the farthest from Keep (a band or
    // column index) outside KeepFirst..KeepLast.
    void TrimCaches(int64_t Bytes, int32_t Keep, int32_t KeepFirst, int32_t KeepLast);
    int64_t CachedBytes() const;
    // A cached bitmap from its pixel row SrcTop on into Dst, a bitmap pixel
    // per 1 / eiScale units (never squeezed): as much of Dst as it covers.
    void DrawCached(TCanvas& ACanvas, const TBitmap& Bitmap, float SrcTop, TRectF Dst, float AOpacity) const;
    // The control's height and width rounded.
    int32_t ViewHeight() const;
    int32_t ViewWidth() const;
    // Repaint and OnDocRepaint.
    void Changed();
    // Lays the document out again when EnableUpdate is on.
    void Layout();

    // doc_view_pages.cpp
    // Whether column i, y high so far and started at document y c, is full
    // before a line of height h at document y AbsY. PageRule: pages and
    // fixed columns (a line must fit); otherwise the last column of a view
    // takes lines until it has run past the bottom. Never for an empty column.
    bool ColumnFull(int32_t i, int32_t y, int32_t h, int32_t AbsY, int32_t c, bool PageRule) const;
    void BuildPageCached();
    void DrawColumns(TCanvas& ACanvas);
    void SetCanvasOffset(TCanvas& ACanvas, float x, float y) const;
    void DrawLineBetween(TCanvas& ACanvas, float x) const;
    void PageModeHighlight(int32_t HighStart, int32_t HighEnd);
    // The column pitch's column of a document x (0 when there is no pitch).
    int32_t ColumnOfX(int32_t x) const;
    int32_t LineHeightOf(int32_t i) const;

    // doc_view_columns.cpp
    void CalcFixedColumnBounds();
    void RebuildFixedColumns();
    void BuildFixedColumns();
    void DrawFixedColumn(TCanvas& ACanvas, int32_t Index);
    // The fixed columns from first to last that lie on view.
    bool FixedColumnsOnView(int32_t& first, int32_t& last) const;
    void FixedColumnKey(uint16_t Key);

    // doc_view_input.cpp
    void HandlePress(TMouseButton Button, int32_t x, int32_t y);
    int32_t HitTestAt(int32_t x, int32_t y, int32_t& Idx);
    bool ClickLinkAt(int32_t x, int32_t y);
    void SelectWordAt(int32_t x, int32_t y);
    void ExtendSelectionTo(int32_t x, int32_t y);
    void UpdateCursorAt(int32_t x, int32_t y);
    TCursor GetCursorFor(bool AHand) const;
    void SetHotspot(TLinkItem* link);
    bool ObjectMouseDownAt(int32_t x, int32_t y);
    void ScheduleTap(float X, float Y);
    void TapTimerTick();
    void SwipePage();
    void StartSwiping();
    void StopSwiping();
    void SwipeTimerTick();
    void SetBouncingPos(TPointF P);
    void StartBouncing();
    void StopBouncing();
    void ScrollKey(uint16_t Key);
    // The wheel in each mode; false when left to the parent.
    bool WheelScroll(int32_t WheelDelta);

    // doc_view_overlays.cpp
    void BuildSelectionRects(int32_t AStart, int32_t AEnd, TDocumentSelection& target);
    void BuildPageSelectionRects(int32_t AStart, int32_t AEnd, TDocumentSelection& target);
    // Where a range starting at AStart starts on view: the top line and its
    // first position when it starts above it (lines must exist).
    void RangeStartOnView(int32_t AStart, int32_t& i, int32_t& s) const;
    // The rectangles of AStart..AEnd from line i (s its first position) on,
    // moved down by dy, into target (or filled onto ACanvas).
    void AddRangeRects(int32_t i, int32_t s, int32_t AEnd, float dy, TDocumentSelection* target, TCanvas* ACanvas,
        TAlphaColor AColor);
    void UpdateMarkRects();
    void DrawMarkRange(TCanvas& ACanvas, int32_t AStart, int32_t AEnd, TAlphaColor AColor);
    void FillMarkRect(TCanvas& ACanvas, const TRectF& Rect, TAlphaColor AColor);
    void CreateSelectors();
    void SetSelectorLimits();
    void PlaceSelectors(bool force);
    void StartSelectorTrack();
    void EndSelectorTrack();
    void SelectorTrack(TSelectionControl& Handle, bool AStart);
    void DoSelectEvent(int32_t x, int32_t y);
    void SelectorChanged();

    // doc_view_text.cpp
    // Inserts st at the caret with byte f (-1: the format before the caret).
    bool InsertAtCaret(const QString& st, int32_t f);
    // The tables back to their defaults, unless on a template.
    void ResetFormatTables();
    // Drops the hotspot and the selected object, which an edit may free.
    void ForgetPointers();

    bool FEnabledUpdate = true;
    std::unique_ptr<TDocumentSelection> FSelection;
    std::unique_ptr<TDocumentSelection> FHighlighting;
    std::unique_ptr<TBitmap> FBkBitmap;
    // The bands of the scrolling view: how many, and those made so far.
    int32_t FBandCount = 0;
    int32_t FBandHeight = 0;
    std::map<int32_t, std::unique_ptr<TDocContentCachedItem>> FBmCachedList;
    TEditorDocumentType FDocumentType = dtNormal;
    TEditorOptions FOptions = eoObjectClick;
    std::unique_ptr<TEditorProcessor> FInfo;
    TAlphaColor FSelectColor = 0xFF0050A0u;
    int32_t FDefFontID = 0;
    bool FUseDibFont = false;
    TSmallScrollBar* FVScrollbar = nullptr; // a child
    bool FDisableScrollbarEvent = false;
    int32_t FMaxVScroll = 0;
    TColor FScrollColor = 0x808080;
    int32_t FScrollbarSize = 10;
    int32_t FColumns = 1;
    TAlphaColor FLineColor = 0x50000000u;
    bool FLineBetween = true;
    int32_t FLineBetweenWidth = 1;
    uint16_t FSpacing = 10;
    int32_t FColumnWidth = 0;
    TPoint FViewPortOrg;
    bool FUseFixColumnWidth = false;
    TDocViewColumnList FColumnList;
    bool IsLeftDown = false;
    bool FEnableMouseFocus = true;
    TObjectItem* FSelectedObj = nullptr; // not owned
    TLinkItem* FCurrentHotspot = nullptr; // not owned
    uint8_t FCurrentObject = 0;
    bool FDoingSelecting = false;
    TSelectionControl* FStartSelector = nullptr; // children
    TSelectionControl* FEndSelector = nullptr;
    bool FPanning = false;
    TPointF FOldMousePos;
    double FSwipeDistance = 0;
    int32_t FSwipeDirection = 1;
    bool FSwiping = false;
    std::unique_ptr<TTimer> FSwipeTimer;
    TPointF FBouncingOrg;
    TPoint FBouncingPos;
    float FBouncingDirection = 1.0f;
    bool FBouncing = false;
    std::unique_ptr<TTimer> FTapTimer;
    std::unique_ptr<TTimer> FDblClickTimer;
    TPointF FTapPos;
    bool FWillRaiseTappedEvent = false;
    bool FPageMode = false;
    int32_t FCurrentPage = 1;
    TEditorHighlightType FHighlightStyle = htText;
    TColor FHighlightColor = 255;
    TEditorMarkType FMarkType = mtZigzag;
    TColor FMarkColor = 255;
    bool FEnableSelecting = true;
    bool FAutoShowSelectors = false;
    std::unique_ptr<TDocumentMarks> FMarks;
    std::unique_ptr<TDocumentSelection> FMarkViewer;
    // The press in progress is the second of a double click.
    bool FDoubleClick = false;
    // Alive while the control is: the long press the shared recognizer keeps
    // checks it before touching the control.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

} // namespace mirelo
