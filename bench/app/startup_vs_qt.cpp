// The program's start-up and memory against a bare Qt window, in the same
// run, each side a process of its own (reference: bench/programs/
// bare_qt_window.cpp).
//
// - Start-up: from starting the process to the moment its window has painted
//   its first frame (each side prints the monotonic clock then): the program
//   playing the sample scene (mirelo --scene sample.gmf --first-frame) against a bare Qt window
//   painting one picture (the sample scene's largest).
// - Peak memory: the largest resident size while the program plays the
//   sample scene for 30 frames (mirelo --scene sample.gmf --frames 30) against the bare window
//   holding every picture of the scene, decoded, and repainting them for as
//   many frames.
//
// The sides alternate in rounds, each round started by the other side; the
// ratios are of the medians. Every round
// must exit cleanly, and before the rounds each side saves its window once
// and the picture is checked: the program's shows the sample scene's sky,
// the reference's its pictures.

#include "bench_programs.h"
#include "bench_support.h"

#include "sample_scene/sample_scene.h"
#include "objects/object_kinds.h"
#include "platform/files.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kRounds = 8; // even: each side starts as many rounds
constexpr int kHeldFrames = 30;

struct TRun {
    bool Ok = false;
    double Milliseconds = 0; // from the start to the first frame (to the end when it printed none)
    double PeakKiB = 0;
};

// Runs a program to its end: the time from its start to the first frame it
// reports, its peak resident size, and whether it ended cleanly.
TRun RunTimed(const std::vector<std::string>& args, const std::string& output)
{
    const TStarted started = Start(args, output);
    const TEnded ended = Wait(started);
    TRun run { ended.Ok, ended.Milliseconds, ended.PeakKiB };
    if (const long long firstFrame = FirstFrameNs(output); firstFrame > started.StartNs)
        run.Milliseconds = double(firstFrame - started.StartNs) / 1e6;
    return run;
}

// The program's window shows the sample scene: its sky colour fills part of it.
bool ShowsSky(const QString& shot)
{
    const QImage image(shot);
    return !image.isNull() && ColourShare(image, 0x90C8F0) > 0.1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    RegisterObjectKinds();
    platform::TTempFolder folder(QStringLiteral("mirelo-bench-startup"));
    const QString scenePath = folder.Valid() ? WriteSampleScene(folder.Path()) : QString();
    const std::vector<std::string> pictures = WriteScenePictures(scenePath, folder, QStringLiteral("picture"));
    if (pictures.empty()) {
        std::printf("start-up: the sample scene's pictures could not be written\n");
        return 1;
    }
    const std::string program = MIRELO_PROGRAM;
    const std::string scene = scenePath.toStdString();
    const std::string bare = MIRELO_BARE_WINDOW;

    // Each side once, its window saved and looked at.
    const QString ourShot = folder.FilePath(QStringLiteral("program.png"));
    const QString bareShot = folder.FilePath(QStringLiteral("bare.png"));
    const std::string output = folder.FilePath(QStringLiteral("output.txt")).toStdString();
    const bool ourOk
        = RunTimed({ program, "--scene", scene, "--first-frame", "--screenshot", ourShot.toStdString() }, output).Ok && ShowsSky(ourShot);
    std::vector<std::string> bareArgs { bare, "--screenshot", bareShot.toStdString() };
    bareArgs.insert(bareArgs.end(), pictures.begin(), pictures.end());
    const bool bareOk = RunTimed(bareArgs, output).Ok && ShowsPictures(bareShot);
    std::printf("%zu pictures; the program's first frame %s the sample scene, the bare window's %s its pictures\n",
        pictures.size(), ourOk ? "shows" : "does NOT show", bareOk ? "shows" : "does NOT show");

    std::vector<std::string> startBare { bare, pictures.front() };
    std::vector<std::string> holdBare { bare, "--hold-frames", std::to_string(kHeldFrames) };
    holdBare.insert(holdBare.end(), pictures.begin(), pictures.end());
    std::vector<double> ourStart, bareStart, ourPeak, barePeak;
    bool clean = true;
    for (int round = 0; round < Rounds(kRounds); ++round) {
        // Each round starts with the other side: a process started after the
        // machine idled (the previous round's held frames wait 30 ms a frame)
        // starts 2-4 ms slower than one started right after another, and a
        // fixed order would charge that to one side every round.
        const bool programFirst = round % 2 == 0;
        TRun a, b, c, d;
        if (programFirst) {
            a = RunTimed({ program, "--scene", scene, "--first-frame" }, output);
            b = RunTimed(startBare, output);
            c = RunTimed({ program, "--scene", scene, "--frames", std::to_string(kHeldFrames) }, output);
            d = RunTimed(holdBare, output);
        } else {
            b = RunTimed(startBare, output);
            a = RunTimed({ program, "--scene", scene, "--first-frame" }, output);
            d = RunTimed(holdBare, output);
            c = RunTimed({ program, "--scene", scene, "--frames", std::to_string(kHeldFrames) }, output);
        }
        clean = clean && a.Ok && b.Ok && c.Ok && d.Ok;
        ourStart.push_back(a.Milliseconds);
        bareStart.push_back(b.Milliseconds);
        ourPeak.push_back(c.PeakKiB);
        barePeak.push_back(d.PeakKiB);
        std::printf("round %d: start-up %.1f ms / %.1f ms, peak memory %.0f KiB / %.0f KiB\n", round, a.Milliseconds,
            b.Milliseconds, c.PeakKiB, d.PeakKiB);
    }
    const char* failure = !ourOk || !bareOk ? "a side does not show its frame" : !clean ? "a run failed" : nullptr;
    std::printf("start-up: program median %.1f ms (minimum %.1f), bare window median %.1f ms (minimum %.1f)\n",
        MedianOf(ourStart), *std::min_element(ourStart.begin(), ourStart.end()), MedianOf(bareStart),
        *std::min_element(bareStart.begin(), bareStart.end()));
    std::printf("peak memory: program median %.0f KiB, bare window with the pictures median %.0f KiB\n", MedianOf(ourPeak),
        MedianOf(barePeak));
    bool ok = bench::TRoundsReporter::PrintValue("startup", "start-up to the first frame vs a bare Qt window",
        MedianOf(ourStart) / MedianOf(bareStart),
        *std::min_element(ourStart.begin(), ourStart.end()) / *std::min_element(bareStart.begin(), bareStart.end()),
        failure);
    ok &= bench::TRoundsReporter::PrintValue("peak_memory", "peak memory playing vs a bare Qt window with the pictures",
        MedianOf(ourPeak) / MedianOf(barePeak),
        *std::min_element(ourPeak.begin(), ourPeak.end()) / *std::min_element(barePeak.begin(), barePeak.end()),
        failure);
    return ok ? 0 : 1;
}
