#pragma once

// TVXObjArranger (kind 49): the arranging exercise (exercise/exer_arranger.h)
// in a scene. A list box whose model is an arranging model; texts given to it
// (the "Text" line, DataText 267) add their lines to those already there, in
// the arranging text form, shuffled while AutoShuffle is on. While the
// learner carries a line, a plain picture object of the scene shows it; that
// picture only slides sideways over the arranger, stopping 100 units before
// its right edge.
//
// User-interface thread only.

#include "engine/vx_weak.h"
#include "objects/exercise/vx_listbox.h"

#include <memory>

namespace mirelo {

class TBitmap;
class TDibObject;
class TExerciseArrangerModel;

class TVXObjArranger : public TVXObjListBox {
public:
    TVXObjArranger();
    ~TVXObjArranger() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void SetText(const QString& value) override;

    TExerciseArrangerModel& Arranger() const;
    void SetDataText(const QString& text) { SetText(text); }
    void SetTextColors(TColor normal, TColor answer, TColor wrong);
    void Shuffle();
    // The drag picture object, while it exists.
    TVXObjBase* Dragger() const { return FDragger.Get(); }

    // The model's handlers: show the picked-up line, hide it.
    void ShowDragger(float dx, float dy, std::unique_ptr<TBitmap> bitmap, float bitmapScale);
    void HideDragger();
    // The drag picture moved: held over the arranger, at its own height.
    void DraggerMoved();

private:
    void HookArranger();

    TVXObjRef FDragger;
    std::unique_ptr<TDibObject> FDragBm;
    bool FHolding = false;
};

} // namespace mirelo
