/*
 * Wraps a TQAExerciseModel in a scene exercise object. The constructor and CopyFrom hook the
 * model's top-change, measure and draw callbacks to this object's handlers. The property table
 * adds the model's settings and the position, count, chosen and data-text codes to the base
 * exercise table. Data text is kept in FOrgText and passed to the model. Mouse, wheel and key
 * input pick or scroll in the model, and OriginChanged copies the model's vertical origin into the
 * linked scroll bar.
 */
#include "objects/exercise/vx_exer_qa.h"

#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exer_qas.h"
#include "objects/exercise/exercise_marks.h"
#include "objects/exercise/exercise_props.h"
#include "objects/exercise/item_handlers.h"
#include "objects/exercise/exercise_text_rows.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/control.h"

namespace mirelo {

namespace {

using K = TVXObjExerQA;
using M = TQAExerciseModel;

// Setting the position code scrolls the model vertically to the given number; the horizontal
// origin is always 0.
void PositionCode(K& obj, const TVXSetArgs& a)
{
    obj.QA().SetOrigin({0, float(a.Number)});
}

TValueKind CountValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.QA().Count();
    return TValueKind::Number;
}

// Reports 1 while the model's Choosen() is true, otherwise 0.
TValueKind ChoosenValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.QA().Choosen() ? 1 : 0;
    return TValueKind::Number;
}

} // namespace

TVXObjExerQA::TVXObjExerQA()
{
    FStyle = kind::ExerQA;
    FID = -1;
    // HookModel reaches the model through QA(), which dereferences FModel, so it runs after
    // InitExercise.
    InitExercise();
    HookModel();
}

TVXObjExerQA::~TVXObjExerQA()
{
    FModel.reset();
}

TVXKindInfo TVXObjExerQA::KindInfo()
{
    return VXKinds::KindOf<TVXObjExerQA>(kind::ExerQA, QStringLiteral("TVXObjExerQA"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjExerQA::CreateModel()
{
    // The model's rectangle starts at 0,0 with the object's current width and height.
    return std::make_unique<TQAExerciseModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TQAExerciseModel& TVXObjExerQA::QA() const
{
    // Unchecked downcast: valid only while FModel holds the TQAExerciseModel that CreateModel
    // makes.
    return static_cast<TQAExerciseModel&>(*FModel);
}

void TVXObjExerQA::HookModel()
{
    TQAExerciseModel& model = QA();
    model.SetAutoColumns(false);
    // The model's top change is raised again with this object as sender, and only when a handler
    // is set.
    model.OnTopChange = [this](TObject*) {
        if (FOnTopChange)
            FOnTopChange(this);
    };
    // Re-installs the stored handlers so the model's forwarders point at this object; after
    // CopyFrom they are empty.
    SetOnMeasureItem(FOnMeasureItem);
    SetOnDrawItem(FOnDrawItem);
}

const TVXPropertyTable& TVXObjExerQA::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            OrgTextLine<K>(),
            ModelProp<&M::Indent, &M::SetIndent>(pcIndent, u"Indent"),
            ModelProp<&M::UseFormatText, &M::SetUseFormatText>(pcUseFormatText, u"UseFmtText"),
            ModelProp<&M::NumberWidth, &M::SetNumberWidth>(pcNumberWidth, u"NumWidth"),
            ModelProp<&M::NumberColor, &M::SetNumberColor>(pcNumberColor, u"NumberColor").Color(),
            ModelProp<&M::LineColor, &M::SetLineColor>(pcLineColor, u"LineColor").Color(),
            ModelProp<&M::StartNumber, &M::SetStartNumber>(pcStartNumber, u"StartNumber"),
            ModelProp<&M::AlwaysShowNumber, &M::SetAlwaysShowNumber>(pcShowNumber, u"ShowNumber"),
            Prop(pcPosition).OnSet<PositionCode>(),
            Prop(pcCount).OnGet<CountValue>().ReadOnly(),
            OrgTextCode<K>(pcDataText),
            Prop(pcChoosen).OnGet<ChoosenValue>().ReadOnly(),
        },
        {pcDataText, pcIndent, pcUseFormatText, pcNumberWidth, pcNumberColor, pcLineColor, pcStartNumber,
            pcShowNumber});
    return table;
}

void TVXObjExerQA::SetDataText(const QString& text)
{
    FOrgText = text;
    QA().SetDataText(text);
}

TQAQuestionItem* TVXObjExerQA::AddItem(const QString& question, const QString& answers, uint16_t checked)
{
    return QA().AddItem(question, answers, checked);
}

TQAQuestionItem* TVXObjExerQA::GetItem(int32_t index) const
{
    return QA().GetItem(index);
}

void TVXObjExerQA::SetOnMeasureItem(TExerciseMeasureItem handler)
{
    FOnMeasureItem = std::move(handler);
    QA().OnMeasureItem = ForwardMeasureItem(this, FOnMeasureItem);
}

void TVXObjExerQA::SetOnDrawItem(TExerciseDrawItem handler)
{
    FOnDrawItem = std::move(handler);
    QA().OnDrawItem = ForwardDrawItem(this, FOnDrawItem);
}

// ---- Reading, copying, playing ----

void TVXObjExerQA::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjExercise::ReadFromStream(stream, version);
    // Empty text leaves the model untouched; otherwise the size is applied first so the text is
    // laid out at the size just read.
    if (!FOrgText.isEmpty()) {
        SizeChanged();
        SetDataText(FOrgText);
    }
}

void TVXObjExerQA::CopyFrom(const TVXObjBase& source)
{
    TVXObjExercise::CopyFrom(source);
    FStyle = kind::ExerQA;
    // Text and handlers are cleared before HookModel so the copy does not keep callbacks or text
    // from the base copy.
    FOrgText.clear();
    FOnTopChange = nullptr;
    FOnMeasureItem = nullptr;
    FOnDrawItem = nullptr;
    HookModel();
    const auto* from = dynamic_cast<const TVXObjExerQA*>(&source);
    // A source of another kind keeps only the base copy and an empty model text.
    if (!from)
        return;
    TQAExerciseModel& model = QA();
    const TQAExerciseModel& src = from->QA();
    // Updates are held off while the seven model settings are copied, then enabled once at the
    // end.
    model.SetEnableUpdate(false);
    model.SetIndent(src.Indent());
    model.SetUseFormatText(src.UseFormatText());
    model.SetNumberWidth(src.NumberWidth());
    model.SetNumberColor(src.NumberColor());
    model.SetLineColor(src.LineColor());
    model.SetStartNumber(src.StartNumber());
    model.SetAlwaysShowNumber(src.AlwaysShowNumber());
    model.SetEnableUpdate(true);
    if (!from->FOrgText.isEmpty()) {
        SizeChanged();
        SetDataText(from->FOrgText);
    }
}

void TVXObjExerQA::BeforePlay()
{
    TVXObjExercise::BeforePlay();
    // The check marks come from the parent scene each time play starts.
    QA().SetCheckBitmap(SceneChoiceMarks(FParent));
    // The questions are laid out for the first frame, not a layout delay
    // after it.
    QA().FlushLayout();
}

void TVXObjExerQA::RefreshContent()
{
    if (FParent && FModel)
        QA().SetCheckBitmap(SceneChoiceMarks(FParent));
    TVXObjExercise::RefreshContent();
}

// ---- Input ----

bool TVXObjExerQA::MouseDown(float x, float y)
{
    const bool pressed = TVXObjExercise::MouseDown(x, y);
    bool picked = false;
    // The base handler always runs; the model only sees presses inside the object, in absolute
    // coordinates, and either one accepting counts as handled.
    if (PtInObject(x, y)) {
        const TPointF p = AbsolutePoint(x, y);
        picked = QA().MouseDown(p.X, p.Y, TShiftState {});
    }
    return pressed || picked;
}

bool TVXObjExerQA::MouseWheel(int32_t delta, float x, float y)
{
    if (!PtInObject(x, y))
        return false;
    // A positive delta scrolls 12 up, a negative or zero one 12 down; outside the object the wheel
    // is not handled.
    QA().ChangeOrigin(delta > 0 ? -12 : 12);
    return true;
}

void TVXObjExerQA::VScroll(int32_t dy)
{
    QA().ChangeOrigin(dy);
}

void TVXObjExerQA::KeyDown(uint16_t key, TShiftState shift)
{
    // Navigation keys act only without Shift, Ctrl or Command: page keys move by the object's
    // height, arrows by 8, End jumps to FMaxScrolling. The base KeyDown runs in every case.
    if ((shift & (ssShift | ssCtrl | ssCommand)) == 0) {
        TQAExerciseModel& model = QA();
        switch (key) {
        case vk::Prior:
            model.ChangeOrigin(-FHeight);
            break;
        case vk::Next:
            model.ChangeOrigin(FHeight);
            break;
        case vk::End:
            model.SetOrigin({0, float(FMaxScrolling)});
            break;
        case vk::Home:
            model.SetOrigin({0, 0});
            break;
        case vk::Up:
            model.ChangeOrigin(-8);
            break;
        case vk::Down:
            model.ChangeOrigin(8);
            break;
        default:
            break;
        }
    }
    TVXObjExercise::KeyDown(key, shift);
}

void TVXObjExerQA::OriginChanged()
{
    // The origin is rounded to a whole number; nothing happens when no scroll bar is linked.
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetScrollPosition(float(Round(QA().Origin().Y)));
}

} // namespace mirelo
