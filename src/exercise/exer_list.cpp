// TKRVListModel: items, selection, scrolling, sorting, searching and the text
// form (exer_list_draw.cpp lays out and draws).

#include "exercise/exer_list.h"

#include "base/general_types.h"
#include "exercise/answer_normalizer.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "platform/arith.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

// --- TKRVListItem ----------------------------------------------------------

TKRVListItem::~TKRVListItem() { ClearCache(); }

// An equal value returns at once, so OnSelectedChanged fires only on a real change. The flag is
// stored before the event, so the handler (wired by NewItem to ItemSelectedChanged) already sees
// the new state.
void TKRVListItem::SetSelected(bool Value)
{
    if (Value == FSelected)
        return;
    FSelected = Value;
    if (OnSelectedChanged)
        OnSelectedChanged(this);
}

// The picture's bytes go back to the owning model's budget before the picture is freed. An item
// without a model just drops its picture. The destructor runs this, so removing an item from FList
// also returns its bytes.
void TKRVListItem::ClearCache()
{
    if (FBitmap && FModel)
        FModel->ReleaseCache(*FBitmap);
    FBitmap.reset();
}

// x is not copied, and Index and Enabled come out as 0 and false whatever the item holds. A record
// therefore carries only what ExchangeContents moves between two items.
TKRVListItemRec TKRVListItem::GetStructure() const
{
    TKRVListItemRec rec;
    rec.Index = 0;
    rec.Content = Content;
    rec.Data = Data;
    rec.ObjectData = ObjectData;
    rec.y = y;
    rec.Height = Height;
    rec.TextHeight = TextHeight;
    rec.Number = Number;
    rec.Indent = Indent;
    rec.Color = Color;
    rec.TextColor = TextColor;
    rec.Enabled = false;
    rec.TrailIconIndex = TrailIconIndex;
    return rec;
}

// Index, x, Enabled, the cached picture and OnSelectedChanged stay with this object. After a sort,
// enabled flags therefore keep their positions while the texts move. Selected is cleared directly,
// so no selection event fires.
void TKRVListItem::AssignFrom(const TKRVListItemRec& rec)
{
    Content = rec.Content;
    Data = rec.Data;
    ObjectData = rec.ObjectData;
    y = rec.y;
    Height = rec.Height;
    TextHeight = rec.TextHeight;
    Number = rec.Number;
    Indent = rec.Indent;
    Color = rec.Color;
    TextColor = rec.TextColor;
    TrailIconIndex = rec.TrailIconIndex;
    FSelected = false;
}

// --- TKRVListModel: items --------------------------------------------------

TKRVListModel::TKRVListModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
{
    // Virtual calls made in a constructor resolve to this class's own PrepareContext and
    // FontChanged, not to those of a derived model.
    PrepareContext();
    FontChanged();
}

TKRVListModel::~TKRVListModel()
{
    FColumns.clear();
    FList.clear();
}

bool TKRVListModel::HasRoom()
{
    // FRefusalLogged makes only the first refusal write a log line; later refusals return false
    // silently.
    if (Count() < kMaxItems)
        return true;
    if (!FRefusalLogged) {
        FRefusalLogged = true;
        qCWarning(lcExercise).noquote() << QStringLiteral("refused: list item past the limit of %1").arg(kMaxItems);
    }
    return false;
}

std::unique_ptr<TKRVListItem> TKRVListModel::NewItem(const QString& st)
{
    auto item = std::make_unique<TKRVListItem>();
    // FModel lets ClearCache return the item's picture bytes to this model's budget.
    item->FModel = this;
    item->Content = st;
    item->Indent = FIndent;
    item->Color = kNoColor;
    item->TextColor = kNoColor;
    item->Enabled = true;
    // The lambda casts the sender back to the item and hands it to ItemSelectedChanged.
    item->OnSelectedChanged = [this](TObject* Sender) { ItemSelectedChanged(*static_cast<TKRVListItem*>(Sender)); };
    return item;
}

void TKRVListModel::Clear()
{
    FColumns.clear();
    FList.clear();
    FMaxHeight = 0;
    FOrigin = {};
    FItemIndex = -1;
    // Lays out even while EnableUpdated is off. Dropping the items frees their cached pictures
    // through their destructors.
    UpdateControl();
}

TKRVListItem* TKRVListModel::AddItem(const QString& st, bool AUpdate)
{
    if (!HasRoom())
        return nullptr;
    std::unique_ptr<TKRVListItem> item = NewItem(st);
    // Counted before the push, so the first item gets 1 and the n-th gets n.
    item->Number = Count() + 1;
    TKRVListItem* p = item.get();
    FList.push_back(std::move(item));
    if (FEnableUpdated && AUpdate)
        UpdateControl();
    return p;
}

TKRVListItem* TKRVListModel::InsertItem(const QString& st, int32_t AtIndex, bool AUpdate)
{
    // AtIndex == Count appends. Unlike AddItem, the item takes the model's TextColor, and Number 0
    // until Renumbering.
    if (AtIndex < 0 || AtIndex > Count() || !HasRoom())
        return nullptr;
    std::unique_ptr<TKRVListItem> item = NewItem(st);
    item->TextColor = FTextColor;
    item->Number = 0;
    TKRVListItem* p = item.get();
    FList.insert(FList.begin() + AtIndex, std::move(item));
    if (FEnableUpdated && AUpdate)
        UpdateControl();
    return p;
}

TKRVListItem* TKRVListModel::AddItemData(const QString& st, int32_t AData)
{
    // AddItem is told not to lay out, so the single layout below runs after Data is set. That
    // layout still runs when the list was full and null is returned.
    TKRVListItem* p = AddItem(st, false);
    if (p)
        p->Data = AData;
    if (FEnableUpdated)
        UpdateControl();
    return p;
}

TKRVListItem* TKRVListModel::AddItemObject(const QString& st, TObject* AObj)
{
    TKRVListItem* p = AddItem(st, false);
    if (p)
        p->ObjectData = AObj;
    if (FEnableUpdated)
        UpdateControl();
    return p;
}

TKRVListItem* TKRVListModel::InsertItemData(const QString& st, int32_t AData, int32_t AtIndex)
{
    TKRVListItem* p = InsertItem(st, AtIndex, false);
    if (p)
        p->Data = AData;
    if (FEnableUpdated)
        UpdateControl();
    return p;
}

TKRVListItem* TKRVListModel::InsertItemObject(const QString& st, TObject* AObject, int32_t AtIndex)
{
    TKRVListItem* p = InsertItem(st, AtIndex, false);
    if (p)
        p->ObjectData = AObject;
    if (FEnableUpdated)
        UpdateControl();
    return p;
}

void TKRVListModel::ShiftItem(int32_t CurIndex, int32_t NewIndex)
{
    // Example with [A,B,C,D,E]: ShiftItem(1,3) rotates slots 1..3 to give [A,C,D,B,E];
    // ShiftItem(3,1) gives [A,D,B,C,E].
    if (CurIndex < NewIndex)
        std::rotate(FList.begin() + CurIndex, FList.begin() + CurIndex + 1, FList.begin() + NewIndex + 1);
    else if (CurIndex > NewIndex)
        std::rotate(FList.begin() + NewIndex, FList.begin() + CurIndex, FList.begin() + CurIndex + 1);
}

void TKRVListModel::MoveItem(int32_t CurIndex, int32_t NewIndex)
{
    if (!ValidIndex(CurIndex) || !ValidIndex(NewIndex))
        return;
    // FItemIndex is not moved with the item, so it may now name a different item; the selection
    // flags travel with their items.
    ShiftItem(CurIndex, NewIndex);
    UpdateControl();
}

void TKRVListModel::DeleteItem(int32_t Idx)
{
    if (!ValidIndex(Idx))
        return;
    FList.erase(FList.begin() + Idx);
    // Only the item index is reset; the other items keep their selection flags.
    FItemIndex = -1;
    UpdateControl();
}

TKRVListItem* TKRVListModel::GetListItem(int32_t Index) const
{
    return ValidIndex(Index) ? FList[size_t(Index)].get() : nullptr;
}

QString TKRVListModel::GetItem(int32_t Index) const
{
    return ValidIndex(Index) ? FList[size_t(Index)]->Content : QString();
}

void TKRVListModel::SetItem(int32_t Index, const QString& Value)
{
    if (!ValidIndex(Index))
        return;
    FList[size_t(Index)]->Content = Value;
    UpdateControl();
}

int32_t TKRVListModel::GetItemData(int32_t Index) const { return ValidIndex(Index) ? FList[size_t(Index)]->Data : 0; }

void TKRVListModel::SetItemData(int32_t Index, int32_t Value)
{
    if (ValidIndex(Index))
        FList[size_t(Index)]->Data = Value;
}

TObject* TKRVListModel::GetItemObject(int32_t Index) const
{
    return ValidIndex(Index) ? FList[size_t(Index)]->ObjectData : nullptr;
}

void TKRVListModel::SetItemObject(int32_t Index, TObject* Value)
{
    if (ValidIndex(Index))
        FList[size_t(Index)]->ObjectData = Value;
}

QString TKRVListModel::Text() const
{
    QString out;
    // CR LF goes between items only: no trailing break, and an empty list gives an empty string.
    for (size_t i = 0; i < FList.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += FList[i]->Content;
    }
    return out;
}

void TKRVListModel::SetText(const QString& Value)
{
    if (TrimControls(Value).isEmpty())
        return;
    SetEnableUpdate(false);
    Clear();
    // One layout for all the lines: switching EnableUpdate on below lays out.
    const bool updated = FEnableUpdated;
    FEnableUpdated = false;
    // The first refused line (list full) ends the loop, so lines past kMaxItems are dropped. Each
    // line is numbered by AddItem from 1.
    for (const QString& line : TextLines(Value))
        if (!AddItem(line, true))
            break;
    FEnableUpdated = updated;
    SetEnableUpdate(true);
}

void TKRVListModel::Renumbering()
{
    for (size_t i = 0; i < FList.size(); ++i)
        FList[i]->Number = int32_t(i) + 1;
}

// --- selection -------------------------------------------------------------

void TKRVListModel::ListChanged()
{
    // The sender is Parent, which is null unless an owner set it.
    if (OnListChanged)
        OnListChanged(Parent);
}

bool TKRVListModel::GetSelected(int32_t Index) const { return ValidIndex(Index) && FList[size_t(Index)]->Selected(); }

void TKRVListModel::SetSelected(int32_t Index, bool Value)
{
    if (!ValidIndex(Index))
        return;
    // Without MultiSelect the others are cleared before the same-value check, so that clearing
    // happens even when Index's own flag then stays as it is.
    if (!FMultiSelect)
        for (size_t i = 0; i < FList.size(); ++i)
            FList[i]->SetSelected(false);
    TKRVListItem& p = *FList[size_t(Index)];
    if (p.Selected() == Value)
        return;
    p.SetSelected(Value);
    // FUpdated gates only the refresh; the flags are set either way.
    if (FUpdated)
        DoRefreshEvent();
}

void TKRVListModel::ClearSelection()
{
    for (size_t i = 0; i < FList.size(); ++i)
        FList[i]->SetSelected(false);
    // The item index stays and OnListChanged does not fire; only the refresh event is raised.
    DoRefreshEvent();
}

int32_t TKRVListModel::SelCount() const
{
    return int32_t(std::count_if(FList.begin(), FList.end(), [](const auto& p) { return p->Selected(); }));
}

void TKRVListModel::ExtendSelection(int32_t Value, bool IsShift, bool IsCtrl)
{
    // FItemIndex is not changed here, so it stays the anchor of later shift ranges. Example: item
    // index 2 and a shift tap on 5 select 2..5, skipping disabled items. With no item index (-1)
    // the range starts at 0.
    if (IsShift) {
        if (!IsCtrl)
            for (size_t i = 0; i < FList.size(); ++i)
                FList[i]->SetSelected(false);
        const int32_t from = std::min(FItemIndex, Value);
        const int32_t to = std::max(FItemIndex, Value);
        for (int32_t i = std::max(from, 0); i <= to && i < Count(); ++i)
            if (FList[size_t(i)]->Enabled)
                FList[size_t(i)]->SetSelected(true);
    } else if (ValidIndex(Value) && FList[size_t(Value)]->Enabled) {
        TKRVListItem& p = *FList[size_t(Value)];
        p.SetSelected(!p.Selected());
    }
    DoRefreshEvent();
    ListChanged();
}

void TKRVListModel::SetItemIndex(int32_t Value, bool IsShift, bool IsCtrl)
{
    // Values past the end are ignored, and any negative value means no item index.
    if (Value > Count() - 1)
        return;
    if (Value < 0)
        Value = -1;
    if (Value == FItemIndex)
        return;
    if (FMultiSelect && (IsShift || IsCtrl)) {
        ExtendSelection(Value, IsShift, IsCtrl);
        return;
    }
    for (size_t i = 0; i < FList.size(); ++i)
        FList[i]->SetSelected(false);
    if (Value >= 0) {
        TKRVListItem& p = *FList[size_t(Value)];
        // A disabled target returns with every flag already cleared but FItemIndex unchanged and
        // no events fired.
        if (!p.Enabled)
            return;
        p.SetSelected(true);
    }
    FItemIndex = Value;
    if (Value >= 0)
        ScrollIntoView(Value);
    DoRefreshEvent();
    ListChanged();
}

void TKRVListModel::ScrollIntoView(int32_t Index)
{
    const TRectF r = GetItemRect(Index);
    const float width = FRegion.Width();
    const float height = FRegion.Height();
    // Column mode scrolls horizontally: an item cut at the left gets its left edge at 0, and one
    // past the right gets its right edge at the view's width. SetOrgX clamps both.
    if (FColumnWidth != 0) {
        if (r.Right < 0 || r.Left < 0)
            SetOrgX(FOrigin.X - std::fabs(r.Left));
        else if (r.Left > width || r.Right > width)
            SetOrgX(FOrigin.X + r.Right - width);
    } else if (HasTouchTracking()) {
        // With touch tracking both branches put the item's top 44 units below the view top.
        // Example: origin 500 and Top -30 give origin 426, and the item's new top is 30 + ... =
        // 44.
        if (r.Bottom < 0 || r.Top < 0)
            SetOrgY(FOrigin.Y - std::fabs(r.Top) - 44);
        else
            SetOrgY(FOrigin.Y + r.Top - 44);
    } else {
        // Row mode: an item above the view moves its top to 0; one below moves its bottom to the
        // view's bottom.
        if (r.Bottom < 0 || r.Top < 0)
            SetOrgY(FOrigin.Y - std::fabs(r.Top));
        else if (r.Top > height || r.Bottom > height)
            SetOrgY(FOrigin.Y + r.Bottom - height);
    }
}

void TKRVListModel::DoTapped(TShiftState Shift, float X, float Y)
{
    const int32_t i = GetItemAt(float(Round(X)), float(Round(Y)));
    // Taps on no item or on a disabled item are ignored. Ctrl or Command counts as the toggle key.
    if (i < 0 || !FList[size_t(i)]->Enabled)
        return;
    SetItemIndex(i, (Shift & ssShift) != 0, (Shift & (ssCtrl | ssCommand)) != 0);
}

void TKRVListModel::MoveUpItem()
{
    // With no item index (-1) the loop starts at -2 and nothing moves. The min keeps a stale index
    // past the end inside the list.
    for (int32_t i = std::min(FItemIndex, Count()) - 1; i >= 0; --i)
        if (FList[size_t(i)]->Enabled) {
            SetItemIndex(i, false, false);
            return;
        }
}

void TKRVListModel::MoveDownItem()
{
    // With no item index this starts at 0, so the first enabled item is chosen.
    for (int32_t i = std::max(FItemIndex + 1, 0); i < Count(); ++i)
        if (FList[size_t(i)]->Enabled) {
            SetItemIndex(i, false, false);
            return;
        }
}

void TKRVListModel::MoveHomeItem()
{
    for (int32_t i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->Enabled) {
            SetItemIndex(i, false, false);
            return;
        }
}

void TKRVListModel::MoveEndItem()
{
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (FList[size_t(i)]->Enabled) {
            SetItemIndex(i, false, false);
            return;
        }
}

// --- geometry and scrolling ------------------------------------------------

float TKRVListModel::ItemWidth() const { return FColumnWidth != 0 ? float(FColumnWidth) : FRegion.Width(); }

// Column mode counts the laid-out columns, which is 0 before the first layout.
int32_t TKRVListModel::ColumnCount() const { return FColumnWidth <= 0 ? 1 : int32_t(FColumns.size()); }

TRectF TKRVListModel::GetItemRect(int32_t Index) const
{
    if (!ValidIndex(Index))
        return {};
    const TKRVListItem& p = *FList[size_t(Index)];
    // Content position minus the scroll origin gives view units. The width is the column width or
    // the region width, never the item's own.
    const float left = float(p.x) - FOrigin.X;
    const float top = float(p.y) - FOrigin.Y;
    return { left, top, left + ItemWidth(), top + float(p.Height) };
}

int32_t TKRVListModel::GetItemAt(float x, float y) const
{
    // A linear scan whose rectangles include their left and top edges only. Where items overlap,
    // the lowest index wins.
    for (int32_t i = 0; i < Count(); ++i) {
        const TRectF r = GetItemRect(i);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return i;
    }
    return -1;
}

void TKRVListModel::SetOrigin(TPointF Value)
{
    if (FColumnWidth != 0)
        SetOrgX(Value.X);
    else
        SetOrgY(Value.Y);
}

bool TKRVListModel::ChangeOrigin(int32_t Delta)
{
    const TPointF before = FOrigin;
    // At either end of the range the clamped origin stays put, so this returns false (and SetOrg
    // runs DoStopSwiping).
    if (FColumnWidth != 0)
        SetOrgX(FOrigin.X + float(Delta));
    else
        SetOrgY(FOrigin.Y + float(Delta));
    return FOrigin != before;
}

void TKRVListModel::SetOrgY(float Value)
{
    const float height = FRegion.Height();
    // Example: FMaxHeight 1000, view 300 and Value 800 clamp to 700. Content no taller than the
    // view always gives 0. The X origin is zeroed, since only one axis scrolls at a time.
    if (!(Value >= 0)) // negative or NaN
        Value = 0;
    if (float(FMaxHeight) > height && Value > float(FMaxHeight) - height)
        Value = float(FMaxHeight) - height;
    if (height >= float(FMaxHeight))
        Value = 0;
    FOrigin.X = 0;
    // Positions are compared after rounding, so sub-unit moves count as unchanged and end the
    // swipe instead of redrawing.
    if (Round(Value) != Round(FOrigin.Y)) {
        FOrigin.Y = float(Round(Value));
        DoRefreshEvent();
        FValidating = false;
        DoOriginChanged();
    } else {
        DoStopSwiping();
    }
}

void TKRVListModel::SetOrgX(float Value)
{
    const float width = FRegion.Width();
    if (!(Value >= 0))
        Value = 0;
    if (float(FContentWidth) > width && Value > float(FContentWidth) - width)
        Value = float(FContentWidth) - width;
    if (width >= float(FContentWidth))
        Value = 0;
    FOrigin.Y = 0;
    if (Round(Value) != Round(FOrigin.X)) {
        FOrigin.X = float(Round(Value));
        DoRefreshEvent();
        FValidating = false;
        DoOriginChanged();
    } else {
        DoStopSwiping();
    }
}

void TKRVListModel::UpdateScrollbar()
{
    if (!OnScrollbarUpdate)
        return;
    if (FColumnWidth != 0) {
        // Reports the range as content minus view, plus the origin. Example: FMaxHeight 1000, view
        // 300 and origin 120 report (700, 120, shown); content that fits reports (0, 0, hidden).
        if (float(FContentWidth) > FRegion.Width())
            OnScrollbarUpdate(this, FContentWidth - Round(FRegion.Width()), Round(FOrigin.X), true);
        else
            OnScrollbarUpdate(this, 0, 0, false);
    } else if (float(FMaxHeight) > FRegion.Height()) {
        OnScrollbarUpdate(this, FMaxHeight - Round(FRegion.Height()), Round(FOrigin.Y), true);
    } else {
        OnScrollbarUpdate(this, 0, 0, false);
    }
}

// --- sorting and searching -------------------------------------------------

void TKRVListModel::ExchangeContents(int32_t i, int32_t j)
{
    TKRVListItem& a = *FList[size_t(i)];
    TKRVListItem& b = *FList[size_t(j)];
    // Contents are swapped between the item objects rather than the objects moved. Both items lose
    // their selection without an event.
    const TKRVListItemRec ra = a.GetStructure();
    a.AssignFrom(b.GetStructure());
    b.AssignFrom(ra);
}

void TKRVListModel::QuickSort(int32_t L, int32_t R, const TKRVListSortProc& Proc)
{
    // Recurses into the smaller part and loops over the larger, so the depth
    // stays logarithmic whatever the comparison answers.
    while (L < R) {
        // The pivot text is copied because ExchangeContents moves texts between items during the
        // scan.
        const QString P = FList[size_t(L + (R - L) / 2)]->Content;
        int32_t I = L;
        int32_t J = R;
        do {
            // The I < R and J > L checks stop the scans at the range's ends even when Proc answers
            // inconsistently.
            while (Proc(FList[size_t(I)]->Content, P) < 0 && I < R)
                ++I;
            while (Proc(P, FList[size_t(J)]->Content) < 0 && J > L)
                --J;
            if (I <= J) {
                if (I != J)
                    ExchangeContents(I, J);
                else
                    FList[size_t(I)]->FSelected = false;
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - L < R - I) {
            if (L < J)
                QuickSort(L, J, Proc);
            L = I;
        } else {
            if (I < R)
                QuickSort(I, R, Proc);
            R = J;
        }
    }
}

void TKRVListModel::Sort(const TKRVListSortProc& Proc)
{
    // An empty list or an empty Proc changes nothing and does not lay out.
    if (FList.empty() || !Proc)
        return;
    QuickSort(0, Count() - 1, Proc);
    UpdateControl();
}

void TKRVListModel::AutoSort() { Sort(CompareTextAscii); }

int32_t TKRVListModel::IndexOf(const QString& st) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (SameTextAscii(FList[size_t(i)]->Content, st))
            return i;
    return -1;
}

int32_t TKRVListModel::SeekNear(const QString& wst) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        QString t = FList[size_t(i)]->Content;
        if (FUseSpecText)
            while (t.startsWith(QChar(u'~')))
                t.remove(0, 2);
        // Only the first wst.size() characters are compared, so "app" finds "Apple".
        if (SameTextAscii(t.left(wst.size()), wst))
            return i;
    }
    return -1;
}

int32_t TKRVListModel::ScrollSeekNear(const QString& wst)
{
    const int32_t i = SeekNear(wst);
    if (i >= 0) {
        const TKRVListItem& p = *FList[size_t(i)];
        const float bottom = float(p.y + p.Height) - FOrigin.Y;
        const float top = float(p.y) - FOrigin.Y;
        // Only an item wholly outside the view scrolls. The scroll goes through SetOrgY, so it is
        // vertical and zeroes the X origin.
        if (bottom < 0 || top > FRegion.Height())
            SetOrgY(float(p.y));
    }
    return i;
}

// --- settings --------------------------------------------------------------

void TKRVListModel::SetEnableUpdated(bool Value)
{
    FEnableUpdated = Value;
    // Switching on lays out at once; switching off just stores the flag.
    if (Value)
        UpdateControl();
}

void TKRVListModel::SetShowLines(bool Value)
{
    FShowLines = Value;
    DoRefreshEvent();
}

void TKRVListModel::SetShowNumber(bool Value)
{
    FShowNumber = Value;
    DoRefreshEvent();
}

void TKRVListModel::SetIndent(int32_t Value)
{
    // NewItem copies FIndent, so existing items keep their own Indent. With AutoLineHeight the
    // list is laid out again; otherwise it is only refreshed.
    FIndent = Value;
    if (FAutoLineHeight)
        UpdateControl();
    else
        DoRefreshEvent();
}

void TKRVListModel::SetNumberColor(TColor Value)
{
    FNumberColor = Value;
    DoRefreshEvent();
}

void TKRVListModel::SetHighTextColor(TColor Value)
{
    FHighTextColor = Value;
    DoRefreshEvent();
}

void TKRVListModel::SetLineColor(TColor Value)
{
    FLineColor = Value;
    DoRefreshEvent();
}

void TKRVListModel::SetMinimumHeight(int32_t Value)
{
    FMinimumHeight = Value;
    // While EnableUpdated is off, the new minimum takes effect at the next layout.
    if (FEnableUpdated)
        UpdateControl();
}

void TKRVListModel::SetColumnWidth(int32_t Value)
{
    // Example: a region 600 wide bounds the width to 400, so 500 becomes 400 and -5 becomes 0 (row
    // mode).
    const int32_t bound = Round(double(FRegion.Width()) / 3 * 2);
    Value = std::min(std::max(Value, 0), bound);
    if (Value == FColumnWidth)
        return;
    // The old columns and their pictures are dropped before the width changes. The layout then
    // builds columns of the new width.
    DropColumns();
    FColumnWidth = Value;
    UpdateControl();
    DoRefreshEvent();
}

void TKRVListModel::SetColumnSpacing(int32_t Value)
{
    Value = std::clamp(Value, 0, 50);
    if (Value == FColumnSpacing)
        return;
    FColumnSpacing = Value;
    // Spacing changes the layout only in column mode; in row mode it is just stored.
    if (FColumnWidth > 0) {
        UpdateControl();
        DoRefreshEvent();
    }
}

void TKRVListModel::SetColumnLines(bool Value)
{
    FColumnLines = Value;
    if (FColumnWidth > 0)
        DoRefreshEvent();
}

void TKRVListModel::SetTopSpacing(int32_t Value)
{
    // An unchanged value returns before the layout and refresh.
    if (Value == FTopSpacing)
        return;
    FTopSpacing = Value;
    UpdateControl();
    DoRefreshEvent();
}

void TKRVListModel::SetBottomSpacing(int32_t Value)
{
    // An unchanged value returns before the layout and refresh.
    if (Value == FBottomSpacing)
        return;
    FBottomSpacing = Value;
    UpdateControl();
    DoRefreshEvent();
}

void TKRVListModel::SetTextAlignment(TTextAlign Value)
{
    // Only a refresh, with no layout, follows the change.
    FTextAlignment = Value;
    DoRefreshEvent();
}

} // namespace mirelo
