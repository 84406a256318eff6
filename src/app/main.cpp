// mirelo: the program. The course in its main window.
//
//   mirelo [--data DIR] [--course DIR] [--content-url URL] [--windowed]
//          [--frames N | --first-frame] [--screenshot FILE] [--frame-times]
//   mirelo --scene FILE [--frames N | --first-frame] [--screenshot FILE]
//          [--frame-times]
//   mirelo --help | --version
//
// The options are read before the user interface starts (program_options.h).
// The course lives in --data DIR, else in "mirelo" of the user's data folder
// ($XDG_DATA_HOME, normally ~/.local/share). On a first start, when that folder
// holds no course yet, the course of --course DIR (else the one installed with
// the program) is copied into it; an install cut short (a full disk) is
// reported in the window with its cause and completed at a later start, never
// replacing a file the folder holds but the program's own start files where
// they differ from the shipped ones (app_folders.h), and a second start
// meanwhile waits for the first one's install, or for a quit signal, which
// ends it. An argument the file-name encoding cannot hold is refused (status
// 2). Volume archives are downloaded from
// --content-url URL, else from the setting "content/url" of
// ~/.config/mirelo/mirelo.ini ("network/probeHost" and "network/probePort"
// name the host the connection check reaches; "content/sha256/N" the SHA-256
// volume N's archive must have; "audio/sdlLibrary" and
// "audio/sndfileLibrary" the sound libraries to load in place of
// libSDL2-2.0.so.0 and libsndfile.so.1). The program ends as on a close
// of its window when the window system destroys the window and on SIGINT,
// SIGTERM and SIGHUP. --scene FILE plays one scene file in a window of its
// own, without the course.
//
// Exit status: 0 on a close of the window; 2 for a bad option; 1 when the
// screenshot cannot be written or --scene's file does not play; 3 when the
// course did not start (no course, a damaged resource package, no sound, a
// menu that does not open): its message box waits for OK, and OK ends the
// program with that status. --frames N and --first-frame end such a run too,
// N frames (at the player's pace) after the box showed, or once it is
// painted, and the screenshot shows the box. A volume (or another part of the
// course) that does not open shows its box, whose OK returns to the menu;
// --frames N ends such a run likewise, with 0 (the course did start), unless
// the menu then does not open either (3). So does a run that shows the
// download form (the player waits paused behind it), with 0.

#include "app/app_folders.h"
#include "app/app_window.h"
#include "app/download_form.h"
#include "app/downloader.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/program_options.h"
#include "app/quit_signals.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "platform/audio_device.h"
#include "equation/eq_format_hook.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/http.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QStringConverter>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The status of a run whose course did not start.
constexpr int kCourseDidNotStart = 3;

long long MonotonicNanoseconds()
{
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// --frame-times: a line "frame <n> <ns>" as the window's paint event arrives
// (the program has one native window), n the player's frame count then, and
// a line "wait <ns>" as the start-up's wait of a second before the menu ends
// (for telling the designed waits of the start-up from its work).
class TFrameTimes : public QObject {
public:
    explicit TFrameTimes(std::function<mirelo::TVXPlayer*()> player)
        : FPlayer(std::move(player))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const mirelo::TVXPlayer* p = FPlayer();
            std::printf("frame %lld %lld\n", p ? static_cast<long long>(p->FrameCount()) : -1LL, MonotonicNanoseconds());
            std::fflush(stdout);
        } else if (event->type() == QEvent::Timer) {
            const auto* timer = qobject_cast<QTimer*>(watched);
            if (timer && timer->interval() == int(mirelo::TMainFrm::WaitInterval) && !FPlayer()) {
                std::printf("wait %lld\n", MonotonicNanoseconds());
                std::fflush(stdout);
            }
        }
        return false;
    }

private:
    std::function<mirelo::TVXPlayer*()> FPlayer;
};

// --frames and --first-frame: looks at the frame count between frames and,
// once there, prints the first frame's time, saves the window and closes it.
// The first frame is the one the player drew when it started, painted here at
// once. player answers null while no player plays yet (the course's menu
// player comes at the end of its start-up chain). atBox answers true once the
// run waits at a message box that a player may never get past: the start
// stopped there, or a part of the course did not open (its player closed),
// or at the download form (its player paused).
// From then on the watch counts frames of its own at the player's pace, so
// that the run ends N frames later showing the box (--first-frame: once the
// box is painted, printing no time), whatever the box's OK does meanwhile.
void WatchFrames(QTimer& watch, const mirelo::TProgramOptions& options, std::function<mirelo::TVXPlayer*()> player,
                 std::function<bool()> atBox, mirelo::TControlHost& host, std::function<void()> close, int& exitCode)
{
    if (options.Frames <= 0 && !options.FirstFrame)
        return;
    watch.setInterval(options.FirstFrame ? 0 : 5);
    // Frames counted since the box showed; -1 before.
    auto boxFrames = std::make_shared<int64_t>(-1);
    QObject::connect(&watch, &QTimer::timeout, [&watch, &options, &host, &exitCode, player, atBox, close, boxFrames] {
        const bool stopped = *boxFrames >= 0 || (atBox && atBox());
        if (stopped) {
            if (*boxFrames < 0) {
                *boxFrames = 0;
                watch.setInterval(mirelo::TVXPlayer::FrameMilliseconds);
            } else {
                ++*boxFrames;
            }
            if (!options.FirstFrame && *boxFrames < options.Frames)
                return;
        } else {
            // The scene's first picture is drawn as it starts playing, before
            // the first tick of its frame timer.
            mirelo::TVXPlayer* p = player();
            if (!p || (options.FirstFrame ? !p->MainScene().Playing() : p->FrameCount() < options.Frames))
                return;
        }
        watch.stop();
        if (options.FirstFrame) {
            host.PaintNow();
            if (!stopped) {
                std::printf("first frame %lld\n", MonotonicNanoseconds());
                std::fflush(stdout);
            }
        }
        if (!options.Screenshot.isEmpty()) {
            host.InvalidateAll();
            host.PaintNow();
            QByteArray png;
            if (!host.Backing().Encode(png, "PNG") || !mirelo::platform::SaveFileAtomic(options.Screenshot, png)) {
                std::fprintf(stderr, "mirelo: could not write %s\n", qPrintable(options.Screenshot));
                exitCode = 1;
            }
        }
        close();
    });
    watch.start();
}

// The sound libraries the settings name, for both kinds of start.
void NameSoundLibraries()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("mirelo"), QStringLiteral("mirelo"));
    mirelo::platform::SetAudioLibraries({ settings.value(QStringLiteral("audio/sdlLibrary")).toString().toStdString(),
        settings.value(QStringLiteral("audio/sndfileLibrary")).toString().toStdString() });
}

// --scene: the scene in a window of its own, at the scene's size.
int PlayScene(const mirelo::TProgramOptions& options, const mirelo::TQuitOnSignals& quitOnSignals)
{
    // Sound as in the course, but the sound libraries load with the first
    // sound rather than before the first frame (there is no intro to hide
    // them behind); without them, or without a device, the scene plays
    // silently and the log says why.
    mirelo::platform::PrepareAudio();
    mirelo::TAppWindow window;
    if (!window.Play(options.Scene)) {
        std::fprintf(stderr, "mirelo: %s does not play\n", qPrintable(options.Scene));
        return 1;
    }
    const mirelo::TVXScene& scene = window.Player().MainScene();
    window.FitToScene(scene.ViewWidth(), scene.ViewHeight());
    window.Host().OnWindowGone = [] { QApplication::quit(); };
    window.Host().Show();
    TFrameTimes frameTimes([&window] { return &window.Player(); });
    if (options.FrameTimes)
        qApp->installEventFilter(&frameTimes);
    int exitCode = 0;
    QTimer watch;
    // No box stops a scene played alone: it plays from its first frame.
    WatchFrames(watch, options, [&window] { return &window.Player(); }, nullptr, window.Host(),
                [] { QApplication::quit(); }, exitCode);
    const int result = quitOnSignals.Exec();
    return exitCode ? exitCode : result;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        // A name the file-name encoding cannot hold would come back as another
        // name (the course installed into a sibling folder): refused.
        if (i > 0 && QFile::encodeName(arguments.last()) != QByteArray(argv[i])) {
            std::fprintf(stderr,
                "mirelo: the argument \"%s\" is not valid in this system's file-name encoding (%s); "
                "give the folder or file a name that is\n",
                argv[i], QStringConverter::nameForEncoding(QStringConverter::System));
            return 2;
        }
    }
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
    NameSoundLibraries();
    if (!options.Scene.isEmpty())
        return PlayScene(options, quitOnSignals);

    // The course folder, and the course put there (or completed there) from
    // the one shipped; an install that stays incomplete is told in the window
    // and tried again at the next start.
    // A second start at the same time waits here for the first one's install.
    // A quit signal ends the wait (and the install) at once, with nothing
    // written.
    const QString course = mirelo::ChooseCourseFolder(options.Data);
    mirelo::TInstallHooks install;
    install.OnWait = [&course] {
        std::fprintf(stderr, "mirelo: waiting for another start to finish installing the course in %s\n",
            qPrintable(course));
    };
    install.Stop = [&quitOnSignals] { return quitOnSignals.Received() != 0; };
    const std::optional<QString> source = mirelo::FindCourseSource(options.Course);
    const mirelo::TCoursePreparation preparation = mirelo::PrepareCourse(course, source, install);
    if (preparation.State == mirelo::TCoursePreparation::TState::Stopped) {
        std::fprintf(stderr, "mirelo: stopped before the course in %s was ready\n", qPrintable(course));
        return 0;
    }
    if (preparation.State == mirelo::TCoursePreparation::TState::NoCourse)
        std::fprintf(stderr, "mirelo: no course in %s and none to install\n", qPrintable(course));
    else if (preparation.Install.Fault == mirelo::TInstallFault::LinkLeadsNowhere)
        std::fprintf(stderr, "mirelo: %s leads to %s, which is not there: connect that disk\n",
            qPrintable(preparation.Install.Where), qPrintable(preparation.Install.LeadsTo));
    else if (preparation.State == mirelo::TCoursePreparation::TState::Incomplete)
        std::fprintf(stderr, "mirelo: the course in %s is not complete: %d files could not be copied (%s)\n",
            qPrintable(course), int(preparation.Install.Missing), mirelo::InstallFaultText(preparation.Install.Fault));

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
    // The archives' checksums the content service publishes, "content/sha256/N"
    // for volume N as 64 hex digits, passed on as written: a value that is no
    // SHA-256 can never match, so that volume does not download until the
    // setting is mended, and the download form says what is wrong with it.
    for (int32_t n = 1; n <= 5; ++n) {
        const QString key = mirelo::TDownloadManFrm::ChecksumSettingKey(n);
        if (!settings.contains(key))
            continue;
        // A value with a comma reads as a list.
        const QVariant value = settings.value(key);
        const QString text
            = value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
        const mirelo::TSha256Text sha = mirelo::ParseSha256Text(text);
        if (!sha.Ok())
            std::fprintf(stderr, "mirelo: %s is no SHA-256 (64 hex digits): it has %s; volume %d will not download\n",
                qPrintable(key), qPrintable(sha.Contents()), int(n));
        window.ArchiveSha256.insert(n, text.toUtf8());
    }
    window.FullScreen = !options.Windowed;
    window.StartNotice = mirelo::InstallFailureMessage(preparation);
    window.CourseSource = source;

    mirelo::TMainDataObj data(course);
    mirelo::TMainFrm frm(data, window);
    frm.Host().OnWindowGone = [] { QApplication::quit(); };
    TFrameTimes frameTimes([&frm] { return frm.ScenePlayer(); });
    if (options.FrameTimes)
        app.installEventFilter(&frameTimes);
    frm.Show();

    int exitCode = 0;
    QTimer watch;
    WatchFrames(watch, options, [&frm] { return frm.ScenePlayer(); },
                [&frm] {
                    return frm.StartFailed() || frm.OpenFailed() || (frm.Downloader() && frm.Downloader()->Visible());
                },
                frm.Host(), [&frm] { frm.CloseWindow(); },
                exitCode);
    const int result = quitOnSignals.Exec();
    if (exitCode == 0 && frm.StartFailed())
        exitCode = kCourseDidNotStart;
    return exitCode ? exitCode : result;
}
