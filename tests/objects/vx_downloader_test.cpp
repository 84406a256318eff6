// The downloader object against an HTTP server on the loopback address:
// bodies into memory and into files, the progress event and cancelling
// through it, failures, refused targets and addresses, the data handle, the
// online check, and the kind's settings, clone and saved record.

#include "objects/vx_downloader.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "platform/http.h"
#include "platform/http_transfer.h"
#include "platform/stream.h"
#include "script/handle_table.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The cases below name only the fields that matter to them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mirelo {
namespace {

using test::TServedResource;

// Scripts of the downloader "D": OnEnd counts in Tag, OnProgress writes
// "pos/max;" into TagString.
const QString kCountEnds = QStringLiteral("D.Tag := D.Tag + 1");
// Progress() splits this text back on ';' and '/'. For example, two events for the unsized body
// leave "0/-1;120000/-1;", which becomes the pairs (0, -1) and (120000, -1).
const QString kRecordProgress = QStringLiteral("D.TagString := D.TagString + STR($Pos) + \"/\" + STR($Max) + \";\"");

// An address as a script's text: scripts read "//" as the start of a comment,
// even inside quotes, so it is written in two pieces.
QString ScriptText(const QString& url)
{
    return u'"' + QString(url).replace(QStringLiteral("//"), QStringLiteral("/\" + \"/")) + u'"';
}

// Lists hidden and system entries too, leaving out only "." and "..". The tests use it to show
// that no partial or temporary file is left in the folder.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test gets its own loopback server, temporary folder and scene. The scene's data and scene
// paths both point at that folder, so relative file names resolve into it.
class Downloader : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.EnableExecuteCode = true;
        scene.DataPath = folder.Path();
        scene.ScenePath = folder.Path();
    }

    // gtest calls TearDown before the fixture's members are destroyed, so this check runs while
    // the scene and its downloaders still exist. Every test, including those that cancel or free
    // an object mid-transfer, must leave no HTTP memory counted as held.
    void TearDown() override { EXPECT_EQ(platform::HttpMemoryHeld(), 0); }

    // Each call gives the object the name "D", which all the script texts use. It puts kCountEnds
    // on OnEnd, so FTag counts ends. It also installs a progress script unless onProgress is
    // empty; with an empty one FTagString stays untouched. AnalyzeMacros runs once both scripts
    // are set.
    TVXObjDownloader* Add(const QString& url, const QString& onProgress = kRecordProgress)
    {
        auto owned = std::make_unique<TVXObjDownloader>();
        owned->FName = QStringLiteral("D");
        owned->FURL = url;
        // The scene takes the object. The returned pointer stays usable until DeleteThis and then
        // FreeMarkedObjects remove it.
        auto* d = static_cast<TVXObjDownloader*>(scene.AddObject(std::move(owned)));
        d->SetEventMacro(EventSlotOfCode(ecEnd), d->CompileMacroText(kCountEnds));
        if (!onProgress.isEmpty())
            d->SetCustomMacro(TVXObjDownloader::OnProgressIndex, d->CompileMacroText(onProgress));
        d->AnalyzeMacros();
        return d;
    }

    // Runs script text against the scene with no owning object.
    void Run(const QString& script) { ExecuteMacroText(scene, nullptr, script); }

    // Waits until OnEnd has run that many times in all.
    static bool WaitForEnds(TVXObjDownloader* d, int32_t ends = 1)
    {
        // Pumps events for at most 30000 ms and returns false on timeout. FTag is never reset, so
        // a second transfer of the same object waits for 2, not 1. Callers ASSERT on the result so
        // they never read the state of a transfer that has not ended.
        return test::PumpEventsUntil([&] { return d->FTag >= ends; }, 30000);
    }

    // The (pos, max) pairs OnProgress saw.
    static std::vector<std::pair<int64_t, int64_t>> Progress(const TVXObjDownloader* d)
    {
        std::vector<std::pair<int64_t, int64_t>> seen;
        // SkipEmptyParts drops the empty piece after the final ';'.
        for (const QString& item : d->FTagString.split(u';', Qt::SkipEmptyParts))
            seen.emplace_back(item.section(u'/', 0, 0).toLongLong(), item.section(u'/', 1, 1).toLongLong());
        return seen;
    }

    QByteArray DataOf(const TVXObjDownloader* d)
    {
        // A zero or released ID finds no data, and the result is then an empty array.
        const TVXData* data = TSceneScriptState::Of(scene).ObjectManager().GetData(d->DataID());
        return data ? data->Buffer() : QByteArray();
    }

    // Counts every handle in the scene's manager, not just this downloader's.
    int32_t HandleCount() { return TSceneScriptState::Of(scene).ObjectManager().Count(); }

    test::TLoopbackHttpServer server;
    test::TempFolder folder;
    TVXScene scene;
    // 120000 bytes, so a server that sends 8192 bytes per piece needs 15 pieces, and one sending
    // 4096 needs 30.
    const QByteArray body = test::PatternBytes(120000, 3);
};

TEST_F(Downloader, BodiesIntoMemoryBecomeOneDataHandleWithTheLengthReported)
{
    struct TCase {
        const char* Path;
        TServedResource Resource;
        int64_t Max;
    };
    // The expected Max is -1 when the server sends no length. "/moved" ends at "/sized", so its
    // last Max is the full body size.
    const std::vector<TCase> cases {
        {"/sized", {.Body = body}, body.size()},
        {"/unsized", {.Body = body, .NoLength = true}, -1},
        {"/empty", {.Body = {}}, 0},
        {"/moved", {.RedirectTo = QStringLiteral("/sized")}, body.size()},
    };
    // Every route is registered before the first download starts.
    for (const TCase& c : cases)
        server.Serve(QString::fromLatin1(c.Path), c.Resource);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TVXObjDownloader* d = Add(server.Url(QString::fromLatin1(c.Path)));
        Run(QStringLiteral("D.Active := 1"));
        EXPECT_TRUE(d->Active());
        ASSERT_TRUE(WaitForEnds(d));
        EXPECT_TRUE(d->Succeeded());
        // Only "/empty" counts as empty. "/moved" has no body of its own, but its redirect
        // delivers one.
        const bool empty = c.Resource.Body.isEmpty() && c.Resource.RedirectTo.isEmpty();
        // An empty body gives no buffer.
        EXPECT_EQ(d->DataID() == 0, empty);
        EXPECT_EQ(DataOf(d), empty ? QByteArray() : body);
        // The previous case released its data at the end of the loop, so the count is this case's
        // handle only.
        EXPECT_EQ(HandleCount(), empty ? 0 : 1);
        const auto progress = Progress(d);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back().second, c.Max);
        EXPECT_EQ(progress.back().first, empty ? 0 : body.size());
        // Still on after the end: a script switches it off and on for another.
        EXPECT_TRUE(d->Active());
        // The data is released before deletion so that the next case's HandleCount starts from
        // zero.
        d->ReleaseData();
        scene.DeleteThis(d);
        scene.FreeMarkedObjects();
    }
}

TEST_F(Downloader, ProgressComesInOrderAndAFileAppearsOnlyWhenComplete)
{
    // 8192-byte pieces with 3 ms pauses, so the file target has many chances to be seen half
    // written.
    server.Serve(QStringLiteral("/slow"), {.Body = body, .PauseMs = 3, .PieceBytes = 8192});
    // An older file with the same name is in place before the download starts.
    folder.Write(QStringLiteral("lesson.bin"), "old lesson");
    TVXObjDownloader* d = Add(server.Url(QStringLiteral("/slow")));
    Run(QStringLiteral("D.SaveToFile := 1\nD.Filename := \"lesson.bin\"\nD.Active := 1"));
    bool torn = false;
    // The folder is read on every pump pass. torn is set if the file ever holds something other
    // than the old text or the whole new body.
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        const QByteArray now = folder.Read(QStringLiteral("lesson.bin"));
        torn |= now != "old lesson" && now != body;
        return d->FTag >= 1;
    }));
    EXPECT_FALSE(torn);
    EXPECT_TRUE(d->Succeeded());
    EXPECT_EQ(d->DataID(), 0);
    EXPECT_EQ(folder.Read(QStringLiteral("lesson.bin")), body);
    // The folder holds only lesson.bin, so no partial or side file survives the replacement.
    EXPECT_EQ(Entries(folder.Path()), QStringList {QStringLiteral("lesson.bin")});
    const auto progress = Progress(d);
    ASSERT_GE(progress.size(), 3u);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);
    // The last event reports (120000, 120000): position equals length.
    EXPECT_EQ(progress.back(), std::make_pair(int64_t(body.size()), int64_t(body.size())));
}

TEST_F(Downloader, CancelInOnProgressEndsOnceWithoutSuccessAndLeavesNoFile)
{
    server.Serve(QStringLiteral("/slow"), {.Body = body, .PauseMs = 20, .PieceBytes = 4096});
    // The progress script cancels at the first event that reports a position above zero.
    TVXObjDownloader* d = Add(server.Url(QStringLiteral("/slow")), QStringLiteral("If $Pos > 0\n$Cancel := 1\nEndIf"));
    d->FToFile = true;
    // The name uses backslashes and a ".." step through a folder "sub" that does not exist.
    d->FFilename = QStringLiteral("sub\\..\\lesson.bin");
    Run(QStringLiteral("D.Active := 1"));
    ASSERT_TRUE(WaitForEnds(d));
    EXPECT_FALSE(d->Succeeded());
    // The predicate is always false, so this pumps for the full 200 ms. Any late second OnEnd has
    // that time to arrive before FTag is checked.
    test::PumpEventsUntil([] { return false; }, 200);
    EXPECT_EQ(d->FTag, 1);
    // On failure, the message lists whatever names are left in the folder.
    EXPECT_TRUE(Entries(folder.Path()).isEmpty()) << Entries(folder.Path()).join(u' ').toStdString();
}

TEST_F(Downloader, FailedRequestsEndWithoutSuccess)
{
    server.Serve(QStringLiteral("/missing"), {.Status = 404});
    server.Serve(QStringLiteral("/loop"), {.RedirectTo = QStringLiteral("/loop")});
    // A 404, a port nothing listens on, and a route that redirects to itself.
    const QStringList urls {
        server.Url(QStringLiteral("/missing")),
        QStringLiteral("http://127.0.0.1:%1/x").arg(test::ClosedLoopbackPort()),
        server.Url(QStringLiteral("/loop")),
    };
    // Each failing address is tried once into memory and once into a file.
    for (bool toFile : {false, true}) {
        for (const QString& url : urls) {
            SCOPED_TRACE(url.toStdString() + (toFile ? " to a file" : " to memory"));
            TVXObjDownloader* d = Add(url);
            d->FToFile = toFile;
            d->FFilename = QStringLiteral("x.bin");
            Run(QStringLiteral("D.Active := 1"));
            ASSERT_TRUE(WaitForEnds(d));
            EXPECT_FALSE(d->Succeeded());
            EXPECT_EQ(d->DataID(), 0);
            // Even x.bin must be absent, so a failed file transfer leaves no file.
            EXPECT_TRUE(Entries(folder.Path()).isEmpty());
            scene.DeleteThis(d);
            scene.FreeMarkedObjects();
        }
    }
    // Counts requests to "/loop" across both passes.
    int loops = 0;
    for (const test::TSeenRequest& r : server.Requests())
        loops += r.Path == u"/loop";
    // Five redirects followed for each of the two tries, then given up.
    EXPECT_LE(loops, 2 * 6);
}

// A scene's address may carry a user name and password; the log never does.
TEST_F(Downloader, AFailedRequestLogsNoPasswordOfItsAddress)
{
    server.Serve(QStringLiteral("/missing"), {.Status = 404});
    QString url = server.Url(QStringLiteral("/missing"));
    // Inserts a user name and password right after the scheme.
    url.replace(QStringLiteral("http://"), QStringLiteral("http://learner:s3cret-word@"));
    TVXObjDownloader* d = Add(url);
    // LinesOf collects the log lines written while the lambda runs. An ASSERT inside the lambda
    // only returns from the lambda, so the checks below still run after a timeout.
    const QStringList lines = test::LinesOf([&] {
        Run(QStringLiteral("D.Active := 1"));
        ASSERT_TRUE(WaitForEnds(d));
    });
    EXPECT_FALSE(d->Succeeded());
    const QString all = lines.join(u'\n');
    // Requires that the failure is logged at all, so the two absence checks below cannot pass on
    // an empty log.
    EXPECT_TRUE(all.contains(QStringLiteral("failed"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("s3cret"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("learner"))) << all.toStdString();
}

TEST_F(Downloader, RefusedTargetsAndAddressesEndAtOnceWithoutARequest)
{
    // A first successful download leaves Success set and a data handle held. The refused cases
    // below then show that Success is kept and the handle is dropped.
    server.Serve(QStringLiteral("/file"), {.Body = body});
    TVXObjDownloader* d = Add(server.Url(QStringLiteral("/file")));
    Run(QStringLiteral("D.Active := 1"));
    ASSERT_TRUE(WaitForEnds(d));
    ASSERT_TRUE(d->Succeeded());
    // The request count is recorded so the end of the test can show that no refused case reached
    // the server.
    const size_t requests = server.Requests().size();

    // Names that leave the content folders, or whose folder cannot take them:
    // OnEnd at once, Success kept from the transfer before, the data released.
    const QStringList names {
        QStringLiteral("..\\escape.bin"),
        QStringLiteral("a/../../escape.bin"),
        QStringLiteral("missing\\folder\\x.bin"),
        QStringLiteral("."),
    };
    // ends tracks the FTag each case should produce: one more OnEnd per refused start.
    int32_t ends = d->FTag;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        d->FToFile = true;
        d->FFilename = name;
        const QStringList lines = test::LinesOf([&] {
            // Switching off first is needed because switching on while already on starts nothing,
            // as SwitchingWhileATransferRuns shows.
            d->SetActive(false);
            d->SetActive(true);
        });
        // FTag is checked without pumping any events, so the refusal runs OnEnd within SetActive
        // itself.
        EXPECT_EQ(d->FTag, ++ends);
        EXPECT_TRUE(d->Succeeded());
        EXPECT_EQ(d->DataID(), 0);
        EXPECT_FALSE(lines.filter(QStringLiteral("download target refused")).isEmpty()) << lines.join(u'\n').toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("../escape.bin")));

    // An empty file name with a file target: nothing starts, no event, still on.
    d->FFilename.clear();
    d->SetActive(false);
    d->SetActive(true);
    EXPECT_EQ(d->FTag, ends);
    EXPECT_TRUE(d->Active());

    // Only http and https.
    for (const QString& url : {QStringLiteral("ftp://127.0.0.1/file"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("http:///nohost")}) {
        SCOPED_TRACE(url.toStdString());
        d->FURL = url;
        d->FToFile = false;
        const QStringList lines = test::LinesOf([&] {
            d->SetActive(false);
            d->SetActive(true);
        });
        EXPECT_EQ(d->FTag, ++ends);
        // Unlike a refused target, a refused address clears Success.
        EXPECT_FALSE(d->Succeeded());
        EXPECT_FALSE(lines.filter(QStringLiteral("refused")).isEmpty());
    }
    // Across every refused case, the server saw no new request.
    EXPECT_EQ(server.Requests().size(), requests);
    EXPECT_TRUE(Entries(folder.Path()).isEmpty());
}

TEST_F(Downloader, ASecondDownloadReleasesTheFirstHandleAndDataZeroReleasesIt)
{
    const QByteArray other = test::PatternBytes(5000, 9);
    server.Serve(QStringLiteral("/a"), {.Body = body});
    server.Serve(QStringLiteral("/b"), {.Body = other});
    TVXObjDownloader* d = Add(server.Url(QStringLiteral("/a")));
    Run(QStringLiteral("D.Active := 1"));
    ASSERT_TRUE(WaitForEnds(d));
    const int32_t first = d->DataID();
    ASSERT_NE(first, 0);
    // Off, a new URL, then on again fetches "/b". OnEnd then runs for the second time, hence the
    // wait for 2.
    Run(QStringLiteral("D.Active := 0\nD.URL := ") + ScriptText(server.Url(QStringLiteral("/b"))) + QStringLiteral("\nD.Active := 1"));
    ASSERT_TRUE(WaitForEnds(d, 2));
    EXPECT_EQ(DataOf(d), other);
    // The first handle was released when the second arrived, so only one handle remains.
    EXPECT_EQ(HandleCount(), 1);

    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    // The Data property reads as a number equal to the handle ID.
    EXPECT_EQ(d->GetValue(pcData, number, text, object), TValueKind::Number);
    EXPECT_EQ(number, d->DataID());
    Run(QStringLiteral("D.Data := 7"));
    // Setting Data to a nonzero number keeps the count of handles at one.
    EXPECT_EQ(HandleCount(), 1);
    // 0.4 is taken as zero, which releases the handle.
    Run(QStringLiteral("D.Data := 0.4"));
    EXPECT_EQ(d->DataID(), 0);
    EXPECT_EQ(HandleCount(), 0);
}

TEST_F(Downloader, SwitchingWhileATransferRuns)
{
    server.Serve(QStringLiteral("/slow"), {.Body = body, .PauseMs = 10, .PieceBytes = 8192});
    server.Serve(QStringLiteral("/quick"), {.Body = QByteArray("quick")});
    // The empty progress script means no progress events are recorded in this test.
    TVXObjDownloader* d = Add(server.Url(QStringLiteral("/slow")), {});
    Run(QStringLiteral("D.Active := 1"));
    // On again while on: nothing new.
    Run(QStringLiteral("D.Active := 1"));
    EXPECT_TRUE(d->Transferring());
    // Waits until the server has seen the request, so the transfer is under way before it is
    // switched off.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !server.Requests().empty(); }));
    // Off leaves the transfer running; on again with another address drops it
    // without events and fetches the new one.
    Run(QStringLiteral("D.Active := 0"));
    EXPECT_TRUE(d->Transferring());
    Run(QStringLiteral("D.URL := ") + ScriptText(server.Url(QStringLiteral("/quick"))) + QStringLiteral("\nD.Active := 1"));
    ASSERT_TRUE(WaitForEnds(d));
    // Gives the dropped transfer 200 ms in which any stray OnEnd would show up in FTag.
    test::PumpEventsUntil([] { return false; }, 200);
    EXPECT_EQ(d->FTag, 1);
    EXPECT_TRUE(d->Succeeded());
    EXPECT_EQ(DataOf(d), QByteArray("quick"));
    int slow = 0;
    for (const test::TSeenRequest& r : server.Requests())
        slow += r.Path == u"/slow";
    // "/slow" was requested once: neither the second "on" nor the switch refetched it.
    EXPECT_EQ(slow, 1);
}

TEST_F(Downloader, AnObjectFreedDuringItsTransferHearsNothingAndLeavesNoFile)
{
    server.Serve(QStringLiteral("/slow"), {.Body = body, .PauseMs = 10, .PieceBytes = 4096});
    TVXObjDownloader* d = Add(server.Url(QStringLiteral("/slow")));
    Run(QStringLiteral("D.SaveToFile := 1\nD.Filename := \"x.bin\"\nD.Active := 1"));
    // The first progress text proves data is already flowing when the object is freed.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !d->FTagString.isEmpty(); }));
    scene.DeleteThis(d);
    scene.FreeMarkedObjects();
    test::PumpEventsUntil([] { return false; }, 200);
    EXPECT_EQ(scene.ObjectCount(), 0);
    // No object is left and no file is written, even after 200 ms of further events.
    EXPECT_TRUE(Entries(folder.Path()).isEmpty());
}

TEST_F(Downloader, InactiveWithoutAddressOrScenesBeingDesigned)
{
    // Three cases stay off: no address, a scene in design mode, and an object that was never added
    // to a scene. None of them runs OnEnd or sends a request.
    TVXObjDownloader* d = Add(QString());
    d->SetActive(true);
    EXPECT_FALSE(d->Active());
    d->FURL = server.Url(QStringLiteral("/x"));
    scene.Designing = true;
    d->SetActive(true);
    EXPECT_FALSE(d->Active());
    TVXObjDownloader alone;
    alone.FURL = d->FURL;
    alone.SetActive(true);
    EXPECT_FALSE(alone.Active());
    EXPECT_EQ(d->FTag, 0);
    EXPECT_TRUE(server.Requests().empty());
}

// Restores the HTTP settings a test changed.
class TSettingsScope {
public:
    explicit TSettingsScope(const platform::THttpSettings& settings)
        : FBefore(platform::DefaultHttpSettings())
    {
        platform::SetDefaultHttpSettings(settings);
    }
    ~TSettingsScope() { platform::SetDefaultHttpSettings(FBefore); }

private:
    platform::THttpSettings FBefore;
};

TEST_F(Downloader, CheckOnlineOpensAConnectionToTheProbeHostWithinItsTimeOut)
{
    TVXObjDownloader* d = Add(QString());
    platform::THttpSettings settings;
    settings.ProbeHost = QStringLiteral("127.0.0.1");
    settings.ProbeTimeoutMs = 2000;
    // The server's own port answers, so the result is 1. A closed loopback port gives 0.
    for (const auto& [port, online] : {std::pair {server.Port(), true}, std::pair {test::ClosedLoopbackPort(), false}}) {
        SCOPED_TRACE(port);
        settings.ProbePort = port;
        TSettingsScope scope(settings);
        QElapsedTimer clock;
        clock.start();
        double number = -1;
        QString text;
        TVXObjBase* object = nullptr;
        EXPECT_EQ(d->GetValue(pcCheckOnline, number, text, object), TValueKind::Number);
        EXPECT_EQ(number, online ? 1 : 0);
        // The answer must come within the probe time-out plus 1000 ms of slack.
        EXPECT_LT(clock.elapsed(), settings.ProbeTimeoutMs + 1000);
    }
    // Nothing is sent.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Downloader, SettingsPropertyTextCloneAndSavedRecord)
{
    // PropertiesToText ends with the three downloader lines, each ending in "\r". File names keep
    // their backslashes.
    TVXObjDownloader* d = Add(QStringLiteral("http://127.0.0.1/lesson.zip"));
    d->FToFile = true;
    d->FFilename = QStringLiteral("units\\lesson.zip");
    EXPECT_TRUE(d->PropertiesToText().endsWith(
        QStringLiteral("\rURL:http://127.0.0.1/lesson.zip\rToFile:1\rFilename:units\\lesson.zip\r")));

    TVXObjDownloader read;
    // "0x" reads as false and "yes" as true. A lower-case "url" key is ignored, so keys are
    // matched by exact case.
    read.SetPropertyFromText(QStringLiteral("ToFile"), QStringLiteral("0x"));
    EXPECT_FALSE(read.FToFile);
    read.SetPropertyFromText(QStringLiteral("ToFile"), QStringLiteral("yes"));
    EXPECT_TRUE(read.FToFile);
    read.SetPropertyFromText(QStringLiteral("url"), QStringLiteral("http://elsewhere/"));
    EXPECT_TRUE(read.FURL.isEmpty());

    // Codes: what scripts set and read.
    Run(QStringLiteral("D.SaveToFile := 0\nD.Filename := \"a.bin\"\nD.URL := ") + ScriptText(QStringLiteral("http://127.0.0.1/b"))
        + QStringLiteral("\nD.Success := 1"));
    EXPECT_FALSE(d->FToFile);
    EXPECT_EQ(d->FFilename, QStringLiteral("a.bin"));
    EXPECT_EQ(d->FURL, QStringLiteral("http://127.0.0.1/b"));
    EXPECT_FALSE(d->Succeeded());
    TDataStringList list;
    d->GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    // Six codes are appended after the base object's, in the listed order.
    ASSERT_EQ(list.Count(), base.Count() + 6);
    const std::vector<int32_t> listed {pcData, pcURL, pcSuccess, pcFilename, pcSaveToFile, pcCheckOnline};
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), listed[i]);

    // A clone copies the base object and its scripts, not the settings.
    d->FToFile = true;
    std::unique_ptr<TVXObjBase> copy = scene.CreateNewFrom(d);
    auto* clone = dynamic_cast<TVXObjDownloader*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->FURL.isEmpty());
    EXPECT_FALSE(clone->FToFile);
    EXPECT_TRUE(clone->FFilename.isEmpty());
    EXPECT_NE(clone->GetCustomMacroIndex(TVXObjDownloader::OnProgressIndex), nullptr);
    EXPECT_EQ(clone->Style(), kind::Downloader);

    // The record, the progress script under event code 101 included.
    const QByteArray record = testing::RecordOf(*d);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> back = scene.ReadAnObject(stream, SceneFile::Version);
    auto* loaded = dynamic_cast<TVXObjDownloader*>(back.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->FFilename, QStringLiteral("a.bin"));
    // An object read from a record alone has ID -1.
    EXPECT_EQ(loaded->ID(), -1);
    EXPECT_EQ(testing::RecordOf(*loaded), record);
    ASSERT_NE(loaded->GetCustomMacroIndex(1), nullptr);
    EXPECT_EQ(loaded->GetCustomMacroIndex(1)->Decode(), kRecordProgress);
    EXPECT_EQ(loaded->GetCustomMacroName(1), QStringLiteral("OnProgress"));
    EXPECT_EQ(loaded->GetCustomMacroPrototype(1), QStringLiteral("OnProgress($Pos, $Max, $Cancel)"));
    // Setting custom script 2 returns false.
    EXPECT_FALSE(loaded->SetCustomMacro(2, nullptr));

    // The whole scene is saved and loaded into a fresh scene. The object found by name there
    // yields the same record.
    const QString path = folder.File(QStringLiteral("downloader.gmf"));
    ASSERT_TRUE(scene.SaveToFile(path));
    TVXScene again;
    ASSERT_TRUE(again.LoadFromFile(path));
    auto* saved = dynamic_cast<TVXObjDownloader*>(again.GetObjectName(QStringLiteral("D")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(testing::RecordOf(*saved), record);
}

} // namespace
} // namespace mirelo
