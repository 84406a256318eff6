/*
 * Shows a stored formatted document in a scene through a hidden document viewer that belongs to
 * the object. At play start, BeforePlay links the scroll bar and the table, makes the viewer,
 * applies the stored settings, places it and loads the memo field. Whenever the viewer asks for a
 * repaint, it paints into the object's own picture, and Draw shows that picture turned and
 * sheared. The property setters keep fields and viewer in step, and pointer input is unturned
 * before it reaches the viewer. A swipe then keeps scrolling in Action until its distance runs
 * out. The viewer's events call back into this object, which is why the destructor drops the
 * viewer first.
 */
#include "objects/exercise/vx_document.h"

#include "base/general_types.h"
#include "document/doc_view.h"
#include "engine/kind_codes.h"
#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "objects/custom_script.h"
#include "objects/drawn_controls.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/vx_exercise.h"
#include "objects/vx_scrollbar.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/arith.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "script/handle_table.h"
#include "script/scene_script_state.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

using K = TVXObjDocument;

// The event style custom scripts run under.
constexpr int32_t kPlainStyle = 100;

TValueKind SelTextValue(K& obj, TVXGetArgs& out)
{
    // Without a viewer the selection reads as empty text, and the page count and page index read
    // as 0.
    out.Text = obj.View() ? obj.View()->GetSelText() : QString();
    return TValueKind::Text;
}

TValueKind PageCountValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.View() ? obj.View()->PageCount() : 0;
    return TValueKind::Number;
}

TValueKind PageIndexValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.View() ? obj.View()->PageIndex() : 0;
    return TValueKind::Number;
}

TValueKind DocumentHeightValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.DocumentHeight();
    return TValueKind::Number;
}

// Code 115 written: the stored document a handle of the scene's table holds.
void DataCode(K& obj, const TVXSetArgs& a)
{
    // A write with no scene or a non-finite number is ignored. Otherwise the number is rounded to
    // a handle in the scene's object manager.
    if (!obj.Parent() || !std::isfinite(a.Number))
        return;
    const TVXData* data = TSceneScriptState::Of(*obj.Parent()).ObjectManager().GetData(Round(a.Number));
    // A missing handle or an empty buffer leaves the current text in place.
    if (data && !data->Buffer().isEmpty())
        obj.LoadData(data->Buffer());
}

void HighlightStartCode(K& obj, const TVXSetArgs& a)
{
    // The start is only stored. The viewer's highlight changes when the end is written.
    obj.FHighStart = uint32_t(Round(a.Number));
}

TValueKind HighlightStartValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.FHighStart;
    return TValueKind::Number;
}

void HighlightEndCode(K& obj, const TVXSetArgs& a)
{
    obj.SetHighlightEnd(uint32_t(Round(a.Number)));
}

TValueKind HighlightEndValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.FHighEnd;
    return TValueKind::Number;
}

// Their order gives the custom script slots 1 to 4 that CreateView and HyperLink use.
constexpr const char16_t* kMacroNames[] = {u"OnPageCountChanged", u"OnPageChanged", u"OnCreateFont", u"OnHyperlink"};
constexpr const char16_t* kMacroPrototypes[]
    = {u"OnPageCountChanged", u"OnPageChanged", u"OnCreateFont($Name, $Size, $Color)", u"OnHyperlink($Data, $Text)"};

bool FileExists(const std::optional<QString>& path)
{
    // An empty optional, meaning no resolved path, counts as a missing file.
    return path && platform::FileExists(*path);
}

} // namespace

TVXObjDocument::TVXObjDocument()
    : FMacros(kMacroNames, kMacroPrototypes)
{
    FStyle = kind::Document;
    FID = -1;
    FDib = nullptr;
    FWidth = 250;
    FHeight = 300;
}

TVXObjDocument::~TVXObjDocument()
{
    // The viewer's events point at this object: they go first.
    FDoc.reset();
    FDib = nullptr;
}

TVXKindInfo TVXObjDocument::KindInfo()
{
    return VXKinds::KindOf<TVXObjDocument>(kind::Document, QStringLiteral("TVXObjDocument"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjDocument::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(),
        {
            Prop<&K::FScrollbarName>(pcScrollbar, u"Scrollbar").Set<&K::SetScrollbarName>().NoCopy(),
            Prop<&K::FUseDibFont>(pcUseDibFont, u"UseDibFont").Set<&K::SetUseDibFont>(),
            Prop<&K::FUseTemplate>(pcUseTemplate, u"UseTemplate").Set<&K::SetUseTemplate>(),
            Prop<&K::FTemplateFile>(pcTemplateFile, u"TemplateFile").Set<&K::SetTemplateFile>(),
            Prop<&K::FViewMode>(pcViewMode, u"ViewMode").Set<&K::SetViewMode>(),
            Prop<&K::FFixColWidth>(pcColWidth, u"ColWidth").Default(kMinColWidth).Set<&K::SetColWidth>(),
            Prop<&K::FShowLines>(pcShowLines, u"ShowLines").Set<&K::SetShowLines>(),
            Prop<&K::FLineColor>(pcLineColor, u"LineColor").Color().Set<&K::SetLineColor>(),
            Prop<&K::FColSpacing>(pcColSpacing, u"ColSpacing").Default(2).Set<&K::SetColSpacing>(),
            Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
            Prop<&K::FSkew>(pcSkew, u"Skew").Set<&K::SetSkew>(),
            Prop<&K::FSkewOrient>(pcOrientation, u"Orient").Set<&K::SetSkewOrientation>(),
            Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>(),
            Prop<&K::FDatabaseName>(pcODF, u"ODF").Set<&K::SetDatabaseName>(),
            Prop<&K::FFieldname>(pcFieldname, u"ODFField"),
            Prop<&K::FRecNo>(pcRecno, u"RecNo").Set<&K::SetRecNo>(),
            Prop<&K::FSelectColor>(pcSelectionColor, u"SelColor").Color().Set<&K::SetSelectColor>(),
            Prop<&K::FHighlightColor>(pcHighlightColor, u"HighColor").Color().Set<&K::SetHighlightColor>(),
            Prop(pcText).OnGet<SelTextValue>().ReadOnly(),
            Prop(pcPageCount).OnGet<PageCountValue>().ReadOnly(),
            Prop(pcPageIndex).OnSet<[](K& obj, const TVXSetArgs& a) { obj.SetPageIndex(Round(a.Number)); }>()
                .OnGet<PageIndexValue>(),
            Prop(pcHighlightStart).OnSet<HighlightStartCode>().OnGet<HighlightStartValue>(),
            Prop(pcHighlightEnd).OnSet<HighlightEndCode>().OnGet<HighlightEndValue>(),
            Prop(pcData).OnSet<DataCode>(),
            Prop(pcDocumentHeight).OnGet<DocumentHeightValue>().ReadOnly(),
            Prop<&K::FScalePara>(pcScaleParagraph).Set<&K::SetScalePara>(),
        },
        {pcUseDibFont, pcColWidth, pcViewMode, pcUseTemplate, pcTemplateFile, pcShowLines, pcLineColor, pcColSpacing,
            pcAngle, pcSkew, pcSkewDistance, pcOrientation, pcODF, pcFieldname, pcRecno, pcText, pcPageCount,
            pcPageIndex, pcHighlightColor, pcSelectionColor, pcHighlightStart, pcHighlightEnd, pcData,
            pcDocumentHeight, pcScaleParagraph});
    return table;
}

// ---- Setters ----

void TVXObjDocument::SetUseDibFont(bool value)
{
    if (value == FUseDibFont)
        return;
    FUseDibFont = value;
    if (FDoc)
        FDoc->SetUseDibFont(value);
}

void TVXObjDocument::SetUseTemplate(bool value)
{
    if (value == FUseTemplate)
        return;
    FUseTemplate = value;
    if (FDoc)
        FDoc->SetDocumentType(value ? dtUseTemplate : dtNormal);
}

void TVXObjDocument::SetTemplateFile(const QString& value)
{
    if (value == FTemplateFile)
        return;
    FTemplateFile = value;
    if (FDoc && FUseTemplate)
        LoadTemplateFile(FTemplateFile);
}

void TVXObjDocument::SetViewMode(int32_t value)
{
    // Only the low byte is kept, so 258 becomes 2 and -1 becomes 255. ApplyViewMode leaves the
    // viewer alone for any mode above 2.
    const auto mode = uint8_t(uint32_t(value));
    if (mode == FViewMode)
        return;
    FViewMode = mode;
    ApplyViewMode();
}

void TVXObjDocument::SetColWidth(int32_t value)
{
    // Widths below 200 are raised to 200, so 150 is stored as 200. The viewer takes the width only
    // in mode 2.
    value = std::max(value, kMinColWidth);
    if (value == FFixColWidth)
        return;
    FFixColWidth = value;
    if (FDoc && FViewMode == 2)
        FDoc->SetFixColumnWidth(value);
}

void TVXObjDocument::SetColSpacing(int32_t value)
{
    // The spacing is clamped to 0 to 50, so 60 is stored as 50 and -3 as 0.
    value = std::clamp(value, 0, kMaxColSpacing);
    if (value == FColSpacing)
        return;
    FColSpacing = value;
    if (FDoc)
        FDoc->SetSpacing(uint16_t(value));
}

void TVXObjDocument::SetShowLines(bool value)
{
    if (value == FShowLines)
        return;
    FShowLines = value;
    if (FDoc)
        FDoc->SetLineBetween(value);
}

void TVXObjDocument::SetLineColor(uint32_t value)
{
    if (value == FLineColor)
        return;
    FLineColor = value;
    if (FDoc)
        FDoc->SetLineBetweenColor(ColorToAlphaColor(value));
}

void TVXObjDocument::SetAngle(float value)
{
    FAngle = value;
    UpdateLocalRect();
}

void TVXObjDocument::SetSkew(bool value)
{
    FSkew = value;
    UpdateLocalRect();
}

void TVXObjDocument::SetSkewOrientation(int32_t value)
{
    FSkewOrient = uint8_t(uint32_t(value));
    UpdateLocalRect();
}

void TVXObjDocument::SetSkewDistance(float value)
{
    // The distance is clamped before the comparison, so an out-of-range value equal after clamping
    // changes nothing.
    value = ClampShear(value);
    if (value == FSkewDistance)
        return;
    FSkewDistance = value;
    UpdateLocalRect();
}

void TVXObjDocument::SetScrollbarName(const QString& value)
{
    if (value == FScrollbarName)
        return;
    FScrollbarName = value;
    LinkScrollbar();
}

void TVXObjDocument::SetDatabaseName(const QString& value)
{
    if (value == FDatabaseName)
        return;
    FDatabaseName = value;
    LinkTable();
}

void TVXObjDocument::SetRecNo(int32_t value)
{
    if (value == FRecNo)
        return;
    FRecNo = value;
    LoadFromTable();
}

void TVXObjDocument::SetSelectColor(uint32_t value)
{
    if (value == FSelectColor)
        return;
    FSelectColor = value;
    if (FDoc)
        FDoc->SetSelectionColor(ColorToAlphaColor(value));
}

void TVXObjDocument::SetHighlightColor(uint32_t value)
{
    if (value == FHighlightColor)
        return;
    FHighlightColor = value;
    if (FDoc)
        FDoc->SetHighlightColor(value);
}

void TVXObjDocument::SetHighlightEnd(uint32_t value)
{
    if (value == FHighEnd)
        return;
    FHighEnd = value;
    if (!FDoc)
        return;
    // A range that is not above its start takes the highlight away.
    if (FHighStart < FHighEnd)
        FDoc->SetHighlight(int32_t(std::min<uint32_t>(FHighStart, INT32_MAX)),
            int32_t(std::min<uint32_t>(FHighEnd, INT32_MAX)), true);
    else
        FDoc->SetHighlight(0, 0, true);
}

void TVXObjDocument::SetScalePara(float value)
{
    // Any factor below 1, or NaN, becomes 1, so paragraphs are never scaled down.
    FScalePara = value >= 1 ? value : 1.0f;
}

void TVXObjDocument::SetPageIndex(int32_t value)
{
    if (FDoc)
        FDoc->SetPageIndex(value);
}

// ---- Links ----

void TVXObjDocument::LinkScrollbar()
{
    // The old link is dropped first, so a name that matches nothing leaves no scroll bar linked.
    FScrollbar.Reset();
    if (TVXObjScrollbar* bar = LinkScrollbarByName(FParent, FScrollbarName, *this)) {
        FScrollbar = bar;
        PlaceScrollbar();
    }
}

TVXObjScrollbar* TVXObjDocument::Scrollbar() const
{
    return static_cast<TVXObjScrollbar*>(FScrollbar.Get());
}

void TVXObjDocument::PlaceScrollbar()
{
    PlaceScrollbarBeside(Scrollbar(), *this);
}

void TVXObjDocument::LinkTable()
{
    FODF.Reset();
    // No table is linked while designing, without a scene or without a name.
    if (!FParent || FParent->Designing || FDatabaseName.isEmpty())
        return;
    TVXObjBase* obj = FParent->GetObjectName(FDatabaseName);
    // The named object must be of the table kind and offer IVXTableKind, or the link stays empty.
    if (obj && obj->FStyle == kind::ODF && dynamic_cast<IVXTableKind*>(obj))
        FODF = obj;
}

void TVXObjDocument::LoadFromTable()
{
    TVXObjBase* obj = FODF.Get();
    // RecNo counts from 1, and 0 or below loads nothing.
    if (!FDoc || FRecNo <= 0 || !obj || FFieldname.isEmpty())
        return;
    // The table object is activated before its file is checked, because an inactive table file
    // stops the load.
    obj->SetActive(true);
    auto* table = dynamic_cast<IVXTableKind*>(obj);
    TODFObj* component = table ? table->TableFile() : nullptr;
    if (!component || !component->Active() || !component->ODF())
        return;
    // A record beyond the table keeps the text shown.
    if (component->ODF()->Reccount() < uint32_t(FRecNo))
        return;
    LoadMemoIntoDocumentView(component, FRecNo, FDoc.get(), FFieldname);
    // Scaling runs after the memo is loaded, and only for a factor other than 1.
    if (FScalePara != 1.0f)
        FDoc->ScaleParagraphs(FScalePara);
}

// ---- Templates and data ----

QString TVXObjDocument::FindTemplate(const QString& name) const
{
    return FindTemplateFile(FParent, name);
}

QString FindTemplateFile(const TVXScene* scene, const QString& name)
{
    if (!scene || name.isEmpty())
        return {};
    // Backslashes become slashes before the file-name part is taken, so "tpl\a.odt" also gets
    // tried as "a.odt".
    const QString part = platform::ExtractFileName(QString(name).replace(u'\\', u'/'));
    for (const QString& candidate : {name, part}) {
        // Parts that are empty, "." or ".." are skipped, so an empty or dot-only file-name part
        // never gets resolved.
        if (candidate.isEmpty() || candidate == u"." || candidate == u"..")
            continue;
        // The scene's folder comes before the data folder, and the first file that exists wins.
        for (const QString& folder : {scene->ScenePath, scene->DataPath}) {
            if (folder.isEmpty())
                continue;
            const std::optional<QString> path = platform::ResolveInFolder(candidate, folder);
            if (FileExists(path))
                return *path;
        }
    }
    return {};
}

bool TVXObjDocument::LoadTemplateFile(const QString& name)
{
    if (!FDoc)
        return false;
    const QString file = FindTemplate(name);
    if (file.isEmpty())
        return false;
    // Only a return of 1 from the viewer counts as loaded.
    return FDoc->LoadTemplate(file) == 1;
}

TDocumentView* TVXObjDocument::EnsureView()
{
    if (!FDoc && FParent) {
        // The settings are applied right after creation so the fresh viewer matches the stored
        // fields.
        CreateView();
        ApplySettings();
    }
    return FDoc.get();
}

bool TVXObjDocument::LoadData(const QByteArray& data)
{
    TDocumentView* view = EnsureView();
    return view && view->LoadBlock(data);
}

int32_t TVXObjDocument::DocumentHeight() const
{
    return FDoc ? FDoc->DocumentHeight() : 0;
}

// ---- The viewer ----

void TVXObjDocument::CreateView()
{
    // Calling again does nothing once a viewer exists, and no viewer is made outside a scene.
    if (FDoc || !FParent)
        return;
    FDoc = std::make_unique<TDocumentView>();
    PlaceView();
    FDoc->SetVisible(false);
    FDoc->SetOptions(0);
    FDoc->SetScaleFactor(1);
    FDoc->OnDocRepaint = [this](TObject*) { DocRepaint(); };
    FDoc->OnUpdateScrollbar = [this](TObject*, int32_t max, int32_t position, bool) { UpdateScrollbar(max, position); };
    FDoc->OnCreateFont = [this](TObject*, TCharFormatHelper& format) { CreateFont(format); };
    // Custom scripts 1 and 2 run under the plain event style. The lambdas capture this, which is
    // why the destructor resets the viewer first.
    FDoc->OnPageCountChanged = [this](TObject*) { FMacros.Slot(1)->Run(*this, kPlainStyle); };
    FDoc->OnPageChanged = [this](TObject*) { FMacros.Slot(2)->Run(*this, kPlainStyle); };
    FDoc->OnHyperLink = [this](TObject*, const THyperTextInfo& info) { HyperLink(info); };
}

void TVXObjDocument::PlaceView()
{
    // Sizes of 100 by 50 or less leave the viewer's bounds as they were.
    if (FDoc && FWidth > kMinViewWidth && FHeight > kMinViewHeight)
        FDoc->SetBounds(Fx, Fy, float(FWidth), float(FHeight));
}

void TVXObjDocument::ApplySettings()
{
    if (!FDoc)
        return;
    FDoc->SetUseDibFont(FUseDibFont);
    FDoc->SetDocumentType(FUseTemplate ? dtUseTemplate : dtNormal);
    // The template is loaded only after the document type says templates are used.
    if (FUseTemplate && !FTemplateFile.isEmpty())
        LoadTemplateFile(FTemplateFile);
    FDoc->SetLineBetween(FShowLines);
    FDoc->SetLineBetweenColor(ColorToAlphaColor(FLineColor));
    FDoc->SetSpacing(uint16_t(FColSpacing));
    FDoc->SetSelectionColor(ColorToAlphaColor(FSelectColor));
    FDoc->SetHighlightColor(FHighlightColor);
    ApplyViewMode();
}

void TVXObjDocument::ApplyViewMode()
{
    if (!FDoc)
        return;
    switch (FViewMode) {
    case 0:
    case 1:
        // Modes 0 and 1 clear any fixed column width and differ only in page-by-page viewing.
        FDoc->SetFixColumnWidth(0);
        FDoc->SetViewByPage(FViewMode == 1);
        break;
    case 2:
        FDoc->SetFixColumnWidth(FFixColWidth);
        // When the viewer refuses the width, the stored mode falls back to 1 or 0 from its page
        // mode, without touching the viewer again.
        if (!FDoc->UsingFixColumnWidth())
            FViewMode = FDoc->ViewByPage() ? 1 : 0;
        break;
    default:
        break;
    }
}

void TVXObjDocument::DocRepaint()
{
    if (!FDoc)
        return;
    // The picture is remade here when it is missing, for example after SetVisible(false) dropped
    // it.
    if (!FDocDib) {
        FDib = FDocDib.Make(FParent, FWidth, FHeight, "document picture");
        if (!FDib)
            return;
    }
    TDibObject* picture = FDocDib.Get();
    if (!picture->Image())
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    PaintPicture(*picture, [&](TCanvas& target) {
        target.Clear(0);
        // The canvas is cleared to 0 and clipped 1 pixel in, so the outermost ring of pixels stays
        // clear.
        target.IntersectClipRect({1, 1, w - 1, h - 1});
        if (FDoc->UsingFixColumnWidth())
            FDoc->PaintColumns(target);
        else if (FDoc->ViewByPage())
            FDoc->PaintScroll(target);
        else
            FDoc->PaintNormal(target);
        // Selection and highlight are painted last, over whichever layout was drawn.
        FDoc->PaintSelection(target);
        FDoc->PaintHighlighting(target);
    });
    if (FParent)
        FParent->NeedDrawNow = true;
}

void TVXObjDocument::UpdateScrollbar(int32_t max, int32_t position)
{
    if (TVXObjScrollbar* bar = Scrollbar()) {
        bar->SetMax(max);
        bar->SetScrollPosition(float(position));
        // The bar is hidden when there is nothing to scroll, meaning max is 0 or below.
        bar->SetVisible(max > 0);
    }
    // The maximum is kept even without a bar, because HScroll scrolls only when it is above 0.
    FMaxScroll = max;
}

void RunCreateFontScript(TCustomMacroSlot& slot, TVXObjBase& obj, TCharFormatHelper& format)
{
    // With no script in the slot, the format stays as the document gave it.
    if (!slot.Get())
        return;
    std::vector<TCustomScriptValue> vars {
        {QStringLiteral("$Name"), true, 0, format.ftFaceName},
        {QStringLiteral("$Size"), false, double(format.ftHeight), {}},
        {QStringLiteral("$Color"), false, double(format.ftColor), {}},
    };
    slot.RunInOut(obj, vars);
    format.ftFaceName = vars[0].Text;
    // The size is rounded and clamped to int16, so 40000 becomes 32767.
    format.ftHeight = int16_t(std::clamp<int32_t>(Round(vars[1].Number), INT16_MIN, INT16_MAX));
    // The colour is rounded and clamped to INT32_MIN .. UINT32_MAX before going to 32 bits, so a
    // script value of -1 gives 0xFFFFFFFF.
    format.ftColor = TColor(uint32_t(int64_t(std::clamp<double>(std::nearbyint(vars[2].Number), INT32_MIN, UINT32_MAX))));
}

void TVXObjDocument::CreateFont(TCharFormatHelper& format)
{
    RunCreateFontScript(*FMacros.Slot(3), *this, format);
}

void TVXObjDocument::HyperLink(const THyperTextInfo& info)
{
    // Without a hyperlink script nothing runs. The variables are passed in, and nothing from them
    // is read back.
    if (!FMacros.Get(4))
        return;
    std::vector<TCustomScriptValue> vars {
        {QStringLiteral("$Data"), false, double(info.ikData), {}},
        {QStringLiteral("$Text"), true, 0, info.Target()},
    };
    FMacros.Slot(4)->RunInOut(*this, vars);
}

// ---- Custom scripts ----

TMacroList* TVXObjDocument::GetCustomMacroIndex(int32_t index) const
{
    return FMacros.Get(index);
}

QString TVXObjDocument::GetCustomMacroName(int32_t index) const
{
    return FMacros.Name(index);
}

QString TVXObjDocument::GetCustomMacroPrototype(int32_t index) const
{
    return FMacros.Prototype(index);
}

bool TVXObjDocument::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    return FMacros.Set(index, std::move(list));
}

void TVXObjDocument::ClearMacros()
{
    TVXObjBase::ClearMacros();
    FMacros.Clear();
}

// ---- Life cycle ----

void TVXObjDocument::CopyFrom(const TVXObjBase& source)
{
    // The base copies the table's fields (the settings); the viewer, the
    // scroll bar, the table link, the highlight and the scripts start afresh.
    TVXObjBase::CopyFrom(source);
    // The style, the ID and every link or runtime state are reset, so the copy shares no viewer,
    // picture or linked objects with its source.
    FStyle = kind::Document;
    FID = -1;
    FDib = nullptr;
    FDocDib.Reset();
    FODF.Reset();
    FScrollbar.Reset();
    FScrollbarName.clear();
    FHighStart = 0;
    FHighEnd = 0;
    FMaxScroll = 0;
    FSwiping = false;
    // The base copied the four custom scripts with the event scripts.
    FMacros.Clear();
    UpdateLocalRect();
}

void TVXObjDocument::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // The picture and the layout are rebuilt for the size that was just read.
    SizeChanged();
}

void TVXObjDocument::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // The links come first, because LoadFromTable needs the table link and the viewer that
    // CreateView makes.
    LinkScrollbar();
    LinkTable();
    CreateView();
    ApplySettings();
    // SizeChanged places the viewer and paints it once before the memo loads.
    SizeChanged();
    LoadFromTable();
}

void TVXObjDocument::SizeChanged()
{
    TVXObjBase::SizeChanged();
    // The picture is made again at the new size every time the size changes.
    FDib = FDocDib.Make(FParent, FWidth, FHeight, "document picture");
    // While designing, or outside a scene, a placeholder is drawn instead of the viewer's content.
    if (!FParent || FParent->Designing)
        DrawDesignPlaceholder();
    else
        PlaceView();
    PlaceScrollbar();
    UpdateLocalRect();
    if (FDoc && FParent && !FParent->Designing)
        DocRepaint();
}

void TVXObjDocument::DrawDesignPlaceholder()
{
    TDibObject* picture = FDocDib.Get();
    if (!picture || !picture->Image())
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    PaintPicture(*picture, [&](TCanvas& target) {
        target.Clear(0);
        target.Fill() = TBrush {TBrushKind::Solid, 0xFFFFFFFFu};
        target.FillRect({0, 0, w, h}, 0, 0, 0, 0.2f);
        target.Stroke().Color = 0xFF000000u;
        target.Stroke().Thickness = 1;
        target.DrawRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 0, 0, 0, 0.75f);
        target.Fill().Color = 0x80000000u;
        // The bar rows are 5 high and 15 apart, and the first one is always drawn even when the
        // object is too short for more.
        for (float y = 20; y == 20 || y < h - 20; y += 15)
            target.FillRect({20, y, w - 40 + 20, y + 5}, 0, 0, 0, 1);
    });
}

void TVXObjDocument::SetVisible(bool value)
{
    TVXObjBase::SetVisible(value);
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetVisible(value);
    if (!value) {
        // Hidden objects keep no picture; the next repaint makes it again.
        FDocDib.Reset();
        FDib = nullptr;
    } else if (FDoc) {
        DocRepaint();
    }
}

void TVXObjDocument::Moved(double oldX, double oldY, double newX, double newY)
{
    TVXObjBase::Moved(oldX, oldY, newX, newY);
    // A linked scroll bar follows the object whenever it moves.
    PlaceScrollbar();
}

// ---- Geometry and drawing ----

void TVXObjDocument::UpdateLocalRect()
{
    FLocalRect = TurnedBounds(*this, Turn());
}

bool TVXObjDocument::PtInObject(float x, float y)
{
    // The point is unturned first, so hits follow the turned and sheared outline.
    return InRect(BoundsRect(), UnturnedPoint(*this, Turn(), x, y));
}

bool TVXObjDocument::IsSolidAt(float x, float y)
{
    // The point is in object-local coordinates and gets shifted by the object's position.
    return PtInObject(x + Fx, y + Fy);
}

void TVXObjDocument::Draw(TVXDibContext& context)
{
    DrawTurnedPicture(context, *this, FDib, Turn());
}

void TVXObjDocument::Action(TVXDibContext& context)
{
    (void)context;
    const float oldX = Fx;
    const float oldY = Fy;
    PathStep();
    // Moved runs only when the path step actually shifted the object, which keeps the scroll bar
    // beside it.
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
    if (!FSwiping || !FDoc)
        return;
    // Each frame moves by the remaining distance. A distance of 15 moves 15, then 14.8, and so on,
    // ending after 75 frames.
    const double step = FSwipeDistance * double(FSwipeDirection);
    if (FDoc->UsingFixColumnWidth())
        FDoc->FixColumnWidthScrollTo(Round(std::abs(double(FDoc->Viewport().X)) + step));
    else
        FDoc->SetOriginY(Round(double(FDoc->Viewport().Y) + step));
    FSwipeDistance -= kSwipeSlowing;
    if (FSwipeDistance <= 0)
        FSwiping = false;
}

void TVXObjDocument::VScroll(int32_t dy)
{
    // In fixed-column mode, vertical scrolling is ignored.
    if (FDoc && !FDoc->UsingFixColumnWidth())
        FDoc->SetOriginY(FDoc->Viewport().Y + dy);
}

void TVXObjDocument::HScroll(int32_t dx)
{
    // Sideways scrolling needs the scroll range reported by UpdateScrollbar to be above 0.
    if (FDoc && FMaxScroll > 0)
        FDoc->FixColumnWidthScrollTo(std::abs(FDoc->Viewport().X) + dx);
}

// ---- Pointer ----

bool TVXObjDocument::MouseDown(float x, float y)
{
    if (!FActive || !FEnabled)
        return false;
    const TPointF p = UnturnedPoint(*this, Turn(), x, y);
    if (!InRect(BoundsRect(), p))
        return false;
    // A press stops any running swipe and gives the viewer the unturned point.
    FSwiping = false;
    if (FDoc)
        FDoc->ExternalMouseDown(p.X, p.Y);
    // The scene sends later moves to this object until release, so drags keep reaching the viewer
    // outside the bounds.
    if (FParent)
        FParent->CaptureMouseObj = this;
    FLeftDown = true;
    // The script gets the unrotated offset from the object's position.
    if (EventMacro(EventSlotOfCode(ecMouseDown)))
        DoOnMouseDown(x - Fx, y - Fy);
    return true;
}

bool TVXObjDocument::MouseMove(float x, float y)
{
    if (!FActive || !FEnabled)
        return false;
    const TPointF p = UnturnedPoint(*this, Turn(), x, y);
    // While this object holds the capture, every move is claimed, wherever the pointer is.
    if (FParent && FParent->CaptureMouseObj.Get() == this) {
        if (FDoc)
            FDoc->ExternalMouseMove(p.X, p.Y);
        return true;
    }
    const bool inside = InRect(BoundsRect(), p);
    SetMouseIn(inside);
    return inside;
}

bool TVXObjDocument::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    // Unlike press and move, a release is handled while disabled, so a drag started while enabled
    // still ends in the viewer.
    if (!FActive)
        return false;
    FLeftDown = false;
    const TPointF p = UnturnedPoint(*this, Turn(), x, y);
    if (FDoc) {
        FDoc->ExternalMouseUp(p.X, p.Y);
        // A tap clears the selection. A vertical swipe, or a sideways one in column mode, starts
        // momentum scrolling.
        if (gesture.JustTapped)
            FDoc->Deselect();
        else if ((FDoc->UsingFixColumnWidth() && gesture.SwipingX) || gesture.SwipingY)
            StartSwipe(gesture);
    }
    return TVXObjBase::MouseUp(x, y, gesture);
}

void TVXObjDocument::StartSwipe(const TMouseGestureInfo& gesture)
{
    // Page-by-page viewing gets no momentum scrolling.
    if (FDoc->ViewByPage())
        return;
    const float v = FDoc->UsingFixColumnWidth() ? gesture.VelocityX : gesture.VelocityY;
    // A negative velocity scrolls forward. A velocity of -1500 gives direction 1 and distance 15.
    FSwipeDirection = v < 0 ? 1 : -1;
    FSwipeDistance = std::abs(double(v)) / 100;
    // A non-finite velocity gives a non-finite distance, so no swipe starts.
    FSwiping = std::isfinite(FSwipeDistance);
}

bool TVXObjDocument::MouseWheel(int32_t delta, float x, float y)
{
    if (!FActive)
        return false;
    // Any wheel turn stops a swipe, even one outside the object.
    FSwiping = false;
    if (!PtInObject(x, y))
        return false;
    if (FDoc)
        FDoc->ExternalMouseWheel(delta);
    if (EventMacro(EventSlotOfCode(ecMouseWheel)))
        DoOnMouseWheel(x - Fx, y - Fy, delta);
    return true;
}

bool TVXObjDocument::DoubleClick(float x, float y)
{
    if (!FActive)
        return false;
    const TPointF p = UnturnedPoint(*this, Turn(), x, y);
    if (!InRect(BoundsRect(), p))
        return false;
    if (FDoc)
        FDoc->ExternalDblClick(p.X, p.Y);
    // The viewer always gets the double click, but the result is true only when a double-click
    // script exists. That script gets the unturned point.
    if (!EventMacro(EventSlotOfCode(ecDblClk)))
        return false;
    DoOnDblClk(p.X, p.Y);
    return true;
}

} // namespace mirelo
