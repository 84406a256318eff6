/*
 * Puts a TExerPicMatchModel into a scene object and turns its button events into script runs.
 * WireModel hooks the model's click and attach events to ButtonClicked and ButtonAttached. Each of
 * those runs its custom script first and the outside handler after, and the destructor unhooks
 * both events. Button colour, outline and text display are held by the model, so their getters
 * give 0 or false while no model exists. Custom script slots 2 and 3 are answered here, and all
 * other slots go to TVXObjCustomComplex.
 */
#include "objects/exercise/vx_pic_matcher.h"

#include "engine/property_codes.h"
#include "engine/vx_scene.h"
#include "script/script_variables.h"

namespace mirelo {

using namespace complex_props;

namespace {

// Slot numbers of the two custom scripts this class adds.
constexpr int32_t kClickMacro = 2;
constexpr int32_t kAttachMacro = 3;

} // namespace

TVXObjPicMatcher::TVXObjPicMatcher()
{
    FStyle = kind::PicMatcher;
    InitComplex();
}

TVXObjPicMatcher::~TVXObjPicMatcher()
{
    // Both lambdas capture this. Clearing them here keeps the model, held by the base part, from
    // calling into this object once the derived part is gone.
    if (TExerPicMatchModel* m = PicMatchModel()) {
        m->OnClick = nullptr;
        m->OnAttached = nullptr;
    }
}

TVXKindInfo TVXObjPicMatcher::KindInfo()
{
    return VXKinds::KindOf<TVXObjPicMatcher>(
        kind::PicMatcher, QStringLiteral("TVXObjPicMatcher"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjPicMatcher::CreateModel()
{
    return std::make_unique<TExerPicMatchModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerPicMatchModel* TVXObjPicMatcher::PicMatchModel() const
{
    // Null before a model exists, and the cast does not check the model's type.
    return static_cast<TExerPicMatchModel*>(FModel.get());
}

void TVXObjPicMatcher::WireModel()
{
    // The base wiring runs first, then these two events are set.
    TVXObjCustomComplex::WireModel();
    if (TExerPicMatchModel* m = PicMatchModel()) {
        m->OnClick = [this](TObject*, const QString& text) { ButtonClicked(text); };
        m->OnAttached = [this](TObject*) { ButtonAttached(); };
    }
}

const TVXPropertyTable& TVXObjPicMatcher::PropertyTable() const
{
    using K = TVXObjPicMatcher;
    // Shared by all picture matchers. ClickedText only reports the last click, so scripts cannot
    // write it and copies do not carry it.
    static const TVXPropertyTable table(&WorksheetDataTable(),
        {
            ModelProp<&K::ButtonColor, &K::SetButtonColor>(pcButtonColor, u"ButtonColor").Color(),
            ModelProp<&K::ButtonOutline, &K::SetButtonOutline>(pcButtonOutline, u"ButtonOutline").Color(),
            ModelProp<&K::ShowText, &K::SetShowText>(pcShowText, u"ShowText"),
            Prop<&K::FClickText>(pcClickedText).ReadOnly().NoCopy(),
        },
        {pcCheckMode, pcSelData, pcHighlightColor, pcConnectColor, pcAutoShuffle, pcButtonColor, pcButtonOutline,
            pcShowText, pcClickedText});
    return table;
}

uint32_t TVXObjPicMatcher::ButtonColor() const
{
    return PicMatchModel() ? PicMatchModel()->ButtonColor() : 0;
}

void TVXObjPicMatcher::SetButtonColor(uint32_t value)
{
    if (TExerPicMatchModel* m = PicMatchModel())
        m->SetButtonColor(value);
}

uint32_t TVXObjPicMatcher::ButtonOutline() const
{
    return PicMatchModel() ? PicMatchModel()->ButtonOutline() : 0;
}

void TVXObjPicMatcher::SetButtonOutline(uint32_t value)
{
    if (TExerPicMatchModel* m = PicMatchModel())
        m->SetButtonOutline(value);
}

bool TVXObjPicMatcher::ShowText() const
{
    return PicMatchModel() && PicMatchModel()->ShowText();
}

void TVXObjPicMatcher::SetShowText(bool value)
{
    if (TExerPicMatchModel* m = PicMatchModel())
        m->SetShowText(value);
}

// ---- Model events ----

void TVXObjPicMatcher::ButtonClicked(const QString& text)
{
    // The check after the scripts uses self.Get() to tell whether this object is still there
    // before the outside handler is called.
    const TVXObjRef self(this);
    // Stored before the script runs, so the script and the ClickedText code both see the new text.
    FClickText = text;
    if (macroButtonClick) {
        TVariableList locals;
        locals.AddVar(QStringLiteral("$Text"), 3, 0, text);
        RunCustomList(macroButtonClick.get(), &locals);
    }
    if (self.Get() && FOnClick)
        FOnClick(this, text);
}

void TVXObjPicMatcher::ButtonAttached()
{
    const TVXObjRef self(this);
    // The attach script runs with no local variables.
    if (macroButtonAttached)
        RunCustomList(macroButtonAttached.get(), nullptr);
    if (self.Get() && FOnAttached)
        FOnAttached(this);
}

// ---- Play, drawing, input ----

void TVXObjPicMatcher::BeforePlay()
{
    TVXObjCustomComplex::BeforePlay();
    if (TExerPicMatchModel* m = PicMatchModel())
        m->SetWrongBitmap(ScenePicture(FParent, TScenePicture::Wrong));
}

bool TVXObjPicMatcher::ModelMouseMove(float x, float y)
{
    TExerPicMatchModel* m = PicMatchModel();
    if (!m)
        return false;
    // Codes 1, 2 and 4 claim the move. Code 3, or any other code such as 0, lets it pass.
    const int32_t code = m->MouseMove(TShiftState {}, x, y);
    return code == 1 || code == 2 || code == 4;
}

void TVXObjPicMatcher::RefreshContent()
{
    TVXObjCustomComplex::RefreshContent();
    // In design view or with no scene, a named placeholder is drawn after the base content.
    if (!FParent || FParent->Designing)
        DrawPlaceholder(QStringLiteral("PicMatcher Exercise"));
}

void TVXObjPicMatcher::CopyFrom(const TVXObjBase& source)
{
    // Identity, clicked text, both scripts and both handlers start empty instead of being carried
    // over from the source.
    TVXObjCustomComplex::CopyFrom(source);
    FID = -1;
    FDib = nullptr;
    FStyle = kind::PicMatcher;
    FClickText.clear();
    ReplaceCustomList(macroButtonClick, nullptr);
    ReplaceCustomList(macroButtonAttached, nullptr);
    FOnClick = nullptr;
    FOnAttached = nullptr;
    const auto* other = dynamic_cast<const TVXObjPicMatcher*>(&source);
    TExerPicMatchModel* m = PicMatchModel();
    // Model settings are only copied from another picture matcher, and only when this object has a
    // model.
    if (!other || !m)
        return;
    CopyWorksheetSettings(*other);
    // Updates are held off while the three settings change, then turned on again once.
    m->SetEnableUpdate(false);
    m->SetButtonColor(other->ButtonColor());
    m->SetButtonOutline(other->ButtonOutline());
    m->SetShowText(other->ShowText());
    m->SetEnableUpdate(true);
}

// ---- The custom scripts ----

uint16_t TVXObjPicMatcher::GetCustomMacroCount() const
{
    // Two slots on top of the base's count.
    return uint16_t(TVXObjCustomComplex::GetCustomMacroCount() + 2);
}

TMacroList* TVXObjPicMatcher::GetCustomMacroIndex(int32_t index) const
{
    // Slots 2 and 3 are answered here first. Any other number is left to the base.
    if (index == kClickMacro)
        return macroButtonClick.get();
    if (index == kAttachMacro)
        return macroButtonAttached.get();
    return TVXObjCustomComplex::GetCustomMacroIndex(index);
}

QString TVXObjPicMatcher::GetCustomMacroName(int32_t index) const
{
    if (index == kClickMacro)
        return QStringLiteral("OnButtonClicked");
    if (index == kAttachMacro)
        return QStringLiteral("OnButtonAttached");
    return TVXObjCustomComplex::GetCustomMacroName(index);
}

QString TVXObjPicMatcher::GetCustomMacroPrototype(int32_t index) const
{
    if (index == kClickMacro)
        return QStringLiteral("OnButtonClicked ($Text)");
    if (index == kAttachMacro)
        return QStringLiteral("OnButtonAttached");
    return TVXObjCustomComplex::GetCustomMacroPrototype(index);
}

// Replaces any list already in the slot. Returning true tells the caller the slot was taken.
bool TVXObjPicMatcher::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    if (index == kClickMacro) {
        ReplaceCustomList(macroButtonClick, std::move(list));
        return true;
    }
    if (index == kAttachMacro) {
        ReplaceCustomList(macroButtonAttached, std::move(list));
        return true;
    }
    return TVXObjCustomComplex::SetCustomMacro(index, std::move(list));
}

void TVXObjPicMatcher::ClearMacros()
{
    // The base scripts are cleared first, then both of this class's scripts.
    TVXObjCustomComplex::ClearMacros();
    ReplaceCustomList(macroButtonClick, nullptr);
    ReplaceCustomList(macroButtonAttached, nullptr);
}

} // namespace mirelo
