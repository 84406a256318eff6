/*
 * Hosts one exercise model inside a scene object: the property table maps script codes and stored
 * property lines onto the object's settings and the model, and MakeModel wires the model's events
 * back to this object. Drawing runs from the model's canvas into the content picture (FDib), which
 * Draw paints turned and sheared, while RefreshContent redraws on model requests only once
 * FInitialized is set, which happens in BeforePlay or CopyFrom, not in InitExercise. Pointer
 * presses, drags and releases pan the model's origin or start a swipe that Action steps each
 * frame. A named scroll bar object is linked, kept beside the object and fed the model's scroll
 * range, whose maximum also decides whether panning is allowed.
 */
#include "objects/exercise/vx_exercise.h"

#include "objects/exercise/turned_picture.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/transform_geometry.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/exercise_model.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/drawn_controls.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

// Used by LocalPoint to turn the shear angle in degrees into a tangent.
constexpr float kDegToRad = float(std::numbers::pi / 180.0);

// The event style custom scripts run under.
constexpr int32_t kChangedStyle = 100;

// Any state without its own case, esDoing included, reads as "Doing".
QString StatusText(TExerciseState state)
{
    switch (state) {
    case TExerciseState::esAnswered:
        return QStringLiteral("Answered");
    case TExerciseState::esDone:
        return QStringLiteral("Done");
    case TExerciseState::esDoing:
        break;
    }
    return QStringLiteral("Doing");
}

// Code 312 written: one of the commands, compared trimmed and ignoring case.
void StatusCommand(TVXObjExercise& obj, const TVXSetArgs& args)
{
    // Text that matches none of the four commands is ignored; " done " and "DONE" both score.
    const QString command = args.Text.trimmed();
    if (command.compare(u"Done", Qt::CaseInsensitive) == 0)
        obj.FResultMark = obj.Done();
    else if (command.compare(u"Answer", Qt::CaseInsensitive) == 0)
        obj.Answer();
    else if (command.compare(u"Hint", Qt::CaseInsensitive) == 0)
        obj.Hint();
    else if (command.compare(u"Redo", Qt::CaseInsensitive) == 0)
        obj.ReDo();
}

TValueKind StatusValue(TVXObjExercise& obj, TVXGetArgs& out)
{
    // Without a model the status reads "Doing".
    out.Text = obj.Model() ? StatusText(obj.Model()->Status()) : StatusText(TExerciseState::esDoing);
    return TValueKind::Text;
}

void SetEnableUpdateCode(TVXObjExercise& obj, const TVXSetArgs& args)
{
    if (obj.Model())
        obj.Model()->SetEnableUpdate(args.Number != 0);
}

TValueKind EnableUpdateValue(TVXObjExercise& obj, TVXGetArgs& out)
{
    // Reads 0 when there is no model, whatever was last written.
    out.Number = obj.Model() && obj.Model()->EnableUpdate() ? 1 : 0;
    return TValueKind::Number;
}

TValueKind CanHintValue(TVXObjExercise& obj, TVXGetArgs& out)
{
    out.Number = obj.CanHint() ? 1 : 0;
    return TValueKind::Number;
}

TValueKind CanDoneValue(TVXObjExercise& obj, TVXGetArgs& out)
{
    out.Number = obj.CanDone() ? 1 : 0;
    return TValueKind::Number;
}

// The stored switch is written as the model holds it.
void WriteUseDibFont(const TVXObjExercise& obj, QString& text)
{
    // Writes the model's switch, not FUseDibFont, so a model that overrode the stored value is
    // saved as it stands.
    text += QStringLiteral("UseDibFont:");
    text += BoolToPropStr(obj.ModelUseDibFont());
    text += QChar(13);
}

} // namespace

TVXObjExercise::TVXObjExercise()
{
    FSensitive = true;
    FIgnoreClick = false;
    // -1 marks the object as not yet numbered; FDib stays null until MakeContentDib gives it a
    // picture.
    FID = -1;
    FDib = nullptr;
}

TVXObjExercise::~TVXObjExercise()
{
    // The model's events point at this object; they go with it.
    FModel.reset();
    FDib = nullptr;
}

void TVXObjExercise::InitExercise()
{
    // The order matters: LookUpFont asks the model whether bitmap fonts are used, and SizeChanged
    // sizes the model and the content picture it needs.
    MakeModel();
    LookUpFont();
    SizeChanged();
    // Cleared after SizeChanged so that the model's refresh requests are ignored until BeforePlay
    // prepares the object for play.
    FInitialized = false;
}

void TVXObjExercise::MakeModel()
{
    // The kind's override decides the model; the base returns none and every method below then
    // does nothing or returns a default.
    FModel = CreateModel();
    if (!FModel)
        return;
    // The handlers capture this; the model is owned by this object, so they never outlive it.
    FModel->OnChanged = [this](TObject*) { DoChanged(); };
    FModel->OnRefreshEvent = [this](TObject*) { ModelRefreshed(); };
    FModel->OnScrollbarUpdate = [this](TObject*, int32_t max, int32_t position, bool visible) {
        ScrollbarUpdate(max, position, visible);
    };
    FModel->OnOriginChanged = [this](TObject*) { OriginChanged(); };
    FModel->OnStopSwiping = [this](TObject*) { StopSwiping(); };
    FModel->DibCanvas().SetScaleFactor(1);
}

const TVXPropertyTable& TVXObjExercise::PropertyTable() const
{
    using K = TVXObjExercise;
    // Built once and chained to the base table, so base properties are found first and the
    // exercise codes are added after them.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(),
        {
            Prop<&K::FFontname>(pcFontName, u"Fontname").Set<&K::SetFontName>(),
            Prop<&K::FFontSize>(pcSize, u"Size").Default(10).Set<&K::SetFontSize>(),
            Prop<&K::FFontBold>(pcBold, u"Bold").Set<&K::SetFontBold>(),
            Prop<&K::FFontItalic>(pcItalic, u"Italic").Set<&K::SetFontItalic>(),
            Prop<&K::FTextColor>(pcFontColor, u"FontColor").Color().Set<&K::SetFontColor>(),
            Prop<&K::FUseDibFont>(pcUseDibFont, u"UseDibFont")
                .OnWriteLines<WriteUseDibFont>()
                .Set<&K::SetUseDibFont>()
                .Get<&K::ModelUseDibFont>()
                .NoCopy(),
            Prop<&K::FScrollbarName>(pcScrollbar, u"Scrollbar").Set<&K::SetScrollbarName>(),
            // Scripts turn and shear through the setters, so that hit tests
            // follow at once.
            Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
            Prop<&K::FSkew>(pcSkew, u"Skew").Set<&K::SetSkew>(),
            Prop<&K::FSkewOrient>(pcOrientation, u"Orient").Set<&K::SetSkewOrientation>(),
            Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>(),
            Prop(pcEnableUpdate).OnSet<SetEnableUpdateCode>().OnGet<EnableUpdateValue>(),
            Prop(pcStatus).OnSet<StatusCommand>().OnGet<StatusValue>(),
            Prop<&K::FResultMark>(pcResultMark).ReadOnly().NoCopy(),
            Prop(pcCanHint).OnGet<CanHintValue>().ReadOnly(),
            Prop(pcCanDone).OnGet<CanDoneValue>().ReadOnly(),
        },
        {pcFontName, pcBold, pcItalic, pcSize, pcUseDibFont, pcFontColor, pcEnableUpdate, pcScrollbar, pcStatus,
            pcResultMark, pcCanHint, pcCanDone});
    return table;
}

void TVXObjExercise::SetPropertyFromText(const QString& key, const QString& value)
{
    TVXObjBase::SetPropertyFromText(key, value);
    if (FModel) {
        // Each text line may have changed the stored switch or colour, so both are pushed to the
        // model again after every line.
        FModel->SetUseDibFont(FUseDibFont);
        FModel->SetTextColor(FTextColor);
    }
}

void TVXObjExercise::CopyFrom(const TVXObjBase& source)
{
    // The base copies the table's fields (font, colour, turn, shear and the
    // scroll bar's name); the rest starts afresh.
    TVXObjBase::CopyFrom(source);
    // The OnChanged script and the holder's event stay with the source.
    macroOnChanged.Set(nullptr);
    // Cleared so the copy does not report its changes to the source's holder.
    FOnChanged = nullptr;
    // The copy gets its own fresh model rather than sharing the source's.
    MakeModel();
    FUseDibFont = false;
    FUseExternalDibFont = false;
    FEnablePanning = true;
    FLeftDown = false;
    FSwiping = false;
    FSwipeDistance = 0;
    FMaxScrolling = 0;
    FResultMark = 0;
    FID = -1;
    FDib = nullptr;
    FContentDib.Reset();
    FScrollbar.Reset();
    ClearFont();
    LookUpFont();
    // Set at once, unlike InitExercise, so the copy redraws on its model's requests straight away.
    FInitialized = true;
    UpdateLocalRect();
}

// ---- Setters ----

void TVXObjExercise::SetUseDibFont(bool value)
{
    if (FModel)
        FModel->SetUseDibFont(value);
    // Resizes so the content picture and the model are rebuilt for the new font mode.
    SizeChanged();
}

bool TVXObjExercise::ModelUseDibFont() const
{
    return FModel && FModel->UseDibFont();
}

TDibCanvas* TVXObjExercise::DibCanvas() const
{
    return FModel ? &FModel->DibCanvas() : nullptr;
}

void TVXObjExercise::SetFontName(const QString& value)
{
    if (value == FFontname)
        return;
    FFontname = value;
    // Only a name change drops the borrowed font first, since the font object to borrow from is
    // looked up by this name.
    ClearFont();
    LookUpFont();
    // With updates switched off on the model the new font waits until the next update.
    if (FModel && FModel->EnableUpdate())
        UpdateControl();
}

void TVXObjExercise::SetFontSize(int32_t value)
{
    if (value == FFontSize)
        return;
    FFontSize = value;
    LookUpFont();
    if (FModel && FModel->EnableUpdate())
        UpdateControl();
}

void TVXObjExercise::SetFontBold(bool value)
{
    if (value == FFontBold)
        return;
    FFontBold = value;
    LookUpFont();
    if (FModel && FModel->EnableUpdate())
        UpdateControl();
}

void TVXObjExercise::SetFontItalic(bool value)
{
    if (value == FFontItalic)
        return;
    FFontItalic = value;
    LookUpFont();
    if (FModel && FModel->EnableUpdate())
        UpdateControl();
}

void TVXObjExercise::SetFontColor(uint32_t value)
{
    if (value == FTextColor)
        return;
    FTextColor = value;
    if (FModel)
        FModel->SetTextColor(value);
    // Redraws at once, without checking the model's update switch.
    RefreshContent();
}

void TVXObjExercise::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    UpdateLocalRect();
}

void TVXObjExercise::SetSkew(bool value)
{
    if (value == FSkew)
        return;
    FSkew = value;
    UpdateLocalRect();
}

void TVXObjExercise::SetSkewOrientation(int32_t value)
{
    // Only the low byte is kept: 256 becomes 0 and -1 becomes 255; any non-zero value counts as
    // the other orientation.
    const auto orient = uint8_t(uint32_t(value));
    if (orient == FSkewOrient)
        return;
    FSkewOrient = orient;
    UpdateLocalRect();
}

void TVXObjExercise::SetSkewDistance(float value)
{
    // NaN counts as no shear.
    value = value >= -MaxSkewDistance ? std::min(value, MaxSkewDistance) : (value < 0 ? -MaxSkewDistance : 0.0f);
    if (value == FSkewDistance)
        return;
    FSkewDistance = value;
    UpdateLocalRect();
}

// ---- Scroll bar ----

void TVXObjExercise::SetScrollbarName(const QString& value)
{
    // The same name is looked up again when its bar was lost, so reassigning a name relinks it.
    if (value == FScrollbarName && FScrollbar.Get())
        return;
    FScrollbarName = value;
    // Dropped before the lookup, so a failed lookup leaves no bar linked rather than the old one.
    FScrollbar.Reset();
    if (TVXObjScrollbar* bar = LinkScrollbarByName(FParent, value, *this)) {
        FScrollbar = bar;
        PlaceScrollbar();
    }
}

TVXObjScrollbar* TVXObjExercise::Scrollbar() const
{
    return static_cast<TVXObjScrollbar*>(FScrollbar.Get());
}

void TVXObjExercise::PlaceScrollbar()
{
    PlaceScrollbarBeside(Scrollbar(), *this);
}

TVXObjScrollbar* LinkScrollbarByName(TVXScene* scene, const QString& name, TVXObjBase& rel)
{
    if (!scene || scene->Designing || name.isEmpty())
        return nullptr;
    // An object of that name that is not a scroll bar counts as none.
    auto* bar = dynamic_cast<TVXObjScrollbar*>(scene->GetObjectName(name));
    if (bar)
        bar->SetRelObject(&rel);
    return bar;
}

void PlaceScrollbarBeside(TVXObjScrollbar* bar, const TVXObjBase& obj)
{
    // A bar with its own picture keeps its own size and place.
    if (!bar || bar->FDib)
        return;
    // For an object at (10, 20) sized 200 by 100, a vertical bar goes to (210, 20) with height
    // 100, a horizontal one to (10, 120) with width 200.
    if (bar->FOrient == 1) {
        bar->SetSize(bar->Width(), obj.Height());
        bar->SetPosition(obj.XPos() + float(obj.Width()), obj.YPos());
    } else {
        bar->SetSize(obj.Width(), bar->Height());
        bar->SetPosition(obj.XPos(), obj.YPos() + float(obj.Height()));
    }
}

void TVXObjExercise::ScrollbarUpdate(int32_t max, int32_t position, bool visible)
{
    (void)visible;
    // Kept even without a bar, because MouseDown and MouseMove allow panning only while it is
    // above 0.
    FMaxScrolling = max;
    if (TVXObjScrollbar* bar = Scrollbar()) {
        bar->SetMax(max);
        bar->SetScrollPosition(float(position));
        bar->SetVisible(max > 0);
    }
}

// ---- Fonts ----

TDibFont* TVXObjExercise::CurrentFont() const
{
    return FFont.Get(FParent);
}

void TVXObjExercise::ClearFont()
{
    FFont.Clear();
}

void TVXObjExercise::LookUpFont()
{
    // With system fonts nothing is borrowed; the model's font is then set in SetupFont.
    if (FModel && FModel->UseDibFont())
        FFont.Borrow(FParent, FFontname);
}

void TVXObjExercise::DibFontChanged()
{
    ClearFont();
    LookUpFont();
    // When the named font object lends nothing, the scene's font is used instead.
    if (!CurrentFont())
        FFont.UseSceneFont();
    if (FModel && FModel->EnableUpdate())
        UpdateControl();
}

void TVXObjExercise::SetupFont()
{
    TExerciseModel& model = *FModel;
    TDibCanvas& canvas = model.DibCanvas();
    // The bitmap-font branch is taken only when the model uses bitmap fonts and the object
    // supplies its own; otherwise a system font is built from the object's name, size, bold and
    // italic settings.
    if (model.UseDibFont() && !FUseExternalDibFont) {
        // A font lost since the last refresh is looked up again, falling back to the scene's font.
        if (!CurrentFont()) {
            ClearFont();
            LookUpFont();
            if (!CurrentFont())
                FFont.UseSceneFont();
        }
        if (TDibFont* font = CurrentFont()) {
            canvas.SetUseDibFont(true);
            canvas.SetDibFont(font);
            canvas.SetTextColor(FTextColor);
            return;
        }
    }
    canvas.SetUseDibFont(FUseDibFont);
    TFont font;
    font.SetFamily(FFontname);
    font.SetSize(float(FFontSize));
    font.SetStyle(TFontStyles((FFontBold ? fsBold : 0) | (FFontItalic ? fsItalic : 0)));
    model.SetFont(font);
}

// ---- Content ----

void TVXObjExercise::MakeContentDib()
{
    FContentDib.Reset();
    // FDib is the picture Draw paints, so it always follows the content picture.
    FDib = FContentDib.Make(FParent, FWidth, FHeight, "exercise content");
}

void TVXObjExercise::RefreshContent()
{
    if (!FModel)
        return;
    TDibCanvas& canvas = FModel->DibCanvas();
    // No canvas bitmap means nothing to draw or copy; the content picture is left as it was.
    if (!canvas.Bitmap())
        return;
    SetupFont();
    if (canvas.BeginScene()) {
        canvas.SetViewPort(0, 0);
        TCanvas* surface = canvas.Canvas();
        // A partial redraw clips to the model's invalid rectangle, scaled into canvas pixels, and
        // keeps the rest; a full redraw clears first.
        if (FModel->Validating()) {
            const TRectF& r = FModel->ValidateRect();
            const float s = canvas.ScaleFactor();
            if (surface)
                surface->IntersectClipRect({r.Left * s, r.Top * s, r.Right * s, r.Bottom * s});
        } else {
            canvas.Clear();
        }
        FModel->DrawControl(canvas);
        canvas.EndScene();
        // Reset after each drawn scene so the next refresh is a full one unless the model marks a
        // rectangle again.
        FModel->SetValidating(false);
    }
    if (!FContentDib)
        MakeContentDib();
    TDibObject* content = FContentDib.Get();
    if (!content || !content->Image() || !canvas.Bitmap())
        return;
    const TBitmap& source = *canvas.Bitmap();
    const float w = float(FWidth);
    const float h = float(FHeight);
    PaintPicture(*content, [&](TCanvas& target) {
        target.Clear(0);
        target.IntersectClipRect({1, 1, w - 1, h - 1});
        // The whole canvas bitmap is stretched onto the object's width and height.
        target.DrawBitmap(source, {0, 0, float(source.Width()), float(source.Height())}, {0, 0, w, h}, 1, true);
    });
    // Asks the scene for a redraw now rather than waiting for its own pass.
    if (FParent)
        FParent->NeedDrawNow = true;
}

void TVXObjExercise::DrawPlaceholder(const QString& caption)
{
    if (!FContentDib)
        MakeContentDib();
    TDibObject* content = FContentDib.Get();
    if (!content || !content->Image())
        return;
    const auto canvas = TDibCanvas::CreateFromBitmap(content->Image(), TCanvasQuality::HighQuality);
    if (!canvas)
        return;
    // One pixel a unit, as the content picture is.
    canvas->SetScaleFactor(1);
    if (!canvas->BeginScene())
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    canvas->Clear();
    // A faint white face at 0.2 opacity over the whole object.
    canvas->FillRect({0, 0, w, h}, TColor(0x00FFFFFF), 0.2f);
    canvas->FillRect({0, 0, 150, 32}, 0, 0, 0, TAlphaColor(0xFF002080u), 0.8f);
    canvas->SetTextColor(TColor(0x00FFFFFF));
    canvas->DrawText({0, 0, 150, 32}, caption, TDibFontDrawTextOptions(dtoCenter | dtoVCenter));
    canvas->Rectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, TColor(0), 1, 0.75f);
    canvas->EndScene();
    // Built after drawing so the picture's transparency matches what was drawn.
    content->CreateAlphaBuffer();
}

void TVXObjExercise::SizeChanged()
{
    TVXObjBase::SizeChanged();
    // The picture is rebuilt before the model is resized, so the refresh at the end has a target
    // of the new size.
    MakeContentDib();
    if (FModel)
        FModel->Resize({0, 0, float(FWidth), float(FHeight)});
    // The scroll bar follows the new edge lengths.
    PlaceScrollbar();
    UpdateLocalRect();
    RefreshContent();
}

void TVXObjExercise::ModelRefreshed()
{
    // Requests before play are dropped; SizeChanged and BeforePlay draw directly.
    if (FInitialized)
        RefreshContent();
}

// ---- Geometry ----

void TVXObjExercise::UpdateLocalRect()
{
    // The local rectangle is the bounds of the frame after turning and shearing about its centre,
    // so hit tests and redraw areas cover the drawn shape.
    FLocalRect = RotateSkewBoundsCentered(TransformFrameOf(*this), FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
}

TPointF TVXObjExercise::AbsolutePoint(float x, float y) const
{
    return UnrotateSkewPointCentered(x, y, TransformFrameOf(*this), FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
}

TPointF TVXObjExercise::LocalPoint(float x, float y) const
{
    const TTransformFrame frame = TransformFrameOf(*this);
    // Turns the offset from the object's position about the centre at scale 1.
    TPointF p = ScaleRotatePoint(x - Fx, y - Fy, frame, CentrePoint, FAngle, 1, 1);
    if (FSkew && FSkewDistance != 0) {
        // At a shear of 45 degrees t is 1, so with orientation 0 a point 10 units below the centre
        // moves 10 units along x.
        const float t = std::tan(FSkewDistance * kDegToRad);
        if (FSkewOrient != 0)
            p.Y += t * (p.X - frame.Width / 2);
        else
            p.X += t * (p.Y - frame.Height / 2);
    }
    return p;
}

bool TVXObjExercise::PtInObject(float x, float y)
{
    // The scene point is brought back into the object's unturned frame before the bounds test.
    return InRect(BoundsRect(), AbsolutePoint(x, y));
}

bool TVXObjExercise::IsSolidAt(float x, float y)
{
    // Takes a point relative to the object's position and moves it to scene coordinates first.
    return PtInObject(x + Fx, y + Fy);
}

// ---- Passes ----

void TVXObjExercise::Moved(double oldX, double oldY, double newX, double newY)
{
    TVXObjBase::Moved(oldX, oldY, newX, newY);
    PlaceScrollbar();
}

void TVXObjExercise::Action(TVXDibContext& context)
{
    (void)context;
    const float oldX = Fx;
    const float oldY = Fy;
    // The path may move the object; Moved then keeps a linked scroll bar beside it.
    PathStep();
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
    if (FSwiping)
        SwipeStep();
}

void TVXObjExercise::Draw(TVXDibContext& context)
{
    DrawTurnedPicture(context, *this, FDib, {FAngle, FSkew, FSkewOrient, FSkewDistance});
}

void TVXObjExercise::BeforePlay()
{
    TVXObjBase::BeforePlay();
    FInitialized = true;
    // Linked again here because LinkScrollbarByName links nothing while the scene is being
    // designed.
    if (!FScrollbarName.isEmpty() && FParent)
        SetScrollbarName(FScrollbarName);
    ClearFont();
    LookUpFont();
    if (FModel) {
        FModel->SetUseDibFont(FUseDibFont);
        // The model's visibility follows the enabled flag for play.
        FModel->SetVisible(FEnabled);
    }
    SizeChanged();
    if (FEnabled)
        RefreshContent();
    if (FModel)
        FModel->UpdateScrollbar();
}

void TVXObjExercise::SetVisible(bool value)
{
    TVXObjBase::SetVisible(value);
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetVisible(value);
    // While designing, the model and the content picture are left as they are.
    if (FParent && !FParent->Designing && FModel) {
        FModel->SetVisible(value);
        if (!value) {
            // Hidden objects keep no picture; the next refresh makes it again.
            FContentDib.Reset();
            FDib = nullptr;
        }
    }
}

// ---- Pointer ----

bool TVXObjExercise::MouseDown(float x, float y)
{
    if (!FActive)
        return false;
    const TPointF p = AbsolutePoint(x, y);
    // A press outside the unturned bounds is not taken, so objects beneath can receive it.
    if (!InRect(BoundsRect(), p))
        return false;
    // A press stops any running swipe, so a tap halts moving content.
    StopSwiping();
    // The press point is recorded only when there is content to pan; MouseMove refuses otherwise.
    if (FEnablePanning && FMaxScrolling > 0) {
        Fx0 = p.X;
        Fy0 = p.Y;
        FMouseX = p.X;
        FMouseY = p.Y;
    }
    FLeftDown = true;
    if (FParent) {
        FParent->CaptureMouseObj = this;
        FParent->SetFocus(this);
        // An exercise takes keys but shows no text caret of its own.
        if (FParent->CaretOwner() == this)
            HideCaret();
    }
    return true;
}

bool TVXObjExercise::MouseMove(float x, float y)
{
    if (!FActive || !FLeftDown || !Captured() || !FEnablePanning || FMaxScrolling <= 0 || !FModel)
        return false;
    const TPointF p = AbsolutePoint(x, y);
    const TPointF origin = FModel->Origin();
    // The origin moves against the pointer: dragging from x 100 to x 110 lowers origin.X by 10.
    FModel->SetOrigin({origin.X + (FMouseX - p.X), origin.Y + (FMouseY - p.Y)});
    FMouseX = p.X;
    FMouseY = p.Y;
    return true;
}

bool TVXObjExercise::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    if (!FLeftDown)
        return false;
    FLeftDown = false;
    const TPointF p = AbsolutePoint(x, y);
    // The capture goes first: a click script may move the focus or the capture.
    if (FParent && FParent->CaptureMouseObj.Get() == this)
        FParent->CaptureMouseObj.Reset();
    if (gesture.JustTapped)
        ClickAt(p.X, p.Y);
    else if (gesture.SwipingY)
        StartSwipeY(gesture.VelocityY);
    else if (gesture.SwipingX)
        StartSwipeX(gesture.VelocityX);
    return true;
}

bool TVXObjExercise::MouseWheel(int32_t delta, float x, float y)
{
    (void)delta, (void)x, (void)y;
    // The base takes no wheel input; returning false lets the scene pass it on.
    return false;
}

bool TVXObjExercise::Captured() const
{
    return FParent && FParent->CaptureMouseObj.Get() == this;
}

void TVXObjExercise::SetCaptured(bool value)
{
    if (!FParent)
        return;
    if (value)
        FParent->CaptureMouseObj = const_cast<TVXObjExercise*>(this);
    else if (FParent->CaptureMouseObj.Get() == this)
        FParent->CaptureMouseObj.Reset();
}

void TVXObjExercise::ClickAt(float x, float y)
{
    // Runs only when click events are on, a click script is set and the point lies inside the
    // bounds.
    if (EnableClickEvent && EventMacro(EventSlotOfCode(ecClick)) && InRect(BoundsRect(), {x, y}))
        DoOnClick();
}

// ---- Swipes ----

void TVXObjExercise::StartSwipeX(float velocity)
{
    // A negative velocity (the finger moving left) gives direction 1, so the origin grows; a
    // velocity of -500 gives a first step of 5 units.
    FSwipeDirection = velocity < 0 ? 1 : -1;
    FSwipeDistance = std::abs(double(velocity)) / 100;
    FSwipeOrientation = 1;
    // An infinite or NaN velocity starts no swipe.
    FSwiping = std::isfinite(FSwipeDistance);
}

void TVXObjExercise::StartSwipeY(float velocity)
{
    FSwipeDirection = velocity < 0 ? 1 : -1;
    FSwipeDistance = std::abs(double(velocity)) / 100;
    FSwipeOrientation = 2;
    FSwiping = std::isfinite(FSwipeDistance);
}

void TVXObjExercise::StopSwiping()
{
    FSwiping = false;
}

void TVXObjExercise::SwipeStep()
{
    if (!FModel) {
        StopSwiping();
        return;
    }
    // With a start of 5 the steps run 5, 4.8, 4.6 and so on, ending after about 25 frames and
    // about 65 units in all.
    const double step = FSwipeDistance * double(FSwipeDirection);
    TPointF origin = FModel->Origin();
    if (FSwipeOrientation == 1)
        origin.X = float(double(origin.X) + step);
    else
        origin.Y = float(double(origin.Y) + step);
    FModel->SetOrigin(origin);
    FSwipeDistance -= SwipeSlowing;
    if (FSwipeDistance <= 0)
        StopSwiping();
}

// ---- The model's operations ----

void TVXObjExercise::DoChanged()
{
    // The script runs before the holder's handler is called.
    macroOnChanged.Run(*this, kChangedStyle);
    if (FOnChanged)
        FOnChanged(this);
}

void TVXObjExercise::UpdateControl()
{
    if (FModel)
        FModel->UpdateControl();
}

void TVXObjExercise::Hint()
{
    if (FModel)
        FModel->Hint();
}

void TVXObjExercise::ReDo()
{
    if (FModel)
        FModel->ReDo();
    // The mark is cleared even without a model.
    FResultMark = 0;
}

float TVXObjExercise::Done()
{
    // 0 without a model; the Status command stores this value in FResultMark.
    return FModel ? FModel->Done() : 0;
}

void TVXObjExercise::Answer()
{
    if (FModel)
        FModel->Answer();
}

bool TVXObjExercise::CanHint() const
{
    return FModel && FModel->CanHint();
}

bool TVXObjExercise::CanDone() const
{
    return FModel && FModel->CanDone();
}

TSentenceListPtr TVXObjExercise::GetSentences()
{
    // Without a model an empty pointer is returned, with a deleter that does nothing.
    return FModel ? FModel->GetSentences() : TSentenceListPtr(nullptr, [](TSentenceList*) {});
}

// ---- The custom script ----

TMacroList* TVXObjExercise::GetCustomMacroIndex(int32_t index) const
{
    // Only slot 1 exists; any other index gives none.
    return index == 1 ? macroOnChanged.Get() : nullptr;
}

QString TVXObjExercise::GetCustomMacroName(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnChanged") : QString();
}

QString TVXObjExercise::GetCustomMacroPrototype(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnChanged") : QString();
}

bool TVXObjExercise::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    if (index != 1)
        return false;
    macroOnChanged.Set(std::move(list));
    return true;
}

void TVXObjExercise::ClearMacros()
{
    TVXObjBase::ClearMacros();
    // The OnChanged script is cleared along with the base scripts.
    macroOnChanged.Set(nullptr);
}

} // namespace mirelo
