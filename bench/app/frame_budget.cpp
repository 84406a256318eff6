// Whole frames of the program's window against the frame budget: a frame is
// 30 ms, and a full frame must take at most half of it. Each frame is the
// player's tick (action and draw passes of the scene into its context) and
// the window painting the viewer into its backing surface, as the program
// does it, with the program's painting threads (platform/paint_threads.h).
//
// - sample: the sample scene (tools/sample_scene) in a 1280 x 800 window;
// - sprites: 300 moving, turning, semi-transparent pictures (bench_sprites.h)
//   in a 1280 x 800 scene and window, and the same at 640 x 400.
//
// Every round plays the same number of frames on a stepped clock from a new
// window, and records the pixels of the window's last frame, so that a round
// that skips frames or drawing differs. --painting=one-core, one-helper or
// pooled paints another way (platform/paint_threads.h), for comparing.

#include "../engine/bench_sprites.h"
#include "bench_support.h"

#include "app/app_window.h"
#include "engine/vx_player.h"
#include "engine/vx_viewer.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/paint_threads.h"
#include "platform/ui_timer.h"
#include "sample_scene/sample_scene.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kFramesPerRound = 30;

struct TFiles {
    platform::TTempFolder Folder { QStringLiteral("mirelo-bench-budget") };
    QString Sample;
    QString Empty1280;
    QString Empty640;

    TFiles()
    {
        if (!Folder.Valid())
            std::abort();
        Sample = WriteSampleScene(Folder.Path());
        Empty1280 = WriteEmpty(1280, 800);
        Empty640 = WriteEmpty(640, 400);
        if (Sample.isEmpty() || Empty1280.isEmpty() || Empty640.isEmpty())
            std::abort();
    }

    QString WriteEmpty(int width, int height) const
    {
        const QString path = Folder.FilePath(QStringLiteral("empty-%1.gmf").arg(width));
        TVXScene empty;
        empty.SetDibAttr(width, height);
        empty.SetViewTo(width, height);
        return empty.SaveToFile(path) ? path : QString();
    }
};

TFiles& Files()
{
    static TFiles files;
    return files;
}

// Plays scene in a window of width x height for the benchmark's frames; the
// sprites are added to the playing scene when sprites is set.
void PlayFrames(benchmark::State& state, const char* side, const QString& scene, int width, int height, bool sprites)
{
    platform::TManualTimers timers(1000);
    TAppWindow window(width, height);
    if (!window.Play(scene)) {
        state.SkipWithError("the scene does not play");
        return;
    }
    if (sprites)
        AddSprites(window.Player().MainScene(), width, height);
    TControlHost& host = window.Host();
    host.PaintNow();
    const int64_t first = window.Player().FrameCount();
    for (auto _ : state) {
        timers.Advance(TVXPlayer::FrameMilliseconds);
        benchmark::DoNotOptimize(host.PaintNow());
    }
    if (window.Player().FrameCount() - first != int64_t(state.iterations())) {
        state.SkipWithError("the player skipped frames");
        return;
    }
    RecordResult(side, BitmapChecksum(host.Backing()));
}

void BM_Sample(benchmark::State& state) { PlayFrames(state, "Sample", Files().Sample, 1280, 800, false); }
void BM_Sprites(benchmark::State& state) { PlayFrames(state, "Sprites", Files().Empty1280, 1280, 800, true); }
void BM_Sprites640(benchmark::State& state) { PlayFrames(state, "Sprites640", Files().Empty640, 640, 400, true); }

} // namespace

int main(int argc, char** argv)
{
    // --painting=<way>: another way of painting, measured as a variant.
    std::string painting;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--painting=", 11) == 0)
            painting = argv[i] + 11;
    }
    if (!painting.empty())
        setenv("MIRELO_PAINT_THREADS", painting.c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterObjectKinds();
    Files();
    // Each of the three alternates with the others, round by round.
    const auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(kFramesPerRound);
    };
    for (int round = 0; round < Rounds(5); ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        struct TSide {
            const char* Name;
            void (*Fn)(benchmark::State&);
        };
        for (const TSide& side : { TSide { "Sample", BM_Sample }, TSide { "Sprites", BM_Sprites },
                 TSide { "Sprites640", BM_Sprites640 } }) {
            auto* b = Configured(benchmark::RegisterBenchmark((side.Name + suffix).c_str(), side.Fn), configure);
            b->UseRealTime()->MeasureProcessCPUTime();
        }
    }
    TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const char* how = "the user-interface thread and one helper of Qt's on one core";
    switch (platform::PaintThreadsMode()) {
    case platform::TPaintThreads::OneCoreOneHelper:
        break;
    case platform::TPaintThreads::OneCore:
        how = "the user-interface thread and Qt's helpers on one core";
        break;
    case platform::TPaintThreads::OneHelper:
        how = "one helper of Qt's, on any core";
        break;
    case platform::TPaintThreads::Pooled:
        how = "Qt's helpers on any core";
        break;
    }
    std::printf("painting: %s\n", how);
    bool ok = true;
    const std::string variant = painting.empty() ? "" : "@" + painting;
    ok &= reporter.PrintTime("frame_budget_sample" + variant, "sample scene, 1280 x 800 window", "Sample");
    ok &= reporter.PrintTime("frame_budget_sprites" + variant, "300 sprites, 1280 x 800 window", "Sprites");
    ok &= reporter.PrintTime("frame_budget_sprites@640x400" + variant, "300 sprites, 640 x 400 window", "Sprites640");
    return ok ? 0 : 1;
}
