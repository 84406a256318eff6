// Collisions, dragging and dropping, and the default pointer handling of
// scene objects.
//
// Pixel walks: an integer rectangle covers the columns from its left to its
// right edge and the rows from its top to its bottom edge, both included; a
// point is inside a rectangle when left <= x < right and top <= y < bottom.
// Every integer comes from a float through Round (halves to even, NaN 0,
// saturating), and the walks run over the overlap of two rectangles only, on
// 64-bit counters, so that odd positions cannot make undefined or endless loops.

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mirelo {

namespace {

// Groups nest at most this deep in a collision scan.
constexpr int32_t MaxScanDepth = 64;

// A walk covers at most this many columns and rows: twice the largest
// picture side, so no picture-backed pixel is ever left out.
constexpr int64_t MaxWalkSpan = 2 * int64_t(TDibObject::kMaxDimension);

// An integer rectangle on 64-bit edges, so that widths of saturated corners
// cannot overflow.
struct TWalkRect {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
};

TWalkRect RoundRect(const TRectF& r)
{
    return {Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom)};
}

bool HasNaN(const TRectF& r)
{
    return std::isnan(r.Left) || std::isnan(r.Top) || std::isnan(r.Right) || std::isnan(r.Bottom);
}

// The float intersection; false when it is empty or an edge is NaN.
bool IntersectF(const TRectF& a, const TRectF& b, TRectF& out)
{
    if (HasNaN(a) || HasNaN(b))
        return false;
    out.Left = std::max(a.Left, b.Left);
    out.Top = std::max(a.Top, b.Top);
    out.Right = std::min(a.Right, b.Right);
    out.Bottom = std::min(a.Bottom, b.Bottom);
    return out.Right > out.Left && out.Bottom > out.Top;
}

// Walks the rectangle row by row from the top, each row from the left (both
// edges included), and stops at the first point where solid holds.
template<typename Solid>
bool WalkFirst(const TWalkRect& r, Solid solid, int64_t& hitX, int64_t& hitY)
{
    const int64_t right = std::min(r.Right, r.Left + MaxWalkSpan);
    const int64_t bottom = std::min(r.Bottom, r.Top + MaxWalkSpan);
    for (int64_t y = r.Top; y <= bottom; ++y) {
        for (int64_t x = r.Left; x <= right; ++x) {
            if (solid(double(x), double(y))) {
                hitX = x;
                hitY = y;
                return true;
            }
        }
    }
    return false;
}

// The one edge of a still collision, from the hit point relative to the
// object's corner and the size of its rectangle.
TCollideEdges StillEdge(double hx, double hy, const TRectF& rect)
{
    if (hx > hy)
        return hx < rect.Width() / 2 ? ceLeft : ceRight;
    return hy < rect.Height() / 2 ? ceTop : ceBottom;
}

bool IsHostArea(const TVXObjBase* obj)
{
    return obj->FStyle == kind::External;
}

} // namespace

// ---- Solidity and hit tests ----

uint8_t TVXObjBase::AlphaAt(float x, float y) const
{
    if (!FDib || std::isnan(x) || std::isnan(y))
        return 0;
    int64_t px = Round(x);
    int64_t py = Round(y);
    const int32_t w = FDib->Width();
    const int32_t h = FDib->Height();
    if (px < 0 || py < 0 || px >= w || py >= h)
        return 0;
    // A mirrored axis reads width - x (not width - 1 - x): column 0 of a
    // flipped picture falls outside it.
    if (FFlipX < 0)
        px = w - px;
    if (FFlipY < 0)
        py = h - py;
    if (px >= w || py >= h)
        return 0;
    return FDib->AlphaAt(int32_t(px), int32_t(py));
}

bool TVXObjBase::PtInObject(float x, float y)
{
    const bool host = IsHostArea(this);
    if (!host && !FDib)
        return false;
    const double rx = double(x) - double(Fx);
    const double ry = double(y) - double(Fy);
    // An object at no real place is hit nowhere.
    if (std::isnan(rx) || std::isnan(ry))
        return false;
    const double px = Round(rx);
    const double py = Round(ry);
    if (host)
        return px >= 0 && py >= 0 && px < FWidth && py < FHeight;
    return AlphaAt(float(px), float(py)) != 0;
}

bool TVXObjBase::IsSolidAt(float x, float y)
{
    const bool host = IsHostArea(this);
    if (!host && !FDib)
        return false;
    if (!(x >= 0 && y >= 0 && x < float(FWidth) && y < float(FHeight)))
        return false;
    if (host)
        return true;
    int64_t column = Round(x);
    int64_t row = Round(y);
    // Mirrored against the object's size, as drawn.
    if (FFlipX < 0)
        column = FWidth - column;
    if (FFlipY < 0)
        row = FHeight - row;
    if (column < 0 || row < 0 || column >= FDib->Width() || row >= FDib->Height())
        return false;
    return FDib->AlphaAt(int32_t(column), int32_t(row)) != 0;
}

// ---- Collisions ----

bool TVXObjBase::IsOnSameLevel(const TVXObjBase* other) const
{
    return other && (FLevel == other->FLevel || FLevel == 0 || other->FLevel == 0);
}

TCollideEdges TVXObjBase::CheckCollideWith(TVXObjBase* other, double dx, double dy)
{
    if (!other || other == this || !FEnabled || !other->FEnabled)
        return 0;
    TRectF ra = FLocalRect;
    ra.Offset(ClampToSingle(dx), ClampToSingle(dy));
    const TRectF rb = other->FLocalRect;
    TRectF overlap;
    if (!IntersectF(ra, rb, overlap))
        return 0;
    // Where this object stands after the move. The cached rectangle may still
    // hold the place before the move (the position-change reaction refreshes
    // it last) while the position already holds the new one; the moved corner
    // is the position the move leads to either way.
    const TRectF now = ObjRect();
    const double ax = double(Fx) + dx - (double(now.Left) - double(FLocalRect.Left));
    const double ay = double(Fy) + dy - (double(now.Top) - double(FLocalRect.Top));
    const double bx = other->Fx;
    const double by = other->Fy;
    int64_t c = 0;
    int64_t r = 0;
    const bool hit = WalkFirst(RoundRect(overlap),
        [&](double x, double y) {
            return IsSolidAt(float(x - ax), float(y - ay)) && other->IsSolidAt(float(x - bx), float(y - by));
        },
        c, r);
    if (!hit)
        return 0;

    TCollideEdges mine = 0;
    TCollideEdges theirs = 0;
    if (dx == 0 && dy == 0) {
        mine = StillEdge(double(c) - ax, double(r) - ay, ra);
        theirs = StillEdge(double(c) - bx, double(r) - by, rb);
    } else {
        if (dx > 0) {
            mine |= ceRight;
            theirs |= ceLeft;
        } else if (dx < 0) {
            mine |= ceLeft;
            theirs |= ceRight;
        }
        if (dy > 0) {
            mine |= ceBottom;
            theirs |= ceTop;
        } else if (dy < 0) {
            mine |= ceTop;
            theirs |= ceBottom;
        }
    }
    if (TVXScene* scene = other->FParent)
        scene->EventObject = this;
    // The other object hears of it first.
    other->CollideAction(this, theirs);
    return mine;
}

bool TVXObjBase::IsCollidedWith(TVXObjBase* other)
{
    if (!other)
        return false;
    TRectF overlap;
    if (!IntersectF(FLocalRect, other->FLocalRect, overlap))
        return false;
    const double ax = Fx;
    const double ay = Fy;
    const double bx = other->Fx;
    const double by = other->Fy;
    int64_t c = 0;
    int64_t r = 0;
    return WalkFirst(RoundRect(overlap),
        [&](double x, double y) {
            return IsSolidAt(float(x - ax), float(y - ay)) && other->IsSolidAt(float(x - bx), float(y - by));
        },
        c, r);
}

namespace {

TCollideEdges ScanList(TVXObjBase* self, TVXObjList& list, double dx, double dy, TVXObjBase*& collided,
    bool (*passes)(const TVXObjBase&), int32_t depth)
{
    if (depth > MaxScanDepth)
        return 0;
    TCollideEdges result = 0;
    // By position: a Collide script may add objects to the list while it runs.
    for (size_t i = 0; i < list.size(); ++i) {
        TVXObjBase* obj = list[i].get();
        if (!obj || obj == self || !obj->Visible())
            continue;
        if (TVXObjList* members = obj->GetObjectList()) {
            result = ScanList(self, *members, dx, dy, collided, passes, depth + 1);
        } else if (obj->FCollide && self->IsOnSameLevel(obj) && !(passes && passes(*obj))) {
            result = self->CheckCollideWith(obj, dx, dy);
            if (result != 0)
                collided = obj;
        }
        if (result != 0)
            break;
    }
    return result;
}

} // namespace

TCollideEdges TVXObjBase::CollideInList(TVXObjList& list, double dx, double dy, TVXObjBase*& collided,
    bool (*passes)(const TVXObjBase&))
{
    return ScanList(this, list, dx, dy, collided, passes, 0);
}

TCollideEdges TVXObjBase::Collide(double dx, double dy, TVXObjBase*& collided)
{
    collided = nullptr;
    TVXScene* scene = FParent;
    if (!scene || scene->Designing)
        return 0;
    if (FHasCollided) {
        FHasCollided = false;
        return 0;
    }
    if (!FEnabled)
        return 0;
    return CollideInList(scene->ObjectList(), dx, dy, collided);
}

void TVXObjBase::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    DoOnCollide(other, edges);
}

void TVXObjBase::ResolveCollideObj()
{
    if (!FWillCollideObjName.isEmpty() && FParent && !FParent->Designing)
        FWillCollideObj = FParent->GetObjectName(FWillCollideObjName);
}

void TVXObjBase::SetCollideObjName(const QString& name)
{
    if (name.compare(FWillCollideObjName, Qt::CaseInsensitive) == 0)
        return;
    FWillCollideObjName = name;
    FWillCollideObj.Reset();
    ResolveCollideObj();
}

// ---- Drop targets ----

TVXObjBase* TVXObjBase::IntersectWith(TVXObjBase* dragged, const TRect& rect)
{
    if (!dragged || !FContainer || !FEnabled)
        return nullptr;
    const TWalkRect own = RoundRect(ObjRect());
    TWalkRect r;
    r.Left = std::max<int64_t>(own.Left, rect.Left);
    r.Top = std::max<int64_t>(own.Top, rect.Top);
    r.Right = std::min<int64_t>(own.Right, rect.Right);
    r.Bottom = std::min<int64_t>(own.Bottom, rect.Bottom);
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return nullptr;
    if (r.Right - r.Left < dragged->FWidth / 2 && r.Bottom - r.Top < dragged->FHeight / 2)
        return nullptr;
    const double dragX = dragged->Fx;
    const double dragY = dragged->Fy;
    const double ownX = Fx;
    const double ownY = Fy;
    int64_t c = 0;
    int64_t row = 0;
    const bool hit = WalkFirst(r,
        [&](double x, double y) {
            return dragged->IsSolidAt(float(x - dragX), float(y - dragY)) && IsSolidAt(float(x - ownX), float(y - ownY));
        },
        c, row);
    return hit ? this : nullptr;
}

// ---- Pointer defaults ----

bool TVXObjBase::MouseMove(float x, float y)
{
    if (FIgnoreClick || !FEnabled)
        return false;
    bool result;
    if (FFloatWhenClick && FLeftDown) {
        DragTo(double(x) - double(FOx), double(y) - double(FOy));
        if (FParent)
            FParent->HotContainer = FParent->SearchObjBelow(this);
        result = true;
    } else {
        result = PtInObject(x, y);
    }
    SetMouseIn(result);
    return result;
}

bool TVXObjBase::MouseDown(float x, float y)
{
    if (FIgnoreClick)
        return false;
    FLeftDown = PtInObject(x, y);
    if (FLeftDown && FFloatWhenClick) {
        FOx = x - Fx;
        FOy = y - Fy;
        if (FParent) {
            FParent->CaptureMouseObj = this;
            if (FAutoToFront)
                FParent->BringToFront(this);
        }
    }
    if (FLeftDown)
        DoOnMouseDown(x - Fx, y - Fy);
    return FLeftDown;
}

bool TVXObjBase::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    if (FIgnoreClick)
        return false;
    if (FParent)
        FParent->HotContainer.Reset();
    bool result = false;
    if (FLeftDown) {
        if (EnableClickEvent && EventMacro(int32_t(TVXEventSlot::Click)) && PtInObject(x, y)) {
            DoOnClick();
            result = true;
        }
        DoOnMouseUp(x - Fx, y - Fy);
        if (FFloatWhenClick)
            DoDrop();
        if (gesture.SwipingX || gesture.SwipingY)
            DoOnSwipe(x, y, gesture);
    }
    FLeftDown = false;
    return result;
}

namespace {

bool InRect(const TRectF& r, float x, float y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

} // namespace

bool TVXObjBase::MouseWheel(int32_t delta, float x, float y)
{
    if (!InRect(ObjRect(), x, y) || !EventMacro(int32_t(TVXEventSlot::MouseWheel)))
        return false;
    DoOnMouseWheel(x - Fx, y - Fy, delta);
    return true;
}

bool TVXObjBase::DoubleClick(float x, float y)
{
    if (!InRect(ObjRect(), x, y) || !EventMacro(int32_t(TVXEventSlot::DblClk)))
        return false;
    DoOnDblClk(x - Fx, y - Fy);
    return true;
}

// ---- Dragging and dropping ----

void TVXObjBase::Float()
{
    if (!FFloatWhenClick)
        return;
    FOx = float(FWidth / 2);
    FOy = float(FHeight / 2);
    FLeftDown = true;
    if (FParent)
        FParent->CaptureMouseObj = this;
}

void TVXObjBase::DragTo(double x, double y)
{
    const TRectF region = FDragRegion;
    if (region.Right > region.Left && region.Bottom > region.Top) {
        x = std::max(x, double(region.Left));
        y = std::max(y, double(region.Top));
        if (x + FWidth > region.Right)
            x = double(region.Right) - FWidth;
        if (y + FHeight > region.Bottom)
            y = double(region.Bottom) - FHeight;
    }
    SetPosition(ClampToSingle(x), ClampToSingle(y));
}

void TVXObjBase::DoDrop()
{
    TVXScene* scene = FParent;
    if (scene && scene->OnDrop)
        scene->OnDrop(scene, this);
    const TVXObjRef target = scene ? scene->SearchObjBelow(this) : nullptr;
    if (TVXObjBase* container = target.Get()) {
        if (container->FAutoDragDrop)
            container->SetDropName(FName);
    } else {
        SetContainerName(QString());
        if (FAutoDragDrop)
            GoHome();
    }
    DoOnDrop(target.Get());
}

void TVXObjBase::SetDropName(const QString& name)
{
    if (name.isEmpty()) {
        SendOccupantHome();
        return;
    }
    TVXObjBase* obj = FParent ? FParent->GetObjectName(name) : nullptr;
    if (!obj || obj == this)
        return;
    const TVXObjRef keep = obj;
    if (FFloatID == 0 || FFloatID == obj->FFloatID) {
        SendOccupantHome();
        FDragDropName = name;
        if (TVXObjBase* occupant = keep.Get()) {
            occupant->SetContainerName(FName);
            occupant->SetPosition(ClampToSingle(double(Fx) + (double(FWidth) - occupant->FWidth) / 2),
                ClampToSingle(double(Fy) + (double(FHeight) - occupant->FHeight) / 2));
        }
    } else {
        obj->SetContainerName(QString());
        if (TVXObjBase* refused = keep.Get())
            refused->GoHome();
    }
}

void TVXObjBase::SetContainerName(const QString& name)
{
    if (!FDragDropName.isEmpty() && FParent) {
        if (TVXObjBase* former = FParent->GetObjectName(FDragDropName); former && former != this)
            former->FDragDropName.clear();
    }
    FDragDropName = name;
}

void TVXObjBase::SendOccupantHome()
{
    if (!FDragDropName.isEmpty() && FParent) {
        if (TVXObjBase* occupant = FParent->GetObjectName(FDragDropName); occupant && occupant != this) {
            const TVXObjRef keep = occupant;
            occupant->GoHome();
            if (TVXObjBase* still = keep.Get())
                still->FDragDropName.clear();
        }
    }
    FDragDropName.clear();
}

TPointF TVXObjBase::HomePosition() const
{
    if (FLocked || !FParent)
        return FOrgPos;
    return {FOrgPos.X + FParent->PositionX, FOrgPos.Y + FParent->PositionY};
}

void TVXObjBase::GoHome()
{
    const TPointF home = HomePosition();
    SetPosition(home.X, home.Y);
}

void TVXObjBase::DrawHotFrame(TVXDibContext& context)
{
    context.Rectangle(TPointF{Fx, Fy}, float(FWidth), float(FHeight), 1, FHottrackColor, FHotOpacity);
    // 16-bit arithmetic; the step turns round outside 10..80.
    FHotOpacity = uint16_t(uint32_t(FHotOpacity) + uint32_t(FHotDelta));
    if (FHotOpacity < 10 || FHotOpacity > 80)
        FHotDelta = FHotDelta == INT32_MIN ? INT32_MAX : -FHotDelta;
}

} // namespace mirelo
