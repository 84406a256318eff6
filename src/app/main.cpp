// mirelo: the program. One window whose viewer plays the sample scene.
//
//   mirelo [--frames N] [--screenshot FILE]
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

#include <QApplication>
#include <QTimer>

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
    if (options.Frames > 0) {
        // Looks at the frame count between frames.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (window.Player().FrameCount() < options.Frames)
                return;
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
