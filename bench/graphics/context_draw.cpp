// One scene frame: a 640 x 400 context is cleared and then draws 200 pictures
// of 64 x 64, a mix of DrawDib, DrawFrame, DrawRotate, DrawScaleRotate and
// DrawFrameRotate (a trimmed frame of a sheet turned about its untrimmed box) at
// several opacities. The reference makes the same draws (same matrices,
// rectangles, opacities and render hints) directly with QPainter on a QImage,
// which it fills transparent first. The two sides alternate in rounds; the
// comparison prints the ratio of medians and of minimums and checks that both
// left the same pixels in every round.

#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/qt/qt_access.h"

#include "bench_pixels.h"
#include "bench_support.h"

#include "platform/paint_threads.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

using namespace mirelo;
using mirelo::bench::BitmapChecksum;
using mirelo::bench::ImageChecksum;
using mirelo::bench::RecordResult;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kSize = 64;
constexpr int kDraws = 200;

// The frames of the sheet: four cells of 64 x 64 side by side, each frame's
// pixels trimmed to 56 x 60 at (4, 2) of its cell.
constexpr int kFrameLeft = 4;
constexpr int kFrameTop = 2;
constexpr int kFrameWidth = 56;
constexpr int kFrameHeight = 60;

enum class TKind { Dib, Frame, Rotate, ScaleRotate, FrameRotate };

struct TDraw {
    TKind Kind;
    float X, Y;
    float Flip;
    int Frame;
    double Angle;
    double Scale; // a multiple of 1/64, so the scaled size is whole pixels
    uint16_t Opacity;
};

// A round sprite with a soft edge: opaque inside, transparent corners.
QImage Sprite(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int cx = x % kSize - kSize / 2, cy = y - kSize / 2;
            const int d = cx * cx + cy * cy;
            const int a = d < 28 * 28 ? 255 : d < 32 * 32 ? 128 : 0;
            line[x] = qPremultiply(qRgba((x * 4 + seed) & 255, (y * 4) & 255, 200, a));
        }
    }
    return image;
}

struct TScene {
    // The pictures of the reference side, and the same pixels in ours.
    QImage PictureImage = Sprite(kSize, kSize, 0);
    QImage SheetImage = Sprite(4 * kSize, kSize, 40);
    TDibObject Picture;
    TDibObject Sheet;
    std::vector<TDraw> Draws;

    TScene()
    {
        Picture.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(PictureImage)));
        Sheet.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(SheetImage)));
        for (int i = 0; i < 4; ++i)
            Sheet.AddFrameInfo({ i * kSize + kFrameLeft, kFrameTop }, { kFrameLeft, kFrameTop },
                { kFrameWidth, kFrameHeight }, { kSize, kSize }, QString());
        const uint16_t opacities[] = { 100, 75, 50, 100, 30 };
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % uint32_t(range));
        };
        for (int i = 0; i < kDraws; ++i) {
            TDraw d;
            d.Kind = TKind(i % 5);
            d.X = float(next(kWidth - kSize));
            d.Y = float(next(kHeight - kSize));
            d.Flip = next(2) ? 1.f : -1.f;
            d.Frame = next(4);
            d.Angle = next(360) - 180;
            d.Scale = (32 + next(64)) / 64.0;
            d.Opacity = opacities[next(5)];
            Draws.push_back(d);
        }
    }
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

void DrawWithContext(TVXDibContext& ctx, const TScene& s)
{
    ctx.BeginScene();
    ctx.Clear();
    for (const TDraw& d : s.Draws) {
        switch (d.Kind) {
        case TKind::Dib:
            ctx.DrawDib(&s.Picture, { d.X, d.Y }, { 0, 0 }, { kSize, kSize }, { d.Flip, 1 }, d.Opacity);
            break;
        case TKind::Frame:
            ctx.DrawFrame(&s.Sheet, { d.X, d.Y }, d.Frame, { d.Flip, 1 }, d.Opacity);
            break;
        case TKind::Rotate:
            ctx.DrawRotate(&s.Picture, d.X, d.Y, d.Angle, d.Opacity);
            break;
        case TKind::ScaleRotate:
            ctx.DrawScaleRotate(&s.Picture, d.X, d.Y, d.Scale, d.Scale, d.Angle, d.Opacity);
            break;
        case TKind::FrameRotate:
            ctx.DrawFrameRotate(&s.Sheet, d.Frame, d.X, d.Y, float(d.Angle), { 0.5f, 0.5f }, d.Opacity, { d.Flip, 1 });
            break;
        }
    }
    ctx.EndScene();
}

// An affine transform for the reference side, in the row-vector convention of
// QTransform (x' = x a + y c + dx, y' = x b + y d + dy). The scene's positions
// and angles are single precision, so the reference composes its matrices in
// single precision too: both sides then hand QPainter the same numbers and
// leave the same pixels, which the comparison checks.
struct TAffine {
    float A = 1, B = 0, C = 0, D = 1, Dx = 0, Dy = 0;

    static TAffine Move(float dx, float dy) { return { 1, 0, 0, 1, dx, dy }; }
    static TAffine Scale(float sx, float sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static TAffine Turn(double degrees)
    {
        const float r = float(degrees * std::numbers::pi / 180);
        const float c = std::cos(r), s = std::sin(r);
        return { c, s, -s, c, 0, 0 };
    }
    // this first, then o
    TAffine Then(const TAffine& o) const
    {
        return { A * o.A + B * o.C, A * o.B + B * o.D, C * o.A + D * o.C, C * o.B + D * o.D, Dx * o.A + Dy * o.C + o.Dx,
            Dx * o.B + Dy * o.D + o.Dy };
    }
    QTransform Qt() const { return QTransform(A, B, C, D, Dx, Dy); }
};

// The same draws, written directly against QPainter.
void DrawWithQPainter(QImage& target, const TScene& s)
{
    target.fill(Qt::transparent);
    const QImage& picture = s.PictureImage;
    const QImage& sheet = s.SheetImage;
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, true);
    const float half = kSize / 2.0f;
    for (const TDraw& d : s.Draws) {
        p.setOpacity(float(d.Opacity) / 100);
        // turned pictures are drawn with edges that are not antialiased
        p.setRenderHint(QPainter::Antialiasing, d.Kind == TKind::Dib || d.Kind == TKind::Frame || d.Angle == 0);
        switch (d.Kind) {
        case TKind::Dib: {
            // mirrored in place about the centre
            p.setTransform(TAffine::Move(-half, -half).Then(TAffine::Scale(d.Flip, 1)).Then(TAffine::Move(d.X + half, d.Y + half)).Qt());
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QRectF(0, 0, kSize, kSize), picture, QRectF(0, 0, kSize, kSize));
            break;
        }
        case TKind::Frame: {
            const float x = d.X + (d.Flip > 0 ? kFrameLeft : kSize - kFrameLeft - kFrameWidth);
            const float y = d.Y + kFrameTop;
            const float hw = kFrameWidth / 2.0f, hh = kFrameHeight / 2.0f;
            p.setTransform(TAffine::Move(-hw, -hh).Then(TAffine::Scale(d.Flip, 1)).Then(TAffine::Move(x + hw, y + hh)).Qt());
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QRectF(0, 0, kFrameWidth, kFrameHeight), sheet,
                QRectF(d.Frame * kSize + kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight));
            break;
        }
        case TKind::Rotate: {
            // about the centre; the source one pixel narrower and lower
            const double angle = d.Angle < 0 ? d.Angle + 360 : d.Angle;
            p.setTransform(TAffine::Move(-half, -half).Then(TAffine::Turn(angle)).Then(TAffine::Move(d.X + half, d.Y + half)).Qt());
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(0, 0, kSize, kSize), picture, QRectF(0, 0, kSize - 1, kSize - 1));
            break;
        }
        case TKind::ScaleRotate: {
            const double e = kSize * d.Scale;
            p.setTransform(TAffine::Turn(d.Angle).Then(TAffine::Move(d.X + half, d.Y + half)).Qt());
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(-e / 2, -e / 2, e, e), picture, QRectF(0, 0, kSize, kSize));
            break;
        }
        case TKind::FrameRotate: {
            // the trimmed frame placed in its untrimmed box, turned about the
            // box's centre
            const TAffine m = TAffine::Move(kFrameLeft - half, kFrameTop - half)
                                  .Then(TAffine::Scale(d.Flip, 1))
                                  .Then(TAffine::Turn(float(d.Angle)))
                                  .Then(TAffine::Move(d.X + half, d.Y + half));
            p.setTransform(m.Qt());
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(0, 0, kFrameWidth, kFrameHeight), sheet,
                QRectF(d.Frame * kSize + kFrameLeft, kFrameTop, kFrameWidth - 1, kFrameHeight - 1));
            break;
        }
        }
    }
    p.end();
}

void BM_Context(benchmark::State& state)
{
    const TScene& s = Scene();
    TVXDibContext ctx(kWidth, kHeight);
    for (auto _ : state) {
        DrawWithContext(ctx, s);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    RecordResult("Context", BitmapChecksum(*ctx.Bitmap()));
}

void BM_QPainter(benchmark::State& state)
{
    const TScene& s = Scene();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DrawWithQPainter(target, s);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("QPainter", ImageChecksum(target));
}

constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    {
        TVXDibContext ctx(kWidth, kHeight);
        DrawWithContext(ctx, Scene());
        QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        DrawWithQPainter(raw, Scene());
        const TBitmap& ours = *ctx.Bitmap();
        int differ = 0, drawn = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(raw.constScanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                differ += ours.ScanLine(y)[x] != line[x];
                drawn += qAlpha(line[x]) != 0;
            }
        }
        std::printf("one frame: %d pixels drawn, %d of them differ between the context and raw QPainter\n", drawn,
            differ);
    }
    mirelo::bench::RegisterAlternating("Context", BM_Context, "QPainter", BM_QPainter, kRounds,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); });
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok = reporter.PrintComparison("context_draw", "context draw (one cleared frame)", "Context", "QPainter");
    return ok ? 0 : 1;
}
