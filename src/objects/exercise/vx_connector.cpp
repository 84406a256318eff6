/*
 * Puts the matching exercise model into a scene object and passes everything to it. The object
 * makes a TExerciseMatcherModel sized to itself, and Matcher() reaches it through the base's
 * FModel. Setters, item adders and the property table all write straight into that model. Pointer,
 * wheel and scroll input is turned into model calls, and origin changes are mirrored back onto a
 * linked scroll bar. Every method but RefreshContent needs FModel to be set.
 */
#include "objects/exercise/vx_connector.h"

#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exer_matcher.h"
#include "objects/drawn_controls.h"
#include "objects/exercise/exercise_marks.h"
#include "objects/exercise/exercise_props.h"
#include "objects/exercise/item_handlers.h"
#include "objects/exercise/exercise_text_rows.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"

namespace mirelo {

namespace {

using K = TVXObjConnector;
using M = TExerciseMatcherModel;

} // namespace

TVXObjConnector::TVXObjConnector()
{
    FStyle = kind::Connector;
    FID = -1;
    InitExercise();
}

TVXObjConnector::~TVXObjConnector()
{
    // Resetting here destroys the model before this class's own members, the stored draw and
    // measure handlers, are destroyed.
    FModel.reset();
}

TVXKindInfo TVXObjConnector::KindInfo()
{
    return VXKinds::KindOf<TVXObjConnector>(kind::Connector, QStringLiteral("TVXObjConnector"),
        {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjConnector::CreateModel()
{
    // The model starts with a rectangle of the object's current width and height at the origin.
    return std::make_unique<TExerciseMatcherModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerciseMatcherModel& TVXObjConnector::Matcher() const
{
    // This cast holds only while FModel is the matcher that CreateModel made, and FModel must not
    // be empty.
    return static_cast<TExerciseMatcherModel&>(*FModel);
}

const TVXPropertyTable& TVXObjConnector::PropertyTable() const
{
    // The table is built once, on top of the exercise base table, and every connector shares it.
    // Spacing reads 80 when it is not stored.
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            OrgTextLine<K>(),
            ModelProp<&M::HighlightColor, &M::SetHighlightColor>(pcHighlightColor, u"HighColor").Color(),
            ModelProp<&M::LineColor, &M::SetLineColor>(pcLineColor, u"LineColor").Color(),
            ModelProp<&M::AutoShuffle, &M::SetAutoShuffle>(pcAutoShuffle, u"AutoShuffle"),
            ModelProp<&M::BetweenSpace, &M::SetBetweenSpace>(pcSpacing, u"Spacing").Default(80),
            ModelProp<&M::FixLeftWidth, &M::SetFixedLeftWidth>(pcFixLeft, u"FixLeft"),
            ModelProp<&M::FixRightWidth, &M::SetFixedRightWidth>(pcFixRight, u"FixRight"),
            OrgTextCode<K>(pcDataText),
        },
        {pcDataText, pcHighlightColor, pcLineColor, pcAutoShuffle, pcSpacing, pcFixLeft, pcFixRight});
    return table;
}

void TVXObjConnector::SetDataText(const QString& text)
{
    // The text is kept here as well as given to the matcher, so ReadFromStream can hand it to the
    // model again.
    FOrgText = text;
    Matcher().SetDataText(text);
}

void TVXObjConnector::Shuffle()
{
    Matcher().Shuffle();
}

void TVXObjConnector::AddLeftItem(const QString& text, uint16_t answer)
{
    Matcher().AddLeftItem(text, answer);
}

void TVXObjConnector::AddRightItem(const QString& text)
{
    Matcher().AddRightItem(text);
}

void TVXObjConnector::AddLeftPicItem(const TBitmap& picture, uint16_t answer)
{
    Matcher().AddLeftPicItem(picture, 1, answer);
}

void TVXObjConnector::AddRighPictItem(const TBitmap& picture)
{
    Matcher().AddRighPictItem(picture, 1);
}

void TVXObjConnector::SetFixedLeftWidth(int32_t value)
{
    Matcher().SetFixedLeftWidth(value);
}

void TVXObjConnector::SetFixedRightWidth(int32_t value)
{
    Matcher().SetFixedRightWidth(value);
}

void TVXObjConnector::SetOption(uint32_t value)
{
    Matcher().SetOption(value);
}

void TVXObjConnector::SetOnMeasureItem(TExerciseMeasureItem handler)
{
    FOnMeasureItem = std::move(handler);
    // The matcher gets a forwarder built from this object and the stored handler, so the member
    // must outlive the model's use of it.
    Matcher().OnMeasureItem = ForwardMeasureItem(this, FOnMeasureItem);
}

void TVXObjConnector::SetOnDrawItem(TExerciseDrawItem handler)
{
    FOnDrawItem = std::move(handler);
    Matcher().OnDrawItem = ForwardDrawItem(this, FOnDrawItem);
}

void TVXObjConnector::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjExercise::ReadFromStream(stream, version);
    // With no stored text, the model keeps whatever the base read.
    if (!FOrgText.isEmpty()) {
        // SizeChanged runs first, so the matcher gets the text only after the size read from the
        // stream has been applied.
        SizeChanged();
        SetDataText(FOrgText);
    }
}

void TVXObjConnector::RefreshContent()
{
    // The knobs are the scene's connection pictures. They are skipped while no model exists yet.
    if (FModel)
        Matcher().SetButtonBitmap(SceneConnectMarks(FParent));
    TVXObjExercise::RefreshContent();
}

bool TVXObjConnector::MouseDown(float x, float y)
{
    const bool pressed = TVXObjExercise::MouseDown(x, y);
    // The matcher hears of a press only when the base has marked the left button as down.
    if (FLeftDown) {
        const TPointF p = AbsolutePoint(x, y);
        Matcher().MouseDown(TShiftState {}, p.X, p.Y);
    }
    return pressed;
}

bool TVXObjConnector::MouseMove(float x, float y)
{
    const bool moved = TVXObjExercise::MouseMove(x, y);
    const TPointF p = AbsolutePoint(x, y);
    // Inside the bounds, the matcher's answer decides the result and only an answer of 1 counts as
    // handled. Outside, the base's answer is used.
    if (InRect(BoundsRect(), p))
        return Matcher().MouseMove(TShiftState {}, p.X, p.Y) == 1;
    return moved;
}

bool TVXObjConnector::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    const bool released = TVXObjExercise::MouseUp(x, y, gesture);
    const TPointF p = AbsolutePoint(x, y);
    // Every release reaches the matcher, even outside the bounds, so a drag that began inside
    // always ends.
    Matcher().MouseUp(TShiftState {}, p.X, p.Y);
    return released;
}

bool TVXObjConnector::MouseWheel(int32_t delta, float x, float y)
{
    if (!PtInObject(x, y))
        return false;
    // A wheel turned toward the user (negative delta) moves the origin 8 down, any other delta
    // moves it 8 up.
    Matcher().ChangeOrigin(delta < 0 ? 8 : -8);
    return true;
}

void TVXObjConnector::VScroll(int32_t dy)
{
    Matcher().ChangeOrigin(dy);
}

void TVXObjConnector::OriginChanged()
{
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetScrollPosition(float(Round(Matcher().Origin().Y)));
}

} // namespace mirelo
