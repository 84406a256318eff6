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
#include "support/loopback_http_server.h"
#include "play_steps.h"
#include "xvfb/xvfb_run.h"

#include <QCryptographicHash>
#include <QDir>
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

} // namespace
} // namespace mirelo
