// Downloading a 50 MB file from a loopback HTTP server: the scene's
// downloader object (switched on by a script, a worker thread, a temporary
// file beside the target pushed to the disk and renamed over it when
// complete, progress and OnEnd through posted messages and scripts) against
// the libcurl easy API doing the same job as an expert would (a temporary
// file, fsync, rename, the folder synced), and, printed beside, against
// libcurl writing the file in place without waiting for the disk. Each
// round's file is checked by its CRC-32, outside the timed part.

#include "bench_support.h"
#include "loopback_body.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "objects/vx_downloader.h"
#include "script/macro_runner.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace mirelo {
namespace {

constexpr size_t kBodyBytes = size_t(50) << 20;

std::string gBody;
std::string gUrl;
QString gFolder;

uint64_t FileCrc(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t size = 0;
    QByteArray block;
    while (!(block = file.read(1 << 20)).isEmpty()) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
        size += uint64_t(block.size());
    }
    return (size << 32) | crc;
}

void BM_Downloader(benchmark::State& state)
{
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    scene.EnableExecuteCode = true;
    scene.DataPath = gFolder;
    scene.ScenePath = gFolder;
    auto owned = std::make_unique<TVXObjDownloader>();
    owned->FName = QStringLiteral("D");
    owned->FURL = QString::fromStdString(gUrl);
    owned->FToFile = true;
    owned->FFilename = QStringLiteral("ours.bin");
    auto* d = static_cast<TVXObjDownloader*>(scene.AddObject(std::move(owned)));
    d->SetEventMacro(EventSlotOfCode(ecEnd), d->CompileMacroText(QStringLiteral("D.Tag := D.Tag + 1")));
    d->SetCustomMacro(TVXObjDownloader::OnProgressIndex,
                      d->CompileMacroText(QStringLiteral("D.TagFloat := $Pos")));
    d->AnalyzeMacros();
    for (auto _ : state) {
        const int32_t ends = d->FTag;
        d->SetActive(false);
        d->SetActive(true);
        while (d->FTag == ends)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        bench::RecordResult("Downloader", d->Succeeded() ? FileCrc(QDir(gFolder).filePath(QStringLiteral("ours.bin"))) : 0);
        state.ResumeTiming();
    }
}

size_t Write(char* data, size_t size, size_t count, void* user)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

CURLcode Fetch(FILE* file)
{
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, gUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return code;
}

// A temporary file beside the target, pushed to the disk and renamed over it,
// the folder synced: the file is the old one or the whole new one.
void BM_CurlSafe(benchmark::State& state)
{
    const std::string folder = QFile::encodeName(gFolder).toStdString();
    const std::string target = folder + "curl-safe.bin";
    for (auto _ : state) {
        std::string temp = folder + ".curl-XXXXXX";
        const int fd = ::mkstemp(temp.data());
        FILE* file = ::fdopen(fd, "wb");
        CURLcode code = Fetch(file);
        if (std::fflush(file) != 0 || ::fsync(fd) != 0)
            code = CURLE_WRITE_ERROR;
        std::fclose(file);
        if (code != CURLE_OK || ::rename(temp.c_str(), target.c_str()) != 0) {
            ::unlink(temp.c_str());
            code = CURLE_WRITE_ERROR;
        }
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
        state.PauseTiming();
        bench::RecordResult("CurlSafe", code == CURLE_OK ? FileCrc(QString::fromStdString(target)) : 0);
        state.ResumeTiming();
    }
}

// The file written in place, left to the page cache.
void BM_Curl(benchmark::State& state)
{
    const QString path = QDir(gFolder).filePath(QStringLiteral("curl.bin"));
    for (auto _ : state) {
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        const CURLcode code = Fetch(file);
        std::fclose(file);
        state.PauseTiming();
        bench::RecordResult("Curl", code == CURLE_OK ? FileCrc(path) : 0);
        state.ResumeTiming();
    }
}

} // namespace
} // namespace mirelo

int main(int argc, char** argv)
{
    using namespace mirelo;
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    RegisterObjectKinds();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    gFolder = folder.path() + u'/';

    gBody = bench::PatternBody(kBodyBytes);
    bench::TLoopbackBody server(gBody, "/lesson.bin");
    gUrl = server.Url();

    // The three sides in turn, round after round.
    for (int round = 0; round < bench::Rounds(7); ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        using TSide = std::pair<std::string, void (*)(benchmark::State&)>;
        for (const TSide& side : {TSide {"Downloader", BM_Downloader}, TSide {"CurlSafe", BM_CurlSafe},
                                  TSide {"Curl", BM_Curl}})
            bench::Configured(benchmark::RegisterBenchmark((side.first + suffix).c_str(), side.second),
                [](auto* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); })
                ->UseRealTime()
                ->MeasureProcessCPUTime();
    }
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool ok = reporter.PrintComparison("downloader_file",
        "download of a 50 MB file from a loopback server by the downloader object vs libcurl into a temporary file, "
        "synced and renamed",
        "Downloader", "CurlSafe");
    ok &= reporter.PrintComparison("downloader_file_unsynced",
        "the same vs libcurl writing the file in place, unsynced", "Downloader", "Curl");
    benchmark::Shutdown();
    curl_global_cleanup();
    return ok ? 0 : 1;
}
