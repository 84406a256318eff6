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
#include "engine/vx_scene.h"
#include "support/test_support.h"

#include "app_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mirelo {
namespace {

// Volume n's files: its four files and a lesson in a subfolder.
std::vector<platform::TZipEntry> VolumeEntries(int32_t n, char fill = 'v')
{
    std::vector<platform::TZipEntry> entries;
    for (const QString& name : TMainDataObj::VolumeFiles(n))
        entries.push_back({ name, QByteArray(3000, fill) + name.toUtf8() });
    entries.push_back({ QStringLiteral("lessons/one.gmf"), QByteArray(5000, fill) });
    return entries;
}

// Volume n's archive.
QByteArray VolumeZip(int32_t n, char fill = 'v') { return platform::BuildZip(VolumeEntries(n, fill)); }

// Volume n's archive with its start scene ("User.gmf") changed: gone
// (nullopt), or holding start.
QByteArray VolumeZipStarting(int32_t n, const std::optional<QByteArray>& start)
{
    std::vector<platform::TZipEntry> entries = VolumeEntries(n);
    if (start)
        entries.front().Data = *start;
    else
        entries.erase(entries.begin());
    return platform::BuildZip(entries);
}

// Volume n's archive claiming files of more bytes than an unpack takes: the
// stated sizes of two files raised (in their local and central headers)
// past 4 GiB together.
QByteArray TooLargeVolumeZip(int32_t n)
{
    QByteArray zip = VolumeZip(n);
    int raised = 0;
    for (const auto& [signature, at] : { std::pair { "PK\x03\x04", 22 }, std::pair { "PK\x01\x02", 24 } }) {
        qsizetype from = 0;
        for (int i = 0; i < 2; ++i) {
            from = zip.indexOf(QByteArray(signature, 4), from);
            if (from < 0)
                return {};
            qToLittleEndian<uint32_t>(0xC0000000u, zip.data() + from + at);
            from += 4;
            ++raised;
        }
    }
    return raised == 4 ? zip : QByteArray();
}

// An entry name longer than a name may be on the disk the tests run on.
QString LongEntryName() { return QString(300, u'a') + QStringLiteral(".gmf"); }

// Volume n's archive holding a lesson of a name longer than the disk takes.
QByteArray LongNamedVolumeZip(int32_t n)
{
    std::vector<platform::TZipEntry> entries = VolumeEntries(n);
    entries.push_back({ QStringLiteral("lessons/") + LongEntryName(), "long" });
    return platform::BuildZip(entries);
}

// A course folder installed from a shipped course holding the archives of
// volumes 1 and 2 (volume 3 is downloaded: not shipped), and a folder for
// another disk.
struct TVolumeCourse {
    // course: the course folder (a new one when empty); ship changes the
    // shipped course before it is installed.
    explicit TVolumeCourse(const QString& course = {}, const std::function<void(TVolumeCourse&)>& ship = {})
        : FCourse(course.isEmpty() ? Target.File(QStringLiteral("mirelo")) : course)
    {
        QDir().mkpath(Shipped.File(QStringLiteral("Data")));
        Shipped.Write(QStringLiteral("Data/Main.gmf"), "menu");
        Shipped.Write(QStringLiteral("Data/English1.zip"), VolumeZip(1));
        Shipped.Write(QStringLiteral("Data/English2.zip"), VolumeZip(2));
        if (ship)
            ship(*this);
        Installed = PrepareCourse(Course(), Source()).State == TCoursePreparation::TState::Installed;
        Data = std::make_unique<TMainDataObj>(Course());
    }

    QString Course() const { return FCourse; }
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

    QByteArray Read(const QString& name) const { return platform::ReadFileBounded(In(name), 1 << 26).value_or("none"); }

    test::TempFolder Shipped, Target, Away;
    QString FCourse;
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
        platform::SetZipReadFaultForTesting({});
        platform::SetZipLibraryMissingForTesting(false);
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
        // Extract: a press on a volume not unpacked; Repair: its start scene
        // did not open from its folder.
        TVolumeArchiveJob::TKind Kind = TVolumeArchiveJob::TKind::Extract;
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
    // An archive that cannot give its volume is put back when the shipped one
    // differs; the one there is kept beside, once, and the volume is as
    // shipped.
    const auto archiveIs = [](int32_t n, const QByteArray& bytes) -> TStep {
        return [n, bytes](TVolumeCourse& v) { ASSERT_TRUE(platform::SaveFileAtomic(v.Archive(n), bytes)); };
    };
    const auto putBackOver = [archiveAsShipped](int32_t n, const QByteArray& bad) -> TStep {
        return [n, bad, archiveAsShipped](TVolumeCourse& v) {
            archiveAsShipped(n)(v);
            EXPECT_EQ(v.Read(QStringLiteral("Data/English%1.zip.old").arg(n)), bad) << "kept beside";
            EXPECT_FALSE(QFileInfo::exists(v.Archive(n) + QStringLiteral(".old-2"))) << "kept once";
            EXPECT_EQ(v.Read(QStringLiteral("English%1/User.gmf").arg(n)), VolumeEntries(n).front().Data);
        };
    };
    const QByteArray noStart = VolumeZipStarting(1, std::nullopt);
    const QByteArray emptyStart = VolumeZipStarting(1, QByteArray());
    const QByteArray cutStart = VolumeZipStarting(1, VolumeEntries(1).front().Data.left(1000));
    const QByteArray escaping = [] {
        std::vector<platform::TZipEntry> entries = VolumeEntries(1);
        entries.push_back({ QStringLiteral("../escaped.gmf"), "x" });
        return platform::BuildZip(entries);
    }();
    const QByteArray many = [] {
        std::vector<platform::TZipEntry> entries = VolumeEntries(2);
        for (int i = 0; i < platform::TZipLimits {}.MaxEntries; ++i)
            entries.push_back({ QStringLiteral("lessons/%1.gmf").arg(i), {} });
        return platform::BuildZip(entries);
    }();
    const QByteArray tooLarge = TooLargeVolumeZip(1);
    const QByteArray longName = LongNamedVolumeZip(1);
    const QByteArray downloadedLongName = LongNamedVolumeZip(3);
    // Built once: an archive's bytes hold the time it was made.
    const QByteArray othersOwn = VolumeZip(1, 'w');
    const QByteArray downloadedNoStart = VolumeZipStarting(3, std::nullopt);
    {
        // The archives are what they are said to be.
        test::TempFolder check;
        platform::TZipContents contents;
        for (const auto& [bytes, error] : { std::pair { escaping, platform::TZipError::UnsafeEntry },
                 std::pair { many, platform::TZipError::TooManyEntries },
                 std::pair { tooLarge, platform::TZipError::TooLarge }, std::pair { noStart, platform::TZipError::None },
                 std::pair { cutStart, platform::TZipError::None } }) {
            check.Write(QStringLiteral("a.zip"), bytes);
            ASSERT_EQ(platform::ListZip(check.File(QStringLiteral("a.zip")), contents).Error, error);
        }
    }
    const auto inPlace = [](TInstallFault kind, int32_t n) {
        return [kind, n](const TVolumeCourse& v) {
            TCourseInstallResult fault;
            fault.Fault = kind;
            fault.Where = v.Archive(n);
            return VolumeFaultMessage(n, fault);
        };
    };
    const auto downloadAgain = [](int32_t n) {
        return [n](const TVolumeCourse&) { return strings::VolumeDownloadAgain(n); };
    };
    // Unpacked from archive (as it is) before the volume's start scene did not
    // open.
    const auto unpackedFrom = [](int32_t n, const QByteArray& archive) -> TStep {
        return [n, archive](TVolumeCourse& v) {
            ASSERT_TRUE(platform::ExtractZipData(archive, v.In(QStringLiteral("English%1").arg(n))).Ok());
        };
    };
    const TCase cases[] = {
        { "an archive deleted before the volume was opened", 2, removeArchive(2), TVolumeOutcome::Ready, true, none,
            archiveAsShipped(2) },
        { "a zip without the volume's start scene", 1, archiveIs(1, noStart), TVolumeOutcome::Ready, true, none,
            putBackOver(1, noStart) },
        { "a zip whose start scene is empty", 1, archiveIs(1, emptyStart), TVolumeOutcome::Ready, true, none,
            putBackOver(1, emptyStart) },
        { "a zip of more entries than an unpack takes", 2, archiveIs(2, many), TVolumeOutcome::Ready, true, none,
            putBackOver(2, many) },
        { "a zip of more bytes than an unpack takes", 1, archiveIs(1, tooLarge), TVolumeOutcome::Ready, true, none,
            putBackOver(1, tooLarge) },
        { "a zip with an entry that would land outside its folder", 1, archiveIs(1, escaping), TVolumeOutcome::Ready,
            true, none,
            [&](TVolumeCourse& v) {
                putBackOver(1, escaping)(v);
                EXPECT_FALSE(QFileInfo::exists(v.In(QStringLiteral("escaped.gmf"))));
            } },
        { "a zip with a name longer than the disk takes", 1, archiveIs(1, longName), TVolumeOutcome::Ready, true,
            none, putBackOver(1, longName) },
        { "a downloaded volume's archive with a name longer than the disk takes", 3,
            archiveIs(3, downloadedLongName), TVolumeOutcome::Failed, false, downloadAgain(3),
            [&](TVolumeCourse& v) {
                EXPECT_FALSE(QFileInfo::exists(v.Archive(3))) << "kept beside, so that the volume downloads";
                EXPECT_EQ(v.Read(QStringLiteral("Data/English3.zip.old")), downloadedLongName);
                EXPECT_EQ(QDir(v.In(QStringLiteral("English3"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList());
            } },
        { "a zip that gives its volume, other than the shipped one", 1, archiveIs(1, othersOwn),
            TVolumeOutcome::Ready, true, none,
            [&](TVolumeCourse& v) {
                EXPECT_EQ(v.Read(QStringLiteral("Data/English1.zip")), othersOwn) << "the learner's own";
                EXPECT_FALSE(QFileInfo::exists(v.Archive(1) + QStringLiteral(".old")));
            } },
        { "a folder where the archive belongs", 1,
            [](TVolumeCourse& v) {
                ASSERT_TRUE(QFile::remove(v.Archive(1)));
                ASSERT_TRUE(QDir().mkpath(v.Archive(1)));
                ASSERT_TRUE(platform::SaveFileAtomic(v.Archive(1) + QStringLiteral("/notes.txt"), "notes"));
            },
            TVolumeOutcome::Failed, false, inPlace(TInstallFault::FolderInPlace, 1),
            [](TVolumeCourse& v) {
                EXPECT_EQ(v.Read(QStringLiteral("Data/English1.zip/notes.txt")), "notes") << "not moved";
                EXPECT_FALSE(QFileInfo::exists(v.Archive(1) + QStringLiteral(".old")));
            } },
        { "a named pipe where the archive belongs", 2,
            [](TVolumeCourse& v) {
                ASSERT_TRUE(QFile::remove(v.Archive(2)));
                ASSERT_EQ(::mkfifo(QFile::encodeName(v.Archive(2)).constData(), 0600), 0);
            },
            TVolumeOutcome::Failed, false, inPlace(TInstallFault::OtherInPlace, 2),
            [](TVolumeCourse& v) {
                struct stat st {};
                EXPECT_TRUE(::lstat(QFile::encodeName(v.Archive(2)).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
                    << "not moved";
                EXPECT_FALSE(QFileInfo::exists(v.Archive(2) + QStringLiteral(".old")));
            } },
        { "a downloaded volume's archive without its start scene", 3, archiveIs(3, downloadedNoStart),
            TVolumeOutcome::Failed, false, downloadAgain(3),
            [&](TVolumeCourse& v) {
                EXPECT_FALSE(QFileInfo::exists(v.Archive(3))) << "kept beside, so that the volume downloads";
                EXPECT_EQ(v.Read(QStringLiteral("Data/English3.zip.old")), downloadedNoStart);
            } },
        { "repaired: a start scene cut short in the archive it was unpacked from", 1,
            [&](TVolumeCourse& v) {
                archiveIs(1, cutStart)(v);
                unpackedFrom(1, cutStart)(v);
            },
            TVolumeOutcome::Ready, true, none, putBackOver(1, cutStart), true, {}, TVolumeArchiveJob::TKind::Repair },
        { "repaired: a start scene damaged after the shipped archive was unpacked", 2,
            [&](TVolumeCourse& v) {
                unpackedFrom(2, VolumeZip(2))(v);
                ASSERT_TRUE(platform::SaveFileAtomic(v.In(QStringLiteral("English2/User.gmf")), "cut"));
            },
            TVolumeOutcome::Ready, true, none,
            [archiveAsShipped](TVolumeCourse& v) {
                archiveAsShipped(2)(v);
                EXPECT_FALSE(QFileInfo::exists(v.Archive(2) + QStringLiteral(".old")));
                EXPECT_EQ(v.Read(QStringLiteral("English2/User.gmf")), VolumeEntries(2).front().Data);
            },
            true, {}, TVolumeArchiveJob::TKind::Repair },
        { "repaired: a downloaded volume whose start scene does not open", 3,
            unpackedFrom(3, VolumeZipStarting(3, QByteArray("cut"))), TVolumeOutcome::Failed, false,
            downloadAgain(3),
            [](TVolumeCourse& v) {
                EXPECT_EQ(v.Read(QStringLiteral("English3/User.gmf")), "cut") << "kept, as the check keeps it";
                EXPECT_FALSE(QFileInfo::exists(v.In(QStringLiteral("English3/English3.gmf"))))
                    << "counts as not there until downloaded again";
            },
            true, {}, TVolumeArchiveJob::TKind::Repair },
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
        v.Run(job, c.Kind, c.Volume, c.WithSource);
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
        TInstallFault::FolderInPlace, TInstallFault::OtherInPlace, TInstallFault::FileInPlace, TInstallFault::NoSpace, TInstallFault::NoFileSlots,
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
    // So does the box of a volume to be downloaded again.
    const QStringList lines = strings::VolumeDownloadAgain(3).split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(strings::VolumeNotReady(3)));
    EXPECT_TRUE(lines[1].endsWith(strings::PressVolumeAgain(3) + u'.'));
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
    // Too little space seen before the unpack: what is missing is told (the
    // files in whole blocks, and the space kept free).
    platform::SetZipWriteFaultForTesting({});
    platform::SetDiskFreeBytesForTesting([](const QString&) { return int64_t(1000); });
    TVolumeArchiveJob job;
    V.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    platform::TZipContents contents;
    ASSERT_TRUE(platform::ListZip(V.Archive(1), contents).Ok());
    const int64_t missing = contents.BytesOnDisk(platform::GetDiskRoom(folder).BlockSize)
        + platform::TZipLimits {}.SpareBytes - 1000;
    EXPECT_EQ(job.Message(),
        strings::InstallNoSpace(strings::VolumeNotReady(1), missing, strings::PressVolumeAgain(1)))
        << job.Message().toStdString();
}

// The megabytes a no-space message says are missing.
int64_t MissingMegabytes(const QString& message)
{
    static const QRegularExpression figure(QStringLiteral("cần thêm khoảng ([0-9]+) MB"));
    const QRegularExpressionMatch m = figure.match(message);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// A press on a volume whose archive the course folder lost, on a disk with
// room for the archive but not for it and its files too: the room for all of
// it is counted before anything is written, and the whole shortfall is told;
// with that much more room, the next press opens the volume.
TEST(CourseVolumes, TheRoomAPressNeedsIsCountedWholeBeforeAnythingIsWritten)
{
    const test::TSmallDisk disk(QStringLiteral("size=4m"));
    SKIP_UNLESS_MOUNTED(disk);
    // A volume of 2.5 MB that does not shrink in its archive.
    std::vector<platform::TZipEntry> entries = VolumeEntries(1);
    entries.push_back({ QStringLiteral("lessons/song.mp3"), test::PatternBytes(5 << 19, 7) });
    const QByteArray archive = platform::BuildZip(entries);
    TVolumeCourse v(disk.Path() + QStringLiteral("/mirelo"),
        [&](TVolumeCourse& c) { c.Shipped.Write(QStringLiteral("Data/English1.zip"), archive); });
    ASSERT_TRUE(v.Installed);
    ASSERT_TRUE(QFile::remove(v.Archive(1)));
    const QStringList before = test::Listing(v.Course());

    TVolumeArchiveJob job;
    v.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
    const int64_t missing = MissingMegabytes(job.Message());
    EXPECT_TRUE(job.Message().startsWith(strings::VolumeNotReady(1))) << job.Message().toStdString();
    // The copy (2.5 MB), its files (2.5 MB) and the 1 MB kept free, on a disk
    // of 4 MB: more than the copy alone misses, no more than the whole.
    EXPECT_GE(missing, 2) << job.Message().toStdString();
    EXPECT_LE(missing, 4) << job.Message().toStdString();
    // Nothing written but the volume's empty folder (made first: one that
    // cannot be made is told before the room is counted).
    QStringList after = test::Listing(v.Course());
    after.removeIf([&](const QString& line) { return line.startsWith(v.In(QStringLiteral("English1 "))); });
    EXPECT_EQ(after.join(u'\n').toStdString(), before.join(u'\n').toStdString());
    EXPECT_TRUE(QDir(v.In(QStringLiteral("English1"))).isEmpty());

    ASSERT_TRUE(disk.Remount(QStringLiteral("size=%1k").arg(4096 + 1024 * missing))) << std::strerror(errno);
    v.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Ready) << job.Message().toStdString();
    EXPECT_TRUE(v.Data->IsEnglishAvailable(1));
}

// A volume of more files than the disk can still hold (its inodes), on a disk
// with room for their bytes: told as too many files, whether seen before
// anything is written or when another program takes the last inodes while
// the files are written.
TEST(CourseVolumes, AVolumeOfMoreFilesThanTheDiskCanHoldIsToldAsSuch)
{
    const test::TSmallDisk disk(QStringLiteral("size=8m,nr_inodes=300"));
    SKIP_UNLESS_MOUNTED(disk);
    std::vector<platform::TZipEntry> entries = VolumeEntries(1);
    for (int i = 0; i < 400; ++i)
        entries.push_back({ QStringLiteral("lessons/%1.gmf").arg(i), "x" });
    const QByteArray many = platform::BuildZip(entries);
    TVolumeCourse v(disk.Path() + QStringLiteral("/mirelo"),
        [&](TVolumeCourse& c) { c.Shipped.Write(QStringLiteral("Data/English1.zip"), many); });
    ASSERT_TRUE(v.Installed);
    TCourseInstallResult tooMany;
    tooMany.Fault = TInstallFault::NoFileSlots;
    const QString told = VolumeFaultMessage(1, tooMany);

    TVolumeArchiveJob job;
    v.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
    EXPECT_EQ(job.Message(), told) << job.Message().toStdString();
    EXPECT_EQ(QDir(v.In(QStringLiteral("English1"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());

    // Room for the files at the press; another program makes files until
    // none more can be made while the tenth lesson is written.
    ASSERT_TRUE(disk.Remount(QStringLiteral("size=8m,nr_inodes=1000"))) << std::strerror(errno);
    const QString other = disk.Path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    platform::SetZipWriteFaultForTesting([&](const QString& entry) {
        if (entry == QStringLiteral("lessons/10.gmf"))
            for (int i = 0; QFile(other + QStringLiteral("/%1").arg(i)).open(QIODevice::WriteOnly); ++i) {
            }
        return 0;
    });
    v.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    platform::SetZipWriteFaultForTesting({});
    EXPECT_EQ(job.Message(), told) << job.Message().toStdString();
    EXPECT_FALSE(v.Data->IsEnglishAvailable(1));
    ASSERT_TRUE(QDir(other).removeRecursively());
    v.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Ready) << job.Message().toStdString();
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
// available; a check finds it incomplete and unpacks it again, whole, what
// was left removed; a second check finds it whole and touches nothing.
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
    EXPECT_EQ(check.Outcome(), TVolumeOutcome::Ready);
    EXPECT_TRUE(check.Reunpacked());
    EXPECT_TRUE(V.Data->IsEnglishAvailable(1));
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names,
        (QStringList { QStringLiteral(".unzip-notes"), QStringLiteral("English1.gmf"), QStringLiteral("User.gmf"),
            QStringLiteral("globals.gmf"), QStringLiteral("lessons"), QStringLiteral("music.mp3") }));
    V.Run(check, TVolumeArchiveJob::TKind::Verify, 1);
    EXPECT_EQ(check.Outcome(), TVolumeOutcome::Ready);
    EXPECT_FALSE(check.Reunpacked());
}

// Takes from the calling thread, for its life, the rights that let the
// superuser read any file (the tests run as root in places), so that a file
// whose mode forbids reading cannot be read, as for any user.
class TWithoutReadRights {
public:
    TWithoutReadRights()
    {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, FSaved, sizeof lowered);
        for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        FLowered = ::syscall(SYS_capset, &FHeader, lowered) == 0;
    }
    ~TWithoutReadRights()
    {
        if (FLowered)
            ::syscall(SYS_capset, &FHeader, FSaved);
    }
    TWithoutReadRights(const TWithoutReadRights&) = delete;
    TWithoutReadRights& operator=(const TWithoutReadRights&) = delete;

private:
    __user_cap_header_struct FHeader {};
    __user_cap_data_struct FSaved[2] {};
    bool FLowered = false;
};

// A start scene our scene writer wrote, with garbage in its info record's
// counts and check value (bytes 45 to 64 of the file): a count of more
// objects than a scene may hold, read from bytes that are no info record.
QByteArray WrittenSceneDamagedInItsInfoRecord()
{
    test::TempFolder folder;
    TVXScene scene;
    EXPECT_TRUE(scene.SaveToFile(folder.File(QStringLiteral("User.gmf"))));
    scene.CloseScene();
    QByteArray bytes = folder.Read(QStringLiteral("User.gmf"));
    EXPECT_GT(bytes.size(), SceneFile::HeaderSize + 20);
    bytes.replace(SceneFile::HeaderSize, 20, QByteArray(20, '\x5A'));
    EXPECT_GT(qFromLittleEndian<int32_t>(bytes.constData() + SceneFile::HeaderSize), SceneFile::MaxObjects);
    return bytes;
}

// Volume 3's start scene, a real one (the sample course's).
QByteArray SampleStartScene()
{
    test::TempFolder folder;
    EXPECT_TRUE(platform::ExtractZipData(course::VolumeArchive(3), folder.Path()).Ok());
    return folder.Read(QStringLiteral("User.gmf"));
}

// A volume's start scene that did not open calls for a repair only when it is
// damaged: missing, empty, not a scene, cut short. Anything else is told with
// its cause and touches nothing: a file that cannot be read, a folder in its
// place, a scene of more objects than a scene may hold, a scene that reads
// whole now.
TEST(CourseVolumes, OnlyADamagedStartSceneCallsForARepair)
{
    RegisterObjectKinds();
    const QByteArray scene = SampleStartScene();
    ASSERT_GT(scene.size(), SceneFile::HeaderSize + SceneFile::InfoSize + 100);
    // As large as a file of that many objects would be at least.
    QByteArray tooMany = scene + QByteArray(3 * (SceneFile::MaxObjects + 1), '\0');
    qToLittleEndian<int32_t>(SceneFile::MaxObjects + 1, tooMany.data() + SceneFile::HeaderSize);
    // A count past the limit that the file cannot hold, its check value
    // right: damaged bytes.
    QByteArray countDamaged = scene;
    qToLittleEndian<int32_t>(SceneFile::MaxObjects + 1, countDamaged.data() + SceneFile::HeaderSize);
    const QByteArray infoDamaged = WrittenSceneDamagedInItsInfoRecord();
    QByteArray otherVersion = scene;
    qToLittleEndian<uint32_t>(0x00070000, otherVersion.data() + SceneFile::SignatureSize);
    struct TCase {
        const char* What;
        std::optional<QByteArray> Start; // User.gmf's bytes; none: a folder in its place
        bool Damaged;
        std::function<QString(const QString& path)> Message = {};
        bool Unreadable = false;
    };
    const TCase cases[] = {
        { "missing", QByteArray(), true },
        { "empty", QByteArray(""), true },
        { "not a scene", QByteArray("cut"), true },
        { "a scene of a version no program writes", otherVersion, true },
        { "cut short in its objects", scene.left(scene.size() / 2), true },
        { "cut short in its info record", scene.left(SceneFile::HeaderSize + 20), true },
        { "a scene that reads whole now", scene, false,
            [](const QString& path) { return strings::VolumeFileNotOpened(3, path); } },
        { "more objects than a scene may hold", tooMany, false,
            [](const QString& path) { return strings::VolumeFileTooLarge(3, path); } },
        { "garbage in its info record's counts and check value", infoDamaged, true },
        { "a count the file cannot hold", countDamaged, true },
        { "a folder in its place", std::nullopt, false,
            [](const QString& path) {
                TCourseInstallResult fault;
                fault.Fault = TInstallFault::FolderInPlace;
                fault.Where = path;
                return VolumeFaultMessage(3, fault);
            } },
        { "a mode that forbids reading it", scene, false,
            [](const QString& path) {
                return strings::VolumeFileUnreadable(3, path, platform::SystemErrorText(EACCES), true);
            },
            true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TVolumeCourse v;
        const QString folder = v.In(QStringLiteral("English3"));
        const QString path = folder + QStringLiteral("/User.gmf");
        ASSERT_TRUE(platform::ExtractZipData(VolumeZip(3), folder).Ok());
        if (!c.Start)
            ASSERT_TRUE(QFile::remove(path) && QDir().mkpath(path));
        else if (c.Start->isNull())
            ASSERT_TRUE(QFile::remove(path));
        else
            ASSERT_TRUE(platform::SaveFileAtomic(path, *c.Start));
        if (c.Unreadable)
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const QStringList before = test::Listing(v.Course());
        TStartSceneCheck check;
        {
            const TWithoutReadRights noRights;
            check = CheckStartScene(*v.Data, 3);
        }
        EXPECT_EQ(check.Damaged, c.Damaged);
        EXPECT_EQ(check.Message, c.Message ? c.Message(path) : QString()) << check.Message.toStdString();
        EXPECT_EQ(test::Listing(v.Course()), before);
    }
}

// A downloaded volume whose start scene cannot be read (its mode forbids
// it): the box tells why, nothing of the volume is deleted or unpacked, and
// once it can be read the next press opens it.
class VolumeOpenTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        StartUp();
        TakeCalls();
    }
};

TEST_F(VolumeOpenTest, AStartSceneThatCannotBeReadIsToldAndNothingOfTheVolumeIsTouched)
{
    const QString folder = Course.File(QStringLiteral("English3"));
    ASSERT_TRUE(platform::ExtractZipData(course::VolumeArchive(3), folder).Ok());
    const QString start = folder + QStringLiteral("/User.gmf");
    ASSERT_TRUE(QFile::setPermissions(start, QFileDevice::WriteOwner));
    const QStringList before = test::Listing(folder);
    {
        const TWithoutReadRights noRights;
        Window->PlayerUserEvent(&Scene(), nullptr, 101, 3);
        Advance(110);
    }
    EXPECT_FALSE(Window->VolumeJobsPending()) << "no repair";
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    const QStringList told
        = strings::VolumeFileUnreadable(3, start, platform::SystemErrorText(EACCES), true).split(u'\n');
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), told[0]);
    EXPECT_EQ(Window->MessageBox()->SubMessageLabel().Text(), told[1]);
    EXPECT_EQ(test::Listing(folder), before);
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    PressOK();
    Advance(1200);
    EXPECT_EQ(QFileInfo(Scene().SceneFilename).fileName(), QStringLiteral("Main.gmf"));

    ASSERT_TRUE(QFile::setPermissions(start, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Window->PlayerUserEvent(&Scene(), nullptr, 101, 3);
    Advance(110);
    EXPECT_EQ(QFileInfo(Scene().SceneFilename).fileName(), QStringLiteral("User.gmf"));
    EXPECT_TRUE(Window->Player().Playing());
}

// What a downloaded volume's folder holds, every name.
QStringList Held(const TVolumeCourse& v, int32_t n)
{
    QStringList names = QDir(v.In(QStringLiteral("English%1").arg(n)))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A downloaded archive that cannot be unpacked here for what it holds (a name
// longer than the disk takes, two names that are one on a disk that ignores
// letter case, a file and a folder of one name, a name the unpack keeps for
// its mark) is deleted and told, so that the next press downloads again;
// nothing of it is written, and no mark is left.
TEST_F(CourseVolumesTest, ADownloadedArchiveThatCannotBeUnpackedHereIsDeletedAndTold)
{
    const QString archive = V.In(QStringLiteral("English3/English3.zip"));
    struct TCase {
        const char* What;
        platform::TZipEntry Extra;
        QString Message;
    };
    const TCase cases[] = {
        { "an entry name longer than the disk takes", { QStringLiteral("lessons/") + LongEntryName(), "long" },
            strings::VolumeDownloadNotHeld(3, QStringLiteral("lessons/") + LongEntryName()) },
        { "User.gmf beside an empty USER.GMF", { QStringLiteral("USER.GMF"), {} }, strings::VolumeDownloadRefused(3) },
        { "a file and a folder of one name", { QStringLiteral("lessons"), "a file" },
            strings::VolumeDownloadRefused(3) },
        { "an entry named as the unpack's mark", { QStringLiteral(".unzip-unfinished"), {} },
            strings::VolumeDownloadRefused(3) },
    };
    ASSERT_TRUE(QDir().mkpath(V.In(QStringLiteral("English3"))));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<platform::TZipEntry> entries = VolumeEntries(3);
        entries.push_back(c.Extra);
        ASSERT_TRUE(platform::WriteZip(archive, entries));
        TVolumeArchiveJob job;
        V.Run(job, TVolumeArchiveJob::TKind::Downloaded, 3, false);
        EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
        EXPECT_EQ(job.Message(), c.Message) << job.Message().toStdString();
        EXPECT_EQ(Held(V, 3), QStringList()) << "deleted, and nothing of it written";
        EXPECT_FALSE(V.Data->IsEnglishAvailable(3));
    }
    // A fault that passes (the disk fills) keeps it for the next press.
    ASSERT_TRUE(platform::WriteZip(archive, VolumeEntries(3)));
    platform::SetZipWriteFaultForTesting(
        [](const QString& entry) { return entry == QStringLiteral("lessons/one.gmf") ? ENOSPC : 0; });
    TVolumeArchiveJob job;
    V.Run(job, TVolumeArchiveJob::TKind::Downloaded, 3, false);
    platform::SetZipWriteFaultForTesting({});
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
    EXPECT_EQ(Held(V, 3), QStringList { QStringLiteral("English3.zip") });
    V.Run(job, TVolumeArchiveJob::TKind::Downloaded, 3, false);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Ready) << job.Message().toStdString();
    EXPECT_TRUE(V.Data->IsEnglishAvailable(3));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

// A complete downloaded archive that this machine cannot read now (its mode,
// too many open files, too little memory, a read error, no libzip) is not
// taken for a wrong one: it stays, the box tells the cause in the words a
// volume press uses, and once the cause has passed the next press unpacks it.
TEST_F(CourseVolumesTest, ADownloadedArchiveThatCannotBeReadHereStaysAndItsCauseIsTold)
{
    const QString archive = V.In(QStringLiteral("English3/English3.zip"));
    const QByteArray bytes = VolumeZip(3);
    const QByteArray sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // Inside the first file's data (the directory is read at the end).
    const int64_t data = 100;
    struct TCase {
        const char* What;
        platform::TZipReadFault Fault; // none: the mode forbids reading it
        QString Message;
        bool Checksum = false;
        bool NoLibrary = false;
    };
    const TCase cases[] = {
        { "a mode that forbids reading it", {},
            strings::VolumeFileUnreadable(3, archive, platform::SystemErrorText(EACCES), true) },
        { "a mode that forbids reading it, with a checksum to match", {},
            strings::VolumeFileUnreadable(3, archive, platform::SystemErrorText(EACCES), true), true },
        { "too many open files", { -1, EMFILE }, strings::VolumeFileNotOpened(3, archive) },
        { "too little memory", { -1, ENOMEM }, strings::VolumeFileNotOpened(3, archive) },
        { "a read error in its data", { data, EIO },
            strings::VolumeFileUnreadable(3, archive, platform::SystemErrorText(EIO), false) },
        { "no libzip", {}, strings::VolumeNoZipLibrary(3), false, true },
    };
    ASSERT_TRUE(QDir().mkpath(V.In(QStringLiteral("English3"))));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(platform::SaveFileAtomic(archive, bytes));
        const bool unreadable = !c.Fault.Error && !c.NoLibrary;
        if (unreadable)
            ASSERT_TRUE(QFile::setPermissions(archive, QFileDevice::WriteOwner));
        if (c.Fault.Error)
            platform::SetZipReadFaultForTesting([&](const QString&) { return c.Fault; });
        platform::SetZipLibraryMissingForTesting(c.NoLibrary);
        TVolumeArchiveJob job;
        job.Sha256 = c.Checksum ? sha256 : QByteArray();
        {
            // The job's thread starts without the rights too.
            std::optional<TWithoutReadRights> noRights;
            if (unreadable)
                noRights.emplace();
            V.Run(job, TVolumeArchiveJob::TKind::Downloaded, 3, false);
        }
        platform::SetZipReadFaultForTesting({});
        platform::SetZipLibraryMissingForTesting(false);
        EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
        EXPECT_EQ(job.Message(), c.Message) << job.Message().toStdString();
        EXPECT_EQ(Held(V, 3), QStringList { QStringLiteral("English3.zip") }) << "kept, and nothing written";
        ASSERT_TRUE(QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ(V.Read(QStringLiteral("English3/English3.zip")), bytes);
    }
    TVolumeArchiveJob job;
    job.Sha256 = sha256;
    V.Run(job, TVolumeArchiveJob::TKind::Downloaded, 3, false);
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Ready) << job.Message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(V.Data->IsEnglishAvailable(3));
}

// A shipped volume's archive that cannot be read here is neither put back
// from the shipped course nor kept beside: the cause is told.
TEST_F(CourseVolumesTest, AShippedArchiveThatCannotBeReadHereIsLeftAsItIs)
{
    const QByteArray shipped = V.Shipped.Read(QStringLiteral("Data/English1.zip"));
    platform::SetZipReadFaultForTesting([&](const QString& path) {
        return path == V.Archive(1) ? platform::TZipReadFault { 100, EIO } : platform::TZipReadFault {};
    });
    TVolumeArchiveJob job;
    V.Run(job, TVolumeArchiveJob::TKind::Extract, 1);
    platform::SetZipReadFaultForTesting({});
    EXPECT_EQ(job.Outcome(), TVolumeOutcome::Failed);
    EXPECT_EQ(job.Message(), strings::VolumeFileUnreadable(1, V.Archive(1), platform::SystemErrorText(EIO), false))
        << job.Message().toStdString();
    EXPECT_EQ(V.Read(QStringLiteral("Data/English1.zip")), shipped);
    EXPECT_FALSE(QFileInfo::exists(V.Archive(1) + QStringLiteral(".old")));
    EXPECT_FALSE(V.Data->IsEnglishAvailable(1));
}

// A whole volume opened with its downloaded archive still beside it (the
// program ended between the unpack's last file and the archive's deletion):
// the archive goes, under the install's lock; not while the lock is another's,
// not while another program gets the volume (its archive, its download's
// lock), not while the unpack's mark says the volume is not whole, never a
// folder there. A shipped volume's archive in the application folder stays.
TEST_F(CourseVolumesTest, ADownloadedArchiveBesideAWholeVolumeIsRemoved)
{
    const QString folder = V.In(QStringLiteral("English3"));
    const QString archive = folder + QStringLiteral("/English3.zip");
    ASSERT_TRUE(platform::ExtractZipData(VolumeZip(3), folder).Ok());
    ASSERT_TRUE(platform::SaveFileAtomic(archive, VolumeZip(3)));
    ASSERT_TRUE(V.Data->IsEnglishAvailable(3));

    const QString mark = folder + QStringLiteral("/.unzip-unfinished");
    ASSERT_TRUE(platform::SaveFileAtomic(mark, {}));
    EXPECT_FALSE(RemoveUnpackedDownload(*V.Data, 3));
    EXPECT_TRUE(QFileInfo::exists(archive));
    ASSERT_TRUE(QFile::remove(mark));

    {
        // Another start installs, or an unpack runs.
        const int fd = ::open(QFile::encodeName(V.Course()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_FALSE(RemoveUnpackedDownload(*V.Data, 3));
        ::close(fd);
    }
    EXPECT_TRUE(QFileInfo::exists(archive));
    {
        test::TOtherProgramsLock downloading(folder);
        EXPECT_FALSE(RemoveUnpackedDownload(*V.Data, 3));
    }
    EXPECT_TRUE(QFileInfo::exists(archive));

    EXPECT_TRUE(RemoveUnpackedDownload(*V.Data, 3));
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(V.Data->IsEnglishAvailable(3));

    ASSERT_TRUE(QDir().mkpath(archive));
    EXPECT_FALSE(RemoveUnpackedDownload(*V.Data, 3));
    EXPECT_TRUE(QFileInfo(archive).isDir());

    ASSERT_TRUE(platform::ExtractZipData(VolumeZip(1), V.In(QStringLiteral("English1"))).Ok());
    EXPECT_FALSE(RemoveUnpackedDownload(*V.Data, 1));
    EXPECT_TRUE(QFileInfo(V.Archive(1)).isFile()) << "the shipped volume's stays";
}

// Pressed: a downloaded volume whose archive an unpack left beside it opens,
// and the archive goes; a volume whose start scene is damaged in its info
// record (garbage where its counts and check value belong) is mended by
// unpacking it again and opens, with no box.
TEST_F(VolumeOpenTest, APressTidiesAWholeVolumeAndMendsADamagedInfoRecord)
{
    const QString three = Course.File(QStringLiteral("English3"));
    ASSERT_TRUE(platform::ExtractZipData(course::VolumeArchive(3), three).Ok());
    ASSERT_TRUE(platform::SaveFileAtomic(three + QStringLiteral("/English3.zip"), course::VolumeArchive(3)));
    Window->PlayerUserEvent(&Scene(), nullptr, 101, 3);
    Advance(110);
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_FALSE(QFileInfo::exists(three + QStringLiteral("/English3.zip")));
    Window->PlayerUserEvent(&Scene(), nullptr, 102, 0);
    Advance(1200);
    ASSERT_EQ(SceneName(), QStringLiteral("Main.gmf"));

    const QString one = Course.File(QStringLiteral("English1"));
    ASSERT_TRUE(platform::ExtractZipData(course::VolumeArchive(1), one).Ok());
    QByteArray start = platform::ReadFileBounded(one + QStringLiteral("/User.gmf"), 1 << 26).value_or(QByteArray());
    ASSERT_GT(start.size(), SceneFile::HeaderSize + 20);
    const QByteArray whole = start;
    start.replace(SceneFile::HeaderSize, 20, QByteArray(20, '\x5A'));
    ASSERT_TRUE(platform::SaveFileAtomic(one + QStringLiteral("/User.gmf"), start));
    Window->PlayerUserEvent(&Scene(), nullptr, 101, 1);
    Advance(110);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
    Advance(110);
    EXPECT_TRUE(Window->MessageBox() == nullptr || !Window->MessageBox()->Visible())
        << Window->MessageBox()->MessageLabel().Text().toStdString();
    EXPECT_EQ(SceneName(), QStringLiteral("User.gmf"));
    EXPECT_TRUE(Window->Player().Playing());
    EXPECT_EQ(platform::ReadFileBounded(one + QStringLiteral("/User.gmf"), 1 << 26), whole);
}

} // namespace
} // namespace mirelo
