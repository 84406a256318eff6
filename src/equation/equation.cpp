/*
 * Builds an alternating tree: an element (TEquationItem) owns rows (TEquation), and a row owns
 * elements laid out left to right. A change stamps its row and every enclosing row with one new
 * value. A row's Invalidate reuses its last layout when that layout is newer than the row's stamp
 * and the canvas state matches. If the row has only moved, the cached layout is translated instead
 * of redone. Placement ticks record which rows an element placed during its latest layout, so
 * translating moves just those. A thread-local depth tells layout-driven moves, which must not
 * mark changes, apart from outside moves, which must.
 */
#include "equation/equation.h"

#include "graphics/dib_canvas.h"

#include <algorithm>
#include <atomic>

namespace mirelo {

namespace {

// One sequence for changes and layouts of every equation of the process (an
// equation may be read on one thread and laid out on another).
std::atomic<uint64_t> gStamp { 2 };

// Returns the value before the increment, so stamps start at 2. Each call yields a value larger
// than any earlier one from this counter.
uint64_t NextStamp() { return gStamp.fetch_add(1, std::memory_order_relaxed); }

// Placement ticks order the placements of rows against the start of their
// element's layout; process-wide too, as a layout kept on one thread may be
// moved on another.
std::atomic<uint64_t> gPlaceTick { 1 };

// Returns the value after the increment, so ticks start at 2. Ticks are compared only with each
// other.
uint64_t NextTick() { return gPlaceTick.fetch_add(1, std::memory_order_relaxed) + 1; }

// Counts layouts actually performed by LayOut, not cache reuses, on this thread only.
thread_local uint64_t gRowLayouts = 0;
// The nesting depth of Invalidate calls on this thread; 0 means outside any layout.
thread_local int32_t gLayoutDepth = 0;

// Marks the layout calls in progress on this thread; the outermost one was
// made from outside any layout.
class TLayoutScope {
public:
    TLayoutScope() { ++gLayoutDepth; }
    ~TLayoutScope() { --gLayoutDepth; }
    TLayoutScope(const TLayoutScope&) = delete;
    TLayoutScope& operator=(const TLayoutScope&) = delete;
    // Depth 1 means the calling scope is the only one open.
    static bool Outermost() { return gLayoutDepth == 1; }
};

void Offset(TRectF& r, float dx, float dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

} // namespace

uint64_t EqRowLayoutCount() { return gRowLayouts; }

// TEquationItem

TEquationItem::TEquationItem()
{
    TEquationItem::Reset();
}

TEquationItem::~TEquationItem()
{
    FParentObj = nullptr;
    FEQList.reset();
}

void TEquationItem::Reset()
{
    // Changed runs first, while FOwnerRow is still set. Reset keeps FOwnerRow, the font size, the
    // spacing and the colours.
    Changed();
    FEQStyle = 0;
    FParentObj = nullptr;
    FEQList.reset();
    FBasePoint = {};
    FRect = {};
    FSpacingFirst = 0;
}

void TEquationItem::ClearCreateDefaults()
{
    FFontSize = 0;
    FSpace = 0;
}

void TEquationItem::MakeRows(int32_t count, TPointF at)
{
    // Replaces any existing rows, which are destroyed.
    FEQList = std::make_unique<TRowList>();
    for (int32_t i = 0; i < count; ++i) {
        auto row = std::make_unique<TEquation>();
        row->SetParentObj(this);
        // FOwnerItem lets a row's MarkChanged climb through this element to the rows above.
        row->FOwnerItem = this;
        row->PlaceBasePoint(at);
        FEQList->push_back(std::move(row));
    }
    Changed();
}

void TEquationItem::Changed()
{
    // An element outside any row stamps nothing.
    if (FOwnerRow)
        FOwnerRow->MarkChanged();
}

void TEquationItem::NoteMoved()
{
    // Moves made by a layout are its own result. Marking them would leave every layout stale as
    // soon as it finished.
    if (gLayoutDepth == 0)
        Changed();
}

void TEquationItem::PlaceBasePoint(TPointF Value)
{
    if (Value == FBasePoint)
        return;
    NoteMoved();
    FBasePoint = Value;
    // Every row is moved to the same point; families that arrange their rows override this.
    if (FEQList)
        for (auto& row : *FEQList)
            row->PlaceBasePoint(Value);
}

void TEquationItem::ApplyFontSize(float Value)
{
    if (Value == FFontSize)
        return;
    Changed();
    FFontSize = Value;
    if (FEQList)
        for (auto& row : *FEQList)
            row->ApplyFontSize(Value);
}

int64_t TEquationItem::GetRowsSize() const
{
    if (!FEQList)
        return 0;
    // Four bytes for the row section plus each row's size; an element without a row list adds
    // nothing.
    int64_t size = 4;
    for (const auto& row : *FEQList)
        size += row->GetObjectSize();
    return size;
}

int64_t TEquationItem::GetObjectSize() const
{
    return GetHeaderSize() + GetRowsSize();
}

void TEquationItem::Invalidate(TDibCanvas* ACanvas)
{
    TLayoutScope scope;
    if (TLayoutScope::Outermost()) {
        // laid out from outside: the row above no longer holds this layout
        FLayoutBegin = NextTick();
        Changed();
    }
    if (ACanvas)
        ACanvas->Font().SetSize(FFontSize);
    if (FEQList)
        for (size_t i = 0; i < FEQList->size(); ++i) {
            TEquation& row = *(*FEQList)[i];
            // Relayed rows are laid out by the element's own CalcRect and are skipped here.
            if (ACanvas && RelaysRow(int32_t(i))) {
                // the canvas as that row's layout would leave it for the next
                // rows: at the size of its last element
                if (row.Count() > 0)
                    ACanvas->Font().SetSize(row.GetItem(row.Count() - 1)->FontSize());
                continue;
            }
            row.Invalidate(ACanvas);
        }
    // CalcRect starts from the element's own font size.
    if (ACanvas)
        ACanvas->Font().SetSize(FFontSize);
    CalcRect(ACanvas);
}

bool TEquationItem::PlacedRow(const TEquation& row) const
{
    // True for rows placed after this element's latest layout began. TranslateLayout moves only
    // these rows.
    return row.FPlacedTick > FLayoutBegin;
}

void TEquationItem::TranslateLayout(float dx, float dy)
{
    FBasePoint.X += dx;
    FBasePoint.Y += dy;
    Offset(FRect, dx, dy);
    if (FEQList)
        for (auto& row : *FEQList)
            if (PlacedRow(*row))
                row->Translate(dx, dy);
    // TranslateOwn moves whatever positions a family keeps of its own.
    TranslateOwn(dx, dy);
}

bool TEquationItem::LayoutTranslatable() const
{
    // A box whose edges are rounded to whole units cannot simply be shifted by a fractional
    // offset, so it must be laid out again.
    if (SnapsToPixels())
        return false;
    if (FEQList)
        for (const auto& row : *FEQList)
            if (PlacedRow(*row) && !row->FTranslatable)
                return false;
    return true;
}

void TEquationItem::Draw(TDibCanvas* ACanvas)
{
    if (ACanvas) {
        // Each element draws with its own text colour and font size, whatever the previous element
        // left on the canvas.
        ACanvas->SetTextColor(FTextColor);
        ACanvas->Font().SetSize(FFontSize);
    }
    DrawContent(ACanvas);
}

TEquation* TEquationItem::GetItem(int32_t index) const
{
    if (!FEQList || index < 0 || index >= int32_t(FEQList->size()))
        return nullptr;
    return (*FEQList)[size_t(index)].get();
}

void TEquationItem::AddItem(std::unique_ptr<TEquation> aEquation)
{
    if (!FEQList || !aEquation)
        return;
    aEquation->SetParentObj(this);
    aEquation->FOwnerItem = this;
    FEQList->push_back(std::move(aEquation));
    Changed();
}

void TEquationItem::InsertItem(int32_t index, std::unique_ptr<TEquation> aEquation)
{
    if (!FEQList || !aEquation)
        return;
    aEquation->SetParentObj(this);
    aEquation->FOwnerItem = this;
    // Out-of-range indices are clamped: index 7 with 2 rows appends at 2, and -3 inserts at 0.
    index = std::clamp(index, 0, int32_t(FEQList->size()));
    FEQList->insert(FEQList->begin() + index, std::move(aEquation));
    Changed();
}

void TEquationItem::Delete(int32_t index)
{
    if (!FEQList || index < 0 || index >= int32_t(FEQList->size()))
        return;
    FEQList->erase(FEQList->begin() + index);
    Changed();
}

int32_t TEquationItem::IndexOf(const TEquation* aEquation) const
{
    if (!FEQList)
        return -1;
    for (size_t i = 0; i < FEQList->size(); ++i)
        if ((*FEQList)[i].get() == aEquation)
            return int32_t(i);
    return -1;
}

void TEquationItem::SetParentObj(TEquation* Value)
{
    FParentObj = Value;
    // The rows' parent is this element, not the row this element sits in.
    if (FEQList)
        for (auto& row : *FEQList)
            row->SetParentObj(this);
}

float TEquationItem::Width() const
{
    return FRect.Right > FRect.Left ? FRect.Right - FRect.Left : 0;
}

float TEquationItem::Height() const
{
    return FRect.Bottom > FRect.Top ? FRect.Bottom - FRect.Top : 0;
}

float TEquationItem::AboveHeight() const
{
    // For example, base Y 50 with top 38 gives 12; a baseline above the top gives 0.
    const float h = FBasePoint.Y - FRect.Top;
    return h > 0 ? h : 0;
}

float TEquationItem::BelowHeight() const
{
    const float h = FRect.Bottom - FBasePoint.Y;
    return h > 0 ? h : 0;
}

void TEquationItem::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    Changed();
    FColor = Value;
    if (FEQList)
        for (auto& row : *FEQList)
            row->SetColor(Value);
}

void TEquationItem::SetTextColor(TColor Value)
{
    if (Value == FTextColor)
        return;
    Changed();
    FTextColor = Value;
    if (FEQList)
        for (auto& row : *FEQList)
            row->SetTextColor(Value);
}

void TEquationItem::UpdateSpacing(float Value)
{
    // Unlike the colours, the value is always stored and passed down; a change is marked only when
    // it differs.
    if (Value != FSpace)
        Changed();
    FSpace = Value;
    if (FEQList)
        for (auto& row : *FEQList)
            row->UpdateSpacing(Value);
}

void TEquationItem::SetDrawRegionEvent(const TEQDrawRegionEvent& AEvent)
{
    // No change is marked, because the event takes no part in layout.
    FOnDrawRegion = AEvent;
    if (FEQList)
        for (auto& row : *FEQList)
            row->SetDrawRegionEvent(AEvent);
}

float TEquationItem::DefaultLineWidth() const
{
    // For example, size 12 gives 0.6, raised to 1; size 40 gives 2.
    return std::max(FFontSize / 200 * 10, 1.0f);
}

bool TEquationItem::PtInRegion(TPointF Pt) const
{
    return EqPtInRect(FRect, Pt);
}

TEquationItem* TEquationItem::PtInExpression(TPointF Pt)
{
    if (!EqPtInRect(FRect, Pt))
        return nullptr;
    // Only code 1 returns itself. Any other element searches its rows in order and returns the
    // first hit.
    if (FEQStyle == eqSimpleExpression)
        return this;
    if (FEQList)
        for (auto& row : *FEQList)
            if (TEquationItem* hit = row->PtInExpression(Pt))
                return hit;
    return nullptr;
}

// TEquation

TEquation::TEquation()
{
    TEquation::Reset();
}

TEquation::~TEquation()
{
    FList.clear();
    FParentObj = nullptr;
}

void TEquation::Reset()
{
    // Reset leaves FOwnerItem untouched.
    MarkChanged();
    FParentObj = nullptr;
    FColor = 0;
    FTextColor = 0;
    FList.clear();
    FBasePoint = {};
    FRegion = {};
    FBoundsRect = {};
}

int64_t TEquation::GetObjectSize() const
{
    int64_t size = 4;
    // Four bytes for the row, plus four bytes and the element's own size for each element.
    for (const auto& item : FList)
        size += 4 + item->GetObjectSize();
    return size;
}

void TEquation::Clear()
{
    FList.clear();
    MarkChanged();
}

void TEquation::AppendRead(std::unique_ptr<TEquationItem> item)
{
    // Unlike Add, this sets no parent and places nothing.
    if (!item)
        return;
    item->FOwnerRow = this;
    FList.push_back(std::move(item));
    MarkChanged();
}

void TEquation::MarkChanged()
{
    // All rows up to the root get the same stamp, so each enclosing row's cached layout becomes
    // older than its change.
    const uint64_t stamp = NextStamp();
    for (TEquation* row = this; row;) {
        row->FChangeStamp = stamp;
        row = row->FOwnerItem ? row->FOwnerItem->FOwnerRow : nullptr;
    }
}

void TEquation::Add(std::unique_ptr<TEquationItem> item)
{
    if (!item)
        return;
    item->SetParentObj(this);
    // An empty row starts one unit right of its base point. Otherwise the new element follows the
    // last one: base X 10 with width 25 gives 35.
    TPointF at { FBasePoint.X + 1, FBasePoint.Y };
    if (!FList.empty()) {
        const TEquationItem& last = *FList.back();
        at = { last.BasePoint().X + last.Rect().Width(), last.BasePoint().Y };
    }
    item->PlaceBasePoint(at);
    item->FOwnerRow = this;
    FList.push_back(std::move(item));
    MarkChanged();
}

void TEquation::Insert(int32_t index, std::unique_ptr<TEquationItem> item)
{
    if (!item)
        return;
    index = std::max(index, 0);
    // A negative index becomes 0; an empty row or an index past the end goes through Add, which
    // places the element.
    if (FList.empty() || index >= Count()) {
        Add(std::move(item));
        return;
    }
    item->SetParentObj(this);
    item->FOwnerRow = this;
    // Inserted without a new base point; the next layout places it.
    FList.insert(FList.begin() + index, std::move(item));
    MarkChanged();
}

void TEquation::Delete(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    FList.erase(FList.begin() + index);
    MarkChanged();
}

int32_t TEquation::IndexOf(const TEquationItem* item) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == item)
            return int32_t(i);
    return -1;
}

TEquationItem* TEquation::GetItem(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FList[size_t(index)].get();
}

void TEquation::SetParentObj(TEquationItem* Value)
{
    FParentObj = Value;
    UpdateParents();
}

void TEquation::UpdateParents()
{
    for (auto& item : FList)
        item->SetParentObj(this);
}

void TEquation::PlaceBasePoint(TPointF Value)
{
    // The tick is taken even for an equal point, so PlacedRow counts the row as placed by the
    // layout in progress.
    FPlacedTick = NextTick();
    if (Value == FBasePoint)
        return;
    FBasePoint = Value;
    // moved from outside a layout: the element above no longer holds it where
    // it laid it out
    if (gLayoutDepth == 0 && FOwnerItem)
        FOwnerItem->Changed();
}

float TEquation::Width() const
{
    const float w = FRegion.Width();
    return w > 0 ? w : 0;
}

float TEquation::Height() const
{
    const float h = FRegion.Height();
    return h > 0 ? h : 0;
}

float TEquation::AboveHeight() const
{
    const float h = FBasePoint.Y - FRegion.Top;
    return h > 0 ? h : 0;
}

float TEquation::BelowHeight() const
{
    const float h = FRegion.Bottom - FBasePoint.Y;
    return h > 0 ? h : 0;
}

TRectF TEquation::BoundsRect() const
{
    // FBoundsRect is used only when it has both width and height, as SpanRowBounds sets it;
    // otherwise the region is returned.
    if (FBoundsRect.Right != FBoundsRect.Left && FBoundsRect.Bottom != FBoundsRect.Top)
        return FBoundsRect;
    return FRegion;
}

void TEquation::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    MarkChanged();
    FColor = Value;
    for (auto& item : FList)
        item->SetColor(Value);
}

void TEquation::SetTextColor(TColor Value)
{
    if (Value == FTextColor)
        return;
    MarkChanged();
    FTextColor = Value;
    for (auto& item : FList)
        item->SetTextColor(Value);
}

// The size is stored even when equal. A change is marked for each element whose size differs.
void TEquation::ApplyFontSize(float Value)
{
    FFontSize = Value;
    for (auto& item : FList) {
        // families that keep their size apart from their rows tell it themselves
        if (item->FontSize() != Value)
            MarkChanged();
        item->ApplyFontSize(Value);
    }
}

void TEquation::UpdateSpacing(float Value)
{
    for (auto& item : FList) {
        if (item->Spacing() != Value)
            MarkChanged();
        item->UpdateSpacing(Value);
    }
}

void TEquation::SetDrawRegionEvent(const TEQDrawRegionEvent& AEvent)
{
    for (auto& item : FList)
        item->SetDrawRegionEvent(AEvent);
}

TEquation::TLayoutKey TEquation::KeyOf(TDibCanvas* ACanvas)
{
    TLayoutKey key;
    // Without a canvas, the key stays default.
    if (!ACanvas)
        return key;
    key.Canvas = ACanvas;
    key.Scale = ACanvas->ScaleFactor();
    key.FontSize = ACanvas->Font().Size();
    key.Family = ACanvas->Font().Family();
    key.Style = ACanvas->Font().Style();
    key.UseDibFont = ACanvas->UseDibFont();
    key.DibFont = ACanvas->DibFont();
    key.ScriptMode = ACanvas->ScriptMode();
    key.Baseline = ACanvas->Baseline();
    return key;
}

void TEquation::Translate(float dx, float dy)
{
    FBasePoint.X += dx;
    FBasePoint.Y += dy;
    FLaidAt.X += dx;
    FLaidAt.Y += dy;
    Offset(FRegion, dx, dy);
    // Bounds that were never set stay unset.
    if (FBoundsRect.Right != FBoundsRect.Left && FBoundsRect.Bottom != FBoundsRect.Top)
        Offset(FBoundsRect, dx, dy);
    for (auto& item : FList)
        item->TranslateLayout(dx, dy);
}

void TEquation::Invalidate(TDibCanvas* ACanvas)
{
    TLayoutScope scope;
    // laid out from outside: the element above no longer holds this layout
    if (TLayoutScope::Outermost() && FOwnerItem)
        FOwnerItem->Changed();
    // The key is taken before layout, because layout changes the canvas font size.
    TLayoutKey key = KeyOf(ACanvas);
    // The cache is reused only if the layout is newer than the row's last change and the canvas
    // state matches.
    if (FLayoutStamp > FChangeStamp && key == FKey) {
        const TPointF to = FBasePoint;
        // A moved row reuses its layout only if every element in it can be translated.
        if (to == FLaidAt || FTranslatable) {
            if (to != FLaidAt) {
                // Translate also moves FBasePoint, so it is set back first. Laid out at (10,20)
                // and now at (15,20): the base is reset to (10,20), then everything shifts by
                // (5,0).
                FBasePoint = FLaidAt;
                Translate(to.X - FLaidAt.X, to.Y - FLaidAt.Y);
                FBasePoint = to;
                FLaidAt = to;
            }
            // the canvas as the layout left it
            if (ACanvas && ACanvas->Font().Size() != FEndFontSize)
                ACanvas->Font().SetSize(FEndFontSize);
            return;
        }
    }
    LayOut(ACanvas);
    FKey = std::move(key);
}

void TEquation::LayOut(TDibCanvas* ACanvas)
{
    ++gRowLayouts;
    if (ACanvas)
        FBaseline = float(ACanvas->Baseline());
    float x = FBasePoint.X;
    for (size_t i = 0; i < FList.size(); ++i) {
        TEquationItem& item = *FList[i];
        // x accumulates the widths of earlier elements plus each element's SpacingFirst.
        if (i > 0)
            x += FList[i - 1]->Width();
        x += float(item.SpacingFirst());
        // The tick is set before PlaceBasePoint, so rows the element places now count as this
        // layout's. The element's nested Invalidate keeps this tick.
        item.FLayoutBegin = NextTick();
        item.PlaceBasePoint({ x, FBasePoint.Y });
        item.Invalidate(ACanvas);
    }
    // The row is translatable only if every element is.
    FTranslatable = true;
    for (const auto& item : FList)
        FTranslatable = FTranslatable && item->LayoutTranslatable();
    FLaidAt = FBasePoint;
    FEndFontSize = ACanvas ? ACanvas->Font().Size() : 0;
    // The stamp is taken after the children are laid out, so changes they marked during layout
    // carry lower stamps and do not invalidate it.
    FLayoutStamp = NextStamp();
    if (FList.empty()) {
        const float above = ACanvas ? ACanvas->BaselineLocal() : 0;
        const float height = ACanvas ? ACanvas->TextHeight() : 0;
        // An empty row gets a 16-unit-wide box, one text line high.
        FRegion = { FBasePoint.X, FBasePoint.Y - above, FBasePoint.X + 16, FBasePoint.Y - above + height };
        return;
    }
    // Left from the first element, right from the last, and top and bottom from the union of all.
    FRegion = FList.front()->Rect();
    for (size_t i = 1; i < FList.size(); ++i) {
        const TRectF& r = FList[i]->Rect();
        FRegion.Top = std::min(FRegion.Top, r.Top);
        FRegion.Bottom = std::max(FRegion.Bottom, r.Bottom);
    }
    FRegion.Right = FList.back()->Rect().Right;
}

void TEquation::Draw(TDibCanvas* ACanvas)
{
    for (auto& item : FList)
        item->Draw(ACanvas);
}

TEquationItem* TEquation::PtInExpression(TPointF Pt)
{
    for (auto& item : FList)
        if (TEquationItem* hit = item->PtInExpression(Pt))
            return hit;
    return nullptr;
}

} // namespace mirelo
