#pragma once

// TVXObjGroup (kind 36): an object that owns other objects, its members, and
// treats them as one. Members are stored inside the group's record, move,
// show and hide together, are stepped and drawn by the group, and pointer
// input reaches them through it. A group has no picture; its rectangle is the
// union of its drawing members' rectangles. Groups nest; the scroll box kind
// derives from it.
//
// Record: the base object record, then u16 M and M complete object records,
// read with the scene's object reader (so a group reads members only inside a
// scene; an unknown member kind stops the read with EReadError, since records
// carry no length).

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

namespace mirelo {

class TVXObjGroup : public TVXObjBase {
public:
    TVXObjGroup();
    // The descriptor of kind 36 for the kind table.
    static TVXKindInfo KindInfo();
    ~TVXObjGroup() override;

    void Moved(double oldX, double oldY, double newX, double newY) override;
    void SetVisible(bool value) override;
    TVXObjList* GetObjectList() override { return &FObjs; }
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Write(TStream& stream) const override;
    void UpdateParent() override;
    void UpdateParentDistance() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    void SetNullImage() override;
    void Pause() override;
    void Resume() override;
    void ClearMacros() override;
    void ChangePosition(TPointF offset) override;
    TRectF ObjRect() const override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    TVXObjBase* IntersectWith(TVXObjBase* dragged, const TRect& rect) override;
    void ValidateID(TDibObject* picture, uint16_t id) override;
    void ValidateDibID(TDibObject* picture, uint16_t id) override;
    bool UseDib(const TDibObject* picture) const override;
    bool UsedDibID(int32_t id, const TVXObjBase* other) const override;
    void Clean() override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    bool DoubleClick(float x, float y) override;
    void SetMouseIn(bool value) override;
    TVXObjBase* ObjOfName(const QString& name) override;
    void GetObjNamesToList(const QString& name, TDataStringList& list) override;
    void BeforeFree() override;

    const TVXObjList& Members() const { return FObjs; }
    // Union of the ObjRect of the members of drawing kinds (IsDrawingObject);
    // (0, 0, 0, 0) when there is none. Nested groups do not count.
    TRectF GetBoundingRect() const;
    // Draws the members into another picture, shifted so that the bounding
    // rectangle's corner lands at (ox, oy).
    void DrawGroup(TVXDibContext& context, float ox, float oy);
    // Inserts newObj just above obj (at the end for none or the last member)
    // and renumbers the members.
    void InsertObjectAt(TVXObjBase* obj, std::unique_ptr<TVXObjBase> newObj);
    TVXObjBase* AddObject(std::unique_ptr<TVXObjBase> newObj);
    // Takes p out of its list (its group's or the scene's) into this group.
    void AddToGroup(TVXObjBase* p);
    // Moves every member, in order, into the list holding the group, just
    // before the group.
    void UnGroup();
    void ScaleObject(float factor);
    void OffsetObjects(float dx, float dy);
    void SoundRemoved(int32_t index);
    void RenameObjects(const QString& oldName, const QString& newName, bool renameEvents);
    // Takes a member out of the list without freeing it.
    std::unique_ptr<TVXObjBase> TakeMember(TVXObjBase* member);

    bool GroupExpanded = false;

protected:
    TVXObjList FObjs;

private:
    // The first member (nested groups searched) answering ObjOfName, or none.
    TVXObjBase* MemberOfName(const QString& name) const;
    // A name for a member's clone that neither the scene nor an earlier clone
    // of the same copy holds.
    QString DuplicateName(const QString& name) const;

    // Set while Moved carries the members, so that a parent link looping back
    // to the group cannot recurse.
    bool FMovingMembers = false;
};

} // namespace mirelo
