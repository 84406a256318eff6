/*
 * Wraps a list model as a scene object: the model lays out, selects and draws the items, and this
 * object paints it into its content picture, answers the script's codes and serves the scene's
 * list commands. Script codes and property-text lines go through the static property table, whose
 * entries either read and write model getters and setters directly or call the small handlers in
 * the anonymous namespace. Those handlers act either on the model's selected index or on the
 * current item, which the object keeps itself. It tracks that item in FSelItem and FSelIndex,
 * updates it on adds and on selection changes, and clears it on delete and clear. Picture mode
 * swaps the model's measure and draw handlers for ones that show scene pictures, keeping the text
 * list aside in FInitText.
 */
#include "objects/exercise/vx_listbox.h"

#include "base/general_types.h"
#include "engine/kind_codes.h"
#include "engine/vx_obj_events.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exer_list.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "objects/drawn_controls.h"
#include "objects/exercise/exercise_props.h"
#include "objects/exercise/exercise_text_rows.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/control.h"

#include <algorithm>

namespace mirelo {

namespace {

using K = TVXObjListBox;
using M = TKRVListModel;

// ---- Codes that need code ----

void SetItemTextCode(K& obj, const TVXSetArgs& a)
{
    // Acts on the model's selected index, not on the current item used by the per-item codes, then
    // refreshes the control so the new text shows.
    obj.List().SetItem(obj.List().ItemIndex(), a.Text);
    obj.UpdateControl();
}

TValueKind ItemTextValue(K& obj, TVXGetArgs& out)
{
    out.Text = obj.List().GetItem(obj.List().ItemIndex());
    return TValueKind::Text;
}

void NewItemCode(K& obj, const TVXSetArgs& a)
{
    // Goes through the object, not the model, so the new item becomes the current item.
    obj.AddItem(a.Text);
}

void SetItemDataCode(K& obj, const TVXSetArgs& a)
{
    // The number is rounded to an integer before it is stored, so 2.6 is stored as 3.
    obj.List().SetItemData(obj.List().ItemIndex(), Round(a.Number));
}

TValueKind ItemDataValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.List().GetItemData(obj.List().ItemIndex());
    return TValueKind::Number;
}

TValueKind CountValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.List().Count();
    return TValueKind::Number;
}

TValueKind ColCountValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.List().ColumnCount();
    return TValueKind::Number;
}

void EnableUpdateCode(K& obj, const TVXSetArgs& a)
{
    obj.List().SetEnableUpdate(a.Number != 0);
    // The refresh runs only when the model reports an update after the flag is set; switching
    // updates off never repaints.
    if (obj.List().EnableUpdated())
        obj.RefreshContent();
}

TValueKind EnableUpdateValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.List().EnableUpdate() ? 1 : 0;
    return TValueKind::Number;
}

void DataTextCode(K& obj, const TVXSetArgs& a)
{
    // Goes through the virtual SetText, so a derived kind's own handling of text applies.
    obj.SetText(a.Text);
}

TValueKind DataTextValue(K& obj, TVXGetArgs& out)
{
    out.Text = obj.List().Text();
    return TValueKind::Text;
}

void ItemIndentCode(K& obj, const TVXSetArgs& a)
{
    if (TKRVListItem* p = obj.CurrentItem())
        p->Indent = Round(a.Number);
}

TValueKind ItemIndentValue(K& obj, TVXGetArgs& out)
{
    const TKRVListItem* p = obj.CurrentItem();
    // With no current item, the list's own indent is given instead of an item's.
    out.Number = p ? p->Indent : obj.List().Indent();
    return TValueKind::Number;
}

// An icon number of the current item; -1 without one.
template<int32_t TKRVListItem::*Field> void ItemIconFieldCode(K& obj, const TVXSetArgs& a)
{
    if (TKRVListItem* p = obj.CurrentItem())
        p->*Field = Round(a.Number);
}

template<int32_t TKRVListItem::*Field> TValueKind ItemIconFieldValue(K& obj, TVXGetArgs& out)
{
    const TKRVListItem* p = obj.CurrentItem();
    // An item field chosen at compile time, so one pair of functions serves both ItemIcon and
    // ItemTrailIcon.
    out.Number = p ? p->*Field : -1;
    return TValueKind::Number;
}

void ItemEnableCode(K& obj, const TVXSetArgs& a)
{
    if (TKRVListItem* p = obj.CurrentItem())
        p->Enabled = a.Number != 0;
}

TValueKind ItemEnableValue(K& obj, TVXGetArgs& out)
{
    const TKRVListItem* p = obj.CurrentItem();
    // Reads 1 when there is no current item, so a missing item counts as enabled.
    out.Number = !p || p->Enabled ? 1 : 0;
    return TValueKind::Number;
}

// "Text": the list text on one line (the text kept aside in picture mode).
void WriteListText(const K& obj, QString& text)
{
    text += QStringLiteral("Text:");
    // Writes the whole list on one line, ended by a carriage return (character 13).
    text += ExerciseTextToLine(obj.FUseImages ? obj.FInitText : obj.List().Text());
    text += QChar(13);
}

void ReadListText(K& obj, const QString& value)
{
    // Only kept here; ReadFromStream applies it once every property has been read, so the
    // UseImages setting is known by then.
    obj.FInitText = ExerciseTextFromLine(value);
}

void ReadUseImages(K& obj, const QString& value)
{
    // Sets the field directly, without SetUseImageList, so nothing is rebuilt while reading;
    // ReadFromStream does that afterwards.
    obj.FUseImages = PropStrToBool(value);
}

} // namespace

TVXObjListBox::TVXObjListBox()
{
    FStyle = kind::ListBox;
    FID = -1;
    FKeysNeeded = false;
    InitExercise();
    FUseExternalDibFont = false;
    // Overrides the 0.3 that CreateModel sets, so disabled items are drawn at full opacity;
    // CopyFrom sets the same value.
    List().SetDisableOpacity(1.0f);
    // List() dereferences FModel, so the model must already exist here.
    HookModel();
}

TVXObjListBox::~TVXObjListBox()
{
    // The model draws with the strips: it goes first.
    FModel.reset();
}

TVXKindInfo TVXObjListBox::KindInfo()
{
    // The kind is registered with NoScenePicture set.
    return VXKinds::KindOf<TVXObjListBox>(kind::ListBox, QStringLiteral("TVXObjListBox"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjListBox::CreateModel()
{
    // The model's bounds start at the object's current width and height.
    auto model = std::make_unique<TKRVListModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
    model->SetDisableOpacity(0.3f);
    return model;
}

TKRVListModel& TVXObjListBox::List() const
{
    // Relies on FModel having been made by CreateModel, which always returns a TKRVListModel; a
    // null FModel is not checked.
    return static_cast<TKRVListModel&>(*FModel);
}

void TVXObjListBox::HookModel()
{
    TKRVListModel& list = List();
    list.Parent = this;
    // Both model notifications lead to SelectionChanged; the lambdas capture this, so they must be
    // set again whenever the model comes from another object.
    list.OnChanged = [this](TObject*) { SelectionChanged(); };
    list.OnListChanged = [this](TObject*) { SelectionChanged(); };
}

const TVXPropertyTable& TVXObjListBox::PropertyTable() const
{
    // Built once and shared by every list box; entries chain to the base exercise table. Named
    // entries are written to and read from the property text; ColWidth is routed through
    // K::SetColumnWidth so the linked scroll bar is laid out again, and the cast on SetItemIndex
    // picks its int32_t overload.
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            ModelProp<&M::HighTextColor, &M::SetHighTextColor>(pcSelFontColor, u"SelFontColor").Color(),
            ModelProp<&M::HighlightBarColor, &M::SetHighlightBarColor>(pcHighlightColor, u"Highlight").Color(),
            ModelProp<&M::Indent, &M::SetIndent>(pcIndent, u"Indent"),
            ModelProp<&M::ShowNumber, &M::SetShowNumber>(pcShowNumber, u"ShowNum"),
            ModelProp<&M::NumberColor, &M::SetNumberColor>(pcNumberColor, u"NumColor").Color(),
            ModelProp<&M::ShowLines, &M::SetShowLines>(pcShowLines, u"ShowLines"),
            ModelProp<&M::AutoLineHeight, &M::SetAutoLineHeight>(pcAutoHeight, u"AutoHeight"),
            ModelProp<&M::MinimumHeight, &M::SetMinimumHeight>(pcMinimumHeight, u"MinHeight"),
            ModelProp<&M::ColumnWidth, &M::SetColumnWidth>(pcColWidth, u"ColWidth").Set<&K::SetColumnWidth>(),
            ModelProp<&M::ColumnSpacing, &M::SetColumnSpacing>(pcColSpacing, u"ColSpacing").Default(8),
            ModelProp<&M::BottomSpacing, &M::SetBottomSpacing>(pcBottomSpace, u"BottomSpacing"),
            ModelProp<&M::TopSpacing, &M::SetTopSpacing>(pcTopSpace, u"TopSpacing"),
            ModelProp<&M::ColumnLines, &M::SetColumnLines>(pcColLines, u"ColLines"),
            ModelProp<&M::HighNumberColor, &M::SetHighNumberColor>(pcHighNumColor, u"HighNumColor").Color(),
            ModelProp<&M::LineColor, &M::SetLineColor>(pcLineColor, u"LineColor").Color(),
            ModelProp<&M::AutoNumbering, &M::SetAutoNumbering>(pcAutoNumber, u"AutoNumber"),
            Prop(0, u"Text").OnWriteLines<WriteListText>().OnRead<ReadListText>(),
            Prop<&K::FUseImages>(pcUseImages, u"UseImages")
                .Set<&K::SetUseImageList>()
                .OnRead<ReadUseImages>()
                .NoCopy(),
            Prop<&K::FImageList>(pcImageList, u"Images").Set<&K::SetImageList>().NoCopy(),
            ModelProp<&M::UseSpecText, &M::SetUseSpecText>(pcUseFormatText, u"UseFmtText"),
            ModelProp<&M::SpecialMColor, &M::SetSpecialMColor>(pcMColor, u"MColor").Color(),
            ModelProp<&M::SpecialNColor, &M::SetSpecialNColor>(pcNColor, u"NColor").Color(),
            ModelProp<&M::SpecialMHighColor, &M::SetSpecialMHighColor>(pcMSelColor, u"MSelColor").Color(),
            ModelProp<&M::SpecialNHighColor, &M::SetSpecialNHighColor>(pcNSelColor, u"NSelColor").Color(),
            Prop<&K::FAlign>(pcAlignment, u"Align").Set<&K::SetAlignment>().ReadBy<&K::SetAlignment>().NoCopy(),
            Prop<&K::FIconID>(pcIconID, u"IconID").Set<&K::SetIconID>(),
            Prop<&K::FTrailIconID>(pcTrailIconID, u"TrailIconID").Set<&K::SetTrailIconID>(),
            // Codes without a line.
            Prop(pcText).OnSet<SetItemTextCode>().OnGet<ItemTextValue>(),
            Prop(pcNewItem).OnSet<NewItemCode>(),
            ModelProp<&M::ItemIndex, static_cast<void (M::*)(int32_t)>(&M::SetItemIndex)>(pcItemIndex),
            Prop(pcItemData).OnSet<SetItemDataCode>().OnGet<ItemDataValue>(),
            Prop(pcCount).OnGet<CountValue>().ReadOnly(),
            Prop(pcColCount).OnGet<ColCountValue>().ReadOnly(),
            Prop(pcEnableUpdate).OnSet<EnableUpdateCode>().OnGet<EnableUpdateValue>(),
            Prop(pcDataText).OnSet<DataTextCode>().OnGet<DataTextValue>(),
            Prop<&K::FSelIndex>(pcIndex).Set<&K::SetSelIndex>().NoCopy(),
            Prop(pcItemIndent).OnSet<ItemIndentCode>().OnGet<ItemIndentValue>(),
            Prop(pcItemIcon)
                .OnSet<ItemIconFieldCode<&TKRVListItem::Number>>()
                .OnGet<ItemIconFieldValue<&TKRVListItem::Number>>(),
            Prop(pcItemTrailIcon)
                .OnSet<ItemIconFieldCode<&TKRVListItem::TrailIconIndex>>()
                .OnGet<ItemIconFieldValue<&TKRVListItem::TrailIconIndex>>(),
            Prop(pcItemEnable).OnSet<ItemEnableCode>().OnGet<ItemEnableValue>(),
        },
        {pcText, pcDataText, pcItemIndex, pcIndex, pcItemData, pcItemIcon, pcItemTrailIcon, pcItemEnable, pcCount,
            pcNewItem, pcMinimumHeight, pcColCount, pcColWidth, pcColSpacing, pcColLines, pcHighNumColor, pcLineColor,
            pcAutoNumber, pcHideScrollbar, pcUseImages, pcImageList, pcUseFormatText, pcMColor, pcNColor, pcMSelColor,
            pcNSelColor, pcItemIndent, pcAlignment, pcIconID, pcTrailIconID, pcBottomSpace, pcTopSpace});
    return table;
}

// ---- Current item ----

TKRVListItem* TVXObjListBox::CurrentItem() const
{
    if (!FSelItem || !FModel)
        return nullptr;
    // Held only while the list still holds it.
    const TKRVListModel& list = List();
    // A linear scan, so the pointer is never used after the item has left the list; after a delete
    // or clear this returns null.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.GetListItem(i) == FSelItem)
            return list.GetListItem(i);
    return nullptr;
}

TKRVListItem* TVXObjListBox::MakeCurrent(TKRVListItem* item)
{
    FSelItem = item;
    // The item's place at once, so that Index and the per-item codes agree
    // before the next layout.
    FSelIndex = -1;
    if (item) {
        const TKRVListModel& list = List();
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.GetListItem(i) == item) {
                // The first match wins; if the item is not in the list, FSelIndex stays -1.
                FSelIndex = i;
                break;
            }
    }
    return item;
}

void TVXObjListBox::SetSelIndex(int32_t value)
{
    FSelIndex = value;
    // The pointer is taken from the model's item at that index; CurrentItem later checks it is
    // still in the list.
    FSelItem = List().GetListItem(value);
}

void TVXObjListBox::SelectionChanged()
{
    // Follows the model's selected index; OnClick runs only when an item is selected, click events
    // are enabled and a click macro exists.
    TKRVListItem* item = List().GetListItem(List().ItemIndex());
    FSelItem = item;
    if (item && EnableClickEvent && EventMacro(EventSlotOfCode(ecClick)))
        DoOnClick();
}

// ---- List operations ----

TKRVListItem* TVXObjListBox::AddItem(const QString& st)
{
    // Every add and insert makes the new item current, so the per-item codes address it at once.
    return MakeCurrent(List().AddItem(st, true));
}

TKRVListItem* TVXObjListBox::AddItemData(const QString& st, int32_t data)
{
    return MakeCurrent(List().AddItemData(st, data));
}

TKRVListItem* TVXObjListBox::InsertItem(const QString& st, int32_t atIndex)
{
    return MakeCurrent(List().InsertItem(st, atIndex, true));
}

TKRVListItem* TVXObjListBox::InsertItemData(const QString& st, int32_t data, int32_t atIndex)
{
    return MakeCurrent(List().InsertItemData(st, data, atIndex));
}

void TVXObjListBox::MoveItem(int32_t curIndex, int32_t newIndex)
{
    List().MoveItem(curIndex, newIndex);
}

void TVXObjListBox::DeleteItem(int32_t index)
{
    List().DeleteItem(index);
    // Any deletion, whichever index it removes, drops the current item and index.
    FSelItem = nullptr;
    FSelIndex = -1;
}

void TVXObjListBox::Clear()
{
    List().Clear();
    FSelItem = nullptr;
    FSelIndex = -1;
}

void TVXObjListBox::Sort()
{
    List().AutoSort();
}

QString TVXObjListBox::ItemText(int32_t index) const
{
    return List().GetItem(index);
}

int32_t TVXObjListBox::ItemDataIndex(int32_t index) const
{
    return List().GetItemData(index);
}

int32_t TVXObjListBox::ItemIconIndex(int32_t index) const
{
    const TKRVListItem* p = List().GetListItem(index);
    return p ? p->Number : -1;
}

int32_t TVXObjListBox::ItemTrailIconIndex(int32_t index) const
{
    const TKRVListItem* p = List().GetListItem(index);
    return p ? p->TrailIconIndex : -1;
}

int32_t TVXObjListBox::IndexOf(const QString& st) const
{
    return List().IndexOf(st);
}

int32_t TVXObjListBox::Count() const
{
    return List().Count();
}

QString TVXObjListBox::GetItemText(int32_t index) const
{
    // Any style other than kind::ListBox gets empty text, 0 or -1 from these reading functions.
    return FStyle == kind::ListBox ? ItemText(index) : QString();
}

int32_t TVXObjListBox::GetItemData(int32_t index) const
{
    return FStyle == kind::ListBox ? ItemDataIndex(index) : 0;
}

int32_t TVXObjListBox::GetItemIconIndex(int32_t index) const
{
    return FStyle == kind::ListBox ? ItemIconIndex(index) : -1;
}

int32_t TVXObjListBox::GetItemTrailIconIndex(int32_t index) const
{
    return FStyle == kind::ListBox ? ItemTrailIconIndex(index) : -1;
}

void TVXObjListBox::SetText(const QString& value)
{
    List().SetText(value);
    // Repaints at once only in design mode; during play the model's own updates apply.
    if (FParent && FParent->Designing) {
        UpdateControl();
        RefreshContent();
    }
}

// ---- Settings ----

void TVXObjListBox::SetAlignment(int32_t value)
{
    FAlign = value;
    // Example: 1 centres the text; 5 is stored in FAlign but leaves the model's alignment as it
    // was.
    switch (value) {
    case 0:
        List().SetTextAlignment(TTextAlign::Leading);
        break;
    case 1:
        List().SetTextAlignment(TTextAlign::Center);
        break;
    case 2:
        List().SetTextAlignment(TTextAlign::Trailing);
        break;
    default:
        break;
    }
}

void TVXObjListBox::SetColumnWidth(int32_t value)
{
    List().SetColumnWidth(value);
    TVXObjScrollbar* bar = Scrollbar();
    // A missing bar, or one with its own picture (FDib set), is left as it is.
    if (!bar || bar->FDib)
        return;
    // The bar keeps its thickness: the width of a vertical bar (orientation 1) or the height of a
    // horizontal one.
    const int32_t thickness = bar->FOrient == 1 ? bar->Width() : bar->Height();
    // A width of 0 or less means a single scrolling column, so a vertical bar is placed along the
    // right edge; otherwise the items run in columns and a horizontal bar goes under the object.
    if (List().ColumnWidth() <= 0) {
        bar->SetSize(thickness, FHeight);
        bar->SetPosition(Fx + float(FWidth), Fy);
        bar->SetOrientation(1);
    } else {
        bar->SetSize(FWidth, thickness);
        bar->SetPosition(Fx, Fy + float(FHeight));
        bar->SetOrientation(0);
    }
}

void TVXObjListBox::SetUseImageList(bool value)
{
    // Setting the same value again does nothing, so the text set aside is not overwritten by the
    // picture list.
    if (value == FUseImages)
        return;
    FUseImages = value;
    if (value) {
        // The text must be saved before BuildImageList clears the list.
        FInitText = List().Text();
        List().SetAutoLineHeight(false);
        TakeOverDrawing(true);
        BuildImageList();
    } else {
        TakeOverDrawing(false);
        List().SetAutoLineHeight(true);
        // An empty saved text leaves the list as it is.
        if (!FInitText.isEmpty())
            SetText(FInitText);
    }
}

void TVXObjListBox::SetImageList(const QString& value)
{
    if (value == FImageList)
        return;
    FImageList = value;
    // Outside picture mode the list is only stored, to be used when picture mode is switched on.
    if (FUseImages)
        BuildImageList();
}

void TVXObjListBox::TakeOverDrawing(bool on)
{
    TKRVListModel& list = List();
    if (!on) {
        list.OnMeasureItem = nullptr;
        list.OnDrawItem = nullptr;
        return;
    }
    // Example: minimum height 0, picture 150 tall, object 100 tall gives max(0,150)=150, then
    // min(150,100)=100. With no picture and a minimum of 0 the height falls back to 20.
    list.OnMeasureItem = [this](TObject*, int32_t, TKRVListItem* p, int32_t& h) {
        const TDibObject* picture = FParent && p ? FParent->GetDib(p->Data) : nullptr;
        h = List().MinimumHeight();
        if (picture)
            h = std::max(h, picture->Height());
        if (h <= 0)
            h = 20;
        h = std::min(h, FHeight);
    };
    list.OnDrawItem = [this](TObject*, TDibCanvas& canvas, int32_t index, TKRVListItem* p, bool selected) {
        if (!p)
            return;
        TKRVListModel& model = List();
        const float x = float(p->x);
        const float y = float(p->y);
        const float w = model.ItemWidth();
        const float h = float(p->Height);
        if (selected)
            canvas.FillRect({x, y, x + w, y + h}, 12, 12, 15, ColorToAlphaColor(model.HighlightBarColor()), 0.8f);
        const TDibObject* picture = FParent ? FParent->GetDib(p->Data) : nullptr;
        if (!picture || !picture->Image() || picture->Width() <= 0 || picture->Height() <= 0)
            return;
        // Fitted into the band less 4 units at its bottom: shrunk, never enlarged.
        const float bw = w;
        const float bh = std::max(0.0f, h - 4);
        const float pw = float(picture->Width());
        const float ph = float(picture->Height());
        // Example: band 200×100 (bh 96), picture 400×120 gives scale min(1, 0.5, 0.8) = 0.5, so
        // 200×60 is drawn from y+18 to y+78.
        const float scale = std::min({1.0f, bw / pw, bh / ph});
        const float dw = pw * scale;
        const float dh = ph * scale;
        const TRectF dest {x + (bw - dw) / 2, y + (bh - dh) / 2, x + (bw + dw) / 2, y + (bh + dh) / 2};
        canvas.DrawBitmap(picture->Image(), {0, 0, pw, ph}, dest, 1);
        if (model.ShowNumber() && p->Number > 0)
            model.DrawNumber(canvas, *p);
        // The separator is drawn under each item except the selected one and the last.
        if (!selected && index < model.Count() - 1 && model.ShowLines())
            canvas.Line(x + 2, y + h - 0.5f, x + w - 2, y + h - 0.5f, model.LineColor(), 1, 1);
    };
}

void TVXObjListBox::BuildImageList()
{
    TKRVListModel& list = List();
    // Updates are paused while the list is rebuilt and switched back on at the end.
    list.SetEnableUpdate(false);
    list.SetAutoLineHeight(false);
    TakeOverDrawing(true);
    list.Clear();
    FSelItem = nullptr;
    FSelIndex = -1;
    const int32_t pictures = FParent ? FParent->DibCount() : 0;
    QString entries = FImageList;
    entries.replace(QChar(','), QChar('\n'));
    // Commas and newlines both separate entries. Example with 4 scene pictures: "3, 5,x" adds only
    // "3" with data 3; " 5" is out of range and "x" is not a number.
    for (const QString& entry : entries.split(QChar('\n'))) {
        bool ok = false;
        const int32_t p = entry.trimmed().toInt(&ok);
        if (ok && p >= 0 && p < pictures)
            list.AddItemData(entry, p);
    }
    list.SetEnableUpdate(true);
}

void TVXObjListBox::SetIconID(int32_t value)
{
    FIconID = value;
    // While designing the icons are not built; BeforePlay builds them before play.
    if (!FParent || !FParent->Designing)
        UpdateIcons();
}

void TVXObjListBox::SetTrailIconID(int32_t value)
{
    FTrailIconID = value;
    if (!FParent || !FParent->Designing)
        UpdateIcons();
}

void TVXObjListBox::UpdateIcons()
{
    // Reuses the owned image if one exists; a negative id, a missing picture or an empty picture
    // gives the model null, so it gets no icons.
    const auto strip = [this](int32_t id, std::unique_ptr<TDEXImage>& owned) -> TDEXImage* {
        const TDibObject* picture = FParent && id >= 0 ? FParent->GetDib(id) : nullptr;
        if (!picture || picture->IsEmpty())
            return nullptr;
        if (!owned)
            owned = std::make_unique<TDEXImage>();
        owned->AssignDib(picture);
        owned->SetScale(1);
        return owned.get();
    };
    List().SetIcons(strip(FIconID, FDexIcons));
    List().SetTrailIcons(strip(FTrailIconID, FDexTrailIcons));
}

void TVXObjListBox::SetUseDibFont(bool value)
{
    List().SetUseDibFont(value);
    // The canvas scale is reset to 1 before the size is recalculated.
    List().DibCanvas().SetScaleFactor(1);
    SizeChanged();
}

// ---- Reading, copying, playing ----

void TVXObjListBox::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjExercise::ReadFromStream(stream, version);
    // Picture mode needs both the flag and a non-empty list; otherwise any text read is applied.
    if (FUseImages && !FImageList.isEmpty()) {
        TakeOverDrawing(true);
        BuildImageList();
    } else if (!FInitText.isEmpty()) {
        SetText(FInitText);
    }
    // Visibility follows the enabled flag read from the stream.
    List().SetVisible(FEnabled);
    SizeChanged();
    UpdateControl();
    RefreshContent();
}

void TVXObjListBox::CopyFrom(const TVXObjBase& source)
{
    TVXObjExercise::CopyFrom(source);
    FUseExternalDibFont = false;
    // The icon images belong to the object, so they are not shared with the source; BeforePlay
    // builds them again.
    FDexIcons.reset();
    FDexTrailIcons.reset();
    const auto* from = dynamic_cast<const TVXObjListBox*>(&source);
    TKRVListModel& list = List();
    // The same opacity of disabled items as a new list box.
    list.SetDisableOpacity(1.0f);
    if (from) {
        const TKRVListModel& src = from->List();
        // Only the list's look is copied from another list box, with updates paused during the
        // batch; items and picture mode are not copied.
        list.SetEnableUpdate(false);
        list.SetAutoLineHeight(src.AutoLineHeight());
        list.SetAutoNumbering(src.AutoNumbering());
        list.SetNumberColor(src.NumberColor());
        list.SetHighNumberColor(src.HighNumberColor());
        list.SetHighTextColor(src.HighTextColor());
        list.SetHighlightBarColor(src.HighlightBarColor());
        list.SetShowLines(src.ShowLines());
        list.SetShowNumber(src.ShowNumber());
        list.SetLineColor(src.LineColor());
        list.SetMinimumHeight(src.MinimumHeight());
        list.SetIndent(src.Indent());
        list.SetColumnWidth(src.ColumnWidth());
        list.SetColumnSpacing(src.ColumnSpacing());
        list.SetColumnLines(src.ColumnLines());
        list.SetEnableUpdate(true);
    }
    FStyle = kind::ListBox;
    FID = -1;
    FKeysNeeded = false;
    FUseImages = false;
    FImageList.clear();
    FInitText.clear();
    FAlign = 0;
    FSelItem = nullptr;
    FSelIndex = -1;
    // The model's parent and handlers are set again so they name this object and not the source.
    HookModel();
}

void TVXObjListBox::BeforePlay()
{
    TVXObjExercise::BeforePlay();
    UpdateIcons();
    RefreshContent();
}

void TVXObjListBox::RefreshContent()
{
    // Nothing is painted until the model's canvas has a bitmap; the content picture is created on
    // first use.
    if (!FModel || !FModel->DibCanvas().Bitmap())
        return;
    if (!ContentDib())
        MakeContentDib();
    SetupFont();
    TDibObject* content = ContentDib();
    if (!content || !content->Image())
        return;
    TKRVListModel& list = List();
    PaintPicture(*content, [&](TCanvas& target) {
        target.Clear(0);
        // The target is cleared and the whole list painted at origin 0,0 with scale 1.
        list.PaintContent(target, {0, 0}, 1, 1);
    });
    if (FParent)
        FParent->NeedDrawNow = true;
}

// ---- Input ----

void TVXObjListBox::ClickAt(float x, float y)
{
    // A tap with no shift keys; the model's selection change then reaches SelectionChanged.
    List().DoTapped(TShiftState {}, x, y);
}

void TVXObjListBox::KeyDown(uint16_t key, TShiftState shift)
{
    TKRVListModel& list = List();
    switch (key) {
    case vk::Return:
        // Return runs OnClick directly, without a change of selection.
        if (EnableClickEvent && EventMacro(EventSlotOfCode(ecClick)))
            DoOnClick();
        break;
    case vk::Prior:
        // Page Up and Page Down scroll by the object's height.
        list.ChangeOrigin(-FHeight);
        break;
    case vk::Next:
        list.ChangeOrigin(FHeight);
        break;
    case vk::End:
        list.MoveEndItem();
        break;
    case vk::Home:
        list.MoveHomeItem();
        break;
    case vk::Up:
        list.MoveUpItem();
        break;
    case vk::Down:
        list.MoveDownItem();
        break;
    default:
        break;
    }
    // The base handler runs for every key, after the list's own handling.
    TVXObjExercise::KeyDown(key, shift);
}

bool TVXObjListBox::MouseWheel(int32_t delta, float x, float y)
{
    if (!FEnabled || !PtInObject(x, y))
        return false;
    // Example: delta 120 scrolls by -16, and any delta below 1 scrolls by +16.
    List().ChangeOrigin(delta < 1 ? 16 : -16);
    return true;
}

void TVXObjListBox::VScroll(int32_t dy)
{
    // Both scroll calls pass their delta unchanged to the same model call.
    List().ChangeOrigin(dy);
}

void TVXObjListBox::HScroll(int32_t dx)
{
    List().ChangeOrigin(dx);
}

void TVXObjListBox::OriginChanged()
{
    if (TVXObjScrollbar* bar = Scrollbar()) {
        const TPointF origin = List().Origin();
        // The bar follows Y in single-column mode (column width 0 or less) and X otherwise,
        // rounded to a whole number.
        bar->SetScrollPosition(float(Round(List().ColumnWidth() <= 0 ? origin.Y : origin.X)));
    }
}

} // namespace mirelo
