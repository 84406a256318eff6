/*
 * A drawing surface around one bitmap, either owned or borrowed, whose canvas Canvas() makes on
 * first use from the factory or as a TBitmapCanvas. Anything that replaces the bitmap drops the
 * canvas first, and a fresh one is made for the new bitmap. Most picture routines go through
 * DrawTarget, which refuses missing or empty pictures and returns the canvas; they then set the
 * canvas matrix and call DrawBitmap once or per strip. Opacities passed as uint16 are percentages.
 * Apart from ScrollContent, no routine opens a scene itself, so BeginScene and EndScene are for
 * the caller to pair around the drawing.
 */
#include "graphics/vx_context.h"

#include "base/general_types.h"
#include "graphics/line_styles.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

// The Lines tables are indexed modulo this count (see LineAt).
constexpr int64_t kLineCount = 2048;

TRectF XYWH(float x, float y, float w, float h) { return { x, y, x + w, y + h }; }

// 100 gives 1.0 and 50 gives 0.5.
float Percent(int32_t value) { return float(value) / 100; }

TMatrix Translation(float x, float y) { return TMatrix::CreateTranslation(x, y); }

// A mirror or scale step; (1, 1) is left out of the chain.
void ThenScale(TMatrix& m, float sx, float sy)
{
    if (sx != 1 || sy != 1)
        m = m * TMatrix::CreateScaling(sx, sy);
}

// Degrees become radians here: 90 becomes π ÷ 2.
void ThenRotate(TMatrix& m, double degrees) { m = m * TMatrix::CreateRotation(float(degrees * std::numbers::pi / 180)); }

void ThenTranslate(TMatrix& m, float x, float y) { m = m * Translation(x, y); }

// Translate by (−w ÷ 2, −h ÷ 2), mirror, translate by (x + w ÷ 2, y + h ÷ 2): the
// rectangle (0, 0, w, h) lands at (x, y) mirrored in place.
TMatrix MirrorInPlace(float x, float y, float w, float h, float fx, float fy)
{
    // Example: w 10, fx −1, x 0: the left edge 0 goes to −5, then 5, then 10; the right edge 10
    // goes to 5, then −5, then 0. The picture is mirrored inside its own box.
    TMatrix m = Translation(-w / 2, -h / 2);
    ThenScale(m, fx, fy);
    ThenTranslate(m, x + w / 2, y + h / 2);
    return m;
}

bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

} // namespace

// Life cycle and surface

TVXDibContext::TVXDibContext(int32_t awidth, int32_t aheight, TCanvasQuality AQuality)
    : FQuality(AQuality)
{
    // An empty bitmap, for instance one with a zero side, is dropped and marks the data invalid;
    // no sizes are taken then.
    auto bm = std::make_unique<TBitmap>(awidth, aheight);
    if (bm->IsEmpty()) {
        FInvalidData = true;
        return;
    }
    FOwnedBitmap = std::move(bm);
    FBitmap = FOwnedBitmap.get();
    TakeSizes();
    // PixelFormat is None only without a non-empty bitmap.
    FInvalidData = PixelFormat() == TPixelFormat::None;
}

TVXDibContext::TVXDibContext(TBitmap* ABitmap, TCanvasQuality AQuality)
    : FQuality(AQuality)
    , FBitmap(ABitmap)
{
    // The bitmap is borrowed: FOwnedBitmap stays empty, and the caller keeps the bitmap alive for
    // as long as the context uses it.
    TakeSizes();
}

std::unique_ptr<TVXDibContext> TVXDibContext::CreateFrom(TBitmap* ABitmap, TCanvasQuality AQuality)
{
    return std::unique_ptr<TVXDibContext>(new TVXDibContext(ABitmap, AQuality));
}

TVXDibContext::~TVXDibContext()
{
    // The canvas paints into the bitmap: it goes first.
    FCanvas.reset();
    FOwnedBitmap.reset();
}

void TVXDibContext::TakeSizes()
{
    FWidth = FBitmap ? FBitmap->Width() : 0;
    FHeight = FBitmap ? FBitmap->Height() : 0;
}

void TVXDibContext::SetBitmap(TBitmap* Value)
{
    // The canvas is always dropped because it paints into the old bitmap. A different bitmap also
    // releases the owned one and is itself only borrowed. Passing the same bitmap still rereads
    // the sizes and clears the invalid flag.
    FCanvas.reset();
    if (Value != FBitmap) {
        FOwnedBitmap.reset();
        FBitmap = Value;
    }
    TakeSizes();
    FInvalidData = false;
}

std::unique_ptr<TCanvas> TVXDibContext::MakeCanvas(TBitmap& bitmap) const
{
    if (FCanvasFactory)
        return FCanvasFactory(bitmap, FQuality);
    return std::make_unique<TBitmapCanvas>(bitmap, FQuality);
}

TCanvas* TVXDibContext::Canvas()
{
    // Made lazily, and only when there is a bitmap; without one this returns null, and every
    // drawing routine then returns early.
    if (!FCanvas && FBitmap)
        FCanvas = MakeCanvas(*FBitmap);
    return FCanvas.get();
}

void TVXDibContext::SetCanvas(std::unique_ptr<TCanvas> ACanvas) { FCanvas = std::move(ACanvas); }

void TVXDibContext::SetCanvasFactory(TCanvasFactory AFactory) { FCanvasFactory = std::move(AFactory); }

TPixelFormat TVXDibContext::PixelFormat() const
{
    return FBitmap && !FBitmap->IsEmpty() ? TPixelFormat::BGRA : TPixelFormat::None;
}

bool TVXDibContext::BeginScene()
{
    TCanvas* canvas = Canvas();
    // False when there is no canvas or the canvas refuses the scene.
    return canvas && canvas->BeginScene();
}

void TVXDibContext::EndScene()
{
    // Does not create a canvas just to end a scene.
    if (FCanvas)
        FCanvas->EndScene();
}

void TVXDibContext::Clear()
{
    if (TCanvas* canvas = Canvas())
        canvas->Clear(0);
}

void TVXDibContext::DrawOn(TCanvas& ACanvas, float X, float Y, float AOpacity)
{
    if (!FBitmap)
        return;
    const float w = float(FBitmap->Width());
    const float h = float(FBitmap->Height());
    ACanvas.DrawBitmap(*FBitmap, { 0, 0, w, h }, XYWH(X, Y, w, h), AOpacity, false);
}

void TVXDibContext::DrawStretchOn(TCanvas& ACanvas, float X, float Y, float W, float H, float AOpacity)
{
    if (!FBitmap)
        return;
    const float w = float(FBitmap->Width());
    const float h = float(FBitmap->Height());
    // The whole bitmap is stretched into W × H at X, Y.
    ACanvas.DrawBitmap(*FBitmap, { 0, 0, w, h }, XYWH(X, Y, W, H), AOpacity, false);
}

void TVXDibContext::ScrollContent(int32_t dx, int32_t dy)
{
    if (!FBitmap)
        return;
    // The old canvas goes first. The shifted copy is drawn into a cleared fresh bitmap of the same
    // size, which then replaces the old one. From then on the context owns the bitmap even if it
    // was borrowed before; the borrowed bitmap itself is left unchanged.
    FCanvas.reset();
    auto fresh = std::make_unique<TBitmap>(FBitmap->Width(), FBitmap->Height());
    FCanvas = MakeCanvas(*fresh);
    const float w = float(FBitmap->Width());
    const float h = float(FBitmap->Height());
    if (FCanvas->BeginScene()) {
        FCanvas->Clear(0);
        FCanvas->DrawBitmap(*FBitmap, { 0, 0, w - 1, h - 1 }, XYWH(float(dx), float(dy), w, h), 1, false);
        FCanvas->EndScene();
    }
    FOwnedBitmap = std::move(fresh);
    FBitmap = FOwnedBitmap.get();
}

// Shapes

void TVXDibContext::FillRect(const TRectF& Rt, TColor Color, uint16_t AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    // Reset to identity, so Rt is in surface pixels whatever an earlier picture call left in the
    // matrix.
    canvas->SetMatrix(TMatrix {});
    canvas->Fill().Kind = TBrushKind::Solid;
    canvas->Fill().Color = ColorToAlphaColor(Color);
    canvas->FillRect(Rt, 0, 0, 0, Percent(AOpacity));
}

void TVXDibContext::Line(float x1, float y1, float x2, float y2, float LineWidth, TColor Color, uint16_t AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    // Unlike FillRect and Rectangle, Line keeps the matrix the previous call set, so its points
    // pass through that matrix.
    TStrokeBrush& stroke = canvas->Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = ColorToAlphaColor(Color);
    stroke.Thickness = LineWidth;
    canvas->DrawLine({ x1, y1 }, { x2, y2 }, Percent(AOpacity));
}

void TVXDibContext::Rectangle(float x1, float y1, float x2, float y2, int32_t LineWidth, TColor Color, uint16_t AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->SetMatrix(TMatrix {});
    TStrokeBrush& stroke = canvas->Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = ColorToAlphaColor(Color);
    stroke.Thickness = 1;
    stroke.Join = TStrokeJoin::Miter;
    stroke.Cap = TStrokeCap::Flat;
    const float opacity = Percent(AOpacity);
    // LineWidth rings of one pixel each, inset by i + 0.5 so that each covers one pixel row. With
    // LineWidth 2 and x1 0, the rings sit at 0.5 and 1.5 and cover pixels 0 and 1. A LineWidth of
    // 0 or less draws nothing.
    for (int32_t i = 0; i < LineWidth; ++i) {
        const float d = float(i) + 0.5f;
        canvas->DrawRect({ x1 + d, y1 + d, x2 - d, y2 - d }, 0, 0, 0, opacity);
    }
}

void TVXDibContext::Rectangle(TPointF pt, float AWidth, float AHeight, int32_t LineWidth, TColor Color, uint16_t AOpacity)
{
    Rectangle(pt.X, pt.Y, pt.X + AWidth, pt.Y + AHeight, LineWidth, Color, AOpacity);
}

void TVXDibContext::Rectangle(const TRectF& Rt, int32_t LineWidth, TColor Color, uint16_t AOpacity)
{
    Rectangle(Rt.Left, Rt.Top, Rt.Right, Rt.Bottom, LineWidth, Color, AOpacity);
}

// Pictures

TCanvas* TVXDibContext::DrawTarget(const TDibObject* Dib)
{
    // Null, empty or image-less pictures give null, and the caller then draws nothing.
    if (!Dib || Dib->IsEmpty() || !Dib->Image())
        return nullptr;
    return Canvas();
}

void TVXDibContext::DrawDib(const TDibObject* Dib, TPointF pt, TPointF orgPt, TSizeF asize, TPointF aflip, uint16_t AOpacity)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    const float w = asize.Width;
    const float h = asize.Height;
    // Unmirrored, the chain is two moves, added here as it adds them.
    if (aflip.X == 1 && aflip.Y == 1 && std::isfinite(w) && std::isfinite(h))
        canvas->SetMatrix(Translation(-w / 2 + (pt.X + w / 2), -h / 2 + (pt.Y + h / 2)));
    else
        canvas->SetMatrix(MirrorInPlace(pt.X, pt.Y, w, h, aflip.X, aflip.Y));
    // Only the part of the source that lies inside the picture is drawn, at its
    // place in the w x h rectangle; an empty or negative source draws nothing.
    if (!(w > 0 && h > 0))
        return;
    // The source is clipped to the image. Example: orgPt.X −5, w 20 and an image 10 wide give the
    // source 0..10 and the destination 5..15, so the missing left part stays blank.
    const float left = std::max(orgPt.X, 0.0f);
    const float top = std::max(orgPt.Y, 0.0f);
    const float right = std::min(orgPt.X + w, float(Dib->Image()->Width()));
    const float bottom = std::min(orgPt.Y + h, float(Dib->Image()->Height()));
    if (!(right > left && bottom > top))
        return;
    canvas->DrawBitmap(*Dib->Image(), { left, top, right, bottom },
        { left - orgPt.X, top - orgPt.Y, right - orgPt.X, bottom - orgPt.Y }, Percent(AOpacity), true);
}

void TVXDibContext::DrawDib(const TDibObject* Dib, float x, float y, uint16_t AOpacity)
{
    if (!Dib)
        return;
    // The whole picture at x, y, unmirrored.
    DrawDib(Dib, { x, y }, { 0, 0 }, { float(Dib->Width()), float(Dib->Height()) }, { 1, 1 }, AOpacity);
}

void TVXDibContext::NormalDrawDib(const TDibObject* Dib, TPointF pt, TPointF orgPt, TSizeF asize, float AOpacity)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    // Neither clips nor sets a matrix: the current canvas matrix applies, and the opacity is
    // already 0..1.
    canvas->DrawBitmap(*Dib->Image(), XYWH(orgPt.X, orgPt.Y, asize.Width, asize.Height),
        XYWH(pt.X, pt.Y, asize.Width, asize.Height), AOpacity, true);
}

void TVXDibContext::DrawFrame(const TDibObject* Dib, TPointF pt, int32_t FrameIdx, TPointF aflip, uint16_t AOpacity)
{
    if (!Dib)
        return;
    // A picture without frames is drawn whole, as frame 0 would be.
    if (!Dib->Frames()) {
        DrawDib(Dib, pt, { 0, 0 }, { float(Dib->Width()), float(Dib->Height()) }, aflip, AOpacity);
        return;
    }
    const TDexFrameItem* e = Dib->GetFrameInfo(FrameIdx);
    if (!e)
        return;
    // Offset places the frame's pixels inside the untrimmed box; a mirrored axis uses flipOffset
    // instead, and Position is where the pixels lie in the image.
    pt.X += float(aflip.X > 0 ? e->Offset.X : e->flipOffset.X);
    pt.Y += float(aflip.Y > 0 ? e->Offset.Y : e->flipOffset.Y);
    DrawDib(Dib, pt, { float(e->Position.X), float(e->Position.Y) }, { float(e->Size.cx), float(e->Size.cy) }, aflip,
        AOpacity);
}

void TVXDibContext::NormalDrawFrame(const TDibObject* Dib, TPointF pt, int32_t FrameIdx, float AOpacity)
{
    if (!Dib)
        return;
    if (!Dib->Frames()) {
        NormalDrawDib(Dib, pt, { 0, 0 }, { float(Dib->Width()), float(Dib->Height()) }, AOpacity);
        return;
    }
    const TDexFrameItem* e = Dib->GetFrameInfo(FrameIdx);
    if (!e)
        return;
    // This form never mirrors, so only Offset is used.
    NormalDrawDib(Dib, { pt.X + float(e->Offset.X), pt.Y + float(e->Offset.Y) },
        { float(e->Position.X), float(e->Position.Y) }, { float(e->Size.cx), float(e->Size.cy) }, AOpacity);
}

void TVXDibContext::DrawFrameEx(const TDibObject* Dib, TPointF pt, int32_t FrameIdx, TPoint orgPt, TSize asize,
    TPoint aflip, uint16_t AOpacity)
{
    if (!Dib)
        return;
    const TPointF flip { float(aflip.X), float(aflip.Y) };
    if (!Dib->Frames()) {
        DrawDib(Dib, pt, { float(orgPt.X), float(orgPt.Y) }, { float(asize.cx), float(asize.cy) }, flip, AOpacity);
        return;
    }
    const TDexFrameItem* e = Dib->GetFrameInfo(FrameIdx);
    if (!e)
        return;
    // The part, in the untrimmed box, cut to where the frame's pixels lie in it.
    const int64_t partL = orgPt.X, partT = orgPt.Y;
    // In int64 so that offsets plus sizes cannot overflow. Example: a part at (0, 0) of 40 × 40
    // and a frame at Offset (5, 5) with Size 20 × 30 give the cut 5..25 by 5..35. A cut with zero
    // width passes this test, and DrawDib then draws nothing.
    const int64_t partR = partL + asize.cx, partB = partT + asize.cy;
    const int64_t cutL = std::max<int64_t>(partL, e->Offset.X);
    const int64_t cutT = std::max<int64_t>(partT, e->Offset.Y);
    const int64_t cutR = std::min<int64_t>(partR, int64_t(e->Offset.X) + e->Size.cx);
    const int64_t cutB = std::min<int64_t>(partB, int64_t(e->Offset.Y) + e->Size.cy);
    if (cutR < cutL || cutB < cutT)
        return;
    // Where the cut lands: a mirrored part is mirrored in place, so its cut
    // keeps its distance from the part's far side.
    const float x = pt.X + float(aflip.X < 0 ? partR - cutR : cutL - partL);
    const float y = pt.Y + float(aflip.Y < 0 ? partB - cutB : cutT - partT);
    DrawDib(Dib, { x, y },
        { float(e->Position.X + (cutL - e->Offset.X)), float(e->Position.Y + (cutT - e->Offset.Y)) },
        { float(cutR - cutL), float(cutB - cutT) }, flip, AOpacity);
}

void TVXDibContext::DrawRotate(const TDibObject* Dib, float x, float y, double angle, uint16_t AOpacity)
{
    DrawRotate(Dib, x, y, { 1, 1 }, { 0.5f, 0.5f }, angle, AOpacity);
}

void TVXDibContext::DrawRotate(const TDibObject* Dib, float x, float y, TPointF flip, TPointF centerPos, double angle,
    uint16_t AOpacity)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    const float W = float(Dib->Width());
    const float H = float(Dib->Height());
    const float cx = centerPos.X * W;
    const float cy = centerPos.Y * H;
    // A negative angle is shifted into 0..360; the turn is the same either way.
    if (angle < 0)
        angle += 360;
    // Move the pivot to the origin, mirror, rotate, then move it to x + cx. With centerPos 0.5 and
    // W 100, the picture turns about its middle, and at angle 0 its left edge sits at x.
    TMatrix m = Translation(-cx, -cy);
    ThenScale(m, flip.X, flip.Y);
    ThenRotate(m, angle);
    ThenTranslate(m, x + cx, y + cy);
    canvas->SetMatrix(m);
    canvas->DrawBitmap(*Dib->Image(), { 0, 0, W - 1, H - 1 }, { 0, 0, W, H }, Percent(AOpacity), false);
}

void TVXDibContext::DrawFrameRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float angle,
    TPointF center, uint16_t AOpacity)
{
    DrawFrameRotate(Dib, frameIdx, x, y, angle, center, AOpacity, { 1, 1 });
}

void TVXDibContext::DrawFrameRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float angle,
    TPointF center, uint16_t AOpacity, TPointF flip)
{
    // the same chain as the scaled form, whose scale step (1, 1) is left out
    DrawFrameScaleRotate(Dib, frameIdx, x, y, 1, 1, angle, center, AOpacity, flip);
}

void TVXDibContext::DrawScaleRotate(const TDibObject* Dib, float x, float y, double sx, double sy, double angle,
    uint16_t AOpacity)
{
    DrawScaleRotate(Dib, x, y, sx, sy, angle, { 1, 1 }, { 0.5f, 0.5f }, AOpacity);
}

void TVXDibContext::DrawScaleRotate(const TDibObject* Dib, float x, float y, double sx, double sy, double angle,
    TPointF flip, TPointF center, uint16_t AOpacity)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    const float W = float(Dib->Width());
    const float H = float(Dib->Height());
    // Scaling is done by the destination size e × f, placed so that the pivot lies at the origin.
    // The final move uses the unscaled W, so the pivot stays where the unscaled picture has it.
    // Example: W 100, sx 2, centre 0.5: the picture spans x − 50..x + 150.
    const float e = float(W * sx);
    const float f = float(H * sy);
    TMatrix m;
    ThenScale(m, flip.X, flip.Y);
    ThenRotate(m, angle);
    ThenTranslate(m, x + center.X * W, y + center.Y * H);
    canvas->SetMatrix(m);
    canvas->DrawBitmap(*Dib->Image(), { 0, 0, W, H }, XYWH(-center.X * e, -center.Y * f, e, f), Percent(AOpacity), false);
}

void TVXDibContext::DrawFrameScaleRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float sx, float sy,
    float angle, TPointF center, uint16_t AOpacity)
{
    DrawFrameScaleRotate(Dib, frameIdx, x, y, sx, sy, angle, center, AOpacity, { 1, 1 });
}

void TVXDibContext::DrawFrameScaleRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float sx, float sy,
    float angle, TPointF center, uint16_t AOpacity, TPointF flip)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    const TDexFrameItem* e = Dib->GetFrameInfo(frameIdx);
    if (!e)
        return;
    // The pivot is a fraction of OriginSize, the untrimmed frame box, and the frame's pixels start
    // at Offset inside that box.
    const float px = float(e->OriginSize.cx) * center.X;
    const float py = float(e->OriginSize.cy) * center.Y;
    TMatrix m = Translation(float(e->Offset.X) - px, float(e->Offset.Y) - py);
    ThenScale(m, flip.X, flip.Y);
    ThenRotate(m, angle);
    // Applied after the rotation, so an unequal sx and sy stretch along the surface's axes, not
    // the picture's.
    ThenScale(m, sx, sy);
    ThenTranslate(m, x + px, y + py);
    canvas->SetMatrix(m);
    const float sw = float(e->Size.cx);
    const float sh = float(e->Size.cy);
    canvas->DrawBitmap(*Dib->Image(), XYWH(float(e->Position.X), float(e->Position.Y), sw - 1, sh - 1),
        { 0, 0, sw, sh }, Percent(AOpacity), false);
}

void TVXDibContext::DrawScale(const TDibObject* Dib, float x, float y, float sx, float sy, uint16_t AOpacity,
    TPointF centerPos, TPointF flip)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    const float W = float(Dib->Width());
    const float H = float(Dib->Height());
    const float e = W * sx;
    const float f = H * sy;
    // Identity matrix. The left edge x + c × W − c × e keeps the point at fraction c of the
    // picture fixed: W 100, sx 0.5 and c 0.5 give a left edge of x + 25 and a width of 50.
    canvas->SetMatrix(TMatrix {});
    canvas->DrawBitmap(*Dib->Image(), { 0, 0, W - 1, H - 1 },
        XYWH(x + centerPos.X * W - centerPos.X * e, y + centerPos.Y * H - centerPos.Y * f, e, f), Percent(AOpacity),
        false);
}

// The shear maps a picture point (u, v) to
// (pt.X + u + tx × (v − orgPt.Y), pt.Y + v + ty × (u − orgPt.X)). Row by row
// (cx not 0) each row r goes to the image of (0, r) at full width; column by
// column each column c to the image of (c, 0) at full height.
void TVXDibContext::DrawSheared(TCanvas& canvas, const TBitmap& bm, TPointF pt, TPointF orgPt, TSizeF shearAngle,
    float opacity, bool setIdentity)
{
    // tan of a shear angle; 45° gives about 1, so with orgPt.Y 0, row 10 moves right by 10.
    const float tx = float(std::tan(double(shearAngle.Width) * std::numbers::pi / 180));
    const float ty = float(std::tan(double(shearAngle.Height) * std::numbers::pi / 180));
    const int32_t W = bm.Width();
    const int32_t H = bm.Height();
    const float w = float(W);
    const float h = float(H);
    if (setIdentity)
        canvas.SetMatrix(TMatrix {});
    // Rows are used whenever the horizontal angle is not 0, even when the vertical one is too.
    if (shearAngle.Width != 0) {
        for (int32_t r = 0; r < H; ++r) {
            const float v = float(r);
            const TPointF p { pt.X + tx * (v - orgPt.Y), pt.Y + v + ty * (0 - orgPt.X) };
            // A row whose place is not finite is skipped, and the others are still drawn.
            if (Finite(p))
                canvas.DrawBitmap(bm, { 0, v, w - 1, v + 1 }, XYWH(p.X, p.Y, w, 1), opacity, false);
        }
    } else {
        for (int32_t c = 0; c < W; ++c) {
            const float u = float(c);
            const TPointF p { pt.X + u + tx * (0 - orgPt.Y), pt.Y + ty * (u - orgPt.X) };
            if (Finite(p))
                canvas.DrawBitmap(bm, { u, 0, u + 1, h - 1 }, XYWH(p.X, p.Y, 1, h), opacity, false);
        }
    }
}

void TVXDibContext::DrawSkew(const TDibObject* Dib, TPointF pt, TPointF orgPt, TSizeF shearAngle, uint16_t AOpacity)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas)
        return;
    // Without shear the picture is drawn plainly at pt, and orgPt plays no part.
    if (shearAngle.Width == 0 && shearAngle.Height == 0) {
        DrawDib(Dib, pt.X, pt.Y, AOpacity);
        return;
    }
    const TBitmap& bm = *Dib->Image();
    // The GPU canvas gets one-pixel strips; other canvases get a single shear matrix.
    if (GlobalUseGPUCanvas) {
        DrawSheared(*canvas, bm, pt, orgPt, shearAngle, Percent(AOpacity), true);
        return;
    }
    const float tx = float(std::tan(double(shearAngle.Width) * std::numbers::pi / 180));
    const float ty = float(std::tan(double(shearAngle.Height) * std::numbers::pi / 180));
    TMatrix m;
    // In row-vector form x' = u × m11 + v × m21 + m31, so with the default diagonal this gives the
    // same mapping as the strips: pt.X + u + tx × (v − orgPt.Y), and likewise for y.
    m.m21 = tx;
    m.m12 = ty;
    m.m31 = pt.X - tx * orgPt.Y;
    m.m32 = pt.Y - ty * orgPt.X;
    const float W = float(bm.Width());
    const float H = float(bm.Height());
    // A matrix with a non-finite entry draws nothing. The matrix is reset to identity afterwards
    // either way.
    if (std::isfinite(m.m21) && std::isfinite(m.m12) && std::isfinite(m.m31) && std::isfinite(m.m32)) {
        canvas->SetMatrix(m);
        canvas->DrawBitmap(bm, { 0, 0, W - 1, H - 1 }, { 0, 0, W, H }, Percent(AOpacity), false);
    }
    canvas->SetMatrix(TMatrix {});
}

void TVXDibContext::DrawSkewMultiply(const TBitmap* Dib, TPointF pt, TPointF orgPt, TSizeF shearAngle, uint16_t AOpacity)
{
    if (!Dib || Dib->IsEmpty())
        return;
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    // This routine never sets the matrix, not even with setIdentity false below. The current
    // canvas matrix therefore applies to both branches.
    if (shearAngle.Width == 0 && shearAngle.Height == 0) {
        const float w = float(Dib->Width());
        const float h = float(Dib->Height());
        canvas->DrawBitmap(*Dib, { 0, 0, w - 1, h - 1 }, XYWH(pt.X, pt.Y, w, h), Percent(AOpacity), false);
        return;
    }
    DrawSheared(*canvas, *Dib, pt, orgPt, shearAngle, Percent(AOpacity), false);
}

int16_t TVXDibContext::LineAt(const TLinePoint& Lines, int64_t i)
{
    // The double modulo maps negative indices into 0..2047: −1 becomes −1, then 2047, then 2047,
    // and 2050 becomes 2.
    return Lines[size_t(((i % kLineCount) + kLineCount) % kLineCount)];
}

void TVXDibContext::DrawOnLineX(const TDibObject* Dib, float x, float y, const TRect& SourceRect, TPoint aflip,
    const TLinePoint* Lines, int32_t delta, int32_t Rate, const TGradientMask* Mask)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas || !Lines)
        return;
    const TBitmap& bm = *Dib->Image();
    const int32_t W = Dib->Width();
    const float w = float(W);
    const float h = float(Dib->Height());
    // Composed with the current matrix rather than replacing it, unlike DrawOnLineY.
    canvas->MultiplyMatrix(MirrorInPlace(x, y, w, h, float(aflip.X), float(aflip.Y)));
    const float rate = Percent(Rate);
    for (int32_t c = 0; c < W; ++c) {
        const float d = float(LineAt(*Lines, int64_t(delta) + c));
        // Each column is drawn at Rate percent, times the mask's value at its fraction c ÷ W of
        // the width when there is a mask.
        const float opacity = Mask ? rate * Mask->GetValue(float(c) / w) : rate;
        const float u = float(c);
        // Column c moves down by its table entry Lines[delta + c].
        canvas->DrawBitmap(bm, { u, 0, u + 1, h - 1 }, XYWH(u, d, 1, h), opacity, true);
    }
}

void TVXDibContext::DrawOnLineY(const TDibObject* Dib, float x, float y, const TRect& SourceRect, TPoint aflip,
    const TLinePoint* Lines, int32_t delta, int32_t Rate)
{
    TCanvas* canvas = DrawTarget(Dib);
    if (!canvas || !Lines)
        return;
    const TBitmap& bm = *Dib->Image();
    const int32_t H = Dib->Height();
    const float w = float(Dib->Width());
    const float h = float(H);
    // Replaces the matrix; each row r then moves right by its table entry Lines[delta + r].
    canvas->SetMatrix(MirrorInPlace(x, y, w, h, float(aflip.X), float(aflip.Y)));
    const float opacity = Percent(Rate);
    for (int32_t r = 0; r < H; ++r) {
        const float d = float(LineAt(*Lines, int64_t(delta) + r));
        const float v = float(r);
        canvas->DrawBitmap(bm, { 0, v, w - 1, v + 1 }, XYWH(d, v, w, 1), opacity, true);
    }
}

} // namespace mirelo
