// A volume's archive job: an archive the course folder lost or holds damaged
// is put back from the shipped course and unpacked; what keeps a volume from
// opening is told with its cause; an unpack cut short is done again.

#include "app/app_folders.h"
#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/main_data.h"
#include "platform/disk_space.h"
#include "platform/files.h"
#include "platform/zip_archive.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <functional>

namespace mirelo {
namespace {

// Volume n's archive: its four files and a lesson in a subfolder.
QByteArray VolumeZip(int32_t n, char fill = 'v')
{
    std::vector<platform::TZipEntry> entries;
    for (const QString& name : TMainDataObj::VolumeFiles(n))
        entries.push_back({ name, QByteArray(3000, fill) + name.toUtf8() });
    entries.push_back({ QStringLiteral("lessons/one.gmf"), QByteArray(5000, fill) });
    return platform::BuildZip(entries);
}

// A course folder installed from a shipped course holding the archives of
// volumes 1 and 2 (volume 3 is downloaded: not shipped), and a folder for
// another disk.
struct TVolumeCourse {
    TVolumeCourse()
    {
        QDir().mkpath(Shipped.File(QStringLiteral("Data")));
        Shipped.Write(QStringLiteral("Data/Main.gmf"), "menu");
        Shipped.Write(QStringLiteral("Data/English1.zip"), VolumeZip(1));
        Shipped.Write(QStringLiteral("Data/English2.zip"), VolumeZip(2));
        Installed = PrepareCourse(Course(), Source()).State == TCoursePreparation::TState::Installed;
        Data = std::make_unique<TMainDataObj>(Course());
    }

    QString Course() const { return Target.File(QStringLiteral("mirelo")); }
    QString Source() const { return QDir::cleanPath(Shipped.Path()); }
    QString In(const QString& name) const { return Course() + u'/' + name; }
    QString Archive(int32_t n) const { return In(QStringLiteral("Data/English%1.zip").arg(n)); }
    QStringList Leftovers() const
    {
        return QDir(In(QStringLiteral("Data"))).entryList({ QStringLiteral(".mirelo-copy-*") }, QDir::Files | QDir::Hidden);
    }

    // Runs a job to its end.
    void Run(TVolumeArchiveJob& job, TVolumeArchiveJob::TKind kind, int32_t n, bool withSource = true) const
    {
        bool done = false;
        job.OnDone = [&] { done = true; };
        ASSERT_TRUE(job.Start(kind, n, *Data, withSource ? std::optional<QString>(Source()) : std::nullopt));
        ASSERT_TRUE(test::PumpEventsUntil([&] { return done; }));
    }

    test::TempFolder Shipped, Target, Away;
    bool Installed = false;
    std::unique_ptr<TMainDataObj> Data;
};

class CourseVolumesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(V.Installed); }
    void TearDown() override
    {
        platform::SetZipWriteFaultForTesting({});
        platform::SetDiskFreeBytesForTesting({});
    }

    TVolumeCourse V;
};

// A press on a volume not unpacked yet: what happened to the course folder,
// what the job answers, what is told, and what the folder holds after.
TEST(CourseVolumes, AVolumeIsMadeReadyOrItsCauseIsTold)
{
    const QByteArray half = VolumeZip(1).left(VolumeZip(1).size() / 2);
    using TStep = std::function<void(TVolumeCourse&)>;
    struct TCase {
        const char* What;
        int32_t Volume;
        TStep Do; // what happened to the course folder
        TVolumeOutcome Outcome;
        bool Available;
        // The message (Failed), else empty.
        std::function<QString(const TVolumeCourse&)> Message;
        // Checked after the job.
        TStep Then = {};
        bool WithSource = true;
        TCourseFileCopy Copy = {};
    };
    const auto none = [](const TVolumeCourse&) { return QString(); };
    const auto removeArchive = [](int32_t n) {
        return [n](TVolumeCourse& v) { ASSERT_TRUE(QFile::remove(v.Archive(n))); };
    };
    const auto archiveAsShipped = [](int32_t n) {
        return [n](TVolumeCourse& v) {
            EXPECT_EQ(platform::ReadFileBounded(v.Archive(n), 1 << 20),
                v.Shipped.Read(QStringLiteral("Data/English%1.zip").arg(n)));
            EXPECT_EQ(v.Leftovers(), QStringList());
        };
    };
    const auto damagedFile = [](const TVolumeCourse&) { return strings::ResourceString(strings::DataFileError); };
    const auto linkedNowhere = [](int32_t n, const QString& link, const QString& leadsTo) {
        return [n, link, leadsTo](const TVolumeCourse& v) {
            return strings::InstallLinkLeadsNowhere(
                v.In(link), v.Away.File(leadsTo), strings::VolumeNotReady(n), strings::PressVolumeAgain(n));
        };
    };
    const TCase cases[] = {
        { "an archive deleted before the volume was opened", 2, removeArchive(2), TVolumeOutcome::Ready, true, none,
            archiveAsShipped(2) },
        { "an archive deleted, shipped in another letter case", 1,
            [](TVolumeCourse& v) {
                ASSERT_TRUE(QFile::remove(v.Archive(1)));
                ASSERT_TRUE(QFile::rename(v.Shipped.File(QStringLiteral("Data/English1.zip")),
                    v.Shipped.File(QStringLiteral("Data/english1.ZIP"))));
            },
            TVolumeOutcome::Ready, true, none,
            [](TVolumeCourse& v) { EXPECT_TRUE(QFileInfo(v.In(QStringLiteral("Data/english1.ZIP"))).isFile()); } },
        { "an archive deleted, no shipped course", 2, removeArchive(2), TVolumeOutcome::NoArchive, false, none,
            [](TVolumeCourse& v) { EXPECT_TRUE(QFileInfo(v.In(QStringLiteral("English2"))).isDir()); }, false },
        { "a downloaded volume not there yet", 3, [](TVolumeCourse&) {}, TVolumeOutcome::NoArchive, false, none,
            [](TVolumeCourse& v) { EXPECT_FALSE(QFileInfo::exists(v.Archive(3))); } },
        { "an archive cut to half its length", 1,
            [&](TVolumeCourse& v) { ASSERT_TRUE(platform::SaveFileAtomic(v.Archive(1), half)); },
            TVolumeOutcome::Ready, true, none,
            [&](TVolumeCourse& v) {
                archiveAsShipped(1)(v);
                EXPECT_EQ(platform::ReadFileBounded(v.Archive(1) + QStringLiteral(".old"), 1 << 20), half)
                    << "the damaged one kept beside";
            } },
        { "an archive shipped damaged as it is", 1,
            [&](TVolumeCourse& v) {
                v.Shipped.Write(QStringLiteral("Data/English1.zip"), half);
                ASSERT_TRUE(platform::SaveFileAtomic(v.Archive(1), half));
            },
            TVolumeOutcome::Failed, false, damagedFile,
            [](TVolumeCourse& v) { EXPECT_FALSE(QFileInfo::exists(v.Archive(1) + QStringLiteral(".old"))); } },
        { "a damaged archive the learner linked", 1,
            [&](TVolumeCourse& v) {
                v.Away.Write(QStringLiteral("English1.zip"), half);
                ASSERT_TRUE(QFile::remove(v.Archive(1)));
                ASSERT_TRUE(QFile::link(v.Away.File(QStringLiteral("English1.zip")), v.Archive(1)));
            },
            TVolumeOutcome::Failed, false, damagedFile,
            [&](TVolumeCourse& v) {
                EXPECT_TRUE(QFileInfo(v.Archive(1)).isSymLink()) << "never replaced";
                EXPECT_EQ(v.Away.Read(QStringLiteral("English1.zip")), half);
            } },
        { "an archive linked to a disk that is not connected", 2,
            [](TVolumeCourse& v) {
                ASSERT_TRUE(QFile::remove(v.Archive(2)));
                ASSERT_TRUE(QDir().mkpath(v.Away.File(QStringLiteral("disk"))));
                ASSERT_TRUE(QFile::link(v.Away.File(QStringLiteral("disk/English2.zip")), v.Archive(2)));
            },
            TVolumeOutcome::Failed, false, linkedNowhere(2, QStringLiteral("Data/English2.zip"), QStringLiteral("disk/English2.zip")),
            [](TVolumeCourse& v) {
                EXPECT_FALSE(QFileInfo::exists(v.In(QStringLiteral("English2")))) << "nothing made";
                EXPECT_EQ(QDir(v.Away.File(QStringLiteral("disk"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                    QStringList());
            } },
        { "a volume folder linked to a stick that is unplugged", 1,
            [](TVolumeCourse& v) {
                ASSERT_TRUE(QFile::link(v.Away.File(QStringLiteral("stick/English1")), v.In(QStringLiteral("English1"))));
            },
            TVolumeOutcome::Failed, false, linkedNowhere(1, QStringLiteral("English1"), QStringLiteral("stick/English1")),
            [](TVolumeCourse& v) { EXPECT_FALSE(QFileInfo::exists(v.Away.File(QStringLiteral("stick")))) << "nothing made"; } },
        { "a file where the volume folder belongs", 1,
            [](TVolumeCourse& v) { ASSERT_TRUE(platform::SaveFileAtomic(v.In(QStringLiteral("English1")), "notes")); },
            TVolumeOutcome::Failed, false,
            [](const TVolumeCourse& v) {
                TCourseInstallResult fault;
                fault.Fault = TInstallFault::FileInPlace;
                fault.Where = v.In(QStringLiteral("English1"));
                return VolumeFaultMessage(1, fault);
            },
            [](TVolumeCourse& v) { EXPECT_EQ(platform::ReadFileBounded(v.In(QStringLiteral("English1")), 100), "notes"); } },
        { "the disk full while the lost archive is copied again", 2, removeArchive(2), TVolumeOutcome::Failed, false,
            [](const TVolumeCourse& v) {
                TCourseInstallResult fault;
                fault.Fault = TInstallFault::NoSpace;
                fault.Where = v.In(QStringLiteral("Data"));
                fault.MissingBytes = v.Shipped.Read(QStringLiteral("Data/English2.zip")).size();
                return VolumeFaultMessage(2, fault);
            },
            [](TVolumeCourse& v) {
                EXPECT_FALSE(QFileInfo::exists(v.Archive(2)));
                EXPECT_EQ(v.Leftovers(), QStringList());
            },
            true,
            [](const QString&, const QString&) {
                errno = ENOSPC;
                return false;
            } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TVolumeCourse v;
        ASSERT_TRUE(v.Installed);
        c.Do(v);
        TVolumeArchiveJob job;
        job.Copy = c.Copy;
        v.Run(job, TVolumeArchiveJob::TKind::Extract, c.Volume, c.WithSource);
        EXPECT_EQ(job.Outcome(), c.Outcome);
        EXPECT_EQ(job.Message(), c.Message(v)) << job.Message().toStdString();
        EXPECT_EQ(v.Data->IsEnglishAvailable(c.Volume), c.Available);
        if (c.Then)
            c.Then(v);
    }
}

// What a volume's box asks for once its cause is mended is a new press on
// that volume: the program need not start again (its start does not unpack
// volumes), and it names the volume it is about.
TEST(CourseVolumes, AVolumesMessageAsksForAnotherPressOnIt)
{
    const TInstallFault faults[] = { TInstallFault::Failed, TInstallFault::SourceUnreadable,
        TInstallFault::FolderInPlace, TInstallFault::FileInPlace, TInstallFault::NoSpace, TInstallFault::NoFileSlots,
        TInstallFault::Quota, TInstallFault::CannotWrite, TInstallFault::LinkLeadsNowhere };
    for (const TInstallFault kind : faults) {
        SCOPED_TRACE(InstallFaultText(kind));
        TCourseInstallResult fault;
        fault.Ok = false;
        fault.Fault = kind;
        fault.Where = QStringLiteral("/media/usb/English3");
        fault.LeadsTo = QStringLiteral("/media/stick");
        fault.Error = EACCES;
        const QStringList lines = VolumeFaultMessage(3, fault).split(u'\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(strings::VolumeNotReady(3))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(strings::PressVolumeAgain(3))) << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains(QStringLiteral("mở lại ứng dụng"))) << lines[1].toStdString();
        // The start's words stay its own.
        EXPECT_TRUE(InstallFaultMessage(fault, strings::InstallIncomplete()).contains(QStringLiteral("mở lại ứng dụng")));
    }
}

// The disk fills, the quota is used up, or the folder turns out unwritable
// while the files are written: each is told as such, and nothing of the
// volume is in place; any other failure is told as a data file that does not
// open.
TEST_F(CourseVolumesTest, AFailedWriteDuringTheUnpackIsToldWithItsCause)
{
    const QString folder = V.In(QStringLiteral("English1"));
    TCourseInstallResult readOnly;
    readOnly.Fault = TInstallFault::CannotWrite;
    readOnly.Where = folder;
    readOnly.Error = EROFS;
    TCourseInstallResult quota;
    quota.Fault = TInstallFault::Quota;
    const struct {
        int Error;
        QString Message;
    } cases[] = {
        { ENOSPC, strings::ResourceString(strings::NoSpace) },
        { EDQUOT, VolumeFaultMessage(1, quota) },
        { EROFS, VolumeFaultMessage(1, readOnly) },
        { EIO, strings::ResourceString(strings::DataFileError) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        // The disk fills at the lesson, after the volume's own files.
        platform::SetZipWriteFaultForTesting(
            [&](const QString& entry) { return entry == QStringLiteral("lessons/one.gmf") ? c.Error : 0; });
        TVolumeArchiveJob job;
        V.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
        EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
        EXPECT_EQ(job.Message(), c.Message) << job.Message().toStdString();
        EXPECT_TRUE(job.Message().contains(folder) == (c.Error == EROFS));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_FALSE(V.Data->IsEnglishAvailable(1));
    }
    // Too little space seen before the unpack: the same box.
    platform::SetZipWriteFaultForTesting({});
    platform::SetDiskFreeBytesForTesting([](const QString&) { return int64_t(1000); });
    TVolumeArchiveJob job;
    V.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    EXPECT_EQ(job.Message(), strings::ResourceString(strings::NoSpace));
}

// A volume folder on a read-only disk is told as a folder that cannot be
// written, not as a disk without space (its free space is never counted).
TEST_F(CourseVolumesTest, AFolderOnAReadOnlyDiskIsToldAsSuch)
{
    const QString folder = V.In(QStringLiteral("English1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=1m")
        != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    TVolumeArchiveJob job;
    V.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    TCourseInstallResult readOnly;
    readOnly.Fault = TInstallFault::CannotWrite;
    readOnly.Where = folder;
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
    EXPECT_EQ(job.Message(), VolumeFaultMessage(1, readOnly)) << job.Message().toStdString();
}

// An unpack cut short while its files were moved into place (a power cut):
// some files there, its mark and its private folder left. The volume is not
// available, a check finds it incomplete, and a new unpack puts it whole and
// removes what was left.
TEST_F(CourseVolumesTest, AnUnpackCutShortIsDoneAgain)
{
    const QString folder = V.In(QStringLiteral("English1"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.unzip-Ab12Cd/lessons")));
    for (const QString& name : TMainDataObj::VolumeFiles(1))
        ASSERT_TRUE(platform::SaveFileAtomic(folder + u'/' + name, "first files"));
    ASSERT_TRUE(platform::SaveFileAtomic(folder + QStringLiteral("/.unzip-unfinished"), {}));
    ASSERT_TRUE(platform::SaveFileAtomic(folder + QStringLiteral("/.unzip-Ab12Cd/lessons/one.gmf"), "x"));
    // Not a private folder of an unpack: stays.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.unzip-notes")));
    EXPECT_FALSE(V.Data->IsEnglishAvailable(1));

    TVolumeArchiveJob check;
    V.Run(check, TVolumeArchiveJob::TKind::Verify, 1);
    EXPECT_EQ(check.Outcome(), TVolumeOutcome::Mismatch);

    TVolumeArchiveJob job;
    V.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Ready);
    EXPECT_TRUE(V.Data->IsEnglishAvailable(1));
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names,
        (QStringList { QStringLiteral(".unzip-notes"), QStringLiteral("English1.gmf"), QStringLiteral("User.gmf"),
            QStringLiteral("globals.gmf"), QStringLiteral("lessons"), QStringLiteral("music.mp3") }));
    V.Run(check, TVolumeArchiveJob::TKind::Verify, 1);
    EXPECT_EQ(check.Outcome(), TVolumeOutcome::Ready);
}

} // namespace
} // namespace mirelo
