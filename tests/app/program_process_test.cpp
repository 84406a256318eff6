// The real program as a user starts and stops it: its options are read before
// any display is needed, and stopped from outside (SIGTERM, Ctrl+C, its
// window destroyed by another X client) it ends as on a close of its window,
// with status 0.

#include "app/app_folders.h"
#include "app/app_strings.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "graphics/dex_button.h"
#include "objects/object_kinds.h"
#include "sample_course/sample_course.h"
#include "sample_scene/sample_scene.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "xvfb/xvfb_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace mirelo {
namespace {

bool WaitFor(const std::function<bool()>& done, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The program's environment for a run without a display or sound device,
// its data and settings under temp.
QProcessEnvironment OffscreenEnvironment(const platform::TTempFolder& temp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), temp.FilePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.FilePath(QStringLiteral("config")));
    return env;
}

TEST(ProgramOptionsProcess, HelpVersionAndBadValuesNeedNoDisplay)
{
    struct TCase {
        QStringList Args;
        int Status;
        const char* Out;
    };
    const TCase cases[] = {
        { { QStringLiteral("--help") }, 0, "Usage: mirelo" },
        { { QStringLiteral("--version") }, 0, "mirelo " },
        { { QStringLiteral("--frames"), QStringLiteral("abc") }, 2, "--frames needs" },
        { { QStringLiteral("--screenshot"), QStringLiteral("x.png") }, 2, "--screenshot needs --frames" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MIRELO_PROGRAM), c.Args);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.Status);
        const QString out = QString::fromLocal8Bit(c.Status == 0 ? program.readAllStandardOutput()
                                                                 : program.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromLatin1(c.Out))) << out.toStdString();
    }
}

// --scene plays one scene file in a window of its own and leaves the course
// alone; a file that does not play ends the program with status 1.
// --frame-times prints a line for every paint, frame counts and times rising,
// and nothing without it.
TEST(ProgramOptionsProcess, SceneOptionPlaysOneSceneWithoutTheCourse)
{
    platform::TTempFolder temp(QStringLiteral("mirelo-scene-option"));
    ASSERT_TRUE(temp.Valid());
    const QString scene = WriteSampleScene(temp.Path());
    ASSERT_FALSE(scene.isEmpty());
    const QString shot = temp.FilePath(QStringLiteral("shot.png"));
    QString output;
    auto run = [&](const QStringList& args) {
        QProcess program;
        program.setProcessEnvironment(OffscreenEnvironment(temp));
        program.start(QStringLiteral(MIRELO_PROGRAM), args);
        EXPECT_TRUE(program.waitForFinished(30000));
        output = QString::fromLocal8Bit(program.readAllStandardOutput());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    };
    EXPECT_EQ(run({ QStringLiteral("--scene"), scene, QStringLiteral("--frames"), QStringLiteral("3"),
                    QStringLiteral("--screenshot"), shot }), 0);
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    int sky = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            sky += (image.pixel(x, y) & 0xFFFFFF) == 0x90C8F0;
    EXPECT_GT(sky, (image.width() / 4) * (image.height() / 4) / 10);
    EXPECT_FALSE(QDir(temp.FilePath(QStringLiteral("data/mirelo"))).exists());
    EXPECT_FALSE(output.contains(QStringLiteral("frame"))) << output.toStdString();

    EXPECT_EQ(run({ QStringLiteral("--scene"), scene, QStringLiteral("--frames"), QStringLiteral("5"),
                    QStringLiteral("--frame-times") }), 0);
    long long lastFrame = -1, lastNs = 0;
    int paints = 0;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(u' ');
        ASSERT_EQ(words.size(), 3) << line.toStdString();
        EXPECT_EQ(words[0], QStringLiteral("frame"));
        const long long frame = words[1].toLongLong(), ns = words[2].toLongLong();
        EXPECT_GE(frame, lastFrame);
        EXPECT_GT(ns, lastNs);
        lastFrame = frame;
        lastNs = ns;
        ++paints;
    }
    EXPECT_GE(paints, 2);
    EXPECT_GE(lastFrame, 4);

    EXPECT_EQ(run({ QStringLiteral("--scene"), temp.FilePath(QStringLiteral("none.gmf")), QStringLiteral("--frames"),
                    QStringLiteral("1") }), 1);
}

// Without a sound library (the settings name one that does not exist) the
// course's start-up shows its message once the intro has run, and OK ends the
// program with the status of a course that did not start (3); the course
// itself is in place, so nothing else is the matter.
TEST(ProgramSound, AMissingSoundLibraryIsReportedAndOKEndsTheProgram)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    if (!test::XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    // Where the box shows in the window of 1280 x 720: over the work area
    // under the caption strip.
    TQOMessageFrm box;
    box.MessageDialog(strings::AudioError(), TMsgDlgType::mtError, mbOK);
    box.SetBounds(0, 0, 1280, 720 - TMainFrm::CaptionHeight);
    const TRectF strip = box.TypeStrip().AbsoluteRect();
    const TRectF ok = box.Button(0).AbsoluteRect();
    const QString probe = QStringLiteral("\"$3\"");
    const QString steps = QStringList {
        QStringLiteral("%1 wait-ink Mirelo %2 %3 %4 %5 %6 60")
            .arg(probe)
            .arg(int(strip.Left) + 2)
            .arg(int(strip.Top + TMainFrm::CaptionHeight) + 2)
            .arg(int(strip.Width()) - 4)
            .arg(int(strip.Height()) - 4)
            .arg(QString::number(TQOMessageFrm::TypeColor(TMsgDlgType::mtError) & 0xFFFFFFu, 16).rightJustified(6, u'0')),
        QStringLiteral("%1 click Mirelo %2 %3")
            .arg(probe)
            .arg(int((ok.Left + ok.Right) / 2))
            .arg(int((ok.Top + ok.Bottom) / 2 + TMainFrm::CaptionHeight)),
    }.join(QStringLiteral(" && "));
    // A program left waiting is closed, so that the test ends.
    const QString script = QStringLiteral("\"$1\" --data \"$2/course\" --windowed & pid=$!\n"
                                          "%1\nsteps=$?\necho $steps > \"$2/steps\"\n"
                                          "[ $steps = 0 ] || %2 close Mirelo\n"
                                          "wait $pid\necho $? > \"$2/status\"\n")
                               .arg(steps, probe);
    const char* const keys[] = { "audio/sdlLibrary", "audio/sndfileLibrary" };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        platform::TTempFolder folder(QStringLiteral("mirelo-sound-library"));
        ASSERT_TRUE(folder.Valid());
        const QString missing = QStringLiteral("libmirelo-no-such-library.so.1");
        {
            QSettings settings(folder.FilePath(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
            settings.setValue(QString::fromLatin1(key), missing);
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        const test::TXvfbRun run = test::RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                          QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM),
                                                          folder.Path(), QStringLiteral(MIRELO_X11_PROBE) },
            folder.FilePath(QStringLiteral("config")), 120000);
        ASSERT_TRUE(run.Ended) << "the program or the probe did not end";
        EXPECT_EQ(ReadText(folder.FilePath(QStringLiteral("steps"))), QStringLiteral("0")) << run.Errors;
        EXPECT_EQ(ReadText(folder.FilePath(QStringLiteral("status"))), QStringLiteral("3")) << run.Errors;
        EXPECT_NE(run.Errors.find(missing.toStdString()), std::string::npos) << run.Errors;
        EXPECT_TRUE(QFileInfo(folder.FilePath(QStringLiteral("course/Data/Main.gmf"))).isFile());
    }
#endif
}

// The error strip of the message box with this message, which the main
// window shows over its work area, shows in a screenshot of the window: most
// of the strip has its colour (its word "ERROR" covers a little of it). The
// panel's height, and so the strip's place, follows the message.
bool ShowsTheErrorBox(const QImage& image, const QString& message)
{
    TQOMessageFrm box;
    box.MessageDialog(message, TMsgDlgType::mtError, mbOK);
    box.SetBounds(0, 0, float(image.width()), float(image.height()) - TMainFrm::CaptionHeight);
    const TRectF strip = box.TypeStrip().AbsoluteRect();
    const QRgb colour = TQOMessageFrm::TypeColor(TMsgDlgType::mtError) & 0xFFFFFFu;
    const int top = int(strip.Top + TMainFrm::CaptionHeight);
    int pixels = 0, coloured = 0;
    for (int y = top + 2; y < top + int(strip.Height()) - 2; ++y)
        for (int x = int(strip.Left) + 2; x < int(strip.Right) - 2; ++x, ++pixels)
            coloured += image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFFu) == colour;
    return pixels > 0 && coloured > pixels * 3 / 4;
}

// A course that does not start stops at its message box, which waits for a
// person's OK; a run with --frames ends all the same, N frames after the box
// showed, with status 3 and the box in its screenshot, and --first-frame ends
// once the box is painted, printing no first frame. The whole course plays
// its menu and ends with 0, no box in the picture. Each course is installed
// from a source of its own (a damaged file there stays damaged, since the
// start puts back only files that differ from the source). A course folder
// that is a link to a disk not connected is told as such, and nothing is made
// on the disk's bare mount point.
TEST(ProgramStartFailure, FramesEndARunWhoseCourseDoesNotStartWithTheBoxShowing)
{
    RegisterObjectKinds();
    struct TCase {
        const char* Name;
        // What is done to a source of the sample course; null: an empty source.
        std::function<bool(const QString& source)> Damage;
        // A sound library the settings name instead of the real one.
        bool NoSoundLibrary;
        int Status;
        // The box's message (none shows with status 0).
        QString Message;
        // The course folder, when it is a link to a disk that is not
        // connected (relative to the test's folder): the link and where it
        // leads.
        const char* Link = nullptr;
        const char* LeadsTo = nullptr;
    };
    auto overwrite = [](const char* file, const QByteArray& bytes) {
        return [file, bytes](const QString& source) {
            return platform::SaveFileAtomic(source + u'/' + QString::fromLatin1(file), bytes);
        };
    };
    const auto whole = [](const QString&) { return true; };
    const QString damaged = strings::ResourceString(strings::InstallError);
    const TCase cases[] = {
        { "no course", nullptr, false, 3, damaged },
        // Shorter than the package's header.
        { "a damaged resource package", overwrite("Data/GUI.rsf", QByteArray("GUI")), false, 3, damaged },
        { "a menu that does not open", overwrite("Data/Main.gmf", QByteArray(200, 'x')), false, 3,
            strings::ResourceString(strings::DataFileError) },
        { "no sound library", whole, true, 3, strings::AudioError() },
        { "the whole course", whole, false, 0, damaged },
        { "a course folder on a disk not connected", whole, false, 3, {}, "data", "usb/mirelo" },
    };
    // The sample course is written once, before the first run: its tables'
    // locks are not taken again in this process once it has started a
    // program (ThreadSanitizer's builds lose sight of a lock the main thread
    // takes after Qt started a process, and report its lease thread).
    platform::TTempFolder written(QStringLiteral("mirelo-start-failure"));
    ASSERT_TRUE(written.Valid());
    ASSERT_TRUE(course::WriteSampleCourse(written.FilePath(QStringLiteral("course"))));
    for (const TCase& c : cases) {
        platform::TTempFolder temp(QStringLiteral("mirelo-start-failure"));
        ASSERT_TRUE(temp.Valid());
        const QString source = temp.FilePath(QStringLiteral("course"));
        ASSERT_TRUE(QDir().mkpath(source));
        if (c.Damage) {
            ASSERT_TRUE(InstallCourse(written.FilePath(QStringLiteral("course")), source).Ok);
            ASSERT_TRUE(c.Damage(source)) << c.Name;
        }
        if (c.NoSoundLibrary) {
            QSettings settings(temp.FilePath(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("audio/sdlLibrary"), QStringLiteral("libmirelo-no-such-library.so.1"));
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        QString message = c.Message;
        if (c.Link) {
            ASSERT_TRUE(QDir().mkpath(temp.FilePath(QStringLiteral("usb")))); // the bare mount point
            const QString link = temp.FilePath(QString::fromLatin1(c.Link));
            const QString leadsTo = temp.FilePath(QString::fromLatin1(c.LeadsTo));
            ASSERT_TRUE(QFile::link(leadsTo, link));
            message = strings::InstallLinkLeadsNowhere(link, leadsTo);
        }
        const QString shot = temp.FilePath(QStringLiteral("shot.png"));
        const QStringList ends[] = { { QStringLiteral("--frames"), QStringLiteral("5"), QStringLiteral("--screenshot"),
                                       shot },
                                     { QStringLiteral("--first-frame") } };
        for (const QStringList& end : ends) {
            SCOPED_TRACE(std::string(c.Name) + ", " + end.join(u' ').toStdString());
            QFile::remove(shot);
            QProcess program;
            program.setProcessEnvironment(OffscreenEnvironment(temp));
            program.start(QStringLiteral(MIRELO_PROGRAM),
                QStringList { QStringLiteral("--data"), temp.FilePath(QStringLiteral("data")), QStringLiteral("--course"),
                    source, QStringLiteral("--windowed") }
                    + end);
            // A run left waiting at its box fails here rather than holding
            // the test command up.
            if (!program.waitForFinished(90000)) {
                program.kill();
                program.waitForFinished(5000);
                ADD_FAILURE() << "the run did not end";
                break;
            }
            const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), c.Status) << program.readAllStandardError().toStdString();
            if (end.contains(QStringLiteral("--first-frame"))) {
                EXPECT_EQ(out.contains(QStringLiteral("first frame")), c.Status == 0) << out.toStdString();
                continue;
            }
            const QImage image(shot);
            ASSERT_FALSE(image.isNull()) << "no screenshot";
            EXPECT_EQ(ShowsTheErrorBox(image, message), c.Status != 0);
        }
        if (c.Link)
            EXPECT_EQ(QDir(temp.FilePath(QStringLiteral("usb"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                QStringList())
                << "nothing made where the link leads";
    }
}

// A scene played alone loads the sound libraries only with its first sound
// (its first frame does not wait for them): without them it plays silently.
TEST(ProgramSound, ASceneAloneStillPlaysWithoutTheSoundLibraries)
{
    platform::TTempFolder temp(QStringLiteral("mirelo-scene-sound"));
    ASSERT_TRUE(temp.Valid());
    const QString scene = WriteSampleScene(temp.Path());
    ASSERT_FALSE(scene.isEmpty());
    {
        QSettings settings(temp.FilePath(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("audio/sdlLibrary"), QStringLiteral("libmirelo-no-such-library.so.1"));
        settings.setValue(QStringLiteral("audio/sndfileLibrary"), QStringLiteral("libmirelo-no-such-library.so.1"));
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    QProcess program;
    program.setProcessEnvironment(OffscreenEnvironment(temp));
    program.start(QStringLiteral(MIRELO_PROGRAM), { QStringLiteral("--scene"), scene, QStringLiteral("--frames"),
                                                      QStringLiteral("3") });
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// The program under xvfb-run, through a shell that notes its process id and,
// at the end, its exit status; then is runs inside the same X session.
class ProgramStopped : public ::testing::Test {
protected:
    void SetUp() override
    {
        Xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (Xvfb.isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed";
        ASSERT_TRUE(Temp.Valid());
        ASSERT_TRUE(QDir().mkpath(TmpDir()));
    }
    QString TmpDir() const { return Temp.FilePath(QStringLiteral("tmp")); }
    // The program has put its whole course into the data folder and marked it
    // complete (its signal handlers are in place by then, and what is left of
    // its start does not hang on copies a loaded disk makes slow).
    bool CourseInstalled() const
    {
        return QFile::exists(Temp.FilePath(QStringLiteral("data/mirelo/Data/Main.gmf")))
            && QFile::exists(Temp.FilePath(QStringLiteral("data/mirelo/.mirelo-install")));
    }

    // Starts the program; then runs `then` (a shell command, may be empty).
    void Start(const QString& then)
    {
        QFile::remove(Temp.FilePath(QStringLiteral("pid")));
        QFile::remove(Temp.FilePath(QStringLiteral("status")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("TMPDIR"), TmpDir());
        env.insert(QStringLiteral("XDG_DATA_HOME"), Temp.FilePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Temp.FilePath(QStringLiteral("config")));
        Program.setProcessEnvironment(env);
        const QString script = QStringLiteral("\"$1\" & pid=$!\necho $pid > \"$2\"\n%1\nwait $pid\necho $? > \"$3\"\n")
                                   .arg(then);
        Program.start(Xvfb, { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                              QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                              QStringLiteral(MIRELO_PROGRAM), Temp.FilePath(QStringLiteral("pid")),
                              Temp.FilePath(QStringLiteral("status")) });
        ASSERT_TRUE(Program.waitForStarted(10000));
    }
    // The program's process id, once its course is in place.
    qint64 RunningProgram()
    {
        qint64 pid = 0;
        EXPECT_TRUE(WaitFor([&] {
            pid = ReadText(Temp.FilePath(QStringLiteral("pid"))).toLongLong();
            return pid > 0 && CourseInstalled();
        }, 30));
        return pid;
    }
    // The program catches the signal: its handler is in place (a job started
    // in the background of a shell begins with Ctrl+C ignored, so one sent
    // earlier would be lost).
    static bool Catches(qint64 pid, int number)
    {
        for (const QString& line : ReadText(QStringLiteral("/proc/%1/status").arg(pid)).split(u'\n'))
            if (line.startsWith(QStringLiteral("SigCgt:"))) {
                bool ok = false;
                const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
                return ok && (mask >> (number - 1) & 1) != 0;
            }
        return false;
    }
    // The program's exit status, -1 when it did not end.
    int Ended()
    {
        if (!Program.waitForFinished(60000)) {
            // The program itself too: killing xvfb-run leaves it playing.
            if (const qint64 pid = ReadText(Temp.FilePath(QStringLiteral("pid"))).toLongLong(); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
            Program.kill();
            Program.waitForFinished(5000);
            return -1;
        }
        bool ok = false;
        const int status = ReadText(Temp.FilePath(QStringLiteral("status"))).toInt(&ok);
        return ok ? status : -1;
    }

    QString Xvfb;
    platform::TTempFolder Temp;
    QProcess Program;
};

TEST_F(ProgramStopped, BySigtermOrCtrlCItEndsAsOnAClose)
{
    for (const int number : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(number);
        Start(QString());
        const qint64 pid = RunningProgram();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor([&] { return Catches(pid, number); }, 60)) << "the program never caught the signal";
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // into the start-up chain
        ASSERT_EQ(::kill(pid_t(pid), number), 0);
        EXPECT_EQ(Ended(), 0) << Program.readAllStandardError().toStdString();
    }
}

TEST_F(ProgramStopped, WithItsWindowDestroyedItEndsAsOnAClose)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    Start(QStringLiteral("\"%1\" destroy Mirelo").arg(QStringLiteral(MIRELO_X11_PROBE)));
    EXPECT_EQ(Ended(), 0) << Program.readAllStandardError().toStdString();
#endif
}

// A first start of the course install, in this process, held in its first
// copy (as on a slow disk) until Release; the sample course ships from
// <temp>/course into <temp>/data/mirelo.
class THeldStart {
public:
    explicit THeldStart(const platform::TTempFolder& temp)
        : Source(temp.FilePath(QStringLiteral("course")))
        , Folder(temp.FilePath(QStringLiteral("data/mirelo")))
    {
        RegisterObjectKinds();
        if (!course::WriteSampleCourse(Source))
            return;
        FGo = FGoOn.get_future().share();
        std::future<void> copying = FCopying.get_future();
        FStart = std::thread([this] {
            const TCourseFileCopy slow = [this](const QString& from, const QString& to) {
                if (!FEntered.exchange(true)) {
                    FCopying.set_value();
                    FGo.wait();
                }
                return QFile::remove(to) && QFile::copy(from, to);
            };
            Result = PrepareCourse(Folder, Source, slow);
        });
        // A start that never copies (it cannot happen on an empty folder)
        // is let go rather than waited for.
        if (copying.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            Release();
    }
    ~THeldStart() { Release(); }
    bool Holding() const { return FStart.joinable(); }
    // Lets the first start go on and waits for it to end.
    void Release()
    {
        if (!FReleased.exchange(true))
            FGoOn.set_value();
        if (FStart.joinable())
            FStart.join();
    }

    const QString Source;
    const QString Folder;
    TCoursePreparation Result;

private:
    std::promise<void> FCopying, FGoOn;
    std::shared_future<void> FGo;
    std::atomic<bool> FEntered { false }, FReleased { false };
    std::thread FStart;
};

// The program started on the course of a held first start.
void StartSecond(QProcess& second, const platform::TTempFolder& temp, const THeldStart& first)
{
    second.setProcessEnvironment(OffscreenEnvironment(temp));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(MIRELO_PROGRAM),
        { QStringLiteral("--data"), first.Folder, QStringLiteral("--course"), first.Source, QStringLiteral("--windowed"),
            QStringLiteral("--frames"), QStringLiteral("1") });
}

// Reads what the program printed until it says it waits for another start
// (or ends); true when it said so.
bool SaysItWaits(QProcess& program, QString& output)
{
    WaitFor([&] {
        program.waitForReadyRead(100);
        output += QString::fromLocal8Bit(program.readAll());
        return output.contains(QStringLiteral("waiting for another start")) || program.state() == QProcess::NotRunning;
    }, 60);
    return output.contains(QStringLiteral("waiting for another start"));
}

// Two starts at once: while a first start installs the course (this test,
// its first copy held up as on a slow disk), a second start of the program
// waits for that install and then finds the course complete. Neither reports
// a failure, and the course ends whole and marked.
TEST(CourseInstallProcess, ASecondStartWaitsForTheFirstStartsInstall)
{
    platform::TTempFolder temp(QStringLiteral("mirelo-two-starts"));
    ASSERT_TRUE(temp.Valid());
    THeldStart first(temp);
    ASSERT_TRUE(first.Holding());

    QProcess second;
    StartSecond(second, temp, first);
    ASSERT_TRUE(second.waitForStarted(10000));
    QString output;
    EXPECT_TRUE(SaysItWaits(second, output)) << output.toStdString();
    EXPECT_FALSE(platform::FileExists(first.Folder + QStringLiteral("/.mirelo-install"))) << "the first start is not done";

    first.Release();
    EXPECT_EQ(first.Result.State, TCoursePreparation::TState::Installed)
        << InstallFailureMessage(first.Result).toStdString();
    EXPECT_TRUE(InstallFailureMessage(first.Result).isEmpty());

    ASSERT_TRUE(second.waitForFinished(60000));
    output += QString::fromLocal8Bit(second.readAll());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("not complete"))) << output.toStdString();
    EXPECT_TRUE(platform::FileExists(first.Folder + QStringLiteral("/.mirelo-install")));
    const QDir shipped(first.Source);
    QDirIterator it(first.Source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = shipped.relativeFilePath(it.next());
        EXPECT_EQ(platform::ReadFileBounded(first.Folder + u'/' + file, 1 << 24),
            platform::ReadFileBounded(it.filePath(), 1 << 24))
            << file.toStdString();
    }
}

// A start that waits for another start's install ends at once on a quit
// signal (Ctrl+C, SIGTERM, SIGHUP), as on a close, with status 0 and nothing
// written; the first start, held meanwhile, then installs the course.
TEST(CourseInstallProcess, AStartThatWaitsEndsAtOnceOnAQuitSignal)
{
    platform::TTempFolder temp(QStringLiteral("mirelo-waiting-start"));
    ASSERT_TRUE(temp.Valid());
    THeldStart first(temp);
    ASSERT_TRUE(first.Holding());
    for (const int number : { SIGINT, SIGTERM, SIGHUP }) {
        SCOPED_TRACE(number);
        QProcess second;
        StartSecond(second, temp, first);
        ASSERT_TRUE(second.waitForStarted(10000));
        QString output;
        ASSERT_TRUE(SaysItWaits(second, output)) << output.toStdString();
        const QStringList before = test::Listing(first.Folder);
        ASSERT_EQ(::kill(pid_t(second.processId()), number), 0);
        // Far longer than the pause between looks at the lock, far shorter
        // than never.
        EXPECT_TRUE(second.waitForFinished(30000)) << "the signal did not end the waiting start";
        output += QString::fromLocal8Bit(second.readAll());
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
        EXPECT_EQ(test::Listing(first.Folder), before) << "nothing written";
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished(5000);
        }
    }
    first.Release();
    EXPECT_EQ(first.Result.State, TCoursePreparation::TState::Installed)
        << InstallFailureMessage(first.Result).toStdString();
}

// A course folder whose name the file-name encoding cannot hold (invalid
// UTF-8) is refused with a message and status 2: it would come back as
// another name, and the course would go into a folder next to it.
TEST(ProgramOptionsProcess, AFolderNameTheEncodingCannotHoldIsRefused)
{
    platform::TTempFolder temp(QStringLiteral("mirelo-bad-name"));
    ASSERT_TRUE(temp.Valid());
    QProcess program;
    program.setProcessEnvironment(OffscreenEnvironment(temp));
    program.start(QStringLiteral("sh"), { QStringLiteral("-c"),
                                            QStringLiteral("exec \"$1\" --data \"$2/caf$(printf '\\351')\" --frames 1"),
                                            QStringLiteral("sh"), QStringLiteral(MIRELO_PROGRAM), temp.Path() });
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("file-name encoding"))) << errors.toStdString();
    EXPECT_EQ(QDir(temp.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "no folder made";
}

} // namespace
} // namespace mirelo
