/*
 * Keeps a list of square outlines, each starting at a random point of the object's area and
 * growing or shrinking by Speed in every Action frame, fading when Merge is on, until Move hands
 * it back to Rebirth. BuildSquares makes the list anew from the settings. Construction, copying,
 * play start, a count change and Changed all go through it. Draw sends each square to the context
 * as a rectangle of Thick rings, all squares sharing one ring budget per frame.
 */
#include "objects/vx_squares.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <algorithm>

namespace mirelo {

namespace {

platform::TRandom& Random() { return platform::GlobalRandom(); }

} // namespace

// ---- One square ----

void TVXObjSquareItem::Rebirth(const TVXObjSquares& owner)
{
    const int32_t w = owner.Width();
    Fx = Round(double(owner.XPos()) + Random().Random(w));
    Fy = Round(double(owner.YPos()) + Random().Random(owner.Height()));
    // Growing squares start at no more than half the width, so they have room to grow before
    // passing it. For example, with width 100 and Speed 2 the size is 1 plus Random(50).
    FSize = 1 + Random().Random(owner.FSpeed > 0 ? w / 2 : w);
    if (owner.FRandomColor) {
        const int32_t red = Random().Random(256);
        const int32_t green = Random().Random(256);
        const int32_t blue = Random().Random(256);
        // Red goes in the low byte, matching the layout of FColor.
        FColor = uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
    }
    if (owner.FMerge)
        FOpacity = owner.FSpeed > 0 ? 20 : 100;
}

void TVXObjSquareItem::Move(const TVXObjSquares& owner)
{
    if (owner.FMerge)
        FOpacity = int16_t(std::clamp(FOpacity + (owner.FSpeed > 0 ? 2 : -2), 5, 100));
    else
        FOpacity = 100;
    FSize += owner.FSpeed;
    // A square of size 0 or less, or one wider than the area, starts again. With Speed 0 the size
    // never changes, so no square is reborn.
    if (FSize < 1 || FSize > owner.Width())
        Rebirth(owner);
}

// ---- The object ----

TVXObjSquares::TVXObjSquares()
{
    FID = -1;
    FStyle = kind::Squares;
    BuildSquares();
}

TVXKindInfo TVXObjSquares::KindInfo()
{
    return VXKinds::KindOf<TVXObjSquares>(kind::Squares, QStringLiteral("TVXObjSquares"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjSquares::PropertyTable() const
{
    using K = TVXObjSquares;
    // The kind lists none of its codes.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FNumSquare>(pcMaximum, u"NumSquare").Set<&K::SetNumSquare>().Unlisted(),
        Prop<&K::FColor>(pcColor, u"Color").Color().Set<&K::SetColor>().Unlisted(),
        Prop<&K::FSpeed>(pcSpeed, u"Speed").Unlisted(),
        Prop<&K::FRandomColor>(pcRandom, u"Random").Unlisted(),
        Prop<&K::FMerge>(pcHasShading, u"Merge").Unlisted(),
        Prop<&K::FThick>(pcThickness, u"Thick").Unlisted(),
    });
    return table;
}

void TVXObjSquares::SetNumSquare(int32_t n)
{
    // The count is clamped to the int16 range first so the cast cannot wrap; for example, 70000
    // becomes 32767, and BuildSquares then brings it to 100.
    const auto count = int16_t(std::clamp<int32_t>(n, INT16_MIN, INT16_MAX));
    if (count == FNumSquare)
        return;
    FNumSquare = count;
    BuildSquares();
}

void TVXObjSquares::SetColor(uint32_t color)
{
    if (color == FColor)
        return;
    FColor = color;
    // With random colours, each square keeps its own colour; only the stored setting changes.
    if (FRandomColor)
        return;
    for (TVXObjSquareItem& square : FSquares)
        square.FColor = color;
}

void TVXObjSquares::BuildSquares()
{
    FNumSquare = std::clamp(FNumSquare, MinSquares, MaxSquares);
    FSquares.assign(size_t(FNumSquare), TVXObjSquareItem {});
    for (TVXObjSquareItem& square : FSquares) {
        if (!FRandomColor)
            square.FColor = FColor;
        square.Rebirth(*this);
    }
}

void TVXObjSquares::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FID = -1;
    // The copy gets fresh squares built from the copied settings.
    BuildSquares();
}

void TVXObjSquares::BeforePlay()
{
    TVXObjBase::BeforePlay();
    BuildSquares();
}

void TVXObjSquares::Changed()
{
    TVXObjBase::Changed();
    FThick = std::max<int16_t>(FThick, 1);
    BuildSquares();
}

void TVXObjSquares::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    for (TVXObjSquareItem& square : FSquares)
        square.Move(*this);
    FParentSetPos = false;
}

void TVXObjSquares::Draw(TVXDibContext& context)
{
    int32_t budget = MaxOutlinesPerFrame;
    for (const TVXObjSquareItem& square : FSquares) {
        // Rings past the middle of a square repeat the ones inside it.
        const int32_t rings = std::min<int32_t>({FThick, square.FSize / 2 + 1, budget});
        // Once the budget is spent, the rest of the squares are skipped for this frame.
        if (rings <= 0)
            break;
        budget -= rings;
        const float size = float(square.FSize);
        // The rectangle runs from (Fx - size, Fy - size), so the anchor point is the lower-right
        // corner. A negative opacity is raised to 0 before the unsigned cast.
        context.Rectangle(TPointF {float(square.Fx) - size, float(square.Fy) - size}, size, size, rings,
                          square.FColor, uint16_t(std::max<int16_t>(square.FOpacity, 0)));
    }
    // In design mode, the object's area is outlined with one white ring at full opacity.
    if (FParent && FParent->Designing)
        context.Rectangle(TPointF {float(Round(Fx)), float(Round(Fy))}, float(FWidth), float(FHeight), 1, 0x00FFFFFF,
                          100);
}

} // namespace mirelo
