// mirelo: the program. One window whose viewer plays the sample scene.
//
//   mirelo [--frames N] [--screenshot FILE]
//
// --frames N ends the program after N frames; with --screenshot the window's
// picture is then saved to FILE as PNG (the exit code says whether it was).

#include "app/app_window.h"
#include "engine/vx_player.h"
#include "equation/eq_format_hook.h"
#include "objects/object_kinds.h"
#include "platform/audio_device.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({ QStringLiteral("frames"), QStringLiteral("Quit after N frames."), QStringLiteral("N") });
    args.addOption({ QStringLiteral("screenshot"), QStringLiteral("Save the window as PNG before quitting."), QStringLiteral("FILE") });
    args.process(app);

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
    window.Host().Show();

    int exitCode = 0;
    const int64_t frames = args.value(QStringLiteral("frames")).toLongLong();
    const QString shot = args.value(QStringLiteral("screenshot"));
    QTimer watch;
    if (frames > 0) {
        // Looks at the frame count between frames.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (window.Player().FrameCount() < frames)
                return;
            watch.stop();
            if (!shot.isEmpty()) {
                window.Host().InvalidateAll();
                window.Host().PaintNow();
                QByteArray png;
                if (!window.Host().Backing().Encode(png, "PNG") || !mirelo::platform::SaveFileAtomic(shot, png)) {
                    std::fprintf(stderr, "mirelo: could not write %s\n", qPrintable(shot));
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
