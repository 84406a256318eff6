/*
 * Draws an object's picture turned about its centre, optionally sheared, and gives the matching
 * bounds and inverse point mapping through the shared rotate-skew geometry helpers. The drawing
 * sets the canvas matrix for the turn, draws, and then puts back the identity matrix.
 */
#include "objects/exercise/turned_picture.h"

#include "engine/transform_geometry.h"
#include "engine/vx_obj_base.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/canvas.h"
#include "platform/matrix.h"

#include <algorithm>
#include <numbers>

namespace mirelo {

namespace {
constexpr float kDegToRad = float(std::numbers::pi / 180.0);
} // namespace

float ClampShear(float value)
{
    // Values from -kMaxShear up are capped at kMaxShear, values below it become -kMaxShear, and
    // NaN fails both comparisons and gives 0. For example, 120 gives 89 and -200 gives -89.
    return value >= -kMaxShear ? std::min(value, kMaxShear) : (value < 0 ? -kMaxShear : 0.0f);
}

void DrawTurnedPicture(TVXDibContext& context, const TVXObjBase& obj, const TDibObject* picture, const TTurnShear& t)
{
    if (!obj.FEnabled || !picture || !picture->Image() || picture->IsEmpty())
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const float w = float(obj.FWidth);
    const float h = float(obj.FHeight);
    // This moves the centre to the origin, turns, and then moves the centre to the object's centre
    // in the scene, so drawing at 0,0 covers the object's own rectangle. At angle 0 with w = 100,
    // local x 50 lands at Fx + 50.
    canvas->SetMatrix(TMatrix::CreateTranslation(-w / 2, -h / 2) * TMatrix::CreateRotation(t.Angle * kDegToRad)
        * TMatrix::CreateTranslation(obj.Fx + w / 2, obj.Fy + h / 2));
    // FTrans is taken as a percentage and clamped to 0..100 before it is used as opacity.
    const int16_t opacity = std::clamp<int16_t>(obj.FTrans, 0, 100);
    if (t.Skew) {
        const bool vertical = t.Orient != 0;
        const TSizeF shear = vertical ? TSizeF {0, t.Distance} : TSizeF {t.Distance, 0};
        const TPointF origin = vertical ? TPointF {w / 2, 0} : TPointF {0, h / 2};
        // A vertical shear pivots about the top centre and a horizontal one about the left middle.
        context.DrawSkewMultiply(picture->Image(), {0, 0}, origin, shear, uint16_t(opacity));
    } else {
        const TRectF r {0, 0, w - 1, h - 1};
        canvas->DrawBitmap(*picture->Image(), r, r, float(opacity) / 100.0f, false);
    }
    // The identity matrix is restored so that later drawing on this canvas is not turned.
    canvas->SetMatrix(TMatrix {});
}

TRectF TurnedBounds(const TVXObjBase& obj, const TTurnShear& t)
{
    return RotateSkewBoundsCentered(TransformFrameOf(obj), t.Angle, t.Skew, t.Orient != 0, t.Distance);
}

TPointF UnturnedPoint(const TVXObjBase& obj, const TTurnShear& t, float x, float y)
{
    return UnrotateSkewPointCentered(x, y, TransformFrameOf(obj), t.Angle, t.Skew, t.Orient != 0, t.Distance);
}

} // namespace mirelo
