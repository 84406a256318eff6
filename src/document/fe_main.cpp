/*
 * Provides the editor engine and the base of document views. TEditorProcessor adds default
 * formats, options, the font-creation relay and whole-document layout to the document. It reaches
 * its view through Parent, which casts eiDocument and yields null for anything else, so every view
 * call is guarded. A layout runs StartLayout, then CalculateLineStep once per line until
 * eiCurrentLine.tmEndOfDoc, then FinishLayout and StoreLines. CalculateLines either runs that loop
 * at once or hands it to a TFELineCalculator, whose timer lays out one line per tick and calls
 * LayoutFinished through OnTerminate. The column classes hold and draw cached column bitmaps.
 */
#include "document/fe_main.h"

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_layout.h"
#include "document/fe_lines.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/ui_timer.h"

#include <algorithm>

namespace mirelo {

// TAbstractFormatEditor

TAbstractFormatEditor::TAbstractFormatEditor(TComponent* AOwner)
    : TControl(AOwner)
{
}

TAbstractFormatEditor::~TAbstractFormatEditor() = default;

TCharFormat TAbstractFormatEditor::DefaultFontFormat()
{
    TCharFormat f;
    f.SetFaceName(QStringLiteral("Times New Roman"));
    f.ftHeight = 12;
    f.ftScale = 100;
    return f;
}

TParaFormat TAbstractFormatEditor::DefaultParaFormat() { return TParagraphItem::DefaultFormat(); }

// TDocViewColumn, TDocViewColumnList

TDocViewColumn::TDocViewColumn() = default;

TDocViewColumn::~TDocViewColumn() = default;

void TDocViewColumn::SetBitmap(std::unique_ptr<TBitmap> Value) { FBitmap = std::move(Value); }

void TDocViewColumn::Draw(TCanvas& ACanvas, const TRectF& Rt, float AOpacity) const
{
    if (!FBitmap)
        return;
    // The source rectangle is the whole bitmap, so the bitmap is scaled to fit Rt.
    const TRectF src { 0, 0, float(FBitmap->Width()), float(FBitmap->Height()) };
    ACanvas.DrawBitmap(*FBitmap, src, Rt, AOpacity, false);
}

TDocViewColumnList::TDocViewColumnList() = default;

TDocViewColumnList::~TDocViewColumnList() = default;

void TDocViewColumnList::ClearCaches()
{
    // Only the bitmaps are freed; each column keeps its startIndex and endIndex.
    for (auto& column : FList)
        column->SetBitmap(nullptr);
}

TDocViewColumn* TDocViewColumnList::GetItems(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

// TEditorProcessor

TEditorProcessor::TEditorProcessor(TControl* AEditor, const TRectF& boundRect)
    : TEditorInfo(AEditor, boundRect)
{
    // The document made its default formats with the same defaults as the
    // engine's ("Times New Roman" 14 and the default paragraph), so they stand.
    FDefaultCharFormat.SetFaceName(QStringLiteral("Times New Roman"));
    FDefaultCharFormat.ftHeight = 14;
    FDefaultParaFormat = TParagraphItem::DefaultFormat();
    eiFonts->OnCreateFont = [this](TObject* Sender, TCharFormat& AFormat, TFontItem* AFontItem) {
        RelayCreateFont(Sender, AFormat, AFontItem);
    };
    // The column width starts as the control's rounded width, or 0 without a control.
    FColumnWidth = AEditor ? Round(AEditor->Width()) : 0;
}

TEditorProcessor::~TEditorProcessor()
{
    // A step-by-step layout stops with the engine.
    FCalculator.reset();
    FColumnList.Clear();
    FCurrentHotspot = nullptr;
}

TAbstractFormatEditor* TEditorProcessor::Parent() const { return dynamic_cast<TAbstractFormatEditor*>(eiDocument); }

void TEditorProcessor::SetOptions(TEditorOptions Value)
{
    // Setting the same options again does nothing; eiExpert mirrors the eoExpert bit.
    if (Value == FEditStyle)
        return;
    FEditStyle = Value;
    eiExpert = (Value & eoExpert) != 0;
}

void TEditorProcessor::RepaintParent()
{
    if (auto* view = Parent())
        view->RefreshContent();
}

std::optional<QByteArray> TEditorProcessor::ObjectGetData(const TObjectInfo& Info)
{
    auto* view = Parent();
    return view ? view->QueryObjectData(Info) : std::nullopt;
}

void TEditorProcessor::ObjectClick(TObjectItem* Obj, int32_t x, int32_t y)
{
    if (auto* view = Parent())
        view->ObjectClicked(Obj, x, y);
}

void TEditorProcessor::SetDefaultCharFormat(const TCharFormat& fc)
{
    FDefaultCharFormat = fc;
    // On a template, the format is only stored and the fonts are left as they are.
    if (eiEditorType == dtUseTemplate)
        return;
    eiFonts->SetDefaultFormat(fc);
    eiFonts->RecreateFonts();
}

void TEditorProcessor::SetDefaultParaFormat(const TParaFormat& fc)
{
    FDefaultParaFormat = fc;
    if (eiEditorType != dtUseTemplate)
        eiParas->GetFormatItem(0)->SetFormat(fc);
}

void TEditorProcessor::RelayCreateFont(TObject* Sender, TCharFormat& AFormat, TFontItem* AFontItem)
{
    TAbstractFormatEditor* view = Parent();
    if (!view || !view->OnCreateFont)
        return;
    TCharFormatHelper h;
    h.ftFaceName = AFormat.FaceName();
    h.ftHeight = AFormat.ftHeight;
    // Bit 0 of ftAttr is bold and bit 1 is italic. The write-back rebuilds ftAttr from these two
    // bits alone, so any other bits are cleared.
    h.ftBold = (AFormat.ftAttr & 1) != 0;
    h.ftItalic = (AFormat.ftAttr & 2) != 0;
    h.ftColor = AFormat.ftColor;
    h.ftShadow = AFormat.ftShadow;
    h.ftShadColor = AFormat.ftShadColor;
    h.ftScale = AFormat.ftScale;
    h.ftScript = AFormat.ftScript;
    h.ftUnderline = AFormat.ftUnderline;
    h.ftUnderlineColor = AFormat.ftUnderlineColor;
    h.ftStrikethrough = AFormat.ftStrikethrough;
    h.ftStrikeColor = AFormat.ftStrikeColor;
    // ftIndex, ftEmSize and ftEmFontname go to the host but are not written back.
    h.ftIndex = AFormat.ftReserved;
    h.ftEmSize = AFontItem ? AFontItem->EmSize() : AFormat.ftHeight;
    h.ftEmFontname = AFontItem ? AFontItem->EmFontname() : AFormat.FaceName();
    view->OnCreateFont(view, h);
    // The face name the host returns is cut to 50 characters.
    AFormat.SetFaceName(h.ftFaceName.left(50));
    AFormat.ftHeight = h.ftHeight;
    AFormat.ftAttr = uint8_t((h.ftBold ? 1 : 0) | (h.ftItalic ? 2 : 0));
    AFormat.ftColor = h.ftColor;
    AFormat.ftShadow = h.ftShadow;
    AFormat.ftShadColor = h.ftShadColor;
    AFormat.ftScale = h.ftScale;
    AFormat.ftScript = h.ftScript;
    AFormat.ftUnderline = h.ftUnderline;
    AFormat.ftUnderlineColor = h.ftUnderlineColor;
    AFormat.ftStrikethrough = h.ftStrikethrough;
    AFormat.ftStrikeColor = h.ftStrikeColor;
}

char16_t TEditorProcessor::CharAt(int32_t idx) const { return eiBuffers->CharAt(idx); }

uint8_t TEditorProcessor::FormatAt(int32_t idx) const
{
    // Indices from 0 through TextLength are accepted, and anything else gives 0. The 0x7F mask
    // clears bit 7, the mark bit.
    if (idx < 0 || idx > TextLength())
        return 0;
    return FormatBuffer()[idx] & 0x7F;
}

// Layout

void TEditorProcessor::StartLayout()
{
    eiObjects->ResetObjects();
    eiFitting = FEnableFitObjs;
    if (eiFitting)
        eiObjects->FitObjects();
    eiLines->Clear();
    eiCurrentLine.tmEndOfDoc = false;
    // The first line is treated as the start of a paragraph.
    eiCurrentLine.tmBreakPara = true;
    eiCurrentLine.tmFirstLine = true;
    eiObjects->InvalidPositionObjects();
}

int32_t TEditorProcessor::CalculateLineStep(int32_t Start, int32_t y, TParagraphItem*& Para)
{
    TLineInfo& rec = eiCurrentLine;
    PrepareLine(Start, Para, *this);
    // A copy of the prepared line lets a second layout start from the same state.
    const TLineInfo kept = rec;
    LayoutLine(y, Start, Para, *this);
    // A floating object anchored in this line takes its y: the line is laid
    // out again around it.
    if (eiObjects->UpdateFloatedPositionAt(Start, rec.tmLength, y)) {
        rec = kept;
        LayoutLine(y, Start, Para, *this);
    }
    eiLines->Add(std::make_unique<TLineItem>(Start, rec));
    // The sum is taken in 64 bits and clamped to 0..INT32_MAX. For example, y 100, MoreHeight 4
    // and height 18 give 122.
    const int64_t next = int64_t(y) + rec.tmLineRegion.MoreHeight + rec.tmHeight;
    return int32_t(std::clamp<int64_t>(next, 0, INT32_MAX));
}

void TEditorProcessor::CalculateLines()
{
    // Any step-by-step layout already running is dropped before a new one starts.
    FCalculator.reset();
    if (TAbstractFormatEditor* view = Parent(); view && view->JustRepaginating()) {
        KeepCalculatingLines = true;
        // Setting KeepCalculatingLines to false later stops the layout after its current line.
        FCalculator = std::make_unique<TFELineCalculator>(this, &KeepCalculatingLines);
        FCalculator->OnTerminate = [this] { LayoutFinished(); };
        return;
    }
    TFontItem::SetJustification(0, 0, 1);
    // The caret is saved because FinishLayout sets eiIndex to 0; the view gets the saved index
    // back afterwards.
    const int32_t caret = int32_t(eiIndex);
    StartLayout();
    int32_t y = 0;
    int32_t start = 0;
    TParagraphItem* para = nullptr;
    while (!eiCurrentLine.tmEndOfDoc) {
        y = CalculateLineStep(start, y, para);
        // The next line starts where the previous line ended (tmIndex).
        start = int32_t(eiCurrentLine.tmIndex);
    }
    FinishLayout();
    if (TAbstractFormatEditor* view = Parent()) {
        view->UpdateScrollRange();
        view->SetCaretIndex(caret);
    }
    StoreLines();
    if (TAbstractFormatEditor* view = Parent())
        view->BuildPages();
}

void TEditorProcessor::FinishLayout()
{
    eiLines->SetTopLine(0);
    FCurrentLine = 0;
    FOriginX = 0;
    eiIndex = 0;
    eiSelecting = false;
    // The height is the larger of the lines' height and the objects' height, with a negative
    // object height counted as 0.
    FDocHeight = std::max<uint32_t>(eiLines->DocumentHeight(), uint32_t(std::max(0, eiObjects->GetObjsHeight())));
}

void TEditorProcessor::StoreLines()
{
    eiLines->UpdateBottomLine();
    eiLines->UpdateYPosOfLines();
    eiLines->StoreAllLinesInformation();
}

void TEditorProcessor::LayoutFinished()
{
    // As after a whole layout, the document's height and the bottom line
    // follow the lines laid out.
    FinishLayout();
    StoreLines();
    TAbstractFormatEditor* view = Parent();
    if (view)
        view->BuildPages();
    if (view && view->OnFinishLoading)
        view->OnFinishLoading(this);
}

bool TEditorProcessor::Calculating() const { return FCalculator && !FCalculator->Done(); }

// TFELineCalculator

TFELineCalculator::TFELineCalculator(TEditorProcessor* AInfo, bool* AKeepCalculating)
    : FInfo(AInfo)
    , KeepCalculating(AKeepCalculating)
    , FTimer(std::make_unique<TTimer>())
{
    // The layout starts at once; the first line is laid out on the first timer tick.
    TFontItem::SetJustification(0, 0, 1);
    FInfo->StartLayout();
    FTimer->SetInterval(1);
    FTimer->OnTimer = [this](TObject*) { Tick(); };
    FTimer->SetEnabled(true);
}

TFELineCalculator::~TFELineCalculator()
{
    FInfo = nullptr;
    Para = nullptr;
}

bool TFELineCalculator::CalculateLineStep()
{
    TLineInfo& rec = FInfo->eiCurrentLine;
    if (!rec.tmEndOfDoc) {
        AbsY = FInfo->CalculateLineStep(idx, AbsY, Para);
        idx = int32_t(rec.tmIndex);
    }
    // If the document has not ended, a line is laid out before the flag is checked, so a cleared
    // flag still lets one line through.
    return !rec.tmEndOfDoc && *KeepCalculating;
}

void TFELineCalculator::Tick()
{
    if (FDone)
        return;
    if (CalculateLineStep())
        return;
    // FDone is set before OnTerminate, so Calculating already answers false inside LayoutFinished,
    // and later ticks return immediately.
    FDone = true;
    FTimer->SetEnabled(false);
    if (OnTerminate)
        OnTerminate();
}

} // namespace mirelo
