#pragma once

// TRectangle: a rectangle shape control. It fills its local rectangle with a
// fill (none, a solid colour or a bitmap) and outlines it with a stroke, with
// rounded or shaped corners and a choice of outlined sides. Panels and frames
// of the windows derive from it.
//
// Geometry of the painting: the shape rectangle is the local rectangle inset by
// half the stroke's thickness (when the stroke is drawn), so that the whole
// outline lies inside the control. The fill covers the shape rectangle, pushed
// out by that half thickness on every side that is not outlined; the outline
// runs along the shape rectangle's chosen sides.

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control.h"

#include <cstdint>

namespace mirelo {

class TPathData;

enum class TFillKind { None, Solid, Bitmap };

// The fill of a shape. A bitmap fill with an empty bitmap draws nothing.
struct TShapeFill {
    TFillKind Kind = TFillKind::Solid;
    TAlphaColor Color = 0xFFE0E0E0u;
    TBitmap Bitmap;
};

class TRectangle : public TControl {
public:
    explicit TRectangle(TComponent* owner = nullptr);
    ~TRectangle() override;

    const TShapeFill& Fill() const { return FFill; }
    void SetFill(const TShapeFill& fill);
    void SetFillKind(TFillKind kind);
    void SetFillColor(TAlphaColor color);
    // Makes the fill a bitmap fill with a copy of bitmap.
    void SetFillBitmap(const TBitmap& bitmap);

    const TStrokeBrush& Stroke() const { return FStroke; }
    void SetStroke(const TStrokeBrush& stroke);

    // Corner radii in local units; negative and non-finite values count as 0.
    float XRadius() const { return FXRadius; }
    float YRadius() const { return FYRadius; }
    void SetXRadius(float value);
    void SetYRadius(float value);
    // TCorner bits.
    uint8_t Corners() const { return FCorners; }
    void SetCorners(uint8_t corners);
    TCornerType CornerType() const { return FCornerType; }
    void SetCornerType(TCornerType type);
    // TSide bits: the sides the outline is drawn on.
    uint8_t Sides() const { return FSides; }
    void SetSides(uint8_t sides);

    // The local rectangle inset by half the stroke thickness when a stroke is drawn.
    TRectF ShapeRect() const;
    // The rectangle the fill covers (see the top of this file).
    TRectF FillRect() const;

protected:
    // The rectangle's own painting: fill, then outline, at AbsoluteOpacity().
    void Paint(TCanvas& canvas) override;
    // Paints the outline of the chosen sides at opacity.
    void PaintStroke(TCanvas& canvas, float opacity);
    // After a change of the fill or the stroke; repaints.
    virtual void FillChanged();
    virtual void StrokeChanged();
    // After a change of the shape's geometry (radii, corners, sides); repaints.
    virtual void ShapeChanged();

private:
    TShapeFill FFill;
    TStrokeBrush FStroke;
    float FXRadius = 0;
    float FYRadius = 0;
    uint8_t FCorners = crAll;
    TCornerType FCornerType = TCornerType::Round;
    uint8_t FSides = sdAll;
};

namespace platform {

// The outline of a rectangle with radii xr, yr (clamped to half the sides) on
// the chosen corners, each corner shaped by type; only the chosen sides (a
// corner is drawn when both of its sides are). All sides give a closed path.
TPathData ShapeRectPath(const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, uint8_t sides);

// Fills r with the canvas's fill; square corners when a radius is not
// positive or no corner is chosen.
void FillShapeRect(TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, float opacity);
// Strokes the chosen sides of r with the canvas's stroke.
void StrokeShapeRect(TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type,
    uint8_t sides, float opacity);

} // namespace platform

} // namespace mirelo
