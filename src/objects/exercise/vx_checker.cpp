/*
 * Puts a status-checking model into a scene object. SetDataText gives text to the model and also
 * keeps it in FOrgText for the Text line; after a stream read, the stored text is replayed into
 * the model. NewItem parses one script line into a status and a sentence. Pointer and wheel input
 * go to the model, and its origin changes reach the scrollbar through OriginChanged. The check
 * pictures are taken from the scene before play and on each refresh.
 */
#include "objects/exercise/vx_checker.h"

#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exer_checker.h"
#include "objects/drawn_controls.h"
#include "objects/exercise/exercise_marks.h"
#include "objects/exercise/exercise_props.h"
#include "objects/exercise/item_handlers.h"
#include "objects/exercise/exercise_text_rows.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"

namespace mirelo {

namespace {

using K = TVXObjChecker;
using M = TExerciseCheckerModel;

void NewItemCode(K& obj, const TVXSetArgs& a)
{
    obj.NewItem(a.Text);
}

// Blanks and control characters at both ends.
QString TrimmedControls(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Every character with a code of 32 or less counts, so tabs, CR, LF and NUL are cut along with
    // spaces; characters inside the text stay.
    while (from < to && text[from].unicode() <= 32)
        ++from;
    while (to > from && text[to - 1].unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

} // namespace

TVXObjChecker::TVXObjChecker()
{
    FStyle = kind::Checker;
    FID = -1;
    InitExercise();
}

TVXObjChecker::~TVXObjChecker()
{
    FModel.reset();
}

TVXKindInfo TVXObjChecker::KindInfo()
{
    return VXKinds::KindOf<TVXObjChecker>(kind::Checker, QStringLiteral("TVXObjChecker"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjChecker::CreateModel()
{
    return std::make_unique<TExerciseCheckerModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerciseCheckerModel& TVXObjChecker::Checker() const
{
    return static_cast<TExerciseCheckerModel&>(*FModel);
}

const TVXPropertyTable& TVXObjChecker::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            OrgTextLine<K>(),
            ModelProp<&M::NumberColor, &M::SetNumberColor>(pcNumberColor, u"NumberColor").Color(),
            ModelProp<&M::LineColor, &M::SetLineColor>(pcLineColor, u"LineColor").Color(),
            ModelProp<&M::DisplayLine, &M::SetDisplayLine>(pcShowLines, u"ShowLines"),
            ModelProp<&M::HighlightColor, &M::SetHighlightColor>(pcHighlightColor, u"HighColor").Color(),
            ModelProp<&M::ItemDistance, &M::SetItemDistance>(pcSpacing, u"Spacing"),
            ModelProp<&M::BoxSize, &M::SetBoxSize>(pcBoxSize, u"BoxSize"),
            Prop<&K::FThreeStates>(pcThreeStates, u"ThreeStates")
                .Set<&K::SetThreeStates>()
                .ReadBy<&K::SetThreeStates>()
                .NoCopy(),
            OrgTextCode<K>(pcDataText),
            Prop(pcNewItem).OnSet<NewItemCode>(),
        },
        {pcDataText, pcNumberColor, pcLineColor, pcShowLines, pcHighlightColor, pcSpacing, pcBoxSize, pcThreeStates,
            pcNewItem});
    return table;
}

void TVXObjChecker::SetDataText(const QString& text)
{
    FOrgText = text;
    // FOrgText is kept so that the Text line writes what the model was given.
    Checker().SetDataText(text);
}

void TVXObjChecker::AddItem(const QString& line, uint8_t answer)
{
    Checker().AddItem(line, answer);
}

void TVXObjChecker::AddPicItem(std::unique_ptr<TBitmap> picture, uint8_t answer)
{
    Checker().AddPicItem(std::move(picture), answer);
}

void TVXObjChecker::NewItem(const QString& text)
{
    const QString line = TrimmedControls(text);
    if (line.isEmpty())
        return;
    int32_t status = 1;
    QString rest = line;
    // Only the first backslash splits. "2\Paris is big" gives status 2 and "Paris is big"; "x\Hi"
    // gives 1 because "x" does not read as a number; "Hi" alone gives 1.
    const qsizetype slash = line.indexOf(QChar('\\'));
    if (slash >= 0) {
        bool ok = false;
        const int32_t read = line.left(slash).trimmed().toInt(&ok);
        status = ok ? read : 1;
        rest = line.mid(slash + 1);
    }
    // The status is cut to one byte, so 258 becomes 2 and -1 becomes 255.
    AddItem(rest, uint8_t(uint32_t(status)));
}

void TVXObjChecker::SetThreeStates(bool value)
{
    // Only a change reaches the model's status count.
    if (value == FThreeStates)
        return;
    FThreeStates = value;
    Checker().SetStatusNumber(value ? 3 : 2);
}

void TVXObjChecker::SetOnMeasureItem(TExerciseMeasureItem handler)
{
    FOnMeasureItem = std::move(handler);
    // FOnMeasureItem is stored first because the forwarder refers to that member, not to the
    // argument.
    Checker().OnMeasureItem = ForwardMeasureItem(this, FOnMeasureItem);
}

void TVXObjChecker::SetOnDrawItem(TExerciseDrawItem handler)
{
    FOnDrawItem = std::move(handler);
    Checker().OnDrawItem = ForwardDrawItem(this, FOnDrawItem);
}

void TVXObjChecker::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjExercise::ReadFromStream(stream, version);
    // An empty text leaves the model as the stream left it. Otherwise SizeChanged runs first, so
    // the model has the read size when the text is given.
    if (!FOrgText.isEmpty()) {
        SizeChanged();
        SetDataText(FOrgText);
    }
}

void TVXObjChecker::CopyFrom(const TVXObjBase& source)
{
    TVXObjExercise::CopyFrom(source);
    FStyle = kind::Checker;
    FID = -1;
    // Text, three-state flag and item handlers are not carried over from the source; only the
    // model's look and spacing settings below are copied.
    FOrgText.clear();
    FThreeStates = false;
    FOnMeasureItem = nullptr;
    FOnDrawItem = nullptr;
    const auto* from = dynamic_cast<const TVXObjChecker*>(&source);
    if (!from)
        return;
    TExerciseCheckerModel& model = Checker();
    const TExerciseCheckerModel& src = from->Checker();
    model.SetEnableUpdate(false);
    model.SetItemDistance(src.ItemDistance());
    model.SetBoxSize(src.BoxSize());
    // This goes through the object so that FThreeStates and the model's status count change
    // together. FThreeStates was just reset to false, so a source with three states makes a real
    // change.
    SetThreeStates(from->FThreeStates);
    model.SetDisplayLine(src.DisplayLine());
    model.SetLineColor(src.LineColor());
    model.SetNumberColor(src.NumberColor());
    model.SetHighlightColor(src.HighlightColor());
    model.SetEnableUpdate(true);
}

void TVXObjChecker::BeforePlay()
{
    TVXObjExercise::BeforePlay();
    // The scene's own check pictures, or the shared set when the scene has none.
    Checker().SetCheckBitmap(SceneCheckMarks(FParent));
}

void TVXObjChecker::RefreshContent()
{
    // The model or the parent may not exist yet when a refresh comes.
    if (FParent && FModel)
        Checker().SetCheckBitmap(SceneCheckMarks(FParent));
    TVXObjExercise::RefreshContent();
}

void TVXObjChecker::ClickAt(float x, float y)
{
    // A click reaches the model as a press with no shift keys.
    Checker().MouseDown(TShiftState {}, x, y);
}

bool TVXObjChecker::MouseMove(float x, float y)
{
    const bool moved = TVXObjExercise::MouseMove(x, y);
    const TPointF p = AbsolutePoint(x, y);
    // Only points inside the bounds go to the model, and its answer of 1 decides the result;
    // outside, the base result stands.
    if (InRect(BoundsRect(), p))
        return Checker().MouseMove(TShiftState {}, p.X, p.Y) == 1;
    return moved;
}

bool TVXObjChecker::MouseWheel(int32_t delta, float x, float y)
{
    if (!PtInObject(x, y))
        return false;
    // A negative delta moves the origin by +16 and a positive one by -16, whatever the delta's
    // size.
    Checker().ChangeOrigin(delta < 0 ? 16 : -16);
    return true;
}

void TVXObjChecker::VScroll(int32_t dy)
{
    Checker().ChangeOrigin(dy);
}

void TVXObjChecker::OriginChanged()
{
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetScrollPosition(float(Round(Checker().Origin().Y)));
}

} // namespace mirelo
