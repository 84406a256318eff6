// Start-up of the course to the first painted frame of its menu against a
// bare Qt window painting the menu's picture (reference: bench/programs/
// bare_qt_window.cpp at the course window's size, 1280 x 720), each side a
// process of its own, in the same run.
//
// The course opens with an intro whose waits are designed: the first timer
// (25 ms), the picture growing in (2 s), the feature strip rising (1 s) and a
// second's wait, after which the player is made and the menu opens under the
// intro, which then fades out (1 s). It has no option or key that skips
// them. What is measured is what a child waits for beyond them: the time from
// starting the program (mirelo --data <copy> --windowed --first-frame
// --frame-times) to the intro's first painted frame, plus the time from the
// end of the second's wait (the program's "wait" line) to the menu's first
// painted frame (making the player, loading the menu, its first frame). The
// whole time to the menu's first frame is printed beside it, and how much
// the intro's animations overran their 3,025 ms (the keyboards are made and
// sound is started between two of its steps). The second's wait itself is a
// coarse Qt timer that ends up to 5 % early or late, which is why the whole
// time less the designed waits is not the measure.
//
// The course is the sample course the build writes (tools/sample_course),
// installed once into a folder of the benchmark's before the rounds, where
// the menu is saved after 40 frames (when the intro has faded) and checked
// for its background and its three volume buttons. That saved window is the
// picture the bare window loads and paints at its size, and the bare
// window's saved frame must hold the same pixels. Every round must exit
// cleanly and print the intro's frames, the wait's end and the menu's first
// frame in that order.

#include "bench_programs.h"
#include "bench_support.h"

#include "app/main_window.h"
#include "objects/object_kinds.h"
#include "platform/files.h"
#include "sample_course/sample_course.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kRounds = 7;
// The intro's animations before its second's wait, in milliseconds.
constexpr double kIntroAnimations = TMainFrm::FirstInterval + 2000.0 + 1000.0;

// The menu: its background over a good part of the window and every volume
// button.
bool ShowsMenu(const QString& shot)
{
    const QImage image(shot);
    if (image.isNull() || ColourShare(image, course::MenuColor) < 0.3)
        return false;
    for (uint32_t button : course::VolumeButtonColor)
        if (ColourShare(image, button) <= 0)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    RegisterObjectKinds();
    platform::TTempFolder folder(QStringLiteral("mirelo-bench-menu"));
    const std::string program = MIRELO_PROGRAM;
    const std::string bare = MIRELO_BARE_WINDOW;
    const std::string course = MIRELO_COURSE_DIR;
    const std::string data = folder.FilePath(QStringLiteral("course")).toStdString();
    const std::string output = folder.FilePath(QStringLiteral("output.txt")).toStdString();
    // Settings of the benchmark's own (none), not the user's.
    const std::vector<std::string> env { "XDG_CONFIG_HOME=" + folder.FilePath(QStringLiteral("config")).toStdString() };
    const std::vector<std::string> ours { program, "--data", data, "--course", course, "--windowed", "--first-frame",
        "--frame-times" };

    // The first start installs the course; its menu is saved once the intro
    // has faded, looked at, and painted by the bare window.
    const QString ourShot = folder.FilePath(QStringLiteral("program.png"));
    const bool ourOk = folder.Valid()
        && Run({ program, "--data", data, "--course", course, "--windowed", "--frames", "40", "--screenshot",
                   ourShot.toStdString() },
            output, env)
               .Ok
        && ShowsMenu(ourShot);
    const QImage picture(ourShot);
    const std::string size = std::to_string(picture.width()) + "x" + std::to_string(picture.height());
    const QString bareShot = folder.FilePath(QStringLiteral("bare.png"));
    const bool bareOk = ourOk
        && Run({ bare, "--size", size, "--screenshot", bareShot.toStdString(), ourShot.toStdString() }, output).Ok
        && SamePixels(ourShot, bareShot);
    std::printf("the program's window %s the menu; the bare window %s the same pixels (%s)\n",
        ourOk ? "shows" : "does NOT show", bareOk ? "shows" : "does NOT show", size.c_str());
    const std::vector<std::string> reference { bare, "--size", size, ourShot.toStdString() };

    std::vector<double> ourWork, ourTotal, ourIntro, ourOverrun, bareStart;
    bool clean = true;
    for (int round = 0; round < Rounds(kRounds); ++round) {
        const TStarted a = Start(ours, output, env);
        const bool aOk = Wait(a).Ok;
        const long long menu = FirstFrameNs(output);
        const long long waited = PrintedNs(output, "wait %lld");
        const std::vector<TPaint> paints = Paints(output);
        long long lastIntro = 0;
        for (const TPaint& p : paints)
            if (p.Ns < waited)
                lastIntro = p.Ns;
        const TStarted b = Start(reference, output);
        const bool bOk = Wait(b).Ok;
        const long long bareFrame = FirstFrameNs(output);
        const bool ok = aOk && bOk && !paints.empty() && paints.front().Ns > a.StartNs && waited > paints.front().Ns
            && menu > waited && bareFrame > b.StartNs;
        clean = clean && ok;
        if (!ok) {
            std::printf("round %d: a run failed or printed no frame\n", round);
            continue;
        }
        ourIntro.push_back(double(paints.front().Ns - a.StartNs) / 1e6);
        ourWork.push_back(ourIntro.back() + double(menu - waited) / 1e6);
        ourTotal.push_back(double(menu - a.StartNs) / 1e6);
        ourOverrun.push_back(double(lastIntro - paints.front().Ns) / 1e6 - kIntroAnimations);
        bareStart.push_back(double(bareFrame - b.StartNs) / 1e6);
        std::printf("round %d: intro's first frame %.1f ms + menu's first frame %.1f ms after the wait = %.1f ms "
                    "(the menu's first frame %.1f ms after the start; the intro's animations overran by %.1f ms); "
                    "bare window %.1f ms\n",
            round, ourIntro.back(), ourWork.back() - ourIntro.back(), ourWork.back(), ourTotal.back(),
            ourOverrun.back(), bareStart.back());
    }
    const char* failure = !ourOk || !bareOk ? "the sides do not show the same frame"
        : !clean || ourWork.empty()         ? "a run failed"
                                            : nullptr;
    if (!ourWork.empty())
        std::printf("menu start-up: program median %.1f ms beyond the designed waits (minimum %.1f; to the intro's "
                    "first frame %.1f ms; to the menu's first frame %.1f ms in all, the intro's animations overran "
                    "by %.1f ms), bare window median %.1f ms (minimum %.1f)\n",
            MedianOf(ourWork), MinimumOf(ourWork), MedianOf(ourIntro), MedianOf(ourTotal), MedianOf(ourOverrun),
            MedianOf(bareStart), MinimumOf(bareStart));
    const bool ok = TRoundsReporter::PrintValue("menu_startup",
        "start-up to the intro's first frame plus the wait's end to the menu's first frame, vs a bare Qt window",
        failure ? 0 : MedianOf(ourWork) / MedianOf(bareStart), failure ? 0 : MinimumOf(ourWork) / MinimumOf(bareStart),
        failure);
    return ok ? 0 : 1;
}
