// mirelo: the program. One window whose viewer plays the sample scene.
//
//   mirelo [--frames N | --first-frame] [--screenshot FILE]
//
// --frames N ends the program after N frames, --first-frame as soon as the
// window has painted the scene's first frame, printing the monotonic clock's
// time of it in nanoseconds ("first frame <ns>", for timing the start-up);
// with --screenshot the window's picture is then saved to FILE as PNG (the
// exit code says whether it was).

#include "app/app_window.h"
#include "engine/vx_player.h"
#include "equation/eq_format_hook.h"
#include "objects/object_kinds.h"
#include "platform/audio_device.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/paint_threads.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({ QStringLiteral("frames"), QStringLiteral("Quit after N frames."), QStringLiteral("N") });
    args.addOption({ QStringLiteral("first-frame"), QStringLiteral("Quit once the first frame is painted.") });
    args.addOption({ QStringLiteral("screenshot"), QStringLiteral("Save the window as PNG before quitting."), QStringLiteral("FILE") });
    args.process(app);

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
    window.Host().Show();

    int exitCode = 0;
    const int64_t frames = args.value(QStringLiteral("frames")).toLongLong();
    const QString shot = args.value(QStringLiteral("screenshot"));
    const bool firstFrame = args.isSet(QStringLiteral("first-frame"));
    QTimer watch;
    if (frames > 0 || firstFrame) {
        // Looks at the frame count between frames; the first frame is the
        // one playing drew at the start, painted by the first pass of the
        // event loop.
        watch.setInterval(firstFrame ? 0 : 5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (firstFrame) {
                window.Host().PaintNow();
                std::printf("first frame %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count()));
                std::fflush(stdout);
            } else if (window.Player().FrameCount() < frames)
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
