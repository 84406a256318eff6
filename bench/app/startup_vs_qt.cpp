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

#include "bench_support.h"

#include "app/app_window.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/files.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace mirelo;

namespace {

constexpr int kRounds = 8; // even: each side starts as many rounds
constexpr int kHeldFrames = 30;

struct TRun {
    bool Ok = false;
    double Milliseconds = 0; // from the start to the first frame (to the end when it printed none)
    double PeakKiB = 0;
};

// Runs a program to its end: the time from its start to the first frame it
// reports ("first frame <ns>" on its output, the monotonic clock), its peak
// resident size, and whether it ended cleanly.
TRun Run(const std::vector<std::string>& args, const std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto end = std::chrono::steady_clock::now();
    run.Milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    long long firstFrame = 0;
    if (FILE* in = std::fopen(output.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, in))
            std::sscanf(line, "first frame %lld", &firstFrame);
        std::fclose(in);
    }
    const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    if (firstFrame > startNs)
        run.Milliseconds = double(firstFrame - startNs) / 1e6;
    run.PeakKiB = double(usage.ru_maxrss);
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The sample scene's pictures as PNG files, the largest first.
std::vector<std::string> WritePictures(const QString& scenePath, const platform::TTempFolder& folder)
{
    TVXScene scene;
    if (scenePath.isEmpty() || !scene.LoadFromFile(scenePath))
        return {};
    std::vector<std::pair<int64_t, std::string>> pictures;
    for (int32_t i = 0; i < scene.DibCount(); ++i) {
        TDibObject* dib = scene.GetDib(i);
        if (!dib || !dib->Image())
            continue;
        QByteArray png;
        const QString path = folder.FilePath(QStringLiteral("picture-%1.png").arg(i));
        if (!dib->Image()->Encode(png, "PNG") || !platform::SaveFileAtomic(path, png))
            return {};
        pictures.emplace_back(int64_t(dib->Width()) * dib->Height(), path.toStdString());
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& p : pictures)
        paths.push_back(p.second);
    return paths;
}

// The program's window shows the sample scene: its sky colour fills part of it.
bool ShowsSky(const QString& shot)
{
    const QImage image(shot);
    int sky = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            sky += (image.pixel(x, y) & 0xFFFFFF) == 0x90C8F0;
    return !image.isNull() && sky > (image.width() / 4) * (image.height() / 4) / 10;
}

// The reference's window shows its pictures: not one colour.
bool ShowsPictures(const QString& shot)
{
    const QImage image(shot);
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            if (image.pixel(x, y) != first)
                return true;
    return false;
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
    const std::vector<std::string> pictures = WritePictures(scenePath, folder);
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
        = Run({ program, "--scene", scene, "--first-frame", "--screenshot", ourShot.toStdString() }, output).Ok && ShowsSky(ourShot);
    std::vector<std::string> bareArgs { bare, "--screenshot", bareShot.toStdString() };
    bareArgs.insert(bareArgs.end(), pictures.begin(), pictures.end());
    const bool bareOk = Run(bareArgs, output).Ok && ShowsPictures(bareShot);
    std::printf("%zu pictures; the program's first frame %s the sample scene, the bare window's %s its pictures\n",
        pictures.size(), ourOk ? "shows" : "does NOT show", bareOk ? "shows" : "does NOT show");

    std::vector<std::string> startBare { bare, pictures.front() };
    std::vector<std::string> holdBare { bare, "--hold-frames", std::to_string(kHeldFrames) };
    holdBare.insert(holdBare.end(), pictures.begin(), pictures.end());
    std::vector<double> ourStart, bareStart, ourPeak, barePeak;
    bool clean = true;
    for (int round = 0; round < kRounds; ++round) {
        // Each round starts with the other side: a process started after the
        // machine idled (the previous round's held frames wait 30 ms a frame)
        // starts 2-4 ms slower than one started right after another, and a
        // fixed order would charge that to one side every round.
        const bool programFirst = round % 2 == 0;
        TRun a, b, c, d;
        if (programFirst) {
            a = Run({ program, "--scene", scene, "--first-frame" }, output);
            b = Run(startBare, output);
            c = Run({ program, "--scene", scene, "--frames", std::to_string(kHeldFrames) }, output);
            d = Run(holdBare, output);
        } else {
            b = Run(startBare, output);
            a = Run({ program, "--scene", scene, "--first-frame" }, output);
            d = Run(holdBare, output);
            c = Run({ program, "--scene", scene, "--frames", std::to_string(kHeldFrames) }, output);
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
        Median(ourStart), *std::min_element(ourStart.begin(), ourStart.end()), Median(bareStart),
        *std::min_element(bareStart.begin(), bareStart.end()));
    std::printf("peak memory: program median %.0f KiB, bare window with the pictures median %.0f KiB\n", Median(ourPeak),
        Median(barePeak));
    bool ok = bench::TRoundsReporter::PrintValue("startup", "start-up to the first frame vs a bare Qt window",
        Median(ourStart) / Median(bareStart),
        *std::min_element(ourStart.begin(), ourStart.end()) / *std::min_element(bareStart.begin(), bareStart.end()),
        failure);
    ok &= bench::TRoundsReporter::PrintValue("peak_memory", "peak memory playing vs a bare Qt window with the pictures",
        Median(ourPeak) / Median(barePeak),
        *std::min_element(ourPeak.begin(), ourPeak.end()) / *std::min_element(barePeak.begin(), barePeak.end()),
        failure);
    return ok ? 0 : 1;
}
