// One full frame of a playing scene (the action pass, then the draw pass into
// a cleared 640 x 400 context) against raw QPainter drawing the same pictures
// at the same places, in the same run (bench_sprites.h: 300 moving, turning,
// semi-transparent pictures). Every round runs the same number of frames from
// the start states, and each side records the pixels of its last frame: a
// side that skips a step, a picture or a frame leaves other pixels.

#include "bench_scene.h"
#include "bench_sprites.h"

#include "platform/paint_threads.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kFramesPerRound = 40;

const TEmptySceneFile& SceneFile()
{
    static const TEmptySceneFile file(QStringLiteral("mirelo-bench-frame"), kWidth, kHeight);
    return file;
}

// A playing scene of the 300 pictures, from the start states.
std::unique_ptr<TVXScene> MakeScene()
{
    std::unique_ptr<TVXScene> scene = SceneFile().Load();
    AddSprites(*scene, kWidth, kHeight);
    scene->SetPlaying(true);
    scene->BeforePlay();
    return scene;
}

void BM_SceneFrame(benchmark::State& state)
{
    std::unique_ptr<TVXScene> scene = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    for (auto _ : state) {
        SceneFrame(*scene, ctx);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    RecordResult("Scene", BitmapChecksum(*ctx.Bitmap()));
}

void BM_QPainter(benchmark::State& state)
{
    std::vector<TMotion> motions = StartMotions(kWidth, kHeight);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainterFrame(motions, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("QPainter", ImageChecksum(target));
}

// Runs a few frames of both sides from the start and reports how many pixels
// differ in the last one.
void ComparePixels()
{
    std::unique_ptr<TVXScene> scene = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    std::vector<TMotion> motions = StartMotions(kWidth, kHeight);
    QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 5; ++frame) {
        SceneFrame(*scene, ctx);
        QPainterFrame(motions, raw);
    }
    const TPixelDifference d = bench::ComparePixels(*ctx.Bitmap(), raw);
    std::printf("fifth frame: %d pixels drawn, %d of them differ between the scene and raw QPainter\n", d.Drawn,
        d.Differ);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    ComparePixels();
    RegisterAlternating("Scene", BM_SceneFrame, "QPainter", BM_QPainter, 7,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(kFramesPerRound); });
    TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok = reporter.PrintComparison("frame_vs_qpainter",
        "one scene frame (action and draw passes, 300 moving, rotating, semi-transparent pictures) vs raw QPainter",
        "Scene", "QPainter");
    return ok ? 0 : 1;
}
