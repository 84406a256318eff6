#pragma once

// TVXObjPathMover (kind 42): a path of points that carries other scene
// objects, named in its list of sources. Each source either travels from point
// to point (round again, or back and forth with Return) or keeps its own x
// (or y) and takes the other coordinate from the path, as on a track. After
// every step of a moved object the mover runs its user script
// "OnMoveObject" with $Object and $ItemIndex. It has no picture and draws
// nothing; the scene's PathTo replaces its path by a straight or wavy line,
// and other objects copy its points to travel along (PathFrom, MOVEBYPATH).
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("Return:" ... "Amplify:", the path in its text form, one
// "Source:name,pos,path,h,v" line per source).
//
// The mover holds the objects it moves by weak references, so an object that
// is freed just drops out (and, as when it is deleted, the source list is
// emptied); several movers may carry the same object. A point index given by
// a script is kept on the path, and an empty path moves nothing.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_path.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo {

// One named source, as the property text gives it.
struct TPathObjectSource {
    QString ObjName;
    uint8_t PosStyle = 0; // 0 absolute, 1 relative to the object's starting position
    uint8_t PathStyle = 0; // 0 travel along the path, 1 follow it by x, 2 by y
    uint8_t HAlign = 0; // 0 left, 1 centre, 2 right: the object's point on the path
    uint8_t VAlign = 0; // 0 top, 1 middle, 2 bottom
};

// The run state of one moved object, made when play starts.
struct TPathObjectInfo {
    TVXObjRef Obj;
    // The entry had an object: one that is gone since was freed.
    bool Bound = false;
    int32_t OrgX = 0; // the object's rounded position when the entry was made
    int32_t OrgY = 0;
    int32_t Current = 1; // the next path point
    TPointF currentPos; // the last path point used
    int32_t Delta = 1;
    uint8_t PosStyle = 0;
    uint8_t PathStyle = 0;
    uint8_t HAlign = 0;
    uint8_t VAlign = 0;
};

class TVXObjPathMover : public TVXObjBase, public IVXPathMoverKind {
public:
    TVXObjPathMover();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void SetActive(bool value) override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Action(TVXDibContext& context) override;
    void BeforePlay() override;
    // Edit the point ItemIndex (when it is not the last) and the mover's own
    // position; no Moved.
    void SetXPos(float value) override;
    void SetYPos(float value) override;
    // Scrolling and parents leave the mover and its path where they are.
    void ChangePosition(TPointF offset) override { (void)offset; }

    // ---- IVXPathMoverKind ----

    // The path := a straight (or, with Turbulent, a sine) line from the
    // mover's position to (x, y), every point turned the line's way.
    void PathTo(float x, float y) override;
    // Empties the path; ItemIndex := -1.
    void Clear() override;
    const TPathItemList* PathPoints() const override { return FPath.Count() > 0 ? &FPath : nullptr; }

    // ---- Setters and lookups ----

    void SetStep(int32_t value); // 1..50
    void SetFrequency(float value); // at least 2
    void SetAmplify(float value); // at least 0.5
    // ItemIndex: the edited point, and every entry's next point (kept on the path).
    void SetItemIndex(int32_t value);
    void AddSource(const QString& text);
    // The point with the greatest rounded x (y) not above x (y) as the lookup
    // lists find it, or -1.
    int32_t FindPointAtX(int32_t x) const;
    int32_t FindPointAtY(int32_t y) const;

    const std::vector<TPathObjectSource>& Sources() const { return FObjNames; }
    const std::vector<TPathObjectInfo>& RunEntries() const { return FObjs; }

    int16_t FSpeedCount = 0;
    int32_t FCurrent = 0; // the edited point (ItemIndex)
    TPointF FOrg;
    int32_t FStep = 3;
    bool FTurbulent = false;
    float FAmplifier = 5;
    float FFreq = 3;
    TPathItemList FPath;
    int16_t FSpeed = 1;
    bool FReturn = false;
    bool FEnableRotate = false;
    QString FOriginCurveData; // kept and written back only

private:
    using TLookup = std::vector<std::pair<QString, int32_t>>;

    void BuildObjectInfos();
    void SortPath();
    // An entry whose object was freed: the source list is emptied, as when an
    // object the mover carries is deleted.
    void ForgetLostObjects();
    void MoveObject(size_t index);
    static int32_t Find(const TLookup& list, int32_t value);

    std::vector<TPathObjectSource> FObjNames;
    std::vector<TPathObjectInfo> FObjs;
    TLookup FSortX;
    TLookup FSortY;
};

} // namespace mirelo
