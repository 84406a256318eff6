// The program's own frame loop against its pace: the frame timer ticks every
// 30 ms, and each tick's frame should reach the window 30 ms after the last.
// The real program plays a scene in a window of its own on a virtual X
// server the benchmark starts (mirelo --scene pace.gmf --frames 300
// --frame-times), and reports when its window starts painting each frame;
// the intervals between the paints of successive frames of the player are
// the pace a child sees.
//
// The scene is the frame budget's (bench_sprites.h) written by our own
// writers: 1280 x 800, 300 round 64 x 64 sprites with soft edges, each a
// picture of the turning kind (objects/vx_rotate.h) that drifts by its own
// step, bounces off the view's edges, turns by its own spin and is drawn at
// its own opacity (30 to 90 %). The window is the scene's size.
//
// Each round plays 300 frames in a new process; every round must exit
// cleanly, paint the player's frames 1 to 300 (or say which it left out) and leave a last frame
// with the sprites' ink (saved with --screenshot after the frames). Printed:
// the mean, median, 95th percentile and longest interval, how many frames
// came more than 5 ms late and how many frames of the player were never
// painted. The target is on the median of the rounds' mean intervals.

#include "../engine/bench_sprites.h"
#include "bench_programs.h"
#include "bench_support.h"

#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "objects/vx_rotate.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/qt/qt_access.h"
#include "xvfb/xvfb_run.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kRounds = 5;
constexpr int kFrames = 300;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kPace = 30;
constexpr double kLate = kPace + 5;

QString WritePaceScene(const platform::TTempFolder& folder)
{
    TVXScene scene;
    scene.SetDibAttr(kWidth, kHeight);
    scene.SetViewTo(kWidth, kHeight);
    auto picture = std::make_unique<TDibObject>();
    picture->AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(SpriteImage())));
    const int16_t id = int16_t(scene.AddDib(std::move(picture), QStringLiteral("sprite")));
    int n = 0;
    for (const TMotion& m : StartMotions(kWidth, kHeight)) {
        auto sprite = std::make_unique<TVXObjRotate>();
        sprite->FName = QStringLiteral("Sprite%1").arg(++n);
        sprite->Fx = m.X;
        sprite->Fy = m.Y;
        sprite->FDx = m.Dx;
        sprite->FDy = m.Dy;
        sprite->FRegion = TRectF { 0, 0, float(kWidth), float(kHeight) };
        sprite->FAngle = m.Angle;
        sprite->FDelta = m.Spin;
        sprite->FTrans = int16_t(m.Opacity);
        sprite->FID = id;
        TVXObjBase* placed = scene.AddObject(std::move(sprite));
        placed->SetDibObject(scene.GetDib(id));
        placed->UpdateLocalRect();
    }
    const QString path = folder.FilePath(QStringLiteral("pace.gmf"));
    return scene.SaveToFile(path) ? path : QString();
}

// The last frame shows sprites: many colours, not one.
bool ShowsSprites(const QString& shot)
{
    const QImage image(shot);
    if (image.size() != QSize(kWidth, kHeight))
        return false;
    std::vector<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            if (colours.size() < 64 && std::find(colours.begin(), colours.end(), image.pixel(x, y)) == colours.end())
                colours.push_back(image.pixel(x, y));
    return colours.size() >= 16;
}

struct TPace {
    std::vector<double> Intervals; // ms between the paints of successive frames
    int Painted = 0; // frames of the player painted
    int Unpainted = 0; // frames of the player between them never painted

    double Mean() const
    {
        double sum = 0;
        for (double v : Intervals)
            sum += v;
        return Intervals.empty() ? 0 : sum / double(Intervals.size());
    }
    double Percentile(double p) const
    {
        if (Intervals.empty())
            return 0;
        std::vector<double> sorted = Intervals;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(std::ceil(p * double(sorted.size()))) - 1)];
    }
    int Late() const { return int(std::count_if(Intervals.begin(), Intervals.end(), [](double v) { return v > kLate; })); }
};

// The first paint of each new frame of the player, from frame 1 (the first
// tick) to frame kFrames.
TPace Measure(const std::vector<TPaint>& paints)
{
    TPace pace;
    long long lastFrame = 0, lastNs = 0;
    for (const TPaint& p : paints) {
        if (p.Frame <= lastFrame || p.Frame > kFrames)
            continue;
        if (lastNs != 0) {
            pace.Intervals.push_back(double(p.Ns - lastNs) / 1e6);
            pace.Unpainted += int(p.Frame - lastFrame - 1);
        }
        ++pace.Painted;
        lastFrame = p.Frame;
        lastNs = p.Ns;
    }
    return pace;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterObjectKinds();
    platform::TTempFolder folder(QStringLiteral("mirelo-bench-pace"));
    const QString scene = folder.Valid() ? WritePaceScene(folder) : QString();
    test::TXvfbServer xvfb(kWidth, kHeight);
    if (scene.isEmpty() || !xvfb.Running()) {
        std::printf("frame pace: %s\n", scene.isEmpty() ? "the scene could not be written" : "no virtual X server (Xvfb)");
        TRoundsReporter::PrintValue("frame_pace", "mean interval of 300 frames of the program's window", 0, 0,
            "not measured");
        return 1;
    }
    const std::string output = folder.FilePath(QStringLiteral("output.txt")).toStdString();
    const QString shot = folder.FilePath(QStringLiteral("last.png"));
    const std::vector<std::string> env { "QT_QPA_PLATFORM", "DISPLAY=" + xvfb.Display(), "SDL_AUDIODRIVER=dummy",
        "XDG_CONFIG_HOME=" + folder.FilePath(QStringLiteral("config")).toStdString() };
    // Two frames more, so that the program's end does not cut the last
    // measured frame's paint short.
    const std::vector<std::string> args { MIRELO_PROGRAM, "--scene", scene.toStdString(), "--frames",
        std::to_string(kFrames + 2), "--frame-times", "--screenshot", shot.toStdString() };

    std::vector<double> means, medians, p95s, worst;
    bool clean = true;
    const TMachineTimes before = TMachineTimes::Now();
    for (int round = 0; round < Rounds(kRounds); ++round) {
        QFile::remove(shot);
        const bool exited = Run(args, output, env).Ok;
        const TPace pace = Measure(Paints(output));
        // (a short run, on a machine busy with other tests, only asks for
        // painted frames: the first may come a tick late)
        const bool painted = ShortRun() ? pace.Painted > 0 : pace.Painted + pace.Unpainted == kFrames;
        const bool ok = exited && painted && ShowsSprites(shot);
        clean = clean && ok;
        means.push_back(pace.Mean());
        medians.push_back(pace.Percentile(0.5));
        p95s.push_back(pace.Percentile(0.95));
        worst.push_back(pace.Percentile(1.0));
        std::printf("round %d: %d frames painted, %d never; interval mean %.2f ms, median %.2f, 95th percentile %.2f, "
                    "longest %.2f; %d frames more than %.0f ms after the last%s\n",
            round, pace.Painted, pace.Unpainted, pace.Mean(), pace.Percentile(0.5), pace.Percentile(0.95),
            pace.Percentile(1.0), pace.Late(), kLate, ok ? "" : " (the round failed)");
    }
    // Late frames come mostly from a busy machine: how many cores stood idle.
    const TMachineTimes after = TMachineTimes::Now();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (after.Total > before.Total)
        std::printf("the machine: %.1f of %u cores stood idle on average during the rounds\n",
            double(after.Idle - before.Idle) / double(after.Total - before.Total) * cores, cores);
    std::printf("frame pace: median of the rounds' mean intervals %.2f ms (minimum %.2f), of their medians %.2f ms, "
                "95th percentiles %.2f ms, longest intervals %.2f ms\n",
        MedianOf(means), MinimumOf(means), MedianOf(medians), MedianOf(p95s), MedianOf(worst));
    const bool ok = TRoundsReporter::PrintValue("frame_pace",
        "mean interval of 300 frames of 300 sprites in the program's 1280 x 800 window under Xvfb", MedianOf(means),
        MinimumOf(means), clean ? nullptr : "a run failed or skipped frames");
    return ok ? 0 : 1;
}
