// One 640 x 400 scene frame of the effect kinds (the action and draw passes
// into a cleared context): a full-width distortion of a 640 x 200 picture
// along its columns, two scrolling runs across the frame (each in two pieces
// once it wraps) and a field of 200 stars, against raw QPainter drawing the
// same pixels from the same states: each column at its wave offset, the runs'
// pieces, every star scaled at its opacity. The reference keeps its own
// states (the wave's phase, the runs' positions, the stars with the same
// random source and seed), so each side steps its own frames; both record the
// pixels of their last frame, which must be equal.

#include "bench_scene.h"
#include "bench_support.h"

#include "engine/vx_resources.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "objects/vx_distort.h"
#include "objects/vx_run.h"
#include "objects/vx_stars.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paint_threads.h"
#include "platform/qt/qt_access.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kFramesPerRound = 40;
constexpr uint32_t kSeed = 2024;
constexpr int kWaveHeight = 200;
constexpr float kWaveY = 20;
constexpr int kPeriod = 64;
constexpr int kStep = 2;
constexpr int kRunPictureWidth = 800;
constexpr int kRunHeight = 60;
constexpr float kRunY[2] = {240, 320};
constexpr float kRunDelta[2] = {3, 1.5f};
constexpr int kStars = 200;
constexpr float kStarSpeed = 2;

QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba((x * 3 + seed) & 255, (y * 5 + x / 7) & 255, (seed * 40 + y) & 255, 255);
    }
    return image;
}

TLinePoint Wave()
{
    TLinePoint line {};
    for (int i = 0; i <= kPeriod; ++i)
        line[size_t(i)] = int16_t(Round(8 * std::sin(2 * std::numbers::pi * i / kPeriod)));
    return line;
}

struct TShared {
    bench::TEmptySceneFile Empty {QStringLiteral("mirelo-bench-effects"), kWidth, kHeight};
    QImage WaveImage = Pattern(kWidth, kWaveHeight, 1);
    QImage RunImage[2] = {Pattern(kRunPictureWidth, kRunHeight, 2), Pattern(kRunPictureWidth, kRunHeight, 3)};
    QImage StarImage = qt::Image(*GetVeltoResource().StarDib()->Image());
    TLinePoint Line = Wave();

    TShared() { RegisterObjectKinds(); }
};

TShared& Shared()
{
    static TShared shared;
    return shared;
}

std::unique_ptr<TDibObject> PictureOf(const QImage& image)
{
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(image)));
    return dib;
}

template<typename K>
K* AddPictureKind(TVXScene& scene, const QImage& image, float x, float y)
{
    auto obj = std::make_unique<K>();
    obj->FID = int16_t(scene.AddDib(PictureOf(image), QString()));
    obj->SetDibObject(scene.GetDib(obj->FID));
    obj->Fx = x;
    obj->Fy = y;
    obj->UpdateLocalRect();
    return static_cast<K*>(scene.AddObject(std::move(obj)));
}

// The playing scene from the start states.
std::unique_ptr<TVXScene> MakeScene()
{
    std::unique_ptr<TVXScene> scene = Shared().Empty.Load();
    auto* wave = AddPictureKind<TVXObjDistortX>(*scene, Shared().WaveImage, 0, kWaveY);
    wave->SetTheLine(Shared().Line);
    wave->SetMaxLine(kPeriod);
    wave->SetLineIncreament(kStep);
    for (int i = 0; i < 2; ++i) {
        auto* run = AddPictureKind<TVXObjRunHorz>(*scene, Shared().RunImage[i], 0, kRunY[i]);
        run->SetWidth(kWidth);
        run->FDelta = kRunDelta[i];
    }
    auto stars = std::make_unique<TVXObjStars>();
    stars->SetSize(kWidth, kHeight);
    stars->SetNumStar(kStars);
    stars->FSpeed = kStarSpeed;
    stars->FSparkle = false;
    scene->AddObject(std::move(stars));
    platform::GlobalRandom().SetSeed(kSeed);
    scene->SetPlaying(true);
    scene->BeforePlay();
    return scene;
}

void SceneFrame(TVXScene& scene, TVXDibContext& ctx)
{
    ctx.BeginScene();
    ctx.Clear();
    scene.DoAction(&ctx);
    scene.DoDraw(&ctx);
    ctx.EndScene();
}

// ---- The reference: the same states, stepped and drawn by hand ----

struct TRefStar {
    float X = 0, Y = 0, Scale = 1, Max = 1, Speed = 0;
};

struct TReference {
    int32_t Phase = 0;
    float Org[2] = {0, 0};
    int32_t Origin[2] = {0, 0};
    std::vector<TRefStar> Stars;
    platform::TRandom Random {kSeed};

    TReference()
    {
        // Groups of 20 stars, from scale 0.1 up in steps of 0.05, each placed
        // inside the field at a random scale between half its size and its size.
        float s = 0.1f;
        for (int i = 1; i <= kStars; ++i) {
            TRefStar star;
            star.Max = s;
            star.X = float(Random.Random(kWidth));
            star.Y = float(Random.Random(kHeight));
            star.Scale = s / 2 + (s - s / 2) * float(Random.RandomFloat());
            star.Speed = s * kStarSpeed;
            Stars.push_back(star);
            if (i % (kStars / 10) == 0)
                s = std::min(s + 0.05f, 1.0f);
        }
    }

    void Step()
    {
        Phase += kStep;
        if (Phase > kPeriod)
            Phase = 0;
        for (int i = 0; i < 2; ++i) {
            Org[i] += kRunDelta[i];
            Origin[i] = Round(Org[i]);
            if (Origin[i] > kRunPictureWidth)
                Origin[i] = 1, Org[i] = 1;
        }
        for (size_t i = Stars.size(); i-- > 0;) {
            TRefStar& star = Stars[i];
            star.X += star.Speed;
            if (star.X > float(kWidth)) {
                star.X = -20.0f - float(Random.Random(kWidth));
                star.Y = float(Random.Random(kHeight));
                star.Scale = star.Max;
                star.Speed = star.Max * kStarSpeed;
            }
        }
    }
};

// A picture part at (x, y), cut to the picture as the drawing context cuts it.
void DrawPart(QPainter& p, const QImage& image, float x, float y, float ox, float w, float h)
{
    // The context's matrix: move by -half, then to (x + half, y + half).
    const float tx = -w / 2 + (x + w / 2);
    const float ty = -h / 2 + (y + h / 2);
    const float left = std::max(ox, 0.0f);
    const float right = std::min(ox + w, float(image.width()));
    if (!(right > left))
        return;
    const float dl = left - ox;
    const float dr = right - ox;
    p.setTransform(QTransform::fromTranslate(tx, ty));
    p.drawImage(QRectF(dl, 0, dr - dl, h), image, QRectF(left, 0, right - left, h));
}

void QPainterFrame(TReference& ref, QImage& target)
{
    target.fill(Qt::transparent);
    ref.Step();
    const TShared& shared = Shared();
    QPainter p(&target);
    // the drawing context's canvas: antialiased, nearest pixel for plain parts
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The distortion: every column at its wave entry.
    p.setTransform(QTransform::fromTranslate(0, kWaveY));
    for (int c = 0; c < kWidth; ++c) {
        const float top = float(shared.Line[size_t((c + ref.Phase) % kPeriod)]);
        p.drawImage(QRectF(c, top, 1, kWaveHeight), shared.WaveImage, QRectF(c, 0, 1, kWaveHeight));
    }
    // The runs: the first piece from the origin, the second once it wraps.
    for (int i = 0; i < 2; ++i) {
        const QImage& image = shared.RunImage[i];
        const float pw = float(kRunPictureWidth);
        const float org = ref.Org[i];
        DrawPart(p, image, 0, kRunY[i], org, pw - org, kRunHeight);
        if (float(ref.Origin[i]) + float(kWidth) > pw)
            DrawPart(p, image, pw - org - 1, kRunY[i], 0, org + float(kWidth) - pw, kRunHeight);
    }
    // The stars, scaled about their centres, at their scale as opacity.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.resetTransform();
    p.setClipRect(QRectF(0, 0, kWidth, kHeight));
    for (const TRefStar& star : ref.Stars) {
        const float e = float(20.0 * double(star.Scale));
        const float l = -0.5f * e;
        p.setOpacity(float(Round(double(star.Scale) * 100)) / 100);
        p.setTransform(QTransform::fromTranslate(star.X + 10, star.Y + 10));
        p.drawImage(QRectF(l, l, (l + e) - l, (l + e) - l), shared.StarImage, QRectF(0, 0, 20, 20));
    }
    p.end();
}

uint64_t Checksum(const uint8_t* bits, int bytesPerLine, int lines, int stride)
{
    TChecksum sum;
    for (int y = 0; y < lines; ++y)
        sum.Add(bits + size_t(y) * size_t(stride), size_t(bytesPerLine));
    return sum.Value;
}

void BM_Scene(benchmark::State& state)
{
    std::unique_ptr<TVXScene> scene = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    for (auto _ : state) {
        SceneFrame(*scene, ctx);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    const QImage& image = qt::Image(*ctx.Bitmap());
    RecordResult("Scene", Checksum(image.constBits(), kWidth * 4, kHeight, int(image.bytesPerLine())));
}

void BM_QPainter(benchmark::State& state)
{
    TReference ref;
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainterFrame(ref, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("QPainter", Checksum(target.constBits(), kWidth * 4, kHeight, int(target.bytesPerLine())));
}

// A few frames of both sides from the start: how many pixels differ.
void ComparePixels()
{
    std::unique_ptr<TVXScene> scene = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    TReference ref;
    QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < kFramesPerRound; ++frame) {
        SceneFrame(*scene, ctx);
        QPainterFrame(ref, raw);
    }
    int differ = 0, drawn = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(raw.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            differ += ctx.Bitmap()->ScanLine(y)[x] != line[x];
            drawn += qAlpha(line[x]) != 0;
        }
    }
    std::printf("frame %d: %d pixels drawn, %d of them differ between the scene and raw QPainter\n", kFramesPerRound,
                drawn, differ);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    ComparePixels();
    RegisterAlternating("Scene", BM_Scene, "QPainter", BM_QPainter, 7,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(kFramesPerRound); });
    TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok = reporter.PrintComparison("effects_frame",
        "one scene frame of a full-width distortion, two runs and 200 stars vs raw QPainter", "Scene", "QPainter");
    return ok ? 0 : 1;
}
