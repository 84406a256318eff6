// mirelo: the program. One window whose viewer plays the sample scene.
//
//   mirelo [--frames N | --first-frame] [--screenshot FILE]
//   mirelo --help | --version
//
// The options are read before the user interface starts (program_options.h).
// The program ends as on a close of its window when the window system destroys
// the window and on SIGINT, SIGTERM and SIGHUP, removing its temporary folder.

#include "app/app_window.h"
#include "app/program_options.h"
#include "app/quit_signals.h"
#include "engine/vx_player.h"
#include "equation/eq_format_hook.h"
#include "objects/object_kinds.h"
#include "platform/audio_device.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/paint_threads.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const mirelo::TProgramOptions options = mirelo::ReadProgramOptions(arguments, QStringLiteral(MIRELO_VERSION));
    if (!options.Run) {
        std::fputs(options.Text.toLocal8Bit().constData(), options.ExitStatus == 0 ? stdout : stderr);
        return options.ExitStatus;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirelo"));
    QApplication::setApplicationVersion(QStringLiteral(MIRELO_VERSION));
    mirelo::TQuitOnSignals quitOnSignals;

    mirelo::RegisterObjectKinds();
    // Markup texts draw their embedded equations through the equation layer.
    mirelo::InstallEquationFormatHook();
    // Without an audio device (-3) the program runs silent.
    if (mirelo::platform::InitAudio() != 0)
        std::fprintf(stderr, "mirelo: no audio device; running without sound\n");
    // Painting from here on keeps to one core (the sound thread started above
    // keeps every core).
    mirelo::platform::KeepPaintingOnOneCore();
    mirelo::platform::TTempFolder data(QStringLiteral("mirelo-data"));
    const QString scene = data.Valid() ? mirelo::WriteSampleScene(data.Path()) : QString();
    if (scene.isEmpty()) {
        std::fprintf(stderr, "mirelo: could not write the sample scene\n");
        return 1;
    }

    mirelo::TAppWindow window;
    window.Player().SetDataPath(data.Path());
    if (!window.Play(scene)) {
        std::fprintf(stderr, "mirelo: could not play %s\n", qPrintable(scene));
        return 1;
    }
    window.FitToScene();
    window.Host().OnWindowGone = [] { QApplication::quit(); };
    window.Host().Show();

    int exitCode = 0;
    QTimer watch;
    if (options.Frames > 0 || options.FirstFrame) {
        // Looks at the frame count between frames; the first frame is the
        // one playing drew at the start, painted by the first pass of the
        // event loop.
        watch.setInterval(options.FirstFrame ? 0 : 5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (options.FirstFrame) {
                window.Host().PaintNow();
                std::printf("first frame %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count()));
                std::fflush(stdout);
            } else if (window.Player().FrameCount() < options.Frames) {
                return;
            }
            watch.stop();
            if (!options.Screenshot.isEmpty()) {
                window.Host().InvalidateAll();
                window.Host().PaintNow();
                QByteArray png;
                if (!window.Host().Backing().Encode(png, "PNG")
                    || !mirelo::platform::SaveFileAtomic(options.Screenshot, png)) {
                    std::fprintf(stderr, "mirelo: could not write %s\n", qPrintable(options.Screenshot));
                    exitCode = 1;
                }
            }
            QApplication::quit();
        });
        watch.start();
    }
    const int result = app.exec();
    return exitCode ? exitCode : result;
}
