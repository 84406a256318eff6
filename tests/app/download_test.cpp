// Volume downloads against a loopback HTTP server in the test process: the
// resumable downloader's requests, resumption, servers that ignore ranges or
// change the file, missing lengths and files, dropped connections, cancelling;
// and the download form from the free-space check to the unpacked volume.

#include "app/app_folders.h"
#include "app/app_strings.h"
#include "app/course_volumes.h"
#include "app/download_form.h"
#include "app/downloader.h"
#include "app/main_data.h"
#include "app/message_box.h"
#include "app/shell_controls.h"
#include "graphics/dex_button.h"
#include "platform/disk_space.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/http_transfer.h"
#include "platform/zip_archive.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

#include "app_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>
#include <sys/mount.h>

namespace mirelo {
namespace {

using test::PumpEventsUntil;

// The requests as "<method> <range>".
std::vector<std::string> Seen(const test::TLoopbackHttpServer& server)
{
    std::vector<std::string> out;
    for (const test::TSeenRequest& r : server.Requests())
        out.push_back((r.Method + u' ' + r.Range).trimmed().toStdString());
    return out;
}

test::TServedResource Resource(const QByteArray& body)
{
    test::TServedResource r;
    r.Body = body;
    return r;
}

platform::THttpSettings LoopbackSettings(int32_t probePort)
{
    platform::THttpSettings s = platform::DefaultHttpSettings();
    s.ProbeHost = QStringLiteral("127.0.0.1");
    s.ProbePort = probePort;
    s.ConnectTimeoutMs = 2000;
    s.LowSpeedSeconds = 5;
    return s;
}

// One downloader in a temporary folder, its timers on a stepped clock.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Manager = std::make_unique<TDownloadManager>(LoopbackSettings(Server.Port()));
        Manager->OnDownloadFinish = [this](TObject*) { Finished = true; };
        Manager->OnDownloadError = [this](TObject*, int32_t code) { Errors.push_back(code); };
        Target = Folder.File(QStringLiteral("English3.zip"));
    }

    // Starts the download and waits until it is complete or has failed for good.
    void Run(const QString& path, int32_t advanceRetries = 0)
    {
        Manager->DownloadFile(Server.Url(path), Target, Sha256);
        for (int32_t i = 0;; ++i) {
            ASSERT_TRUE(PumpEventsUntil([&] { return !Manager->Downloading() || Manager->RetryPending(); }));
            if (!Manager->RetryPending())
                break;
            ASSERT_LT(i, advanceRetries) << "more retries than expected";
            Timers.Advance(TDownloadManager::RetryTicks * TDownloadManager::RetryTick);
        }
        Timers.Advance(TDownloadManager::FinishDelay);
    }

    QByteArray Held() { return Folder.Read(QStringLiteral("English3.zip")); }
    bool TempLeft() { return QFileInfo::exists(Folder.File(QStringLiteral("English3.download"))); }
    // The download put body in place within its first attempt: no error, no
    // partial file left.
    void ExpectPutInPlaceAtOnce(const QByteArray& body)
    {
        EXPECT_TRUE(Finished);
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Manager->RetryCount(), 0);
        EXPECT_EQ(Held(), body);
        EXPECT_FALSE(TempLeft());
    }

    platform::TManualTimers Timers { 1000 };
    test::TLoopbackHttpServer Server;
    test::TempFolder Folder;
    QString Target;
    QByteArray Sha256; // what Run asks the file to have
    std::unique_ptr<TDownloadManager> Manager;
    bool Finished = false;
    std::vector<int32_t> Errors;
};

TEST_F(DownloaderTest, AFileComesInOverlappingRangesAndIsPutInPlace)
{
    const QByteArray body = test::PatternBytes(120000, 7);
    Server.Serve(QStringLiteral("/a.zip"), Resource(body));
    Run(QStringLiteral("/a.zip"));
    EXPECT_TRUE(Finished);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Held(), body);
    EXPECT_FALSE(TempLeft());
    // HEAD for the length, then ranges of 50001 bytes, each after the first
    // starting 4096 bytes before the end of what is held, the last open.
    EXPECT_EQ(Seen(Server), (std::vector<std::string> { "HEAD", "GET bytes=0-50000", "GET bytes=45905-100001",
                                "GET bytes=95906-" }));
    EXPECT_EQ(Manager->ProgressBar().Value(), Manager->ProgressBar().Max());
}

TEST_F(DownloaderTest, InTheBackgroundTheSizeAndBarWaitWhileTheTransferGoesOn)
{
    TShellLabel label;
    Manager->InfoLabel = &label;
    const QByteArray body = test::PatternBytes(3670016, 2);
    Server.Serve(QStringLiteral("/big.zip"), Resource(body));
    SetAppInForeground(false);
    Run(QStringLiteral("/big.zip"));
    SetAppInForeground(true);
    EXPECT_TRUE(Finished);
    EXPECT_EQ(Held(), body);
    EXPECT_TRUE(label.Text().isEmpty());
    // In the foreground the size shows as the learner reads it.
    QFile::remove(Target);
    Finished = false;
    Run(QStringLiteral("/big.zip"));
    EXPECT_EQ(label.Text(), QStringLiteral("(3,50 MB)"));
    EXPECT_EQ(Manager->ProgressBar().Max(), body.size());
}

TEST_F(DownloaderTest, APartialFileLeftBeforeIsResumed)
{
    const QByteArray body = test::PatternBytes(200000, 3);
    Folder.Write(QStringLiteral("English3.download"), body.left(70000));
    Server.Serve(QStringLiteral("/a.zip"), Resource(body));
    Run(QStringLiteral("/a.zip"));
    EXPECT_TRUE(Finished);
    EXPECT_EQ(Held(), body);
    const std::vector<std::string> seen = Seen(Server);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1], "GET bytes=65904-120000");
}

// A partial file left by an earlier run (a program killed, say) whose rest a
// server cannot serve (416): the file starts over from its first byte in the
// same attempt and is put in place, with nothing retried or reported.
TEST_F(DownloaderTest, APartialFileWhoseResumeTheServerRefusesIsStartedOver)
{
    const QByteArray body = test::PatternBytes(120000, 8);
    for (const bool tellsLength : { true, false }) {
        SCOPED_TRACE(tellsLength ? "416 with the length" : "416 alone");
        Folder.Write(QStringLiteral("English3.download"), body.left(70000));
        QFile::remove(Target);
        test::TServedResource resource = Resource(body);
        resource.RefuseResumes = 1;
        resource.RefusalTellsLength = tellsLength;
        Server.Serve(QStringLiteral("/a.zip"), resource);
        Server.ClearRequests();
        Finished = false;
        Run(QStringLiteral("/a.zip"));
        ExpectPutInPlaceAtOnce(body);
        EXPECT_EQ(Seen(Server), (std::vector<std::string> { "HEAD", "GET bytes=65904-", "GET bytes=0-50000",
                                    "GET bytes=45905-100001", "GET bytes=95906-" }));
    }
}

TEST_F(DownloaderTest, ServersThatIgnoreRangesOrShrankTheFileStartOver)
{
    struct TCase {
        const char* What;
        int32_t Partial; // bytes of an older, longer file held
        bool IgnoreRange;
    };
    for (const TCase& c : std::vector<TCase> { { "ignores ranges", 70000, true }, { "shrank", 150000, false },
             { "changed under the overlap", 60000, false } }) {
        const QByteArray body = test::PatternBytes(120000, 11);
        const QByteArray old = test::PatternBytes(c.Partial, 12);
        Folder.Write(QStringLiteral("English3.download"), old);
        QFile::remove(Target);
        test::TServedResource resource = Resource(body);
        resource.IgnoreRange = c.IgnoreRange;
        Server.Serve(QStringLiteral("/a.zip"), resource);
        Finished = false;
        Run(QStringLiteral("/a.zip"));
        EXPECT_TRUE(Finished) << c.What;
        EXPECT_EQ(Held(), body) << c.What;
        EXPECT_FALSE(TempLeft()) << c.What;
    }
}

TEST_F(DownloaderTest, AConnectionDroppedMidBodyIsResumed)
{
    const QByteArray body = test::PatternBytes(180000, 5);
    test::TServedResource resource = Resource(body);
    resource.DropAt = { 30000, 120000 };
    Server.Serve(QStringLiteral("/a.zip"), resource);
    Run(QStringLiteral("/a.zip"));
    EXPECT_TRUE(Finished);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Held(), body);
}

TEST_F(DownloaderTest, AMissingFileFailsAtOnce)
{
    test::TServedResource missing;
    missing.Status = 404;
    Server.Serve(QStringLiteral("/missing.zip"), missing);
    Run(QStringLiteral("/missing.zip"));
    EXPECT_FALSE(Finished);
    EXPECT_EQ(Errors, std::vector<int32_t> { TDownloadManager::ErrorFailed });
    EXPECT_EQ(Manager->RetryCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(Target));
}

// With the archive's SHA-256 given, the file is put in place only when it has
// it; another file fails at once and leaves nothing behind.
TEST_F(DownloaderTest, AFileThatIsNotTheExpectedOneIsRefusedWithoutRetries)
{
    const QByteArray body = test::PatternBytes(120000, 3);
    Server.Serve(QStringLiteral("/a.zip"), Resource(body));
    Sha256 = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    Run(QStringLiteral("/a.zip"));
    EXPECT_TRUE(Finished);
    EXPECT_EQ(Held(), body);

    QFile::remove(Target);
    Finished = false;
    Sha256 = QCryptographicHash::hash(QByteArrayLiteral("another archive"), QCryptographicHash::Sha256);
    Run(QStringLiteral("/a.zip"));
    EXPECT_FALSE(Finished);
    EXPECT_EQ(Errors, std::vector<int32_t> { TDownloadManager::ErrorFailed });
    EXPECT_EQ(Manager->RetryCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(Target));
    EXPECT_FALSE(TempLeft());
}

// A fault of this machine (a disk that fills during the download, no inodes
// left for the partial file, a folder that cannot be written, a file where
// the folder belongs) ends the download at once with its cause: waiting for
// retries would not mend it.
TEST_F(DownloaderTest, ThisMachinesFaultsEndTheDownloadAtOnceWithTheirCause)
{
    const test::TSmallDisk disk(QStringLiteral("size=256k,nr_inodes=64"));
    SKIP_UNLESS_MOUNTED(disk);
    Server.Serve(QStringLiteral("/a.zip"), Resource(test::PatternBytes(1 << 20, 4)));
    struct TCase {
        const char* What;
        QString Folder; // where the archive goes
        std::function<void()> Do;
        int Error;
    };
    const QString full = disk.Path() + QStringLiteral("/full");
    const QString many = disk.Path() + QStringLiteral("/many");
    const TCase cases[] = {
        { "a disk that fills during the download", full, [] {}, ENOSPC },
        { "no inodes left for the partial file", many,
            [&] {
                ASSERT_TRUE(QDir().mkpath(many));
                for (int i = 0; QFile(many + QStringLiteral("/%1").arg(i)).open(QIODevice::WriteOnly); ++i) {
                }
            },
            ENOSPC },
        { "a folder that cannot be written", disk.Path() + QStringLiteral("/read-only"),
            [&] {
                ASSERT_TRUE(QDir().mkpath(disk.Path() + QStringLiteral("/read-only")));
                ASSERT_TRUE(disk.Remount(QStringLiteral("size=256k,nr_inodes=64"), MS_RDONLY));
            },
            EROFS },
        { "a file where the folder belongs", Folder.File(QStringLiteral("English3")),
            [&] { Folder.Write(QStringLiteral("English3"), "notes"); }, ENOTDIR },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_NO_FATAL_FAILURE(c.Do());
        Target = c.Folder + QStringLiteral("/English3.zip");
        Errors.clear();
        Run(QStringLiteral("/a.zip"));
        EXPECT_EQ(Errors, std::vector<int32_t> { TDownloadManager::ErrorLocal });
        EXPECT_EQ(Manager->RetryCount(), 0);
        EXPECT_FALSE(Manager->RetryPending());
        EXPECT_EQ(Manager->Transfer().Result().SystemError, c.Error)
            << platform::SystemErrorText(Manager->Transfer().Result().SystemError).toStdString();
        EXPECT_FALSE(QFileInfo::exists(Target));
        if (c.Error != EROFS)
            QDir(c.Folder).removeRecursively();
    }
}

TEST_F(DownloaderTest, AFileWithoutLengthFailsAfterTwentyRetries)
{
    test::TServedResource resource = Resource(test::PatternBytes(1000, 1));
    resource.NoLength = true;
    Server.Serve(QStringLiteral("/nolength.zip"), resource);
    Run(QStringLiteral("/nolength.zip"), TDownloadManager::MaxRetries);
    EXPECT_FALSE(Finished);
    EXPECT_EQ(Errors, std::vector<int32_t> { TDownloadManager::ErrorFailed });
    EXPECT_EQ(Manager->RetryCount(), TDownloadManager::MaxRetries + 1);
}

TEST_F(DownloaderTest, WithoutAConnectionTheAttemptReportsItAndIsNotRetried)
{
    Manager->SetHttpSettings(LoopbackSettings(test::ClosedLoopbackPort()));
    Server.Serve(QStringLiteral("/a.zip"), Resource(test::PatternBytes(1000, 1)));
    Run(QStringLiteral("/a.zip"));
    EXPECT_EQ(Errors, std::vector<int32_t> { TDownloadManager::ErrorNoConnection });
    EXPECT_FALSE(Manager->RetryPending());
    EXPECT_TRUE(Seen(Server).empty());
}

TEST_F(DownloaderTest, StoppingDuringTheTransferDeletesThePartialFile)
{
    test::TServedResource slow = Resource(test::PatternBytes(400000, 9));
    slow.PauseMs = 20;
    slow.PieceBytes = 4096;
    Server.Serve(QStringLiteral("/slow.zip"), slow);
    Manager->DownloadFile(Server.Url(QStringLiteral("/slow.zip")), Target);
    ASSERT_TRUE(PumpEventsUntil([&] { return Manager->Transferring() && TempLeft(); }));
    Manager->StopDownload();
    ASSERT_TRUE(PumpEventsUntil([&] { return !Manager->Transferring(); }));
    PumpEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(TempLeft());
    EXPECT_FALSE(QFileInfo::exists(Target));
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(Finished);
}

// Once stopped, the downloader says nothing more: not the end of the
// connection check that was under way, not a file completed before it was
// reported (which goes).
TEST_F(DownloaderTest, AfterStopDownloadNothingIsReported)
{
    Server.Serve(QStringLiteral("/a.zip"), Resource(test::PatternBytes(120000, 4)));
    // Stopped while the connection is checked (and found missing).
    Manager->SetHttpSettings(LoopbackSettings(test::ClosedLoopbackPort()));
    Manager->DownloadFile(Server.Url(QStringLiteral("/a.zip")), Target);
    Manager->StopDownload();
    PumpEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(Manager->Downloading());
    // Stopped once the file is complete, before it is reported.
    Manager->SetHttpSettings(LoopbackSettings(Server.Port()));
    Manager->DownloadFile(Server.Url(QStringLiteral("/a.zip")), Target);
    ASSERT_TRUE(PumpEventsUntil([&] { return !Manager->Downloading(); }));
    ASSERT_TRUE(QFileInfo::exists(Target));
    Manager->StopDownload();
    Timers.Advance(TDownloadManager::FinishDelay);
    PumpEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(Finished);
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(QFileInfo::exists(Target));
    EXPECT_FALSE(TempLeft());
}

// A download asked for at once after a stopped one (whose worker has not
// ended yet) starts when it has: no failure counted, no retry waited for, the
// new file whole.
TEST_F(DownloaderTest, ADownloadAskedAsAStoppedOneEndsIsNotCountedAsFailed)
{
    test::TServedResource slow = Resource(test::PatternBytes(400000, 9));
    slow.PauseMs = 20;
    slow.PieceBytes = 4096;
    Server.Serve(QStringLiteral("/slow.zip"), slow);
    const QByteArray body = test::PatternBytes(120000, 6);
    Server.Serve(QStringLiteral("/a.zip"), Resource(body));
    Manager->DownloadFile(Server.Url(QStringLiteral("/slow.zip")), Target);
    ASSERT_TRUE(PumpEventsUntil([&] { return Manager->Transferring() && TempLeft(); }));
    Manager->StopDownload();
    Run(QStringLiteral("/a.zip"));
    ExpectPutInPlaceAtOnce(body);
}

TEST(DownloadSizeText, MegabytesWithACommaAndThousandsPoints)
{
    struct TCase {
        int64_t Bytes;
        const char* Text;
    };
    for (const TCase& c : std::vector<TCase> { { 3670016, "3,50" }, { 0, "0,00" }, { 1048576, "1,00" },
             { 10485, "0,01" }, { 5242, "0,00" }, { int64_t(1234.5 * 1048576), "1.234,50" },
             { int64_t(1048576) * 1234567, "1.234.567,00" } })
        EXPECT_EQ(SizeText(c.Bytes), QString::fromLatin1(c.Text)) << c.Bytes;
    EXPECT_EQ(MakeContentURL(QStringLiteral("https://h/KRVApps/Mirelo"), QStringLiteral("English03/English3.zip")),
        QStringLiteral("https://h/KRVApps/Mirelo/English03/English3.zip"));
    EXPECT_EQ(MakeContentURL(QString(), QStringLiteral("x")), QString());
}

// The soak: a server that drops the connection at random points, fifty times;
// the file always ends the same as the source.
TEST_F(DownloaderTest, FiftyDownloadsThroughRandomDropsEndWithTheSameBytes)
{
    const QByteArray body = test::PatternBytes(160000, 21);
    std::mt19937 random(1234);
    for (int round = 0; round < 50; ++round) {
        test::TServedResource resource = Resource(body);
        std::uniform_int_distribution<int64_t> at(1, body.size() - 1);
        std::vector<int64_t> drops { at(random), at(random), at(random) };
        std::sort(drops.begin(), drops.end());
        resource.DropAt = drops;
        Server.Serve(QStringLiteral("/soak.zip"), resource);
        QFile::remove(Target);
        Finished = false;
        Run(QStringLiteral("/soak.zip"), TDownloadManager::MaxRetries);
        ASSERT_TRUE(Finished) << "round " << round;
        ASSERT_EQ(Held(), body) << "round " << round;
        ASSERT_FALSE(TempLeft()) << "round " << round;
    }
}

// ---- the download form ----------------------------------------------------------

class DownloadFormTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        platform::SetDiskFreeBytesForTesting([this](const QString&) { return Free; });
        // Volume 3's archive as the content service offers it.
        Archive = course::VolumeArchive(3);
        ASSERT_FALSE(Archive.isEmpty());
        Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), Resource(Archive));
    }
    void TearDown() override
    {
        Other.reset();
        OtherData.reset();
        platform::SetDiskFreeBytesForTesting({});
        platform::SetFileSystemCountsForTesting({});
        platform::SetZipWriteFaultForTesting({});
        MainWindowFixture::TearDown();
    }

    // The menu playing, downloads pointed at the server (or at base), the
    // connection checked on probePort (the server's when 0); checksums as the
    // settings write them.
    void Start(int32_t probePort = 0, const QHash<int32_t, QByteArray>& checksums = {}, const QString& base = {})
    {
        TMainFrmOptions options;
        options.ArchiveSha256 = checksums;
        options.ContentBaseUrl = base.isEmpty() ? Server.Url(QStringLiteral("/KRVApps/Mirelo/")) : base;
        options.Http = LoopbackSettings(probePort ? probePort : Server.Port());
        StartUp(options);
        TakeCalls();
    }

    // The menu playing, downloads pointed at a server that accepts every
    // connection (the connection check passes) and never answers; a request
    // gives up after two seconds of silence.
    void StartStalled(const test::TSilentLoopbackServer& silent)
    {
        TMainFrmOptions options;
        options.ContentBaseUrl = silent.Url(QStringLiteral("/KRVApps/Mirelo/"));
        options.Http = LoopbackSettings(silent.Port());
        options.Http.LowSpeedSeconds = 2;
        StartUp(options);
        TakeCalls();
    }

    struct TShownButton {
        QString Caption;
        TRectF Rect;
    };
    // What the form shows a child: the texts of its visible labels, and the
    // buttons a press reaches (shown, and what the window finds at their
    // middle), left to right.
    struct TShown {
        QStringList Texts;
        std::vector<TShownButton> Buttons;
        QStringList Captions() const
        {
            QStringList out;
            for (const TShownButton& b : Buttons)
                out << b.Caption;
            return out;
        }
    };
    TShown Shown() { return Shown(*Window); }
    TShown Shown(TMainFrm& window)
    {
        TShown shown;
        std::function<void(TControl&)> walk = [&](TControl& control) {
            if (!control.Visible())
                return;
            if (auto* label = dynamic_cast<TShellLabel*>(&control); label && !label->Text().isEmpty())
                shown.Texts << label->Text();
            if (auto* button = dynamic_cast<TDexButton*>(&control)) {
                const TRectF r = button->AbsoluteRect();
                if (window.Host().Root().ObjectAtPoint({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }) == button)
                    shown.Buttons.push_back({ button->Text(), r });
            }
            for (TControl* child : control.Controls())
                walk(*child);
        };
        if (window.Downloader())
            walk(*window.Downloader());
        std::sort(shown.Buttons.begin(), shown.Buttons.end(),
            [](const TShownButton& a, const TShownButton& b) { return a.Rect.Left < b.Rect.Left; });
        return shown;
    }
    // Presses the button the form shows with that caption.
    void PressShown(const QString& caption) { PressShown(*Window, caption); }
    void PressShown(TMainFrm& window, const QString& caption)
    {
        for (const TShownButton& b : Shown(window).Buttons)
            if (b.Caption == caption) {
                const TPointF p { (b.Rect.Left + b.Rect.Right) / 2, (b.Rect.Top + b.Rect.Bottom) / 2 };
                window.Host().SendMouseDown(TMouseButton::Left, ssLeft, p);
                window.Host().SendMouseUp(TMouseButton::Left, 0, p);
                return;
            }
        ADD_FAILURE() << "no button " << caption.toStdString() << " shows";
    }
    // The caption strip's close button can be pressed.
    bool CaptionStripReachable()
    {
        const TRectF r = Window->cmdClose().AbsoluteRect();
        return Window->Host().Root().ObjectAtPoint({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 })
            == &Window->cmdClose();
    }

    // The scene's string event for volume 3.
    TDownloadManFrm& Ask(const QString& text = QStringLiteral("English3"))
    {
        Window->PlayerStringEvent(&Scene(), nullptr, 10003, text);
        return *Window->Downloader();
    }
    // From the offer to the archive in place: the download confirmed and
    // complete, not yet reported (the finish delay still runs).
    void TransferArchive(TDownloadManFrm& form)
    {
        ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltStart().Visible(); }));
        Press(form.cmdDownload());
        ASSERT_TRUE(PumpEventsUntil([&] { return form.ltDownloading().Visible(); }));
        ASSERT_TRUE(PumpEventsUntil([&] { return !form.Downloader().Downloading(); }));
    }
    void Press(TDexButton& button)
    {
        const TRectF r = button.AbsoluteRect();
        Click({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    }
    bool Idle() { return !Window->Downloader()->Busy(); }
    // The window's message box shows message (its two lines).
    void ExpectBox(const QString& message)
    {
        ASSERT_NE(Window->MessageBox(), nullptr);
        EXPECT_TRUE(Window->MessageBox()->Visible());
        const QStringList lines = message.split(u'\n');
        EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), lines[0]);
        EXPECT_EQ(Window->MessageBox()->SubMessageLabel().Text(), lines.value(1));
    }
    // What the volume's folder holds.
    QStringList VolumeFolder()
    {
        return QDir(Course.File(QStringLiteral("English3")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A second copy of the program on the same course folder (another
    // window of it, as a second start of the program makes): its own data
    // module and window on the same clock, started up to its playing menu,
    // what it hands its scenes recorded in OtherCalls.
    void StartOther()
    {
        TMainFrmOptions options;
        options.ContentBaseUrl = Server.Url(QStringLiteral("/KRVApps/Mirelo/"));
        options.Http = LoopbackSettings(Server.Port());
        options.FullScreen = false;
        options.Width = Width;
        options.Height = Height;
        options.InitAudio = [] { return 0; };
        OtherData = std::make_unique<TMainDataObj>(Course.Path());
        Other = std::make_unique<TMainFrm>(*OtherData, options);
        Advance(4300);
        ASSERT_TRUE(Other->PlayerStarted());
        Advance(1100); // the intro fades out
        Other->ScenePlayer()->SetSceneCalls(std::make_unique<test::TRecordingSceneCalls>(OtherCalls));
    }
    // The other copy's scene asks for volume 3.
    TDownloadManFrm& AskOther()
    {
        Other->PlayerStringEvent(&Other->ScenePlayer()->MainScene(), nullptr, 10003, QStringLiteral("English3"));
        return *Other->Downloader();
    }
    // Presses TẢI VỀ on the form of window as soon as it offers the
    // download, as a child in a hurry would; answers once the form shows
    // what comes of it: its transfer under way, or a wait for another copy.
    void PressDownloadWhenOffered(TMainFrm& window)
    {
        TDownloadManFrm& form = *window.Downloader();
        using TState = TDownloadManFrm::TState;
        ASSERT_TRUE(PumpEventsUntil([&] { return !form.Busy() || form.State() == TState::OtherCopy; }));
        if (!form.ltStart().Visible())
            return;
        PressShown(window, strings::DownloadCaption());
        ASSERT_TRUE(PumpEventsUntil([&] {
            return form.State() == TState::OtherCopy || form.State() == TState::Error
                || (form.State() == TState::Downloading && form.Downloader().Transferring());
        }));
    }
    // The events pumped and the clock moved on (a form that waits for
    // another copy looks again as it moves) until done.
    bool Until(const std::function<bool()>& done)
    {
        return PumpEventsUntil([&] {
            if (done())
                return true;
            Advance(50);
            return done();
        });
    }
    // The requests for the archive's bytes, as "<range>", in order.
    QStringList Ranges()
    {
        QStringList out;
        for (const test::TSeenRequest& r : Server.Requests())
            if (r.Method == QLatin1String("GET"))
                out << r.Range;
        return out;
    }
    // Both copies' forms ended with the volume there, told to their scenes.
    void ExpectBothOpened(TDownloadManFrm& first, TDownloadManFrm& second)
    {
        EXPECT_FALSE(first.Visible()) << first.lbErrorMsg().Text().toStdString();
        EXPECT_FALSE(second.Visible()) << second.lbErrorMsg().Text().toStdString();
        EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
        EXPECT_EQ(OtherCalls, std::vector<std::string> { "AppString 10000 English3" });
        EXPECT_TRUE(Data->IsEnglishAvailable(3));
    }
    // The archive of volume 3, served slowly: a download that lasts about
    // three seconds, in thirty pieces.
    void ServeSlowly()
    {
        test::TServedResource slow = Resource(Archive);
        slow.PauseMs = 100;
        slow.PieceBytes = std::max<int32_t>(256, int32_t(Archive.size() / 30));
        Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), slow);
    }

    test::TLoopbackHttpServer Server;
    QByteArray Archive;
    int64_t Free = int64_t(1) << 30;
    std::unique_ptr<TMainDataObj> OtherData;
    std::unique_ptr<TMainFrm> Other;
    std::vector<std::string> OtherCalls;
};

TEST_F(DownloadFormTest, ADownloadedVolumeIsUnpackedAndTheSceneIsTold)
{
    Start();
    TDownloadManFrm& form = Ask();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(Window->Player().Pausing()) << "the player waits behind the form";
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltStart().Visible(); }));
    EXPECT_EQ(form.lbPreSize().Text(), strings::SizePrefix() + SizeText(Archive.size()) + QStringLiteral(" MB"));
    Press(form.cmdDownload());
    ASSERT_TRUE(PumpEventsUntil([&] { return form.ltDownloading().Visible(); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Downloader().Downloading(); }));
    Advance(TDownloadManager::FinishDelay);
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }));
    EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("English3/English3.zip"))));
    EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("English3/English3.download"))));
    Advance(TMainFrm::ResumeDelay);
    EXPECT_FALSE(Window->Player().Pausing());
    EXPECT_EQ(form.FileToDownload(), QStringLiteral("English3.zip"));
}

TEST_F(DownloadFormTest, TooLittleFreeSpaceRefusesBeforeAnythingIsAskedAndAnUntoldFigureDoesNot)
{
    Start();
    Free = int64_t(19.9 * 1048576);
    TDownloadManFrm& form = Ask();
    EXPECT_FALSE(form.Visible());
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), strings::ResourceString(strings::NoSpace));
    EXPECT_TRUE(Server.Requests().empty());
    // Exactly 20 MB goes on to ask (and the archive must fit beside it).
    Free = TDownloadManFrm::MinFreeBytes;
    Window->MessageBox()->SetVisible(false);
    Ask();
    EXPECT_TRUE(Window->Downloader()->Busy());
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }));
    EXPECT_FALSE(Window->Downloader()->ltStart().Visible()) << "20 MB leave no room for the archive itself";
    // Free space that cannot be told is left to the writes: the offer
    // shows. So does a figure that cannot be real (the counts of a FUSE file
    // system that says it has no limit).
    for (const bool counts : { false, true }) {
        SCOPED_TRACE(counts ? "counts past 64 bits" : "unknown");
        Free = -1;
        if (counts) {
            platform::SetDiskFreeBytesForTesting({});
            platform::SetFileSystemCountsForTesting([](const QString&) {
                return platform::TFileSystemCounts { ~uint64_t(0), ~uint64_t(0), 4096, 0, 0 };
            });
        }
        Window->MessageBox()->SetVisible(false);
        Ask();
        ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }));
        EXPECT_FALSE(Window->MessageBox()->Visible());
        EXPECT_TRUE(Window->Downloader()->ltStart().Visible());
        Press(Window->Downloader()->cmdAbort());
    }
    platform::SetFileSystemCountsForTesting({});
}

TEST_F(DownloadFormTest, NamesAndServerAnswersThatDoNotFit)
{
    Start();
    // A scene's name is checked, never used: the archive follows the volume.
    TDownloadManFrm& form = Ask(QStringLiteral("../../etc/English3.dat"));
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltStart().Visible(); }));
    EXPECT_EQ(form.FileToDownload(), QStringLiteral("English3.zip"));
    EXPECT_EQ(form.ArchiveURL(), Server.Url(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip")));
    // No length: the server error.
    test::TServedResource noLength = Resource(Archive);
    noLength.NoLength = true;
    Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), noLength);
    Press(form.cmdAbort());
    Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltError().Visible(); }));
    EXPECT_EQ(form.lbErrorMsg().Text(), strings::ResourceString(strings::ServerError));
    // A missing archive: the same.
    test::TServedResource missing;
    missing.Status = 404;
    Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), missing);
    Press(form.cmdErrorRetry());
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }));
    EXPECT_TRUE(form.ltError().Visible());
    Press(form.cmdErrorCancel());
    EXPECT_FALSE(form.Visible());
}

TEST_F(DownloadFormTest, WithoutAConnectionTheRetryOfThePictureAsksAgain)
{
    Start(test::ClosedLoopbackPort());
    TDownloadManFrm& form = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.imgNoInternet().Visible(); }));
    EXPECT_FALSE(form.ltDownload().Visible());
    // The connection comes back.
    form.SetHttpSettings(LoopbackSettings(Server.Port()));
    Press(form.cmdRetry());
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltStart().Visible(); }));
    EXPECT_FALSE(form.imgNoInternet().Visible());
    Press(form.cmdAbort());
    EXPECT_FALSE(form.Visible());
}

// An archive that cannot give volume 3 (cut short, volume 2's, or one whose
// start scene is empty), with no checksum in the settings to refuse it
// sooner: nothing of it is written, it is deleted, the box tells that it was
// not volume 3's and is to be downloaded again, and the form closes. The next
// press downloads it again, and the volume opens.
TEST_F(DownloadFormTest, AnArchiveThatDoesNotGiveTheVolumeIsRefusedDeletedAndTold)
{
    QByteArray cut = Archive;
    cut.truncate(cut.size() - 30);
    const QByteArray emptyStart = platform::BuildZip({ { QStringLiteral("User.gmf"), {} },
        { QStringLiteral("English3.gmf"), "scene" }, { QStringLiteral("globals.gmf"), "globals" },
        { QStringLiteral("music.mp3"), "music" } });
    struct TCase {
        const char* What;
        QByteArray Served;
    };
    const TCase cases[] = {
        { "cut short", cut },
        { "volume 2's archive", course::VolumeArchive(2) },
        { "a start scene that is empty", emptyStart },
    };
    Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), Resource(c.Served));
        TDownloadManFrm& form = Ask();
        ASSERT_NO_FATAL_FAILURE(TransferArchive(form));
        Advance(TDownloadManager::FinishDelay);
        ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }, 10000));
        ExpectBox(strings::VolumeDownloadRefused(3));
        EXPECT_EQ(VolumeFolder(), QStringList()) << "nothing of it stays";
        EXPECT_FALSE(Data->IsEnglishAvailable(3));
        EXPECT_EQ(TakeCalls(), std::vector<std::string> {});
        PressOK();
    }
    Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), Resource(Archive));
    TDownloadManFrm& form = Ask();
    ASSERT_NO_FATAL_FAILURE(TransferArchive(form));
    Advance(TDownloadManager::FinishDelay);
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }));
    EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    EXPECT_FALSE(VolumeFolder().contains(QStringLiteral("English2.gmf")));
}

// The error text's first line, centred, is wider than its label by the
// blank it was broken at, so it starts left of the label: a repaint of the
// panel alone must still draw its first glyph whole, as a repaint of the whole
// window does.
TEST_F(DownloadFormTest, TheErrorTextIsDrawnWholeWhenOnlyThePanelIsRepainted)
{
    Start();
    TDownloadManFrm& form = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltStart().Visible(); }));
    TControlHost& host = Window->Host();
    host.InvalidateAll();
    host.PaintNow();
    // The transfer fails for good: the error panel takes the offer's place.
    form.Downloader().OnDownloadError(nullptr, 1);
    ASSERT_TRUE(form.ltError().Visible());
    ASSERT_EQ(form.lbErrorMsg().Text(), strings::ResourceString(strings::DownloadError));
    host.PaintNow(); // what changed only

    const TRectF label = form.lbErrorMsg().AbsoluteRect();
    const int32_t left = int32_t(label.Left) - 8, top = int32_t(label.Top), right = int32_t(label.Right) + 8,
                  bottom = int32_t(label.Bottom);
    auto region = [&] {
        std::vector<uint32_t> pixels;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                pixels.push_back(host.Backing().Pixel(x, y));
        return pixels;
    };
    // Ink of the white text in the first glyph's columns.
    auto inkNearTheLeftEdge = [&] {
        int32_t ink = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = int32_t(label.Left) - 3; x < int32_t(label.Left) + 3; ++x)
                ink += ((host.Backing().Pixel(x, y) >> 8) & 0xFF) > 0xA0;
        return ink;
    };
    const std::vector<uint32_t> partial = region();
    const int32_t partialInk = inkNearTheLeftEdge();
    host.InvalidateAll();
    host.PaintNow();
    EXPECT_GT(inkNearTheLeftEdge(), 0) << "the first glyph stands at the label's left edge";
    EXPECT_EQ(partialInk, inkNearTheLeftEdge());
    EXPECT_TRUE(partial == region()) << "the panel's repaint differs from the window's";
}

// A disk that fills up before the archive is unpacked: the window's box
// tells what the unpack needs beyond the free space and the form closes; the
// archive stays, and once there is room the next press unpacks it without
// downloading it again.
TEST_F(DownloadFormTest, ADiskFullWhenUnpackingIsToldAndTheNextPressUnpacksTheArchiveKept)
{
    Start();
    TDownloadManFrm& form = Ask();
    ASSERT_NO_FATAL_FAILURE(TransferArchive(form));
    Free = 1000;
    Advance(TDownloadManager::FinishDelay);
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }, 10000));
    const QString archive = Course.File(QStringLiteral("English3/English3.zip"));
    platform::TZipContents contents;
    ASSERT_TRUE(platform::ListZip(archive, contents).Ok());
    const int64_t missing = contents.BytesOnDisk(platform::GetDiskRoom(archive).BlockSize)
        + platform::TZipLimits {}.SpareBytes - Free;
    ExpectBox(strings::InstallNoSpace(strings::VolumeNotReady(3), missing, strings::PressVolumeAgain(3)));
    EXPECT_FALSE(Data->IsEnglishAvailable(3));
    EXPECT_EQ(VolumeFolder(), QStringList { QStringLiteral("English3.zip") });
    PressOK();

    Free = int64_t(1) << 30;
    Server.ClearRequests();
    Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }));
    EXPECT_TRUE(Server.Requests().empty()) << "not downloaded again";
    EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

// The program ended while a downloaded archive was unpacked: killed (its
// private folder left, some files moved and the mark of the moves there), or
// closed (the unpack stopped, its archive kept). The next press unpacks the
// archive left, without downloading it again: the volume opens, and neither
// the private folder nor the archive stays.
TEST_F(DownloadFormTest, AnUnpackTheEndOfTheProgramCutShortIsDoneByTheNextPress)
{
    const QString folder = Course.File(QStringLiteral("English3"));
    // Killed as its files were moved into place.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.unzip-Ab12Cd/lessons")));
    ASSERT_TRUE(platform::SaveFileAtomic(folder + QStringLiteral("/.unzip-Ab12Cd/lessons/one.gmf"), "x"));
    ASSERT_TRUE(platform::SaveFileAtomic(folder + QStringLiteral("/User.gmf"), "first files"));
    ASSERT_TRUE(platform::SaveFileAtomic(folder + u'/' + QString::fromUtf16(platform::ZipUnfinishedMarkName), {}));
    ASSERT_TRUE(platform::SaveFileAtomic(folder + QStringLiteral("/English3.zip"), Archive));
    Start();
    TDownloadManFrm& form = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }));
    EXPECT_TRUE(Server.Requests().empty()) << "not downloaded again";
    EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    EXPECT_TRUE(VolumeFolder().filter(QStringLiteral(".unzip")).isEmpty()) << VolumeFolder().join(u' ').toStdString();
    EXPECT_FALSE(VolumeFolder().contains(QStringLiteral("English3.zip")));

    // Downloaded again, and closed (SIGTERM) while the first file is written.
    std::atomic<bool> writing = false;
    platform::SetZipWriteFaultForTesting([&](const QString&) {
        if (!writing.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    });
    Ask();
    ASSERT_NO_FATAL_FAILURE(TransferArchive(*Window->Downloader()));
    Advance(TDownloadManager::FinishDelay);
    ASSERT_TRUE(PumpEventsUntil([&] { return writing.load(); }));
    Window.reset();
    Timers.reset();
    platform::SetZipWriteFaultForTesting({});
    EXPECT_TRUE(VolumeFolder().contains(QStringLiteral("English3.zip")));
    EXPECT_TRUE(VolumeFolder().filter(QStringLiteral(".unzip")).isEmpty()) << VolumeFolder().join(u' ').toStdString();
    Server.ClearRequests();
    Start();
    Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return !Window->Downloader()->Visible(); }));
    EXPECT_TRUE(Server.Requests().empty()) << "not downloaded again";
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    EXPECT_FALSE(VolumeFolder().contains(QStringLiteral("English3.zip")));
}

// The checksums of the settings reach the downloads: an archive that is not
// the one the settings name is refused before it is unpacked.
TEST_F(DownloadFormTest, AnArchiveWithAnotherChecksumThanTheSettingsGiveIsNotUnpacked)
{
    Start(0, { { 3, QCryptographicHash::hash(QByteArrayLiteral("another"), QCryptographicHash::Sha256).toHex() } });
    TDownloadManFrm& form = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltStart().Visible(); }));
    Press(form.cmdDownload());
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltError().Visible(); }));
    EXPECT_EQ(form.lbErrorMsg().Text(), strings::ResourceString(strings::DownloadError));
    EXPECT_EQ(form.Downloader().RetryCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("English3/English3.zip"))));
    EXPECT_FALSE(Data->IsEnglishAvailable(3));
    EXPECT_EQ(TakeCalls(), std::vector<std::string> {});
}

// A server that accepts the connection and never answers. Until the request
// has timed out the form shows that it waits, with a cancel button, never an
// error; then the server's error with cancel and retry. The caption strip
// stays within reach all along.
TEST_F(DownloadFormTest, AServerThatNeverAnswersShowsTheWaitingStateUntilTheRequestTimesOut)
{
    test::TSilentLoopbackServer silent;
    StartStalled(silent);
    Ask();
    const QString cancel = strings::CancelCaption(), retry = strings::RetryCaption();
    const QString downloadError = strings::ResourceString(strings::DownloadError);
    const QString serverError = strings::ResourceString(strings::ServerError);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const TShown waiting = Shown();
        EXPECT_EQ(waiting.Captions(), QStringList { cancel });
        EXPECT_FALSE(waiting.Texts.contains(downloadError));
        EXPECT_FALSE(waiting.Texts.contains(serverError));
        EXPECT_FALSE(waiting.Texts.isEmpty()) << "the form says what it does";
        EXPECT_TRUE(CaptionStripReachable());
        PumpEventsUntil([] { return false; }, 150);
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }, 20000));
    const TShown failed = Shown();
    EXPECT_TRUE(failed.Texts.contains(serverError));
    EXPECT_EQ(failed.Captions(), (QStringList { cancel, retry }));
    EXPECT_TRUE(CaptionStripReachable());
    EXPECT_GE(silent.Accepted(), 1);
}

// Cancel, pressed on a stalled download, leaves at once; the next press on the
// volume shows the form waiting with its cancel button (not an empty green
// screen), and a request given up never reaches the form afterwards: both
// after the request timed out and while it still waits.
TEST_F(DownloadFormTest, CancelOnAStalledDownloadLeavesAtOnceAndTheNextPressShowsTheForm)
{
    test::TSilentLoopbackServer silent;
    StartStalled(silent);
    const QString cancel = strings::CancelCaption();
    const QString serverError = strings::ResourceString(strings::ServerError);
    TDownloadManFrm& form = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }, 20000));
    ASSERT_TRUE(Shown().Texts.contains(serverError));
    PressShown(cancel);
    EXPECT_FALSE(form.Visible());
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        Ask();
        ASSERT_TRUE(form.Visible());
        EXPECT_TRUE(Window->Player().Pausing());
        const TShown shown = Shown();
        EXPECT_EQ(shown.Captions(), QStringList { cancel });
        EXPECT_FALSE(shown.Texts.isEmpty());
        EXPECT_FALSE(shown.Texts.contains(serverError));
        EXPECT_TRUE(CaptionStripReachable());
        // The request waits on the server: cancel does not wait for it.
        PumpEventsUntil([] { return false; }, 100);
        PressShown(cancel);
        EXPECT_FALSE(form.Visible());
    }
    // Pressed again at once, while the requests given up end: they say
    // nothing to the form, which waits for its own.
    Ask();
    PumpEventsUntil([] { return false; }, 400);
    EXPECT_EQ(Shown().Captions(), QStringList { cancel });
    EXPECT_FALSE(Shown().Texts.contains(serverError));
    PressShown(cancel);
    EXPECT_FALSE(form.Visible());
    Advance(TMainFrm::ResumeDelay);
    EXPECT_FALSE(Window->Player().Pausing());
    EXPECT_EQ(TakeCalls(), std::vector<std::string> {});
}

// The no-connection picture and the error panel put cancel left of retry,
// apart, on one row.
TEST_F(DownloadFormTest, BothErrorPanelsPutCancelLeftOfRetryApart)
{
    struct TCase {
        const char* What;
        bool Connected;
    };
    for (const TCase& c : { TCase { "no connection", false }, TCase { "the server's error", true } }) {
        SCOPED_TRACE(c.What);
        test::TServedResource missing;
        missing.Status = 404;
        Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), missing);
        Start(c.Connected ? 0 : test::ClosedLoopbackPort());
        TDownloadManFrm& form = Ask();
        ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }));
        EXPECT_EQ(form.imgNoInternet().Visible(), !c.Connected);
        const TShown shown = Shown();
        ASSERT_EQ(shown.Captions(), (QStringList { strings::CancelCaption(), strings::RetryCaption() }));
        const TRectF left = shown.Buttons[0].Rect, right = shown.Buttons[1].Rect;
        EXPECT_GE(right.Left - left.Right, 8) << "a gap between them";
        EXPECT_LT(std::abs(left.Top - right.Top), 4) << "on one row";
        Window.reset();
        Timers.reset();
    }
}

// Cancel after the archive came, before it was unpacked or while it is:
// nothing is reported, the volume's folder keeps no archive and no partial
// file, and the player resumes.
TEST_F(DownloadFormTest, CancelAfterTheArchiveCameReportsNothingAndLeavesNoArchive)
{
    struct TCase {
        const char* What;
        bool Unpacking; // else before the finish delay ran out
    };
    for (const TCase& c : { TCase { "before the finish delay", false }, TCase { "while unpacking", true } }) {
        SCOPED_TRACE(c.What);
        Start();
        TDownloadManFrm& form = Ask();
        ASSERT_NO_FATAL_FAILURE(TransferArchive(form));
        if (c.Unpacking) {
            Advance(TDownloadManager::FinishDelay);
            ASSERT_TRUE(form.Busy()) << "the unpacking runs";
        }
        PressShown(strings::CancelCaption());
        EXPECT_FALSE(form.Visible());
        Advance(TDownloadManager::FinishDelay);
        const QString archive = Course.File(QStringLiteral("English3/English3.zip"));
        EXPECT_TRUE(PumpEventsUntil([&] { return !QFileInfo::exists(archive); }));
        PumpEventsUntil([] { return false; }, 200);
        EXPECT_EQ(TakeCalls(), std::vector<std::string> {});
        EXPECT_FALSE(form.Visible());
        EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("English3/English3.download"))));
        Advance(TMainFrm::ResumeDelay);
        EXPECT_FALSE(Window->Player().Pausing());
        Window.reset();
        Timers.reset();
        QDir(Course.File(QStringLiteral("English3"))).removeRecursively();
    }
}

// A checksum setting of volume 3 that no archive can have (a digit lost, a
// blank or a letter past f in it, one digit too many, left empty, an MD5) is
// told on the form's error panel at once, in words that name what is wrong
// with it, and again at each retry: nothing is asked of the server, and an
// archive an earlier download left stays for the mended setting.
TEST_F(DownloadFormTest, AChecksumSettingThatIsNoSha256IsToldAtOnceAndAtEachRetry)
{
    const QByteArray hex = QCryptographicHash::hash(Archive, QCryptographicHash::Sha256).toHex();
    struct TCase {
        const char* What;
        QByteArray Setting;
        int32_t Digits;
        QString Others;
    };
    const TCase cases[] = {
        { "63 digits and a blank", hex.left(20) + ' ' + hex.mid(21), 63, QStringLiteral(" ") },
        { "a letter past f", hex.left(63) + 'g', 63, QStringLiteral("g") },
        { "65 digits", hex + 'A', 65, {} },
        { "empty", {}, 0, {} },
        { "an MD5", QCryptographicHash::hash(Archive, QCryptographicHash::Md5).toHex(), 32, {} },
    };
    const QString left = Course.File(QStringLiteral("English3/English3.zip"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(left).absolutePath()));
    ASSERT_TRUE(platform::SaveFileAtomic(left, Archive));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Start(0, { { 3, c.Setting } });
        const QString told = strings::ChecksumSettingWrong(3, QStringLiteral("content/sha256/3"), c.Digits, c.Others);
        TDownloadManFrm& form = Ask();
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(press);
            EXPECT_TRUE(form.Visible());
            EXPECT_TRUE(form.ltError().Visible()) << "at once";
            EXPECT_FALSE(form.Busy());
            EXPECT_EQ(form.lbErrorMsg().Text(), told);
            // Whole on the card, above its buttons.
            const TRectF text = form.lbErrorMsg().AbsoluteRect(), card = form.ltDownload().AbsoluteRect();
            EXPECT_LE(form.lbErrorMsg().TextHeight(), text.Height());
            EXPECT_GE(text.Top, card.Top);
            EXPECT_LE(text.Bottom, form.cmdErrorRetry().AbsoluteRect().Top);
            ASSERT_EQ(Shown().Captions(), (QStringList { strings::CancelCaption(), strings::RetryCaption() }));
            PressShown(strings::RetryCaption());
        }
        PumpEventsUntil([] { return false; }, 200);
        EXPECT_TRUE(Server.Requests().empty()) << "nothing asked of the server";
        EXPECT_FALSE(Window->MessageBox() && Window->MessageBox()->Visible());
        EXPECT_EQ(platform::ReadFileBounded(left, 1 << 20), Archive) << "the archive left stays";
        PressShown(strings::CancelCaption());
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(TakeCalls(), std::vector<std::string> {});
        Window.reset();
        Timers.reset();
    }
    // The words a parent reads: the setting, and what is wrong with it.
    const QString told = strings::ChecksumSettingWrong(3, QStringLiteral("content/sha256/3"), 63, QStringLiteral(" "));
    for (const char* part : { "Tập 3", "content/sha256/3", "63", "64", "dấu cách", "mở lại ứng dụng" })
        EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << " in " << told.toStdString();
    // Mended, the archive left is unpacked without a download.
    Start(0, { { 3, hex } });
    TDownloadManFrm& form = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.Visible(); }));
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
}

// The SHA-256 a setting writes: 64 hexadecimal digits in either case, blanks
// around them ignored; anything else is told by its digits and its other
// characters.
TEST(DownloadChecksumSetting, SixtyFourHexDigitsAndNothingElse)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArrayLiteral("archive"), QCryptographicHash::Sha256);
    const QString hex = QString::fromLatin1(digest.toHex());
    struct TCase {
        QString Text;
        bool Ok;
        int32_t Digits;
        QString Others;
    };
    const TCase cases[] = {
        { hex, true, 64, {} },
        { hex.toUpper(), true, 64, {} },
        { u' ' + hex + QStringLiteral("\t\n"), true, 64, {} },
        { hex.left(20) + u' ' + hex.mid(21), false, 63, QStringLiteral(" ") },
        { hex.left(32) + QStringLiteral("  ") + hex.mid(32), false, 64, QStringLiteral(" ") },
        { hex.left(62) + QStringLiteral("zz"), false, 62, QStringLiteral("z") },
        { hex + u'0', false, 65, {} },
        { QStringLiteral("sha256:") + hex, false, 68, QStringLiteral("sh:") },
        { {}, false, 0, {} },
        { hex.left(63) + QChar(0x0661), false, 63, QString(QChar(0x0661)) }, // an Arabic-Indic one
    };
    for (const TCase& c : cases) {
        const TSha256Text parsed = ParseSha256Text(c.Text);
        EXPECT_EQ(parsed.Ok(), c.Ok) << c.Text.toStdString();
        EXPECT_EQ(parsed.Digits, c.Digits) << c.Text.toStdString();
        EXPECT_EQ(parsed.Others, c.Others) << c.Text.toStdString();
        EXPECT_EQ(parsed.Digest, c.Ok ? digest : QByteArray()) << c.Text.toStdString();
    }
}

// A size the downloads cannot take (over 4 GiB, a length of 10^18 bytes or
// one past what 64 bits hold) is told as an archive too large, at the offer,
// whatever the free space: not offered, not told as a full disk, nothing
// downloaded; retry asks the size again and tells it again. A server that
// offers a size that fits and then sends more is told the same, at once.
// 4 GiB itself is offered.
TEST_F(DownloadFormTest, AnArchiveLargerThanADownloadTakesIsToldAtTheOfferWithNothingDownloaded)
{
    struct TCase {
        const char* Head; // the length HEAD answers
        const char* Get; // the length GET answers
        bool Offered;
    };
    const TCase cases[] = {
        { "4294967297", "4294967297", false },
        { "5368709120", "5368709120", false },
        { "1000000000000000000", "1000000000000000000", false },
        { "100000000000000000000", "100000000000000000000", false },
        { "4294967296", "4294967296", true },
        { "20000", "5368709120", true },
    };
    const QString tooLarge = strings::ArchiveTooLarge(3, TDownloadManager::MaxFileBytes);
    EXPECT_TRUE(tooLarge.contains(QStringLiteral("4 GB"))) << tooLarge.toStdString();
    for (const TCase& c : cases) {
        for (const int64_t free : { int64_t(1) << 30, int64_t(1) << 50 }) {
            SCOPED_TRACE(std::string(c.Head) + " " + c.Get + (free == int64_t(1) << 30 ? ", 1 GiB" : ", 1 PiB") + " free");
            Free = free;
            test::TRawLoopbackServer raw([&](const test::TSeenRequest& r, int32_t) {
                const bool head = r.Method == QLatin1String("HEAD");
                return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray(head ? c.Head : c.Get) + "\r\n\r\n"
                    + (head ? QByteArray() : test::PatternBytes(20000, 1));
            });
            Start(raw.Port(), {}, raw.Url(QStringLiteral("/KRVApps/Mirelo/")));
            TDownloadManFrm& form = Ask();
            ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }));
            const bool fits = QByteArray(c.Head).toLongLong() + TDownloadManFrm::MinFreeBytes <= free;
            if (c.Offered && fits) {
                ASSERT_TRUE(form.ltStart().Visible());
                if (QByteArray(c.Get) != c.Head) {
                    Press(form.cmdDownload());
                    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && !form.Downloader().Downloading(); }));
                    EXPECT_TRUE(form.ltError().Visible());
                    EXPECT_EQ(form.lbErrorMsg().Text(), tooLarge);
                    EXPECT_EQ(form.Downloader().RetryCount(), 0);
                }
            } else if (c.Offered) {
                EXPECT_FALSE(form.Visible()) << "too little room for it";
            } else {
                for (int press = 0; press < 2; ++press) {
                    EXPECT_TRUE(form.ltError().Visible());
                    EXPECT_EQ(form.lbErrorMsg().Text(), tooLarge);
                    EXPECT_FALSE(Window->MessageBox() && Window->MessageBox()->Visible()) << "not a full disk";
                    Press(form.cmdErrorRetry());
                    ASSERT_TRUE(PumpEventsUntil([&] { return Idle(); }));
                }
                for (const test::TSeenRequest& r : raw.Requests())
                    EXPECT_EQ(r.Method, QStringLiteral("HEAD")) << "nothing downloaded";
            }
            EXPECT_FALSE(QFileInfo::exists(Course.File(QStringLiteral("English3/English3.zip"))));
            EXPECT_EQ(QFileInfo(Course.File(QStringLiteral("English3/English3.download"))).size(), 0)
                << "nothing of it written";
            Window.reset();
            Timers.reset();
        }
    }
}

// An address's user name and password reach no log line when a download
// fails (the downloader's, the transfer's) or cannot start; the rest of the
// address does.
TEST_F(DownloaderTest, AFailingDownloadLogsNoUserNameOrPassword)
{
    test::TServedResource missing;
    missing.Status = 404;
    Server.Serve(QStringLiteral("/missing.zip"), missing);
    const QString withUser = QStringLiteral("http://pupil:S3cretPW@127.0.0.1:%1/missing.zip").arg(Server.Port());
    for (const QString& url : { withUser, QStringLiteral("ftp://pupil:S3cretPW@127.0.0.1/missing.zip") }) {
        SCOPED_TRACE(url.toStdString());
        Errors.clear();
        const QStringList log = test::LinesOf([&] {
            Manager->DownloadFile(url, Target);
            ASSERT_TRUE(PumpEventsUntil([&] { return !Manager->Downloading(); }));
        });
        EXPECT_EQ(Errors, std::vector<int32_t> { TDownloadManager::ErrorFailed });
        EXPECT_FALSE(log.filter(QStringLiteral("***@127.0.0.1")).isEmpty()) << log.join(u'\n').toStdString();
        for (const char* secret : { "S3cretPW", "pupil" })
            EXPECT_TRUE(log.filter(QLatin1String(secret)).isEmpty()) << log.join(u'\n').toStdString();
    }
}

// The same for the form's size query.
TEST_F(DownloadFormTest, AFailingSizeQueryLogsNoUserNameOrPassword)
{
    test::TServedResource missing;
    missing.Status = 404;
    Server.Serve(QStringLiteral("/KRVApps/Mirelo/English03/English3.zip"), missing);
    Start(0, {}, QStringLiteral("http://pupil:S3cretPW@127.0.0.1:%1/KRVApps/Mirelo/").arg(Server.Port()));
    const QStringList log = test::LinesOf([&] {
        TDownloadManFrm& form = Ask();
        ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && form.ltError().Visible(); }));
    });
    EXPECT_FALSE(log.filter(QStringLiteral("***@127.0.0.1")).isEmpty()) << log.join(u'\n').toStdString();
    for (const char* secret : { "S3cretPW", "pupil" })
        EXPECT_TRUE(log.filter(QLatin1String(secret)).isEmpty()) << log.join(u'\n').toStdString();
}

// Two copies of the program on one course folder (two windows of it). While
// the first downloads volume 3, the second's press shows that another window
// gets the volume: the clock, the words, a cancel, and no offer (a child
// pressing TẢI VỀ wherever it shows finds none). Its HỦY leaves at once and
// touches nothing of the first one's partial file: the first's download comes
// whole and opens, and a press in the second then opens the volume there too.
TEST_F(DownloadFormTest, HuyInTheCopyThatWaitsLeavesTheOtherCopysDownloadWhole)
{
    ServeSlowly();
    Start();
    StartOther();
    TDownloadManFrm& first = Ask();
    ASSERT_TRUE(PumpEventsUntil([&] { return Idle() && first.ltStart().Visible(); }));
    Press(first.cmdDownload());
    const QString partial = Course.File(QStringLiteral("English3/English3.download"));
    ASSERT_TRUE(PumpEventsUntil([&] { return first.Downloader().Transferring() && QFileInfo(partial).size() > 0; }));

    TDownloadManFrm& second = AskOther();
    ASSERT_NO_FATAL_FAILURE(PressDownloadWhenOffered(*Other));
    EXPECT_EQ(second.State(), TDownloadManFrm::TState::OtherCopy);
    const TShown waiting = Shown(*Other);
    EXPECT_TRUE(waiting.Texts.contains(strings::OtherCopyCaption(3))) << waiting.Texts.join(u'|').toStdString();
    EXPECT_EQ(waiting.Captions(), QStringList { strings::CancelCaption() });
    PressShown(*Other, strings::CancelCaption());
    EXPECT_FALSE(second.Visible()) << "HỦY leaves at once";
    EXPECT_FALSE(second.HoldsVolume());
    EXPECT_TRUE(first.Downloader().Transferring());
    EXPECT_TRUE(QFileInfo::exists(partial)) << "the first copy's partial file stays";
    EXPECT_EQ(Ranges().size(), 1) << "the second asked for nothing";

    ASSERT_TRUE(Until([&] { return !first.Visible() || first.State() == TDownloadManFrm::TState::Error; }));
    EXPECT_EQ(first.State(), TDownloadManFrm::TState::Downloading) << first.lbErrorMsg().Text().toStdString();
    EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    EXPECT_EQ(OtherCalls, std::vector<std::string> {}) << "the second told its scene nothing";
    // Pressed again in the second, the menu finds the volume there and opens it.
    Advance(TMainFrm::ResumeDelay);
    TVXViewer& viewer = Other->Player();
    const TPointF button = viewer.LocalToAbsolute(
        { (course::ButtonLeft(3) + course::ButtonWidth / 2.0f) * viewer.Width() / course::SceneWidth,
            (course::ButtonTop + 10) * viewer.Height() / course::SceneHeight });
    Other->Host().SendMouseDown(TMouseButton::Left, ssLeft, button);
    Other->Host().SendMouseUp(TMouseButton::Left, 0, button);
    Advance(TMainFrm::NewPartInterval + 10);
    EXPECT_EQ(Other->CurrentGrade(), 3);
    EXPECT_EQ(QFileInfo(Other->ScenePlayer()->MainScene().SceneFilename).fileName(), QStringLiteral("User.gmf"));
}

// Both copies offered volume 3 and both asked for it: one downloads and
// unpacks it, the other waits for it (saying so) and then opens the volume
// as its own download would have. Neither ends on the error panel, no byte
// range is asked twice, and the volume's folder keeps nothing of the
// download.
TEST_F(DownloadFormTest, TwoDownloadsOfAVolumeAtOnceEndInTheVolumeInBothCopies)
{
    ServeSlowly();
    Start();
    StartOther();
    TDownloadManFrm& first = Ask();
    TDownloadManFrm& second = AskOther();
    ASSERT_TRUE(PumpEventsUntil([&] { return first.ltStart().Visible() && second.ltStart().Visible(); }));
    Press(first.cmdDownload());
    PressShown(*Other, strings::DownloadCaption());
    bool waited = false;
    auto ended = [&](TDownloadManFrm& form) {
        return !form.Visible() || form.State() == TDownloadManFrm::TState::Error;
    };
    ASSERT_TRUE(Until([&] {
        waited = waited || first.State() == TDownloadManFrm::TState::OtherCopy
            || second.State() == TDownloadManFrm::TState::OtherCopy;
        return ended(first) && ended(second);
    }));
    EXPECT_TRUE(waited) << "one copy waited for the other";
    ExpectBothOpened(first, second);
    const QStringList ranges = Ranges();
    EXPECT_EQ(QSet<QString>(ranges.begin(), ranges.end()).size(), ranges.size()) << ranges.join(u' ').toStdString();
    EXPECT_EQ(VolumeFolder().filter(QRegularExpression(QStringLiteral("\\.(download|zip)$|^\\.unzip"))), QStringList());
}

// A press in the second copy while the first unpacks the archive it has just
// downloaded (held up here by another program's install, which the first
// says it waits for): the second waits for the first, and when the first has
// unpacked the volume it opens in both, neither on the error panel.
TEST_F(DownloadFormTest, APressWhileTheOtherCopyUnpacksWaitsAndOpensTheVolume)
{
    Start();
    StartOther();
    test::TOtherProgramsLock install(Course.Path());
    TDownloadManFrm& first = Ask();
    ASSERT_NO_FATAL_FAILURE(TransferArchive(first));
    Advance(TDownloadManager::FinishDelay);
    ASSERT_TRUE(first.Busy()) << "the first copy's unpack waits for the install";
    EXPECT_TRUE(PumpEventsUntil([&] { return first.lbDownloading().Text() == strings::OtherCopyUnpackingCaption(); }))
        << "the first copy says what it waits for";

    TDownloadManFrm& second = AskOther();
    EXPECT_EQ(second.State(), TDownloadManFrm::TState::OtherCopy);
    install.End();
    auto ended = [&](TDownloadManFrm& form) {
        return !form.Visible() || form.State() == TDownloadManFrm::TState::Error;
    };
    ASSERT_TRUE(Until([&] { return ended(first) && ended(second); }));
    ExpectBothOpened(first, second);
    const QStringList ranges = Ranges();
    EXPECT_EQ(QSet<QString>(ranges.begin(), ranges.end()).size(), ranges.size())
        << "downloaded once: " << ranges.join(u' ').toStdString();
}

// The second copy's offer stays open while the first gets the whole volume:
// the second's TẢI VỀ then opens the volume, with nothing downloaded again.
TEST_F(DownloadFormTest, TheOfferOfAVolumeAnotherCopyGotMeanwhileOpensIt)
{
    Start();
    StartOther();
    TDownloadManFrm& second = AskOther();
    ASSERT_TRUE(PumpEventsUntil([&] { return !second.Busy() && second.ltStart().Visible(); }));
    TDownloadManFrm& first = Ask();
    ASSERT_NO_FATAL_FAILURE(TransferArchive(first));
    ASSERT_TRUE(Until([&] { return !first.Visible(); }));
    ASSERT_TRUE(Data->IsEnglishAvailable(3));
    const size_t asked = Server.Requests().size();
    PressShown(*Other, strings::DownloadCaption());
    ASSERT_TRUE(Until([&] { return !second.Visible() || second.State() == TDownloadManFrm::TState::Error; }));
    EXPECT_FALSE(second.Visible()) << second.lbErrorMsg().Text().toStdString();
    EXPECT_EQ(OtherCalls, std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_EQ(Server.Requests().size(), asked) << "nothing asked of the server";
    EXPECT_FALSE(second.HoldsVolume());
}

// A copy of the program that was getting volume 3 when it was killed (its
// lock of the volume held here, half the archive in its partial file; the
// kernel lets such a lock go with its process, platform.FolderLock): a press
// shows that another window gets the volume and waits, asking nothing of the
// server; once the other copy is gone the form offers the download, and the
// transfer resumes from what the other copy left.
TEST_F(DownloadFormTest, WhatAKilledCopyLeftIsTakenOverAndResumed)
{
    Start();
    const QString folder = Course.File(QStringLiteral("English3"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray half = Archive.left(Archive.size() / 2);
    test::TOtherProgramsLock other(folder);
    ASSERT_TRUE(platform::SaveFileAtomic(folder + QStringLiteral("/English3.download"), half));
    TDownloadManFrm& form = Ask();
    EXPECT_EQ(form.State(), TDownloadManFrm::TState::OtherCopy);
    EXPECT_TRUE(Shown().Texts.contains(strings::OtherCopyCaption(3)));
    Advance(3 * TDownloadManFrm::OtherCopyPoll);
    EXPECT_EQ(form.State(), TDownloadManFrm::TState::OtherCopy) << "it waits for the other copy";
    EXPECT_TRUE(Server.Requests().empty());

    other.End();
    ASSERT_TRUE(Until([&] { return Idle() && form.ltStart().Visible(); }));
    Press(form.cmdDownload());
    ASSERT_TRUE(Until([&] { return !form.Visible() || form.State() == TDownloadManFrm::TState::Error; }));
    EXPECT_FALSE(form.Visible()) << form.lbErrorMsg().Text().toStdString();
    EXPECT_EQ(TakeCalls(), std::vector<std::string> { "AppString 10000 English3" });
    EXPECT_TRUE(Data->IsEnglishAvailable(3));
    const QStringList ranges = Ranges();
    ASSERT_FALSE(ranges.isEmpty());
    EXPECT_TRUE(ranges[0].startsWith(QStringLiteral("bytes=%1-").arg(half.size() - TDownloadManager::OverlapBytes)))
        << ranges.join(u' ').toStdString();
}

} // namespace
} // namespace mirelo
