/*
 * Draws a picture cut into one-pixel strips, each strip offset by an entry of the stored wave
 * table at the current phase, so that the picture ripples as Action moves the phase on each frame.
 * The picture is either the object's scene picture, reloaded by FID, or a linked object rendered
 * each frame by PrepareSource into a picture and context owned by this object. ResolveLink finds
 * the link by name and rebuilds that picture; reading, copying, updates, BeforePlay and frames
 * after objects are deleted all run it, and it refuses links that lead back into this object.
 * ClampWave keeps the period and phase inside the table before every use, and ComputeMaxAmplify
 * keeps the wave height that Draw checks against the target.
 */
#include "objects/vx_distort.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "graphics/vx_context.h"
#include "objects/objects_log.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/matrix.h"
#include "platform/stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

namespace mirelo {

namespace {

// Multiplies degrees into radians for the rotation and the shear.
constexpr float kDegToRad = float(std::numbers::pi / 180);

int32_t TextInt(const QString& value, int32_t def)
{
    // Surrounding spaces are ignored; text that does not parse yields def.
    return PropStrToInt(value.trimmed(), def);
}

// Would drawing obj draw target: obj is target, a group holding it, or a
// distortion whose link leads there (by the names, since links of other
// objects may not be resolved yet). Every object is looked at once.
bool DrawsInto(TVXObjBase* obj, const TVXObjBase* target, TVXScene* scene)
{
    // A work list with a seen set rather than recursion, so a cycle of groups or links ends
    // instead of looping.
    std::vector<TVXObjBase*> pending {obj};
    std::unordered_set<const TVXObjBase*> seen;
    while (!pending.empty()) {
        TVXObjBase* next = pending.back();
        pending.pop_back();
        // Null entries come from links that cannot be found by name.
        if (!next || !seen.insert(next).second)
            continue;
        if (next == target)
            return true;
        if (TVXObjList* members = next->GetObjectList())
            for (const auto& member : *members)
                pending.push_back(member.get());
        // An unresolved link is followed by its name through the scene.
        if (auto* distort = dynamic_cast<TVXObjDistort*>(next); distort && !distort->FLinkObjName.isEmpty()) {
            TVXObjBase* link = distort->LinkObject();
            pending.push_back(link ? link : scene ? scene->GetObjectName(distort->FLinkObjName) : nullptr);
        }
    }
    return false;
}

void WriteMask(const TVXObjDistort& obj, QString& text)
{
    // Written as "Mask:" followed by four values, each with a trailing comma, and a carriage
    // return.
    text += u"Mask:";
    for (const float v : {obj.FMask.StartValue, obj.FMask.EndValue, obj.FMask.MinPos, obj.FMask.MaxPos})
        text += FloatToPropStr(v) + u',';
    text += QChar(13);
}

// Exactly four parts (the written form's trailing comma makes a fifth, empty
// one, which is not counted); anything else leaves the mask as it was.
void ReadMask(TVXObjDistort& obj, const QString& value)
{
    QStringList parts = value.split(u',');
    // "1,0.5,0,1," splits into five parts with an empty last one; that part is dropped, leaving
    // four.
    if (parts.size() == 5 && parts.last().trimmed().isEmpty())
        parts.removeLast();
    // Three or six parts leave all four fields untouched.
    if (parts.size() != 4)
        return;
    obj.FMask.StartValue = PropStrToSingleDef(parts[0].trimmed(), 1);
    obj.FMask.EndValue = PropStrToSingleDef(parts[1].trimmed(), 1);
    obj.FMask.MinPos = PropStrToSingleDef(parts[2].trimmed(), 0);
    obj.FMask.MaxPos = PropStrToSingleDef(parts[3].trimmed(), 1);
}

void ReadMaxPoint(TVXObjDistort& obj, const QString& value)
{
    // A missing or unreadable value gives 1, which the clamp lifts to the minimum period of 2.
    obj.FDMax = int16_t(std::clamp<int32_t>(TextInt(value, 1), TVXObjDistort::MinPeriod, TVXObjDistort::MaxPeriod));
}

// The stored step is kept as it is (a step above half the period makes the
// phase hop, as the scene's author saw it); only the setter limits it.
void ReadLineIncrease(TVXObjDistort& obj, const QString& value)
{
    // Only the low 16 bits of the parsed value are stored.
    obj.FDl = uint16_t(TextInt(value, 1));
}

} // namespace

TVXObjDistort::TVXObjDistort(uint8_t kindCode)
{
    FStyle = kindCode;
    // The X kind draws columns, so its shear acts along the other axis from the Y kind's.
    FSkewOrient = kindCode == kind::DistortX ? 1 : 0;
    FMask.StartValue = 1;
    FMask.EndValue = 1;
    FMask.MinPos = 0;
    FMask.MaxPos = 1;
}

TVXObjDistort::~TVXObjDistort()
{
    // The link is dropped before its picture and context are freed.
    FLinkObj.Reset();
    ReleaseLinkRendering();
}

TVXObjDistortX::TVXObjDistortX()
    : TVXObjDistort(kind::DistortX)
{
}

TVXObjDistortY::TVXObjDistortY()
    : TVXObjDistort(kind::DistortY)
{
}

TVXKindInfo TVXObjDistortX::KindInfo()
{
    return VXKinds::KindOf<TVXObjDistortX>(kind::DistortX, QStringLiteral("TVXObjDistortX"),
                                           {.PictureKind = true, .DrawingObject = true});
}

TVXKindInfo TVXObjDistortY::KindInfo()
{
    return VXKinds::KindOf<TVXObjDistortY>(kind::DistortY, QStringLiteral("TVXObjDistortY"),
                                           {.PictureKind = true, .DrawingObject = true});
}

// ---- Settings ----

const TVXPropertyTable& TVXObjDistort::PropertyTable() const
{
    using K = TVXObjDistort;
    // The Mask entry has no code: it is read and written only through ReadMask and WriteMask.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY"),
        Prop<&K::FFlip>(pcFlip, u"Flip"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
        Prop<&K::FDl>(pcLineIncreasement, u"LineIncrease").Set<&K::SetLineIncreament>().OnRead<ReadLineIncrease>(),
        Prop<&K::FDMax>(pcMaxPoint, u"MaxPoint").Set<&K::SetMaxLine>().OnRead<ReadMaxPoint>(),
        Prop<&K::FAngle>(pcAngle, u"Angle"),
        Prop<&K::FSkew>(pcSkew, u"Skew"),
        Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>(),
        Prop<&K::FLinkObjName>(pcLinkWith, u"Link").Set<&K::SetLinkObject>(),
        Prop(0, u"Mask").OnWriteLines<WriteMask>().OnRead<ReadMask>(),
    }, {pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcFlip, pcLineIncreasement, pcMaxPoint,
        pcAngle, pcSkew, pcSkewDistance, pcLinkWith});
    return table;
}

void TVXObjDistort::SetMaxLine(int32_t n)
{
    // ClampWave then pulls the phase back under the new period, and LimitStep lowers the step to
    // half of it.
    FDMax = int16_t(std::clamp<int32_t>(n, MinPeriod, MaxPeriod));
    ClampWave();
    LimitStep();
}

void TVXObjDistort::SetLineIncreament(int32_t n)
{
    // Example: 0 becomes 1, 5000 becomes 2048, and with a period of 10 the step then drops to 5.
    FDl = uint16_t(std::clamp<int32_t>(n == 0 ? 1 : n, 1, MaxPeriod));
    ClampWave();
    LimitStep();
}

void TVXObjDistort::LimitStep()
{
    // Since the period is at least 2, half of it is at least 1, so the step never falls to 0; with
    // a period of 3 it is capped at 1.
    if (FDMax / 2 < FDl)
        FDl = uint16_t(FDMax / 2);
}

void TVXObjDistort::ClampWave()
{
    FDMax = std::clamp<int16_t>(FDMax, MinPeriod, MaxPeriod);
    // The phase may equal the period, since Action wraps it only once it passes.
    FDLine = std::clamp<int32_t>(FDLine, 0, FDMax);
}

void TVXObjDistort::SetSkewDistance(float d)
{
    // NaN becomes 0, so the tangent in Draw stays finite.
    FSkewDistance = std::isnan(d) ? 0.0f : std::clamp(d, -89.0f, 89.0f);
}

void TVXObjDistort::SetLinkObject(const QString& name)
{
    // The same name leaves the resolved link and its picture in place.
    if (name == FLinkObjName)
        return;
    FLinkObjName = name;
    ResolveLink();
}

void TVXObjDistort::SetTheLine(const TLinePoint& line)
{
    FLine = line;
    ComputeMaxAmplify();
}

void TVXObjDistort::ComputeMaxAmplify()
{
    int32_t high = 0;
    int32_t low = 0;
    // The period is normally already 2..2048; the clamp keeps the loop inside the table's 2049
    // entries regardless.
    const int32_t last = std::clamp<int32_t>(FDMax, -1, MaxPeriod);
    // Entries 0 to the period inclusive are scanned, one more than WaveAt can reach.
    for (int32_t i = 0; i <= last; ++i) {
        high = std::max<int32_t>(high, FLine[size_t(i)]);
        low = std::min<int32_t>(low, FLine[size_t(i)]);
    }
    // Both bounds start at 0, so the result always spans zero: entries 3, -2 and 5 with a period
    // of 2 give 5 - (-2) = 7.
    FMaxAmplify = high - low;
}

// ---- Life cycle ----

void TVXObjDistort::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // The wave table, phase, height and mask come only from another distortion; any other source
    // leaves them as they were.
    if (const auto* s = dynamic_cast<const TVXObjDistort*>(&source)) {
        FDLine = s->FDLine;
        FLine = s->FLine;
        FMaxAmplify = s->FMaxAmplify;
        FMask.Assign(&s->FMask);
    }
    // The orientation follows this object's own kind, not the source's.
    FSkewOrient = Columns() ? 1 : 0;
    ClampWave();
    // The copy builds its own link picture and context instead of sharing the source's.
    FLinkObj.Reset();
    ReleaseLinkRendering();
    ResolveLink();
}

void TVXObjDistort::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // Raises EReadError when the record ends before the table does.
    const QByteArray bytes = stream.ReadBytes(LineRecordSize);
    // ReadBytes raises when the record is short, so the loop never reads past the 4098 bytes.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (size_t i = 0; i < FLine.size(); ++i)
        FLine[i] = int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    ClampWave();
    ComputeMaxAmplify();
    ResolveLink();
}

void TVXObjDistort::Write(TStream& stream) const
{
    // The base record and the wave table are built in memory and written to the stream as one
    // block.
    TMemoryStream record;
    TVXObjBase::Write(record);
    for (const int16_t v : FLine)
        record.WriteValue<int16_t>(v);
    stream.WriteBytes(record.Bytes());
}

void TVXObjDistort::BeforePlay()
{
    TVXObjBase::BeforePlay();
    ResolveLink();
}

void TVXObjDistort::Update()
{
    TVXObjBase::Update();
    // Runs on every update so that a link object added later is picked up.
    ResolveLink();
}

void TVXObjDistort::Changed()
{
    TVXObjBase::Changed();
    // Changed settings may move the period, so the phase and the wave height are brought in line
    // with it.
    ClampWave();
    ComputeMaxAmplify();
}

// ---- The link ----

void TVXObjDistort::ResolveLink()
{
    if (FLinkObjName.isEmpty()) {
        FLinkObj.Reset();
        return;
    }
    // Without a scene the name cannot be resolved, and the link is dropped.
    TVXObjBase* found = FParent ? FParent->GetObjectName(FLinkObjName) : nullptr;
    // A link that would draw this object, directly or through groups and chains of links, is
    // treated as not found.
    if (found && DrawsInto(found, this, FParent)) {
        qCWarning(lcObjects).noquote() << "distortion" << FName << "refuses the link to" << FLinkObjName
                                       << ": it would draw the distortion itself";
        found = nullptr;
    }
    if (!found) {
        FLinkObj.Reset();
        return;
    }
    // The same object with a live context keeps its picture; only a new link or a missing context
    // rebuilds it.
    if (found == FLinkObj.Get() && FContext)
        return;
    ReleaseLinkRendering();
    FLinkObj = found;
    // FID is set to -1 so the object's scene picture is not used while a link is set.
    FID = -1;
    const TRectF r = found->LocalRect();
    // The picture is sized to the link's rounded local rect; if it cannot be made, the context
    // gets no bitmap and later frames draw nothing.
    TDibObject* dib = FLinkDib.Make(FParent, Round(r.Width()), Round(r.Height()), "distortion link picture");
    FContext = TVXDibContext::CreateFrom(dib ? dib->Image() : nullptr, TCanvasQuality::HighQuality);
}

void TVXObjDistort::ReleaseLinkRendering()
{
    if (FContext)
        FContext->SetBitmap(nullptr);
    FContext.reset();
    FLinkDib.Reset();
    FDib = nullptr;
}

const TDibObject* TVXObjDistort::PrepareSource()
{
    TVXObjBase* link = FLinkObj.Get();
    if (link && FContext) {
        const TRectF r = link->LocalRect();
        const int32_t w = Round(r.Width());
        const int32_t h = Round(r.Height());
        TDibObject* dib = FLinkDib.Get();
        // The link's size can change between frames; the context is detached before the old
        // picture is replaced.
        if (!dib || dib->Width() != w || dib->Height() != h) {
            FContext->SetBitmap(nullptr);
            dib = FLinkDib.Make(FParent, w, h, "distortion link picture");
            FContext->SetBitmap(dib ? dib->Image() : nullptr);
        }
        if (!dib || !FContext->BeginScene())
            return nullptr;
        FContext->Clear();
        // The link is drawn with its rect's top-left at 0,0: with Fx 50 and a rect left of 40, the
        // shift is 10, and the position is restored afterwards.
        FShift = {link->Fx - r.Left, link->Fy - r.Top};
        const float x = link->Fx;
        const float y = link->Fy;
        link->Fx = FShift.X;
        link->Fy = FShift.Y;
        link->Draw(*FContext);
        link->Fx = x;
        link->Fy = y;
        FContext->EndScene();
        FWidth = w;
        FHeight = h;
        return dib;
    }
    // A link whose picture or context failed draws nothing rather than falling back to the scene
    // picture.
    if (link)
        return nullptr;
    // The scene picture is loaded once and kept until ReleaseLinkRendering clears it.
    if (!FDib && FParent)
        FDib = FParent->Reload(FID);
    if (FDib) {
        FWidth = FDib->Width();
        FHeight = FDib->Height();
    }
    FShift = {0, 0};
    return FDib;
}

// ---- Frames ----

void TVXObjDistort::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    // After the scene deletes objects, the link is looked up again so that one freed object is not
    // kept.
    if (FParent && FParent->HasDeletedObjects)
        ResolveLink();
    const float oldX = Fx;
    const float oldY = Fy;
    if (FPathMoving) {
        PathStep();
    } else if (FDx != 0 || FDy != 0) {
        Fx += FDx;
        Fy += FDy;
        // A move past an edge of Region reverses that direction for the next frame; the position
        // itself is not pulled back.
        if (FRegion.Left > Fx || Fx > FRegion.Right)
            FDx = -FDx;
        if (FRegion.Top > Fy || Fy > FRegion.Bottom)
            FDy = -FDy;
        // With Flip on, the picture is mirrored to face the direction of travel.
        if (FFlip) {
            FFlipX = FDx > 0 ? 1 : -1;
            FFlipY = FDy > 0 ? 1 : -1;
        }
    }
    ClampWave();
    // The phase advances by the step and wraps to 0 only after passing the period: with period 10
    // and step 3 it runs 0, 3, 6, 9, 0.
    FDLine += FDl;
    if (FDLine > FDMax)
        FDLine = 0;
    Moved(oldX, oldY, Fx, Fy);
    FParentSetPos = false;
}

int16_t TVXObjDistort::WaveAt(int32_t i) const
{
    const int32_t period = std::clamp<int32_t>(FDMax, MinPeriod, MaxPeriod);
    // A stored phase up to the period is taken modulo it: period 10, phase 7, strip 5 read entry
    // 2.
    return FLine[size_t((int64_t(i) + FDLine) % period)];
}

void TVXObjDistort::Draw(TVXDibContext& context)
{
    // A chain of links that comes back to an object already rendering stops here and draws
    // nothing.
    if (!FEnabled || FRendering)
        return;
    FRendering = true;
    const TDibObject* source = PrepareSource();
    FRendering = false;
    if (!source || source->IsEmpty() || !source->Image())
        return;
    const int32_t w = source->Width();
    const int32_t h = source->Height();
    if (Columns()) {
        // The frame is skipped when the wave height would carry the strips past the target's
        // height from Fy, or when it exceeds Fy plus the picture height; rows use the width and
        // Fx.
        if (Fy + float(FMaxAmplify) > float(context.Height()) || float(FMaxAmplify) > Fy + float(h))
            return;
    } else if (Fx + float(FMaxAmplify) > float(context.Width()) || float(FMaxAmplify) > Fx + float(w)) {
        return;
    }
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const float hw = float(w) / 2;
    const float hh = float(h) / 2;
    // The picture is mirrored and turned about its middle, then placed at the position less the
    // link shift.
    canvas->SetMatrix(TMatrix::CreateTranslation(-hw, -hh) * TMatrix::CreateScaling(float(FFlipX), float(FFlipY))
                      * TMatrix::CreateRotation(FAngle * kDegToRad)
                      * TMatrix::CreateTranslation(Fx - FShift.X + hw, Fy - FShift.Y + hh));
    // Each strip is shifted by the tangent times its distance from the middle: at 45 degrees,
    // column 0 of a 100-pixel-wide picture rises by 50.
    const float shear = FSkew ? std::tan(FSkewDistance * kDegToRad) : 0.0f;
    // A negative transparency counts as 0, and 100 gives full opacity before the mask is applied.
    const float base = float(std::max<int16_t>(FTrans, 0)) / 100;
    const TBitmap& bm = *source->Image();
    if (Columns()) {
        const float fw = float(w);
        for (int32_t c = 0; c < w; ++c) {
            const float opacity = base * FMask.GetValue(float(c) / fw);
            // Written as not greater than zero, so a NaN opacity also skips the strip.
            if (!(opacity > 0))
                continue;
            const float u = float(c);
            // Each column is drawn one pixel wide, shifted vertically by its wave entry and the
            // shear.
            const float top = float(WaveAt(c)) + shear * (u - hw);
            canvas->DrawBitmap(bm, {u, 0, u + 1, float(h)}, {u, top, u + 1, top + float(h)}, opacity, true);
        }
    } else {
        const float fh = float(h);
        for (int32_t r = 0; r < h; ++r) {
            const float opacity = base * FMask.GetValue(float(r) / fh);
            if (!(opacity > 0))
                continue;
            const float v = float(r);
            const float left = float(WaveAt(r)) + shear * (v - hh);
            canvas->DrawBitmap(bm, {0, v, float(w), v + 1}, {left, v, left + float(w), v + 1}, opacity, true);
        }
    }
    canvas->SetMatrix(TMatrix::Identity());
}

// ---- Geometry and hit tests ----

TPointF TVXObjDistort::AbsolutePoint(float x, float y) const
{
    return UnrotateSkewPointCentered(x, y, TransformFrameOf(*this), FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
}

bool TVXObjDistort::PtInObject(float x, float y)
{
    const TPointF p = AbsolutePoint(x, y);
    // The right and bottom edges are outside, so a 10-pixel-wide picture hits at 0 through 9.999.
    return p.X >= 0 && p.Y >= 0 && p.X < float(FWidth) && p.Y < float(FHeight);
}

bool TVXObjDistort::IsSolidAt(float x, float y)
{
    // The point is given relative to the object and turned into a scene point before the test.
    return PtInObject(x + Fx, y + Fy);
}

void TVXObjDistort::UpdateLocalRect()
{
    FLocalRect = RotateSkewBoundsCentered(TransformFrameOf(*this), FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
}

void TVXObjDistort::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // A locked object moves alone; an unlocked one carries its bounce region along.
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

} // namespace mirelo
