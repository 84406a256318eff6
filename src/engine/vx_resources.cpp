#include "engine/vx_resources.h"

#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/matrix.h"
#include "platform/path_data.h"
#include "platform/types.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace mirelo {

namespace {

constexpr int32_t kCursorSide = 42;
constexpr int32_t kStarSide = 20;

constexpr TAlphaColor kArrowFill = 0xFFFF8C1Au;    // orange
constexpr TAlphaColor kArrowOutline = 0xFF5A2A00u; // dark brown
constexpr TAlphaColor kHandFill = 0xFFFFF1DCu;     // light skin
constexpr TAlphaColor kHandOutline = 0xFF40281Au;
constexpr TAlphaColor kTapMark = 0xFFFF8C1Au;

TPathData Polygon(std::initializer_list<TPointF> points)
{
    TPathData path;
    bool first = true;
    for (const TPointF& p : points) {
        if (first)
            path.MoveTo(p);
        else
            path.LineTo(p);
        first = false;
    }
    path.ClosePath();
    return path;
}

// Fills the path, then outlines it; the outline of a later part covers what
// it overlaps of an earlier one.
void FillAndOutline(TCanvas& canvas, const TPathData& path, TAlphaColor fill, TAlphaColor outline, float width)
{
    canvas.Fill().Kind = TBrushKind::Solid;
    canvas.Fill().Color = fill;
    canvas.FillPath(path, 1);
    canvas.Stroke().Kind = TBrushKind::Solid;
    canvas.Stroke().Color = outline;
    canvas.Stroke().Thickness = width;
    canvas.Stroke().Join = TStrokeJoin::Round;
    canvas.Stroke().Cap = TStrokeCap::Round;
    canvas.DrawPath(path, 1);
}

TPathData RoundedRect(float left, float top, float right, float bottom, float radius)
{
    TPathData path;
    path.MoveTo({ left + radius, top });
    path.AddArc({ right - radius, top + radius }, { radius, radius }, -90, 90);
    path.AddArc({ right - radius, bottom - radius }, { radius, radius }, 0, 90);
    path.AddArc({ left + radius, bottom - radius }, { radius, radius }, 90, 90);
    path.AddArc({ left + radius, top + radius }, { radius, radius }, 180, 90);
    path.ClosePath();
    return path;
}

TPathData Ellipse(float left, float top, float right, float bottom)
{
    TPathData path;
    path.AddEllipse({ left, top, right, bottom });
    return path;
}

std::unique_ptr<TBitmap> DrawArrow()
{
    auto bm = std::make_unique<TBitmap>(kCursorSide, kCursorSide);
    TBitmapCanvas canvas(*bm, TCanvasQuality::HighQuality);
    if (canvas.BeginScene()) {
        canvas.Clear(0);
        // The tip is the hot spot, near the top-left corner.
        const TPathData arrow = Polygon({ { 4, 4 }, { 4, 32 }, { 11, 26 }, { 17, 38 }, { 23, 35 }, { 17, 23 }, { 27, 23 } });
        canvas.Stroke().Kind = TBrushKind::Solid;
        canvas.Stroke().Color = kArrowOutline;
        canvas.Stroke().Thickness = 2.5f;
        canvas.Stroke().Join = TStrokeJoin::Round;
        canvas.DrawPath(arrow, 1);
        // The fill goes over the inner half of the outline: inside the edge the
        // arrow is plain orange.
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = kArrowFill;
        canvas.FillPath(arrow, 1);
        canvas.EndScene();
    }
    return bm;
}

// One pose of the hand in the cell whose left edge is at x0. Pressing lowers
// the hand and bends the pointing finger, with tap marks above its tip.
void DrawHand(TCanvas& canvas, float x0, bool pressing)
{
    const float down = pressing ? 3.0f : 0.0f;
    const float fingerTop = pressing ? 9.0f : 3.0f;
    canvas.SetMatrix(TMatrix::CreateTranslation(x0, down));
    // Thumb, fist, the three folded fingers, then the pointing finger on top.
    FillAndOutline(canvas, Ellipse(6, 21, 16, 30), kHandFill, kHandOutline, 1.5f);
    FillAndOutline(canvas, RoundedRect(11, 18, 34, 37, 5), kHandFill, kHandOutline, 1.5f);
    FillAndOutline(canvas, Ellipse(19, 15, 25, 23), kHandFill, kHandOutline, 1.5f);
    FillAndOutline(canvas, Ellipse(24, 16, 30, 24), kHandFill, kHandOutline, 1.5f);
    FillAndOutline(canvas, Ellipse(28, 18, 34, 26), kHandFill, kHandOutline, 1.5f);
    FillAndOutline(canvas, RoundedRect(13, fingerTop, 20, 26, 3.5f), kHandFill, kHandOutline, 1.5f);
    if (pressing) {
        canvas.Stroke().Color = kTapMark;
        canvas.Stroke().Thickness = 2;
        canvas.Stroke().Cap = TStrokeCap::Round;
        canvas.DrawLine({ 8, 5 }, { 11, 7 }, 1);
        canvas.DrawLine({ 16.5f, 1 }, { 16.5f, 4 }, 1);
        canvas.DrawLine({ 25, 5 }, { 22, 7 }, 1);
    }
    canvas.SetMatrix(TMatrix());
}

std::unique_ptr<TBitmap> DrawHands()
{
    auto bm = std::make_unique<TBitmap>(2 * kCursorSide, kCursorSide);
    TBitmapCanvas canvas(*bm, TCanvasQuality::HighQuality);
    if (canvas.BeginScene()) {
        canvas.Clear(0);
        DrawHand(canvas, 0, false);
        DrawHand(canvas, kCursorSide, true);
        canvas.EndScene();
    }
    return bm;
}

// A white four-pointed sparkle with a round core and short diagonal rays;
// only the alpha varies, from opaque at the centre to clear at the edge.
std::unique_ptr<TBitmap> DrawStar()
{
    auto bm = std::make_unique<TBitmap>(kStarSide, kStarSide);
    const float centre = kStarSide / 2.0f;
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    for (int32_t y = 0; y < kStarSide; ++y) {
        uint32_t* row = bm->ScanLine(y);
        for (int32_t x = 0; x < kStarSide; ++x) {
            const float dx = x + 0.5f - centre;
            const float dy = y + 0.5f - centre;
            const float r = std::hypot(dx, dy);
            const float core = clamp01((4.0f - r) / 2.5f);
            const float rayH = clamp01(1 - std::abs(dx) / 9.8f) * clamp01(1 - std::abs(dy) / 1.6f);
            const float rayV = clamp01(1 - std::abs(dy) / 9.8f) * clamp01(1 - std::abs(dx) / 1.6f);
            const float u = (dx + dy) / std::sqrt(2.0f);
            const float v = (dx - dy) / std::sqrt(2.0f);
            const float rayD1 = 0.7f * clamp01(1 - std::abs(u) / 5.5f) * clamp01(1 - std::abs(v) / 1.2f);
            const float rayD2 = 0.7f * clamp01(1 - std::abs(v) / 5.5f) * clamp01(1 - std::abs(u) / 1.2f);
            const float value = std::max({ core, rayH, rayV, rayD1, rayD2 });
            const uint32_t a = uint32_t(std::lround(value * 255.0f));
            // Premultiplied white.
            row[x] = MakeAlphaColor(a, a, a, a);
        }
    }
    return bm;
}

TDEXImage* MakeImage(TComponent* owner, const char* name, std::unique_ptr<TBitmap> bitmap, int32_t count)
{
    auto* image = new TDEXImage(owner);
    image->SetName(QString::fromLatin1(name));
    auto dib = std::make_unique<TDibObject>(true);
    dib->AssignBitmap(std::move(bitmap));
    image->DEXBitmap().SetDEX(std::move(dib));
    image->SetScale(1);
    image->SetCount(count);
    return image;
}

} // namespace

TVeltoResource::TVeltoResource(TComponent* AOwner)
    : TComponent(AOwner)
{
    SetName(QStringLiteral("VeltoResource"));
    dexCursorNormal = MakeImage(this, "dexCursorNormal", DrawArrow(), 1);
    dexCursorHot = MakeImage(this, "dexCursorHot", DrawHands(), 2);
    dexStar = MakeImage(this, "dexStar", DrawStar(), 1);
}

TVeltoResource::~TVeltoResource() = default;

TDibObject* TVeltoResource::CursorNormalDib() const { return dexCursorNormal->DEXBitmap().DEX(); }
TDibObject* TVeltoResource::CursorHotDib() const { return dexCursorHot->DEXBitmap().DEX(); }
TDibObject* TVeltoResource::StarDib() const { return dexStar->DEXBitmap().DEX(); }

TVeltoResource& GetVeltoResource()
{
    // Made once (the initialisation of a local static is thread-safe) and never
    // freed: pictures borrowed from it stay valid until the process ends,
    // after the application object is gone.
    static TVeltoResource* const module = new TVeltoResource();
    return *module;
}

} // namespace mirelo
