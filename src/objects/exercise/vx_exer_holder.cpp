/*
 * Hosts exercises built from packed records. A record comes from a table memo
 * (LoadExerciseFromRecord), from a script handle (AddExerciseFromID) or from a list of record
 * numbers. AddExerciseEx decodes it, BuildExercise makes a separate scene object and hands it the
 * holder's settings, and AddExercise inserts it above the holder in the parent scene. FExers holds
 * the items while the scene owns the exercise objects, and FCurrentExerIndex picks the one shown;
 * in single mode each add clears the rest. Script property codes are routed to the current
 * exercise, exercise events run the holder's five custom macros, and links found by name are
 * resolved at BeforePlay.
 */
#include "objects/exercise/vx_exer_holder.h"

#include "document/doc_view.h"
#include "document/wave_items.h"
#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exercise_model.h"
#include "objects/custom_script.h"
#include "objects/drawn_controls.h"
#include "objects/exercise/exercise_record.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "exercise/exer_checker.h"
#include "objects/exercise/vx_document.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_tracker.h"
#include "objects/objects_log.h"
#include "objects/vx_scrollbar.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "base/general_types.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "script/handle_table.h"
#include "script/scene_script_state.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

using K = TVXObjExerHolder;

// Style values passed to macro runs: the plain one for change and attach events, the hottrack one
// for the user event in ExerciseHottrack.
constexpr int32_t kPlainStyle = 100;
constexpr int32_t kHottrackStyle = 15;

// The kind code of each exercise style (1..10).
constexpr uint8_t kStyleKinds[] = {0, kind::Filling, kind::ExerQA, kind::Checker, kind::Arranger, kind::Connector,
    kind::MultiChecker, kind::Complex, kind::Tracker, kind::Questioner, kind::PicMatcher};

// The handlers below run Slot(1) for a change through Slot(5) for font creation, following the
// order of these two lists. The prototypes give each macro's script variables.
constexpr const char16_t* kMacroNames[]
    = {u"OnChanged", u"OnButonClicked", u"OnButtonAttached", u"OnQuestion", u"OnCreateFont"};
constexpr const char16_t* kMacroPrototypes[] = {u"OnChanged", u"OnButtonClicked ($Text)", u"OnButtonAttached",
    u"OnQuestion($Index, $Question, $CurAnswer, $QuesSoundID, $Picture)", u"OnCreateFont($Name, $Size, $Color)"};

// A kind setting given through its property code, as a script would.
void SetCode(TVXObjBase& obj, int32_t code, double number, const QString& text = {})
{
    // Number and text travel together with no object, so a text setting passes 0 as its number.
    obj.SetValue(uint16_t(code), number, text, nullptr);
}

// Each getter reads the full value of a code and keeps one part of it. A code that sets nothing
// leaves 0 or an empty string.
double GetCodeNumber(TVXObjBase& obj, int32_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(uint16_t(code), number, text, object);
    return number;
}

QString GetCodeText(TVXObjBase& obj, int32_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(uint16_t(code), number, text, object);
    return text;
}

// Helpers for the table's getters: each fills one field of the output and reports which kind of
// value it filled.
TValueKind Number(TVXGetArgs& out, double v)
{
    out.Number = v;
    return TValueKind::Number;
}

TValueKind Text(TVXGetArgs& out, const QString& v)
{
    out.Text = v;
    return TValueKind::Text;
}

bool StyleOfWorksheetFamily(uint16_t style)
{
    // Styles 7, 8, 9 and 10 are the only ones that receive the selection and tracking codes
    // through the holder.
    return style == 7 || style == 8 || style == 9 || style == 10;
}

} // namespace

// ---- Items ----

TVXObjExercise* TVXExerciseItem::Object() const
{
    // Exercise.Get() can be null, and then Visible reports false and SetVisible does nothing.
    return static_cast<TVXObjExercise*>(Exercise.Get());
}

bool TVXExerciseItem::Visible() const
{
    return Object() && Object()->Visible();
}

void TVXExerciseItem::SetVisible(bool value)
{
    if (TVXObjExercise* e = Object())
        e->SetVisible(value);
}

// ---- Construction ----

TVXObjExerHolder::TVXObjExerHolder()
    : FMacros(kMacroNames, kMacroPrototypes)
{
    // CopyFrom resets these same defaults and must stay in step with this constructor.
    FStyle = kind::ExerHolder;
    FID = -1;
    FDib = nullptr;
    macroUserName = QStringLiteral("OnHotrack");
}

TVXObjExerHolder::~TVXObjExerHolder()
{
    // Clear deletes the exercise objects from the parent scene before the hidden render document
    // is released.
    Clear();
    FDoc.reset();
}

TVXKindInfo TVXObjExerHolder::KindInfo()
{
    return VXKinds::KindOf<TVXObjExerHolder>(kind::ExerHolder, QStringLiteral("TVXObjExerHolder"),
        {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjExerHolder::PropertyTable() const
{
    // Built once for all holders. Plain entries are stored fields; the lambda entries either act
    // on the current exercise or run commands. pcStatus runs a command word and always reads as
    // empty, and pcIndex switches the shown exercise. pcItemIndex, pcAnswer and pcQuestion reach
    // only a style-9 exercise, and pcSelData reaches styles 7 to 10. pcResultMark is read-only and
    // is not copied.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(),
        {
            Prop<&K::FMultiple>(pcMultiple, u"Multiple"),
            Prop<&K::FReqDocName>(pcDocument, u"Document").Set<&K::SetReqDocName>(),
            Prop<&K::FUseTemplate>(pcUseTemplate, u"UseTemplate"),
            Prop<&K::FTemplate>(pcTemplateFile, u"Template"),
            Prop<&K::FAutoArrange>(pcAutoArrange, u"AutoArrange"),
            Prop<&K::FMinHeight>(pcMinDocHeight, u"MinHeight").Default(40).Set<&K::SetMinHeight>(),
            Prop<&K::FMaxHeight>(pcMaxDocHeight, u"MaxHeight").Default(300).Set<&K::SetMaxHeight>(),
            Prop<&K::FScrollbarName>(pcScrollbar, u"Scrollbar").Set<&K::SetScrollbarName>(),
            Prop<&K::FFontname>(pcFontName, u"Fontname"),
            Prop<&K::FFontSize>(pcSize, u"Size").Default(10),
            Prop<&K::FFontBold>(pcBold, u"Bold"),
            Prop<&K::FFontItalic>(pcItalic, u"Italic"),
            Prop<&K::FTextColor>(pcFontColor, u"FontColor").Color(),
            Prop<&K::FUseDibFont>(pcUseDibFont, u"UseDibFont"),
            Prop<&K::FAngle>(pcAngle, u"Angle"),
            Prop<&K::FSkew>(pcSkew, u"Skew"),
            Prop<&K::FSkewOrient>(pcOrientation, u"Orient"),
            Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>(),
            Prop<&K::FNormalColor>(pcNormalColor, u"NormalColor").Color(),
            Prop<&K::FAnswerColor>(pcAnswerColor, u"AnswerColor").Color(),
            Prop<&K::FWrongColor>(pcWrongColor, u"WrongColor").Color(),
            Prop<&K::FDotColor>(pcDotColor, u"DotColor").Color(),
            Prop<&K::FNumberColor>(pcLabelColor, u"LabelColor").Color(),
            Prop<&K::FRedColor>(pcTitleColor, u"TitleColor").Color(),
            Prop<&K::FBlueColor>(pcExplainColor, u"ExplainColor").Color(),
            Prop<&K::FHighlightColor>(pcHighlightColor, u"HighColor").Color(),
            Prop<&K::FLineColor>(pcLineColor, u"LineColor").Color(),
            Prop<&K::FAutoShuffle>(pcAutoShuffle, u"AutoShuffle"),
            Prop<&K::FSpace>(pcSpacing, u"Spacing").Default(80),
            Prop<&K::FHeaderFontName>(pcHeaderFontname, u"HFont"),
            Prop<&K::FHeaderFontSize>(pcHeaderFontSize, u"HFontsize").Default(12),
            Prop<&K::FHeaderFontBold>(pcHeaderFontBold, u"HFontBold"),
            Prop<&K::FHeaderColor>(pcHeaderColor, u"HeaderColor").Color(),
            Prop<&K::FHeaderTextColor>(pcHeaderTextColor, u"HTextColor").Color(),
            Prop<&K::FODFName>(pcODF, u"ODF").Set<&K::SetODFName>(),
            Prop<&K::FFieldname>(pcFieldname, u"ODFField"),
            Prop<&K::FRecno>(pcRecno, u"RecNo").Set<&K::SetRecno>(),
            Prop<&K::FHelpname>(pcHelpTextField, u"HelpText"),
            Prop<&K::FMergeRequest>(pcMergeRequest, u"MergeReq"),
            Prop<&K::FScalePara>(pcScaleParagraph).Set<&K::SetScalePara>(),
            Prop(pcItemIndex)
                .OnSet<[](K& o, const TVXSetArgs& a) { o.SetHeldQuestionIndex(Round(a.Number)); }>()
                .OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.GetHeldQuestionIndex()); }>(),
            Prop(pcCount).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.Count()); }>().ReadOnly(),
            Prop(pcSelData)
                .OnSet<[](K& o, const TVXSetArgs& a) { o.SetSelText(a.Text); }>()
                .OnGet<[](K& o, TVXGetArgs& out) { return Text(out, o.GetHeldSelText()); }>(),
            Prop<&K::FEnalbeTracking>(pcEnableTracking).Set<&K::SetEnableTracking>(),
            Prop(pcStatus)
                .OnSet<[](K& o, const TVXSetArgs& a) { o.ExecuteStatus(a.Text); }>()
                .OnGet<[](K&, TVXGetArgs& out) { return Text(out, QString()); }>(),
            Prop(pcIndex)
                .OnSet<[](K& o, const TVXSetArgs& a) { o.ShowExerise(Round(a.Number)); }>()
                .OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.FCurrentExerIndex); }>(),
            Prop<&K::FResultMark>(pcResultMark).ReadOnly().NoCopy(),
            Prop(pcButtonsNeeded).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.ButtonsNeeded()); }>().ReadOnly(),
            Prop(pcCanAnswer).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.CanAnswer()); }>().ReadOnly(),
            Prop(pcCanHint).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.CanHint()); }>().ReadOnly(),
            Prop(pcCanDone).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.CanDone()); }>().ReadOnly(),
            Prop(pcDoing).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.Doing()); }>().ReadOnly(),
            Prop(pcHelpText).OnGet<[](K& o, TVXGetArgs& out) { return Text(out, o.GetHelpText()); }>().ReadOnly(),
            Prop(pcSoundPos).OnSet<[](K& o, const TVXSetArgs& a) { o.SetSoundPos(Round(a.Number)); }>(),
            Prop(pcAnswer)
                .OnSet<[](K& o, const TVXSetArgs& a) { o.SetHeldAnswer(a.Text); }>()
                .OnGet<[](K& o, TVXGetArgs& out) { return Text(out, o.GetHeldAnswer()); }>(),
            Prop(pcQuestion).OnGet<[](K& o, TVXGetArgs& out) { return Text(out, o.GetHeldQuestion()); }>().ReadOnly(),
            Prop(pcAddExercises).OnSet<[](K& o, const TVXSetArgs& a) { o.AddExercisesFromList(a.Text); }>(),
            Prop(pcIsEmpty).OnGet<[](K& o, TVXGetArgs& out) { return Number(out, o.IsEmpty()); }>().ReadOnly(),
        },
        {pcPosition, pcAngle, pcSkew, pcOrientation, pcSkewDistance, pcScrollbar, pcMultiple, pcDocument,
            pcUseTemplate, pcTemplateFile, pcAutoArrange, pcMinDocHeight, pcMaxDocHeight, pcUseDibFont, pcFontName,
            pcBold, pcItalic, pcSize, pcFontColor, pcNormalColor, pcAnswerColor, pcWrongColor, pcDotColor,
            pcLabelColor, pcTitleColor, pcExplainColor, pcHighlightColor, pcLineColor, pcAutoShuffle, pcSpacing,
            pcHeaderFontname, pcHeaderFontSize, pcHeaderFontBold, pcHeaderColor, pcHeaderTextColor, pcSelData,
            pcCount, pcStatus, pcResultMark, pcIndex, pcEnableTracking, pcButtonsNeeded, pcCanAnswer, pcCanHint,
            pcCanDone, pcDoing, pcHelpText, pcSoundPos, pcODF, pcFieldname, pcRecno, pcHelpTextField, pcItemIndex,
            pcQuestion, pcAnswer, pcIsEmpty, pcAddExercises, pcMergeRequest, pcScaleParagraph});
    return table;
}

// ---- Settings ----

void TVXObjExerHolder::SetMinHeight(int32_t value)
{
    // Clamped to 0..FMaxHeight, so 500 with a maximum of 300 gives 300. SetMaxHeight does not
    // lower an existing FMinHeight, so which setter runs first matters.
    FMinHeight = std::min(std::max(value, 0), FMaxHeight);
}

void TVXObjExerHolder::SetMaxHeight(int32_t value)
{
    FMaxHeight = std::max(value, 0);
}

void TVXObjExerHolder::SetScalePara(float value)
{
    // Values below 1, and NaN since the comparison fails, become 1.
    FScalePara = value >= 1 ? value : 1.0f;
}

void TVXObjExerHolder::SetSkewDistance(float value)
{
    FSkewDistance = ClampShear(value);
}

void TVXObjExerHolder::SetScrollbarName(const QString& value)
{
    // An unchanged name returns early, so a relink happens only on a real change. The same holds
    // for the document and table names below.
    if (value == FScrollbarName)
        return;
    FScrollbarName = value;
    LinkScrollbar();
}

void TVXObjExerHolder::SetReqDocName(const QString& value)
{
    if (value == FReqDocName)
        return;
    FReqDocName = value;
    LinkRequestDocument();
}

void TVXObjExerHolder::SetODFName(const QString& value)
{
    if (value == FODFName)
        return;
    FODFName = value;
    LinkTable();
}

// ---- Links (an empty name keeps an earlier link) ----

void TVXObjExerHolder::LinkScrollbar()
{
    if (FScrollbarName.isEmpty())
        return;
    // The old link is reset first, so a name that matches nothing leaves no link at all.
    FScrollbar.Reset();
    if (TVXObjScrollbar* bar = LinkScrollbarByName(FParent, FScrollbarName, *this))
        FScrollbar = bar;
}

void TVXObjExerHolder::LinkRequestDocument()
{
    if (FReqDocName.isEmpty())
        return;
    FReqDoc.Reset();
    // In design, or without a scene, the link stays cleared. BeforePlay, or CopyFrom during play,
    // links it again.
    if (!FParent || FParent->Designing)
        return;
    if (auto* doc = dynamic_cast<TVXObjDocument*>(FParent->GetObjectName(FReqDocName)))
        FReqDoc = doc;
}

void TVXObjExerHolder::LinkTable()
{
    if (FODFName.isEmpty())
        return;
    FODF.Reset();
    if (!FParent || FParent->Designing)
        return;
    TVXObjBase* obj = FParent->GetObjectName(FODFName);
    // Only an object of the table kind that also exposes the table interface is taken. The loaders
    // rely on that interface.
    if (obj && obj->FStyle == kind::ODF && dynamic_cast<IVXTableKind*>(obj))
        FODF = obj;
}

void TVXObjExerHolder::LinkAll()
{
    LinkScrollbar();
    LinkRequestDocument();
    LinkTable();
}

TVXObjDocument* TVXObjExerHolder::RequestDocument() const
{
    return static_cast<TVXObjDocument*>(FReqDoc.Get());
}

// ---- Records ----

TVXExerciseItem* TVXObjExerHolder::AddExerciseEx(const QByteArray& packed, const QString& helpText)
{
    // A record that does not decode adds nothing and does not change which exercise is shown.
    const std::optional<TExerciseRecord> record = ReadExerciseRecord(packed);
    if (!record)
        return nullptr;
    std::unique_ptr<TBitmap> picture;
    // With merging on, the request is rendered into a picture for the exercise itself, and the
    // render document is emptied afterwards. With merging off, the request is kept on the item
    // below and ShowExerise shows it in the request document.
    if (FMergeRequest && !record->Request.isEmpty()) {
        picture = RenderRequest(record->Request, record->RequestType, record->UseTemplate);
        if (FDoc)
            FDoc->Clear();
    }
    TVXExerciseItem* item = nullptr;
    // A record with an empty data part builds no item. The help text and request are then not
    // stored.
    if (!record->Data.isEmpty())
        item = AddExercise(record->Style, record->Data, record->Option, std::move(picture));
    if (item) {
        item->HelpText = helpText;
        if (!record->Request.isEmpty() && !FMergeRequest) {
            item->RequestData = record->Request;
            item->RequestType = record->RequestType;
            item->RequestTemplate = record->UseTemplate;
        }
    }
    // Shows the last item, which is the new one in multiple mode. In single mode ShowExerise turns
    // any index into 0, and after Clear that is the only item.
    ShowExerise(Count() - 1);
    return item;
}

TVXExerciseItem* TVXObjExerHolder::AddExercise(uint8_t style, const QByteArray& data, uint32_t option,
    std::unique_ptr<TBitmap> request)
{
    if (!FParent)
        return nullptr;
    // The room-making below follows this step and does not depend on whether anything was built.
    std::unique_ptr<TVXObjBase> built = BuildExercise(style, data, option, request);
    // An add makes room even when the record builds nothing: the single
    // holder is emptied, the multiple one hides its current exercise.
    if (FMultiple) {
        if (TVXExerciseItem* current = Current())
            current->SetVisible(false);
    } else {
        Clear();
    }
    if (!built)
        return nullptr;
    auto item = std::make_unique<TVXExerciseItem>();
    item->Style = style;
    TVXObjBase* obj = built.get();
    item->Exercise = obj;
    obj->SetParentObjName(FName);
    // Visibility follows the holder's enabled state. In multiple mode each new exercise starts
    // hidden until ShowExerise reveals it.
    obj->SetVisible(FEnabled);
    if (FMultiple)
        obj->SetVisible(false);
    // The scene takes ownership and places the object above the holder. The item keeps only a
    // reference to it.
    FParent->InsertObjectAbove(this, std::move(built));
    FExers.push_back(std::move(item));
    return FExers.back().get();
}

std::unique_ptr<TVXObjBase> TVXObjExerHolder::BuildExercise(uint8_t style, const QByteArray& data, uint32_t option,
    std::unique_ptr<TBitmap>& request)
{
    // Styles index kStyleKinds, so 0 and any value above 10 have no kind.
    if (style < 1 || style > 10)
        return nullptr;
    const TVXKindInfo* info = VXKinds::Find(kStyleKinds[style]);
    if (!info || !info->Make) {
        qCWarning(lcObjects).noquote() << "exercise holder: no exercise kind" << kStyleKinds[style] << "for style"
                                       << style;
        return nullptr;
    }
    std::unique_ptr<TVXObjBase> obj = info->Make();
    auto* e = dynamic_cast<TVXObjExercise*>(obj.get());
    if (!e || !e->Model())
        return nullptr;
    TExerciseModel& model = *e->Model();
    TVXObjExercise& x = *e;
    // The option packs several settings. The low 24 bits are a colour and bit 30 turns on
    // highlighting; bits 25, 28, 29 and 31 are read only for styles 7 and 8. Styles 1, 3, 5 and 6
    // use the low byte, the whole value or its zero test instead. For example, 0x40FF0000 gives
    // colour 0xFF0000 with bit 30 set.
    const uint32_t colour = option & 0x00FFFFFFu;
    const bool bit30 = (option >> 30) & 1;
    auto* sheet = dynamic_cast<TVXObjCustomComplex*>(e);
    // Styles 7, 9 and 10 use the worksheet interface below, so a kind that is not a worksheet is
    // rejected. Style 8 is checked as a tracker instead.
    if (style >= 7 && style != 8 && !sheet)
        return nullptr;
    if (style == 8) {
        auto* tracker = dynamic_cast<TVXObjTracker*>(e);
        if (!tracker)
            return nullptr;
        tracker->AutoReleaseImage = false;
    }
    // Events are wired first. The model's updates are then off while PrepareExercise and the style
    // switch apply the holder's settings.
    WireExercise(x, style);
    model.SetEnableUpdate(false);
    PrepareExercise(x);
    switch (style) {
    case 1:
        if (auto* filling = dynamic_cast<TVXObjFilling*>(e)) {
            filling->SetNormalColor(FNormalColor);
            filling->SetAnswerColor(FAnswerColor);
            filling->SetWrongColor(FWrongColor);
            filling->SetLabelColor(FNumberColor);
            filling->SetTitleColor(FRedColor);
            filling->SetBoldColor(FBlueColor);
            filling->SetDotColor(FDotColor);
        }
        break;
    case 2:
        SetCode(x, pcNumberColor, FNumberColor);
        SetCode(x, pcLineColor, FLineColor);
        SetCode(x, pcUseFormatText, 1);
        break;
    case 3:
        if (auto* checker = dynamic_cast<TVXObjChecker*>(e))
            checker->Checker().SetStatusNumber(int32_t(option));
        SetCode(x, pcNumberColor, FNumberColor);
        SetCode(x, pcLineColor, FLineColor);
        SetCode(x, pcHighlightColor, FHighlightColor);
        break;
    case 4:
        SetCode(x, pcUseFormatText, 1);
        SetCode(x, pcNormalColor, FNormalColor);
        SetCode(x, pcAnswerColor, FAnswerColor);
        SetCode(x, pcWrongColor, FWrongColor);
        SetCode(x, pcNumberColor, FRedColor);
        SetCode(x, pcAutoShuffle, FAutoShuffle);
        break;
    case 5:
        // A holder narrower than 400 (FWidth / 4 below 100) gives the connector spacing 45;
        // otherwise it gets FSpace. For example, width 360 gives 90, so 45 is used.
        SetCode(x, pcSpacing, FWidth / 4 < 100 ? 45 : FSpace);
        SetCode(x, pcLineColor, FLineColor);
        SetCode(x, pcHighlightColor, FHighlightColor);
        if (auto* connector = dynamic_cast<TVXObjConnector*>(e))
            connector->SetOption(option);
        SetCode(x, pcAutoShuffle, FAutoShuffle);
        break;
    case 6:
        SetCode(x, pcNumberColor, FNumberColor);
        SetCode(x, pcLineColor, FLineColor);
        SetCode(x, pcHighlightColor, FHighlightColor);
        SetCode(x, pcHeaderFontname, 0, FHeaderFontName);
        SetCode(x, pcHeaderFontSize, FHeaderFontSize);
        SetCode(x, pcHeaderFontBold, FHeaderFontBold);
        SetCode(x, pcHeaderColor, FHeaderColor);
        SetCode(x, pcHeaderTextColor, FHeaderTextColor);
        // Any nonzero option selects check mode 0, and zero selects check mode 1.
        SetCode(x, pcCheckMode, option != 0 ? 0 : 1);
        break;
    case 7: {
        sheet->SetNormalColor(FNormalColor);
        sheet->SetAnswerColor(FAnswerColor);
        sheet->SetWrongColor(FWrongColor);
        sheet->SetAutoShuffle(FAutoShuffle);
        // Bit 25 sets bold. Bits 28, 29 and 30 add option check, three-state and highlight to the
        // model's existing options.
        x.SetFontBold((option >> 25) & 1);
        TExerComplexModel& m = *sheet->ComplexModel();
        TExerComplexOptions options = m.Options();
        if ((option >> 28) & 1)
            options |= dmOptionCheck;
        if ((option >> 29) & 1)
            options |= dmThreeState;
        if (bit30)
            options |= dmHighlight;
        m.SetOptions(options);
        // A colour in the option sets both the highlight and the connecting lines. Without one,
        // the lines take the holder's FLineColor and the highlight keeps its default.
        if (colour != 0) {
            sheet->SetHighlightColor(colour);
            sheet->SetConnectLineColor(colour);
        } else {
            sheet->SetConnectLineColor(FLineColor);
        }
        break;
    }
    case 8:
        SetCode(x, pcShowHighlight, bit30);
        // Bit 31 set turns the frame region off.
        static_cast<TVXObjTracker&>(x).SetUseFrameRegion(!((option >> 31) & 1));
        if (colour != 0)
            SetCode(x, pcColor, colour);
        break;
    case 9:
    case 10:
        // The options are replaced as a whole: only the highlight is kept, and only when bit 30 is
        // set.
        sheet->ComplexModel()->SetOptions(bit30 ? TExerComplexOptions(dmHighlight) : TExerComplexOptions(0));
        if (auto* matcher = dynamic_cast<TVXObjPicMatcher*>(e))
            matcher->SetShowText(false);
        if (colour != 0)
            sheet->SetHighlightColor(colour);
        break;
    default:
        break;
    }
    model.SetEnableUpdate(true);
    // A filling takes the option's low byte as its exercise style, set after updates are back on.
    if (auto* filling = style == 1 ? dynamic_cast<TVXObjFilling*>(e) : nullptr)
        filling->SetExerciseStyle(int32_t(option & 0xFF));
    // Kinds with a request picture take it; for the others it is dropped.
    if ((style == 2 || style == 3 || style == 5 || style == 6) && request)
        model.SetRequestBitmap(std::move(request));
    // Styles 1 to 6 take the record's text through ExerciseRecordText. The worksheet styles take
    // the raw data buffer.
    if (style <= 6)
        x.SetDataText(ExerciseRecordText(data));
    else
        x.SetDataBuffer(data);
    return obj;
}

void TVXObjExerHolder::PrepareExercise(TVXObjExercise& e)
{
    // Copies the holder's scene, place, size, font, angle and skew, and the scrollbar name, to the
    // exercise, then runs its BeforePlay.
    e.SetParent(FParent);
    e.SetPosition(Fx, Fy);
    e.SetSize(FWidth, FHeight);
    e.SetUseDibFont(FUseDibFont);
    e.FUseDibFont = FUseDibFont;
    e.SetFontName(FFontname);
    e.SetFontSize(FFontSize);
    e.SetFontBold(FFontBold);
    e.SetFontItalic(FFontItalic);
    e.SetFontColor(FTextColor);
    e.SetAngle(FAngle);
    e.SetSkew(FSkew);
    e.SetSkewOrientation(FSkewOrient);
    e.SetSkewDistance(FSkewDistance);
    e.FScrollbarName = FScrollbarName;
    e.BeforePlay();
}

std::unique_ptr<TBitmap> TVXObjExerHolder::RenderRequest(const QByteArray& data, uint8_t type, bool useTemplate)
{
    // Only type-0 requests are rendered, and only when there is data, a scene and a holder at
    // least 100 wide; otherwise no picture is made.
    if (FWidth < 100 || data.isEmpty() || type != 0 || !FParent)
        return nullptr;
    // The hidden render document is made once and reused, and its font hook runs the OnCreateFont
    // macro slot.
    if (!FDoc) {
        FDoc = std::make_unique<TDocumentView>();
        FDoc->SetVisible(false);
        FDoc->SetOptions(0);
        FDoc->SetScaleFactor(1);
        FDoc->OnCreateFont
            = [this](TObject*, TCharFormatHelper& format) { RunCreateFontScript(*FMacros.Slot(5), *this, format); };
    }
    FDoc->SetUseDibFont(FUseDibFont);
    if (useTemplate && !FTemplate.isEmpty()) {
        const QString file = FindTemplateFile(FParent, FTemplate);
        if (!file.isEmpty())
            FDoc->LoadTemplate(file);
    }
    // The document is laid out at the holder's width before the block is loaded and its paragraphs
    // are scaled.
    FDoc->SetBounds(0, 0, float(FWidth), 100);
    FDoc->LoadBlock(data);
    if (FScalePara != 1.0f)
        FDoc->ScaleParagraphs(FScalePara);
    return FDoc->RenderToBitmap();
}

// ---- Showing ----

TVXExerciseItem* TVXObjExerHolder::Item(int32_t index) const
{
    // Any index outside 0..Count()-1, -1 included, gives null.
    return index >= 0 && index < Count() ? FExers[size_t(index)].get() : nullptr;
}

TVXExerciseItem* TVXObjExerHolder::Current() const
{
    TVXExerciseItem* item = Item(FCurrentExerIndex);
    // An item whose exercise object has gone is not treated as current.
    return item && item->Object() ? item : nullptr;
}

void TVXObjExerHolder::ShowExerise(int32_t index)
{
    // A single holder only ever shows its first item.
    if (!FMultiple)
        index = 0;
    // Asking for the exercise already shown does nothing, so the request document and sentences
    // are not reloaded.
    if (index == FCurrentExerIndex || index < 0 || index >= Count())
        return;
    if (TVXExerciseItem* current = Item(FCurrentExerIndex))
        current->SetVisible(false);
    FCurrentExerIndex = index;
    TVXExerciseItem* item = Item(index);
    item->SetVisible(FEnabled);
    if (auto* bar = static_cast<TVXObjScrollbar*>(FScrollbar.Get()))
        bar->SetRelObject(item->Object());
    // Without merging, the request document follows the shown item. It is hidden when the item has
    // no request and loaded for a type-0 request; other request types leave it as it was.
    if (!FMergeRequest) {
        if (item->RequestData.isEmpty())
            ShowRequest({});
        else if (item->RequestType == 0) {
            // The item's template flag overwrites the holder's FUseTemplate, which ShowRequest
            // reads.
            FUseTemplate = item->RequestTemplate;
            ShowRequest(item->RequestData);
        }
    }
    // The new exercise's sentences replace the old ones, and the last matched sentence is
    // forgotten, so SetSoundPos starts afresh.
    FCurrSent = nullptr;
    FSentences.reset();
    if (TVXObjExercise* e = item->Object())
        FSentences = e->GetSentences();
}

void TVXObjExerHolder::ShowRequest(const QByteArray& data)
{
    TVXObjDocument* doc = RequestDocument();
    if (!doc)
        return;
    if (data.isEmpty()) {
        doc->SetVisible(false);
        return;
    }
    // A template is loaded only when the flag is on, a template name is set and the file is found.
    if (FUseTemplate && !FTemplate.isEmpty()) {
        if (TDocumentView* view = doc->EnsureView()) {
            const QString file = FindTemplateFile(FParent, FTemplate);
            if (!file.isEmpty())
                view->LoadTemplate(file);
        }
    }
    doc->LoadData(data);
    doc->SetVisible(true);
    // With auto-arrange on, the holder moves below the freshly loaded document.
    if (FAutoArrange)
        ArrangeRequestDocument();
}

void TVXObjExerHolder::ArrangeRequestDocument()
{
    TVXObjDocument* doc = RequestDocument();
    if (!doc)
        return;
    // The document's height is clamped to FMinHeight..FMaxHeight and the document is set 10
    // taller. The holder then starts just below it and keeps its old bottom. For example, a holder
    // at y 200 and height 300, with the document at y 50, height 500 and a maximum of 300, gives a
    // document 310 high, a top of 360 and a holder height of 140.
    int32_t h = doc->DocumentHeight();
    if (h > FMaxHeight)
        h = FMaxHeight;
    if (h < FMinHeight)
        h = FMinHeight;
    const double bottom = double(Fy) + FHeight;
    doc->SetHeight(h + 10);
    const float top = doc->YPos() + float(h) + 10;
    SetYPos(top);
    // A document reaching below the holder's bottom leaves it no height.
    SetHeight(std::max(0, Round(bottom - double(top))));
    if (TVXObjExercise* e = Current() ? Current()->Object() : nullptr)
        e->SetYPos(Fy);
}

void TVXObjExerHolder::Clear()
{
    // The index and sentences are reset first, and the swap empties FExers before any exercise
    // object is deleted from the scene.
    FCurrentExerIndex = -1;
    FCurrSent = nullptr;
    FSentences.reset();
    std::vector<std::unique_ptr<TVXExerciseItem>> items;
    items.swap(FExers);
    for (const auto& item : items)
        if (TVXObjBase* e = item->Exercise.Get(); e && FParent)
            FParent->DeleteThis(e);
}

// ---- Marks and commands ----

bool TVXObjExerHolder::ButtonsNeeded() const
{
    const TVXExerciseItem* item = Current();
    // Buttons are needed only while the current exercise's model is editable.
    return item && item->Object()->Model() && item->Object()->Model()->Editable();
}

bool TVXObjExerHolder::CanHint() const
{
    const TVXExerciseItem* item = Current();
    return item && item->Object()->CanHint();
}

bool TVXObjExerHolder::CanDone() const
{
    const TVXExerciseItem* item = Current();
    // A style-8 exercise never offers Done.
    return item && item->Style != 8 && item->Object()->CanDone();
}

bool TVXObjExerHolder::CanAnswer() const
{
    // Answers may be shown once the exercise was checked and until they are
    // shown (the questioner's rule, for every kind: a mark of at most 1 never
    // reaches FMaxMark).
    const TVXExerciseItem* item = Current();
    const TExerciseModel* model = item ? item->Object()->Model() : nullptr;
    return model && model->Status() == TExerciseState::esDone;
}

bool TVXObjExerHolder::Doing() const
{
    const TVXExerciseItem* item = Current();
    return item && item->Object()->Model() && item->Object()->Model()->Doing();
}

float TVXObjExerHolder::Done()
{
    const TVXExerciseItem* item = Current();
    // FMark keeps the last mark; with no current exercise it is 0.
    FMark = item ? item->Object()->Done() : 0;
    return FMark;
}

float TVXObjExerHolder::DoneAll()
{
    // Averages the marks of editable exercises only. Marks 1 and 0.5 plus one that is not editable
    // give 0.75; when none is editable the result is 0.
    double sum = 0;
    int32_t count = 0;
    for (const auto& item : FExers) {
        TVXObjExercise* e = item->Object();
        if (!e || !e->Model() || !e->Model()->Editable())
            continue;
        sum += e->Done();
        ++count;
    }
    return count > 0 ? float(sum / count) : 0.0f;
}

void TVXObjExerHolder::Answer()
{
    if (const TVXExerciseItem* item = Current())
        item->Object()->Answer();
}

void TVXObjExerHolder::AnswerAll()
{
    for (const auto& item : FExers)
        if (TVXObjExercise* e = item->Object())
            e->Answer();
}

void TVXObjExerHolder::HintMe()
{
    if (const TVXExerciseItem* item = Current())
        item->Object()->Hint();
}

void TVXObjExerHolder::Redo()
{
    if (const TVXExerciseItem* item = Current())
        item->Object()->ReDo();
}

void TVXObjExerHolder::RedoAll()
{
    for (const auto& item : FExers)
        if (TVXObjExercise* e = item->Object())
            e->ReDo();
}

void TVXObjExerHolder::ExecuteStatus(const QString& text)
{
    // Command words are trimmed and matched without regard to case, and unknown words do nothing.
    // Only Done and DoneAll store a mark in FResultMark.
    const QString command = text.trimmed();
    const auto is = [&](const char16_t* name) { return command.compare(QStringView(name), Qt::CaseInsensitive) == 0; };
    if (is(u"Done"))
        FResultMark = Done();
    else if (is(u"DoneAll"))
        FResultMark = DoneAll();
    else if (is(u"Answer"))
        Answer();
    else if (is(u"AnswerAll"))
        AnswerAll();
    else if (is(u"Hint"))
        HintMe();
    else if (is(u"Redo"))
        Redo();
    else if (is(u"RedoAll"))
        RedoAll();
}

QString TVXObjExerHolder::GetHelpText() const
{
    const TVXExerciseItem* item = Current();
    return item ? item->HelpText : QString();
}

void TVXObjExerHolder::SetSelText(const QString& text)
{
    // Like the tracking and question accessors below, this acts only on a current exercise of the
    // right style and otherwise does nothing.
    if (const TVXExerciseItem* item = Current(); item && StyleOfWorksheetFamily(item->Style))
        SetCode(*item->Object(), pcSelData, 0, text);
}

QString TVXObjExerHolder::GetHeldSelText() const
{
    const TVXExerciseItem* item = Current();
    return item && StyleOfWorksheetFamily(item->Style) ? GetCodeText(*item->Object(), pcSelData) : QString();
}

void TVXObjExerHolder::SetEnableTracking(bool value)
{
    FEnalbeTracking = value;
    if (const TVXExerciseItem* item = Current(); item && StyleOfWorksheetFamily(item->Style))
        SetCode(*item->Object(), pcEnableTracking, value);
}

void TVXObjExerHolder::SetSoundPos(int32_t position)
{
    // Without sentences nothing happens. A negative position clears the selection.
    if (!FSentences)
        return;
    if (position < 0) {
        SetSelText({});
        return;
    }
    // The sentence at the position is selected only when it differs from the last one, so repeated
    // positions inside one sentence do not set the text again.
    const TWaveSentence* sentence = FSentences->ItemInTime(uint32_t(position));
    if (sentence && sentence != FCurrSent) {
        FCurrSent = sentence;
        SetSelText(sentence->Content);
    }
}

// ---- Questions (style 9) ----

int32_t TVXObjExerHolder::GetHeldQuestionIndex() const
{
    const TVXExerciseItem* item = Current();
    // Only a style-9 exercise has a question index; any other case reads -1.
    return item && item->Style == 9 ? Round(GetCodeNumber(*item->Object(), pcItemIndex)) : -1;
}

void TVXObjExerHolder::SetHeldQuestionIndex(int32_t value)
{
    if (const TVXExerciseItem* item = Current(); item && item->Style == 9)
        SetCode(*item->Object(), pcItemIndex, value);
}

QString TVXObjExerHolder::GetHeldAnswer() const
{
    const TVXExerciseItem* item = Current();
    return item && item->Style == 9 ? GetCodeText(*item->Object(), pcAnswer) : QString();
}

void TVXObjExerHolder::SetHeldAnswer(const QString& value)
{
    if (const TVXExerciseItem* item = Current(); item && item->Style == 9)
        SetCode(*item->Object(), pcAnswer, 0, value);
}

QString TVXObjExerHolder::GetHeldQuestion() const
{
    const TVXExerciseItem* item = Current();
    return item && item->Style == 9 ? GetCodeText(*item->Object(), pcQuestion) : QString();
}

// ---- Tables and handles ----

void TVXObjExerHolder::SetRecno(int32_t value)
{
    // A new record number empties the holder and defers loading to the next Action, which also
    // checks the table link and field.
    if (value == FRecno)
        return;
    Clear();
    FRecno = value;
    FNeedLoading = true;
}

void TVXObjExerHolder::LoadExerciseFromRecord(int32_t recNo)
{
    TVXObjBase* obj = FODF.Get();
    if (!obj)
        return;
    // The table object is activated before its file is read.
    obj->SetActive(true);
    auto* table = dynamic_cast<IVXTableKind*>(obj);
    TODFObj* component = table ? table->TableFile() : nullptr;
    TODFFile* file = component && component->Active() ? component->ODF() : nullptr;
    // Record numbers count from 1 and must not exceed Reccount; 0, negatives and larger numbers
    // load nothing.
    if (!file || recNo <= 0 || uint32_t(recNo) > file->Reccount())
        return;
    file->Go(uint32_t(recNo));
    const std::optional<QByteArray> data = file->ReadFromMemo(FFieldname);
    if (!data || data->isEmpty())
        return;
    // The help text is read for the same record number just loaded.
    AddExerciseEx(*data, ReadHelpText(recNo));
}

QString TVXObjExerHolder::ReadHelpText(int32_t recNo) const
{
    TVXObjBase* obj = FODF.Get();
    auto* table = dynamic_cast<IVXTableKind*>(obj);
    TODFObj* component = table ? table->TableFile() : nullptr;
    TODFFile* file = component && component->Active() ? component->ODF() : nullptr;
    if (FHelpname.isEmpty() || !file)
        return {};
    const TStructItem* field = file->GetStructOfName(FHelpname);
    if (!field)
        return {};
    // Only text fields, and memos of memo style 1 or 7 (read through GetMemoAnsiText or
    // GetMemoWideText), give help text; any other field gives an empty one.
    switch (field->FieldType()) {
    case odfString:
    case odfChar:
    case odfWideString:
        return field->GetDataStr();
    case odfMemo: {
        const uint8_t style = field->fm().mfStyle;
        if (style == 1)
            return GetMemoAnsiText(component, recNo, FHelpname);
        if (style == 7)
            return GetMemoWideText(component, recNo, FHelpname);
        return {};
    }
    default:
        return {};
    }
}

void TVXObjExerHolder::AddExercisesFromList(const QString& text)
{
    // Only a multiple holder with a table and a field name takes a list, and it is emptied first.
    // Commas count as line breaks, so "3, 7\n12" loads records 3, 7 and 12 in that order;
    // non-numbers and values below 1 are skipped.
    if (!FMultiple || !FODF.Get() || FFieldname.isEmpty())
        return;
    Clear();
    QString list = text;
    list.replace(u',', u'\n');
    for (const QString& line : list.split(u'\n')) {
        bool ok = false;
        const int32_t n = TrimControls(line).toInt(&ok);
        if (ok && n > 0)
            LoadExerciseFromRecord(n);
    }
}

TVXObjBase* TVXObjExerHolder::AddExerciseFromID(int32_t handle, const QString& helpText)
{
    if (!FParent)
        return nullptr;
    // The handle is looked up in the scene's script object manager. A missing entry or an empty
    // buffer adds nothing.
    const TVXData* data = TSceneScriptState::Of(*FParent).ObjectManager().GetData(handle);
    if (!data || data->Buffer().isEmpty())
        return nullptr;
    TVXExerciseItem* item = AddExerciseEx(data->Buffer(), helpText);
    return item ? item->Exercise.Get() : nullptr;
}

// ---- Events ----

void TVXObjExerHolder::WireExercise(TVXObjExercise& e, uint8_t style)
{
    // Each callback looks the holder up through this reference on every event and does nothing
    // when the lookup gives null.
    const TVXObjRef ref(this);
    const auto holder = [ref] { return static_cast<TVXObjExerHolder*>(ref.Get()); };
    e.FOnChanged = [holder](TVXObjBase*) {
        if (TVXObjExerHolder* h = holder())
            h->ExerciseChanged();
    };
    const auto hottrack = [holder](TObject*, const TRect&, const QString& id) {
        if (TVXObjExerHolder* h = holder())
            h->ExerciseHottrack(id);
    };
    // Hottrack is wired only for styles 7, 8 and 10, question clicks only for 9, and button click
    // and attach only for 10.
    if (auto* tracker = style == 8 ? dynamic_cast<TVXObjTracker*>(&e) : nullptr)
        tracker->FOnHottrack = hottrack;
    if (auto* sheet = style == 7 || style == 10 ? dynamic_cast<TVXObjCustomComplex*>(&e) : nullptr)
        sheet->FOnHottrack = hottrack;
    if (auto* questioner = style == 9 ? dynamic_cast<TVXObjQuestioner*>(&e) : nullptr) {
        questioner->FOnClick = [holder](TObject*, TExerQuestionItem* question) {
            if (TVXObjExerHolder* h = holder(); h && question)
                h->QuestionClicked(*question);
        };
    }
    if (auto* matcher = style == 10 ? dynamic_cast<TVXObjPicMatcher*>(&e) : nullptr) {
        matcher->FOnClick = [holder](TObject*, const QString& text) {
            if (TVXObjExerHolder* h = holder())
                h->ButtonClicked(text);
        };
        matcher->FOnAttached = [holder](TVXObjBase*) {
            if (TVXObjExerHolder* h = holder())
                h->ButtonAttached();
        };
    }
}

void TVXObjExerHolder::ExerciseChanged()
{
    // Runs the OnChanged slot with the plain style.
    FMacros.Slot(1)->Run(*this, kPlainStyle);
}

void TVXObjExerHolder::ExerciseHottrack(const QString& id)
{
    // Runs only when a user macro is set. The id goes to the scene's event string and its number
    // to the first event value, so " 12 " gives 12 and "a" gives 0.
    if (!FParent || !EventMacro(EventSlotOfCode(ecUser)))
        return;
    bool ok = false;
    const int32_t number = id.trimmed().toInt(&ok);
    FParent->FEventString = id;
    FParent->FEventValue1 = ok ? number : 0;
    FParent->FEventValue2 = 0;
    DoOnUser(kHottrackStyle);
}

void TVXObjExerHolder::ButtonClicked(const QString& text)
{
    // The flag marks $Text as a text variable, passed to the OnButtonClicked slot in and out.
    std::vector<TCustomScriptValue> vars {{QStringLiteral("$Text"), true, 0, text}};
    FMacros.Slot(2)->RunInOut(*this, vars);
}

void TVXObjExerHolder::ButtonAttached()
{
    FMacros.Slot(3)->Run(*this, kPlainStyle);
}

void TVXObjExerHolder::QuestionClicked(const TExerQuestionItem& question)
{
    // The questions carry no picture of their own here: $Picture is 0.
    std::vector<TCustomScriptValue> vars {
        {QStringLiteral("$Index"), false, double(question.ItemIndex), {}},
        {QStringLiteral("$Question"), true, 0, question.Question},
        {QStringLiteral("$CurAnswer"), true, 0, question.CurrentAnswer},
        {QStringLiteral("$QuesSoundID"), false, double(question.QuesSound), {}},
        {QStringLiteral("$Picture"), false, 0, {}},
    };
    FMacros.Slot(4)->RunInOut(*this, vars);
}

TMacroList* TVXObjExerHolder::GetCustomMacroIndex(int32_t index) const
{
    return FMacros.Get(index);
}

QString TVXObjExerHolder::GetCustomMacroName(int32_t index) const
{
    return FMacros.Name(index);
}

QString TVXObjExerHolder::GetCustomMacroPrototype(int32_t index) const
{
    return FMacros.Prototype(index);
}

bool TVXObjExerHolder::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    return FMacros.Set(index, std::move(list));
}

void TVXObjExerHolder::ClearMacros()
{
    TVXObjBase::ClearMacros();
    // Both the base macros and the holder's custom slots are cleared.
    FMacros.Clear();
}

// ---- Life cycle ----

void TVXObjExerHolder::SizeChanged()
{
    TVXObjBase::SizeChanged();
    // Only the shown exercise follows the new size; the hidden ones keep theirs.
    if (const TVXExerciseItem* item = Current())
        item->Object()->SetSize(FWidth, FHeight);
}

void TVXObjExerHolder::SetVisible(bool value)
{
    TVXObjBase::SetVisible(value);
    // Only the shown exercise follows the holder's visibility.
    if (TVXExerciseItem* item = Current())
        item->SetVisible(value);
}

void TVXObjExerHolder::CopyFrom(const TVXObjBase& source)
{
    // The base copies the table's fields (the settings and names); a clone
    // holds no exercises and no links of its own until it links them.
    TVXObjBase::CopyFrom(source);
    FStyle = kind::ExerHolder;
    FID = -1;
    FDib = nullptr;
    macroUserName = QStringLiteral("OnHotrack");
    FExers.clear();
    FCurrentExerIndex = -1;
    FReqDoc.Reset();
    FScrollbar.Reset();
    FODF.Reset();
    FDoc.reset();
    FSentences.reset();
    FCurrSent = nullptr;
    FMark = 0;
    FResultMark = 0;
    FRecno = 0;
    FNeedLoading = false;
    // During play a clone links at once; otherwise BeforePlay links it.
    if (FParent && FParent->Playing())
        LinkAll();
}

void TVXObjExerHolder::Action(TVXDibContext& context)
{
    // The load deferred by SetRecno runs on the first Action after it, and only in play with a
    // table link and a field name. The flag is cleared whether or not it loaded.
    if (FNeedLoading && FParent && !FParent->Designing && FODF.Get() && !FFieldname.isEmpty())
        LoadExerciseFromRecord(FRecno);
    FNeedLoading = false;
    TVXObjBase::Action(context);
}

void TVXObjExerHolder::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // A pending record load is dropped at play start, and the links are made again by name.
    FNeedLoading = false;
    LinkAll();
}

bool TVXObjExerHolder::PtInObject(float x, float y)
{
    // In play the holder never reports a hit. In design the point is turned back by the holder's
    // angle and tested against its bounds.
    if (FParent && FParent->Playing())
        return false;
    return InRect(BoundsRect(), UnturnedPoint(*this, Turn(), x, y));
}

bool TVXObjExerHolder::IsSolidAt(float x, float y)
{
    if (FParent && FParent->Playing())
        return false;
    // x and y are taken relative to the holder, so its position is added before PtInObject.
    return PtInObject(x + Fx, y + Fy);
}

} // namespace mirelo
