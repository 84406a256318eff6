/*
 * Moves named scene objects along a path of points. BeforePlay binds each source in FObjNames to
 * an object through BuildObjectInfos, and SortPath builds lookup lists of the points sorted by x
 * and by y. Every Speed frames, Action takes the scene offset into FOrg and calls MoveObject for
 * each bound object that is active and enabled. PathStyle 0 walks the points in order, once or
 * back and forth; styles 1 and 2 place the object on the path at its current x or y. ItemIndex
 * picks the point that the XPos, YPos and Angle codes edit, and also resets every object's walk
 * position.
 */
#include "objects/vx_path_mover.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "equation/geometry.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

namespace {

int32_t HAlignOffset(const TVXObjBase& obj, uint8_t align)
{
    // Align 1 gives half the width (integer halving: 51 gives 25), 2 the full width so the right
    // edge is used, and anything else 0.
    return align == 1 ? obj.FWidth / 2 : align == 2 ? obj.FWidth : 0;
}

int32_t VAlignOffset(const TVXObjBase& obj, uint8_t align)
{
    return align == 1 ? obj.FHeight / 2 : align == 2 ? obj.FHeight : 0;
}

// A lookup key: the rounded coordinate in decimal, padded with "0" on the left
// to at least four characters.
QString LookupKey(int32_t value)
{
    // Zero padding makes string order match numeric order from 0 to 9999: 7 becomes "0007" and
    // sorts before 12, "0012". The lookup relies on this.
    return QString::number(value).rightJustified(4, u'0');
}

// ---- Property lines that need code ----

void WritePath(const TVXObjPathMover& mover, QString& text)
{
    text += QStringLiteral("Path:") + mover.FPath.ToText() + QChar(13);
}

void ReadPath(TVXObjPathMover& mover, const QString& value)
{
    mover.FPath.SetItemsFromText(value);
}

void WriteSources(const TVXObjPathMover& mover, QString& text)
{
    for (const TPathObjectSource& s : mover.Sources()) {
        // One line per source, with its five fields in the order AddSource reads them back.
        text += QStringLiteral("Source:%1,%2,%3,%4,%5")
                    .arg(s.ObjName)
                    .arg(s.PosStyle)
                    .arg(s.PathStyle)
                    .arg(s.HAlign)
                    .arg(s.VAlign)
            + QChar(13);
    }
}

void ReadSource(TVXObjPathMover& mover, const QString& value)
{
    mover.AddSource(value);
}

void SetEditedAngle(TVXObjPathMover& mover, const TVXSetArgs& a)
{
    // Only points 0 to Count()-2 can be edited; the last point and FCurrent -1 (after Clear) edit
    // nothing.
    if (mover.FCurrent >= 0 && mover.FCurrent < mover.FPath.Count() - 1)
        mover.FPath.GetItem(mover.FCurrent)->Angle = float(a.Number);
}

TValueKind GetEditedAngle(TVXObjPathMover& mover, TVXGetArgs& out)
{
    // Out of range, out.Number is left as it was but the kind still reports a number.
    if (mover.FCurrent >= 0 && mover.FCurrent < mover.FPath.Count() - 1)
        out.Number = mover.FPath.GetItem(mover.FCurrent)->Angle;
    return TValueKind::Number;
}

// X and Y read the edited point, or the mover's own position.
TValueKind GetEditedX(TVXObjPathMover& mover, TVXGetArgs& out)
{
    const bool edited = mover.FCurrent >= 0 && mover.FCurrent < mover.FPath.Count() - 1;
    out.Number = edited ? mover.FPath.GetItem(mover.FCurrent)->X : mover.Fx;
    return TValueKind::Number;
}

TValueKind GetEditedY(TVXObjPathMover& mover, TVXGetArgs& out)
{
    const bool edited = mover.FCurrent >= 0 && mover.FCurrent < mover.FPath.Count() - 1;
    out.Number = edited ? mover.FPath.GetItem(mover.FCurrent)->Y : mover.Fy;
    return TValueKind::Number;
}

TValueKind GetPointCount(TVXObjPathMover& mover, TVXGetArgs& out)
{
    out.Number = mover.FPath.Count();
    return TValueKind::Number;
}

} // namespace

TVXObjPathMover::TVXObjPathMover()
{
    FStyle = kind::PathMover;
    FID = -1;
    macroUserName = QStringLiteral("OnMoveObject");
}

const TVXPropertyTable& TVXObjPathMover::PropertyTable() const
{
    using K = TVXObjPathMover;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FReturn>(pcReturn, u"Return"),
        Prop<&K::FSpeed>(pcSpeed, u"Speed"),
        Prop<&K::FEnableRotate>(pcEnableRotate, u"EnableRotate"),
        Prop(0, u"Path").OnWriteLines<WritePath>().OnRead<ReadPath>(),
        Prop<&K::FOriginCurveData>(0, u"SourcePath"),
        Prop<&K::FStep>(pcStep, u"Step").Default(1).Set<&K::SetStep>(),
        Prop<&K::FTurbulent>(pcTurbulence, u"Turbulent"),
        Prop<&K::FFreq>(pcFrequency, u"Freq").Default(2).Set<&K::SetFrequency>().ReadBy<&K::SetFrequency>(),
        Prop<&K::FAmplifier>(pcAmplify, u"Amplify").Default(2).Set<&K::SetAmplify>().ReadBy<&K::SetAmplify>(),
        Prop(0, u"Source").OnWriteLines<WriteSources>().OnRead<ReadSource>(),
        // Codes only.
        Prop(pcXPos).Set<&K::SetXPos>().OnGet<GetEditedX>(),
        Prop(pcYPos).Set<&K::SetYPos>().OnGet<GetEditedY>(),
        Prop(pcAngle).OnSet<SetEditedAngle>().OnGet<GetEditedAngle>(),
        Prop<&K::FCurrent>(pcItemIndex).Set<&K::SetItemIndex>().NoCopy(),
        Prop(pcCount).OnGet<GetPointCount>(),
    }, {pcCount, pcReturn, pcSpeed, pcItemIndex, pcEnableRotate, pcAngle, pcStep, pcTurbulence, pcFrequency, pcAmplify});
    return table;
}

// ---- Setters ----

void TVXObjPathMover::SetStep(int32_t value)
{
    // Step stays within 1..50; 0 becomes 1 and 80 becomes 50.
    FStep = std::clamp(value, 1, 50);
}

void TVXObjPathMover::SetFrequency(float value)
{
    // The floors of 2 here and 0.5 in SetAmplify also apply when the property text is read, so
    // stored values below them are raised.
    FFreq = value < 2 ? 2 : value;
}

void TVXObjPathMover::SetAmplify(float value)
{
    FAmplifier = value < 0.5f ? 0.5f : value;
}

void TVXObjPathMover::SetItemIndex(int32_t value)
{
    // FCurrent keeps the raw value, while objects get it clamped to an existing point: with 5
    // points, 9 gives 4 and -1 gives 0; an empty path gives 0.
    FCurrent = value;
    const int32_t next = std::clamp(value, 0, std::max(FPath.Count() - 1, 0));
    for (TPathObjectInfo& entry : FObjs)
        entry.Current = next;
}

void TVXObjPathMover::SetXPos(float value)
{
    // The mover itself moves too, whether or not a point was edited.
    if (FCurrent >= 0 && FCurrent < FPath.Count() - 1)
        FPath.GetItem(FCurrent)->X = value;
    Fx = value;
}

void TVXObjPathMover::SetYPos(float value)
{
    if (FCurrent >= 0 && FCurrent < FPath.Count() - 1)
        FPath.GetItem(FCurrent)->Y = value;
    Fy = value;
}

void TVXObjPathMover::AddSource(const QString& text)
{
    const QStringList parts = text.split(u',');
    // Lines with fewer than five comma-separated parts are dropped. "Ball,1,0,2,1" adds Ball with
    // PosStyle 1, PathStyle 0, HAlign 2 and VAlign 1.
    if (parts.size() < 5)
        return;
    const auto style = [&parts](int i) { return uint8_t(uint32_t(PropStrToInt(parts[i], 0))); };
    FObjNames.push_back({parts[0], style(1), style(2), style(3), style(4)});
}

void TVXObjPathMover::SetActive(bool value)
{
    TVXObjBase::SetActive(value);
    if (FActive) {
        // Every switch to on, even when already on, restarts each object's walk at point 1.
        for (TPathObjectInfo& entry : FObjs)
            entry.Current = 1;
    }
}

// ---- Path ----

void TVXObjPathMover::Clear()
{
    FPath.Clear();
    // -1 means no point is being edited.
    FCurrent = -1;
}

void TVXObjPathMover::PathTo(float x, float y)
{
    TVXPathObject line;
    // Turbulent paths follow a sine line shaped by FAmplifier and FFreq; plain ones follow a
    // straight line between rounded ends. Both are spaced by FStep, start at the mover's position
    // and replace the old path.
    if (FTurbulent)
        line.CreateSineLine(Fx, Fy, x, y, FAmplifier, FFreq, FStep);
    else
        line.CreateLinear(Round(Fx), Round(Fy), Round(x), Round(y), FStep);
    // Every point gets the single angle of the straight direction from the mover to the target.
    line.SetAngle(float(AngleBetweenPoints(Fx, Fy, x, y)));
    FPath.Clear();
    line.CopyToPathMover(&FPath);
}

void TVXObjPathMover::SortPath()
{
    FSortX.clear();
    FSortY.clear();
    const std::vector<TPathItem>& points = FPath.Items();
    FSortX.reserve(points.size());
    FSortY.reserve(points.size());
    // Each point gets an x key and a y key paired with its index; points with equal keys are not
    // merged.
    for (size_t i = 0; i < points.size(); ++i) {
        FSortX.emplace_back(LookupKey(Round(points[i].X)), int32_t(i));
        FSortY.emplace_back(LookupKey(Round(points[i].Y)), int32_t(i));
    }
    // Equal keys keep the order of their points.
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(FSortX.begin(), FSortX.end(), byKey);
    std::stable_sort(FSortY.begin(), FSortY.end(), byKey);
}

int32_t TVXObjPathMover::Find(const TLookup& list, int32_t value)
{
    const QString key = LookupKey(value);
    const auto it = std::lower_bound(list.begin(), list.end(), key,
        [](const std::pair<QString, int32_t>& item, const QString& k) { return item.first < k; });
    // lower_bound finds the first key not below the searched one; unless that is an exact hit, the
    // entry before it is used. With keys 0010, 0020, 0030, searching 25 gives the point at 0020,
    // 35 gives 0030 and 5 gives -1.
    int64_t pos = it - list.begin();
    if (it == list.end() || it->first != key)
        --pos;
    if (pos < 0 || pos >= int64_t(list.size()))
        return -1;
    return list[size_t(pos)].second;
}

int32_t TVXObjPathMover::FindPointAtX(int32_t x) const
{
    return Find(FSortX, x);
}

int32_t TVXObjPathMover::FindPointAtY(int32_t y) const
{
    return Find(FSortY, y);
}

// ---- Run entries ----

void TVXObjPathMover::BuildObjectInfos()
{
    FObjs.clear();
    if (!FParent)
        return;
    // Every object starts at the first point, or at (0,0) on an empty path; OrgX and OrgY keep its
    // position at binding time for PosStyle 1.
    const TPathItem* first = FPath.GetItem(0);
    for (const TPathObjectSource& source : FObjNames) {
        TVXObjBase* obj = FParent->GetObjectName(source.ObjName);
        // Names without an object are skipped, so FObjs can be shorter than FObjNames.
        if (!obj)
            continue;
        TPathObjectInfo entry;
        entry.Obj = obj;
        entry.Bound = true;
        entry.OrgX = Round(obj->Fx);
        entry.OrgY = Round(obj->Fy);
        entry.currentPos = first ? TPointF {first->X, first->Y} : TPointF {};
        entry.PosStyle = source.PosStyle;
        entry.PathStyle = source.PathStyle;
        entry.HAlign = source.HAlign;
        entry.VAlign = source.VAlign;
        FObjs.push_back(entry);
    }
}

void TVXObjPathMover::ForgetLostObjects()
{
    for (TPathObjectInfo& entry : FObjs) {
        if (entry.Bound && !entry.Obj.Get()) {
            entry.Bound = false;
            FObjNames.clear();
        }
    }
}

void TVXObjPathMover::BeforePlay()
{
    TVXObjBase::BeforePlay();
    ForgetLostObjects();
    BuildObjectInfos();
    // A zero or negative Speed becomes 1 (a move every frame). SortPath runs last so the lookups
    // match the path as it stands at start.
    if (FSpeed <= 0)
        FSpeed = 1;
    FSpeedCount = FSpeed;
    SortPath();
}

void TVXObjPathMover::MoveObject(size_t index)
{
    TVXObjBase* obj = FObjs[index].Obj.Get();
    const int32_t count = FPath.Count();
    if (!obj || count == 0)
        return;
    // The first point and the entry are copied by value because scripts run below may change FPath
    // or FObjs.
    const TPathItem first = FPath.Items().front();
    // The object's own move handling may run scripts: the entry is looked up
    // again after each call.
    const TPathObjectInfo e = FObjs[index];
    switch (e.PathStyle) {
    case 0: {
        // The clamp keeps a stale index pointing at a real point after the path has shrunk.
        const int32_t current = std::clamp(e.Current, 0, count - 1);
        const TPathItem p = FPath.Items()[size_t(current)];
        double x, y;
        // PosStyle 1 keeps the object's offset from the start: with the object at x 100, first
        // point x 10 and current point x 40, it goes to 130 plus FOrg.X. Otherwise the object's
        // alignment point is placed on the path point.
        if (e.PosStyle == 1) {
            x = double(FOrg.X) + e.OrgX + (double(p.X) - first.X);
            y = double(FOrg.Y) + e.OrgY + (double(p.Y) - first.Y);
        } else {
            x = double(FOrg.X) + p.X - HAlignOffset(*obj, e.HAlign);
            y = double(FOrg.Y) + p.Y - VAlignOffset(*obj, e.VAlign);
        }
        obj->SetXPos(float(x));
        obj->SetYPos(float(y));
        if (FEnableRotate)
            obj->SetValue(uint16_t(pcAngle), p.Angle, QString(), nullptr);
        // The setters above may have run scripts that shrank FObjs, so the index is checked before
        // the entry is written back.
        if (index >= FObjs.size())
            return;
        TPathObjectInfo& entry = FObjs[index];
        entry.currentPos = {p.X, p.Y};
        // With 4 points, Delta 1 and Return on, index 3 steps to 4, which is out of range; Delta
        // turns to -1 and the index goes back to 3. Without Return the walk restarts at 1.
        entry.Current = current + entry.Delta;
        if (entry.Current > count - 1 || entry.Current < 0) {
            if (FReturn) {
                // The end point is used twice in a row.
                entry.Delta = -entry.Delta;
                entry.Current += entry.Delta;
            } else {
                entry.Current = 1;
            }
        }
        break;
    }
    case 1:
    case 2: {
        const bool byX = e.PathStyle == 1;
        // These styles keep the object's own x (or y) and set only the other coordinate from the
        // nearest lower key; FOrg is not added here.
        const int32_t i = byX ? FindPointAtX(Round(obj->Fx)) : FindPointAtY(Round(obj->Fy));
        // The first and the last point are never used.
        if (i <= 0 || i >= count - 1)
            break;
        const TPathItem p = FPath.Items()[size_t(i)];
        if (byX) {
            const double y = e.PosStyle == 0 ? double(p.Y) - VAlignOffset(*obj, e.VAlign)
                                             : double(e.OrgY) + (double(p.Y) - first.Y);
            obj->SetYPos(float(y));
        } else {
            const double x = e.PosStyle == 0 ? double(p.X) - HAlignOffset(*obj, e.HAlign)
                                             : double(e.OrgX) + (double(p.X) - first.X);
            obj->SetXPos(float(x));
        }
        if (FEnableRotate)
            obj->SetValue(uint16_t(pcAngle), p.Angle, QString(), nullptr);
        break;
    }
    default:
        break;
    }
    // OnMoveObject sees the moved object in EventObject, its value in FEventValue1 and the next
    // walk index in FEventValue2.
    if (FParent && index < FObjs.size() && EventMacro(int32_t(TVXEventSlot::User))) {
        FParent->EventObject = obj;
        FParent->FEventValue1 = obj->ObjectValue();
        FParent->FEventValue2 = FObjs[index].Current;
        DoOnUser(rsPathObject);
    }
}

void TVXObjPathMover::Action(TVXDibContext& context)
{
    (void)context;
    ForgetLostObjects();
    if (!FEnabled || !FActive)
        return;
    // With Speed 3, objects move on every third Action call.
    if (--FSpeedCount > 0)
        return;
    // FOrg is the scene's position unless the mover is locked or has no scene; then it is (0,0).
    if (FLocked || !FParent)
        FOrg = {};
    else
        FOrg = {FParent->PositionX, FParent->PositionY};
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* obj = FObjs[i].Obj.Get();
        if (obj && obj->FActive && obj->FEnabled)
            MoveObject(i);
    }
    FSpeedCount = FSpeed;
}

// ---- Records and clones ----

void TVXObjPathMover::ReadFromStream(TStream& stream, uint32_t version)
{
    // Sources are cleared before the base read because Source lines are appended through
    // AddSource; read lines therefore replace the list instead of adding to it.
    FObjNames.clear();
    TVXObjBase::ReadFromStream(stream, version);
    FID = -1;
    FStyle = kind::PathMover;
}

void TVXObjPathMover::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::PathMover;
    // The clone gets its own run entries, bound by name in its own scene, and starts editing at
    // point 0.
    FObjs.clear();
    if (const auto* mover = dynamic_cast<const TVXObjPathMover*>(&source)) {
        FObjNames = mover->FObjNames;
        FPath.CopyFrom(&mover->FPath);
        FSortX = mover->FSortX;
        FSortY = mover->FSortY;
    }
    BuildObjectInfos();
    FCurrent = 0;
    macroUserName = QStringLiteral("OnMoveObject");
}

TVXKindInfo TVXObjPathMover::KindInfo()
{
    return VXKinds::KindOf<TVXObjPathMover>(kind::PathMover, QStringLiteral("TVXObjPathMover"),
                                            {.NoScenePicture = true});
}

} // namespace mirelo
