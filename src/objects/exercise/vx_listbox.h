#pragma once

// TVXObjListBox (kind 39): a scrollable, numbered list of texts, or of scene
// pictures, in a scene. An exercise object whose model is a list model
// (exercise/exer_list.h): the model lays the items out, caches and selects
// them; the object paints the model into its picture, answers the script's
// codes, keeps its settings in the property text and serves the scene's list
// commands and list functions (0-based item indexes). A tap or the ItemIndex
// code selects an item and runs OnClick when the selection moves to an item.
//
// Picture mode (UseImages): the items are the scene pictures named by the
// comma list ImageList (entries that are not a picture of the scene are
// skipped), each as tall as its picture (at most the object's height), drawn
// centred and never enlarged.
//
// The item the per-item codes (ItemIndent 390, ItemIcon 396, ItemTrailIcon
// 397, ItemEnable 410) address is the current item: the one Index (313)
// names, or the one added last. A new item's Index reads its place in the
// list at once (the list is not laid out until the next layout).
//
// The arranger (vx_arranger.h) is built on it.
//
// User-interface thread only.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "objects/exercise/vx_exercise.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDEXImage;
class TKRVListItem;
class TKRVListModel;

class TVXObjListBox : public TVXObjExercise, public IVXListBoxKind {
public:
    TVXObjListBox();
    ~TVXObjListBox() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    void VScroll(int32_t dy) override;
    void HScroll(int32_t dx) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    void KeyDown(uint16_t key, TShiftState shift) override;
    void SetUseDibFont(bool value) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;
    void ClickAt(float x, float y) override;
    void RefreshContent() override;
    // The model's text; the arranger adds lines instead.
    virtual void SetText(const QString& value);

    TKRVListModel& List() const;

    // ---- List operations (0-based) ----
    TKRVListItem* AddItem(const QString& st);
    TKRVListItem* AddItemData(const QString& st, int32_t data);
    TKRVListItem* InsertItem(const QString& st, int32_t atIndex);
    TKRVListItem* InsertItemData(const QString& st, int32_t data, int32_t atIndex);
    void MoveItem(int32_t curIndex, int32_t newIndex);
    // The item's text, data, icon number and trailing icon; empty, 0, -1 out
    // of range.
    QString ItemText(int32_t index) const;
    int32_t ItemDataIndex(int32_t index) const;
    int32_t ItemIconIndex(int32_t index) const;
    int32_t ItemTrailIconIndex(int32_t index) const;
    int32_t IndexOf(const QString& st) const;
    int32_t Count() const;

    // ---- The scene's list commands and functions ----
    // The reading functions answer only a list box (kind 39): an arranger
    // gives empty, 0 and -1.
    void Clear() override;
    void AddItem(const QString& text, int32_t datum) override { AddItemData(text, datum); }
    void DeleteItem(int32_t index) override;
    QString GetItemText(int32_t index) const override;
    int32_t GetItemData(int32_t index) const override;
    void Sort() override;
    int32_t GetItemIconIndex(int32_t index) const override;
    int32_t GetItemTrailIconIndex(int32_t index) const override;

    // ---- Settings with their own rules ----
    // 0 left, 1 centred, 2 right; other values are kept and change nothing.
    void SetAlignment(int32_t value);
    // The model's; a linked scroll bar that draws itself turns with the mode.
    void SetColumnWidth(int32_t value);
    void SetUseImageList(bool value);
    void SetImageList(const QString& value);
    void SetIconID(int32_t value);
    void SetTrailIconID(int32_t value);
    // Code 313: the current index and item.
    void SetSelIndex(int32_t value);
    TKRVListItem* CurrentItem() const;

    // ---- Fields, named as the data model names them ----
    int32_t FSelIndex = -1;
    QString FInitText;
    bool FUseImages = false;
    QString FImageList;
    int32_t FAlign = 0;
    int32_t FIconID = -1;
    int32_t FTrailIconID = -1;

protected:
    // Makes the item the current one, its place as the current index.
    TKRVListItem* MakeCurrent(TKRVListItem* item);
    void SelectionChanged();
    void HookModel();
    // Picture mode's list from ImageList; the measure and draw handlers.
    void BuildImageList();
    void TakeOverDrawing(bool on);
    void UpdateIcons();

    std::unique_ptr<TDEXImage> FDexIcons;
    std::unique_ptr<TDEXImage> FDexTrailIcons;

private:
    // The current item, held by its place in the list and checked against it.
    const TKRVListItem* FSelItem = nullptr;
};

} // namespace mirelo
