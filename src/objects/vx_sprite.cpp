/*
 * Animates a picture either as a horizontal strip of FMaxCount equal cells or by its frame table.
 * FCount moves by FDCount once every FSpeed action passes, within StartFrame..EndFrame. Playback
 * loops, or goes back and forth when FReturn is set, and ends after LoopCount loops with OnEnd and
 * an optional AutoDie. Each frame change raises OnFrameChange with the old and new frame, and a
 * stand frame halts movement. Movement (drift, auto-move, path, bouncing) goes through FMotion.
 * The angle, scale and centre drive drawing, hit tests and FLocalRect.
 */
#include "objects/vx_sprite.h"

#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_kind_support.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace mirelo {

namespace {

int16_t Magnitude(int16_t v)
{
    return int16_t(std::abs(int32_t(v)));
}

// The numbers of a stand-frame text (items separated by commas or line
// breaks, blanks trimmed, anything else 0), those within 1..maxCount.
std::vector<int16_t> StandFrameNumbers(const QString& text, int32_t maxCount)
{
    std::vector<int16_t> numbers;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Using `start <= n` visits a final empty item. For example, "2,\r\n4" yields the items "2",
    // "", "" and "4", giving {2, 4}; an empty text yields nothing.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != u',' && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        bool ok = false;
        const int32_t v = QStringView(text).mid(start, end - start).trimmed().toInt(&ok);
        if (ok && v >= 1 && v <= maxCount)
            numbers.push_back(int16_t(v));
        start = end + 1;
    }
    return numbers;
}

int16_t FrameCountOf(const TDibObject* picture)
{
    // The count is capped at the int16 maximum so it fits FMaxCount.
    return int16_t(std::min(picture->FrameCount(), int32_t(std::numeric_limits<int16_t>::max())));
}

} // namespace

TVXObjSprite::TVXObjSprite()
{
    FStyle = kind::Sprite;
    FActive = true;
    FMotion.FRegion = {0, 0, 320, 200};
    // This is the user event name that ResetCurrentFrame fires on each frame change.
    macroUserName = QStringLiteral("OnFrameChange");
}

// ---- Settings ----

const TVXPropertyTable& TVXObjSprite::PropertyTable() const
{
    using K = TVXObjSprite;
    using M = TVXMotion;
    // Text lines store straight into the fields, except the stand frames, the
    // frequency and the amplitude, which go through their setters.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FMotion, &M::FDx>(pcDX, u"DX"),
        Prop<&K::FMotion, &M::FDy>(pcDY, u"DY"),
        Prop<&K::FMotion, &M::FRegion>(0, u"Region"),
        Prop<&K::FAlphaSensitive>(pcAlphaSensitive, u"AlphaSens"),
        Prop<&K::FMotion, &M::FFlip>(pcFlip, u"Flip"),
        Prop<&K::FMotion, &M::FEnableFlipX>(pcEnableFlipX, u"EnableFlipX"),
        Prop<&K::FMotion, &M::FEnableFlipY>(pcEnableFlipY, u"EnableFlipY"),
        Prop<&K::FReturn>(pcReturn, u"Return"),
        Prop<&K::FMaxCount>(pcMaxFrames, u"MaxCount").Set<&K::SetMaxFrames>(),
        Prop<&K::FSpeed>(pcSpeed, u"Speed").Set<&K::SetSpeed>(),
        Prop<&K::FStartFrame>(pcPlayFrom, u"StartFrame").Set<&K::SetPlayFrom>(),
        Prop<&K::FEndFrame>(pcPlayTo, u"EndFrame").Set<&K::SetPlayTo>(),
        Prop<&K::FLoopCount>(pcLoopCount, u"LoopCount"),
        Prop<&K::FAutoDie>(pcAutoDie, u"AutoDie"),
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional"),
        Prop<&K::FTransformChildren>(pcTransChilds, u"TransChilds"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FMotion, &M::FAutoMove>(pcAutoMove, u"AutoMove").Set<&K::SetAutoMove>(),
        Prop<&K::FMotion, &M::FAutoRotate>(pcAutoRotate, u"AutoRotate"),
        Prop<&K::FMotion, &M::FStep>(pcStep, u"Step").Default(1).Set<&K::SetStep>(),
        Prop<&K::FStandFrameStr>(pcStandFrames, u"StandFrames").Set<&K::SetStandFrames>().ReadBy<&K::SetStandFrames>(),
        Prop<&K::FMotion, &M::FTurbulent>(pcTurbulence, u"Turbulent"),
        Prop<&K::FMotion, &M::FFreq>(pcFrequency, u"Freq").Default(2).Set<&K::SetFrequency>().ReadBy<&K::SetFrequency>(),
        Prop<&K::FMotion, &M::FAmplifier>(pcAmplify, u"Amplify").Default(2).Set<&K::SetAmplify>().ReadBy<&K::SetAmplify>(),
        Prop<&K::FEnableBouncing>(pcBouncing, u"Bouncing"),
        Prop<&K::FMoveByFrame>(pcMoveByFrame, u"MoveByFrame"),
        Prop<&K::FSourceFrame>(pcSourceFrame, u"SourceFrame").Default(-1).Set<&K::SetSourceFrame>(),
        // Codes only.
        Prop<&K::FMotion, &M::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FMotion, &M::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FMotion, &M::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FMotion, &M::FRegion, &TRectF::Bottom>(pcRegionBottom),
        Prop<&K::FCount>(pcFrame).Set<&K::SetCurrentFrame>().NoCopy(),
        Prop(pcMoving).Set<&K::SetMoving>().Get<&K::Moving>(),
    }, {
        pcAlphaSensitive, pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcFlip,
        pcEnableFlipX, pcEnableFlipY, pcReturn, pcSpeed, pcMaxFrames, pcPlayFrom, pcPlayTo, pcLoopCount, pcAutoDie,
        pcFrame, pcAngle, pcScaleX, pcScaleY, pcProportional, pcCenterX, pcCenterY, pcAutoMove, pcAutoRotate, pcStep,
        pcStandFrames, pcTurbulence, pcFrequency, pcAmplify, pcMoving, pcTransChilds, pcBouncing, pcMoveByFrame,
        pcSourceFrame,
    });
    return table;
}

// ---- Setters ----

int32_t TVXObjSprite::CellCount() const
{
    // The count is at least 1, so the clamps always have a valid range and the strip width never
    // divides by 0.
    return std::max<int32_t>(FMaxCount, 1);
}

void TVXObjSprite::SetCurrentFrame(int32_t value)
{
    // For example, 12 with 8 cells stores 8, and 0 stores 1.
    FCount = int16_t(std::clamp(value, 1, CellCount()));
}

void TVXObjSprite::SetMaxFrames(int32_t value)
{
    FMaxCount = int16_t(value);
    // With a frame table the picture's count always wins over the given value; without one the
    // value is only raised to at least 1.
    if (HasFrameTable(FDib))
        FMaxCount = FrameCountOf(FDib);
    else if (FMaxCount < 1)
        FMaxCount = 1;
}

void TVXObjSprite::SetSpeed(int32_t value)
{
    // One action pass per frame is the fastest rate.
    FSpeed = int16_t(std::max(value, 1));
}

void TVXObjSprite::SetPlayFrom(int32_t value)
{
    if (value == FStartFrame)
        return;
    // The equality test uses the unclamped value. With 8 cells, setting 9 still stores 8.
    FStartFrame = int16_t(std::clamp(value, 1, CellCount()));
}

void TVXObjSprite::SetPlayTo(int32_t value)
{
    if (value == FEndFrame)
        return;
    FEndFrame = int16_t(std::clamp(value, 1, CellCount()));
}

void TVXObjSprite::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    TransformChanged(*this, FTransformChildren, true);
}

void TVXObjSprite::SetScaleX(float value)
{
    // Only a stored change redoes the transform. The limits 0.01 and 5 and the partner scale for
    // Proportional go to StoreScale.
    if (StoreScale(FScaleX, FScaleY, FProportional, value, 0.01f, 5))
        TransformChanged(*this, FTransformChildren, true);
}

void TVXObjSprite::SetScaleY(float value)
{
    if (StoreScale(FScaleY, FScaleX, FProportional, value, 0.01f, 5))
        TransformChanged(*this, FTransformChildren, true);
}

void TVXObjSprite::SetCenterX(float value)
{
    FCenterPos.X = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjSprite::SetCenterY(float value)
{
    FCenterPos.Y = value;
    CentreChanged(*this, FTransformChildren);
}

void TVXObjSprite::SetAutoMove(bool value)
{
    FMotion.SetAutoMove(value);
}

void TVXObjSprite::SetStandFrames(const QString& value)
{
    FStandFrameStr.clear();
    // Numbers are filtered against FMaxCount as it is at this call. With 10 frames, "5,2,99" keeps
    // "5,2," as the text and {2, 5} as the list.
    FStandFrames = StandFrameNumbers(value, FMaxCount);
    for (int16_t n : FStandFrames)
        FStandFrameStr += QString::number(n) + u',';
    // The list is sorted for the binary search in IsStandFrame; the text keeps the input order.
    std::sort(FStandFrames.begin(), FStandFrames.end());
}

bool TVXObjSprite::IsStandFrame(int32_t frame) const
{
    return std::binary_search(FStandFrames.begin(), FStandFrames.end(), frame);
}

void TVXObjSprite::SetSourceFrame(int32_t value)
{
    // Unchanged values, negative values and values past the picture's frame count are ignored. A
    // value of 0 selects the table's common frame size.
    if (value == FSourceFrame || value < 0 || (FDib && value > FDib->FrameCount()))
        return;
    FSourceFrame = value;
    // While designing, the play range is moved so that it starts at the source frame and does not
    // end before it.
    if (FParent && FParent->Designing && value > 0) {
        FStartFrame = int16_t(value);
        if (FEndFrame < value)
            FEndFrame = int16_t(value);
    }
    UpdateFrameSize();
    UpdateLocalRect();
    if (value > 0)
        SetCurrentFrame(value);
}

void TVXObjSprite::UpdateFrameSize()
{
    if (!FDib)
        return;
    if (!HasFrameTable(FDib)) {
        // In a strip only the width changes. For example, a 640-pixel strip with 8 cells gives 80.
        SetWidth(FDib->Width() / CellCount());
    } else if (FSourceFrame <= 0 || FSourceFrame > FDib->FrameCount()) {
        SetWidth(FDib->FrameWidth());
        SetHeight(FDib->FrameHeight());
    } else if (const TDexFrameItem* frame = FDib->GetFrameInfo(FSourceFrame - 1)) {
        SetWidth(frame->OriginSize.cx);
        SetHeight(frame->OriginSize.cy);
    }
    // The cached rectangle follows the size at once, so collisions and
    // culling see the cell, not the whole strip.
    UpdateLocalRect();
}

void TVXObjSprite::SetDibObject(TDibObject* picture)
{
    TVXObjBase::SetDibObject(picture);
    if (HasFrameTable(FDib)) {
        FMaxCount = FrameCountOf(FDib);
        // The range is only capped to the new count; it is not raised.
        FStartFrame = std::min(FStartFrame, FMaxCount);
        FEndFrame = std::min(FEndFrame, FMaxCount);
    }
    UpdateFrameSize();
}

// ---- The animation ----

void TVXObjSprite::ResetCurrentFrame(int32_t value)
{
    const auto frame = int16_t(value);
    // An unchanged frame raises no event and does not change FCanMove.
    if (frame == FCount)
        return;
    const int16_t old = FCount;
    FCount = frame;
    if (FParent && EventMacro(int32_t(TVXEventSlot::User))) {
        // The old and new frame are placed in the scene's event values before the script runs.
        FParent->FEventValue1 = old;
        FParent->FEventValue2 = FCount;
        DoOnUser(rsFrameChange);
    }
    if (FParent)
        FParent->NeedDrawNow = true;
    // Landing on a stand frame stops movement in Action until a later frame is not one.
    FCanMove = !IsStandFrame(FCount);
}

int16_t TVXObjSprite::NextFrame() const
{
    // The result is -1 while inactive or while more than one pass remains before the next step.
    if (!FActive || FSpeedCount > 1)
        return -1;
    int32_t next = int32_t(FCount) + FDCount;
    if (FReturn)
        next = std::clamp<int32_t>(next, std::min(FStartFrame, FEndFrame), std::max(FStartFrame, FEndFrame));
    else if (next > FEndFrame)
        next = FStartFrame;
    return int16_t(next);
}

void TVXObjSprite::EndAnimation()
{
    // The object is made inactive before OnEnd, so the script sees it stopped, and only then is it
    // removed for AutoDie.
    SetActive(false);
    DoOnEnd();
    if (FAutoDie)
        Die();
}

void TVXObjSprite::ChangeFrame()
{
    if (FStartFrame < 1)
        FStartFrame = 1;
    if (FReturn) {
        // Going past the end rests on the end frame and turns back; this does not count a loop.
        if (FCount > FEndFrame) {
            ResetCurrentFrame(FEndFrame);
            FDCount = int16_t(-FDCount);
        }
        if (FCount >= FStartFrame)
            return;
        // Only a return below the start counts a loop. Because FLoop starts at 1, LoopCount 2
        // allows two round trips before the end.
        ResetCurrentFrame(FStartFrame);
        FDCount = int16_t(-FDCount);
        if (FLoopCount > 0) {
            ++FLoop;
            if (FLoop > FLoopCount)
                EndAnimation();
        }
        return;
    }
    const bool forward = FDCount > 0;
    const bool out = forward ? FCount > FEndFrame : FCount < FStartFrame;
    if (!out)
        return;
    // For example, with the range 1..3 and LoopCount 1, the frames run 1, 2, 3, then 4 wraps to 1,
    // FLoop becomes 2, the frame goes back to 3 and the animation ends. LoopCount 0 loops forever.
    ResetCurrentFrame(forward ? FStartFrame : FEndFrame);
    if (FLoopCount > 0) {
        ++FLoop;
        if (FLoop > FLoopCount) {
            // The animation rests on its last frame.
            ResetCurrentFrame(forward ? FEndFrame : FStartFrame);
            EndAnimation();
        }
    }
}

void TVXObjSprite::Reset()
{
    const int32_t top = CellCount();
    FStartFrame = int16_t(std::clamp<int32_t>(FStartFrame, 1, top));
    FEndFrame = int16_t(std::clamp<int32_t>(FEndFrame, 1, top));
    // The direction's sign follows the range order and its size is kept.
    FDCount = FEndFrame < FStartFrame ? int16_t(-Magnitude(FDCount)) : Magnitude(FDCount);
    ResetCurrentFrame(FStartFrame);
    // With 0 here, the next Action pass takes a frame step at once.
    FSpeedCount = 0;
    if (FParent)
        FParent->NeedDrawNow = true;
}

void TVXObjSprite::SetActive(bool value)
{
    TVXObjBase::SetActive(value);
    if (!FActive)
        return;
    // A reversed range is swapped for good and played downward from its upper end. For example,
    // 6..2 becomes 2..6, starting on 6 with a negative step.
    if (FEndFrame < FStartFrame) {
        std::swap(FStartFrame, FEndFrame);
        ResetCurrentFrame(FEndFrame);
        FDCount = int16_t(-Magnitude(FDCount));
    } else {
        ResetCurrentFrame(FStartFrame);
        FDCount = Magnitude(FDCount);
    }
    // Activation always restarts the loop count and the speed counter, even on an object that was
    // already active.
    FLoop = 1;
    FSpeedCount = FSpeed;
    if (FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjSprite::BeforePlay()
{
    TVXObjBase::BeforePlay();
    FSpeedCount = FSpeed;
    FCount = FStartFrame;
    FLoop = 1;
    if (FTransformChildren) {
        UpdateChildCenters();
        TransformChildren();
    }
    if (FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
    // This applies the activation setup above to an object that starts active.
    SetActive(FActive);
}

// ---- Motion ----

void TVXObjSprite::MoveTo(float x, float y)
{
    FMotion.MoveTo(*this, FAngle, x, y);
}

void TVXObjSprite::PathTo(float x, float y)
{
    FMotion.PathTo(*this, x, y);
}

void TVXObjSprite::DriftStep()
{
    const float dx = FMotion.FDx;
    const float dy = FMotion.FDy;
    if (dx == 0 && dy == 0)
        return;
    TCollideEdges edges = 0;
    TVXObjBase* hit = nullptr;
    // Collisions are tested only at play time and only until CollideAction marks a hit.
    if (FCollide && !FHasCollided && FParent && !FParent->Designing) {
        if (FNegCollide) {
            // With FNegCollide only the one expected object is tested.
            if (TVXObjBase* target = FWillCollideObj.Get()) {
                if (FEnabled) {
                    edges = CheckCollideWith(target, dx, dy);
                    if (edges != 0)
                        hit = target;
                } else {
                    FHasCollided = false;
                }
            }
        } else {
            edges = Collide(dx, dy, hit);
        }
    }
    // An edge value of 0 means no hit was found.
    FMotion.Drift(*this, edges, hit);
}

void TVXObjSprite::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    FHasCollided = true;
    DoOnCollide(other, edges);
    if (FEnabled && FActive && Moving()) {
        // Without bouncing FHasCollided stays set, so DriftStep skips collision tests from then
        // on.
        if (!FEnableBouncing)
            return;
        if (FMotion.FAutoMove)
            FMotion.RetargetAfterCollision(*this, FAngle, other, edges);
        else
            FMotion.BounceOff(*this, edges);
        return;
    }
    // An object that is not moving is cleared for further collisions.
    FHasCollided = false;
    UpdateLocalRect();
}

void TVXObjSprite::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FetchPicture(*this) || !FActive)
        return;
    --FSpeedCount;
    // Movement waits while FMotion.Turn reports true or on a stand frame. With MoveByFrame it
    // happens only on the pass that takes a frame step.
    if (!FMotion.Turn(FAngle) && FCanMove && (!FMoveByFrame || FSpeedCount == 0)) {
        const float oldX = Fx;
        const float oldY = Fy;
        if (FPathMoving)
            PathStep();
        else if (FMotion.FAutoMoving)
            FMotion.AutoMoveStep(*this, FAngle);
        else
            DriftStep();
        // A vertical change counts only when the parent did not set the position in this step.
        if (Fx != oldX || (Fy != oldY && !FParentSetPos))
            Moved(oldX, oldY, Fx, Fy);
    }
    if (FTransformChildren)
        ChangeFlipChildren();
    if (FSpeedCount > 0)
        return;
    // For example, with Speed 3 the counter runs 3, 2, 1, 0, so a frame step comes every third
    // pass. ChangeFrame then brings an out-of-range frame back into the range.
    ResetCurrentFrame(int32_t(FCount) + FDCount);
    FSpeedCount = FSpeed;
    ChangeFrame();
    FParentSetPos = false;
}

void TVXObjSprite::SetXPos(float value)
{
    TVXObjBase::SetXPos(value);
    // Each position setter restarts the random move so that it heads from the new place.
    if (FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjSprite::SetYPos(float value)
{
    TVXObjBase::SetYPos(value);
    if (FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjSprite::SetPosition(float x, float y)
{
    TVXObjBase::SetPosition(x, y);
    if (FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjSprite::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // The motion region moves by the same offset.
    FMotion.ScrollRegion(*this, offset);
}

// ---- Records and clones ----

void TVXObjSprite::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // These run-time values are copied directly, since the property table does not carry them.
    if (const auto* sprite = dynamic_cast<const TVXObjSprite*>(&source)) {
        FDCount = sprite->FDCount;
        FMotion.FAutoMoving = sprite->FMotion.FAutoMoving;
        FStandFrames = sprite->FStandFrames;
    }
    FCount = 1;
    FLoop = 0;
    // What a fresh copy starts without.
    FSpeedCount = 0;
    FCanMove = false;
    FMotion.FAutoRotateDelta = 0;
    FMotion.FAutoRotateCount = 0;
    UpdateFrameSize();
    // A clone starts on its start frame, clamped to its cells.
    SetCurrentFrame(FStartFrame);
    macroUserName = QStringLiteral("OnFrameChange");
    if (FMotion.FAutoMove)
        FMotion.StartRandomMove(*this, FAngle);
}

void TVXObjSprite::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    UpdateFrameSize();
    SetCurrentFrame(FStartFrame);
}

void TVXObjSprite::UpdateChildCenters()
{
    if (FChildren.empty())
        return;
    // The frame size is refreshed first so that the child centres use the current cell.
    UpdateFrameSize();
    TVXObjBase::UpdateChildCenters();
}

// ---- Drawing and hit tests ----

void TVXObjSprite::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this))
        return;
    const uint16_t opacity = DrawOpacity(*this);
    const TPointF flips = DrawFlips(*this);
    if (!HasFrameTable(FDib)) {
        // Cells beyond the strip are cut away by the context: nothing is drawn.
        context.DrawDib(FDib, {Fx, Fy}, {float(double(FWidth) * (int32_t(FCount) - 1)), 0},
            {float(FWidth), float(FHeight)}, flips, opacity);
    } else {
        // The count is taken from the picture again at each draw.
        FMaxCount = FrameCountOf(FDib);
        context.DrawFrameScaleRotate(FDib, FCount - 1, Fx, Fy, FScaleX, FScaleY, FAngle, FCenterPos, opacity, flips);
    }
    if (FParent && FParent->Designing && FTransformChildren)
        ChangeFlipChildren();
}

TPointF TVXObjSprite::AbsolutePoint(float x, float y) const
{
    // A scene point is mapped back through the rotation and scale about the centre into the
    // unrotated frame.
    return UnscaleRotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

bool TVXObjSprite::HitAt(float x, float y)
{
    // The test uses the current cell (0-based), optionally by alpha.
    return PictureHitAt(*this, AbsolutePoint(x, y), FCount - 1, CellCount(), FAlphaSensitive);
}

bool TVXObjSprite::PtInObject(float x, float y)
{
    return HitAt(x, y);
}

bool TVXObjSprite::IsSolidAt(float x, float y)
{
    // The coordinates here are relative to the sprite's position.
    return HitAt(x + Fx, y + Fy);
}

void TVXObjSprite::UpdateLocalRect()
{
    // The local rectangle is the bounding box of the scaled and rotated frame.
    FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

TVXKindInfo TVXObjSprite::KindInfo()
{
    return VXKinds::KindOf<TVXObjSprite>(kind::Sprite, QStringLiteral("TVXObjSprite"),
                                         {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
