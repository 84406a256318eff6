/*
 * Binds a TExerComplexModel worksheet to a scene object. Property rows reach the model through
 * getter and setter pairs, which fall back to 0, false or empty when there is no model. The
 * model's events come back through lambdas: one opens a scene text field over a tapped gap, one
 * shows a drag picture and keeps it clamped, and one runs the OnHotrack script. Pointer input goes
 * first to the exercise base and then, as absolute points, to the virtual ModelMouse hooks. The
 * text field and the dragger live in the scene and are held only by weak references, so every use
 * checks them, and DropHelpers removes them before a copy, a free or destruction. TVXObjComplex
 * ends its construction with InitComplex and adds its own table, copying and placeholder.
 */
#include "objects/exercise/vx_exer_complex.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exercise_fields.h"
#include "graphics/vx_dib_obj.h"
#include "objects/exercise/exercise_marks.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/drawn_controls.h"
#include "objects/vx_draw.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "script/handle_table.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"

#include <algorithm>

namespace mirelo {

using namespace complex_props;

namespace {

// The event style of data events: $DataID and $DataText.
constexpr int32_t kDataStyle = 15;
// The carriage-return character code; EnterPressed compares each key against it.
constexpr char16_t kEnterKey = 13;
// Code 0 has no row: a table listing only it lists none of its own codes.
constexpr uint16_t kListNothing = 0;

// Read-only pcCount row: the item count as a number, or 0 without a model.
TValueKind ItemCountValue(TVXObjCustomComplex& obj, TVXGetArgs& out)
{
    out.Number = obj.ItemCount();
    return TValueKind::Number;
}

// Writing pcData treats the number as a script data handle; DataFromHandle ignores handles that
// hold no data.
void SetDataCode(TVXObjCustomComplex& obj, const TVXSetArgs& args)
{
    obj.DataFromHandle(args.Number);
}

// Reading pcData makes a new handle on every read that finds data, each holding its own adopted
// buffer.
TValueKind DataValue(TVXObjCustomComplex& obj, TVXGetArgs& out)
{
    out.Number = obj.DataToHandle();
    return TValueKind::Number;
}

} // namespace

// ---- TVXObjCustomComplex ----

TVXObjCustomComplex::TVXObjCustomComplex()
{
    // FID starts at -1, and CopyFrom sets it back to -1 after the base copy.
    FID = -1;
    FStyle = kind::Complex;
    FDib = nullptr;
    // The user event is named OnHotrack; HotTracked runs the list in the ecUser slot.
    macroUserName = QStringLiteral("OnHotrack");
}

TVXObjCustomComplex::~TVXObjCustomComplex()
{
    // The helpers go first, while FParent and the model are still there to delete them and clear
    // the current child.
    DropHelpers();
    // The model goes with the base and clears its fields then: nothing of
    // this object may hear it any more.
    if (TExerComplexModel* m = ComplexModel()) {
        m->Children().OnCreateControl = nullptr;
        m->Children().OnDeleteControl = nullptr;
        m->OnHottrack = nullptr;
        m->OnCreateDragger = nullptr;
        m->OnHideDragger = nullptr;
    }
}

// Order matters: WireModel needs the model that InitExercise makes, and with no model it wires
// nothing.
void TVXObjCustomComplex::InitComplex()
{
    InitExercise();
    WireModel();
}

void TVXObjCustomComplex::WireModel()
{
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return;
    // The lambdas capture this directly, which is why the destructor nulls all five. CopyFrom
    // calls this again after the base copy, so a copied model reports to this object.
    m->OnHottrack = [this](TObject*, const TRect& rect, const QString& id) { HotTracked(rect, id); };
    m->OnCreateDragger = [this](TObject*, float dx, float dy, std::unique_ptr<TBitmap> bitmap, float scale) {
        CreateDragger(dx, dy, std::move(bitmap), scale);
    };
    m->OnHideDragger = [this](TObject*) { HideDragger(); };
    m->Children().OnCreateControl = [this](TObject*, TExerciseCommonEdit* field) { CreateFieldControl(field); };
    m->Children().OnDeleteControl = [this](TObject*, TExerciseCommonEdit* field) { DeleteFieldControl(field); };
}

// The model's area starts at 0,0 with the object's current width and height.
std::unique_ptr<TExerciseModel> TVXObjCustomComplex::CreateModel()
{
    return std::make_unique<TExerComplexModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerComplexModel* TVXObjCustomComplex::ComplexModel() const
{
    // An unchecked cast that relies on CreateModel, or a kind's override, having made a
    // TExerComplexModel or a kind of it; it is null when there is no model.
    return static_cast<TExerComplexModel*>(FModel.get());
}

const TVXPropertyTable& TVXObjCustomComplex::PropertyTable() const
{
    using K = TVXObjCustomComplex;
    // Built once, on the first call, and shared by every object. Its rows lie over the exercise
    // table, and pcPosition and pcCount are marked unlisted.
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            ModelProp<&K::NormalColor, &K::SetNormalColor>(pcNormalColor, u"NormalColor").Color(),
            ModelProp<&K::AnswerColor, &K::SetAnswerColor>(pcAnswerColor, u"AnswerColor").Color(),
            ModelProp<&K::WrongColor, &K::SetWrongColor>(pcWrongColor, u"WrongColor").Color(),
            ModelProp<&K::DrawDots, &K::SetDrawDots>(pcDrawDots, u"DrawDots"),
            ModelProp<&K::DotColor, &K::SetDotColor>(pcDotColor, u"DotColor").Color(),
            ModelProp<&K::Position, &K::SetPosition>(pcPosition).Unlisted(),
            Prop(pcCount).OnGet<ItemCountValue>().ReadOnly().Unlisted(),
        });
    return table;
}

const TVXPropertyTable& TVXObjCustomComplex::WorksheetDataTable() const
{
    using K = TVXObjCustomComplex;
    // Chained over this class's own table by a qualified call, not through the virtual, so a
    // kind's override is not the parent here.
    static const TVXPropertyTable table(&TVXObjCustomComplex::PropertyTable(),
        {
            ModelProp<&K::CheckMode, &K::SetCheckMode>(pcCheckMode, u"CheckMode"),
            ModelProp<&K::HighlightColor, &K::SetHighlightColor>(pcHighlightColor, u"HighColor").Color(),
            ModelProp<&K::ConnectLineColor, &K::SetConnectLineColor>(pcConnectColor, u"ConnectColor")
                .Color(),
            ModelProp<&K::AutoShuffle, &K::SetAutoShuffle>(pcAutoShuffle, u"AutoShuffle"),
            Prop(pcData).OnSet<SetDataCode>().OnGet<DataValue>(),
            ModelProp<&K::SelText, &K::SetSelText>(pcSelData),
            ModelProp<&K::EnableTracking, &K::SetEnableTracking>(pcEnableTracking),
        },
        {kListNothing});
    return table;
}

// ---- Settings ----

void TVXObjCustomComplex::SetCheckMode(int32_t value)
{
    // Only the low byte counts. For example, 257 becomes 1, and -1 becomes 255, which falls to
    // two-state boxes.
    const auto mode = uint8_t(uint32_t(value));
    if (mode == FCheckMode)
        return;
    // Stored before the model check, so CheckMode reports the mode even when there is no model to
    // take the options.
    FCheckMode = mode;
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return;
    // Every mode keeps dmHighlight; only the kind of box changes.
    switch (mode) {
    case 1:
        m->SetOptions(dmOptionCheck | dmHighlight);
        break;
    case 2:
        m->SetOptions(dmThreeState | dmHighlight);
        break;
    default:
        m->SetOptions(dmNormalCheck | dmHighlight);
        break;
    }
}

uint32_t TVXObjCustomComplex::NormalColor() const
{
    // Each getter falls back to 0, false or empty without a model, so the property text can still
    // be written.
    return ComplexModel() ? ComplexModel()->NormalColor() : 0;
}

uint32_t TVXObjCustomComplex::AnswerColor() const
{
    return ComplexModel() ? ComplexModel()->AnswerColor() : 0;
}

uint32_t TVXObjCustomComplex::WrongColor() const
{
    return ComplexModel() ? ComplexModel()->WrongColor() : 0;
}

void TVXObjCustomComplex::SetNormalColor(uint32_t value)
{
    // The model takes all three text colours at once, so each setter passes the other two back as
    // they are.
    if (TExerComplexModel* m = ComplexModel())
        m->SetTextColors(value, m->AnswerColor(), m->WrongColor());
}

void TVXObjCustomComplex::SetAnswerColor(uint32_t value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetTextColors(m->NormalColor(), value, m->WrongColor());
}

void TVXObjCustomComplex::SetWrongColor(uint32_t value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetTextColors(m->NormalColor(), m->AnswerColor(), value);
}

bool TVXObjCustomComplex::DrawDots() const
{
    return ComplexModel() && ComplexModel()->DrawDots();
}

void TVXObjCustomComplex::SetDrawDots(bool value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetDrawDots(value);
}

uint32_t TVXObjCustomComplex::DotColor() const
{
    return ComplexModel() ? ComplexModel()->DotColor() : 0;
}

void TVXObjCustomComplex::SetDotColor(uint32_t value)
{
    // The worksheet's own colour, not a kind's override of it.
    if (TExerComplexModel* m = ComplexModel())
        m->TExerComplexModel::SetDotColor(value);
}

uint32_t TVXObjCustomComplex::HighlightColor() const
{
    return ComplexModel() ? ComplexModel()->HighlightColor() : 0;
}

void TVXObjCustomComplex::SetHighlightColor(uint32_t value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetHighlightColor(value);
}

uint32_t TVXObjCustomComplex::ConnectLineColor() const
{
    return ComplexModel() ? ComplexModel()->ConnectLineColor() : 0;
}

void TVXObjCustomComplex::SetConnectLineColor(uint32_t value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetConnectLineColor(value);
}

bool TVXObjCustomComplex::AutoShuffle() const
{
    return ComplexModel() && ComplexModel()->AutoShuffle();
}

void TVXObjCustomComplex::SetAutoShuffle(bool value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetAutoShuffle(value);
}

bool TVXObjCustomComplex::EnableTracking() const
{
    return ComplexModel() && ComplexModel()->EnableTracking();
}

void TVXObjCustomComplex::SetEnableTracking(bool value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetEnableTracking(value);
}

QString TVXObjCustomComplex::SelText() const
{
    return ComplexModel() ? ComplexModel()->SelText() : QString();
}

void TVXObjCustomComplex::SetSelText(const QString& value)
{
    if (TExerComplexModel* m = ComplexModel())
        m->SetSelText(value);
}

int32_t TVXObjCustomComplex::ItemCount() const
{
    return ComplexModel() ? ComplexModel()->ItemCount() : 0;
}

float TVXObjCustomComplex::Position() const
{
    // Position is the model's vertical origin; SetPosition always sets X to 0.
    return FModel ? FModel->Origin().Y : 0;
}

void TVXObjCustomComplex::SetPosition(double value)
{
    if (FModel)
        FModel->SetOrigin({0, float(value)});
}

// ---- Copies and play ----

TDEXImage* TVXObjCustomComplex::ScenePicture(TVXScene* scene, TScenePicture which)
{
    // Without a scene there are no pictures.
    if (!scene)
        return nullptr;
    // The scene's own pictures, or the drawn ones when the host handed none:
    // a worksheet's boxes and wrong marks show whatever the host.
    switch (which) {
    case TScenePicture::Check:
        return SceneCheckMarks(scene);
    case TScenePicture::QA:
        return SceneChoiceMarks(scene);
    case TScenePicture::Connect:
        return SceneConnectMarks(scene);
    case TScenePicture::Wrong:
        break;
    }
    // Wrong, and any other value, ends here with the wrong mark.
    return SceneWrongMark(scene);
}

void TVXObjCustomComplex::CopyFrom(const TVXObjBase& source)
{
    // The helpers go before the base copy replaces the model whose current child DropHelpers
    // clears.
    DropHelpers();
    TVXObjExercise::CopyFrom(source);
    // Set back to the constructor's values after the base copy.
    FID = -1;
    FDib = nullptr;
    WireModel();
    // Pictures are given now only when the object is already in a scene; otherwise BeforePlay
    // gives them.
    if (FParent)
        GiveScenePictures();
}

void TVXObjCustomComplex::GiveScenePictures()
{
    if (TExerComplexModel* m = ComplexModel()) {
        // Three pictures go to the model; the wrong mark is not handed over here.
        m->SetBitmapCheck(ScenePicture(FParent, TScenePicture::Check));
        m->SetBitmapQA(ScenePicture(FParent, TScenePicture::QA));
        m->SetBitmapConnect(ScenePicture(FParent, TScenePicture::Connect));
    }
}

void TVXObjCustomComplex::CopyWorksheetSettings(const TVXObjCustomComplex& source)
{
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return;
    // Updates are off while the settings are applied and are turned on again after the last one.
    m->SetEnableUpdate(false);
    // Goes through the object's setter, so FCheckMode is stored and an unchanged mode is skipped.
    SetCheckMode(source.CheckMode());
    m->SetTextColors(source.NormalColor(), source.AnswerColor(), source.WrongColor());
    m->SetDrawDots(source.DrawDots());
    // A qualified call, as in SetDotColor: it sets the worksheet colour, not a kind's override.
    m->TExerComplexModel::SetDotColor(source.DotColor());
    m->SetHighlightColor(source.HighlightColor());
    m->SetConnectLineColor(source.ConnectLineColor());
    m->SetAutoShuffle(source.AutoShuffle());
    m->SetEnableUpdate(true);
}

void TVXObjCustomComplex::BeforePlay()
{
    // The base runs first, then the pictures go to the model as it stands for play.
    TVXObjExercise::BeforePlay();
    GiveScenePictures();
}

void TVXObjCustomComplex::BeforeFree()
{
    DropHelpers();
    TVXObjExercise::BeforeFree();
}

void TVXObjCustomComplex::DropHelpers()
{
    // The current child is cleared only while a text field exists, and before that field is
    // deleted.
    if (TExerComplexModel* m = ComplexModel(); m && FEditField.Get())
        m->Children().SetCurrent(nullptr);
    // Deleted through the scene that holds it; without a scene only the reference is dropped.
    if (TVXObjBase* field = FEditField.Get(); field && FParent)
        FParent->DeleteThis(field);
    FEditField.Reset();
    if (TVXObjBase* dragger = FDragger.Get()) {
        // The move callback and the external DIB are cut before FDragBm, which the dragger draws,
        // is freed below.
        dragger->FOnMoved = nullptr;
        dragger->SetExternalDib(nullptr);
        if (FParent)
            FParent->DeleteThis(dragger);
    }
    FDragger.Reset();
    FDragBm.reset();
}

// ---- Scrolling and pointer input ----

void TVXObjCustomComplex::OriginChanged()
{
    // The scrollbar follows the model's vertical origin, rounded to whole units.
    if (TVXObjScrollbar* bar = Scrollbar(); bar && FModel)
        bar->SetScrollPosition(float(Round(FModel->Origin().Y)));
}

void TVXObjCustomComplex::VScroll(int32_t dy)
{
    if (TExerComplexModel* m = ComplexModel())
        m->ChangeOrigin(dy);
}

void TVXObjCustomComplex::ClickAt(float x, float y)
{
    // A tap with no modifier keys at the given point.
    if (TExerComplexModel* m = ComplexModel())
        m->DoTapped(TShiftState {}, x, y);
}

bool TVXObjCustomComplex::MouseDown(float x, float y)
{
    // Records whether a field was open before this press, since the model's handling may close it.
    const bool typing = FEditField.Get() != nullptr;
    const bool result = TVXObjExercise::MouseDown(x, y);
    if (result) {
        // The model works in absolute points, so the local coordinates are converted first.
        const TPointF p = AbsolutePoint(x, y);
        ModelMouseDown(p.X, p.Y);
        // A press that closed the gap being typed into and opened none leaves
        // nothing to type into: the focus goes to nothing rather than stay on
        // the worksheet, which takes no text, so that the host puts its
        // on-screen keyboard away.
        if (typing && !FEditField.Get() && FParent && FParent->FocusedObj() == this)
            FParent->SetFocus(nullptr);
    }
    return result;
}

bool TVXObjCustomComplex::MouseMove(float x, float y)
{
    const bool result = TVXObjExercise::MouseMove(x, y);
    const TPointF p = AbsolutePoint(x, y);
    // The model hears moves only inside the bounds, and then its answer replaces the base's.
    if (InRect(BoundsRect(), p))
        return ModelMouseMove(p.X, p.Y);
    return result;
}

bool TVXObjCustomComplex::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    // Taken before the base call so that a removed object can be detected afterwards.
    const TVXObjRef self(this);
    const bool result = TVXObjExercise::MouseUp(x, y, gesture);
    // A click script may have taken the object away.
    if (self.Get()) {
        const TPointF p = AbsolutePoint(x, y);
        ModelMouseUp(p.X, p.Y);
    }
    return result;
}

bool TVXObjCustomComplex::MouseWheel(int32_t delta, float x, float y)
{
    if (!PtInObject(x, y))
        return false;
    if (TExerComplexModel* m = ComplexModel())
        m->ChangeOrigin(delta < 1 ? WheelStep : -WheelStep);
    return true;
}

bool TVXObjCustomComplex::ModelMouseDown(float x, float y)
{
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return false;
    // A press the model takes clears FLeftDown; a press it declines leaves the base's state as it
    // was.
    const bool taken = m->MouseDown(TShiftState {}, x, y);
    if (taken)
        FLeftDown = false;
    return taken;
}

bool TVXObjCustomComplex::ModelMouseMove(float x, float y)
{
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return false;
    const int32_t code = m->MouseMove(TShiftState {}, x, y);
    // Only move codes 1 to 3 count as handled; 0 and any other code give false.
    return code >= 1 && code <= 3;
}

bool TVXObjCustomComplex::ModelMouseUp(float x, float y)
{
    TExerComplexModel* m = ComplexModel();
    return m && m->MouseUp(TShiftState {}, x, y);
}

// ---- The exercise's commands ----

void TVXObjCustomComplex::ReDo()
{
    if (TExerComplexModel* m = ComplexModel())
        m->Children().SetCurrent(nullptr);
    TVXObjExercise::ReDo();
}

float TVXObjCustomComplex::Done()
{
    if (TExerComplexModel* m = ComplexModel())
        m->Children().SetCurrent(nullptr);
    return TVXObjExercise::Done();
}

void TVXObjCustomComplex::Answer()
{
    if (TExerComplexModel* m = ComplexModel())
        m->Children().SetCurrent(nullptr);
    TVXObjExercise::Answer();
}

// ---- Data ----

bool TVXObjCustomComplex::SaveToFile(const QString& file)
{
    TExerComplexModel* m = ComplexModel();
    return m && m->SaveToFile(file);
}

bool TVXObjCustomComplex::LoadFromFile(const QString& file)
{
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return false;
    // The open gap is closed before the load replaces the items.
    m->Children().SetCurrent(nullptr);
    return m->LoadFromFile(file);
}

void TVXObjCustomComplex::ClearAll()
{
    if (TExerComplexModel* m = ComplexModel()) {
        m->Children().SetCurrent(nullptr);
        m->ClearAll();
    }
}

QByteArray TVXObjCustomComplex::GetDataBuffer()
{
    TExerComplexModel* m = ComplexModel();
    return m ? m->GetDataBuffer(100) : QByteArray();
}

bool TVXObjCustomComplex::SetDataBuffer(const uint8_t* buf, size_t size)
{
    TExerComplexModel* m = ComplexModel();
    // A null block is refused before the gap is closed, so such a call leaves the input open.
    if (!m || !buf)
        return false;
    m->Children().SetCurrent(nullptr);
    return m->SetDataBuffer(buf, size);
}

int32_t TVXObjCustomComplex::DataToHandle()
{
    if (!FParent)
        return 0;
    // Each call adopts a fresh copy; with no data, no handle is made.
    QByteArray data = GetDataBuffer();
    if (data.isEmpty())
        return 0;
    return TSceneScriptState::Of(*FParent).AdoptDataBuffer(std::move(data));
}

void TVXObjCustomComplex::DataFromHandle(double handle)
{
    if (!FParent)
        return;
    // The double is rounded to a handle number, for example 3.6 looks up handle 4.
    const TVXData* data = TSceneScriptState::Of(*FParent).ObjectManager().GetData(Round(handle));
    if (!data || data->Buffer().isEmpty())
        return;
    // A copy: the script may free or change the handle's block meanwhile.
    const QByteArray block = data->Buffer();
    SetDataBuffer(block);
}

// ---- Model events ----

void TVXObjCustomComplex::HotTracked(const TRect& rect, const QString& id)
{
    const TVXObjRef self(this);
    // The script runs only when a user list exists, the object sits in a scene and the scene is
    // not being designed.
    if (TMacroList* list = EventMacro(EventSlotOfCode(ecUser)); list && FParent && !FParent->Designing) {
        if (TScriptRunner* runner = FParent->ScriptRunner()) {
            bool ok = false;
            // The id is the event string; when it reads as an integer it is also the first value,
            // so "42" gives 42 and "a1" gives 0.
            const int32_t number = id.toInt(&ok);
            FParent->FEventString = id;
            FParent->FEventValue1 = ok ? number : 0;
            FParent->FEventValue2 = 0;
            TVXScene::TRunScope run(*FParent);
            runner->Execute(*list, this, kDataStyle);
        }
    }
    // The script may remove the object, so the listener is called only while the reference still
    // holds.
    if (self.Get() && FOnHottrack)
        FOnHottrack(this, rect, id);
}

void TVXObjCustomComplex::CreateDragger(float dx, float dy, std::unique_ptr<TBitmap> bitmap, float bitmapScale)
{
    // Nothing happens without a scene or with an empty picture; an existing dragger stays as it
    // was.
    if (!FParent || !bitmap || bitmap->IsEmpty())
        return;
    auto* dragger = static_cast<TVXObjDraw*>(FDragger.Get());
    // One dragger is reused for every drag; it is made once and inserted just above the worksheet.
    if (!dragger) {
        auto owned = std::make_unique<TVXObjDraw>();
        owned->Fx = Fx + dx;
        owned->Fy = Fy + dy;
        // The starting row is kept in FTag as a rounded y, so Fy 40.4 with dy 10 gives 50;
        // DraggerMoved pins the dragger's y to it.
        owned->FTag = Round(double(Fy) + double(dy));
        owned->FFloatWhenClick = true;
        // The callback holds a weak reference, so a dragger that outlives the worksheet calls
        // nothing.
        owned->FOnMoved = [self = TVXObjRef(this)](TVXObjBase*) {
            if (auto* sheet = self.As<TVXObjCustomComplex>())
                sheet->DraggerMoved();
        };
        dragger = static_cast<TVXObjDraw*>(FParent->InsertObjectAbove(this, std::move(owned)));
        FDragger = dragger;
    }
    // The entry's picture at one pixel a unit.
    const float scale = bitmapScale > 0 ? bitmapScale : 1;
    // A scale of 0 or less counts as 1. For example, a 200 by 80 bitmap at scale 2 becomes 100 by
    // 40, and never less than 1 by 1.
    const int32_t w = std::max(1, Round(double(bitmap->Width()) / scale));
    const int32_t h = std::max(1, Round(double(bitmap->Height()) / scale));
    auto sized = std::make_unique<TBitmap>(w, h);
    {
        TBitmapCanvas canvas(*sized, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            // Cleared to 0 first, then the whole source is drawn scaled into the whole new bitmap.
            canvas.Clear(0);
            canvas.DrawBitmap(*bitmap, {0, 0, float(bitmap->Width()), float(bitmap->Height())},
                {0, 0, float(w), float(h)}, 1, false);
            canvas.EndScene();
        }
    }
    // The dragger lets go of the old DIB before the new one replaces FDragBm and frees it.
    dragger->SetExternalDib(nullptr);
    FDragBm = std::make_unique<TDibObject>(true);
    FDragBm->AssignBitmap(std::move(sized));
    dragger->SetExternalDib(FDragBm.get());
    // The scene draws and hits an object by its placed rectangle, which the
    // picture's size has only now given.
    dragger->UpdateLocalRect();
    dragger->SetVisible(true);
}

void TVXObjCustomComplex::DraggerMoved()
{
    TVXObjBase* dragger = FDragger.Get();
    if (!dragger)
        return;
    // Sideways only, within the worksheet (a narrow one keeps the left edge).
    const float low = Fx;
    // The right limit is the right edge less DragRightMargin, never left of Fx. With Fx 10 and
    // width 300, x stays in 10..210; with width 80 it stays at 10.
    const float high = std::max(low, Fx + float(FWidth) - DragRightMargin);
    const float x = std::clamp(dragger->Fx, low, high);
    // y always goes back to the row saved in FTag.
    const float y = float(dragger->FTag);
    // Moving it back calls this again, which then finds nothing to do.
    if (x != dragger->Fx || y != dragger->Fy)
        dragger->SetPosition(x, y);
}

void TVXObjCustomComplex::HideDragger()
{
    // Only hidden, so the next drag reuses it.
    if (TVXObjBase* dragger = FDragger.Get())
        dragger->SetVisible(false);
}

// ---- The text field over a gap ----

void TVXObjCustomComplex::CreateFieldControl(TExerciseCommonEdit* field)
{
    TExerComplexModel* m = ComplexModel();
    // No field opens without a model or a scene, or while designing.
    if (!m || !field || !FParent || FParent->Designing)
        return;
    const uint8_t style = field->Style();
    // Only single-line and multi-line edit fields get a text field; any other style returns here.
    if (style != kFieldStyleEdit && style != kFieldStyleMultiline)
        return;
    // There is at most one field: an earlier one is removed first.
    if (TVXObjBase* old = FEditField.Get())
        FParent->DeleteThis(old);
    FEditField.Reset();

    auto owned = std::make_unique<TVXObjTextfield>();
    TVXObjTextfield& tf = *owned;
    tf.FUseDibFont = FUseDibFont;
    tf.FExternalDibFont = false;
    const TFont& font = m->Font();
    tf.FFontName = font.Family();
    // Rounded and kept within 1..1000 so it fits int16_t, for example 11.6 becomes 12 and 0.2
    // becomes 1.
    tf.FSize = int16_t(std::clamp(Round(font.Size()), 1, 1000));
    tf.FBold = (font.Style() & fsBold) != 0;
    tf.FItalic = (font.Style() & fsItalic) != 0;
    switch (field->Alignment()) {
    case TTextAlign::Center:
        tf.FAlign = 1;
        break;
    case TTextAlign::Trailing:
        tf.FAlign = 2;
        break;
    case TTextAlign::Leading:
        tf.FAlign = 0;
        break;
    }
    if (style == kFieldStyleMultiline) {
        tf.FEnableEnterKey = false;
        if (auto* multi = dynamic_cast<TExerciseMultilineEdit*>(field))
            tf.FLineHeight = multi->LineHeightPts();
    } else if (auto* edit = dynamic_cast<TExerciseEdit*>(field)) {
        tf.FOneChar = edit->OneChar();
    }
    // A checked or revealed gap opens only to show its whole text.
    tf.FReadOnly = field->ReadOnly();
    const TRectF& r = field->Region();
    const int32_t w = Round(r.Width());
    const int32_t h = Round(r.Height());
    // The gap's centre is taken up by the model's origin and down by 1, then converted by
    // LocalPoint, and the field is centred on it. A 60 by 20 gap centred at local 100,50 gives Fx
    // + 70 and Fy + 40.
    const TPointF local = LocalPoint(Fx + r.Left + r.Width() / 2, Fy + r.Top - m->Origin().Y + 1 + r.Height() / 2);
    tf.Fx = Fx + local.X - float(w) / 2;
    tf.Fy = Fy + local.Y - float(h) / 2;
    // Angle and skew come from the worksheet, so the field takes the same transform.
    tf.FAngle = FAngle;
    tf.FSkew = FSkew;
    tf.FSkewOrient = FSkewOrient;
    tf.FSkewDistance = FSkewDistance;
    tf.FFill = false;
    tf.FBorderSize = 0;
    tf.FColor = field->Color();
    tf.FDrawDots = m->DrawDots();
    tf.FDotColor = m->DotColor();
    // The tag carries the gap's tag through the key callback to EnterPressed.
    tf.FTag = int32_t(field->Tag);
    tf.FOnKeyPressed = [self = TVXObjRef(this)](TVXObjTextfield* sender, QChar& key) {
        if (auto* sheet = self.As<TVXObjCustomComplex>(); sheet && sender)
            sheet->EnterPressed(sender->FTag, key);
    };
    // The scene takes ownership; only this pointer and a weak reference stay here.
    TVXObjTextfield* placed = static_cast<TVXObjTextfield*>(FParent->InsertObjectAbove(this, std::move(owned)));
    placed->SetSize(w, h);
    placed->SetText(field->Text());
    FEditField = placed;
    field->SetControl(&FFieldControlMark);
    // Focus goes to the new field so that typing lands in it.
    FParent->SetFocus(placed);
    RefreshContent();
}

void TVXObjCustomComplex::DeleteFieldControl(TExerciseCommonEdit* field)
{
    if (!field)
        return;
    // The cast relies on FEditField only ever holding the text field that CreateFieldControl
    // placed.
    if (auto* tf = static_cast<TVXObjTextfield*>(FEditField.Get())) {
        // A revealed answer stays: only an open gap takes what was typed.
        if (!field->ReadOnly())
            field->ControlDestroying(tf);
        if (FParent)
            FParent->DeleteThis(tf);
    }
    FEditField.Reset();
    // The gap's control is cleared even when the text field had already gone.
    field->SetControl(nullptr);
    RefreshContent();
}

TVXObjTextfield* TVXObjCustomComplex::EditField() const
{
    return static_cast<TVXObjTextfield*>(FEditField.Get());
}

void TVXObjCustomComplex::EnterPressed(int32_t tag, QChar& key)
{
    // Any other key passes through unchanged.
    if (key != QChar(kEnterKey))
        return;
    TExerComplexModel* m = ComplexModel();
    if (!m)
        return;
    const int32_t count = m->ItemCount();
    if (count <= 0)
        return;
    // After the item of the tag, forward, wrapping once to the first.
    const int32_t start = std::clamp(tag, -1, count - 1);
    for (int32_t step = 1; step <= count; ++step) {
        TExerComplexItem* item = m->GetItem((start + step) % count);
        if (!item || !item->frEditor)
            continue;
        // The first item with an editor wins, even the tag's own item. The key is eaten, the item
        // is scrolled into view and its editor becomes current.
        key = QChar();
        m->ScrollInView(item->frRegion);
        m->Children().SetCurrent(item->frEditor);
        return;
    }
}

// ---- Custom script lists of the kinds ----

void TVXObjCustomComplex::RunCustomList(TMacroList* list, TVariableList* locals)
{
    // No run without a list or a scene, or while designing.
    if (!list || !FParent || FParent->Designing)
        return;
    TScriptRunner* runner = FParent->ScriptRunner();
    if (!runner)
        return;
    TVXScene::TRunScope run(*FParent);
    // The count covers nested runs; retired lists are freed only when the outermost run ends.
    ++FRunningLists;
    if (locals)
        ExecuteCustom(*list, this, *locals);
    else
        runner->Execute(*list, this, 100);
    if (--FRunningLists == 0)
        FRetiredLists.clear();
}

void TVXObjCustomComplex::ReplaceCustomList(std::unique_ptr<TMacroList>& slot, std::unique_ptr<TMacroList> list)
{
    // A list replaced during any run is parked in FRetiredLists, so the list being executed is not
    // destroyed beneath it.
    if (FRunningLists > 0 && slot)
        FRetiredLists.push_back(std::move(slot));
    slot = std::move(list);
}

// ---- TVXObjComplex ----

TVXObjComplex::TVXObjComplex()
{
    // The last step of construction, as every kind's constructor needs.
    InitComplex();
}

TVXKindInfo TVXObjComplex::KindInfo()
{
    // Registered as kind::Complex under its class name, with NoScenePicture set.
    return VXKinds::KindOf<TVXObjComplex>(kind::Complex, QStringLiteral("TVXObjComplex"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjComplex::PropertyTable() const
{
    // Lies over the shared worksheet rows, adds none, and lists these five codes in this order.
    static const TVXPropertyTable table(
        &WorksheetDataTable(), {}, {pcCheckMode, pcHighlightColor, pcConnectColor, pcAutoShuffle, pcData});
    return table;
}

void TVXObjComplex::CopyFrom(const TVXObjBase& source)
{
    TVXObjCustomComplex::CopyFrom(source);
    // Worksheet settings are copied only from another worksheet; any other source leaves this
    // object's settings as the base copy left them.
    if (const auto* sheet = dynamic_cast<const TVXObjCustomComplex*>(&source))
        CopyWorksheetSettings(*sheet);
}

void TVXObjComplex::RefreshContent()
{
    TVXObjCustomComplex::RefreshContent();
    // The placeholder is drawn over the refreshed content whenever there is no scene or the scene
    // is being designed.
    if (!FParent || FParent->Designing)
        DrawPlaceholder(QStringLiteral("Complex Exercise"));
}

} // namespace mirelo
