// mirelo: the program. The course in its main window.
//
//   mirelo [--data DIR] [--course DIR] [--content-url URL] [--windowed]
//          [--frames N | --first-frame] [--screenshot FILE]
//   mirelo --help | --version
//
// The options are read before the user interface starts (program_options.h).
// The course lives in --data DIR, else in "mirelo" of the user's data folder
// ($XDG_DATA_HOME, normally ~/.local/share). On a first start, when that folder
// holds no course yet, the course of --course DIR (else the one installed with
// the program) is copied into it. Volume archives are downloaded from
// --content-url URL, else from the setting "content/url" of
// ~/.config/mirelo/mirelo.ini ("network/probeHost" and "network/probePort"
// name the host the connection check reaches). The program ends as on a close
// of its window when the window system destroys the window and on SIGINT,
// SIGTERM and SIGHUP.

#include "app/app_folders.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/program_options.h"
#include "app/quit_signals.h"
#include "engine/vx_player.h"
#include "equation/eq_format_hook.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/http.h"

#include <QApplication>
#include <QSettings>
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

    // The course folder, and the course put there on a first start.
    const QString course = mirelo::ChooseCourseFolder(options.Data);
    if (!mirelo::CourseInstalled(course)) {
        if (const std::optional<QString> source = mirelo::FindCourseSource(options.Course))
            mirelo::InstallCourse(*source, course);
        else
            std::fprintf(stderr, "mirelo: no course in %s and none to install\n", qPrintable(course));
    }

    // Where volumes are downloaded from.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("mirelo"), QStringLiteral("mirelo"));
    mirelo::TMainFrmOptions window;
    window.ContentBaseUrl =
        options.ContentUrlSet ? options.ContentUrl : settings.value(QStringLiteral("content/url")).toString();
    mirelo::platform::THttpSettings http = mirelo::platform::DefaultHttpSettings();
    http.ProbeHost = settings.value(QStringLiteral("network/probeHost"), http.ProbeHost).toString();
    http.ProbePort = settings.value(QStringLiteral("network/probePort"), http.ProbePort).toInt();
    mirelo::platform::SetDefaultHttpSettings(http);
    window.Http = http;
    window.FullScreen = !options.Windowed;

    mirelo::TMainDataObj data(course);
    mirelo::TMainFrm frm(data, window);
    frm.Host().OnWindowGone = [] { QApplication::quit(); };
    frm.Show();

    int exitCode = 0;
    QTimer watch;
    if (options.Frames > 0 || options.FirstFrame) {
        // Looks at the frame count between frames; the menu's player comes at
        // the end of the start-up chain. The first frame is the one the menu's
        // player drew when it started, painted here at once.
        watch.setInterval(options.FirstFrame ? 0 : 5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            mirelo::TVXPlayer* player = frm.ScenePlayer();
            if (!player || player->FrameCount() < (options.FirstFrame ? 1 : options.Frames))
                return;
            watch.stop();
            if (options.FirstFrame) {
                frm.Host().PaintNow();
                std::printf("first frame %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch()).count()));
                std::fflush(stdout);
            }
            if (!options.Screenshot.isEmpty()) {
                frm.Host().InvalidateAll();
                frm.Host().PaintNow();
                QByteArray png;
                if (!frm.Host().Backing().Encode(png, "PNG")
                    || !mirelo::platform::SaveFileAtomic(options.Screenshot, png)) {
                    std::fprintf(stderr, "mirelo: could not write %s\n", qPrintable(options.Screenshot));
                    exitCode = 1;
                }
            }
            frm.CloseWindow();
        });
        watch.start();
    }
    const int result = app.exec();
    return exitCode ? exitCode : result;
}
