/*
 * Implements the base object that every kind builds on: its identity, position and size,
 * visibility and focus state, name matching, cloning, delegation to the path object, a lazily
 * created animation list, and picture handling. Each object owns a shared link whose FObj points
 * back to it, so that TVXObjRef holders see null once the object is destroyed. Most state changes
 * report to the owning scene in FParent (focus, cursor, redraw, picture release), so Read or
 * CopyFrom must set that scene first. A move runs through Moved, which carries linked children
 * along, runs collision checks during play and refreshes the cached rectangle.
 */
#include "engine/vx_obj_base.h"

#include "base/data_string_list.h"
#include "engine/script_runner.h"
#include "engine/testing/object_serials.h"
#include "engine/vx_animation.h"
#include "engine/vx_factory.h"
#include "engine/vx_path.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"

#include <algorithm>
#include <atomic>

namespace mirelo {

namespace {

// Source of each new object's FSerial; relaxed ordering is enough because only the uniqueness of
// each fetched value matters.
std::atomic<uint32_t> NextObjectSerial{1};

// Groups nest at most this deep; a longer chain is treated as a loop.
constexpr int MaxGroupDepth = 64;

} // namespace

// Zero is mapped to 1 so that the next object built after a reset never starts with serial 0.
void testing::SetNextObjectSerial(uint32_t next)
{
    NextObjectSerial.store(next == 0 ? 1 : next, std::memory_order_relaxed);
}

// The reference keeps the object's shared link rather than the object, so Get reads null once the
// destructor has cleared the link; a null obj leaves FLink empty.
TVXObjRef::TVXObjRef(TVXObjBase* obj)
{
    if (obj)
        FLink = obj->Link();
}

// Each object gets a link of its own pointing back at it, a fresh serial and its own path object.
TVXObjBase::TVXObjBase()
    : FLink(std::make_shared<TVXObjLink>())
    , FSerial(NextObjectSerial.fetch_add(1, std::memory_order_relaxed))
    , FPathObj(std::make_unique<TVXPathObject>())
{
    FLink->FObj = this;
    // fetch_add returns the previous value, so 0 only comes back after the counter wraps past
    // 2^32-1; taking one more value keeps any object from holding serial 0.
    if (FSerial == 0) // after wrapping round
        FSerial = NextObjectSerial.fetch_add(1, std::memory_order_relaxed);
}

TVXObjBase::~TVXObjBase()
{
    // Every weak reference and guard reads empty from here on.
    FLink->FObj = nullptr;
    TVXObjGuard::ObjectFreed(this);
    FAnimations.reset();
    FObjTag.Reset();
    FObjStore1.Reset();
    FObjStore2.Reset();
    FWillCollideObj.Reset();
    FChildren.clear();
    FParent = nullptr;
    FGroup = nullptr;
    FDib = nullptr;
    ClearMacros();
}

// The scene and picture are set before ReadFromStream so that a kind's reader can use them; a
// group, for example, reads its members with the scene's reader. FStyle is zeroed before the read,
// and DesignVisible copies whatever visibility the record held.
void TVXObjBase::Read(TVXScene* scene, TDibObject* picture, TStream& stream, uint32_t version)
{
    FParent = scene;
    FStyle = 0;
    FDib = picture;
    ReadFromStream(stream, version);
    DesignVisible = FEnabled;
}

// ---- Position and size ----

void TVXObjBase::Moved(double oldX, double oldY, double newX, double newY)
{
    // Deltas go from double to float; moving from (10, 5) to (13, 5) gives dx 3 and dy 0, and a
    // move with no change returns at once.
    const float dx = float(newX - oldX);
    const float dy = float(newY - oldY);
    if (dx == 0 && dy == 0)
        return;
    // Children follow; each runs its own Moved, so grandchildren follow too.
    // A parent link that loops back here carries nobody round a second time.
    if (!FMovingChildren) {
        FMovingChildren = true;
        // A copy is walked, so a child's Moved that changes FChildren cannot disturb the loop.
        const std::vector<TVXObjRef> children = FChildren;
        for (const TVXObjRef& ref : children) {
            TVXObjBase* child = ref.Get();
            // References to freed children read null and are skipped, as is a link back to the
            // object itself.
            if (!child || child == this)
                continue;
            // X and Y are set separately, so a child moved diagonally runs its own Moved twice,
            // once per axis, and its own children follow each step.
            child->SetXPos(child->XPos() + dx);
            child->SetYPos(child->YPos() + dy);
            child->UpdateLocalRect();
            child->FParentSetPos = true;
        }
        FMovingChildren = false;
    }
    DoOnMove(dx, dy, false);
    TVXScene* scene = FParent;
    // Collision is checked only during play, only for colliding objects, and not straight after a
    // collision; when any of these fails, FHasCollided is cleared, so a move skipped because of it
    // lets the next move check again.
    if (FCollide && scene && !FHasCollided && !scene->Designing) {
        TCollideEdges edges = 0;
        TVXObjBase* collided = nullptr;
        // With FNegCollide set, only the named target is tested, and only while this object is
        // visible; otherwise Collide searches for a hit and reports the object through collided.
        if (FNegCollide) {
            TVXObjBase* target = FWillCollideObj.Get();
            if (target && FEnabled) {
                edges = CheckCollideWith(target, dx, dy);
                collided = target;
            }
        } else {
            edges = Collide(dx, dy, collided);
        }
        if (edges != 0)
            CollideAction(collided, edges);
    } else {
        FHasCollided = false;
    }
    if (scene && GetKeyNeeded() && scene->FocusedObj() == this)
        scene->FocusedObjMoved();
    // The cached rectangle is refreshed after collision handling, so it holds the position this
    // call ends with.
    UpdateLocalRect();
    if (scene)
        scene->NeedDrawNow = true;
    if (FOnMoved)
        FOnMoved(this);
}

// Negative widths clamp to 0 and SizeChanged runs only on a real change; unlike SetSize, this does
// not refresh FLocalRect.
void TVXObjBase::SetWidth(int32_t value)
{
    value = std::max(value, 0);
    if (value != FWidth) {
        FWidth = value;
        SizeChanged();
    }
}

void TVXObjBase::SetHeight(int32_t value)
{
    value = std::max(value, 0);
    if (value != FHeight) {
        FHeight = value;
        SizeChanged();
    }
}

void TVXObjBase::UpdateLocalRect()
{
    FLocalRect = ObjRect();
}

// Fx is updated before Moved runs, so Moved and everything it calls see the new position while
// still getting the old one as an argument.
void TVXObjBase::SetXPos(float value)
{
    if (value != Fx) {
        const float old = Fx;
        Fx = value;
        Moved(old, Fy, value, Fy);
    }
}

void TVXObjBase::SetYPos(float value)
{
    if (value != Fy) {
        const float old = Fy;
        Fy = value;
        Moved(Fx, old, Fx, value);
    }
}

// Both coordinates change before a single Moved call, so children get one diagonal step instead of
// two axis steps.
void TVXObjBase::SetPosition(float x, float y)
{
    const float oldX = Fx;
    const float oldY = Fy;
    Fx = x;
    Fy = y;
    if (oldX != x || oldY != y)
        Moved(oldX, oldY, x, y);
}

// Sizes clamp independently: (-5, 20) stores 0 and 20.
void TVXObjBase::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool changed = width != FWidth || height != FHeight;
    FWidth = width;
    FHeight = height;
    if (changed) {
        SizeChanged();
        UpdateLocalRect();
    }
}

// Shifts the position and both cached rectangles directly, without Moved, so children do not
// follow, no collision is checked and no move event fires. A locked object ignores the shift.
void TVXObjBase::ChangePosition(TPointF offset)
{
    if (FLocked)
        return;
    Fx += offset.X;
    Fy += offset.Y;
    FLocalRect.Offset(offset.X, offset.Y);
    FDragRegion.Offset(offset.X, offset.Y);
}

// Built from the top-left corner and the size only; origin and flip are not applied. For example,
// (10, 20) with size 30×40 gives (10, 20, 40, 60).
TRectF TVXObjBase::ObjRect() const
{
    return {Fx, Fy, Fx + float(FWidth), Fy + float(FHeight)};
}

// Clamps the origin into the picture's columns: with width 50, 80 becomes 49 and -3 becomes 0.
void TVXObjBase::SetOriginX(int32_t value)
{
    FOriginX = value;
    if (FOriginX < 0)
        FOriginX = 0;
    if (FOriginX > FWidth - 1)
        FOriginX = FWidth - 1;
}

void TVXObjBase::SetOriginY(int32_t value)
{
    FOriginY = value;
    if (FOriginY < 0)
        FOriginY = 0;
    if (FOriginY > FHeight - 1)
        FOriginY = FHeight - 1;
}

void TVXObjBase::SetFlipX(int16_t value)
{
    // Any value below 1 flips; 0 gives -1, while 2 gives 1.
    FFlipX = value < 1 ? -1 : 1;
    UpdateLocalRect();
}

void TVXObjBase::SetFlipY(int16_t value)
{
    FFlipY = value < 1 ? -1 : 1;
    UpdateLocalRect();
}

void TVXObjBase::SetTransparent(int16_t value)
{
    // Transparency is kept as a percentage from 0 to 100.
    FTrans = std::clamp<int16_t>(value, 0, 100);
}

bool TVXObjBase::IsInView() const
{
    if (!FParent)
        return false;
    const TRectF r = ObjRect();
    const TRectF v = FParent->VisibleBounds();
    // The overlap test is strict, so an object whose right edge is at 100 is out of view when the
    // view's left edge is also 100.
    return r.Left < v.Right && r.Right > v.Left && r.Top < v.Bottom && r.Bottom > v.Top;
}

// ---- State ----

void TVXObjBase::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    // Deactivating drops any pending left press and takes scene focus away from this object.
    if (!value) {
        FLeftDown = false;
        if (FParent && FParent->FocusedObj() == this)
            FParent->SetFocus(nullptr);
    }
}

void TVXObjBase::SetVisible(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    // Children are switched only when this object's own state changes, and before this object's
    // show or hide event fires.
    const std::vector<TVXObjRef> children = FChildren;
    for (const TVXObjRef& ref : children) {
        if (TVXObjBase* child = ref.Get(); child && child != this)
            child->SetVisible(value);
    }
    // A hidden object releases its picture through Clean before DoOnHide runs.
    if (!value)
        Clean();
    if (value)
        DoOnShow();
    else
        DoOnHide();
    if (!value) {
        FLeftDown = false;
        if (FParent && FParent->FocusedObj() == this)
            FParent->SetFocus(nullptr);
    }
    if (FParent)
        FParent->ResetCursor();
}

void TVXObjBase::SetSensitive(bool value)
{
    if (value == FSensitive)
        return;
    FSensitive = value;
    // Becoming sensitive also clears ignore-click; becoming insensitive leaves that flag alone.
    if (value)
        SetIgnoreClick(false);
    if (FParent)
        FParent->ResetCursor();
}

void TVXObjBase::SetFocus()
{
    if (FParent)
        FParent->SetFocus(this);
}

void TVXObjBase::Die()
{
    // When the object was visible, SetVisible has already cleaned it; the extra Clean still
    // releases the picture of an object that was already hidden.
    SetVisible(false);
    Clean();
}

bool TVXObjBase::GetObjectVisible() const
{
    const TVXObjBase* obj = this;
    // Walks up the group chain: an object is visible only if it and every enclosing group are
    // enabled. A chain longer than MaxGroupDepth is reported as not visible.
    for (int depth = 0; obj; ++depth) {
        if (!obj->FEnabled || depth > MaxGroupDepth)
            return false;
        obj = obj->FGroup;
    }
    return true;
}

bool TVXObjBase::IsDrawingObject() const
{
    return VXKinds::FactsOf(FStyle).DrawingObject;
}

bool TVXObjBase::IsGroupLike() const
{
    return VXKinds::FactsOf(FStyle).GroupLike;
}

void TVXObjBase::ShowCaret(int32_t height)
{
    if (FParent)
        FParent->SetCaretOwner(this, height);
}

void TVXObjBase::HideCaret()
{
    if (FParent)
        FParent->SetCaretOwner(nullptr, 0);
}

void TVXObjBase::SetMouseIn(bool value)
{
    if (value == FMouseIn)
        return;
    FMouseIn = value;
    if (value)
        DoOnMouseOver();
    else
        DoOnMouseLeave();
}

bool SameObjectName(const QString& a, const QString& b)
{
    // Case folding keeps every letter in its own number of UTF-16 units, so
    // names of other lengths differ.
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    // From the end, deciding letters of the ASCII range by themselves: names
    // made by numbering differ in their last letters. Any other pair of
    // letters that differ goes to the full comparison (a Kelvin sign is a k).
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    // Visits indices n-1 down to 0, so "Item10" and "item11" are told apart at their last letters
    // without a full comparison.
    for (qsizetype i = n; i-- > 0;) {
        const char16_t cx = x[i].unicode();
        const char16_t cy = y[i].unicode();
        if (cx == cy)
            continue;
        if (cx >= 0x80 || cy >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Only A–Z are folded, so 'Q' becomes 'q' while other ASCII letters compare as they are.
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(cx) != lower(cy))
            return false;
    }
    return true;
}

void TVXObjBase::SetObjName(const QString& name)
{
    FName = name;
}

TVXObjBase* TVXObjBase::ObjOfName(const QString& name)
{
    // Objects marked for deletion never answer to their name.
    if (!FWillDeleted && SameObjectName(FName, name))
        return this;
    return nullptr;
}

void TVXObjBase::GetObjNamesToList(const QString& name, TDataStringList& list)
{
    // Matches a substring either way after lower-casing, so asking for "btn" finds an object named
    // "Btn1".
    const QString asked = name.toLower();
    const QString own = FName.toLower();
    if (asked.contains(own) || own.contains(asked))
        list.AddData(FName, FStyle);
}

TVXObjBase* TVXObjBase::GetParentObject() const
{
    if (FParentName.isEmpty() || !FParent)
        return nullptr;
    // The parent is looked up by name in the scene on each call, and a name that resolves to the
    // object itself gives null.
    TVXObjBase* parent = FParent->GetObjectName(FParentName);
    return parent == this ? nullptr : parent;
}

void TVXObjBase::BeforeFree()
{
    // Unlinks from the named parent and drops held object references before releasing the picture;
    // the deleted callback fires last, after the object has been cleaned.
    if (TVXObjBase* parent = GetParentObject())
        parent->RemoveChild(this);
    FObjTag.Reset();
    FObjStore1.Reset();
    FObjStore2.Reset();
    Clean();
    if (FOnDeleted)
        FOnDeleted(this);
}

void TVXObjBase::BeforePlay()
{
    AnalyzeMacros();
    ResolveCollideObj();
    if (FAnimations)
        FAnimations->BeforePlay();
    // The start position is recorded after macros and the collision target have been prepared.
    FOrgPos = {Fx, Fy};
}

// Copies the settings, then resets what a clone must not share: it gets a fresh path object, is
// visible, and has no children, group, stored values or callbacks. The name gets a suffix, so
// "Door" becomes "Door_copy". Kind fields are copied last, and the rectangle is refreshed to
// match.
void TVXObjBase::CopyFrom(const TVXObjBase& source)
{
    FParent = source.FParent;
    FParentName = source.FParentName;
    FStyle = source.FStyle;
    FID = source.FID;
    Fx = source.Fx;
    Fy = source.Fy;
    FOriginX = source.FOriginX;
    FOriginY = source.FOriginY;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FFlipX = source.FFlipX;
    FFlipY = source.FFlipY;
    FTrans = source.FTrans;
    FDibStyle = source.FDibStyle;
    FTextID = source.FTextID;
    FLevel = source.FLevel;
    FCollide = source.FCollide;
    FNegCollide = source.FNegCollide;
    FWillCollideObjName = source.FWillCollideObjName;
    FWillCollideObj = source.FWillCollideObj;
    FActive = source.FActive;
    FSensitive = source.FSensitive;
    EnableEndEvent = source.EnableEndEvent;
    EnableClickEvent = source.EnableClickEvent;
    EnableCollideEvent = source.EnableCollideEvent;
    FIgnoreClick = source.FIgnoreClick;
    FHotCursor = source.FHotCursor;
    FLocked = source.FLocked;
    FContainer = source.FContainer;
    FHottrackColor = source.FHottrackColor;
    FHotOpacity = source.FHotOpacity;
    FHotDelta = source.FHotDelta;
    FShowHotrack = source.FShowHotrack;
    FFloatWhenClick = source.FFloatWhenClick;
    FDragRegion = source.FDragRegion;
    FAutoToFront = source.FAutoToFront;
    FFloatID = source.FFloatID;
    FAutoDragDrop = source.FAutoDragDrop;
    FTag = source.FTag;
    FTagFloat = source.FTagFloat;
    FObjTag = source.FObjTag;
    FOwnTransform = source.FOwnTransform;
    macroUserName = source.macroUserName;

    SetObjName(source.FName + QStringLiteral("_copy"));
    // Because SetDibObject refuses objects with a negative FID, such pictures come only from
    // SetExternalDib, and a clone does not share them.
    FDib = FID >= 0 ? source.FDib : nullptr;
    FEnabled = true;
    DesignVisible = true;
    FDragDropName.clear();
    FPathObj = std::make_unique<TVXPathObject>();
    FPathMoving = false;

    // What a clone starts without.
    FTagString.clear();
    FStore1 = 0;
    FStore2 = 0;
    FObjStore1.Reset();
    FObjStore2.Reset();
    FOrgPos = {};
    FInternalData = 0;
    FChildren.clear();
    FGroup = nullptr;
    FParentDistance = {};
    FKeysNeeded = false;
    FLeftDown = false;
    FMouseIn = false;
    FSounding = false;
    FHasCollided = false;
    FIndex = 0;
    FOnMoved = nullptr;
    FOnDeleted = nullptr;

    CopyMacrosFrom(source);
    CopyAnimationsFrom(source);
    // The settings of the kind (and of the kinds it derives from).
    PropertyTable().CopyKindFields(*this, source);
    UpdateLocalRect();
}

void TVXObjBase::SetPathMoving(bool value)
{
    FPathObj->SetPathMoving(*this, value);
}

void TVXObjBase::SetPathIndex(int32_t index)
{
    FPathObj->SetPathIndex(*this, index);
}

void TVXObjBase::StartPathMoving()
{
    FPathObj->StartPathMoving(*this);
}

void TVXObjBase::StopPathMoving()
{
    FPathObj->StopPathMoving(*this);
}

void TVXObjBase::PathStep()
{
    FPathObj->PathStep(*this);
}

void TVXObjBase::PathFrom(const TPathItemList* mover, bool autoRotate)
{
    FPathObj->PathFrom(*this, mover, autoRotate);
}

// ---- Animations ----

int32_t TVXObjBase::AnimationsCount() const
{
    return FAnimations ? FAnimations->AnimationsCount() : 0;
}

TVXAnimationList& TVXObjBase::Animations()
{
    // The list is created on first use; the read-only accessors below return 0, null, -1 or empty
    // text instead of creating one.
    if (!FAnimations)
        FAnimations = std::make_unique<TVXAnimationList>(this);
    return *FAnimations;
}

TVXAnimator* TVXObjBase::AddAnimation()
{
    return Animations().AddAnimation();
}

bool TVXObjBase::AddAnimationFromText(const QString& text)
{
    return Animations().AddAnimationFromText(text);
}

TVXAnimator* TVXObjBase::AnimationOfName(const QString& name) const
{
    return FAnimations ? FAnimations->AnimationOfName(name) : nullptr;
}

TVXAnimator* TVXObjBase::GetAnimations(int32_t index) const
{
    return FAnimations ? FAnimations->GetAnimations(index) : nullptr;
}

void TVXObjBase::RemoveAnimation(int32_t index)
{
    if (FAnimations)
        FAnimations->RemoveAnimation(index);
}

void TVXObjBase::ClearAnimations()
{
    if (FAnimations)
        FAnimations->ClearAnimations();
}

bool TVXObjBase::ResetAnimationFromText(const QString& name, const QString& text)
{
    return FAnimations ? FAnimations->ResetAnimationFromText(name, text) : false;
}

void TVXObjBase::TurnAnimation(const QString& name, bool on)
{
    if (FAnimations)
        FAnimations->TurnAnimation(name, on);
}

bool TVXObjBase::SetAnimationValue(const QString& name, const QString& setting, float value)
{
    return FAnimations ? FAnimations->SetAnimationValue(name, setting, value) : false;
}

float TVXObjBase::GetAnimationValue(const QString& name, const QString& setting) const
{
    return FAnimations ? FAnimations->GetAnimationValue(name, setting) : -1.0f;
}

void TVXObjBase::AutoAnimations()
{
    if (FAnimations)
        FAnimations->AutoAnimations();
}

QString TVXObjBase::AnimationsToText() const
{
    return FAnimations ? FAnimations->AnimationsToText() : QString();
}

void TVXObjBase::CopyAnimationsFrom(const TVXObjBase& source)
{
    // A source without animations clears the clone's own list, so none are left over.
    if (source.FAnimations)
        Animations().CopyAnimationsFrom(*source.FAnimations);
    else if (FAnimations)
        FAnimations->ClearAnimations();
}

// ---- Pictures ----

void TVXObjBase::DrawPicture(TVXDibContext& context)
{
    if (!FDib || FDib->IsEmpty())
        return;
    // Negative transparency is floored at 0 before it is narrowed to uint16_t.
    context.DrawDib(FDib, TPointF{Fx, Fy}, TPointF{float(FOriginX), float(FOriginY)},
                    TSizeF{float(FWidth), float(FHeight)}, TPointF{float(FFlipX), float(FFlipY)},
                    uint16_t(std::max<int16_t>(FTrans, 0)));
}

void TVXObjBase::Draw(TVXDibContext& context)
{
    // Objects of zero width or height draw nothing.
    if (FDib && FWidth > 0 && FHeight > 0)
        DrawPicture(context);
}

void TVXObjBase::SetDibObject(TDibObject* picture)
{
    // Ignored for a negative FID or the same picture; a null picture keeps the old size.
    if (FID < 0 || picture == FDib)
        return;
    FDib = picture;
    if (picture) {
        FWidth = picture->Width();
        FHeight = picture->Height();
    }
    if (FParent)
        FParent->NeedDrawNow = true;
}

// Unlike SetDibObject, this applies whatever the FID is.
void TVXObjBase::SetExternalDib(TDibObject* picture)
{
    FDib = picture;
    if (picture) {
        FWidth = picture->Width();
        FHeight = picture->Height();
    }
    if (FParent)
        FParent->NeedDrawNow = true;
}

void TVXObjBase::SetNullImage()
{
    if (FID >= 0)
        FDib = nullptr;
}

void TVXObjBase::ValidateID(TDibObject* picture, uint16_t id)
{
    // A null picture means the number was removed: any object using that number drops its picture.
    if (!picture) {
        if (int32_t(id) == FID)
            FDib = nullptr;
    } else if (FDib == picture) {
        // Only an object that shows this very picture takes the new number.
        FID = int16_t(id);
    }
}

void TVXObjBase::ValidateDibID(TDibObject* picture, uint16_t id)
{
    // The size is taken here because SetDibObject returns early, without reading the size, when
    // the picture is already the current one.
    if (int32_t(id) != FID)
        return;
    if (picture) {
        FWidth = picture->Width();
        FHeight = picture->Height();
    }
    SetDibObject(picture);
}

// The same number does nothing. Otherwise the old picture is released, and when the caller passes
// null the scene reloads the picture; the caller's pointer is updated to whatever was loaded.
void TVXObjBase::AssignDib(uint16_t id, TDibObject*& picture)
{
    if (int32_t(id) == FID)
        return;
    Clean();
    FID = int16_t(id);
    if (!picture && FParent)
        picture = FParent->Reload(id);
    SetDibObject(picture);
}

bool TVXObjBase::UsedDibID(int32_t id, const TVXObjBase* other) const
{
    // Counts as a user only when visible, holding a picture with that number, and not the excluded
    // object.
    return this != other && FEnabled && FID == id && FDib != nullptr;
}

void TVXObjBase::Clean()
{
    // Without a picture nothing happens, so an object without one keeps scene focus.
    if (!FDib)
        return;
    if (FParent) {
        FParent->TryRemoveDib(FID, this);
        if (FParent->FocusedObj() == this)
            FParent->SetFocus(nullptr);
    }
    FLeftDown = false;
}

} // namespace mirelo
