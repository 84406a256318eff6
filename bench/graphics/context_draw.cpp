// One scene frame: a 640 x 400 context draws 200 pictures of 64 x 64 with a
// mix of DrawDib, DrawFrame, DrawRotate and DrawScaleRotate at several
// opacities. The reference makes the same draws (same matrices, rectangles,
// opacities and render hints) directly with QPainter on a QImage. Prints the
// time per frame of both and their ratio (target: at most 1.15).

#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

using namespace mirelo;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kSize = 64;
constexpr int kDraws = 200;

enum class TKind { Dib, Frame, Rotate, ScaleRotate };

struct TDraw {
    TKind Kind;
    float X, Y;
    float Flip;
    int Frame;
    double Angle;
    double Scale;
    uint16_t Opacity;
};

// A round sprite with a soft edge: opaque inside, transparent corners.
TBitmap* Sprite(int w, int h, int seed)
{
    auto* bm = new TBitmap(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = x % kSize - kSize / 2, cy = y - kSize / 2;
            const int d = cx * cx + cy * cy;
            const int a = d < 28 * 28 ? 255 : d < 32 * 32 ? 128 : 0;
            bm->ScanLine(y)[x] = qPremultiply(qRgba((x * 4 + seed) & 255, (y * 4) & 255, 200, a));
        }
    }
    return bm;
}

struct TScene {
    TDibObject Picture;
    TDibObject Sheet; // four 64 x 64 frames side by side
    std::vector<TDraw> Draws;

    TScene()
    {
        Picture.AssignBitmap(std::unique_ptr<TBitmap>(Sprite(kSize, kSize, 0)));
        Sheet.AssignBitmap(std::unique_ptr<TBitmap>(Sprite(4 * kSize, kSize, 40)));
        for (int i = 0; i < 4; ++i)
            Sheet.AddFrameInfo({ i * kSize, 0 }, { 0, 0 }, { kSize, kSize }, { kSize, kSize }, QString());
        const uint16_t opacities[] = { 100, 75, 50, 100, 30 };
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % uint32_t(range));
        };
        for (int i = 0; i < kDraws; ++i) {
            TDraw d;
            d.Kind = TKind(i % 4);
            d.X = float(next(kWidth - kSize));
            d.Y = float(next(kHeight - kSize));
            d.Flip = next(2) ? 1.f : -1.f;
            d.Frame = next(4);
            d.Angle = next(360) - 180;
            d.Scale = 0.5 + next(100) / 100.0;
            d.Opacity = opacities[i % 5];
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
        }
    }
    ctx.EndScene();
}

// The same draws, written directly against QPainter.
void DrawWithQPainter(QImage& target, const TScene& s)
{
    const QImage& picture = s.Picture.Image()->Image();
    const QImage& sheet = s.Sheet.Image()->Image();
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal half = kSize / 2.0;
    for (const TDraw& d : s.Draws) {
        const qreal opacity = d.Opacity / 100.0;
        switch (d.Kind) {
        case TKind::Dib:
        case TKind::Frame: {
            QTransform t;
            t.translate(d.X + half, d.Y + half);
            t.scale(d.Flip, 1);
            t.translate(-half, -half);
            p.setTransform(t);
            p.setOpacity(opacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            if (d.Kind == TKind::Dib)
                p.drawImage(QRectF(0, 0, kSize, kSize), picture, QRectF(0, 0, kSize, kSize));
            else
                p.drawImage(QRectF(0, 0, kSize, kSize), sheet, QRectF(d.Frame * kSize, 0, kSize, kSize));
            break;
        }
        case TKind::Rotate: {
            const double angle = d.Angle < 0 ? d.Angle + 360 : d.Angle;
            QTransform t;
            t.translate(d.X + half, d.Y + half);
            t.rotate(angle);
            t.translate(-half, -half);
            p.setTransform(t);
            p.setOpacity(opacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(0, 0, kSize, kSize), picture, QRectF(0, 0, kSize - 1, kSize - 1));
            break;
        }
        case TKind::ScaleRotate: {
            const qreal e = kSize * d.Scale;
            QTransform t;
            t.translate(d.X + half, d.Y + half);
            t.rotate(d.Angle);
            p.setTransform(t);
            p.setOpacity(opacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(-e / 2, -e / 2, e, e), picture, QRectF(0, 0, kSize, kSize));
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
}

void BM_QPainter(benchmark::State& state)
{
    const TScene& s = Scene();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    for (auto _ : state) {
        DrawWithQPainter(target, s);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// Keeps the fastest time per iteration of each kind, as CPU time of this
// thread and as wall time: the two kinds run in alternation, several rounds

constexpr int kRounds = 6;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    {
        // Both sides make the same draws: one frame of each on a clear surface
        // gives the same pixels, but for a few edge pixels of the turned
        // pictures (our matrices are single precision, QTransform's double).
        TVXDibContext ctx(kWidth, kHeight);
        DrawWithContext(ctx, Scene());
        QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        raw.fill(Qt::transparent);
        DrawWithQPainter(raw, Scene());
        const QImage& ours = ctx.Bitmap()->Image();
        int differ = 0, drawn = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                differ += ours.pixel(x, y) != raw.pixel(x, y);
                drawn += qAlpha(raw.pixel(x, y)) != 0;
            }
        }
        std::printf("one frame: %d pixels drawn, %d of them differ between the context and raw QPainter\n", drawn, differ);
    }
    for (int round = 0; round < kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("Context" + suffix).c_str(), BM_Context)->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark(("QPainter" + suffix).c_str(), BM_QPainter)->Unit(benchmark::kMillisecond)->MinTime(0.3);
    }
    mirelo::bench::TBestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.Best("Context");
    const auto raw = reporter.Best("QPainter");
    if (ours.Valid() && raw.Valid()) {
        std::printf("context draw, best of %d rounds: %.3f ms per frame (CPU; %.3f ms wall), raw QPainter %.3f ms "
                    "(CPU; %.3f ms wall)\n",
            kRounds, ours.Cpu, ours.Real, raw.Cpu, raw.Real);
        std::printf("context draw ratio to raw QPainter: %.3f CPU, %.3f wall (target <= 1.15)\n", ours.Cpu / raw.Cpu,
            ours.Real / raw.Real);
    }
    return 0;
}
