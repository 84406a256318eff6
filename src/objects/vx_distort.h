#pragma once

// The distortion twins: a picture cut into one-pixel strips, every strip
// shifted by an entry of a wave table, the wave moving on each frame so that
// the picture ripples.
//   TVXObjDistortX (kind 7): columns, each moved up or down;
//   TVXObjDistortY (kind 6): rows, each moved left or right.
// The picture is the object's scene picture or, when LinkObject names another
// object of the scene, that object rendered each frame into a picture of the
// distortion's own (counted against the scene's object pictures). A gradient
// mask fades the strips across the picture; the whole may be turned, mirrored,
// sheared and may drift (DX, DY) inside Region, bouncing at its edges.
//
// Object record: the base record, then the wave table: 2049 entries of i16,
// little-endian (4098 bytes). The table is only read: nothing computes it.
//
// The wave's period (MaxPoint) is kept within 2..2048, whether set by a
// script or read from a scene file, so the table is never read past its end
// and never divided by zero. Its phase step (LineIncrease) is kept within
// 1..period div 2 when a script sets it (or the period); a stored step is
// kept as it is, since it shapes the animation the scene was made with: the
// phase may then pass the period and wraps to 0, and the strips read the
// table at the phase modulo the period. A link that would make the distortion draw itself (itself, a group
// holding it, or a chain of links back to it) is refused with a log line, and
// a render that comes back to an object already rendering draws nothing.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "graphics/line_styles.h"
#include "graphics/vx_dib_obj.h"
#include "objects/own_picture.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TVXObjDistort : public TVXObjBase {
public:
    // Limits of the period and the phase step.
    static constexpr int16_t MinPeriod = 2;
    static constexpr int16_t MaxPeriod = 2048;
    // Bytes of the wave table in the object record.
    static constexpr int32_t LineRecordSize = int32_t(sizeof(int16_t)) * 2049;

    ~TVXObjDistort() override;

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void CopyFrom(const TVXObjBase& source) override;
    // The base record, then the wave table; the period and step are brought
    // into their limits, the wave height recomputed and the link resolved.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Write(TStream& stream) const override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    void Update() override;
    void Changed() override;
    void ChangePosition(TPointF offset) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;

    // ---- Setters ----
    // The period: 2..2048; the step is lowered to period div 2 when above it.
    void SetMaxLine(int32_t n);
    // The phase step: 0 becomes 1, then at most period div 2 (at least 1).
    void SetLineIncreament(int32_t n);
    // Degrees, clamped to -89..89.
    void SetSkewDistance(float d);
    // A different name is stored and the link resolved again.
    void SetLinkObject(const QString& name);
    void SetMask(const TGradientMask& mask) { FMask.Assign(&mask); }
    const TLinePoint& TheLine() const { return FLine; }
    void SetTheLine(const TLinePoint& line);

    // The scene point turned and sheared back about the object's middle, in
    // the object's own pixels.
    TPointF AbsolutePoint(float x, float y) const;
    // The linked object, or none.
    TVXObjBase* LinkObject() const { return FLinkObj.Get(); }
    // The picture the link is rendered into (none without a resolved link).
    const TDibObject* LinkPicture() const { return FLinkDib.Get(); }
    // Highest minus lowest entry of the table's entries 0..period.
    void ComputeMaxAmplify();
    // Finds the link object by name (refusing one that would draw this
    // object), as after reading, copying and when scenes free objects.
    void ResolveLink();

    // Columns (X kind) or rows (Y kind).
    bool Columns() const { return FStyle == kind::DistortX; }

    float FDx = 0;
    float FDy = 0;
    TRectF FRegion;
    bool FFlip = false;
    int32_t FMaxAmplify = 0;
    TLinePoint FLine {};
    // The phase: the table entry of strip 0; 0..period.
    int32_t FDLine = 0;
    int16_t FDMax = 10;
    uint16_t FDl = 1;
    TGradientMask FMask;
    float FAngle = 0;
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    QString FLinkObjName;
    TPointF FShift;

protected:
    explicit TVXObjDistort(uint8_t kindCode);

private:
    // Brings the period into its limits and the phase within 0..period.
    void ClampWave();
    // The setters' limit: the step at most half the period.
    void LimitStep();
    void ReleaseLinkRendering();
    // The picture to draw this frame: the link rendered, or the scene picture;
    // none when there is nothing to show.
    const TDibObject* PrepareSource();
    // The entry of strip i at the current phase.
    int16_t WaveAt(int32_t i) const;

    TVXObjRef FLinkObj;
    TOwnPicture FLinkDib;
    std::unique_ptr<TVXDibContext> FContext;
    // Set while this object renders its link or draws, so that a chain that
    // comes back here draws nothing.
    bool FRendering = false;
};

class TVXObjDistortX final : public TVXObjDistort {
public:
    TVXObjDistortX();
    // The descriptor of kind 7 for the kind table.
    static TVXKindInfo KindInfo();
};

class TVXObjDistortY final : public TVXObjDistort {
public:
    TVXObjDistortY();
    // The descriptor of kind 6 for the kind table.
    static TVXKindInfo KindInfo();
};

} // namespace mirelo
