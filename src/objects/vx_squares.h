#pragma once

// TVXObjSquares (kind 24): square outlines that grow (or shrink) a little
// every frame from random points inside the object's rectangle, each in its
// own random colour or all in one, fading in (or out) as they change, and
// start again elsewhere when they have grown past the object's width or
// shrunk to nothing. Width and Height give the area.
//
// The kind uses no picture and adds no data to the object record: its settings
// travel in the property text ("NumSquare:", "Color:", "Speed:", "Random:",
// "Merge:", "Thick:"). Randomness comes from the platform's random source.
// The outlines drawn in a frame are held to a total, so a huge thickness from
// a scene file cannot stall the frame.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXObjSquares;

// One square: its anchor point is its lower-right corner.
struct TVXObjSquareItem {
    int32_t Fx = 0;
    int32_t Fy = 0;
    int32_t FSize = 0;
    uint32_t FColor = 0;
    int16_t FOpacity = 0;

    // A new start at a random point of the owner's area.
    void Rebirth(const TVXObjSquares& owner);
    // One frame: opacity, then size; a square out of range starts again.
    void Move(const TVXObjSquares& owner);
};

class TVXObjSquares : public TVXObjBase {
public:
    static constexpr int16_t MinSquares = 4;
    static constexpr int16_t MaxSquares = 100;
    // The one-pixel outlines drawn in one frame at most (thickness times squares).
    static constexpr int32_t MaxOutlinesPerFrame = 10000;

    TVXObjSquares();
    // The descriptor of kind 24 for the kind table.
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    // Thickness at least 1, then the squares built again.
    void Changed() override;

    // Setters: a different count rebuilds the squares (within 4..100); a
    // different colour is stored and, unless RandomColor is on, taken by every
    // square at once.
    void SetNumSquare(int32_t n);
    void SetColor(uint32_t color);
    // The squares, in drawing order.
    const std::vector<TVXObjSquareItem>& Squares() const { return FSquares; }
    // Empties the list and makes NumSquare new squares (the count brought into 4..100).
    void BuildSquares();

    bool FRandomColor = true;
    bool FMerge = true;
    uint32_t FColor = 0x00FFFFFF;
    int16_t FThick = 2;
    int16_t FNumSquare = 10;
    int16_t FSpeed = 2;

private:
    std::vector<TVXObjSquareItem> FSquares;
};

} // namespace mirelo
