// Parent objects: the link of an object to the parent it names, and the
// operations that keep children in step with their parent's position, flips,
// angle and scale.
//
// A parent does not own its children: FChildren holds weak references in the
// order the children attached. A loop of parent links would carry moves and
// transforms round for ever, so every way a link is made refuses one that
// would close a loop, and the operations that walk the children keep a guard.

#include "engine/engine_log.h"
#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

namespace mirelo {

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;

// Sets a flag for the lifetime of the guard; Entered() is false when it was
// already set (the walk is running further up the stack).
class TFlagGuard {
public:
    explicit TFlagGuard(bool& flag)
        : FFlag(flag)
        , FEntered(!flag)
    {
        FFlag = true;
    }
    ~TFlagGuard()
    {
        if (FEntered)
            FFlag = false;
    }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;
    bool Entered() const { return FEntered; }

private:
    bool& FFlag;
    bool FEntered;
};

// The live children, copied so that a child changing the list while it is
// moved or transformed does not disturb the walk.
std::vector<TVXObjBase*> LiveChildren(const std::vector<TVXObjRef>& refs, const TVXObjBase* parent)
{
    std::vector<TVXObjBase*> children;
    children.reserve(refs.size());
    for (const TVXObjRef& ref : refs) {
        TVXObjBase* child = ref.Get();
        if (child && child != parent)
            children.push_back(child);
    }
    return children;
}

// The parent's transform centre in scene units.
TPointF TransformCentre(const TVXObjBase& parent)
{
    const TPointF c = parent.GetCenterPos();
    return {parent.XPos() + float(parent.Width()) * c.X, parent.YPos() + float(parent.Height()) * c.Y};
}

} // namespace

bool TVXObjBase::IsSelfOrDescendant(const TVXObjBase* obj) const
{
    if (!obj)
        return false;
    // Depth first over the children lists; the visited set keeps a loop that
    // got in some other way from being walked for ever.
    std::unordered_set<const TVXObjBase*> visited;
    std::vector<const TVXObjBase*> pending {this};
    while (!pending.empty()) {
        const TVXObjBase* current = pending.back();
        pending.pop_back();
        if (current == obj)
            return true;
        if (!visited.insert(current).second)
            continue;
        for (const TVXObjRef& ref : current->FChildren) {
            if (const TVXObjBase* child = ref.Get())
                pending.push_back(child);
        }
    }
    return false;
}

bool TVXObjBase::WouldMakeParentCycle(const TVXObjBase* parent) const
{
    if (!parent)
        return false;
    if (IsSelfOrDescendant(parent))
        return true;
    // Links named but not attached yet: follow the parent names upward.
    if (!FParent)
        return false;
    std::unordered_set<const TVXObjBase*> visited;
    const TVXObjBase* current = parent;
    while (current && visited.insert(current).second) {
        if (current == this)
            return true;
        if (current->FParentName.isEmpty())
            return false;
        current = FParent->GetObjectName(current->FParentName);
    }
    return false;
}

void TVXObjBase::AddChild(TVXObjBase* child)
{
    if (!child)
        return;
    if (child->IsSelfOrDescendant(this)) {
        qCWarning(lcEngine).noquote() << QStringLiteral("parent link refused: \"%1\" as a child of \"%2\" would make a loop")
                                             .arg(child->FName, FName);
        return;
    }
    for (const TVXObjRef& ref : FChildren) {
        if (ref.Get() == child)
            return;
    }
    FChildren.emplace_back(child);
}

void TVXObjBase::RemoveChild(TVXObjBase* child)
{
    // Entries of freed children go too.
    FChildren.erase(std::remove_if(FChildren.begin(), FChildren.end(),
                                   [child](const TVXObjRef& r) { return r.IsEmpty() || r.Get() == child; }),
                    FChildren.end());
}

void TVXObjBase::SetParentObjName(const QString& name)
{
    if (name.compare(FName, Qt::CaseInsensitive) == 0 || name.compare(FParentName, Qt::CaseInsensitive) == 0)
        return;
    TVXObjBase* newParent = FParent && !name.isEmpty() ? FParent->GetObjectName(name) : nullptr;
    if (newParent && WouldMakeParentCycle(newParent)) {
        qCWarning(lcEngine).noquote() << QStringLiteral("parent link refused: \"%1\" as the parent of \"%2\" would make a loop")
                                             .arg(name, FName);
        return;
    }
    if (FParent && !FParentName.isEmpty()) {
        if (TVXObjBase* oldParent = FParent->GetObjectName(FParentName); oldParent && oldParent != this)
            oldParent->RemoveChild(this);
    }
    FParentName = name;
    if (newParent)
        newParent->AddChild(this);
}

void TVXObjBase::UpdateParent()
{
    if (FParentName.isEmpty() || !FParent)
        return;
    TVXObjBase* parent = FParent->GetObjectName(FParentName);
    if (!parent)
        return;
    for (const TVXObjRef& ref : parent->FChildren) {
        if (ref.Get() == this)
            return;
    }
    if (WouldMakeParentCycle(parent)) {
        qCWarning(lcEngine).noquote() << QStringLiteral("parent link refused: \"%1\" as the parent of \"%2\" would make a loop")
                                             .arg(FParentName, FName);
        return;
    }
    parent->AddChild(this);
}

void TVXObjBase::UpdateParentDistance()
{
    for (TVXObjBase* child : LiveChildren(FChildren, this)) {
        if (child->FOwnTransform)
            UpdateParentDistanceForOwnTransform(child);
        else
            child->FParentDistance = {child->Fx - Fx, child->Fy - Fy};
    }
}

void TVXObjBase::UpdateParentDistanceForOwnTransform(TVXObjBase* child)
{
    if (!child)
        return;
    const TSizeF scale = GetScale();
    // A parent scaled to nothing has no frame to measure in: the distance stays.
    if (scale.Width == 0 || scale.Height == 0)
        return;
    const TPointF e = child->GetCenterPos();
    const TPointF a = TransformCentre(*this);
    const double cx = double(child->Fx) + double(child->FWidth) * e.X;
    const double cy = double(child->Fy) + double(child->FHeight) * e.Y;
    const double vx = (cx - a.X) / scale.Width;
    const double vy = (cy - a.Y) / scale.Height;
    const double phi = -double(GetAngle()) * DegToRad;
    const double ux = vx * std::cos(phi) - vy * std::sin(phi);
    const double uy = vx * std::sin(phi) + vy * std::cos(phi);
    const double dx = a.X + ux - e.X - Fx;
    const double dy = a.Y + uy - e.Y - Fy;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    child->FParentDistance = {float(dx), float(dy)};
}

void TVXObjBase::UpdateChildCenters()
{
    if (FChildren.empty())
        return;
    TFlagGuard guard(FTransformingChildren);
    if (!guard.Entered())
        return;
    const TPointF a = TransformCentre(*this);
    for (TVXObjBase* child : LiveChildren(FChildren, this)) {
        if (child->FOwnTransform) {
            UpdateParentDistanceForOwnTransform(child);
            continue;
        }
        // A child without width (height) has no fraction to give; its centre
        // on that axis stays as it is.
        if (child->FWidth != 0)
            child->SetValue(pcCenterX, (double(a.X) - child->Fx) / child->FWidth, QString(), nullptr);
        if (child->FHeight != 0)
            child->SetValue(pcCenterY, (double(a.Y) - child->Fy) / child->FHeight, QString(), nullptr);
    }
}

void TVXObjBase::TransformChildren()
{
    if (FChildren.empty())
        return;
    TFlagGuard guard(FTransformingChildren);
    if (!guard.Entered())
        return;
    const TPointF c = GetCenterPos();
    const TSizeF scale = GetScale();
    const float angle = GetAngle();
    for (TVXObjBase* child : LiveChildren(FChildren, this)) {
        child->SetFlipX(FFlipX);
        child->SetFlipY(FFlipY);
        if (child->FOwnTransform) {
            // The distance is a point of this object's untransformed frame:
            // carry it through the frame, then put the child's centre there.
            const TPointF d = child->FParentDistance;
            const TTransformFrame frame = TransformFrameOf(*this);
            const TPointF p = ScaleRotatePoint(d.X, d.Y, frame, c, angle, scale.Width, scale.Height);
            const TPointF e = child->GetCenterPos();
            const float x = Fx + p.X - e.X * float(child->FWidth);
            const float y = Fy + p.Y - e.Y * float(child->FHeight);
            if (std::isfinite(x) && std::isfinite(y))
                child->SetPosition(x, y);
        } else {
            child->SetValue(pcAngle, angle, QString(), nullptr);
            child->SetValue(pcScaleX, scale.Width, QString(), nullptr);
            child->SetValue(pcScaleY, scale.Height, QString(), nullptr);
        }
    }
}

void TVXObjBase::ChangeFlipChildren()
{
    TFlagGuard guard(FTransformingChildren);
    if (!guard.Entered())
        return;
    for (TVXObjBase* child : LiveChildren(FChildren, this)) {
        child->SetFlipX(FFlipX);
        child->SetFlipY(FFlipY);
    }
}

} // namespace mirelo
