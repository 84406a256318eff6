// Peak memory of the course playing a lesson against a bare Qt window holding
// the lesson's decoded pictures (reference: bench/programs/bare_qt_window.cpp
// at the course window's size, repainting them for as many frames), each
// side a process of its own on a virtual X server the benchmark starts, in
// the same run.
//
// The program is driven as a child would drive it, from another X client
// (tools/x11_probe): the sample course (tools/sample_course) starts in a
// window of 1280 x 720 (mirelo --data <copy> --windowed), the menu's first
// button opens volume 1, the lesson's button opens the lesson, the lesson
// plays for kFrames frames and the window is closed; the peak resident size
// of the whole run comes with the program's exit. The lesson is the one of
// volume 1 whose pictures are the largest when decoded (a first start unpacks
// the volume, and every lesson scene is read to choose it).
//
// Before the rounds the lesson is saved once from the window and checked (it
// shows the lesson, not the volume), and the bare window's saved frame shows
// its pictures. Every round must exit cleanly, every step of the probe must
// find what it waits for, and the program must have painted at least half of
// the lesson's frames after the lesson showed (--frame-times).

#include "bench_programs.h"
#include "bench_support.h"

#include "objects/object_kinds.h"
#include "platform/files.h"
#include "sample_course/sample_course.h"
#include "sample_scene/sample_pages.h"
#include "xvfb/xvfb_run.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kRounds = 5;
constexpr int kFrames = 150;

// The window of 1280 x 720 under the caption strip (32 high) holds a stage
// 688 high and 1397.5 wide, 58.75 cut off each side.
int WindowX(float x) { return int(-58.75f + x * 688.0f / course::SceneHeight); }
int WindowY(float y) { return int(32 + y * 688.0f / course::SceneHeight); }
// A place on a lesson's button back that the window shows (its white face).
constexpr float BackX = course::BackX + 6, BackY = course::BackY + course::BackSize / 2.0f;

std::string Rgb(uint32_t argb)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06x", argb & 0xFFFFFFu);
    return text;
}

class TProbe {
public:
    TProbe(std::vector<std::string> env, std::string output)
        : FEnv(std::move(env))
        , FOutput(std::move(output))
    {
    }

    // x11_probe <command> Mirelo <arguments...>
    bool Do(const std::vector<std::string>& command)
    {
        std::vector<std::string> args { MIRELO_X11_PROBE, command.front(), "Mirelo" };
        args.insert(args.end(), command.begin() + 1, command.end());
        const bool ok = Run(args, FOutput, FEnv, FOutput + ".errors").Ok;
        if (!ok) {
            std::string line;
            for (const std::string& a : command)
                line += " " + a;
            std::printf("the probe's step failed:%s\n", line.c_str());
        }
        return ok;
    }
    bool Wait(float x, float y, uint32_t colour, int seconds = 60)
    {
        return Do({ "wait-pixel", std::to_string(WindowX(x)), std::to_string(WindowY(y)), Rgb(colour),
            std::to_string(seconds) });
    }
    bool Click(float x, float y) { return Do({ "click", std::to_string(WindowX(x)), std::to_string(WindowY(y)) }); }

    // From the menu to volume 1.
    bool OpenVolume()
    {
        return Wait(650, 600, course::MenuColor) && Click(course::ButtonLeft(1) + course::ButtonWidth / 2.0f, course::ButtonTop + 10)
            && Wait(650, 600, course::VolumeColor[0]) && Wait(course::HomeX + 5, course::HomeY + 5, course::HomeColor);
    }
    // From volume 1 to lesson i.
    bool OpenLesson(size_t i)
    {
        return Click(course::LessonLeft(i) + course::LessonWidth / 2.0f, course::LessonTop(i) + 10)
            && Wait(BackX, BackY, course::HomeColor);
    }

private:
    std::vector<std::string> FEnv;
    std::string FOutput;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterObjectKinds();
    platform::TTempFolder folder(QStringLiteral("mirelo-bench-lesson"));
    test::TXvfbServer xvfb;
    if (!folder.Valid() || !xvfb.Running() || std::string(MIRELO_X11_PROBE).empty()) {
        std::printf("lesson memory: no virtual X server (Xvfb), X11 probe or temporary folder\n");
        TRoundsReporter::PrintValue("lesson_memory", "peak memory playing a lesson vs a bare Qt window with its pictures",
            0, 0, "no X server");
        return 1;
    }
    const std::string program = MIRELO_PROGRAM;
    const std::string bare = MIRELO_BARE_WINDOW;
    const std::string data = folder.FilePath(QStringLiteral("course")).toStdString();
    const std::string output = folder.FilePath(QStringLiteral("output.txt")).toStdString();
    const std::string probeOutput = folder.FilePath(QStringLiteral("probe.txt")).toStdString();
    const std::vector<std::string> env { "QT_QPA_PLATFORM", "DISPLAY=" + xvfb.Display(), "SDL_AUDIODRIVER=dummy",
        "XDG_CONFIG_HOME=" + folder.FilePath(QStringLiteral("config")).toStdString() };
    const std::vector<std::string> ours { program, "--data", data, "--course", MIRELO_COURSE_DIR, "--windowed",
        "--frame-times" };
    TProbe probe(env, probeOutput);
    auto close = [&] { return probe.Do({ "close" }); };

    // The first start installs the course and unpacks volume 1; the richest
    // lesson is chosen from its scenes.
    {
        const TStarted started = Start(ours, output, env);
        const bool opened = probe.OpenVolume();
        const bool ok = close() && Wait(started).Ok && opened;
        if (!ok) {
            std::printf("lesson memory: the course did not open volume 1\n");
            TRoundsReporter::PrintValue("lesson_memory", "peak memory playing a lesson vs a bare Qt window with its pictures",
                0, 0, "the course did not play");
            return 1;
        }
    }
    const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
    size_t lesson = 0;
    int64_t mostPixels = -1;
    std::vector<std::string> pictures;
    const QDir volume(QString::fromStdString(data) + QStringLiteral("/English1"));
    for (size_t i = 0; i < pages.size(); ++i) {
        int64_t pixels = 0;
        std::vector<std::string> written = WriteScenePictures(volume.filePath(pages[i].FileName), folder,
            QStringLiteral("lesson%1").arg(i), &pixels);
        if (!written.empty() && pixels > mostPixels) {
            mostPixels = pixels;
            lesson = i;
            pictures = std::move(written);
        }
    }
    if (pictures.empty()) {
        std::printf("lesson memory: no lesson of volume 1 has pictures\n");
        TRoundsReporter::PrintValue("lesson_memory", "peak memory playing a lesson vs a bare Qt window with its pictures",
            0, 0, "no lesson with pictures");
        return 1;
    }
    std::printf("lesson %zu (%s): %zu pictures, %lld pixels decoded\n", lesson + 1,
        qPrintable(pages[lesson].FileName), pictures.size(), static_cast<long long>(mostPixels));

    // Each side once, its window saved and looked at.
    const QString ourShot = folder.FilePath(QStringLiteral("lesson.ppm"));
    bool ourOk = false;
    {
        const TStarted started = Start(ours, output, env);
        const bool shown = probe.OpenVolume() && probe.OpenLesson(lesson)
            && probe.Do({ "shot", ourShot.toStdString() });
        ourOk = close() && Wait(started).Ok && shown;
        const QImage image(ourShot);
        ourOk = ourOk && !image.isNull() && ColourShare(image, course::VolumeColor[0]) < 0.2 && ShowsPictures(ourShot);
    }
    const QString bareShot = folder.FilePath(QStringLiteral("bare.png"));
    std::vector<std::string> holdBare { bare, "--size", "1280x720", "--hold-frames", std::to_string(kFrames) };
    holdBare.insert(holdBare.end(), pictures.begin(), pictures.end());
    std::vector<std::string> shotBare = holdBare;
    shotBare.insert(shotBare.begin() + 1, { "--screenshot", bareShot.toStdString() });
    const bool bareOk = Run(shotBare, output, env).Ok && ShowsPictures(bareShot);
    std::printf("the program's window %s the lesson, the bare window's %s its pictures\n",
        ourOk ? "shows" : "does NOT show", bareOk ? "shows" : "does NOT show");

    std::vector<double> ourPeak, barePeak;
    bool clean = true;
    for (int round = 0; round < Rounds(kRounds); ++round) {
        const TStarted started = Start(ours, output, env);
        bool ok = probe.OpenVolume() && probe.OpenLesson(lesson);
        const long long shown = MonotonicNanoseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrames * 30));
        ok = close() && ok;
        const TEnded a = Wait(started);
        std::set<long long> frames;
        for (const TPaint& p : Paints(output))
            if (p.Ns >= shown && p.Frame >= 0)
                frames.insert(p.Frame);
        const TEnded b = Run(holdBare, output, env);
        // (a short run, on a machine busy with other tests, only asks for a
        // frame)
        ok = ok && a.Ok && b.Ok && int(frames.size()) >= (ShortRun() ? 1 : kFrames / 2);
        clean = clean && ok;
        ourPeak.push_back(a.PeakKiB);
        barePeak.push_back(b.PeakKiB);
        std::printf("round %d: peak memory %.0f KiB / %.0f KiB, %zu frames of the lesson painted%s\n", round,
            a.PeakKiB, b.PeakKiB, frames.size(), ok ? "" : " (the round failed)");
    }
    const char* failure = !ourOk || !bareOk ? "a side does not show its frame" : !clean ? "a run failed" : nullptr;
    std::printf("lesson memory: program median %.0f KiB (minimum %.0f), bare window with the pictures median %.0f KiB "
                "(minimum %.0f)\n",
        MedianOf(ourPeak), MinimumOf(ourPeak), MedianOf(barePeak), MinimumOf(barePeak));
    const bool ok = TRoundsReporter::PrintValue("lesson_memory",
        "peak memory playing a lesson vs a bare Qt window with its pictures", MedianOf(ourPeak) / MedianOf(barePeak),
        MinimumOf(ourPeak) / MinimumOf(barePeak), failure);
    return ok ? 0 : 1;
}
