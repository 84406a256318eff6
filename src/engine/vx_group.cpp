/*
 * Implements the group kind, an object that owns member objects in FObjs and passes most of the
 * object protocol on to them. Moves go through Moved, which shifts parent-linked children and
 * members by the offset and then runs the group's Move event. The group's rectangle is the union
 * of its drawing members' rectangles. Pointer events visit members from last to first and stop at
 * the first that handles them, while frame actions visit them in list order. Several loops index
 * FObjs afresh or re-check its size because member scripts can change the list mid-loop. The
 * membership methods keep each member's FGroup pointing at the group that owns it.
 */
#include "engine/vx_group.h"

#include "base/data_string_list.h"
#include "engine/engine_log.h"
#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>
#include <limits>

namespace mirelo {

namespace {

// The member at a position, or none once scripts have shortened the list.
TVXObjBase* At(const TVXObjList& list, size_t i)
{
    return i < list.size() ? list[i].get() : nullptr;
}

} // namespace

TVXKindInfo TVXObjGroup::KindInfo()
{
    // The group's only kind fact is GroupLike.
    return VXKinds::KindOf<TVXObjGroup>(kind::Group, QStringLiteral("TVXObjGroup"), {.GroupLike = true});
}

void RegisterEngineKinds()
{
    VXKinds::Register(TVXObjGroup::KindInfo());
}

TVXObjGroup::TVXObjGroup()
{
    // -1: the group has no picture entry of its own.
    FID = -1;
    FStyle = kind::Group;
    FIgnoreClick = false;
}

TVXObjGroup::~TVXObjGroup() = default;

// ---- Position ----

void TVXObjGroup::Moved(double oldX, double oldY, double newX, double newY)
{
    // The offset is taken before the re-entry check, from the full old and new positions.
    const float dx = float(newX - oldX);
    const float dy = float(newY - oldY);
    // A parent link that loops back to the group carries nothing round again.
    if (FMovingMembers)
        return;
    // Stays set while members move, so a move that comes back to this group through a parent link
    // returns at the check above.
    FMovingMembers = true;
    // Parent-object children of the group first; a member among them is not
    // moved a second time below.
    std::vector<TVXObjBase*> carried;
    // A copy of FChildren is iterated, so moves that change the children list do not disturb the
    // loop.
    for (const TVXObjRef& ref : std::vector<TVXObjRef>(FChildren)) {
        TVXObjBase* child = ref.Get();
        if (!child || child == this)
            continue;
        child->SetXPos(child->XPos() + dx);
        child->SetYPos(child->YPos() + dy);
        child->FParentSetPos = true;
        carried.push_back(child);
    }
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        if (std::find(carried.begin(), carried.end(), member) != carried.end())
            continue;
        // SetPosition can run the member's scripts, hence the check that follows.
        member->SetPosition(member->XPos() + dx, member->YPos() + dy);
        // Scripts run by the member's move may have changed the list.
        if (At(FObjs, i) != member)
            continue;
        TRectF& region = member->FDragRegion;
        // Only a non-empty drag region is shifted: a region of (0,0,0,0) stays where it is.
        if (region.Right > region.Left && region.Bottom > region.Top)
            region.Offset(dx, dy);
    }
    // Cleared before the Move event, so a Move script that moves the group again is carried out.
    FMovingMembers = false;
    // The offset reaches the Move script through the scene's event values; a zero offset runs no
    // event.
    if (FParent) {
        FParent->FEventValue1 = dx;
        FParent->FEventValue2 = dy;
        FParent->FEventValue3 = 0;
        if (dx != 0 || dy != 0)
            RunEvent(int32_t(TVXEventSlot::Move), ecMove);
    }
}

void TVXObjGroup::ChangePosition(TPointF offset)
{
    // Only the members are passed the offset; the group's own Fx and Fy stay as they are.
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->ChangePosition(offset);
}

void TVXObjGroup::OffsetObjects(float dx, float dy)
{
    // Moved from (0,0) to (dx,dy) gives exactly that offset; a zero offset skips Moved and its
    // event.
    if (dx != 0 || dy != 0)
        Moved(0, 0, dx, dy);
}

void TVXObjGroup::ScaleObject(float factor)
{
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // A nested group scales its own members; its own position is left as it is.
        if (auto* group = dynamic_cast<TVXObjGroup*>(member)) {
            group->ScaleObject(factor);
        } else {
            // Position and size scale by the same factor: for example, width 20 with factor 1.5
            // becomes Round(30.0) = 30.
            member->Fx *= factor;
            member->Fy *= factor;
            member->SetWidth(Round(double(member->Width()) * factor));
            member->SetHeight(Round(double(member->Height()) * factor));
        }
    }
}

TRectF TVXObjGroup::GetBoundingRect() const
{
    TRectF bounds;
    // The first drawing member seeds the bounds; with none, a default TRectF is returned.
    bool any = false;
    for (const auto& member : FObjs) {
        if (!member->IsDrawingObject())
            continue;
        const TRectF r = member->ObjRect();
        if (!any) {
            bounds = r;
            any = true;
        } else {
            bounds.Left = std::min(bounds.Left, r.Left);
            bounds.Top = std::min(bounds.Top, r.Top);
            bounds.Right = std::max(bounds.Right, r.Right);
            bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
        }
    }
    return bounds;
}

TRectF TVXObjGroup::ObjRect() const
{
    // Recomputed on each call from the members; the group stores no rectangle of its own.
    return GetBoundingRect();
}

// ---- State ----

void TVXObjGroup::SetVisible(bool value)
{
    // FEnabled is the group's visibility flag here.
    const bool wasVisible = FEnabled;
    TVXObjBase::SetVisible(value);
    // The focus check runs only on a change from visible to hidden.
    if (!wasVisible || FEnabled)
        return;
    // Members keep their own Visible; GetObjectVisible combines it with ours.
    // The base's hiding already ran our Clean: every member is cleaned and a
    // dialogue member deactivated.
    // The focused object loses the focus when it lies anywhere inside the
    // group, nested groups included: keys must not reach a hidden object.
    if (TVXObjBase* focused = FParent ? FParent->FocusedObj() : nullptr) {
        // Walks the focused object's chain of groups outward, so a focus inside a nested group is
        // found too.
        for (const TVXObjBase* g = focused->FGroup; g; g = g->FGroup) {
            if (g == this) {
                FParent->SetFocus(nullptr);
                break;
            }
        }
    }
}

void TVXObjGroup::Clean()
{
    // The group holds no picture of its own: only the members are cleaned.
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        member->Clean();
        // Cleaning a dialogue member also deactivates it.
        if (member->FStyle == kind::Dialog)
            member->SetActive(false);
    }
}

void TVXObjGroup::SetNullImage()
{
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->SetNullImage();
}

void TVXObjGroup::Pause()
{
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->Pause();
}

void TVXObjGroup::Resume()
{
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->Resume();
}

void TVXObjGroup::ClearMacros()
{
    TVXObjBase::ClearMacros();
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->ClearMacros();
}

void TVXObjGroup::SetMouseIn(bool value)
{
    TVXObjBase::SetMouseIn(value);
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->SetMouseIn(value);
}

void TVXObjGroup::UpdateParent()
{
    TVXObjBase::UpdateParent();
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->UpdateParent();
}

void TVXObjGroup::UpdateParentDistance()
{
    TVXObjBase::UpdateParentDistance();
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->UpdateParentDistance();
}

void TVXObjGroup::BeforeFree()
{
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->BeforeFree();
    // Members are prepared first, then the group itself.
    TVXObjBase::BeforeFree();
}

// ---- Cloning and the record ----

void TVXObjGroup::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // A copy is a fresh group with no picture entry, collapsed, and with no members yet.
    FID = -1;
    FObjs.clear();
    FStyle = kind::Group;
    GroupExpanded = false;
    const auto* group = dynamic_cast<const TVXObjGroup*>(&source);
    // Without a scene no member can be cloned, so the copy stays empty.
    if (!group || !FParent)
        return;
    for (const auto& member : group->FObjs) {
        std::unique_ptr<TVXObjBase> clone = FParent->CreateNewFrom(member.get());
        // A member whose kind has no cloner is left out of the copy.
        if (!clone)
            continue;
        clone->FParent = FParent;
        clone->FGroup = this;
        // Each clone gets a name free in the scene and among the clones already made for this
        // copy.
        clone->SetObjName(DuplicateName(member->FName));
        FObjs.push_back(std::move(clone));
    }
}

QString TVXObjGroup::DuplicateName(const QString& name) const
{
    // The scene's free name, unless an earlier clone of this copy (not in the
    // scene yet) already took it: then the next number that is free in both.
    QString candidate = FParent->GetDuplicateName(name);
    if (!MemberOfName(candidate))
        return candidate;
    // For example, "Box_03" gives the base "Box", and Box_01, Box_02, and so on are tried in turn.
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    const QString base = cut >= 0 ? name.left(cut) : name;
    for (int64_t n = 1;; ++n) {
        candidate = base + QLatin1Char('_') + QString::number(n).rightJustified(2, QLatin1Char('0'));
        if (!FParent->GetObjectName(candidate) && !MemberOfName(candidate))
            return candidate;
    }
}

TVXObjBase* TVXObjGroup::MemberOfName(const QString& name) const
{
    for (const auto& member : FObjs) {
        // The search goes depth first through nested groups; the first match in list order wins.
        if (TVXObjBase* found = member->ObjOfName(name))
            return found;
    }
    return nullptr;
}

void TVXObjGroup::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // Any members from an earlier read are dropped before the new ones are read.
    FID = -1;
    FObjs.clear();
    const uint16_t count = stream.ReadU16();
    // Members are read through the scene, so a group with members needs one; a group with none
    // does not.
    if (count > 0 && !FParent)
        throw EReadError(QStringLiteral("group \"%1\": members cannot be read without a scene").arg(FName));
    for (uint16_t i = 0; i < count; ++i) {
        const int64_t at = stream.Position();
        std::unique_ptr<TVXObjBase> member = FParent->ReadAnObject(stream, version);
        // An unknown kind aborts the whole read with EReadError; the members read so far stay in
        // FObjs.
        if (!member) {
            // Records carry no length: nothing after an unknown kind can be found.
            qCWarning(lcEngine).noquote()
                << QStringLiteral("group \"%1\": member %2 of %3 at offset %4 is of no known kind; reading stops")
                       .arg(FName)
                       .arg(i + 1)
                       .arg(count)
                       .arg(at);
            throw EReadError(QStringLiteral("group \"%1\": member %2 of %3 at offset %4 is of no known kind")
                                 .arg(FName)
                                 .arg(i + 1)
                                 .arg(count)
                                 .arg(at));
        }
        member->FGroup = this;
        FObjs.push_back(std::move(member));
    }
    // Set after the base read, so the kind is always the group's.
    FStyle = kind::Group;
}

void TVXObjGroup::Write(TStream& stream) const
{
    // The count is a u16: 65536 members are refused before anything is written.
    if (FObjs.size() > std::numeric_limits<uint16_t>::max())
        throw EWriteError(QStringLiteral("group \"%1\": %2 members do not fit the record").arg(FName).arg(FObjs.size()));
    TVXObjBase::Write(stream);
    stream.WriteU16(uint16_t(FObjs.size()));
    for (const auto& member : FObjs)
        member->Write(stream);
}

// ---- Frames ----

void TVXObjGroup::Action(TVXDibContext& context)
{
    if (!FEnabled || !FActive)
        return;
    // A group moving along a path moves its members through Moved only when its position changed.
    if (FPathMoving) {
        const float oldX = Fx;
        const float oldY = Fy;
        PathStep();
        if (Fx != oldX || Fy != oldY)
            Moved(oldX, oldY, Fx, Fy);
    }
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        if (!member->FEnabled)
            continue;
        // The guard notices when a member's script deletes the member, so it is not used
        // afterwards.
        const TVXObjGuard ref(member);
        member->Action(context);
        if (ref.IsEmpty())
            continue;
        if (member->FActive)
            member->AutoAnimations();
        if (ref.IsEmpty())
            continue;
        // The member's Action script runs whether or not it is active.
        member->DoOnAction();
    }
}

void TVXObjGroup::Draw(TVXDibContext& context)
{
    // While designing, the group draws nothing through this path.
    if (!FEnabled || !FParent || FParent->Designing)
        return;
    // The members as the scene's draw pass draws its list, but for the hot
    // frames; host areas are drawn with the group as the sender.
    FParent->DrawObjects(FObjs, context, this, false);
}

void TVXObjGroup::DrawGroup(TVXDibContext& context, float ox, float oy)
{
    const TRectF bounds = GetBoundingRect();
    // bx and by shift the bounds' top-left corner to (ox, oy): with bounds.Left 100 and ox 10, bx
    // is 90, and a member at x 120 is drawn at 30.
    const float bx = bounds.Left - ox;
    const float by = bounds.Top - oy;
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        if (auto* group = dynamic_cast<TVXObjGroup*>(member)) {
            const TRectF r = group->ObjRect();
            // A nested group gets its own origin in the same shifted frame, so it stays in place
            // relative to its siblings.
            group->DrawGroup(context, r.Left - bx, r.Top - by);
            continue;
        }
        const TVXObjRef ref(member);
        const bool wasVisible = member->FEnabled;
        member->Fx -= bx;
        member->Fy -= by;
        // The member is drawn visible whatever its own flag, and its position and flag are
        // restored afterwards unless it was deleted during the draw.
        member->SetVisible(true);
        if (!ref.IsEmpty())
            member->Draw(context);
        if (ref.IsEmpty())
            continue;
        member->Fx += bx;
        member->Fy += by;
        member->SetVisible(wasVisible);
    }
}

void TVXObjGroup::BeforePlay()
{
    TVXObjBase::BeforePlay();
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // Members are numbered from 1 in list order.
        member->FIndex = int32_t(i + 1);
        member->BeforePlay();
    }
    // Only a group whose FStyle is the group code takes its members' bounds as its own position
    // and size.
    if (FStyle == kind::Group) {
        const TRectF r = GetBoundingRect();
        Fx = r.Left;
        Fy = r.Top;
        FWidth = Round(r.Width());
        FHeight = Round(r.Height());
    }
}

// ---- Hit tests and pointer ----

bool TVXObjGroup::PtInObject(float x, float y)
{
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // Any visible member under the point counts; order does not matter for a yes or no answer.
        if (member->FEnabled && member->PtInObject(x, y))
            return true;
    }
    return false;
}

bool TVXObjGroup::IsSolidAt(float x, float y)
{
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        if (member->FEnabled && member->IsSolidAt(x, y))
            return true;
    }
    return false;
}

TVXObjBase* TVXObjGroup::IntersectWith(TVXObjBase* dragged, const TRect& rect)
{
    if (!FEnabled)
        return nullptr;
    // From last to first so the topmost member answers first; the size check covers a list
    // shortened by a member's script.
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        if (TVXObjBase* target = FObjs[i]->IntersectWith(dragged, rect))
            return target;
    }
    return nullptr;
}

bool TVXObjGroup::MouseMove(float x, float y)
{
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        TVXObjBase* member = FObjs[i].get();
        if (!member->FEnabled || !member->FActive)
            continue;
        const TVXObjRef ref(member);
        // The first visible, active member that takes the move ends the search.
        if (!member->MouseMove(x, y))
            continue;
        // Only a member that is not a group, still exists, and is sensitive or floats on click
        // becomes the scene's hot object.
        if (!ref.IsEmpty() && FParent && !dynamic_cast<TVXObjGroup*>(member)
            && (member->FSensitive || member->FFloatWhenClick))
            FParent->HotObject = member;
        return true;
    }
    return false;
}

bool TVXObjGroup::MouseDown(float x, float y)
{
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        TVXObjBase* member = FObjs[i].get();
        // A press reaches only active members; release, wheel and double-click below need only
        // visibility.
        if (member->FEnabled && member->FActive && member->MouseDown(x, y))
            return true;
    }
    return false;
}

bool TVXObjGroup::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        TVXObjBase* member = FObjs[i].get();
        if (member->FEnabled && member->MouseUp(x, y, gesture))
            return true;
    }
    return false;
}

bool TVXObjGroup::MouseWheel(int32_t delta, float x, float y)
{
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        TVXObjBase* member = FObjs[i].get();
        if (member->FEnabled && member->MouseWheel(delta, x, y))
            return true;
    }
    return false;
}

bool TVXObjGroup::DoubleClick(float x, float y)
{
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        TVXObjBase* member = FObjs[i].get();
        if (member->FEnabled && member->DoubleClick(x, y))
            return true;
    }
    return false;
}

// ---- Pictures ----

void TVXObjGroup::ValidateID(TDibObject* picture, uint16_t id)
{
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // Renumbering goes to groups and to every kind except those marked as holding no scene
        // picture.
        if (member->IsGroupLike() || !VXKinds::FactsOf(member->FStyle).NoScenePicture)
            member->ValidateID(picture, id);
    }
}

void TVXObjGroup::ValidateDibID(TDibObject* picture, uint16_t id)
{
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // Picture replacements go only to drawing objects and groups.
        if (member->IsDrawingObject() || member->IsGroupLike())
            member->ValidateDibID(picture, id);
    }
}

bool TVXObjGroup::UseDib(const TDibObject* picture) const
{
    return std::any_of(FObjs.begin(), FObjs.end(), [picture](const auto& m) { return m->UseDib(picture); });
}

bool TVXObjGroup::UsedDibID(int32_t id, const TVXObjBase* other) const
{
    // A hidden group reports that it uses no picture ID.
    if (!FEnabled)
        return false;
    return std::any_of(FObjs.begin(), FObjs.end(), [id, other](const auto& m) { return m->UsedDibID(id, other); });
}

// ---- Names ----

TVXObjBase* TVXObjGroup::ObjOfName(const QString& name)
{
    // The group answers to its name even when it is marked for deletion.
    if (SameObjectName(FName, name))
        return this;
    return MemberOfName(name);
}

void TVXObjGroup::GetObjNamesToList(const QString& name, TDataStringList& list)
{
    TVXObjBase::GetObjNamesToList(name, list);
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->GetObjNamesToList(name, list);
}

void TVXObjGroup::RenameObjects(const QString& oldName, const QString& newName, bool renameEvents)
{
    if (oldName.isEmpty())
        return;
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // Only the first case-insensitive occurrence is replaced: with old "Ball" and new "Disc",
        // "BigBall_02" becomes "BigDisc_02".
        const qsizetype at = member->FName.indexOf(oldName, 0, Qt::CaseInsensitive);
        if (at >= 0)
            member->FName.replace(at, oldName.size(), newName);
        if (renameEvents)
            member->RenameMacros(oldName, newName);
        // Nested groups rename their own members, so the whole tree is covered.
        if (auto* group = dynamic_cast<TVXObjGroup*>(member))
            group->RenameObjects(oldName, newName, renameEvents);
    }
}

void TVXObjGroup::SoundRemoved(int32_t index)
{
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* member = FObjs[i].get();
        // Only groups and dialogue members take part; other kinds are not told.
        if (auto* group = dynamic_cast<TVXObjGroup*>(member))
            group->SoundRemoved(index);
        else if (auto* dialog = dynamic_cast<IVXDialogKind*>(member))
            dialog->SoundRemoved(index);
    }
}

// ---- Membership ----

void TVXObjGroup::InsertObjectAt(TVXObjBase* obj, std::unique_ptr<TVXObjBase> newObj)
{
    if (!newObj)
        return;
    newObj->FGroup = this;
    if (!newObj->Parent())
        newObj->SetParent(FParent);
    // With no obj, or one not in the list, the new member goes to the end; otherwise it goes right
    // after obj.
    const int32_t at = obj ? TVXScene::IndexIn(FObjs, obj) : -1;
    if (at < 0)
        FObjs.push_back(std::move(newObj));
    else
        FObjs.insert(FObjs.begin() + (at + 1), std::move(newObj));
    // Every member is renumbered from 1 after the insertion.
    for (size_t i = 0; i < FObjs.size(); ++i)
        FObjs[i]->FIndex = int32_t(i + 1);
}

TVXObjBase* TVXObjGroup::AddObject(std::unique_ptr<TVXObjBase> newObj)
{
    if (!newObj)
        return nullptr;
    newObj->FGroup = this;
    // A member belongs to the group's scene: it finds names and runs scripts there.
    if (!newObj->Parent())
        newObj->SetParent(FParent);
    // Unlike InsertObjectAt, this does not renumber FIndex.
    FObjs.push_back(std::move(newObj));
    return FObjs.back().get();
}

std::unique_ptr<TVXObjBase> TVXObjGroup::TakeMember(TVXObjBase* member)
{
    const int32_t at = TVXScene::IndexIn(FObjs, member);
    // A pointer that is not a direct member gives nothing, and the list is unchanged.
    if (at < 0)
        return nullptr;
    std::unique_ptr<TVXObjBase> taken = std::move(FObjs[size_t(at)]);
    FObjs.erase(FObjs.begin() + at);
    taken->FGroup = nullptr;
    return taken;
}

void TVXObjGroup::AddToGroup(TVXObjBase* p)
{
    if (!FParent || !p)
        return;
    // A group cannot take itself or a group it lies in: it would own itself.
    for (const TVXObjBase* g = this; g; g = g->FGroup) {
        if (g == p) {
            qCWarning(lcEngine).noquote()
                << QStringLiteral("group \"%1\": cannot take \"%2\", which holds it").arg(FName, p->FName);
            return;
        }
    }
    // p is taken from the list that holds it in the scene; when it is not found there, nothing
    // changes.
    TVXObjList& list = FParent->ListOf(p);
    const int32_t at = TVXScene::IndexIn(list, p);
    if (at < 0)
        return;
    std::unique_ptr<TVXObjBase> taken = std::move(list[size_t(at)]);
    list.erase(list.begin() + at);
    taken->FGroup = this;
    // The new member goes to the end; FIndex is not renumbered here.
    FObjs.push_back(std::move(taken));
}

void TVXObjGroup::UnGroup()
{
    TVXObjList* outer = nullptr;
    // GetObjectList may give none, and then nothing is ungrouped.
    if (FGroup)
        outer = FGroup->GetObjectList();
    else if (FParent)
        outer = &FParent->ObjectList();
    if (!outer)
        return;
    while (!FObjs.empty()) {
        std::unique_ptr<TVXObjBase> member = std::move(FObjs.front());
        FObjs.erase(FObjs.begin());
        member->FGroup = FGroup;
        // Each member goes right before the group, and members are taken from the front, so order
        // is kept: with members A and B and the outer list [X, G], the result is [X, A, B, G]. The
        // emptied group stays in the outer list.
        const int32_t at = TVXScene::IndexIn(*outer, this);
        if (at < 0)
            outer->push_back(std::move(member));
        else
            outer->insert(outer->begin() + at, std::move(member));
    }
}

} // namespace mirelo
