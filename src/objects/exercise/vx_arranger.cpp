/*
 * Puts an arranging model into a list-box object. The constructor swaps in the arranging model and
 * hooks its drag callbacks. While the learner carries a line, the model hands over a bitmap, and
 * ShowDragger shows it on a plain picture object added to the parent scene. That picture's moves
 * call DraggerMoved, which keeps it within the arranger's width and at the height stored in its
 * FTag; the destructor detaches and deletes it. AutoShuffle and StartNumber live in the model, and
 * DataText adds text through SetText.
 */
#include "objects/exercise/vx_arranger.h"

#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exer_arranger.h"
#include "graphics/vx_dib_obj.h"
#include "objects/exercise/exercise_props.h"
#include "objects/vx_draw.h"
#include "platform/arith.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

using K = TVXObjArranger;
using M = TExerciseArrangerModel;

// An arranger always numbers its lines.
void AutoNumberCode(K& obj, const TVXSetArgs&)
{
    // The script's value is ignored.
    obj.List().SetAutoNumbering(true);
}

TValueKind AutoNumberValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.List().AutoNumbering() ? 1 : 0;
    return TValueKind::Number;
}

void DataTextCode(K& obj, const TVXSetArgs& a)
{
    obj.SetDataText(a.Text);
}

TValueKind DataTextValue(K& obj, TVXGetArgs& out)
{
    // Reads back the list's current text.
    out.Text = obj.List().Text();
    return TValueKind::Text;
}

} // namespace

TVXObjArranger::TVXObjArranger()
{
    // The list box made a list model; the arranger's is an arranging one.
    FStyle = kind::Arranger;
    // Inside this constructor, MakeModel reaches this kind's CreateModel, so the list model made
    // by the base is replaced by an arranging one before the font, size and hooks are applied to
    // it.
    MakeModel();
    LookUpFont();
    SizeChanged();
    FInitialized = false;
    FUseExternalDibFont = true;
    List().SetDisableOpacity(1.0f);
    // Both hooks must come after MakeModel, because they bind to the model that is current at the
    // time of the call.
    HookModel();
    HookArranger();
}

TVXObjArranger::~TVXObjArranger()
{
    // FDragger is a weak reference, so Get gives null once the scene has deleted the picture
    // object.
    if (TVXObjBase* dragger = FDragger.Get()) {
        // The picture it shows goes with this object.
        dragger->FOnMoved = nullptr;
        // The dib object is owned by FDragBm and is freed with this object, so the picture object
        // is made to let go of it and of the moved handler first.
        dragger->SetExternalDib(nullptr);
        dragger->SetVisible(false);
        if (FParent)
            FParent->DeleteThis(dragger);
    }
    FModel.reset();
}

TVXKindInfo TVXObjArranger::KindInfo()
{
    return VXKinds::KindOf<TVXObjArranger>(kind::Arranger, QStringLiteral("TVXObjArranger"),
        {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjArranger::CreateModel()
{
    return std::make_unique<TExerciseArrangerModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerciseArrangerModel& TVXObjArranger::Arranger() const
{
    return static_cast<TExerciseArrangerModel&>(*FModel);
}

void TVXObjArranger::HookArranger()
{
    TExerciseArrangerModel& model = Arranger();
    // The callbacks capture this; they are stored in the model that this object owns, so they
    // never outlive it.
    model.OnCreateDragger = [this](TObject*, float dx, float dy, std::unique_ptr<TBitmap> bitmap, float scale) {
        ShowDragger(dx, dy, std::move(bitmap), scale);
    };
    model.OnHideDragger = [this](TObject*) { HideDragger(); };
}

const TVXPropertyTable& TVXObjArranger::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjListBox::PropertyTable(),
        {
            ModelProp<&M::AutoShuffle, &M::SetAutoShuffle>(pcAutoShuffle, u"AutoShuffle"),
            ModelProp<&M::StartNumber, &M::SetStartNumber>(pcStartNumber, u"StartNum"),
            Prop(pcAutoNumber).OnSet<AutoNumberCode>().OnGet<AutoNumberValue>(),
            Prop(pcDataText).OnSet<DataTextCode>().OnGet<DataTextValue>(),
        },
        {pcAutoShuffle, pcStartNumber});
    return table;
}

void TVXObjArranger::SetText(const QString& value)
{
    Arranger().SetDataBuffer(value);
}

void TVXObjArranger::SetTextColors(TColor normal, TColor answer, TColor wrong)
{
    Arranger().SetTextColors(normal, answer, wrong);
}

void TVXObjArranger::Shuffle()
{
    Arranger().Shuffle();
}

void TVXObjArranger::CopyFrom(const TVXObjBase& source)
{
    TVXObjListBox::CopyFrom(source);
    FStyle = kind::Arranger;
    // The copy starts without a drag picture. HookArranger then binds the model's callbacks to
    // this object rather than to the source.
    FDragger.Reset();
    FDragBm.reset();
    FUseExternalDibFont = true;
    HookArranger();
    // ModelProp rows are not copied by the table, so these two settings are copied here, and only
    // from another arranger.
    if (const auto* from = dynamic_cast<const TVXObjArranger*>(&source)) {
        Arranger().SetAutoShuffle(from->Arranger().AutoShuffle());
        Arranger().SetStartNumber(from->Arranger().StartNumber());
    }
}

// ---- The drag picture ----

void TVXObjArranger::ShowDragger(float dx, float dy, std::unique_ptr<TBitmap> bitmap, float bitmapScale)
{
    // Without a parent scene there is nowhere to add the picture object.
    if (!bitmap || !FParent)
        return;
    // A scale that is not positive or not finite counts as 1, so the divisions below stay finite.
    // For example, a 200 x 60 bitmap at scale 2 becomes 100 x 30 units.
    if (bitmapScale <= 0 || !std::isfinite(bitmapScale))
        bitmapScale = 1;
    const float pictureHeight = float(bitmap->Height()) / bitmapScale;
    TVXObjBase* dragger = FDragger.Get();
    // The picture object is made once; later calls reuse it and only swap its picture.
    if (!dragger) {
        auto owned = std::make_unique<TVXObjDraw>();
        owned->SetParent(FParent);
        // A weak reference, so a move after the arranger is gone finds nothing instead of calling
        // into a freed object.
        const TVXObjRef self(this);
        owned->FOnMoved = [self](TVXObjBase*) {
            if (auto* arranger = dynamic_cast<TVXObjArranger*>(self.Get()))
                arranger->DraggerMoved();
        };
        owned->Fx = Fx + dx;
        // The picture is centred vertically on dy: with Fy 100, dy 40 and a picture 30 units high,
        // its top is at 125.
        owned->Fy = Fy + dy - pictureHeight / 2;
        // FTag keeps the rounded starting top, which DraggerMoved puts back after every move.
        owned->FTag = Round(owned->Fy);
        owned->FFloatWhenClick = true;
        // The scene takes ownership; a null result means the object was not added, and nothing is
        // shown.
        dragger = FParent->AddObject(std::move(owned));
        if (!dragger)
            return;
        FParent->BringToFront(dragger);
        FDragger = dragger;
    }
    const int32_t w = Round(float(bitmap->Width()) / bitmapScale);
    const int32_t h = Round(pictureHeight);
    auto picture = std::make_unique<TDibObject>();
    picture->AssignBitmap(std::move(bitmap));
    // The picture is scaled only when both target sizes are positive and differ from the bitmap's.
    if (w > 0 && h > 0 && (w != picture->Width() || h != picture->Height()))
        picture->ScaleTo(w, h);
    dragger->SetExternalDib(picture.get());
    // The new picture replaces the old one only after the dragger points at it, so the dragger
    // never holds a freed picture.
    FDragBm = std::move(picture);
    // The scene draws and hits an object by its placed rectangle, which the
    // picture's size has only now given.
    dragger->UpdateLocalRect();
    dragger->SetVisible(true);
}

void TVXObjArranger::HideDragger()
{
    if (TVXObjBase* dragger = FDragger.Get())
        dragger->SetVisible(false);
}

void TVXObjArranger::DraggerMoved()
{
    TVXObjBase* dragger = FDragger.Get();
    if (!dragger || FHolding)
        return;
    // SetXPos and SetYPos move the dragger, which fires FOnMoved again; FHolding makes that nested
    // call return at once.
    FHolding = true;
    // An arranger narrower than 100 units holds the picture at its left edge.
    const float low = Fx;
    // With Fx 0 and width 300, x is held in 0..200. With width 80, high equals low, so x stays at
    // 0.
    const float high = std::max(low, Fx + float(FWidth) - 100);
    const float x = std::clamp(dragger->Fx, low, high);
    if (x != dragger->Fx)
        dragger->SetXPos(x);
    if (dragger->Fy != float(dragger->FTag))
        dragger->SetYPos(float(dragger->FTag));
    FHolding = false;
}

} // namespace mirelo
