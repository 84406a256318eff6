#pragma once

// TKRVListModel: a list of text items laid out in rows (one under the other,
// scrolled vertically) or in columns of a fixed width (items flow top to bottom
// and wrap into the next column, scrolled horizontally). It numbers the items,
// draws separators, icons and selection bars, selects items singly or in
// groups, sorts and searches them, and reports its scroll range to its host.
// The scene's list box, the arranging exercise and the worksheets' arrangers
// are built on it.
//
// Items are drawn once into cached pictures (one per item in row mode, one per
// column in column mode), which the host paints with PaintContent; every
// layout drops them and painting makes them again. DrawControl draws nothing.
// The cached pictures of one model hold at most kMaxCacheBytes; past that the
// older ones are dropped and made again when next painted.
//
// Indices are 0-based; an index outside 0..Count-1 gives an empty text, 0, -1
// or no item, and changes nothing. Colours are TColor values; kNoColor (-1)
// marks "none" (background) or "the model's text colour" (text).
//
// Two update switches: EnableUpdated (this model's, off after creation) makes
// adding, inserting and MinimumHeight lay the list out at once; the base's
// EnableUpdate batches the text form and gates the refresh after a selection.

#include "exercise/exercise_model.h"
#include "graphics/picture_budget.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TCanvas;
class TDEXImage;
class TKRVListModel;

inline constexpr TColor kNoColor = 0xFFFFFFFFu;

// The contents of an item, as Sort exchanges them.
struct TKRVListItemRec {
    int32_t Index = 0;
    QString Content;
    int32_t Data = 0;
    TObject* ObjectData = nullptr;
    int32_t y = 0;
    int32_t Height = 0;
    int32_t TextHeight = 0;
    int32_t Number = 0;
    int32_t Indent = 0;
    TColor Color = 0;
    TColor TextColor = 0;
    bool Enabled = false;
    int32_t TrailIconIndex = -1;
};

class TKRVListItem : public TObject {
public:
    TKRVListItem() = default;
    ~TKRVListItem() override;

    bool Selected() const { return FSelected; }
    // A different value is stored and OnSelectedChanged fires.
    void SetSelected(bool Value);
    // The cached picture of the item (row mode), or null.
    const TBitmap* Bitmap() const { return FBitmap.get(); }
    void ClearCache();
    // Renders the item picture through the model's canvas.
    void RedrawItem(TKRVListModel& AModel);
    // The contents, with Index 0 and Enabled false.
    TKRVListItemRec GetStructure() const;
    // Takes the contents but Index, x and Enabled; clears Selected without the
    // event.
    void AssignFrom(const TKRVListItemRec& rec);

    TNotifyEvent OnSelectedChanged;

    int32_t Index = 0; // position in the list, rewritten by every layout
    QString Content;
    int32_t Data = 0;
    TObject* ObjectData = nullptr; // not owned
    int32_t x = 0; // content units, written by the layout
    int32_t y = 0;
    int32_t Height = 0;
    int32_t TextHeight = 0;
    int32_t Number = 0; // shown in front; the icon frame + 1 in icon numbering
    int32_t Indent = 0; // left indent of the text
    TColor Color = 0; // background; kNoColor: none
    TColor TextColor = 0; // kNoColor: the model's
    // A disabled item is passed over by taps, the item index, the keyboard
    // moves and range selection, and painted at DisableOpacity.
    bool Enabled = false;
    int32_t TrailIconIndex = -1; // frame of TrailIcons at the right end; -1 none

private:
    friend class TKRVListModel;
    std::unique_ptr<TBitmap> FBitmap;
    bool FSelected = false;
    TKRVListModel* FModel = nullptr; // accounts for the cached picture
};

// One column of column mode and its cached picture.
class TKRVListColumnInfo : public TObject {
public:
    TKRVListColumnInfo(TKRVListModel& AModel, int32_t AStart, int32_t AEnd, int32_t APos);
    ~TKRVListColumnInfo() override;

    const TBitmap* Bitmap() const { return FBitmap.get(); }
    // Draws the column's items into its picture (ColumnWidth x the model
    // height, times the canvas scale).
    void BuildContent(TKRVListModel& AModel);
    // The picture stretched into ADest, opacity 0..1.
    void Draw(TCanvas& ACanvas, const TRectF& ADest, float AOpacity) const;
    void ClearBitmap();
    // Draws the item again into its band of the picture, when there is one.
    void RedrawItem(TKRVListModel& AModel, TKRVListItem& p);

    int32_t startIndex = 0;
    int32_t endIndex = -1; // startIndex - 1 for an empty column
    int32_t position = 0; // left edge in content units

private:
    TKRVListModel& FModel;
    std::unique_ptr<TBitmap> FBitmap;
};

// Draws item p (Index in the list) instead of DrawItem.
using TKRVListDrawItem
    = std::function<void(TObject* Sender, TDibCanvas& ACanvas, int32_t Index, TKRVListItem* p, bool ASelected)>;
// Asked before the built-in number; setting handled suppresses it.
using TKRVListDrawNumber = std::function<void(TObject* Sender, TDibCanvas& ACanvas, TKRVListItem* p, bool& handled)>;
// The height of an item (while AutoLineHeight is off); 0 measures the text.
using TKRVMeasureItem = std::function<void(TObject* Sender, int32_t Index, TKRVListItem* p, int32_t& h)>;
// Negative, zero or positive.
using TKRVListSortProc = std::function<int32_t(const QString& a, const QString& b)>;

class TKRVListModel : public TExerciseModel {
public:
    explicit TKRVListModel(const TRectF& ARegion);
    ~TKRVListModel() override;

    // More items than this are refused (one log line per model).
    static constexpr int32_t kMaxItems = 65536;
    // Bytes of cached pictures one model keeps.
    static constexpr int64_t kMaxCacheBytes = int64_t(64) * 1024 * 1024;

    // --- items ------------------------------------------------------------------

    int32_t Count() const { return int32_t(FList.size()); }
    void Clear();
    // Appends an item: the model's Indent, Number = Count + 1, no colours,
    // enabled. Lays out when EnableUpdated and AUpdate. Null when the list is
    // full.
    TKRVListItem* AddItem(const QString& st, bool AUpdate = true);
    // As AddItem at AtIndex (0..Count), with the model's TextColor and Number
    // 0; null when AtIndex is out of range or the list is full.
    TKRVListItem* InsertItem(const QString& st, int32_t AtIndex, bool AUpdate = true);
    TKRVListItem* AddItemData(const QString& st, int32_t AData);
    TKRVListItem* AddItemObject(const QString& st, TObject* AObj);
    TKRVListItem* InsertItemData(const QString& st, int32_t AData, int32_t AtIndex);
    TKRVListItem* InsertItemObject(const QString& st, TObject* AObject, int32_t AtIndex);
    // Takes the item out at CurIndex and puts it back at NewIndex, then lays
    // out.
    void MoveItem(int32_t CurIndex, int32_t NewIndex);
    void DeleteItem(int32_t Idx);
    TKRVListItem* GetListItem(int32_t Index) const;
    QString GetItem(int32_t Index) const;
    void SetItem(int32_t Index, const QString& Value);
    int32_t GetItemData(int32_t Index) const;
    void SetItemData(int32_t Index, int32_t Value);
    TObject* GetItemObject(int32_t Index) const;
    void SetItemObject(int32_t Index, TObject* Value);
    // Item texts joined by CR LF. Setting a text that is blank after trimming
    // keeps the list; any other text replaces the items by its lines (empty
    // lines too).
    QString Text() const;
    void SetText(const QString& Value);
    // Number of item i := i + 1.
    virtual void Renumbering();

    // --- selection ----------------------------------------------------------------

    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value) { SetItemIndex(Value, false, false); }
    // Makes Value (-1: none) the item index and the only selected item,
    // scrolling it into view; with MultiSelect, IsShift selects a range and
    // IsCtrl toggles. Fires the refresh event, then OnListChanged.
    void SetItemIndex(int32_t Value, bool IsShift, bool IsCtrl);
    bool GetSelected(int32_t Index) const;
    // Sets the flag (without MultiSelect, clearing the others first); the item
    // index stays.
    void SetSelected(int32_t Index, bool Value);
    void ClearSelection();
    int32_t SelCount() const;
    void MoveUpItem();
    void MoveDownItem();
    void MoveHomeItem();
    void MoveEndItem();
    // The enabled item at the view point (Round(X), Round(Y)) becomes the item
    // index (with the shift keys' meaning).
    virtual void DoTapped(TShiftState Shift, float X, float Y);

    // --- geometry and scrolling ---------------------------------------------------

    // ColumnWidth when set, else the region's width.
    float ItemWidth() const;
    int32_t ColumnCount() const;
    int32_t MaxHeight() const { return FMaxHeight; }
    // The item's rectangle in view units; all zero out of range.
    TRectF GetItemRect(int32_t Index) const;
    // The first item whose view rectangle holds the point (left and top edges
    // inside); -1.
    int32_t GetItemAt(float x, float y) const;
    // Row mode: SetOrgY; column mode: SetOrgX.
    void SetOrigin(TPointF Value) override;
    // Scrolls by Delta units; true when the origin moved.
    bool ChangeOrigin(int32_t Delta);
    // Clamped into the scroll range, in whole units; an unchanged value runs
    // DoStopSwiping.
    void SetOrgX(float Value);
    void SetOrgY(float Value);
    int32_t GetExerciseHeight() const override { return FMaxHeight; }

    // --- sorting and searching ----------------------------------------------------

    // Sorts the item contents (not the item objects) by Proc, then lays out.
    void Sort(const TKRVListSortProc& Proc);
    // Sort by the case-blind comparison of the texts.
    void AutoSort();
    // The first item whose text equals st, case-blind; -1.
    int32_t IndexOf(const QString& st) const;
    // The first item whose text begins with wst, case-blind (markup codes at
    // its start skipped when UseSpecText); -1.
    int32_t SeekNear(const QString& wst) const;
    // SeekNear, scrolling a found item that lies wholly outside the view to the
    // top.
    int32_t ScrollSeekNear(const QString& wst);

    // --- drawing ------------------------------------------------------------------

    // The cached pictures of the items in view onto ACanvas: row mode at
    // (pt + item position - origin) x SubScale, column mode column by column.
    // Opacity 0..1.
    void PaintContent(TCanvas& ACanvas, TPointF pt, float AOpacity, float SubScale);
    virtual void DrawItem(TDibCanvas& ACanvas, int32_t Index, TKRVListItem& p, bool ASelected);
    virtual void DrawNumber(TDibCanvas& ACanvas, TKRVListItem& p);
    bool SpecialDrawing() const { return FSpecialDrawing; }
    // Bytes of the cached pictures now held.
    int64_t CachedPictureBytes() const { return FCacheBudget.Used(); }

    // --- layout -------------------------------------------------------------------

    void PrepareContext() override;
    void UpdateScrollbar() override;
    void DrawControl(TDibCanvas& ACanvas) override { }
    void ClearCaches() override;
    void UpdateControl() override;

    // --- settings -----------------------------------------------------------------

    bool EnableUpdated() const { return FEnableUpdated; }
    void SetEnableUpdated(bool Value);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value);
    bool ShowNumber() const { return FShowNumber; }
    void SetShowNumber(bool Value);
    int32_t Indent() const { return FIndent; }
    void SetIndent(int32_t Value);
    bool AutoLineHeight() const { return FAutoLineHeight; }
    void SetAutoLineHeight(bool Value) { FAutoLineHeight = Value; }
    TColor NumberColor() const { return FNumberColor; }
    void SetNumberColor(TColor Value);
    TColor HighTextColor() const { return FHighTextColor; }
    void SetHighTextColor(TColor Value);
    TColor HighNumberColor() const { return FHighNumberColor; }
    void SetHighNumberColor(TColor Value) { FHighNumberColor = Value; }
    TColor HighlightBarColor() const { return FHighlightBarColor; }
    void SetHighlightBarColor(TColor Value) { FHighlightBarColor = Value; }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    // Item texts are "~" markup.
    bool UseSpecText() const { return FUseSpecText; }
    void SetUseSpecText(bool Value) { FUseSpecText = Value; }
    TColor SpecialMColor() const { return FSpecialMColor; }
    void SetSpecialMColor(TColor Value) { FSpecialMColor = Value; }
    TColor SpecialNColor() const { return FSpecialNColor; }
    void SetSpecialNColor(TColor Value) { FSpecialNColor = Value; }
    TColor SpecialMHighColor() const { return FSpecialMHighColor; }
    void SetSpecialMHighColor(TColor Value) { FSpecialMHighColor = Value; }
    TColor SpecialNHighColor() const { return FSpecialNHighColor; }
    void SetSpecialNHighColor(TColor Value) { FSpecialNHighColor = Value; }
    bool AutoNumbering() const { return FAutoNumbering; }
    void SetAutoNumbering(bool Value) { FAutoNumbering = Value; }
    int32_t MinimumHeight() const { return FMinimumHeight; }
    void SetMinimumHeight(int32_t Value);
    // 0: row mode. Clamped to 0 .. Round(region width / 3 x 2).
    int32_t ColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(int32_t Value);
    // Clamped to 0..50.
    int32_t ColumnSpacing() const { return FColumnSpacing; }
    void SetColumnSpacing(int32_t Value);
    bool ColumnLines() const { return FColumnLines; }
    void SetColumnLines(bool Value);
    int32_t TopSpacing() const { return FTopSpacing; }
    void SetTopSpacing(int32_t Value);
    int32_t BottomSpacing() const { return FBottomSpacing; }
    void SetBottomSpacing(int32_t Value);
    // Extra height of every measured item.
    int32_t ItemSpacing() const { return FItemSpacing; }
    void SetItemSpacing(int32_t Value) { FItemSpacing = Value; }
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    // Number icons and trailing icons (not owned).
    TDEXImage* Icons() const { return FIcons; }
    void SetIcons(TDEXImage* Value) { FIcons = Value; }
    TDEXImage* TrailIcons() const { return FTrailIcons; }
    void SetTrailIcons(TDEXImage* Value) { FTrailIcons = Value; }
    int32_t IconMargin() const { return FIconMargin; }
    void SetIconMargin(int32_t Value) { FIconMargin = Value; }
    TTextAlign TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TTextAlign Value);
    // Opacity factor of disabled items, 0..1.
    float DisableOpacity() const { return FDisableOpacity; }
    void SetDisableOpacity(float Value) { FDisableOpacity = Value; }

    // The sender of the list's own events (none unless an owner sets it).
    TObject* Parent = nullptr;
    // After a selection change made through SetItemIndex (the list's own event,
    // not the model's OnChanged).
    TNotifyEvent OnListChanged;
    // After a column layout that changed the number of columns.
    TNotifyEvent OnColumnChanged;
    TKRVListDrawItem OnDrawItem;
    TKRVListDrawNumber OnDrawNumber;
    TKRVMeasureItem OnMeasureItem;

protected:
    void FontChanged() override;
    // Measures item i (its TextHeight and Height).
    void MeasureItem(int32_t Index, TKRVListItem& p);
    void ListChanged();
    bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < Count(); }
    // A new item of the list, wired to the model.
    std::unique_ptr<TKRVListItem> NewItem(const QString& st);
    // Takes the item out at CurIndex and puts it back at NewIndex (both valid),
    // without a layout.
    void ShiftItem(int32_t CurIndex, int32_t NewIndex);
    // The canvas size of a cached picture: w x h units times the scale, each
    // side 1..the canvas limit.
    TSize CacheSize(float w, float h) const;
    // Frees every cached picture; the next paint draws the items again.
    void DropPictures();
    bool HasRoom();

    std::vector<std::unique_ptr<TKRVListItem>> FList;
    bool FSpecialDrawing = false;
    bool FEnableUpdated = false;

private:
    friend class TKRVListItem;
    friend class TKRVListColumnInfo;

    void LayoutRows();
    void LayoutColumns();
    void ItemSelectedChanged(TKRVListItem& p);
    void DropColumns();
    void ScrollIntoView(int32_t Index);
    void ExtendSelection(int32_t Value, bool IsShift, bool IsCtrl);
    void QuickSort(int32_t L, int32_t R, const TKRVListSortProc& Proc);
    void ExchangeContents(int32_t i, int32_t j);
    // Draws item p through OnDrawItem or DrawItem.
    void RenderItem(TDibCanvas& ACanvas, TKRVListItem& p);
    // Room for a cached picture of w x h pixels: older pictures go when the
    // budget would be passed.
    // Counts a cached picture of w x h pixels, dropping the others when the
    // budget would be passed; false when it cannot be made.
    bool ReserveCache(int32_t w, int32_t h);
    void ReleaseCache(const TBitmap& picture);

    std::vector<std::unique_ptr<TKRVListColumnInfo>> FColumns;
    int32_t FMaxHeight = 0;
    int32_t FContentWidth = 0;
    int32_t FItemIndex = -1;
    bool FShowLines = true;
    bool FShowNumber = true;
    int32_t FIndent = 30;
    bool FAutoLineHeight = true;
    TColor FNumberColor = 0x000080;
    TColor FHighTextColor = 0xFFFFFF;
    TColor FHighNumberColor = 0xFFFFFF;
    TColor FHighlightBarColor = 0xCB6C00;
    TColor FLineColor = 0xF2DAB0;
    bool FUseSpecText = false;
    TColor FSpecialMColor = 0x0036C2;
    TColor FSpecialNColor = 0x9400BE;
    TColor FSpecialMHighColor = 0xB2FCFF;
    TColor FSpecialNHighColor = 0x00FF8B;
    bool FAutoNumbering = true;
    int32_t FMinimumHeight = 44;
    int32_t FColumnWidth = 0;
    int32_t FColumnSpacing = 8;
    bool FColumnLines = true;
    int32_t FTopSpacing = 0;
    int32_t FBottomSpacing = 0;
    int32_t FItemSpacing = 0;
    bool FMultiSelect = false;
    TDEXImage* FIcons = nullptr;
    TDEXImage* FTrailIcons = nullptr;
    int32_t FIconMargin = 4;
    TTextAlign FTextAlignment = TTextAlign::Leading;
    float FDisableOpacity = 1.0f;
    TPictureBudget FCacheBudget { kMaxCacheBytes };
    bool FRefusalLogged = false;
};

} // namespace mirelo
