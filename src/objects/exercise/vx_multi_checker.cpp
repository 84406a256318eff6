/*
 * Puts a TExerMultiCheckModel grid into a scene object. CreateModel builds the grid at the
 * object's size, and Grid() reaches it through the inherited FModel. The check mode is kept in
 * FCheckMode and pushed into the grid's style. Spacing, colours and the header font live only in
 * the model and are read and written through it. The data text is kept in FOrgText as well as
 * handed to the grid, so ReadFromStream can hand it over again after loading. Clicks, wheel turns
 * and scroll steps go to the grid, and OriginChanged copies the grid's vertical origin back to the
 * scrollbar.
 */
#include "objects/exercise/vx_multi_checker.h"

#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exer_multi_checks.h"
#include "objects/exercise/exercise_marks.h"
#include "objects/exercise/exercise_props.h"
#include "objects/exercise/item_handlers.h"
#include "objects/exercise/exercise_text_rows.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"

namespace mirelo {

namespace {

using K = TVXObjMultiChecker;
using M = TExerMultiCheckModel;

} // namespace

TVXObjMultiChecker::TVXObjMultiChecker()
{
    FStyle = kind::MultiChecker;
    FID = -1;
    InitExercise();
}

TVXObjMultiChecker::~TVXObjMultiChecker()
{
    // Runs before the base destructor, so the grid is released while the rest of this object still
    // exists.
    FModel.reset();
}

TVXKindInfo TVXObjMultiChecker::KindInfo()
{
    return VXKinds::KindOf<TVXObjMultiChecker>(kind::MultiChecker, QStringLiteral("TVXObjMultiChecker"),
        {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjMultiChecker::CreateModel()
{
    return std::make_unique<TExerMultiCheckModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

// Unchecked cast: callers need FModel set and built by CreateModel, since a missing model is
// dereferenced here.
TExerMultiCheckModel& TVXObjMultiChecker::Grid() const
{
    return static_cast<TExerMultiCheckModel&>(*FModel);
}

const TVXPropertyTable& TVXObjMultiChecker::PropertyTable() const
{
    // Built once on first use and shared by all multi-checkers. CheckMode uses SetCheckMode for
    // reading in as well as setting, so a loaded mode reaches the grid's style. The header font
    // entries go through this class's accessors because each edits one part of a single font held
    // by the model.
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            OrgTextLine<K>(),
            Prop<&K::FCheckMode>(pcCheckMode, u"CheckMode").Set<&K::SetCheckMode>().ReadBy<&K::SetCheckMode>(),
            ModelProp<&M::ItemDistance, &M::SetItemDistance>(pcSpacing, u"Spacing"),
            ModelProp<&M::NumberColor, &M::SetNumberColor>(pcNumberColor, u"NumberColor").Color(),
            ModelProp<&M::LineColor, &M::SetLineColor>(pcLineColor, u"LineColor").Color(),
            ModelProp<&M::DisplayLine, &M::SetDisplayLine>(pcShowLines, u"ShowLines"),
            ModelProp<&M::HighlightColor, &M::SetHighlightColor>(pcHighlightColor, u"HighColor").Color(),
            ModelProp<&K::HeaderFontName, &K::SetHeaderFontName>(pcHeaderFontname, u"HFont"),
            ModelProp<&K::HeaderFontSize, &K::SetHeaderFontSize>(pcHeaderFontSize, u"HFontsize").Default(12),
            ModelProp<&K::HeaderFontBold, &K::SetHeaderFontBold>(pcHeaderFontBold, u"HFontBold"),
            ModelProp<&M::HeaderColor, &M::SetHeaderColor>(pcHeaderColor, u"HeaderColor").Color(),
            ModelProp<&M::HeaderTextColor, &M::SetHeaderTextColor>(pcHeaderTextColor, u"HTextColor").Color(),
            OrgTextCode<K>(pcDataText),
        },
        {pcDataText, pcCheckMode, pcNumberColor, pcLineColor, pcShowLines, pcHighlightColor, pcSpacing,
            pcHeaderFontname, pcHeaderFontSize, pcHeaderFontBold, pcHeaderColor, pcHeaderTextColor});
    return table;
}

void TVXObjMultiChecker::SetDataText(const QString& text)
{
    // Kept so ReadFromStream can hand the same text to the grid again.
    FOrgText = text;
    Grid().SetDataText(text);
}

void TVXObjMultiChecker::SetCheckMode(uint8_t value)
{
    // The same value does nothing. CopyFrom leans on this by setting the field to 1 first.
    if (value == FCheckMode)
        return;
    FCheckMode = value;
    // 0 gives ticks and crosses, 2 gives three-state boxes, and any other value gives options: 1
    // and, say, 7 both give mcOptions.
    Grid().SetStyle(value == 0   ? TExerciseMultiCheckStyle::mcChecks
            : value == 2         ? TExerciseMultiCheckStyle::mcThreeStates
                                 : TExerciseMultiCheckStyle::mcOptions);
    RefreshContent();
}

QString TVXObjMultiChecker::HeaderFontName() const
{
    return Grid().HeaderFont().Family();
}

void TVXObjMultiChecker::SetHeaderFontName(const QString& value)
{
    // The font is copied, one part is changed, and the whole font is handed back, so the other
    // font settings are kept.
    TFont font;
    font.Assign(Grid().HeaderFont());
    font.SetFamily(value);
    Grid().SetHeaderFont(font);
}

float TVXObjMultiChecker::HeaderFontSize() const
{
    return Grid().HeaderFont().Size();
}

void TVXObjMultiChecker::SetHeaderFontSize(float value)
{
    TFont font;
    font.Assign(Grid().HeaderFont());
    font.SetSize(value);
    Grid().SetHeaderFont(font);
}

bool TVXObjMultiChecker::HeaderFontBold() const
{
    return (Grid().HeaderFont().Style() & fsBold) != 0;
}

void TVXObjMultiChecker::SetHeaderFontBold(bool value)
{
    TFont font;
    font.Assign(Grid().HeaderFont());
    // Replaces the whole style set, so any other style on the header font is dropped too.
    font.SetStyle(value ? TFontStyles(fsBold) : TFontStyles(0));
    Grid().SetHeaderFont(font);
}

void TVXObjMultiChecker::SetOnMeasureItem(TExerciseMeasureItem handler)
{
    FOnMeasureItem = std::move(handler);
    // The handler itself stays in this object, and the grid gets a wrapper built from this object
    // and the stored handler.
    Grid().OnMeasureItem = ForwardMeasureItem(this, FOnMeasureItem);
}

void TVXObjMultiChecker::SetOnDrawItem(TExerciseDrawItem handler)
{
    FOnDrawItem = std::move(handler);
    Grid().OnDrawItem = ForwardDrawItem(this, FOnDrawItem);
}

void TVXObjMultiChecker::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjExercise::ReadFromStream(stream, version);
    // An empty loaded text leaves the grid as built. Otherwise SizeChanged runs first, then the
    // kept text goes to the grid again.
    if (!FOrgText.isEmpty()) {
        SizeChanged();
        SetDataText(FOrgText);
    }
}

void TVXObjMultiChecker::CopyFrom(const TVXObjBase& source)
{
    // The base copies the mode's field; the new model takes it through the
    // setter, so that what code 286 reads is what the boxes do.
    TVXObjExercise::CopyFrom(source);
    FStyle = kind::MultiChecker;
    FID = -1;
    FOrgText.clear();
    FOnMeasureItem = nullptr;
    FOnDrawItem = nullptr;
    // Example: for a source in mode 2, the base copies 2, the field is set to 1, and
    // SetCheckMode(2) passes the equality check and sets three-state boxes on this grid.
    const uint8_t mode = FCheckMode;
    FCheckMode = 1;
    SetCheckMode(mode);
}

void TVXObjMultiChecker::BeforePlay()
{
    TVXObjExercise::BeforePlay();
    // Takes the scene's current check and choice mark pictures when play starts.
    Grid().SetBitmapCheck(SceneCheckMarks(FParent));
    Grid().SetBitmapQA(SceneChoiceMarks(FParent));
}

void TVXObjMultiChecker::RefreshContent()
{
    // The mark pictures are only handed over when a scene and a grid both exist. The base refresh
    // runs either way.
    if (FParent && FModel) {
        Grid().SetBitmapCheck(SceneCheckMarks(FParent));
        Grid().SetBitmapQA(SceneChoiceMarks(FParent));
    }
    TVXObjExercise::RefreshContent();
}

void TVXObjMultiChecker::ClickAt(float x, float y)
{
    // The grid model raises its OnChanged on every box it changes, which runs
    // this object's OnChanged.
    Grid().MouseDown(TShiftState {}, x, y);
}

bool TVXObjMultiChecker::MouseWheel(int32_t delta, float x, float y)
{
    if (!PtInObject(x, y))
        return false;
    // A negative delta moves the origin by 16 and any other delta by -16. A turn outside the
    // object returns false and changes nothing.
    Grid().ChangeOrigin(delta < 0 ? 16 : -16);
    return true;
}

void TVXObjMultiChecker::VScroll(int32_t dy)
{
    Grid().ChangeOrigin(dy);
}

void TVXObjMultiChecker::OriginChanged()
{
    // The bar shows the grid's vertical origin rounded to a whole number. With no scrollbar,
    // nothing happens.
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetScrollPosition(float(Round(Grid().Origin().Y)));
}

} // namespace mirelo
