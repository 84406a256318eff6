#pragma once

// The editor engine and the control base of document views.
//
// TAbstractFormatEditor is the base of the controls that show a formatted
// document: a control with two events, one flag and the virtual operations
// through which the engine asks its view to scroll, repaint, rebuild pages
// and report clicks (all empty here; the viewer fills them), plus the
// document interface hosts call on any view.
//
// TEditorProcessor is the engine: it is the document (TEditorInfo) with its
// editing state, and adds the default formats, the options, the layout of the
// whole document (CalculateLines, with the steps of fe_layout.h), selection,
// highlight, the mark bits of the text, three searches and the relay of the
// font-creation event to the view.
//
// TDocViewColumn and TDocViewColumnList are the column bitmaps of the
// viewer's fixed-column mode.
//
// Text positions are full-width indices into the document's text; a range a
// host passes in is kept within the text. Everything runs on the user-interface
// thread. A layout of a host that asked for it step by step (JustRepaginating)
// runs one line per tick of a UI timer, which the engine owns and stops when
// it goes away.

#include "document/fe_info.h"
#include "document/fe_types.h"
#include "odf/format_editor.h"
#include "platform/control.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo {

class TBitmap;
class TCanvas;
class TEditorProcessor;
class TFELineCalculator;
class TFontItem;
class TLinkItem;
class TParagraphItem;
class TStream;
class TTimer;

// A character format in string form, for hosts (OnCreateFont).
struct TCharFormatHelper {
    QString ftFaceName;
    int16_t ftHeight = 0;
    bool ftBold = false;
    bool ftItalic = false;
    TColor ftColor = 0;
    int16_t ftShadow = 0;
    TColor ftShadColor = 0;
    int16_t ftScale = 0;
    int16_t ftScript = 0;
    uint16_t ftUnderline = 0;
    TColor ftUnderlineColor = 0;
    uint16_t ftStrikethrough = 0;
    TColor ftStrikeColor = 0;
    int32_t ftIndex = 0;
    int32_t ftEmSize = 0;
    QString ftEmFontname;
};

// The host may change a format (face, size, style, colours) before its font is built.
using TDocumentCreateFontEvent = std::function<void(TObject* Sender, TCharFormatHelper& AFormat)>;

// Options of an engine (a set).
using TEditorOptions = uint16_t;
enum TEditorOption : uint16_t {
    eoNoModify = 1 << 0,
    eoWithHotspot = 1 << 1,
    eoExpert = 1 << 2,
    eoCanLoadSave = 1 << 3,
    eoRespond = 1 << 4,
    eoObjectClick = 1 << 5,
    eoSingleClickWord = 1 << 6,
    eoSimple = 1 << 7,
    eoAutoStrokeQuote = 1 << 8,
};

// Options of the text search (a set).
using TEditorFindOptions = uint8_t;
enum TEditorFindOption : uint8_t { efoMatchCase = 1, efoWholeWord = 2 };

// The table component's memo helpers (odf/odf_comps.h) fill a view through
// its IFormatEditor side (SetData, Clear).
class TAbstractFormatEditor : public TControl, public IFormatEditor {
public:
    explicit TAbstractFormatEditor(TComponent* AOwner = nullptr);
    ~TAbstractFormatEditor() override;

    // A zero format with face "Times New Roman", height 12 and scale 100.
    static TCharFormat DefaultFontFormat();
    // The default paragraph format.
    static TParaFormat DefaultParaFormat();

    // When true, a layout runs step by step (one line per UI timer tick).
    bool JustRepaginating() const { return FJustRepaginating; }
    void SetJustRepaginating(bool Value) { FJustRepaginating = Value; }
    char16_t* TextBuffer() { return GetTextBuffer(); }
    uint8_t* FormatBuffer() { return GetFormatBuffer(); }
    uint32_t TextLength() { return GetTextLength(); }

    // The engine's requests (empty here).

    virtual void UpdateSelection() {}
    virtual void UpdateHighlighting() {}
    virtual int32_t LineAtPoint(int32_t col, int32_t y) { return 0; }
    virtual void SetTopIndex(int32_t Value) {}
    virtual void SetCaretIndex(int32_t idxAt) {}
    virtual TPointF CharOffsetInLine(int32_t Index, int32_t idx) { return {}; }
    virtual void UpdateScrollRange() {}
    virtual void ReservedOperation() {}
    virtual void ScrollToLine(int32_t Index) {}
    virtual void RefreshContent() {}
    virtual void ScrollInView(int32_t AStart, int32_t AEnd) {}
    virtual void SelectionEnded() {}
    virtual void SelectionBegun() {}
    virtual void CaretChanged() {}
    virtual void BuildPages() {}
    virtual void ObjectClicked(TObject* Obj, int32_t x, int32_t y) {}
    // The data of a linked object (its header names it); none here.
    virtual std::optional<QByteArray> QueryObjectData(const TObjectInfo& Info) { return std::nullopt; }
    virtual uint8_t* GetFormatBuffer() { return nullptr; }
    virtual char16_t* GetTextBuffer() { return nullptr; }
    virtual uint32_t GetTextLength() { return 0; }

    // The document interface hosts call on any view (empty here).

    virtual void SetDefaultFontFormat(const TCharFormat* fc) {}
    // Loads a stored document of size bytes.
    void SetData(const uint8_t* buf, size_t size) override {}
    void Clear() override {}
    virtual bool FindPara(int32_t APos, uint8_t Format) { return false; }
    virtual int32_t FindFormat(int32_t StartFind, uint8_t FormatID, bool IsShow, QString& FindBuf) { return -1; }
    virtual int32_t Find(int32_t AStart, const QString& FindStr, int32_t FormatID, TEditorFindOptions AOptions, bool IsShow)
    {
        return -1;
    }
    virtual void ReplaceWith(const QString& AText, const TCharFormat* Format) {}
    virtual int32_t ReplaceAll(const QString& AText, int32_t FFormat, const QString& ARepText,
        const TCharFormat* FRepFormat, TEditorFindOptions FOptions)
    {
        return -1;
    }
    // The appending and inserting operations answer false, and change
    // nothing, when the text refuses what they add.
    virtual bool AppendParaBreakFormat(uint8_t Alignment, uint8_t FormatID) { return false; }
    virtual bool AppendFormatText(const QString& st, uint8_t FormatID) { return false; }
    virtual int32_t AddFontFormat(const TCharFormat* fc) { return -1; }
    virtual int32_t AddParaFormat(const TParaFormat* fp) { return -1; }
    virtual bool AppendImageFromBitmap(const TBitmap& bm) { return false; }
    virtual bool InsertPureText(const QString& st) { return false; }
    virtual void Refresh() {}
    virtual void CompactFormats() {}
    virtual uint32_t SaveDataToStream(TStream& AStream) { return 0; }
    // Stops a step-by-step layout after the current line.
    virtual void StopRepaginatePages() {}

    TDocumentCreateFontEvent OnCreateFont;
    TNotifyEvent OnFinishLoading;

private:
    bool FJustRepaginating = false;
};

// One column of the viewer's fixed-column mode: its lines and its bitmap.
class TDocViewColumn {
public:
    TDocViewColumn();
    ~TDocViewColumn();
    TDocViewColumn(const TDocViewColumn&) = delete;
    TDocViewColumn& operator=(const TDocViewColumn&) = delete;

    TBitmap* Bitmap() const { return FBitmap.get(); }
    // Replaces (and frees) the bitmap; the column owns Value.
    void SetBitmap(std::unique_ptr<TBitmap> Value);
    // The whole bitmap into Rt with the opacity (smooth), when there is one.
    void Draw(TCanvas& ACanvas, const TRectF& Rt, float AOpacity) const;

    int32_t startIndex = 0; // first line
    int32_t endIndex = 0; // last line

private:
    std::unique_ptr<TBitmap> FBitmap;
};

class TDocViewColumnList {
public:
    TDocViewColumnList();
    ~TDocViewColumnList();
    TDocViewColumnList(const TDocViewColumnList&) = delete;
    TDocViewColumnList& operator=(const TDocViewColumnList&) = delete;

    void Clear() { FList.clear(); }
    // Frees every column's bitmap; the columns stay.
    void ClearCaches();
    void Add(std::unique_ptr<TDocViewColumn> Item) { FList.push_back(std::move(Item)); }
    int32_t Count() const { return int32_t(FList.size()); }
    // Null outside the list.
    TDocViewColumn* GetItems(int32_t Index) const;

private:
    std::vector<std::unique_ptr<TDocViewColumn>> FList;
};

class TEditorProcessor : public TEditorInfo {
public:
    // A document for the view AEditor (may be null) within boundRect, with
    // the default formats ("Times New Roman" 14, the default paragraph).
    explicit TEditorProcessor(TControl* AEditor = nullptr, const TRectF& boundRect = {});
    ~TEditorProcessor() override;

    // The document's control as a view (null when it is none).
    TAbstractFormatEditor* Parent() const;

    TEditorOptions Options() const { return FEditStyle; }
    void SetOptions(TEditorOptions Value);
    int32_t CurrentLine() const { return FCurrentLine; }
    void SetCurrentLine(int32_t Value) { FCurrentLine = Value; }
    uint32_t DocumentHeight() const { return FDocHeight; }

    // The document's overrides.

    void RepaintParent() override;
    std::optional<QByteArray> ObjectGetData(const TObjectInfo& Info) override;
    void ObjectClick(TObjectItem* Obj, int32_t x, int32_t y) override;
    TCharFormat GetDefaultCharFormat() override { return FDefaultCharFormat; }
    TParaFormat GetDefaultParaFormat() override { return FDefaultParaFormat; }

    // The default formats; unless the document is on a template, format 0 of
    // the table takes them (every font is built again for a character format).
    void SetDefaultCharFormat(const TCharFormat& fc);
    void SetDefaultParaFormat(const TParaFormat& fc);

    // Lays the whole document out at the width of its bounds (fe_layout.h):
    // the line table is filled, the caret, selection and top line reset, and
    // the view told (scroll range, caret, pages). With the view's
    // JustRepaginating set, the lines come step by step instead and
    // LayoutFinished ends the layout.
    void CalculateLines();
    // The end of a step-by-step layout.
    void LayoutFinished();
    // A step-by-step layout is running.
    bool Calculating() const;

    // The character at idx (NUL outside the text), and its format byte
    // without the mark bit.
    char16_t CharAt(int32_t idx) const;
    uint8_t FormatAt(int32_t idx) const;

    // Selection.

    void SelectKey(int32_t ASt, int32_t AEnd, bool IsShift);
    // The selected characters, object marks as blanks, with a LF after a
    // selection that ends on a paragraph's CR; empty without a selection.
    QString GetSelText() const;
    void SetSelText(int32_t AStart, int32_t AEnd);

    // Highlight: eiHighStart..eiHighEnd inclusive; none when equal.

    void SetHighlightStyle(int32_t AStyle, int32_t AColor);
    void SetHighlight(int32_t HighStart, int32_t HighEnd, bool AScrollInView);
    void HighlightWordAt(int32_t idx);
    QString GetHighlightText() const;
    // Keeps the highlight over an edit of Delta characters inserted (positive)
    // or removed (negative) at idx.
    void AdjustHighlight(int32_t idx, int32_t Delta);

    // Mark bits (bit 7 of the format byte of plain characters).

    void MarkRange(int32_t AStart, int32_t AEnd);
    void UnMarkRange(int32_t AStart, int32_t AEnd);
    void ClearMarks();
    void MarkWordAt(int32_t idx);
    void UnMarkWordAt(int32_t idx);
    void SetMarkType(uint8_t AType, TColor AColor);

    // Searches; a negative start continues from the selection or the caret.

    // Selects the paragraph of paragraph format Format from APos on.
    bool FindPara(int32_t APos, uint8_t Format);
    // The first run of format byte FormatID from StartFind on: its start (or
    // -1), its characters into FindBuf.
    int32_t FindFormat(int32_t StartFind, uint8_t FormatID, bool IsShow, QString& FindBuf);
    // The first occurrence of FindStr from AStart on (-1 when none); FormatID
    // -1 for any format, else the format byte its first character must carry.
    int32_t Find(int32_t AStart, const QString& FindStr, int32_t FormatID, TEditorFindOptions AOptions, bool IsShow);

    TLinkItem* FCurrentHotspot = nullptr; // the link under the pointer, not owned
    int32_t FOriginX = 0;
    int32_t FVMaxScroll = 0;
    bool FShowObject = true;
    bool FEnableFitObjs = true;
    bool FUseFixColumnWidth = false;
    int32_t FColumnWidth = 0;
    TDocViewColumnList FColumnList;
    // The step-by-step layout goes on while this is true.
    bool KeepCalculatingLines = false;

private:
    friend class TFELineCalculator;
    // The font-creation event of the character formats, passed to the view's OnCreateFont.
    void RelayCreateFont(TObject* Sender, TCharFormat& AFormat, TFontItem* AFontItem);
    // Steps 3 and 4 of a layout: objects reset and fitted, the line table empty.
    void StartLayout();
    // One line of a layout at y from Start; answers the next line's y.
    int32_t CalculateLineStep(int32_t Start, int32_t y, TParagraphItem*& Para);
    // After the last line: caret, selection and top line back to the start,
    // and the document's height.
    void FinishLayout();
    // The lines' bottom line, positions and final information.
    void StoreLines();
    void SetMarkBits(int32_t AStart, int32_t AEnd, bool Mark);

    TEditorOptions FEditStyle = eoWithHotspot | eoExpert | eoObjectClick | eoAutoStrokeQuote;
    TCharFormat FDefaultCharFormat;
    TParaFormat FDefaultParaFormat;
    int32_t FCurrentLine = 0;
    uint32_t FDocHeight = 0;
    std::unique_ptr<TFELineCalculator> FCalculator;
};

// The step-by-step layout: one line per tick of its UI timer while the
// document has not ended and the flag stays true (at least one line).
class TFELineCalculator {
public:
    TFELineCalculator(TEditorProcessor* AInfo, bool* AKeepCalculating);
    ~TFELineCalculator();
    TFELineCalculator(const TFELineCalculator&) = delete;
    TFELineCalculator& operator=(const TFELineCalculator&) = delete;

    // One line; answers whether the layout goes on.
    bool CalculateLineStep();
    // The layout has ended (its timer stopped).
    bool Done() const { return FDone; }

    // Called once when the layout has ended.
    std::function<void()> OnTerminate;

private:
    void Tick();

    TEditorProcessor* FInfo;
    int32_t idx = 0;
    int32_t AbsY = 0;
    TParagraphItem* Para = nullptr;
    bool* KeepCalculating;
    bool FDone = false;
    std::unique_ptr<TTimer> FTimer;
};

} // namespace mirelo
