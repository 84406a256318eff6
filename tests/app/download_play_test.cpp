// Volume 3's download pressed through the real program as a child would, from
// outside (tools/x11_probe under a virtual X server), against a content
// service in this process: a partial download the server will not resume
// (416) comes from its first byte and the volume opens; another volume's
// archive is refused, told, and leaves nothing; a file where the volume's
// folder belongs is told at once, before the server is asked anything; a
// checksum setting that is no SHA-256 (a digit lost, a blank in it) is told
// on the form at once and at its retry, with nothing asked of the server. In
// each run the course's own data is byte-identical afterwards, and the
// volume's folder keeps no partial file, archive or private folder of an
// unpack.

#include "app_test_support.h"

#include "app/app_folders.h"
#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/download_form.h"
#include "app/message_box.h"
#include "platform/files.h"
#include "platform/zip_archive.h"
#include "support/loopback_http_server.h"
#include "play_steps.h"
#include "xvfb/xvfb_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSettings>

namespace mirelo {
namespace {

TEST(DownloadPlay, AVolumeDownloadEndsInTheVolumeOrInItsTrueCause)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    using namespace test;
    if (!XvfbRunAvailable())
        GTEST_SKIP() << "xvfb-run is not installed";
    RegisterObjectKinds();
    const QByteArray archive = course::VolumeArchive(3);
    ASSERT_FALSE(archive.isEmpty());
    const TPlayWindow win = TPlayWindow::Windowed();
    // The offer's download button on the form's card, centred in the window.
    const int cardLeft = int((float(win.Width) - TDownloadManFrm::CardWidth) / 2);
    const int cardTop = int((float(win.Height) - TDownloadManFrm::CardHeight) / 2);
    const QRect download(cardLeft + 73, cardTop + 237, 116, 56);
    // The error panel's cancel and retry.
    const QRect errorCancel(cardLeft + 65, cardTop + 212, 122, 56), errorRetry(cardLeft + 201, cardTop + 213, 126, 55);
    // The message box's panel under the caption strip, and its error strip.
    const QRect box(int((float(win.Width) - TQOMessageFrm::PanelWidth) / 2), int(CaptionStrip),
        int(TQOMessageFrm::PanelWidth), win.Height - int(CaptionStrip));
    const uint32_t errorStrip = TQOMessageFrm::TypeColor(TMsgDlgType::mtError) | 0xFF000000u;

    enum class TEnd { Opens, Refused, FileInPlace, BadChecksum };
    const QByteArray sha256 = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    struct TCase {
        const char* What;
        QByteArray Served; // as volume 3's archive
        int32_t RefuseResumes;
        QByteArray Checksum; // the settings' SHA-256 of the archive, when given
        QString Damage; // a shell command before the press
        TEnd End;
    };
    const TCase cases[] = {
        { "a partial download the server will not resume", archive, 1, sha256,
            QStringLiteral("mkdir -p \"$2/course/English3\" && cp \"$2/partial\" \"$2/course/English3/English3.download\""),
            TEnd::Opens },
        { "volume 2's archive as volume 3's", course::VolumeArchive(2), 0, {}, {}, TEnd::Refused },
        { "a file where the volume's folder belongs", archive, 0, sha256,
            QStringLiteral("printf notes > \"$2/course/English3\""), TEnd::FileInPlace },
        { "a checksum setting with a digit lost and a blank in it", archive, 0,
            sha256.left(20) + ' ' + sha256.mid(21), {}, TEnd::BadChecksum },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder folder;
        const QString volumeFolder = folder.File(QStringLiteral("course/English3"));
        TLoopbackHttpServer server;
        TServedResource volume;
        volume.Body = c.Served;
        volume.RefuseResumes = c.RefuseResumes;
        server.Serve(QStringLiteral("/course/English03/English3.zip"), volume);
        folder.Write(QStringLiteral("partial"), archive.left(archive.size() / 2));
        {
            QSettings settings(folder.File(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("content/url"), server.Url(QStringLiteral("/course/")));
            settings.setValue(QStringLiteral("network/probeHost"), QStringLiteral("127.0.0.1"));
            settings.setValue(QStringLiteral("network/probePort"), server.Port());
            if (!c.Checksum.isEmpty())
                settings.setValue(QStringLiteral("content/sha256/3"), QString::fromLatin1(c.Checksum));
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }

        TSteps steps(win);
        steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
        // The course's own data as the install left it.
        steps.Shell(QStringLiteral("cp -r \"$2/course/Data\" \"$2/data-before\""));
        if (!c.Damage.isEmpty())
            steps.Shell(c.Damage);
        ClickVolume(steps, 3);
        if (c.End == TEnd::FileInPlace) {
            // At once: within seconds, with nothing asked of the server.
            steps.Shell(QStringLiteral("\"$3\" wait-ink Mirelo %1 %2 %3 %4 %5 20")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(Rgb(errorStrip)));
        } else if (c.End == TEnd::BadChecksum) {
            // The error panel at once: its retry tells it again, its cancel
            // leaves.
            steps.ClickInkWindow(errorRetry, FromTColor(TDownloadManFrm::GoFace));
            steps.ClickInkWindow(errorCancel, FromTColor(TDownloadManFrm::StopFace));
            steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
        } else {
            steps.ClickInkWindow(download, FromTColor(TDownloadManFrm::GoFace));
            if (c.End == TEnd::Opens)
                WaitVolume(steps, 3);
            else
                steps.WaitInkWindow(box, errorStrip);
        }
        if (c.End != TEnd::Opens && c.End != TEnd::BadChecksum) {
            steps.ClickInkWindow(box, TQOMessageFrm::ButtonTextColor);
            steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
        }
        // $1 the program, $2 the test folder, $3 the probe.
        const QString script = QStringLiteral("\"$1\" --data \"$2/course\" %1 & pid=$!\n").arg(win.Options())
            + steps.Script()
            + QStringLiteral("\necho $? > \"$2/steps\"\n\"$3\" close Mirelo\nwait $pid\necho $? > \"$2/status\"\n");
        const TXvfbRun run = RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                              QStringLiteral(MIRELO_PROGRAM), folder.File(QString()),
                                              QStringLiteral(MIRELO_X11_PROBE) },
            folder.File(QStringLiteral("config")), 300000, win.ScreenWidth(), win.ScreenHeight());
        ASSERT_TRUE(run.Ended) << "the program or the probe did not end";
        EXPECT_EQ(folder.Read(QStringLiteral("failed")).trimmed().toStdString(), "") << run.Errors;
        EXPECT_EQ(folder.Read(QStringLiteral("steps")).trimmed(), QByteArray("0")) << run.Errors;
        EXPECT_EQ(folder.Read(QStringLiteral("status")).trimmed(), QByteArray("0")) << run.Errors;

        // Told in the box, whose first line goes to the log.
        auto told = [&](const QString& message) {
            const std::string line = ("message box, ERROR: " + message.section(u'\n', 0, 0)).toStdString();
            return run.Errors.find(line) != std::string::npos;
        };
        const QStringList left
            = QDir(volumeFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        switch (c.End) {
        case TEnd::Opens: {
            EXPECT_TRUE(left.contains(QStringLiteral("User.gmf"))) << left.join(u' ').toStdString();
            // The resume refused, then the archive from its first byte.
            QStringList ranges;
            for (const TSeenRequest& r : server.Requests())
                if (r.Method == QLatin1String("GET"))
                    ranges << r.Range;
            EXPECT_FALSE(ranges.value(0).startsWith(QStringLiteral("bytes=0-"))) << ranges.join(u' ').toStdString();
            EXPECT_TRUE(ranges.value(1).startsWith(QStringLiteral("bytes=0-"))) << ranges.join(u' ').toStdString();
            break;
        }
        case TEnd::Refused:
            EXPECT_TRUE(told(strings::VolumeDownloadRefused(3))) << run.Errors;
            EXPECT_TRUE(left.isEmpty()) << "nothing of it stays: " << left.join(u' ').toStdString();
            break;
        case TEnd::FileInPlace: {
            TCourseInstallResult inPlace;
            inPlace.Fault = TInstallFault::FileInPlace;
            inPlace.Where = volumeFolder;
            EXPECT_TRUE(told(VolumeFaultMessage(3, inPlace))) << run.Errors;
            EXPECT_TRUE(server.Requests().empty()) << "nothing asked of the server";
            EXPECT_EQ(folder.Read(QStringLiteral("course/English3")), "notes");
            break;
        }
        case TEnd::BadChecksum: {
            EXPECT_NE(run.Errors.find("content/sha256/3 is no SHA-256"), std::string::npos) << run.Errors;
            // Told at the press and at the retry.
            const QString errors = QString::fromStdString(run.Errors);
            EXPECT_EQ(errors.count(QStringLiteral("volume 3 does not download: content/sha256/3")), 2) << run.Errors;
            EXPECT_TRUE(server.Requests().empty()) << "nothing asked of the server";
            break;
        }
        }
        // No partial file, archive or private folder of an unpack left.
        for (const char* leftover : { ".download", ".zip", ".unzip" })
            EXPECT_TRUE(left.filter(QLatin1String(leftover)).isEmpty()) << left.join(u' ').toStdString();
        // The course's own data byte-identical.
        const QString before = folder.File(QStringLiteral("data-before"));
        const QString after = folder.File(QStringLiteral("course/Data"));
        EXPECT_EQ(Listing(before).size(), Listing(after).size());
        for (const QString& line : Listing(before)) {
            const QString path = line.section(u' ', 0, -2);
            const QString relative = QDir(before).relativeFilePath(path);
            if (QFileInfo(path).isFile())
                EXPECT_EQ(platform::ReadFileBounded(path, 1 << 26),
                    platform::ReadFileBounded(after + u'/' + relative, 1 << 26))
                    << relative.toStdString();
        }
    }
#endif
}

// Two copies of the real program on one course folder, each on a virtual X
// server of its own and pressed from outside as children would, against a
// content service in this process that serves volume 3's archive (with a
// lesson of 600 KB, so that it comes in a dozen ranges) slowly, 8 KB a
// second, until the steps have done what they test:
// - while the first downloads, the second's press waits for it (its log says
//   so) and its HỦY brings its menu back at once; the first's download
//   comes whole and opens, and a press in the second then opens the volume;
// - both press volume 3 and TẢI VỀ together: one downloads, the other waits,
//   and both end in the volume;
// - the second, waiting, ends at once on SIGTERM, with status 0; the first
//   ends in the volume.
// The course's own data is byte-identical afterwards, and the volume's
// folder keeps no partial file, archive or private folder of an unpack.
TEST(DownloadPlay, TwoProgramsOnOneCourseFolderGetAVolumeOneAtATime)
{
#ifndef MIRELO_X11_PROBE
    GTEST_SKIP() << "the X11 probe is not built (no xcb development files)";
#else
    using namespace test;
    RegisterObjectKinds();
    TXvfbServer firstScreen, secondScreen;
    if (!firstScreen.Running() || !secondScreen.Running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    std::vector<platform::TZipEntry> entries;
    for (const auto& [name, bytes] : course::VolumeEntries(3))
        entries.push_back({ name, bytes });
    entries.push_back({ QStringLiteral("lessons/filler.bin"), PatternBytes(600000, 33) });
    const QByteArray archive = platform::BuildZip(entries);
    ASSERT_FALSE(archive.isEmpty());
    const TPlayWindow win = TPlayWindow::Windowed();
    const int cardLeft = int((float(win.Width) - TDownloadManFrm::CardWidth) / 2);
    const int cardTop = int((float(win.Height) - TDownloadManFrm::CardHeight) / 2);
    // The offer's download button, and the waiting panel's cancel.
    const QRect download(cardLeft + 73, cardTop + 237, 116, 56);
    const QRect waitCancel(cardLeft + 133, cardTop + 241, 125, 55);
    const uint32_t go = FromTColor(TDownloadManFrm::GoFace), stop = FromTColor(TDownloadManFrm::StopFace);
    // A shell test waited for (up to 3 minutes, looked at five times a second).
    auto until = [](const QString& test) {
        return QStringLiteral("(i=0; until %1; do i=$((i+1)); [ $i -le 900 ] || exit 1; sleep 0.2; done)").arg(test);
    };
    const QString partial = QStringLiteral("[ -s \"$2/course/English3/English3.download\" ]");
    auto logged = [](const QString& program) {
        return QStringLiteral("grep -q 'another copy of the program is getting volume 3' \"$2/%1.log\"").arg(program);
    };

    enum class TCase { Cancel, Together, Terminated };
    for (const TCase c : { TCase::Cancel, TCase::Together, TCase::Terminated }) {
        SCOPED_TRACE(int(c));
        TempFolder folder;
        TLoopbackHttpServer server;
        const QString path = QStringLiteral("/course/English03/English3.zip");
        TServedResource slow;
        slow.Body = archive;
        slow.PauseMs = 250;
        slow.PieceBytes = 2048;
        server.Serve(path, slow);
        {
            QSettings settings(folder.File(QStringLiteral("config/mirelo/mirelo.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("content/url"), server.Url(QStringLiteral("/course/")));
            settings.setValue(QStringLiteral("network/probeHost"), QStringLiteral("127.0.0.1"));
            settings.setValue(QStringLiteral("network/probePort"), server.Port());
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }

        TSteps first(win), second(win);
        first.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
        first.Shell(QStringLiteral("cp -r \"$2/course/Data\" \"$2/data-before\""));
        second.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
        switch (c) {
        case TCase::Cancel:
            ClickVolume(first, 3);
            first.ClickInkWindow(download, go);
            WaitVolume(first, 3);
            first.Shell(QStringLiteral("touch \"$2/first-open\""));
            second.Shell(until(partial));
            ClickVolume(second, 3);
            second.Shell(until(logged(QStringLiteral("second"))));
            second.ClickInkWindow(waitCancel, stop);
            second.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
            second.Shell(QStringLiteral("[ -s \"$2/course/English3/English3.download\" ]"));
            second.Shell(QStringLiteral("touch \"$2/go\""));
            second.Shell(until(QStringLiteral("[ -e \"$2/first-open\" ]")));
            ClickVolume(second, 3);
            WaitVolume(second, 3);
            break;
        case TCase::Together:
            for (TSteps* steps : { &first, &second }) {
                ClickVolume(*steps, 3);
                steps->ClickInkWindow(download, go);
            }
            second.Shell(
                until(logged(QStringLiteral("first")) + QStringLiteral(" || ") + logged(QStringLiteral("second"))));
            second.Shell(QStringLiteral("touch \"$2/go\""));
            WaitVolume(first, 3);
            WaitVolume(second, 3);
            break;
        case TCase::Terminated:
            ClickVolume(first, 3);
            first.ClickInkWindow(download, go);
            WaitVolume(first, 3);
            second.Shell(until(partial));
            ClickVolume(second, 3);
            second.Shell(until(logged(QStringLiteral("second"))));
            second.Shell(QStringLiteral("kill -TERM $pid"));
            second.Shell(QStringLiteral("wait $pid; echo $? > \"$2/second.status\""));
            second.Shell(QStringLiteral("touch \"$2/go\""));
            break;
        }
        // $1 the program, $2 the test folder, $3 the probe.
        auto script = [&](const TSteps& steps, const QString& name, bool ends) {
            return QStringLiteral("\"$1\" --data \"$2/course\" %1 2> \"$2/%2.log\" & pid=$!\n").arg(win.Options(), name)
                + steps.Script() + QStringLiteral("\necho $? > \"$2/%1.steps\"\n").arg(name)
                + (ends ? QStringLiteral("\"$3\" close Mirelo\nwait $pid\necho $? > \"$2/%1.status\"\n").arg(name)
                        : QString());
        };
        auto start = [&](QProcess& process, const TXvfbServer& screen, const QString& text) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(screen.Display()));
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.File(QStringLiteral("config")));
            process.setProcessEnvironment(env);
            process.start(QStringLiteral("sh"), { QStringLiteral("-c"), text, QStringLiteral("sh"),
                                                    QStringLiteral(MIRELO_PROGRAM), folder.File(QString()),
                                                    QStringLiteral(MIRELO_X11_PROBE) });
        };
        QProcess one, two;
        start(one, firstScreen, script(first, QStringLiteral("first"), true));
        start(two, secondScreen, script(second, QStringLiteral("second"), c != TCase::Terminated));
        ASSERT_TRUE(one.waitForStarted(10000) && two.waitForStarted(10000));
        // The archive comes slowly until the steps say "go", then at once.
        bool fast = false;
        QElapsedTimer clock;
        clock.start();
        while ((one.state() != QProcess::NotRunning || two.state() != QProcess::NotRunning)
            && clock.elapsed() < 600000) {
            if (!fast && QFileInfo::exists(folder.File(QStringLiteral("go")))) {
                TServedResource quick;
                quick.Body = archive;
                server.Serve(path, quick);
                fast = true;
            }
            one.waitForFinished(50);
            two.waitForFinished(50);
        }
        for (QProcess* p : { &one, &two })
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        const std::string logs = (QStringLiteral("first:\n") + folder.Read(QStringLiteral("first.log"))
            + QStringLiteral("\nsecond:\n") + folder.Read(QStringLiteral("second.log"))).toStdString();
        EXPECT_TRUE(fast) << logs;
        EXPECT_EQ(folder.Read(QStringLiteral("failed")).trimmed().toStdString(), "") << logs;
        for (const char* name : { "first.steps", "first.status", "second.steps", "second.status" })
            EXPECT_EQ(folder.Read(QString::fromLatin1(name)).trimmed(), QByteArray("0")) << name << "\n" << logs;
        EXPECT_EQ(logs.find("message box, ERROR"), std::string::npos) << logs;
        EXPECT_TRUE(TMainDataObj(folder.File(QStringLiteral("course"))).IsEnglishAvailable(3));
        const QStringList left = QDir(folder.File(QStringLiteral("course/English3")))
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const char* leftover : { ".download", ".zip", ".unzip" })
            EXPECT_TRUE(left.filter(QLatin1String(leftover)).isEmpty()) << left.join(u' ').toStdString();
        // One download, each range asked once.
        QStringList ranges;
        for (const TSeenRequest& r : server.Requests())
            if (r.Method == QLatin1String("GET"))
                ranges << r.Range;
        EXPECT_EQ(QSet<QString>(ranges.begin(), ranges.end()).size(), ranges.size()) << ranges.join(u' ').toStdString();
        const QString before = folder.File(QStringLiteral("data-before"));
        const QString after = folder.File(QStringLiteral("course/Data"));
        EXPECT_EQ(Listing(before).size(), Listing(after).size());
        for (const QString& line : Listing(before)) {
            const QString file = line.section(u' ', 0, -2);
            if (QFileInfo(file).isFile())
                EXPECT_EQ(platform::ReadFileBounded(file, 1 << 26),
                    platform::ReadFileBounded(after + u'/' + QDir(before).relativeFilePath(file), 1 << 26));
        }
    }
#endif
}

} // namespace
} // namespace mirelo
