/*
 * Plays a list of frame items (picture frame, interval, position, angle, scale) as a timeline from
 * PlayFrom to PlayTo, with named poses that preset the range, loop count, Return and flips, and
 * moves the sprite by drift, random wandering or a path. Each scene frame, Action runs MotionStep,
 * then counts down the current item's interval and, when it runs out, PlayStep advances FTick and
 * SetCurrentItem shows the item that TimelineItem picks, firing OnFrameChange first. FTick,
 * FDuration, FDirection and FLoopCounter are shared by the timeline methods, and PlayStart must
 * set them up before any step. BeforePlay fills each item's DX/DY, which relative playback adds to
 * the position. Items and poses are read from and written to the property text as "Item:" and
 * "Pose:" lines. Wherever a script or event can delete the object, a TVXObjRef to self is checked
 * afterwards and the method stops if it is empty.
 */
#include "objects/vx_sprite_ex.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_path.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/dex_frame_list.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/objects_log.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Splits one property line into fields on CR, LF and comma alike. Only one trailing empty field is
// dropped, so "3,1,10,20," gives four fields.
QStringList Fields(const QString& text)
{
    QString t = text;
    t.replace(QChar(13), QChar(',')).replace(QChar(10), QChar(','));
    QStringList parts = t.split(QChar(','));
    if (!parts.isEmpty() && parts.back().trimmed().isEmpty())
        parts.removeLast();
    return parts;
}

// A field that is not an integer, including one outside the int range, yields the default.
int32_t IntField(const QString& text, int32_t def)
{
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// Infinite or NaN results fall back to the default, so no item ever holds a non-finite coordinate
// read from text.
float FloatField(const QString& text, double def)
{
    const double v = PropStrToFloatDef(text.trimmed(), def);
    return std::isfinite(v) ? float(v) : float(def);
}

QString Float2(float v) { return FloatToPropStr(v); }

// The script's frame number is rounded and taken as an item index, not a picture frame, and it
// goes through SetCurrentItem, so OnFrameChange runs.
void SetFrame(TVXObjSpriteEx& obj, const TVXSetArgs& a) { obj.SetCurrentItem(Round(a.Number)); }
TValueKind GetFrame(TVXObjSpriteEx& obj, TVXGetArgs& out)
{
    out.Number = obj.CurrentFrame();
    return TValueKind::Number;
}
void SetPoseByScript(TVXObjSpriteEx& obj, const TVXSetArgs& a) { obj.SetPose(a.Text); }
void SetPlayFromByScript(TVXObjSpriteEx& obj, const TVXSetArgs& a) { obj.SetPlayFrom(Round(a.Number)); }
void SetMovingByScript(TVXObjSpriteEx& obj, const TVXSetArgs& a) { obj.SetMoving(a.Number != 0); }
TValueKind GetMoving(TVXObjSpriteEx& obj, TVXGetArgs& out)
{
    out.Number = obj.Moving() ? 1 : 0;
    return TValueKind::Number;
}
// A non-numeric value reads as 0 and so becomes 1; the upper clamp keeps the int16_t cast from
// wrapping.
void ReadMaxCount(TVXObjSpriteEx& obj, const QString& v)
{
    obj.FMaxCount = int16_t(std::clamp(IntField(v, 0), 1, 32767));
}
void ReadItem(TVXObjSpriteEx& obj, const QString& v) { obj.AddItemFromText(v); }
void ReadPose(TVXObjSpriteEx& obj, const QString& v) { obj.AddPoseFromText(v); }
// Only the first MaxItems items are written, even when more are held. Each item string ends in CR,
// so every item is its own line.
void WriteItems(const TVXObjSpriteEx& obj, QString& text)
{
    const int32_t n = std::min<int32_t>(obj.FMaxItems, int32_t(obj.Items().size()));
    for (int32_t i = 0; i < n; ++i)
        text += obj.Items()[size_t(i)].ToString();
}
void WritePoses(const TVXObjSpriteEx& obj, QString& text)
{
    for (const TVXSpritePose& pose : obj.Poses())
        text += pose.ToString();
}

} // namespace

// ---- Items and poses ----

TFrameItem TFrameItem::CreateFromString(const QString& text)
{
    // With fewer than four fields, the item comes back default-constructed; AddItemFromText then
    // drops it if its Frame is not positive.
    TFrameItem item;
    const QStringList f = Fields(text);
    if (f.size() < 4)
        return item;
    // Clamped before the int16_t narrowing, so 40000 becomes 32767 instead of wrapping to a
    // negative frame.
    item.Frame = int16_t(std::clamp(IntField(f[0], 0), -32768, 32767));
    item.Interval = int16_t(std::clamp(IntField(f[1], 0), -32768, 32767));
    item.X = FloatField(f[2], 0);
    item.Y = FloatField(f[3], 0);
    // Angle and the two scales are optional; a missing or unreadable scale becomes 1, and a
    // missing or unreadable angle becomes 0.
    if (f.size() > 4)
        item.Angle = FloatField(f[4], 0);
    if (f.size() > 5)
        item.ScaleX = FloatField(f[5], 1);
    if (f.size() > 6)
        item.ScaleY = FloatField(f[6], 1);
    return item;
}

// Writes "Item:frame,interval,x,y,angle,scaleX,scaleY," and a CR: all seven fields, so a line read
// back always carries the optional ones.
QString TFrameItem::ToString() const
{
    return QStringLiteral("Item:%1,%2,").arg(Frame).arg(Interval) + Float2(X) + u',' + Float2(Y) + u',' + Float2(Angle)
        + u',' + Float2(ScaleX) + u',' + Float2(ScaleY) + u',' + QChar(13);
}

// Splits on commas only; missing fields keep the pose's defaults, and unreadable numbers become 1.
TVXSpritePose TVXSpritePose::CreateFromString(const QString& text)
{
    TVXSpritePose pose;
    const QStringList f = text.split(QChar(','));
    if (!f.isEmpty())
        pose.Name = f[0];
    if (f.size() > 1)
        pose.Start = IntField(f[1], 1);
    if (f.size() > 2)
        pose.End = IntField(f[2], 1);
    if (f.size() > 3)
        pose.LoopCount = IntField(f[3], 1);
    if (f.size() > 4)
        pose.Return = PropStrToBool(f[4]);
    if (f.size() > 5)
        pose.FlipX = PropStrToBool(f[5]);
    if (f.size() > 6)
        pose.FlipY = PropStrToBool(f[6]);
    return pose;
}

// Same field order as CreateFromString reads: name, start, end, loop count, then the three flags.
QString TVXSpritePose::ToString() const
{
    return QStringLiteral("Pose:") + Name + u',' + QString::number(Start) + u',' + QString::number(End) + u','
        + QString::number(LoopCount) + u',' + BoolToPropStr(Return) + u',' + BoolToPropStr(FlipX) + u','
        + BoolToPropStr(FlipY) + u',' + QChar(13);
}

// ---- The object ----

TVXObjSpriteEx::TVXObjSpriteEx()
{
    // The user event script that SetCurrentItem runs on every item change.
    FStyle = kind::SpriteEx;
    macroUserName = QStringLiteral("OnFrameChange");
}

TVXObjSpriteEx::~TVXObjSpriteEx() = default;

// Layered on the base table. Named entries are the property-text keys, and Set<> routes writes
// through the setters below with their limits. "Item" and "Pose" have no code and handle each line
// by hand. Frame, Pose and Moving have codes but no names, so only scripts reach them.
const TVXPropertyTable& TVXObjSpriteEx::PropertyTable() const
{
    using K = TVXObjSpriteEx;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>().NoCopy(),
        Prop<&K::FCenter, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenter, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional"),
        Prop<&K::FTransChilds>(pcTransChilds, u"TransChilds"),
        Prop<&K::FDX>(pcDX, u"DX"),
        Prop<&K::FDY>(pcDY, u"DY"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FFlip>(pcFlip, u"Flip").Set<&K::SetFlip>(),
        Prop<&K::FReturn>(pcReturn, u"Return").Set<&K::SetReturn>(),
        Prop<&K::FMaxCount>(pcMaxFrames, u"MaxCount").Set<&K::SetMaxFrames>().OnRead<ReadMaxCount>(),
        Prop<&K::FMaxItems>(pcCount, u"MaxItems").Set<&K::SetCount>().Unlisted(),
        Prop<&K::FLocated>(pcLocated, u"Located").Unlisted(),
        Prop<&K::FPlayFrom>(pcPlayFrom, u"StartFrame").OnSet<SetPlayFromByScript>(),
        Prop<&K::FPlayTo>(pcPlayTo, u"EndFrame").Set<&K::SetPlayToScript>(),
        Prop<&K::FLoopCount>(pcLoopCount, u"LoopCount").Set<&K::SetLoopCount>(),
        Prop<&K::FAutoDie>(pcAutoDie, u"AutoDie"),
        Prop<&K::FRelativePos>(pcRelativePos, u"Relative"),
        Prop<&K::FAutoMove>(pcAutoMove, u"AutoMove").Set<&K::SetAutoMove>(),
        Prop<&K::FStep>(pcStep, u"Step").Default(1).Set<&K::SetStep>(),
        Prop<&K::FTurbulence>(pcTurbulence, u"Turbulent"),
        Prop<&K::FFrequency>(pcFrequency, u"Freq").Default(2).Set<&K::SetFrequency>().ReadBy<&K::SetFrequency>(),
        Prop<&K::FAmplify>(pcAmplify, u"Amplify").Default(2).Set<&K::SetAmplify>().ReadBy<&K::SetAmplify>(),
        Prop<&K::FSourceFrame>(pcSourceFrame, u"SourceFrame").Set<&K::SetSourceFrame>(),
        Prop(0, u"Item").OnRead<ReadItem>().OnWriteLines<WriteItems>(),
        Prop(0, u"Pose").OnRead<ReadPose>().OnWriteLines<WritePoses>(),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
        Prop(pcFrame).OnSet<SetFrame>().OnGet<GetFrame>(),
        Prop<&K::FPose>(pcPose).OnSet<SetPoseByScript>().NoCopy(),
        Prop(pcMoving).OnSet<SetMovingByScript>().OnGet<GetMoving>(),
    }, {
        pcMaxFrames, pcPlayFrom, pcPlayTo, pcLoopCount, pcAutoDie, pcDX, pcDY, pcRegionLeft, pcRegionTop,
        pcRegionRight, pcRegionBottom, pcFlip, pcReturn, pcFrame, pcRelativePos, pcAngle, pcScaleX, pcScaleY,
        pcProportional, pcCenterX, pcCenterY, pcPose, pcAutoMove, pcStep, pcTurbulence, pcFrequency, pcAmplify,
        pcMoving, pcTransChilds, pcSourceFrame,
    });
    return table;
}

// Items whose frame is 0 or less are dropped. The list stops at MaxItemCount, and the warning is
// logged once per object, with the flag shared with poses.
void TVXObjSpriteEx::AddItemFromText(const QString& text)
{
    const TFrameItem item = TFrameItem::CreateFromString(text);
    if (item.Frame <= 0)
        return;
    if (int32_t(FItems.size()) >= MaxItemCount) {
        if (!FCapLogged)
            qCWarning(lcObjects).noquote() << QStringLiteral("sprite \"%1\": items beyond %2 dropped").arg(FName).arg(MaxItemCount);
        FCapLogged = true;
        return;
    }
    FItems.push_back(item);
}

void TVXObjSpriteEx::AddPoseFromText(const QString& text)
{
    TVXSpritePose pose = TVXSpritePose::CreateFromString(text);
    // A line without a name gives no pose.
    if (pose.Name.isEmpty())
        return;
    if (int32_t(FPoses.size()) >= MaxPoseCount) {
        if (!FCapLogged)
            qCWarning(lcObjects).noquote() << QStringLiteral("sprite \"%1\": poses beyond %2 dropped").arg(FName).arg(MaxPoseCount);
        FCapLogged = true;
        return;
    }
    FPoses.push_back(std::move(pose));
}

// After the base record, the width and height follow the picture, and a positive SourceFrame
// becomes the shown picture frame before the rectangle is cached.
void TVXObjSpriteEx::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::SpriteEx;
    SizeFromPicture();
    if (FSourceFrame > 0)
        FPicFrame = int16_t(std::min(FSourceFrame, 32767));
    UpdateLocalRect();
}

// Items and poses come along only from another extended sprite. Playback state always restarts
// from item 0 with no pose, and play begins at once when the object is active in a scene that is
// not being designed.
void TVXObjSpriteEx::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::SpriteEx;
    macroUserName = QStringLiteral("OnFrameChange");
    if (const auto* sprite = dynamic_cast<const TVXObjSpriteEx*>(&source)) {
        FItems = sprite->FItems;
        FPoses = sprite->FPoses;
    }
    FCurrentItem = 0;
    FPrevDesignItem = 0;
    FPicFrame = 1;
    FInterval = 1;
    FAngle = 0;
    FPose.clear();
    FAutoMoving = false;
    SizeFromPicture();
    UpdateLocalRect();
    if (FActive && FParent && !FParent->Designing)
        PlayStart();
}

// ---- Picture ----

void TVXObjSpriteEx::SizeFromPicture()
{
    // MaxCount is raised to at least 1 first, because the strip case divides by it.
    if (!FDib)
        return;
    FMaxCount = std::max<int16_t>(FMaxCount, 1);
    const int32_t count = FDib->FrameCount();
    // A strip: the cell width is the picture width div MaxCount (400 wide, MaxCount 4, gives 100);
    // the height stays as it is.
    if (count == 0) {
        FWidth = FDib->Width() / FMaxCount;
        return;
    }
    // With a frame table, a 1-based SourceFrame in range takes that entry's origin size, with
    // negative sizes read as 0; otherwise the table's common frame size is used.
    if (FSourceFrame >= 1 && FSourceFrame <= count) {
        if (const TDexFrameItem* entry = FDib->GetFrameInfo(FSourceFrame - 1)) {
            FWidth = std::max(entry->OriginSize.cx, 0);
            FHeight = std::max(entry->OriginSize.cy, 0);
            return;
        }
    }
    FWidth = FDib->FrameWidth();
    FHeight = FDib->FrameHeight();
}

// With a frame table, MaxCount follows it, and the play range is cut to fit: a 10-frame table
// turns PlayTo 12 into 10.
void TVXObjSpriteEx::SetDibObject(TDibObject* picture)
{
    TVXObjBase::SetDibObject(picture);
    if (FDib && FDib->FrameCount() > 0) {
        FMaxCount = int16_t(std::min(FDib->FrameCount(), 32767));
        FPlayFrom = std::min<int32_t>(FPlayFrom, FMaxCount);
        FPlayTo = std::min<int32_t>(FPlayTo, FMaxCount);
    }
    SizeFromPicture();
}

// ---- Setters ----

void TVXObjSpriteEx::SetAngle(float value)
{
    // Non-finite or unchanged angles are ignored. Children are transformed before the rectangle is
    // recomputed, then the transform event runs.
    if (!std::isfinite(value) || value == FAngle)
        return;
    FAngle = value;
    if (FTransChilds)
        TransformChildren();
    UpdateLocalRect();
    DoOnTransform();
}

// NaN is ignored; any other value, infinities included, is clamped to 0.01..5, so 7 becomes 5.
// Proportional copies the new value to the other axis.
void TVXObjSpriteEx::SetScale(float value, float& scale, float& other)
{
    if (std::isnan(value))
        return;
    value = std::clamp(value, 0.01f, 5.0f);
    if (value == scale)
        return;
    scale = value;
    if (FProportional)
        other = value;
    if (FTransChilds)
        TransformChildren();
    UpdateLocalRect();
    DoOnTransform();
}

void TVXObjSpriteEx::SetScaleX(float value) { SetScale(value, FScaleX, FScaleY); }

void TVXObjSpriteEx::SetScaleY(float value) { SetScale(value, FScaleY, FScaleX); }

// Unlike angle and scale, a centre change only moves the children's centres; it does not transform
// them.
void TVXObjSpriteEx::SetCenter(float value, float& coordinate)
{
    if (!std::isfinite(value))
        return;
    coordinate = value;
    if (FTransChilds)
        UpdateChildCenters();
    UpdateLocalRect();
}

void TVXObjSpriteEx::SetCenterX(float value) { SetCenter(value, FCenter.X); }

void TVXObjSpriteEx::SetCenterY(float value) { SetCenter(value, FCenter.Y); }

// The upper limit is the frame-table size, or MaxCount for a strip; without a picture, any
// non-negative value is taken. 0 keeps the shown frame.
void TVXObjSpriteEx::SetSourceFrame(int32_t value)
{
    if (value == FSourceFrame || value < 0)
        return;
    if (FDib && value > (FDib->FrameCount() > 0 ? FDib->FrameCount() : int32_t(FMaxCount)))
        return;
    FSourceFrame = value;
    if (value > 0)
        FPicFrame = int16_t(std::min(value, 32767));
    SizeFromPicture();
    UpdateLocalRect();
}

void TVXObjSpriteEx::SetMaxFrames(int32_t value)
{
    // A strip of no frames has no width to cut: at least one.
    FMaxCount = int16_t(std::clamp(value, 1, 32767));
    // A frame table overrides the given count.
    if (FDib && FDib->FrameCount() > 0)
        FMaxCount = int16_t(std::min(FDib->FrameCount(), 32767));
}

// Clamped to 0..MaxItemCount, then the item list grows or shrinks to match.
void TVXObjSpriteEx::SetCount(int32_t value)
{
    value = std::clamp(value, 0, MaxItemCount);
    if (value == FMaxItems)
        return;
    FMaxItems = int16_t(value);
    FitItems();
}

// Trims from the end, or appends items at the current position with interval 1 and the SourceFrame
// (or frame 1). Their DX/DY are filled later by BeforePlay.
void TVXObjSpriteEx::FitItems()
{
    const int32_t target = std::max<int32_t>(FMaxItems, 0);
    while (int32_t(FItems.size()) > target)
        FItems.pop_back();
    while (int32_t(FItems.size()) < target) {
        TFrameItem item;
        item.Interval = 1;
        item.X = Fx;
        item.Y = Fy;
        item.Frame = int16_t(FSourceFrame > 0 ? std::min(FSourceFrame, 32767) : 1);
        FItems.push_back(item);
    }
}

// The lower bound is applied before the item-count bound, so with MaxItems 0 the result is 0. The
// picture frame takes the item number as it is, and the named pose is cleared because the range no
// longer matches it.
void TVXObjSpriteEx::SetPlayFrom(int32_t value)
{
    if (value == FPlayFrom)
        return;
    FPlayFrom = std::min<int32_t>(std::max(value, 1), FMaxItems);
    FPicFrame = int16_t(std::clamp(FPlayFrom, -32768, 32767));
    FPose.clear();
}

void TVXObjSpriteEx::SetPlayTo(int32_t value)
{
    if (value == FPlayTo)
        return;
    FPlayTo = std::min<int32_t>(std::max(value, 1), FMaxItems);
    FPose.clear();
}

// Negative counts become 0, which PlayStep treats as endless.
void TVXObjSpriteEx::SetLoopCount(int32_t value)
{
    if (value == FLoopCount)
        return;
    FLoopCount = int16_t(std::max(value, 0));
    FPose.clear();
}

void TVXObjSpriteEx::SetReturn(bool value)
{
    if (value == FReturn)
        return;
    FReturn = value;
    FPose.clear();
}

void TVXObjSpriteEx::SetFlip(bool value)
{
    if (value == FFlip)
        return;
    FFlip = value;
    FPose.clear();
}

// Step 1..50; Freq and Amplify at least 2, with non-finite values set to 2.
void TVXObjSpriteEx::SetStep(int32_t value) { FStep = std::clamp(value, 1, 50); }
void TVXObjSpriteEx::SetFrequency(float value) { FFrequency = std::isfinite(value) ? std::max(value, 2.0f) : 2.0f; }
void TVXObjSpriteEx::SetAmplify(float value) { FAmplify = std::isfinite(value) ? std::max(value, 2.0f) : 2.0f; }

// Turning AutoMove off also stops the path walk in progress.
void TVXObjSpriteEx::SetAutoMove(bool value)
{
    if (value == FAutoMove)
        return;
    FAutoMove = value;
    if (!value)
        FAutoMoving = false;
}

// ---- Timeline ----

int32_t TVXObjSpriteEx::TimelineItem() const
{
    if (FDuration <= 0)
        return FPlayFrom;
    const float v = float(FPlayFrom) + float(FPlayTo - FPlayFrom) * float(FTick) / float(FDuration);
    return Round(v);
}

// Position, frame and interval are always taken; angle and scale only when Located, and the scale
// is not clamped here.
void TVXObjSpriteEx::ApplyItem(const TFrameItem& item)
{
    FItemPos = {item.X, item.Y};
    FPicFrame = item.Frame;
    FInterval = item.Interval;
    if (FLocated) {
        FAngle = std::isfinite(item.Angle) ? item.Angle : 0;
        FScaleX = item.ScaleX;
        FScaleY = item.ScaleY;
        if (FTransChilds)
            TransformChildren();
    }
}

// The number is clamped to the list. An unchanged item does nothing, so there is no event and no
// interval reload. The old and new numbers reach the script through the scene's event values.
void TVXObjSpriteEx::SetCurrentItem(int32_t n)
{
    const int32_t count = int32_t(FItems.size());
    if (count == 0)
        return;
    n = std::clamp(n, 1, count);
    if (n == FCurrentItem)
        return;
    const int32_t old = FCurrentItem;
    FCurrentItem = n;
    if (EventMacro(int32_t(TVXEventSlot::User)) && FParent) {
        const TVXObjRef self(this);
        FParent->FEventValue1 = old;
        FParent->FEventValue2 = n;
        RunEvent(int32_t(TVXEventSlot::User), rsFrameChange);
        if (self.IsEmpty())
            return;
    }
    // The script may have changed the list.
    if (n > int32_t(FItems.size()))
        return;
    // Copied, because ApplyItem may transform children, which could touch the list.
    const TFrameItem item = FItems[size_t(n - 1)];
    ApplyItem(item);
    // Located and absolute: jump to the item's point. Relative: add the item's delta, subtracted
    // while playing backwards and mirrored by a negative flip.
    if (FLocated) {
        if (!FRelativePos) {
            Fx = FItemPos.X;
            Fy = FItemPos.Y;
        } else if (FDirection) {
            Fx -= item.DX;
            Fy -= item.DY;
        } else {
            Fx += FFlipX < 0 ? -item.DX : item.DX;
            Fy += FFlipY < 0 ? -item.DY : item.DY;
        }
    }
    UpdateLocalRect();
    // Reloading the counter makes this item stay for its Interval actions.
    FIntervalCounter = FInterval;
}

// FDuration is the distance between the bounds in either direction. FCurrentItem is zeroed so the
// first SetCurrentItem never matches it and always fires OnFrameChange. FLoopCounter 1 marks the
// first pass.
void TVXObjSpriteEx::PlayStart()
{
    FDuration = FPlayTo > FPlayFrom ? FPlayTo - FPlayFrom : FPlayFrom - FPlayTo;
    FTick = 0;
    FDirection = false;
    FLoopCounter = 1;
    FCurrentItem = 0;
    const TVXObjRef self(this);
    SetCurrentItem(TimelineItem());
    if (self.IsEmpty())
        return;
    FPrevDesignItem = FCurrentItem;
    if (!FLocated && FAutoMove)
        MoveToRandom();
}

void TVXObjSpriteEx::Restart()
{
    if (FActive)
        PlayStart();
}

// The first pose whose name matches, ignoring case, is used. Its values go into the fields
// directly, without the setters' limits. FPose is kept, and play restarts only when active.
void TVXObjSpriteEx::SetPose(const QString& name)
{
    for (const TVXSpritePose& pose : FPoses) {
        if (pose.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        FPlayFrom = pose.Start;
        FPlayTo = pose.End;
        FLoopCount = int16_t(std::clamp(pose.LoopCount, -32768, 32767));
        FReturn = pose.Return;
        FFlipX = pose.FlipX ? -1 : 1;
        FFlipY = pose.FlipY ? -1 : 1;
        FPose = pose.Name;
        if (FActive)
            PlayStart();
        return;
    }
}

// With Return and a forward overrun, the tick is pinned at FDuration and the run turns back; for
// example, duration 4 and tick 5 give 4, backwards. Otherwise, including a negative tick, play
// restarts forward from 0.
void TVXObjSpriteEx::Wrap()
{
    if (FReturn && FTick >= 0) {
        if (FTick > FDuration) {
            FTick = FDuration;
            FDirection = true;
        }
        return;
    }
    FTick = 0;
    FDirection = false;
}

// A pass is complete when a forward run passes FDuration without Return, or when a backward run
// drops below 0 with Return. With LoopCount 2, the second completion makes the counter 3, and play
// ends.
void TVXObjSpriteEx::PlayStep()
{
    FTick += FDirection ? -1 : 1;
    const bool complete = FReturn ? (FDirection && FTick < 0) : FTick > FDuration;
    if (complete) {
        if (FLoopCount >= 1) {
            ++FLoopCounter;
            if (FLoopCounter > FLoopCount) {
                PlayEnd();
                return;
            }
        }
        Wrap();
    } else if ((!FDirection && FTick > FDuration) || (FDirection && FTick < 0)) {
        Wrap();
    }
    SetCurrentItem(TimelineItem());
}

// Deactivates before OnEnd, then shows the item at the end being headed for: tick 0 when running
// backwards, FDuration when forwards. Die runs only if the object survived and AutoDie is set.
void TVXObjSpriteEx::PlayEnd()
{
    const TVXObjRef self(this);
    SetActive(false);
    DoOnEnd();
    if (self.IsEmpty())
        return;
    FTick = FDirection ? 0 : FDuration;
    SetCurrentItem(TimelineItem());
    if (!self.IsEmpty() && FAutoDie)
        Die();
}

// Moves the stored item points with the object, so absolute items stay in the same place relative
// to it.
void TVXObjSpriteEx::ShiftFramePos(float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (TFrameItem& item : FItems) {
        item.X += dx;
        item.Y += dy;
    }
}

// Play restarts only on the change from inactive to active while the scene is playing and not
// being designed.
void TVXObjSpriteEx::SetActive(bool value)
{
    const bool was = FActive;
    TVXObjBase::SetActive(value);
    if (FActive && !was && FParent && !FParent->Designing && FParent->Playing())
        PlayStart();
}

// Children are sized and transformed before play when the sprite carries them.
void TVXObjSpriteEx::BeforePlay()
{
    TVXObjBase::BeforePlay();
    if (FTransChilds) {
        SizeFromPicture();
        UpdateChildCenters();
        TransformChildren();
    }
    // Each item's delta from the previous one; for example, X values 10, 30, 25 give DX 20 and -5.
    // The first item's delta is left as it is.
    for (size_t i = 1; i < FItems.size(); ++i) {
        FItems[i].DX = FItems[i].X - FItems[i - 1].X;
        FItems[i].DY = FItems[i].Y - FItems[i - 1].Y;
    }
    const TVXObjRef self(this);
    if (FActive)
        PlayStart();
    if (self.IsEmpty() || FItems.empty())
        return;
    // Shows the PlayFrom item directly, without the frame-change event, after clamping it to
    // 1..MaxItems and then checking it against the list size.
    const int32_t n = FPlayFrom < 1 ? 1 : FPlayFrom > FMaxItems ? FMaxItems : FPlayFrom;
    FCurrentItem = n;
    if (n >= 1 && n <= int32_t(FItems.size())) {
        const TFrameItem item = FItems[size_t(n - 1)];
        ApplyItem(item);
        if (FLocated && FRelativePos) {
            Fx += FDirection ? -item.DX : (FFlipX < 0 ? -item.DX : item.DX);
            Fy += FDirection ? -item.DY : (FFlipY < 0 ? -item.DY : item.DY);
        }
    }
    UpdateLocalRect();
}

// Brings items, picture frame and current item back into range after an edit; the picture frame is
// kept within 1..MaxCount.
void TVXObjSpriteEx::Changed()
{
    FitItems();
    FPicFrame = int16_t(std::clamp<int32_t>(FPicFrame, 1, std::max<int16_t>(FMaxCount, 1)));
    if (!FItems.empty())
        FCurrentItem = std::clamp(FCurrentItem, 1, int32_t(FItems.size()));
}

// ---- Frames ----

void TVXObjSpriteEx::Action(TVXDibContext& context)
{
    (void)context;
    // Nothing moves or plays while disabled or inactive. A missing picture is reloaded from the
    // scene by ID.
    if (!FEnabled || !FActive)
        return;
    if (!FDib && FParent && FID >= 0)
        FDib = FParent->Reload(FID);
    if (!FDib)
        return;
    // MaxCount follows a frame table on every action, so a picture swapped in later takes effect.
    if (FDib->FrameCount() > 0)
        FMaxCount = int16_t(std::min(FDib->FrameCount(), 32767));
    const float oldX = Fx;
    const float oldY = Fy;
    const TVXObjRef self(this);
    // Motion comes before the animation step, so OnMove and collisions see the position before the
    // new item applies.
    MotionStep();
    if (self.IsEmpty())
        return;
    // The counter is reset to 0 on expiry; an item change reloads it, while an unchanged item
    // leaves it at 0, so the next action steps again.
    if (--FIntervalCounter <= 0) {
        FIntervalCounter = 0;
        PlayStep();
        if (self.IsEmpty())
            return;
    }
    // Skipped when the parent set the position this frame; that flag lasts only until the end of
    // this action.
    if (!FParentSetPos)
        Moved(oldX, oldY, Fx, Fy);
    if (self.IsEmpty())
        return;
    if (FTransChilds)
        ChangeFlipChildren();
    FParentSetPos = false;
}

void TVXObjSpriteEx::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    if (!FDib && FParent && FID >= 0)
        FDib = FParent->Reload(FID);
    if (!FDib)
        return;
    // Opacity is FTrans limited to 0..100, and the flip is passed as signed factors.
    const uint16_t opacity = uint16_t(std::clamp<int32_t>(FTrans, 0, 100));
    const TPointF flip {float(FFlipX), float(FFlipY)};
    // Strip: the source cell starts at (frame - 1) * width, so width 100 and frame 3 read from x
    // 200, drawn without scale or rotation.
    if (FDib->FrameCount() == 0) {
        const float w = float(FWidth);
        context.DrawDib(FDib, {Fx, Fy}, {w * float(FPicFrame - 1), 0}, {w, float(FHeight)}, flip, opacity);
        return;
    }
    FMaxCount = int16_t(std::min(FDib->FrameCount(), 32767));
    // A frame-table picture is drawn scaled and turned about FCenter; at design time, the
    // children's flips follow it.
    context.DrawFrameScaleRotate(FDib, FPicFrame - 1, Fx, Fy, FScaleX, FScaleY, FAngle, FCenter, opacity, flip);
    if (FParent && FParent->Designing && FTransChilds)
        ChangeFlipChildren();
}

// ---- Geometry and hit tests ----

void TVXObjSpriteEx::UpdateLocalRect()
{
    // The cached bounds of the scaled, rotated frame about its centre.
    FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenter, FAngle, FScaleX, FScaleY);
}

TPointF TVXObjSpriteEx::AbsolutePoint(float x, float y) const
{
    // The inverse of the draw transform, flips included, so hit tests work in unscaled local
    // pixels.
    return UnscaleRotatePoint(x, y, TTransformFrame::Make(Fx, Fy, float(FWidth), float(FHeight), FFlipX, FFlipY),
                              FCenter, FAngle, FScaleX, FScaleY);
}

// A hit needs a point inside the frame and a non-zero alpha at that pixel of the shown frame.
bool TVXObjSpriteEx::PtInObject(float x, float y)
{
    if (!FDib)
        return false;
    TPoint pixel;
    if (!LocalPixel(AbsolutePoint(x, y), FWidth, FHeight, pixel))
        return false;
    TPoint at;
    if (!FDib->PosInFrame(pixel, FPicFrame - 1, std::max<int16_t>(FMaxCount, 1), false, 1, 1, at))
        return false;
    return FDib->AlphaAt(at.X, at.Y) != 0;
}

// Takes the point relative to the object's position.
bool TVXObjSpriteEx::IsSolidAt(float x, float y) { return PtInObject(x + Fx, y + Fy); }

// ---- Motion ----

bool TVXObjSpriteEx::Moving() const
{
    if (!FEnabled || !FActive)
        return false;
    // Auto-move reports whether a path is being walked; otherwise any non-zero drift counts as
    // moving.
    return FAutoMove ? FAutoMoving : (FDX != 0 || FDY != 0);
}

void TVXObjSpriteEx::SetMoving(bool value)
{
    // Starting needs AutoMove, and it resumes a path that still has points left or picks a new
    // random target. Stopping a drift zeroes DX and DY, so the speed is lost.
    if (value == Moving())
        return;
    if (value) {
        if (!FAutoMove)
            return;
        const TVXPathObject& path = PathObject();
        if (path.MaxPoint() > 0 && path.Index() < path.MaxPoint())
            FAutoMoving = true;
        else
            MoveToRandom();
    } else if (FAutoMove) {
        FAutoMoving = false;
    } else {
        FDX = 0;
        FDY = 0;
    }
}

void TVXObjSpriteEx::MoveTo(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // Path points are stored without the scroll offset, which MotionStep adds back. A sine path
    // keeps fractional points; a linear one rounds to whole pixels.
    const TPointF o = TVXPathObject::ScrollOffset(*this);
    TVXPathObject& path = PathObject();
    if (FTurbulence)
        path.CreateSineLine(Fx - o.X, Fy - o.Y, x, y, FAmplify, FFrequency, FStep);
    else
        path.CreateLinear(Round(Fx - o.X), Round(Fy - o.Y), Round(x), Round(y), FStep);
    path.SetIndex(0);
    FAutoMoving = true;
}

void TVXObjSpriteEx::PathTo(float x, float y)
{
    // The same path as MoveTo, with the base's path flag raised; the sprite
    // walks it in its motion step and the flag drops at its end.
    MoveTo(x, y);
    FPathMoving = true;
}

void TVXObjSpriteEx::MoveToRandom()
{
    platform::TRandom& random = platform::GlobalRandom();
    const TPointF o = TVXPathObject::ScrollOffset(*this);
    // A random point spread over the region's width and height, without the scroll offset.
    const float tx = float(FRegion.Left + FRegion.Width() * random.RandomFloat() - o.X);
    const float ty = float(FRegion.Top + FRegion.Height() * random.RandomFloat() - o.Y);
    MoveTo(tx, ty);
}

void TVXObjSpriteEx::MotionStep()
{
    // A Located sprite does not move by itself: leaving the region is only reported as a collision
    // with no other object.
    if (FLocated) {
        TCollideEdges edges = 0;
        if (FRegion.Left > Fx)
            edges = ceLeft;
        if (Fx > FRegion.Right)
            edges = ceRight;
        if (FRegion.Top > Fy)
            edges |= ceTop;
        if (Fy > FRegion.Bottom)
            edges |= ceBottom;
        if (edges)
            CollideAction(nullptr, edges);
        return;
    }
    // Walks one path point per action. At the end, it lands on the last point and clears both
    // flags, then either picks a new target (AutoMove) or reports the move's end.
    if (FAutoMoving) {
        const TPointF o = TVXPathObject::ScrollOffset(*this);
        TVXPathObject& path = PathObject();
        if (path.Index() < path.MaxPoint() - 1) {
            path.SetIndex(path.Index() + 1);
            const TPointF p = path.CurrentPoint();
            Fx = p.X + o.X;
            Fy = p.Y + o.Y;
            return;
        }
        FPathMoving = false;
        if (path.MaxPoint() > 0) {
            const TPointF p = path.GetPoint(path.MaxPoint() - 1);
            Fx = p.X + o.X;
            Fy = p.Y + o.Y;
        }
        FAutoMoving = false;
        if (FAutoMove)
            MoveToRandom();
        else
            DoOnMove(0, 0, true);
        return;
    }
    if (FDX == 0 && FDY == 0)
        return;
    TCollideEdges edges = 0;
    TVXObjBase* hit = nullptr;
    // Other objects are tested first, and only the four edge bits are kept. Region edges are
    // checked only when nothing was hit, using the sprite's size for right and bottom.
    if (FCollide)
        edges = TCollideEdges(Collide(FDX, FDY, hit) & (ceLeft | ceTop | ceRight | ceBottom));
    // Held as a reference, so the hit object is read back through it after the move.
    const TVXObjRef hitRef(hit);
    Fx += FDX;
    Fy += FDY;
    if (!edges) {
        if (FRegion.Left >= Fx && FDX < 0)
            edges = ceLeft;
        if (Fx + float(FWidth) >= FRegion.Right && FDX > 0)
            edges = ceRight;
        if (FRegion.Top >= Fy && FDY < 0)
            edges |= ceTop;
        if (Fy + float(FHeight) >= FRegion.Bottom && FDY > 0)
            edges |= ceBottom;
    }
    if (edges)
        CollideAction(hitRef.Get(), edges);
}

// OnCollide may stop the motion or delete either object; a sprite that is no longer moving drops
// the collided flag and makes no response.
void TVXObjSpriteEx::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    const TVXObjRef self(this);
    const TVXObjRef otherRef(other);
    FHasCollided = true;
    DoOnCollide(other, edges);
    if (self.IsEmpty())
        return;
    if (!Moving()) {
        FHasCollided = false;
        UpdateLocalRect();
        return;
    }
    if (FAutoMove)
        Retarget(otherRef.Get(), edges);
    else
        Bounce(edges);
}

// Picks a random target in the region. When another object was hit, the sprite is placed beside it
// and the target is drawn from the free side; for example, an object at x 100 and width 50 hit on
// the left puts the sprite at 150, with a target between 150 and the region's right.
void TVXObjSpriteEx::Retarget(TVXObjBase* other, TCollideEdges edges)
{
    platform::TRandom& random = platform::GlobalRandom();
    const TRectF& r = FRegion;
    float tx = float(r.Left + random.RandomFloat() * r.Width());
    float ty = float(r.Top + random.RandomFloat() * r.Height());
    float nx = tx;
    float ny = ty;
    if (other && (edges & ceLeft)) {
        nx = other->Fx + float(other->FWidth);
        tx = float(nx + random.RandomFloat() * (r.Right - nx));
    } else if (other && (edges & ceRight)) {
        nx = other->Fx - float(FWidth);
        tx = float(r.Left + random.RandomFloat() * (nx - r.Left));
    }
    if (other && (edges & ceTop)) {
        ny = other->Fy + float(other->FHeight);
        ty = float(ny + random.RandomFloat() * (r.Bottom - ny));
    } else if (other && (edges & ceBottom)) {
        ny = other->Fy - float(FHeight);
        ty = float(r.Top + random.RandomFloat() * (ny - r.Top));
    }
    Fx = nx;
    Fy = ny;
    MoveTo(tx, ty);
}

// Relative playback reverses direction, so item deltas are subtracted, and snaps to the region
// edge; a plain drift negates its speed. Flip mirrors the picture on that axis.
void TVXObjSpriteEx::Bounce(TCollideEdges edges)
{
    if (edges & (ceLeft | ceRight)) {
        if (FRelativePos) {
            FDirection = !FDirection;
            SetXPos((edges & ceLeft) ? FRegion.Left : FRegion.Right);
        } else if (!FLocated) {
            FDX = -FDX;
        }
        if (FFlip)
            FFlipX = int16_t(-FFlipX);
    }
    if (edges & (ceTop | ceBottom)) {
        if (FRelativePos) {
            FDirection = !FDirection;
            SetYPos((edges & ceTop) ? FRegion.Top : FRegion.Bottom);
        } else if (!FLocated) {
            FDY = -FDY;
        }
        if (FFlip)
            FFlipY = int16_t(-FFlipY);
    }
}

// ---- Position ----

void TVXObjSpriteEx::MovedBySetter(float oldX, float oldY)
{
    // The item points follow the same offset, and an auto-mover gets a new target from its new
    // place.
    ShiftFramePos(Fx - oldX, Fy - oldY);
    if (FAutoMove)
        MoveToRandom();
}

void TVXObjSpriteEx::SetXPos(float value)
{
    // The old position is captured before the base setter, which may run scripts.
    const float oldX = Fx;
    const float oldY = Fy;
    const TVXObjRef self(this);
    TVXObjBase::SetXPos(value);
    if (!self.IsEmpty())
        MovedBySetter(oldX, oldY);
}

void TVXObjSpriteEx::SetYPos(float value)
{
    const float oldX = Fx;
    const float oldY = Fy;
    const TVXObjRef self(this);
    TVXObjBase::SetYPos(value);
    if (!self.IsEmpty())
        MovedBySetter(oldX, oldY);
}

void TVXObjSpriteEx::SetPosition(float x, float y)
{
    const float oldX = Fx;
    const float oldY = Fy;
    const TVXObjRef self(this);
    TVXObjBase::SetPosition(x, y);
    if (!self.IsEmpty())
        MovedBySetter(oldX, oldY);
}

void TVXObjSpriteEx::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // A locked object keeps its region and items. Relative items hold deltas, so only absolute
    // ones are shifted.
    if (FLocked)
        return;
    FRegion.Offset(offset.X, offset.Y);
    FItemPos.X += offset.X;
    FItemPos.Y += offset.Y;
    if (!FRelativePos)
        ShiftFramePos(offset.X, offset.Y);
}

TVXKindInfo TVXObjSpriteEx::KindInfo()
{
    // Registers the kind as a picture-drawing object.
    return VXKinds::KindOf<TVXObjSpriteEx>(kind::SpriteEx, QStringLiteral("TVXObjSpriteEx"),
                                           {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
